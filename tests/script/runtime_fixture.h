// Shared set-up of virtual-machine tests: a runtime with its four events recorded, and host
// routines that snapshot the stack, so a program shows its state without the compiler.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "script/host_routine.h"
#include "script/instruction.h"
#include "script/runtime.h"

namespace qorvex::test {

inline TQorScript_Instruction Op(uint8_t Code, uint8_t Mode = 0, int32_t A = 0, int32_t B = 0) {
  return {Code, Mode, A, B};
}
inline const TQorScript_Instruction kHalt = Op(Opcode::Jump);

struct TRunLog {
  int BeforeRuns = 0;
  int AfterRuns = 0;
  std::vector<std::pair<int32_t, std::string>> Errors;
  std::vector<std::pair<int32_t, std::string>> Traces;
  std::vector<std::string> Snapshots;  // stack texts taken by the Snapshot host routine
};

// Gives RunTime a program as the compiler hands it over.
void AssignTo(TQorScript_RunTime& RunTime, const std::vector<TQorScript_Instruction>& Instructions,
              const std::vector<std::string>& Strings = {});

// The log of the running test; host routines write into it.
TRunLog& CurrentRunLog();

// Host routine: records the stack text of the calling runtime.
void SnapshotRoutine(TScriptHostCall& Call);
// calex of SnapshotRoutine as a plain procedure without arguments.
TQorScript_Instruction SnapshotOp();

class RuntimeFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  // Gives the runtime a program (reset first, as the script manager does).
  void Load(const std::vector<TQorScript_Instruction>& Instructions,
            const std::vector<std::string>& Strings = {});
  void EnableTrace();
  // The first error text, or "" when none was reported.
  std::string FirstError() const { return Log.Errors.empty() ? "" : Log.Errors[0].second; }

  TQorScript_RunTime RunTime;
  TRunLog& Log = CurrentRunLog();
};

}  // namespace qorvex::test
