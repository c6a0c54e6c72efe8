/*
 * Checks the binary playlist record, the rule on double entry names and what Assign copies. Most
 * record tests build their bytes by hand with Record and read them through Load, so the reader is
 * held against a layout that does not come from SaveToStream. SetOptions runs before a read where
 * it matters whether an option was read, reset or left alone, since its values differ from the
 * defaults.
 */
#include "sound/playlist.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstring>

#include "core/memory_stream.h"
#include "core/stream_reader.h"

namespace qorvex {
namespace {

// The distances default to the values expected from records that hold none, 1 and 1e9.
struct RecordEntry {
  std::string fileName, name;
  int32_t value1 = 0, value2 = 0;
  float minDistance = 1, maxDistance = 1e9f;
};

// A playlist record of any version, written field by field as the layout says.
std::string Record(int32_t version, const std::string& name,
                   const std::vector<RecordEntry>& entries, const std::vector<uint8_t>& options) {
  TMemoryStream stream;
  TStreamWriter writer(stream);
  writer.WriteInt32(version);
  writer.WriteString(name);
  writer.WriteInt32(static_cast<int32_t>(entries.size()));
  for (const RecordEntry& entry : entries) {
    writer.WriteString(entry.fileName);
    writer.WriteString(entry.name);
    writer.WriteInt32(entry.value1);
    writer.WriteInt32(entry.value2);
    // Distances are part of an entry from version 5 on; in older records the next entry follows
    // straight after Value2.
    if (version >= 5) {
      writer.WriteSingle(entry.minDistance);
      writer.WriteSingle(entry.maxDistance);
    }
  }
  // The option bytes are not checked against the version, so the caller must pass the fitting
  // number: none for version 1, three for 2, four for 3, five for 4 and 5, six for 6.
  for (uint8_t option : options) writer.WriteUInt8(option);
  return std::string(stream.Bytes());
}

void Load(TQorSound_PlayList& playList, std::string_view bytes) {
  TMemoryStream stream(bytes);
  playList.LoadFromStream(stream);
}

// Compares exactly, floats included, because a stored or copied value must come back bit for bit.
void ExpectSameEntry(const TQorSound_PlayList_Entry& actual,
                     const TQorSound_PlayList_Entry& expected) {
  EXPECT_EQ(actual.FileName, expected.FileName);
  EXPECT_EQ(actual.Name, expected.Name);
  EXPECT_EQ(actual.Value1, expected.Value1);
  EXPECT_EQ(actual.Value2, expected.Value2);
  EXPECT_EQ(actual.MinDistance, expected.MinDistance);
  EXPECT_EQ(actual.MaxDistance, expected.MaxDistance);
}

// A playlist whose options all differ from every default.
void SetOptions(TQorSound_PlayList& playList) {
  playList.EndAction = 3;
  playList.Mode3D = 2;
  playList.RandomOrder = true;
  playList.VolumeGroup = 4;
  playList.Kind = 1;
  playList.Repeat = false;
}

TEST(PlaylistRecordTest, VersionSixRoundTripsEveryField) {
  TQorSound_PlayList source("PlayList_Game_Music");
  TQorSound_PlayList_Entry* a = source.AddEntry("VFS:\\\\one.ogg", "One");
  a->Value1 = -7;
  a->Value2 = 123456;
  a->MinDistance = 2.5f;
  a->MaxDistance = 80;
  // Keeps its default numbers, so both set and untouched entry values go through the record. The
  // byte \xE9 checks that text beyond ASCII survives.
  source.AddEntry("Music\\two.mp3", "Two \xE9");
  source.EndAction = 1;
  source.Mode3D = 1;
  source.RandomOrder = true;
  source.VolumeGroup = 9;  // stored as read
  source.Kind = 7;
  source.Repeat = false;
  TMemoryStream stream;
  source.SaveToStream(stream);
  TQorSound_PlayList copy;
  // Saving leaves the position at the end of the record, so reading needs a rewind first.
  stream.SetPosition(0);
  copy.LoadFromStream(stream);
  // Reading must use up exactly the bytes that were written, so that data behind a record would be
  // found at the right place.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(copy.Name, source.Name);
  ASSERT_EQ(copy.Count(), 2);
  for (int i = 0; i < 2; ++i) ExpectSameEntry(*copy.GetEntry(i), *source.GetEntry(i));
  EXPECT_EQ(copy.EndAction, 1);
  EXPECT_EQ(copy.Mode3D, 1);
  EXPECT_TRUE(copy.RandomOrder);
  EXPECT_EQ(copy.VolumeGroup, 9);
  EXPECT_EQ(copy.Kind, 7);
  EXPECT_FALSE(copy.Repeat);
}

TEST(PlaylistRecordTest, OlderVersionsReadWithTheirDefaults) {
  // The entry has distances 3 and 30, but Record writes them from version 5 on only. The older
  // cases must therefore end with 1 and 1e9.
  const std::vector<RecordEntry> entries = {{"a.wav", "A", 1, 2, 3.0f, 30.0f}};
  struct Case {
    int32_t version;
    std::vector<uint8_t> options;
    uint8_t endAction, mode3D;
    bool randomOrder;
    uint8_t volumeGroup, kind;
    float minDistance, maxDistance;
  };
  // Before each read the playlist holds SetOptions' values; Repeat is never read before 6.
  const Case cases[] = {
      {1, {}, 0, 0, false, 0, 0, 1.0f, 1e9f},
      {2, {1, 1, 0}, 1, 1, false, 4, 0, 1.0f, 1e9f},  // keeps the previous VolumeGroup
      {3, {2, 0, 1, 5}, 2, 0, true, 5, 0, 1.0f, 1e9f},
      {4, {0, 1, 0, 2, 1}, 0, 1, false, 2, 1, 1.0f, 1e9f},
      {5, {1, 0, 0, 3, 0}, 1, 0, false, 3, 0, 3.0f, 30.0f},
  };
  for (const Case& c : cases) {
    TQorSound_PlayList playList;
    // Gives the reader something to overwrite. In version 1 EndAction goes from 3 to 0 and
    // VolumeGroup from 4 to 0, while version 2 turns EndAction into 1 by its first byte but leaves
    // VolumeGroup at 4.
    SetOptions(playList);
    playList.AddEntry("old.wav", "Old");
    Load(playList, Record(c.version, "Name", entries, c.options));
    SCOPED_TRACE(c.version);
    EXPECT_EQ(playList.Name, "Name");
    // The old entry has to be gone: a read replaces the entries and does not add to them.
    ASSERT_EQ(playList.Count(), 1);
    const auto& entry = *playList.GetEntry(0);
    EXPECT_EQ(entry.FileName, "a.wav");
    EXPECT_EQ(entry.Value1, 1);
    EXPECT_EQ(entry.Value2, 2);
    EXPECT_EQ(entry.MinDistance, c.minDistance);
    EXPECT_EQ(entry.MaxDistance, c.maxDistance);
    EXPECT_EQ(playList.EndAction, c.endAction);
    EXPECT_EQ(playList.Mode3D, c.mode3D);
    EXPECT_EQ(playList.RandomOrder, c.randomOrder);
    EXPECT_EQ(playList.VolumeGroup, c.volumeGroup);
    EXPECT_EQ(playList.Kind, c.kind);
    // False comes from SetOptions, as none of these versions has a byte for it.
    EXPECT_FALSE(playList.Repeat);
  }
  // The same read into an untouched playlist leaves Repeat at true, which shows that the reader
  // did not set the false seen above.
  TQorSound_PlayList fresh;
  Load(fresh, Record(5, "Name", entries, {1, 0, 0, 3, 0}));
  EXPECT_TRUE(fresh.Repeat);
}

TEST(PlaylistRecordTest, BrokenRecordsReadNothingTheyCannotHold) {
  // A complete version 6 record with six option bytes, from which the cases below cut or change
  // pieces.
  const std::string full = Record(6, "Name", {{"a.wav", "A"}}, {1, 1, 1, 2, 1, 0});
  // Fewer than four bytes: unchanged.
  TQorSound_PlayList playList;
  SetOptions(playList);
  playList.AddEntry("keep.wav", "Keep");
  Load(playList, full.substr(0, 3));
  EXPECT_EQ(playList.Count(), 1);
  EXPECT_EQ(playList.Kind, 1);
  // An unknown version: empty.
  for (int32_t version : {0, 7, -1}) {
    std::string unknown = full;
    // Overwrites just the leading version number. The rest stays well formed, so the version alone
    // must cause the refusal; 0 and 7 are the direct neighbours of the known range 1 to 6.
    std::memcpy(unknown.data(), &version, 4);
    Load(playList, unknown);
    EXPECT_EQ(playList.Count(), 0) << version;
    EXPECT_EQ(playList.Kind, 0);
  }
  // Cut inside the count: no option bytes.
  TQorSound_PlayList cut;
  SetOptions(cut);
  // Fourteen bytes: the version, the length of the name, the four letters of "Name" and half of
  // the entry count. The name is therefore read, but nothing after it.
  Load(cut, full.substr(0, 4 + 4 + 4 + 2));
  EXPECT_EQ(cut.Name, "Name");
  EXPECT_EQ(cut.EndAction, 3);
  EXPECT_EQ(cut.VolumeGroup, 4);
  // Cut inside the option bytes: the missing ones keep their values.
  TQorSound_PlayList options;
  SetOptions(options);
  // Of the six option bytes 1, 1, 1, 2, 1, 0 the first three remain. EndAction becomes 1, while
  // VolumeGroup keeps the 4 from SetOptions and does not take the 2 that was cut off.
  Load(options, full.substr(0, full.size() - 3));
  EXPECT_EQ(options.Count(), 1);
  EXPECT_EQ(options.EndAction, 1);
  EXPECT_EQ(options.VolumeGroup, 4);
  EXPECT_FALSE(options.Repeat);
  // A count the bytes left cannot hold reads nothing further and reserves nothing.
  TMemoryStream huge;
  TStreamWriter writer(huge);
  writer.WriteInt32(6);
  writer.WriteString("");
  // Only ten bytes follow this count, less than a single version 6 entry needs with its two string
  // lengths and four numbers.
  writer.WriteInt32(INT32_MAX);
  writer.WriteString("ab");
  writer.WriteInt32(0);
  TQorSound_PlayList big;
  SetOptions(big);
  huge.SetPosition(0);
  big.LoadFromStream(huge);
  EXPECT_EQ(big.Count(), 0);
  // Still the value from SetOptions: after a refused count the bytes behind it must not be taken
  // for options.
  EXPECT_EQ(big.EndAction, 3);
}

// A name equal to that of entry 0 is accepted again, while a double of a later entry gives null.
// So "A" goes in twice and "B" once, three entries in all.
TEST(PlaylistTest, AddEntryAcceptsADoubleOfTheFirstEntryOnly) {
  TQorSound_PlayList playList;
  ASSERT_NE(playList.AddEntry("a.wav", "A"), nullptr);
  ASSERT_NE(playList.AddEntry("b.wav", "B"), nullptr);
  EXPECT_NE(playList.AddEntry("a2.wav", "A"), nullptr);
  EXPECT_EQ(playList.AddEntry("b2.wav", "B"), nullptr);
  EXPECT_EQ(playList.Count(), 3);
  // Lookups by name stop at the first match, so the second "A" at index 2 can be reached by its
  // index only.
  EXPECT_EQ(playList.IndexOfEntry("A"), 0);
  EXPECT_EQ(playList.FindEntry("A")->FileName, "a.wav");
  EXPECT_EQ(playList.FindEntry("C"), nullptr);
  EXPECT_EQ(playList.GetEntry(3), nullptr);
  EXPECT_EQ(playList.GetEntry(-1), nullptr);
  // The same rule while reading: the refused double is skipped with its values.
  TQorSound_PlayList read;
  Load(read, Record(6, "R", {{"a", "A"}, {"b", "B"}, {"b2", "B", 5, 5}, {"a2", "A"}},
                    {0, 0, 0, 0, 0, 1}));
  ASSERT_EQ(read.Count(), 3);
  // Getting "a2" here shows that the reader passed over all fields of the refused "b2" and stayed
  // in step with the record.
  EXPECT_EQ(read.GetEntry(2)->FileName, "a2");
}

TEST(PlaylistTest, AssignCopiesEntriesOptionsAndEventsButNotNameRepeatBufferOrLoader) {
  TQorSound_PlayList source("Source");
  TQorSound_PlayList_Entry* entry = source.AddEntry("a.wav", "A");
  entry->Value1 = 1;
  entry->Value2 = 2;
  entry->MinDistance = 3;
  entry->MaxDistance = 4;
  source.AddEntry("b.wav", "B");
  SetOptions(source);
  int events = 0;
  source.OnPlay = source.OnStart = source.OnNext =
      source.OnStop = [&](TQorSound_StreamEntry&) { ++events; };
  // Set on the source so that the check for an empty loader on the target means something, as do
  // the three bytes in the buffer below.
  source.OnLoadEntry = [](TQorSound_PlayList&, TQorSound_PlayList_Entry&) { return true; };
  source.Buffer.Write("xyz", 3);
  TQorSound_PlayList target("Target");
  target.AddEntry("old.wav", "Old");
  target.Assign(source);
  EXPECT_EQ(target.Name, "Target");
  ASSERT_EQ(target.Count(), 2);
  for (int i = 0; i < 2; ++i) ExpectSameEntry(*target.GetEntry(i), *source.GetEntry(i));
  EXPECT_EQ(target.EndAction, 3);
  EXPECT_EQ(target.Mode3D, 2);
  EXPECT_TRUE(target.RandomOrder);
  EXPECT_EQ(target.VolumeGroup, 4);
  EXPECT_EQ(target.Kind, 1);
  // The target's own value: the source has false here, set by SetOptions.
  EXPECT_TRUE(target.Repeat);
  EXPECT_EQ(target.Buffer.Size(), 0);
  EXPECT_FALSE(target.OnLoadEntry);
  // Asks only whether each event is set; none of them is called.
  EXPECT_TRUE(target.OnPlay && target.OnStart && target.OnNext && target.OnStop);
  // Assigning a playlist to itself must not clear the entries before they are copied.
  target.Assign(target);
  EXPECT_EQ(target.Count(), 2);
}

}  // namespace
}  // namespace qorvex
