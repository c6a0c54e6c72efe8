#pragma once
// TLevel_PathNodeList: an ordered list of path nodes with the cost of walking them in order;
// a node's links and a route are both one. The list never owns its nodes.
//
// Cost is the sum over consecutive pairs (A, B) of PathSegmentCost; fewer than two nodes cost 0.
// Add extends it by the new segment (or recomputes it when the second node arrives); Delete and
// EndUpdate recompute it from scratch, left to right; Assign takes the source's Cost as it is.
// While UpdateCount is above 0 the cost is left alone.
#include <cstdint>
#include <vector>

#include "core/vector_math.h"

namespace qorvex {

class TLevel_PathNode;

// The cost of the segment from From to To when To's CostScale is CostScale.
inline double PathSegmentCost(const TVec3d& From, const TVec3d& To, double CostScale) {
  return Vec3dDistance(From, To) * CostScale;
}

class TLevel_PathNodeList {
 public:
  // False for nil or a node already listed; otherwise appends Node.
  bool Add(TLevel_PathNode* Node);
  // Source's entries in order and its Cost, unchecked.
  void Assign(const TLevel_PathNodeList& Source);
  void Clear();
  bool Remove(const TLevel_PathNode* Node) { return Delete(IndexOf(Node)); }
  // False when Index is out of range; otherwise removes the entry and recomputes the cost.
  bool Delete(int Index);
  int Count() const { return static_cast<int>(Items.size()); }
  // The node at Index; nil when out of range.
  TLevel_PathNode* Item(int Index) const;
  // The index of Node; -1 when absent.
  int IndexOf(const TLevel_PathNode* Node) const;
  // Recomputes Cost from scratch unless UpdateCount is above 0.
  void UpdateCost();
  void BeginUpdate() { ++UpdateCount; }
  // Never below 0; at 0 the cost is recomputed.
  void EndUpdate();

  std::vector<TLevel_PathNode*> Items;
  double Cost = 0;
  int32_t UpdateCount = 0;
};

}  // namespace qorvex
