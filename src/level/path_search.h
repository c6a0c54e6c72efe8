#pragma once
// FindPathNodeRoute: the depth-first branch-and-bound route search over a path graph.
//
// It walks the links in their stored order, records every route that beats the best so far and
// cuts partial routes off by the bound, by the best route's cumulative costs two nodes further
// on, by a closed list per pass and by stopping at a node that links straight to the goal. The
// result is not always the cheapest route; the rules fix which route it is. Routes costing
// 536870911.0 or more are never returned.
//
// Searches read only a TPathNodeGraph snapshot, never live nodes, so they may run on any
// thread while the main thread edits or frees the graph. The search is iterative (an explicit
// stack), so a long chain of nodes does not exhaust a thread's stack.
//
// The progress record is shared without races: the search stores its own counts into the
// atomics (relaxed), reads MaxStepsSinceBest and RestartRequested at every step, and takes
// RestartPath under the record's lock. Without a record the search touches no atomics.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <stop_token>
#include <vector>

#include "level/path_node_graph.h"
#include "level/path_node_list.h"

namespace qorvex {

class TLevel_PathNodeTargets;

// A route of a graph: node indices from start to goal, and its cost.
struct TPathNodeRoute {
  std::vector<int32_t> Nodes;
  double Cost = 0;
};

class TLevel_PathSearchProgress {
 public:
  // Hands Path to the running search (or the next one): copied under the lock, then the flag
  // is set. The search continues from it after its current pass; nodes that its snapshot lacks
  // are dropped.
  void RequestRestart(const TLevel_PathNodeList& Path);
  // The search's side: when the flag is set, clears it and hands over RestartPath (emptied).
  bool TakeRestart(TLevel_PathNodeList& Path);
  // Empties RestartPath (the search does at its start and end).
  void ClearRestartPath();

  // Steps (node visits) of all searches since the caller last reset it.
  std::atomic<int64_t> TotalSteps{0};
  // Set by the caller; 0 means no limit.
  std::atomic<int64_t> MaxStepsSinceBest{0};
  std::atomic<int64_t> StepsSinceBest{0};
  std::atomic<bool> RestartRequested{false};
  // The running search's working path; nil when no search runs. Only the searching thread
  // reads what it refers to.
  std::atomic<const TPathNodeRoute*> CurrentPath{nullptr};
  // The table object a route-table build is filling; the search does not use it.
  TLevel_PathNodeTargets* Targets = nullptr;
  std::atomic<int32_t> FoundCount{0};
  std::atomic<double> BestCost{0};

 private:
  std::mutex RestartLock_;
  TLevel_PathNodeList RestartPath_;
};

// TDoubleList: an ordered list of doubles (the cumulative costs of the best route).
class TDoubleList {
 public:
  void Add(double Value) { Items.push_back(Value); }
  void Clear() { Items.clear(); }
  int Count() const { return static_cast<int>(Items.size()); }
  // 0 when Index is out of range.
  double Item(int Index) const;
  // 0 for an empty list, else Item(min(Index, Count - 1)).
  double ItemClamped(int Index) const;
  // Clear; then for a route of at least two nodes, entry j is the cost from its first node to
  // its node j + 1, summed left to right.
  void FillFromRoute(const TLevel_PathNodeList& Route);

  std::vector<double> Items;
};

// The thread form: searches Graph from node Start to node Goal. True when a route was chosen:
// Route then holds it (Start first, Goal last, the recorded cost); otherwise Route is
// untouched. False at once for Start = Goal or an index outside the graph. A set Cancel ends
// the search: every visit returns at its first step and the result is false.
bool FindPathNodeRoute(const TPathNodeGraph& Graph, int Start, int Goal, TPathNodeRoute& Route,
                       TLevel_PathSearchProgress* Progress = nullptr, std::stop_token Cancel = {});

// The main-thread form: snapshots Start's parent, searches the same way and fills Route with the
// live nodes. False, Route untouched, for nil nodes, Start = Goal, a Start without parent or a
// Goal that is not among its path-node siblings.
bool FindPathNodeRoute(TLevel_PathNode* Start, TLevel_PathNode* Goal, TLevel_PathNodeList& Route,
                       TLevel_PathSearchProgress* Progress = nullptr, std::stop_token Cancel = {});

}  // namespace qorvex
