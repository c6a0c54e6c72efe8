// The child list's operations and their edge cases.
#include "level/object_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "level/root_object.h"
#include "recording_node.h"

namespace qorvex {
namespace {

using test::AddRecording;
using test::TNodeLog;

// Checks a child list by acting on a root with children a, b and c, then comparing the order of
// names, the number of change callbacks and the log of destroyed nodes. Single actions run as
// table rows through one parameterized body, while lookups, reparenting, freeing and list
// destruction have tests of their own. Freeing takes two steps throughout: a node leaves the list
// at once but is destroyed only by FlushFreedNodes, so the tests read the log on either side of
// that call.
class ObjectListTest : public ::testing::Test {
 protected:
  ObjectListTest() {
    for (const char* Name : {"a", "b", "c"}) AddRecording(Root, Name, Log);
    // Hooked up after the three children are added, so those additions are not counted and each
    // test starts from zero.
    Root.Children.OnChange = [this](TLevel_ObjectList&) { ++Changes; };
  }
  // Flushes while Log and Root still exist, since destroying a queued node writes to the log.
  ~ObjectListTest() override { FlushFreedNodes(); }

  std::string Order() const {
    std::string Names;
    for (const TLevel_RootObject* Node : Root.Children.Items()) Names += Node->Name;
    return Names;
  }

  // Declared before Root and therefore destroyed after it, so nodes that go down with Root still
  // have a log to write to.
  TNodeLog Log;
  TLevel_RootObject Root;
  int Changes = 0;
};

// One row: Act runs on the a, b, c root, then Order is the expected concatenation of names and
// Changes the expected number of OnChange calls.
struct TListCase {
  const char* Label;
  std::function<void(TLevel_RootObject& Root)> Act;
  const char* Order;
  int Changes;
};

class ObjectListCaseTest : public ObjectListTest,
                           public ::testing::WithParamInterface<TListCase> {};

TEST_P(ObjectListCaseTest, LeavesOrderAndRaisesChanges) {
  GetParam().Act(Root);
  EXPECT_EQ(Order(), GetParam().Order);
  EXPECT_EQ(Changes, GetParam().Changes);
  EXPECT_TRUE(Log.Destroyed.empty());
}

TLevel_ObjectList& Kids(TLevel_RootObject& Root) { return Root.Children; }

// Labels become test names, so they must be unique and hold only characters valid in an
// identifier. Moves expect 0 changes even when they reorder the list; only listing and unlisting a
// node count.
INSTANTIATE_TEST_SUITE_P(
    Cases, ObjectListCaseTest,
    ::testing::Values(
        TListCase{"AddListedIsRefused",
                  [](TLevel_RootObject& R) { EXPECT_FALSE(Kids(R).Add(Kids(R).ItemI(1))); },
                  "abc", 0},
        TListCase{"AddNilIsRefused",
                  [](TLevel_RootObject& R) { EXPECT_FALSE(Kids(R).Add(nullptr)); }, "abc", 0},
        TListCase{"MoveUpFirst", [](TLevel_RootObject& R) { Kids(R).MoveOnUpI(0); }, "abc", 0},
        TListCase{"MoveDownLast", [](TLevel_RootObject& R) { Kids(R).MoveOnDownI(2); }, "abc",
                  0},
        TListCase{"MoveOutOfRange",
                  [](TLevel_RootObject& R) {
                    // With three children the valid indexes are 0 to 2, so 3 and -1 sit just
                    // outside either end.
                    Kids(R).MoveOnUpI(3);
                    Kids(R).MoveOnDownI(-1);
                    Kids(R).MoveOnUpO(nullptr);
                  },
                  "abc", 0},
        TListCase{"MoveUpLast", [](TLevel_RootObject& R) { Kids(R).MoveOnUpI(2); }, "acb", 0},
        TListCase{"MoveDownFirst", [](TLevel_RootObject& R) { Kids(R).MoveOnDownI(0); }, "bac",
                  0},
        TListCase{"MoveByNode",
                  [](TLevel_RootObject& R) {
                    // Moving a down turns abc into bac, then moving c up gives bca.
                    Kids(R).MoveOnDownO(Kids(R).ItemN("a"));
                    Kids(R).MoveOnUpO(Kids(R).ItemN("c"));
                  },
                  "bca", 0},
        TListCase{"DeleteOutOfRange",
                  [](TLevel_RootObject& R) {
                    EXPECT_FALSE(Kids(R).DeleteI(-1, false));
                    EXPECT_FALSE(Kids(R).DeleteI(3, true));
                    EXPECT_FALSE(Kids(R).DeleteO(nullptr, true));
                  },
                  "abc", 0},
        TListCase{"DeleteKeepingNode",
                  [](TLevel_RootObject& R) { EXPECT_TRUE(Kids(R).DeleteI(1, false)); }, "ac",
                  1},
        TListCase{"SetParentToCurrentKeepsPlace",
                  [](TLevel_RootObject& R) {
                    EXPECT_EQ(Kids(R).ItemI(0)->SetParent(&R), nullptr);
                  },
                  "abc", 0},
        TListCase{"ReAddAfterUnlistAppends",
                  [](TLevel_RootObject& R) {
                    // The pointer is taken first because index 0 means b once a is unlisted.
                    // Unlisting and adding again raise one change each, hence 2.
                    TLevel_RootObject* A = Kids(R).ItemI(0);
                    Kids(R).DeleteO(A, false);
                    EXPECT_TRUE(Kids(R).Add(A));
                  },
                  "bca", 2}),
    [](const ::testing::TestParamInfo<TListCase>& Info) { return Info.param.Label; });

TEST_F(ObjectListTest, LooksUpNamesByteForByte) {
  Root.Children.ItemI(1)->Name = "geometry";
  EXPECT_EQ(Root.Children.ItemN("Geometry"), nullptr);
  EXPECT_EQ(Root.Children.ItemN("geometry"), Root.Children.ItemI(1));
  EXPECT_EQ(Root.Children.ItemI(3), nullptr);
  EXPECT_EQ(Root.Children.ItemI(-1), nullptr);
  EXPECT_EQ(Root.Children.IndexOf(Root.Children.ItemI(2)), 2);
  EXPECT_EQ(Root.Children.IndexOf(&Root), -1);
}

TEST_F(ObjectListTest, SetParentToAnotherParentAppends) {
  TLevel_RootObject* Other = TLevel_RootObject::Create(Root);
  // Takes index 0 of the new parent, so a has to arrive at index 1 to prove that it was appended.
  TLevel_RootObject* First = TLevel_RootObject::Create(*Other);
  First->Name = "first";
  TLevel_RootObject* A = Root.Children.ItemN("a");
  EXPECT_EQ(A->SetParent(Other), nullptr);
  EXPECT_EQ(A->Parent(), Other);
  EXPECT_EQ(Other->Children.Count(), 2);
  EXPECT_EQ(Other->Children.ItemI(1), A);
  EXPECT_EQ(Root.Children.IndexOf(A), -1);
}

TEST_F(ObjectListTest, ClearFreeingFreesEveryNodeWithoutChange) {
  Root.Children.Clear(true);
  EXPECT_EQ(Root.Children.Count(), 0);
  EXPECT_EQ(Changes, 0);
  EXPECT_EQ(FlushFreedNodes(), 3u);
  // Sorted because the order in which a flush destroys nodes is not part of the check.
  std::ranges::sort(Log.Destroyed);
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ObjectListTest, DeleteFreeingRaisesChangeAndFreesAtFlush) {
  EXPECT_TRUE(Root.Children.DeleteO(Root.Children.ItemN("b"), true));
  EXPECT_EQ(Order(), "ac");
  EXPECT_EQ(Changes, 1);
  EXPECT_TRUE(Log.Destroyed.empty());
  FlushFreedNodes();
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"b"}));
}

TEST_F(ObjectListTest, DestroyingAListFreesTheNodesWithAParent) {
  // Has no parent and is owned here, outside the block, so it outlives the list that names it.
  auto Loose = std::make_unique<TLevel_RootObject>();
  {
    TLevel_ObjectList Standalone;
    ASSERT_TRUE(Standalone.Add(Root.Children.ItemN("b")));
    ASSERT_TRUE(Standalone.Add(Loose.get()));
  }
  // Destroying the list freed b, which has a parent, and that also took b out of Root's children.
  EXPECT_EQ(Order(), "ac");
  EXPECT_FALSE(Loose->Freed());
  FlushFreedNodes();
  EXPECT_EQ(Log.Destroyed, (std::vector<std::string>{"b"}));
}

TEST_F(ObjectListTest, AddLeavesParentAlone) {
  TLevel_ObjectList Foreign;
  TLevel_RootObject* A = Root.Children.ItemN("a");
  int ForeignChanges = 0;
  Foreign.OnChange = [&](TLevel_ObjectList& Sender) {
    EXPECT_EQ(&Sender, &Foreign);
    ++ForeignChanges;
  };
  EXPECT_TRUE(Foreign.Add(A));
  EXPECT_FALSE(Foreign.Add(A));
  EXPECT_EQ(ForeignChanges, 1);
  EXPECT_EQ(A->Parent(), &Root);
  // Unlists a without freeing it. Were a still listed when Foreign is destroyed, it would be
  // freed, as it has a parent.
  Foreign.Clear(false);
  EXPECT_EQ(Foreign.Count(), 0);
  EXPECT_EQ(Order(), "abc");
}

}  // namespace
}  // namespace qorvex
