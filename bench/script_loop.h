// RunScriptLoop: compiles a script with the caller's parser (its unit-source lookup set) and runs
// the program once per benchmark iteration, the runtime reset and BeforeRun called in between. A
// compile message or a run-time error ends the benchmark with that text; the result is whether
// the runs went through.
#pragma once

#include <benchmark/benchmark.h>

#include <functional>
#include <string>

#include "script/parser.h"
#include "script/runtime.h"

namespace qorvex::bench {

inline bool RunScriptLoop(benchmark::State& State, TQorScript_Parser& Parser,
                          const std::string& Source, const std::function<void()>& BeforeRun = {}) {
  std::string Messages;
  Parser.OnMessage = [&Messages](TQorScript_Parser&, int, const std::string& Text,
                                 const std::string&, int32_t, int32_t) { Messages += Text + "; "; };
  Parser.SetSource(Source);
  if (!Parser.Compile()) {
    State.SkipWithError(("the script did not compile: " + Messages).c_str());
    return false;
  }
  TQorScript_RunTime RunTime;
  std::string Failure;
  RunTime.OnRuntimeError = [&Failure](TQorScript_RunTime&, int32_t, const std::string& Text) {
    Failure = Text;
  };
  RunTime.Reset(true);
  RunTime.AssignProgram(Parser.Code);
  for (auto _ : State) {
    if (BeforeRun) BeforeRun();
    RunTime.Reset(false);
    RunTime.Run();
  }
  if (Failure.empty()) return true;
  State.SkipWithError(Failure.c_str());
  return false;
}

}  // namespace qorvex::bench
