// Ownership and deferred freeing: controls freed by their own events, deferred destruction,
// SetParent and Add that would break the tree, the depth limit.
#include "gui/gui_lifetime.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "gui/gui_fixture.h"

namespace qorvex {
namespace {

using test::CountedControl;
using test::Place;

class GuiLifetimeTest : public test::GuiTest {
 protected:
  // Being a member of the derived fixture, root is released before the base's scope, whose
  // destructor then flushes what is still waiting.
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
};

// What the MouseUp script of the clicked button frees.
enum class Victim { Button, Form, Root };

// The parameter picks how much of the tree goes: Button takes one control, Form takes the form
// with both its buttons, and Root takes everything.
class FreedDuringDispatch : public GuiLifetimeTest, public ::testing::WithParamInterface<Victim> {};

// The button's own MouseUp script frees the button or an ancestor while the dispatch is still
// using them. The objects must stay readable until the flush after the dispatch, yet behave as
// gone: handles resolve to nil, the root drops its references and no later event fires.
TEST_P(FreedDuringDispatch, NoFurtherEventReferencesClearedDestroyedAtTheFlush) {
  CountedControl* form = Place(*root, 0, 0, 100, 100, &destroyed);
  CountedControl* button = Place(*form, 10, 10, 20, 20, &destroyed);
  CountedControl* other = Place(*form, 50, 10, 20, 20, &destroyed);
  button->EventMouseUp = "Button.Up";
  button->EventClick = "Button.Click";
  button->OnClick = [](TObject*) { ADD_FAILURE() << "a freed control clicked"; };
  // Handles are taken before the free, because a freed control answers 0 when asked for one.
  const uint32_t buttonHandle = button->ScriptHandle();
  const uint32_t formHandle = form->ScriptHandle();
  ASSERT_EQ(ResolveScriptObject(buttonHandle, TDGL_Framework_GUIObject::StaticScriptClass()),
            static_cast<TScriptObject*>(button));
  // Starts at 1, so the 0 expected later can only come from the flush inside the action.
  size_t flushedInside = 1;
  TScriptObject* buttonInside = button;
  TScriptObject* formInside = nullptr;
  target.actions["Button.Up"] = [&] {
    switch (GetParam()) {
      case Victim::Button: FreeGuiChild(button); break;
      case Victim::Form: FreeGuiChild(form); break;
      case Victim::Root: root.reset(); break;
    }
    buttonInside = ResolveAnyScriptObject(buttonHandle);
    formInside = ResolveAnyScriptObject(formHandle);
    flushedInside = FlushFreedGuiObjects();
  };
  // With Victim::Root the action empties root, so the dispatch and the checks go through this raw
  // pointer. It stays valid because the free happens inside a running event.
  TDGL_Framework_GUIRootComponent* rootAlive = root.get();
  // Hover and focus start on other, at x 50 to 70, while the MouseUp at (15, 15) hits button. With
  // Victim::Form both references therefore point into the freed subtree and have to be cleared.
  ASSERT_TRUE(rootAlive->DispatchMouseMove({}, 55, 15));
  ASSERT_TRUE(rootAlive->SetFocusedControl(other));

  EXPECT_TRUE(rootAlive->DispatchMouseUp(TMouseButton::mbLeft, {}, 15, 15)) << "reported as taken";
  EXPECT_EQ(target.Scripts(), (std::vector<std::string>{"Button.Up"}));
  EXPECT_EQ(flushedInside, 0u) << "a flush inside a running event destroys nothing";
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(button->Freed());
  EXPECT_EQ(buttonInside, nullptr) << "the handle resolves to nil at once";
  // Freeing the button leaves its parent's handle working, while freeing the form or the root also
  // cuts off the handles of everything below.
  EXPECT_EQ(formInside, GetParam() == Victim::Button ? static_cast<TScriptObject*>(form) : nullptr);
  EXPECT_EQ(ScriptHandleOf(button), 0u) << "a detached control gets no new handle";
  // For Victim::Root the owning pointer is empty by now, so root->Children must not be touched.
  if (GetParam() != Victim::Root) {
    EXPECT_EQ(rootAlive->FocusedControl(), nullptr);
    EXPECT_EQ(rootAlive->HoveredControl(), nullptr);
    // Only the freed control itself is unlinked from its parent, giving -1. When the form is the
    // victim, the button keeps index 0 inside it.
    EXPECT_EQ(root->Children.IndexOf(form), GetParam() == Victim::Form ? -1 : 0);
    EXPECT_EQ(form->Children.IndexOf(button), GetParam() == Victim::Button ? -1 : 0)
        << "a freed subtree stays whole until it is destroyed";
  }
  button->MouseUp(TMouseButton::mbLeft, {}, 15, 15);
  EXPECT_EQ(target.calls.size(), 1u) << "a freed control fires nothing";

  EXPECT_GE(FlushFreedGuiObjects(), 1u);
  // Button counts 1, as form and other live on. Form and Root both count 3, for form, button and
  // other, because the root is not a CountedControl.
  EXPECT_EQ(destroyed, GetParam() == Victim::Button ? 1 : 3);
}

INSTANTIATE_TEST_SUITE_P(Victims, FreedDuringDispatch,
                         ::testing::Values(Victim::Button, Victim::Form, Victim::Root));

// A press first moves the hover onto the control, so the enter script runs before the button
// event. Once that script has freed the control, Button.Down must not follow and the press must
// not leave focus on it.
TEST_F(GuiLifetimeTest, ATargetFreedByItsEnterScriptGetsNoButton) {
  CountedControl* button = Place(*root, 0, 0, 10, 10, &destroyed);
  button->EventMouseEnter = "Button.Enter";
  button->EventMouseDown = "Button.Down";
  target.actions["Button.Enter"] = [&] { FreeGuiChild(button); };
  EXPECT_TRUE(root->DispatchMouseDown(TMouseButton::mbLeft, {}, 5, 5));
  EXPECT_EQ(target.Scripts(), (std::vector<std::string>{"Button.Enter"}));
  EXPECT_EQ(root->FocusedControl(), nullptr);
  EXPECT_EQ(root->HoveredControl(), nullptr);
  EXPECT_EQ(destroyed, 0) << "freed inside the dispatch: destroyed at the flush";
  FlushFreedGuiObjects();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(GuiLifetimeTest, AFreedRootTakesNoEvent) {
  Place(*root, 0, 0, 10, 10);
  TDGL_Framework_GUIRootComponent* pending = root.get();
  // Without a running scope, root.reset() would destroy the root at once and leave pending
  // dangling.
  const TGuiRunScope running;
  root.reset();
  EXPECT_FALSE(pending->DispatchMouseDown(TMouseButton::mbLeft, {}, 5, 5));
  EXPECT_FALSE(pending->DispatchMouseMove({}, 5, 5));
  // The child is still reachable through the freed root, since a freed subtree is kept whole, but
  // it cannot take focus.
  EXPECT_FALSE(pending->SetFocusedControl(pending->Children.GetItem(0)));
}

TEST_F(GuiLifetimeTest, FreedOutsideAnyRunIsDestroyedAtOnce) {
  CountedControl* form = Place(*root, 0, 0, 100, 100, &destroyed);
  Place(*form, 0, 0, 10, 10, &destroyed);
  // Puts the hover on the inner control, so freeing the form has to clear a reference to a
  // descendant and not just to the form itself.
  root->DispatchMouseMove({}, 5, 5);
  EXPECT_TRUE(FreeGuiChild(form));
  EXPECT_EQ(destroyed, 2);
  EXPECT_EQ(root->HoveredControl(), nullptr);
  EXPECT_FALSE(FreeGuiChild(root.get())) << "a parentless control belongs to its owner";
  EXPECT_FALSE(FreeGuiChild(nullptr));
}

// A root may hold focus on a control that lives in another root's tree. Here edit belongs to root
// but is focused in dialogs, so clearing only the references of its own root would leave dialogs
// with a dangling pointer.
TEST_F(GuiLifetimeTest, FreeingClearsTheReferencesOfEveryRoot) {
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> dialogs = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  CountedControl* edit = Place(*root, 0, 0, 10, 10);
  ASSERT_TRUE(dialogs->SetFocusedControl(edit));
  FreeGuiChild(edit);
  EXPECT_EQ(dialogs->FocusedControl(), nullptr);
}

// Leaving the scope destroys nothing by itself: the count stays 0 until the explicit flush, which
// reports one object. With no scope open, the second control is destroyed inside the call,
// bringing the count to 2.
TEST_F(GuiLifetimeTest, FreeWhenGuiIdleWaitsForTheFlushAfterTheScope) {
  {
    const TGuiRunScope running;
    EXPECT_TRUE(IsGuiRunning());
    FreeWhenGuiIdle(std::make_unique<CountedControl>(nullptr, &destroyed));
    EXPECT_EQ(FlushFreedGuiObjects(), 0u);
    EXPECT_EQ(destroyed, 0);
  }
  EXPECT_FALSE(IsGuiRunning());
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(FlushFreedGuiObjects(), 1u);
  EXPECT_EQ(destroyed, 1);
  FreeWhenGuiIdle(std::make_unique<CountedControl>(nullptr, &destroyed));
  EXPECT_EQ(destroyed, 2) << "at once when nothing runs";
}

// Resetting a TGuiObjectPtr follows the same rule as FreeGuiChild: during a run the object only
// joins the waiting ones. The flush then destroys the item and its child, hence 2.
TEST_F(GuiLifetimeTest, AnOwnerDroppingItsControlDuringARunDefersIt) {
  TGuiObjectPtr<CountedControl> item = NewGuiObject<CountedControl>(&destroyed);
  Place(*item, 0, 0, 5, 5, &destroyed);
  {
    const TGuiRunScope running;
    item.reset();
  }
  EXPECT_EQ(destroyed, 0);
  FlushFreedGuiObjects();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(GuiLifetimeTest, ABeforeRenderScriptFreeingItselfStopsItsRender) {
  CountedControl* control = Place(*root, 0, 0, 10, 10, &destroyed);
  CountedControl* next = Place(*root, 0, 0, 10, 10, &destroyed);
  control->EventBeforeRender = "C.Before";
  next->EventBeforeRender = "N.Before";
  // This child would be rendered after its parent's script, so its name in the list would show
  // that rendering went on into the freed control.
  NewGuiChild<CountedControl>(*control, &destroyed)->EventBeforeRender = "Child.Before";
  target.actions["C.Before"] = [&] { FreeGuiChild(control); };
  control->Visible = false;  // no GL needed: nothing is drawn
  next->Visible = false;
  root->Render(0, 0);
  EXPECT_EQ(target.Scripts(), (std::vector<std::string>{"C.Before"}))
      << "its children fire nothing; the walk may skip the next sibling";
  FlushFreedGuiObjects();
  // The two are control and its child; next is still owned by root.
  EXPECT_EQ(destroyed, 2);
}

TEST_F(GuiLifetimeTest, AChildMadeUnderAFreedControlIsFreedWithIt) {
  CountedControl* form = Place(*root, 0, 0, 10, 10, &destroyed);
  CountedControl* late = nullptr;
  {
    // The scope keeps form alive after it is freed, so that it can still be passed as a parent.
    const TGuiRunScope running;
    FreeGuiChild(form);
    late = NewGuiChild<CountedControl>(*form, &destroyed);
  }
  // The late child counts as freed from the start. It is owned by form and destroyed with it, so
  // the flush brings the count to 2.
  EXPECT_TRUE(late->Freed());
  EXPECT_FALSE(root->SetFocusedControl(late));
  FlushFreedGuiObjects();
  EXPECT_EQ(destroyed, 2);
}

TEST_F(GuiLifetimeTest, SetParentMovesOwnershipAndClearsTheOldRootsReferences) {
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> other = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  CountedControl* form = Place(*root, 0, 0, 100, 100, &destroyed);
  CountedControl* button = Place(*form, 0, 0, 10, 10, &destroyed);
  root->DispatchMouseDown(TMouseButton::mbLeft, {}, 5, 5);
  ASSERT_EQ(root->FocusedControl(), button);
  // A move between parents returns null because the new parent now owns the control. SetParent
  // returns a pointer only when the control ends up without a parent.
  EXPECT_EQ(form->SetParent(other.get()), nullptr);
  EXPECT_EQ(form->Parent(), other.get());
  EXPECT_EQ(other->Children.IndexOf(form), 0);
  EXPECT_EQ(root->Children.Count(), 0);
  EXPECT_EQ(root->FocusedControl(), nullptr);
  EXPECT_EQ(root->HoveredControl(), nullptr);
  other.reset();
  EXPECT_EQ(destroyed, 2) << "the moved form dies with its new parent";
}

// A parentless control is owned by the TGuiObjectPtr that SetParent(nullptr) returns. Attaching it
// again needs the static overload, which takes that pointer by reference and empties it on
// success, so there are never two owners.
TEST_F(GuiLifetimeTest, SetParentNilHandsTheControlBackAndTheOverloadTakesItIn) {
  CountedControl* form = Place(*root, 0, 0, 100, 100, &destroyed);
  TGuiObjectPtr<TDGL_Framework_GUIObject> loose = form->SetParent(nullptr);
  ASSERT_EQ(loose.get(), form);
  EXPECT_EQ(form->Parent(), nullptr);
  EXPECT_EQ(root->Children.Count(), 0);
  // The raw-pointer call could not empty loose, so it refuses and leaves the control parentless.
  EXPECT_EQ(form->SetParent(root.get()), nullptr) << "a parentless control joins only through its pointer";
  EXPECT_EQ(form->Parent(), nullptr);
  EXPECT_EQ(TDGL_Framework_GUIObject::SetParent(loose, *root), form);
  EXPECT_EQ(loose, nullptr);
  EXPECT_EQ(form->Parent(), root.get());
  EXPECT_EQ(root->Children.IndexOf(form), 0);
  root.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(GuiLifetimeTest, SetParentIntoItselfOrADescendantChangesNothing) {
  CountedControl* form = Place(*root, 0, 0, 100, 100);
  CountedControl* panel = Place(*form, 0, 0, 50, 50);
  CountedControl* button = Place(*panel, 0, 0, 10, 10);
  // Covers the form itself, its child and its grandchild, since a cycle can close at any depth.
  // The null result alone would not show a refusal, as a successful move returns null too, so the
  // parent is checked as well.
  for (TDGL_Framework_GUIObject* into : {static_cast<TDGL_Framework_GUIObject*>(form),
                                         static_cast<TDGL_Framework_GUIObject*>(panel),
                                         static_cast<TDGL_Framework_GUIObject*>(button)}) {
    EXPECT_EQ(form->SetParent(into), nullptr);
    EXPECT_EQ(form->Parent(), root.get());
  }
  EXPECT_EQ(root->Children.IndexOf(form), 0);
  EXPECT_EQ(panel->Children.IndexOf(button), 0);
  TGuiObjectPtr<TDGL_Framework_GUIObject> loose = form->SetParent(nullptr);
  // The same cycle is tried on a detached form, where button is still inside the subtree being
  // attached.
  EXPECT_EQ(TDGL_Framework_GUIObject::SetParent(loose, *button), nullptr);
  EXPECT_EQ(loose.get(), form) << "the refused control stays with its owner";
}

TEST_F(GuiLifetimeTest, AChainOf64LevelsIsBuiltAndThe65thRefused) {
  TDGL_Framework_GUIObject* deepest = root.get();
  // The root is level 0, so the loop ends with deepest at level 64. One more child would be level
  // 65: construction throws and leaves no half-added entry in Children.
  for (int level = 1; level <= kMaxGuiDepth; ++level) deepest = NewGuiChild<TDGL_Framework_GUIObject>(*deepest);
  EXPECT_EQ(deepest->Level(), kMaxGuiDepth);
  EXPECT_THROW(NewGuiChild<TDGL_Framework_GUIObject>(*deepest), std::length_error);
  EXPECT_EQ(deepest->Children.Count(), 0);

  // Moving: a two-level subtree fits under level 62 only.
  TGuiObjectPtr<TDGL_Framework_GUIObject> pair = NewGuiObject<TDGL_Framework_GUIObject>();
  NewGuiChild<TDGL_Framework_GUIObject>(*pair);
  TDGL_Framework_GUIObject* level63 = deepest->Parent();
  // The whole moved subtree counts, not just its top. Under level 63 the pair would take levels 64
  // and 65 and is refused with its pointer intact; under level 62 it takes 63 and 64 and fits.
  EXPECT_EQ(TDGL_Framework_GUIObject::SetParent(pair, *level63), nullptr);
  ASSERT_NE(pair, nullptr);
  TDGL_Framework_GUIObject* level62 = level63->Parent();
  TDGL_Framework_GUIObject* moved = TDGL_Framework_GUIObject::SetParent(pair, *level62);
  EXPECT_EQ(pair, nullptr);
  // Index 1, because level63 is already the first child of level62.
  EXPECT_EQ(moved, level62->Children.GetItem(1));
  // The limit also holds for a control that already has a parent: moved would become level 64 and
  // its child 65.
  EXPECT_EQ(moved->SetParent(level63), nullptr);
  EXPECT_EQ(moved->Parent(), level62) << "the move would nest 65 levels deep";
}

TEST_F(GuiLifetimeTest, OddGeometryDispatchesWithoutUndefinedBehaviour) {
  CountedControl* control = Place(*root, 0, 0, 10, 10);
  const float inf = std::numeric_limits<float>::infinity();
  // Converting NaN, an infinity or 1e30 to an integer type is undefined in C++, so these values
  // exercise hit testing where such a conversion would matter. Nothing is asserted about which
  // control is hit; the calls only have to return.
  for (const float value : {std::nanf(""), inf, -inf, 1e30f}) {
    control->Left = value;
    control->Width = value;
    root->DispatchMouseMove({}, value, value);
    root->DispatchMouseDown(TMouseButton::mbLeft, {}, value, 5);
    root->DispatchMouseUp(TMouseButton::mbLeft, {}, 5, value);
    root->DispatchMouseWheel({}, 120, value, value);
  }
  SUCCEED();
}

}  // namespace
}  // namespace qorvex
