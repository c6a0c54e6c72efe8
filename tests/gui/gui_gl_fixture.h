#pragma once
// The base of the GUI drawing tests: the 64 x 64 test context cleared to black under the root's
// projection, a recording script target, and a root freed before the context goes.
#include <epoxy/gl.h>

#include "gui/gui_fixture.h"
#include "gui/gui_root_component.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex::test {

class GuiGlTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(kWidth, kHeight);
  }
  void TearDown() override {
    root.reset();
    FlushFreedGuiObjects();
    GlTest::TearDown();
  }
  // The pixel at (X, Y) in GUI coordinates (from the top).
  static Rgba At(int X, int Y) { return ReadFramePixel(X, kHeight - 1 - Y); }

  GuiScriptScope scope;
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
};

}  // namespace qorvex::test
