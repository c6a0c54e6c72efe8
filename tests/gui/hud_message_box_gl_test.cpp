// The HUD message box's drawing on a 128 x 128 context over a grey clear colour: the box at
// (4, 4)-(124, 120) with the menus' Verdana, probed at chosen build-up times.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/hud_gl_fixture.h"
#include "gui/hud_message_box.h"
#include "gui/menu_page_fonts.h"
#include "platform/gl_window_font.h"
#include "support/gl_pixels.h"

namespace qorvex {
namespace {

using test::Rgba;

constexpr float kClear = test::HudGlTest::kClearLevel;
constexpr double kShown = 100;

struct Rgb {
  float r, g, b;
};
constexpr Rgb kTitleBar{0.1607843f, 0.3176471f, 0.4470588f};
constexpr Rgb kBody{0.2039216f, 0.3960784f, 0.5529412f};
constexpr Rgb kTitle{0.5254902f, 0.6901961f, 0.8235294f};

uint8_t Channel(float Colour, float Alpha) {
  return static_cast<uint8_t>(std::lround((Colour * Alpha + kClear * (1 - Alpha)) * 255));
}
// Colour blended with Alpha over the clear colour.
Rgba Blended(const Rgb& Colour, float Alpha) {
  return {Channel(Colour.r, Alpha), Channel(Colour.g, Alpha), Channel(Colour.b, Alpha), 255};
}

class HudMessageBoxGlTest : public test::HudGlTest {
 protected:
  void SetUp() override {
    HudGlTest::SetUp();
    box.Left = 4;
    box.Top = 4;
    box.Right = 124;
    box.Bottom = 120;
    box.Title = "Hi";
    box.Font = font.get();
  }
  // Shown at kShown and drawn after Elapsed seconds.
  void DrawAt(double Elapsed) {
    glClear(GL_COLOR_BUFFER_BIT);
    box.Show(0, kShown);
    box.Render(0.016, kShown + Elapsed);
  }
  // Whether the lines' band of row k (baseline at the row + 13) holds text pixels on the body.
  bool LineDrawn(int Row) const {
    const int Baseline = static_cast<int>(box.Top + box.TitleHeight) + 3 + 14 * Row + 13;
    return AnyOtherThan(At(116, Baseline - 4), 14, Baseline - 11, 100, Baseline + 1);
  }

  std::unique_ptr<TGLWindowFont> font = test::MenuPageFonts::Build("Verdana", false);
  TQorvex_HUDMessageBox box;
};

TEST_F(HudMessageBoxGlTest, EarlyOnlyTheTitleBarAppears) {
  DrawAt(0.2);
  EXPECT_TRUE(test::NearRgba(At(30, 15), Blended(kTitleBar, 0.2f), 2)) << At(30, 15);
  EXPECT_TRUE(test::NearRgba(At(64, 80), Blended(kTitleBar, 0), 2)) << At(64, 80);
  EXPECT_FALSE(AnyOf(Blended(kTitle, 1), 14, 6, 110, 22));
}

TEST_F(HudMessageBoxGlTest, AfterOneSecondTheBodyAndTheTitleAppear) {
  for (const float PanelAlpha : {1.0f, 0.1f}) {
    box.PanelAlpha = PanelAlpha;
    DrawAt(1.2);
    const float Alpha = std::min(0.2f, PanelAlpha);
    EXPECT_TRUE(test::NearRgba(At(64, 80), Blended(kBody, Alpha), 2)) << PanelAlpha << ": " << At(64, 80);
    // The title is drawn without blending, in its own colour.
    EXPECT_TRUE(AnyOf(Blended(kTitle, 1), 24, 6, 50, 22)) << PanelAlpha;
  }
}

TEST_F(HudMessageBoxGlTest, LinesOnlyAfterOneAndAHalfSecondsAndNotWhileHiding) {
  box.Lines = {"XXX"};
  DrawAt(1.4);
  EXPECT_FALSE(LineDrawn(0));
  DrawAt(2.5);
  EXPECT_TRUE(LineDrawn(0));
  // Hidden 3 s after the start: the fade-out runs back from 2 s, without the lines.
  glClear(GL_COLOR_BUFFER_BIT);
  box.Show(0, kShown);
  box.Hide(false, 0, kShown + 3);
  box.Render(0.016, kShown + 3.1);
  EXPECT_TRUE(test::NearRgba(At(64, 80), Blended(kBody, 0.9f), 2)) << At(64, 80);
  EXPECT_FALSE(LineDrawn(0));
}

TEST_F(HudMessageBoxGlTest, LinesLieFourteenPixelsApart) {
  box.Lines = {"XXX", "XXX", "XXX"};
  DrawAt(3);
  for (int Row = 0; Row < 3; ++Row) EXPECT_TRUE(LineDrawn(Row)) << Row;
  EXPECT_FALSE(LineDrawn(3));
}

TEST_F(HudMessageBoxGlTest, ALowBoxDrawsOnlyTheLinesThatFit) {
  box.Top = 20;
  box.Bottom = 90;
  box.Lines = {"XXX", "XXX", "XXX"};
  DrawAt(3);
  EXPECT_TRUE(LineDrawn(0));
  EXPECT_FALSE(LineDrawn(1));
}

TEST_F(HudMessageBoxGlTest, NothingBeforeTheStartAfterTheFadeOrWithoutAFont) {
  const Rgba Clear = Blended(kTitleBar, 0);
  DrawAt(-0.5);
  EXPECT_FALSE(AnyOtherThan(Clear, 0, 0, kSide - 1, kSide - 1));

  glClear(GL_COLOR_BUFFER_BIT);
  box.Show(0, kShown);
  box.Hide(false, 0, kShown + 1);
  box.Render(0.016, kShown + 2.5);
  EXPECT_FALSE(AnyOtherThan(Clear, 0, 0, kSide - 1, kSide - 1));

  box.Font = nullptr;
  box.TextFont = nullptr;
  DrawAt(3);
  EXPECT_FALSE(AnyOtherThan(Clear, 0, 0, kSide - 1, kSide - 1));
  EXPECT_EQ(box.TextFont, nullptr);
}

TEST_F(HudMessageBoxGlTest, TheLinesTakeTheTitleFontAtTheFirstDrawing) {
  box.Render(0.016, kShown);
  EXPECT_EQ(box.TextFont, nullptr);
  DrawAt(0.1);
  EXPECT_EQ(box.TextFont, font.get());
  const auto Other = test::MenuPageFonts::Build("Arial", true);
  box.TextFont = Other.get();
  DrawAt(0.1);
  EXPECT_EQ(box.TextFont, Other.get());
}

}  // namespace
}  // namespace qorvex
