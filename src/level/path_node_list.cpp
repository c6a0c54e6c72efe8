/*
 * Keeps an ordered run of node pointers together with the cost of walking it and, for a
 * registering list, a back-pointer in the LinkedIn_ of each node it lists. The rule behind the
 * changes is one LinkedIn_ entry per list entry, so wholesale replacement goes through
 * ReplaceItems, while single edits are paired with Register or Unregister. Between BeginUpdate and
 * its matching EndUpdate, Add and Delete leave Cost stale.
 */
#include "level/path_node_list.h"

#include <algorithm>
#include <utility>

#include "level/path_node.h"

namespace qorvex {

namespace {

// Only the scale of the node being entered counts, so direction matters: over a distance of 10,
// entering a node with scale 2 costs 20, while going back into one with scale 1 costs 10.
double SegmentCost(const TLevel_PathNode& From, const TLevel_PathNode& To) {
  return PathSegmentCost(From.Position, To.Position, To.MetaData.CostScale);
}

}  // namespace

TLevel_PathNodeList::~TLevel_PathNodeList() {
  if (Registers_) {
    for (TLevel_PathNode* Node : Items) Unregister(Node);
  }
}

TLevel_PathNodeList::TLevel_PathNodeList(const TLevel_PathNodeList& Other)
    : Items(Other.Items), Cost(Other.Cost), UpdateCount(Other.UpdateCount) {}

TLevel_PathNodeList::TLevel_PathNodeList(TLevel_PathNodeList&& Other)
    : Cost(Other.Cost), UpdateCount(Other.UpdateCount) {
  // A registering list keeps its entries: they are registered for it.
  if (Other.Registers_) {
    Items = Other.Items;
  } else {
    Items = std::move(Other.Items);
  }
}

TLevel_PathNodeList& TLevel_PathNodeList::operator=(const TLevel_PathNodeList& Other) {
  if (&Other == this) return *this;
  ReplaceItems(Other.Items);
  Cost = Other.Cost;
  UpdateCount = Other.UpdateCount;
  return *this;
}

TLevel_PathNodeList& TLevel_PathNodeList::operator=(TLevel_PathNodeList&& Other) {
  if (&Other == this) return *this;
  ReplaceItems(Other.Registers_ ? Other.Items : std::move(Other.Items));
  Cost = Other.Cost;
  UpdateCount = Other.UpdateCount;
  return *this;
}

void TLevel_PathNodeList::Register(TLevel_PathNode* Node) {
  if (Registers_) Node->LinkedIn_.push_back(this);
}

// Erases one back-pointer, not all of them, so callers make one call per entry they remove.
void TLevel_PathNodeList::Unregister(TLevel_PathNode* Node) {
  if (!Registers_) return;
  std::vector<TLevel_PathNodeList*>& Holders = Node->LinkedIn_;
  const auto Found = std::find(Holders.begin(), Holders.end(), this);
  if (Found != Holders.end()) Holders.erase(Found);
}

void TLevel_PathNodeList::ReplaceItems(std::vector<TLevel_PathNode*> NewItems) {
  // The old nodes must be unregistered while Items still names them; after the move they could not
  // be found.
  for (TLevel_PathNode* Node : Items) Unregister(Node);
  Items = std::move(NewItems);
  for (TLevel_PathNode* Node : Items) Register(Node);
}

bool TLevel_PathNodeList::Add(TLevel_PathNode* Node) {
  if (Node == nullptr || IndexOf(Node) >= 0) return false;
  // A freed node has left every list already; listed now, it would be named after it dies.
  if (Registers_ && Node->Freed()) return false;
  Items.push_back(Node);
  Register(Node);
  if (UpdateCount > 0) return true;
  if (Items.size() == 2) {
    UpdateCost();
  } else if (Items.size() > 2) {
    Cost += SegmentCost(*Items[Items.size() - 2], *Node);
  }
  return true;
}

void TLevel_PathNodeList::Assign(const TLevel_PathNodeList& Source) {
  if (&Source == this) return;
  // UpdateCount stays as it is here, unlike in operator=, so an update in progress continues.
  ReplaceItems(Source.Items);
  Cost = Source.Cost;
}

void TLevel_PathNodeList::Clear() {
  ReplaceItems({});
  Cost = 0;
}

bool TLevel_PathNodeList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  Unregister(Items[static_cast<size_t>(Index)]);
  Items.erase(Items.begin() + Index);
  UpdateCost();
  return true;
}

void TLevel_PathNodeList::DropNode(TLevel_PathNode* Node) {
  // Counted before the erase, since afterwards nothing tells how many back-pointers to remove. On
  // a registering list Unregister shrinks Node->LinkedIn_, so iterators into that vector do not
  // survive this call.
  const auto Gone = static_cast<size_t>(std::count(Items.begin(), Items.end(), Node));
  std::erase(Items, Node);
  for (size_t Entry = 0; Entry < Gone; ++Entry) Unregister(Node);
  UpdateCost();
}

TLevel_PathNode* TLevel_PathNodeList::Item(int Index) const {
  return Index >= 0 && Index < Count() ? Items[static_cast<size_t>(Index)] : nullptr;
}

int TLevel_PathNodeList::IndexOf(const TLevel_PathNode* Node) const {
  const auto Found = std::find(Items.begin(), Items.end(), Node);
  return Found == Items.end() ? -1 : static_cast<int>(Found - Items.begin());
}

void TLevel_PathNodeList::UpdateCost() {
  if (UpdateCount > 0) return;
  double Sum = 0;
  for (size_t Index = 1; Index < Items.size(); ++Index) Sum += SegmentCost(*Items[Index - 1], *Items[Index]);
  Cost = Sum;
}

void TLevel_PathNodeList::EndUpdate() {
  // Updates nest: after two BeginUpdate calls the first EndUpdate leaves the cost alone and the
  // second recomputes it.
  if (UpdateCount > 0) --UpdateCount;
  if (UpdateCount == 0) UpdateCost();
}

}  // namespace qorvex
