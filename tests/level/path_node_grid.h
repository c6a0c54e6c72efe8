// Path graphs for the route-search and bot thread tests (header only: thread tests link no
// helpers): a grid of live nodes and the developer mode's way of freeing one.
#pragma once

#include <vector>

#include "level/path_node.h"

namespace qorvex::test {

// A Side x Side grid of path nodes under Root, 1 apart along x and 1.1 along z, each joined both
// ways to its neighbours.
inline std::vector<TLevel_PathNode*> PathNodeGrid(TLevel_RootObject& Root, int Side) {
  std::vector<TLevel_PathNode*> Nodes;
  for (int Index = 0; Index < Side * Side; ++Index) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(Root);
    Node->SetPosition({static_cast<double>(Index % Side), 0, static_cast<double>(Index / Side) * 1.1});
    Nodes.push_back(Node);
  }
  for (int Index = 0; Index < Side * Side; ++Index) {
    TLevel_PathNode* Node = Nodes[static_cast<size_t>(Index)];
    if (Index % Side + 1 < Side) Node->Links.Add(Nodes[static_cast<size_t>(Index + 1)]);
    if (Index % Side > 0) Node->Links.Add(Nodes[static_cast<size_t>(Index - 1)]);
    if (Index + Side < Side * Side) Node->Links.Add(Nodes[static_cast<size_t>(Index + Side)]);
    if (Index >= Side) Node->Links.Add(Nodes[static_cast<size_t>(Index - Side)]);
  }
  return Nodes;
}

// Frees Node the way the developer mode does: out of every link list first, then through the
// tree, flushed at once.
inline void FreePathNode(TLevel_RootObject& Root, TLevel_PathNode* Node) {
  for (TLevel_PathNode* Other : PathNodeChildren(Root)) Other->Links.Remove(Node);
  Root.Children.DeleteO(Node, true);
  FlushFreedNodes();
}

}  // namespace qorvex::test
