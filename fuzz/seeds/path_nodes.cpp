// Writes "pathnodes" DATA seeds: graphs written by the nodes themselves (a ring with one-way
// spurs and changed settings, a single node, an empty root), and by hand a root of version-1
// nodes and one of nodes with settings records of versions 1 and 2.
#include <cstdint>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/path_node.h"
#include "seed_files.h"
#include "../node_records.h"

namespace qorvex::fuzz_seeds::path_nodes {

namespace {

using qorvex::TLevel_PathNode;
using qorvex::TLevel_RootObject;

std::string Ring(int Count) {
  TLevel_RootObject Root;
  Root.Name = "PathNodes";
  std::vector<TLevel_PathNode*> Nodes;
  for (int Index = 0; Index < Count; ++Index) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(Root);
    Node->SetPosition({static_cast<double>(Index % 4), 0, static_cast<double>(Index / 4)});
    Nodes.push_back(Node);
  }
  for (int Index = 0; Index < Count; ++Index) {
    TLevel_PathNode* Next = Nodes[static_cast<size_t>((Index + 1) % Count)];
    Nodes[static_cast<size_t>(Index)]->Links.Add(Next);
    if (Index % 3 != 0) Next->Links.Add(Nodes[static_cast<size_t>(Index)]);
  }
  if (Count > 2) {
    Nodes[1]->MetaData.CostScale = 3;
    Nodes[2]->MetaData.IsReachable = false;
    Nodes[0]->MetaData.ArrivedScript = "OnArrive";
    Nodes[0]->MetaData.ScriptTagI2 = 5;
  }
  const std::string Bytes = qorvex::fuzz::SavedNode(Root);
  qorvex::FlushFreedNodes();
  return Bytes;
}

// A root record whose children are hand-written path nodes: PathPart writes each node's part.
template <class TPathPart>
std::string HandWritten(int Count, TPathPart PathPart) {
  qorvex::TMemoryStream Stream;
  qorvex::TStreamWriter W(Stream);
  W.WriteInt32(2);
  W.WriteString("PathNodes");
  W.WriteInt32(1);
  W.WriteUInt8(1);
  W.WriteInt32(2);
  W.WriteInt32(Count);
  for (int Index = 0; Index < Count; ++Index) {
    W.WriteInt32(2);
    W.WriteString("old");
    W.WriteInt32(5005);
    W.WriteUInt8(1);
    W.WriteInt32(1);  // marker part
    for (double V : {static_cast<double>(Index), 0.0, 1.0, 0.0, 0.0, 1.0}) W.WriteDouble(V);
    W.WriteInt32(0);
    PathPart(W, Index);
    W.WriteInt32(2);
    W.WriteInt32(0);
  }
  return std::string(Stream.Bytes());
}

void IdList(qorvex::TStreamWriter& W, const std::vector<int32_t>& IDs) {
  W.WriteInt32(1);
  W.WriteInt32(static_cast<int32_t>(IDs.size()));
  for (int32_t ID : IDs) W.WriteInt32(ID);
}

// A settings record of Version with default values.
void OldSettings(qorvex::TStreamWriter& W, int32_t Version) {
  W.WriteInt32(Version);
  for (int Flag = 0; Flag < 3; ++Flag) W.WriteUInt8(0);
  W.WriteDouble(0.2);
  W.WriteUInt8(0);
  W.WriteUInt8(1);
  for (double V : {0.0, 90.0, 0.0}) W.WriteDouble(V);
  W.WriteUInt8(0);
  W.WriteUInt8(1);
  W.WriteDouble(2.0);
  W.WriteUInt8(1);
  if (Version >= 2) {
    for (int Flag = 0; Flag < 4; ++Flag) W.WriteUInt8(Flag % 2);
  }
  for (int Tag = 0; Tag < 3; ++Tag) W.WriteInt32(Tag);
  for (int Tag = 0; Tag < 3; ++Tag) W.WriteDouble(Tag * 0.5);
  for (const char* Text : {"a", "", "c", "Arrived", ""}) W.WriteString(Text);
}

}  // namespace

int Main(int argc, char** argv) {
  const std::vector<std::string> Seeds{
      Ring(6),
      Ring(1),
      Ring(0),
      HandWritten(3,
                  [](qorvex::TStreamWriter& W, int Index) {
                    W.WriteInt32(1);
                    W.WriteInt32(Index + 1);
                    IdList(W, {(Index + 1) % 3 + 1, 7});
                  }),
      HandWritten(2,
                  [](qorvex::TStreamWriter& W, int Index) {
                    W.WriteInt32(2);
                    W.WriteInt32(Index + 1);
                    IdList(W, {2 - Index});
                    OldSettings(W, Index + 1);
                  }),
  };
  return qorvex::fuzz::WriteSeedFiles(argc, argv, Seeds);
}

}  // namespace qorvex::fuzz_seeds::path_nodes
