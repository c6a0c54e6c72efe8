/*
 * Saves a server's ban, visitor and daily visit lists to a package file and checks what loading
 * gives back. The fixture fills the lists under a fake clock; tests then call SaveToFile or build
 * packages by hand from the same serialized bytes. ExpectLists judges the result: a loaded part
 * must equal the fixture's bytes, a missing one those of an untouched list. Failures in one part
 * must not spread to another.
 */
#include "server/server_unique_id_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "core/local_clock.h"
#include "core/memory_stream.h"
#include "core/zlib_stream.h"
#include "script/date_time.h"
#include "saved_record.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

double gIDsClock = 0.0;
double IDsClockNow() { return gIDsClock; }

class ServerIDsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Noon on 29 February; adding 1.25 days below gives 18:00 on 1 March, so the second visitor is
    // added at another time, across a leap day.
    gIDsClock = system_unit::EncodeDate(2008, 2, 29) + 0.5;
    SetLocalClock(&IDsClockNow);
    Lists.Banned.AddOrTouch(TUniqueID{{1, 1, 1, 1}}, "Troll");
    Lists.Banned.AddOrTouch(TUniqueID{{2, 2, 2, 2}}, "");
    Lists.AddVisit(TUniqueID{{3, 3, 3, 3}}, "Guest");
    gIDsClock += 1.25;
    Lists.AddVisit(TUniqueID{{4, 4, 4, 4}}, "Ann");
    Lists.DailyVisits.AddVisit(gIDsClock);
    Lists.DailyVisits.AddVisit(gIDsClock - 3);
  }
  // The clock is shared by the whole process, so tests run later would go on reading gIDsClock
  // without this reset.
  void TearDown() override { SetLocalClock(nullptr); }

  // Expects Read to hold exactly the lists of Lists (each part only where With... is set).
  void ExpectLists(const TQorvexServerUniqueIDList& Read, bool WithBanned, bool WithVisited, bool WithDaily) const {
    // Comparing serialized bytes covers all that a part saves. Checking absent parts against Empty
    // also catches leftovers from an earlier load.
    const TQorvexServerUniqueIDList Empty;
    EXPECT_EQ(test::SavedRecordBytes(Read.Banned), test::SavedRecordBytes((WithBanned ? Lists : Empty).Banned));
    EXPECT_EQ(test::SavedRecordBytes(Read.Visited), test::SavedRecordBytes((WithVisited ? Lists : Empty).Visited));
    EXPECT_EQ(test::SavedRecordBytes(Read.DailyVisits), test::SavedRecordBytes((WithDaily ? Lists : Empty).DailyVisits));
  }

  // Must stay declared before FileName, whose initializer calls Dir.file.
  test::TempDir Dir;
  const std::string FileName = Dir.file("config/ServerIDs.qBl");
  TQorvexServerUniqueIDList Lists;
};

TEST_F(ServerIDsFileTest, RoundTripsAllThreeParts) {
  ASSERT_TRUE(Lists.SaveToFile(FileName));  // the folder "config" is made
  TQorvexServerUniqueIDList Read;
  Read.LoadFromFile(FileName);
  ExpectLists(Read, true, true, true);
  EXPECT_EQ(Read.Banned.MaxCount, 0);
  EXPECT_EQ(Read.Visited.MaxCount, 1024);
  EXPECT_TRUE(Read.IsBanned(TUniqueID{{2, 2, 2, 2}}));
  EXPECT_FALSE(Read.IsBanned(TUniqueID{{3, 3, 3, 3}}));
  EXPECT_EQ(Read.DailyVisits.Visits(2, gIDsClock), 2);
}

TEST_F(ServerIDsFileTest, HoldsThreeFoldersWithDataAtTheZlibCode) {
  ASSERT_TRUE(Lists.SaveToFile(FileName));
  test::TempDir Scratch;
  const test::ToolResult Listing = test::RunTool("qpack", {"list", FileName}, Scratch);
  ASSERT_EQ(Listing.exitCode, 0) << Listing.err;
  std::vector<std::string> PathsAndCodes;
  std::istringstream Lines(Listing.out);
  for (std::string Line; std::getline(Lines, Line);) {
    // Keeps the text before the first tab and after the last one, the path and the compression
    // code. The comparison below also fixes the folder order.
    PathsAndCodes.push_back(Line.substr(0, Line.find('\t')) + " " + Line.substr(Line.rfind('\t') + 1));
  }
  EXPECT_EQ(PathsAndCodes,
            (std::vector<std::string>{"Banned\\data 3", "Visit\\data 3", "DailyVisits\\data 3"}));
}

TEST_F(ServerIDsFileTest, AMissingFileOrOneThatIsNoPackageGivesEmptyLists) {
  TQorvexServerUniqueIDList Read;
  Read.LoadFromFile(FileName);
  ExpectLists(Read, false, false, false);
  test::WriteFileBytes(Dir.file("NotAPackage.qBl"), "QorvexPackage? no, a text");
  Read.LoadFromFile(Dir.file("NotAPackage.qBl"));
  ExpectLists(Read, false, false, false);
  Read.LoadFromFile(Dir.path().string());  // a folder
  ExpectLists(Read, false, false, false);
}

// Packages made by hand: each part's "data" as the folder's file, or left out.
TEST_F(ServerIDsFileTest, ReadsThePartsItFinds) {
  const std::string Banned = test::SavedRecordBytes(Lists.Banned);
  const std::string Visited = test::SavedRecordBytes(Lists.Visited);
  const std::string Daily = test::SavedRecordBytes(Lists.DailyVisits);
  struct Case {
    const char* Name;
    std::vector<test::PackedFile> Files;
    bool WithBanned, WithVisited, WithDaily;
  };
  // Only a file named "data" directly in an expected folder counts: "other" is ignored although
  // its bytes are valid, and so is "data" in the root. The ccStored case needs the reader to
  // follow the file's compression code, not assume zlib.
  const Case Cases[] = {
      {"no DailyVisits", {{"Banned", "data", Banned, ccMax}, {"Visit", "data", Visited, ccMax}}, true, true, false},
      {"DailyVisits without data",
       {{"DailyVisits", "other", Daily, ccMax}, {"Visit", "data", Visited, ccMax}},
       false, true, false},
      {"stored without compression", {{"DailyVisits", "data", Daily, ccStored}}, false, false, true},
      {"data in the root", {{"", "data", Banned, ccMax}}, false, false, false},
  };
  for (const Case& C : Cases) {
    test::WriteFileBytes(Dir.file("Made.qBl"), test::BuildPackage(C.Files));
    TQorvexServerUniqueIDList Read;
    Read.LoadFromFile(Dir.file("Made.qBl"));
    SCOPED_TRACE(C.Name);
    ExpectLists(Read, C.WithBanned, C.WithVisited, C.WithDaily);
  }
}

// A package whose "Banned\data" claims ContentSize bytes and holds Stored at code 3, and whose
// "Visit\data" holds the visited list.
std::string PackageWithBannedData(int64_t ContentSize, const std::string& Stored, const std::string& Visited) {
  const auto Directory = [&](int64_t DataOffset) {
    return test::PackageWithRoot(test::FolderRecord(
        "", {},
        {test::FolderRecord("Banned", {test::FileRecord("data", ContentSize, DataOffset, Stored.size(), ccMax)}, {}),
         test::FolderRecord("Visit",
                            {test::FileRecord("data", Visited.size(), DataOffset + Stored.size(),
                                              Visited.size(), ccStored)},
                            {})}));
  };
  // The inner call only measures the directory, the outer one writes the real offset; this needs a
  // record length that does not depend on the offset's value. With a 200-byte directory and the 17
  // bytes of "not a zlib stream", Banned\data starts at 200 and Visit\data at 217.
  return Directory(Directory(0).size()) + Stored + Visited;
}

TEST_F(ServerIDsFileTest, ABannedDataThatCannotBeReadLeavesOnlyThatListEmpty) {
  const std::string Banned = test::SavedRecordBytes(Lists.Banned);
  const std::string Visited = test::SavedRecordBytes(Lists.Visited);
  struct Case {
    const char* Name;
    int64_t ContentSize;
    std::string Stored;
    bool WithBanned;
  };
  const int64_t Limit = TQorvexServerUniqueIDList::kMaxListDataBytes;
  // The over-limit case reuses the good stream of "whole", so only its claimed size can make it
  // fail. The cut stream keeps the first 12 bytes.
  const Case Cases[] = {
      {"whole", static_cast<int64_t>(Banned.size()), ZCompressBytes(Banned, 9), true},
      {"above the unpacked limit", Limit + 1, ZCompressBytes(Banned, 9), false},
      {"not zlib", static_cast<int64_t>(Banned.size()), "not a zlib stream", false},
      {"zlib cut short", static_cast<int64_t>(Banned.size()), ZCompressBytes(Banned, 9).substr(0, 12), false},
  };
  for (const Case& C : Cases) {
    test::WriteFileBytes(Dir.file("Made.qBl"), PackageWithBannedData(C.ContentSize, C.Stored, Visited));
    TQorvexServerUniqueIDList Read;
    // This entry must vanish in every case: "whole" replaces it with the saved bans, and a failed
    // read must empty the list, not keep it.
    Read.Banned.AddOrTouch(TUniqueID{{9, 9, 9, 9}}, "stale");
    Read.LoadFromFile(Dir.file("Made.qBl"));
    SCOPED_TRACE(C.Name);
    ExpectLists(Read, C.WithBanned, true, false);
  }
}

TEST_F(ServerIDsFileTest, AFailedSaveLeavesThePreviousFileUnchanged) {
  ASSERT_TRUE(Lists.SaveToFile(FileName));
  const std::string Previous = test::ReadFileBytes(FileName);
  // With both lists emptied, a save that went through would change the file's bytes, and the
  // comparison below would show it.
  Lists.Banned.Clear();
  Lists.Visited.Clear();
  // The temporary file cannot be created: its only name is taken by a folder.
  std::filesystem::create_directories(Dir.path() / "config" / "blocked");
  // Both arguments are ignored, so asking for another name gives the same taken one and a retry
  // cannot succeed.
  const TTempNamer Blocked = [this](const std::string&, int) { return Dir.file("config/blocked"); };
  EXPECT_FALSE(Lists.SaveToFile(FileName, Blocked));
  EXPECT_EQ(test::ReadFileBytes(FileName), Previous);
  // Nor can the folder be made when a file holds its name.
  test::WriteFileBytes(Dir.file("plain"), "x");
  EXPECT_FALSE(Lists.SaveToFile(Dir.file("plain/ServerIDs.qBl")));
  EXPECT_EQ(test::ReadFileBytes(Dir.file("plain")), "x");
}

}  // namespace
}  // namespace qorvex
