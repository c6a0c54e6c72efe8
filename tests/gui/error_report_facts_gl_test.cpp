/*
 * Builds one error report from the facts of the machine it runs on and checks that its headings
 * and line labels are there. SDL's video subsystem is up only while the dialog builds the report;
 * the finished lines stay in the dialog and are then searched by prefix. The prefixes are matched
 * byte for byte, so a changed space or letter in the report's text needs the same change here.
 */
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>

#include "gui/error_dialog.h"
#include "gui/error_report_facts.h"
#include "support/gl_test_context.h"
#include "support/scoped_environment.h"

namespace qorvex {
namespace {

using ErrorReportFactsGlTest = test::GlTest;

// The match starts at the first character of a line, so indentation counts: "  Memory:" does not
// match a line that begins with four spaces.
bool HasLine(const std::vector<std::string>& lines, std::string_view prefix) {
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& line) { return line.starts_with(prefix); });
}

// Values differ from machine to machine: the blocks are checked, not their values.
TEST_F(ErrorReportFactsGlTest, SystemFactsProduceEveryBlock) {
  test::ScopedEnvironment env;
  // SDL reads this variable when video starts, so it is set before SDL_InitSubSystem. The
  // offscreen driver needs no display.
  env.Set("SDL_VIDEODRIVER", "offscreen");
  ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
  TErrorDialog dialog;
  dialog.BuildReport(nullptr);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  const std::vector<std::string>& lines = dialog.Lines();
  for (const char* prefix : {"Qorvex Image Viewer - Report",
                             "Versions:",
                             "  App version: 1.3.0.0",
                             "Parameters:",
                             "  (0): ",
                             "Engine Variables:",
                             "  Main Engine: nil",
                             "System variables",
                             "  Performance counter: ",
                             "  Memory:",
                             "    Virutal Free:   ",
                             "  System:",
                             "    Processor(s): ",
                             "      [1]: Name: ",
                             "    Process Mask: CPU",
                             "    Boot Time: ",
                             "    Application running: ",
                             "    Monitors: ",
                             "      [0]: ",
                             "OpenGL Features",
                             "  OpenGL 2.1: Yes",
                             "  GLU 1.3: No",
                             "Sound Engine",
                             "  Available: ",
                             "Graphic card",
                             "  Renderer: ",
                             "Extensions"}) {
    EXPECT_TRUE(HasLine(lines, prefix)) << prefix;
  }
  // BuildReport received null, so no line may announce an error.
  EXPECT_FALSE(HasLine(lines, "Occured error:"));
}

}  // namespace
}  // namespace qorvex
