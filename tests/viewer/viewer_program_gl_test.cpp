// The built QorvexViewer on the bundled content, headless, as a person starts and ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex::viewer {
namespace {

using namespace std::chrono_literals;

TEST(ViewerProgram, TheIntroStartsAndSigtermClosesThroughTheCloseQuery) {
  test::TempDir Scratch;
  test::TempDir User;
  test::ToolEnvironment Environment = {
      {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
      {"ALSOFT_DRIVERS", "null"},       {"QORVEX_FOLDER_CHOICE", "0"},
      // Mesa's driver leaks a little in its context (as in the GL tests).
      {"ASAN_OPTIONS", "detect_leaks=0"}};
  for (const char* Name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR"}) {
    std::filesystem::create_directories(User.path() / Name);
    Environment.emplace_back(Name, (User.path() / Name).string());
  }
  test::RunningTool Viewer("QorvexViewer", {}, Environment, Scratch);
  // The intro's status follows the reading of "config.ini".
  const bool Loading = Viewer.WaitForLine("Loading ...", 120s);
  const test::ToolResult Result = Viewer.Stop(120s);
  ASSERT_TRUE(Loading) << Result.out << Result.err;
  EXPECT_EQ(Result.exitCode, 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(User.path() / "XDG_DATA_HOME" /
                                               "Qorvex Image Viewer" / "Config" / "config.ini"));
  // The global files load and the global scripts compile without a log line.
  EXPECT_EQ(Result.err, "");
}

TEST(ViewerProgram, WithoutVideoSdlsMessageAndExitCodeOne) {
  test::TempDir Scratch;
  test::RunningTool Viewer("QorvexViewer", {}, {{"SDL_VIDEODRIVER", "no such driver"}}, Scratch);
  const test::ToolResult Result = Viewer.Wait(60s);
  EXPECT_EQ(Result.exitCode, 1);
  EXPECT_NE(Result.err, "");
}

}  // namespace
}  // namespace qorvex::viewer
