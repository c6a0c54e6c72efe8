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

constexpr char kReadyText[] = "] Log: Get server settings done";
// The log's last line, written as the window is destroyed: the program's own ending is done (a
// sanitizer's leak check may still follow before the process exits).
constexpr char kEndedText[] = "] Log stopped at ";

// The user's folders below Home; the documents folder chosen for the configuration.
test::ToolEnvironment UserEnvironment(const test::TempDir& Home) {
  test::ToolEnvironment Environment = {{"QORVEX_FOLDER_CHOICE", "0"},
                                       {"HOME", Home.path().string()}};
  for (const char* Name :
       {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR", "XDG_RUNTIME_DIR"}) {
    fs::create_directories(Home.path() / Name);
    Environment.emplace_back(Name, (Home.path() / Name).string());
  }
  fs::permissions(Home.path() / "XDG_RUNTIME_DIR", fs::perms::owner_all);
  return Environment;
}

// "server.log" somewhere below Home.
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
  Server.Terminate();
  const bool Ended = Server.WaitForText(kEndedText, 1s);
  const test::ToolResult Result = Server.Wait(60s);
  ASSERT_TRUE(Ready) << Result.out << Result.err;
  EXPECT_TRUE(Ended) << Result.out;
  EXPECT_EQ(Result.exitCode, 0) << Result.err;
  EXPECT_NE(Result.out.find("Cannot Create System Shell Notification Icon"), std::string::npos);
  const std::string Log = SavedLog(Home);
  EXPECT_NE(Log.find("Log: Close server application"), std::string::npos) << Log;
  EXPECT_NE(Log.find(kEndedText), std::string::npos) << Log;
}

// xvfb-run is a shell script that keeps its X server to the end of the command: the script below
// runs the program under it, waits for its window, asks it to end, notes whether its log ended
// within a second (1: the last line is there) and writes its exit code. Under LeakSanitizer the caches that fontconfig and
// D-Bus keep to the end of the process are not ours to free.
TEST(QorvexServerProgram, OnAnXServerEndsOnSigtermWithItsLog) {
  if (std::system("command -v xvfb-run > /dev/null 2>&1") != 0) GTEST_SKIP() << "no xvfb-run";
  test::TempDir Home;
  std::string Script = "cd '" + Home.path().string() + "'";
  for (const auto& [Name, Value] : UserEnvironment(Home)) {
    Script += " && export " + Name + "='" + *Value + "'";
  }
  Script += " && export QT_QPA_PLATFORM=xcb LSAN_OPTIONS=suppressions=lsan.supp; printf "
            "'leak:libfontconfig.so\\nleak:libdbus-1.so\\n' > lsan.supp; '" +
            test::ToolPath("QorvexServer") +
            "' > out.txt 2> err.txt & pid=$!; i=0; while [ $i -lt 600 ] && ! grep -q '" +
            kReadyText + "' out.txt; do sleep 0.1; i=$((i + 1)); done; kill -TERM $pid; i=0; "
            "while [ $i -lt 10 ] && ! grep -q '" + kEndedText +
            "' out.txt; do sleep 0.1; i=$((i + 1)); done; grep -c '" + kEndedText +
            "' out.txt > ended; wait $pid; echo $? > code";
  test::WriteFileBytes(Home.path() / "run.sh", Script);
  const std::string Command =
      "xvfb-run -a sh '" + (Home.path() / "run.sh").string() + "' > /dev/null 2>&1";
  ASSERT_NE(std::system(Command.c_str()), -1);
  const std::string Errors = test::ReadFileBytes(Home.path() / "err.txt");
  EXPECT_EQ(test::ReadFileBytes(Home.path() / "ended"), "1\n") << "not ended within a second";
  EXPECT_EQ(test::ReadFileBytes(Home.path() / "code"), "0\n") << Errors;
  EXPECT_NE(SavedLog(Home).find(kEndedText), std::string::npos);
}

}  // namespace
}  // namespace qorvex
