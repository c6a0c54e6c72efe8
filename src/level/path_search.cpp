/*
 * Finds a route between two nodes of a graph snapshot by a depth-first walk that drops paths once
 * they compare badly with the best route so far. Run starts a pass, Visit walks links from an
 * explicit stack, Enter extends the path and applies the cut-offs, and Record stores each
 * improvement, which tightens later cut-offs. A restart or stop request makes Enter refuse nodes,
 * so the stack unwinds back to Run. Counters and the restart path pass between the search and its
 * observers through atomics and a lock.
 */
#include "level/path_search.h"

#include <algorithm>
#include <utility>

#include "level/path_node.h"

namespace qorvex {

namespace {

constexpr double kInitialBound = 3.4e32;
// A route at or above this cost still tightens the bound and counts as found, but it is not
// chosen, so Run can return false with FoundCount_ above 0.
constexpr double kChoiceLimit = 536870911.0;

// One search over a snapshot. "On the path", "closed in this pass" and "index on the last
// recorded route" are per-node marks; the working path keeps its from-scratch prefix sums
// beside its Cost, so cutting it back costs O(1) and gives the list's recomputed cost bit for
// bit.
class TRouteSearch {
 public:
  TRouteSearch(const TPathNodeGraph& Graph, int Goal, TLevel_PathSearchProgress* Progress,
               std::stop_token Cancel)
      : Graph_(Graph),
        Goal_(Goal),
        Progress_(Progress),
        Cancel_(std::move(Cancel)),
        CanCancel_(Cancel_.stop_possible()),
        OnPath_(static_cast<size_t>(Graph.Count()), 0),
        ClosedPass_(static_cast<size_t>(Graph.Count()), 0),
        LastRouteIndex_(static_cast<size_t>(Graph.Count()), -1) {}

  bool Run(int Start, TPathNodeRoute& Route);

 private:
  struct TFrame {
    int32_t Node;
    int32_t Depth;
    size_t NextLink;
  };

  bool IsOnPath(int Node) const { return OnPath_[static_cast<size_t>(Node)] > 0; }
  // TLevel_PathNodeList.Add on the working path.
  void AddToPath(int Node);
  // Deletes the last nodes until Depth are left, then recomputes the cost (EndUpdate).
  void CutPath(size_t Depth);
  // Path := the restart path (Assign), without the nodes the snapshot lacks.
  void TakeRestartPath(const TLevel_PathNodeList& Restart);
  // Steps 1 to 6 of a visit; true when the node's links are to be walked (a frame is pushed).
  bool Enter(int Node);
  void Visit(int Node);
  void Record();
  bool Promising(int Node) const;

  const TPathNodeGraph& Graph_;
  const int Goal_;
  TLevel_PathSearchProgress* const Progress_;
  const std::stop_token Cancel_;
  const bool CanCancel_;
  bool Cancelled_ = false;

  TPathNodeRoute Path_;
  std::vector<double> Prefix_;  // Prefix_[k]: the left-to-right sum of the path's first k segments
  // Counts, not flags: a restart path is taken without a duplicate check, and each node cut
  // removes just one occurrence.
  std::vector<int32_t> OnPath_;
  std::vector<uint32_t> ClosedPass_;
  uint32_t Pass_ = 0;
  std::vector<TFrame> Stack_;

  double Bound_ = kInitialBound;
  TDoubleList BestPrefix_;
  bool HasBestPrefix_ = false;
  std::vector<int32_t> LastRoute_;
  std::vector<int32_t> LastRouteIndex_;
  int32_t FoundCount_ = 0;
  double Limit_ = kChoiceLimit;
  TPathNodeRoute Chosen_;
  bool HasChosen_ = false;

  int64_t TotalSteps_ = 0;
  int64_t StepsSinceBest_ = 0;
};

void TRouteSearch::AddToPath(int Node) {
  // After a restart the walk begins at the node that already ends the path, which must not be
  // added twice.
  if (IsOnPath(Node)) return;
  ++OnPath_[static_cast<size_t>(Node)];
  if (Path_.Nodes.empty()) {
    Prefix_.assign(1, 0.0);
  } else {
    const double Segment = Graph_.SegmentCost(Path_.Nodes.back(), Node);
    Prefix_.push_back(Prefix_.back() + Segment);
    if (Path_.Nodes.size() == 1) {
      Path_.Cost = Prefix_.back();
    } else {
      Path_.Cost += Segment;
    }
  }
  Path_.Nodes.push_back(Node);
}

void TRouteSearch::CutPath(size_t Depth) {
  while (Path_.Nodes.size() > Depth) {
    --OnPath_[static_cast<size_t>(Path_.Nodes.back())];
    Path_.Nodes.pop_back();
  }
  // Prefix_ keeps its leading 0 even for an empty path. Segments 3 and 4 give {0, 3, 7}; cutting
  // to two nodes leaves {0, 3} and cost 3.
  Prefix_.resize(std::max<size_t>(Depth, 1));
  Path_.Cost = Depth >= 2 ? Prefix_[Depth - 1] : 0.0;
}

void TRouteSearch::TakeRestartPath(const TLevel_PathNodeList& Restart) {
  for (int32_t Node : Path_.Nodes) --OnPath_[static_cast<size_t>(Node)];
  Path_.Nodes.clear();
  Prefix_.assign(1, 0.0);
  for (const TLevel_PathNode* Live : Restart.Items) {
    const int Node = Graph_.IndexOf(Live);
    if (Node < 0) continue;
    if (!Path_.Nodes.empty()) Prefix_.push_back(Prefix_.back() + Graph_.SegmentCost(Path_.Nodes.back(), Node));
    ++OnPath_[static_cast<size_t>(Node)];
    Path_.Nodes.push_back(Node);
  }
  Path_.Cost = Restart.Cost;
}

// A false result does not tell whether Node was appended: the early refusals leave the path alone,
// the later ones do not. The loop in Visit therefore cuts the path back to the frame's depth after
// each refusal.
bool TRouteSearch::Enter(int Node) {
  if (Progress_ != nullptr) {
    Progress_->TotalSteps.store(++TotalSteps_, std::memory_order_relaxed);
    Progress_->StepsSinceBest.store(++StepsSinceBest_, std::memory_order_relaxed);
    const int64_t MaxSteps = Progress_->MaxStepsSinceBest.load(std::memory_order_relaxed);
    // The limit acts only once a route exists; with a limit of 100, step 101 since the last
    // improvement and those that follow are refused.
    if (MaxSteps > 0 && StepsSinceBest_ > MaxSteps && FoundCount_ > 0) return false;
    if (Progress_->RestartRequested.load(std::memory_order_acquire)) return false;
  }
  if (Cancelled_ || (CanCancel_ && Cancel_.stop_requested())) {
    Cancelled_ = true;
    return false;
  }
  AddToPath(Node);
  if (Path_.Cost >= Bound_) return false;
  const int Count = static_cast<int>(Path_.Nodes.size());
  // Compares the path with the best route three segments further on. With best sums {2, 5, 9, 14,
  // 20} and two nodes on the path, index 3 gives 14, so a cost of 15 is dropped although the bound
  // is 20.
  if (HasBestPrefix_ && BestPrefix_.ItemClamped(Count + 1) < Path_.Cost) return false;
  // A direct link to the goal ends the visit, wherever it stands among the links, and no other
  // link of this node is walked.
  for (int32_t Link : Graph_.Links(Node)) {
    if (Link == Goal_ && Graph_.IsReachable(Link) && !IsOnPath(Link)) {
      Record();
      return false;
    }
  }
  Stack_.push_back({Node, Count, 0});
  return true;
}

void TRouteSearch::Visit(int Node) {
  if (!Enter(Node)) return;
  while (!Stack_.empty()) {
    // An index, not a reference, since Enter may push a frame and make the vector reallocate.
    const size_t Top = Stack_.size() - 1;
    const std::span<const int32_t> Links = Graph_.Links(Stack_[Top].Node);
    bool Descended = false;
    while (Stack_[Top].NextLink < Links.size()) {
      const int32_t Link = Links[Stack_[Top].NextLink++];
      if (!Graph_.IsReachable(Link) || !Promising(Link) || IsOnPath(Link)) continue;
      if (Enter(Link)) {
        Descended = true;
        break;
      }
      CutPath(static_cast<size_t>(Stack_[Top].Depth));
    }
    if (Descended) continue;
    // Closed once its links are exhausted; a refusal by Enter does not close a node, so another
    // path can still try it.
    ClosedPass_[static_cast<size_t>(Stack_[Top].Node)] = Pass_;
    Stack_.pop_back();
    if (!Stack_.empty()) CutPath(static_cast<size_t>(Stack_.back().Depth));
  }
}

void TRouteSearch::Record() {
  const double Segment = Graph_.SegmentCost(Path_.Nodes.back(), Goal_);
  const double Reached = Prefix_.back() + Segment;
  // The path's copy with the goal added: a second node makes the list sum from scratch.
  const double Cost = Path_.Nodes.size() == 1 ? Reached : Path_.Cost + Segment;
  if (Cost < Bound_) {
    TPathNodeRoute Route{Path_.Nodes, Cost};
    Route.Nodes.push_back(Goal_);
    Bound_ = Cost;
    // The leading 0 is left out, so entry k is the cost of reaching node k + 1: sums {0, 3} and a
    // last segment of 4 store {3, 7}.
    BestPrefix_.Items.assign(Prefix_.begin() + 1, Prefix_.end());
    BestPrefix_.Add(Reached);
    HasBestPrefix_ = true;
    for (int32_t Node : LastRoute_) LastRouteIndex_[static_cast<size_t>(Node)] = -1;
    LastRoute_ = Route.Nodes;
    for (size_t Index = LastRoute_.size(); Index-- > 0;) {
      LastRouteIndex_[static_cast<size_t>(LastRoute_[Index])] = static_cast<int32_t>(Index);
    }
    ++FoundCount_;
    StepsSinceBest_ = 0;
    if (Progress_ != nullptr) Progress_->StepsSinceBest.store(0, std::memory_order_relaxed);
    if (Route.Cost < Limit_) {
      Limit_ = Route.Cost;
      Chosen_ = std::move(Route);
      HasChosen_ = true;
    }
  }
  if (Progress_ != nullptr) {
    Progress_->FoundCount.store(FoundCount_, std::memory_order_relaxed);
    Progress_->BestCost.store(Bound_, std::memory_order_relaxed);
  }
}

bool TRouteSearch::Promising(int Node) const {
  if (ClosedPass_[static_cast<size_t>(Node)] != Pass_) return true;
  const int32_t Index = LastRouteIndex_[static_cast<size_t>(Node)];
  // A closed node is reopened only on the last recorded route, if the path so far costs less than
  // that route does one node past it. With sums {2, 5, 9} and index 1, a path cost of 4 reopens it
  // and 5 does not.
  return HasBestPrefix_ && Index >= 0 && BestPrefix_.ItemClamped(Index) > Path_.Cost;
}

bool TRouteSearch::Run(int Start, TPathNodeRoute& Route) {
  if (Progress_ != nullptr) {
    Progress_->FoundCount.store(0, std::memory_order_relaxed);
    Progress_->BestCost.store(0, std::memory_order_relaxed);
    Progress_->ClearRestartPath();
    Progress_->StepsSinceBest.store(0, std::memory_order_relaxed);
    Progress_->CurrentPath.store(&Path_, std::memory_order_release);
    TotalSteps_ = Progress_->TotalSteps.load(std::memory_order_relaxed);
  }
  int Node = Start;
  TLevel_PathNodeList Restart;
  for (;;) {
    // A new number voids all closed marks at once, without clearing the array.
    ++Pass_;
    Visit(Node);
    const bool Restarted = !Cancelled_ && Progress_ != nullptr && Progress_->TakeRestart(Restart);
    if (Restarted) {
      TakeRestartPath(Restart);
      // An empty restart path leaves Node unchanged, so the pass begins at the same node again.
      if (!Path_.Nodes.empty()) Node = Path_.Nodes.back();
    }
    if (FoundCount_ > 0 || !Restarted) break;
  }
  if (Progress_ != nullptr) {
    // Path_ dies with this object, so the published pointer must be withdrawn first.
    Progress_->CurrentPath.store(nullptr, std::memory_order_release);
    Progress_->ClearRestartPath();
  }
  if (Cancelled_ || !HasChosen_) return false;
  Route = std::move(Chosen_);
  return true;
}

}  // namespace

void TLevel_PathSearchProgress::RequestRestart(const TLevel_PathNodeList& Path) {
  const std::lock_guard Lock(RestartLock_);
  RestartPath_.Assign(Path);
  RestartRequested.store(true, std::memory_order_release);
}

bool TLevel_PathSearchProgress::TakeRestart(TLevel_PathNodeList& Path) {
  if (!RestartRequested.load(std::memory_order_acquire)) return false;
  const std::lock_guard Lock(RestartLock_);
  // Cleared under the lock, so a request that arrives later sets it again with its own path and is
  // not lost.
  RestartRequested.store(false, std::memory_order_relaxed);
  Path.Assign(RestartPath_);
  RestartPath_.Clear();
  return true;
}

void TLevel_PathSearchProgress::ClearRestartPath() {
  const std::lock_guard Lock(RestartLock_);
  RestartPath_.Clear();
}

double TDoubleList::Item(int Index) const {
  return Index >= 0 && Index < Count() ? Items[static_cast<size_t>(Index)] : 0.0;
}

// Only the upper end is clamped: for {3, 7}, index 5 gives 7 while -1 gives 0.
double TDoubleList::ItemClamped(int Index) const {
  if (Items.empty()) return 0.0;
  return Item(std::min(Index, Count() - 1));
}

void TDoubleList::FillFromRoute(const TLevel_PathNodeList& Route) {
  Clear();
  double Sum = 0;
  for (int Index = 1; Index < Route.Count(); ++Index) {
    const TLevel_PathNode& To = *Route.Item(Index);
    Sum += PathSegmentCost(Route.Item(Index - 1)->Position, To.Position, To.MetaData.CostScale);
    Add(Sum);
  }
}

bool FindPathNodeRoute(const TPathNodeGraph& Graph, int Start, int Goal, TPathNodeRoute& Route,
                       TLevel_PathSearchProgress* Progress, std::stop_token Cancel) {
  if (Start == Goal || Start < 0 || Goal < 0 || Start >= Graph.Count() || Goal >= Graph.Count()) {
    return false;
  }
  TRouteSearch Search(Graph, Goal, Progress, std::move(Cancel));
  return Search.Run(Start, Route);
}

bool FindPathNodeRoute(TLevel_PathNode* Start, TLevel_PathNode* Goal, TLevel_PathNodeList& Route,
                       TLevel_PathSearchProgress* Progress, std::stop_token Cancel) {
  if (Start == nullptr || Goal == nullptr || Start == Goal || Start->Parent() == nullptr) return false;
  const TLevel_RootObject& Root = *Start->Parent();
  const TPathNodeGraph Graph(Root);
  const int GoalIndex = Graph.IndexOf(Goal);
  if (GoalIndex < 0) return false;
  TPathNodeRoute Found;
  // A Start missing from the graph has a negative index, which the index overload refuses.
  if (!FindPathNodeRoute(Graph, Graph.IndexOf(Start), GoalIndex, Found, Progress, std::move(Cancel))) {
    return false;
  }
  return Graph.MapToNodes(Found.Nodes, Found.Cost, Root, Route);
}

}  // namespace qorvex
