// The QorvexServer program as an operator starts it, on the offscreen platform and on an X
// server (xvfb-run), neither with a tray: a termination request ends it within a second, with
// exit code 0 and its log saved.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr char kReadyText[] = "] Log: Get server settings done\n";

// The user's folders below Home; the documents folder chosen for the configuration.
test::ToolEnvironment UserEnvironment(const test::TempDir& Home) {
  test::ToolEnvironment Environment = {{"QORVEX_FOLDER_CHOICE", "0"},
                                       {"HOME", Home.path().string()}};
  for (const char* Name :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR", "XDG_RUNTIME_DIR"}) {
    fs::create_directories(Home.path() / Name);
    Environment.emplace_back(Name, (Home.path() / Name).string());
  }
  return Environment;
}

// "server.log" somewhere below Home, with its last line.
std::string SavedLog(const test::TempDir& Home) {
  for (const auto& Entry : fs::recursive_directory_iterator(Home.path())) {
    if (Entry.path().filename() == "server.log") return test::ReadFileBytes(Entry.path());
  }
  return {};
}

TEST(QorvexServerProgram, OffscreenStartsAndEndsOnSigtermWithItsLog) {
  test::TempDir Scratch, Home;
  test::ToolEnvironment Environment = UserEnvironment(Home);
  Environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
  test::RunningTool Server("QorvexServer", {}, Environment, Scratch);
  const bool Ready = Server.WaitForText(kReadyText, 60s);
  const test::ToolResult Result = Server.Stop(1s);
  ASSERT_TRUE(Ready) << Result.out << Result.err;
  EXPECT_EQ(Result.exitCode, 0) << Result.err;
  EXPECT_NE(Result.out.find("Cannot Create System Shell Notification Icon"), std::string::npos);
  const std::string Log = SavedLog(Home);
  EXPECT_NE(Log.find("Log: Close server application"), std::string::npos) << Log;
  EXPECT_NE(Log.find("Log stopped at "), std::string::npos) << Log;
}

// xvfb-run is a shell script that keeps its X server to the end of the command: the script below
// runs the program under it, waits for its window, asks it to end and gives it one second.
TEST(QorvexServerProgram, OnAnXServerEndsOnSigtermWithItsLog) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  test::TempDir Home;
  std::string Script = "cd '" + Home.path().string() + "'";
  for (const auto& [Name, Value] : UserEnvironment(Home))
    Script += " && export " + Name + "='" + *Value + "'";
  Script +=
      " && export QT_QPA_PLATFORM=xcb; '" + test::ToolPath("QorvexServer") +
      "' > out.txt 2> err.txt & pid=$!; i=0; while [ $i -lt 600 ] && ! grep -q 'Log: Get server "
      "settings done' out.txt; do sleep 0.1; i=$((i + 1)); done; kill -TERM $pid; "
      "(sleep 1; kill -KILL $pid 2> /dev/null) & watchdog=$!; wait $pid; echo $? > code; "
      "kill $watchdog 2> /dev/null";
  test::WriteFileBytes(Home.path() / "run.sh", Script);
  const std::string Command =
      "xvfb-run -a sh '" + (Home.path() / "run.sh").string() + "' > /dev/null 2>&1";
  ASSERT_NE(std::system(Command.c_str()), -1);
  EXPECT_EQ(test::ReadFileBytes(Home.path() / "code"), "0\n")
      << test::ReadFileBytes(Home.path() / "err.txt");
  EXPECT_NE(SavedLog(Home).find("Log stopped at "), std::string::npos);
}

}  // namespace
}  // namespace qorvex
