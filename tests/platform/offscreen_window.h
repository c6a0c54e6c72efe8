#pragma once
// Render-window tests on SDL's offscreen video driver (a real GL context over EGL, no display),
// and a performance counter the test steps by hand.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/opengl_render_window.h"
#include "support/scoped_environment.h"

namespace qorvex::test {

class OffscreenWindowTest : public ::testing::Test {
 protected:
  OffscreenWindowTest() { environment_.Set("SDL_VIDEODRIVER", "offscreen"); }
  ScopedEnvironment environment_;
};

// Counts of the process's performance counter; starts above 0 (0 means "no frame yet").
struct SteppedCounter {
  int64_t now = 1000;
  void AdvanceSeconds(double seconds);
  TOpenGLRenderWindow::TPerformanceCounterFunction Function() {
    return [this] { return now; };
  }
};

}  // namespace qorvex::test
