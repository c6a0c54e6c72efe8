// The child list: what Add, Remove, Delete, GetItem, FindByName and Clear do, and that the list
// never holds a control its owner does not own.
#include "gui/gui_component_list.h"

#include <gtest/gtest.h>

#include "gui/gui_fixture.h"

namespace qorvex {
namespace {

using test::CountedControl;
using test::Place;

// The list is a reference into owner, so owner must be declared first, and list may not be used
// once a test has called owner.reset().
class ComponentListTest : public test::GuiTest {
 protected:
  TGuiObjectPtr<TDGL_Framework_GUIObject> owner = NewGuiObject<TDGL_Framework_GUIObject>();
  TDGL_Framework_GUIComponentList& list = owner->Children;
};

// NewGuiChild already lists the child, as the tests without an Add show, so both calls here are
// repeats.
TEST_F(ComponentListTest, AddTwiceListsOnce) {
  TDGL_Framework_GUIObject* child = NewGuiChild<TDGL_Framework_GUIObject>(*owner);
  list.Add(child);
  list.Add(child);
  EXPECT_EQ(list.Count(), 1);
  EXPECT_EQ(list.IndexOf(child), 0);
}

TEST_F(ComponentListTest, OutOfRangeIndicesAreRefused) {
  TDGL_Framework_GUIObject* child = NewGuiChild<TDGL_Framework_GUIObject>(*owner);
  // With one child only index 0 is valid: -1 lies just before it, 1 just past the end and 1000 far
  // outside.
  for (const int index : {-1, 1, 1000}) {
    EXPECT_FALSE(list.Delete(index)) << index;
    EXPECT_EQ(list.GetItem(index), nullptr) << index;
  }
  EXPECT_EQ(list.GetItem(0), child);
  EXPECT_EQ(list.Count(), 1);
}

TEST_F(ComponentListTest, RemoveAndIndexOfOfAnAbsentControl) {
  TDGL_Framework_GUIObject* child = NewGuiChild<TDGL_Framework_GUIObject>(*owner);
  // Remove reports whether the control was listed. It ends the listing, not the ownership, so
  // child can still be passed to the calls that follow.
  EXPECT_TRUE(list.Remove(child));
  EXPECT_FALSE(list.Remove(child));
  EXPECT_EQ(list.IndexOf(child), -1);
  EXPECT_FALSE(list.Remove(nullptr));
}

// Both children carry the same name, so the answer depends on list order: the one created first
// wins.
TEST_F(ComponentListTest, FindByNameIsCaseSensitiveAndTakesTheFirst) {
  TDGL_Framework_GUIObject* first = NewGuiChild<TDGL_Framework_GUIObject>(*owner);
  TDGL_Framework_GUIObject* second = NewGuiChild<TDGL_Framework_GUIObject>(*owner);
  first->Name = "Start";
  second->Name = "Start";
  EXPECT_EQ(list.FindByName("Start"), first);
  EXPECT_EQ(list.FindByName("start"), nullptr);
  EXPECT_EQ(list.FindByName(""), nullptr);
}

// Listing and ownership are separate. Of three children one is unlisted, so Clear(true) destroys
// two, and the third goes only when the owner does, which brings the count to 3.
TEST_F(ComponentListTest, ClearWithFreeingFreesTheListedChildrenOnly) {
  NewGuiChild<CountedControl>(*owner, &destroyed);
  NewGuiChild<CountedControl>(*owner, &destroyed);
  CountedControl* unlisted = NewGuiChild<CountedControl>(*owner, &destroyed);
  list.Remove(unlisted);
  list.Clear(true);
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(destroyed, 2);
  owner.reset();
  EXPECT_EQ(destroyed, 3) << "the unlisted child dies with its parent";
}

// Clear(false) empties the list but leaves Parent as it was, and that is why the later Add is
// accepted. The counter stays at 0 until the owner dies and then reaches exactly 1, so the child
// is freed once.
TEST_F(ComponentListTest, ClearWithoutFreeingKeepsTheChildrenOwned) {
  CountedControl* child = NewGuiChild<CountedControl>(*owner, &destroyed);
  list.Clear(false);
  EXPECT_EQ(destroyed, 0);
  EXPECT_EQ(child->Parent(), owner.get());
  list.Add(child);
  EXPECT_EQ(list.Count(), 1) << "an unlisted child is listed again";
  owner.reset();
  EXPECT_EQ(destroyed, 1);
}

TEST_F(ComponentListTest, RemovedChildIsNeitherDrawnNorHitAndDiesWithItsParent) {
  CountedControl* child = NewGuiChild<CountedControl>(*owner, &destroyed);
  // The child covers the whole owner, so the point (5, 5) hits it while it is listed. After Remove
  // the same point must fall through to the owner.
  child->Width = owner->Width;
  child->Height = owner->Height;
  ASSERT_EQ(owner->ControlAt(5, 5), child);
  list.Remove(child);
  EXPECT_EQ(owner->ControlAt(5, 5), owner.get());
  owner.reset();
  EXPECT_EQ(destroyed, 1);
}

// Add never takes a control over from another parent. Three kinds are refused: a child of another
// owner, a control without a parent, and the owner itself, which would otherwise become its own
// child.
TEST_F(ComponentListTest, AddOfAControlOwnedElsewhereChangesNothing) {
  TGuiObjectPtr<TDGL_Framework_GUIObject> other = NewGuiObject<TDGL_Framework_GUIObject>();
  TDGL_Framework_GUIObject* foreign = NewGuiChild<TDGL_Framework_GUIObject>(*other);
  TGuiObjectPtr<TDGL_Framework_GUIObject> parentless = NewGuiObject<TDGL_Framework_GUIObject>();
  list.Add(foreign);
  list.Add(parentless.get());
  list.Add(owner.get());
  EXPECT_EQ(list.Count(), 0);
  EXPECT_EQ(foreign->Parent(), other.get());
  EXPECT_EQ(other->Children.Count(), 1);
  EXPECT_EQ(parentless->Parent(), nullptr);
}

}  // namespace
}  // namespace qorvex
