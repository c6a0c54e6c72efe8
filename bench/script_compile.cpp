// Compile time of one long expression against its length: the compiler works in a single
// pass, so the time per term should stay flat as the unit grows (Complexity: oN).
#include <benchmark/benchmark.h>

#include <string>

#include "script/parser.h"

namespace {

std::string LongSumUnit(int64_t Terms) {
  std::string Source = "unit Sum;\rvar i: integer;\rbegin\r i := 1";
  for (int64_t Term = 0; Term < Terms; ++Term) Source += " + 1";
  Source += ";\rend.";
  return Source;
}

void CompileLongSum(benchmark::State& State) {
  const std::string Source = LongSumUnit(State.range(0));
  for (auto _ : State) {
    qorvex::TQorScript_Parser Parser;
    Parser.SetSource(Source);
    if (!Parser.Compile()) State.SkipWithError("the unit did not compile");
    benchmark::DoNotOptimize(Parser.Code.Count());
  }
  State.SetComplexityN(State.range(0));
}

BENCHMARK(CompileLongSum)->RangeMultiplier(4)->Range(1 << 12, 1 << 18)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

BENCHMARK_MAIN();
