/*
 * Tests how a render window lists display modes and switches to and from full screen.
 * SetDisplayModeSource puts OfferedModes in place of the display's own list, so the expected
 * choices are fixed, and Enumerate collects what the window reports. ChangeDisplayMode with four
 * zeros returns to the desktop. It takes bits before Hz, while the callback and ModeTuple have Hz
 * before bits.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "offscreen_window.h"
#include "platform/opengl_render_window.h"

namespace qorvex::test {
namespace {

using DisplayModeTest = OffscreenWindowTest;
using ModeTuple = std::tuple<int32_t, int32_t, int32_t, int32_t>;  // width, height, Hz, bits

std::vector<SDL_DisplayMode> OfferedModes() {
  // RGB888 is reported as 32 bits and RGB565 as 16. The two 800x600 entries differ in both depth
  // and rate, so a test can tell which one was chosen.
  return {{SDL_PIXELFORMAT_RGB888, 1024, 768, 60, nullptr},
          {SDL_PIXELFORMAT_RGB888, 800, 600, 60, nullptr},
          {SDL_PIXELFORMAT_RGB565, 800, 600, 75, nullptr},
          {SDL_PIXELFORMAT_RGB888, 640, 480, 60, nullptr}};
}

std::vector<ModeTuple> Enumerate(TOpenGLRenderWindow& window, int stopAfter) {
  std::vector<ModeTuple> modes;
  int data = 0;
  window.EnumDisplayModes(
      [&](void* Data, int32_t w, int32_t h, int32_t hz, int32_t bits) {
        // The caller's pointer must come back unchanged; its address alone is compared.
        EXPECT_EQ(Data, &data);
        modes.emplace_back(w, h, hz, bits);
        // Zero ends the listing after the mode just stored. With stopAfter 2, the first call
        // returns 1 < 2 and goes on, the second 2 < 2 and stops.
        return static_cast<int>(modes.size()) < stopAfter;
      },
      &data);
  return modes;
}

SDL_DisplayMode CurrentMode() {
  SDL_DisplayMode mode{};
  SDL_GetCurrentDisplayMode(0, &mode);
  return mode;
}

bool FullScreen(TOpenGLRenderWindow& window) {
  // SDL's desktop full-screen flag contains this bit too, so either kind of full screen counts.
  return (SDL_GetWindowFlags(window.Handle()) & SDL_WINDOW_FULLSCREEN) != 0;
}

TEST_F(DisplayModeTest, EnumerationGivesEveryModeUntilTheCallbackSaysStop) {
  TOpenGLRenderWindow window(16, 16);
  window.SetDisplayModeSource(OfferedModes);
  EXPECT_EQ(Enumerate(window, 100),
            (std::vector<ModeTuple>{{1024, 768, 60, 32}, {800, 600, 60, 32}, {800, 600, 75, 16},
                                    {640, 480, 60, 32}}));
  EXPECT_EQ(Enumerate(window, 2).size(), 2u);
  EXPECT_EQ(Enumerate(window, 1).size(), 1u);
}

TEST_F(DisplayModeTest, TheOffscreenDisplayOffersItsDesktopMode) {
  // The driver lists an empty placeholder mode; the desktop mode stands in for it.
  TOpenGLRenderWindow window(16, 16);
  // Asking for the handle makes the window; SDL can only report a desktop mode once its video part
  // runs.
  ASSERT_NE(window.Handle(), nullptr);
  SDL_DisplayMode desktop{};
  ASSERT_EQ(SDL_GetDesktopDisplayMode(0, &desktop), 0);
  const std::vector<ModeTuple> modes = Enumerate(window, 100);
  ASSERT_FALSE(modes.empty());
  for (const ModeTuple& mode : modes) {
    EXPECT_GT(std::get<0>(mode), 0);
    EXPECT_GT(std::get<1>(mode), 0);
  }
  const auto [w, h, hz, bits] = modes.front();
  window.Show();
  // Bits and Hz swap places here compared with the tuple.
  EXPECT_TRUE(window.ChangeDisplayMode(w, h, bits, hz));
  EXPECT_TRUE(FullScreen(window));
  EXPECT_EQ(CurrentMode().w, desktop.w);
  EXPECT_TRUE(window.ChangeDisplayMode(0, 0, 0, 0));
  EXPECT_FALSE(FullScreen(window));
}

TEST_F(DisplayModeTest, AnOfferedModeIsSwitchedToAndTheDesktopRestored) {
  TOpenGLRenderWindow window(64, 48);
  window.SetDisplayModeSource(OfferedModes);
  window.Show();
  // Read before the first switch, as the state each case must return to.
  const SDL_DisplayMode desktop = CurrentMode();

  struct Case {
    int32_t w, h, bits, hz;
    int expectedHz;
    Uint32 expectedFormat;
  };
  // All cases ask for 60 Hz. In the last, 16 bits is offered only at 75 Hz, and the matching depth
  // wins over the 32-bit mode with the matching rate.
  const Case cases[] = {
      {800, 600, 32, 60, 60, SDL_PIXELFORMAT_RGB888},  // equal (32 bits = SDL's 24)
      {800, 600, 24, 60, 60, SDL_PIXELFORMAT_RGB888},
      {800, 600, 16, 60, 75, SDL_PIXELFORMAT_RGB565},  // the closest of that size
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.w << "x" << c.h << " " << c.bits << " " << c.hz);
    ASSERT_TRUE(window.ChangeDisplayMode(c.w, c.h, c.bits, c.hz));
    EXPECT_TRUE(FullScreen(window));
    const SDL_DisplayMode now = CurrentMode();
    EXPECT_EQ(now.w, 800);
    EXPECT_EQ(now.h, 600);
    EXPECT_EQ(now.refresh_rate, c.expectedHz);
    EXPECT_EQ(now.format, c.expectedFormat);

    // Going back after each case makes the next one start from the desktop again.
    EXPECT_TRUE(window.ChangeDisplayMode(0, 0, 0, 0));
    EXPECT_FALSE(FullScreen(window));
    EXPECT_EQ(CurrentMode().w, desktop.w);
    EXPECT_EQ(CurrentMode().h, desktop.h);
  }
}

TEST_F(DisplayModeTest, AModeTheDisplayLacksLeavesItUnchanged) {
  TOpenGLRenderWindow window(64, 48);
  window.SetDisplayModeSource(OfferedModes);
  window.Show();
  const SDL_DisplayMode before = CurrentMode();
  // Neither size is in the list, and no nearby size is taken instead: only depth and rate may
  // differ from the request.
  EXPECT_FALSE(window.ChangeDisplayMode(1280, 1024, 32, 60));
  EXPECT_FALSE(window.ChangeDisplayMode(-1, 600, 32, 60));
  EXPECT_FALSE(FullScreen(window));
  EXPECT_EQ(CurrentMode().w, before.w);
  EXPECT_EQ(CurrentMode().h, before.h);
  // The client area also keeps its own width instead of taking the refused one.
  EXPECT_EQ(window.ClientWidth(), 64);
}

}  // namespace
}  // namespace qorvex::test
