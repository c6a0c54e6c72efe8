// The demo map's in-game menu board end to end in the viewer's main window with the menu manager:
// the map's menu record, its Create script on the GUI unit, the menu texture of the next frame, a
// click on the button as the main window passes it on, the state change and its script; then the
// level unloaded, also from inside a click on the board.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "core/texture_engine.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/button.h"
#include "gui/ingame_menu_list.h"
#include "gui/label.h"
#include "gui/menu_manager.h"
#include "platform/gl_bitmap_2d.h"
#include "support/binding_harness.h"
#include "support/gl_pixels.h"
#include "viewer/main_form_harness.h"

namespace qorvex::viewer {
namespace {

constexpr int32_t kBoard = 1;

class IngameMenuBoardGl : public testing::Test {
 protected:
  void SetUp() override {
    InstallMenuManagerFactory();
    Harness.SetParameters({"-skipintro"});
    Harness.Start();
    Harness.UseFrameClock();
    ASSERT_TRUE(Harness.LoadDemoMap());
    List = dynamic_cast<TQorvex_IngameMenuList*>(&Engine().IngameMenus());
    ASSERT_NE(List, nullptr);
    Menu = List->Item(kBoard, true);
    ASSERT_NE(Menu, nullptr);
    Count = dynamic_cast<TDGL_Framework_Label*>(Menu->MenuRoot()->Children.FindByName("Count"));
    Press = dynamic_cast<TDGL_Framework_Button*>(Menu->MenuRoot()->Children.FindByName("Press"));
    ASSERT_NE(Count, nullptr);
    ASSERT_NE(Press, nullptr);
  }
  void TearDown() override { SetViewerMenusFactory(nullptr); }

  TQorvexEngine_MultiPlayerGame& Engine() { return *Harness.Form().Engine(); }
  // A left press and release at the button's centre, as the main window passes a click on the
  // looked-at surface to its menu.
  void ClickPress() {
    const TGuiRect Rect = Press->GetAbsoluteRect();
    const double X = (Rect.Left + Rect.Right) / 2, Y = (Rect.Top + Rect.Bottom) / 2;
    TIngameMenu& Looked = *Menu;
    Looked.DispatchMouseMove(X, Y);
    Looked.DispatchMouseDown(TMouseButton::mbLeft, {}, X, Y);
    Looked.DispatchMouseUp(TMouseButton::mbLeft, {}, X, Y);
  }

  test::MainFormHarness Harness;
  TQorvex_IngameMenuList* List = nullptr;
  TQorvex_CustomIngameMenu* Menu = nullptr;
  TDGL_Framework_Label* Count = nullptr;
  TDGL_Framework_Button* Press = nullptr;
};

TEST_F(IngameMenuBoardGl, TheBoardShowsCountsAndSharesItsPresses) {
  EXPECT_EQ(Menu->Width(), 256);
  EXPECT_EQ(Count->Caption, "Button presses: 0");
  EXPECT_EQ(Press->TextureName, "skin2");

  // Room A, the board's room, is drawn from its start place (a random one may lie in room B).
  Engine().RespawnToPosition(0);
  Harness.Frames(1);
  TglBitmap2D* Texture = GlobalTextures->FindTexture("MENU_1");
  ASSERT_NE(Texture, nullptr);
  const test::TextureImage Image = test::ReadTexture(Texture->ID());
  ASSERT_EQ(Image.height, 256);
  // Some pixel of the label's rectangle has its text colour (texture rows from the bottom).
  const TGuiRect Rect = Count->GetAbsoluteRect();
  int TextPixels = 0;
  for (int Y = static_cast<int>(Rect.Top); Y < static_cast<int>(Rect.Bottom); ++Y) {
    for (int X = static_cast<int>(Rect.Left); X < static_cast<int>(Rect.Right); ++X) {
      const test::Rgba Pixel = Image.At(X, Image.height - 1 - Y);
      if (test::NearRgba(Pixel, {255, 128, 128, Pixel.a}, 24)) ++TextPixels;
    }
  }
  EXPECT_GT(TextPixels, 0);

  int Events = 0;
  List->OnStateChange = [&](TObject* Sender, uint8_t Kind, int32_t MenuID, int32_t S1, int32_t, int32_t) {
    ++Events;
    EXPECT_EQ(Sender, List);
    EXPECT_EQ(Kind, 0);
    EXPECT_EQ(MenuID, kBoard);
    EXPECT_EQ(S1, 1);
  };
  ClickPress();
  EXPECT_EQ(Count->Caption, "Button presses: 1");
  EXPECT_EQ(Menu->State1, 1);
  EXPECT_EQ(Menu->State2, 0);
  EXPECT_EQ(Menu->State3, 0);
  EXPECT_EQ(Events, 1);
}

TEST_F(IngameMenuBoardGl, UnloadingTurnsTheBoardsHandlesStale) {
  const int64_t MenuHandle = Menu->ScriptHandle();
  const int64_t RootHandle = Menu->MenuRoot()->ScriptHandle();
  const int64_t LabelHandle = Count->ScriptHandle();
  Engine().UnloadLevel(true);
  EXPECT_EQ(List->Count(), 0);
  EXPECT_TRUE(test::CallRoutine("TQor_IngameMenu.GetMenuID", {MenuHandle}).Error);
  EXPECT_TRUE(test::CallRoutine("TQor_GUI_Object.GetWidth", {RootHandle}).Error);
  EXPECT_TRUE(test::CallRoutine("TQor_GUI_Label.GetCaption", {LabelHandle}).Error);
  Harness.Frames(1);
}

TEST_F(IngameMenuBoardGl, AClickThatUnloadsTheLevelCompletes) {
  bool Unloaded = false;
  Press->OnClick = [&](TObject*) {
    Engine().UnloadLevel(true);
    Unloaded = true;
  };
  ClickPress();
  EXPECT_TRUE(Unloaded);
  EXPECT_EQ(List->Count(), 0);
  EXPECT_GE(FlushFreedGuiObjects(), 1u);
  Harness.Frames(1);
}

}  // namespace
}  // namespace qorvex::viewer
