// The gallery writer: what it puts in the package, how the viewer's gallery reads it back, and
// that saving never loses the previous file.
#include "builder/gallery_writer.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "builder/gallery_picture.h"
#include "core/memory_stream.h"
#include "core/package_file_name_list.h"
#include "core/texture_pool_layout.h"
#include "platform/picture_reader.h"
#include "support/picture_patterns.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

using test::ReadFileBytes;
using test::TempDir;

// Runs the gallery writer on real package files in a temporary folder. The fixture opens a fresh
// pool in a working file. Tests then add pictures, texts and sizes to it and compare the result
// from several sides: the writer's own lists, the package entries read by a second engine or by
// the qpack tool, and a separate viewer pool. Edits are appended to the open working file, and a
// reader of that file sees them after Compact, while SaveAs writes them to another file. Failed
// saves are judged by comparing file bytes with earlier snapshots. The last two tests cover adding
// real pictures and the built demo gallery.
int64_t FileSize(const std::string& file) { return static_cast<int64_t>(std::filesystem::file_size(file)); }

class GalleryWriter : public testing::Test {
 protected:
  // The pool is created on disk before the test body. A fatal failure here makes GoogleTest skip
  // the body, so tests may assume an open, writable set.
  void SetUp() override { ASSERT_TRUE(gallery.CreatePool(working)); }

  // The data need not be a picture, because the writer stores the bytes as given. The stream is a
  // local, so the writer must be done with it when AddTexture returns.
  bool Add(const std::string& name, const std::string& data) {
    TMemoryStream stream(data);
    return gallery.AddTexture(&stream, name, false, ".jpg");
  }
  // Reads through the writer's open package, so it also sees edits that were not compacted. An
  // empty path means the root folder. A missing folder gives an empty string and the read's result
  // is dropped, so an empty return does not prove that the file exists.
  std::string Content(const std::string& path, const std::string& file) {
    TFolderListEntry* folder = gallery.Package.FindFolderByPath(path);
    std::string text;
    if (folder) folder->ReadFileAsString(file, text);
    return text;
  }

  // The order of these members matters: the working path is built from dir, and members are
  // destroyed in reverse, so the writer goes before the folder that holds its package.
  TempDir dir;
  const std::string working = dir.file("tmp0001.dat");
  TGalleryWriter gallery;
};

TEST_F(GalleryWriter, CreatePoolMakesAnEmptyOpenWritableSetNamedForItsFile) {
  EXPECT_TRUE(gallery.IsOpen);
  EXPECT_TRUE(gallery.IsWritable());
  // Without an ENTRYNAME file the pool is called after its file, extension included. SetPoolName
  // is what puts that file in the root folder.
  EXPECT_EQ(gallery.PoolName, "tmp0001.dat");
  EXPECT_EQ(gallery.FileName, working);
  EXPECT_EQ(gallery.TextureCount(), 0);
  // On disk already: the folder "textures" and nothing else.
  TFileEngine disk;
  // A second engine reads the file while the writer still has it open, so this checks what is on
  // disk and not the writer's memory.
  ASSERT_TRUE(disk.OpenPackageFile(working));
  EXPECT_NE(disk.FindFolderByPath("textures"), nullptr);
  EXPECT_EQ(disk.RootFolder->Files.Count(), 0);
  // Creating again replaces the file and forgets the old set.
  ASSERT_TRUE(Add("Image1", "x"));
  ASSERT_TRUE(gallery.CreatePool(working));
  EXPECT_EQ(gallery.TextureCount(), 0);
  EXPECT_TRUE(gallery.Descriptions.empty());
  // A failed creation does not fall back to the set that was open a moment ago: the writer ends up
  // closed.
  EXPECT_FALSE(gallery.CreatePool(dir.file("missing/set.qtp")));
  EXPECT_FALSE(gallery.IsOpen);
}

TEST_F(GalleryWriter, AWrittenGalleryReadsBackWithNamesCommentsAndSizes) {
  ASSERT_TRUE(gallery.SetPoolName("My holiday"));
  ASSERT_TRUE(Add("Image1", "first picture"));
  ASSERT_TRUE(Add("Image2", "second picture"));
  ASSERT_TRUE(gallery.SetImageDimension("Image1", {1024, 768}));
  ASSERT_TRUE(gallery.SetImageDimension("Image2", {300, 200}));
  // The comment has blanks at both ends, a line break and an equals sign, to show that trimming
  // takes the ends and leaves the middle alone.
  ASSERT_TRUE(gallery.SetDescription("Image1", "  Beach = sand \r\n"));
  // Comments are found whatever the case of the picture's name, unlike TextureExists, which wants
  // the exact case.
  EXPECT_EQ(gallery.GetDescription("image1"), "Beach = sand");
  EXPECT_EQ(gallery.GetImageDimension("Image1"), (TPoint{1024, 768}));
  const std::string saved = dir.file("Holiday.qtp");
  ASSERT_TRUE(gallery.SaveAs(saved));

  TLevel_GalleryTexturePoolEntry viewer;
  ASSERT_TRUE(viewer.OpenFile(saved));
  EXPECT_EQ(viewer.PoolName, "My holiday");
  EXPECT_EQ(viewer.TextureNames, (std::vector<std::string>{"Image1", "Image2"}));
  // An entry is the name, an equals sign and the comment. The first equals sign divides them, so
  // the one inside "Beach = sand" belongs to the comment. A picture without a comment still has
  // its entry, which keeps this list in step with TextureNames.
  EXPECT_EQ(viewer.Descriptions, (std::vector<std::string>{"Image1=Beach = sand", "Image2="}));
  EXPECT_EQ(viewer.GetImageDimension("Image1"), (TPoint{1024, 768}));
  EXPECT_EQ(viewer.GetImageDimension("Image2"), (TPoint{300, 200}));
  // The writer updates its lists while editing and the viewer builds them from the file; both ways
  // must give the same result.
  EXPECT_EQ(viewer.Descriptions, gallery.Descriptions);
  // The comment is stored as given; only reading trims it.
  EXPECT_EQ(Content("textures\\Image1", "DESCRIPTION"), "  Beach = sand \r\n");
}

// Pins the package layout: names, order, sizes and compression of the entries. Within a picture
// the files follow the order of the calls that wrote them, and Image2 has no DESCRIPTION because
// none was set.
TEST_F(GalleryWriter, QpackListsExactlyTheBuildersLayout) {
  ASSERT_TRUE(gallery.SetPoolName("Set"));
  ASSERT_TRUE(Add("Image1", std::string(5000, 'j')));
  ASSERT_TRUE(gallery.SetImageDimension("Image1", {640, 480}));
  ASSERT_TRUE(gallery.SetDescription("Image1", "A comment"));
  ASSERT_TRUE(Add("Image2", "jpeg"));
  ASSERT_TRUE(gallery.SetImageDimension("Image2", {2, 4}));
  const std::string saved = dir.file("set.qtp");
  ASSERT_TRUE(gallery.SaveAs(saved));

  TempDir scratch;
  const test::ToolResult listed = test::RunTool("qpack", {"list", saved}, scratch);
  ASSERT_EQ(listed.exitCode, 0) << listed.err;
  TFileEngine disk;
  ASSERT_TRUE(disk.OpenPackageFile(saved));
  // The stored size of a compressed entry depends on the compressor, so it is looked up in the
  // package and not written as a fixed number.
  const auto stored = [&](const std::string& folder, const std::string& name) {
    return std::to_string(disk.FindFolderByPath(folder)->FindFile(name)->StoredSize);
  };
  // The second column is the plain size and the third the stored size. The name "Set" gives 3 and
  // 3 as it is stored uncompressed, and 5000 letters give 5000 and whatever the compressor made of
  // them.
  EXPECT_EQ(listed.out, "ENTRYNAME\t3\t3\t0\n"
                        "textures\\Image1\\DATA\t5000\t" + stored("textures\\Image1", "DATA") + "\t3\n"
                        "textures\\Image1\\EXTENSION\t4\t4\t0\n"
                        "textures\\Image1\\IMAGEDIMENSION\t8\t8\t0\n"
                        "textures\\Image1\\DESCRIPTION\t9\t" + stored("textures\\Image1", "DESCRIPTION") + "\t3\n"
                        "textures\\Image2\\DATA\t4\t" + stored("textures\\Image2", "DATA") + "\t3\n"
                        "textures\\Image2\\EXTENSION\t4\t4\t0\n"
                        "textures\\Image2\\IMAGEDIMENSION\t8\t8\t0\n");
  EXPECT_EQ(ReadFileBytes(saved).size(), static_cast<size_t>(FileSize(saved)));
  std::string extension;
  ASSERT_TRUE(disk.FindFolderByPath("textures\\Image1")->ReadFileAsString("EXTENSION", extension));
  EXPECT_EQ(extension, ".jpg");
}

TEST_F(GalleryWriter, ASetSavedWithoutPicturesHoldsTheFolderAndTheName) {
  ASSERT_TRUE(gallery.SetPoolName("unnamed"));
  const std::string saved = dir.file("empty.qtp");
  ASSERT_TRUE(gallery.SaveAs(saved));
  TFileEngine disk;
  ASSERT_TRUE(disk.OpenPackageFile(saved));
  ASSERT_EQ(disk.RootFolder->Folders.Count(), 1);
  const TFolderListEntry* textures = disk.FindFolderByPath("textures");
  ASSERT_NE(textures, nullptr);
  // Counts are not negative, so a sum of zero means neither files nor folders.
  EXPECT_EQ(textures->Files.Count() + textures->Folders.Count(), 0);
  ASSERT_EQ(disk.RootFolder->Files.Count(), 1);
  std::string name;
  ASSERT_TRUE(disk.RootFolder->ReadFileAsString("ENTRYNAME", name));
  EXPECT_EQ(name, "unnamed");
}

// Appending makes the file grow, so an unchanged size shows that nothing was written, and the same
// entry pointer shows that the entry was not replaced by an equal one.
TEST_F(GalleryWriter, SetPoolNameWithTheCurrentNameWritesNothing) {
  ASSERT_TRUE(gallery.SetPoolName("Name"));
  const int64_t size = FileSize(working);
  const TFileListEntry* entry = gallery.Package.RootFolder->FindFile("ENTRYNAME");
  EXPECT_TRUE(gallery.SetPoolName("Name"));
  EXPECT_EQ(FileSize(working), size);
  EXPECT_EQ(gallery.Package.RootFolder->FindFile("ENTRYNAME"), entry);
  ASSERT_TRUE(gallery.SetPoolName("Other"));
  // The old text stays in the file as unused bytes until compaction, while the folder lists a
  // single ENTRYNAME.
  EXPECT_GT(FileSize(working), size);
  EXPECT_EQ(gallery.Package.RootFolder->Files.Count(), 1);
  EXPECT_EQ(Content("", "ENTRYNAME"), "Other");
  EXPECT_EQ(gallery.PoolName, "Other");
}

TEST_F(GalleryWriter, RemovingAPictureKeepsTheFileSizeUntilCompaction) {
  ASSERT_TRUE(Add("Image1", std::string(20000, 'a') + "unique data that does not compress away"));
  ASSERT_TRUE(Add("Image2", "small"));
  ASSERT_TRUE(gallery.SetDescription("Image2", "kept"));
  // Compacting first gives a size without leftovers, so the later drop comes from the removed
  // picture alone.
  ASSERT_TRUE(gallery.Compact());
  const int64_t size = FileSize(working);
  ASSERT_TRUE(gallery.DeleteTexture(0, false));
  EXPECT_EQ(FileSize(working), size);
  EXPECT_EQ(gallery.TextureNames, (std::vector<std::string>{"Image2"}));
  EXPECT_EQ(gallery.Descriptions, (std::vector<std::string>{"Image2=kept"}));
  ASSERT_TRUE(gallery.Compact());
  EXPECT_LT(FileSize(working), size);
  EXPECT_EQ(Content("textures\\Image2", "DATA"), "small");
  // After Image1 went, Image2 moved to index 0 and the count is 1. Index 1 is therefore just past
  // the end, and -1 just before the start.
  EXPECT_FALSE(gallery.DeleteTexture(1, false));
  EXPECT_FALSE(gallery.DeleteTexture(-1, false));
  EXPECT_FALSE(gallery.DeleteTextureByName("Image1", false));
  ASSERT_TRUE(gallery.DeleteTextureByName("Image2", true));
  EXPECT_EQ(gallery.TextureCount(), 0);
}

TEST_F(GalleryWriter, AnExistingPictureKeepsItsFilesAndBadNamesAreRefused) {
  ASSERT_TRUE(Add("Image1", "original"));
  // Adding under a taken name is refused, not treated as an update, so the first data must
  // survive.
  EXPECT_FALSE(Add("Image1", "replacement"));
  EXPECT_EQ(Content("textures\\Image1", "DATA"), "original");
  EXPECT_FALSE(Add("", "x"));
  // The backslash separates folders in package paths, so it cannot be part of a picture's name. A
  // forward slash has its own meaning: it addresses a sub-texture.
  EXPECT_FALSE(Add("a\\b", "x"));
  EXPECT_FALSE(gallery.AddTexture(nullptr, "NoData", false, ".jpg"));  // no folder without data
  EXPECT_EQ(gallery.TextureNames, (std::vector<std::string>{"Image1"}));
  EXPECT_TRUE(gallery.TextureExists("Image1"));
  EXPECT_FALSE(gallery.TextureExists("image1"));
  EXPECT_FALSE(gallery.SetDescription("Missing", "x"));
  EXPECT_FALSE(gallery.SetImageDimension("Missing", {1, 1}));
}

TEST_F(GalleryWriter, TextsThatNoReaderWouldTakeAreRefused) {
  ASSERT_TRUE(Add("Image1", "x"));
  ASSERT_TRUE(gallery.SetDescription("Image1", "kept"));
  ASSERT_TRUE(gallery.SetPoolName("Kept"));
  // One byte over the limit is refused and exactly the limit is accepted at the end of the test. A
  // refusal must leave both the writer's lists and the package file entry as they were.
  const std::string tooLong(kMaxPoolTextBytes + 1, 'c');
  EXPECT_FALSE(gallery.SetDescription("Image1", tooLong));
  EXPECT_FALSE(gallery.SetPoolName(tooLong));
  EXPECT_EQ(gallery.GetDescription("Image1"), "kept");
  EXPECT_EQ(gallery.PoolName, "Kept");
  EXPECT_EQ(Content("textures\\Image1", "DESCRIPTION"), "kept");
  EXPECT_EQ(Content("", "ENTRYNAME"), "Kept");
  EXPECT_TRUE(gallery.SetDescription("Image1", std::string(kMaxPoolTextBytes, 'd')));
}

TEST_F(GalleryWriter, SubTexturesGoBesideTheirPictureAndComeOutAgain) {
  ASSERT_TRUE(Add("Image1", "picture"));
  TMemoryStream normals(std::string("normals"));
  // The part before the slash picks the picture, and the part after it is stored in that picture's
  // folder with the prefix SUBTEXTURE. The extension goes into a second file, named after the
  // first with .EXTENSION added.
  ASSERT_TRUE(gallery.AddTexture(&normals, "Image1/NORMALMAP", false, ".tga"));
  EXPECT_EQ(Content("textures\\Image1", "SUBTEXTURE.NORMALMAP"), "normals");
  EXPECT_EQ(Content("textures\\Image1", "SUBTEXTURE.NORMALMAP.EXTENSION"), ".tga");
  EXPECT_EQ(gallery.Package.FindFolderByPath("textures\\Image1")->FindFile("SUBTEXTURE.NORMALMAP")->Compression, ccMax);
  TMemoryStream orphan(std::string("x"));
  // A sub-texture does not create its picture: the folder must be there already.
  EXPECT_FALSE(gallery.AddSubTexture(&orphan, "Missing/NORMALMAP", false, ".tga"));
  std::vector<std::string> listed;
  gallery.ListSubTextures("Image1", listed);
  // The listing gives the stored name with its prefix and leaves out the companion extension file.
  EXPECT_EQ(listed, (std::vector<std::string>{"SUBTEXTURE.NORMALMAP"}));

  // Deleting takes the stored name, prefix included, whereas adding took the bare NORMALMAP. Data
  // and extension file go together.
  ASSERT_TRUE(gallery.DeleteTextureByName("Image1/SUBTEXTURE.NORMALMAP", false));
  EXPECT_EQ(gallery.Package.FindFolderByPath("textures\\Image1")->Files.Count(), 2);  // DATA, EXTENSION
  EXPECT_FALSE(gallery.DeleteTextureByName("Missing/SUBTEXTURE.NORMALMAP", false));
  // Only the extension file left: it is still removed, but the result is false.
  TFolderListEntry* folder = gallery.Package.FindFolderByPath("textures\\Image1");
  ASSERT_TRUE(folder->AddTextFile("SUBTEXTURE.X.EXTENSION", ".jpg", 0.0, false, ccStored));
  EXPECT_FALSE(gallery.DeleteTextureByName("Image1/SUBTEXTURE.X", false));
  EXPECT_EQ(folder->FindFile("SUBTEXTURE.X.EXTENSION"), nullptr);
}

TEST_F(GalleryWriter, NothingIsWrittenToAClosedOrStreamGallery) {
  ASSERT_TRUE(Add("Image1", "x"));
  // The file is read as raw bytes next, and a reader finds Image1 in it once the package has been
  // compacted.
  ASSERT_TRUE(gallery.Compact());
  // A gallery read from a stream is open but cannot be written.
  TGalleryWriter readOnly;
  // The gallery takes ownership of the stream. With no file behind it there is nowhere to append
  // to, so the editing calls below must refuse, even for a picture and an index that exist.
  readOnly.OpenStream(std::make_unique<TMemoryStream>(ReadFileBytes(working)));
  ASSERT_TRUE(readOnly.IsOpen);
  EXPECT_FALSE(readOnly.IsWritable());
  TMemoryStream data(std::string("y"));
  EXPECT_FALSE(readOnly.AddTexture(&data, "Image2", false, ".jpg"));
  EXPECT_FALSE(readOnly.SetPoolName("Renamed"));
  EXPECT_FALSE(readOnly.SetDescription("Image1", "x"));
  EXPECT_FALSE(readOnly.SetImageDimension("Image1", {1, 1}));
  EXPECT_FALSE(readOnly.DeleteTexture(0, false));
  EXPECT_FALSE(readOnly.Compact());
  EXPECT_EQ(readOnly.TextureNames, (std::vector<std::string>{"Image1"}));
  gallery.Close(false, true);
  EXPECT_FALSE(gallery.IsWritable());
  EXPECT_FALSE(gallery.SetPoolName("Renamed"));
  EXPECT_FALSE(gallery.SaveAs(dir.file("copy.qtp")));
}

TEST_F(GalleryWriter, CloseForgetsTheSetAndTheBuilderCloseKeepsTheFileAsCompacted) {
  ASSERT_TRUE(Add("Image1", "x"));
  ASSERT_TRUE(gallery.Compact());
  const std::string before = ReadFileBytes(working);
  ASSERT_TRUE(gallery.SetDescription("Image1", "lost without compaction"));
  gallery.Close(false, true);
  EXPECT_FALSE(gallery.IsOpen);
  EXPECT_EQ(gallery.PoolName, "");
  EXPECT_EQ(gallery.FileName, "");
  EXPECT_EQ(gallery.TextureCount(), 0);
  TLevel_GalleryTexturePoolEntry viewer;
  ASSERT_TRUE(viewer.OpenFile(working));
  // The comment was set after the last Compact and Close did not compact, so a new reader sees the
  // set as it was before that edit.
  EXPECT_EQ(viewer.GetDescription("Image1"), "");
}

TEST_F(GalleryWriter, TheBuildersSequenceFromNewSetToEditingTheSavedFile) {
  ASSERT_TRUE(gallery.SetPoolName("unnamed"));
  ASSERT_TRUE(gallery.Compact());
  ASSERT_TRUE(Add("Image1", "one"));
  ASSERT_TRUE(gallery.SetImageDimension("Image1", {800, 600}));
  ASSERT_TRUE(Add("Image2", "two"));
  ASSERT_TRUE(gallery.SetImageDimension("Image2", {10, 20}));
  ASSERT_TRUE(gallery.SetDescription("Image2", "second"));
  // The name has to be set before SaveAs, since the saved file carries whatever ENTRYNAME the
  // package holds at that moment.
  ASSERT_TRUE(gallery.SetPoolName("Saved"));
  const std::string saved = dir.file("Saved.qtp");
  ASSERT_TRUE(gallery.SaveAs(saved));
  gallery.Close(false, true);

  // The saved file becomes the working package; later saves compact it in place.
  TGalleryWriter edit;
  ASSERT_TRUE(edit.OpenFile(saved));
  ASSERT_TRUE(edit.IsWritable());
  EXPECT_EQ(edit.PoolName, "Saved");
  EXPECT_EQ(edit.GetDescription("Image2"), "second");
  // Index 0 is Image1. Image2 keeps its name and is not renumbered, as the viewer's list at the
  // end shows.
  ASSERT_TRUE(edit.DeleteTexture(0, false));
  ASSERT_TRUE(edit.SetDescription("Image2", "changed"));
  ASSERT_TRUE(edit.Compact());
  edit.Close(false, true);

  TLevel_GalleryTexturePoolEntry viewer;
  ASSERT_TRUE(viewer.OpenFile(saved));
  EXPECT_EQ(viewer.Descriptions, (std::vector<std::string>{"Image2=changed"}));
  EXPECT_EQ(viewer.GetImageDimension("Image2"), (TPoint{10, 20}));
}

// A failed save: the previous gallery file stays as it was and the writer says so.
class GalleryFailedSave : public GalleryWriter {
 protected:
  // The order matters. Compact rewrites the working file, so the snapshot comes after it, and
  // Image2 is added after both snapshots. That leaves one change that is in neither of them, which
  // a failed save must not lose.
  void SetUp() override {
    GalleryWriter::SetUp();
    ASSERT_TRUE(gallery.SetPoolName("Previous"));
    ASSERT_TRUE(Add("Image1", "previous picture"));
    ASSERT_TRUE(gallery.SaveAs(target));
    ASSERT_TRUE(gallery.Compact());
    previousTarget = ReadFileBytes(target);
    previousWorking = ReadFileBytes(working);
    ASSERT_TRUE(Add("Image2", "new picture"));
  }
  // Whatever temporary name the package asks for, it gets that of an existing folder, which cannot
  // be opened as a file for writing. Saving and compacting then fail at their first step.
  void BlockTemporaryFiles() {
    std::filesystem::create_directories(dir.path() / "blocked");
    gallery.Package.TempNamer = [this](const std::string&, int) { return dir.file("blocked"); };
  }
  const std::string target = dir.file("Previous.qtp");
  std::string previousTarget, previousWorking;
};

// The failure leaves the writer open with the unsaved Image2, so the user can choose another
// place.
TEST_F(GalleryFailedSave, IntoAMissingFolder) {
  EXPECT_FALSE(gallery.SaveAs(dir.file("missing/Previous.qtp")));
  EXPECT_EQ(ReadFileBytes(target), previousTarget);
  EXPECT_TRUE(gallery.IsWritable());
  EXPECT_TRUE(gallery.TextureExists("Image2"));
}

TEST_F(GalleryFailedSave, WhenTheTemporaryNameIsAFolder) {
  BlockTemporaryFiles();
  EXPECT_FALSE(gallery.SaveAs(target));
  EXPECT_EQ(ReadFileBytes(target), previousTarget);
  // Taken after Image2 was appended, so this is larger than the compacted snapshot.
  const int64_t workingSize = FileSize(working);
  EXPECT_FALSE(gallery.Compact());
  EXPECT_EQ(FileSize(working), workingSize);  // appended to, never rewritten
  // Appending leaves earlier bytes alone, so the compacted package must still be the exact
  // beginning of the grown file.
  EXPECT_EQ(ReadFileBytes(working).substr(0, previousWorking.size()), previousWorking);
  // The working package is still open with its changes; a later save goes through.
  EXPECT_TRUE(gallery.IsWritable());
  EXPECT_EQ(gallery.TextureNames, (std::vector<std::string>{"Image1", "Image2"}));
  gallery.Package.TempNamer = RandomTempName;
  ASSERT_TRUE(gallery.SaveAs(target));
  TLevel_GalleryTexturePoolEntry viewer;
  ASSERT_TRUE(viewer.OpenFile(target));
  EXPECT_EQ(viewer.TextureNames, (std::vector<std::string>{"Image1", "Image2"}));
}

TEST(GalleryPicture, IsStoredScaledAsJpegWithItsSizeAndComment) {
  TempDir dir;
  TGalleryWriter gallery;
  ASSERT_TRUE(gallery.CreatePool(dir.file("set.qtp")));
  struct Case {
    int width, height, storedWidth, storedHeight;
  };
  // Each side is scaled on its own to the nearest power of two from 2 to 512, so the proportions
  // may change: 200 becomes 256 (56 away, against 72 to 128), 5 becomes 4, 1 is raised to 2, and
  // 1000 is held at 512.
  const Case cases[] = {{768, 1000, 512, 512}, {300, 200, 256, 256}, {1, 1, 2, 2}, {2000, 5, 512, 4}};
  int number = 0;
  for (const Case& c : cases) {
    // The number is still the old one here, so Image1 gets "comment 0", Image2 an empty text,
    // Image3 "comment 2" and Image4 an empty text.
    const std::string name = AddGalleryPicture(gallery, test::PatternPicture(c.width, c.height, PixelFormat::Rgb8),
                                               number % 2 ? "" : "comment " + std::to_string(number));
    // The increment happens once, as the macro evaluates its arguments a single time. From here on
    // the number matches the picture's name.
    ASSERT_EQ(name, "Image" + std::to_string(++number));
    std::string data, extension;
    const TFolderListEntry* folder = gallery.GetTextureFolder(name);
    ASSERT_TRUE(folder->ReadFileAsString("DATA", data));
    ASSERT_TRUE(folder->ReadFileAsString("EXTENSION", extension));
    EXPECT_EQ(extension, ".jpg");
    PictureKind kind = PictureKind::Unknown;
    const Picture stored = ReadPicture(test::AsBytes(data), &kind);
    EXPECT_EQ(kind, PictureKind::Jpeg);
    EXPECT_EQ(stored.width, c.storedWidth);
    EXPECT_EQ(stored.height, c.storedHeight);
    // The recorded size is that of the original picture, not of the scaled one, so the proportions
    // lost in scaling can be recovered.
    EXPECT_EQ(gallery.GetImageDimension(name), (TPoint{c.width, c.height}));
    // The number is one higher now, so the pictures with a comment are the odd ones. An empty text
    // creates no DESCRIPTION file here.
    EXPECT_EQ(folder->FindFile("DESCRIPTION") != nullptr, number % 2 == 1) << name;
  }
  EXPECT_EQ(gallery.GetDescription("Image3"), "comment 2");
  // Numbers are reused from the smallest free one.
  ASSERT_TRUE(gallery.DeleteTextureByName("Image2", false));
  EXPECT_EQ(NextPictureName(gallery), "Image2");
}

TEST(DemoGallery, IsBuiltIntoTheGalleriesFolderAndOpens) {
  // The demo gallery is looked for beside the built tools, so the path of qpack gives the folder.
  const std::filesystem::path bin = std::filesystem::path(test::ToolPath("qpack")).parent_path();
  const std::filesystem::path file = bin / "Galleries" / "DemoGallery.qtp";
  TLevel_GalleryTexturePoolEntry gallery;
  ASSERT_TRUE(gallery.OpenFile(file.string())) << file;
  EXPECT_EQ(gallery.PoolName, "Demo Gallery");
  ASSERT_EQ(gallery.TextureCount(), 12);
  std::vector<std::pair<int, int>> shapes;
  for (int i = 0; i < gallery.TextureCount(); ++i) {
    const std::string& name = gallery.TextureNames[static_cast<size_t>(i)];
    EXPECT_EQ(name, "Image" + std::to_string(i + 1));
    EXPECT_FALSE(gallery.GetDescription(name).empty()) << name;
    const TPoint size = gallery.GetImageDimension(name);
    shapes.emplace_back(size.X, size.Y);
    std::string data;
    ASSERT_TRUE(gallery.GetTextureFolder(name)->ReadFileAsString("DATA", data));
    const Picture stored = ReadPicture(test::AsBytes(data));
    // Clamping a number leaves it unchanged exactly when it lies in the range, so this checks for
    // 2 to 512 in one comparison.
    EXPECT_EQ(stored.width, std::min(512, std::max(2, stored.width)));
    // A power of two has a single bit set, and subtracting one clears it: 256 & 255 is 0, while
    // 300 & 299 is 296.
    EXPECT_EQ(stored.width & (stored.width - 1), 0) << name;
    EXPECT_EQ(stored.height & (stored.height - 1), 0) << name;
    EXPECT_LE(stored.height, 512);
  }
  // Sorting comes first because std::unique compares neighbours only. It returns the end of the
  // list when it found no duplicate.
  std::sort(shapes.begin(), shapes.end());
  EXPECT_EQ(std::unique(shapes.begin(), shapes.end()), shapes.end());  // all sizes differ
  // And the index finds it by its name.
  TPackageFileNameList index;
  std::string folder = (bin / "Galleries").string();
  // The scan is given its folder with backslashes, so the separators are converted first.
  std::replace(folder.begin(), folder.end(), '/', '\\');
  index.ScanFolder(folder, true);
  EXPECT_EQ(index.GetFileName("Demo Gallery"), "DemoGallery.qtp");
}

}  // namespace
}  // namespace qorvex
