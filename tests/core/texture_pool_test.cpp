// Texture pools without a GL context: opening, names, sub-texture listing, the pool list and
// LoadPicture's decoding from memory.
#include "core/folders.h"
#include "core/memory_stream.h"
#include "core/texture_pool.h"
#include "platform/picture_writer.h"
#include "support/picture_patterns.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"
#include "support/texture_pool_fixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qorvex {
namespace {

using test::PackedFile;
using test::TextureFile;

// Four pixels wide, so a decoded copy can be told by its width from the 1x1 picture that the
// extension tests start with.
const std::string kRedBmp = test::SolidBmp(4, 4, 255, 0, 0);

// The package most pool tests open. The name has blanks before it and a line end after it, and the
// textures are stored out of alphabetical order, so trimming and sorting would both show. Only
// "wall" has sub-textures, and its normal map also has an extension file and a bind script beside
// it.
std::vector<PackedFile> WallPool() {
  return {{"", "ENTRYNAME", "  Walls\r\n", ccStored},
          {"", "BeforeBindScript.qSc", "Scripts.BeforeBind\r\n", ccStored},
          TextureFile("wall", "DATA", kRedBmp),
          TextureFile("wall", "DATA_BINDSCRIPT", "Scripts.WallBound"),
          TextureFile("wall", "SUBTEXTURE.NORMALMAP", kRedBmp),
          TextureFile("wall", "SUBTEXTURE.NORMALMAP.EXTENSION", ".bmp"),
          TextureFile("wall", "SUBTEXTURE.NORMALMAP_BINDSCRIPT", "Scripts.NormalBound"),
          TextureFile("wall", "SUBTEXTURE.HEIGHTMAP", kRedBmp),
          TextureFile("floor", "DATA", kRedBmp),
          TextureFile("ceiling", "DATA", kRedBmp)};
}

// The name loses its surrounding blanks and line end ("  Walls\r\n" gives "Walls"), while the
// script text keeps its "\r\n". Texture names come in package order and are matched with case.
TEST(TexturePoolEntry, OpensFromAStreamWithNameScriptAndTextureNamesInOrder) {
  TLevel_TexturePoolEntry pool;
  EXPECT_FALSE(pool.IsOpen);
  EXPECT_FLOAT_EQ(pool.Quality, 1.0f);
  test::OpenPoolFromFiles(pool, WallPool());
  EXPECT_TRUE(pool.IsOpen);
  EXPECT_TRUE(pool.FromStream);
  EXPECT_EQ(pool.FileName, "");
  EXPECT_EQ(pool.PoolName, "Walls");
  EXPECT_EQ(pool.BeforeBindScript, "Scripts.BeforeBind\r\n") << "taken as it is";
  EXPECT_EQ(pool.TextureNames, (std::vector<std::string>{"wall", "floor", "ceiling"}));
  EXPECT_EQ(pool.TextureCount(), 3);
  EXPECT_TRUE(pool.HasTexture("floor"));
  EXPECT_FALSE(pool.HasTexture("Floor"));
  EXPECT_EQ(pool.Textures.Count(), 0) << "opening loads no texture";
  EXPECT_NE(pool.GetTexturesRootFolder(), nullptr);
  EXPECT_NE(pool.GetTextureFolder("floor"), nullptr);
  EXPECT_EQ(pool.GetTextureFolder("attic"), nullptr);
}

// The list is appended to, not replaced, so "kept" stays in front. Of the files in "wall" only the
// two pictures are listed: DATA is the texture itself, and the .EXTENSION and _BINDSCRIPT files
// belong to a picture.
TEST(TexturePoolEntry, ListsSubTexturesWithoutTheirCompanionFiles) {
  TLevel_TexturePoolEntry pool;
  test::OpenPoolFromFiles(pool, WallPool());
  std::vector<std::string> list = {"kept"};
  pool.ListSubTextures("wall", list);
  EXPECT_EQ(list, (std::vector<std::string>{"kept", "SUBTEXTURE.NORMALMAP", "SUBTEXTURE.HEIGHTMAP"}));
  std::vector<std::string> none;
  // The name of a sub-texture, a texture without sub-textures and an unknown texture each add
  // nothing, and none of them raises.
  pool.ListSubTextures("wall/SUBTEXTURE.NORMALMAP", none);
  pool.ListSubTextures("floor", none);
  pool.ListSubTextures("attic", none);
  EXPECT_TRUE(none.empty());
}

// The first ".EXTENSION" in each of the three names starts at offset 12 and ends at 22. A is 22
// characters long, so it is a companion and is left out; B goes on with ".X" and C is 32
// characters long, so both count as pictures.
TEST(TexturePoolEntry, OnlyAnExtensionAtTheEndMarksACompanion) {
  TLevel_TexturePoolEntry pool;
  test::OpenPoolFromFiles(pool, {TextureFile("t", "SUBTEXTURE.A.EXTENSION", ".bmp"),
                                 TextureFile("t", "SUBTEXTURE.B.EXTENSION.X", kRedBmp),
                                 TextureFile("t", "SUBTEXTURE.C.EXTENSION.EXTENSION", kRedBmp)});
  std::vector<std::string> list;
  pool.ListSubTextures("t", list);
  // The first ".EXTENSION" decides: C's first one is not at its end.
  EXPECT_EQ(list, (std::vector<std::string>{"SUBTEXTURE.B.EXTENSION.X", "SUBTEXTURE.C.EXTENSION.EXTENSION"}));
}

TEST(TexturePoolEntry, WithoutATexturesFolderTheRootsFoldersAreTheTextures) {
  TLevel_TexturePoolEntry pool;
  // These files are placed in folders directly under the root, unlike those from TextureFile, so
  // there is no textures folder to find and the root's own folders supply the names.
  test::OpenPoolFromFiles(pool, {{"first", "DATA", kRedBmp, ccStored}, {"second", "DATA", kRedBmp, ccStored}});
  EXPECT_EQ(pool.TextureNames, (std::vector<std::string>{"first", "second"}));
  EXPECT_EQ(pool.GetTexturesRootFolder(), nullptr);
}

// IsOpen therefore does not prove that a package was read: a stream with unusable content still
// leaves the pool open, with an empty name and no textures.
TEST(TexturePoolEntry, AStreamWithoutAPackageGivesAnOpenEmptyPool) {
  TLevel_TexturePoolEntry pool;
  pool.OpenStream(std::make_unique<TMemoryStream>(std::string_view("not a package")));
  EXPECT_TRUE(pool.IsOpen);
  EXPECT_EQ(pool.PoolName, "");
  EXPECT_EQ(pool.TextureCount(), 0);
  // Reopening frees the first stream (the sanitizer build sees a leak or double free otherwise).
  test::OpenPoolFromFiles(pool, WallPool());
  EXPECT_EQ(pool.PoolName, "Walls");
}

// The pool's name and before-bind script come from small files of a package from elsewhere:
// damaged compressed bytes read as a missing file, and the pool still opens.
TEST(TexturePoolEntry, DamagedNameAndScriptFilesReadAsEmpty) {
  const std::string garbage = "not a zlib stream";
  // Builds a package whose two small files both point at the same place in the stream, given by
  // offset, and claim to be compressed. Their data is not part of the result and has to be
  // appended by the caller.
  auto packageWithDataAt = [&](int64_t offset) {
    const int64_t size = static_cast<int64_t>(garbage.size());
    return test::PackageWithRoot(test::FolderRecord(
        "", {test::FileRecord("ENTRYNAME", 10, offset, size, ccMax),
             test::FileRecord("BeforeBindScript.qSc", 10, offset, size, ccMax)}, {}));
  };
  // The inner call builds the package with offset 0 just to learn its length; the outer one builds
  // it again with that length as the offset, so the garbage appended behind it lies exactly where
  // both records point. This relies on the package having the same length whatever the offset is.
  const std::string bytes = packageWithDataAt(static_cast<int64_t>(packageWithDataAt(0).size())) + garbage;
  TLevel_TexturePoolEntry pool;
  ASSERT_NO_THROW(pool.OpenStream(std::make_unique<TMemoryStream>(bytes.data(), static_cast<int64_t>(bytes.size()))));
  EXPECT_TRUE(pool.IsOpen);
  EXPECT_EQ(pool.PoolName, "");
  EXPECT_EQ(pool.BeforeBindScript, "");
}

// The first argument of Close asks for compacting, the second for clearing the texture names. The
// pool name goes even when the texture names are kept, so a TextureCount above zero does not mean
// that the pool is open.
TEST(TexturePoolEntry, CloseKeepsOrClearsTheNames) {
  TLevel_TexturePoolEntry pool;
  test::OpenPoolFromFiles(pool, WallPool());
  pool.Close(false, false);
  EXPECT_FALSE(pool.IsOpen);
  EXPECT_EQ(pool.PoolName, "");
  EXPECT_EQ(pool.TextureCount(), 3);
  test::OpenPoolFromFiles(pool, WallPool());
  pool.Close(false, true);
  EXPECT_EQ(pool.TextureCount(), 0);
  pool.LoadTexture("wall", true);  // closed: nothing
  EXPECT_EQ(pool.Textures.Count(), 0);
}

TEST(TexturePoolEntry, OpensAFileAndFailsOnAMissingOne) {
  test::TempDir dir;
  test::WriteFileBytes(dir.path() / "walls.qtp", test::BuildPackage(WallPool()));
  TLevel_TexturePoolEntry pool;
  ASSERT_TRUE(pool.OpenFile(dir.file("walls.qtp")));
  EXPECT_FALSE(pool.FromStream);
  EXPECT_EQ(pool.FileName, dir.file("walls.qtp"));
  EXPECT_EQ(pool.PoolName, "Walls");
  // Opening over an open pool does not fall back to the old package on failure: the pool ends up
  // closed and the name "Walls" is gone.
  EXPECT_FALSE(pool.OpenFile(dir.file("missing.qtp")));
  EXPECT_FALSE(pool.IsOpen);
  EXPECT_EQ(pool.PoolName, "");
}

TEST(TexturePoolEntry, CloseWithCompactRewritesThePackageFile) {
  test::TempDir dir;
  test::WriteFileBytes(dir.path() / "walls.qtp", test::BuildPackage(WallPool()));
  TLevel_TexturePoolEntry pool;
  ASSERT_TRUE(pool.OpenFile(dir.file("walls.qtp")));
  // Compacting writes the package file anew while closing, so the second OpenFile reads the
  // rewritten file. It must still be a valid package with the three textures in their old order.
  pool.Close(true, false);
  EXPECT_FALSE(pool.IsOpen);
  ASSERT_TRUE(pool.OpenFile(dir.file("walls.qtp")));
  EXPECT_EQ(pool.TextureNames, (std::vector<std::string>{"wall", "floor", "ceiling"}));
}

// A pool's index is its place in the order of opening, and a failed open takes a place too: walls
// is 0, failed 1 and unnamed 2. OpenPool returns the entry in either case, so callers have to look
// at IsOpen.
TEST(TexturePool, FindsPoolsByExactNameAndKeepsFailedOnes) {
  test::TempDir dir;
  test::WriteFileBytes(dir.path() / "walls.qtp", test::BuildPackage(WallPool()));
  test::WriteFileBytes(dir.path() / "noname.qtp", test::BuildPackage({TextureFile("t", "DATA", kRedBmp)}));
  TLevel_TexturePool pools;
  TLevel_TexturePoolEntry* walls = pools.OpenPool(dir.file("walls.qtp"));
  TLevel_TexturePoolEntry* failed = pools.OpenPool(dir.file("missing.qtp"));
  TLevel_TexturePoolEntry* unnamed = pools.OpenPool(dir.file("noname.qtp"));
  EXPECT_TRUE(walls->IsOpen);
  EXPECT_FALSE(failed->IsOpen);
  EXPECT_TRUE(unnamed->IsOpen);
  EXPECT_EQ(pools.Count(), 3);
  EXPECT_EQ(pools.IndexOf("Walls"), 0);
  EXPECT_EQ(pools.IndexOf("walls"), -1);
  // The failed pool and the pool without ENTRYNAME both have the empty name; the first wins.
  EXPECT_EQ(pools.IndexOf(""), 1);
  EXPECT_EQ(pools.GetEntryByName("Walls"), walls);
  EXPECT_EQ(pools.GetEntry(3), nullptr);
  EXPECT_EQ(pools.GetEntry(-1), nullptr);

  EXPECT_FALSE(pools.DeleteByName("Floors"));
  EXPECT_EQ(pools.Count(), 3);
  EXPECT_FALSE(pools.Delete(3));
  // Removes the failed pool at index 1, the first with an empty name. The unnamed one moves from
  // index 2 to 1, and its pointer stays the same, so pointers to other entries outlive a deletion
  // while indexes behind it do not.
  EXPECT_TRUE(pools.DeleteByName(""));
  EXPECT_EQ(pools.Count(), 2);
  EXPECT_EQ(pools.GetEntry(1), unnamed);
  TLevel_TexturePoolEntry* added = pools.AddPool();
  EXPECT_FALSE(added->IsOpen);
  EXPECT_EQ(pools.GetEntry(2), added);
  pools.Clear();
  EXPECT_EQ(pools.Count(), 0);
}

// LoadPicture decodes from memory by the package's extension.
class LoadPictureTest : public ::testing::Test {
 protected:
  // Stores the same data as a texture and as its sub-texture, each with an extension file of its
  // own, so a test can load both ways of naming a picture and expect the same result.
  void Open(const std::string& extensionText, const std::string& data) {
    std::vector<PackedFile> files = {TextureFile("pic", "DATA", data),
                                     TextureFile("pic", "SUBTEXTURE.X", data)};
    // Empty text leaves the extension files out altogether; an extension file that exists but has
    // an empty first line is a different case, tested with "\r\n.jpg".
    if (!extensionText.empty()) {
      files.push_back(TextureFile("pic", "EXTENSION", extensionText));
      files.push_back(TextureFile("pic", "SUBTEXTURE.X.EXTENSION", extensionText));
    }
    test::OpenPoolFromFiles(pool_, files);
  }
  TLevel_TexturePoolEntry pool_;
};

// The widths differ, 8 here, 3 for the TGA and 4 for the BMP, so a test can tell from the width
// which picture was decoded.
const std::string kJpeg = test::AsString(WriteJpeg(test::SolidPicture(8, 4, PixelFormat::Rgb8, 0, 0, 255), 90));
const std::string kTga = test::AsString(WriteTga(test::SolidPicture(3, 2, PixelFormat::Rgba8, 1, 2, 3, 4)));

struct ExtensionCase {
  const char* name;
  std::string extension;
  std::string data;
  // False means that LoadPicture must raise EPictureError and leave the caller's picture alone.
  bool decodes;
};

// LoadPictureTest is a plain fixture, so the parameter comes in through WithParamInterface as a
// second base.
class LoadPictureExtension : public LoadPictureTest, public ::testing::WithParamInterface<ExtensionCase> {};

TEST_P(LoadPictureExtension, DecodesOrRaisesAndKeepsThePicture) {
  const ExtensionCase& c = GetParam();
  Open(c.extension, c.data);
  for (const char* name : {"pic", "pic/SUBTEXTURE.X"}) {
    // A fresh 1x1 picture for each name: success shows as a width above 1, and after a failure the
    // three bytes of value 9 show that nothing was written before the error was raised.
    Picture picture = test::SolidPicture(1, 1, PixelFormat::Rgb8, 9, 9, 9);
    if (c.decodes) {
      pool_.LoadPicture(picture, name);
      EXPECT_GT(picture.width, 1) << name;
    } else {
      EXPECT_THROW(pool_.LoadPicture(picture, name), EPictureError) << name;
      EXPECT_EQ(picture.width, 1) << name << ": the picture stays as it was";
      EXPECT_EQ(picture.pixels, (std::vector<uint8_t>{9, 9, 9}));
    }
  }
}

// The extension text picks the reader, not the data: JPEG bytes marked ".tga" fail. In the two
// cases with a second line, reading ".jpg" would make the decode fail, so they pass only if the
// first line alone counts. "Separators" ends in ".jpg" and holds JPEG data but is refused, so the
// text is judged whole and not cut down to its last part.
INSTANTIATE_TEST_SUITE_P(
    Extensions, LoadPictureExtension,
    ::testing::Values(ExtensionCase{"Jpeg", ".jpg", kJpeg, true},
                      ExtensionCase{"UpperCase", ".JPEG", kJpeg, true},
                      ExtensionCase{"FirstLineOnly", ".tga\r\n.jpg", kTga, true},
                      ExtensionCase{"MissingMeansBmp", "", kRedBmp, true},
                      ExtensionCase{"EmptyFirstLineMeansBmp", "\r\n.jpg", kRedBmp, true},
                      ExtensionCase{"WrongKindOfData", ".tga", kJpeg, false},
                      ExtensionCase{"NoReader", ".png", kRedBmp, false},
                      ExtensionCase{"DotOnly", ".", kRedBmp, false},
                      ExtensionCase{"NoDot", "jpg", kJpeg, false},
                      ExtensionCase{"ParentFolder", "..", kRedBmp, false},
                      ExtensionCase{"Separators", "/../../etc/x.jpg", kJpeg, false},
                      ExtensionCase{"Backslashes", ".\\..\\x", kJpeg, false},
                      ExtensionCase{"Blank", ".jp g", kJpeg, false},
                      ExtensionCase{"TooLong", ".jpgjpgjpg", kJpeg, false},
                      ExtensionCase{"VeryLong", "." + std::string(100000, 'a'), kJpeg, false}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(LoadPictureTest, GivesThePixelsOfTheStoredPicture) {
  Open(".tga", kTga);
  Picture picture;
  pool_.LoadPicture(picture, "pic");
  EXPECT_EQ(picture.width, 3);
  EXPECT_EQ(picture.format, PixelFormat::Rgba8);
  EXPECT_EQ(picture.pixels[0], 1);
  // With four bytes per pixel, index 3 is the alpha of the first pixel, which shows that
  // transparency survives the decoding.
  EXPECT_EQ(picture.pixels[3], 4);
}

// The two failures differ: an open pool without the picture raises, while a closed pool returns
// quietly and leaves the picture empty.
TEST_F(LoadPictureTest, MissingPictureRaisesAndAClosedPoolDoesNothing) {
  Open(".bmp", kRedBmp);
  Picture picture;
  EXPECT_THROW(pool_.LoadPicture(picture, "pic/SUBTEXTURE.MISSING"), EPictureError);
  pool_.Close(false, true);
  pool_.LoadPicture(picture, "pic");
  EXPECT_TRUE(picture.empty());
}

TEST_F(LoadPictureTest, ByIndexLoadsTheListedTextureAndIgnoresOtherIndexes) {
  test::OpenPoolFromFiles(pool_, {TextureFile("first", "DATA", kTga), TextureFile("first", "EXTENSION", ".tga"),
                                  TextureFile("second", "DATA", kJpeg), TextureFile("second", "EXTENSION", ".jpg")});
  ASSERT_EQ(pool_.TextureNames, (std::vector<std::string>{"first", "second"}));
  Picture picture;
  pool_.LoadPictureByIndex(picture, 1);
  EXPECT_EQ(picture.width, 8);
  // The nearest indexes on either side of the valid range 0 to 1. They are ignored without an
  // error, so the 8 pixel wide picture of the last load stays.
  for (int index : {-1, 2}) {
    pool_.LoadPictureByIndex(picture, index);
    EXPECT_EQ(picture.width, 8) << index << " leaves the picture";
  }
  pool_.LoadPictureByIndex(picture, 0);
  EXPECT_EQ(picture.width, 3);
  pool_.Close(false, true);
  Picture untouched;
  pool_.LoadPictureByIndex(untouched, 0);
  EXPECT_TRUE(untouched.empty());
}

// Points the program folder and the working folder at a test's folders and back afterwards.
class ScopedFolders {
 public:
  // Both old values are saved in the initialiser list, before the body changes either of them. The
  // slash is added because a path turned into a string does not end in one here.
  ScopedFolders(const std::filesystem::path& program, const std::filesystem::path& work)
      : savedProgram_(ProgramFolder), savedWork_(std::filesystem::current_path()) {
    ProgramFolder = program.string() + "/";
    std::filesystem::current_path(work);
  }
  ~ScopedFolders() {
    std::filesystem::current_path(savedWork_);
    ProgramFolder = savedProgram_;
  }

 private:
  std::string savedProgram_;
  std::filesystem::path savedWork_;
};

// Lists one level only, in the unspecified order of directory_iterator; comparing the result with
// a list is sound while at most one name is expected.
std::vector<std::string> FolderEntries(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  return names;
}

// Program folder, working folder and temporary folder are three separate empty places, so a file
// written to any of them while decoding would be found. The inner block ends the redirection
// before the folders are listed and before the TempDir objects go.
TEST_F(LoadPictureTest, WritesNoFile) {
  test::TempDir program, work, temp;
  test::WriteFileBytes(program.path() / "gallery.qtp",
                       test::BuildPackage({TextureFile("pic", "DATA", kJpeg), TextureFile("pic", "EXTENSION", ".jpg")}));
  Picture picture;
  {
    ScopedFolders folders(program.path(), work.path());
    test::ScopedEnvironment environment;
    environment.Set("TMPDIR", temp.path().string());
    // Declared last in the block, so the pool is destroyed first, while the folders and TMPDIR
    // still point at the watched places; a file left behind by closing would be found as well.
    TLevel_TexturePoolEntry pool;
    ASSERT_TRUE(pool.OpenFile(program.file("gallery.qtp")));
    pool.LoadPicture(picture, "pic");
  }
  // Shows that the picture really was decoded; without this the empty folders below would prove
  // nothing.
  EXPECT_EQ(picture.width, 8);
  EXPECT_EQ(FolderEntries(program.path()), (std::vector<std::string>{"gallery.qtp"}));
  EXPECT_TRUE(FolderEntries(work.path()).empty());
  EXPECT_TRUE(FolderEntries(temp.path()).empty());
}

}  // namespace
}  // namespace qorvex
