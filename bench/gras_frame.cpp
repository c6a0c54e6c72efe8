// One frame of a grass field's blade pass (sort farthest first, fade, the four turned corners of
// every blade) for the default field of 1,600 blades and for 16,384 blades, side by side with
// std::sort of as many float keys, the floor of any farthest-first pass; prints the ratios. The
// camera jumps between two opposite corners of the field every frame, so each sort starts from
// the order the other corner left, in both benchmarks.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "level/gras.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr std::array<TVec3d, 2> kCameras = {TVec3d{-30, 1.7, -30}, TVec3d{30, 1.7, 30}};
constexpr TVec3d kView{10, 45, 0};
constexpr int kDefaultSide = 40;  // the default bounds and spacing: 40 x 40 blades
constexpr int kLargeSide = 128;

// A field of Side x Side blades over the default bounds of -40 to 40.
std::unique_ptr<TLevel_Gras> Field(int Side) {
  EngineOptions.bRenderGras = true;
  auto Gras = std::make_unique<TLevel_Gras>();
  Gras->SpacingX = Gras->SpacingZ = 80.0f / static_cast<float>(Side);
  Gras->Area = {{-41, -41}, {41, -41}, {41, 41}, {-41, 41}};
  Gras->Generate({}, "", "->");
  return Gras;
}

void BM_BladePass(benchmark::State& State) {
  const std::unique_ptr<TLevel_Gras> Gras = Field(static_cast<int>(State.range(0)));
  std::vector<TGrasQuad> Quads;
  size_t Frame = 0;
  for (auto _ : State) {
    ++Frame;
    Gras->BuildBladeQuads(kCameras[Frame & 1], kView, static_cast<double>(Frame) * 0.016, Quads);
    benchmark::DoNotOptimize(Quads.data());
  }
  State.counters["blades"] = static_cast<double>(Gras->Blades.size());
  State.counters["drawn"] = static_cast<double>(Quads.size());
}

void BM_SortFloatKeys(benchmark::State& State) {
  const std::unique_ptr<TLevel_Gras> Gras = Field(static_cast<int>(State.range(0)));
  // Each camera's keys, listed in the order the other camera's frame leaves the blades.
  std::array<std::vector<float>, 2> Keys;
  for (size_t Camera = 0; Camera < 2; ++Camera) {
    Gras->SortBlades(kCameras[1 - Camera]);
    const TVec3d Eye{kCameras[Camera].x, Gras->BaseHeight, kCameras[Camera].z};
    for (const TGrasBlade& Blade : Gras->Blades) {
      Keys[Camera].push_back(static_cast<float>(Vec3dDistance(Eye, {Blade.X, Blade.Y, Blade.Z})));
    }
  }
  std::vector<float> Work;
  size_t Frame = 0;
  for (auto _ : State) {
    ++Frame;
    const std::vector<float>& Source = Keys[Frame & 1];
    Work.assign(Source.begin(), Source.end());
    std::sort(Work.begin(), Work.end(), std::greater<float>());
    benchmark::DoNotOptimize(Work.data());
  }
  State.counters["blades"] = static_cast<double>(Gras->Blades.size());
}

BENCHMARK(BM_BladePass)->Arg(kDefaultSide)->Arg(kLargeSide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_SortFloatKeys)->Arg(kDefaultSide)->Arg(kLargeSide)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  for (int Side : {kDefaultSide, kLargeSide}) {
    const std::string Arg = "/" + std::to_string(Side);
    if (const auto Ratio = Reporter.Ratio("BM_BladePass" + Arg, "BM_SortFloatKeys" + Arg)) {
      std::printf("%d blades: blade pass / bare key sort time ratio %.2f\n", Side * Side, *Ratio);
    }
  }
  benchmark::Shutdown();
  return 0;
}
