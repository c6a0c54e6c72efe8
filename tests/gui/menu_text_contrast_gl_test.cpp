// Text on the menus stays readable over whatever lies behind: every factory-made control that
// shows text, in each of its states, drawn with each skin of the shipped package over white and
// over black. Each pixel the text covers is compared with the same pixel drawn without the text
// (the fonts' lists freed); the lowest contrast ratio must be at least 4.5:1. A disabled button's
// grey text is left out: inactive controls need not stand out.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "core/texture_pool_entry.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/edit_field.h"
#include "gui/form.h"
#include "gui/gui_fixture.h"
#include "gui/gui_root_component.h"
#include "gui/list_view.h"
#include "gui/menu_manager_base.h"
#include "gui/menu_page_fonts.h"
#include "gui/menu_skin_fixture.h"
#include "gui/menu_skin_parts.h"
#include "gui/progress_bar.h"
#include "gui/scroll_bar.h"
#include "gui/text_box.h"
#include "gui/text_contrast.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

using test::Rgba;

constexpr int kWidth = 200, kHeight = 64;
// A control as a page makes it, in one state, at the top left of Parent.
struct ContrastCase {
  const char* Name;
  std::function<void(TMenuManager_Base& Page, TDGL_Framework_GUIObject& Parent)> Make;
};
void PrintTo(const ContrastCase& Case, std::ostream* Out) { *Out << Case.Name; }

void ButtonIn(TMenuManager_Base& Page, TDGL_Framework_GUIObject& Parent, TVec4f TDGL_Framework_Button::*State) {
  TDGL_Framework_Button* Button = Page.CreateButton("Return to game", Parent, 10, 10, 150, 20, nullptr);
  Button->FadeFrom = Button->FadeTo = (*Button).*State;
}

// A form as the pages make it, holding the control: unskinned labels and check boxes show their
// text on the form's own ground.
TDGL_Framework_Form& FormFor(TMenuManager_Base& Page) {
  TDGL_Framework_Form* Form = Page.CreateForm("Options", nullptr, kWidth, kHeight);
  Form->Left = 0;
  Form->Top = 0;
  return *Form;
}

const ContrastCase kCases[] = {
    {"ButtonAtRest", [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) { ButtonIn(P, R, &TDGL_Framework_Button::NormalColor); }},
    {"ButtonHovered", [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) { ButtonIn(P, R, &TDGL_Framework_Button::HoverColor); }},
    {"ButtonPressed", [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) { ButtonIn(P, R, &TDGL_Framework_Button::DownColor); }},
    {"SkinnedLabel",
     [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) { P.CreateLabel("Level Author", R, 10, 10, 150, 20, nullptr, true); }},
    {"FormCaptionAndUnskinnedLabel",
     [](TMenuManager_Base& P, TDGL_Framework_GUIObject&) {
       P.CreateLabel("Ground force", FormFor(P), 10, 30, 150, 20, nullptr, false);
     }},
    {"CheckBoxes",
     [](TMenuManager_Base& P, TDGL_Framework_GUIObject&) {
       TDGL_Framework_Form& Form = FormFor(P);
       P.CreateCheckBox("Shaders", Form, 10, 28, 80, 20, nullptr);
       P.CreateCheckBox("Grass", Form, 100, 28, 80, 20, nullptr)->SetChecked(true);
     }},
    {"EditField", [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) { P.CreateEdit("Player", R, 10, 10, 150, 20, nullptr); }},
    {"FocusedEditField",
     [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) {
       P.CreateEdit("Player", R, 10, 10, 150, 20, nullptr)->SetFocused(true);
     }},
    {"ProgressBar",
     [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) { P.CreateProgressBar(R, nullptr, 10, 10, 150, 20, 50, 100); }},
    {"ListView",
     [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) {
       TDGL_Framework_ListView* List = P.CreateListView(R, 0, 0, kWidth, kHeight);
       P.AddListColumn(*List, "Gallery name", 150, nullptr, 0);
       P.AddListItem(*List, "Demo gallery", {}, {}, nullptr);
     }},
    {"TextBox",
     [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) {
       P.CreateTextbox("A map of three rooms", R, 0, 0, kWidth, kHeight, nullptr);
     }},
    {"ScrollBarThumb",
     [](TMenuManager_Base& P, TDGL_Framework_GUIObject& R) { P.CreateScrollBar("100", R, 10, 10, 180, 20, false, nullptr); }},
};

class MenuTextContrastGlTest : public testing::TestWithParam<ContrastCase> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(pool.OpenFile(test::ShippedSkinPath())) << test::ShippedSkinPath();
    pool.ReloadTextures();
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(kWidth, kHeight);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override { FlushFreedGuiObjects(); }

  // The frame, rows from the bottom, over a ground of Level (0 or 1).
  static std::vector<Rgba> Drawn(TDGL_Framework_GUIRootComponent& Root, float Level) {
    glClearColor(Level, Level, Level, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    Root.Render(0.016, 100);
    std::vector<Rgba> Frame(static_cast<size_t>(kWidth) * kHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, Frame.data());
    return Frame;
  }

  test::GlTestContext context{kWidth, kHeight};
  test::GuiScriptScope scope;
  TLevel_TexturePoolEntry pool;
};

TEST_P(MenuTextContrastGlTest, TextStandsOutFromItsGroundInEverySkinOverWhiteAndBlack) {
  for (const std::string_view Skin : kSkinTextureNames) {
    for (const float Ground : {1.0f, 0.0f}) {
      SCOPED_TRACE(testing::Message() << Skin << " over " << (Ground > 0 ? "white" : "black"));
      test::MenuPageFonts Fonts;
      TMenuManager_Base Page{nullptr};
      TGuiObjectPtr<TDGL_Framework_GUIRootComponent> Root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
      Fonts.Share(Page, pool, *Root);
      GetParam().Make(Page, *Root);
      const std::function<void(TDGL_Framework_GUIObject&)> UseSkin = [&](TDGL_Framework_GUIObject& Control) {
        if (!Control.TextureName.empty()) Control.TextureName = std::string(Skin);
        for (int Index = 0; Index < Control.Children.Count(); ++Index) UseSkin(*Control.Children.GetItem(Index));
      };
      UseSkin(*Root);

      const std::vector<Rgba> WithText = Drawn(*Root, Ground);
      for (TGLWindowFont* Font : {Fonts.caption.get(), Fonts.text.get(), Fonts.edit.get()}) Font->FreeLists();
      const std::vector<Rgba> Plain = Drawn(*Root, Ground);
      const test::TextContrast Found = test::MeasureTextContrast(WithText, Plain);
      EXPECT_GT(Found.TextPixels, 20);
      EXPECT_GE(Found.Lowest, test::kReadableContrast);
      Root.reset();
      FlushFreedGuiObjects();
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Controls, MenuTextContrastGlTest, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<ContrastCase>& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace qorvex
