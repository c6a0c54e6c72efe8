#include "platform/message_box.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/sdl_setup_config_form.h"
#include "support/scoped_environment.h"

namespace qorvex {
namespace {

// A display is set in every case, so a fallback to an X11 box would block or fail visibly.
class MessageBoxTest : public ::testing::Test {
 protected:
  MessageBoxTest() {
    env.Set("DISPLAY", ":0");
    env.Unset(std::string(kMessageBoxAnswerVariable));
  }
  test::ScopedEnvironment env;
};

TEST_F(MessageBoxTest, VariableAnswersWithoutShowingAndWritesTheText) {
  struct Case {
    const char* value;
    TMessageBoxButtons buttons;
    TMessageBoxAnswer answer;
  };
  const Case cases[] = {{"yes", TMessageBoxButtons::YesNo, TMessageBoxAnswer::Yes},
                        {"no", TMessageBoxButtons::YesNo, TMessageBoxAnswer::No},
                        {"no", TMessageBoxButtons::Ok, TMessageBoxAnswer::Ok}};
  for (const Case& c : cases) {
    env.Set(std::string(kMessageBoxAnswerVariable), c.value);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ShowMessageBox("Fatal Error", "Fatal Error:\r\nM\xFCller", TMessageBoxIcon::Error,
                             c.buttons),
              c.answer)
        << c.value;
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "Fatal Error\nFatal Error:\r\nM\xC3\xBCller\n");
  }
}

TEST_F(MessageBoxTest, UnknownVariableValueIsReportedAndNotShown) {
  env.Set(std::string(kMessageBoxAnswerVariable), "maybe");
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(ShowMessageBox("c", "t", TMessageBoxIcon::Warning, TMessageBoxButtons::YesNo),
            TMessageBoxAnswer::NotShown);
  EXPECT_NE(::testing::internal::GetCapturedStderr().find("yes or no"), std::string::npos);
}

TEST_F(MessageBoxTest, BeforeSdlVideoStartsNothingIsShown) {
  if (SDL_WasInit(SDL_INIT_VIDEO) != 0) GTEST_SKIP() << "SDL video already runs in this process";
  EXPECT_FALSE(MessageBoxDisplayUsable());
  EXPECT_EQ(ShowMessageBox("c", "t", TMessageBoxIcon::Error, TMessageBoxButtons::YesNo),
            TMessageBoxAnswer::NotShown);
}

// Drivers without boxes of their own: SDL would fall back to an X11 box.
TEST_F(MessageBoxTest, OffscreenAndDummyDriversShowNothing) {
  // With a display set, SDL's D-Bus start would have libdbus launch a session bus through X11
  // and keep memory that the leak checker reports.
  env.Set("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent");
  for (const char* driver : {"offscreen", "dummy"}) {
    env.Set("SDL_VIDEODRIVER", driver);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << driver << ": " << SDL_GetError();
    EXPECT_FALSE(MessageBoxDisplayUsable()) << driver;
    EXPECT_EQ(ShowMessageBox("c", "t", TMessageBoxIcon::Information, TMessageBoxButtons::Ok),
              TMessageBoxAnswer::NotShown)
        << driver;
    const TMessageBoxButton buttons[] = {{7, "Seven", true, true}};
    EXPECT_EQ(ShowButtonBox("c", "t", TMessageBoxIcon::Information, buttons), std::nullopt);
    // The viewer's first-start folder dialog shares the seam and keeps its own variable.
    TSdlSetupConfigForm form;
    EXPECT_EQ(form.ShowModal("\\cfg"), std::nullopt) << driver;
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
}

}  // namespace
}  // namespace qorvex
