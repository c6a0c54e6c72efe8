// The menu pages' control factories on a live context with the menus' fonts and a fixture skin:
// every setting each factory makes, which controls carry the skin (and which do not), the form's
// frame, and what skinned and unskinned controls draw.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "core/language_texts.h"
#include "gui/gui_fixture.h"
#include "gui/gui_root_component.h"
#include "gui/menu_manager_base.h"
#include "gui/menu_page_fonts.h"
#include "gui/menu_skin_fixture.h"
#include "gui/menu_skin_parts.h"
#include "platform/gl_texture_support.h"
#include "platform/gl_window_font.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

using test::Rgba;

// Makes controls with the page's factories and checks their settings, their skin and what they
// draw. MenuPageGlTest supplies the context, skin pool, fonts and root. Each entry of
// kFactoryCases makes one control, checks its settings and returns the parts that must be skinned;
// FactoryTest then walks the control's subtree and requires the skin on those and on no others.
// FormTest checks the pieces of a form's frame, and the probe tests draw the root and compare
// single pixels with colours worked out from the skin.
constexpr int kSide = 128;

// A 128 x 128 context under the root's projection, the menu manager's fonts and blending, and a
// page whose shared objects are set as the menu manager sets them.
class MenuPageGlTest : public testing::Test {
 public:
  // Public: the factory cases reach the page and the fonts.
  void SetUp() override {
    // The expected colours of the probes are all worked out over this black, and several pieces
    // are drawn at half alpha.
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // One unit per pixel, so a control's coordinates can be used directly as the probe points of
    // At.
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(kSide, kSide);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    test::OpenFixtureSkinPool(pool);
    pool.ReloadTextures();
    fonts.Share(page, pool, *root);
  }
  void TearDown() override {
    // The root goes first and the flush follows, while the context, the pool and the fonts,
    // destroyed only after TearDown, still exist.
    root.reset();
    FlushFreedGuiObjects();
  }
  void Draw() { root->Render(0.016, 1); }
  // The colour at (X, Y) from the top; the frame's alpha, which blending also writes, is left out.
  static Rgba At(int X, int Y) {
    // GL counts rows from the bottom, the controls from the top: Y = 12 reads row 127 - 12 = 115.
    Rgba Pixel = test::ReadFramePixel(X, kSide - 1 - Y);
    Pixel.a = 255;
    return Pixel;
  }
  // Part or rectangle colour Index scaled by Factor, opaque.
  static Rgba Scaled(int Index, float Factor) {
    const test::SkinColour C = test::FixtureSkinColour(Index);
    // Rounds to the nearest value. A texture tinted by 0.5 and one blended at half alpha over
    // black come to the same number, so one helper serves labels and frame pieces.
    const auto Scale = [Factor](uint8_t V) { return static_cast<uint8_t>(V * Factor + 0.5f); };
    return {Scale(C.r), Scale(C.g), Scale(C.b), 255};
  }

  test::GlTestContext context{kSide, kSide};
  test::GuiScriptScope scope;
  test::MenuPageFonts fonts;
  TLevel_TexturePoolEntry pool;
  TMenuManager_Base page{nullptr};
  // Declared last, after the fonts and the pool that its controls point to.
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
};

// A skinned control and the rectangle it shows.
struct SkinnedControl {
  // Not owned: the control belongs to its parent in the root's tree and is valid until TearDown.
  const TDGL_Framework_GUIObject* Control;
  TGuiTexCoords Rect;
};

struct FactoryCase {
  const char* Name;
  // Makes the control under Parent with LangRef, checks its own settings, and lists the controls
  // that must carry the skin.
  std::function<std::vector<SkinnedControl>(MenuPageGlTest& Test, TDGL_Framework_GUIObject& Parent,
                                            const std::string* LangRef)>
      Make;
};

void ExpectPlace(const TDGL_Framework_GUIObject& Control, float Left, float Top, float Width, float Height) {
  EXPECT_EQ(Control.Left, Left);
  EXPECT_EQ(Control.Top, Top);
  EXPECT_EQ(Control.Width, Width);
  EXPECT_EQ(Control.Height, Height);
}

// Found by GoogleTest through the argument's namespace; a failing case is then printed by name and
// not as the raw bytes of the struct.
void PrintTo(const FactoryCase& Case, std::ostream* Out) { *Out << Case.Name; }

constexpr TVec4f kTransparent{0, 0, 0, 0};

const FactoryCase kFactoryCases[] = {
    {"Button",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string* LangRef) {
       TDGL_Framework_Button* B = T.page.CreateButton("Go", Parent, 5, 6, 70, 20, LangRef);
       ExpectPlace(*B, 5, 6, 70, 20);
       EXPECT_EQ(B->NormalColor, TMenuManager_Base::kFactoryButtonRestColor);
       EXPECT_EQ(B->FadeFrom, B->NormalColor);
       // With both ends of the fade at the rest colour, a new button shows no fade before the
       // mouse first enters it.
       EXPECT_EQ(B->FadeTo, B->NormalColor);
       EXPECT_EQ(B->TextTop, 13);
       EXPECT_EQ(B->Font, T.fonts.text.get());
       EXPECT_EQ(B->Caption, "Go");
       // The width comes from measuring the caption, so the factory must have set the font by
       // then.
       EXPECT_GT(B->CaptionWidth, 0);
       EXPECT_EQ(B->LanguageText, LangRef);
       EXPECT_TRUE(static_cast<bool>(B->OnMouseEnter));
       return std::vector<SkinnedControl>{{B, kSkinParts[kSkinPartFace]}};
     }},
    {"Edit",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string* LangRef) {
       TDGL_Framework_Edit* E = T.page.CreateEdit("text", Parent, 1, 2, 80, 20, LangRef);
       ExpectPlace(*E, 1, 2, 80, 20);
       EXPECT_EQ(E->Font, T.fonts.edit.get());
       EXPECT_EQ(E->TextTop, 13);
       EXPECT_TRUE(E->ClickPlacesCaret);
       EXPECT_EQ(E->Caption, "text");
       // Placed before the text: a short text does not scroll.
       EXPECT_EQ(E->FirstChar, 0);
       EXPECT_EQ(E->LanguageText, LangRef);
       return std::vector<SkinnedControl>{{E, kSkinParts[kSkinPartFace]}};
     }},
    {"SkinnedLabel",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string* LangRef) {
       TDGL_Framework_Label* L = T.page.CreateLabel("Name", Parent, 3, 4, 60, 15, LangRef, true);
       ExpectPlace(*L, 3, 4, 60, 15);
       EXPECT_EQ(L->Font, T.fonts.text.get());
       EXPECT_EQ(L->TextAlign, 0);
       EXPECT_EQ(L->TextTop, 13);
       EXPECT_EQ(L->Color, (TVec4f{0.5f, 0.5f, 0.5f, 1}));
       EXPECT_EQ(L->TextColor, (TVec4f{0.7f, 0.7f, 0.7f, 1}));
       EXPECT_EQ(L->Caption, "Name");
       EXPECT_EQ(L->LanguageText, LangRef);
       return std::vector<SkinnedControl>{{L, kSkinParts[kSkinPartFace]}};
     }},
    {"PlainLabel",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string* LangRef) {
       TDGL_Framework_Label* L = T.page.CreateLabel("Name", Parent, 3, 4, 60, 15, LangRef, false);
       EXPECT_EQ(L->Font, T.fonts.text.get());
       EXPECT_EQ(L->TextTop, 13);
       EXPECT_EQ(L->Color, kTransparent);
       EXPECT_EQ(L->TextColor, (TVec4f{1, 0.5f, 0.5f, 1}));
       EXPECT_EQ(L->LanguageText, LangRef);
       // An empty list is a check too: FactoryTest then requires that the label has neither
       // texture name nor texture list. The false passed to CreateLabel also switches the
       // background to transparent and changes the text colour.
       return std::vector<SkinnedControl>{};
     }},
    {"CheckBox",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string* LangRef) {
       TDGL_Framework_CheckBox* C = T.page.CreateCheckBox("Fog", Parent, 7, 8, 90, 20, LangRef);
       ExpectPlace(*C, 7, 8, 90, 20);
       EXPECT_EQ(C->Font, T.fonts.text.get());
       EXPECT_EQ(C->TextAlign, 0);
       EXPECT_EQ(C->TextTop, 13);
       EXPECT_EQ(C->Color, kTransparent);
       EXPECT_EQ(C->UncheckedRect, kCheckBoxUncheckedRect);
       EXPECT_EQ(C->CheckedRect, kSkinParts[kSkinPartChecked]);
       EXPECT_FALSE(C->Checked);
       EXPECT_EQ(C->Caption, "Fog");
       EXPECT_EQ(C->LanguageText, LangRef);
       // The box shows its unchecked image at once, not part 13.
       EXPECT_NE(kCheckBoxUncheckedRect, kSkinParts[kSkinPartCheckBox]);
       // The skin sits on the inner box button. The check box itself is not listed, so it must
       // stay bare, in line with its transparent colour.
       return std::vector<SkinnedControl>{{C->BoxButton, kCheckBoxUncheckedRect}};
     }},
    {"ListView",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string*) {
       TDGL_Framework_ListView* V = T.page.CreateListView(Parent, 2, 3, 100, 80);
       ExpectPlace(*V, 2, 3, 100, 80);
       EXPECT_EQ(V->HeaderFont, T.fonts.caption.get());
       EXPECT_EQ(V->ItemFont, T.fonts.edit.get());
       EXPECT_EQ(V->ColumnFontColor, (TVec4f{0.8f, 0.8f, 0.8f, 1}));
       EXPECT_EQ(V->ColumnColor, (TVec4f{0.5f, 0.5f, 0.5f, 1}));
       EXPECT_EQ(V->ItemFontColor, (TVec4f{0.6f, 0.6f, 1, 1}));
       EXPECT_EQ(V->Color, (TVec4f{0.5f, 0.5f, 0.5f, 1}));
       EXPECT_EQ(V->ScrollBar->Color, (TVec4f{0.1f, 0.1f, 0.1f, 1}));
       // The thumb of an upright bar is turned while its arrows are not: they have up and down
       // parts of their own.
       EXPECT_TRUE(V->ScrollBar->Thumb->Rotated);
       EXPECT_FALSE(V->ScrollBar->UpButton->Rotated);
       return std::vector<SkinnedControl>{{V, kSkinParts[kSkinPartFace]},
                                          {V->CellQuad.get(), kSkinParts[kSkinPartFace]},
                                          {V->ScrollBar->Thumb, kSkinParts[kSkinPartFace]},
                                          {V->ScrollBar->UpButton, kSkinParts[kSkinPartArrowUp]},
                                          {V->ScrollBar->DownButton, kSkinParts[kSkinPartArrowDown]}};
     }},
    {"Textbox",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string* LangRef) {
       // The text holds all three kinds of line break: a pair, a lone carriage return and a lone
       // line feed.
       TDGL_Framework_Textbox* X =
           T.page.CreateTextbox("one\r\ntwo\rthree\nfour", Parent, 4, 5, 110, 90, LangRef);
       ExpectPlace(*X, 4, 5, 110, 90);
       EXPECT_FALSE(X->AutoHideScrollBar);
       EXPECT_EQ(X->Box->Font, T.fonts.text.get());
       EXPECT_EQ(X->Box->Color, (TVec4f{0.3f, 0.3f, 0.3f, 0.8f}));
       EXPECT_TRUE(X->Box->FadeEdges);
       EXPECT_EQ(X->Box->TextAlign, 0);
       EXPECT_TRUE(X->Box->WordWrap);
       // Each line break starts a line (word wrap ends each with a blank).
       EXPECT_EQ(X->Box->Lines.Texts(), (std::vector<std::string>{"one ", "two ", "three ", "four "}));
       EXPECT_EQ(X->ScrollBar->Color, (TVec4f{0.2f, 0.2f, 0.2f, 0.2f}));
       EXPECT_TRUE(X->ScrollBar->Thumb->Rotated);
       // Arranged: the box fills the text box left of the bar, the bar at the right edge.
       EXPECT_EQ(X->ScrollBar->Left + X->ScrollBar->Width, 110);
       EXPECT_EQ(X->ScrollBar->Height, 90);
       EXPECT_EQ(X->LanguageText, LangRef);
       return std::vector<SkinnedControl>{{X->Box, kSkinParts[kSkinPartFace]},
                                          {X->ScrollBar->Thumb, kSkinParts[kSkinPartFace]},
                                          {X->ScrollBar->UpButton, kSkinParts[kSkinPartArrowUp]},
                                          {X->ScrollBar->DownButton, kSkinParts[kSkinPartArrowDown]}};
     }},
    {"ProgressBar",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string* LangRef) {
       TDGL_Framework_ProgressBar* P = T.page.CreateProgressBar(Parent, LangRef, 6, 7, 100, 20, 25, 50);
       ExpectPlace(*P, 6, 7, 100, 20);
       EXPECT_EQ(P->Progress, 25);
       EXPECT_EQ(P->ProgressMax, 50);
       EXPECT_EQ(P->Digits, 1);
       EXPECT_TRUE(P->AutoText);
       EXPECT_EQ(P->Font, T.fonts.text.get());
       EXPECT_EQ(P->TextAlign, 2);
       EXPECT_EQ(P->TextTop, 13);
       EXPECT_EQ(P->BackColor, (TVec4f{0.4f, 0.4f, 0.4f, 1}));
       EXPECT_EQ(P->LanguageText, LangRef);
       return std::vector<SkinnedControl>{{P, kSkinParts[kSkinPartFace]}};
     }},
    {"HorizontalScrollBar",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string* LangRef) {
       TDGL_Framework_ScrollBar* S = T.page.CreateScrollBar("50", Parent, 1, 2, 120, 16, false, LangRef);
       ExpectPlace(*S, 1, 2, 120, 16);
       EXPECT_EQ(S->Max, 100);
       EXPECT_EQ(S->Position, 0);
       EXPECT_EQ(S->Step, 2);
       EXPECT_FALSE(S->Vertical);
       EXPECT_EQ(S->Color, (TVec4f{0.2f, 0.2f, 0.2f, 0.2f}));
       EXPECT_EQ(S->Thumb->Font, T.fonts.text.get());
       EXPECT_EQ(S->Thumb->Caption, "50");
       // The thumb's 40 units run along the bar, which is its width here and its height in the
       // vertical case.
       EXPECT_EQ(S->Thumb->Width, 40);
       EXPECT_FALSE(S->Thumb->Rotated);
       EXPECT_EQ(S->LanguageText, LangRef);
       return std::vector<SkinnedControl>{{S->Thumb, kSkinParts[kSkinPartFace]},
                                          {S->UpButton, kSkinParts[kSkinPartArrowLeft]},
                                          {S->DownButton, kSkinParts[kSkinPartArrowRight]}};
     }},
    {"VerticalScrollBar",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string* LangRef) {
       TDGL_Framework_ScrollBar* S = T.page.CreateScrollBar("", Parent, 1, 2, 18, 100, true, LangRef);
       ExpectPlace(*S, 1, 2, 18, 100);
       EXPECT_TRUE(S->Vertical);
       EXPECT_EQ(S->Thumb->Height, 40);
       // Across the bar the thumb is 2 units narrower than the bar itself.
       EXPECT_EQ(S->Thumb->Width, 18 - 2);
       EXPECT_TRUE(S->Thumb->Rotated);
       EXPECT_EQ(S->Color, (TVec4f{0.2f, 0.2f, 0.2f, 0.2f}));
       return std::vector<SkinnedControl>{{S->Thumb, kSkinParts[kSkinPartFace]},
                                          {S->UpButton, kSkinParts[kSkinPartArrowUp]},
                                          {S->DownButton, kSkinParts[kSkinPartArrowDown]}};
     }},
    {"ImageBox",
     [](MenuPageGlTest& T, TDGL_Framework_GUIObject& Parent, const std::string*) {
       // The 1 right after Parent is the mode, checked below; the place starts with the 9. The
       // arguments are all plain numbers, so swapping them would still compile.
       TDGL_Framework_ImageBox* I = T.page.CreateImageBox(Parent, 1, 9, 8, 64, 32);
       ExpectPlace(*I, 9, 8, 64, 32);
       EXPECT_EQ(I->Color, (TVec4f{0, 0, 0, 0.8f}));
       EXPECT_EQ(I->Mode, 1);
       return std::vector<SkinnedControl>{};
     }},
};

// Every control of the subtree, list views' cell quads included.
void CollectControls(const TDGL_Framework_GUIObject& Control, std::vector<const TDGL_Framework_GUIObject*>& All) {
  All.push_back(&Control);
  // A list view keeps its cell quad outside Children, so the recursion alone would miss it and its
  // skin would go unchecked.
  if (const auto* List = dynamic_cast<const TDGL_Framework_ListView*>(&Control)) All.push_back(List->CellQuad.get());
  for (int Index = 0; Index < Control.Children.Count(); ++Index) CollectControls(*Control.Children.GetItem(Index), All);
}

class FactoryTest : public MenuPageGlTest, public testing::WithParamInterface<FactoryCase> {};

TEST_P(FactoryTest, SetsItsSettingsAndSkinsExactlyTheListedControls) {
  // A parent without texture list, as forms are.
  TDGL_Framework_GUIObject* Parent = NewGuiChild<TDGL_Framework_GUIObject>(*root);
  // A texture list found on a control must then have been set by the factory and can't have come
  // from the parent.
  ASSERT_EQ(Parent->TextureEngine, nullptr);
  const std::vector<SkinnedControl> Skinned = GetParam().Make(*this, *Parent, &Qor_Text_Menu_Options);
  // The factory adds exactly one child, and that child is the root of the subtree checked below;
  // helper parts have to hang under it.
  ASSERT_EQ(Parent->Children.Count(), 1);
  std::vector<const TDGL_Framework_GUIObject*> All;
  CollectControls(*Parent->Children.GetItem(0), All);
  for (size_t Index = 0; Index < All.size(); ++Index) {
    const TDGL_Framework_GUIObject* Control = All[Index];
    const auto Listed = std::find_if(Skinned.begin(), Skinned.end(),
                                     [Control](const SkinnedControl& S) { return S.Control == Control; });
    SCOPED_TRACE(Index);
    if (Listed == Skinned.end()) {
      EXPECT_EQ(Control->TextureEngine, nullptr);
      EXPECT_EQ(Control->TextureName, "");
    } else {
      // Compared by address: the controls must point to the pool's own list.
      EXPECT_EQ(Control->TextureEngine, &pool.Textures);
      EXPECT_EQ(Control->TextureName, "skin1");
      EXPECT_EQ(Control->TexCoords, Listed->Rect);
    }
  }
  // The check in the other direction. A listed control that is not in the subtree would never have
  // been compared above, and the test would pass without looking at it.
  for (const SkinnedControl& S : Skinned) {
    EXPECT_NE(std::find(All.begin(), All.end(), S.Control), All.end());
  }
  Draw();  // every factory-made control draws
}

// GoogleTest builds the test names from these strings and accepts letters, digits and underscores,
// so each Name in the table must be unique and hold no spaces.
INSTANTIATE_TEST_SUITE_P(Factories, FactoryTest, testing::ValuesIn(kFactoryCases),
                         [](const testing::TestParamInfo<FactoryCase>& Info) { return Info.param.Name; });

TEST_F(MenuPageGlTest, WithoutSkinPoolTheSkinnedControlsGetNoTextureList) {
  // Without a pool the factory must not reach through the pointer. The texture name is still set;
  // just the list stays null.
  page.SkinPool = nullptr;
  TDGL_Framework_Button* Button = page.CreateButton("Go", *root, 0, 0, 50, 20, nullptr);
  EXPECT_EQ(Button->TextureName, "skin1");
  EXPECT_EQ(Button->TextureEngine, nullptr);
}

// Form sizes for the frame check.
struct FormSize {
  float Width, Height;
};

void PrintTo(const FormSize& Size, std::ostream* Out) { *Out << Size.Width << " x " << Size.Height; }

class FormTest : public MenuPageGlTest, public testing::WithParamInterface<FormSize> {};

TEST_P(FormTest, FrameAndCaptionLieInTheirOrder) {
  const float W = GetParam().Width, H = GetParam().Height;
  TDGL_Framework_Form* Form = page.CreateForm("Options", &Qor_Text_Menu_Options, W, H);
  ASSERT_NE(Form, nullptr);
  EXPECT_EQ(Form->Parent(), root.get());
  ExpectPlace(*Form, 150, 100, W, H);
  EXPECT_EQ(Form->Color, (TVec4f{0, 0, 0, 0.8f}));
  EXPECT_TRUE(Form->Clip);
  EXPECT_EQ(Form->TextureEngine, nullptr);
  // Twelve frame pieces and then the caption. The caption is later looked up by its index, so a
  // piece added before it would shift it.
  ASSERT_EQ(Form->Children.Count(), 13);
  struct Piece {
    int Part;
    float Left, Top, Width, Height;
  };
  // Each corner is an upright and a flat piece that together reach 24 units along both sides
  // without overlapping; the last four entries are the edges, which fill the gaps. For a form 400
  // wide the top edge runs from 24 to 376, so it is 400 - 48 = 352 wide. The rows stand in the
  // order in which the form holds its children, not by part number.
  const Piece Expected[] = {
      {4, 0, 0, 8, 24},          {5, 8, 0, 16, 8},          {6, W - 8, 8, 8, 16},      {7, W - 24, 0, 24, 8},
      {8, 0, H - 24, 8, 24},     {9, 8, H - 8, 16, 8},      {10, W - 8, H - 24, 8, 16}, {11, W - 24, H - 8, 24, 8},
      {0, 24, 0, W - 48, 8},     {3, 24, H - 8, W - 48, 8}, {1, 0, 24, 8, H - 48},     {2, W - 8, 24, 8, H - 48},
  };
  for (int Index = 0; Index < 12; ++Index) {
    SCOPED_TRACE(Index);
    const TDGL_Framework_GUIObject& Frame = *Form->Children.GetItem(Index);
    ExpectPlace(Frame, Expected[Index].Left, Expected[Index].Top, Expected[Index].Width, Expected[Index].Height);
    EXPECT_EQ(Frame.TexCoords, kSkinParts[Expected[Index].Part]);
    EXPECT_EQ(Frame.TextureName, "skin1");
    EXPECT_EQ(Frame.TextureEngine, &pool.Textures);
    EXPECT_EQ(Frame.Color, (TVec4f{1, 1, 1, 0.5f}));
  }
  auto* Caption = dynamic_cast<TDGL_Framework_Label*>(Form->Children.GetItem(TMenuManager_Base::kFormCaptionIndex));
  // Stops the test if the child at that index is missing or is no label, before the pointer is
  // used.
  ASSERT_NE(Caption, nullptr);
  ExpectPlace(*Caption, 10, 10, W - 20, 15);
  EXPECT_EQ(Caption->TexCoords, kSkinParts[kSkinPartFace]);
  EXPECT_EQ(Caption->TextureEngine, &pool.Textures);
  EXPECT_EQ(Caption->TextTop, 10);
  EXPECT_EQ(Caption->TextAlign, 2);
  EXPECT_EQ(Caption->Font, fonts.caption.get());
  EXPECT_EQ(Caption->Name, "Form Caption");
  EXPECT_EQ(Caption->Caption, "Options");
  EXPECT_EQ(Caption->LanguageText, &Qor_Text_Menu_Options);
}

INSTANTIATE_TEST_SUITE_P(Sizes, FormTest, testing::Values(FormSize{400, 145}, FormSize{205, 200}),
                         [](const testing::TestParamInfo<FormSize>& Info) {
                           // Cast to whole numbers because std::to_string of a float writes a
                           // decimal point, which a test name must not contain.
                           return std::to_string(static_cast<int>(Info.param.Width)) + "x" +
                                  std::to_string(static_cast<int>(Info.param.Height));
                         });

TEST_F(MenuPageGlTest, RightEdgeOfA400By145FormLiesAt392And24) {
  TDGL_Framework_Form* Form = page.CreateForm("", nullptr, 400, 145);
  // Plain numbers, so a slip in the W and H formulas of FormTest would not carry over: 400 - 8 =
  // 392 and 145 - 48 = 97.
  ExpectPlace(*Form->Children.GetItem(11), 392, 24, 8, 97);
}

// Pixel probes: what skinned and unskinned controls show, with the fixture skin and without.
class SkinProbeTest : public MenuPageGlTest {
 protected:
  // Pointers into the root's tree, valid until TearDown resets it.
  struct Controls {
    TDGL_Framework_Label* Skinned;
    TDGL_Framework_Label* Plain;
    TDGL_Framework_CheckBox* CheckBox;
    TDGL_Framework_Form* Form;
  };
  // A form moved to the top-left corner with a skinned and a plain label and a check box.
  Controls Build() {
    Controls Made{};
    Made.Form = page.CreateForm("", nullptr, 40, 48);
    Made.Form->Left = 0;
    Made.Form->Top = 0;
    // The labels and the check box are children of the root and start at x = 50, clear of the
    // form's 40 units, so each probe reads one control over the black frame.
    Made.Skinned = page.CreateLabel("", *root, 50, 10, 40, 20, nullptr, true);
    Made.Plain = page.CreateLabel("Wide", *root, 50, 40, 60, 20, nullptr, false);
    Made.CheckBox = page.CreateCheckBox("", *root, 50, 70, 60, 24, nullptr);
    return Made;
  }
};

TEST_F(SkinProbeTest, SkinnedControlsShowTheirPartsAndPlainLabelsOnlyText) {
  const Controls Made = Build();
  Draw();
  // The middle of the skinned label, which spans 50 to 90 and 10 to 30. Its grey of 0.5 halves the
  // part's colour.
  EXPECT_TRUE(test::NearRgba(At(70, 20), Scaled(kSkinPartFace, 0.5f), 3)) << At(70, 20);
  // The top-left upright piece: part 4 at half alpha over the form's black.
  EXPECT_TRUE(test::NearRgba(At(4, 12), Scaled(4, 0.5f), 3)) << At(4, 12);
  // The box (24 x 24 at the check box's left) shows the unchecked rectangle.
  EXPECT_TRUE(test::NearRgba(At(62, 82), Scaled(test::kUncheckedRectColour, 1), 3)) << At(62, 82);
  // The plain label: black except its text, in the label's text colour.
  int TextPixels = 0;
  for (int Y = 40; Y < 60; ++Y) {
    for (int X = 50; X < 110; ++X) {
      const Rgba Pixel = At(X, Y);
      if (Pixel == Rgba{0, 0, 0, 255}) continue;
      ++TextPixels;
      // Each pixel that is not black must have the full text colour, so a background or a softened
      // glyph edge would fail. The label's 1, 0.5, 0.5 gives 255, 128, 128.
      EXPECT_TRUE(test::NearRgba(Pixel, Rgba{255, 128, 128, 255}, 3)) << Pixel << " at " << X << ", " << Y;
    }
  }
  // Without this count a label that drew nothing at all would pass the loop.
  EXPECT_GT(TextPixels, 0);

  // A click on the box checks it: the checked image.
  root->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, 62, 82);
  root->DispatchMouseUp(TMouseButton::mbLeft, TShiftState(), 62, 82);
  EXPECT_TRUE(Made.CheckBox->Checked);
  // The frame still holds the first picture, and blending would mix the translucent pieces with
  // it.
  glClear(GL_COLOR_BUFFER_BIT);
  Draw();
  EXPECT_TRUE(test::NearRgba(At(62, 82), Scaled(kSkinPartChecked, 1), 3)) << At(62, 82);
}

TEST_F(SkinProbeTest, WithAnEmptyPoolControlsDrawInTheirPlainColours) {
  // Comes before Build, so the controls are made while the pool is already empty; the page still
  // has its pool, unlike in the test that sets SkinPool to null.
  pool.Close(false, true);
  const Controls Made = Build();
  Draw();
  // Without pictures just the controls' colours are left: the label's grey of 0.5 gives 128, and
  // so does the frame piece, white at half alpha over black. The box is plain white.
  EXPECT_TRUE(test::NearRgba(At(70, 20), Rgba{128, 128, 128, 255}, 2)) << At(70, 20);
  EXPECT_TRUE(test::NearRgba(At(4, 12), Rgba{128, 128, 128, 255}, 2)) << At(4, 12);
  EXPECT_TRUE(test::NearRgba(At(62, 82), Rgba{255, 255, 255, 255}, 2)) << At(62, 82);
  (void)Made;
}

TEST_F(MenuPageGlTest, AFormWithTheShippedSkinShowsTheSkinsFrame) {
  // Opened on the same pool object, so the page and its controls use the new skin with no further
  // set-up. The path is printed when the file can't be opened.
  ASSERT_TRUE(pool.OpenFile(test::ShippedSkinPath())) << test::ShippedSkinPath();
  pool.ReloadTextures();
  Picture Skin;
  pool.LoadPicture(Skin, "skin1");
  // Makes sure of four bytes per texel, on which the index into the pixels below depends.
  ASSERT_EQ(Skin.format, PixelFormat::Rgba8);
  TDGL_Framework_Form* Form = page.CreateForm("", nullptr, 60, 60);
  Form->Left = 0;
  Form->Top = 0;
  Draw();
  // The top-left upright piece maps its 8 x 24 texels one to one: texel (4, 12) at half the
  // piece's alpha over the form's black.
  const uint8_t* Texel = &Skin.pixels[static_cast<size_t>((12 * Skin.width + 4) * 4)];
  // The texel's own alpha times the piece's 0.5. A fully opaque texel gives 0.5, so a channel of
  // 200 shows as 100.
  const float Share = Texel[3] / 255.0f * 0.5f;
  const auto Expected = [Share](uint8_t Channel) { return static_cast<uint8_t>(Channel * Share + 0.5f); };
  const Rgba Shown = At(4, 12);
  // A transparent texel would make the expected colour black, and a frame that was never drawn
  // would match it; this check rules that out.
  EXPECT_NE(Shown, (Rgba{0, 0, 0, 255}));
  EXPECT_TRUE(test::NearRgba(Shown, Rgba{Expected(Texel[0]), Expected(Texel[1]), Expected(Texel[2]), 255}, 3))
      << Shown;
}

}  // namespace
}  // namespace qorvex
