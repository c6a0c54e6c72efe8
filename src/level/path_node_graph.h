#pragma once
// TPathNodeGraph: an immutable snapshot of one path graph for route searches on any thread.
//
// Built on the main thread from the path-node children of a root (or, for tests and benchmarks,
// from plain arrays). Per node it holds the position, CostScale, IsReachable and the links as
// node indices in Links order. A link whose target is not a path-node child of the root is
// dropped unread: targets are looked up by identity only. The nodes' identities serve only to
// map results back to live nodes on the main thread; nothing here dereferences them after
// building.
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

#include "core/vector_math.h"

namespace qorvex {

class TLevel_PathNode;
class TLevel_PathNodeList;
class TLevel_RootObject;

class TPathNodeGraph {
 public:
  // Main thread: a snapshot of Root's path-node children, in child order.
  explicit TPathNodeGraph(const TLevel_RootObject& Root);
  // A graph without live nodes. Every array has one entry per node; a link index outside
  // 0..n-1 is dropped.
  TPathNodeGraph(std::vector<TVec3d> Positions, std::vector<double> CostScales,
                 const std::vector<bool>& Reachable, const std::vector<std::vector<int32_t>>& Links);

  int Count() const { return static_cast<int>(Positions_.size()); }
  const TVec3d& Position(int Node) const { return Positions_[static_cast<size_t>(Node)]; }
  double CostScale(int Node) const { return CostScales_[static_cast<size_t>(Node)]; }
  bool IsReachable(int Node) const { return Reachable_[static_cast<size_t>(Node)] != 0; }
  std::span<const int32_t> Links(int Node) const {
    return {LinkTargets_.data() + LinkStart_[static_cast<size_t>(Node)],
            LinkTargets_.data() + LinkStart_[static_cast<size_t>(Node) + 1]};
  }
  // The cost of the segment from node From to node To.
  double SegmentCost(int From, int To) const;

  // The index of Node (compared by identity only); -1 when the snapshot lacks it.
  int IndexOf(const TLevel_PathNode* Node) const;
  // PathNodeFreeCount() when the snapshot was taken.
  uint64_t FreeCountAtSnapshot() const { return FreeCount_; }

  // Main thread: Route := the live nodes of Nodes (indices) with Cost, as Assign would. When
  // path nodes were destroyed since the snapshot, every node must still be a child of Root
  // (the caller's live root) and the same node (its Serial, not only its address), else the
  // result is false and Route is untouched. False too for
  // an index outside the graph or a graph built from arrays.
  bool MapToNodes(std::span<const int32_t> Nodes, double Cost, const TLevel_RootObject& Root,
                  TLevel_PathNodeList& Route) const;

 private:
  std::vector<TVec3d> Positions_;
  std::vector<double> CostScales_;
  std::vector<uint8_t> Reachable_;
  std::vector<size_t> LinkStart_;  // Count() + 1 offsets into LinkTargets_
  std::vector<int32_t> LinkTargets_;
  std::vector<TLevel_PathNode*> Identity_;  // empty for a graph built from arrays
  std::vector<uint64_t> Serials_;           // of Identity_
  std::unordered_map<const TLevel_PathNode*, int32_t> IndexByIdentity_;
  uint64_t FreeCount_ = 0;
};

}  // namespace qorvex
