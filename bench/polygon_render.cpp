// Polygon drawing cost: 1,024 textured, lightmapped quads on the headless context at 128 x 128,
// drawn through TLevel_Polygon::Render against the same quads sent bare (immediate mode, the two
// textures bound once for the whole set), (a) every frame and (b) compiled once into a display
// list and called. Prints the two ratios renderer / bare.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <vector>

#include "gl_frames.h"
#include "time_reporter.h"
#include "core/engine_options.h"
#include "level/polygon.h"
#include "level/surface_textures.h"
#include "platform/heap_thresholds.h"
#include "platform/processor_info.h"
#include "support/gl_test_context.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

// At 32 quads per row each quad covers 128 / 32 = 4 pixels a side, 16 pixels in all, which keeps
// filling cheap beside the cost of the calls per quad.
constexpr int kSide = 128;
constexpr int kQuadsPerRow = 32;
constexpr int kQuads = kQuadsPerRow * kQuadsPerRow;

// The context, the pool and the quads, built once for all benchmarks.
struct TScene {
  TScene() : Context(kSide, kSide) {
    iMultiTexCount = 4;
    PerformanceFrequency = PerformanceCounterFrequency();
    test::OpenPoolFromFiles(Pool, {{"", "ENTRYNAME", "Walls", ccStored},
                                   test::TextureFile("wall", "DATA", test::SolidBmp(16, 16, 200, 180, 160)),
                                   test::TextureFile("light", "DATA", test::SolidBmp(16, 16, 128, 128, 128))});
    glMatrixMode(GL_PROJECTION);
    // One unit is one quad, so the grid from 0 to 32 fills the view. glOrtho multiplies the
    // current matrix; this relies on the identity a new context starts with and on running only
    // once.
    glOrtho(0, kQuadsPerRow, 0, kQuadsPerRow, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    for (int i = 0; i < kQuads; ++i) {
      auto* Quad = TLevel_RootObject::Create<TLevel_Polygon>(Room);
      // Column and row of the quad, both from integer arithmetic before the conversion to double:
      // quad 37 gets X = 37 % 32 = 5 and Y = 37 / 32 = 1.
      const double X = i % kQuadsPerRow, Y = i / kQuadsPerRow;
      // The corners run counter-clockwise around the quad, the order a triangle fan needs to cover
      // it with two triangles.
      Quad->Vertices = {{X, Y, 0}, {X + 1, Y, 0}, {X + 1, Y + 1, 0}, {X, Y + 1, 0}};
      Quad->TexCoords1 = Quad->LightmapCoords = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
      // Needs the vertices set above; DrawBare sends the resulting Normal too.
      Quad->CalcHesseNormal();
      Quad->BindTexture1(&Pool);
      Quad->Texture1Name = "wall";
      Quad->BindLightmap(&Pool);
      Quad->LightmapName = "light";
      Quad->DoLightmap = true;
      Quads.push_back(Quad);
    }
    // Follows the loop because the quads must have their pool and texture names by then. It also
    // keeps the uploads out of the frames and out of the display lists.
    UploadSurfaceTextures(Room);
  }

  void DrawRendered() {
    for (TLevel_Polygon* Quad : Quads) Quad->Render(GL_TRIANGLE_FAN, true, -1, -1);
  }

  // The same quads with the two textures bound once, coordinates as Render sends them.
  void DrawBare() {
    // Enabling and binding act on the active unit only, so each unit is selected before its own
    // texture is set: the wall on unit 0, the lightmap on unit 1.
    glActiveTexture(GL_TEXTURE0);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Pool.Textures.FindTexture("wall")->ID());
    glActiveTexture(GL_TEXTURE1);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, Pool.Textures.FindTexture("light")->ID());
    for (const TLevel_Polygon* Quad : Quads) {
      glNormal3d(Quad->Normal.x, Quad->Normal.y, Quad->Normal.z);
      glBegin(GL_TRIANGLE_FAN);
      // One index runs through three parallel arrays, so both coordinate arrays must be at least
      // as long as Vertices.
      for (size_t i = 0; i < Quad->Vertices.size(); ++i) {
        const TVec3f& T = Quad->TexCoords1[i];
        const TVec3f& L = Quad->LightmapCoords[i];
        const TVec3d& V = Quad->Vertices[i];
        // Both coordinates come before glVertex3d, which emits the vertex with whatever
        // coordinates and normal are current at that moment.
        glMultiTexCoord2f(GL_TEXTURE0, T.x, T.y);
        glMultiTexCoord2f(GL_TEXTURE1, L.x, L.y);
        glVertex3d(V.x, V.y, V.z);
      }
      glEnd();
    }
    // Part of the timed bare frame, but called once for the whole set and not per quad.
    TLevel_Polygon::ResetTextureUnits();
  }

  // The order of the members matters: the context is created first and destroyed last, so the pool
  // and the room live and die while it exists. Room goes before the pool its quads are bound to,
  // and Quads holds only bare pointers to objects created under Room.
  test::GlTestContext Context;
  TLevel_TexturePoolEntry Pool;
  TLevel_RootObject Room;
  std::vector<TLevel_Polygon*> Quads;
};

TScene& Scene() {
  static TScene Instance;
  return Instance;
}

template <class TDraw>
void Frames(benchmark::State& State, TDraw Draw) {
  bench::GLFrames(State, Draw, kQuads);
}

// GL_COMPILE records the GL calls without executing them, and this happens before the timing. The
// C++ work in Draw, such as the texture lookups by name, therefore runs once, and the timed frames
// replay only the recorded calls.
template <class TDraw>
void ListFrames(benchmark::State& State, TDraw Draw) {
  // Needs a current context before Draw first touches the scene, which is why main builds the
  // scene ahead of the benchmarks.
  const GLuint List = glGenLists(1);
  glNewList(List, GL_COMPILE);
  Draw();
  glEndList();
  Frames(State, [List] { glCallList(List); });
  glDeleteLists(List, 1);
}

void BM_RenderEachFrame(benchmark::State& State) { Frames(State, [] { Scene().DrawRendered(); }); }
void BM_BareEachFrame(benchmark::State& State) { Frames(State, [] { Scene().DrawBare(); }); }
void BM_RenderList(benchmark::State& State) { ListFrames(State, [] { Scene().DrawRendered(); }); }
void BM_BareList(benchmark::State& State) { ListFrames(State, [] { Scene().DrawBare(); }); }

BENCHMARK(BM_RenderEachFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareEachFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RenderList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareList)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  qorvex::bench::InitializeComparing(&argc, argv);
  qorvex::Scene();  // context, pool and uploads outside the timings
  qorvex::bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  const auto EachFrame = Reporter.Ratio("BM_RenderEachFrame", "BM_BareEachFrame");
  const auto List = Reporter.Ratio("BM_RenderList", "BM_BareList");
  // Both ratios share one line, so it appears only if all four benchmarks have run.
  if (EachFrame && List)
    std::printf("%d quads: renderer / bare time ratio %.2f each frame, %.2f from a display list\n", qorvex::kQuads,
                *EachFrame, *List);
  benchmark::Shutdown();
  return 0;
}
