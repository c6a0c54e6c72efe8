#pragma once
// ForEachNode: visits Node and its subtree through the Children lists, a node before its
// children, in list order. Children are walked by index with Count() read at every step, so a
// visit that changes a list invalidates nothing (see object_list.h). Depth is bounded by the
// tree's own limit (kMaxNodeDepth).
#include "level/root_object.h"

namespace qorvex {

template <class Visit>
void ForEachNode(TLevel_RootObject& Node, Visit&& VisitNode) {
  VisitNode(Node);
  for (int i = 0; i < Node.Children.Count(); ++i) {
    if (TLevel_RootObject* Child = Node.Children.ItemI(i)) ForEachNode(*Child, VisitNode);
  }
}

}  // namespace qorvex
