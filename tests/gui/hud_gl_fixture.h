#pragma once
// The base of the HUD drawing tests: a 128 x 128 context that is the render area
// (iViewPortWidth x iViewPortHeight, put back afterwards), cleared to mid grey, under the GUI
// overlay state (the root's y-down projection, texturing off, blending with (source alpha, one
// minus source alpha)), with pixel probes in GUI coordinates.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include "core/engine_options.h"
#include "gui/gui_root_component.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/scoped_values.h"

namespace qorvex::test {

class HudGlTest : public testing::Test {
 public:
  static constexpr int kSide = 128;
  static constexpr float kClearLevel = 0.5f;
  static constexpr Rgba kClear{128, 128, 128, 255};

 protected:
  void SetUp() override {
    values.Save(iViewPortWidth, iViewPortHeight);
    iViewPortWidth = kSide;
    iViewPortHeight = kSide;
    glClearColor(kClearLevel, kClearLevel, kClearLevel, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(kSide, kSide);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  // The colour at (X, Y) from the top; the frame's alpha, which blending also writes, is left out.
  static Rgba At(int X, int Y) {
    Rgba Pixel = ReadFramePixel(X, kSide - 1 - Y);
    Pixel.a = 255;
    return Pixel;
  }
  // Whether some pixel of the rectangle [X1, X2] x [Y1, Y2] is (Near) or is not (!Near) within
  // Tolerance of Colour.
  static bool AnyPixel(bool Near, const Rgba& Colour, int X1, int Y1, int X2, int Y2, int Tolerance = 2) {
    for (int Y = Y1; Y <= Y2; ++Y) {
      for (int X = X1; X <= X2; ++X) {
        if (NearRgba(At(X, Y), Colour, Tolerance) == Near) return true;
      }
    }
    return false;
  }
  static bool AnyOf(const Rgba& Colour, int X1, int Y1, int X2, int Y2) {
    return AnyPixel(true, Colour, X1, Y1, X2, Y2);
  }
  static bool AnyOtherThan(const Rgba& Colour, int X1, int Y1, int X2, int Y2) {
    return AnyPixel(false, Colour, X1, Y1, X2, Y2);
  }

  ScopedValues values;
  GlTestContext context{kSide, kSide};
};

}  // namespace qorvex::test
