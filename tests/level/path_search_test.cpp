// The route search: the rules' edge cases on small graphs, agreement with a recursive reference
// written from the rules on generated graphs, the progress record, TDoubleList and the
// main-thread form's refusals.
#include "level/path_search.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <stop_token>
#include <string>
#include <vector>

#include "core/random_generator.h"
#include "level/path_node.h"
#include "path_search_reference.h"

namespace qorvex {
namespace {

// Holds one root whose path nodes form the graph under test. The destructor frees them and
// flushes, so no freed node is carried over into the next test.
class PathSearchTest : public ::testing::Test {
 protected:
  ~PathSearchTest() override {
    Root.Children.Clear(true);
    FlushFreedNodes();
  }
  TLevel_PathNode* Node(const TVec3d& At, double CostScale = 1) {
    TLevel_PathNode* Created = TLevel_PathNode::Create(Root);
    // Position and CostScale are set before a test links the node, so the costs the tests expect
    // are computed from the final values.
    Created->SetPosition(At);
    Created->MetaData.CostScale = CostScale;
    return Created;
  }
  static void Link(TLevel_PathNode* From, TLevel_PathNode* To) { From->Links.Add(To); }
  // The search with a fresh progress record; Route starts empty.
  bool Search(TLevel_PathNode* Start, TLevel_PathNode* Goal, int64_t MaxStepsSinceBest = 0) {
    Route.Clear();
    // The search adds to TotalSteps and doesn't reset it, so tests that expect an exact number of
    // steps need it zeroed here.
    Progress.TotalSteps = 0;
    Progress.MaxStepsSinceBest = MaxStepsSinceBest;
    return FindPathNodeRoute(Start, Goal, Route, &Progress);
  }

  TLevel_RootObject Root;
  TLevel_PathNodeList Route;
  TLevel_PathSearchProgress Progress;
};

using TNodes = std::vector<TLevel_PathNode*>;

TEST_F(PathSearchTest, StartEqualsGoalFindsNothing) {
  TLevel_PathNode* S = Node({0, 0, 0});
  // The link to itself makes sure the refusal comes from start and goal being equal, not from a
  // missing link. No step is counted.
  Link(S, S);
  EXPECT_FALSE(Search(S, S));
  EXPECT_EQ(Route.Count(), 0);
  EXPECT_EQ(Progress.TotalSteps, 0);
}

TEST_F(PathSearchTest, DirectLinkCostsTheDistanceTimesTheGoalsScale) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* G = Node({3, 4, 0}, 2);
  Link(S, G);
  ASSERT_TRUE(Search(S, G));
  EXPECT_EQ(Route.Items, (TNodes{S, G}));
  // The distance from (0, 0, 0) to (3, 4, 0) is 5, and the goal's scale of 2 makes it 10.
  EXPECT_EQ(Route.Cost, 10.0);
  EXPECT_EQ(Progress.FoundCount, 1);
  EXPECT_EQ(Progress.BestCost, 10.0);
  // Only the start counts as a step: the goal is recognised among the start's links and isn't
  // visited itself.
  EXPECT_EQ(Progress.TotalSteps, 1);
  EXPECT_EQ(Progress.CurrentPath, nullptr);
}

TEST_F(PathSearchTest, ACheaperDetourIsNotTakenPastADirectLink) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* G = Node({2, 0, 0}, 10);
  TLevel_PathNode* M = Node({1, 0, 0}, 0.1);
  Link(S, G);
  Link(S, M);
  // The detour would cost 1 * 0.1 + 1 * 10 = 10.1 against 2 * 10 = 20 for the direct link. The
  // direct one still wins, because a node linked to the goal ends its branch there.
  Link(M, G);
  ASSERT_TRUE(Search(S, G));
  EXPECT_EQ(Route.Items, (TNodes{S, G}));
  EXPECT_EQ(Route.Cost, 20.0);
}

TEST_F(PathSearchTest, ALaterCheaperBranchWins) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* G = Node({2, 0, 0});
  // The way over B costs 2 + 2 = 4 and the one over C costs 1 + 1 = 2. B is linked first, so its
  // route is found first and then beaten, which makes FoundCount 2.
  TLevel_PathNode* B = Node({1, std::sqrt(3.0), 0});
  TLevel_PathNode* C = Node({1, 0, 0});
  for (TLevel_PathNode* Via : {B, C}) {
    Link(S, Via);
    Link(Via, G);
  }
  ASSERT_TRUE(Search(S, G));
  EXPECT_EQ(Route.Items, (TNodes{S, C, G}));
  EXPECT_EQ(Route.Cost, 2.0);
  EXPECT_EQ(Progress.FoundCount, 2);
}

TEST_F(PathSearchTest, TiesGoToTheFirstLink) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* G = Node({2, 0, 0});
  // B and C mirror each other, so both routes cost twice the square root of 2. A later route has
  // to be strictly cheaper to replace the first, so the order of the links decides; the second
  // half swaps it.
  TLevel_PathNode* B = Node({1, 1, 0});
  TLevel_PathNode* C = Node({1, -1, 0});
  Link(B, G);
  Link(C, G);
  Link(S, B);
  Link(S, C);
  ASSERT_TRUE(Search(S, G));
  EXPECT_EQ(Route.Items, (TNodes{S, B, G}));
  S->Links.Clear();
  Link(S, C);
  Link(S, B);
  ASSERT_TRUE(Search(S, G));
  EXPECT_EQ(Route.Items, (TNodes{S, C, G}));
}

TEST_F(PathSearchTest, AOneWayLinkTheWrongWayIsNoRoute) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* G = Node({1, 0, 0});
  Link(G, S);
  // Route is filled beforehand to show that a failed search leaves the caller's route as it was.
  Route.Add(G);
  EXPECT_FALSE(FindPathNodeRoute(S, G, Route, nullptr));
  EXPECT_EQ(Route.Items, (TNodes{G}));
}

TEST_F(PathSearchTest, UnreachableNodesAreNeverEnteredAndCostScaleWeighsTheEntry) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* M = Node({1, 0, 0}, 3);
  TLevel_PathNode* G = Node({2, 0, 0});
  Link(S, M);
  Link(M, G);
  ASSERT_TRUE(Search(S, G));
  EXPECT_EQ(Route.Items, (TNodes{S, M, G}));
  // Entering M costs 1 * 3 and entering G costs 1 * 1, together 4. M's scale doesn't weigh the
  // step that leaves it.
  EXPECT_EQ(Route.Cost, 4.0);
  M->MetaData.IsReachable = false;
  EXPECT_FALSE(Search(S, G));
  M->MetaData.IsReachable = true;
  // The goal gets no exception: when it isn't reachable itself, no route is found.
  G->MetaData.IsReachable = false;
  EXPECT_FALSE(Search(S, G));
}

TEST_F(PathSearchTest, OneStepPastTheFirstRouteWithMaxStepsSinceBestOne) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* G = Node({10, 0, 0});
  TLevel_PathNode* A = Node({0, 5, 0});
  TLevel_PathNode* D = Node({3, 0, 0});
  TLevel_PathNode* E = Node({6, 0, 0});
  Link(S, A);
  Link(S, D);
  Link(A, G);
  Link(D, E);
  Link(E, G);
  // Without a limit the later route wins: S, D, E, G costs 3 + 3 + 4 = 10, while S, A, G costs 5
  // plus the square root of 125, about 16.2.
  ASSERT_TRUE(Search(S, G));
  EXPECT_EQ(Route.Items, (TNodes{S, D, E, G}));
  ASSERT_TRUE(Search(S, G, 1));
  EXPECT_EQ(Route.Items, (TNodes{S, A, G}));
  EXPECT_EQ(Progress.TotalSteps, 4);  // S, A, D, and E returning at once
  // Finding the route at A sets this to 0; D makes it 1, which is still allowed, and E makes it 2,
  // which is past the limit of 1. E returns before it looks at its link to G, so the cheaper route
  // is missed.
  EXPECT_EQ(Progress.StepsSinceBest, 2);
  EXPECT_EQ(Progress.FoundCount, 1);
}

TEST_F(PathSearchTest, TotalStepsAddsUpOverSearches) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* G = Node({1, 0, 0});
  Link(S, G);
  Progress.TotalSteps = 5;
  ASSERT_TRUE(FindPathNodeRoute(S, G, Route, &Progress));
  ASSERT_TRUE(FindPathNodeRoute(S, G, Route, &Progress));
  // Each search takes one step, the start, so 5 grows to 7.
  EXPECT_EQ(Progress.TotalSteps, 7);
}

TEST_F(PathSearchTest, RefusalsLeaveTheRouteUntouched) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* G = Node({1, 0, 0});
  Link(S, G);
  TLevel_RootObject OtherRoot;
  TLevel_PathNode* Elsewhere = TLevel_PathNode::Create(OtherRoot);
  TLevel_PathNode Orphan;
  // The orphan has a link to G, so it is refused for having no root and not for lack of a way to
  // the goal.
  Orphan.Links.Add(G);
  Route.Add(G);
  EXPECT_FALSE(FindPathNodeRoute(nullptr, G, Route));
  EXPECT_FALSE(FindPathNodeRoute(S, nullptr, Route));
  EXPECT_FALSE(FindPathNodeRoute(&Orphan, G, Route));
  EXPECT_FALSE(FindPathNodeRoute(S, Elsewhere, Route));
  std::stop_source Stop;
  // The stop is requested before the search begins, so even a direct link to the goal gives no
  // route.
  Stop.request_stop();
  EXPECT_FALSE(FindPathNodeRoute(S, G, Route, &Progress, Stop.get_token()));
  EXPECT_EQ(Route.Items, (TNodes{G}));
}

TEST_F(PathSearchTest, SnapshotDropsLinksLeavingTheRoot) {
  TLevel_PathNode* S = Node({0, 0, 0});
  TLevel_PathNode* G = Node({1, 0, 0});
  TLevel_RootObject OtherRoot;
  TLevel_PathNode* Outside = TLevel_PathNode::Create(OtherRoot);
  Link(S, Outside);
  Link(Outside, G);
  Link(S, G);
  const TPathNodeGraph Graph(Root);
  ASSERT_EQ(Graph.Count(), 2);
  // Indexes follow the order of the root's children: S is 0 and G is 1. The link to Outside is
  // dropped and the one to G stays, so S is left with the single link 1.
  EXPECT_EQ(std::vector<int32_t>(Graph.Links(0).begin(), Graph.Links(0).end()), std::vector<int32_t>{1});
  EXPECT_EQ(Graph.IndexOf(Outside), -1);
}

TEST(DoubleList, ItemsClampedAndFilledFromARoute) {
  TDoubleList List;
  // An empty list has nothing to clamp to and gives 0. Once filled, ItemClamped(7) gives the last
  // item, while Item gives 0 for an index outside the list.
  EXPECT_EQ(List.ItemClamped(3), 0.0);
  List.Add(1.5);
  List.Add(2.5);
  EXPECT_EQ(List.ItemClamped(7), 2.5);
  EXPECT_EQ(List.ItemClamped(0), 1.5);
  EXPECT_EQ(List.Item(2), 0.0);
  EXPECT_EQ(List.Item(-1), 0.0);

  TLevel_RootObject Root;
  TLevel_PathNodeList Route;
  for (const TVec3d& At : {TVec3d{0, 0, 0}, TVec3d{3, 0, 0}, TVec3d{3, 4, 0}}) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(Root);
    Node->SetPosition(At);
    Route.Add(Node);
  }
  Route.Item(2)->MetaData.CostScale = 2;
  List.FillFromRoute(Route);
  // The start has no entry of its own: entry 0 is the cost up to the second node, 3, and entry 1
  // the cost up to the third, 3 + 4 * 2 = 11. The earlier items 1.5 and 2.5 are replaced.
  EXPECT_EQ(List.Items, (std::vector<double>{3, 11}));
  Route.Delete(2);
  Route.Delete(1);
  // A route of one node has no step, so the list ends up empty and keeps nothing from the fill
  // before.
  List.FillFromRoute(Route);
  EXPECT_EQ(List.Count(), 0);
  Root.Children.Clear(true);
  FlushFreedNodes();
}

// A generated graph: nodes on a small integer grid (equal-cost ties), links in random order,
// most one-way, CostScale 1 to 3, some nodes not reachable.
void BuildRandomGraph(TLevel_RootObject& Root, TRandomGenerator& Random) {
  // Between 2 and 40 nodes, so there are at least two to pick a start and a goal from.
  const int Count = 2 + static_cast<int>(Random.NextBelow(39));
  std::vector<TLevel_PathNode*> Nodes;
  for (int Index = 0; Index < Count; ++Index) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(Root);
    // Only 25 positions exist, so nodes can share one, and a link between two such nodes costs
    // nothing.
    Node->SetPosition({static_cast<double>(Random.NextBelow(5)), 0, static_cast<double>(Random.NextBelow(5))});
    Node->MetaData.CostScale = 1 + Random.NextBelow(3);
    // About one node in eight can't be entered, and start and goal are not spared.
    Node->MetaData.IsReachable = Random.NextBelow(8) != 0;
    Nodes.push_back(Node);
  }
  for (TLevel_PathNode* Node : Nodes) {
    for (uint32_t Links = Random.NextBelow(5); Links > 0; --Links) {
      // The target may be the node itself or one it already links to, so self links and repeated
      // links are put to the search as well.
      TLevel_PathNode* Target = Nodes[Random.NextBelow(static_cast<uint32_t>(Count))];
      Node->Links.Add(Target);
      if (Random.NextBelow(3) == 0) Target->Links.Add(Node);
    }
  }
}

TEST(PathSearchReference, TheSearchAgreesWithTheRulesOnGeneratedGraphs) {
  // The fixed seed gives the same graphs on each run, so a failure can be found again by the graph
  // and pair numbers in its trace.
  TRandomGenerator Random(20261214);
  int Found = 0;
  for (int GraphNumber = 0; GraphNumber < 120; ++GraphNumber) {
    TLevel_RootObject Root;
    BuildRandomGraph(Root, Random);
    const int Count = Root.Children.Count();
    for (int Pair = 0; Pair < 4; ++Pair) {
      // Start and goal are drawn separately and may be the same node. The cast needs no check, as
      // BuildRandomGraph adds nothing but path nodes.
      auto* Start = static_cast<TLevel_PathNode*>(Root.Children.ItemI(static_cast<int>(Random.NextBelow(static_cast<uint32_t>(Count)))));
      auto* Goal = static_cast<TLevel_PathNode*>(Root.Children.ItemI(static_cast<int>(Random.NextBelow(static_cast<uint32_t>(Count)))));
      // 0 means no limit. The small limits break searches off early, so the two must also agree on
      // the order in which they visit nodes.
      for (int64_t MaxSteps : {0, 1, 5, 50}) {
        SCOPED_TRACE("graph " + std::to_string(GraphNumber) + " pair " + std::to_string(Pair) +
                     " max " + std::to_string(MaxSteps));
        test::TReferenceProgress Expected;
        Expected.MaxStepsSinceBest = MaxSteps;
        TLevel_PathNodeList ExpectedRoute;
        const bool ExpectedFound = test::ReferenceRoute(Start, Goal, ExpectedRoute, &Expected);
        TLevel_PathSearchProgress Actual;
        Actual.MaxStepsSinceBest = MaxSteps;
        TLevel_PathNodeList ActualRoute;
        ASSERT_EQ(FindPathNodeRoute(Start, Goal, ActualRoute, &Actual), ExpectedFound);
        EXPECT_EQ(ActualRoute.Items, ExpectedRoute.Items);
        // Costs are compared bit for bit, so both searches must add up the steps in a way that
        // rounds the same; a nearly equal sum is a failure.
        EXPECT_EQ(std::bit_cast<uint64_t>(ActualRoute.Cost), std::bit_cast<uint64_t>(ExpectedRoute.Cost));
        EXPECT_EQ(Actual.TotalSteps, Expected.TotalSteps);
        EXPECT_EQ(Actual.FoundCount, Expected.FoundCount);
        EXPECT_EQ(std::bit_cast<uint64_t>(Actual.BestCost.load()), std::bit_cast<uint64_t>(Expected.BestCost));
        Found += ExpectedFound ? 1 : 0;
      }
    }
    Root.Children.Clear(true);
    FlushFreedNodes();
  }
  // The loops make 120 * 4 * 4 = 1920 comparisons, and this asks that more than 200 of them find a
  // route.
  EXPECT_GT(Found, 200);  // the table exercises found routes, not only failures
}

}  // namespace
}  // namespace qorvex
