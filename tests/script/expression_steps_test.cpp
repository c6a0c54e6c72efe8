// The expression steps against the general path: generated programs compute an expression of
// reads (globals, slots below the top, a routine's locals), constants, operators and
// comparisons on every kind the steps compute with, and on kinds and cases they leave to the
// general path (strings, empty slots, division by zero), then store, jump on or push its
// value; both paths must leave the same snapshots, errors and pauses.
#include <gtest/gtest.h>

#include <bit>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "runtime_fixture.h"
#include "script/operators.h"
#include "script/run_steps.h"

namespace qorvex {
namespace {

using namespace test;
namespace T = ScriptType;
namespace O = Opcode;
using TProgram = std::vector<TQorScript_Instruction>;

struct TOutcome {
  std::vector<std::string> Snapshots;
  std::vector<std::pair<int32_t, std::string>> Errors;
  // Where each pause under the step limit left the run.
  std::vector<std::pair<int32_t, std::string>> Pauses;
  bool operator==(const TOutcome&) const = default;
};

void PrintTo(const TOutcome& Outcome, std::ostream* Out) {
  for (const std::string& Snapshot : Outcome.Snapshots) *Out << "snapshot " << Snapshot << "\n";
  for (const auto& [Index, Text] : Outcome.Errors) *Out << "error " << Index << " " << Text << "\n";
  for (const auto& [Index, Stack] : Outcome.Pauses) {
    *Out << "pause " << Index << " " << Stack << "\n";
  }
}

// Runs Program on a fresh runtime (Careful: the general path only), pausing every Limit
// instructions when Limit is above 0.
TOutcome RunOnce(const TProgram& Program, bool Careful, int64_t Limit) {
  TRunLog& Log = CurrentRunLog();
  Log = TRunLog();
  TQorScript_RunTime RunTime;
  RunTime.OnRuntimeError = [&Log](TQorScript_RunTime&, int32_t Index, const std::string& Text) {
    Log.Errors.emplace_back(Index, Text);
  };
  RunTime.Reset(true);
  AssignTo(RunTime, Program, {"text"});
  RunTime.GeneralPathOnly = Careful;
  RunTime.StepLimit = Limit;
  TOutcome Outcome;
  for (int Round = 0; Round < 200 && !RunTime.Completed(); ++Round) {
    RunTime.Suspended = false;
    RunTime.Run();
    if (Limit > 0) Outcome.Pauses.emplace_back(RunTime.InstructionPointer, RunTime.StackText());
  }
  EXPECT_TRUE(RunTime.Completed());
  Outcome.Snapshots = Log.Snapshots;
  Outcome.Errors = Log.Errors;
  return Outcome;
}

constexpr uint8_t kKinds[] = {T::Byte,     T::ShortInt, T::Word,  T::SmallInt,
                              T::Cardinal, T::Integer,  T::Single};

// Builds random programs: four variables (slots 0 to 3) of random kinds, then one expression
// with its ending, a snapshot and the halt.
class TProgramMaker {
 public:
  explicit TProgramMaker(uint32_t Seed) : Random_(Seed) {}

  TProgram Make() {
    Program_.clear();
    Depth_ = 0;
    for (int Slot = 0; Slot < 4; ++Slot) {
      const int Choice = Pick(20);
      if (Choice == 0) {
        Program_.push_back(Op(O::Incm, 0, 1));  // an empty slot
      } else if (Choice == 1) {
        Program_.push_back(Op(O::Ils, T::String, 0));  // a string
      } else {
        PushConstant();
      }
    }
    // A routine's frame: a return address and a local above the variables.
    Program_.push_back(Op(O::Pushs, T::Cardinal, 0));
    PushConstant();
    Top_ = 5;
    Depth_ = 0;
    Expression(Pick(4));
    switch (Pick(4)) {
      case 0: Program_.push_back(Op(O::Svar, 1, Pick(4), 0)); break;
      case 1:
        Program_.push_back(Op(O::Copys, 0, 0, -1 - Pick(6)));
        Program_.push_back(Op(O::Pops));
        break;
      case 2: {
        const int32_t After = static_cast<int32_t>(Program_.size()) + 2;
        Program_.push_back(Op(O::Jumpc, 0, After));
        Program_.push_back(SnapshotOp());
        break;
      }
      default: break;  // the value stays pushed
    }
    Program_.push_back(SnapshotOp());
    Program_.push_back(kHalt);
    return Program_;
  }

 private:
  int Pick(int Count) { return std::uniform_int_distribution<int>(0, Count - 1)(Random_); }

  void PushConstant() {
    const uint8_t Kind = kKinds[Pick(std::size(kKinds))];
    static constexpr float kSingles[] = {0.0f, -0.0f, 1.5f, -3.0f, 1e30f, 7.25f, 0.1f};
    static constexpr int32_t kIntegers[] = {0, 1, -1, 2, 3, 7, -7, 255, 256, 65535, 100000,
                                            -2147483647 - 1, 2147483647};
    int32_t Bits = kIntegers[Pick(std::size(kIntegers))];
    if (Kind == T::Single) {
      const float Single = kSingles[Pick(std::size(kSingles))];
      Bits = Pick(8) == 0 ? 0x7FC00000 : std::bit_cast<int32_t>(Single);
    }
    Program_.push_back(Op(O::Pushs, Kind, Bits));
    ++Depth_;
  }

  // A read of one of the six slots below the expression.
  void Read() {
    const int32_t Slot = Pick(6);
    const int32_t Top = Top_ + Depth_;
    switch (Pick(3)) {
      case 0: Program_.push_back(Op(O::Gvar, 1, Slot, 0)); break;
      case 1: Program_.push_back(Op(O::Gvar, 0, Slot - Top, 0)); break;
      default:
        Program_.push_back(Op(O::Incm, 0, 1));
        Program_.push_back(Op(O::Copys, 1, Slot - (Top + 1), 0));
        break;
    }
    ++Depth_;
  }

  // An expression of at most Levels operators deep.
  void Expression(int Levels) {
    if (Levels == 0 || Pick(4) == 0) {
      if (Pick(3) == 0) {
        PushConstant();
      } else {
        Read();
      }
      return;
    }
    Expression(Levels - 1);
    const int Choice = Pick(12);
    if (Choice == 0) {
      Program_.push_back(Op(O::Opr, ScriptOperator::Negate));
      return;
    }
    Expression(Levels - 1);
    if (Choice < 4) {
      Program_.push_back(Op(O::Comp, static_cast<uint8_t>(1 + Pick(6))));
      if (Pick(2) == 0) {
        // The compiler's test of a Boolean.
        Program_.push_back(Op(O::Pushs, T::Integer, 0));
        Program_.push_back(Op(O::Comp, ScriptRelation::NotEqual));
      }
    } else {
      Program_.push_back(Op(O::Opr, static_cast<uint8_t>(ScriptOperator::Add + Pick(8))));
    }
    --Depth_;
  }

  std::mt19937 Random_;
  TProgram Program_;
  int32_t Top_ = 0;
  int32_t Depth_ = 0;
};

bool IsExpressionStep(uint8_t Kind) {
  return Kind >= RunStep::ExpressionStore && Kind <= RunStep::ExpressionPush;
}

TEST(ExpressionStepsTest, GeneratedExpressionsAgreeWithTheGeneralPath) {
  TProgramMaker Maker(20261217);
  int Fused = 0;
  constexpr int kPrograms = 3000;
  for (int Index = 0; Index < kPrograms; ++Index) {
    const TProgram Program = Maker.Make();
    const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 1);
    for (const TQorScript_RunStep& Step : Steps) Fused += IsExpressionStep(Step.Kind) ? 1 : 0;
    SCOPED_TRACE(Index);
    const TOutcome Careful = RunOnce(Program, true, 0);
    ASSERT_EQ(RunOnce(Program, false, 0), Careful);
    // Under a step limit the steps stop where the general path stops.
    const int64_t Limit = 1 + Index % 7;
    ASSERT_EQ(RunOnce(Program, false, Limit), RunOnce(Program, true, Limit));
  }
  // Most programs hold an expression step.
  EXPECT_GT(Fused, kPrograms / 2);
}

// The compiler's "if i mod 3 = 0 then s := s + 1" on globals, and its while loop.
TEST(ExpressionStepsTest, ConditionAndStoresAreExpressionSteps) {
  const TProgram Program = {
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 9),
      // 2: if s mod 3 = 0 then s := s + 1
      Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 3), Op(O::Opr, ScriptOperator::Mod),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, ScriptRelation::Equal),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, ScriptRelation::NotEqual), Op(O::Jumpc, 0, 14),
      Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, ScriptOperator::Add),
      Op(O::Svar, 1, 0, 0),
      // 14
      SnapshotOp(), kHalt};
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 0);
  EXPECT_EQ(Steps[2].Kind, RunStep::ExpressionJump);
  EXPECT_EQ(Steps[2].Length, 8);
  EXPECT_EQ(Steps[10].Kind, RunStep::ExpressionStore);
  const TOutcome Outcome = RunOnce(Program, false, 0);
  EXPECT_EQ(Outcome, RunOnce(Program, true, 0));
  EXPECT_EQ(Outcome.Snapshots, std::vector<std::string>{"[0:6] 1 - [1:6] 9 - "});
}

// A division by zero inside an expression fails at its own instruction, as the general path
// fails, with the values before it untouched.
TEST(ExpressionStepsTest, DivisionByZeroFailsAtItsOperator) {
  const TProgram Program = {Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 0),
                            Op(O::Gvar, 1, 0, 0),        Op(O::Gvar, 1, 0, 0),
                            Op(O::Gvar, 1, 1, 0),        Op(O::Opr, ScriptOperator::Mod),
                            Op(O::Opr, ScriptOperator::Add), Op(O::Svar, 1, 0, 0),
                            SnapshotOp(),                kHalt};
  EXPECT_EQ(BuildRunSteps(Program, 0)[2].Kind, RunStep::ExpressionStore);
  const TOutcome Outcome = RunOnce(Program, false, 0);
  EXPECT_EQ(Outcome, RunOnce(Program, true, 0));
  ASSERT_EQ(Outcome.Errors.size(), 1u);
  EXPECT_EQ(Outcome.Errors[0].first, 5);
  EXPECT_TRUE(Outcome.Snapshots.empty());
}

}  // namespace
}  // namespace qorvex
