// The script machine against Lua 5.4 on the same workloads: recursive fib(27), a loop of 10^7
// integer additions, 10^5 string appends, 10^6 calls of a host routine (Lua: math.sin), two
// string list workloads of the unit "Classes": 10^5 pseudo-random strings added to a sorted list
// and looked up again (Lua: a binary search with table.insert), and 10^5 unsorted adds and a
// sort (Lua: table.insert and table.sort); and programs of the shapes interpreter benchmarks
// use: primes below 30000 by trial division (while, and, mod, *), the 352 solutions of nine
// queens on bit masks (recursion with four arguments, and, or, xor), the Collatz steps of
// 1..30000 (while with mod and integer division), a planet's orbit on single (Lua: double) with
// Sqrt, Takeuchi's function (three-argument recursion), building a string with Chr and
// searching it with Copy and Pos, a procedure with two var parameters called 10^6 times (Lua:
// two results), 10^5 method calls of the unit "Classes"'s TIntegerList each way (Lua: a table),
// and a case dispatch loop (Lua: an if chain).
// The script side is source text compiled by the script compiler, so the machine runs exactly
// the instructions a script of the game would; the unit "Bench" offers the host routines.
// Each workload checks its result, and the program ends with a table of time ratios
// (script / Lua).
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <map>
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

constexpr const char* kPrimesSource =
    "unit Primes;\ruses Bench;\rvar n, d, c: integer; p: boolean;\r"
    "begin\r c := 0;\r n := 2;\r"
    " while n < 30000 do begin\r  p := true;\r  d := 2;\r"
    "  while (d * d <= n) and p do begin\r   if n mod d = 0 then p := false;\r"
    "   d := d + 1;\r  end;\r"
    "  if p then c := c + 1;\r  n := n + 1;\r end;\r"
    " Report(c);\rend.";
constexpr const char* kQueensSource =
    "unit Queens;\ruses Bench;\r"
    "function Solve(cols, d1, d2, all: integer): integer;\rvar avail, bit: integer;\r"
    "begin\r if cols = all then result := 1 else begin\r"
    "  result := 0;\r  avail := all xor (all and (cols or d1 or d2));\r"
    "  while avail <> 0 do begin\r   bit := avail and (0 - avail);\r   avail := avail - bit;\r"
    "   result := result + Solve(cols or bit, ((d1 or bit) * 2) and all, (d2 or bit) / 2, all);\r"
    "  end;\r end;\rend;\r"
    "begin\r Report(Solve(0, 0, 0, 511));\rend.";
constexpr const char* kCollatzSource =
    "unit Collatz;\ruses Bench;\rvar i, n, total: integer;\r"
    "begin\r total := 0;\r for i := 1 to 30000 do begin\r  n := i;\r"
    "  while n <> 1 do begin\r   if n mod 2 = 0 then n := n / 2 else n := 3 * n + 1;\r"
    "   total := total + 1;\r  end;\r end;\r Report(total);\rend.";
constexpr const char* kOrbitSource =
    "unit Orbit;\ruses Bench;\rvar x, y, vx, vy, dt, r, f: single; i: integer;\r"
    "begin\r x := 1.0;\r y := 0.0;\r vx := 0.0;\r vy := 1.0;\r dt := 0.001;\r"
    " for i := 1 to 200000 do begin\r  r := Sqrt(x * x + y * y);\r  f := dt / (r * r * r);\r"
    "  vx := vx - x * f;\r  vy := vy - y * f;\r  x := x + vx * dt;\r  y := y + vy * dt;\r end;\r"
    " ReportFloat(0.5 * (vx * vx + vy * vy) - 1.0 / Sqrt(x * x + y * y));\rend.";
constexpr const char* kTakSource =
    "unit Tak;\ruses Bench;\r"
    "function Tak(x, y, z: integer): integer;\r"
    "begin\r if y < x then result := Tak(Tak(x - 1, y, z), Tak(y - 1, z, x), Tak(z - 1, x, y))\r"
    " else result := z;\rend;\r"
    "begin\r Report(Tak(18, 12, 6) * 1000 + Tak(22, 14, 7));\rend.";
constexpr const char* kStringsSource =
    "unit Strings;\ruses Bench;\rvar s: string; i, n, at: integer;\r"
    "begin\r s := '';\r for i := 0 to 9999 do s := s + Chr(65 + i mod 26);\r n := 0;\r"
    " for i := 1 to 20000 do begin\r  at := i mod 9000 + 1;\r"
    "  n := n + Pos(Copy(s, at, 5), s);\r end;\r"
    " Report(n + Length(s));\rend.";
constexpr const char* kVarParamsSource =
    "unit VarParams;\ruses Bench;\rvar a, b, i: integer;\r"
    "procedure Step(var a, b: integer);\rvar t: integer;\r"
    "begin\r t := (a + b) mod 1000000;\r a := b;\r b := t;\rend;\r"
    "begin\r a := 0;\r b := 1;\r for i := 1 to 1000000 do Step(a, b);\r Report(a + b);\rend.";
constexpr const char* kMethodsSource =
    "unit Methods;\ruses Bench, Classes;\rvar L: TIntegerList; i, s: integer;\r"
    "begin\r L := L.Create;\r for i := 1 to 100000 do L.Add(i mod 1000);\r s := 0;\r"
    " for i := 0 to L.Count - 1 do s := s + L.Item(i);\r Report(s + L.Count);\r L.Free;\rend.";
constexpr const char* kDispatchSource =
    "unit Dispatch;\ruses Bench;\rvar a, b, i: integer;\r"
    "begin\r a := 0;\r b := 0;\r for i := 1 to 1000000 do\r  case i mod 7 of\r"
    "   0: a := a + 1;\r   1: a := a + 3;\r   2: a := a + 2;\r   3: b := (b + a) mod 100000;\r"
    "   4: b := b + 7;\r   5: a := a xor b;\r  else a := (a + b) mod 1000;\r  end;\r"
    " Report(a * 1000 + b);\rend.";

// The energy of the orbit, a little above -0.5: the script computes in single, Lua in double.
constexpr double kOrbitEnergy = -0.49999;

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
    {"primes3e4", kPrimesSource,
     "local c, n = 0, 2 while n < 30000 do local p, d = true, 2 while d * d <= n and p do if n"
     " % d == 0 then p = false end d = d + 1 end if p then c = c + 1 end n = n + 1 end return "
     "c",
     3245.0, 3245.0, 0},
    {"queens9", kQueensSource,
     "local function solve(cols, d1, d2, all) if cols == all then return 1 end local n = 0 "
     "local avail = all & ~(cols | d1 | d2) while avail ~= 0 do local bit = avail & -avail "
     "avail = avail - bit n = n + solve(cols | bit, ((d1 | bit) * 2) & all, (d2 | bit) // 2, "
     "all) end return n end return solve(0, 0, 0, 511)",
     352.0, 352.0, 0},
    {"collatz3e4", kCollatzSource,
     "local total = 0 for i = 1, 30000 do local n = i while n ~= 1 do if n % 2 == 0 then n = n"
     " // 2 else n = 3 * n + 1 end total = total + 1 end end return total",
     2864311.0, 2864311.0, 0},
    {"orbit2e5", kOrbitSource,
     "local x, y, vx, vy, dt = 1.0, 0.0, 0.0, 1.0, 0.001 for i = 1, 200000 do local r = "
     "math.sqrt(x * x + y * y) local f = dt / (r * r * r) vx = vx - x * f vy = vy - y * f x = "
     "x + vx * dt y = y + vy * dt end return 0.5 * (vx * vx + vy * vy) - 1.0 / math.sqrt(x * x"
     " + y * y)",
     kOrbitEnergy, kOrbitEnergy, 0},
    {"tak", kTakSource,
     "local function tak(x, y, z) if y < x then return tak(tak(x - 1, y, z), tak(y - 1, z, x),"
     " tak(z - 1, x, y)) else return z end end return tak(18, 12, 6) * 1000 + tak(22, 14, 7)",
     7008.0, 7008.0, 0},
    {"strings2e4", kStringsSource,
     "local s = '' for i = 0, 9999 do s = s .. string.char(65 + i % 26) end local n = 0 for i "
     "= 1, 20000 do local at = i % 9000 + 1 n = n + string.find(s, string.sub(s, at, at + 4), "
     "1, true) end return n + #s",
     279912.0, 279912.0, 0},
    {"varparams1e6", kVarParamsSource,
     "local function step(a, b) local t = (a + b) % 1000000 return b, t end local a, b = 0, 1 "
     "for i = 1, 1000000 do a, b = step(a, b) end return a + b",
     1484376.0, 1484376.0, 0},
    {"methods1e5", kMethodsSource,
     "local t = {} for i = 1, 100000 do t[#t + 1] = i % 1000 end local s = 0 for i = 1, #t do "
     "s = s + t[i] end return s + #t",
     50050000.0, 50050000.0, 0},
    {"dispatch1e6", kDispatchSource,
     "local a, b = 0, 0 for i = 1, 1000000 do local k = i % 7 if k == 0 then a = a + 1 elseif "
     "k == 1 then a = a + 3 elseif k == 2 then a = a + 2 elseif k == 3 then b = (b + a) % "
     "100000 elseif k == 4 then b = b + 7 elseif k == 5 then a = a ~ b else a = (a + b) % 1000"
     " end end return a * 1000 + b",
     343348.0, 343348.0, 0},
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

// Collects the real time per iteration of each run, then prints script / Lua per workload: the
// median of the repetitions' ratios (taken pairwise in the order they ran) with their lowest and
// highest, and the geometric mean of the medians.
class RatioReporter : public bench::TimeReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    TimeReporter::ReportRuns(Runs);
    for (const Run& Each : Runs) {
      if (Each.run_type != Run::RT_Iteration || Each.error_occurred) continue;
      benchmark::BenchmarkName Key = Each.run_name;
      Key.repetitions.clear();
      Times_[Key.str()].push_back(Each.GetAdjustedRealTime());
    }
  }

  void Finalize() override {
    TimeReporter::Finalize();
    std::printf("\n%-14s %12s %12s %8s %8s %8s\n", "workload", "script", "lua", "min", "ratio",
                "max");
    double LogSum = 0;
    int Count = 0;
    for (const Workload& Work : kWorkloads) {
      const std::string ScriptName = std::string("script/") + Work.Name;
      const std::string LuaName = std::string("lua/") + Work.Name;
      const auto Script = Time(ScriptName);
      const auto Lua = Time(LuaName);
      const auto Ratio = TimeReporter::Ratio(ScriptName, LuaName);
      if (!Script || !Lua || !Ratio) continue;
      double Lowest = *Ratio;
      double Highest = *Ratio;
      const std::vector<double>& ScriptTimes = Times_[ScriptName];
      const std::vector<double>& LuaTimes = Times_[LuaName];
      for (size_t I = 0; I < ScriptTimes.size() && I < LuaTimes.size(); ++I) {
        if (LuaTimes[I] <= 0) continue;
        Lowest = std::min(Lowest, ScriptTimes[I] / LuaTimes[I]);
        Highest = std::max(Highest, ScriptTimes[I] / LuaTimes[I]);
      }
      std::printf("%-14s %9.2f ms %9.2f ms %7.2fx %7.2fx %7.2fx\n", Work.Name, *Script, *Lua,
                  Lowest, *Ratio, Highest);
      LogSum += std::log(*Ratio);
      ++Count;
    }
    if (Count > 0) std::printf("%-14s %46.2fx\n", "geometric mean", std::exp(LogSum / Count));
  }

 private:
  std::map<std::string, std::vector<double>> Times_;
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
