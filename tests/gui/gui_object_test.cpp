// The control base without GL: defaults, geometry, hit tests, focus and the base event handlers.
#include "gui/gui_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "core/texture_engine.h"
#include "gui/gui_fixture.h"

namespace qorvex {
namespace {

using test::CountedControl;
using test::Place;
using test::RecordingScriptTarget;

// Exercises the base control on trees built under one root, with no GL context. Tests place
// children, then call geometry, hit-test, focus or event methods directly and compare the flags,
// return values and recorded calls. Absolute positions add up the offsets along the parent chain,
// and hit tests walk the same tree downwards. The event tests share the fixture's script target,
// whose call list grows with each script event, so its size at a given moment tells how many
// scripts have already run.
class GuiObjectTest : public test::GuiTest {
 protected:
  // Declared as an owning pointer; the raw pointers that Place returns are good only while this
  // root lives.
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
};

// The list is put on the root before the child is made, and the child then holds the same pointer.
// A control made without a parent has no list at all.
TEST_F(GuiObjectTest, DefaultsAndTheParentsTextureList) {
  TDGL_Framework_TextureEngine skin;
  root->TextureEngine = &skin;
  TDGL_Framework_GUIObject* control = NewGuiChild<TDGL_Framework_GUIObject>(*root);
  EXPECT_EQ(control->TextureEngine, &skin);
  EXPECT_EQ(control->Parent(), root.get());
  EXPECT_TRUE(control->Visible && control->Enabled);
  EXPECT_FALSE(control->Focused() || control->Clip || control->Rotated || control->Pressed ||
               control->Hovered);
  EXPECT_EQ(control->Width, 30);
  EXPECT_EQ(control->Height, 30);
  EXPECT_EQ(control->Color, (TVec4f{1, 1, 1, 1}));
  EXPECT_EQ(control->TexCoords, (TGuiTexCoords{0, 0, 1, 1}));
  EXPECT_TRUE(control->KeyStates.none());
  EXPECT_EQ(root->GetAbsoluteRect(), (TGuiRect{0, 0, 0, 0})) << "a root has size 0";
  EXPECT_EQ(NewGuiObject<TDGL_Framework_GUIObject>()->TextureEngine, nullptr);
}

// The left edge is the sum 1000 + 10 + 5 + 1.5 = 1016.5 and the top is 20 + 7 + 2.25 = 29.25.
// Adding the button's own 16 x 8 gives the right and bottom edges, 1032.5 and 37.25. The level
// counts the steps up to the root: button, panel, form.
TEST_F(GuiObjectTest, AbsoluteGeometryThroughThreeLevels) {
  root->Left = 1000;  // a root's own place counts too, as for any control
  CountedControl* form = Place(*root, 10, 20, 200, 100);
  CountedControl* panel = Place(*form, 5, 7, 50, 50);
  // Both fractions have an exact binary form, so the rectangle below can be compared with plain
  // equality.
  CountedControl* button = Place(*panel, 1.5f, 2.25f, 16, 8);
  EXPECT_FLOAT_EQ(button->GetAbsoluteLeft(), 1016.5f);
  EXPECT_FLOAT_EQ(button->GetAbsoluteTop(), 29.25f);
  EXPECT_EQ(button->GetAbsoluteRect(), (TGuiRect{1016.5f, 29.25f, 1032.5f, 37.25f}));
  EXPECT_EQ(button->Level(), 3);
}

struct PointCase {
  float x, y;
  bool inside;
};

// The control spans 10 to 40 across and 20 to 60 down, and a point on any of the four edges counts
// as inside. NaN has to fail because every ordered comparison with it is false; infinity fails as
// larger than the bottom edge.
TEST_F(GuiObjectTest, ContainsPointIncludesBothEdges) {
  CountedControl* control = Place(*root, 10, 20, 30, 40);
  const PointCase cases[] = {
      {10, 20, true},  {40, 60, true},   {10, 60, true},     {40, 20, true},    {25, 40, true},
      {9.99f, 30, false}, {40.01f, 30, false}, {20, 19.99f, false}, {20, 60.01f, false},
      {std::nanf(""), 30, false}, {20, std::numeric_limits<float>::infinity(), false},
  };
  for (const PointCase& c : cases) {
    EXPECT_EQ(control->ContainsPoint(c.x, c.y), c.inside) << c.x << "," << c.y;
  }
}

// Since edges are inclusive, x = 10 belongs to both the left control (0 to 10) and the right one
// (10 to 20). The child later in the list wins, which fits drawing order: what is drawn last lies
// on top.
TEST_F(GuiObjectTest, ControlAtTheSharedEdgeIsTheLaterChild) {
  CountedControl* left = Place(*root, 0, 0, 10, 10);
  CountedControl* right = Place(*root, 10, 0, 10, 10);
  EXPECT_EQ(root->ControlAt(10, 5), right);
  EXPECT_EQ(root->ControlAt(9, 5), left);
  // Removing a child does not free it, so adding it back simply moves it to the end of the list,
  // where it now wins the shared edge.
  root->Children.Remove(left);
  root->Children.Add(left);
  EXPECT_EQ(root->ControlAt(10, 5), left) << "list order decides";
}

// The point 7, 7 lies in all three controls, as the inner one spans 5 to 15. While the cover can
// be hit, it hides everything under it; once it is disabled or invisible, the search goes on to
// the earlier sibling and descends to its child.
TEST_F(GuiObjectTest, ControlAtSkipsDisabledAndInvisibleChildrenAndDescends) {
  CountedControl* below = Place(*root, 0, 0, 50, 50);
  CountedControl* inner = Place(*below, 5, 5, 10, 10);
  CountedControl* cover = Place(*root, 0, 0, 50, 50);
  EXPECT_EQ(root->ControlAt(7, 7), cover);
  cover->Enabled = false;
  EXPECT_EQ(root->ControlAt(7, 7), inner);
  cover->Enabled = true;
  cover->Visible = false;
  EXPECT_EQ(root->ControlAt(7, 7), inner);
  EXPECT_EQ(root->ControlAt(30, 30), below) << "no child there: the control itself";
  EXPECT_EQ(root->ControlAt(100, 100), root.get()) << "its own rectangle is not tested";
}

// Five calls yield two notifications: the first call finds the control already unfocused, and each
// repeated value is ignored.
TEST_F(GuiObjectTest, SetFocusedCallsFocusInAndOutOnlyOnChange) {
  CountedControl* control = Place(*root, 0, 0, 10, 10);
  control->SetFocused(false);
  control->SetFocused(true);
  control->SetFocused(true);
  EXPECT_TRUE(control->Focused());
  control->SetFocused(false);
  control->SetFocused(false);
  EXPECT_FALSE(control->Focused());
  EXPECT_EQ(control->focusCalls, (std::vector<std::string>{"FocusIn", "FocusOut"}));
}

// One base handler: how to call it, its script name, the flags it must leave.
struct HandlerCase {
  // Also used as the test's name suffix, so it has to be unique and made of letters, digits or
  // underscores.
  const char* name;
  std::function<void(TDGL_Framework_GUIObject&)> call;
  // Event names in the order they must fire, without the "S." prefix; the same words name the
  // native handlers in the order check.
  std::vector<std::string> scripts;
  // The first pair is written to the control before the call, the second is what must be found
  // afterwards.
  bool pressedBefore, hoveredBefore, pressed, hovered;
};

class BaseHandlers : public GuiObjectTest, public ::testing::WithParamInterface<HandlerCase> {};

// The order is proved by counting: each native handler notes how many scripts had run when it was
// called. For a left release the notes must be "Up@0" and "Click@1", so the script of the release
// comes between the two native handlers. If a script ran before its native handler, the number
// would be one too high.
TEST_P(BaseHandlers, NativeHandlerFirstThenTheScriptWithTheControlAsSender) {
  const HandlerCase& c = GetParam();
  TDGL_Framework_GUIObject* control = Place(*root, 0, 0, 10, 10);
  control->Pressed = c.pressedBefore;
  control->Hovered = c.hoveredBefore;
  std::vector<std::string> order;
  auto record = [&](const char* what) {
    order.push_back(std::string(what) + "@" + std::to_string(target.calls.size()));
  };
  control->OnMouseEnter = [&](TObject* sender) {
    EXPECT_EQ(sender, control);
    record("Enter");
  };
  control->OnMouseLeave = [&](TObject*) { record("Leave"); };
  control->OnMouseMove = [&](TObject*, TShiftState, int32_t X, int32_t Y) {
    EXPECT_EQ(X, 2);  // 2.5 rounds to the even neighbour
    // 3.5 also goes to its even neighbour, here upwards. Together with 2.5 going down to 2, this
    // tells the rounding apart from always taking halves up or always down.
    EXPECT_EQ(Y, 4);
    record("Move");
  };
  control->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { record("Down"); };
  control->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { record("Up"); };
  control->OnClick = [&](TObject*) { record("Click"); };
  control->OnDblClick = [&](TObject*) { record("DblClick"); };
  control->OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState Shift) {
    EXPECT_TRUE(Shift.Contains(ssCtrl));
    Key = 0;  // a handler's change of its copy goes nowhere
    record("KeyDown");
  };
  control->OnKeyUp = [&](TObject*, uint16_t&, TShiftState) { record("KeyUp"); };
  control->OnKeyPress = [&](TObject*, char& Key) {
    // A byte above 127 must arrive unchanged, whether plain char is signed or not.
    EXPECT_EQ(Key, '\xE9');
    Key = 'x';
    record("KeyPress");
  };
  // Every event gets a script in every row, so a handler that fires without being expected shows
  // up as an extra entry.
  control->EventMouseEnter = "S.Enter";
  control->EventMouseLeave = "S.Leave";
  control->EventMouseMove = "S.Move";
  control->EventMouseDown = "S.Down";
  control->EventMouseUp = "S.Up";
  control->EventClick = "S.Click";
  control->EventDblClick = "S.DblClick";
  control->EventKeyDown = "S.KeyDown";
  control->EventKeyUp = "S.KeyUp";
  control->EventKeyPress = "S.KeyPress";

  c.call(*control);

  std::vector<RecordingScriptTarget::Call> expected;
  std::vector<std::string> expectedOrder;
  // The i-th expected script is paired with the count i, because exactly i scripts must have
  // finished before its native handler runs.
  for (size_t i = 0; i < c.scripts.size(); ++i) {
    expected.push_back({control, "S." + c.scripts[i]});
    expectedOrder.push_back(c.scripts[i] + "@" + std::to_string(i));
  }
  EXPECT_EQ(target.calls, expected);
  EXPECT_EQ(order, expectedOrder);
  EXPECT_EQ(control->Pressed, c.pressed);
  EXPECT_EQ(control->Hovered, c.hovered);
}

// The starting flags are chosen so that a change can be seen. Leaving clears both flags; a move
// sets Hovered but raises no Enter event; a press sets Pressed for the right button too and leaves
// Hovered alone. A release clears Pressed for all three buttons, yet only the left one goes on to
// click.
INSTANTIATE_TEST_SUITE_P(
    Table, BaseHandlers,
    ::testing::Values(
        HandlerCase{"MouseEnter", [](TDGL_Framework_GUIObject& c) { c.MouseEnter(); }, {"Enter"}, true, false, true, true},
        HandlerCase{"MouseLeave", [](TDGL_Framework_GUIObject& c) { c.MouseLeave(); }, {"Leave"}, true, true, false, false},
        HandlerCase{"MouseMove", [](TDGL_Framework_GUIObject& c) { c.MouseMove({}, 2.5f, 3.5f); }, {"Move"}, true, false, true, true},
        HandlerCase{"MouseDown",
                    [](TDGL_Framework_GUIObject& c) { c.MouseDown(TMouseButton::mbRight, {}, 1, 1); },
                    {"Down"}, false, false, true, false},
        HandlerCase{"LeftMouseUpClicks",
                    [](TDGL_Framework_GUIObject& c) { c.MouseUp(TMouseButton::mbLeft, {}, 1, 1); },
                    {"Up", "Click"}, true, true, false, true},
        HandlerCase{"RightMouseUpDoesNotClick",
                    [](TDGL_Framework_GUIObject& c) { c.MouseUp(TMouseButton::mbRight, {}, 1, 1); },
                    {"Up"}, true, true, false, true},
        HandlerCase{"MiddleMouseUpDoesNotClick",
                    [](TDGL_Framework_GUIObject& c) { c.MouseUp(TMouseButton::mbMiddle, {}, 1, 1); },
                    {"Up"}, true, true, false, true},
        HandlerCase{"Click", [](TDGL_Framework_GUIObject& c) { c.Click(); }, {"Click"}, true, true, true, true},
        HandlerCase{"DblClick", [](TDGL_Framework_GUIObject& c) { c.DblClick(); }, {"DblClick"}, true, true, true, true},
        HandlerCase{"KeyDown", [](TDGL_Framework_GUIObject& c) { c.KeyDown(65, ssCtrl); }, {"KeyDown"}, true, true, true, true},
        HandlerCase{"KeyUp", [](TDGL_Framework_GUIObject& c) { c.KeyUp(65, {}); }, {"KeyUp"}, true, true, true, true},
        HandlerCase{"KeyPress", [](TDGL_Framework_GUIObject& c) { c.KeyPress('\xE9'); }, {"KeyPress"}, true, true, true, true}),
    [](const ::testing::TestParamInfo<HandlerCase>& row) { return std::string(row.param.name); });

// Codes 65 and 255 are recorded and 300 is not, although all three reach the handler. Releasing 65
// clears its entry and releasing 300 changes nothing, which leaves 255 as the one key still held.
TEST_F(GuiObjectTest, KeyStatesRecordCodesBelow256Only) {
  TDGL_Framework_GUIObject* control = Place(*root, 0, 0, 10, 10);
  std::vector<uint16_t> seen;
  // Overwrites the code on each call, so a base handler that used the value afterwards would mark
  // key 66.
  control->OnKeyDown = [&](TObject*, uint16_t& Key, TShiftState) {
    seen.push_back(Key);
    Key = 66;
  };
  control->EventKeyDown = "S.KeyDown";
  control->KeyDown(65, {});
  control->KeyDown(300, {});
  control->KeyDown(255, {});
  EXPECT_EQ(seen, (std::vector<uint16_t>{65, 300, 255})) << "key 300 is passed on";
  EXPECT_EQ(target.calls.size(), 3u);
  EXPECT_TRUE(control->KeyStates[65] && control->KeyStates[255]);
  EXPECT_FALSE(control->KeyStates[66]) << "the handler's change is not used";
  EXPECT_EQ(control->KeyStates.count(), 2u) << "300 is not recorded";
  control->KeyUp(65, {});
  control->KeyUp(300, {});
  EXPECT_FALSE(control->KeyStates[65]);
  EXPECT_EQ(control->KeyStates.count(), 1u);
}

TEST_F(GuiObjectTest, WheelCallsOnlyTheNativeHandlerWithTheCallersFlag) {
  TDGL_Framework_GUIObject* control = Place(*root, 0, 0, 10, 10);
  control->EventMouseMove = "S.Move";  // no script event exists for the wheel
  bool handled = false;
  // With no native handler the flag keeps the value the caller gave it.
  control->MouseWheel(ssShift, 120, 3.5f, 4.5f, handled);
  EXPECT_FALSE(handled);
  control->OnMouseWheel = [&](TObject* sender, TShiftState Shift, int32_t Delta, TPoint Pos, bool& Handled) {
    EXPECT_EQ(sender, control);
    EXPECT_EQ(Shift, ssShift);
    EXPECT_EQ(Delta, -240);
    // Both halves round to even: 3.5 goes up to 4 and 4.5 goes down to 4.
    EXPECT_EQ(Pos, (TPoint{4, 4}));
    Handled = true;
  };
  control->MouseWheel(ssShift, -240, 3.5f, 4.5f, handled);
  EXPECT_TRUE(handled);
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(GuiObjectTest, HandlerCoordinatesOfAnyFloatAreHeldTo32Bits) {
  TDGL_Framework_GUIObject* control = Place(*root, 0, 0, 10, 10);
  std::vector<int32_t> xs;
  control->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int32_t X, int32_t) { xs.push_back(X); };
  const float inf = std::numeric_limits<float>::infinity();
  // 3e9 is beyond 32 bits but fits in 64, so it is held to the largest value, and -3e9 to the
  // smallest. 1e30 fits neither, so despite its sign it ends at the lowest value, just like NaN
  // and both infinities.
  for (const float x : {3e9f, -3e9f, std::nanf(""), inf, -inf, 1e30f}) {
    control->MouseDown(TMouseButton::mbLeft, {}, x, 0);
  }
  // Values without a 64-bit form round to the integer indefinite, the lowest value.
  EXPECT_EQ(xs, (std::vector<int32_t>{INT32_MAX, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN}));
}

}  // namespace
}  // namespace qorvex
