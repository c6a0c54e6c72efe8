/*
 * Records what a runtime does into one log shared by the whole test program. The event handlers
 * reach it through the fixture's reference, and SnapshotRoutine, which carries no context, through
 * CurrentRunLog. SetUp empties it first, as it outlives each test; a test then loads, runs and
 * reads it.
 */
#include "runtime_fixture.h"

namespace qorvex::test {

TRunLog& CurrentRunLog() {
  static TRunLog Log;
  return Log;
}

void SnapshotRoutine(TScriptHostCall& Call) {
  CurrentRunLog().Snapshots.push_back(Call.RunTime().StackText());
}

TQorScript_Instruction SnapshotOp() {
  // Mode 0 with count 0 needs neither a result slot nor arguments, so a snapshot leaves the stack
  // as it was.
  return Op(Opcode::Calex, 0, ScriptHostProcHandle(&SnapshotRoutine), 0);
}

void RuntimeFixture::SetUp() {
  Log = TRunLog();
  RunTime.OnBeforeRun = [this](TQorScript_RunTime&) { ++Log.BeforeRuns; };
  RunTime.OnAfterRun = [this](TQorScript_RunTime&) { ++Log.AfterRuns; };
  RunTime.OnRuntimeError = [this](TQorScript_RunTime&, int32_t Index, const std::string& Text) {
    Log.Errors.emplace_back(Index, Text);
  };
}

void AssignTo(TQorScript_RunTime& RunTime, const std::vector<TQorScript_Instruction>& Instructions,
              const std::vector<std::string>& Strings) {
  RunTime.AssignProgram(Instructions, Strings);
}

void RuntimeFixture::Load(const std::vector<TQorScript_Instruction>& Instructions,
                          const std::vector<std::string>& Strings) {
  RunTime.Reset(true);
  AssignTo(RunTime, Instructions, Strings);
}

void RuntimeFixture::EnableTrace() {
  RunTime.OnTrace = [this](TQorScript_RunTime&, int32_t Index, int32_t Reserved,
                           const std::string& Text) {
    EXPECT_EQ(Reserved, 0);
    Log.Traces.emplace_back(Index, Text);
  };
}

}  // namespace qorvex::test
