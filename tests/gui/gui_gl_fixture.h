#pragma once
// The base of the GUI drawing tests: the 64 x 64 test context cleared to black under the root's
// projection, a recording script target, and a root freed before the context goes.
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "gui/gui_fixture.h"
#include "gui/gui_root_component.h"
#include "platform/gl_texture_support.h"
#include "platform/gl_window_font.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex::test {

// The box of some pixels, in GUI coordinates (y down); empty when none.
struct PixelBox {
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;
  bool Empty() const { return right < 0; }
};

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
  // Built as the menu manager builds its fonts, size 8.
  static std::unique_ptr<TGLWindowFont> BuiltFont(const char* Name) {
    auto Font = std::make_unique<TGLWindowFont>(CurrentGLContext());
    Font->Canvas().Font.Name = Name;
    Font->Canvas().Font.Size = 8;
    EXPECT_TRUE(Font->BuildFont());
    return Font;
  }
  // The frame's Width x Height pixels, rows from the top.
  static std::vector<Rgba> ReadFrame(int Width = kWidth, int Height = kHeight) {
    std::vector<Rgba> Rows(static_cast<size_t>(Width) * Height);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, Rows.data());
    for (int Y = 0; Y < Height / 2; ++Y) {
      std::swap_ranges(Rows.begin() + Y * Width, Rows.begin() + (Y + 1) * Width,
                       Rows.begin() + (Height - 1 - Y) * Width);
    }
    return Rows;
  }
  // The box of the frame's pixels that Match accepts.
  static PixelBox BoxWhere(const std::function<bool(const Rgba&)>& Match) {
    const std::vector<Rgba> Frame = ReadFrame();
    PixelBox Box;
    for (int Y = 0; Y < kHeight; ++Y) {
      for (int X = 0; X < kWidth; ++X) {
        if (!Match(Frame[static_cast<size_t>(Y * kWidth + X)])) continue;
        Box.left = std::min(Box.left, X);
        Box.right = std::max(Box.right, X);
        Box.top = std::min(Box.top, Y);
        Box.bottom = std::max(Box.bottom, Y);
      }
    }
    return Box;
  }
  // The box of the pixels of one colour.
  static PixelBox BoxOf(const Rgba& Colour) {
    return BoxWhere([&Colour](const Rgba& Pixel) { return Pixel == Colour; });
  }

  GuiScriptScope scope;
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
};

// GuiGlTest with the menus' Verdana, freed after the root and before the context.
class GuiFontGlTest : public GuiGlTest {
 protected:
  void SetUp() override {
    GuiGlTest::SetUp();
    font = BuiltFont("Verdana");
  }
  void TearDown() override {
    root.reset();
    FlushFreedGuiObjects();
    font.reset();
    GuiGlTest::TearDown();
  }

  std::unique_ptr<TGLWindowFont> font;
};

}  // namespace qorvex::test
