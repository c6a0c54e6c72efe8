// Root dispatch: which control gets mouse buttons, moves, the wheel, keys and double clicks, with
// the focus and hover bookkeeping.
#include "gui/gui_root_component.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui/gui_fixture.h"

namespace qorvex {
namespace {

using test::CountedControl;
using test::Place;

// A root with a form holding two buttons side by side; every event of the buttons is recorded
// as "<name>.<event>" through its script.
class RootDispatchTest : public test::GuiTest {
 protected:
  // The form sits at 0, 0, so button places are also absolute: a spans 10 to 30 and b 50 to 70
  // across, both 10 to 30 down. Hence 15, 15 hits a, 55, 15 hits b, and 500, 500 misses
  // everything.
  void SetUp() override {
    form = Place(*root, 0, 0, 100, 100);
    a = Place(*form, 10, 10, 20, 20);
    b = Place(*form, 50, 10, 20, 20);
    for (auto [control, name] : {std::pair{form, "F"}, std::pair{a, "A"}, std::pair{b, "B"}}) Script(*control, name);
  }
  static void Script(TDGL_Framework_GUIObject& control, const std::string& name) {
    control.EventMouseEnter = name + ".Enter";
    control.EventMouseLeave = name + ".Leave";
    control.EventMouseMove = name + ".Move";
    control.EventMouseDown = name + ".Down";
    control.EventMouseUp = name + ".Up";
    control.EventClick = name + ".Click";
    control.EventDblClick = name + ".DblClick";
    control.EventKeyDown = name + ".KeyDown";
    control.EventKeyUp = name + ".KeyUp";
    control.EventKeyPress = name + ".KeyPress";
  }
  // Empties the record as it reads it, so each check sees only the events since the last one.
  std::vector<std::string> TakeScripts() {
    std::vector<std::string> scripts = target.Scripts();
    target.calls.clear();
    return scripts;
  }

  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  // Plain pointers into the root's tree; the root above keeps the controls alive.
  CountedControl* form = nullptr;
  CountedControl* a = nullptr;
  CountedControl* b = nullptr;
  using Scripts = std::vector<std::string>;
};

// With no move beforehand, the press itself enters a and focuses it. The release goes to whatever
// lies under the pointer, not to the pressed control: a is left, which clears its Pressed flag,
// and b is entered, released and clicked without ever having been pressed.
TEST_F(RootDispatchTest, PressOnOneReleaseOnAnotherClicksTheSecondAndFocusesIt) {
  EXPECT_TRUE(root->DispatchMouseDown(TMouseButton::mbLeft, {}, 15, 15));
  EXPECT_EQ(root->FocusedControl(), a);
  EXPECT_EQ(TakeScripts(), (Scripts{"A.Enter", "A.Down"}));
  EXPECT_TRUE(a->Pressed && a->Focused());
  EXPECT_TRUE(root->DispatchMouseUp(TMouseButton::mbLeft, {}, 55, 15));
  EXPECT_EQ(TakeScripts(), (Scripts{"A.Leave", "B.Enter", "B.Up", "B.Click"}));
  EXPECT_EQ(root->FocusedControl(), b);
  EXPECT_EQ(root->HoveredControl(), b);
  EXPECT_TRUE(b->Focused());
  EXPECT_FALSE(a->Focused() || a->Pressed || a->Hovered);
  EXPECT_EQ(a->focusCalls, (std::vector<std::string>{"FocusIn", "FocusOut"}));
}

TEST_F(RootDispatchTest, AHoveredControlIsNotEnteredAgainByAButton) {
  root->DispatchMouseMove({}, 15, 15);
  // Drops the Enter and Move of the first step, so a second Enter from the buttons would stand
  // out.
  TakeScripts();
  root->DispatchMouseDown(TMouseButton::mbRight, {}, 16, 16);
  root->DispatchMouseUp(TMouseButton::mbRight, {}, 16, 16);
  EXPECT_EQ(TakeScripts(), (Scripts{"A.Down", "A.Up"})) << "a right release does not click";
}

// The page comes later in the list and covers the whole form. While disabled it is skipped and the
// release reaches b; once enabled again, it takes the same release and the focus with it.
TEST_F(RootDispatchTest, ADisabledFormLetsTheClickThroughToTheControlBelow) {
  CountedControl* page = Place(*root, 0, 0, 100, 100);  // a page form over the first one
  Script(*page, "P");
  page->Enabled = false;
  EXPECT_TRUE(root->DispatchMouseUp(TMouseButton::mbLeft, {}, 55, 15));
  EXPECT_EQ(TakeScripts(), (Scripts{"B.Enter", "B.Up", "B.Click"}));
  page->Enabled = true;
  EXPECT_TRUE(root->DispatchMouseUp(TMouseButton::mbLeft, {}, 55, 15));
  EXPECT_EQ(root->FocusedControl(), page);
}

TEST_F(RootDispatchTest, NothingEnabledUnderThePointLeavesTheEventToTheNextRoot) {
  EXPECT_FALSE(root->DispatchMouseDown(TMouseButton::mbLeft, {}, 500, 500));
  // Disabling the form also shuts off its buttons, though they are still enabled themselves: the
  // search does not descend into a disabled control.
  form->Enabled = false;
  EXPECT_FALSE(root->DispatchMouseDown(TMouseButton::mbLeft, {}, 15, 15));
  EXPECT_FALSE(root->DispatchMouseUp(TMouseButton::mbLeft, {}, 15, 15));
  EXPECT_TRUE(TakeScripts().empty());
  EXPECT_EQ(root->FocusedControl(), nullptr);
}

TEST_F(RootDispatchTest, MovesReachADisabledRootButtonsKeysAndDoubleClicksDoNot) {
  // The focus is set before the root is disabled, so the silence of keys and double clicks comes
  // from the disabled root and not from a missing target.
  root->SetFocusedControl(a);
  root->Enabled = false;
  EXPECT_TRUE(root->DispatchMouseMove({}, 55, 15));
  EXPECT_EQ(TakeScripts(), (Scripts{"B.Enter", "B.Move"}));
  EXPECT_FALSE(root->DispatchMouseDown(TMouseButton::mbLeft, {}, 55, 15));
  EXPECT_FALSE(root->DispatchMouseUp(TMouseButton::mbLeft, {}, 55, 15));
  root->DispatchKeyDown(65, {});
  root->DispatchKeyUp(65, {});
  root->DispatchKeyPress('a');
  root->DispatchDblClick();
  EXPECT_TRUE(TakeScripts().empty());
  root->Visible = false;
  EXPECT_FALSE(root->DispatchMouseMove({}, 15, 15)) << "an invisible root takes nothing";
}

// Enter is sent only when the hovered control changes, and Leave of the old one comes before Enter
// of the new. The first move into empty space still returns true, because it has a control to
// leave; the next one finds nothing hovered and returns false.
TEST_F(RootDispatchTest, MovesTrackTheHoverAndLeavingEverythingAnswersOnce) {
  EXPECT_TRUE(root->DispatchMouseMove({}, 15, 15));
  EXPECT_TRUE(root->DispatchMouseMove({}, 16, 15));
  EXPECT_TRUE(root->DispatchMouseMove({}, 55, 15));
  EXPECT_EQ(TakeScripts(), (Scripts{"A.Enter", "A.Move", "A.Move", "A.Leave", "B.Enter", "B.Move"}));
  EXPECT_TRUE(root->DispatchMouseMove({}, 500, 500)) << "there was a hovered control";
  EXPECT_EQ(TakeScripts(), (Scripts{"B.Leave"}));
  EXPECT_EQ(root->HoveredControl(), nullptr);
  EXPECT_FALSE(root->DispatchMouseMove({}, 500, 500));
}

TEST_F(RootDispatchTest, KeysAndDoubleClicksGoToTheFocusedControlNotTheHoveredOne) {
  // A release alone is enough to focus a; the move that follows shifts the hover to b and leaves
  // the focus where it is.
  root->DispatchMouseUp(TMouseButton::mbLeft, {}, 15, 15);
  root->DispatchMouseMove({}, 55, 15);
  TakeScripts();
  root->DispatchDblClick();
  root->DispatchKeyDown(65, {});
  root->DispatchKeyPress('a');
  root->DispatchKeyUp(65, {});
  EXPECT_EQ(TakeScripts(), (Scripts{"A.DblClick", "A.KeyDown", "A.KeyPress", "A.KeyUp"}));
  EXPECT_EQ(root->HoveredControl(), b);
}

TEST_F(RootDispatchTest, KeyDispatchGivesTheFocusBackToTheFocusedControl) {
  root->SetFocusedControl(a);
  // Bypasses the root, which still holds a as its focused control while a itself is unfocused. The
  // next key dispatch has to bring the two back in step.
  a->SetFocused(false);
  root->DispatchKeyDown(65, {});
  EXPECT_TRUE(a->Focused());
  EXPECT_TRUE(a->KeyStates[65]);
}

// Null and the root itself are refused with false and leave the focus alone. Choosing the control
// that already has the focus succeeds without a second FocusIn; choosing another takes the focus
// from the old one first.
TEST_F(RootDispatchTest, SetFocusedControl) {
  EXPECT_FALSE(root->SetFocusedControl(nullptr));
  EXPECT_FALSE(root->SetFocusedControl(root.get()));
  EXPECT_EQ(root->FocusedControl(), nullptr);
  EXPECT_TRUE(root->SetFocusedControl(a));
  EXPECT_TRUE(root->SetFocusedControl(a));
  EXPECT_EQ(a->focusCalls, (std::vector<std::string>{"FocusIn"})) << "no change for the focused one";
  EXPECT_TRUE(root->SetFocusedControl(b));
  EXPECT_EQ(root->FocusedControl(), b);
  EXPECT_EQ(a->focusCalls, (std::vector<std::string>{"FocusIn", "FocusOut"}));
  EXPECT_EQ(b->focusCalls, (std::vector<std::string>{"FocusIn"}));
}

TEST_F(RootDispatchTest, ClearFocusUnfocusesTheFocusedControlAndLeavesNone) {
  // With nothing focused, clearing is a harmless no-op.
  root->ClearFocus();
  EXPECT_EQ(root->FocusedControl(), nullptr);
  ASSERT_TRUE(root->SetFocusedControl(a));
  root->ClearFocus();
  EXPECT_EQ(root->FocusedControl(), nullptr);
  EXPECT_FALSE(a->Focused());
  EXPECT_EQ(a->focusCalls, (std::vector<std::string>{"FocusIn", "FocusOut"}));
  root->DispatchKeyDown(65, {});
  EXPECT_FALSE(a->KeyStates.any()) << "keys reach no control";
  // The control can be focused again afterwards.
  EXPECT_TRUE(root->SetFocusedControl(a));
  EXPECT_EQ(a->focusCalls, (std::vector<std::string>{"FocusIn", "FocusOut", "FocusIn"}));
}

// The wheel goes to the hovered control, not to the one under the given point: the first call
// misses although a lies at 15, 15. A move must therefore come first. The result is the handler's
// flag, which stays false when no handler is set.
TEST_F(RootDispatchTest, TheWheelAnswersWithTheHandlersFlag) {
  EXPECT_FALSE(root->DispatchMouseWheel({}, 120, 15, 15)) << "nothing hovered";
  root->DispatchMouseMove({}, 15, 15);
  EXPECT_FALSE(root->DispatchMouseWheel({}, 120, 15, 15)) << "no handler";
  int32_t delta = 0;
  a->OnMouseWheel = [&](TObject*, TShiftState, int32_t WheelDelta, TPoint, bool& Handled) {
    delta = WheelDelta;
    Handled = true;
  };
  EXPECT_TRUE(root->DispatchMouseWheel({}, -120, 15, 15));
  EXPECT_EQ(delta, -120);
  // Unlike button presses and keys, the wheel still reaches the hovered control when the root is
  // disabled.
  root->Enabled = false;
  EXPECT_TRUE(root->DispatchMouseWheel({}, 120, 15, 15)) << "the wheel needs only a visible root";
}

}  // namespace
}  // namespace qorvex
