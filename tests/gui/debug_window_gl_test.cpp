// The debug window on the HUD test context with the menus' fonts and no skin: what BuildPage
// makes, the rows the overlay adds, and the form shown only while RenderDebugWindow draws it.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "gui/debug_window.h"
#include "gui/gui_fixture.h"
#include "gui/gui_root_component.h"
#include "gui/hud_gl_fixture.h"
#include "gui/menu_page_fonts.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

using test::Rgba;

// Draws nothing; records whether Watched was visible whenever it is drawn.
class VisibilityWatch : public TDGL_Framework_GUIObject {
 public:
  using TDGL_Framework_GUIObject::TDGL_Framework_GUIObject;
  void DoRender(double /*DeltaTime*/, double /*TotalTime*/) override {
    ++Draws;
    if (!Watched->Visible) SawHidden = true;
  }
  // Must be set before the first draw, since DoRender uses it unchecked. SawHidden stays true once
  // set, so a single hidden draw is enough to be noticed.
  const TDGL_Framework_GUIObject* Watched = nullptr;
  int Draws = 0;
  bool SawHidden = false;
};

class DebugWindowGlTest : public test::HudGlTest {
 protected:
  // The base class goes first, because CurrentGLContext is read here and needs its context. The
  // owner's fields are filled next, and only then is the page made from them.
  void SetUp() override {
    HudGlTest::SetUp();
    owner.CaptionFont = fonts.caption.get();
    owner.TextFont = fonts.text.get();
    owner.EditFont = fonts.edit.get();
    owner.DeviceContext = CurrentGLContext();
    owner.Root = menusRoot.get();
    // A page takes the owner's shared objects when it is made.
    page = std::make_unique<TMenuManager_DebugWindow>(&owner);
    page->BuildPage();
  }
  // Undoes SetUp backwards: the page, then the root its form hangs under, then the freed objects,
  // all while the base class's context still exists.
  void TearDown() override {
    page.reset();
    menusRoot.reset();
    FlushFreedGuiObjects();
    HudGlTest::TearDown();
  }
  test::GuiScriptScope scope;
  test::MenuPageFonts fonts;
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> menusRoot = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TMenuManager_Base owner{nullptr};
  std::unique_ptr<TMenuManager_DebugWindow> page;
};

TEST_F(DebugWindowGlTest, BuildPageMakesTheHiddenFormWithItsList) {
  TDGL_Framework_Form* Form = page->Form;
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->Parent(), menusRoot.get());
  const auto* Caption =
      dynamic_cast<const TDGL_Framework_Label*>(Form->Children.GetItem(TMenuManager_Base::kFormCaptionIndex));
  ASSERT_NE(Caption, nullptr);
  EXPECT_EQ(Caption->Caption, "Debug Information");
  // This caption is fixed text with no language entry behind it, unlike the one on the credits
  // page.
  EXPECT_EQ(Caption->LanguageText, nullptr);
  EXPECT_FLOAT_EQ(Form->Left, 0);
  EXPECT_FLOAT_EQ(Form->Top, 0);
  EXPECT_FLOAT_EQ(Form->Width, 450);
  EXPECT_FLOAT_EQ(Form->Height, 330);
  EXPECT_FALSE(Form->Visible);
  EXPECT_EQ(Form->Color, (TVec4f{0, 0, 0, 0.4f}));

  TDGL_Framework_ListView* List = page->ListView;
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->Parent(), Form);
  // The list leaves 450 - 20 - 410 = 20 units free at the right of the form and 330 - 35 - 280 =
  // 15 below.
  EXPECT_FLOAT_EQ(List->Left, 20);
  EXPECT_FLOAT_EQ(List->Top, 35);
  EXPECT_FLOAT_EQ(List->Width, 410);
  EXPECT_FLOAT_EQ(List->Height, 280);
  EXPECT_EQ(List->Color, (TVec4f{0, 0, 0, 0}));
  ASSERT_EQ(List->GetColumnCount(), 3);
  const struct {
    const char* Caption;
    float Width;
    uint8_t Align;
  } Columns[] = {{"Name", 120, 0}, {"Value 1", 100, 1}, {"Value 2", 140, 1}};
  // The column widths add up to 120 + 100 + 140 = 360, which fits the list's 410 without filling
  // it.
  for (int Index = 0; Index < 3; ++Index) {
    const TDGL_Framework_ListColumn& Column = *List->GetColumn(Index);
    EXPECT_EQ(Column.Caption, Columns[Index].Caption);
    EXPECT_FLOAT_EQ(Column.Width, Columns[Index].Width);
    EXPECT_EQ(Column.TextAlign, Columns[Index].Align);
  }
}

TEST_F(DebugWindowGlTest, RowsAreAddedAndCleared) {
  page->AddRow("FPS", "60", "");
  // The optional colour has three parts. The row stores it with an alpha of 1 and sets
  // UseCustomColor, which stays false for a row added without one.
  page->AddRow("Position Color", "Red", "", TVec3f{1, 0.5f, 0});
  ASSERT_EQ(page->ListView->GetItemCount(), 2);
  const TDGL_Framework_ListItem& Plain = *page->ListView->GetItem(0);
  EXPECT_EQ(Plain.Caption, "FPS");
  ASSERT_EQ(Plain.SubItems.Count(), 2);
  EXPECT_EQ(Plain.SubItems.GetText(0), "60");
  EXPECT_EQ(Plain.SubItems.GetText(1), "");
  EXPECT_FALSE(Plain.UseCustomColor);
  const TDGL_Framework_ListItem& Coloured = *page->ListView->GetItem(1);
  EXPECT_TRUE(Coloured.UseCustomColor);
  EXPECT_EQ(Coloured.CustomColor, (TVec4f{1, 0.5f, 0, 1}));
  page->ClearRows();
  EXPECT_EQ(page->ListView->GetItemCount(), 0);
}

TEST_F(DebugWindowGlTest, AColouredRowDrawsInItsColour) {
  constexpr Rgba kRed{255, 0, 0, 255};
  page->AddRow("Position", "Colour", "", TVec3f{1, 0, 0});
  page->AddRow("Plain", "Row", "");
  page->RenderDebugWindow(0.016, 1);
  // Rows lie 13 pixels apart under the 20-pixel header at y 35.
  EXPECT_TRUE(AnyOf(kRed, 20, 55, 127, 67));
  // The first row starts at 35 + 20 = 55 and the second at 55 + 13 = 68. Red found from 68 on
  // would mean that the first row's colour carried over into the plain row.
  EXPECT_FALSE(AnyOf(kRed, 20, 68, 127, 81));
}

TEST_F(DebugWindowGlTest, OnlyTheFormIsShownAndOnlyWhileItIsDrawn) {
  // As a child of the form, the watch is drawn only when the form is. It looks at the root, which
  // must stay visible during the debug window's own drawing.
  auto* Watch = NewGuiChild<VisibilityWatch>(*page->Form);
  Watch->Watched = menusRoot.get();
  page->RenderDebugWindow(0.016, 1);
  EXPECT_EQ(Watch->Draws, 1);
  EXPECT_FALSE(Watch->SawHidden);
  EXPECT_FALSE(page->Form->Visible);
  EXPECT_TRUE(menusRoot->Visible);
  // The menus' own drawing leaves the window out.
  menusRoot->Render(0.016, 2);
  EXPECT_EQ(Watch->Draws, 1);
}

// Without BuildPage there is no form and no list, so each of the three calls has to return before
// using them. The owner is null too, and the plain TEST sets up no GL context.
TEST(DebugWindow, WithoutBuildPageNothingHappens) {
  TMenuManager_DebugWindow Window(nullptr);
  Window.AddRow("FPS", "60", "");
  Window.ClearRows();
  Window.RenderDebugWindow(0.016, 1);
  EXPECT_EQ(Window.Form, nullptr);
}

}  // namespace
}  // namespace qorvex
