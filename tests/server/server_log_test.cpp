// The server window's log lines, their cap and "server.log".
#include "server/server_log.h"

#include <gtest/gtest.h>

#include "core/local_clock.h"
#include "script/date_time.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// A fixed 13:05:09, printed as 1:05:09 PM, so that whole lines can be compared.
double ServerLogClock() { return system_unit::EncodeDate(2008, 2, 29) + system_unit::EncodeTime(13, 5, 9, 0); }

class ServerLogTest : public ::testing::Test {
 protected:
  // The clock setting lives outside the fixture, so the destructor has to take this function out
  // again.
  ServerLogTest() { SetLocalClock(&ServerLogClock); }
  ~ServerLogTest() override { SetLocalClock(nullptr); }
  TServerLog Log;
};

// CR and LF each become a blank, hence the two blanks after "hi": one Add gives one line whatever
// its text holds.
TEST_F(ServerLogTest, LinesCarryTheTimeAndCannotBeForged) {
  EXPECT_EQ(Log.Add("Log: Starting server"), "[1:05:09 PM] Log: Starting server");
  EXPECT_EQ(Log.Add("Chat: hi\r\n[1:05:10 PM] Log: forged"),
            "[1:05:09 PM] Chat: hi  [1:05:10 PM] Log: forged");
  ASSERT_EQ(Log.Lines().size(), 2u);
  EXPECT_EQ(Log.Text(), "[1:05:09 PM] Log: Starting server\r\n"
                        "[1:05:09 PM] Chat: hi  [1:05:10 PM] Log: forged\r\n");
  Log.Clear();
  EXPECT_TRUE(Log.Lines().empty());
  EXPECT_EQ(Log.Text(), "");
}

TEST_F(ServerLogTest, KeepsTheLastLinesOnly) {
  for (size_t Index = 0; Index < TServerLog::kMaxLines + 2; ++Index) {
    Log.Add(std::to_string(Index));
  }
  ASSERT_EQ(Log.Lines().size(), TServerLog::kMaxLines);
  EXPECT_EQ(Log.Lines().front(), "[1:05:09 PM] 2");
  EXPECT_EQ(Log.Lines().back(), "[1:05:09 PM] " + std::to_string(TServerLog::kMaxLines + 1));
}

TEST_F(ServerLogTest, SavesByReplacingTheFile) {
  test::TempDir Dir;
  const std::string Path = Dir.file("server.log");
  // Longer than what is saved next, so a leftover tail would show.
  test::WriteFileBytes(Path, "old content that is longer than the new one\r\n");
  Log.Add("one");
  ASSERT_TRUE(Log.SaveToFile(Path));
  EXPECT_EQ(test::ReadFileBytes(Path), "[1:05:09 PM] one\r\n");
  EXPECT_FALSE(Log.SaveToFile(Dir.file("missing/server.log")));
  // One entry in the folder: neither the save that worked nor the one that failed left another
  // file.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(Dir.path()), {}), 1);
}

}  // namespace
}  // namespace qorvex
