// The script machine against Lua 5.4 on the same four workloads: recursive fib(27), a loop of
// 10^7 integer additions, 10^5 string appends and 10^6 calls of a host routine (Lua: math.sin).
// The script programs are the instruction sequences the compiler emits for the equivalent
// source (globals addressed absolutely, calls through the stack convention with a result slot,
// a return address and the arguments; a host routine through its calex stub). Each workload
// checks its result, and the program ends with a table of time ratios (script / Lua).
#include <benchmark/benchmark.h>

#include <lua5.4/lua.hpp>

#include <cmath>
#include <cstdio>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "script/host_routine.h"
#include "script/instructions_list.h"
#include "script/operators.h"
#include "script/runtime.h"

namespace qorvex {
namespace {

// A small assembler: emit instructions, patch jump targets once they are known.
class Assembler {
 public:
  int32_t Emit(uint8_t Opcode, uint8_t Mode = 0, int32_t A = 0, int32_t B = 0) {
    Code.push_back({Opcode, Mode, A, B});
    return Here() - 1;
  }
  int32_t Here() const { return static_cast<int32_t>(Code.size()); }
  void PatchA(int32_t Index, int32_t A) { Code[static_cast<size_t>(Index)].A = A; }

  // A call site: result slot (when Result is a type code), return address, Arguments pushed by
  // PushArguments, the call, and the caller's clean-up. The result stays on top.
  template <class F>
  int32_t CallSite(uint8_t Result, int32_t Arguments, F PushArguments) {
    if (Result != 0) Emit(Opcode::Pushs, Result, 0, 0);
    const int32_t Return = Emit(Opcode::Pushs, ScriptType::Cardinal, 0, 0);
    PushArguments();
    const int32_t Call = Emit(Opcode::Call, 0, 0, 0);
    PatchA(Return, Call + 1);
    Emit(Opcode::Noop);  // skipped: the return continues after the return address
    for (int32_t I = 0; I < Arguments; ++I) Emit(Opcode::Pops);
    Emit(Opcode::Pops);
    return Call;
  }
  // for Slot := 1 to Limit do Body, Slot a global.
  template <class F>
  void CountedLoop(int32_t Slot, int32_t Limit, F Body) {
    Emit(Opcode::Pushs, ScriptType::Integer, 1, 0);  // Slot := 1 (pushed in slot order)
    const int32_t Test = Emit(Opcode::Gvar, 1, Slot, 0);
    Emit(Opcode::Pushs, ScriptType::Integer, Limit, 0);
    Emit(Opcode::Comp, ScriptRelation::LessOrEqual);
    const int32_t Exit = Emit(Opcode::Jumpc, 0, 0, 0);
    Body();
    Emit(Opcode::Gvar, 1, Slot, 0);
    Emit(Opcode::Pushs, ScriptType::Integer, 1, 0);
    Emit(Opcode::Opr, ScriptOperator::Add);
    Emit(Opcode::Svar, 1, Slot, 0);
    Emit(Opcode::Goto, 0, Test, 0);
    PatchA(Exit, Here());
  }

  std::vector<TQorScript_Instruction> Code;
  std::vector<std::string> Strings;
};

// The value a program hands back through the Report routine.
long double Reported = 0;
std::string ReportedText;
void ReportRoutine(TScriptHostCall& Call) {
  if (Call.Arg(0).TypeCode() == ScriptType::String) {
    ReportedText = Call.Arg(0).String();
  } else {
    Reported = Call.Arg(0).Float();
  }
}
void SinRoutine(TScriptHostCall& Call) { Call.Result().SetFloat(std::sin(Call.Arg(0).Float())); }

void ReportTop(Assembler& Asm) {
  Asm.Emit(Opcode::Calex, 0, ScriptHostProcHandle(ReportRoutine), 1);
}

// function fib(n: integer): integer;
// begin if n < 2 then result := n else result := fib(n - 1) + fib(n - 2); end;
// begin Report(fib(27)); end.
Assembler FibProgram() {
  Assembler Asm;
  const int32_t Entry = Asm.Emit(Opcode::Jump, 1, 0, 0);
  const int32_t Fib = Asm.Here();
  // Frame: result, return address, n (on top).
  Asm.Emit(Opcode::Gvar, 0, 0, 0);
  Asm.Emit(Opcode::Pushs, ScriptType::Integer, 2, 0);
  Asm.Emit(Opcode::Comp, ScriptRelation::Less);
  const int32_t Else = Asm.Emit(Opcode::Jumpc, 0, 0, 0);
  Asm.Emit(Opcode::Gvar, 0, 0, 0);
  Asm.Emit(Opcode::Svar, 0, -3, 0);
  const int32_t ToEnd = Asm.Emit(Opcode::Goto, 0, 0, 0);
  Asm.PatchA(Else, Asm.Here());
  const auto Recurse = [&Asm, Fib](int32_t Back, int32_t Minus) {
    const int32_t Call = Asm.CallSite(ScriptType::Integer, 1, [&] {
      Asm.Emit(Opcode::Gvar, 0, Back, 0);
      Asm.Emit(Opcode::Pushs, ScriptType::Integer, Minus, 0);
      Asm.Emit(Opcode::Opr, ScriptOperator::Subtract);
    });
    Asm.PatchA(Call, Fib);
  };
  Recurse(-2, 1);  // n sits below the result slot and the return address
  Recurse(-3, 2);  // ... and below fib(n - 1)'s result
  Asm.Emit(Opcode::Opr, ScriptOperator::Add);
  Asm.Emit(Opcode::Svar, 0, -3, 0);
  Asm.PatchA(ToEnd, Asm.Here());
  Asm.Emit(Opcode::Disc, 0, -1, 0);
  Asm.PatchA(Entry, Asm.Here());
  const int32_t Call = Asm.CallSite(ScriptType::Integer, 1, [&] {
    Asm.Emit(Opcode::Pushs, ScriptType::Integer, 27, 0);
  });
  Asm.PatchA(Call, Fib);
  ReportTop(Asm);
  Asm.Emit(Opcode::Jump);
  return Asm;
}

// var s: <Type>; i: integer; begin for i := 1 to Limit do s := s + <right>; Report(s); end.
template <class F>
Assembler SumLoopProgram(uint8_t Type, int32_t Limit, F PushRight) {
  Assembler Asm;
  Asm.Emit(Opcode::Pushs, Type, 0, 0);  // s, slot 0
  Asm.CountedLoop(1, Limit, [&] {
    Asm.Emit(Opcode::Gvar, 1, 0, 0);
    PushRight(Asm);
    Asm.Emit(Opcode::Opr, ScriptOperator::Add);
    Asm.Emit(Opcode::Svar, 1, 0, 0);
  });
  Asm.Emit(Opcode::Gvar, 1, 0, 0);
  ReportTop(Asm);
  Asm.Emit(Opcode::Jump);
  return Asm;
}

// s an integer, right = i.
Assembler LoopProgram() {
  return SumLoopProgram(ScriptType::Integer, 10000000,
                        [](Assembler& Asm) { Asm.Emit(Opcode::Gvar, 1, 1, 0); });
}

// s a string, right = 'x'.
Assembler StringProgram() {
  Assembler Asm = SumLoopProgram(ScriptType::String, 100000, [](Assembler& Asm) {
    Asm.Emit(Opcode::Ils, ScriptType::String, 0, 0);
  });
  Asm.Strings.push_back("x");
  return Asm;
}

// function Sin(X: single): single; external;
// var x: single; i: integer; begin for i := 1 to 1000000 do x := Sin(i); Report(x); end.
Assembler HostCallProgram() {
  Assembler Asm;
  Asm.Emit(Opcode::Pushs, ScriptType::Single, 0, 0);  // x, slot 0
  std::vector<int32_t> Calls;
  Asm.CountedLoop(1, 1000000, [&] {
    Calls.push_back(Asm.CallSite(ScriptType::Single, 1, [&] {
      Asm.Emit(Opcode::Gvar, 1, 1, 0);
    }));
    Asm.Emit(Opcode::Svar, 1, 0, 0);
  });
  Asm.Emit(Opcode::Gvar, 1, 0, 0);
  ReportTop(Asm);
  Asm.Emit(Opcode::Jump);
  const int32_t Stub = Asm.Emit(Opcode::Calex, 1, ScriptHostProcHandle(SinRoutine), 1);
  Asm.Emit(Opcode::Disc, 0, -1, 0);
  for (int32_t Call : Calls) Asm.PatchA(Call, Stub);
  return Asm;
}

struct Workload {
  const char* Name;
  Assembler (*Script)();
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
    {"fib27", FibProgram,
     "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
     "return fib(27)",
     196418.0, 196418.0, 0},
    {"loop1e7", LoopProgram,
     "local s = 0 for i = 1, 10000000 do s = s + i end return s",
     static_cast<double>(static_cast<int32_t>(static_cast<uint32_t>(50000005000000ULL))),
     50000005000000.0, 0},
    {"append1e5", StringProgram,
     "local s = '' for i = 1, 100000 do s = s .. 'x' end return s", NAN, NAN, 100000},
    {"hostcall1e6", HostCallProgram,
     "local x = 0 for i = 1, 1000000 do x = math.sin(i) end return x",
     std::sin(1000000.0), std::sin(1000000.0), 0},
};

void RunScript(benchmark::State& State, const Workload& Work) {
  TQorScript_RunTime RunTime;
  std::string Failure;
  RunTime.OnRuntimeError = [&Failure](TQorScript_RunTime&, int32_t, const std::string& Text) {
    Failure = Text;
  };
  const Assembler Program = Work.Script();
  TQorScript_InstructionsList Compiled;
  for (const TQorScript_Instruction& Instruction : Program.Code) Compiled.AddCopy(Instruction);
  for (const std::string& Text : Program.Strings) Compiled.Strings.Add(Text);
  RunTime.AssignProgram(Compiled);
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
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& Runs) override {
    ConsoleReporter::ReportRuns(Runs);
    for (const Run& Item : Runs) {
      if (Item.run_type == Run::RT_Iteration && !Item.error_occurred) {
        Times_[Item.benchmark_name()] = Item.GetAdjustedRealTime();
      }
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    std::printf("\n%-12s %14s %14s %10s\n", "workload", "script", "lua", "ratio");
    for (const Workload& Work : kWorkloads) {
      const auto Script = Times_.find(std::string("script/") + Work.Name);
      const auto Lua = Times_.find(std::string("lua/") + Work.Name);
      if (Script == Times_.end() || Lua == Times_.end()) continue;
      std::printf("%-12s %11.2f ms %11.2f ms %9.2fx\n", Work.Name, Script->second,
                  Lua->second, Script->second / Lua->second);
    }
  }

 private:
  std::map<std::string, double> Times_;
};

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  using namespace qorvex;
  for (const Workload& Work : kWorkloads) {
    benchmark::RegisterBenchmark((std::string("script/") + Work.Name).c_str(),
                                 [&Work](benchmark::State& State) { RunScript(State, Work); })
        ->Unit(benchmark::kMillisecond);
    benchmark::RegisterBenchmark((std::string("lua/") + Work.Name).c_str(),
                                 [&Work](benchmark::State& State) { RunLua(State, Work); })
        ->Unit(benchmark::kMillisecond);
  }
  benchmark::Initialize(&argc, argv);
  RatioReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  benchmark::Shutdown();
  return 0;
}
