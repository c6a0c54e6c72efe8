// The engine's frame on the shipped demo map with the demo gallery hung, from start marker 0
// (no keys held), and, in the same run, the same surfaces drawn bare: one vertex array per
// texture, fanned into triangles, with the frame's view and no engine. Prints the ratio engine
// frame / bare drawing. Needs the build's content (build/bin or $QORVEX_BIN_DIR).
// On llvmpipe the 128 x 128 frame is a few tiles: the rasterizer threads' hand-overs weigh more
// than the drawing. The bare frame has one (its glFinish); the engine's frame two: the mirror's
// reflection must be rasterized before the frame samples it (level/frame_to_texture_copy.h).
// LP_NUM_THREADS=0 rasterizes on the calling thread and shows the drawing alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/texture_pool_entry.h"
#include "engine/engine_multiplayer_game.h"
#include "gl_frames.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/polygon.h"
#include "platform/disk_path.h"
#include "platform/headless_gl_context.h"
#include "platform/processor_info.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/recording_viewer.h"
#include "support/tool_run.h"
#include "time_reporter.h"

namespace qorvex {
namespace {

constexpr int kSide = 128;
constexpr double kFrame = 1.0 / 60;

std::string ShippedFolder(const std::string& Relative) {
  return SystemPath(test::ShippedPath(Relative)) + "\\";
}

// The surfaces of one texture as one array of triangles.
struct TBatch {
  TLevel_TexturePoolEntry* Pool = nullptr;
  std::string Name;
  std::vector<float> Positions;  // x, y, z per vertex
  std::vector<float> Coords;     // s, t per vertex
};

struct TScene {
  TScene() : Context(kSide, kSide) {
    PerformanceFrequency = PerformanceCounterFrequency();
    TexturesFolder = ShippedFolder("Data/Textures");
    ModelsFolder = ShippedFolder("Data/Models");
    SoundsFolder = ShippedFolder("Data/Sounds");
    GalleriesFolder = ShippedFolder("Galleries");
    Engine = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    Engine->SetHost(&Host);
    Engine->UseServerClient = false;
    Engine->GalleryFileName = "DemoGallery.qtp";
    Engine->ScanTexturePackages("", true);
    Engine->LoadMap(ShippedFolder("Data/Maps") + "DemoMap.qMp");
    Loaded = Engine->LevelIsLoaded;
    if (!Loaded) return;
    Engine->RespawnToPosition(0);
    for (int i = 0; i < 60; ++i) EngineFrame();  // settled on the floor
    CollectBatches();
  }

  void EngineFrame() {
    Total += kFrame;
    Engine->ProcessFrame(kFrame, Total);
  }

  // Every visible textured polygon of the rooms, grouped by texture.
  void CollectBatches() {
    std::map<std::pair<TLevel_TexturePoolEntry*, std::string>, TBatch> ByTexture;
    for (const std::unique_ptr<TLevelRoom>& Room : Engine->Level().Rooms) {
      ForEachNode(*Room->Root, [&ByTexture](TLevel_RootObject& Node) {
        auto* Surface = dynamic_cast<TLevel_Polygon*>(&Node);
        if (Surface == nullptr || !Surface->IsVisible || Surface->Texture1Pool == nullptr ||
            Surface->Vertices.size() < 3)
          return;
        TBatch& Batch = ByTexture[{Surface->Texture1Pool, Surface->Texture1Name}];
        Batch.Pool = Surface->Texture1Pool;
        Batch.Name = Surface->Texture1Name;
        for (size_t i = 1; i + 1 < Surface->Vertices.size(); ++i) {
          for (const size_t Corner : {size_t(0), i, i + 1}) {
            const TVec3d& P = Surface->Vertices[Corner];
            Batch.Positions.insert(Batch.Positions.end(), {float(P.x), float(P.y), float(P.z)});
            const TVec3f C =
                Corner < Surface->TexCoords1.size() ? Surface->TexCoords1[Corner] : TVec3f{};
            Batch.Coords.insert(Batch.Coords.end(), {C.x, C.y});
          }
        }
      });
    }
    for (auto& Entry : ByTexture) {
      Triangles += Entry.second.Positions.size() / 9;
      Batches.push_back(std::move(Entry.second));
    }
  }

  void BareFrame() {
    // A fresh depth buffer, as the engine's frame has: otherwise from the second frame on every
    // triangle fails the depth test against itself and nothing is drawn.
    glClear(GL_DEPTH_BUFFER_BIT);
    Host.SetupProjection(-1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(CameraMatrix.data());
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (const TBatch& Batch : Batches) {
      Batch.Pool->BindTexture(Batch.Name, false, GL_TEXTURE_2D);
      glVertexPointer(3, GL_FLOAT, 0, Batch.Positions.data());
      glTexCoordPointer(2, GL_FLOAT, 0, Batch.Coords.data());
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(Batch.Positions.size() / 3));
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
  }

  THeadlessGLContext Context;
  test::EngineFolders Folders;
  test::EngineSingletons Singletons;
  test::RecordingHost Host{kSide, 65};
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> Engine;
  std::vector<TBatch> Batches;
  size_t Triangles = 0;
  double Total = 0;
  bool Loaded = false;
};

TScene& Scene() {
  static TScene Instance;
  return Instance;
}

void BM_EngineFrame(benchmark::State& State) {
  if (!Scene().Loaded) {
    State.SkipWithError("the demo map did not load (build the content first)");
    return;
  }
  bench::GLFrames(State, [] { Scene().EngineFrame(); }, int64_t(Scene().Triangles));
}
void BM_BareTriangles(benchmark::State& State) {
  if (!Scene().Loaded) {
    State.SkipWithError("the demo map did not load (build the content first)");
    return;
  }
  bench::GLFrames(State, [] { Scene().BareFrame(); }, int64_t(Scene().Triangles));
}

BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTriangles)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  qorvex::Scene();  // loading, uploads and display lists outside the timings
  qorvex::bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_EngineFrame", "BM_BareTriangles")) {
    std::printf("demo map, %zu triangles: engine frame / bare triangles time ratio %.2f\n",
                qorvex::Scene().Triangles, *Ratio);
  }
  benchmark::Shutdown();
  return 0;
}
