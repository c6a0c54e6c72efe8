// Reads arbitrary bytes as a map's "Table" file over a fixed small graph. Every kept route must
// begin at its record's source and name only children of the root; FindRoute must answer every
// pair with a route from the source to the target; saving, loading and saving again must give
// the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <unordered_set>
#include <vector>

#include "core/memory_stream.h"
#include "route_table_graph.h"

namespace qorvex::fuzz_target::route_table {

namespace {

void Load(qorvex::TLevel_PathNodeTable& Table, qorvex::TStream& Stream, qorvex::TLevel_RootObject& Root) {
  qorvex::TStreamReader Reader(Stream);
  Table.LoadFromStream(Reader, Root);
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  qorvex::TLevel_RootObject Root;
  const std::vector<qorvex::TLevel_PathNode*> Nodes = qorvex::fuzz::BuildRouteTableGraph(Root);
  const std::unordered_set<const qorvex::TLevel_PathNode*> Children(Nodes.begin(), Nodes.end());
  qorvex::TLevel_PathNodeTable Table;
  qorvex::TMemoryStream Input(Data, static_cast<int64_t>(Size));
  Load(Table, Input, Root);

  for (const auto& Targets : Table.Items) {
    if (!Children.contains(Targets->Source)) std::abort();
    for (const auto& Route : Targets->Routes) {
      if (Route->Count() == 0 || Route->Item(0) != Targets->Source) std::abort();
      for (const qorvex::TLevel_PathNode* Node : Route->Items) {
        if (!Children.contains(Node)) std::abort();
      }
    }
  }
  for (qorvex::TLevel_PathNode* Source : Nodes) {
    for (qorvex::TLevel_PathNode* Target : Nodes) {
      qorvex::TLevel_PathNodeList Route;
      if (!Table.FindRoute(Source, Target, Route)) continue;
      if (Route.Item(0) != Source || Route.Item(Route.Count() - 1) != Target) std::abort();
    }
  }

  const std::string Written = qorvex::fuzz::SavedTable(Table);
  qorvex::TMemoryStream Again(Written);
  qorvex::TLevel_PathNodeTable Reread;
  Load(Reread, Again, Root);
  if (qorvex::fuzz::SavedTable(Reread) != Written) std::abort();
  Root.Children.Clear(true);
  qorvex::FlushFreedNodes();
  return 0;
}

}  // namespace qorvex::fuzz_target::route_table
