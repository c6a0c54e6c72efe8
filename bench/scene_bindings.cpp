// The scene-tree rows against empty routines: compiled script loops of 10^6
// TLevel_Children.ItemI calls over a 64-child list (object results) and of 10^6
// TLevel_RootObject.GetName calls on a split plane (a Self checked through two base classes),
// each beside the same loop bound to empty routines of the same declaration. Prints rows /
// empty time per loop; the goal is at most 1.5.
#include <benchmark/benchmark.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "level/object_list.h"
#include "level/root_object.h"
#include "level/split_plane.h"
#include "script/parser.h"
#include "script/unit_registry.h"
#include "scriptbindings/level_binding_units.h"
#include "scriptbindings/script_bindings.h"
#include "scriptbindings/unit_declaration.h"
#include "script_loop.h"
#include "time_reporter.h"

namespace qorvex {
namespace {

constexpr int kChildren = 64;

// The constructor body can use Root because member initializers run first. Root owns the tree,
// while Plane is a plain pointer that stays valid only as long as Root keeps the node. The plane
// joins the same root after the kChildren plain objects.
struct TScene {
  TScene() {
    for (int Index = 0; Index < kChildren; ++Index) TLevel_RootObject::Create(*Root);
    Plane = TLevel_RootObject::Create<TLevel_SplitPlane>(*Root);
    Plane->Name = "Glass";
  }
  std::unique_ptr<TLevel_RootObject> Root = std::make_unique<TLevel_RootObject>();
  TLevel_SplitPlane* Plane = nullptr;
};

// Built when a script first asks for the list or the plane, then shared by the benchmarks that
// follow, so a loop must leave the tree unchanged.
TScene& Scene() {
  static TScene Instance;
  return Instance;
}

TLevel_ObjectList* SceneList() { return &Scene().Root->Children; }
TLevel_RootObject* ScenePlane() { return Scene().Plane; }

// The unit's initializer names this very function as a template argument. That takes only its
// address, so the static is not re-entered while it is being built. Both variants use this unit
// with its real routines; only the root unit is swapped for the empty one.
const TScriptBindingUnit& FixtureUnit() {
  static const TScriptBindingUnit Unit(
      "Bench_Script_inc_Scene", "BenchScene",
      {Free<&SceneList>("BenchScene_List"), Free<&ScenePlane>("BenchScene_Plane")}, {},
      &RegisterBindingUnit<&FixtureUnit>);
  return Unit;
}

// The empty unit: the routines of "Qor_Level_Root" under their names, doing nothing.
constexpr const char* kEmptyUnit = "BenchEmptyRoot";
// Leaves the arguments and the result cell alone, so its loop measures the call itself with its
// argument passing and result assignment.
void Nothing(TScriptHostCall&) {}
bool RegisterEmpty(const TUnitRegisterTarget& Target, const std::string& UnitName, bool RunMode) {
  // Taking the names from the real rows gives every row an empty counterpart, and a row added
  // later is covered without a change here.
  static const std::vector<TScriptHostRoutine> Routines = [] {
    std::vector<TScriptHostRoutine> Made;
    for (const TScriptBindingRow& Row : LevelRootBindingUnit().Rows) Made.push_back({Row.Name, &Nothing});
    return Made;
  }();
  return RegisterUnitRoutines(Target, UnitName, RunMode, kEmptyUnit, Routines);
}

std::string Renamed(std::string Text, const std::string& From, const std::string& To) {
  // The search resumes behind the inserted text, so a To that contains or equals From, as in the
  // rows' runs, still ends. From must not be empty, or the loop would never finish.
  for (size_t At = Text.find(From); At != std::string::npos; At = Text.find(From, At + To.size())) {
    Text.replace(At, From.size(), To);
  }
  return Text;
}

// The list is fetched once before the loop, so the 10^6 repetitions hold only ItemI and the
// assignment. Index 37 must stay below kChildren.
constexpr const char* kItemLoop =
    "unit Main;\r\nuses Qor_Level_Root, BenchScene;\r\nvar L: TLevel_Children;\r\n"
    " N: TLevel_RootObject;\r\n I: integer;\r\nbegin\r\n L := BenchScene_List;\r\n"
    " for I := 1 to 1000000 do N := L.ItemI(37);\r\nend.\r\n";
constexpr const char* kNameLoop =
    "unit Main;\r\nuses Qor_Level_Root, BenchScene;\r\nvar P: TLevel_RootObject;\r\n"
    " S: string;\r\n I: integer;\r\nbegin\r\n P := BenchScene_Plane;\r\n"
    " for I := 1 to 1000000 do S := P.GetName;\r\nend.\r\n";

std::string Lower(std::string Text) {
  // The cast to unsigned char matters because std::tolower is undefined for negative values other
  // than EOF.
  for (char& C : Text) C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
  return Text;
}

// Unit is "Qor_Level_Root" (the rows) or the empty unit, in the loop and the declarations.
void RunLoop(benchmark::State& State, const char* Loop, const std::string& Unit) {
  // Keys are lower case because the lookup lowers the requested name. For kEmptyUnit the key is
  // "benchemptyroot", and the loop, the root declaration and the fixture's declaration all name
  // BenchEmptyRoot, so their types come from one unit.
  const std::map<std::string, std::string> Sources{
      {Lower(Unit), Renamed(UnitDeclarationSource(LevelRootBindingUnit()), "Qor_Level_Root", Unit)},
      {"benchscene", Renamed(UnitDeclarationSource(FixtureUnit(), ScriptBindingUnits()),
                             "Qor_Level_Root", Unit)}};
  TQorScript_Parser Parser;
  Parser.OnGetUnitSource = [&Sources](TQorScript_Parser&, const std::string& Name, std::string& Text) {
    const auto Found = Sources.find(Lower(Name));
    if (Found == Sources.end()) return false;
    Text = Found->second;
    return true;
  };
  // The result can be ignored: RunScriptLoop itself marks the benchmark as skipped on a compile or
  // run-time error.
  bench::RunScriptLoop(State, Parser, Renamed(Loop, "Qor_Level_Root", Unit));
}

void BM_ItemIRows(benchmark::State& State) { RunLoop(State, kItemLoop, "Qor_Level_Root"); }
void BM_ItemIEmpty(benchmark::State& State) { RunLoop(State, kItemLoop, kEmptyUnit); }
void BM_GetNameRows(benchmark::State& State) { RunLoop(State, kNameLoop, "Qor_Level_Root"); }
void BM_GetNameEmpty(benchmark::State& State) { RunLoop(State, kNameLoop, kEmptyUnit); }

BENCHMARK(BM_ItemIRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemIEmpty)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetNameRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetNameEmpty)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  using namespace qorvex;
  RegisterScriptBindings();
  RegisterScriptUnit("BenchScene", FixtureUnit().RegisterProc, "");
  RegisterScriptUnit(kEmptyUnit, &RegisterEmpty, "");
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  // "ItemI" looks up BM_ItemIRows and BM_ItemIEmpty, so these strings must follow the benchmark
  // function names. Without a ratio, for instance when a filter leaves one of the pair out, no
  // line is printed.
  for (const char* Loop : {"ItemI", "GetName"}) {
    const std::string Name = std::string("BM_") + Loop;
    if (const auto Ratio = Reporter.Ratio(Name + "Rows", Name + "Empty")) {
      std::printf("10^6 %s calls: rows / empty time ratio %.2f (goal at most 1.5)\n", Loop, *Ratio);
    }
  }
  benchmark::Shutdown();
  FlushFreedNodes();
  return 0;
}
