// An in-game menu drawn into a 128 x 128 target set up as the game layer sets up a menu texture:
// the root's controls, the Render script's place in the frame, the spectrum display over the
// menu and the GL state afterwards; a Render script that removes its own menu.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/memory_stream.h"
#include "gui/gui_fixture.h"
#include "gui/ingame_menu_entry.h"
#include "gui/ingame_menu_list.h"
#include "gui/menu_page_fonts.h"
#include "sound/spectrum_display.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

using test::Rgba;

constexpr int kSide = 128;
using test::kBlue;
using test::kRed;

class CustomIngameMenuGlTest : public testing::Test {
 protected:
  void SetUp() override {
    fonts_.Share(page_, pool_, placeholder_);
    page_.SkinPool = nullptr;
  }
  void TearDown() override {
    list_.reset();
    FlushFreedGuiObjects();
  }

  TQorvex_CustomIngameMenu& Load(TQorSound_Specturm* Spectrum) {
    list_ = std::make_unique<TQorvex_IngameMenuList>(&page_, Spectrum);
    TMemoryStream Stream(IngameMenuEntry({{2, 7, kSide, kSide, "", "Board.Render", "", {0, 0, 1, 1}}}));
    list_->LoadFromStream(Stream);
    return *list_->Item(0, false);
  }
  // As the game layer prepares a menu texture: viewport, top-left projection, the background.
  static void Prepare(const TQorvex_CustomIngameMenu& Menu) {
    const TVec4f Clear = Menu.BackgroundColor();
    glClearColor(Clear.x, Clear.y, Clear.z, Clear.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, Menu.Width(), Menu.Height());
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(Menu.Width(), Menu.Height());
    glDisable(GL_BLEND);
  }
  // The colour at (X, Y) from the top; the frame's alpha, which blending also writes, is left out.
  static Rgba At(int X, int Y) {
    Rgba Pixel = test::ReadFramePixel(X, kSide - 1 - Y);
    Pixel.a = 255;
    return Pixel;
  }
  // A red button at (Left, Top), 40 x 20, without caption (a button fades to its normal colour).
  TDGL_Framework_Button& RedButton(TQorvex_CustomIngameMenu& Menu, float Left, float Top) {
    TDGL_Framework_Button* Button = Menu.CreateButton("", *Menu.MenuRoot(), Left, Top, 40, 20, nullptr);
    Button->NormalColor = Button->FadeFrom = Button->FadeTo = {1, 0, 0, 1};
    return *Button;
  }

  test::GlTestContext context_{kSide, kSide};
  test::GuiScriptScope scope_;
  test::MenuPageFonts fonts_;
  TLevel_TexturePoolEntry pool_;
  TDGL_Framework_GUIRootComponent placeholder_{nullptr};
  TMenuManager_Base page_{nullptr};
  std::unique_ptr<TQorvex_IngameMenuList> list_;
};

TEST_F(CustomIngameMenuGlTest, TheRenderScriptRunsBeforeTheControlsAreDrawn) {
  TQorvex_CustomIngameMenu& Menu = Load(nullptr);
  RedButton(Menu, 20, 30);
  std::vector<Rgba> DuringScript;
  scope_.target.actions["Board.Render"] = [&] { DuringScript.push_back(At(25, 35)); };
  Prepare(Menu);
  Menu.Render(0.016, 1);
  EXPECT_EQ(DuringScript, std::vector<Rgba>{kBlue});
  EXPECT_EQ(scope_.target.calls.at(0).eventObject, &Menu);
  EXPECT_EQ(At(25, 35), kRed);
  EXPECT_EQ(At(58, 48), kRed);
  EXPECT_EQ(At(61, 35), kBlue);
  EXPECT_EQ(At(25, 51), kBlue);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));
}

// A display whose texture is plain red.
std::unique_ptr<TQorSound_Specturm> RedSpectrum(bool WithTexture) {
  auto Display = std::make_unique<TQorSound_Specturm>(4, 4);
  Display->QuadWidth = 11;
  Display->QuadHeight = 13;
  if (!WithTexture) return Display;
  std::vector<uint8_t> Pixels(4 * 4 * 4, 0);
  for (size_t Index = 0; Index < Pixels.size(); Index += 4) Pixels[Index] = Pixels[Index + 3] = 255;
  glGenTextures(1, &Display->Texture);
  glBindTexture(GL_TEXTURE_2D, Display->Texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 4, 4, 0, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  return Display;
}

TEST_F(CustomIngameMenuGlTest, TheSpectrumDisplayCoversTheMenuWhileItHasATexture) {
  for (const bool WithTexture : {true, false}) {
    std::unique_ptr<TQorSound_Specturm> Display = RedSpectrum(WithTexture);
    TQorvex_CustomIngameMenu& Menu = Load(Display.get());
    Prepare(Menu);
    Menu.Render(0.016, 1);
    for (const auto& [X, Y] : std::vector<std::pair<int, int>>{{1, 1}, {64, 64}, {126, 126}}) {
      const Rgba Pixel = At(X, Y);
      if (WithTexture) {
        // Half-transparent red over blue.
        EXPECT_TRUE(test::NearRgba(Pixel, Rgba{128, 0, 127, 255}, 3)) << X << "," << Y << " " << Pixel;
      } else {
        EXPECT_EQ(Pixel, kBlue) << X << "," << Y;
      }
    }
    EXPECT_EQ(Display->QuadWidth, 11);
    EXPECT_EQ(Display->QuadHeight, 13);
    EXPECT_TRUE(Display->OwnProjection);
    EXPECT_TRUE(Display->UseScreenSize);
    EXPECT_EQ(Display->AreaWidth, kSide);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE) && glIsEnabled(GL_TEXTURE_2D) && glIsEnabled(GL_DEPTH_TEST));
    list_.reset();
  }
}

TEST_F(CustomIngameMenuGlTest, ARenderScriptThatClearsTheListLetsTheRenderComplete) {
  TQorvex_CustomIngameMenu& Menu = Load(nullptr);
  RedButton(Menu, 20, 30);
  scope_.target.actions["Board.Render"] = [&] {
    list_->Clear();
    EXPECT_EQ(list_->Count(), 0);
  };
  Prepare(Menu);
  Menu.Render(0.016, 1);
  // The root went with the list: nothing of it is drawn.
  EXPECT_EQ(At(25, 35), kBlue);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_GE(FlushFreedGuiObjects(), 2u);
}

}  // namespace
}  // namespace qorvex
