// Route searches on threads: several searches over one snapshot while the main thread edits
// and frees the live graph, a watcher reading the counters and requesting restarts, cancels,
// a 200,000-node chain on a small stack, and mapping results back after frees.
#include <gtest/gtest.h>
#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <stop_token>
#include <thread>
#include <vector>

#include "level/path_node.h"
#include "level/path_node_graph.h"
#include "level/path_search.h"
#include "path_node_grid.h"

namespace qorvex {
namespace {

// 256 KiB shared by a chain of 200000 nodes is little more than one byte per node, so a search
// that recursed once per node would overflow this stack.
constexpr size_t kSmallStack = 256 * 1024;
constexpr int kChainLength = 200000;

// Runs Work on a thread whose stack is kSmallStack bytes, and waits for it.
class TSmallStackThread {
 public:
  explicit TSmallStackThread(std::function<void()> Work) : Work_(std::move(Work)) {
    pthread_attr_t Attributes;
    pthread_attr_init(&Attributes);
    pthread_attr_setstacksize(&Attributes, kSmallStack);
    // The thread gets a pointer to this object, so the object has to stay in place until it is
    // joined. Run reads nothing but Work_, which is set before the thread starts.
    Started_ = pthread_create(&Thread_, &Attributes, &Run, this) == 0;
    pthread_attr_destroy(&Attributes);
  }
  ~TSmallStackThread() { Join(); }
  bool Started() const { return Started_; }
  void Join() {
    if (Started_) pthread_join(Thread_, nullptr);
    // Clearing the flag makes a second Join do nothing, so the destructor may follow an explicit
    // Join. It also means that Started has to be asked before joining.
    Started_ = false;
  }

 private:
  // pthread_create takes a plain function with one pointer, so the object comes in as Self.
  static void* Run(void* Self) {
    static_cast<TSmallStackThread*>(Self)->Work_();
    return nullptr;
  }
  std::function<void()> Work_;
  pthread_t Thread_{};
  bool Started_ = false;
};

// A chain 0 -> 1 -> ... -> n-1 with unit steps, built from arrays.
TPathNodeGraph Chain(int Length) {
  std::vector<TVec3d> Positions;
  std::vector<std::vector<int32_t>> Links;
  for (int Index = 0; Index < Length; ++Index) {
    Positions.push_back({static_cast<double>(Index), 0, 0});
    // The last node has no link, which makes the chain's end the one place where it stops.
    Links.push_back(Index + 1 < Length ? std::vector<int32_t>{Index + 1} : std::vector<int32_t>{});
  }
  return TPathNodeGraph(std::move(Positions), std::vector<double>(static_cast<size_t>(Length), 1.0), {}, Links);
}

class PathSearchThreads : public ::testing::Test {
 protected:
  ~PathSearchThreads() override {
    Root.Children.Clear(true);
    FlushFreedNodes();
  }
  TLevel_RootObject Root;
};

// Costs are compared exactly: the same search over the same snapshot must give the same sum.
bool SameRoute(const TPathNodeRoute& A, const TPathNodeRoute& B) { return A.Nodes == B.Nodes && A.Cost == B.Cost; }

TEST_F(PathSearchThreads, SearchesOverASnapshotIgnoreEditsAndFreesOfTheLiveGraph) {
  std::vector<TLevel_PathNode*> Nodes = test::PathNodeGrid(Root, 7);
  // The snapshot is taken before the threads start, and they are given only this graph. That is
  // what allows the main thread to change and free the live nodes meanwhile.
  const TPathNodeGraph Graph(Root);
  const int Goal = Graph.Count() - 1;
  TPathNodeRoute Expected;
  ASSERT_TRUE(FindPathNodeRoute(Graph, 0, Goal, Expected));

  std::atomic<int> Mismatches{0};
  std::atomic<int> Running{4};
  std::vector<std::jthread> Searchers;
  for (int Thread = 0; Thread < 4; ++Thread) {
    Searchers.emplace_back([&] {
      for (int Round = 0; Round < 200; ++Round) {
        TPathNodeRoute Route;
        TLevel_PathSearchProgress Progress;
        if (!FindPathNodeRoute(Graph, 0, Goal, Route, &Progress) || !SameRoute(Route, Expected)) ++Mismatches;
      }
      --Running;
    });
  }
  // Meanwhile the main thread relinks, changes settings and frees nodes, last one on the route.
  TLevel_PathNode* const OnRoute = Nodes[static_cast<size_t>(Expected.Nodes[1])];
  size_t Victim = 1;
  // Runs at least once, so the live graph is changed even if the searchers finish early. It stops
  // when they are done or when 10 nodes are left.
  do {
    TLevel_PathNode* Node = Nodes[Victim % Nodes.size()];
    Node->Links.Clear();
    Node->Links.Add(Nodes.front());
    Node->MetaData.CostScale += 1;
    Node->MetaData.IsReachable = !Node->MetaData.IsReachable;
    Node->SetPosition({-1, -1, -1});
    const auto Freed = Nodes.begin() + static_cast<std::ptrdiff_t>((Victim + 3) % Nodes.size());
    // The first node must survive too: the others are linked to it, and it fills Mapped below.
    if (*Freed != OnRoute && *Freed != Nodes.front()) {
      test::FreePathNode(Root, *Freed);
      Nodes.erase(Freed);
    }
    Victim += 5;
  } while (Running.load() > 0 && Nodes.size() > 10);
  test::FreePathNode(Root, OnRoute);
  // Destroying the threads joins them, so all rounds are finished before the mismatches are read.
  Searchers.clear();
  EXPECT_EQ(Mismatches.load(), 0);

  TLevel_PathNodeList Mapped;
  Mapped.Add(Nodes.front());
  EXPECT_FALSE(Graph.MapToNodes(Expected.Nodes, Expected.Cost, Root, Mapped));
  // The failed mapping must leave the list as the caller passed it.
  EXPECT_EQ(Mapped.Items, std::vector<TLevel_PathNode*>{Nodes.front()});
}

TEST_F(PathSearchThreads, MappingBackChecksTheRootOnlyAfterFrees) {
  std::vector<TLevel_PathNode*> Nodes = test::PathNodeGrid(Root, 3);
  const TPathNodeGraph Graph(Root);
  TPathNodeRoute Found;
  // The search works on indexes and fills a plain route. Turning those indexes into live nodes is
  // left to the main thread, after the join.
  std::jthread Searcher([&] { FindPathNodeRoute(Graph, 0, 8, Found); });
  Searcher.join();
  ASSERT_EQ(Found.Nodes.front(), 0);
  TLevel_PathNodeList Route;
  ASSERT_TRUE(Graph.MapToNodes(Found.Nodes, Found.Cost, Root, Route));
  EXPECT_EQ(Route.Item(0), Nodes[0]);
  EXPECT_EQ(Route.Cost, Found.Cost);

  TLevel_RootObject Other;
  TLevel_PathNode::Create(Other);
  Other.Children.Clear(true);
  FlushFreedNodes();  // a node of another root: the check runs and passes
  ASSERT_TRUE(Graph.MapToNodes(Found.Nodes, Found.Cost, Root, Route));
  EXPECT_FALSE(Graph.MapToNodes(Found.Nodes, Found.Cost, Other, Route));  // not that root's nodes

  test::FreePathNode(Root, Nodes[static_cast<size_t>(Found.Nodes[1])]);
  // Emptied first, so the count below shows that the failed mapping added nothing.
  Route.Clear();
  EXPECT_FALSE(Graph.MapToNodes(Found.Nodes, Found.Cost, Root, Route));
  EXPECT_EQ(Route.Count(), 0);
}

TEST_F(PathSearchThreads, AWatcherReadsTheCountersAndRequestsRestarts) {
  std::vector<TLevel_PathNode*> Nodes = test::PathNodeGrid(Root, 10);
  const TPathNodeGraph Graph(Root);
  const int Goal = Graph.Count() - 1;
  TLevel_PathNodeList RestartFrom;
  // The list is filled before either thread starts, and the watcher only hands it on.
  for (size_t Index : {0, 1, 2, 12}) RestartFrom.Add(Nodes[Index]);

  TLevel_PathSearchProgress Progress;
  std::atomic<bool> Done{false};
  // The watcher alone writes these sums, and they are read after it has joined, so they need no
  // atomics. Found and EndAtGoal are used the same way by the searcher.
  int64_t Counters = 0;
  double BestCosts = 0;
  int Found = 0;
  int EndAtGoal = 0;
  std::jthread Searcher([&] {
    for (int Round = 0; Round < 60; ++Round) {
      TPathNodeRoute Route;
      if (FindPathNodeRoute(Graph, 0, Goal, Route, &Progress)) {
        ++Found;
        if (Route.Nodes.back() == Goal && Route.Nodes.front() == 0) ++EndAtGoal;
      }
    }
    Done = true;
  });
  std::jthread Watcher([&] {
    while (!Done.load()) {
      Counters += Progress.TotalSteps.load() + Progress.StepsSinceBest.load() + Progress.FoundCount.load();
      BestCosts += Progress.BestCost.load();
      // A restart is requested while a search has a current path and no earlier request is
      // waiting.
      if (Progress.CurrentPath.load() != nullptr && !Progress.RestartRequested.load()) {
        Progress.RequestRestart(RestartFrom);
      }
      std::this_thread::yield();
    }
  });
  // The searcher sets Done as its last act, which lets the watcher leave its loop, so joining in
  // this order can't hang.
  Searcher.join();
  Watcher.join();
  EXPECT_EQ(Found, 60);
  // Restarts may change the order of the search but not the ends of its route: each one still
  // leads from node 0 to the goal.
  EXPECT_EQ(EndAtGoal, 60);
  EXPECT_GT(Progress.TotalSteps.load(), 60);
  EXPECT_GE(Counters, 0);
  EXPECT_GE(BestCosts, 0.0);
  EXPECT_EQ(Progress.CurrentPath.load(), nullptr);
}

TEST(PathSearchChain, AChainOf200000NodesOnASmallStack) {
  const TPathNodeGraph Graph = Chain(kChainLength);
  TPathNodeRoute Route;
  bool Found = false;
  TSmallStackThread Thread([&] { Found = FindPathNodeRoute(Graph, 0, kChainLength - 1, Route); });
  ASSERT_TRUE(Thread.Started());
  Thread.Join();
  ASSERT_TRUE(Found);
  EXPECT_EQ(Route.Nodes.size(), static_cast<size_t>(kChainLength));
  EXPECT_EQ(Route.Nodes.back(), kChainLength - 1);
  // 200000 nodes are joined by 199999 steps of length 1, a sum a double holds exactly.
  EXPECT_EQ(Route.Cost, kChainLength - 1.0);
}

TEST(PathSearchChain, ACancelEndsTheSearchWithTheRouteUntouched) {
  const TPathNodeGraph Graph = Chain(kChainLength);
  // The one-node route with cost 1.5 can't come from a search of this chain, so any write to the
  // caller's route shows.
  const TPathNodeRoute Untouched{{7}, 1.5};
  {
    std::stop_source Stop;
    Stop.request_stop();
    TPathNodeRoute Route = Untouched;
    TLevel_PathSearchProgress Progress;
    EXPECT_FALSE(FindPathNodeRoute(Graph, 0, kChainLength - 1, Route, &Progress, Stop.get_token()));
    EXPECT_TRUE(SameRoute(Route, Untouched));
    // The search counts its first step before it heeds the stop, so the total is 1 and not 0.
    EXPECT_EQ(Progress.TotalSteps.load(), 1);
  }
  std::stop_source Stop;
  TLevel_PathSearchProgress Progress;
  TPathNodeRoute Route = Untouched;
  // Lets the wait below end even if the search is over before 1000 steps are seen.
  std::atomic<bool> Finished{false};
  bool Found = false;
  TSmallStackThread Thread([&] {
    Found = FindPathNodeRoute(Graph, 0, kChainLength - 1, Route, &Progress, Stop.get_token());
    Finished = true;
  });
  ASSERT_TRUE(Thread.Started());
  while (!Finished.load() && Progress.TotalSteps.load() < 1000) std::this_thread::yield();
  Stop.request_stop();
  Thread.Join();
  // The stop races with the search, so both outcomes are valid. A found route must be complete;
  // otherwise the caller's route must be unchanged.
  if (Found) {
    // Every node but the goal counts as a step, which makes 199999.
    EXPECT_EQ(Progress.TotalSteps.load(), kChainLength - 1);  // it had finished first
    EXPECT_EQ(Route.Nodes.size(), static_cast<size_t>(kChainLength));
  } else {
    EXPECT_LT(Progress.TotalSteps.load(), kChainLength);
    EXPECT_TRUE(SameRoute(Route, Untouched));
  }
}

}  // namespace
}  // namespace qorvex
