// Level drawing cost: frames of a generated map (16 rooms in a row joined by portals, 200
// textured planes in each) seen along the row from its first room, drawn through the snapshot
// frame with the rooms' display lists and, in the same run, surface by surface. Prints the ratio
// surface by surface / display lists.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "gl_frames.h"
#include "time_reporter.h"
#include "core/engine_options.h"
#include "level/level_snapshot.h"
#include "level/plane.h"
#include "platform/headless_gl_context.h"
#include "platform/heap_thresholds.h"
#include "platform/processor_info.h"
#include "support/portal_rooms.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

constexpr int kSide = 128;
constexpr int kRooms = 16;
constexpr int kRows = 10;     // per side wall
constexpr int kColumns = 10;  // per side wall
constexpr int kPlanesPerRoom = 2 * kRows * kColumns;

// The context, the pool and the prepared level, built once for all benchmarks.
struct TScene {
  TScene() : Context(kSide, kSide) {
    iMultiTexCount = 4;
    PerformanceFrequency = PerformanceCounterFrequency();
    test::OpenPoolFromFiles(
        Pool, {{"", "ENTRYNAME", "Walls", ccStored},
               test::TextureFile("wall", "DATA", test::SolidBmp(16, 16, 200, 180, 160))});
    Level.UseRenderLists = 1;
    test::BuildCorridor(Level, kRooms, true);
    for (int Room = 0; Room < kRooms; ++Room) AddWalls(*Level.Rooms[size_t(Room)]->Geometry, Room);
    PrepareLevelSnapshot(Level, kSide, kSide);
  }

  // Two side walls of tiles (x = -4 and x = 4) along the room, facing into it.
  void AddWalls(TLevel_RootObject& Geometry, int Room) {
    const double Front = -test::kRoomSpacing * Room + test::kRoomSpacing / 2;
    const double TileDepth = test::kRoomSpacing / kColumns, TileHeight = 0.5;
    for (const double X : {-4.0, 4.0}) {
      for (int Row = 0; Row < kRows; ++Row) {
        for (int Column = 0; Column < kColumns; ++Column) {
          const double Z0 = Front - Column * TileDepth, Z1 = Z0 - TileDepth;
          const double Y0 = -2.5 + Row * TileHeight, Y1 = Y0 + TileHeight;
          TLevel_Plane* Tile =
              test::AddQuad(Geometry, {{{X, Y0, Z0}, {X, Y0, Z1}, {X, Y1, Z1}, {X, Y1, Z0}}});
          Tile->BindTexture1(&Pool);
          Tile->Texture1Name = "wall";
        }
      }
    }
  }

  void Draw(bool WithDisplayLists) {
    RenderLevelSnapshot(Level, {0, 0, 0}, {0, 0, 0}, kSide, kSide, WithDisplayLists);
  }

  THeadlessGLContext Context;
  TLevel_TexturePoolEntry Pool;
  TLevel Level;
};

TScene& Scene() {
  static TScene Instance;
  return Instance;
}

void BM_DisplayLists(benchmark::State& State) {
  bench::GLFrames(State, [] { Scene().Draw(true); }, kRooms * kPlanesPerRoom);
}
void BM_SurfaceBySurface(benchmark::State& State) {
  bench::GLFrames(State, [] { Scene().Draw(false); }, kRooms * kPlanesPerRoom);
}

BENCHMARK(BM_DisplayLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SurfaceBySurface)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  qorvex::bench::InitializeComparing(&argc, argv);
  qorvex::Scene();  // context, level, uploads and display lists outside the timings
  qorvex::bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_SurfaceBySurface", "BM_DisplayLists")) {
    std::printf("%d rooms of %d planes: surface by surface / display lists time ratio %.2f\n",
                qorvex::kRooms, qorvex::kPlanesPerRoom, *Ratio);
  }
  benchmark::Shutdown();
  return 0;
}
