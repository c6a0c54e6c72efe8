/*
 * Flattens a path graph into arrays indexed by node number and turns a route of such numbers back
 * into node pointers. All links share one target array, in which LinkStart_ marks where each
 * node's part begins and ends. The accessors for a search read only these arrays. MapToNodes
 * returns to the live tree and uses the free count and serials saved at building to reject stale
 * nodes.
 */
#include "level/path_node_graph.h"

#include <unordered_set>
#include <utility>

#include "level/path_node.h"
#include "level/path_node_list.h"
#include "level/root_object.h"

namespace qorvex {

TPathNodeGraph::TPathNodeGraph(const TLevel_RootObject& Root) : FreeCount_(PathNodeFreeCount()) {
  // Every node gets its number before any link is read, since a link may point to a later child.
  for (TLevel_RootObject* Child : Root.Children.Items()) {
    auto* Node = dynamic_cast<TLevel_PathNode*>(Child);
    if (Node == nullptr) continue;
    if (IndexByIdentity_.try_emplace(Node, static_cast<int32_t>(Identity_.size())).second) {
      Identity_.push_back(Node);
    }
  }
  Positions_.reserve(Identity_.size());
  CostScales_.reserve(Identity_.size());
  Reachable_.reserve(Identity_.size());
  LinkStart_.reserve(Identity_.size() + 1);
  LinkStart_.push_back(0);
  Serials_.reserve(Identity_.size());
  for (const TLevel_PathNode* Node : Identity_) {
    Serials_.push_back(Node->Serial());
    Positions_.push_back(Node->Position);
    CostScales_.push_back(Node->MetaData.CostScale);
    Reachable_.push_back(Node->MetaData.IsReachable ? 1 : 0);
    for (const TLevel_PathNode* Target : Node->Links.Items) {
      const int Index = IndexOf(Target);
      if (Index >= 0) LinkTargets_.push_back(Index);
    }
    // Nodes with 2, 0 and 1 kept links give the offsets 0, 2, 2, 3; the equal pair is the empty
    // range of the second node.
    LinkStart_.push_back(LinkTargets_.size());
  }
}

TPathNodeGraph::TPathNodeGraph(std::vector<TVec3d> Positions, std::vector<double> CostScales,
                               const std::vector<bool>& Reachable,
                               const std::vector<std::vector<int32_t>>& Links)
    : Positions_(std::move(Positions)), CostScales_(std::move(CostScales)) {
  const size_t Count = Positions_.size();
  // Missing cost scales become 1.0 and surplus ones are cut; nodes without a Reachable entry count
  // as reachable.
  CostScales_.resize(Count, 1.0);
  Reachable_.assign(Count, 1);
  for (size_t Index = 0; Index < Count && Index < Reachable.size(); ++Index) Reachable_[Index] = Reachable[Index] ? 1 : 0;
  LinkStart_.reserve(Count + 1);
  LinkStart_.push_back(0);
  for (size_t Index = 0; Index < Count; ++Index) {
    if (Index < Links.size()) {
      for (int32_t Target : Links[Index]) {
        if (Target >= 0 && static_cast<size_t>(Target) < Count) LinkTargets_.push_back(Target);
      }
    }
    LinkStart_.push_back(LinkTargets_.size());
  }
}

double TPathNodeGraph::SegmentCost(int From, int To) const {
  // Only the target's scale is passed, so the two directions between a pair can differ in cost.
  return PathSegmentCost(Position(From), Position(To), CostScale(To));
}

int TPathNodeGraph::IndexOf(const TLevel_PathNode* Node) const {
  const auto Found = IndexByIdentity_.find(Node);
  return Found == IndexByIdentity_.end() ? -1 : Found->second;
}

bool TPathNodeGraph::MapToNodes(std::span<const int32_t> Nodes, double Cost,
                                const TLevel_RootObject& Root, TLevel_PathNodeList& Route) const {
  // An empty Nodes passes this check and yields an empty route with the given Cost.
  for (int32_t Index : Nodes) {
    if (Index < 0 || static_cast<size_t>(Index) >= Identity_.size()) return false;
  }
  // An unchanged count means no path node was destroyed since building, so the saved pointers
  // still refer to existing objects and the walk over Root can be skipped.
  if (PathNodeFreeCount() != FreeCount_) {
    const std::vector<TLevel_PathNode*> Children = PathNodeChildren(Root);
    const std::unordered_set<const TLevel_PathNode*> Live(Children.begin(), Children.end());
    for (int32_t Index : Nodes) {
      // Only a live node is read: a node at the address of a destroyed one must be that one.
      const TLevel_PathNode* Node = Identity_[static_cast<size_t>(Index)];
      if (!Live.contains(Node) || Node->Serial() != Serials_[static_cast<size_t>(Index)]) return false;
    }
  }
  std::vector<TLevel_PathNode*> Mapped;
  Mapped.reserve(Nodes.size());
  for (int32_t Index : Nodes) Mapped.push_back(Identity_[static_cast<size_t>(Index)]);
  Route.Items = std::move(Mapped);
  Route.Cost = Cost;
  return true;
}

}  // namespace qorvex
