// Galleries as the viewer reads them: comments (trimmed, looked up without regard to case) and
// the picture sizes before scaling.
#include "core/gallery_texture_pool_entry.h"

#include <gtest/gtest.h>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "core/texture_pool_layout.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

using test::PackedFile;
using test::TextureFile;

// Builds the content of an IMAGEDIMENSION file: 8 bytes, width first. The cases below cut this
// string short, so they depend on the low byte of each number coming first. The result is a string
// of its own and outlives the local stream.
std::string Dimension(int32_t width, int32_t height) {
  TMemoryStream stream;
  TStreamWriter writer(stream);
  writer.WriteInt32(width);
  writer.WriteInt32(height);
  return std::string(stream.Bytes());
}

// Image2 is packed before Image1, so the expected list shows that pictures keep package order and
// are not sorted by name. Only the ends of a text are trimmed: the tab inside "A hill\twith a
// tree" stays.
TEST(GalleryTexturePoolEntry, ReadsNamesCommentsAndSizesInPictureOrder) {
  TLevel_GalleryTexturePoolEntry gallery;
  test::OpenPoolFromFiles(gallery, {
                                       {"", "ENTRYNAME", "Holiday\r\n", ccStored},
                                       TextureFile("Image2", "DATA", "x"),
                                       TextureFile("Image2", "DESCRIPTION", "  The beach \r\n"),
                                       TextureFile("Image2", "IMAGEDIMENSION", Dimension(1024, 768)),
                                       TextureFile("Image1", "DATA", "x"),
                                       {"textures\\Image1", "DESCRIPTION", "\tA hill\twith a tree\n", ccMax},
                                   });
  EXPECT_EQ(gallery.PoolName, "Holiday");
  EXPECT_EQ(gallery.Descriptions, (std::vector<std::string>{"Image2=The beach", "Image1=A hill\twith a tree"}));
  EXPECT_EQ(gallery.GetDescription("Image1"), "A hill\twith a tree");
  EXPECT_EQ(gallery.GetImageDimension("Image2"), (TPoint{1024, 768}));
}

// One gallery, the name to look up and the comment expected. An empty expected text stands both
// for a picture without a comment and for an unknown name, since the lookup gives the same answer
// for both.
struct CommentCase {
  const char* label;
  std::vector<PackedFile> files;
  const char* lookup;
  const char* expected;
};

class GalleryComment : public testing::TestWithParam<CommentCase> {};

TEST_P(GalleryComment, IsFoundAsStored) {
  TLevel_GalleryTexturePoolEntry gallery;
  test::OpenPoolFromFiles(gallery, GetParam().files);
  EXPECT_EQ(gallery.GetDescription(GetParam().lookup), GetParam().expected);
}

// Comments are held as "name=text" lines, which explains several rows: "a=b == c" survives because
// only the first "=" splits the line, and the picture "a=b" makes the line "a=b=text", found under
// "a" as "b=text". When two names differ only in case, the earlier line wins.
INSTANTIATE_TEST_SUITE_P(
    Cases, GalleryComment,
    testing::Values(
        CommentCase{"NoDescriptionFile", {TextureFile("Pic", "DATA", "x")}, "Pic", ""},
        CommentCase{"OnlyBlanksAndLineBreaks", {TextureFile("Pic", "DESCRIPTION", " \r\n\t \n")}, "Pic", ""},
        CommentCase{"EqualsSignsKept", {TextureFile("Pic", "DESCRIPTION", "a=b == c")}, "Pic", "a=b == c"},
        CommentCase{"OtherCase", {TextureFile("Pic", "DESCRIPTION", "found")}, "pIC", "found"},
        CommentCase{"Windows1252LettersFoldToo", {TextureFile("\xC4pfel", "DESCRIPTION", "apples")}, "\xE4PFEL",
                    "apples"},
        CommentCase{"InnerLineBreaksKept", {TextureFile("Pic", "DESCRIPTION", "one\r\ntwo\r\n")}, "Pic", "one\r\ntwo"},
        CommentCase{"UnknownName", {TextureFile("Pic", "DESCRIPTION", "text")}, "Other", ""},
        CommentCase{"PrefixIsNotEnough", {TextureFile("Pic", "DESCRIPTION", "text")}, "Pi", ""},
        // The part before the first "=" is the name, so a name holding "=" cannot be found by it.
        CommentCase{"NameWithEqualsSign", {TextureFile("a=b", "DESCRIPTION", "text")}, "a", "b=text"},
        CommentCase{"FirstOfTwoThatDifferInCase",
                    {TextureFile("pic", "DESCRIPTION", "lower"), TextureFile("PIC", "DESCRIPTION", "upper")},
                    "PIC",
                    "lower"}),
    [](const testing::TestParamInfo<CommentCase>& c) { return std::string(c.param.label); });

TEST(GalleryTexturePoolEntry, TextFilesAboveTheLimitReadAsEmpty) {
  // Zlib data a thousandth of the size can claim such content; every picture would hold it.
  const std::string atLimit(kMaxPoolTextBytes, 'a');
  // One byte over the limit, against exactly the limit above, so the pair pins the comparison: a
  // text of kMaxPoolTextBytes is still read whole.
  const std::string aboveLimit(kMaxPoolTextBytes + 1, 'b');
  // Both codes are tried because the limit concerns the content size, which for packed data
  // differs from the stored size.
  for (const uint8_t code : {ccStored, ccMax}) {
    SCOPED_TRACE(static_cast<int>(code));
    TLevel_GalleryTexturePoolEntry gallery;
    // Two root texts and two picture comments are packed, so the limit is checked on both reading
    // paths. The oversized files do not stop the gallery from opening or its other texts from
    // being read.
    test::OpenPoolFromFiles(gallery, {{"", "ENTRYNAME", aboveLimit, code},
                                      {"", "BeforeBindScript.qSc", aboveLimit, code},
                                      {"textures\\Kept", "DESCRIPTION", atLimit, code},
                                      {"textures\\Dropped", "DESCRIPTION", aboveLimit, code}});
    EXPECT_EQ(gallery.PoolName, "");
    EXPECT_EQ(gallery.BeforeBindScript, "");
    EXPECT_EQ(gallery.GetDescription("Kept"), atLimit);
    EXPECT_EQ(gallery.GetDescription("Dropped"), "");
  }
}

struct DimensionCase {
  const char* label;
  std::string content;  // "-": no file
  TPoint expected;
};

class GalleryDimension : public testing::TestWithParam<DimensionCase> {};

// The expected sizes follow from copying the bytes present over a default of 2 by 2. Whatever the
// file is too short to cover keeps its default bytes.
TEST_P(GalleryDimension, OverwritesTheDefaultWithTheBytesPresent) {
  std::vector<PackedFile> files = {TextureFile("Pic", "DATA", "x")};
  // The marker "-" keeps a missing file apart from an empty one, which has "" as its content. Both
  // end at the default size, but by different routes.
  if (GetParam().content != "-") files.push_back(TextureFile("Pic", "IMAGEDIMENSION", GetParam().content));
  TLevel_GalleryTexturePoolEntry gallery;
  test::OpenPoolFromFiles(gallery, files);
  EXPECT_EQ(gallery.GetImageDimension("Pic"), GetParam().expected);
}

// In "SixBytes" the height starts as 02 00 00 00 and its low two bytes become 00 03, giving
// 0x0300. With four bytes the height is untouched and stays 2. Negative numbers pass through
// without a range check.
INSTANTIATE_TEST_SUITE_P(
    Cases, GalleryDimension,
    testing::Values(DimensionCase{"NoFile", "-", {2, 2}},
                    DimensionCase{"Empty", "", {2, 2}},
                    DimensionCase{"FourBytesChangeTheWidthOnly", Dimension(640, 0).substr(0, 4), {640, 2}},
                    DimensionCase{"SixBytes", Dimension(640, 0x0300).substr(0, 6), {640, 0x0300}},
                    DimensionCase{"EightBytes", Dimension(640, 480), {640, 480}},
                    DimensionCase{"LongerFileGivesItsFirstEight", Dimension(7, 9) + std::string(100000, 'z'), {7, 9}},
                    DimensionCase{"NegativeValuesAsStored", Dimension(-1, -5), {-1, -5}}),
    [](const testing::TestParamInfo<DimensionCase>& c) { return std::string(c.param.label); });

// A memory stream that counts the bytes read from it.
class CountingStream : public TMemoryStream {
 public:
  using TMemoryStream::TMemoryStream;
  // Adds up what the base class returns, not what was asked for, so a short read near the end is
  // not counted too high.
  int64_t Read(void* buffer, int64_t count) override {
    const int64_t got = TMemoryStream::Read(buffer, count);
    bytesRead += got;
    return got;
  }
  int64_t bytesRead = 0;
};

TEST(GalleryTexturePoolEntry, SizeReadsOnlyTheStartOfALongDimensionFile) {
  // Only the first eight bytes count, so a huge file (a package from elsewhere) must not be
  // read to its end. Bytes that barely compress keep the stored size near the content size.
  std::string content = Dimension(7, 9);
  // The seed must not be zero, because xorshift maps zero to zero and the content would then
  // shrink to almost nothing. A fixed seed gives the same content on each run.
  uint32_t state = 12345;
  // Adds 8 MiB, taking the low byte of each state. The bound of 1 MiB checked below is an eighth
  // of that, which leaves room for buffered reading but not for a full read.
  for (int i = 0; i < (8 << 20); ++i) {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    content += static_cast<char>(state);
  }
  for (const uint8_t code : {ccStored, ccMax}) {
    SCOPED_TRACE(static_cast<int>(code));
    auto stream = std::make_unique<CountingStream>(
        test::BuildPackage({TextureFile("Pic", "DATA", "x"), {"textures\\Pic", "IMAGEDIMENSION", content, code}}));
    // The raw pointer is taken before the move, since the unique_ptr is empty afterwards. It may
    // be used only while the gallery keeps the stream.
    CountingStream* counter = stream.get();
    TLevel_GalleryTexturePoolEntry gallery;
    gallery.OpenStream(std::move(stream));
    // Opening has already read from the stream, so the count restarts here to measure the size
    // lookup alone.
    counter->bytesRead = 0;
    EXPECT_EQ(gallery.GetImageDimension("Pic"), (TPoint{7, 9}));
    EXPECT_LT(counter->bytesRead, 1 << 20);
  }
}

TEST(GalleryTexturePoolEntry, SizeNeedsThePicturesOwnFolderAndAnOpenPool) {
  // The root's IMAGEDIMENSION is no picture's, and a name lookup is exact.
  TLevel_GalleryTexturePoolEntry gallery;
  // The root file says 9 by 9, so a lookup that fell back to it would show up as that size and not
  // as the default of 2 by 2.
  test::OpenPoolFromFiles(gallery, {{"", "IMAGEDIMENSION", Dimension(9, 9), ccStored},
                                    TextureFile("Pic", "IMAGEDIMENSION", Dimension(5, 6))});
  EXPECT_EQ(gallery.GetImageDimension("Missing"), (TPoint{2, 2}));
  // Unlike GetDescription, the size lookup does respect case, so "pic" does not find "Pic".
  EXPECT_EQ(gallery.GetImageDimension("pic"), (TPoint{2, 2}));
  // "Pic" has a size of 5 by 6 in the package, so the default returned after this shows that sizes
  // are read from the open pool and not remembered.
  gallery.Close(false, false);
  EXPECT_EQ(gallery.GetImageDimension("Pic"), (TPoint{2, 2}));
}

TEST(GalleryTexturePoolEntry, ANonPackageStreamGivesAnEmptyGallery) {
  TLevel_GalleryTexturePoolEntry gallery;
  // A proper gallery is opened first so that there is a description for the second open to clear.
  test::OpenPoolFromFiles(gallery, {TextureFile("Pic", "DESCRIPTION", "old")});
  ASSERT_EQ(gallery.Descriptions.size(), 1u);
  gallery.OpenStream(std::make_unique<TMemoryStream>(std::string("this is no package")));
  // The pool counts as open even though nothing could be read from it, so IsOpen alone does not
  // tell that a gallery has pictures.
  EXPECT_TRUE(gallery.IsOpen);
  EXPECT_EQ(gallery.TextureCount(), 0);
  EXPECT_EQ(gallery.PoolName, "");
  EXPECT_TRUE(gallery.Descriptions.empty());
}

TEST(GalleryTexturePoolEntry, AFailedOpenEmptiesAndCloseKeepsTheDescriptions) {
  test::TempDir dir;
  const std::string file = dir.file("set.qtp");
  test::WriteFileBytes(file, test::BuildPackage({TextureFile("Pic", "DESCRIPTION", "kept")}));
  TLevel_GalleryTexturePoolEntry gallery;
  ASSERT_TRUE(gallery.OpenFile(file));
  // Comments are served from the Descriptions list, which closing leaves filled. They can still be
  // looked up here, while sizes cannot.
  gallery.Close(false, true);
  EXPECT_EQ(gallery.GetDescription("Pic"), "kept");
  // The failed open clears the list, so the comments of the earlier gallery cannot pass for those
  // of the file that was asked for.
  EXPECT_FALSE(gallery.OpenFile(dir.file("missing.qtp")));
  EXPECT_TRUE(gallery.Descriptions.empty());
}

TEST(GalleryTexturePoolEntry, DamagedCommentDataGivesAnEmptyComment) {
  // A compressed record whose stored bytes are no zlib stream.
  TLevel_GalleryTexturePoolEntry gallery;
  std::string package = test::BuildPackage({TextureFile("Pic", "DESCRIPTION", "xxxxxxxxxxxxxxxxxxxxxxxx"),
                                            TextureFile("Ok", "DESCRIPTION", "fine")});
  // Stored (code 0) content turned into a claimed zlib stream: flip the code byte of the record.
  const std::string record = test::FileRecord("DESCRIPTION", 24, 0, 24, 0);
  // The last 25 bytes of the record are left out of the search, so they need not match the
  // package. The code byte is the final byte of the record, hence the write at the match plus the
  // record size minus one.
  const size_t at = package.find(record.substr(0, record.size() - 25));
  ASSERT_NE(at, std::string::npos);
  package[at + record.size() - 1] = static_cast<char>(ccMax);
  gallery.OpenStream(std::make_unique<TMemoryStream>(package));
  // The damaged picture keeps its line with nothing after the "=", and the one after it is read as
  // usual.
  EXPECT_EQ(gallery.Descriptions, (std::vector<std::string>{"Pic=", "Ok=fine"}));
}

}  // namespace
}  // namespace qorvex
