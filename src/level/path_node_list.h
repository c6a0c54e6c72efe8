#pragma once
// TLevel_PathNodeList: an ordered list of path nodes with the cost of walking them in order;
// a node's links and a route are both one. The list never owns its nodes.
//
// Cost is the sum over consecutive pairs (A, B) of PathSegmentCost; fewer than two nodes cost 0.
// Add extends it by the new segment (or recomputes it when the second node arrives); Delete and
// EndUpdate recompute it from scratch, left to right; Assign takes the source's Cost as it is.
// While UpdateCount is above 0 the cost is left alone.
//
// A node's Links list registers every entry with the node it names, as the scene tree registers
// its list entries: a path node freed through the tree or destroyed leaves every Links list that
// holds it at once, and that list recomputes its cost. So Links never name a freed node, whoever
// links to it. Routes are plain lists (copied by the thousand, built on other threads); their
// holders check PathNodeFreeCount(). A copy of any list is a plain list; Items is changed only
// through the operations below.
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
  // Tag of the lists that register their entries: a node's Links.
  struct TRegisterEntries {};

  TLevel_PathNodeList() = default;
  explicit TLevel_PathNodeList(TRegisterEntries) : Registers_(true) {}
  // Unregisters the entries of a registering list.
  ~TLevel_PathNodeList();
  // Plain lists with Other's entries, cost and update count.
  TLevel_PathNodeList(const TLevel_PathNodeList& Other);
  TLevel_PathNodeList(TLevel_PathNodeList&& Other);
  // Other's entries, cost and update count; a registering list registers its new entries.
  TLevel_PathNodeList& operator=(const TLevel_PathNodeList& Other);
  TLevel_PathNodeList& operator=(TLevel_PathNodeList&& Other);

  // False for nil, a node already listed, and (a registering list) a node freed through the
  // tree; otherwise appends Node.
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
  bool RegistersEntries() const { return Registers_; }

  std::vector<TLevel_PathNode*> Items;
  double Cost = 0;
  int32_t UpdateCount = 0;

 private:
  friend class TLevel_PathNode;

  // Items := NewItems, the registrations following.
  void ReplaceItems(std::vector<TLevel_PathNode*> NewItems);
  // Removes every entry of Node and recomputes the cost (Node is leaving).
  void DropNode(TLevel_PathNode* Node);
  void Register(TLevel_PathNode* Node);
  void Unregister(TLevel_PathNode* Node);

  bool Registers_ = false;
};

}  // namespace qorvex
