#include "level/path_node_list.h"

#include <algorithm>

#include "level/path_node.h"

namespace qorvex {

namespace {

double SegmentCost(const TLevel_PathNode& From, const TLevel_PathNode& To) {
  return PathSegmentCost(From.Position, To.Position, To.MetaData.CostScale);
}

}  // namespace

bool TLevel_PathNodeList::Add(TLevel_PathNode* Node) {
  if (Node == nullptr || IndexOf(Node) >= 0) return false;
  Items.push_back(Node);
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
  Items = Source.Items;
  Cost = Source.Cost;
}

void TLevel_PathNodeList::Clear() {
  Items.clear();
  Cost = 0;
}

bool TLevel_PathNodeList::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  Items.erase(Items.begin() + Index);
  UpdateCost();
  return true;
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
  if (UpdateCount > 0) --UpdateCount;
  if (UpdateCount == 0) UpdateCost();
}

}  // namespace qorvex
