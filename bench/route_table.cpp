// The route-table build (BuildRoutesFrom: one source, a route search to every other node over
// one snapshot) against the Boost Graph Library's dijkstra_shortest_paths from the same source
// with the same edge weights (distance times the target's CostScale). The graphs are shaped
// like hand-made maps: rooms as rings of nodes, neighbouring rooms joined through a door node,
// every link both ways, every seventh node costing twice to enter; about the demo map's size
// (12 rooms) and ten times larger (120 rooms). For each graph the program prints the time
// ratio (table build / Dijkstra) and the share of routes whose cost equals Dijkstra's distance.
#include <benchmark/benchmark.h>

#include <boost/graph/adjacency_list.hpp>
#include <boost/graph/dijkstra_shortest_paths.hpp>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "level/path_node.h"
#include "level/path_node_table.h"
#include "time_reporter.h"

namespace qorvex {
namespace {

constexpr int kRingNodes = 8;
constexpr double kRoomSpacing = 10;
constexpr double kRingRadius = 3;
constexpr int kRoomCounts[] = {12, 120};

using TBoostGraph = boost::adjacency_list<boost::vecS, boost::vecS, boost::directedS, boost::no_property,
                                          boost::property<boost::edge_weight_t, double>>;

// A map of Rooms rooms on a grid 4 rooms wide, built once per room count.
class TMapGraph {
 public:
  explicit TMapGraph(int Rooms) {
    const int Wide = 4;
    std::vector<std::vector<TLevel_PathNode*>> Rings;
    for (int Room = 0; Room < Rooms; ++Room) {
      const double CX = (Room % Wide) * kRoomSpacing;
      const double CZ = (Room / Wide) * kRoomSpacing;
      std::vector<TLevel_PathNode*> Ring;
      for (int Index = 0; Index < kRingNodes; ++Index) {
        const double Angle = 2 * std::numbers::pi * Index / kRingNodes;
        Ring.push_back(Add({CX + kRingRadius * std::cos(Angle), 0, CZ + kRingRadius * std::sin(Angle)}));
      }
      for (int Index = 0; Index < kRingNodes; ++Index) Join(Ring[static_cast<size_t>(Index)], Ring[static_cast<size_t>((Index + 1) % kRingNodes)]);
      Rings.push_back(std::move(Ring));
    }
    // Doors: to the room on the right through the rings' east and west nodes, to the room
    // below through their south and north nodes.
    for (int Room = 0; Room < Rooms; ++Room) {
      const auto& Ring = Rings[static_cast<size_t>(Room)];
      if (Room % Wide + 1 < Wide && Room + 1 < Rooms) {
        TLevel_PathNode* Door = Add(Middle(Ring[0], Rings[static_cast<size_t>(Room + 1)][kRingNodes / 2]));
        Join(Ring[0], Door);
        Join(Door, Rings[static_cast<size_t>(Room + 1)][kRingNodes / 2]);
      }
      if (Room + Wide < Rooms) {
        TLevel_PathNode* Door = Add(Middle(Ring[kRingNodes / 4], Rings[static_cast<size_t>(Room + Wide)][3 * kRingNodes / 4]));
        Join(Ring[kRingNodes / 4], Door);
        Join(Door, Rings[static_cast<size_t>(Room + Wide)][3 * kRingNodes / 4]);
      }
    }
    for (size_t Index = 0; Index < Nodes.size(); Index += 7) Nodes[Index]->MetaData.CostScale = 2;
    Boost = std::make_unique<TBoostGraph>(Nodes.size());
    for (size_t From = 0; From < Nodes.size(); ++From) {
      for (const TLevel_PathNode* To : Nodes[From]->Links.Items) {
        const double Weight = PathSegmentCost(Nodes[From]->Position, To->Position, To->MetaData.CostScale);
        boost::add_edge(From, static_cast<size_t>(Root.Children.IndexOf(To)), Weight, *Boost);
      }
    }
  }
  ~TMapGraph() {
    Root.Children.Clear(true);
    FlushFreedNodes();
  }

  std::vector<double> Distances() const {
    std::vector<double> Distance(Nodes.size());
    boost::dijkstra_shortest_paths(*Boost, 0, boost::distance_map(Distance.data()));
    return Distance;
  }

  TLevel_RootObject Root;
  std::vector<TLevel_PathNode*> Nodes;
  std::unique_ptr<TBoostGraph> Boost;

 private:
  TLevel_PathNode* Add(const TVec3d& At) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(Root);
    Node->SetPosition(At);
    Nodes.push_back(Node);
    return Node;
  }
  static void Join(TLevel_PathNode* A, TLevel_PathNode* B) {
    A->Links.Add(B);
    B->Links.Add(A);
  }
  static TVec3d Middle(const TLevel_PathNode* A, const TLevel_PathNode* B) {
    return Vec3dScale(Vec3dAdd(A->Position, B->Position), 0.5);
  }
};

TMapGraph& Map(int Rooms) {
  static std::unique_ptr<TMapGraph> Maps[2];
  const size_t Slot = Rooms == kRoomCounts[0] ? 0 : 1;
  if (!Maps[Slot]) Maps[Slot] = std::make_unique<TMapGraph>(Rooms);
  return *Maps[Slot];
}

void BM_TableBuild(benchmark::State& State) {
  TMapGraph& Graph = Map(static_cast<int>(State.range(0)));
  TLevel_PathNodeTable Table;
  for (auto _ : State) {
    Table.Clear();
    Table.BuildRoutesFrom(Graph.Nodes[0], &Graph.Root);
    benchmark::DoNotOptimize(Table.Items.back()->Routes.size());
  }
  State.counters["nodes"] = static_cast<double>(Graph.Nodes.size());
}
BENCHMARK(BM_TableBuild)->Arg(kRoomCounts[0])->Arg(kRoomCounts[1])->Unit(benchmark::kMillisecond);

void BM_Dijkstra(benchmark::State& State) {
  TMapGraph& Graph = Map(static_cast<int>(State.range(0)));
  for (auto _ : State) benchmark::DoNotOptimize(Graph.Distances());
  State.counters["nodes"] = static_cast<double>(Graph.Nodes.size());
}
BENCHMARK(BM_Dijkstra)->Arg(kRoomCounts[0])->Arg(kRoomCounts[1])->Unit(benchmark::kMillisecond);

// The share of targets whose table route costs Dijkstra's distance (relative 1e-9).
double ShortestShare(TMapGraph& Graph) {
  TLevel_PathNodeTable Table;
  Table.BuildRoutesFrom(Graph.Nodes[0], &Graph.Root);
  const std::vector<double> Distance = Graph.Distances();
  int Equal = 0;
  for (size_t Index = 1; Index < Graph.Nodes.size(); ++Index) {
    TLevel_PathNodeList Route;
    if (Table.FindRoute(Graph.Nodes[0], Graph.Nodes[Index], Route) &&
        std::abs(Route.Cost - Distance[Index]) <= 1e-9 * Distance[Index]) {
      ++Equal;
    }
  }
  return static_cast<double>(Equal) / static_cast<double>(Graph.Nodes.size() - 1);
}

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  qorvex::bench::InitializeComparing(&argc, argv);
  qorvex::bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  for (int Rooms : qorvex::kRoomCounts) {
    const std::string Arg = "/" + std::to_string(Rooms);
    const auto Ratio = Reporter.Ratio("BM_TableBuild" + Arg, "BM_Dijkstra" + Arg);
    qorvex::TMapGraph& Graph = qorvex::Map(Rooms);
    const std::string RatioText = Ratio ? std::to_string(static_cast<long>(std::lround(*Ratio))) : "(not run)";
    std::printf("%4d rooms, %5zu nodes: table build / Dijkstra time ratio %s, routes of Dijkstra's cost %.1f%%\n",
                Rooms, Graph.Nodes.size(), RatioText.c_str(), 100 * qorvex::ShortestShare(Graph));
  }
  benchmark::Shutdown();
  return 0;
}
