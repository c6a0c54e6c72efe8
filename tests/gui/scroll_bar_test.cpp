// The scroll bar's stepping, wheel and orientation rules, driven through a root with synthetic
// events where a control receives them (no drawing: children keep their creation places, the
// thumb 30 x 16 at the bar's top-left corner over the arrows).
#include <gtest/gtest.h>

#include <cstdint>

#include "gui/gui_fixture.h"
#include "gui/scroll_bar.h"

namespace qorvex {
namespace {

// Exercises the scroll bar's rules without drawing a frame. Each test starts with a new root
// holding one 100 x 16 bar, whose OnChange adds to a shared counter; tests compare that counter
// before and after a step to see how often the bar notified. Wheel events enter through the root,
// which needs a mouse move first so that the right control is hovered. Stepping, dragging and
// orientation are called on the bar directly.
class ScrollBarTest : public test::GuiTest {
 protected:
  void SetUp() override {
    bar = test::PlaceControl<TDGL_Framework_ScrollBar>(*root, 0, 0, 100, 16);
    bar->OnChange = [this] { ++changes; };
  }

  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TDGL_Framework_ScrollBar* bar = nullptr;
  int changes = 0;
};

TEST_F(ScrollBarTest, CreationState) {
  EXPECT_EQ(bar->Children.Count(), 3);
  EXPECT_EQ(bar->Color, (TVec4f{0.2f, 0.2f, 0.2f, 0.8f}));
  EXPECT_EQ(bar->Position, 0);
  EXPECT_EQ(bar->Max, 100);
  EXPECT_EQ(bar->Step, 2);
  EXPECT_FALSE(bar->Vertical);
  // The bar from SetUp was given its size by PlaceControl, so a second one, created without a
  // place, is needed to see the control's own default height.
  auto* Fresh = NewGuiChild<TDGL_Framework_ScrollBar>(*root);
  EXPECT_EQ(Fresh->Height, 16);
  EXPECT_EQ(Fresh->UpButton->Width, 16);
  EXPECT_EQ(Fresh->DownButton->Height, 16);
  EXPECT_EQ(Fresh->Thumb->Width, 30);
  EXPECT_EQ(Fresh->Thumb->Height, 16);
}

struct ChangeCase {
  float start, max, delta, position;
  bool upEnabled, downEnabled;
};

TEST_F(ScrollBarTest, ChangeByClampsSetsArrowsAndAlwaysNotifies) {
  const ChangeCase Cases[] = {
      {0, 100, 0, 0, false, true},     {0, 100, 10, 10, true, true},   {10, 100, -30, 0, false, true},
      {90, 100, 30, 100, true, false}, {100, 100, 0, 100, true, false}, {50, 100, -2, 48, true, true},
      {0, 0, 5, 0, false, false},
  };
  for (const ChangeCase& Case : Cases) {
    bar->Position = Case.start;
    bar->Max = Case.max;
    // Taken after Position and Max are set, so the difference counts just what ChangeBy raises. A
    // delta of 0, or one swallowed by clamping such as 100 + 0 at Max 100, still counts once.
    const int Before = changes;
    bar->ChangeBy(Case.delta);
    EXPECT_EQ(bar->Position, Case.position) << Case.start << " + " << Case.delta;
    EXPECT_EQ(bar->UpButton->ButtonEnabled, Case.upEnabled) << Case.start << " + " << Case.delta;
    EXPECT_EQ(bar->DownButton->ButtonEnabled, Case.downEnabled) << Case.start << " + " << Case.delta;
    EXPECT_EQ(changes, Before + 1) << Case.start << " + " << Case.delta;
  }
}

TEST_F(ScrollBarTest, WheelOnBarAndThumbStepsAgainstTheTurnAndMarksHandled) {
  struct WheelCase {
    int32_t delta;
    float position;
  };
  // The sign of the delta decides, not its size: with Step 2, both -120 and -1 move 50 to 52, and
  // 120 moves it to 48. A delta of 0 leaves 50 but still marks the event handled and notifies
  // once.
  const WheelCase Cases[] = {{120, 48}, {-120, 52}, {-1, 52}, {0, 50}};
  // (60, 8) is the bar itself; (20, 8) the thumb, which lies over the arrows before a frame.
  for (const float X : {60.0f, 20.0f}) {
    root->DispatchMouseMove({}, X, 8);
    // Makes sure the turn reaches the intended control before its effect is judged. The cast gives
    // both branches of the conditional one pointer type.
    ASSERT_EQ(root->HoveredControl(), X == 60 ? static_cast<TDGL_Framework_GUIObject*>(bar) : bar->Thumb);
    for (const WheelCase& Case : Cases) {
      bar->Position = 50;
      const int Before = changes;
      EXPECT_TRUE(root->DispatchMouseWheel({}, Case.delta, X, 8)) << X << " " << Case.delta;
      EXPECT_EQ(bar->Position, Case.position) << X << " " << Case.delta;
      EXPECT_EQ(changes, Before + 1) << X << " " << Case.delta;
    }
  }
}

TEST_F(ScrollBarTest, WheelEventAlreadyHandledChangesNothing) {
  // The handler claims the event before the bar takes its own step, so the bar must look at
  // Handled after calling it. The thumb is then called directly with Handled already true, which
  // must stop it as well.
  bar->OnMouseWheel = [](TObject*, TShiftState, int32_t, TPoint, bool& Handled) { Handled = true; };
  bar->Position = 50;
  root->DispatchMouseMove({}, 60, 8);
  EXPECT_TRUE(root->DispatchMouseWheel({}, 120, 60, 8));
  bool Handled = true;
  bar->Thumb->MouseWheel({}, 120, 20, 8, Handled);
  EXPECT_EQ(bar->Position, 50);
  EXPECT_EQ(changes, 0);
}

TEST_F(ScrollBarTest, SetVerticalSwapsThumbSidesOnlyOnAChange) {
  bar->Width = 16;
  bar->Height = 120;
  bar->SetVertical(false);  // no change
  EXPECT_EQ(bar->Thumb->Width, 30);
  EXPECT_EQ(bar->Thumb->Height, 16);
  EXPECT_EQ(bar->Thumb->TextTop, 10);

  bar->SetVertical(true);
  EXPECT_TRUE(bar->Vertical);
  // The long side, 30, moves to the other axis, and the short side is taken from the bar less 2:
  // 16 - 2 = 14 here, and 20 - 2 = 18 on the way back.
  EXPECT_EQ(bar->Thumb->Height, 30);
  EXPECT_EQ(bar->Thumb->Width, 14);
  EXPECT_EQ(bar->Thumb->TextTop, 18);
  // A width that the bar would not choose itself. If the repeated call recomputed the sides, it
  // would be back at 14.
  bar->Thumb->Width = 11;
  bar->SetVertical(true);  // no change
  EXPECT_EQ(bar->Thumb->Width, 11);
  EXPECT_EQ(bar->Thumb->Height, 30);

  bar->Height = 20;
  bar->SetVertical(false);
  EXPECT_FALSE(bar->Vertical);
  EXPECT_EQ(bar->Thumb->Width, 30);
  EXPECT_EQ(bar->Thumb->Height, 18);
  EXPECT_EQ(bar->Thumb->TextTop, 10);
}

TEST_F(ScrollBarTest, DragToNeedsEnabledDraggingAndAHeldButton) {
  // Track 100 - 16 - 16 - 30 = 38; X 60 puts the thumb's centre 60 - 16 - 15 = 29 along it.
  const float Expected = 29.0f / 38.0f * 100.0f;
  struct DragCase {
    bool enabled, dragging;
    TShiftState shift;
    bool moves;
  };
  // Left or right must be held; Shift beside it does no harm, and the middle button does not
  // count. In the last two cases a single flag is missing although the button is right.
  const DragCase Cases[] = {
      {true, true, ssLeft, true},   {true, true, ssRight, true},   {true, true, ssLeft | ssShift, true},
      {true, true, {}, false},      {true, true, ssMiddle, false}, {true, false, ssLeft, false},
      {false, true, ssLeft, false},
  };
  for (const DragCase& Case : Cases) {
    bar->Position = 7;
    bar->Enabled = Case.enabled;
    bar->Dragging = Case.dragging;
    const int Before = changes;
    // With the numbers above, a drag that is allowed ends at 29 / 38 * 100, about 76.3; a refused
    // one leaves the 7 set at the start of the pass and notifies nobody.
    bar->DragTo(Case.shift, 60, 8);
    EXPECT_FLOAT_EQ(bar->Position, Case.moves ? Expected : 7) << Case.enabled << Case.dragging;
    EXPECT_EQ(changes, Before + (Case.moves ? 1 : 0)) << Case.enabled << Case.dragging;
  }
}

}  // namespace
}  // namespace qorvex
