// The script machine against Lua 5.4 on the same six workloads: recursive fib(27), a loop of
// 10^7 integer additions, 10^5 string appends, 10^6 calls of a host routine (Lua: math.sin),
// and two string list workloads of the unit "Classes": 10^5 pseudo-random strings added to a
// sorted list and looked up again (Lua: a binary search with table.insert), and 10^5 unsorted
// adds and a sort (Lua: table.insert and table.sort).
// The script side is source text compiled by the script compiler, so the machine runs exactly
// the instructions a script of the game would; the unit "Bench" offers the host routines.
// Each workload checks its result, and the program ends with a table of time ratios
// (script / Lua).
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "script/host_routine.h"
#include "script/parser.h"
#include "script/runtime.h"
#include "script/unit_registry.h"
#include "scriptbindings/script_bindings.h"
#include "time_reporter.h"

namespace qorvex {
namespace {

// The value a program hands back through the Report routines.
long double Reported = 0;
std::string ReportedText;
void ReportRoutine(TScriptHostCall& Call) {
  if (Call.Arg(0).TypeCode() == ScriptType::String) {
    ReportedText = Call.Arg(0).String();
  } else {
    Reported = Call.Arg(0).Float();
  }
}
// In double, as Lua's math.sin computes: the workload measures the call, not the sine.
void SinRoutine(TScriptHostCall& Call) {
  Call.Result().SetFloat(std::sin(Call.Arg(0).Double()));
}

constexpr const char* kBenchUnit = "Bench";
constexpr const char* kBenchSource =
    "unit Bench;\r"
    "procedure Report(n: integer); external;\r"
    "procedure ReportFloat(x: single); external;\r"
    "procedure ReportText(s: string); external;\r"
    "function HostSin(x: integer): single; external;\r"
    "begin\rend.";
constexpr TScriptHostRoutine kBenchRoutines[] = {{"Report", ReportRoutine},
                                                 {"ReportFloat", ReportRoutine},
                                                 {"ReportText", ReportRoutine},
                                                 {"HostSin", SinRoutine}};

bool RegisterBench(const TUnitRegisterTarget& Target, const std::string& UnitName, bool RunMode) {
  if (RunMode) return Target.RunTime != nullptr && BindUnitRoutines(*Target.RunTime, kBenchUnit, kBenchRoutines);
  return Target.Parser != nullptr && BindUnitRoutines(*Target.Parser, UnitName, kBenchUnit, kBenchRoutines);
}

constexpr const char* kFibSource =
    "unit Fib;\ruses Bench;\r"
    "function fib(n: integer): integer;\r"
    "begin\r if n < 2 then result := n else result := fib(n - 1) + fib(n - 2);\rend;\r"
    "begin\r Report(fib(27));\rend.";
constexpr const char* kLoopSource =
    "unit Loop;\ruses Bench;\rvar s, i: integer;\r"
    "begin\r s := 0;\r for i := 1 to 10000000 do s := s + i;\r Report(s);\rend.";
constexpr const char* kAppendSource =
    "unit Append;\ruses Bench;\rvar s: string; i: integer;\r"
    "begin\r s := '';\r for i := 1 to 100000 do s := s + 'x';\r ReportText(s);\rend.";
constexpr const char* kHostCallSource =
    "unit HostCall;\ruses Bench;\rvar x: single; i: integer;\r"
    "begin\r for i := 1 to 1000000 do x := HostSin(i);\r ReportFloat(x);\rend.";

constexpr const char* kSortedListSource =
    "unit SortedList;\ruses Bench, Classes;\rvar L: TStringList; i, r, n: integer;\r"
    "begin\r L := L.Create;\r L.SetSorted(True);\r r := 1;\r"
    " for i := 1 to 100000 do begin\r  r := r * 1103515245 + 12345;\r  L.Add(IntToStr(r));\r end;\r"
    " r := 1;\r n := 0;\r"
    " for i := 1 to 100000 do begin\r  r := r * 1103515245 + 12345;\r"
    "  if L.IndexOf(IntToStr(r)) >= 0 then n := n + 1;\r end;\r"
    " L.Free;\r Report(n);\rend.";
constexpr const char* kSortListSource =
    "unit SortList;\ruses Bench, Classes;\rvar L: TStringList; i, r: integer;\r"
    "begin\r L := L.Create;\r r := 1;\r"
    " for i := 1 to 100000 do begin\r  r := r * 1103515245 + 12345;\r  L.Add(IntToStr(r));\r end;\r"
    " L.Sort;\r Report(L.Count);\r L.Free;\rend.";

struct Workload {
  const char* Name;
  const char* Script;
  const char* Lua;
  // The result: a number (the script's 32-bit integers wrap, Lua's do not), or for a text its
  // length (ExpectedLength, with NaN as the numbers).
  double ScriptExpected;
  double LuaExpected;
  size_t ExpectedLength;
};

bool IsRight(double Expected, size_t ExpectedLength, double Number, size_t Length) {
  return std::isnan(Expected) ? Length == ExpectedLength : std::fabs(Number - Expected) < 1e-3;
}

const Workload kWorkloads[] = {
    {"fib27", kFibSource,
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
     "return fib(27)",
     196418.0, 196418.0, 0},
    {"loop1e7", kLoopSource,
     "local s = 0 for i = 1, 10000000 do s = s + i end return s",
     static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(50000005000000ULL))),
     50000005000000.0, 0},
    {"append1e5", kAppendSource,
     "local s = '' for i = 1, 100000 do s = s .. 'x' end return s", NAN, NAN, 100000},
    {"hostcall1e6", kHostCallSource,
     "local x = 0 for i = 1, 1000000 do x = math.sin(i) end return x",
     std::sin(1000000.0), std::sin(1000000.0), 0},
    {"sortedlist1e5", kSortedListSource,
     "local function find(t, s) local lo, hi = 1, #t "
     "while lo <= hi do local mid = (lo + hi) // 2 local v = t[mid] "
     "if v == s then return mid elseif v < s then lo = mid + 1 else hi = mid - 1 end end "
     "return nil, lo end "
     "local t, r, n = {}, 1, 0 "
     "for i = 1, 100000 do r = (r * 1103515245 + 12345) % 4294967296 local s = tostring(r) "
     "local at, place = find(t, s) if not at then table.insert(t, place, s) end end "
     "r = 1 for i = 1, 100000 do r = (r * 1103515245 + 12345) % 4294967296 "
     "if find(t, tostring(r)) then n = n + 1 end end return n",
     100000.0, 100000.0, 0},
    {"sortlist1e5", kSortListSource,
     "local t, r = {}, 1 "
     "for i = 1, 100000 do r = (r * 1103515245 + 12345) % 4294967296 "
     "table.insert(t, tostring(r)) end table.sort(t) return #t",
     100000.0, 100000.0, 0},
};

void RunScript(benchmark::State& State, const Workload& Work) {
  TQorScript_RunTime RunTime;
  std::string Failure;
  RunTime.OnRuntimeError = [&Failure](TQorScript_RunTime&, int32_t, const std::string& Text) {
    Failure = Text;
  };
  TQorScript_Parser Parser;
  std::string Messages;
  Parser.OnMessage = [&Messages](TQorScript_Parser&, int, const std::string& Text, const std::string&,
                                 int32_t, int32_t) { Messages += Text + "; "; };
  Parser.SetSource(Work.Script);
  if (!Parser.Compile()) {
    State.SkipWithError(("the script did not compile: " + Messages).c_str());
    return;
  }
  RunTime.Reset(true);
  RunTime.AssignProgram(Parser.Code);
  for (auto _ : State) {
    RunTime.Reset(false);
    RunTime.Run();
  }
  if (!Failure.empty()) State.SkipWithError(Failure.c_str());
  if (!IsRight(Work.ScriptExpected, Work.ExpectedLength, static_cast<double>(Reported),
               ReportedText.size())) {
    State.SkipWithError("wrong result");
  }
}

void RunLua(benchmark::State& State, const Workload& Work) {
  lua_State* Lua = luaL_newstate();
  luaL_openlibs(Lua);
  if (luaL_loadstring(Lua, Work.Lua) != LUA_OK) {
    State.SkipWithError(lua_tostring(Lua, -1));
    lua_close(Lua);
    return;
  }
  bool Right = true;
  for (auto _ : State) {
    lua_pushvalue(Lua, -1);
    lua_call(Lua, 0, 1);
    size_t Length = 0;
    if (lua_type(Lua, -1) == LUA_TSTRING) lua_tolstring(Lua, -1, &Length);
    Right = IsRight(Work.LuaExpected, Work.ExpectedLength, lua_tonumber(Lua, -1), Length);
    lua_pop(Lua, 1);
  }
  lua_close(Lua);
  if (!Right) State.SkipWithError("wrong result");
}

// Collects the real time per iteration of each run, then prints script / Lua per workload.
// Times are the medians of the repetitions, the ratio the median of their ratios.
class RatioReporter : public bench::TimeReporter {
 public:
  void Finalize() override {
    TimeReporter::Finalize();
    std::printf("\n%-14s %14s %14s %10s\n", "workload", "script", "lua", "ratio");
    for (const Workload& Work : kWorkloads) {
      const std::string ScriptName = std::string("script/") + Work.Name;
      const std::string LuaName = std::string("lua/") + Work.Name;
      const auto Script = Time(ScriptName);
      const auto Lua = Time(LuaName);
      const auto Ratio = TimeReporter::Ratio(ScriptName, LuaName);
      if (!Script || !Lua || !Ratio) continue;
      std::printf("%-14s %11.2f ms %11.2f ms %9.2fx\n", Work.Name, *Script, *Lua, *Ratio);
    }
  }
};

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  using namespace qorvex;
  RegisterScriptUnit(kBenchUnit, RegisterBench, kBenchSource);
  RegisterScriptBindings();
  for (const Workload& Work : kWorkloads) {
    benchmark::RegisterBenchmark((std::string("script/") + Work.Name).c_str(),
                                 [&Work](benchmark::State& State) { RunScript(State, Work); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("lua/") + Work.Name).c_str(),
                                 [&Work](benchmark::State& State) { RunLua(State, Work); })
        ->Unit(benchmark::kMillisecond);
  }
  bench::InitializeComparing(&argc, argv);
  RatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  return 0;
}
