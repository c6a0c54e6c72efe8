#pragma once
// What the route-table fuzz target and its seed writer share: a table's written bytes, and the
// fixed graph that the target reads tables over and the seed writer builds them on: a ring of five nodes joined both ways, a one-way spur to a sixth, node 3 costing
// twice to enter, and the last two nodes sharing id 4 (the first of them answers to it).
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "level/path_node.h"
#include "level/path_node_table.h"

namespace qorvex::fuzz {

inline std::vector<TLevel_PathNode*> BuildRouteTableGraph(TLevel_RootObject& Root) {
  std::vector<TLevel_PathNode*> Nodes;
  for (int Index = 0; Index < 7; ++Index) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(Root);
    Node->SetPosition({static_cast<double>(Index), 0, static_cast<double>(Index % 2)});
    Nodes.push_back(Node);
  }
  Nodes[2]->MetaData.CostScale = 2;
  Nodes[6]->UniqueID = 4;
  for (size_t Index = 0; Index < 5; ++Index) {
    Nodes[Index]->Links.Add(Nodes[(Index + 1) % 5]);
    Nodes[(Index + 1) % 5]->Links.Add(Nodes[Index]);
  }
  Nodes[4]->Links.Add(Nodes[5]);
  Nodes[5]->Links.Add(Nodes[6]);
  Nodes[6]->Links.Add(Nodes[0]);
  return Nodes;
}

inline std::string SavedTable(TLevel_PathNodeTable& Table) {
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Table.SaveToStream(Writer);
  return std::string(Stream.Bytes());
}

}  // namespace qorvex::fuzz
