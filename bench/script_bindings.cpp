// Binding rows against bare host routines: a compiled script loop makes 10^6 calls of a probe
// field getter and setter through rows (every cell checked, the object resolved by handle),
// and the same loop calls unchecked host routines of the same declaration that leave the object
// cell alone and read and write a float through a pointer they keep. Prints rows / bare time;
// the goal is at most 1.3.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/script_object.h"
#include "script/parser.h"
#include "script/unit_registry.h"
#include "scriptbindings/binding_unit.h"
#include "scriptbindings/unit_declaration.h"
#include "script_loop.h"
#include "time_reporter.h"

namespace qorvex {
namespace {

class TBenchProbe : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TBenchProbe", nullptr)

 public:
  float Value = 0;
};

TBenchProbe Probe;
float* const Kept = &Probe.Value;

TBenchProbe* TheProbe() { return &Probe; }

const TScriptBindingUnit& BenchRowsUnit() {
  static const TScriptBindingUnit Unit(
      "Bench_Script_inc_Rows", "BenchRows",
      {Getter<&TBenchProbe::Value>("TBenchProbe.GetValue"),
       Setter<&TBenchProbe::Value>("TBenchProbe.SetValue"), Free<&TheProbe>("BenchRows_Probe")},
      {&TBenchProbe::StaticScriptClass}, &RegisterBindingUnit<&BenchRowsUnit>);
  return Unit;
}

void RawGet(TScriptHostCall& Call) { Call.Result().SetFloat(*Kept); }
void RawSet(TScriptHostCall& Call) { *Kept = static_cast<float>(Call.Arg(1).Float()); }
void RawProbe(TScriptHostCall& Call) { Call.Result().SetHandle(Probe.ScriptHandle()); }
constexpr TScriptHostRoutine kRawRoutines[] = {{"TBenchProbe.GetValue", RawGet},
                                               {"TBenchProbe.SetValue", RawSet},
                                               {"BenchRaw_Probe", RawProbe}};

bool RegisterRaw(const TUnitRegisterTarget& Target, const std::string& UnitName, bool RunMode) {
  return RegisterUnitRoutines(Target, UnitName, RunMode, "BenchRaw", kRawRoutines);
}

// Unit names the unit both the declaration and the loop use: the bare unit declares what the
// rows' unit does.
std::string WithUnit(std::string Text, const std::string& Unit) {
  for (size_t At = Text.find("BenchRows"); At != std::string::npos;
       At = Text.find("BenchRows", At + Unit.size())) {
    Text.replace(At, 9, Unit);
  }
  return Text;
}

constexpr const char* kLoop =
    "unit Main;\r\nuses BenchRows;\r\nvar P: TBenchProbe;\r\n I: integer;\r\nbegin\r\n"
    " P := BenchRows_Probe;\r\n for I := 1 to 1000000 do P.SetValue(P.GetValue + 1.0);\r\nend.\r\n";

void RunLoop(benchmark::State& State, const std::string& Unit) {
  TQorScript_Parser Parser;
  Parser.OnGetUnitSource = [&Unit](TQorScript_Parser&, const std::string&, std::string& Text) {
    Text = WithUnit(UnitDeclarationSource(BenchRowsUnit(), {}), Unit);
    return true;
  };
  if (bench::RunScriptLoop(State, Parser, WithUnit(kLoop, Unit), [] { Probe.Value = 0; }) &&
      Probe.Value != 1000000.0f) {
    State.SkipWithError("wrong result");
  }
}

void BM_Rows(benchmark::State& State) { RunLoop(State, "BenchRows"); }
void BM_Bare(benchmark::State& State) { RunLoop(State, "BenchRaw"); }

BENCHMARK(BM_Rows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bare)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  using namespace qorvex;
  RegisterScriptUnit("BenchRows", BenchRowsUnit().RegisterProc, "");
  RegisterScriptUnit("BenchRaw", &RegisterRaw, "");
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_Rows", "BM_Bare")) {
    std::printf("10^6 getter and setter calls: rows / bare time ratio %.2f (goal at most 1.3)\n",
                *Ratio);
  }
  benchmark::Shutdown();
  Probe.DropScriptHandle();
  return 0;
}
