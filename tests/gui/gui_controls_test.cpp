// Buttons, check boxes and edit fields driven through a root with synthetic events (no drawing).
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/edit_field.h"
#include "gui/form.h"
#include "gui/gui_fixture.h"
#include "gui/progress_bar.h"
#include "platform/clipboard.h"

namespace qorvex {
namespace {

// Most tests go through the root's Dispatch methods, so finding the control under the mouse and
// sending keys to the focused one are exercised together with the control itself.
class GuiControlsTest : public test::GuiTest {
 protected:
  template <class T>
  T* Make(float Left, float Top, float Width, float Height) {
    return test::PlaceControl<T>(*root, Left, Top, Width, Height);
  }
  // Press and release happen at the same point, which is what makes the pair a click on the
  // control there.
  void Click(float X, float Y, TMouseButton Button = TMouseButton::mbLeft) {
    root->DispatchMouseDown(Button, {}, X, Y);
    root->DispatchMouseUp(Button, {}, X, Y);
  }

  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
};

// Pointers to the class records are compared, so each class must return one and the same record
// every time. The form has no script class of its own and reports that of the base object.
TEST_F(GuiControlsTest, ScriptClassesDeriveAsTheToolkitDoes) {
  const THandleClass& Label = TDGL_Framework_Label::StaticScriptClass();
  EXPECT_STREQ(Label.Name, "TQor_GUI_Label");
  EXPECT_TRUE(Label.InheritsFrom(TDGL_Framework_GUIObject::StaticScriptClass()));
  for (const THandleClass* Class :
       {&TDGL_Framework_Button::StaticScriptClass(), &TDGL_Framework_CheckBox::StaticScriptClass(),
        &TDGL_Framework_ProgressBar::StaticScriptClass(), &TDGL_Framework_Edit::StaticScriptClass()}) {
    EXPECT_EQ(Class->Parent, &Label) << Class->Name;
  }
  EXPECT_STREQ(Make<TDGL_Framework_Form>(0, 0, 1, 1)->ScriptClass().Name, "TQor_GUI_Object");
  EXPECT_STREQ(Make<TDGL_Framework_Edit>(0, 0, 1, 1)->ScriptClass().Name, "TQor_GUI_Edit");
}

// ---- Button ----

TEST_F(GuiControlsTest, ButtonFadeTargets) {
  auto* Button = Make<TDGL_Framework_Button>(10, 10, 40, 20);
  // Checks the fade that the last event requested, then clears the request and resets the colour.
  // Without the reset, a step that requests nothing would pass on the flag left by the one before.
  const auto Expect = [&](const char* Step, const TVec4f& From, const TVec4f& To) {
    EXPECT_TRUE(Button->FadeRestart) << Step;
    EXPECT_EQ(Button->FadeFrom, From) << Step;
    EXPECT_EQ(Button->FadeTo, To) << Step;
    Button->FadeRestart = false;
    Button->Color = {0.1f, 0.2f, 0.3f, 0.4f};  // the colour the next fade starts from
  };
  // Must equal the colour that Expect puts back, since each later step compares FadeFrom with it.
  const TVec4f Current{0.1f, 0.2f, 0.3f, 0.4f};
  Button->Color = Current;
  Button->MouseEnter();
  Expect("enter", Current, Button->HoverColor);
  Button->MouseDown(TMouseButton::mbLeft, {}, 20, 20);
  Expect("down", Current, Button->DownColor);
  Button->MouseUp(TMouseButton::mbLeft, {}, 20, 20);
  Expect("up", Current, Button->HoverColor);
  Button->MouseLeave();
  Expect("leave", Current, Button->NormalColor);
  // A button held down by DownState returns to the down colour, not the normal one, when the mouse
  // leaves.
  Button->DownState = true;
  Button->MouseLeave();
  Expect("leave with DownState", Current, Button->DownColor);
}

TEST_F(GuiControlsTest, AButtonWithButtonEnabledOffFadesOnHoverButNeverClicks) {
  auto* Button = Make<TDGL_Framework_Button>(10, 10, 40, 20);
  int Clicks = 0;
  Button->OnClick = [&](TObject*) { ++Clicks; };
  Button->EventMouseMove = "B.Move";
  Button->EventKeyDown = "B.KeyDown";
  Button->EventKeyPress = "B.KeyPress";
  Button->EventKeyUp = "B.KeyUp";
  Button->EventMouseDown = "B.Down";
  Button->ButtonEnabled = false;

  root->DispatchMouseMove({}, 20, 20);
  EXPECT_TRUE(Button->FadeRestart) << "hover fades";
  EXPECT_EQ(Button->FadeTo, Button->HoverColor);
  // The press reaches a button that is switched off: it must neither click, run a script nor
  // replace the hover fade as the current target.
  Click(20, 20);
  root->DispatchKeyDown('A', {});
  root->DispatchKeyPress('a');
  root->DispatchKeyUp('A', {});
  EXPECT_EQ(Clicks, 0);
  EXPECT_TRUE(target.Scripts().empty());
  EXPECT_EQ(Button->FadeTo, Button->HoverColor) << "a press starts no fade";

  Button->ButtonEnabled = true;
  root->DispatchMouseMove({}, 21, 20);
  Click(21, 20);
  root->DispatchKeyDown('A', {});
  root->DispatchKeyPress('a');
  root->DispatchKeyUp('A', {});
  EXPECT_EQ(Clicks, 1);
  // The disabled round added nothing, so the list holds the second round alone, in the order of
  // dispatch. The key scripts run because the click on the enabled button gave it the focus.
  EXPECT_EQ(target.Scripts(),
            (std::vector<std::string>{"B.Move", "B.Down", "B.KeyDown", "B.KeyPress", "B.KeyUp"}));
}

// ---- Check box ----

class CheckBoxTest : public GuiControlsTest {
 protected:
  void SetUp() override {
    Box = Make<TDGL_Framework_CheckBox>(10, 10, 100, 20);
    // A click on the inner box button must also arrive with the check box as sender, so that
    // handlers need not know of the inner button.
    Box->OnClick = [&](TObject* Sender) {
      EXPECT_EQ(Sender, Box);
      ++Clicks;
    };
    Box->EventClick = "Box.Click";
  }
  TDGL_Framework_CheckBox* Box = nullptr;
  int Clicks = 0;
};

TEST_F(CheckBoxTest, TheBoxButtonAndTheCaptionBothToggleAndClickOnce) {
  EXPECT_EQ(Box->BoxButton->Parent(), Box);
  // The control starts at x = 10, so 15 is five pixels inside its box and 80 lies far to the right
  // of it. Each click must count once, although the box button is a control of its own inside the
  // check box.
  Click(15, 15);  // the box button
  EXPECT_TRUE(Box->Checked);
  EXPECT_EQ(Clicks, 1);
  Click(80, 15);  // the caption
  EXPECT_FALSE(Box->Checked);
  EXPECT_EQ(Clicks, 2);
  EXPECT_EQ(target.Scripts(), (std::vector<std::string>{"Box.Click", "Box.Click"}));
}

// Without toggling, the inner button is disabled and swallows its click, while the caption still
// raises OnClick and leaves Checked alone.
TEST_F(CheckBoxTest, WithoutAllowToggleTheBoxIsDeadAndTheCaptionOnlyClicks) {
  Box->SetAllowToggle(false);
  EXPECT_FALSE(Box->BoxButton->ButtonEnabled);
  Click(15, 15);
  EXPECT_EQ(Clicks, 0);
  Click(80, 15);
  EXPECT_EQ(Clicks, 1);
  EXPECT_FALSE(Box->Checked);
}

// The two rectangles differ, so the image shows which state was applied. Setting the state from
// code raises neither OnClick nor a script; only user clicks do.
TEST_F(CheckBoxTest, SetCheckedSetsTheBoxImageAndFiresNothing) {
  Box->CheckedRect = {0.5f, 0.5f, 1, 1};
  Box->UncheckedRect = {0, 0, 0.5f, 0.5f};
  Box->SetChecked(true);
  EXPECT_EQ(Box->BoxButton->TexCoords, Box->CheckedRect);
  Box->SetChecked(false);
  EXPECT_EQ(Box->BoxButton->TexCoords, Box->UncheckedRect);
  EXPECT_EQ(Clicks, 0);
  EXPECT_TRUE(target.calls.empty());
}

// A check box takes two levels, its own and that of its box button. Under a parent at kMaxGuiDepth
// - 2 it lies at the limit less one and its button exactly at the limit. A check box inside that
// one would need a button one level too deep, so creating it throws.
TEST_F(CheckBoxTest, ItsBoxCountsForTheDepthLimit) {
  TDGL_Framework_GUIObject* Parent = root.get();
  while (Parent->Level() < kMaxGuiDepth - 2) Parent = NewGuiChild<TDGL_Framework_GUIObject>(*Parent);
  TDGL_Framework_CheckBox* Deepest = NewGuiChild<TDGL_Framework_CheckBox>(*Parent);
  EXPECT_EQ(Deepest->BoxButton->Level(), kMaxGuiDepth);
  EXPECT_THROW(NewGuiChild<TDGL_Framework_CheckBox>(*Deepest), std::length_error)
      << "its box would lie deeper than the limit";
  // The failed creation must leave nothing behind: the only child is still the box button.
  EXPECT_EQ(Deepest->Children.Count(), 1);
}

// ---- Edit field ----

class EditTest : public GuiControlsTest {
 protected:
  void SetUp() override {
    Edit = Make<TDGL_Framework_Edit>(10, 10, 200, 20);
    Edit->OnChange = [&](TObject*) { ++Changes; };
  }
  // The clipboard source is shared by the whole program, so it is removed before another test can
  // read this one's text.
  void TearDown() override { SetClipboardSource(nullptr); }
  void Key(uint16_t Code, TShiftState Shift = {}) { root->DispatchKeyDown(Code, Shift); }
  // Characters arrive as key presses, while Key sends key-down events; editing keys and typed text
  // take these two separate paths.
  void Type(std::string_view Text) {
    for (char C : Text) root->DispatchKeyPress(C);
  }
  void Focus() { ASSERT_TRUE(root->SetFocusedControl(Edit)); }
  // The lambda is called after this method has returned, so it holds copies. With Has false it
  // still fills Out but reports that there is no text, and the field must go by the result.
  void Clipboard(std::string Text, bool Has = true) {
    SetClipboardSource([Text, Has](std::string& Out) {
      Out = Text;
      return Has;
    });
  }

  TDGL_Framework_Edit* Edit = nullptr;
  int Changes = 0;
};

TEST_F(EditTest, CreatedClippedAndAutoScrolling) {
  EXPECT_TRUE(Edit->Clip);
  EXPECT_TRUE(Edit->AutoScroll);
  EXPECT_EQ(Edit->CaretChar, '|');
}

TEST_F(EditTest, FocusPutsTheCaretAtTheEnd) {
  Edit->SetCaption("abc");
  Focus();
  // Caret positions run from 1, before the first character, to the length plus 1, behind the last;
  // for "abc" that is 4.
  EXPECT_EQ(Edit->CaretPos, 4);
}

struct KeyCase {
  std::string name;
  uint16_t key;
  int32_t caretBefore;
  std::string text;
  int32_t caret;
  int changes;
};

class EditKeyTest : public EditTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(EditKeyTest, KeyTableWithClamping) {
  const KeyCase& Case = GetParam();
  // Setting the caption from code does not count as a change, otherwise the cases that expect 0
  // changes would fail.
  Edit->SetCaption("abc");
  Focus();
  Edit->CaretPos = Case.caretBefore;
  Key(Case.key);
  EXPECT_EQ(Edit->Caption, Case.text);
  EXPECT_EQ(Edit->CaretPos, Case.caret);
  EXPECT_EQ(Changes, Case.changes);
}

// The caret stands before the character it names: backspace at 3 in "abc" removes the b and leaves
// "ac" with the caret at 2, while delete at 1 removes the a. Backspace at the start and delete at
// the end alter nothing but still raise OnChange once; the pure movement keys never do.
INSTANTIATE_TEST_SUITE_P(
    Keys, EditKeyTest,
    ::testing::Values(KeyCase{"BackspaceInside", VK_BACK, 3, "ac", 2, 1},
                      KeyCase{"BackspaceAtTheStart", VK_BACK, 1, "abc", 1, 1},
                      KeyCase{"Home", VK_HOME, 3, "abc", 1, 0}, KeyCase{"End", VK_END, 1, "abc", 4, 0},
                      KeyCase{"Left", VK_LEFT, 3, "abc", 2, 0}, KeyCase{"LeftAtTheStart", VK_LEFT, 1, "abc", 1, 0},
                      KeyCase{"Right", VK_RIGHT, 2, "abc", 3, 0}, KeyCase{"RightAtTheEnd", VK_RIGHT, 4, "abc", 4, 0},
                      KeyCase{"Delete", VK_DELETE, 1, "bc", 1, 1},
                      KeyCase{"DeleteAtTheEnd", VK_DELETE, 4, "abc", 4, 1},
                      KeyCase{"OtherKey", 'X', 2, "abc", 2, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& Info) { return Info.param.name; });

// The caret moves as if the edit had happened: from 4 to 3 on backspace and back to 4 on the typed
// x. OnChange is raised both times although the text stays the same.
TEST_F(EditTest, ReadOnlyBlocksTheEditButMovesTheCaretAndRaisesOnChange) {
  Edit->SetCaption("abc");
  Focus();
  Edit->ReadOnly = true;
  Key(VK_BACK);
  EXPECT_EQ(Edit->Caption, "abc");
  EXPECT_EQ(Edit->CaretPos, 3);
  Type("x");
  EXPECT_EQ(Edit->Caption, "abc");
  EXPECT_EQ(Edit->CaretPos, 4);
  EXPECT_EQ(Changes, 2);
}

TEST_F(EditTest, TypingInsertsAtTheCaret) {
  Focus();
  Type("ac");
  Key(VK_LEFT);
  // The caret stands at 2, between a and c. Three of the six characters are inserted, which moves
  // it to 5 and brings the changes to 2 + 3 = 5.
  Type(std::string("b \xE9\x01\x1F\t"));
  // The literal is split because c is a hexadecimal digit and would otherwise become part of the
  // \xE9 escape.
  EXPECT_EQ(Edit->Caption, "ab \xE9" "c") << "codes below 32 are ignored, space and 233 typed";
  EXPECT_EQ(Edit->CaretPos, 5);
  EXPECT_EQ(Changes, 5);
}

TEST_F(EditTest, AFullFieldIgnoresTyping) {
  Edit->MaxLength = 5;
  Focus();
  Type("abcde");
  ASSERT_EQ(Changes, 5);
  Type("f");
  EXPECT_EQ(Edit->Caption, "abcde");
  EXPECT_EQ(Changes, 5);

  // MaxLength 0 sets no limit on the number of characters. Without scrolling the field's width
  // limits the text instead: at a CaptionWidth of 200 - 10 = 190 it counts as full.
  Edit->MaxLength = 0;
  Edit->AutoScroll = false;
  Edit->CaptionWidth = Edit->Width - 10;  // as measured for a caption that fills the field
  Type("f");
  EXPECT_EQ(Edit->Caption, "abcde");
  EXPECT_EQ(Changes, 5);
}

struct ClickCase {
  std::string name;
  TMouseButton button;
  uint8_t align;
  float x;
  int32_t firstChar;
  int32_t caret;
};

class EditClickTest : public EditTest, public ::testing::WithParamInterface<ClickCase> {};

// The distance from the field's left edge is divided by 6 and rounded, and FirstChar is added for
// a scrolled field. 18 pixels give 3, or 7 with FirstChar 4, and 15 pixels give 2.5, which rounds
// to the even 2.
TEST_P(EditClickTest, ALeftClickPlacesTheCaretBySixPixels) {
  const ClickCase& Case = GetParam();
  Edit->SetCaption("abcdefghij");
  Edit->TextAlign = Case.align;
  Focus();
  // The caret starts behind the tenth character, so the cases that must not move it are recognised
  // by an unchanged 11.
  Edit->CaretPos = 11;
  Edit->FirstChar = Case.firstChar;
  root->DispatchMouseDown(Case.button, {}, Case.x, 15);
  EXPECT_EQ(Edit->CaretPos, Case.caret);
}

// The result is held between 1 and 11: 0 pixels give 0 and become 1, 190 pixels give about 32 and
// become 11. Another button, or a centred or right-aligned text, leaves the caret alone.
INSTANTIATE_TEST_SUITE_P(
    Clicks, EditClickTest,
    ::testing::Values(ClickCase{"Left", TMouseButton::mbLeft, 0, 10 + 18, 0, 3},
                      ClickCase{"TieToEven", TMouseButton::mbLeft, 0, 10 + 15, 0, 2},
                      ClickCase{"ScrolledByFirstChar", TMouseButton::mbLeft, 0, 10 + 18, 4, 7},
                      ClickCase{"ClampedToTheStart", TMouseButton::mbLeft, 0, 10, 0, 1},
                      ClickCase{"ClampedToTheEnd", TMouseButton::mbLeft, 0, 10 + 190, 0, 11},
                      ClickCase{"RightButton", TMouseButton::mbRight, 0, 10 + 18, 0, 11},
                      ClickCase{"Centred", TMouseButton::mbLeft, 2, 10 + 18, 0, 11},
                      ClickCase{"RightAligned", TMouseButton::mbLeft, 1, 10 + 18, 0, 11}),
    [](const ::testing::TestParamInfo<ClickCase>& Info) { return Info.param.name; });

// Only the pair CR LF is dropped; a single CR or LF stays in the text. Eight of the ten characters
// remain, so the caret moves from 2 to 10. Unlike typing, pasting raises no OnChange.
TEST_F(EditTest, PasteDropsCrLfPairsAndRaisesNoOnChange) {
  Edit->SetCaption("xy");
  Focus();
  Edit->CaretPos = 2;
  Clipboard("ab\r\ncd\re\nf");
  Key('V', ssCtrl);
  EXPECT_EQ(Edit->Caption, "xab" "cd\re\nf" "y");
  EXPECT_EQ(Edit->CaretPos, 10);
  EXPECT_EQ(Changes, 0);
}

// Two characters are present, so three of the six still fit. The caret ends at 5, before the last
// character, and not at 6 behind it.
TEST_F(EditTest, APastePastMaxLengthIsCut) {
  Edit->MaxLength = 5;
  Edit->SetCaption("xy");
  Focus();
  Clipboard("abcdef");
  Key('V', ssCtrl);
  EXPECT_EQ(Edit->Caption, "xyabc");
  EXPECT_EQ(Edit->CaretPos, 5);
}

TEST_F(EditTest, NoTextOrAnotherShiftStatePastesNothing) {
  Edit->SetCaption("xy");
  Focus();
  Clipboard("ab", false);
  Key('V', ssCtrl);
  EXPECT_EQ(Edit->Caption, "xy");
  Clipboard("ab");
  // Pasting asks for Ctrl alone: with Shift added, or without any modifier, the key does nothing.
  Key('V', ssCtrl | ssShift);
  Key('V', {});
  EXPECT_EQ(Edit->Caption, "xy");
  // After the pair is dropped nothing is left to insert, so neither text nor caret may change.
  Clipboard("\r\n");
  Key('V', ssCtrl);
  EXPECT_EQ(Edit->Caption, "xy");
  EXPECT_EQ(Edit->CaretPos, 3);
}

// InsertText moves a position outside the text to the nearer end: -5 puts the a in front and 100
// puts the d behind. DeleteChar counts from 1 and does not clamp, so 0 and 5 remove nothing from
// four characters.
TEST_F(EditTest, InsertAndDeleteOutsideTheText) {
  Edit->SetCaption("bc");
  Edit->InsertText(-5, "a");
  Edit->InsertText(100, "d");
  EXPECT_EQ(Edit->Caption, "abcd");
  Edit->DeleteChar(0);
  Edit->DeleteChar(5);
  EXPECT_EQ(Edit->Caption, "abcd");
}

// The script runs before the field's own key handling, which must notice that the field was freed
// and stop, or backspace would still remove the c.
TEST_F(EditTest, AnEditFreedByItsKeyScriptHandlesTheKeyNoFurther) {
  Edit->SetCaption("abc");
  Focus();
  Edit->EventKeyDown = "Edit.KeyDown";
  target.actions["Edit.KeyDown"] = [&] { FreeGuiChild(Edit); };
  Key(VK_BACK);
  // The field is read after FreeGuiChild, so the test needs freed controls to stay in memory until
  // a later flush.
  EXPECT_EQ(Edit->Caption, "abc");
  EXPECT_EQ(Changes, 0);
}

}  // namespace
}  // namespace qorvex
