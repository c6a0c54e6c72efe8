// The expression steps against the general path: generated programs compute an expression of
// reads (globals, slots below the top, a routine's locals), constants, operators and
// comparisons on every kind the steps compute with, and on kinds and cases they leave to the
// general path (strings, empty slots, division by zero), then store, jump on or push its
// value; both paths must leave the same snapshots, errors and pauses.
#include <gtest/gtest.h>

#include <bit>
#include <initializer_list>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "runtime_fixture.h"
#include "script/expression_steps.h"
#include "script/operators.h"
#include "script/parser.h"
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
// with its ending, a snapshot and the halt. CopyMode is the mode of the copys that ends some of
// them (0 copies in place, 1 a fresh copy, as the compiler assigns a value parameter). Taking:
// the expression's operators first take one or two values pushed before it (behind a noop, as a
// call's result is left), inline scalars, a string or an empty slot among them.
class TProgramMaker {
 public:
  explicit TProgramMaker(uint32_t Seed, uint8_t CopyMode = 0, bool Taking = false)
      : Random_(Seed), CopyMode_(CopyMode), Taking_(Taking) {}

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
    if (Taking_) {
      TakenExpression();
    } else {
      Expression(Pick(4));
    }
    switch (Pick(4)) {
      case 0: Program_.push_back(Op(O::Svar, 1, Pick(4), 0)); break;
      case 1:
        Program_.push_back(Op(O::Copys, CopyMode_, 0, -1 - Pick(6)));
        Program_.push_back(Op(O::Pops));
        break;
      case 2: {
        if (Pick(2) == 0) {
          // A test against zero of whatever the expression left (Boolean operators' results).
          Program_.push_back(Op(O::Pushs, T::Integer, 0));
          Program_.push_back(Op(O::Comp, ScriptRelation::NotEqual));
        }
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

  // One or two values pushed, then an expression whose operators take them.
  void TakenExpression() {
    const int Taken = 1 + Pick(2);
    for (int Value = 0; Value < Taken; ++Value) {
      const int Choice = Pick(12);
      if (Choice == 0) {
        Program_.push_back(Op(O::Incm, 0, 1));
        ++Depth_;
      } else if (Choice == 1) {
        Program_.push_back(Op(O::Ils, T::String, 0));
        ++Depth_;
      } else {
        PushConstant();
      }
    }
    Program_.push_back(Op(O::Noop));
    if (Taken == 2) {
      Operator();
    } else {
      Expression(Pick(3));
      Operator();
    }
    // Sometimes more after the operator that took them.
    if (Pick(2) == 0) {
      Expression(Pick(2));
      Operator();
    }
  }

  // An operator or a comparison on the two values on the top.
  void Operator() {
    if (Pick(3) == 0) {
      Program_.push_back(Op(O::Comp, static_cast<uint8_t>(1 + Pick(6))));
    } else {
      Program_.push_back(Op(O::Opr, static_cast<uint8_t>(ScriptOperator::Add + Pick(8))));
    }
    --Depth_;
  }

  std::mt19937 Random_;
  uint8_t CopyMode_;
  bool Taking_;
  TProgram Program_;
  int32_t Top_ = 0;
  int32_t Depth_ = 0;
};

bool IsExpressionStep(uint8_t Kind) {
  return (Kind >= RunStep::ExpressionStore && Kind <= RunStep::ExpressionPush) ||
         Kind == RunStep::ExpressionFreshStore || Kind == RunStep::ExpressionCase;
}

TEST(ExpressionStepsTest, GeneratedExpressionsAgreeWithTheGeneralPath) {
  TProgramMaker Maker(20261217);
  int Fused = 0;
  constexpr int kPrograms = 3000;
  for (int Index = 0; Index < kPrograms; ++Index) {
    const TProgram Program = Maker.Make();
    const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 1);
    for (const TQorScript_RunStep& Step : Steps) {
      if (!IsExpressionStep(Step.Kind)) continue;
      ++Fused;
      // The frame check of the plain path counts on it.
      EXPECT_GE(Step.LowestTop, -1);
    }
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

// Expressions whose operators take values pushed before them (a call's result): the steps that
// take them agree with the general path, also where a taken slot holds a record or nothing.
TEST(ExpressionStepsTest, GeneratedRunsTakingPushedValuesAgreeWithTheGeneralPath) {
  for (const uint8_t CopyMode : {0, 1}) {
    TProgramMaker Maker(20261218 + CopyMode, CopyMode, true);
    int Taking = 0;
    constexpr int kPrograms = 2000;
    for (int Index = 0; Index < kPrograms; ++Index) {
      const TProgram Program = Maker.Make();
      for (const TQorScript_RunStep& Step : BuildRunSteps(Program, 1)) {
        if (expression::TakenBy(Step.Run) == 0) continue;
        ++Taking;
        EXPECT_GE(Step.LowestTop, -1);
      }
      SCOPED_TRACE(Index);
      ASSERT_EQ(RunOnce(Program, false, 0), RunOnce(Program, true, 0));
      const int64_t Limit = 1 + Index % 6;
      ASSERT_EQ(RunOnce(Program, false, Limit), RunOnce(Program, true, Limit));
    }
    // Those that end in a store or a jump take them in one step.
    EXPECT_GT(Taking, kPrograms / 4);
  }
}

// A variable of kind Code holding Bits, and the snapshot a program on it leaves.
struct TKindCase {
  uint8_t Code;
  int32_t Bits;
  const char* Snapshot;
};

// Runs Program(Code, Bits) of each case on the machine and on its general path: the same outcome,
// the case's snapshot, and the same pauses under each of Limits.
template <class TMaker>
void ExpectKindCases(const TMaker& Program, std::initializer_list<TKindCase> Cases,
                     std::initializer_list<int64_t> Limits) {
  for (const TKindCase& Case : Cases) {
    SCOPED_TRACE(Case.Snapshot);
    const TOutcome Outcome = RunOnce(Program(Case.Code, Case.Bits), false, 0);
    EXPECT_EQ(Outcome, RunOnce(Program(Case.Code, Case.Bits), true, 0));
    EXPECT_EQ(Outcome.Snapshots, std::vector<std::string>{Case.Snapshot});
    for (const int64_t Limit : Limits) {
      EXPECT_EQ(RunOnce(Program(Case.Code, Case.Bits), false, Limit),
                RunOnce(Program(Case.Code, Case.Bits), true, Limit));
    }
  }
}

// A read and a comparison after a value left on the top, as "if F(x) > m then" compiles: one
// step takes the value, of each kind and state, jumps as the general path does and pops it.
TEST(ExpressionStepsTest, ConditionOnTheTopTakesItInOneStep) {
  const auto Program = [](uint8_t Code, int32_t Bits) {
    return TProgram{Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Integer, 0),
                    Code == 0 ? Op(O::Ils, T::String, 0) : Op(O::Pushs, Code, Bits),
                    // 3: if top > slot 0 then slot 1 := 1
                    Op(O::Noop), Op(O::Gvar, 1, 0), Op(O::Comp, ScriptRelation::Greater),
                    Op(O::Jumpc, 0, 9), Op(O::Pushs, T::Integer, 1), Op(O::Svar, 1, 1),
                    SnapshotOp(), kHalt};
  };
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program(T::Integer, 9), 1);
  EXPECT_EQ(Steps[4].Kind, RunStep::ExpressionJump);
  EXPECT_EQ(expression::TakenBy(Steps[4].Run), 1);
  ExpectKindCases(Program,
                  {{T::Integer, 9, "[0:6] 7 - [1:6] 1 - "},
                   {T::Integer, 7, "[0:6] 7 - [1:6] 0 - "},
                   {T::Byte, 200, "[0:6] 7 - [1:6] 1 - "},
                   {T::Single, std::bit_cast<int32_t>(7.5f), "[0:6] 7 - [1:6] 1 - "},
                   {0, 0, "[0:6] 7 - [1:6] 0 - "}},
                  {1, 2, 3, 4});
}

// Expressions stored as fresh copies (copys mode 1 and the pops), among the other endings.
TEST(ExpressionStepsTest, GeneratedFreshCopiesAgreeWithTheGeneralPath) {
  TProgramMaker Maker(1217, 1);
  int Fresh = 0;
  constexpr int kPrograms = 2000;
  for (int Index = 0; Index < kPrograms; ++Index) {
    const TProgram Program = Maker.Make();
    for (const TQorScript_RunStep& Step : BuildRunSteps(Program, 1)) {
      Fresh += Step.Kind == RunStep::ExpressionFreshStore ? 1 : 0;
    }
    SCOPED_TRACE(Index);
    ASSERT_EQ(RunOnce(Program, false, 0), RunOnce(Program, true, 0));
    const int64_t Limit = 1 + Index % 5;
    ASSERT_EQ(RunOnce(Program, false, Limit), RunOnce(Program, true, Limit));
  }
  // About a quarter of the programs end so.
  EXPECT_GT(Fresh, kPrograms / 8);
}

// A fresh copy replaces the slot's record: the variable it aliased keeps its value, and the
// result keeps the left operand's kind (a byte wraps, a single stays one).
TEST(ExpressionStepsTest, FreshCopyLeavesTheAliasedVariable) {
  const auto Program = [](uint8_t Code, int32_t Bits) {
    return TProgram{Op(O::Pushs, Code, Bits), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0),
                    // 3: the alias := alias * 3 + 1, a fresh copy
                    Op(O::Gvar, 0, 0), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 4),
                    Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Copys, 1, 0, -1),
                    Op(O::Pops), SnapshotOp(), kHalt};
  };
  EXPECT_EQ(BuildRunSteps(Program(T::Integer, 4), 0)[3].Kind, RunStep::ExpressionFreshStore);
  EXPECT_EQ(BuildRunSteps(Program(T::Integer, 4), 0)[3].Length, 7);
  ExpectKindCases(Program,
                  {{T::Integer, 4, "[0:6] 4 - [1:6] 13 - "},
                   {T::Byte, 250, "[0:1] 250 - [1:1] 239 - "},
                   {T::Cardinal, -1, "[0:5] 4294967295 - [1:5] 4294967294 - "},
                   {T::Single, std::bit_cast<int32_t>(1.5f), "[0:7] 1.50 - [1:7] 5.50 - "}},
                  {1, 2, 3, 5, 8});
}

// A fresh copy into a slot of each state (an inline scalar, a record of a narrow kind, an
// empty slot, a string) of a read alone and of an operator's result, of each kind: the plain
// path writes in place only where that leaves what the general path leaves.
TEST(ExpressionStepsTest, FreshCopyIntoEachSlotStateAgreesWithTheGeneralPath) {
  const TQorScript_Instruction Destinations[] = {
      Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(2.5f)),
      Op(O::Pushs, T::Cardinal, 9), Op(O::Pushs, T::Byte, 7), Op(O::Pushs, T::SmallInt, -3),
      Op(O::Incm, 0, 1), Op(O::Ils, T::String, 0)};
  const TQorScript_Instruction Sources[] = {
      Op(O::Pushs, T::Integer, -8), Op(O::Pushs, T::Integer, 2147483647),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(0.75f)), Op(O::Pushs, T::Byte, 255),
      Op(O::Pushs, T::Word, 65535), Op(O::Pushs, T::Cardinal, -1)};
  for (const TQorScript_Instruction& Destination : Destinations) {
    for (const TQorScript_Instruction& Source : Sources) {
      for (const bool Computed : {false, true}) {
        // Slot 0 := slot 1 (+ 3), a fresh copy; then slot 0 read again, as a loop would.
        TProgram Program = {Destination, Source, Op(O::Gvar, 0, 0)};
        if (Computed) {
          Program.push_back(Op(O::Pushs, Source.Mode, 3));
          Program.push_back(Op(O::Opr, ScriptOperator::Add));
        }
        Program.insert(Program.end(), {Op(O::Copys, 1, 0, -2), Op(O::Pops), Op(O::Gvar, 0, -1),
                                       Op(O::Pushs, T::Integer, 1), Op(O::Opr, ScriptOperator::Add),
                                       Op(O::Copys, 1, 0, -2), Op(O::Pops), SnapshotOp(), kHalt});
        SCOPED_TRACE(testing::Message() << int{Destination.Opcode} << " " << int{Destination.Mode}
                                        << " " << int{Source.Mode} << " " << Computed);
        EXPECT_EQ(BuildRunSteps(Program, 0)[2].Kind, RunStep::ExpressionFreshStore);
        for (const int64_t Limit : {0, 1, 2, 3}) {
          EXPECT_EQ(RunOnce(Program, false, Limit), RunOnce(Program, true, Limit));
        }
      }
    }
  }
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

// "if (x <> 0) and b then s := 1" and "if x - b then s := s + 2": the test against zero of an
// operator's result, Boolean or not, is made with the jumpc (a single's -0 is zero, its NaN not).
TEST(ExpressionStepsTest, OperatorResultTestedAgainstZeroJumps) {
  const auto Program = [](uint8_t Code, int32_t Bits) {
    return TProgram{Op(O::Pushs, Code, Bits), Op(O::Pushs, T::Byte, 1), Op(O::Pushs, T::Integer, 0),
                    // 3: if (x <> 0) and b then s := 1
                    Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 0),
                    Op(O::Comp, ScriptRelation::NotEqual), Op(O::Gvar, 1, 1, 0),
                    Op(O::Opr, ScriptOperator::And), Op(O::Pushs, T::Integer, 0),
                    Op(O::Comp, ScriptRelation::NotEqual), Op(O::Jumpc, 0, 13),
                    Op(O::Pushs, T::Integer, 1), Op(O::Svar, 1, 2, 0),
                    // 13: if x - b then s := s + 2
                    Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0),
                    Op(O::Opr, ScriptOperator::Subtract), Op(O::Pushs, T::Integer, 0),
                    Op(O::Comp, ScriptRelation::NotEqual), Op(O::Jumpc, 0, 23),
                    Op(O::Gvar, 1, 2, 0), Op(O::Pushs, T::Integer, 2),
                    Op(O::Opr, ScriptOperator::Add), Op(O::Svar, 1, 2, 0),
                    // 23
                    SnapshotOp(), kHalt};
  };
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program(T::Byte, 1), 0);
  EXPECT_EQ(Steps[3].Kind, RunStep::ExpressionJump);
  EXPECT_EQ(Steps[9].Role, Micro::Same);
  EXPECT_EQ(Steps[13].Kind, RunStep::ExpressionJump);
  EXPECT_EQ(Steps[17].Role, Micro::Same);
  ExpectKindCases(Program,
                  {{T::Byte, 1, "[0:1] 1 - [1:1] 1 - [2:6] 1 - "},
                   {T::Byte, 0, "[0:1] 0 - [1:1] 1 - [2:6] 2 - "},
                   {T::Integer, 2, "[0:6] 2 - [1:1] 1 - [2:6] 3 - "},
                   {T::Integer, 1, "[0:6] 1 - [1:1] 1 - [2:6] 1 - "},
                   {T::Single, std::bit_cast<int32_t>(1.0f), "[0:7] 1.00 - [1:1] 1 - [2:6] 1 - "},
                   {T::Single, 0x7FC00000, "[0:7] NAN - [1:1] 1 - [2:6] 3 - "},
                   {T::Single, std::bit_cast<int32_t>(-0.0f), "[0:7] -0.00 - [1:1] 1 - [2:6] 2 - "}},
                  {1, 3, 6});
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

// Slots above the top that an instruction left held (incm -3 moves the top down over three
// values; gvar, copys and moves aimed above the top write there): a variable's test, a store of
// one operator, a condition, joined conditions, a tree deeper than the slots tested at once and a
// for loop's count step empty those they use and go on as the instructions do, which decm -3
// shows afterwards.
TEST(ExpressionStepsTest, StepsFindingSlotsAboveTheTopHeldGoOnAsTheInstructions) {
  using TRun = std::vector<TQorScript_Instruction>;
  namespace R = ScriptRelation;
  // Slot 0 x = 7, slot 1 y = 3, the top at 1; the body starts at 6.
  const TRun Heads[] = {
      {Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Integer, 3), Op(O::Pushs, T::Integer, 9),
       Op(O::Pushs, T::Single, 0x3FC00000), Op(O::Pushs, T::Integer, 9), Op(O::Incm, 0, -3)},
      {Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Integer, 3), Op(O::Gvar, 1, 0, 2),
       Op(O::Decm, 0, 1), Op(O::Noop), Op(O::Noop)},
      {Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Integer, 3), Op(O::Copys, 1, 0, 1),
       Op(O::Copys, 1, -1, 2), Op(O::Noop), Op(O::Noop)},
      {Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Integer, 3), Op(O::Moves, 1, 0, 1),
       Op(O::Noop), Op(O::Noop), Op(O::Noop)},
  };
  const struct {
    const char* Name;
    uint8_t Kind;
    TRun Body;  // a jumpc in it goes to kSkipped
  } Cases[] = {
      {"test", RunStep::ReadTestJump,
       {Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 5), Op(O::Comp, R::Greater), Op(O::Jumpc)}},
      {"store", RunStep::ExpressionStore,
       {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, ScriptOperator::Multiply),
        Op(O::Svar, 1, 1, 0)}},
      {"condition", RunStep::ExpressionJump,
       {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, ScriptOperator::Mod),
        Op(O::Pushs, T::Integer, 1), Op(O::Comp, R::Equal), Op(O::Jumpc)}},
      {"joined", RunStep::ExpressionJump,
       {Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 5), Op(O::Comp, R::Greater),
        Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 0), Op(O::Comp, R::NotEqual),
        Op(O::Opr, ScriptOperator::And), Op(O::Jumpc)}},
      {"deep tree", RunStep::ExpressionStore,
       {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0),
        Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, ScriptOperator::Add),
        Op(O::Opr, ScriptOperator::Multiply), Op(O::Opr, ScriptOperator::Subtract),
        Op(O::Opr, ScriptOperator::Multiply), Op(O::Opr, ScriptOperator::Add),
        Op(O::Svar, 1, 1, 0)}},
      {"count", RunStep::CountStep,
       {Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 1),
        Op(O::Opr, ScriptOperator::Add), Op(O::Svar, 1, 1, 0), Op(O::Gvar, 1, 0, 0),
        Op(O::Comp, R::Less), Op(O::Jumpc)}},
  };
  for (size_t Head = 0; Head < std::size(Heads); ++Head) {
    for (const auto& Case : Cases) {
      SCOPED_TRACE(testing::Message() << Case.Name << " after head " << Head);
      TProgram Program = Heads[Head];
      Program.insert(Program.end(), Case.Body.begin(), Case.Body.end());
      // Skipped where the body jumps: x := 1.
      Program.push_back(Op(O::Pushs, T::Integer, 1));
      Program.push_back(Op(O::Svar, 1, 0, 0));
      const auto Skipped = static_cast<int32_t>(Program.size());
      for (TQorScript_Instruction& I : Program) {
        if (I.Opcode == O::Jumpc) I.A = Skipped;
      }
      Program.push_back(Op(O::Decm, 0, -3));
      Program.push_back(SnapshotOp());
      Program.push_back(kHalt);
      EXPECT_EQ(BuildRunSteps(Program, 0)[6].Kind, Case.Kind);
      const TOutcome Outcome = RunOnce(Program, false, 0);
      EXPECT_EQ(Outcome, RunOnce(Program, true, 0));
      EXPECT_EQ(Outcome.Snapshots.size(), 1u);
      EXPECT_EQ(RunOnce(Program, false, 3), RunOnce(Program, true, 3));
    }
  }
}

// Var arguments pushed as aliases (incm 1; moves) and dropped with decm 1: the step of the
// pairs writes through them as the instructions do, and a slot outside the list fails at its own
// moves.
TEST(ExpressionStepsTest, AliasesAndTheirDropAgreeWithTheGeneralPath) {
  const auto Program = [](int32_t Second) {
    return TProgram{Op(O::Pushs, T::Integer, 4), Op(O::Pushs, T::Byte, 7),
                    // 2: two aliases, the second of slot Second
                    Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0), Op(O::Incm, 0, 1),
                    Op(O::Moves, 1, Second, 0),
                    // 6: through the aliases: first := first * 3 + second
                    Op(O::Gvar, 0, -1), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 4),
                    Op(O::Gvar, 0, -1), Op(O::Opr, 2), Op(O::Svar, 0, -2),
                    // 12: drop them
                    Op(O::Decm, 0, 1), Op(O::Decm, 0, 1), SnapshotOp(), kHalt};
  };
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program(1), 0);
  EXPECT_EQ(Steps[2].Kind, RunStep::Aliases);
  EXPECT_EQ(Steps[12].Kind, RunStep::Pops);
  const TOutcome Outcome = RunOnce(Program(1), false, 0);
  EXPECT_EQ(Outcome, RunOnce(Program(1), true, 0));
  EXPECT_EQ(Outcome.Snapshots, std::vector<std::string>{"[0:6] 19 - [1:1] 7 - "});
  const TOutcome Outside = RunOnce(Program(100000), false, 0);
  EXPECT_EQ(Outside, RunOnce(Program(100000), true, 0));
  ASSERT_EQ(Outside.Errors.size(), 1u);
  EXPECT_EQ(Outside.Errors[0].first, 5);
  for (const int64_t Limit : {1, 2, 3, 5}) {
    EXPECT_EQ(RunOnce(Program(1), false, Limit), RunOnce(Program(1), true, Limit));
  }
}

// Aliases of slots counted from the top, as a routine passes its own var parameters and locals on:
// a pair whose slot lies below slot 0 fails at its own moves, after the pairs before it, and a
// slot above the one its incm pushes ends the step's pairs.
TEST(ExpressionStepsTest, RelativeAliasesAgreeWithTheGeneralPath) {
  struct TCase {
    int32_t First;
    int32_t Second;
    uint8_t Kind;
    int32_t FailsAt;  // -1: none
  };
  const TCase Cases[] = {{-2, -2, RunStep::Aliases, -1},
                         {-1, -3, RunStep::Aliases, -1},
                         {0, -2, RunStep::Aliases, 6},
                         {-3, -2, RunStep::Aliases, 3},
                         {-2, -4, RunStep::Aliases, 5},
                         {1, -2, RunStep::Incm, 6}};
  for (const TCase& Case : Cases) {
    SCOPED_TRACE(testing::Message() << Case.First << " " << Case.Second);
    const TProgram Program{Op(O::Pushs, T::Integer, 4), Op(O::Pushs, T::Integer, 7),
                           // 2: two aliases of slots counted from the top
                           Op(O::Incm, 0, 1), Op(O::Moves, 0, Case.First, 0), Op(O::Incm, 0, 1),
                           Op(O::Moves, 0, Case.Second, 0),
                           // 6: first := first + 10 through the alias
                           Op(O::Gvar, 0, -1), Op(O::Pushs, T::Integer, 10), Op(O::Opr, 2),
                           Op(O::Svar, 0, -1), SnapshotOp(), kHalt};
    EXPECT_EQ(BuildRunSteps(Program, 0)[2].Kind, Case.Kind);
    const TOutcome Outcome = RunOnce(Program, false, 0);
    EXPECT_EQ(Outcome, RunOnce(Program, true, 0));
    if (Case.FailsAt < 0) {
      EXPECT_TRUE(Outcome.Errors.empty());
      EXPECT_EQ(Outcome.Snapshots.size(), 1u);
    } else {
      ASSERT_EQ(Outcome.Errors.size(), 1u);
      EXPECT_EQ(Outcome.Errors[0].first, Case.FailsAt);
    }
    for (const int64_t Limit : {1, 2, 3}) {
      EXPECT_EQ(RunOnce(Program, false, Limit), RunOnce(Program, true, Limit));
    }
  }
}

// A case statement's labels as the compiler emits them (a copy of the selector compared with
// each label's constant, a jumpc to the next label), on a selector of each integer kind and on a
// single, which the tests leave to the general path: the run ends where the general path ends,
// with the same stack, and under every step limit it pauses where the general path pauses.
TEST(ExpressionStepsTest, CaseLabelsAgreeWithTheGeneralPath) {
  const auto Program = [](uint8_t Code, int32_t Bits) {
    return TProgram{Op(O::Pushs, T::Integer, 0), Op(O::Pushs, Code, Bits),
                    // 2: the labels 7, -1 and 300, the last a Boolean test, then the else part
                    Op(O::Gvar, 0, 0), Op(O::Pushs, T::Integer, 7),
                    Op(O::Comp, ScriptRelation::Equal), Op(O::Jumpc, 0, 10),
                    Op(O::Pushs, T::Integer, 1), Op(O::Svar, 1, 0), Op(O::Goto, 0, 25),
                    Op(O::Noop),
                    // 10
                    Op(O::Gvar, 0, 0), Op(O::Pushs, T::Integer, -1),
                    Op(O::Comp, ScriptRelation::Equal), Op(O::Jumpc, 0, 17),
                    Op(O::Pushs, T::Integer, 2), Op(O::Svar, 1, 0), Op(O::Goto, 0, 25),
                    // 17
                    Op(O::Gvar, 0, 0), Op(O::Pushs, T::Integer, 300),
                    Op(O::Comp, ScriptRelation::Equal), Op(O::Pushs, T::Integer, 0),
                    Op(O::Comp, ScriptRelation::NotEqual), Op(O::Jumpc, 0, 24),
                    Op(O::Noop),
                    // 24: the else part, which the last label's body runs on into
                    Op(O::Pushs, T::Integer, 4),
                    // 25
                    Op(O::Noop), Op(O::Noop), SnapshotOp(), kHalt};
  };
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program(T::Integer, 7), 0);
  EXPECT_EQ(Steps[2].Kind, RunStep::ReadTestJump);
  EXPECT_EQ(Steps[2].Length, 4);
  EXPECT_EQ(Steps[17].Kind, RunStep::ReadTestJump);
  EXPECT_EQ(Steps[17].Length, 6);
  EXPECT_EQ(Steps[25].Kind, RunStep::Nothing);
  EXPECT_EQ(Steps[25].Length, 2);
  ExpectKindCases(Program,
                  {{T::Integer, 7, "[0:6] 1 - [1:6] 7 - "},
                   {T::Integer, -1, "[0:6] 2 - [1:6] -1 - "},
                   {T::Integer, 300, "[0:6] 0 - [1:6] 300 - [2:6] 4 - "},
                   {T::Integer, 5, "[0:6] 0 - [1:6] 5 - [2:6] 4 - "},
                   {T::Byte, 7, "[0:6] 1 - [1:1] 7 - "},
                   {T::ShortInt, -1, "[0:6] 2 - [1:2] -1 - "},
                   {T::Word, 300, "[0:6] 0 - [1:3] 300 - [2:6] 4 - "},
                   {T::Cardinal, -1, "[0:6] 0 - [1:5] 4294967295 - [2:6] 4 - "},
                   {T::Single, std::bit_cast<int32_t>(7.0f), "[0:6] 1 - [1:7] 7.00 - "}},
                  {1, 2, 3, 4, 5, 9});
}

// The labels of a case statement as the compiler emits them, on the selector at the top: label
// Values[k] at 4 + 7k, each body storing k + 1 into slot 0 and jumping to the end; the else part
// stores 99.
TProgram CaseOnTop(std::initializer_list<int32_t> Values, uint8_t Code, int32_t Selector) {
  TProgram Program{Op(O::Pushs, T::Integer, 0), Op(O::Pushs, Code, Selector), Op(O::Noop),
                   Op(O::Noop)};
  const int32_t End = 4 + 7 * static_cast<int32_t>(Values.size()) + 3;
  int32_t Body = 1;
  for (const int32_t Value : Values) {
    const int32_t Next = static_cast<int32_t>(Program.size()) + 7;
    Program.insert(Program.end(),
                   {Op(O::Gvar, 0, 0), Op(O::Pushs, T::Integer, Value),
                    Op(O::Comp, ScriptRelation::Equal), Op(O::Jumpc, 0, Next),
                    Op(O::Pushs, T::Integer, Body++), Op(O::Svar, 1, 0), Op(O::Jump, 0, End)});
  }
  Program.insert(Program.end(), {Op(O::Pushs, T::Integer, 99), Op(O::Svar, 1, 0), Op(O::Noop),
                                 Op(O::Noop), SnapshotOp(), kHalt});
  return Program;
}

// A case statement of enough labels on one variable keeps a table of where each value leads:
// the first of equal labels wins, values between the labels and outside them lead to the else
// part. Fewer labels, or labels too far apart, keep their tests.
TEST(ExpressionStepsTest, CaseStatementKeepsATableOfItsLabels) {
  const std::vector<TQorScript_RunStep> Steps =
      BuildRunSteps(CaseOnTop({3, -1, 3, 0, 5}, T::Integer, 0), 0);
  ASSERT_EQ(Steps[4].Kind, RunStep::ReadTestJump);
  EXPECT_EQ(Steps[4].Table, 7);  // -1 to 5
  EXPECT_EQ(Steps[4 + CaseTable::Lowest].Table, -1);
  const int32_t Else = 4 + 7 * 5;
  EXPECT_EQ(Steps[4 + CaseTable::Unmatched].Table, Else);
  const int32_t Expected[] = {15, 29, Else, Else, 8, Else, 36};  // -1, 0, 1, ..., 5
  for (int32_t Value = 0; Value < 7; ++Value) {
    EXPECT_EQ(Steps[4 + CaseTable::Targets + Value].Table, Expected[Value]) << Value;
  }
  // Fewer labels, or labels far apart, keep their tests.
  EXPECT_EQ(BuildRunSteps(CaseOnTop({1, 2, 3}, T::Integer, 0), 0)[4].Table, 0);
  EXPECT_EQ(BuildRunSteps(CaseOnTop({1, 2, 3, 100}, T::Integer, 0), 0)[4].Table, 0);
}

// The table leads where the labels' tests lead, for values on the labels, between and outside
// them, on each integer kind, and a single takes the general path; under step limits the tests
// run one by one.
TEST(ExpressionStepsTest, CaseTableAgreesWithTheGeneralPath) {
  const auto Program = [](uint8_t Code, int32_t Bits) {
    return CaseOnTop({3, -1, 3, 0, 5, 7}, Code, Bits);
  };
  ASSERT_GT(BuildRunSteps(Program(T::Integer, 0), 0)[4].Table, 0);
  ExpectKindCases(Program,
                  {{T::Integer, 3, "[0:6] 1 - [1:6] 3 - "},
                   {T::Integer, -1, "[0:6] 2 - [1:6] -1 - "},
                   {T::Integer, 0, "[0:6] 4 - [1:6] 0 - "},
                   {T::Integer, 7, "[0:6] 6 - [1:6] 7 - "},
                   {T::Integer, 1, "[0:6] 99 - [1:6] 1 - "},
                   {T::Integer, -2, "[0:6] 99 - [1:6] -2 - "},
                   {T::Integer, 8, "[0:6] 99 - [1:6] 8 - "},
                   {T::Integer, -2147483647 - 1, "[0:6] 99 - [1:6] -2147483648 - "},
                   {T::Byte, 5, "[0:6] 5 - [1:1] 5 - "},
                   {T::ShortInt, -1, "[0:6] 2 - [1:2] -1 - "},
                   {T::Word, 65535, "[0:6] 99 - [1:3] 65535 - "},
                   {T::Cardinal, -1, "[0:6] 99 - [1:5] 4294967295 - "},
                   {T::Single, std::bit_cast<int32_t>(5.0f), "[0:6] 5 - [1:7] 5.00 - "}},
                  {1, 3, 4, 9});
}

// A jump past the head into the labels (whose steps hold the head's table) runs their tests.
TEST(ExpressionStepsTest, JumpIntoACaseTableRunsTheLabelsTests) {
  const auto Program = [](uint8_t Code, int32_t Bits) {
    TProgram Jumping = CaseOnTop({3, -1, 3, 0, 5, 7}, Code, Bits);
    Jumping[2] = Op(O::Goto, 0, 11);
    return Jumping;
  };
  ASSERT_GT(BuildRunSteps(Program(T::Integer, 0), 0)[11].Table, 0);
  ExpectKindCases(Program,
                  {{T::Integer, 3, "[0:6] 3 - [1:6] 3 - "},
                   {T::Integer, 0, "[0:6] 4 - [1:6] 0 - "},
                   {T::Integer, 8, "[0:6] 99 - [1:6] 8 - "}},
                  {1, 2});
}

// A selector computed and pushed (x - 2, x of kind Code) right before the head of a table is
// looked up as it is pushed: on each integer kind (a narrow one wraps) the run ends as on the
// general path, a single takes the general path, and under step limits the instructions run one
// by one. Without a table the push stays a push.
TEST(ExpressionStepsTest, ComputedSelectorFeedsTheCaseTable) {
  const auto Program = [](uint8_t Code, int32_t Bits) {
    TProgram Selecting = CaseOnTop({3, -1, 3, 0, 5, 7}, T::Integer, 0);
    Selecting[0] = Op(O::Pushs, Code, Bits);
    Selecting[1] = Op(O::Gvar, 1, 0);
    Selecting[2] = Op(O::Pushs, T::Integer, 2);
    Selecting[3] = Op(O::Opr, ScriptOperator::Subtract);
    return Selecting;
  };
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program(T::Integer, 0), 0);
  ASSERT_EQ(Steps[1].Kind, RunStep::ExpressionCase);
  EXPECT_EQ(Steps[1].Length, 3 + 4);
  EXPECT_GT(Steps[4].Table, 0);
  ExpectKindCases(Program,
                  {{T::Integer, 5, "[0:6] 1 - [1:6] 3 - "},
                   {T::Integer, 1, "[0:6] 2 - [1:6] -1 - "},
                   {T::Integer, 2, "[0:6] 4 - [1:6] 0 - "},
                   {T::Integer, 9, "[0:6] 6 - [1:6] 7 - "},
                   {T::Integer, 3, "[0:6] 99 - [1:6] 1 - "},
                   {T::Integer, -2147483647 - 1, "[0:6] 99 - [1:6] 2147483646 - "},
                   {T::Byte, 7, "[0:6] 5 - [1:1] 5 - "},
                   {T::Byte, 1, "[0:6] 99 - [1:1] 255 - "},
                   {T::ShortInt, 1, "[0:6] 2 - [1:2] -1 - "},
                   {T::Cardinal, 1, "[0:6] 99 - [1:5] 4294967295 - "},
                   {T::Single, std::bit_cast<int32_t>(7.0f), "[0:6] 5 - [1:7] 5.00 - "}},
                  {1, 2, 3, 4, 5, 9});
  EXPECT_EQ(BuildRunSteps(CaseOnTop({1, 2, 3}, T::Integer, 0), 0)[1].Kind, RunStep::Pushes);
  TProgram Untabled = Program(T::Integer, 0);
  Untabled[4 + 7 * 5 + 1].A = 1000;  // the last label far from the others: no table
  EXPECT_EQ(BuildRunSteps(Untabled, 0)[1].Kind, RunStep::ExpressionPush);
}

// Labels farther apart than four values each (as characters' codes are) keep a table where its
// steps hold no other test for equality, and it leads where their tests lead; a test of another
// variable among those steps keeps the labels' tests.
TEST(ExpressionStepsTest, CaseTableOfLabelsFarApart) {
  const auto Program = [](uint8_t Code, int32_t Bits) {
    return CaseOnTop({97, 101, 105, 111, 117}, Code, Bits);
  };
  ASSERT_EQ(BuildRunSteps(Program(T::Integer, 0), 0)[4].Table, 21);
  ExpectKindCases(Program,
                  {{T::Integer, 97, "[0:6] 1 - [1:6] 97 - "},
                   {T::Integer, 117, "[0:6] 5 - [1:6] 117 - "},
                   {T::Integer, 100, "[0:6] 99 - [1:6] 100 - "},
                   {T::Integer, 118, "[0:6] 99 - [1:6] 118 - "},
                   {T::Integer, 96, "[0:6] 99 - [1:6] 96 - "},
                   {T::Byte, 111, "[0:6] 4 - [1:1] 111 - "},
                   {T::Word, 65535, "[0:6] 99 - [1:3] 65535 - "}},
                  {1, 3, 4});
  TProgram Spread = CaseOnTop({0, 8, 16, 24, 32}, T::Integer, 0);
  ASSERT_EQ(BuildRunSteps(Spread, 0)[4].Table, 33);
  // The else part starts with a test of slot 0, which the table would cover.
  const int32_t Else = 4 + 7 * 5;
  Spread.insert(Spread.begin() + Else,
                {Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 5), Op(O::Comp, ScriptRelation::Equal),
                 Op(O::Jumpc, 0, Else + 4)});
  EXPECT_EQ(BuildRunSteps(Spread, 0)[4].Table, 0);
}

// A case statement on a variable, a global or a local whose value a read alone pushes, looks the
// value up as it pushes it, as a computed selector does, on each integer kind; a single takes the
// general path, and under step limits the instructions run one by one.
TEST(ExpressionStepsTest, VariableSelectorFeedsTheCaseTable) {
  for (const bool Local : {false, true}) {
    SCOPED_TRACE(Local);
    const auto Program = [Local](uint8_t Code, int32_t Bits) {
      TProgram Selecting = CaseOnTop({3, -1, 3, 0, 5, 7}, T::Integer, 0);
      Selecting[0] = Op(O::Pushs, Code, Bits);
      Selecting[1] = Op(O::Noop);
      if (Local) {
        Selecting[2] = Op(O::Incm, 0, 1);
        Selecting[3] = Op(O::Copys, 1, -1, 0);
      } else {
        Selecting[3] = Op(O::Gvar, 1, 0);
      }
      return Selecting;
    };
    const size_t Read = Local ? 2 : 3;
    const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program(T::Integer, 0), 0);
    ASSERT_EQ(Steps[Read].Kind, RunStep::ExpressionCase);
    EXPECT_EQ(Steps[Read].Length, 4 - Read + 4);
    ExpectKindCases(Program,
                    {{T::Integer, 5, "[0:6] 5 - [1:6] 5 - "},
                     {T::Integer, -1, "[0:6] 2 - [1:6] -1 - "},
                     {T::Integer, 0, "[0:6] 4 - [1:6] 0 - "},
                     {T::Integer, 4, "[0:6] 99 - [1:6] 4 - "},
                     {T::Integer, -2147483647 - 1, "[0:6] 99 - [1:6] -2147483648 - "},
                     {T::Byte, 7, "[0:6] 6 - [1:1] 7 - "},
                     {T::ShortInt, -1, "[0:6] 2 - [1:2] -1 - "},
                     {T::Cardinal, -1, "[0:6] 99 - [1:5] 4294967295 - "},
                     {T::Single, std::bit_cast<int32_t>(3.0f), "[0:6] 1 - [1:7] 3.00 - "}},
                    {1, 2, 3, 4, 9});
  }
}

// A chain of labels that leads back into itself keeps its tests, which run as they always did.
TEST(ExpressionStepsTest, CaseChainLeadingBackKeepsItsTests) {
  TProgram Program = CaseOnTop({1, 2, 3, 4}, T::Integer, 3);
  Program[4 + 7 * 3 + 3].A = 4 + 7;  // the last label's test goes back to the second
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 0);
  EXPECT_EQ(Steps[4].Table, 0);
  EXPECT_EQ(Steps[11].Table, 0);
  EXPECT_EQ(RunOnce(Program, false, 0), RunOnce(Program, true, 0));
}

// Tests that follow one another on different variables (x, then y, then x again) each compare
// their own variable's value, whatever the test before them read.
TEST(ExpressionStepsTest, TestsOfDifferentVariablesInARowReadEachOne) {
  const auto Program = [](uint8_t Code, int32_t Bits) {
    return TProgram{Op(O::Pushs, Code, Bits), Op(O::Pushs, T::Integer, 5),
                    // 2: if x = 7 then push 1
                    Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 7),
                    Op(O::Comp, ScriptRelation::Equal), Op(O::Jumpc, 0, 7),
                    Op(O::Pushs, T::Integer, 1),
                    // 7: if y = 5 then push 2
                    Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 5),
                    Op(O::Comp, ScriptRelation::Equal), Op(O::Jumpc, 0, 12),
                    Op(O::Pushs, T::Integer, 2),
                    // 12: if x <> 5 then push 3
                    Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 5),
                    Op(O::Comp, ScriptRelation::NotEqual), Op(O::Jumpc, 0, 17),
                    Op(O::Pushs, T::Integer, 3),
                    // 17
                    SnapshotOp(), kHalt};
  };
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program(T::Integer, 7), 0);
  for (const size_t Place : {2, 7, 12}) EXPECT_EQ(Steps[Place].Kind, RunStep::ReadTestJump);
  ExpectKindCases(Program,
                  {{T::Integer, 7, "[0:6] 7 - [1:6] 5 - [2:6] 1 - [3:6] 2 - [4:6] 3 - "},
                   {T::Integer, 5, "[0:6] 5 - [1:6] 5 - [2:6] 2 - "},
                   {T::Byte, 9, "[0:1] 9 - [1:6] 5 - [2:6] 2 - [3:6] 3 - "},
                   {T::Single, std::bit_cast<int32_t>(5.0f), "[0:7] 5.00 - [1:6] 5 - [2:6] 2 - "}},
                  {1, 2, 3, 5});
}

// A test of a slot the test itself would push onto (just above the top), and of an empty slot,
// fails as the general path fails, at its own gvar.
TEST(ExpressionStepsTest, TestOfASlotItCannotReadFailsAtItsRead) {
  for (const int32_t Slot : {1, 3}) {
    SCOPED_TRACE(Slot);
    const TProgram Program = {Op(O::Pushs, T::Integer, 5), Op(O::Incm, 0, 2),
                              Op(O::Gvar, 0, Slot), Op(O::Pushs, T::Integer, 5),
                              Op(O::Comp, ScriptRelation::Equal), Op(O::Jumpc, 0, 6),
                              SnapshotOp(), kHalt};
    EXPECT_EQ(BuildRunSteps(Program, 0)[2].Kind, RunStep::ReadTestJump);
    const TOutcome Outcome = RunOnce(Program, false, 0);
    EXPECT_EQ(Outcome, RunOnce(Program, true, 0));
    ASSERT_EQ(Outcome.Errors.size(), 1u);
    EXPECT_EQ(Outcome.Errors[0].first, 2);
  }
}

// Whether Run is the plain path of a chain (Chain) or a tree of any form, of an expression step
// of kind Kind.
template <uint8_t Kind>
bool IsChainOrTree(TExpressionRun Run, bool Chain) {
  namespace F = expression::TreeForm;
  using expression::RunChain;
  using expression::RunTree;
  return Chain ? Run == &RunChain<Kind> || Run == &RunChain<Kind, F::Scalar> ||
                     Run == &RunChain<Kind, F::Integer> || Run == &RunChain<Kind, F::Single>
               : Run == &RunTree<Kind> || Run == &RunTree<Kind, F::Scalar> ||
                     Run == &RunTree<Kind, F::Integer> || Run == &RunTree<Kind, F::Single>;
}
// The same for a chain or tree that jumps (Jumps) or stores.
bool IsChainOrTree(TExpressionRun Run, bool Chain, bool Jumps) {
  return Jumps ? IsChainOrTree<RunStep::ExpressionJump>(Run, Chain)
               : IsChainOrTree<RunStep::ExpressionStore>(Run, Chain);
}

// The end of a run in Instructions: the jumpc on its value (Jumps) or its store into slot Slot,
// then a snapshot and the halt.
void EndRun(TProgram& Instructions, bool Jumps, int32_t Slot) {
  if (Jumps) {
    const auto Target = static_cast<int32_t>(Instructions.size()) + 2;
    Instructions.push_back(Op(O::Jumpc, 0, Target));
    Instructions.push_back(SnapshotOp());
  } else {
    Instructions.push_back(Op(O::Svar, 1, Slot, 0));
  }
  Instructions.push_back(SnapshotOp());
  Instructions.push_back(kHalt);
}

// A chain of operators (three reads, then each operation on a constant, a global or a local),
// stored and tested, with every operation a chain dispatches on, relations without a meaning of
// their own among them, among integers and among singles (whose chains the typed handlers take
// first), and on the kinds the chain leaves to the general evaluation.
TEST(ExpressionStepsTest, ChainsOfEveryOperationAgreeWithTheGeneralPath) {
  struct TOperation {
    uint8_t Opcode;
    uint8_t Mode;
  };
  std::vector<TOperation> Operations;
  for (uint8_t Mode = ScriptOperator::Add; Mode <= ScriptOperator::Mod; ++Mode) {
    Operations.push_back({O::Opr, Mode});
  }
  for (uint8_t Mode = 0; Mode <= 7; ++Mode) Operations.push_back({O::Comp, Mode});
  for (const uint8_t World : {T::Integer, T::Single}) {
    // The bits of Value in the world's kind.
    const auto Of = [World](int32_t Value) {
      return World == T::Integer ? Value : std::bit_cast<int32_t>(static_cast<float>(Value));
    };
    // The last operand: a constant, a global, or a local (a routine's copy of slot 1).
    const auto Last = [&Of, World](int Kind) -> std::vector<TQorScript_Instruction> {
      if (Kind == 0) return {Op(O::Pushs, World, Of(3))};
      if (Kind == 1) return {Op(O::Gvar, 1, 2, 0)};
      return {Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0)};
    };
    for (const TOperation& Operation : Operations) {
      for (int Kind = 0; Kind < 3; ++Kind) {
        for (const bool Jumps : {false, true}) {
          const auto Program = [&](uint8_t Code, int32_t Bits) {
            TProgram Instructions = {
                Op(O::Pushs, World, Of(7)), Op(O::Pushs, Code, Bits), Op(O::Pushs, World, Of(-2)),
                // 3: (slot 0 - slot 1) * slot 2, then the operation on the last operand
                Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 0, -2, 0), Op(O::Opr, 3), Op(O::Gvar, 1, 2, 0),
                Op(O::Opr, 4)};
            for (const TQorScript_Instruction& I : Last(Kind)) Instructions.push_back(I);
            Instructions.push_back(Op(Operation.Opcode, Operation.Mode));
            EndRun(Instructions, Jumps, 1);
            return Instructions;
          };
          SCOPED_TRACE(testing::Message() << int{World} << " " << int{Operation.Opcode} << " "
                                          << int{Operation.Mode} << " " << Kind << " " << Jumps);
          ASSERT_TRUE(IsChainOrTree(BuildRunSteps(Program(World, Of(4)), 0)[3].Run, true, Jumps));
          for (const TKindCase& Case : std::initializer_list<TKindCase>{
                   {T::Integer, 4, ""},
                   {T::Integer, 7, ""},
                   {T::Byte, 200, ""},
                   {T::Cardinal, -1, ""},
                   {T::Single, std::bit_cast<int32_t>(2.5f), ""},
                   {T::Single, std::bit_cast<int32_t>(7.0f), ""},
                   {T::Single, 0x7FC00000, ""}}) {
            SCOPED_TRACE(int{Case.Code});
            const TProgram Each = Program(Case.Code, Case.Bits);
            EXPECT_EQ(RunOnce(Each, false, 0), RunOnce(Each, true, 0));
            EXPECT_EQ(RunOnce(Each, false, 3), RunOnce(Each, true, 3));
          }
        }
      }
    }
  }
}

// The read of an operand in slot Slot of kind Kind: a constant (Bits), a global, or a local (a
// routine's copy of the slot, when Above slots, the pushed values among them, lie above it).
std::vector<TQorScript_Instruction> OperandRead(int Kind, int32_t Slot, int32_t Above,
                                                int32_t Bits) {
  if (Kind == 0) return {Op(O::Pushs, T::Integer, Bits)};
  if (Kind == 1) return {Op(O::Gvar, 1, Slot, 0)};
  return {Op(O::Incm, 0, 1), Op(O::Copys, 1, Slot - Above, 0)};
}

// A read alone (a global, a local by gvar or by copys) or a constant, of each kind the plain path
// takes and of those it leaves (a string, an empty slot), stored into a variable holding an inline
// integer, a Boolean's record or nothing, copied in place or fresh into it, tested and left
// pushed: one routine for every kind, the same outcome as the general path, whole and under a
// step limit.
TEST(ExpressionStepsTest, ReadsAloneOfEveryKindAgreeWithTheGeneralPath) {
  // Slot 0 holds the value read, slot 1 the variable stored into.
  const auto Program = [](const TKindCase& Value, int Read, int Target, int Ending) {
    TProgram Instructions;
    if (Value.Code == T::String) {
      Instructions.push_back(Op(O::Ils, T::String, 0));
    } else if (Value.Code == 0) {
      Instructions.push_back(Op(O::Incm, 0, 1));
    } else {
      Instructions.push_back(Op(O::Pushs, Value.Code, Value.Bits));
    }
    if (Target == 2) {
      Instructions.push_back(Op(O::Incm, 0, 1));
    } else {
      Instructions.push_back(Op(O::Pushs, Target == 0 ? T::Integer : T::Byte, 1));
    }
    switch (Read) {
      case 0: Instructions.push_back(Op(O::Pushs, Value.Code, Value.Bits)); break;
      case 1: Instructions.push_back(Op(O::Gvar, 1, 0, 0)); break;
      case 2: Instructions.push_back(Op(O::Gvar, 0, -1, 0)); break;
      default:
        Instructions.push_back(Op(O::Incm, 0, 1));
        Instructions.push_back(Op(O::Copys, 1, -2, 0));
        break;
    }
    if (Ending == 0 || Ending == 3) {
      EndRun(Instructions, Ending == 3, 1);
      return Instructions;
    }
    if (Ending < 3) {
      Instructions.push_back(Op(O::Copys, Ending == 1 ? 0 : 1, 0, -1));
      Instructions.push_back(Op(O::Pops));
    }
    Instructions.push_back(SnapshotOp());
    Instructions.push_back(kHalt);
    return Instructions;
  };
  using TOperand = TQorScript_Operand;
  EXPECT_EQ(BuildRunSteps(Program({T::Single, 0, ""}, 1, 0, 0), 1)[2].Run,
            (&expression::RunSimple<RunStep::ExpressionStore, Micro::None, TOperand::Global,
                                    TOperand::Constant>));
  EXPECT_EQ(BuildRunSteps(Program({T::Byte, 0, ""}, 2, 1, 3), 1)[2].Run,
            (&expression::RunSimple<RunStep::ExpressionJump, Micro::None, TOperand::Relative,
                                    TOperand::Constant>));
  const TKindCase Values[] = {{T::Byte, 1, ""},
                              {T::Byte, 0, ""},
                              {T::ShortInt, -5, ""},
                              {T::Word, 65535, ""},
                              {T::SmallInt, -300, ""},
                              {T::Cardinal, -1, ""},
                              {T::Integer, -2147483647 - 1, ""},
                              {T::Single, std::bit_cast<int32_t>(-0.0f), ""},
                              {T::Single, std::bit_cast<int32_t>(2.5f), ""},
                              {T::Single, 0x7FC00000, ""},
                              {T::String, 0, ""},
                              {0, 0, ""}};
  for (const TKindCase& Value : Values) {
    for (int Read = 0; Read < 4; ++Read) {
      // Constants are of the numeric kinds alone.
      if (Read == 0 && (Value.Code == T::String || Value.Code == 0)) continue;
      for (int Target = 0; Target < 3; ++Target) {
        for (int Ending = 0; Ending < 5; ++Ending) {
          SCOPED_TRACE(testing::Message() << int{Value.Code} << " " << Value.Bits << " " << Read
                                          << Target << Ending);
          const TProgram Each = Program(Value, Read, Target, Ending);
          EXPECT_EQ(RunOnce(Each, false, 0), RunOnce(Each, true, 0));
          EXPECT_EQ(RunOnce(Each, false, 2), RunOnce(Each, true, 2));
        }
      }
    }
  }
}

// A condition (an operator on two reads, then a comparison of its result with a read), tested
// and stored, with every operator and relation, its reads of every kind (a global, a local, and
// for the right operands a constant), on integers and on the kinds and cases the condition leaves
// to the general evaluation (a division by zero among them).
TEST(ExpressionStepsTest, ConditionsOfEveryOperatorAndRelationAgreeWithTheGeneralPath) {
  // Slots 0 to 2 hold the operands, slot 3 the stored condition.
  for (uint8_t Operator = ScriptOperator::Add; Operator <= ScriptOperator::Mod; ++Operator) {
    for (uint8_t Relation = 0; Relation <= 7; ++Relation) {
      for (int Left = 1; Left < 3; ++Left) {
        for (int Right = 0; Right < 3; ++Right) {
          for (int Compared = 0; Compared < 3; ++Compared) {
            for (const bool Jumps : {false, true}) {
              const auto Program = [&](uint8_t Code, int32_t Bits, int32_t Divisor) {
                TProgram Instructions = {Op(O::Pushs, Code, Bits), Op(O::Pushs, T::Integer, Divisor),
                                         Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Byte, 0)};
                for (const auto& Part : {OperandRead(Left, 0, 4, 0),
                                         OperandRead(Right, 1, 5, Divisor),
                                         std::vector{Op(O::Opr, Operator)},
                                         OperandRead(Compared, 2, 5, 5),
                                         std::vector{Op(O::Comp, Relation)}}) {
                  Instructions.insert(Instructions.end(), Part.begin(), Part.end());
                }
                EndRun(Instructions, Jumps, 3);
                return Instructions;
              };
              SCOPED_TRACE(testing::Message() << int{Operator} << " " << int{Relation} << " "
                                              << Left << Right << Compared << " " << Jumps);
              const TExpressionRun Chosen = BuildRunSteps(Program(T::Integer, 4, 3), 0)[4].Run;
              EXPECT_FALSE(IsChainOrTree(Chosen, true, Jumps));
              EXPECT_FALSE(IsChainOrTree(Chosen, false, Jumps));
              for (const TKindCase& Case : std::initializer_list<TKindCase>{
                       {T::Integer, 4, ""},
                       {T::Integer, 15, ""},
                       {T::Integer, -7, ""},
                       {T::Byte, 200, ""},
                       {T::Cardinal, -1, ""},
                       {T::Single, std::bit_cast<int32_t>(2.5f), ""}}) {
                SCOPED_TRACE(int{Case.Code});
                for (const int32_t Divisor : {3, 0}) {
                  const TProgram Each = Program(Case.Code, Case.Bits, Divisor);
                  EXPECT_EQ(RunOnce(Each, false, 0), RunOnce(Each, true, 0));
                  EXPECT_EQ(RunOnce(Each, false, 4), RunOnce(Each, true, 4));
                }
              }
            }
          }
        }
      }
    }
  }
}

// One operator or comparison on two reads, stored and tested, with every operator (each of + and
// - has a routine of its own) and relation (each with a routine of its own, and numbers without a
// meaning), its reads of every kind (a global, a local, and for the right operand a constant), on
// integers that wrap or are equal, a zero divisor and the kinds the plain path leaves to the
// general one.
TEST(ExpressionStepsTest, OneOperatorOnTwoReadsAgreesWithTheGeneralPath) {
  std::vector<TQorScript_Instruction> Operations;
  for (uint8_t Mode = ScriptOperator::Add; Mode <= ScriptOperator::Mod; ++Mode) {
    Operations.push_back(Op(O::Opr, Mode));
  }
  for (uint8_t Mode = 0; Mode <= 7; ++Mode) Operations.push_back(Op(O::Comp, Mode));
  // Slots 0 and 1 hold the operands, slot 2 the result.
  for (const TQorScript_Instruction& Operation : Operations) {
    const uint8_t Operator = Operation.Opcode == O::Opr ? Operation.Mode : 0;
    for (int Left = 1; Left < 3; ++Left) {
      for (int Right = 0; Right < 3; ++Right) {
        for (const bool Jumps : {false, true}) {
          const auto Program = [&](uint8_t Code, int32_t Bits, int32_t Other) {
            TProgram Instructions = {Op(O::Pushs, Code, Bits), Op(O::Pushs, T::Integer, Other),
                                     Op(O::Pushs, T::Integer, 0)};
            for (const auto& Part : {OperandRead(Left, 0, 3, 0), OperandRead(Right, 1, 4, Other),
                                     std::vector{Operation}}) {
              Instructions.insert(Instructions.end(), Part.begin(), Part.end());
            }
            EndRun(Instructions, Jumps, 2);
            return Instructions;
          };
          SCOPED_TRACE(testing::Message() << int{Operation.Opcode} << " " << int{Operation.Mode}
                                          << " " << Left << Right << " " << Jumps);
          // Chosen by its operator or relation, which the steps' building reads before it knows
          // the step.
          using TOperand = TQorScript_Operand;
          if (Operator == ScriptOperator::Add && Left == 1 && Right == 1 && !Jumps) {
            EXPECT_EQ(BuildRunSteps(Program(T::Integer, 4, 3), 0)[3].Run,
                      (&expression::RunSimple<RunStep::ExpressionStore, Micro::Operator,
                                              TOperand::Global, TOperand::Global,
                                              ScriptOperator::Add>));
          }
          if (Operation.Opcode == O::Comp && Operation.Mode == ScriptRelation::LessOrEqual &&
              Left == 1 && Right == 1 && !Jumps) {
            EXPECT_EQ(BuildRunSteps(Program(T::Integer, 4, 3), 0)[3].Run,
                      (&expression::RunSimple<RunStep::ExpressionStore, Micro::Compare,
                                              TOperand::Global, TOperand::Global,
                                              ScriptRelation::LessOrEqual>));
          }
          for (const TKindCase& Case : std::initializer_list<TKindCase>{
                   {T::Integer, 4, ""},
                   {T::Integer, 3, ""},
                   {T::Integer, 2147483647, ""},
                   {T::Integer, -2147483647 - 1, ""},
                   {T::Byte, 200, ""},
                   {T::Cardinal, -1, ""},
                   {T::Single, std::bit_cast<int32_t>(2.5f), ""}}) {
            SCOPED_TRACE(int{Case.Code});
            for (const int32_t Other : {3, 1, -1, 0}) {
              const TProgram Each = Program(Case.Code, Case.Bits, Other);
              EXPECT_EQ(RunOnce(Each, false, 0), RunOnce(Each, true, 0));
              EXPECT_EQ(RunOnce(Each, false, 4), RunOnce(Each, true, 4));
            }
          }
        }
      }
    }
  }
}

// Trees (an operator on a computed left operand and a computed right one makes a run one): every
// operation, and negation, on each pair of operand sources a tree's handlers tell apart (the
// latest value, an earlier one, a read, a constant), among integers and among singles (whose
// trees the typed handlers take), with the narrower and unsigned kinds, NaN, infinities and zero
// divisors among them, as the general path computes them, stored and under a step limit; the
// operation either inside the tree or its last operator.
TEST(ExpressionStepsTest, TreesOfEveryOperationAndSourceAgreeWithTheGeneralPath) {
  using TRun = std::vector<TQorScript_Instruction>;
  constexpr int32_t kNaN = 0x7FC00000;
  constexpr int32_t kInfinity = 0x7F800000;
  for (const uint8_t World : {T::Integer, T::Single}) {
    // The bits of Value in the world's kind.
    const auto Of = [World](int32_t Value) {
      return World == T::Integer ? Value : std::bit_cast<int32_t>(static_cast<float>(Value));
    };
    // Slot 0 a 7, slot 1 the case's value, slot 2 a -2.
    const TRun Computed = {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, 3)};
    const TRun Other = {Op(O::Gvar, 1, 2, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, 4)};
    const TRun Read = {Op(O::Gvar, 1, 1, 0)};
    const TRun Constant = {Op(O::Pushs, World, Of(3))};
    const struct {
      const char* Name;
      TRun Left;
      TRun Right;
    } Pairs[] = {{"latest, read", Computed, Read},     {"latest, constant", Computed, Constant},
                 {"read, latest", Read, Computed},     {"constant, latest", Constant, Computed},
                 {"earlier, latest", Computed, Other}, {"read, read", Read, Read},
                 {"read, constant", Read, Constant},   {"constant, read", Constant, Read},
                 {"constant, constant", Constant, Constant}};
    std::vector<TQorScript_Instruction> Operations;
    for (uint8_t Mode = ScriptOperator::Add; Mode <= ScriptOperator::Mod; ++Mode) {
      Operations.push_back(Op(O::Opr, Mode));
    }
    for (uint8_t Mode = 0; Mode <= 7; ++Mode) Operations.push_back(Op(O::Comp, Mode));
    Operations.push_back(Op(O::Opr, ScriptOperator::Negate));
    for (const TQorScript_Instruction& Operation : Operations) {
      for (const auto& Pair : Pairs) {
        for (const bool Last : {false, true}) {
          const bool Negates =
              Operation.Mode == ScriptOperator::Negate && Operation.Opcode == O::Opr;
          const auto Program = [&](uint8_t Code, int32_t Bits) {
            TProgram Instructions = {Op(O::Pushs, World, Of(7)), Op(O::Pushs, Code, Bits),
                                     Op(O::Pushs, World, Of(-2))};
            // 3: (the pair's operation) + slot 2 * 2, or the operation alone, stored into slot 1
            Instructions.insert(Instructions.end(), Pair.Left.begin(), Pair.Left.end());
            if (!Negates) {
              Instructions.insert(Instructions.end(), Pair.Right.begin(), Pair.Right.end());
            }
            Instructions.push_back(Operation);
            if (!Last) {
              Instructions.push_back(Op(O::Gvar, 1, 2, 0));
              Instructions.push_back(Op(O::Pushs, World, Of(2)));
              Instructions.push_back(Op(O::Opr, 4));
              Instructions.push_back(Op(O::Opr, 2));
            }
            Instructions.push_back(Op(O::Svar, 1, 1, 0));
            Instructions.push_back(SnapshotOp());
            Instructions.push_back(kHalt);
            return Instructions;
          };
          SCOPED_TRACE(testing::Message() << int{World} << " " << int{Operation.Opcode} << " "
                                          << int{Operation.Mode} << " " << Pair.Name << " "
                                          << Last);
          const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program(World, Of(4)), 0);
          if (!Last) {
            ASSERT_TRUE(IsChainOrTree(Steps[3].Run, false, false));
            // The tree's own handlers compute it, not the general evaluation after them, and the
            // typed ones, where they take it, compute the same.
            TQorScript_Stack Stack;
            Stack.EnsureRoom(3);
            for (const int32_t Value : {7, 4, -2}) {
              Stack.KnownRawSlot(++Stack.Top).SetInline(World, static_cast<uint32_t>(Of(Value)));
            }
            const int32_t Count = Steps[3].Length - 1;
            const uint64_t Tree =
                expression::EvaluateTree(Stack, &Steps[3], Count, Stack.Top).Packed;
            if (World == T::Integer) {
              EXPECT_NE(Tree, 0u);
            }
            const uint64_t Typed =
                World == T::Integer
                    ? expression::EvaluateTyped<T::Integer>(Stack, &Steps[3], Count, Stack.Top)
                          .Packed
                    : expression::EvaluateTyped<T::Single>(Stack, &Steps[3], Count, Stack.Top)
                          .Packed;
            if (Steps[3].Run != &expression::RunTree<RunStep::ExpressionStore>) {
              EXPECT_NE(Typed, 0u);
              EXPECT_EQ(Typed, Tree);
            }
          }
          for (const TKindCase& Case : std::initializer_list<TKindCase>{
                   {T::Integer, 4, ""},
                   {T::Integer, 0, ""},
                   {T::Integer, -1, ""},
                   {T::Byte, 200, ""},
                   {T::SmallInt, -300, ""},
                   {T::Cardinal, -1, ""},
                   {T::Single, std::bit_cast<int32_t>(2.5f), ""},
                   {T::Single, 0, ""},
                   {T::Single, kNaN, ""},
                   {T::Single, kInfinity, ""},
                   {T::Integer, (1 << 24) + 1, ""}}) {
            SCOPED_TRACE(int{Case.Code});
            const TProgram Each = Program(Case.Code, Case.Bits);
            EXPECT_EQ(RunOnce(Each, false, 0), RunOnce(Each, true, 0));
            EXPECT_EQ(RunOnce(Each, false, 4), RunOnce(Each, true, 4));
          }
        }
      }
    }
  }
}

// Program(A, B) of each pair of Values: the same outcome on the machine and on its general path,
// whole and under a step limit.
template <size_t N, class TMake>
void ExpectPairsAgree(const TKindCase (&Values)[N], const TMake& Program) {
  for (const TKindCase& A : Values) {
    for (const TKindCase& B : Values) {
      SCOPED_TRACE(testing::Message() << int{A.Code} << " " << A.Bits << " " << int{B.Code} << " "
                                      << B.Bits);
      const TProgram Each = Program(A, B);
      EXPECT_EQ(RunOnce(Each, false, 0), RunOnce(Each, true, 0));
      EXPECT_EQ(RunOnce(Each, false, 5), RunOnce(Each, true, 5));
    }
  }
}

// The routine of a run of form Form joining conditions of shapes First and Second
// (expression::JoinedPart), ending in a jump or a store.
template <uint8_t Form, uint8_t First, uint8_t Second>
TExpressionRun JoinedRun(bool Jumps) {
  return Jumps ? &expression::RunJoined<RunStep::ExpressionJump, Form, First, Second>
               : &expression::RunJoined<RunStep::ExpressionStore, Form, First, Second>;
}
namespace P = expression::JoinedPart;

// Comparisons joined by and, or and xor, "(a R b) L (c * d R 50)" as conditions of singles and
// integers are written: the typed handlers take the singles and the integers a single holds
// exactly (the integer constant 50 among them) and leave the rest, a NaN, an integer beyond a
// single's exact ones and a byte, to the general evaluation; the same outcome, stored and tested.
TEST(ExpressionStepsTest, JoinedComparisonsOfSinglesAndIntegersAgreeWithTheGeneralPath) {
  const int32_t Half = std::bit_cast<int32_t>(0.5f);
  const TKindCase Values[] = {{T::Single, std::bit_cast<int32_t>(7.0f), ""},
                              {T::Single, std::bit_cast<int32_t>(-2.5f), ""},
                              {T::Single, 0x7FC00000, ""},
                              {T::Integer, 7, ""},
                              {T::Integer, -3, ""},
                              {T::Integer, (1 << 24) + 1, ""},
                              {T::Byte, 1, ""}};
  for (const uint8_t Joint : {ScriptOperator::And, ScriptOperator::Or, ScriptOperator::Xor}) {
    for (const uint8_t Relation : {ScriptRelation::Less, ScriptRelation::Equal}) {
      for (const bool Jumps : {false, true}) {
        // Slots 0 to 3: a, b, c, d; the result goes into slot 4.
        const auto Program = [&](const TKindCase& A, const TKindCase& C) {
          TProgram Instructions = {Op(O::Pushs, A.Code, A.Bits), Op(O::Pushs, T::Single, Half),
                                   Op(O::Pushs, C.Code, C.Bits), Op(O::Pushs, T::Integer, 9),
                                   Op(O::Pushs, T::Byte, 0),
                                   // 5: (a R b) L (c * d R 50)
                                   Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0),
                                   Op(O::Comp, Relation), Op(O::Gvar, 1, 2, 0),
                                   Op(O::Gvar, 1, 3, 0), Op(O::Opr, ScriptOperator::Multiply),
                                   Op(O::Pushs, T::Integer, 50), Op(O::Comp, Relation),
                                   Op(O::Opr, Joint)};
          EndRun(Instructions, Jumps, 4);
          return Instructions;
        };
        SCOPED_TRACE(testing::Message() << int{Joint} << " " << int{Relation} << " " << Jumps);
        EXPECT_EQ(BuildRunSteps(Program(Values[0], Values[0]), 0)[5].Run,
                  (JoinedRun<expression::TreeForm::ScalarLogic, P::Compare, P::OperatorCompare>(
                      Jumps)));
        ExpectPairsAgree(Values, Program);
      }
    }
  }
}

// Comparisons of integers joined by and, or and xor, "(K < a) L (b - 3 >= c)", with K a constant
// or a read: the logic handlers take integers of any size (beyond a single's exact ones too) and
// leave a single, a byte and an overflowing difference as the general path takes them; the same
// outcome, stored and tested.
TEST(ExpressionStepsTest, JoinedComparisonsOfIntegersAgreeWithTheGeneralPath) {
  const TKindCase Values[] = {{T::Integer, 7, ""},
                              {T::Integer, -3, ""},
                              {T::Integer, (1 << 24) + 1, ""},
                              {T::Integer, std::numeric_limits<int32_t>::min(), ""},
                              {T::Single, std::bit_cast<int32_t>(7.0f), ""},
                              {T::Byte, 1, ""}};
  for (const bool ConstantFirst : {false, true}) {
    for (const uint8_t Joint : {ScriptOperator::And, ScriptOperator::Or, ScriptOperator::Xor}) {
      for (const bool Jumps : {false, true}) {
        // Slots 0 to 3: a, b, c and the read K; the result goes into slot 4.
        const auto Program = [&](const TKindCase& A, const TKindCase& B) {
          TProgram Instructions = {Op(O::Pushs, A.Code, A.Bits), Op(O::Pushs, B.Code, B.Bits),
                                   Op(O::Pushs, T::Integer, 20000000), Op(O::Pushs, T::Integer, 3),
                                   Op(O::Pushs, T::Byte, 0),
                                   // 5: (K < a) L (b - 3 >= c), K 100000 or a read
                                   ConstantFirst ? Op(O::Pushs, T::Integer, 100000)
                                                 : Op(O::Gvar, 1, 3, 0),
                                   Op(O::Gvar, 1, 0, 0), Op(O::Comp, ScriptRelation::Less),
                                   Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 3),
                                   Op(O::Opr, ScriptOperator::Subtract), Op(O::Gvar, 1, 2, 0),
                                   Op(O::Comp, ScriptRelation::GreaterOrEqual), Op(O::Opr, Joint)};
          EndRun(Instructions, Jumps, 4);
          return Instructions;
        };
        SCOPED_TRACE(testing::Message() << ConstantFirst << " " << int{Joint} << " " << Jumps);
        EXPECT_EQ(BuildRunSteps(Program(Values[0], Values[0]), 0)[5].Run,
                  (JoinedRun<expression::TreeForm::Logic, P::Compare, P::OperatorCompare>(Jumps)));
        ExpectPairsAgree(Values, Program);
      }
    }
  }
}

// A comparison joined with a Boolean variable, "(a < 5) L p" as "while (d * d <= n) and p" is
// written: the logic handlers take a byte variable of any value (and, or and xor keep its bits)
// and leave an integer or a single in it to the general evaluation; the same outcome, stored and
// tested.
TEST(ExpressionStepsTest, ComparisonsJoinedWithBooleanVariablesAgreeWithTheGeneralPath) {
  const TKindCase Values[] = {{T::Integer, 7, ""}, {T::Integer, -3, ""}, {T::Byte, 0, ""},
                              {T::Byte, 1, ""},    {T::Byte, 2, ""},     {T::Byte, 255, ""},
                              {T::Single, std::bit_cast<int32_t>(1.0f), ""}};
  for (const uint8_t Joint : {ScriptOperator::And, ScriptOperator::Or, ScriptOperator::Xor}) {
    for (const bool Jumps : {false, true}) {
      // Slots 0 and 1: a and p; the result goes into slot 4.
      const auto Program = [&](const TKindCase& A, const TKindCase& P) {
        TProgram Instructions = {Op(O::Pushs, A.Code, A.Bits), Op(O::Pushs, P.Code, P.Bits),
                                 Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0),
                                 Op(O::Pushs, T::Byte, 0),
                                 // 5: (a < 5) L p
                                 Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 5),
                                 Op(O::Comp, ScriptRelation::Less), Op(O::Gvar, 1, 1, 0),
                                 Op(O::Opr, Joint)};
        EndRun(Instructions, Jumps, 4);
        return Instructions;
      };
      SCOPED_TRACE(testing::Message() << int{Joint} << " " << Jumps);
      EXPECT_EQ(BuildRunSteps(Program(Values[0], Values[2]), 0)[5].Run,
                (JoinedRun<expression::TreeForm::Logic, P::Compare, P::Boolean>(Jumps)));
      ExpectPairsAgree(Values, Program);
    }
  }
}

// Each shape of two conditions joined by and, or and xor (a comparison of reads, one of an
// operator's result, a Boolean read on either side) on integers, Booleans compared as integers,
// a local, a division by zero and the lowest integer: the joined routine and the general path
// agree, stored and tested.
TEST(ExpressionStepsTest, JoinedConditionsOfEachShapeAgreeWithTheGeneralPath) {
  const TKindCase Values[] = {{T::Integer, 0, ""},
                              {T::Integer, 10, ""},
                              {T::Integer, -1, ""},
                              {T::Integer, std::numeric_limits<int32_t>::min(), ""},
                              {T::Byte, 0, ""},
                              {T::Byte, 1, ""},
                              {T::Byte, 200, ""},
                              {T::Word, 65535, ""},
                              {T::Single, std::bit_cast<int32_t>(10.0f), ""}};
  struct TShapeCase {
    const char* Name;
    // Slots 0 to 3: a, b, p (a Boolean, true) and c (3); Joint stands for the join.
    std::vector<TQorScript_Instruction> Run;
    TExpressionRun Jumping;
    TExpressionRun Storing;
  };
  constexpr uint8_t Joint = 0xFF;
  const TShapeCase Cases[] = {
      {"(a mod b = 0) L (a mod 5 = 0)",
       {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, ScriptOperator::Mod),
        Op(O::Pushs, T::Integer, 0), Op(O::Comp, ScriptRelation::Equal), Op(O::Gvar, 1, 0, 0),
        Op(O::Pushs, T::Integer, 5), Op(O::Opr, ScriptOperator::Mod), Op(O::Pushs, T::Integer, 0),
        Op(O::Comp, ScriptRelation::Equal), Op(O::Opr, Joint)},
       JoinedRun<expression::TreeForm::Logic, P::OperatorCompare, P::OperatorCompare>(true),
       JoinedRun<expression::TreeForm::Logic, P::OperatorCompare, P::OperatorCompare>(false)},
      {"(a * b <= 20) L p",
       {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, ScriptOperator::Multiply),
        Op(O::Pushs, T::Integer, 20), Op(O::Comp, ScriptRelation::LessOrEqual),
        Op(O::Gvar, 1, 2, 0), Op(O::Opr, Joint)},
       JoinedRun<expression::TreeForm::Logic, P::OperatorCompare, P::Boolean>(true),
       JoinedRun<expression::TreeForm::Logic, P::OperatorCompare, P::Boolean>(false)},
      {"p L (b > a)",
       {Op(O::Gvar, 1, 2, 0), Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 0, 0),
        Op(O::Comp, ScriptRelation::Greater), Op(O::Opr, Joint)},
       JoinedRun<expression::TreeForm::Logic, P::Compare, P::Boolean>(true),
       JoinedRun<expression::TreeForm::Logic, P::Compare, P::Boolean>(false)},
      {"(a <> b) L (c >= a), c a local",
       {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Comp, ScriptRelation::NotEqual),
        Op(O::Gvar, 0, -2, 0), Op(O::Gvar, 1, 0, 0), Op(O::Comp, ScriptRelation::GreaterOrEqual),
        Op(O::Opr, Joint)},
       JoinedRun<expression::TreeForm::ScalarLogic, P::Compare, P::Compare>(true),
       JoinedRun<expression::TreeForm::ScalarLogic, P::Compare, P::Compare>(false)},
      {"(b - a < 0) L (a = b - 1)",
       {Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 0, 0), Op(O::Opr, ScriptOperator::Subtract),
        Op(O::Pushs, T::Integer, 0), Op(O::Comp, ScriptRelation::Less), Op(O::Gvar, 1, 1, 0),
        Op(O::Pushs, T::Integer, 1), Op(O::Opr, ScriptOperator::Subtract), Op(O::Gvar, 1, 0, 0),
        Op(O::Comp, ScriptRelation::Equal), Op(O::Opr, Joint)},
       JoinedRun<expression::TreeForm::Logic, P::OperatorCompare, P::OperatorCompare>(true),
       JoinedRun<expression::TreeForm::Logic, P::OperatorCompare, P::OperatorCompare>(false)},
  };
  for (const TShapeCase& Case : Cases) {
    for (const uint8_t Join : {ScriptOperator::And, ScriptOperator::Or, ScriptOperator::Xor}) {
      for (const bool Jumps : {false, true}) {
        const auto Program = [&](const TKindCase& A, const TKindCase& B) {
          TProgram Instructions = {Op(O::Pushs, A.Code, A.Bits), Op(O::Pushs, B.Code, B.Bits),
                                   Op(O::Pushs, T::Byte, 1), Op(O::Pushs, T::Integer, 3),
                                   Op(O::Pushs, T::Byte, 0)};
          for (TQorScript_Instruction Instruction : Case.Run) {
            if (Instruction.Opcode == O::Opr && Instruction.Mode == Joint) Instruction.Mode = Join;
            Instructions.push_back(Instruction);
          }
          EndRun(Instructions, Jumps, 4);
          return Instructions;
        };
        SCOPED_TRACE(testing::Message() << Case.Name << " " << int{Join} << " " << Jumps);
        EXPECT_EQ(BuildRunSteps(Program(Values[1], Values[1]), 0)[5].Run,
                  Jumps ? Case.Jumping : Case.Storing);
        ExpectPairsAgree(Values, Program);
      }
    }
  }
}

// JoinedRun of form Form for the shapes First and Second of a single tree or comparison joined
// with a comparison of leaves.
template <uint8_t Form>
TExpressionRun JoinedRunOf(uint8_t First, uint8_t Second, bool Jumps) {
  if (First == P::SingleTree) return JoinedRun<Form, P::SingleTree, P::Compare>(Jumps);
  if (First == P::SingleCompare) return JoinedRun<Form, P::SingleCompare, P::Compare>(Jumps);
  if (Second == P::SingleTree) return JoinedRun<Form, P::Compare, P::SingleTree>(Jumps);
  return JoinedRun<Form, P::Compare, P::SingleCompare>(Jumps);
}

// A single tree or comparison joined by and, or and xor with a comparison of two leaves, on either
// side, tested (also against zero, as the compiler tests a condition) and stored: the joined
// routine compares integers of any size and Booleans as integers, singles and the integers a
// single holds exactly as singles, and leaves a NaN, an integer beyond a single's exact ones
// beside a single and a byte in a tree to the general evaluation; the same outcome as the general
// path, under a step limit too.
TEST(ExpressionStepsTest, SingleTreesJoinedWithComparisonsAgreeWithTheGeneralPath) {
  const auto Single = [](float Value) {
    return Op(O::Pushs, T::Single, std::bit_cast<int32_t>(Value));
  };
  const TKindCase Values[] = {{T::Integer, 7, ""},
                              {T::Integer, 20, ""},
                              {T::Integer, std::numeric_limits<int32_t>::min(), ""},
                              {T::Integer, (1 << 24) + 1, ""},
                              {T::Byte, 1, ""},
                              {T::Single, std::bit_cast<int32_t>(1.5f), ""},
                              {T::Single, std::bit_cast<int32_t>(-0.0f), ""},
                              {T::Single, 0x7FC00000, ""},
                              {T::Single, std::bit_cast<int32_t>(3e38f), ""}};
  struct TShapeCase {
    const char* Name;
    // Slots 0 to 3: a, x, y (0.5) and i (20); Joint stands for the join.
    std::vector<TQorScript_Instruction> Run;
    // The shapes of the first and the second condition (JoinedPart).
    uint8_t First;
    uint8_t Second;
  };
  constexpr uint8_t Joint = 0xFF;
  const TShapeCase Cases[] = {
      {"(a < 20) L (x * x + y * y < 4.0)",
       {Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 20), Op(O::Comp, ScriptRelation::Less),
        Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, ScriptOperator::Multiply),
        Op(O::Gvar, 1, 2, 0), Op(O::Gvar, 1, 2, 0), Op(O::Opr, ScriptOperator::Multiply),
        Op(O::Opr, ScriptOperator::Add), Single(4.0f), Op(O::Comp, ScriptRelation::Less),
        Op(O::Opr, Joint)},
       P::Compare, P::SingleTree},
      {"(x / y >= 2.0) L (a <> i)",
       {Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 2, 0), Op(O::Opr, ScriptOperator::Divide),
        Single(2.0f), Op(O::Comp, ScriptRelation::GreaterOrEqual), Op(O::Gvar, 1, 0, 0),
        Op(O::Gvar, 1, 3, 0), Op(O::Comp, ScriptRelation::NotEqual), Op(O::Opr, Joint)},
       P::SingleTree, P::Compare},
      {"(x > 0.5) L (i <= a), the first a single's comparison",
       {Op(O::Gvar, 1, 1, 0), Single(0.5f), Op(O::Comp, ScriptRelation::Greater),
        Op(O::Gvar, 1, 3, 0), Op(O::Gvar, 1, 0, 0), Op(O::Comp, ScriptRelation::LessOrEqual),
        Op(O::Opr, Joint)},
       P::SingleCompare, P::Compare},
      {"(a = i) L (x - 0.5 < a), a widened in the tree",
       {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 3, 0), Op(O::Comp, ScriptRelation::Equal),
        Op(O::Gvar, 1, 1, 0), Single(0.5f), Op(O::Opr, ScriptOperator::Subtract),
        Op(O::Gvar, 1, 0, 0), Op(O::Comp, ScriptRelation::Less), Op(O::Opr, Joint)},
       P::Compare, P::SingleTree},
      {"(i > a) L (x >= -0.0), the second a single's comparison",
       {Op(O::Gvar, 1, 3, 0), Op(O::Gvar, 1, 0, 0), Op(O::Comp, ScriptRelation::Greater),
        Op(O::Gvar, 1, 1, 0), Single(-0.0f), Op(O::Comp, ScriptRelation::GreaterOrEqual),
        Op(O::Opr, Joint)},
       P::Compare, P::SingleCompare},
      {"(x <> 16777216) L (y < 2.5), the integer constant compared with a single",
       {Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 1 << 24),
        Op(O::Comp, ScriptRelation::NotEqual), Op(O::Gvar, 1, 2, 0), Single(2.5f),
        Op(O::Comp, ScriptRelation::Less), Op(O::Opr, Joint)},
       P::Compare, P::SingleCompare},
  };
  for (const TShapeCase& Case : Cases) {
    for (const uint8_t Join : {ScriptOperator::And, ScriptOperator::Or, ScriptOperator::Xor}) {
      for (const int Ending : {0, 1, 2}) {
        // A store, a jump, or a jump on the join tested against zero.
        const bool Jumps = Ending != 0;
        const auto Program = [&](const TKindCase& A, const TKindCase& X) {
          TProgram Instructions = {Op(O::Pushs, A.Code, A.Bits), Op(O::Pushs, X.Code, X.Bits),
                                   Single(0.5f), Op(O::Pushs, T::Integer, 20),
                                   Op(O::Pushs, T::Byte, 0)};
          for (TQorScript_Instruction Instruction : Case.Run) {
            if (Instruction.Opcode == O::Opr && Instruction.Mode == Joint) Instruction.Mode = Join;
            Instructions.push_back(Instruction);
          }
          if (Ending == 2) {
            Instructions.push_back(Op(O::Pushs, T::Integer, 0));
            Instructions.push_back(Op(O::Comp, ScriptRelation::NotEqual));
          }
          EndRun(Instructions, Jumps, 4);
          return Instructions;
        };
        SCOPED_TRACE(testing::Message() << Case.Name << " " << int{Join} << " " << Ending);
        constexpr uint8_t Form = expression::TreeForm::Single;
        EXPECT_EQ(BuildRunSteps(Program(Values[0], Values[5]), 0)[5].Run,
                  JoinedRunOf<Form>(Case.First, Case.Second, Jumps));
        ExpectPairsAgree(Values, Program);
      }
    }
  }
}

// A run whose slots lie outside the frame (a global above the top or below slot 0, a local
// below slot 0, a store above the top) is left to the general path, which fails or goes on as it
// always did, at the same instruction.
TEST(ExpressionStepsTest, RunsOutsideTheFrameTakeTheGeneralPath) {
  struct TFrameCase {
    const char* Name;
    std::vector<TQorScript_Instruction> Run;
  };
  const TFrameCase Cases[] = {
      {"global above the top", {Op(O::Gvar, 1, 3, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2),
                                Op(O::Svar, 1, 0, 0)}},
      {"global below slot 0", {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, -1, 0), Op(O::Opr, 2),
                               Op(O::Svar, 1, 0, 0)}},
      {"local below slot 0", {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 0, -4, 0), Op(O::Opr, 4),
                              Op(O::Pushs, T::Integer, 2), Op(O::Opr, 3), Op(O::Svar, 1, 1, 0)}},
      {"store above the top", {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, 2),
                               Op(O::Svar, 1, 6, 0)}},
      {"store below slot 0", {Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 5), Op(O::Opr, 2),
                              Op(O::Svar, 0, -5, 0)}},
      {"chain on a global above the top",
       {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, 2), Op(O::Gvar, 1, 2, 0),
        Op(O::Comp, ScriptRelation::Less), Op(O::Jumpc, 0, 9)}},
      {"inside the frame", {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 0, -1, 0), Op(O::Opr, 2),
                            Op(O::Gvar, 1, 1, 0), Op(O::Opr, 4), Op(O::Svar, 1, 0, 0)}},
  };
  for (const TFrameCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Two globals, so the top is slot 1; the run starts at 2.
    TProgram Program = {Op(O::Pushs, T::Integer, 6), Op(O::Pushs, T::Integer, 9)};
    Program.insert(Program.end(), Case.Run.begin(), Case.Run.end());
    Program.resize(9, Op(O::Noop));
    Program.push_back(SnapshotOp());
    Program.push_back(kHalt);
    EXPECT_TRUE(IsExpressionStep(BuildRunSteps(Program, 0)[2].Kind));
    const TOutcome Outcome = RunOnce(Program, false, 0);
    EXPECT_EQ(Outcome, RunOnce(Program, true, 0));
    for (const int64_t Limit : {1, 2, 4}) {
      EXPECT_EQ(RunOnce(Program, false, Limit), RunOnce(Program, true, Limit));
    }
  }
}

}  // namespace
}  // namespace qorvex

namespace qorvex {
namespace {

// Compiled programs of the shapes people write, each ending in a division by zero so that the
// error's stack text shows every global: the machine and its general path must agree on it and
// on every pause under step limits.
struct TSourceCase {
  const char* Name;
  const char* Source;
};

void PrintTo(const TSourceCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Runs Code on a fresh runtime (Careful: the general path only) to its end, resumed after each
// pause of a step limit Limit (0: none); OnError sees its run-time error, AfterRound the runtime
// after each round and its number.
template <class TOnError, class TAfterRound>
void RunResumed(const TQorScript_InstructionsList& Code, bool Careful, int64_t Limit,
                const TOnError& OnError, const TAfterRound& AfterRound) {
  TQorScript_RunTime RunTime;
  RunTime.OnRuntimeError = OnError;
  RunTime.Reset(true);
  RunTime.AssignProgram(Code);
  RunTime.GeneralPathOnly = Careful;
  RunTime.StepLimit = Limit;
  for (int Round = 0; Round < 1000000 && !RunTime.Completed(); ++Round) {
    RunTime.Suspended = false;
    RunTime.Run();
    AfterRound(RunTime, Round);
  }
  EXPECT_TRUE(RunTime.Completed());
}

std::vector<std::string> Transcript(const TQorScript_InstructionsList& Code, bool Careful,
                                    int64_t Limit) {
  std::vector<std::string> Lines;
  RunResumed(
      Code, Careful, Limit,
      [&Lines](TQorScript_RunTime& Sender, int32_t Index, const std::string& Text) {
        Lines.push_back("error " + std::to_string(Index) + " " + Text + " | " + Sender.StackText());
      },
      [&Lines, Limit](const TQorScript_RunTime& RunTime, int Round) {
        if (Limit > 0 && Round % 7 == 0) {
          Lines.push_back(std::to_string(RunTime.InstructionPointer) + " " + RunTime.StackText());
        }
      });
  return Lines;
}

class SourceProgramTest : public ::testing::TestWithParam<TSourceCase> {};

TEST_P(SourceProgramTest, MachineAgreesWithTheGeneralPath) {
  TQorScript_Parser Parser;
  std::string Messages;
  Parser.OnMessage = [&Messages](TQorScript_Parser&, int, const std::string& Text,
                                 const std::string&, int32_t, int32_t) { Messages += Text + "; "; };
  Parser.SetSource(GetParam().Source);
  ASSERT_TRUE(Parser.Compile()) << Messages;
  const std::vector<std::string> Careful = Transcript(Parser.Code, true, 0);
  ASSERT_EQ(Careful.size(), 1u);
  EXPECT_NE(Careful[0].find("Division by zero"), std::string::npos) << Careful[0];
  EXPECT_EQ(Transcript(Parser.Code, false, 0), Careful);
  for (const int64_t Limit : {1, 13, 1000}) {
    SCOPED_TRACE(Limit);
    EXPECT_EQ(Transcript(Parser.Code, false, Limit), Transcript(Parser.Code, true, Limit));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SourceProgramTest,
    ::testing::Values(
        TSourceCase{"WhileSum",
                    "unit W;\rvar s, i, zero: integer;\r"
                    "begin\r s := 0; i := 1; zero := 0;\r"
                    " while i <= 300 do begin s := s + i * i; i := i + 1; end;\r"
                    " s := s / zero;\rend."},
        TSourceCase{"ForIfMod",
                    "unit M;\rvar s, i, zero: integer; b: byte;\r"
                    "begin\r s := 0; zero := 0; b := 250;\r"
                    " for i := 1 to 200 do if i mod 3 = 0 then s := s + 1 else b := b + 1;\r"
                    " for i := 10 downto -5 do s := s - i;\r"
                    " s := s / zero;\rend."},
        TSourceCase{"Primes",
                    "unit P;\rvar n, d, c, zero: integer; p: boolean;\r"
                    "begin\r c := 0; n := 2; zero := 0;\r"
                    " while n < 200 do begin\r  p := true; d := 2;\r"
                    "  while (d * d <= n) and p do begin\r"
                    "   if n mod d = 0 then p := false;\r   d := d + 1;\r  end;\r"
                    "  if p then c := c + 1;\r  n := n + 1;\r end;\r"
                    " c := c mod zero;\rend."},
        TSourceCase{"VarParameters",
                    "unit V;\rvar a, b, i, zero: integer;\r"
                    "procedure Step(var x, y: integer);\rvar t: integer;\r"
                    "begin\r t := (x + y) mod 1000; x := y; y := t;\rend;\r"
                    "begin\r a := 0; b := 1; zero := 0;\r"
                    " for i := 1 to 100 do Step(a, b);\r a := a / zero;\rend."},
        TSourceCase{"ThreeArguments",
                    "unit T;\rvar r, zero: integer;\r"
                    "function Tak(x, y, z: integer): integer;\r"
                    "begin\r if y < x then result := Tak(Tak(x - 1, y, z), Tak(y - 1, z, x),"
                    " Tak(z - 1, x, y))\r else result := z;\rend;\r"
                    "begin\r zero := 0; r := Tak(8, 4, 2);\r r := r / zero;\rend."},
        TSourceCase{"BitMasks",
                    "unit Q;\rvar r, zero: integer;\r"
                    "function Solve(cols, d1, d2, all: integer): integer;\r"
                    "var avail, bit: integer;\r"
                    "begin\r if cols = all then result := 1 else begin\r  result := 0;\r"
                    "  avail := all xor (all and (cols or d1 or d2));\r"
                    "  while avail <> 0 do begin\r   bit := avail and (0 - avail);\r"
                    "   avail := avail - bit;\r   result := result + Solve(cols or bit,"
                    " ((d1 or bit) * 2) and all, (d2 or bit) / 2, all);\r  end;\r end;\rend;\r"
                    "begin\r zero := 0; r := Solve(0, 0, 0, 63);\r r := r / zero;\rend."},
        TSourceCase{"Singles",
                    "unit S;\rvar x, y, vx, vy, dt, f: single; i, zero: integer;\r"
                    "begin\r x := 1.0; y := 0.0; vx := 0.0; vy := 1.0; dt := 0.01; zero := 0;\r"
                    " for i := 1 to 100 do begin\r  f := dt / (x * x + y * y + 0.5);\r"
                    "  vx := vx - x * f; vy := vy - y * f; x := x + vx * dt; y := y + vy * dt;\r"
                    "  if x > y then f := -f;\r end;\r i := i / zero;\rend."},
        TSourceCase{"ForBodiesOfOneOperator",
                    "unit F;\rvar s, t, i: integer;\r"
                    "procedure Local;\rvar j, k: integer;\r"
                    "begin\r k := 7;\r for j := 1 to 30 do k := k * j;\r s := s + k;\rend;\r"
                    "begin\r s := 1;\r for i := 1 to 40 do s := s * 3;\r"
                    " for i := 1 to 30 do t := s xor i;\r Local;\r"
                    " for i := 5 downto -5 do t := 100 / i;\rend."},
        TSourceCase{"CaseOnLocalsAndNarrowKinds",
                    "unit K;\rvar s, zero: integer;\r"
                    "function Pick(n: integer; b: byte; c: cardinal): integer;\r"
                    "var k: integer;\r"
                    "begin\r result := 0;\r for k := -3 to n do begin\r"
                    "  case k of\r   -3: result := result + 1;\r   0: result := result * 2;\r"
                    "   4: result := result - 5;\r  else result := result + k;\r  end;\r"
                    "  case b of 1: b := 2; 2: b := 255; else b := b + 1; end;\r"
                    "  if c <> 7 then c := c - 1;\r  if b > 100 then result := result + b;\r"
                    " end;\r result := result + c;\rend;\r"
                    "begin\r zero := 0; s := Pick(12, 1, 3);\r"
                    " while s > 0 do s := s - 1000;\r s := s / zero;\rend."},
        TSourceCase{"ValueParametersAssigned",
                    "unit G;\rvar s, i, j, zero: integer; y: single;\r"
                    "function Gcd(a, b: integer): integer;\rvar t: integer;\r"
                    "begin\r while b <> 0 do begin t := a mod b; a := b; b := t; end;\r"
                    " result := a;\rend;\r"
                    "function Wrap(b: byte; c: cardinal; x: single): integer;\r"
                    "begin\r b := b * 7 + 3; c := c - 5; x := x * 0.5 - x;\r"
                    " result := b; if x < 0.0 then result := result + 1000;\rend;\r"
                    "begin\r s := 0; zero := 0; y := 0.0;\r"
                    " for i := 1 to 12 do for j := 0 to 9 do begin\r"
                    "  s := s + Gcd(i, j) + Wrap(i * 40, j, y); y := y + 0.25;\r end;\r"
                    " s := s / zero;\rend."},
        TSourceCase{"SingleConditions",
                    "unit R;\rvar n, total, zero: integer; cr, ci: single;\r"
                    "function Escape(cr, ci: single): integer;\rvar zr, zi, t: single;\r"
                    "begin\r zr := 0.0; zi := 0.0; result := 0;\r"
                    " while (result < 30) and (zr * zr + zi * zi <= 4.0) do begin\r"
                    "  t := zr * zr - zi * zi + cr;\r  zi := 2.0 * zr * zi + ci;\r  zr := t;\r"
                    "  result := result + 1;\r end;\r"
                    " if zr = zi then result := 0 - result;\r"
                    " if zr <> zr then result := 1000;\rend;\r"
                    "begin\r total := 0; zero := 0; ci := 0.0 - 1.0;\r"
                    " for n := 0 to 3 do begin\r  cr := 0.0 - 1.5;\r"
                    "  while cr < 0.5 do begin total := total + Escape(cr, ci); cr := cr + 0.5; end;\r"
                    "  ci := ci + 0.5;\r end;\r total := total / zero;\rend."},
        // The System unit's functions of one single (Sqrt, Sin, Int, ...) inside expressions
        // and stored, NaN among their values.
        TSourceCase{"SystemFunctions",
                    "unit F;\rvar x, y, z: single; i, zero: integer;\r"
                    "begin\r x := 0.25; z := 0.0; zero := 0;\r"
                    " for i := -12 to 12 do begin\r"
                    "  y := Sqrt(ToFloat(i)) + Sqr(x) - Int(x * 3.7);\r"
                    "  z := z + Frac(y) * Sin(x + y) - Cos(z) / ArcTan(y + 1.0);\r"
                    "  x := Sqrt(x * x + y) + Tan(z) * 0.001 - Sqrt(x - 2.0);\r"
                    "  if x <> x then x := ArcSin(0.5) + ArcCos(x / 20.0);\r"
                    "  if y <> y then y := Sqr(z) - Sqr(x);\r end;\r i := i / zero;\rend."},
        // Booleans: functions of a Boolean result, Boolean locals and parameters (value and
        // var), comparisons passed as arguments, flags tested with and, or and = false.
        TSourceCase{"Booleans",
                    "unit B;\rvar c, i, zero: integer; found, done: boolean;\r"
                    "function IsOdd(n: integer): boolean;\rbegin\r result := n mod 2 = 1;\rend;\r"
                    "procedure Flip(var f: boolean; g: boolean);\rbegin\r"
                    " if g then f := f = false;\rend;\r"
                    "function Check(n: integer; strict: boolean): boolean;\rvar ok: boolean;\r"
                    "begin\r ok := (n mod 3 <> 0) and IsOdd(n);\r Flip(ok, strict and (n > 50));\r"
                    " result := ok or (n = 7);\rend;\r"
                    "begin\r c := 0; zero := 0;\r"
                    " for i := 1 to 120 do begin\r  found := false; done := i mod 10 = 0;\r"
                    "  if Check(i, i mod 4 = 1) then c := c + 1;\r"
                    "  while (found = false) and (c > 3) do begin c := c - 3; found := c < 20; end;\r"
                    "  repeat c := c + 2; until done or (c mod 5 = 0);\r end;\r"
                    " c := c / zero;\rend."},
        // Case statements with tables: on a global and on a local, nested in one another's
        // branches, with labels far apart (no table) and a selector that is a byte.
        TSourceCase{"CaseTables",
                    "unit C;\rvar a, i, zero: integer; b: byte;\r"
                    "function Score(n: integer): integer;\rvar k: integer;\r"
                    "begin\r result := 0;\r for k := -2 to n do\r  case (k * 7 + 3) mod 12 of\r"
                    "   0: result := result + 1;\r   1: result := result - 2;\r"
                    "   2: case k mod 4 of 0: result := result * 2; 1: result := result + 9;"
                    " 2: result := result - 1; 3: result := result xor 5; end;\r"
                    "   3: result := result + 5;\r   5: result := result xor 3;\r"
                    "   -7: result := result + 100;\r   11: result := result + k;\r"
                    "  else result := result - 3;\r  end;\rend;\r"
                    "begin\r a := 0; zero := 0; b := 250;\r"
                    " for i := 1 to 90 do begin\r  a := a + Score(i mod 20);\r"
                    "  case b of 250: b := 1; 1: b := 2; 2: b := 3; 3: b := 250; 4: b := 0; end;\r"
                    "  case i of 1: a := a + 1; 1000: a := a - 1; 2000: a := 0;"
                    " 3000: a := 7; end;\r"
                    " end;\r a := a + b;\r a := a / zero;\rend."},
        // Case statements on variables: characters' codes far apart on a byte local, with a
        // nested case of labels far apart in a branch; a state machine on a local in a repeat
        // loop; a case on a var parameter and on a global in a while loop.
        TSourceCase{"CasesOnVariables",
                    "unit V;\rvar g, i, zero: integer;\r"
                    "function Classify(n: integer): integer;\rvar c: byte; k: integer;\r"
                    "begin\r result := 0;\r for k := 0 to n do begin\r"
                    "  c := (k * 13 + 5) mod 128;\r"
                    "  case c of\r   97: result := result + 1;\r   101: result := result + 2;\r"
                    "   105: case k mod 50 of 0: result := result - 7; 20: result := result + 7;"
                    " 40: result := result * 2; 45: result := result - 1; end;\r"
                    "   111: result := result + 4;\r   117: result := result xor 5;\r"
                    "   48: result := result - 3;\r  else result := result + c mod 3;\r  end;\r"
                    " end;\rend;\r"
                    "function Machine(n: integer): integer;\rvar state, steps: integer;\r"
                    "begin\r state := 0; steps := 0; result := 0;\r repeat\r  case state of\r"
                    "   0: begin result := result + 1; state := 1; end;\r"
                    "   1: begin result := result * 3 mod 1000; state := 2; end;\r"
                    "   2: if result mod 2 = 0 then state := 3 else state := 0;\r"
                    "   3: begin result := result + 7; state := 4; end;\r   4: state := 0;\r"
                    "  end;\r  steps := steps + 1;\r until steps >= n;\rend;\r"
                    "procedure Step(var s: integer);\rbegin\r"
                    " case s of 0: s := 5; 5: s := 10; 10: s := 15; 15: s := 0; end;\rend;\r"
                    "begin\r g := 0; zero := 0; i := 0;\r"
                    " while i < 60 do begin\r  Step(g);\r"
                    "  case g of 0: i := i + 1; 5: i := i + 2; 10: i := i + 3; 15: i := i + 4;"
                    " 99: i := 0; end;\r"
                    " end;\r g := g + Classify(300) + Machine(77);\r g := g / zero;\rend."},
        // Conditions of several comparisons joined by or and and, Booleans stored from
        // comparisons and tested, a repeat loop and nested for loops on a Boolean local.
        TSourceCase{"ConditionsOfOtherShapes",
                    "unit L;\rvar x, y, n, i, zero: integer; done, b, c: boolean;\r"
                    "function Count(size: integer): integer;\rvar i, j: integer; odd: boolean;\r"
                    "begin\r result := 0;\r for i := 1 to size do begin\r"
                    "  odd := i mod 2 = 1;\r  for j := 1 to size do\r"
                    "   if odd then result := result + j else if j > i then result := result - 1;\r"
                    " end;\rend;\r"
                    "begin\r x := 0; y := 100; n := 0; zero := 0; done := false;\r"
                    " while (done = false) or (n < 10) do begin\r  x := x + 3; y := y - 1;\r"
                    "  if (x > y) or (x mod 7 = 0) then begin x := x - y; y := y + 50; end;\r"
                    "  n := n + 1;\r  done := (n >= 300) or (y < (0 - 1000));\r end;\r"
                    " for i := 1 to 50 do begin\r  b := (x > y) and (y > 0);\r"
                    "  c := (b = false) and (i mod 3 <> 0);\r  if b or c then n := n + 1;\r"
                    "  x := (x * 5 + i) mod 1000; y := (y * 3 + 7) mod 1000;\r end;\r"
                    " i := 1;\r repeat\r  n := n + Count(i mod 6);\r  i := i + 7;\r until i > 60;\r"
                    " n := n / zero;\rend."},
        TSourceCase{"CaseDispatch",
                    "unit C;\rvar a, b, i, zero: integer; w: word;\r"
                    "begin\r a := 0; b := 0; zero := 0; w := 65000;\r"
                    " for i := 1 to 100 do\r  case i mod 5 of\r   0: a := a + 1;\r"
                    "   1: b := b - a;\r   2: w := w + 300;\r   3: a := a xor b;\r"
                    "  else a := (a + b) mod 7;\r  end;\r a := a / zero;\rend."},
        // Calls of other shapes: a procedure of a var and two value parameters in a while loop,
        // a recursive procedure with a var parameter, a call as another's argument, a function
        // with locals inside an expression.
        TSourceCase{"ProcedureInAWhileLoop",
                    "unit A;\rvar total, i, zero: integer;\r"
                    "procedure Acc(var s: integer; a, b: integer);\r"
                    "begin\r s := (s + a * b - (a mod 7)) mod 1000;\rend;\r"
                    "begin\r total := 0; i := 0; zero := 0;\r"
                    " while i < 50 do begin Acc(total, i, 3); i := i + 1; end;\r"
                    " total := total / zero;\rend."},
        TSourceCase{"RecursiveVarProcedure",
                    "unit W;\rvar c, zero: integer;\r"
                    "procedure Walk(depth: integer; var count: integer);\r"
                    "begin\r count := count + 1;\r"
                    " if depth > 0 then begin Walk(depth - 1, count); Walk(depth - 2, count);"
                    " end;\rend;\r"
                    "begin\r c := 0; zero := 0; Walk(8, c);\r c := c / zero;\rend."},
        // Copies of one value alone, through var parameters of integers, narrower kinds and
        // singles, into locals and back, and of a constant.
        TSourceCase{"CopiesThroughVarParameters",
                    "unit Y;\rvar a, b, i, zero: integer; w: word; k: byte; s: single;\r"
                    "procedure Trade(var x, y: integer; var n: word; var m: byte; var f: single);\r"
                    "var t: integer; u: word; g: single;\r"
                    "begin\r t := x; x := y; y := t; u := n; n := m; m := u; g := f; f := g;\r"
                    " t := m; y := n; x := 7;\rend;\r"
                    "begin\r a := 1; b := 2; w := 300; k := 200; s := 1.5; zero := 0;\r"
                    " for i := 1 to 30 do begin Trade(a, b, w, k, s); a := a + i; end;\r"
                    " a := a / zero;\rend."},
        TSourceCase{"Ackermann",
                    "unit K;\rvar s, zero: integer;\r"
                    "function Ack(m, n: integer): integer;\r"
                    "begin\r if m = 0 then result := n + 1\r"
                    " else if n = 0 then result := Ack(m - 1, 1)\r"
                    " else result := Ack(m - 1, Ack(m, n - 1));\rend;\r"
                    "begin\r zero := 0; s := Ack(2, 3) + Ack(1, 5);\r s := s / zero;\rend."},
        TSourceCase{"FunctionWithLocalsInAnExpression",
                    "unit X;\rvar i, s, zero: integer;\r"
                    "function Mix(a, b: integer): integer;\rvar p, q: integer;\r"
                    "begin\r p := a + b; q := a * 2 + b; result := p * q mod 1000 + p;\rend;\r"
                    "begin\r s := 0; zero := 0;\r"
                    " for i := 1 to 60 do s := (s + Mix(i mod 10, s mod 7) * 2) mod 100000;\r"
                    " s := s / zero;\rend."},
        // Statements straight after each other: stores, tests, the jumps and returns between
        // them, a store before a count step and one that ends a function.
        TSourceCase{"StatementsBackToBack",
                    "unit B;\rvar a, b, c, i, j, zero: integer; s: single;\r"
                    "function Mix(x, y: integer): integer;\rvar t: integer;\r"
                    "begin\r t := x * 3; t := t - y; if t > 50 then t := t mod 50 else"
                    " t := t + 1;\r result := t * 2 + x;\rend;\r"
                    "begin\r a := 1; b := 2; c := 3; zero := 0; s := 0.5;\r"
                    " for i := 1 to 40 do begin\r  a := a + b; b := b xor a; c := c - 1;\r"
                    "  if a > 1000 then a := a mod 97;\r"
                    "  if b < 0 then b := 0 - b else c := c + b;\r"
                    "  for j := 1 to 3 do begin c := c + j; s := s * 1.5; end;\r"
                    "  b := b + Mix(a, c);\r  while c > 500 do c := c / 3 - 1;\r"
                    "  s := s - 0.25;\r end;\r a := a / zero;\rend."},
        // Operators on a call's result, which was pushed before them: every operator, on the
        // integer kinds, single and Booleans, with negation; the last divides a result by zero.
        TSourceCase{"OperatorsOnCallResults",
                    "unit O;\rvar a, i, zero: integer; b: byte; w: word; s: single; p: boolean;\r"
                    "function Twice(n: integer): integer;\rbegin\r result := n * 2;\rend;\r"
                    "function Low(n: integer): byte;\rbegin\r result := n;\rend;\r"
                    "function Wide(n: integer): word;\rbegin\r result := n * 999;\rend;\r"
                    "function Half(x: single): single;\rbegin\r result := x * 0.5;\rend;\r"
                    "function Odd(n: integer): boolean;\rbegin\r result := n mod 2 = 1;\rend;\r"
                    "begin\r a := 7; zero := 0; b := 3; w := 1; s := 1.5;\r"
                    " for i := 1 to 60 do begin\r  a := (a + Twice(i) * 3) mod 1000;\r"
                    "  a := -Twice(i) + (a xor Twice(a) / 7);\r  a := a and 4095 or Twice(i) mod 5;\r"
                    "  b := b + Low(i * 37) * 2;\r  w := w - Wide(i) * 3;\r"
                    "  s := -Half(s) * 0.75 + s - Half(1.0) / 3.0;\r"
                    "  p := Odd(i) and (i > 20) or (Odd(a) xor p);\r  if p then a := a + 1;\r end;\r"
                    " a := Twice(a) mod zero;\rend."},
        // Conditions and stores on a call's result right after the call, into globals, locals
        // and results; the last divides inside the run that takes a result.
        TSourceCase{"ConditionsOnCallResults",
                    "unit C;\rvar m, k, i, n, hits, zero: integer;\r"
                    "function Max3(x, y, z: integer): integer;\rbegin\r result := x;\r"
                    " if y > result then result := y;\r if z > result then result := z;\rend;\r"
                    "function Sq(x: integer): integer;\rbegin\r result := x * x;\rend;\r"
                    "function Sum(a: integer): integer;\rvar t: integer;\r"
                    "begin\r t := 1;\r t := Sq(a) mod 7 + t;\r result := t + Sq(a - 1) * 2;\rend;\r"
                    "begin\r m := 0; k := 50; hits := 0; zero := 0; n := 0;\r"
                    " for i := 1 to 120 do begin\r"
                    "  if Max3(i mod 13, i mod 17, i mod 11) > k mod 15 then hits := hits + 1;\r"
                    "  if Sq(i) mod 9 = 4 then m := m + Sq(i) else m := m - 1;\r"
                    "  n := Sq(i) mod 7 + n;\r  n := Sum(i) - n;\r"
                    "  while Sq(k) > 3000 do k := k - 7;\r end;\r"
                    " n := Sq(n) mod zero + hits;\rend."},
        // Loops on locals and globals, up and down, nested, at the ends of the integers, on
        // narrower counters, with a bound the body changes, and repeat and while loops.
        TSourceCase{"LoopsOfEveryShape",
                    "unit L;\rvar s, g, zero: integer; b: byte;\r"
                    "function Run(n: integer): integer;\rvar i, j, k: integer; w: word;\r"
                    "begin\r result := 0;\r"
                    " for i := n downto 1 do for j := 1 to 3 do result := result + (i xor j) - 3;\r"
                    " for i := 2147483645 to 2147483647 do result := result + i mod 7;\r"
                    " for i := -2147483646 downto -2147483647 - 1 do result := result - 1;\r"
                    " k := 0;\r repeat k := k + 2; result := result xor k; until k >= n;\r"
                    " for w := 65533 to 65535 do result := result + w;\r"
                    " j := 5;\r for i := 1 to j do j := j - 1;\r result := result + j;\rend;\r"
                    "begin\r zero := 0; s := Run(20);\r for b := 250 to 255 do s := s + b;\r"
                    " for g := 1 to 10 do if g mod 4 = 1 then s := s - g else s := s + 1;\r"
                    " while g > 0 do begin g := g - 3; s := s + g; end;\r"
                    " repeat s := s - 1000 until s < 0;\r s := s / zero;\rend."}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// The kind and bits of every slot up to the top when the run of Code fails (its last statement
// divides by zero), run as the machine runs it or through the general path (Careful), resumed
// after each pause of a step limit Limit (0: none).
std::vector<uint64_t> SlotsAtTheFailure(const TQorScript_InstructionsList& Code, bool Careful,
                                        int64_t Limit) {
  std::vector<uint64_t> Slots;
  RunResumed(
      Code, Careful, Limit,
      [&Slots](TQorScript_RunTime& Sender, int32_t, const std::string&) {
        const TQorScript_Stack& Stack = Sender.Stack();
        for (int64_t Index = 0; Index <= Stack.Top; ++Index) {
          expression::TNumber Number{0};
          expression::ReadSlot(Stack.KnownRawSlot(Index), Number);
          Slots.push_back(Number.Packed);
        }
      },
      [](const TQorScript_RunTime&, int) {});
  return Slots;
}

// The System unit's functions of one single inside expressions, each an operator of its run: on
// a computed value, a read (a global, a parameter, a local) and a constant, nested, as a user
// function's argument, on both sides of an operator, in conditions and with NaN results. Every
// single is the general path's to the bit, with and without step limits.
TEST(ExpressionStepsTest, SystemFunctionsInExpressionsGiveTheGeneralPathsBits) {
  TQorScript_Parser Parser;
  Parser.SetSource(
      "unit B;\rvar x, y, z, w, v: single; i, zero: integer;\r"
      "function Mix(a: single; n: integer): single;\rvar t: single;\r"
      "begin\r t := Sqrt(a * a + 1.0) - Sin(a) * Cos(0.5 * n);\r"
      " result := Sqr(t) / (1.0 + Sqrt(Sqrt(Sqr(a) + 2.0))) + Sqrt(t);\rend;\r"
      "begin\r x := 0.0; y := 1.5; z := 0.0; w := 0.0; v := 0.0; zero := 0;\r"
      " for i := -90 to 90 do begin\r"
      "  x := 0.173 * i + Sin(0.01 * i);\r"
      "  y := y * 0.5 + Sqrt(x * x + y * y) * Cos(x) - Int(x) + Frac(y);\r"
      "  z := z + Mix(x, i) + Sqrt(2.0) * ArcTan(x) - Sqrt(y) * Sqrt(x * 0.25);\r"
      "  if Sqrt(x * x) > 5.0 then w := w - Sqrt(Sqr(x)) else w := w + Tan(x * 0.1);\r"
      "  while Sqr(y) > 100.0 do y := y * 0.5;\r"
      "  v := Sqrt(x) + ArcSin(x * 0.01) - Cos(0.0);\r"
      " end;\r i := i / zero;\rend.");
  ASSERT_TRUE(Parser.Compile());
  // Every statement with a call but "w := w + Tan(x * 0.1)" (a frame of its own) is one step.
  const TQorScript_RunnableProgram Runnable(Parser.Code);
  int Calls = 0;
  for (const TQorScript_RunStep& Step : Runnable.Steps()) {
    if (Step.Run != nullptr) Calls += Step.SystemFunction;
  }
  EXPECT_GE(Calls, 18);
  const std::vector<uint64_t> Careful = SlotsAtTheFailure(Parser.Code, true, 0);
  ASSERT_GE(Careful.size(), 7u);
  EXPECT_EQ(SlotsAtTheFailure(Parser.Code, false, 0), Careful);
  for (const int64_t Limit : {1, 13, 1000}) {
    SCOPED_TRACE(Limit);
    EXPECT_EQ(SlotsAtTheFailure(Parser.Code, false, Limit), Careful);
  }
}


// Relational operators share the level of "+" and "-": "t > 0 - 10" is "(t > 0) - 10", a byte
// (the left operand's type), true unless it wraps to 0. A table of such conditions, each stored
// in a boolean, tested by if, while and repeat, in the main block on globals and in a routine on
// locals, on both paths and under a step limit; Value is what the condition gives for t.
struct TComparisonCase {
  const char* Condition;
  uint8_t (*Value)(int64_t t);
};

void PrintTo(const TComparisonCase& Case, std::ostream* Out) { *Out << Case.Condition; }

std::vector<int64_t> PutValues;

void Put(TScriptHostCall& Call) { PutValues.push_back(Call.Arg(0).Integer()); }

constexpr int64_t kTestedValues[] = {-1000000001, -1000000000, -999999999, -11, -10, -1, 0, 1,
                                     2, 6, 7, 255, 256, 257, 300, 301};
// Loops start at t = Start and add Step after each round, for 7 rounds at most.
struct TLoop {
  int64_t Start;
  int64_t Step;
};
constexpr TLoop kLoops[] = {{0, -300000000}, {258, -1}, {-13, 1}, {-2, 1}, {3, 1}};
constexpr int kRounds = 7;

std::string ComparisonStatements(const std::string& Condition) {
  std::string Text;
  for (const int64_t Value : kTestedValues) {
    Text += " t := " + std::to_string(Value) + "; b := " + Condition + "; Put(b);\r if " +
            Condition + " then Put(1) else Put(0);\r";
  }
  for (const TLoop& Loop : kLoops) {
    const std::string Start = " t := " + std::to_string(Loop.Start) + "; n := 0;\r";
    const std::string Next = "t := t " + std::string(Loop.Step < 0 ? "- " : "+ ") +
                             std::to_string(Loop.Step < 0 ? -Loop.Step : Loop.Step) + ";";
    const std::string Stop = "if n = " + std::to_string(kRounds) + " then break;";
    Text += Start + " while " + Condition + " do begin n := n + 1; " + Stop + " " + Next +
            " end;\r Put(n);\r";
    Text += Start + " repeat n := n + 1; " + Next + " " + Stop + " until " + Condition +
            ";\r Put(n);\r";
  }
  return Text;
}

std::vector<int64_t> ExpectedPuts(uint8_t (*Value)(int64_t)) {
  std::vector<int64_t> Puts;
  for (const int64_t T : kTestedValues) {
    Puts.push_back(Value(T));
    Puts.push_back(Value(T) != 0 ? 1 : 0);
  }
  for (const TLoop& Loop : kLoops) {
    int64_t N = 0;
    for (int64_t T = Loop.Start; Value(T) != 0 && ++N < kRounds; T += Loop.Step) {
    }
    Puts.push_back(N);
    N = 0;
    for (int64_t T = Loop.Start;;) {
      ++N;
      T += Loop.Step;
      if (N == kRounds || Value(T) != 0) break;
    }
    Puts.push_back(N);
  }
  return Puts;
}

class ComparisonOperandTest : public ::testing::TestWithParam<TComparisonCase> {};

TEST_P(ComparisonOperandTest, BindsAtTheLevelOfAdditionOnBothPaths) {
  const std::string Body = ComparisonStatements(GetParam().Condition);
  TQorScript_Parser Parser;
  std::string Messages;
  Parser.OnMessage = [&Messages](TQorScript_Parser&, int, const std::string& Text,
                                 const std::string&, int32_t, int32_t) { Messages += Text + "; "; };
  Parser.OnBindExternals = [](TQorScript_Parser& Unit, const std::string&) {
    Unit.SetExternalProc(&Put, "Put");
  };
  Parser.SetSource("unit C;\rvar t, n: integer; b: boolean;\r"
                   "procedure Put(n: integer); external;\r"
                   "procedure Local;\rvar t, n: integer; b: boolean;\rbegin\r" +
                   Body + "end;\rbegin\r" + Body + " Local;\rend.");
  ASSERT_TRUE(Parser.Compile()) << Messages;
  std::vector<int64_t> Expected = ExpectedPuts(GetParam().Value);
  Expected.insert(Expected.end(), Expected.begin(), Expected.end());
  for (const bool Careful : {true, false}) {
    for (const int64_t Limit : {0, 7}) {
      SCOPED_TRACE(std::string(Careful ? "general path" : "machine") + ", step limit " +
                   std::to_string(Limit));
      PutValues.clear();
      RunResumed(
          Parser.Code, Careful, Limit,
          [](TQorScript_RunTime&, int32_t Index, const std::string& Text) {
            ADD_FAILURE() << Index << " " << Text;
          },
          [](const TQorScript_RunTime&, int) {});
      EXPECT_EQ(PutValues, Expected);
    }
  }
}

constexpr uint8_t Byte(int64_t Value) { return static_cast<uint8_t>(Value); }

INSTANTIATE_TEST_SUITE_P(
    Cases, ComparisonOperandTest,
    ::testing::Values(
        TComparisonCase{"t = 0 - 10", [](int64_t v) { return Byte((v == 0) - 10); }},
        TComparisonCase{"t < 0 - 1000000000", [](int64_t v) { return Byte((v < 0) - 1000000000); }},
        TComparisonCase{"t > 0 - 1000000000", [](int64_t v) { return Byte((v > 0) - 1000000000); }},
        TComparisonCase{"t >= 0 - 255", [](int64_t v) { return Byte((v >= 0) - 255); }},
        TComparisonCase{"t <= 0 - 1", [](int64_t v) { return Byte((v <= 0) - 1); }},
        TComparisonCase{"t <> 0 - 256", [](int64_t v) { return Byte((v != 0) - 256); }},
        TComparisonCase{"t > 300 - 44", [](int64_t v) { return Byte((v > 300) - 44); }},
        TComparisonCase{"t <> 255 + 1", [](int64_t v) { return Byte((v != 255) + 1); }},
        // A term binds tighter than a comparison.
        TComparisonCase{"t < 16 * 16", [](int64_t v) { return Byte(v < 256); }},
        TComparisonCase{"t = 4 * 64 + 1", [](int64_t v) { return Byte((v == 256) + 1); }},
        TComparisonCase{"t > (0 - 1000000000)", [](int64_t v) { return Byte(v > -1000000000); }},
        TComparisonCase{"t <= (0 - 10)", [](int64_t v) { return Byte(v <= -10); }},
        // A constant expression on the left.
        TComparisonCase{"0 - 1000000000 < t", [](int64_t v) { return Byte(-1000000000 < v); }},
        TComparisonCase{"2 * 3 >= t", [](int64_t v) { return Byte(6 >= v); }},
        TComparisonCase{"0 - 10 < t - 1", [](int64_t v) { return Byte((-10 < v) - 1); }},
        TComparisonCase{"5 - 3 = t + 254", [](int64_t v) { return Byte((2 == v) + 254); }},
        TComparisonCase{"t > 0 = 0", [](int64_t v) { return Byte((v > 0) == 0); }}));

}  // namespace
}  // namespace qorvex
