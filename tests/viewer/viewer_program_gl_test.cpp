// The built QorvexViewer on the bundled content, headless, as a person starts and ends it.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/headless_video.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex::viewer {
namespace {

using namespace std::chrono_literals;

// A headless start in the user folders under User, with Changes on top.
test::ToolEnvironment HeadlessEnvironment(const test::TempDir& User,
                                          const test::ToolEnvironment& Changes) {
  test::ToolEnvironment Environment = {
      {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},
      {"ALSOFT_DRIVERS", "null"},       {"QORVEX_FOLDER_CHOICE", "0"},
      // Mesa's driver leaks a little in its context (as in the GL tests).
      {"ASAN_OPTIONS", "detect_leaks=0"}};
  for (const char* Name :
       {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_PICTURES_DIR", "XDG_RUNTIME_DIR"}) {
    std::filesystem::create_directories(User.path() / Name);
    Environment.emplace_back(Name, (User.path() / Name).string());
  }
  Environment.insert(Environment.end(), Changes.begin(), Changes.end());
  return Environment;
}

TEST(ViewerProgram, TheIntroStartsAndSigtermClosesThroughTheCloseQuery) {
  test::TempDir Scratch;
  test::TempDir User;
  const test::ToolEnvironment Environment = HeadlessEnvironment(User, {});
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

TEST(ViewerProgram, WithoutADisplayItSaysHowToRunHeadlessAndExitCodeOne) {
  // Nothing names a display or a driver, so SDL can only fall back to one without a display.
  test::TempDir Scratch;
  test::TempDir User;
  test::RunningTool Viewer("QorvexViewer", {},
                           HeadlessEnvironment(User, {{"SDL_VIDEODRIVER", std::nullopt},
                                                      {"DISPLAY", std::nullopt},
                                                      {"WAYLAND_DISPLAY", std::nullopt}}),
                           Scratch);
  const test::ToolResult Result = Viewer.Wait(60s);
  EXPECT_EQ(Result.exitCode, 1);
  EXPECT_EQ(Result.err, std::string(kNoDisplayFoundMessage) + "\n");
  EXPECT_EQ(Result.out, "");
}

}  // namespace
}  // namespace qorvex::viewer
