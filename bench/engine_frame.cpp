// The engine's frame on the shipped demo map with the demo gallery hung (the same layout in every
// run), from start marker 0 (no keys held), with the viewer's menus, so that the board's texture
// shows the board's menu as in the viewer; and, in the same run, the same surfaces drawn bare:
// one vertex array per texture and lightmap, fanned into triangles, with the frame's view and the
// level's fog and no engine. Prints the ratio engine frame / bare drawing. Needs the build's
// content (build/bin or $QORVEX_BIN_DIR).
//
// The engine's frame draws into textures before the view: the mirror's reflection and the
// board's menu. On llvmpipe each such pass is a scene of its own that the rasterizer threads
// must finish before the view samples it, and at 128 x 128 the threads' hand-overs weigh more
// than the drawing. So the bare frame makes the same passes: for the mirror, every batch
// mirrored about its plane into the corner at the reflection's size; for the board, the corner
// cleared at the menu texture's size; each copied into a texture as the engine copies
// (level/frame_to_texture_copy.h), then the view. The ratio to the view alone is printed too.
// The engine keeps a menu texture whose menu has not changed (RenderMenuObject): once the board's
// button has settled, the timed engine frames neither draw nor copy the board, while the bare
// frame's board pass stays as it was. LP_NUM_THREADS=0 rasterizes on the calling thread and shows
// the drawing alone.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <tuple>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/resource_names.h"
#include "core/texture_engine.h"
#include "core/texture_pool_entry.h"
#include "demo_map_engine.h"
#include "engine/engine_multiplayer_game.h"
#include "gl_frames.h"
#include "gui/menu_manager.h"
#include "gui/viewer_settings.h"
#include "level/fog.h"
#include "level/frame_to_texture_copy.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/polygon.h"
#include "platform/disk_path.h"
#include "platform/gl_texture_support.h"
#include "platform/headless_gl_context.h"
#include "platform/heap_thresholds.h"
#include "platform/processor_info.h"
#include "scriptbindings/script_bindings.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/recording_viewer.h"
#include "support/tool_run.h"
#include "time_reporter.h"

namespace qorvex {
namespace {

constexpr int kSide = 128;
constexpr double kFrame = 1.0 / 60;
// A pixel more than this far from the clear colour in a channel is covered; from start marker 0
// the rooms' surfaces fill the whole view, so both frames must cover most of it. Two pixels
// closer than this in every channel agree: the two frames draw the same picture, so most of
// their pixels must agree (the mirror's reflection, the board's menu and the pictures' colours
// differ).
constexpr int kCoveredDistance = 8;
constexpr double kLeastCovered = 0.5;
constexpr int kAgreeingDistance = 16;
constexpr double kLeastAgreeing = 0.9;

using TPixels = std::vector<uint8_t>;  // RGBA, kSide x kSide

// The largest difference between pixel i of A and colour B (RGB).
int Distance(const TPixels& A, size_t i, const std::array<int, 3>& B) {
  int Largest = 0;
  for (size_t c = 0; c < 3; ++c) Largest = std::max(Largest, std::abs(A[i + c] - B[c]));
  return Largest;
}

// The share of pixels i for which Counts(i) holds.
template <class TCounts>
double ShareOfPixels(TCounts Counts) {
  int Counted = 0;
  for (size_t i = 0; i < size_t(kSide) * kSide * 4; i += 4) Counted += Counts(i) ? 1 : 0;
  return double(Counted) / (kSide * kSide);
}

// The surfaces of one texture and lightmap as one array of triangles.
struct TBatch {
  TLevel_TexturePoolEntry* Pool = nullptr;
  std::string Name;
  TglBitmap2D* Lightmap = nullptr;  // on unit 1, as the engine draws it with texture 1
  std::vector<float> Positions;       // x, y, z per vertex
  std::vector<float> Coords;          // s, t per vertex
  std::vector<float> LightmapCoords;  // s, t per vertex, with a lightmap
};

// The lightmap the engine draws in the same pass as Surface's texture 1 (none for mirrors and
// shader surfaces, which get it in a pass of their own).
TglBitmap2D* SamePassLightmap(const TLevel_Polygon& Surface) {
  if (!Surface.DoLightmap || Surface.LightmapPool == nullptr || Surface.IsMirror() ||
      Surface.LinkedShaderObject != nullptr) {
    return nullptr;
  }
  return Surface.CachedLightmap;
}

struct TScene {
  TScene()
      : Context(kSide, kSide),
        Menus(MakeMenus(Host)),
        Engine(bench::MakeDemoMapEngine(Host, kSide, Menus.get())) {
    Loaded = Engine->LevelIsLoaded;
    if (!Loaded) return;
    for (int i = 0; i < 60; ++i) EngineFrame();  // settled on the floor
    CollectBatches();
    CollectPasses();
    const TPixels EnginePixels = FramePixels([this] { EngineFrame(); });
    const TPixels BarePixels =
        FramePixels([this] { WithBareState([this] { BareFrame(true); }); });
    std::array<GLfloat, 4> Clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, Clear.data());
    const std::array<int, 3> ClearColour{int(std::lround(Clear[0] * 255)),
                                         int(std::lround(Clear[1] * 255)),
                                         int(std::lround(Clear[2] * 255))};
    const auto CoveredShare = [&ClearColour](const TPixels& Pixels) {
      return ShareOfPixels(
          [&](size_t i) { return Distance(Pixels, i, ClearColour) > kCoveredDistance; });
    };
    EngineCovers = CoveredShare(EnginePixels);
    BareCovers = CoveredShare(BarePixels);
    Agreeing = ShareOfPixels([&](size_t i) {
      const std::array<int, 3> Bare{BarePixels[i], BarePixels[i + 1], BarePixels[i + 2]};
      return Distance(EnginePixels, i, Bare) < kAgreeingDistance;
    });
  }

  ~TScene() {
    for (const TPass& Pass : Passes) glDeleteTextures(1, &Pass.Texture);
    Menus->SetEngine(nullptr);
    Engine->SetMenus(nullptr);
    Engine.reset();
  }

  // The viewer's menus, made as the viewer makes them: its engine's in-game menu list draws the
  // board's menu into the board's texture.
  static std::unique_ptr<TQorvexMenuManager> MakeMenus(TEngineHost& Host) {
    bench::UseShippedFolders();
    auto Menus = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), Host);
    Menus->LoadSkin();
    Menus->BuildPages();
    Menus->SetSkin(TViewerSettings::kDefaultMenuSkin);
    return Menus;
  }

  // The picture one frame of Draw leaves. A frame that draws nothing (a 0 x 0 viewport, say)
  // would time as fast as it likes, and one that draws another picture means nothing either.
  template <class TDraw>
  static TPixels FramePixels(TDraw Draw) {
    glClear(GL_COLOR_BUFFER_BIT);
    Draw();
    TPixels Pixels(size_t(kSide) * kSide * 4);
    glReadPixels(0, 0, kSide, kSide, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    return Pixels;
  }

  bool Measurable() const {
    return Loaded && EngineCovers >= kLeastCovered && BareCovers >= kLeastCovered &&
           Agreeing >= kLeastAgreeing;
  }

  void EngineFrame() {
    Total += kFrame;
    Engine->ProcessFrame(kFrame, Total);
  }

  // Every visible textured polygon of the rooms, grouped by texture and lightmap.
  void CollectBatches() {
    using TKey = std::tuple<TLevel_TexturePoolEntry*, std::string, TglBitmap2D*>;
    std::map<TKey, TBatch> ByTexture;
    for (const std::unique_ptr<TLevelRoom>& Room : Engine->Level().Rooms) {
      ForEachNode(*Room->Root, [&ByTexture](TLevel_RootObject& Node) {
        auto* Surface = dynamic_cast<TLevel_Polygon*>(&Node);
        if (Surface == nullptr || !Surface->IsVisible || Surface->Texture1Pool == nullptr ||
            Surface->Vertices.size() < 3)
          return;
        TglBitmap2D* Lightmap = SamePassLightmap(*Surface);
        TBatch& Batch = ByTexture[{Surface->Texture1Pool, Surface->Texture1Name, Lightmap}];
        Batch.Pool = Surface->Texture1Pool;
        Batch.Name = Surface->Texture1Name;
        Batch.Lightmap = Lightmap;
        for (size_t i = 1; i + 1 < Surface->Vertices.size(); ++i) {
          for (const size_t Corner : {size_t(0), i, i + 1}) {
            const TVec3d& P = Surface->Vertices[Corner];
            Batch.Positions.insert(Batch.Positions.end(), {float(P.x), float(P.y), float(P.z)});
            AddCoord(Batch.Coords, Surface->TexCoords1, Corner);
            if (Lightmap != nullptr)
              AddCoord(Batch.LightmapCoords, Surface->LightmapCoords, Corner);
          }
        }
      });
    }
    for (auto& Entry : ByTexture) {
      Triangles += Entry.second.Positions.size() / 9;
      Batches.push_back(std::move(Entry.second));
    }
  }

  static void AddCoord(std::vector<float>& Coords, const std::vector<TVec3f>& Of, size_t Corner) {
    const TVec3f C = Corner < Of.size() ? Of[Corner] : TVec3f{};
    Coords.insert(Coords.end(), {C.x, C.y});
  }

  // The textures the engine's frame draws before the view: its mirrors in view and the menu
  // surfaces of the visible rooms, each with a texture of the same size for the bare pass.
  void CollectPasses() {
    for (const std::unique_ptr<TLevelRoom>& Room : Engine->Level().Rooms) {
      ForEachNode(*Room->Root, [this](TLevel_RootObject& Node) {
        auto* Mirror = dynamic_cast<TLevel_Polygon*>(&Node);
        if (Mirror != nullptr && Mirror->ReflectionVisible != 0 && Mirror->ReflectionTexture != 0) {
          AddPass(Mirror->ReflectionTexSize.Width, Mirror->ReflectionTexSize.Height,
                  Matrix4dReflection({Mirror->Normal.x, Mirror->Normal.y, Mirror->Normal.z,
                                      Mirror->HesseDeterminate}));
        }
      });
      if (Room->LevelRoomState != kRoomVisible || !GlobalTextures) continue;
      const TLevel_ObjectList& Menus = Room->MenuElements->Children;
      for (int Index = 0; Index < Menus.Count(); ++Index) {
        auto* Surface = dynamic_cast<TLevel_SimpleObject*>(Menus.ItemI(Index));
        TglBitmap2D* Texture = Surface == nullptr ? nullptr : GlobalTextures->FindTexture(
            std::string(kMenuTexturePrefix) + std::to_string(Surface->TagTwoI));
        if (Texture != nullptr) AddPass(Texture->Width(), Texture->Height(), std::nullopt);
      }
    }
  }

  void AddPass(int Width, int Height, std::optional<TMatrix4d> Reflection) {
    TPass Pass{0, std::min(Width, kSide), std::min(Height, kSide), Reflection};
    glGenTextures(1, &Pass.Texture);
    glBindTexture(GL_TEXTURE_2D, Pass.Texture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, Width, Height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glBindTexture(GL_TEXTURE_2D, 0);
    Passes.push_back(Pass);
  }

  void DrawBatches() {
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    for (const TBatch& Batch : Batches) {
      Batch.Pool->BindTexture(Batch.Name, false, GL_TEXTURE_2D);
      glVertexPointer(3, GL_FLOAT, 0, Batch.Positions.data());
      glTexCoordPointer(2, GL_FLOAT, 0, Batch.Coords.data());
      if (Batch.Lightmap != nullptr) UseLightmap(*Batch.Lightmap, Batch.LightmapCoords.data());
      glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(Batch.Positions.size() / 3));
      if (Batch.Lightmap != nullptr) UseLightmap(*Batch.Lightmap, nullptr);
    }
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
  }

  // Coords: the lightmap on unit 1 modulating unit 0, with these coordinates; nil: unit 1 off.
  static void UseLightmap(TglBitmap2D& Lightmap, const float* Coords) {
    glActiveTexture(GL_TEXTURE1);
    glClientActiveTexture(GL_TEXTURE1);
    if (Coords != nullptr) {
      glEnable(GL_TEXTURE_2D);
      Lightmap.Bind();
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, 0, Coords);
    } else {
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
      glDisable(GL_TEXTURE_2D);
    }
    glClientActiveTexture(GL_TEXTURE0);
    glActiveTexture(GL_TEXTURE0);
  }

  void BarePasses() {
    Host.SetupProjection(-1, -1);
    glMatrixMode(GL_MODELVIEW);
    for (const TPass& Pass : Passes) {
      glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
      glViewport(0, 0, Pass.Width, Pass.Height);
      if (Pass.Reflection) {
        glLoadMatrixf(CameraMatrix.data());
        glMultMatrixd(Pass.Reflection->data());
        DrawBatches();
      }
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, Pass.Texture);
      CopyFrameToTexture(Pass.Width, Pass.Height);
      glBindTexture(GL_TEXTURE_2D, 0);
      glDisable(GL_TEXTURE_2D);
    }
    glViewport(0, 0, kSide, kSide);
  }

  // Runs Draw in the bare frame's state, which a bare renderer sets once, not every frame; the
  // engine's state is put back afterwards.
  template <class TDraw>
  void WithBareState(TDraw Draw) {
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    UseBareState();
    Engine->Level().Fog->ApplyFog();
    Draw();
    glPopAttrib();
  }

  // WithPasses: the passes first, as the engine's frame; otherwise the view alone. In the bare
  // state (WithBareState), which it leaves as it found it.
  void BareFrame(bool WithPasses) {
    if (WithPasses) BarePasses();
    // A fresh depth buffer, as the engine's frame has: otherwise from the second frame on every
    // triangle fails the depth test against itself and nothing is drawn.
    glClear(GL_DEPTH_BUFFER_BIT);
    Host.SetupProjection(-1, -1);
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(CameraMatrix.data());
    DrawBatches();
  }

  // The bare frame's own state, whatever the engine's frame left: opaque white modulating one
  // texture on unit 0, and nothing else (with the engine's last colour, alpha 0, and its
  // blending the bare triangles would leave no trace); the fog and lightmaps are set apart.
  static void UseBareState() {
    GLint Units = 1;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &Units);
    for (GLint Unit = Units - 1; Unit >= 0; --Unit) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(Unit));
      for (const GLenum Target : {GL_TEXTURE_1D, GL_TEXTURE_2D, GL_TEXTURE_3D, GL_TEXTURE_CUBE_MAP})
        glDisable(Target);
      for (const GLenum Coordinate : {GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q})
        glDisable(Coordinate);
      glMatrixMode(GL_TEXTURE);
      glLoadIdentity();
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    for (const GLenum Capability :
         {GL_BLEND, GL_ALPHA_TEST, GL_CULL_FACE, GL_LIGHTING, GL_FOG, GL_STENCIL_TEST, GL_SCISSOR_TEST,
          GL_POLYGON_OFFSET_FILL, GL_COLOR_MATERIAL, GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2,
          GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5}) {
      glDisable(Capability);
    }
    glUseProgram(0);
    glColor4f(1, 1, 1, 1);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glMatrixMode(GL_MODELVIEW);
  }

  // One texture the engine draws before the view.
  struct TPass {
    GLuint Texture = 0;
    int Width = 0;
    int Height = 0;
    std::optional<TMatrix4d> Reflection;  // a mirror's; none for a menu
  };

  THeadlessGLContext Context;
  test::EngineFolders Folders;
  test::EngineSingletons Singletons;
  test::RecordingHost Host{kSide, 65};
  std::unique_ptr<TQorvexMenuManager> Menus;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> Engine;
  std::vector<TBatch> Batches;
  std::vector<TPass> Passes;
  size_t Triangles = 0;
  double Total = 0;
  bool Loaded = false;
  double EngineCovers = 0;  // the share of each frame's picture covered
  double BareCovers = 0;
  double Agreeing = 0;  // the share of pixels on which the two frames agree
};

TScene& Scene() {
  static TScene Instance;
  return Instance;
}

// False, with the reason given to State, when the frames cannot be compared.
bool CanMeasure(benchmark::State& State) {
  if (!Scene().Loaded) {
    State.SkipWithError("the demo map did not load (build the content first)");
    return false;
  }
  if (!Scene().Measurable()) {
    State.SkipWithError(
        "a frame leaves most of the picture empty, or the two frames draw different pictures: "
        "their times would mean nothing");
    return false;
  }
  return true;
}

// QORVEX_ENGINE_FRAME_PIXELS=File: the pictures of the first engine frames, RGBA one after the
// other, written to File before the timings, to compare the pictures of two builds byte by byte.
void WriteEngineFrames(const char* File) {
  constexpr int kFrames = 8;
  std::FILE* Out = std::fopen(File, "wb");
  if (Out == nullptr) {
    std::fprintf(stderr, "cannot write %s\n", File);
    return;
  }
  for (int Frame = 0; Frame < kFrames; ++Frame) {
    const TPixels Pixels = TScene::FramePixels([] { Scene().EngineFrame(); });
    std::fwrite(Pixels.data(), 1, Pixels.size(), Out);
  }
  std::fclose(Out);
}

void BM_EngineFrame(benchmark::State& State) {
  if (!CanMeasure(State)) return;
  bench::GLFrames(State, [] { Scene().EngineFrame(); }, int64_t(Scene().Triangles));
}
void BM_BareTriangles(benchmark::State& State) {
  if (!CanMeasure(State)) return;
  const bool WithPasses = State.range(0) != 0;
  Scene().WithBareState([&State, WithPasses] {
    bench::GLFrames(State, [WithPasses] { Scene().BareFrame(WithPasses); },
                    int64_t(Scene().Triangles));
  });
}

// Frames at 128 x 128 take about a millisecond, and the rasterizer's threads make single runs
// scatter by a tenth or more: the ratios are medians over the interleaved repetitions.
BENCHMARK(BM_EngineFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTriangles)->ArgName("passes")->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  qorvex::RegisterScriptBindings();
  qorvex::bench::InitializeComparing(&argc, argv);
  qorvex::Scene();  // loading, uploads and display lists outside the timings
  if (const char* File = std::getenv("QORVEX_ENGINE_FRAME_PIXELS")) qorvex::WriteEngineFrames(File);
  qorvex::bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const auto Passes = Reporter.Ratio("BM_EngineFrame", "BM_BareTriangles/passes:1");
  const auto ViewOnly = Reporter.Ratio("BM_EngineFrame", "BM_BareTriangles/passes:0");
  if (Passes && ViewOnly) {
    std::printf("demo map, %zu triangles, %zu passes before the view: engine frame / bare "
                "triangles time ratio %.2f (to the view alone %.2f; median ratios); the frames cover "
                "%.0f %% and %.0f %% of the picture and agree on %.0f %% of it\n",
                qorvex::Scene().Triangles, qorvex::Scene().Passes.size(), *Passes, *ViewOnly,
                100 * qorvex::Scene().EngineCovers, 100 * qorvex::Scene().BareCovers,
                100 * qorvex::Scene().Agreeing);
  }
  benchmark::Shutdown();
  return 0;
}
