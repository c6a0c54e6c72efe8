// Playlist entry titles: made from file names, and read from ID3 tags that TagLib wrote into
// small MP3 fixtures (both versions, several values, Unicode, hostile lengths, misplaced tags).
#include <gtest/gtest.h>

#include <taglib/id3v2tag.h>

#include <string>
#include <vector>

#include "gui/id3_tags.h"
#include "gui/playlist_titles.h"
#include "platform/disk_path.h"
#include "support/id3_tag_writer.h"
#include "support/sound_fixtures.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::Id3Fixture;
using V = Id3Fixture::Version;

// Checks how a playlist entry gets its title, first from the file name alone and then from files
// on disk. Name cases go straight into TitleFromFileName, while tag cases are turned into MP3
// bytes, written to a temporary folder and read back through TitleOf. The last group calls the
// ID3v2 and ID3v1 readers themselves, so a test can tell which reader accepted a file as well as
// which title came out. Where neither tag gives a title, the expected text is the one made from
// the file name.
struct NameCase {
  const char* fileName;
  const char* title;
};

class TitleFromFileNameTest : public testing::TestWithParam<NameCase> {};

TEST_P(TitleFromFileNameTest, MakesTheTitle) {
  EXPECT_EQ(TitleFromFileName(GetParam().fileName), GetParam().title);
  // The folder does not count.
  EXPECT_EQ(TitleFromFileName(std::string("\\music\\a_b.c\\") + GetParam().fileName), GetParam().title);
}

// A leading number of two or three digits is dropped when more text follows, so "123 abc" gives
// "Abc", but "1234 abc" keeps its number and "12.mp3" stays "12". Bytes above 0x7F pass through
// unchanged and do not start a new word: in "\xe9t\xe9 chaud" the t stays small and only the c is
// raised.
INSTANTIATE_TEST_SUITE_P(Names, TitleFromFileNameTest,
                         testing::Values(NameCase{"01_-_some_band_-_a_song.mp3", "Some Band - A Song"},
                                         NameCase{"track%20two.ogg", "Track Two"}, NameCase{"7 seas.wav", "Seas"},
                                         NameCase{"123 abc.mp3", "Abc"}, NameCase{"1234 abc.mp3", "1234 Abc"},
                                         NameCase{"a-b.mp3", "A - B"}, NameCase{"12.mp3", "12"},
                                         NameCase{"_.mp3", ""}, NameCase{"12 ab.mp3", "Ab"},
                                         NameCase{"\xe9t\xe9 chaud.mp3", "\xe9t\xe9 Chaud"}));

struct TagCase {
  const char* name;
  Id3Fixture fixture;
  std::string title;
};

class TitleOfTagTest : public testing::TestWithParam<TagCase> {
 protected:
  test::TempDir dir;
};

TEST_P(TitleOfTagTest, ReadsTheTag) {
  // The name would give "File Name" by itself, which none of the fixtures carries as a tag, so a
  // fall back to the name cannot be mistaken for a tag that was read.
  const std::string File = dir.file("07 file name.mp3");
  test::WriteFileBytes(File, test::TaggedMp3Bytes(GetParam().fixture));
  EXPECT_EQ(TitleOf(SystemPath(File)), GetParam().title);
}

std::vector<TagCase> TagCases() {
  const std::vector<Id3Fixture> Standard = test::StandardId3Fixtures();
  // In the fixtures written out here the first list holds titles and the second artists, followed
  // by whether a V1 tag is added and that tag's title and artist. A missing half keeps the
  // separator, as in "Artist - ". The NUL case passes its length, 7, because a string built from
  // the bare literal would already end after "One". A character that Windows-1252 lacks becomes
  // "?".
  return {
      {"V23", Standard[0], "Some Band - A Song"},
      {"V24FirstValue", Standard[1], "First - One"},
      {"V1", Standard[2], "Old Band - Old Song"},
      {"V2BeforeV1", Standard[3], "New Band - New Song"},
      {"ArtistOnly", {V::V23, {}, {"Artist"}, false, "", "", 0}, "Artist - "},
      {"TitleOnly", {V::V24, {"Title"}, {}, false, "", "", 0}, " - Title"},
      {"Trimmed", {V::V23, {"\t Title \x01"}, {" \nArtist  "}, false, "", "", 0}, "Artist - Title"},
      {"CutAtNul", {V::V23, {std::string("One\0Two", 7)}, {"A"}, false, "", "", 0}, "A - One"},
      {"EmptyV2UsesV1", {V::V23, {"   "}, {"\t"}, true, "Old Song", "Old Band", 0}, "Old Band - Old Song"},
      {"Utf16ToWindows1252", {V::V24, {"M\xc3\xbcller"}, {"\xe6\x97\xa5"}, false, "", "", 0}, "? - M\xfcller"},
      {"NoTagUsesFileName", {}, "File Name"},
      {"EmptyTagsUseFileName", {V::V23, {" "}, {}, true, "", "", 0}, "File Name"},
  };
}

// The case name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Tags, TitleOfTagTest, testing::ValuesIn(TagCases()),
                         [](const testing::TestParamInfo<TagCase>& Info) { return std::string(Info.param.name); });

class Id3TagsTest : public testing::Test {
 protected:
  // Returns the path in the SystemPath form that the readers and TitleOf are given throughout
  // these tests.
  std::string Write(const std::string& Name, const std::string& Bytes) {
    test::WriteFileBytes(dir.path() / Name, Bytes);
    return SystemPath(dir.path() / Name);
  }
  test::TempDir dir;
};

TEST_F(Id3TagsTest, AMissingFileHasAnEmptyTitleAndNoTags) {
  const std::string Missing = SystemPath(dir.path() / "gone.mp3");
  // A file that cannot be found gets no title at all, not "Gone" from its name.
  EXPECT_EQ(TitleOf(Missing), "");
  TID3Tags Tags;
  EXPECT_FALSE(ReadID3v2Tags(Missing, Tags));
  EXPECT_FALSE(ReadID3v1Tags(Missing, Tags));
}

TEST_F(Id3TagsTest, EveryFieldIsCutTo1024Bytes) {
  const std::string Long(100000, 'x');
  const std::string File = Write("long.mp3", test::TaggedMp3Bytes({V::V23, {Long}, {Long}, false, "", "", 0}));
  TID3Tags Tags;
  ASSERT_TRUE(ReadID3v2Tags(File, Tags));
  EXPECT_EQ(Tags.Title, std::string(kMaxTagField, 'x'));
  EXPECT_EQ(Tags.Artist, std::string(kMaxTagField, 'x'));
  EXPECT_EQ(Tags.Album, "Album");
  // Each field is cut before the two are joined, so the title is 2 * kMaxTagField + 3 bytes long
  // and is not cut again.
  EXPECT_EQ(TitleOf(File), std::string(kMaxTagField, 'x') + " - " + std::string(kMaxTagField, 'x'));
}

TEST_F(Id3TagsTest, ReadsTheV1FieldsThroughTheV1Reader) {
  const std::string File = Write("v1.mp3", test::TaggedMp3Bytes(test::StandardId3Fixtures()[2]));
  TID3Tags Tags;
  // The fixture holds a V1 tag alone, and the V2 reader must not fall back to it; that choice is
  // left to TitleOf.
  EXPECT_FALSE(ReadID3v2Tags(File, Tags));
  ASSERT_TRUE(ReadID3v1Tags(File, Tags));
  EXPECT_EQ(Tags.Title, "Old Song");
  EXPECT_EQ(Tags.Artist, "Old Band");
  EXPECT_EQ(Tags.Track, "7");
}

TEST_F(Id3TagsTest, AV2TagOnlyCountsAtTheFilesStart) {
  std::string Ogg = test::SoundFileBytes(test::SoundFileFormat::Ogg, {});
  TagLib::ID3v2::Tag Hidden;
  Hidden.setTitle("Hidden");
  Hidden.setArtist("Tag");
  const TagLib::ByteVector Bytes = Hidden.render();
  // Keeps the overwrite inside the file: with more than twice the tag's bytes, the half starting
  // at size / 2 has room for the whole tag. Otherwise replace would lengthen the file.
  ASSERT_GT(Ogg.size(), 2 * Bytes.size());
  Ogg.replace(Ogg.size() / 2, Bytes.size(), Bytes.data(), Bytes.size());
  const std::string File = Write("an_ogg.ogg", Ogg);
  TID3Tags Tags;
  EXPECT_FALSE(ReadID3v2Tags(File, Tags));
  EXPECT_EQ(TitleOf(File), "An Ogg");
}

TEST_F(Id3TagsTest, ATagDeclaringMoreThanTheFileHoldsReadsWhatIsThere) {
  std::string Tagged = test::TaggedMp3Bytes(test::StandardId3Fixtures()[0]);
  // The largest synchsafe size and a footer flag, on a file a fraction of that size.
  Tagged[5] = static_cast<char>(0x10);
  // Each size byte carries seven bits, so four times 0x7f declares 268,435,455 bytes. The frames
  // behind the header are untouched and must still be found.
  Tagged.replace(6, 4, "\x7f\x7f\x7f\x7f");
  const std::string File = Write("big.mp3", Tagged);
  TID3Tags Tags;
  EXPECT_TRUE(ReadID3v2Tags(File, Tags));
  EXPECT_EQ(TitleOf(File), "Some Band - A Song");
}

TEST_F(Id3TagsTest, AHeaderWithoutSynchsafeSizeIsNoTag) {
  std::string Tagged = test::TaggedMp3Bytes(test::StandardId3Fixtures()[0]);
  // Synchsafe bytes keep their top bit clear, and 0x80 sets it. The frames are still intact, so
  // the title "Bad" shows that the header alone rules the tag out.
  Tagged[6] = static_cast<char>(0x80);
  const std::string File = Write("bad.mp3", Tagged);
  TID3Tags Tags;
  EXPECT_FALSE(ReadID3v2Tags(File, Tags));
  EXPECT_EQ(TitleOf(File), "Bad");
}

}  // namespace
}  // namespace qorvex
