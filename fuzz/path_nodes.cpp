// Reads arbitrary bytes as the "DATA" record of a map's "pathnodes" entry: the "PathNodes" root
// and its children through the scene-tree reader, then resolves the links. Every link must name
// a child of the root; a search from the first to the last node (steps capped once a route is
// found) must end with a route between them over children; a tree of path nodes only must
// settle when written and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/memory_stream.h"
#include "level/path_node.h"
#include "level/path_search.h"
#include "level/root_object.h"
#include "node_records.h"

namespace qorvex::fuzz_target::path_nodes {

namespace {

// True when every child of Root is a path node; aborts on a link to anything but a child.
bool CheckLinks(const qorvex::TLevel_RootObject& Root) {
  bool OnlyPathNodes = true;
  for (const qorvex::TLevel_RootObject* Child : Root.Children.Items()) {
    const auto* Node = dynamic_cast<const qorvex::TLevel_PathNode*>(Child);
    if (Node == nullptr) {
      OnlyPathNodes = false;
      continue;
    }
    for (const qorvex::TLevel_PathNode* Target : Node->Links.Items) {
      if (Root.Children.IndexOf(Target) < 0) std::abort();
    }
  }
  return OnlyPathNodes;
}

// Searches from the first to the last path-node child; aborts on a route that is not between
// them over children of Root.
void CheckSearch(qorvex::TLevel_RootObject& Root) {
  std::vector<qorvex::TLevel_PathNode*> Nodes;
  for (qorvex::TLevel_RootObject* Child : Root.Children.Items()) {
    if (auto* Node = dynamic_cast<qorvex::TLevel_PathNode*>(Child)) Nodes.push_back(Node);
  }
  if (Nodes.size() < 2) return;
  qorvex::TLevel_PathSearchProgress Progress;
  Progress.MaxStepsSinceBest = 64;
  qorvex::TLevel_PathNodeList Route;
  if (!qorvex::FindPathNodeRoute(Nodes.front(), Nodes.back(), Route, &Progress)) return;
  if (Route.Item(0) != Nodes.front() || Route.Item(Route.Count() - 1) != Nodes.back()) std::abort();
  for (const qorvex::TLevel_PathNode* Node : Route.Items) {
    if (Root.Children.IndexOf(Node) < 0) std::abort();
  }
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  qorvex::TMemoryStream Input(Data, static_cast<int64_t>(Size));
  auto Root = std::make_unique<qorvex::TLevel_RootObject>();
  Root->LoadFromStream(Input);
  qorvex::ResolvePathNodeLinks(*Root);
  const bool OnlyPathNodes = CheckLinks(*Root);
  CheckSearch(*Root);
  Root->Children.Clear(true);
  Root.reset();
  qorvex::FlushFreedNodes();
  if (OnlyPathNodes) {
    qorvex::fuzz::CheckNodeRoundTrip<qorvex::TLevel_RootObject>(
        Data, Size, [](qorvex::TLevel_RootObject& Read) { qorvex::ResolvePathNodeLinks(Read); });
  }
  return 0;
}

}  // namespace qorvex::fuzz_target::path_nodes
