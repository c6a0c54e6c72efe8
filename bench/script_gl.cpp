// Map scripts drawing through "Qor_OpenGL" on the headless context at 128 x 128: a script that
// draws 1,000 coloured triangles per frame inside the guard's frame against the same GL calls
// made from C++ (bare), printed as the ratio script / bare; and the armed guard's frame bracket
// (snapshot and restore, no script call) against an empty frame, in microseconds per frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "gl_frames.h"
#include "time_reporter.h"
#include "platform/gl_frame_hooks.h"
#include "platform/heap_thresholds.h"
#include "scriptbindings/script_gl_guard.h"
#include "support/binding_harness.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

constexpr int kSide = 128;
constexpr int kTriangles = 1000;
constexpr float kStep = 2.0f / kTriangles;

// The context and the compiled script, built once for all benchmarks.
struct TScene {
  TScene() : Context(kSide, kSide), Harness({}) {
    const std::string Step = std::to_string(kStep);
    Compiled = Harness.Run(
        "unit Main;\r\nuses Qor_OpenGL;\r\nvar I: Integer; X: Single;\r\nbegin\r\n"
        " glBegin(" + std::to_string(GL_TRIANGLES) + ");\r\n X := -1.0;\r\n"
        " for I := 0 to " + std::to_string(kTriangles - 1) + " do\r\n begin\r\n"
        "  glColor3f(X, 0.5, 1.0 - X);\r\n"
        "  glVertex2f(X, -1.0); glVertex2f(X + " + Step + ", -1.0); glVertex2f(X, 1.0);\r\n"
        "  X := X + " + Step + ";\r\n end;\r\n glEnd;\r\nend.\r\n");
    for (const std::string& Message : Harness.CompileMessages()) {
      std::fprintf(stderr, "%s\n", Message.c_str());
    }
    ScriptGLGuard().Arm();
  }

  void DrawScript() {
    TGLFrameScope Frame;
    Harness.Manager.RunScript("Main");
  }

  static void DrawBare() {
    glBegin(GL_TRIANGLES);
    float X = -1.0f;
    for (int I = 0; I < kTriangles; ++I) {
      glColor3f(X, 0.5f, 1.0f - X);
      glVertex2f(X, -1.0f);
      glVertex2f(X + kStep, -1.0f);
      glVertex2f(X, 1.0f);
      X += kStep;
    }
    glEnd();
  }

  test::GlTestContext Context;
  test::TBindingHarness Harness;
  bool Compiled = false;
};

TScene& Scene() {
  static TScene Instance;
  return Instance;
}

void BM_ScriptTriangles(benchmark::State& State) {
  if (!Scene().Compiled) State.SkipWithError("the script did not compile");
  bench::GLFrames(State, [] { Scene().DrawScript(); }, kTriangles);
  if (!Scene().Harness.RunTimeError().empty()) State.SkipWithError("the script failed");
}
void BM_BareTriangles(benchmark::State& State) {
  bench::GLFrames(State, [] { TScene::DrawBare(); }, kTriangles);
}

void BM_GuardBracket(benchmark::State& State) {
  for (auto _ : State) TGLFrameScope Frame;
}
void BM_EmptyFrame(benchmark::State& State) {
  for (auto _ : State) benchmark::ClobberMemory();
}

BENCHMARK(BM_ScriptTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareTriangles)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GuardBracket)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EmptyFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  qorvex::bench::InitializeComparing(&argc, argv);
  qorvex::Scene();  // context and compile outside the timings
  qorvex::bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_ScriptTriangles", "BM_BareTriangles")) {
    std::printf("%d triangles per frame: script / bare time ratio %.2f\n", qorvex::kTriangles,
                *Ratio);
  }
  const auto Bracket = Reporter.Time("BM_GuardBracket");
  const auto Empty = Reporter.Time("BM_EmptyFrame");
  if (Bracket && Empty) {
    std::printf("armed guard bracket: %.2f us per frame, empty frame %.3f us\n", *Bracket, *Empty);
  }
  benchmark::Shutdown();
  return 0;
}
