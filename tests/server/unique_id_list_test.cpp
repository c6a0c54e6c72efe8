/*
 * Checks a list of IDs, each with a date and last nick: adding and touching entries, the cap that
 * pushes out the oldest place, and the saved record in versions 1 and 2. Expected values come from
 * a fake clock that the fixture installs and the tests move by hand, and from hand-written golden
 * bytes. Damaged records go through a parameterized suite that expects the whole entries before
 * the damage to survive. The last tests cover dates outside the calendar, which must be stored bit
 * for bit but give no text.
 */
#include "server/unique_id_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "core/local_clock.h"
#include "core/memory_stream.h"
#include "script/date_time.h"
#include "saved_record.h"
#include "support/hex_bytes.h"

namespace qorvex {
namespace {

// The clock hook is a plain function pointer that cannot carry state, so the time it returns lives
// in this global.
double gListClock = 0.0;
double ListClockNow() { return gListClock; }

class UniqueIDListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Tests move the clock forward, so each one starts again from the date in the golden records'
    // first entry.
    gListClock = 39500.5;
    SetLocalClock(&ListClockNow);
  }
  void TearDown() override { SetLocalClock(nullptr); }
};

// Only the first word varies; VisitorID(1) is {1, 2, 3, 4}, the first ID of the golden records.
TUniqueID VisitorID(uint32_t Number) { return TUniqueID{{Number, 2, 3, 4}}; }

// Two entries: {1,2,3,4} at 39500.5 "Ann", {A,B,C,D} at 40000.25 without a nick.
const std::string kVersion2Golden = test::HexBytes(
    "02000000 02000000"
    " 01000000 02000000 03000000 04000000 0000000090 49E340 0300 416E6E"
    " 0A000000 0B000000 0C000000 0D000000 0000000008 88E340 0000");
// The same IDs and dates in version 1, whose 8 trailing bytes of an entry are ignored.
const std::string kVersion1Golden = test::HexBytes(
    "01000000 02000000"
    " 01000000 02000000 03000000 04000000 0000000090 49E340 FFFFFFFFFFFFFFFF"
    " 0A000000 0B000000 0C000000 0D000000 0000000008 88E340 4142434445464748");

TEST_F(UniqueIDListTest, TheVisitorPastTheCapPushesOutTheFirst) {
  TQorvexUniqueIDList Visited;
  for (uint32_t Number = 1; Number <= 1025; ++Number) Visited.AddOrTouch(VisitorID(Number), "");
  // The default cap is 1024: visitor 1025 drops entry 0 and the rest move down, so visitor 2 is at
  // index 0 and visitor 1025 at index 1023.
  ASSERT_EQ(Visited.Count(), 1024);
  EXPECT_EQ(Visited.IndexOf(VisitorID(1)), -1);
  EXPECT_EQ(Visited.GetEntry(0)->ID.Words, VisitorID(2).Words);
  EXPECT_EQ(Visited.GetEntry(1023)->ID.Words, VisitorID(1025).Words);
}

TEST_F(UniqueIDListTest, WithoutACapTheListGrowsWithoutLoss) {
  TQorvexUniqueIDList Banned;
  // A MaxCount of 0 means no cap, not an empty list.
  Banned.MaxCount = 0;
  for (uint32_t Number = 1; Number <= 1100; ++Number) Banned.AddOrTouch(VisitorID(Number), "");
  ASSERT_EQ(Banned.Count(), 1100);
  for (int Index = 0; Index < Banned.Count(); ++Index) {
    ASSERT_EQ(Banned.GetEntry(Index)->ID.Words, VisitorID(static_cast<uint32_t>(Index + 1)).Words);
  }
}

TEST_F(UniqueIDListTest, TouchingAListedIDKeepsItsPlaceAndRenewsDateAndNick) {
  TQorvexUniqueIDList List;
  List.AddOrTouch(VisitorID(1), "first");
  List.AddOrTouch(VisitorID(2), "second");
  List.AddOrTouch(VisitorID(3), "third");
  gListClock = 39501.25;
  // The ID is built afresh here, so the match has to be by value; the touch must neither append an
  // entry nor move this one to the end.
  List.AddOrTouch(TUniqueID{{2, 2, 3, 4}}, "renamed");
  ASSERT_EQ(List.Count(), 3);
  EXPECT_EQ(List.IndexOf(VisitorID(2)), 1);
  EXPECT_EQ(List.GetEntry(1)->LastNick, "renamed");
  EXPECT_EQ(List.GetEntry(1)->Date, 39501.25);
  EXPECT_EQ(List.GetEntry(0)->Date, 39500.5);
  EXPECT_EQ(List.GetEntry(0)->LastNick, "first");
}

TEST_F(UniqueIDListTest, IDsMatchOnAllFourWords) {
  TQorvexUniqueIDList List;
  List.AddOrTouch(TUniqueID{{1, 2, 3, 4}}, "");
  // Each of these differs from the listed ID in a single word: the last, the first, the third.
  for (const TUniqueID& Other : {TUniqueID{{1, 2, 3, 5}}, TUniqueID{{0, 2, 3, 4}}, TUniqueID{{1, 2, 4, 4}}}) {
    EXPECT_EQ(List.IndexOf(Other), -1);
  }
  EXPECT_EQ(List.IndexOf(TUniqueID{{1, 2, 3, 4}}), 0);
}

TEST_F(UniqueIDListTest, DeleteAndGetEntryRefuseIndicesOutOfRange) {
  TQorvexUniqueIDList List;
  List.AddOrTouch(VisitorID(1), "");
  List.AddOrTouch(VisitorID(2), "");
  EXPECT_EQ(List.GetEntry(-1), nullptr);
  EXPECT_EQ(List.GetEntry(2), nullptr);
  EXPECT_FALSE(List.Delete(2));
  EXPECT_FALSE(List.Delete(-1));
  EXPECT_TRUE(List.Delete(0));
  ASSERT_EQ(List.Count(), 1);
  EXPECT_EQ(List.GetEntry(0)->ID.Words, VisitorID(2).Words);
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
}

TEST_F(UniqueIDListTest, SavesVersion2Bytes) {
  TQorvexUniqueIDList List;
  List.AddOrTouch(TUniqueID{{1, 2, 3, 4}}, "Ann");
  gListClock = 40000.25;
  List.AddOrTouch(TUniqueID{{0xA, 0xB, 0xC, 0xD}}, "");
  EXPECT_EQ(test::SavedRecordBytes(List), kVersion2Golden);
  // Loading the golden bytes and saving them again checks the reader against the same layout as
  // the writer.
  EXPECT_EQ(test::SavedRecordBytes(test::LoadedRecord<TQorvexUniqueIDList>(kVersion2Golden)), kVersion2Golden);
}

TEST_F(UniqueIDListTest, AVersion1ListReadsWithEmptyNicksAndSavesAsVersion2) {
  const TQorvexUniqueIDList List = test::LoadedRecord<TQorvexUniqueIDList>(kVersion1Golden);
  ASSERT_EQ(List.Count(), 2);
  EXPECT_EQ(List.GetEntry(0)->ID.Words, (std::array<uint32_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(List.GetEntry(1)->Date, 40000.25);
  EXPECT_EQ(List.GetEntry(0)->LastNick, "");
  EXPECT_EQ(List.GetEntry(1)->LastNick, "");
  std::string Expected = kVersion2Golden;
  // An 8-byte header, 16 ID bytes and 8 date bytes put the nick's length field at offset 32; its 2
  // bytes and the 3 of "Ann" give way to a zero length.
  Expected.replace(32, 5, std::string(2, '\0'));  // the first entry's nick "Ann" becomes empty
  EXPECT_EQ(test::SavedRecordBytes(List), Expected);
}

TEST_F(UniqueIDListTest, ANickBeyondItsLengthFieldIsCutWhenSaved) {
  TQorvexUniqueIDList List;
  // The length field has 16 bits, so of 70000 characters 65535 are written; the length must be cut
  // along with the text or the record could not be read back.
  List.AddOrTouch(VisitorID(1), std::string(70000, 'n'));
  const TQorvexUniqueIDList Read = test::LoadedRecord<TQorvexUniqueIDList>(test::SavedRecordBytes(List));
  ASSERT_EQ(Read.Count(), 1);
  EXPECT_EQ(Read.GetEntry(0)->LastNick, std::string(0xFFFF, 'n'));
}

// One damaged record: the test's name suffix, the raw bytes, and how many entries must survive
// loading.
struct HostileListCase {
  const char* Name;
  std::string Bytes;
  int Count;
};

class HostileListTest : public ::testing::TestWithParam<HostileListCase> {};

TEST_P(HostileListTest, KeepsTheWholeEntriesBeforeTheDamage) {
  TQorvexUniqueIDList List;
  // Loading must replace the old content: in the cases that expect 0 entries, this one would
  // otherwise remain.
  List.AddOrTouch(VisitorID(9), "stale");
  TMemoryStream Stream(GetParam().Bytes);
  List.LoadFromStream(Stream);
  ASSERT_EQ(List.Count(), GetParam().Count);
  for (int Index = 0; Index < List.Count(); ++Index) {
    EXPECT_EQ(List.GetEntry(Index)->ID.Words[0], static_cast<uint32_t>(Index + 1)) << Index;
  }
}

// Count version-2 entries (27 bytes each): ID {n, 2, 3, 4} for n from 1, date 0, nick "x".
std::string Version2Entries(int Count) {
  std::string Bytes;
  for (int Number = 1; Number <= Count; ++Number) {
    std::string Entry = test::HexBytes("00000000 02000000 03000000 04000000 0000000000000000 0100 78");
    // Sets the low byte of the first ID word, which the loading test compares with the entry's
    // index plus 1.
    Entry[0] = static_cast<char>(Number);
    Bytes += Entry;
  }
  return Bytes;
}

// A count is trusted no further than the data reaches: FFFFFFFF over three entries gives 3. The
// cut version 1 record holds one whole 32-byte entry and 31 bytes of the next, so 1 remains. The
// nick that claims 65535 bytes but has 3 costs its whole entry, leaving 2. An unknown version
// gives an empty list even though a readable entry follows.
INSTANTIATE_TEST_SUITE_P(
    Records, HostileListTest,
    ::testing::Values(
        HostileListCase{"HugeCountOverThreeEntries", test::HexBytes("02000000 FFFFFFFF") + Version2Entries(3), 3},
        HostileListCase{"NickPastTheEnd",
                        test::HexBytes("02000000 03000000") + Version2Entries(2) + Version2Entries(1).substr(0, 24) +
                            test::HexBytes("FFFF 616263"),
                        2},
        HostileListCase{"CountBelowTheEntries", test::HexBytes("02000000 01000000") + Version2Entries(3), 1},
        HostileListCase{"Version1CutInAnEntry",
                        test::HexBytes("01000000 05000000") + kVersion1Golden.substr(8, 32 + 31), 1},
        HostileListCase{"UnknownVersion", test::HexBytes("03000000 01000000") + Version2Entries(1), 0},
        HostileListCase{"VersionZero", test::HexBytes("00000000 01000000") + Version2Entries(1), 0},
        HostileListCase{"CutInTheVersion", test::HexBytes("0200"), 0},
        HostileListCase{"NoCount", test::HexBytes("02000000"), 0},
        HostileListCase{"Empty", "", 0}),
    [](const ::testing::TestParamInfo<HostileListCase>& Info) { return std::string(Info.param.Name); });

TEST(UniqueIDListRecord, KeepsDatesNoCalendarHoldsAsStored) {
  // A NaN with payload, an infinity and 1e300 as dates.
  const std::string Record = test::HexBytes(
      "02000000 03000000"
      " 01000000 02000000 03000000 04000000 FFFFFFFFFFFFFFFF 0000"
      " 02000000 02000000 03000000 04000000 000000000000F07F 0000"
      " 03000000 02000000 03000000 04000000 9C7500883CE4377E 0000");
  // Bytes are compared because a NaN is unequal even to itself.
  EXPECT_EQ(test::SavedRecordBytes(test::LoadedRecord<TQorvexUniqueIDList>(Record)), Record);
}

TEST(UniqueIDListDateText, IsEmptyForDatesNoCalendarHolds) {
  const double FirstDay = system_unit::EncodeDate(1, 1, 1);
  const double LastDay = system_unit::EncodeDate(9999, 12, 31);
  // The valid range runs from the first day of year 1 to the last of 9999; one day beyond either
  // end already gives an empty text.
  for (const double Date : {std::nan(""), std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(), 1e300, -1e300, FirstDay - 1, LastDay + 1}) {
    EXPECT_EQ(UniqueIDListDateText(Date), "") << Date;
  }
  // Half a day is noon; the whole dates below have no time part and show none.
  EXPECT_EQ(UniqueIDListDateText(system_unit::EncodeDate(2008, 2, 29) + 0.5), "2/29/08 12:00:00 PM");
  EXPECT_EQ(UniqueIDListDateText(FirstDay), "1/1/01");
  EXPECT_EQ(UniqueIDListDateText(LastDay), "12/31/99");
}

}  // namespace
}  // namespace qorvex
