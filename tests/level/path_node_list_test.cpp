// The path-node list: duplicates, the incremental and recomputed cost, updates and Assign; a
// node's Links losing a node that is freed or destroyed, whoever holds the list.
#include "level/path_node_list.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "level/path_node.h"

namespace qorvex {
namespace {

class PathNodeListTest : public ::testing::Test {
 protected:
  PathNodeListTest() {
    A.SetPosition({0, 0, 0});
    B.SetPosition({3, 0, 0});
    C.SetPosition({3, 4, 0});
    C.MetaData.CostScale = 2;
  }

  TLevel_PathNode A, B, C;
};

TEST_F(PathNodeListTest, AddRefusesNilAndDuplicates) {
  TLevel_PathNodeList List;
  EXPECT_FALSE(List.Add(nullptr));
  EXPECT_TRUE(List.Add(&A));
  EXPECT_TRUE(List.Add(&B));
  EXPECT_FALSE(List.Add(&A));
  EXPECT_EQ(List.Count(), 2);
  EXPECT_EQ(List.Cost, 3.0);
  EXPECT_EQ(List.Item(2), nullptr);
  EXPECT_EQ(List.Item(-1), nullptr);
  EXPECT_EQ(List.IndexOf(&B), 1);
  EXPECT_EQ(List.IndexOf(&C), -1);
}

TEST_F(PathNodeListTest, CostIsTheScaledSumAddedOrRecomputed) {
  TLevel_PathNodeList List;
  for (TLevel_PathNode* Node : {&A, &B, &C}) List.Add(Node);
  EXPECT_EQ(List.Cost, 11.0);
  List.Cost = 0;
  List.UpdateCost();
  EXPECT_EQ(List.Cost, 11.0);
  EXPECT_TRUE(List.Delete(1));
  EXPECT_EQ(List.Cost, 10.0);
  EXPECT_FALSE(List.Delete(2));
  EXPECT_TRUE(List.Remove(&A));
  EXPECT_EQ(List.Cost, 0.0);
  EXPECT_FALSE(List.Remove(&A));
}

TEST_F(PathNodeListTest, UpdatesDeferTheCost) {
  TLevel_PathNodeList List;
  List.BeginUpdate();
  List.BeginUpdate();
  for (TLevel_PathNode* Node : {&A, &B, &C}) List.Add(Node);
  EXPECT_EQ(List.Cost, 0.0);
  List.EndUpdate();
  EXPECT_EQ(List.Cost, 0.0);
  List.EndUpdate();
  EXPECT_EQ(List.Cost, 11.0);
  List.EndUpdate();
  EXPECT_EQ(List.UpdateCount, 0);
}

TEST_F(PathNodeListTest, AssignTakesTheCostAsItIs) {
  TLevel_PathNodeList Source;
  Source.Add(&A);
  Source.Add(&C);
  Source.Cost = 1.5;
  TLevel_PathNodeList List;
  List.Add(&B);
  List.Assign(Source);
  EXPECT_EQ(List.Items, Source.Items);
  EXPECT_EQ(List.Cost, 1.5);
  List.Clear();
  EXPECT_EQ(List.Count(), 0);
  EXPECT_EQ(List.Cost, 0.0);
}

// Root: nodes 0 to 3 (0 at the origin, 1 at x 3, 2 at (3, 4), 3 at (0, 4)) and a group "Other"
// holding node 4 at (6, 0); node 0 links to 1, 2 and 3, node 4 to 1 and 2.
class PathNodeLinksTest : public ::testing::Test {
 protected:
  PathNodeLinksTest() {
    for (const TVec3d& At : {TVec3d{0, 0, 0}, TVec3d{3, 0, 0}, TVec3d{3, 4, 0}, TVec3d{0, 4, 0}}) {
      Nodes.push_back(TLevel_PathNode::Create(*Root));
      Nodes.back()->SetPosition(At);
    }
    Other = TLevel_RootObject::Create(*Root);
    Nodes.push_back(TLevel_PathNode::Create(*Other));
    Nodes.back()->SetPosition({6, 0, 0});
    for (int Index : {1, 2, 3}) Nodes[0]->Links.Add(Nodes[static_cast<size_t>(Index)]);
    for (int Index : {1, 2}) Nodes[4]->Links.Add(Nodes[static_cast<size_t>(Index)]);
  }
  ~PathNodeLinksTest() override {
    Root.reset();
    FlushFreedNodes();
  }
  TLevel_PathNode* Node(int Index) const { return Nodes.at(static_cast<size_t>(Index)); }

  std::unique_ptr<TLevel_RootObject> Root = std::make_unique<TLevel_RootObject>();
  TLevel_RootObject* Other = nullptr;
  std::vector<TLevel_PathNode*> Nodes;
};

TEST_F(PathNodeLinksTest, ANodeFreedThroughTheTreeLeavesEveryLinksListAtOnce) {
  EXPECT_EQ(Node(0)->Links.Cost, 4.0 + 3.0);
  ASSERT_TRUE(Root->Children.DeleteO(Node(2), true));
  EXPECT_TRUE(Node(2)->Freed());
  EXPECT_EQ(Node(0)->Links.Items, (std::vector<TLevel_PathNode*>{Node(1), Node(3)}));
  EXPECT_EQ(Node(0)->Links.Cost, 5.0);
  EXPECT_EQ(Node(4)->Links.Items, std::vector<TLevel_PathNode*>{Node(1)});
  EXPECT_EQ(Node(4)->Links.Cost, 0.0);
  EXPECT_EQ(FlushFreedNodes(), 1u);
  EXPECT_EQ(Node(0)->Links.Count(), 2);
}

// A group freed with its nodes: the nodes it held leave the lists outside it, and its own
// nodes' lists give up their entries.
TEST_F(PathNodeLinksTest, AFreedGroupTakesItsNodesOutOfOtherLinksAndReleasesTheirs) {
  Node(1)->Links.Add(Node(4));
  ASSERT_TRUE(Root->Children.DeleteO(Other, true));
  EXPECT_EQ(Node(1)->Links.Count(), 0);
  EXPECT_EQ(FlushFreedNodes(), 1u);
  // Node 4 was destroyed: freeing node 1 now must not touch its list.
  ASSERT_TRUE(Root->Children.DeleteO(Node(1), true));
  EXPECT_EQ(Node(0)->Links.Items, (std::vector<TLevel_PathNode*>{Node(2), Node(3)}));
  EXPECT_EQ(FlushFreedNodes(), 1u);
}

TEST_F(PathNodeLinksTest, ANodeItsOwnerDestroysLeavesTheLinksToo) {
  std::unique_ptr<TLevel_RootObject> Moved = Node(3)->SetParent(nullptr);
  ASSERT_NE(Moved, nullptr);
  EXPECT_EQ(Node(0)->Links.Count(), 3);
  Moved.reset();
  EXPECT_EQ(Node(0)->Links.Items, (std::vector<TLevel_PathNode*>{Node(1), Node(2)}));
  EXPECT_EQ(Node(0)->Links.Cost, 4.0);
  // A node linking to itself and destroyed with its tree.
  Node(1)->Links.Add(Node(1));
  Root.reset();
  EXPECT_EQ(FlushFreedNodes(), 0u);
}

// Only Links register: a route or any copy keeps the node (its holder checks
// PathNodeFreeCount()), and a freed node cannot join a Links list.
TEST_F(PathNodeLinksTest, RoutesAndCopiesKeepTheirEntries) {
  TLevel_PathNodeList Route(Node(0)->Links);
  TLevel_PathNodeList Assigned;
  Assigned = Node(0)->Links;
  EXPECT_FALSE(Route.RegistersEntries());
  EXPECT_FALSE(Assigned.RegistersEntries());
  Node(4)->Links.Assign(Node(0)->Links);
  const uint64_t Seen = PathNodeFreeCount();
  ASSERT_TRUE(Root->Children.DeleteO(Node(3), true));
  EXPECT_EQ(Route.Count(), 3);
  EXPECT_EQ(Assigned.Count(), 3);
  EXPECT_EQ(Node(4)->Links.Items, (std::vector<TLevel_PathNode*>{Node(1), Node(2)}));
  EXPECT_FALSE(Node(2)->Links.Add(Node(3)));
  EXPECT_EQ(FlushFreedNodes(), 1u);
  EXPECT_EQ(PathNodeFreeCount(), Seen + 1);
}

}  // namespace
}  // namespace qorvex
