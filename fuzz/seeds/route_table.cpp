// Writes "Table" seeds over the route-table fuzz graph: the full table, the table of one source,
// and the empty table, each written by SaveToStream.
#include <string>
#include <vector>

#include "seed_files.h"
#include "../route_table_graph.h"

namespace qorvex::fuzz_seeds::route_table {

int Main(int argc, char** argv) {
  qorvex::TLevel_RootObject Root;
  const std::vector<qorvex::TLevel_PathNode*> Nodes = qorvex::fuzz::BuildRouteTableGraph(Root);
  std::vector<std::string> Seeds;
  qorvex::TLevel_PathNodeTable Table;
  Seeds.push_back(qorvex::fuzz::SavedTable(Table));
  Table.BuildRoutesFrom(Nodes[0], &Root);
  Seeds.push_back(qorvex::fuzz::SavedTable(Table));
  for (size_t Index = 1; Index < Nodes.size(); ++Index) Table.BuildRoutesFrom(Nodes[Index], &Root);
  Seeds.push_back(qorvex::fuzz::SavedTable(Table));
  const int Result = qorvex::fuzz::WriteSeedFiles(argc, argv, Seeds);
  Root.Children.Clear(true);
  qorvex::FlushFreedNodes();
  return Result;
}

}  // namespace qorvex::fuzz_seeds::route_table
