// The verified run steps against the general path: every program runs twice, once as the
// machine runs it (verified and fused steps) and once through the general path only; both runs must leave the same snapshots, errors, instruction indices and
// stack, and pause at the same points under a step limit.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <initializer_list>
#include <limits>
#include <ostream>
#include <string_view>
#include <utility>

#include "runtime_fixture.h"
#include "script/operators.h"
#include "script/run_steps.h"
#include "script/system_unit_binding.h"

namespace qorvex {
namespace {

using namespace test;
namespace T = ScriptType;
namespace O = Opcode;

constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();

struct TRunResult {
  std::vector<std::string> Snapshots;
  std::vector<std::pair<int32_t, std::string>> Errors;
  int32_t SlotCount = 0;
};

// Runs Program on a fresh runtime; Careful forces the general path.
TRunResult RunProgram(const std::vector<TQorScript_Instruction>& Program,
                      const std::vector<std::string>& Strings, bool Careful) {
  TRunLog& Log = CurrentRunLog();
  Log = TRunLog();
  TQorScript_RunTime RunTime;
  RunTime.OnRuntimeError = [&Log](TQorScript_RunTime&, int32_t Index, const std::string& Text) {
    Log.Errors.emplace_back(Index, Text);
  };
  RunTime.Reset(true);
  AssignTo(RunTime, Program, Strings);
  RunTime.GeneralPathOnly = Careful;
  RunTime.Run();
  EXPECT_TRUE(RunTime.Completed());
  return {Log.Snapshots, Log.Errors, RunTime.Stack().SlotCount()};
}

// Runs Program both ways, expects them to agree, and returns the verified run.
TRunResult RunBothWays(const std::vector<TQorScript_Instruction>& Program,
                       const std::vector<std::string>& Strings = {}) {
  const TRunResult Careful = RunProgram(Program, Strings, true);
  const TRunResult Verified = RunProgram(Program, Strings, false);
  EXPECT_EQ(Verified.Snapshots, Careful.Snapshots);
  EXPECT_EQ(Verified.Errors, Careful.Errors);
  EXPECT_EQ(Verified.SlotCount, Careful.SlotCount);
  return Verified;
}

// A program whose instruction 2 is Bad: reached when Reach, else jumped over.
std::vector<TQorScript_Instruction> Guarded(TQorScript_Instruction Bad, bool Reach) {
  return {Op(O::Pushs, T::Byte, Reach ? 1 : 0), Op(O::Jumpc, 0, 3), Bad, SnapshotOp(), kHalt};
}

struct THostileCase {
  const char* Name;
  TQorScript_Instruction Bad;
  std::vector<std::string> Strings;
  std::string Error;
  int32_t ErrorIndex;
};

void PrintTo(const THostileCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<THostileCase> HostileCases() {
  const std::string Outside =
      "Error in opr: ????? Runtime error: instruction pointer outside the program";
  return {
      {"GotoOutside", Op(O::Goto, 0, 999), {}, Outside, 999},
      {"CallBeforeStart", Op(O::Call, 0, -5), {}, Outside, -5},
      {"JumpOutside", Op(O::Jump, 0, 77), {}, Outside, 77},
      {"GvarAbsoluteOutside",
       Op(O::Gvar, 1, 99999, 0),
       {},
       "Error in opr: gvar  List index out of bounds (99999)",
       2},
      {"GvarRelativeBelowStack",
       Op(O::Gvar, 0, -50, 0),
       {},
       "Error in opr: gvar  List index out of bounds (-51)",
       2},
      {"GvarEmptySlot", Op(O::Gvar, 1, 40, 0), {}, "Error in opr: gvar  Stack slot 40 is empty", 2},
      {"MovesOutside",
       Op(O::Moves, 1, 5000, 0),
       {},
       "Error in opr: moves List index out of bounds (5000)",
       2},
      {"LstOutsideTable",
       Op(O::Lst, T::String, 5, 0),
       {"x"},
       "Error in opr: lst   String index out of bounds (5)",
       2},
      {"LstNegative",
       Op(O::Lst, T::String, -1, 0),
       {"x"},
       "Error in opr: lst   String index out of bounds (-1)",
       2},
      {"IlsOutsideTable",
       Op(O::Ils, T::String, 3, 0),
       {},
       "Error in opr: ils   String index out of bounds (3)",
       2},
      {"CalexUnbound",
       Op(O::Calex, 0, 0, 0),
       {},
       "Error in opr: calex External method is not assigned",
       2},
      {"CalexUnknownHandle",
       Op(O::Calex, 0, kInt32Max, 0),
       {},
       "Error in opr: calex External method is not assigned",
       2},
  };
}

class HostileProgramTest : public ::testing::TestWithParam<THostileCase> {};

TEST_P(HostileProgramTest, FailsOnlyWhenItsBadInstructionIsReached) {
  const THostileCase& Case = GetParam();
  const TRunResult Skipped = RunBothWays(Guarded(Case.Bad, false), Case.Strings);
  EXPECT_TRUE(Skipped.Errors.empty());
  EXPECT_EQ(Skipped.Snapshots, std::vector<std::string>{""});

  const TRunResult Reached = RunBothWays(Guarded(Case.Bad, true), Case.Strings);
  EXPECT_TRUE(Reached.Snapshots.empty());
  ASSERT_EQ(Reached.Errors.size(), 1u);
  EXPECT_EQ(Reached.Errors[0].second, Case.Error);
  EXPECT_EQ(Reached.Errors[0].first, Case.ErrorIndex);
}

INSTANTIATE_TEST_SUITE_P(Cases, HostileProgramTest, ::testing::ValuesIn(HostileCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The compiler's counting loop "s := s + i for i := First to Last", with s at slot 0 of code
// SumCode, i at slot 1 of code CounterCode and the limit at slot 2; snapshots once at the end.
std::vector<TQorScript_Instruction> CountingLoop(uint8_t SumCode, uint8_t CounterCode,
                                                 int32_t First, int32_t Last) {
  return {Op(O::Pushs, SumCode, 0), Op(O::Pushs, CounterCode, 0), Op(O::Pushs, SumCode, 0),
          Op(O::Svar, 1, 0, 0), Op(O::Pushs, CounterCode, First), Op(O::Svar, 1, 1, 0),
          Op(O::Pushs, T::Integer, Last),
          // 7: the head
          Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 0, -1, 0), Op(O::Comp, 5), Op(O::Jumpc, 0, 23),
          // 11: the body
          Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, 2), Op(O::Svar, 1, 0, 0),
          // 15: the step, ending the loop on a wrap
          Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2),
          Op(O::Svar, 1, 1, 0), Op(O::Gvar, 1, 1, 0), Op(O::Comp, 3), Op(O::Jumpc, 0, 7),
          // 23
          Op(O::Pops), SnapshotOp(), kHalt};
}

// The same loop on two locals, addressed from the top as a routine's are.
std::vector<TQorScript_Instruction> LocalCountingLoop(uint8_t SumCode, uint8_t CounterCode,
                                                      int32_t First, int32_t Last) {
  return {Op(O::Pushs, SumCode, 0), Op(O::Pushs, CounterCode, 0), Op(O::Pushs, SumCode, 0),
          Op(O::Svar, 0, -2, 0), Op(O::Pushs, CounterCode, First), Op(O::Svar, 0, -1, 0),
          Op(O::Pushs, T::Integer, Last),
          // 7: the head
          Op(O::Gvar, 0, -1, 0), Op(O::Gvar, 0, -1, 0), Op(O::Comp, 5), Op(O::Jumpc, 0, 23),
          // 11: the body
          Op(O::Gvar, 0, -2, 0), Op(O::Gvar, 0, -2, 0), Op(O::Opr, 2), Op(O::Svar, 0, -3, 0),
          // 15: the step, ending the loop on a wrap
          Op(O::Gvar, 0, -1, 0), Op(O::Gvar, 0, -2, 0), Op(O::Pushs, T::Integer, 1),
          Op(O::Opr, 2), Op(O::Svar, 0, -3, 0), Op(O::Gvar, 0, -2, 0), Op(O::Comp, 3),
          Op(O::Jumpc, 0, 7),
          // 23
          Op(O::Pops), SnapshotOp(), kHalt};
}

struct TLoopCase {
  const char* Name;
  uint8_t SumCode;
  uint8_t CounterCode;
  int32_t First;
  int32_t Last;
  std::string Snapshot;
  bool Local = false;
};

void PrintTo(const TLoopCase& Case, std::ostream* Out) { *Out << Case.Name; }

class CountingLoopTest : public ::testing::TestWithParam<TLoopCase> {};

TEST_P(CountingLoopTest, FusedStepsGiveTheInstructionsResult) {
  const TLoopCase& Case = GetParam();
  const TRunResult Result =
      RunBothWays((Case.Local ? LocalCountingLoop : CountingLoop)(Case.SumCode, Case.CounterCode,
                                                                  Case.First, Case.Last));
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots, std::vector<std::string>{Case.Snapshot});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, CountingLoopTest,
    ::testing::Values(
        TLoopCase{"Integers", T::Integer, T::Integer, 1, 100, "[0:6] 5050 - [1:6] 101 - "},
        TLoopCase{"SumWrapsAt32Bits", T::Integer, T::Integer, 2147483640, 2147483641,
                  "[0:6] -15 - [1:6] 2147483642 - "},
        TLoopCase{"EndsOnTheCountersWrap", T::Integer, T::Integer, 2147483646, 2147483647,
                  "[0:6] -3 - [1:6] -2147483648 - "},
        TLoopCase{"NoPass", T::Integer, T::Integer, 5, 4, "[0:6] 0 - [1:6] 5 - "},
        TLoopCase{"ByteSum", T::Byte, T::Integer, 1, 30, "[0:1] 209 - [1:6] 31 - "},
        TLoopCase{"Int64Sum", T::Int64, T::Integer, 1, 10, "[0:17] 55 - [1:6] 11 - "},
        TLoopCase{"ByteCounter", T::Integer, T::Byte, 250, 300, "[0:6] 1515 - [1:1] 0 - "},
        TLoopCase{"SingleSum", T::Single, T::Integer, 1, 4, "[0:7] 10.00 - [1:6] 5 - "},
        TLoopCase{"StringSumIgnoresNumbers", T::String, T::Integer, 1, 3,
                  "[0:10] \"\" - [1:6] 4 - "},
        TLoopCase{"LocalIntegers", T::Integer, T::Integer, 1, 100, "[0:6] 5050 - [1:6] 101 - ",
                  true},
        TLoopCase{"LocalEndsOnTheCountersWrap", T::Integer, T::Integer, 2147483646, 2147483647,
                  "[0:6] -3 - [1:6] -2147483648 - ", true},
        TLoopCase{"LocalByteSum", T::Byte, T::Integer, 1, 30, "[0:1] 209 - [1:6] 31 - ", true},
        TLoopCase{"LocalByteCounter", T::Integer, T::Byte, 250, 300, "[0:6] 1515 - [1:1] 0 - ",
                  true}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A for loop whose body may change the counter or the bound, through an alias too: slot 0 starts
// at Start, slot 1 is the counter from First, slot 2 the bound Last, slot 3 shares the record of
// slot AliasOf. Head "counter HeadRelation bound", body "slot Z := slot X Operator slot Y"
// (addressed from the top when Local), step "counter := counter StepOperator 1", ending on a wrap
// (the old counter CountRelation the new one). Snapshots once at the end.
struct TChangingLoopCase {
  const char* Name;
  int32_t Start;
  int32_t First;
  int32_t Last;
  int32_t AliasOf;
  uint8_t HeadRelation;
  int32_t X;
  int32_t Y;
  int32_t Z;
  uint8_t Operator;
  uint8_t StepOperator;
  uint8_t CountRelation;
  bool Local;
  std::string Snapshot;
};

void PrintTo(const TChangingLoopCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<TQorScript_Instruction> ChangingLoop(const TChangingLoopCase& Case) {
  // Relative to the body's gvar X (top 3), gvar Y (top 4) and svar Z (top 4).
  const uint8_t Mode = Case.Local ? 0 : 1;
  const int32_t X = Case.Local ? Case.X - 3 : Case.X;
  const int32_t Y = Case.Local ? Case.Y - 4 : Case.Y;
  const int32_t Z = Case.Local ? Case.Z - 4 : Case.Z;
  return {Op(O::Pushs, T::Integer, Case.Start), Op(O::Pushs, T::Integer, 0),
          Op(O::Pushs, T::Integer, Case.Last), Op(O::Incm, 0, 1), Op(O::Moves, 1, Case.AliasOf, 0),
          Op(O::Pushs, T::Integer, Case.First), Op(O::Svar, 1, 1, 0),
          // 7: the head
          Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 2, 0), Op(O::Comp, Case.HeadRelation),
          Op(O::Jumpc, 0, 23),
          // 11: the body
          Op(O::Gvar, Mode, X, 0), Op(O::Gvar, Mode, Y, 0), Op(O::Opr, Case.Operator),
          Op(O::Svar, Mode, Z, 0),
          // 15: the step
          Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 1),
          Op(O::Opr, Case.StepOperator), Op(O::Svar, 1, 1, 0), Op(O::Gvar, 1, 1, 0),
          Op(O::Comp, Case.CountRelation), Op(O::Jumpc, 0, 7),
          // 23
          SnapshotOp(), kHalt};
}

class ChangingLoopTest : public ::testing::TestWithParam<TChangingLoopCase> {};

TEST_P(ChangingLoopTest, GivesTheInstructionsResult) {
  const TRunResult Result = RunBothWays(ChangingLoop(GetParam()));
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots, std::vector<std::string>{GetParam().Snapshot});
}

namespace R = ScriptRelation;
constexpr uint8_t kAdd = ScriptOperator::Add;
constexpr uint8_t kSubtract = ScriptOperator::Subtract;

INSTANTIATE_TEST_SUITE_P(
    Cases, ChangingLoopTest,
    ::testing::Values(
        TChangingLoopCase{"CountsDown", 0, 10, 1, 0, R::GreaterOrEqual, 0, 1, 0, kAdd, kSubtract,
                          R::Less, false, "[0:6] 55 - [1:6] 0 - [2:6] 1 - [3:6] 55 - "},
        TChangingLoopCase{"BodyDoublesTheCounterThroughAnAlias", 0, 1, 100, 1, R::LessOrEqual, 3,
                          1, 3, kAdd, kAdd, R::Greater, false,
                          "[0:6] 0 - [1:6] 127 - [2:6] 100 - [3:6] 127 - "},
        TChangingLoopCase{"LocalBodyDoublesTheCounterThroughAnAlias", 0, 1, 100, 1,
                          R::LessOrEqual, 3, 1, 3, kAdd, kAdd, R::Greater, true,
                          "[0:6] 0 - [1:6] 127 - [2:6] 100 - [3:6] 127 - "},
        TChangingLoopCase{"BodyLowersTheBound", 0, 1, 20, 0, R::LessOrEqual, 2, 1, 2, kSubtract,
                          kAdd, R::Greater, false, "[0:6] 0 - [1:6] 6 - [2:6] 5 - [3:6] 0 - "},
        TChangingLoopCase{"LocalSumOfTheCounterAndTheBound", 7, 1, 4, 0, R::LessOrEqual, 1, 2, 0,
                          kSubtract, kAdd, R::Greater, true,
                          "[0:6] 0 - [1:6] 5 - [2:6] 4 - [3:6] 0 - "}),
    [](const auto& Info) { return std::string(Info.param.Name); });

// A routine's for loop on locals, addressed from the top, whose body is a tree (s := s + i mod 7):
// slot 0 the sum, slot 1 the counter from First, slot 2 the bound Last, slot 3 sharing the record
// of slot AliasOf. Head "counter HeadRelation bound", step "counter := counter StepOperator 1"
// ending on a wrap (the old counter CountRelation the new one). Snapshots once at the end.
struct TLocalLoopCase {
  const char* Name;
  uint8_t CounterCode;
  uint8_t BoundCode;
  int32_t First;
  int32_t Last;
  int32_t AliasOf;
  uint8_t HeadRelation;
  uint8_t StepOperator;
  uint8_t CountRelation;
};

void PrintTo(const TLocalLoopCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<TQorScript_Instruction> LocalTreeLoop(const TLocalLoopCase& Case) {
  return {Op(O::Pushs, T::Integer, 0), Op(O::Pushs, Case.CounterCode, Case.First),
          Op(O::Pushs, Case.BoundCode, Case.Last), Op(O::Incm, 0, 1),
          Op(O::Moves, 1, Case.AliasOf, 0),
          // 5: the head, on a top of 3
          Op(O::Gvar, 0, -2, 0), Op(O::Gvar, 0, -2, 0), Op(O::Comp, Case.HeadRelation),
          Op(O::Jumpc, 0, 23),
          // 9: the body
          Op(O::Gvar, 0, -3, 0), Op(O::Gvar, 0, -3, 0), Op(O::Pushs, T::Integer, 7),
          Op(O::Opr, ScriptOperator::Mod), Op(O::Opr, ScriptOperator::Add), Op(O::Svar, 0, -4, 0),
          // 15: the step
          Op(O::Gvar, 0, -2, 0), Op(O::Gvar, 0, -3, 0), Op(O::Pushs, T::Integer, 1),
          Op(O::Opr, Case.StepOperator), Op(O::Svar, 0, -4, 0), Op(O::Gvar, 0, -3, 0),
          Op(O::Comp, Case.CountRelation), Op(O::Jumpc, 0, 5),
          // 23
          SnapshotOp(), kHalt};
}

std::vector<TLocalLoopCase> LocalLoopCases() {
  constexpr uint8_t kUp = ScriptOperator::Add;
  constexpr uint8_t kDown = ScriptOperator::Subtract;
  return {
      {"Up", T::Integer, T::Integer, 1, 40, 0, R::LessOrEqual, kUp, R::Greater},
      {"Down", T::Integer, T::Integer, 40, -3, 0, R::GreaterOrEqual, kDown, R::Less},
      {"NoPass", T::Integer, T::Integer, 5, 4, 0, R::LessOrEqual, kUp, R::Greater},
      {"EndsOnTheCountersWrap", T::Integer, T::Integer, 2147483640, 2147483647, 0, R::LessOrEqual,
       kUp, R::Greater},
      {"DownEndsOnTheCountersWrap", T::Integer, T::Integer, -2147483641, -2147483647 - 1, 0,
       R::GreaterOrEqual, kDown, R::Less},
      {"ByteBound", T::Integer, T::Byte, 1, 30, 0, R::LessOrEqual, kUp, R::Greater},
      {"Int64Bound", T::Integer, T::Int64, 1, 30, 0, R::LessOrEqual, kUp, R::Greater},
      {"SingleBound", T::Integer, T::Single, 1, 30, 0, R::LessOrEqual, kUp, R::Greater},
      {"ByteCounter", T::Byte, T::Integer, 250, 300, 0, R::LessOrEqual, kUp, R::Greater},
      {"BoundInARecord", T::Integer, T::Integer, 1, 30, 2, R::LessOrEqual, kUp, R::Greater},
      {"CounterInARecord", T::Integer, T::Integer, 30, 1, 1, R::GreaterOrEqual, kDown, R::Less},
      {"HeadOfAnotherRelation", T::Integer, T::Integer, 1, 30, 0, R::NotEqual, kUp, R::Greater},
  };
}

class LocalLoopTest : public ::testing::TestWithParam<TLocalLoopCase> {};

TEST_P(LocalLoopTest, AgreesWithTheGeneralPath) {
  const TRunResult Result = RunBothWays(LocalTreeLoop(GetParam()));
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, LocalLoopTest, ::testing::ValuesIn(LocalLoopCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RunStepsTest, LocalLoopSumsWhatTheInstructionsSum) {
  // 1..40 mod 7: five rounds of 0..6 (21 each) and 1..5.
  const TRunResult Result = RunBothWays(LocalTreeLoop(LocalLoopCases()[0]));
  EXPECT_EQ(Result.Snapshots,
            std::vector<std::string>{"[0:6] 120 - [1:6] 41 - [2:6] 40 - [3:6] 120 - "});
}

TEST(RunStepsTest, CountStepKnowsAHeadThatReadsItsCounterFirst) {
  std::vector<TQorScript_Instruction> Program = LocalTreeLoop(LocalLoopCases()[0]);
  EXPECT_EQ(BuildRunSteps(Program, 0)[15].LowestTop, 1);
  // A head that reads the bound first, and one that reads another slot, are compared as usual.
  std::swap(Program[5], Program[6]);
  Program[5].A = -1;
  Program[6].A = -3;
  EXPECT_EQ(BuildRunSteps(Program, 0)[5].Kind, RunStep::CompareJump);
  EXPECT_EQ(BuildRunSteps(Program, 0)[15].LowestTop, 0);
  Program = LocalTreeLoop(LocalLoopCases()[0]);
  Program[5].A = -3;
  EXPECT_EQ(BuildRunSteps(Program, 0)[15].LowestTop, 0);
  // The loop on a global.
  const std::vector<TQorScript_RunStep> Global =
      BuildRunSteps(CountingLoop(T::Integer, T::Integer, 1, 4), 0);
  EXPECT_EQ(Global[15].Kind, RunStep::GlobalCountStep);
  EXPECT_EQ(Global[15].LowestTop, 1);
}

// Where a run paused: instruction, stack, and whether it completed.
struct TPause {
  int32_t InstructionPointer;
  std::string Stack;
  bool Completed;
  bool operator==(const TPause&) const = default;
};

std::vector<TPause> PausesUnderLimit(const std::vector<TQorScript_Instruction>& Program,
                                     int64_t Limit, bool Careful) {
  CurrentRunLog() = TRunLog();
  TQorScript_RunTime RunTime;
  RunTime.Reset(true);
  AssignTo(RunTime, Program, {});
  RunTime.GeneralPathOnly = Careful;
  RunTime.StepLimit = Limit;
  std::vector<TPause> Pauses;
  while (!RunTime.Completed() && Pauses.size() < 1000) {
    RunTime.Suspended = false;
    RunTime.Run();
    Pauses.push_back({RunTime.InstructionPointer, RunTime.StackText(), RunTime.Completed()});
  }
  return Pauses;
}

// Under every step limit from 1 to Highest, Program pauses where the general path pauses.
void ExpectPausesOfTheGeneralPath(const std::vector<TQorScript_Instruction>& Program,
                                  int64_t Highest) {
  for (int64_t Limit = 1; Limit <= Highest; ++Limit) {
    SCOPED_TRACE(Limit);
    const std::vector<TPause> Careful = PausesUnderLimit(Program, Limit, true);
    EXPECT_EQ(PausesUnderLimit(Program, Limit, false), Careful);
    EXPECT_TRUE(Careful.back().Completed);
  }
}

// A for loop whose body is a case statement with a table: slot 0 a, slot 1 the counter i (of kind
// CounterCode) from First to Last, slot 2 the bound, a routine's locals or globals (Global);
// case i mod 5 of 0: a := a + 2; 1: a := a - 1; 2: a := a xor 5; 3: a := a * 3; else a := a + 1.
std::vector<TQorScript_Instruction> CaseLoop(uint8_t CounterCode, int32_t First, int32_t Last,
                                             bool Global = false) {
  // Code on slot Slot with Above values pushed over the bound.
  const auto On = [Global](uint8_t Code, int32_t Slot, int32_t Above) {
    return Global ? Op(Code, 1, Slot, 0) : Op(Code, 0, Slot - 2 - Above, 0);
  };
  std::vector<TQorScript_Instruction> Program = {
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, CounterCode, First),
      Op(O::Pushs, T::Integer, Last),
      // 3: the head
      On(O::Gvar, 1, 0), Op(O::Gvar, 0, -1, 0), Op(O::Comp, R::LessOrEqual), Op(O::Jumpc, 0, 61),
      // 7: the selector pushed
      Op(O::Noop), On(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 5),
      Op(O::Opr, ScriptOperator::Mod)};
  // 11: the labels, nine instructions each, then the else part at 47
  const std::pair<int32_t, uint8_t> Labels[] = {{2, ScriptOperator::Add},
                                                {1, ScriptOperator::Subtract},
                                                {5, ScriptOperator::Xor},
                                                {3, ScriptOperator::Multiply}};
  int32_t Label = 0;
  for (const auto& [Operand, Operator] : Labels) {
    const int32_t Next = 11 + 9 * (Label + 1);
    for (const TQorScript_Instruction& Part :
         {Op(O::Gvar, 0, 0, 0), Op(O::Pushs, T::Integer, Label), Op(O::Comp, R::Equal),
          Op(O::Jumpc, 0, Next), On(O::Gvar, 0, 1), Op(O::Pushs, T::Integer, Operand),
          Op(O::Opr, Operator), On(O::Svar, 0, 2), Op(O::Goto, 0, 51)}) {
      Program.push_back(Part);
    }
    ++Label;
  }
  for (const TQorScript_Instruction& Part :
       {On(O::Gvar, 0, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, ScriptOperator::Add),
        On(O::Svar, 0, 2),
        // 51: the selector dropped
        Op(O::Pops), Op(O::Noop),
        // 53: the step, ending the loop on a wrap
        On(O::Gvar, 1, 0), On(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 1),
        Op(O::Opr, ScriptOperator::Add), On(O::Svar, 1, 2), On(O::Gvar, 1, 1),
        Op(O::Comp, R::Greater), Op(O::Jumpc, 0, 3),
        // 61
        SnapshotOp(), kHalt}) {
    Program.push_back(Part);
  }
  return Program;
}

TEST(RunStepsTest, CountStepOnOneLocalIsMarkedAtBuild) {
  EXPECT_EQ(BuildRunSteps(CaseLoop(T::Integer, 1, 9), 0)[53].Depth, 1);
  EXPECT_EQ(BuildRunSteps(LocalTreeLoop(LocalLoopCases()[0]), 0)[15].Depth, 1);
  // A step that stores into another slot than it reads, and the loop on a global.
  std::vector<TQorScript_Instruction> Program = CaseLoop(T::Integer, 1, 9);
  Program[57].A = -2;
  EXPECT_EQ(BuildRunSteps(Program, 0)[53].Kind, RunStep::CountStep);
  EXPECT_EQ(BuildRunSteps(Program, 0)[53].Depth, 0);
  EXPECT_EQ(BuildRunSteps(CountingLoop(T::Integer, T::Integer, 1, 4), 0)[15].Depth, 0);
}

TEST(RunStepsTest, LocalLoopAroundACaseAgreesWithTheGeneralPath) {
  struct TCase {
    uint8_t CounterCode;
    int32_t First;
    int32_t Last;
  };
  for (const TCase Case : {TCase{T::Integer, 1, 40}, TCase{T::Integer, 7, 3},
                           TCase{T::Integer, kInt32Max - 6, kInt32Max},
                           TCase{T::Cardinal, 1, 12}, TCase{T::Byte, 250, 300},
                           TCase{T::Int64, 1, 12}}) {
    SCOPED_TRACE(testing::Message() << int{Case.CounterCode} << " " << Case.First);
    const TRunResult Result = RunBothWays(CaseLoop(Case.CounterCode, Case.First, Case.Last));
    EXPECT_EQ(Result.Snapshots.size(), 1u);
  }
  // 1..10: the labels 1, 2, 3, else, 0 twice over: ((0 - 1) xor 5) * 3 + 1 + 2 = -15, then
  // ((-15 - 1) xor 5) * 3 + 1 + 2 = -30.
  EXPECT_EQ(RunBothWays(CaseLoop(T::Integer, 1, 10)).Snapshots,
            std::vector<std::string>{"[0:6] -30 - [1:6] 11 - [2:6] 10 - "});
  ExpectPausesOfTheGeneralPath(CaseLoop(T::Integer, 1, 4), 80);
}

TEST(RunStepsTest, GlobalLoopAroundACaseAgreesWithTheGeneralPath) {
  EXPECT_EQ(BuildRunSteps(CaseLoop(T::Integer, 1, 9, true), 0)[53].Kind,
            RunStep::GlobalCountStep);
  struct TCase {
    uint8_t CounterCode;
    int32_t First;
    int32_t Last;
  };
  for (const TCase Case : {TCase{T::Integer, 1, 40}, TCase{T::Integer, 7, 3},
                           TCase{T::Integer, kInt32Max - 6, kInt32Max}, TCase{T::Integer, -3, 2},
                           TCase{T::Cardinal, 1, 12}, TCase{T::Byte, 250, 300},
                           TCase{T::Int64, 1, 12}}) {
    SCOPED_TRACE(testing::Message() << int{Case.CounterCode} << " " << Case.First);
    const TRunResult Result = RunBothWays(CaseLoop(Case.CounterCode, Case.First, Case.Last, true));
    EXPECT_EQ(Result.Snapshots.size(), 1u);
  }
  // The labels as in the routine's loop: -30 after 1..10.
  EXPECT_EQ(RunBothWays(CaseLoop(T::Integer, 1, 10, true)).Snapshots,
            std::vector<std::string>{"[0:6] -30 - [1:6] 11 - [2:6] 10 - "});
  // A bound of another kind than the counter's leaves the compare to the head's own step.
  std::vector<TQorScript_Instruction> Cardinal = CaseLoop(T::Integer, 1, 10, true);
  Cardinal[2] = Op(O::Pushs, T::Cardinal, 10);
  EXPECT_EQ(RunBothWays(Cardinal).Snapshots.size(), 1u);
  ExpectPausesOfTheGeneralPath(CaseLoop(T::Integer, 1, 4, true), 80);
}

TEST(RunStepsTest, StepLimitPausesWhereTheGeneralPathPauses) {
  ExpectPausesOfTheGeneralPath(CountingLoop(T::Integer, T::Integer, 1, 4), 40);
}

TEST(RunStepsTest, StepLimitPausesInALocalLoopWhereTheGeneralPathPauses) {
  TLocalLoopCase Case = LocalLoopCases()[0];
  Case.Last = 4;
  ExpectPausesOfTheGeneralPath(LocalTreeLoop(Case), 70);
}

// Programs whose fused sequences meet what their plain paths leave to the general path.
struct TEdgeCase {
  const char* Name;
  std::vector<TQorScript_Instruction> Program;
};

void PrintTo(const TEdgeCase& Case, std::ostream* Out) { *Out << Case.Name; }

std::vector<TQorScript_Instruction> Join(
    std::initializer_list<std::vector<TQorScript_Instruction>> Parts) {
  std::vector<TQorScript_Instruction> Program;
  for (const std::vector<TQorScript_Instruction>& Role : Parts) {
    Program.insert(Program.end(), Role.begin(), Role.end());
  }
  return Program;
}
// incm 1; copys mode 1 A; pushs integer K; comp <; pushs integer 0; comp <>; jumpc Target.
std::vector<TQorScript_Instruction> CopyTest(int32_t A, int32_t K, int32_t Target) {
  return {Op(O::Incm, 0, 1), Op(O::Copys, 1, A, 0), Op(O::Pushs, T::Integer, K), Op(O::Comp, 2),
          Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Jumpc, 0, Target)};
}
// Stores integer Marker into absolute slot Slot; the stack keeps its height.
std::vector<TQorScript_Instruction> Mark(int32_t Marker, int32_t Slot) {
  return {Op(O::Pushs, T::Integer, Marker), Op(O::Svar, 1, Slot, 0)};
}
// incm 1; copys mode 1 A; svar absolute Slot.
std::vector<TQorScript_Instruction> CopyStore(int32_t A, int32_t Slot) {
  return {Op(O::Incm, 0, 1), Op(O::Copys, 1, A, 0), Op(O::Svar, 1, Slot, 0)};
}
// incm 1; copys mode 1 A; pushs integer 1; opr Operator.
std::vector<TQorScript_Instruction> CopyChange(int32_t A, uint8_t Operator) {
  return {Op(O::Incm, 0, 1), Op(O::Copys, 1, A, 0), Op(O::Pushs, T::Integer, 1),
          Op(O::Opr, Operator)};
}
// Copies compared, stored and changed on a stack that reaches the point where it has to grow.
std::vector<TQorScript_Instruction> CopiesNearGrowth() {
  std::vector<TQorScript_Instruction> Program = {Op(O::Incm, 0, 1021), Op(O::Pushs, T::Integer, 6)};
  for (int32_t I = 0; I < 4; ++I) {
    const int32_t Here = static_cast<int32_t>(Program.size());
    Program = Join({Program, CopyTest(-1, 3, Here + 7), CopyChange(-1, 2), CopyStore(-2, 1021)});
  }
  return Join({Program, {SnapshotOp(), kHalt}});
}

// The body of a function that returns its argument.
const std::vector<TQorScript_Instruction> kReturnsArgument = {
    Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Svar, 0, -3, 0), Op(O::Disc, 0, -1)};

// After Prefix pushed n: the call of a function with the argument n - 1, as the compiler emits
// it (pushs result; pushs return address; the argument; call), into Body at Prefix's size + 10
// + Pops (by default a function that returns its argument); the Pops - 1 pops after the return
// (two leave n and the result) and a snapshot. A noop ends Prefix: pushes before the frame's
// would run as one step with its own.
std::vector<TQorScript_Instruction> CallFrame(
    const std::vector<TQorScript_Instruction>& Prefix,
    const std::vector<TQorScript_Instruction>& Body = kReturnsArgument, int32_t Pops = 3) {
  const int32_t At = static_cast<int32_t>(Prefix.size()) + 1;
  return Join({Prefix,
               {Op(O::Noop), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, At + 7),
                Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Pushs, T::Integer, 1),
                Op(O::Opr, kSubtract), Op(O::Call, 0, At + 9 + Pops)},
               std::vector<TQorScript_Instruction>(static_cast<size_t>(Pops), Op(O::Pops)),
               {SnapshotOp(), kHalt},
               Body});
}

// After Prefix: X pushed (X's instructions push one slot), then "procedure P(var a: integer; v:
// integer); var t: integer; begin t := v + 5; a := t; end" called as P(X, X), as the compiler
// emits both; after the return the snapshot shows X.
std::vector<TQorScript_Instruction> VarProcedure(const std::vector<TQorScript_Instruction>& Prefix,
                                                 const std::vector<TQorScript_Instruction>& X) {
  const int32_t Main = static_cast<int32_t>(Prefix.size() + X.size());
  const int32_t P = Main + 11;
  return Join({Prefix, X,
               {Op(O::Pushs, T::Cardinal, Main + 5), Op(O::Incm, 0, 1), Op(O::Moves, 0, -2, 0),
                Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Call, 0, P), Op(O::Pops),
                Op(O::Pops), Op(O::Pops), SnapshotOp(), kHalt},
               // P: t := v + 5; a := t; the return
               {Op(O::Pushs, T::Integer, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0),
                Op(O::Pushs, T::Integer, 5), Op(O::Opr, kAdd), Op(O::Svar, 0, -1, 0),
                Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Copys, 0, 0, -3), Op(O::Pops),
                Op(O::Pops), Op(O::Disc, 0, -2)}});
}

// After Prefix pushed a and b: the call of "function F(x, y: integer): integer; begin result :=
// x - y end" (Result) or of "procedure P(x, y: integer); begin g := x end", g the first slot, as
// the compiler emits it, with copies of a and b (the copy of a from FirstCopy, counted from the
// top after its incm, by default a's slot; the copy of b changed by -1 when ChangesSecond); the
// pops after the return and a snapshot. A noop ends Prefix: pushes before the frame's would run
// as one step with its own.
std::vector<TQorScript_Instruction> ArgumentCall(const std::vector<TQorScript_Instruction>& Prefix,
                                                 bool Result, bool ChangesSecond,
                                                 int32_t FirstCopy = 0) {
  const int32_t Main = static_cast<int32_t>(Prefix.size());
  const int32_t Copy = Result ? -4 : -3;
  std::vector<TQorScript_Instruction> Frame;
  if (Result) Frame.push_back(Op(O::Pushs, T::Integer, 0));
  const int32_t Call = Main + static_cast<int32_t>(Frame.size()) + 5 + (ChangesSecond ? 2 : 0);
  Frame = Join({Frame,
                {Op(O::Pushs, T::Cardinal, Call + 1), Op(O::Incm, 0, 1),
                 Op(O::Copys, 1, FirstCopy != 0 ? FirstCopy : Copy, 0), Op(O::Incm, 0, 1),
                 Op(O::Copys, 1, Copy, 0)}});
  if (ChangesSecond) Frame = Join({Frame, {Op(O::Pushs, T::Integer, 1), Op(O::Opr, kSubtract)}});
  const std::vector<TQorScript_Instruction> Body =
      Result ? std::vector<TQorScript_Instruction>{Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0),
                                                   Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0),
                                                   Op(O::Opr, kSubtract), Op(O::Svar, 0, -4, 0),
                                                   Op(O::Disc, 0, -2)}
             : std::vector<TQorScript_Instruction>{Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0),
                                                   Op(O::Svar, 1, 0, 0), Op(O::Disc, 0, -2)};
  return Join({Prefix, Frame,
               {Op(O::Call, 0, Call + 7), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops),
                SnapshotOp(), kHalt},
               Body});
}
const std::vector<TQorScript_Instruction> kTwoIntegers = {
    Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Integer, 3), Op(O::Noop)};

// After Prefix: fib(N), N of kind Code, as the compiler emits "function fib(n: integer): integer; begin if n < 2
// then result := n else result := fib(n - 1) + fib(n - 2); end" and its call; the pops after the
// return leave the result, which a snapshot shows.
std::vector<TQorScript_Instruction> Fib(const std::vector<TQorScript_Instruction>& Prefix,
                                        int32_t N, uint8_t Code = T::Integer) {
  const int32_t Main = static_cast<int32_t>(Prefix.size());
  const int32_t F = Main + 9;
  return Join(
      {Prefix,
       {Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, Main + 4),
        Op(O::Pushs, Code, N), Op(O::Call, 0, F), Op(O::Pops), Op(O::Pops), Op(O::Pops),
        SnapshotOp(), kHalt},
       // F: if n < 2
       {Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Pushs, T::Integer, 2), Op(O::Comp, 2),
        Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Jumpc, 0, F + 11),
        // F + 7: result := n, to the return
        Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Svar, 0, -3, 0), Op(O::Goto, 0, F + 33),
        // F + 11: fib(n - 1)
        Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, F + 18), Op(O::Incm, 0, 1),
        Op(O::Copys, 1, -3, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, kSubtract),
        Op(O::Call, 0, F), Op(O::Pops), Op(O::Pops), Op(O::Pops),
        // F + 21: fib(n - 2)
        Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, F + 28), Op(O::Incm, 0, 1),
        Op(O::Copys, 1, -4, 0), Op(O::Pushs, T::Integer, 2), Op(O::Opr, kSubtract),
        Op(O::Call, 0, F), Op(O::Pops), Op(O::Pops), Op(O::Pops),
        // F + 31: result := the sum; F + 33: the return
        Op(O::Opr, kAdd), Op(O::Svar, 0, -3, 0), Op(O::Disc, 0, -1)}});
}

// The body of a function that, when its argument is below 2, stores it into slot (Mode, A) (as
// "result := n" stores it into (0, -3)), then returns; a snapshot when it is not.
std::vector<TQorScript_Instruction> StoresSmallArgument(int32_t Body, uint8_t Mode, int32_t A) {
  return Join({CopyTest(-1, 2, Body + 11),
               {Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Svar, Mode, A, 0),
                Op(O::Goto, 0, Body + 12), SnapshotOp(), Op(O::Disc, 0, -1)}});
}

// A host function of one argument: the result is half the argument, which becomes three times
// itself (a value parameter is the callee's copy, seen in its slot until it is popped).
void HalveAndTriple(TScriptHostCall& Call) {
  Call.Result().SetFloat(Call.Arg(0).Float() / 2);
  Call.Arg(0).SetInteger(Call.Arg(0).Integer() * 3);
}

// Host functions of one argument for the loop "V := F(i)" (HostLoop), each giving the argument
// as its result unless it says otherwise.
void ResultIsTheArgument(TScriptHostCall& Call) {
  Call.Result().SetInteger(Call.Arg(0).Integer());
}
void AddsOne(TScriptHostCall& Call) { Call.Result().SetInteger(Call.Arg(0).Integer() + 1); }
void FailsOnThree(TScriptHostCall& Call) {
  if (Call.Arg(0).Integer() == 3) Call.Fail("three");
  ResultIsTheArgument(Call);
}
void SuspendsOnTwo(TScriptHostCall& Call) {
  Call.RunTime().Suspended = Call.Arg(0).Integer() == 2;
  ResultIsTheArgument(Call);
}
// Records the stack, which turns the frame's inline slots into records.
void SnapshotsItsFrame(TScriptHostCall& Call) {
  SnapshotRoutine(Call);
  ResultIsTheArgument(Call);
}
// On 2: the loop's bound (slot 3) becomes 3.
void LowersTheBoundOnTwo(TScriptHostCall& Call) {
  if (Call.Arg(0).Integer() == 2) Call.RunTime().Stack().ValueAt(3).Set(int32_t{3});
  ResultIsTheArgument(Call);
}
// On 2: the counter (slot 1) becomes a byte.
void CounterBecomesAByteOnTwo(TScriptHostCall& Call) {
  if (Call.Arg(0).Integer() == 2) Call.RunTime().Stack().ValueAt(1).TypeCode = T::Byte;
  ResultIsTheArgument(Call);
}
// Pops its argument off the frame, so the return finds the result where its address was.
void PopsItsArgument(TScriptHostCall& Call) {
  ResultIsTheArgument(Call);
  TQorScript_Stack& Stack = Call.RunTime().Stack();
  Stack.Slot(Stack.Top).Reset();
  --Stack.Top;
}
// Grows the stack, which moves its slots.
void GrowsTheStack(TScriptHostCall& Call) {
  TQorScript_Stack& Stack = Call.RunTime().Stack();
  Stack.SetSlotCount(Stack.SlotCount() + 100);
  ResultIsTheArgument(Call);
}

// After slot 0 was pushed (a 7 of Code, or Bits): the call of Routine (HalveAndTriple) with a global's
// copy (slot Global), as the compiler emits it, a snapshot with the frame still there, then the
// pops after the return. The noop keeps the first push out of the frame's step, which a run of
// pushes would otherwise start.
std::vector<TQorScript_Instruction> HostFrame(int32_t Global, uint8_t Code = T::Integer,
                                              TScriptHostProc Routine = &HalveAndTriple,
                                              int32_t Bits = 7) {
  return {Op(O::Pushs, Code, Bits),
          Op(O::Noop),
          Op(O::Pushs, T::Single, 0),
          Op(O::Pushs, T::Cardinal, 6),
          Op(O::Gvar, 1, Global, 0),
          Op(O::Call, 0, 12),
          Op(O::Noop),
          SnapshotOp(),
          Op(O::Pops),
          Op(O::Pops),
          SnapshotOp(),
          kHalt,
          Op(O::Calex, 1, ScriptHostProcHandle(Routine), 1),
          Op(O::Disc, 0, -1)};
}

// Sums its arguments into its result (a function's) and triples its first argument, or fails
// on a sum of 13 and suspends on a sum of 14; the snapshot after the call shows the frame.
void SumsAndTriplesTheFirst(TScriptHostCall& Call) {
  int64_t Sum = 0;
  for (int32_t I = 0; I < Call.Count(); ++I) Sum += Call.Arg(I).Integer();
  if (Sum == 13) Call.Fail("thirteen");
  Call.RunTime().Suspended = Sum == 14;
  if (Call.HasResult()) Call.Result().SetInteger(Sum);
  Call.Arg(0).SetInteger(Call.Arg(0).Integer() * 3);
}
void SnapshotsAndSums(TScriptHostCall& Call) {
  SnapshotRoutine(Call);
  SumsAndTriplesTheFirst(Call);
}

// How many values Code leaves pushed: one for each push, none for an incm (a local's copy
// counts once) or a negation, one less for each binary operator or comparison.
int32_t ValuesLeft(const std::vector<TQorScript_Instruction>& Code) {
  int32_t Values = 0;
  for (const TQorScript_Instruction& I : Code) {
    if (I.Opcode == O::Opr || I.Opcode == O::Comp) {
      Values -= I.Opcode == O::Opr && I.Mode == ScriptOperator::Negate ? 0 : 1;
    } else if (I.Opcode != O::Incm) {
      ++Values;
    }
  }
  return Values;
}

// After two globals (slot 0: 7 of Code, slot 1: Second, an integer), the call of a host routine
// as the compiler emits it: the result constant (when Result is not 0, its code), the return
// address, the Arguments (constants, copies of variables, a local's two instructions, incm
// and copys, counting as one, and expressions), the call; then a snapshot with the
// frame still there (unless the call returns straight to its pops: ToPops), the pops after the
// return and a snapshot. The noop keeps the globals' pushes out of the frame's step.
std::vector<TQorScript_Instruction> HostCallOf(std::vector<TQorScript_Instruction> Arguments,
                                               uint8_t Result = T::Integer,
                                               TScriptHostProc Routine = &SumsAndTriplesTheFirst,
                                               uint8_t Code = T::Integer, int32_t Second = 5,
                                               bool ToPops = false) {
  std::vector<TQorScript_Instruction> Program{Op(O::Pushs, Code, 7),
                                              Op(O::Pushs, T::Integer, Second), Op(O::Noop)};
  if (Result != 0) Program.push_back(Op(O::Pushs, Result, 0));
  const int32_t Count = ValuesLeft(Arguments);
  const auto Call = static_cast<int32_t>(Program.size() + 1 + Arguments.size());
  Program.push_back(Op(O::Pushs, T::Cardinal, Call + 1));
  Program.insert(Program.end(), Arguments.begin(), Arguments.end());
  const int32_t Stub = Call + (ToPops ? 5 : 6) + Count;
  Program.insert(Program.end(), {Op(O::Call, 0, Stub), Op(O::Noop)});
  if (!ToPops) Program.push_back(SnapshotOp());
  Program.insert(Program.end(), static_cast<size_t>(Count + 1), Op(O::Pops));
  Program.insert(Program.end(),
                 {SnapshotOp(), kHalt,
                  Op(O::Calex, Result != 0 ? 1 : 0, ScriptHostProcHandle(Routine), Count),
                  Op(O::Disc, 0, -Count)});
  return Program;
}

// "for i := First to Last do V := F(G)" as the compiler emits it (the frame at 10, the stub of F
// at 29): V in slot 0, the counter i in slot 1 (addressed from the top when Local), slot 2 a 7
// of kind Other, the bound in slot 3; G is slot Argument (read from the top when
// ArgumentFromTop). The call returns to Pops pops after its address (the compiler's two leave the
// result) and a snapshot follows the loop.
struct THostLoop {
  TScriptHostProc Routine = &HalveAndTriple;
  int32_t First = 1;
  int32_t Last = 4;
  int32_t Argument = 1;
  uint8_t Other = T::Integer;
  uint8_t ResultCode = T::Single;
  bool Local = false;
  int32_t Pops = 2;
  bool ArgumentFromTop = false;
};

std::vector<TQorScript_Instruction> HostLoop(const THostLoop& Loop) {
  // The counter as the head's and the count step's pushes and store address it.
  const auto Counter = [&Loop](int32_t FromTop) {
    using TAddress = std::pair<uint8_t, int32_t>;
    return Loop.Local ? TAddress{0, 1 - FromTop} : TAddress{1, 1};
  };
  const auto PushCounter = [&Counter](int32_t Top) {
    return Op(O::Gvar, Counter(Top).first, Counter(Top).second, 0);
  };
  const int32_t Stub = 26 + Loop.Pops + 1;
  return Join(
      {{Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, Loop.Other, 7),
        Op(O::Pushs, T::Integer, Loop.First), Op(O::Svar, 1, 1, 0),
        Op(O::Pushs, T::Integer, Loop.Last),
        // 6: the head
        PushCounter(3), Op(O::Gvar, 0, -1, 0), Op(O::Comp, R::LessOrEqual),
        Op(O::Jumpc, 0, 18 + Loop.Pops + 6),
        // 10: the frame and the call; the return resumes after the first pop
        Op(O::Pushs, Loop.ResultCode, 0), Op(O::Pushs, T::Cardinal, 14),
        Loop.ArgumentFromTop ? Op(O::Gvar, 0, Loop.Argument - 5, 0)
                             : Op(O::Gvar, 1, Loop.Argument, 0),
        Op(O::Call, 0, Stub)},
       std::vector<TQorScript_Instruction>(static_cast<size_t>(Loop.Pops) + 1, Op(O::Pops)),
       {Op(O::Svar, 1, 0, 0),
        // the step, ending the loop on a wrap
        PushCounter(3), PushCounter(4), Op(O::Pushs, T::Integer, 1), Op(O::Opr, kAdd),
        Op(O::Svar, Counter(5).first, Counter(5).second, 0), PushCounter(4),
        Op(O::Comp, R::Greater),
        Op(O::Jumpc, 0, 6),
        // after the loop
        Op(O::Pops), SnapshotOp(), kHalt,
        Op(O::Calex, 1, ScriptHostProcHandle(Loop.Routine), 1), Op(O::Disc, 0, -1)}});
}

// A counting loop whose head (at 7) compares its bound (slot 2) with the counter.
std::vector<TQorScript_Instruction> BoundOnTheLeft(std::vector<TQorScript_Instruction> Loop) {
  Loop[7] = Op(O::Gvar, 0, 0, 0);
  Loop[8] = Op(O::Gvar, 1, 1, 0);
  Loop[9] = Op(O::Comp, R::GreaterOrEqual);
  return Loop;
}

std::vector<TEdgeCase> EdgeCases() {
  const TQorScript_Instruction S = SnapshotOp();
  // Compare-and-jump sequences on a stack that reaches the point where it has to grow.
  std::vector<TQorScript_Instruction> NearGrowth = {Op(O::Incm, 0, 1023)};
  const int32_t End = 1 + 6 * 5;
  for (int32_t I = 0; I < 6; ++I) {
    for (const TQorScript_Instruction& Each :
         {Op(O::Pushs, T::Integer, I), Op(O::Gvar, 0, 0, 0), Op(O::Gvar, 0, -1, 0), Op(O::Comp, 1),
          Op(O::Jumpc, 0, End)}) {
      NearGrowth.push_back(Each);
    }
  }
  NearGrowth.push_back(kHalt);
  return {
      {"JumpIntoAFusedSequence",
       {Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 7), Op(O::Goto, 0, 4),
        Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Opr, 2), Op(O::Svar, 1, 0, 0), S, kHalt}},
      {"EmptyFirstSlotOfACompare",
       {Op(O::Incm, 0, 1), Op(O::Gvar, 0, 0, 0), Op(O::Gvar, 1, 0, 0), Op(O::Comp, 2),
        Op(O::Jumpc, 0, 5), S, kHalt}},
      {"EmptySecondSlotOfACompare",
       {Op(O::Pushs, T::Integer, 1), Op(O::Incm, 0, 1), Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0),
        Op(O::Comp, 2), Op(O::Jumpc, 0, 6), S, kHalt}},
      {"StoreIntoAnEmptySlot",
       {Op(O::Pushs, T::Integer, 1), Op(O::Incm, 0, 1), Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 0, 0),
        Op(O::Opr, 2), Op(O::Svar, 1, 1, 0), S, kHalt}},
      {"StoreThroughAnAlias",
       {Op(O::Pushs, T::Integer, 3), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0), Op(O::Gvar, 1, 1, 0),
        Op(O::Gvar, 1, 0, 0), Op(O::Opr, 3), Op(O::Svar, 1, 1, 0), S, Op(O::Pushs, T::Integer, 4),
        Op(O::Opr, 2), S, kHalt}},
      {"ConstantOnByteAndString",
       {Op(O::Pushs, T::Byte, 250), Op(O::Pushs, T::Integer, 10), Op(O::Opr, 2),
        Op(O::Pushs, T::String, 0), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 1), S, kHalt}},
      {"ConstantTestOnAString",
       {Op(O::Pushs, T::String, 0), Op(O::Pushs, T::Integer, 2), Op(O::Comp, 2),
        Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Jumpc, 0, 7), S, S, kHalt}},
      {"ConstantTestTakesTheBranch",
       {Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 2), Op(O::Comp, 3),
        Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Jumpc, 0, 7), S, S, kHalt}},
      {"PopsRunPastTheBottom",
       {Op(O::Pushs, T::Integer, 1), Op(O::Pops), Op(O::Pops), Op(O::Pops)}},
      {"PushesAcrossAGrowth", NearGrowth},
      {"GrownSlotBeyondTheVerifiedOnes",
       {Op(O::Pushs, T::Integer, 0), Op(O::Incm, 0, 1999), Op(O::Pushs, T::Integer, 7),
        Op(O::Gvar, 1, 2000, 0), Op(O::Svar, 1, 0, 0), Op(O::Decm, 0, 2000), S, kHalt}},
      {"ReturnAddressOfTheWrongKind", {Op(O::Pushs, T::Integer, 3), Op(O::Disc, 0, 0)}},
      {"ReturnToTheLargestIndex", {Op(O::Pushs, T::Cardinal, kInt32Max), Op(O::Disc, 0, 0)}},
      // A routine's local stored, popped, and the return after it (with a disc, a jump to one,
      // an address of the wrong kind); pops that reach a return on their own, and pops of the
      // address itself.
      {"ReturnAfterTheLocalsPops",
       {Op(O::Pushs, T::Cardinal, 6), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 5),
        Op(O::Svar, 0, -1, 0), Op(O::Pops), Op(O::Disc, 0, 0), kHalt, S, kHalt}},
      {"JumpToAReturnAfterTheLocalsPops",
       {Op(O::Pushs, T::Cardinal, 8), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 5),
        Op(O::Svar, 0, -1, 0), Op(O::Pops), Op(O::Goto, 0, 7), kHalt, Op(O::Disc, 0, 0), kHalt, S,
        kHalt}},
      {"ReturnAddressOfTheWrongKindAfterTheLocalsPops",
       {Op(O::Pushs, T::Integer, 6), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 5),
        Op(O::Svar, 0, -1, 0), Op(O::Pops), Op(O::Disc, 0, 0), kHalt, S, kHalt}},
      {"ReturnAfterPops",
       {Op(O::Pushs, T::Cardinal, 4), Op(O::Pushs, T::Integer, 1), Op(O::Pops), Op(O::Disc, 0, 0),
        kHalt, S, kHalt}},
      {"ReturnAfterPopsOfItsAddress",
       {Op(O::Pushs, T::Cardinal, 3), Op(O::Pops), Op(O::Disc, 0, 0), kHalt, S, kHalt}},
      {"CopiesUsedAtOnceNearAGrowth", CopiesNearGrowth()},
      {"CopyTestedOnEveryKind",
       Join({{Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Byte, 7), Op(O::Pushs, T::String, 0),
              Op(O::Pushs, T::Single, 0), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0),
              Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0)},
             CopyTest(-5, 2, 17), Mark(10, 4), CopyTest(-7, 3, 26), Mark(11, 5),
             CopyTest(-8, 2, 35), Mark(12, 6), CopyTest(-6, 2, 44), Mark(13, 7), {S, kHalt}})},
      {"CopyComparedWithoutTheTest",
       {Op(O::Pushs, T::Integer, 4), Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0),
        Op(O::Pushs, T::Integer, 4), Op(O::Comp, 1), Op(O::Jumpc, 0, 7), S, S, kHalt}},
      {"CopyOfAnEmptySlot",
       {Op(O::Incm, 0, 1), Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Svar, 0, -1, 0), S,
        kHalt}},
      {"CopyStoredIntoItself",
       {Op(O::Pushs, T::Integer, 9), Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0),
        Op(O::Svar, 0, 0, 0), S, kHalt}},
      {"CopyStoredOnEveryKind",
       Join({{Op(O::Pushs, T::String, 0), Op(O::Pushs, T::Single, 1065353216),
              Op(O::Pushs, T::Byte, 3), Op(O::Pushs, T::Cardinal, 5)},
             CopyStore(-3, 2), CopyStore(-1, 1), CopyStore(-4, 3), CopyStore(-2, 0),
             {S, Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Svar, 1, 99999, 0), kHalt}})},
      {"CopyChangedOnEveryKind",
       Join({{Op(O::Pushs, T::Integer, kInt32Max)}, CopyChange(-1, 2), {Op(O::Pushs, T::Byte, 255)},
             CopyChange(-1, 3), {Op(O::Pushs, T::String, 0)}, CopyChange(-1, 2), {S, kHalt}})},
      {"FunctionCalledWithAnArgument", CallFrame({Op(O::Pushs, T::Integer, 5)})},
      {"FunctionCalledWithAByteArgument", CallFrame({Op(O::Pushs, T::Byte, 0)})},
      {"FunctionFrameFitsButNotItsArgument",
       CallFrame({Op(O::Incm, 0, 1022), Op(O::Pushs, T::Integer, 5)})},
      {"FunctionFrameAtAGrowth", CallFrame({Op(O::Incm, 0, 1023), Op(O::Pushs, T::Integer, 5)})},
      // The argument, held in its slot, is aliased and stored through the alias, then returned.
      {"FunctionArgumentAliased",
       CallFrame({Op(O::Pushs, T::Integer, 5)},
                 Join({{Op(O::Incm, 0, 1), Op(O::Moves, 0, -1, 0), Op(O::Pushs, T::Integer, 40),
                        Op(O::Svar, 0, -1, 0), Op(O::Pops)},
                       kReturnsArgument}))},
      // The call's argument is N - 1, its body at 14.
      {"FunctionStoresItsArgumentIntoTheResult",
       CallFrame({Op(O::Pushs, T::Integer, 1)}, StoresSmallArgument(14, 0, -3))},
      {"FunctionDoesNotStoreItsArgument",
       CallFrame({Op(O::Pushs, T::Integer, 3)}, StoresSmallArgument(14, 0, -3))},
      {"FunctionStoresItsArgumentIntoTheReturnAddress",
       CallFrame({Op(O::Pushs, T::Integer, 1)}, StoresSmallArgument(14, 0, -2))},
      {"FunctionStoresItsArgumentIntoTheCallersSlot",
       CallFrame({Op(O::Pushs, T::Integer, 1)}, StoresSmallArgument(14, 0, -4))},
      {"FunctionStoresItsArgumentIntoAGlobal",
       CallFrame({Op(O::Pushs, T::Integer, 1)}, StoresSmallArgument(14, 1, 0))},
      // Its result stored, the function returns to one pop or three, not the frame's two.
      {"FunctionStoresItsArgumentAndReturnsToOnePop",
       CallFrame({Op(O::Pushs, T::Integer, 1)}, StoresSmallArgument(13, 0, -3), 2)},
      {"FunctionStoresItsArgumentAndReturnsToThreePops",
       CallFrame({Op(O::Pushs, T::Integer, 1)}, StoresSmallArgument(15, 0, -3), 4)},
      {"RecursiveFunction", Fib({}, 7)},
      {"RecursiveFunctionAtItsLeaf", Fib({}, 1)},
      {"RecursiveFunctionOfANegativeArgument", Fib({}, -3)},
      // Frames pushed where the stack grows, one slot nearer to the growth each time.
      {"RecursiveFunctionAtAGrowth1014", Fib({Op(O::Incm, 0, 1014)}, 5)},
      {"RecursiveFunctionAtAGrowth1015", Fib({Op(O::Incm, 0, 1015)}, 5)},
      {"RecursiveFunctionAtAGrowth1016", Fib({Op(O::Incm, 0, 1016)}, 5)},
      {"RecursiveFunctionAtAGrowth1017", Fib({Op(O::Incm, 0, 1017)}, 5)},
      {"RecursiveFunctionAtAGrowth1018", Fib({Op(O::Incm, 0, 1018)}, 5)},
      // n is a byte: the frames take the general path.
      {"RecursiveFunctionOfAByte", Fib({}, 5, T::Byte)},
      // Slots above the top hold values (gvar with B > 0) where the frames go.
      {"RecursiveFunctionOverLeftovers",
       Fib({Op(O::Pushs, T::Integer, 9), Op(O::Gvar, 1, 0, 4), Op(O::Pops), Op(O::Gvar, 1, 0, 5),
            Op(O::Pops), Op(O::Gvar, 1, 0, 6), Op(O::Pops), Op(O::Gvar, 1, 0, 7), Op(O::Pops),
            Op(O::Gvar, 1, 0, 8), Op(O::Pops)},
           4)},
      {"FunctionOfTwoCopies", ArgumentCall(kTwoIntegers, true, false)},
      {"FunctionOfACopyAndACopyChanged", ArgumentCall(kTwoIntegers, true, true)},
      {"ProcedureOfTwoCopies", ArgumentCall(kTwoIntegers, false, false)},
      {"ProcedureOfACopyAndACopyChanged", ArgumentCall(kTwoIntegers, false, true)},
      // Slots above the top hold values (gvar with B > 0) where the frame and the constant go.
      {"FunctionOfCopiesOverLeftovers",
       ArgumentCall({Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Integer, 3),
                     Op(O::Gvar, 1, 0, 1), Op(O::Pops), Op(O::Gvar, 1, 0, 2), Op(O::Pops),
                     Op(O::Gvar, 1, 0, 3), Op(O::Pops), Op(O::Gvar, 1, 0, 4), Op(O::Pops),
                     Op(O::Noop)},
                    true, true)},
      // A copy of a string, a byte changed, a copy of a slot the frame pushed (its result) and of
      // an empty slot take the general path.
      {"FunctionOfAStringCopy",
       ArgumentCall({Op(O::Pushs, T::String, 0), Op(O::Pushs, T::Integer, 3), Op(O::Noop)}, true,
                    false)},
      {"FunctionOfAByteChanged",
       ArgumentCall({Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Byte, 3), Op(O::Noop)}, true,
                    true)},
      {"FunctionOfACopyOfItsResult", ArgumentCall(kTwoIntegers, true, true, -2)},
      {"FunctionOfAnEmptySlot",
       ArgumentCall({Op(O::Incm, 0, 1), Op(O::Pushs, T::Integer, 3), Op(O::Noop)}, true, false)},
      // Frames pushed where the stack grows, one slot nearer to the growth each time.
      {"FunctionOfCopiesAtAGrowth1012",
       ArgumentCall(Join({{Op(O::Incm, 0, 1012)}, kTwoIntegers}), true, true)},
      {"FunctionOfCopiesAtAGrowth1013",
       ArgumentCall(Join({{Op(O::Incm, 0, 1013)}, kTwoIntegers}), true, true)},
      {"FunctionOfCopiesAtAGrowth1014",
       ArgumentCall(Join({{Op(O::Incm, 0, 1014)}, kTwoIntegers}), true, true)},
      {"FunctionOfCopiesAtAGrowth1015",
       ArgumentCall(Join({{Op(O::Incm, 0, 1015)}, kTwoIntegers}), true, true)},
      {"FunctionOfCopiesAtAGrowth1016",
       ArgumentCall(Join({{Op(O::Incm, 0, 1016)}, kTwoIntegers}), true, true)},
      {"VarProcedure", VarProcedure({}, {Op(O::Pushs, T::Integer, 7)})},
      {"VarProcedureOfAByte", VarProcedure({}, {Op(O::Pushs, T::Byte, 7)})},
      // The variable passed is empty: the callee's read of it fails.
      {"VarProcedureOfAnEmptySlot", VarProcedure({}, {Op(O::Incm, 0, 1)})},
      // Frames pushed where the stack grows, their pieces one slot nearer to the growth each time.
      {"VarProcedureAtAGrowth1014", VarProcedure({Op(O::Incm, 0, 1014)}, {Op(O::Pushs, T::Integer, 7)})},
      {"VarProcedureAtAGrowth1015", VarProcedure({Op(O::Incm, 0, 1015)}, {Op(O::Pushs, T::Integer, 7)})},
      {"VarProcedureAtAGrowth1016", VarProcedure({Op(O::Incm, 0, 1016)}, {Op(O::Pushs, T::Integer, 7)})},
      {"VarProcedureAtAGrowth1017", VarProcedure({Op(O::Incm, 0, 1017)}, {Op(O::Pushs, T::Integer, 7)})},
      {"VarProcedureAtAGrowth1018", VarProcedure({Op(O::Incm, 0, 1018)}, {Op(O::Pushs, T::Integer, 7)})},
      // The loop's head compares the bound with the counter, not the counter with the bound.
      {"GlobalLoopWithTheBoundOnTheLeft",
       BoundOnTheLeft(CountingLoop(T::Integer, T::Integer, 1, 9))},
      {"HostFunctionOfAGlobal", HostFrame(0)},
      {"HostFunctionOfTwoGlobals", HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)})},
      {"HostFunctionOfThreeGlobals",
       HostCallOf({Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)})},
      {"HostFunctionOfAConstantAndAGlobal",
       HostCallOf({Op(O::Pushs, T::Integer, 4), Op(O::Gvar, 1, 1, 0)})},
      {"HostFunctionOfAGlobalAndAConstant",
       HostCallOf({Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 4)})},
      {"HostFunctionOfALocalAndAConstant",
       HostCallOf({Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Pushs, T::Integer, 4)})},
      {"HostProcedureOfTwoGlobals", HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, 0)},
      {"HostProcedureOfAGlobal", HostCallOf({Op(O::Gvar, 1, 1, 0)}, 0)},
      // The globals' values in records of an inline kind (an object's handle), and of others.
      {"HostFunctionOfAHandle",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::Integer,
                  &SumsAndTriplesTheFirst, T::Pointer)},
      {"HostFunctionOfAByte",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::Integer,
                  &SumsAndTriplesTheFirst, T::Byte)},
      {"HostFunctionOfAString",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::Integer,
                  &SumsAndTriplesTheFirst, T::String)},
      // A single result takes the sum; a string result refuses it.
      {"HostFunctionWithASingleResult",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::Single)},
      {"HostFunctionWithAStringResult",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::String)},
      // The second global is a slot the frame pushes (the result's).
      {"HostFunctionOfASlotItsFrameOfTwoPushes",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 2, 0)})},
      {"HostFunctionThatFails", HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)},
                                           T::Integer, &SumsAndTriplesTheFirst, T::Integer, 6)},
      {"HostFunctionOfTwoGlobalsThatReadsTheStack",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::Integer, &SnapshotsAndSums)},
      // The return and the pops after it run with the call where the routine left its frame.
      {"HostFunctionOfTwoGlobalsReturningToItsPops",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::Integer,
                  &SumsAndTriplesTheFirst, T::Integer, 5, true)},
      {"HostProcedureOfTwoGlobalsReturningToItsPops",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, 0, &SumsAndTriplesTheFirst,
                  T::Integer, 5, true)},
      {"HostFunctionReturningToItsPopsThatFails",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::Integer,
                  &SumsAndTriplesTheFirst, T::Integer, 6, true)},
      {"HostFunctionReturningToItsPopsThatReadsTheStack",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::Integer, &SnapshotsAndSums,
                  T::Integer, 5, true)},
      {"HostFunctionReturningToItsPopsThatPopsItsArgument",
       HostCallOf({Op(O::Gvar, 1, 1, 0)}, T::Integer, &PopsItsArgument, T::Integer, 5, true)},
      {"HostFunctionReturningToItsPopsThatGrowsTheStack",
       HostCallOf({Op(O::Gvar, 1, 1, 0)}, T::Integer, &GrowsTheStack, T::Integer, 5, true)},
      {"HostFunctionOfASlotItsFramePushes", HostFrame(2)},
      // The last argument an expression: on globals, a local, after a constant; of a procedure;
      // an operator that fails (a division by zero), a value of no inline kind (a byte's sum),
      // a routine that fails on it, and the return straight to the pops.
      {"HostFunctionOfAGlobalAndAnExpression",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 3),
                   Op(O::Opr, ScriptOperator::Mod)})},
      {"HostFunctionOfAnExpressionOfALocal",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -4, 0),
                   Op(O::Pushs, T::Integer, 2), Op(O::Opr, ScriptOperator::Multiply)})},
      {"HostFunctionOfAGlobalAConstantAndAnExpression",
       HostCallOf({Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 4), Op(O::Gvar, 1, 0, 0),
                   Op(O::Gvar, 1, 1, 0), Op(O::Opr, ScriptOperator::Subtract)})},
      {"HostProcedureOfAGlobalAndAnExpression",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 1),
                   Op(O::Opr, ScriptOperator::Add)},
                  0)},
      {"HostFunctionOfAnExpressionThatDividesByZero",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 0),
                   Op(O::Opr, ScriptOperator::Divide)})},
      {"HostFunctionOfAnExpressionOfAByte",
       HostCallOf({Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 1),
                   Op(O::Opr, ScriptOperator::Add)},
                  T::Integer, &SumsAndTriplesTheFirst, T::Byte)},
      {"HostFunctionOfAnExpressionThatFails",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 1),
                   Op(O::Opr, ScriptOperator::Add)})},
      {"HostFunctionOfAnExpressionReturningToItsPopsThatReadsTheStack",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 3),
                   Op(O::Opr, ScriptOperator::Mod)},
                  T::Integer, &SnapshotsAndSums, T::Integer, 5, true)},
      {"HostProcedureOfAnExpressionReturningToItsPops",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 3),
                   Op(O::Opr, ScriptOperator::Mod)},
                  0, &SumsAndTriplesTheFirst, T::Integer, 5, true)},
      // Copies of locals and parameters, read from the top: slot 1 (incm; copys) and slot 0
      // (gvar mode 0), and in a procedure's frame.
      {"HostFunctionOfALocalAndAParameter",
       HostCallOf({Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Gvar, 0, -4, 0)})},
      {"HostProcedureOfALocalAndAGlobal",
       HostCallOf({Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0), Op(O::Gvar, 1, 0, 0)}, 0)},
      {"HostFunctionOfALocalThatFails",
       HostCallOf({Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Gvar, 0, -4, 0)},
                  T::Integer, &SumsAndTriplesTheFirst, T::Integer, 6)},
      {"HostFunctionOfAStringLocal",
       HostCallOf({Op(O::Gvar, 0, -3, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -5, 0)},
                  T::Integer, &SumsAndTriplesTheFirst, T::String)},
      {"HostFunctionOfALocalReturningToItsPopsThatReadsTheStack",
       HostCallOf({Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Gvar, 0, -4, 0)},
                  T::Integer, &SnapshotsAndSums, T::Integer, 5, true)},
      // Locals that are slots of the frame itself (the result, the return address, the slot
      // just pushed) or above the top, which the general path reads as it finds them.
      {"HostFunctionOfALocalItsFramePushes",
       HostCallOf({Op(O::Gvar, 1, 1, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0)})},
      {"HostFunctionOfAParameterItsFramePushes",
       HostCallOf({Op(O::Gvar, 0, 0, 0), Op(O::Gvar, 0, -1, 0)})},
      {"HostFunctionOfALocalBelowTheStack",
       HostCallOf({Op(O::Incm, 0, 1), Op(O::Copys, 1, -9, 0)})},
      {"HostFunctionOfAParameterBelowTheStack", HostCallOf({Op(O::Gvar, 0, -9, 0)})},
      // The routine's snapshot turns the frame's slots into records before it writes its result.
      {"HostFunctionThatReadsTheStack", HostFrame(0, T::Integer, &SnapshotsItsFrame)},
      {"SumStoredAndPopped",
       {Op(O::Pushs, T::Integer, 100), Op(O::Pushs, T::Integer, 2), Op(O::Pushs, T::Integer, 3),
        Op(O::Noop), Op(O::Opr, 2), Op(O::Svar, 0, -1, 0), S, Op(O::Pushs, T::Integer, 7),
        Op(O::Pushs, T::Integer, kInt32Max), Op(O::Noop), Op(O::Opr, 3), Op(O::Svar, 1, 0, 0), S,
        Op(O::Gvar, 0, 1, 0), kHalt}},
      {"SumStoredThroughAnAlias",
       {Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 50), Op(O::Incm, 0, 1),
        Op(O::Moves, 1, 0, 0), Op(O::Pushs, T::Integer, 4), Op(O::Noop), Op(O::Opr, 2),
        Op(O::Svar, 1, 1, 0), S, kHalt}},
      {"SumStoredIntoItselfOrItsRightSide",
       {Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 2), Op(O::Noop), Op(O::Opr, 2),
        Op(O::Svar, 0, 0, 0), S, Op(O::Pushs, T::Integer, 3), Op(O::Noop), Op(O::Opr, 2),
        Op(O::Svar, 0, 1, 0), kHalt}},
      {"SumOfOtherKindsStored",
       {Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Byte, 200), Op(O::Pushs, T::Integer, 100),
        Op(O::Noop), Op(O::Opr, 2), Op(O::Svar, 1, 0, 0), Op(O::Pushs, T::Single, 1065353216),
        Op(O::Pushs, T::Integer, 1), Op(O::Noop), Op(O::Opr, 3), Op(O::Svar, 1, 0, 0), S,
        Op(O::Noop), Op(O::Opr, 2), Op(O::Svar, 1, 0, 0), kHalt}},
  };
}

std::vector<TQorScript_Instruction> EdgeCaseNamed(std::string_view Name) {
  for (const TEdgeCase& Case : EdgeCases()) {
    if (Case.Name == Name) return Case.Program;
  }
  ADD_FAILURE() << "no edge case " << Name;
  return {};
}

class FusedEdgeTest : public ::testing::TestWithParam<TEdgeCase> {};

TEST_P(FusedEdgeTest, AgreesWithTheGeneralPath) { RunBothWays(GetParam().Program); }

INSTANTIATE_TEST_SUITE_P(Cases, FusedEdgeTest, ::testing::ValuesIn(EdgeCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

// The steps that compare integers, each with its Relation (also numbers that are none) ending
// in a jumpc to End or a store: global 0 holds the value compared, global 1 holds 5.
std::vector<std::vector<TQorScript_Instruction>> ComparingSequences(uint8_t Relation, int32_t End) {
  const TQorScript_Instruction X = Op(O::Gvar, 1, 0, 0);
  const TQorScript_Instruction Y = Op(O::Gvar, 1, 1, 0);
  const TQorScript_Instruction Five = Op(O::Pushs, T::Integer, 5);
  const TQorScript_Instruction Jump = Op(O::Jumpc, 0, End);
  return {
      {X, Five, Op(O::Comp, Relation), Jump},
      {X, Five, Op(O::Comp, Relation), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Jump},
      {X, Y, Op(O::Comp, Relation), Jump},
      {Five, X, Op(O::Comp, Relation), Jump},
      {X, Y, Op(O::Opr, 2), Op(O::Pushs, T::Integer, 10), Op(O::Comp, Relation), Jump},
      {X, Five, Op(O::Comp, Relation), Op(O::Svar, 1, 2, 0)},
      {X, Y, Op(O::Comp, Relation), Op(O::Svar, 1, 2, 0)},
      // A for loop's count step: global 3 := global 0 + 1, then global 0 against global 1.
      {X, X, Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 3, 0), Y,
       Op(O::Comp, Relation), Jump},
  };
}

TEST(RunStepsTest, EveryRelationOfTheComparingStepsAgreesWithTheGeneralPath) {
  for (uint8_t Relation = 0; Relation <= 7; ++Relation) {
    for (const int32_t Value : {4, 5, 6, kInt32Max}) {
      const std::vector<TQorScript_Instruction> Prefix = {
          Op(O::Pushs, T::Integer, Value), Op(O::Pushs, T::Integer, 5),
          Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0)};
      // The sequence, a mark where its jumpc does not jump, and a snapshot at End.
      const size_t Shapes = ComparingSequences(Relation, 0).size();
      for (size_t Shape = 0; Shape < Shapes; ++Shape) {
        const int32_t Length = static_cast<int32_t>(ComparingSequences(Relation, 0)[Shape].size());
        const int32_t End = static_cast<int32_t>(Prefix.size()) + Length + 2;
        const std::vector<TQorScript_Instruction> Program = Join(
            {Prefix, ComparingSequences(Relation, End)[Shape], Mark(1, 2), {SnapshotOp(), kHalt}});
        SCOPED_TRACE(testing::Message() << "relation " << int{Relation} << ", value " << Value
                                        << ", sequence " << Shape);
        const TRunResult Result = RunBothWays(Program);
        if (Relation >= R::Equal && Relation <= R::NotEqual) {
          EXPECT_TRUE(Result.Errors.empty());
        }
      }
    }
  }
}

TEST(RunStepsTest, StepLimitPausesInComparingStepsWhereTheGeneralPathPauses) {
  for (const std::vector<TQorScript_Instruction>& Sequence :
       ComparingSequences(R::GreaterOrEqual, 8 + 2)) {
    const std::vector<TQorScript_Instruction> Program =
        Join({{Op(O::Pushs, T::Integer, 6), Op(O::Pushs, T::Integer, 5),
               Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0)},
              Sequence,
              {SnapshotOp(), kHalt}});
    ExpectPausesOfTheGeneralPath(Program, static_cast<int64_t>(Program.size()) + 2);
  }
}

TEST(RunStepsTest, StepLimitPausesInAFunctionCallWhereTheGeneralPathPauses) {
  ExpectPausesOfTheGeneralPath(CallFrame({Op(O::Pushs, T::Integer, 5)}), 20);
}

TEST(RunStepsTest, FunctionCallLeavesTheArgumentMinusOne) {
  const std::vector<TQorScript_Instruction> Program = CallFrame({Op(O::Pushs, T::Integer, 5)});
  EXPECT_EQ(BuildRunSteps(Program, 0)[2].Kind, RunStep::CallFrame);
  const TRunResult Result = RunBothWays(Program);
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots, std::vector<std::string>{"[0:6] 5 - [1:6] 4 - "});
}

TEST(RunStepsTest, StepLimitPausesInAFrameOfCopiesWhereTheGeneralPathPauses) {
  ExpectPausesOfTheGeneralPath(ArgumentCall(kTwoIntegers, true, true), 20);
}

TEST(RunStepsTest, FrameOfCopiesIsOneStepAndPassesItsArguments) {
  const struct {
    bool Result;
    bool ChangesSecond;
    const char* Snapshot;
  } Cases[] = {{true, false, "[0:6] 7 - [1:6] 3 - [2:6] 4 - "},
               {true, true, "[0:6] 7 - [1:6] 3 - [2:6] 5 - "},
               {false, false, "[0:6] 7 - [1:6] 3 - "}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Result);
    SCOPED_TRACE(Case.ChangesSecond);
    const std::vector<TQorScript_Instruction> Program =
        ArgumentCall(kTwoIntegers, Case.Result, Case.ChangesSecond);
    EXPECT_EQ(BuildRunSteps(Program, 0)[3].Kind, RunStep::ArgumentFrame);
    const TRunResult Result = RunBothWays(Program);
    EXPECT_TRUE(Result.Errors.empty());
    EXPECT_EQ(Result.Snapshots, std::vector<std::string>{Case.Snapshot});
  }
}

// How the values a frame copies are held: all inline integers, every other one an integer's
// record (an alias taken of it made one) from the first or from the second on (after an inline
// one the frame has pushed already), or every other one an inline cardinal.
enum class TCopiedValues { Inline, Records, LaterRecords, Cardinals };

// Frames of one to eight copies of values below them, with and without a result, the last copy
// changed or not, over slots a negative incm left held or empty, of values held in each way: the
// callee sees the frame the general path pushes, and the pops after the return leave what they
// leave.
TEST(RunStepsTest, FramesOfEveryNumberOfCopiesPassTheirArguments) {
  for (int32_t Arguments = 1; Arguments <= ArgumentPiece::Most; ++Arguments) {
    for (const bool Result : {false, true}) {
      for (const bool ChangesLast : {false, true}) {
        for (const bool Leftover : {false, true}) {
          for (const TCopiedValues Values :
               {TCopiedValues::Inline, TCopiedValues::Records, TCopiedValues::LaterRecords,
                TCopiedValues::Cardinals}) {
            SCOPED_TRACE(testing::Message()
                         << Arguments << " arguments, result " << Result << ", last changed "
                         << ChangesLast << ", leftover " << Leftover << ", values "
                         << static_cast<int>(Values));
            std::vector<TQorScript_Instruction> Program;
            const int32_t Count = Arguments + (Leftover ? 3 : 0);
            for (int32_t Value = 0; Value < Count; ++Value) {
              const bool Cardinal = Values == TCopiedValues::Cardinals && Value % 2 == 1;
              Program.push_back(Op(O::Pushs, Cardinal ? T::Cardinal : T::Integer, 10 + Value));
            }
            const bool Records =
                Values == TCopiedValues::Records || Values == TCopiedValues::LaterRecords;
            for (int32_t Value = Values == TCopiedValues::LaterRecords ? 1 : 0;
                 Records && Value < Count; Value += 2) {
              Program = Join({Program, {Op(O::Incm, 0, 1), Op(O::Moves, 1, Value), Op(O::Pops)}});
            }
            if (Leftover) Program.push_back(Op(O::Incm, 0, -3));
            const int32_t Frame = static_cast<int32_t>(Program.size());
            const int32_t Call = Frame + (Result ? 2 : 1) + 2 * Arguments + (ChangesLast ? 2 : 0);
            if (Result) Program.push_back(Op(O::Pushs, T::Integer, 0));
            Program.push_back(Op(O::Pushs, T::Cardinal, Call + 1));
            // Each copies the value of its own number, below the result and the address.
            const int32_t Copy = -(Arguments + (Result ? 1 : 0) + 1);
            for (int32_t Argument = 0; Argument < Arguments; ++Argument) {
              Program.push_back(Op(O::Incm, 0, 1));
              Program.push_back(Op(O::Copys, 1, Copy, 0));
            }
            if (ChangesLast) {
              Program.push_back(Op(O::Pushs, T::Integer, 1));
              Program.push_back(Op(O::Opr, kSubtract));
            }
            // The return goes on after the first pops, as the compiler's calls do.
            const int32_t Callee = Call + Arguments + 5;
            Program.push_back(Op(O::Call, 0, Callee));
            for (int32_t Pop = 0; Pop < Arguments + 2; ++Pop) Program.push_back(Op(O::Pops));
            // The callee: a noop first, so that it is no host routine's stub.
            Program = Join({Program, {SnapshotOp(), kHalt, Op(O::Noop), SnapshotOp(),
                                      Op(O::Disc, 0, -Arguments)}});
            const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 0);
            // A function's one changed copy is a CallFrame's.
            const bool CallFrame = Arguments == 1 && Result && ChangesLast;
            EXPECT_EQ(Steps[static_cast<size_t>(Frame)].Kind,
                      CallFrame ? RunStep::CallFrame : RunStep::ArgumentFrame);
            if (!CallFrame) {
              EXPECT_EQ(Steps[static_cast<size_t>(Frame)].Depth, Arguments);
            }
            const TRunResult Run = RunBothWays(Program);
            EXPECT_TRUE(Run.Errors.empty());
            EXPECT_EQ(Run.Snapshots.size(), 2u);
          }
        }
      }
    }
  }
}

// A frame of copies of a record (an alias taken of an integer made one) and of an inline
// cardinal, the last copy changed, whose callee makes its second argument a record: the frame
// reads the record as the general path copies it, the pops after the return drop the record
// below inline scalars, and a step limit pauses where the general path pauses.
TEST(RunStepsTest, FrameOfCopiesOfRecordsAndPopsOfMixedSlotsActAsTheGeneralPath) {
  const std::vector<TQorScript_Instruction> Program = {
      // 0: a, made a record, and b
      Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Cardinal, 3), Op(O::Incm, 0, 1),
      Op(O::Moves, 1, 0), Op(O::Pops),
      // 5: F(a, b, a - 1), returning to the pops after 16
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 16), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -4, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -4, 0), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -6, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, kSubtract),
      Op(O::Call, 0, 24), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      SnapshotOp(), Op(O::Pops), kHalt,
      // 24: F: an alias of its second argument, result := its first, the return
      Op(O::Noop), Op(O::Incm, 0, 1), Op(O::Moves, 0, -2), Op(O::Pops), SnapshotOp(),
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Svar, 0, -5, 0), Op(O::Disc, 0, -3)};
  EXPECT_EQ(BuildRunSteps(Program, 0)[5].Kind, RunStep::ArgumentFrame);
  const TRunResult Run = RunBothWays(Program);
  EXPECT_TRUE(Run.Errors.empty());
  EXPECT_EQ(Run.Snapshots,
            (std::vector<std::string>{
                "[0:6] 5 - [1:5] 3 - [2:6] 0 - [3:5] 16 - [4:6] 5 - [5:5] 3 - [6:6] 4 - ",
                "[0:6] 5 - [1:5] 3 - [2:6] 5 - "}));
  ExpectPausesOfTheGeneralPath(Program, 40);
}

// The results a frame may push: none (0), an inline integer and a byte (a Boolean's record).
constexpr uint8_t kFrameResults[] = {0, T::Integer, T::Byte};

// Program, then the call of a routine of the program with Count arguments that Pieces push
// ([a result of type code Result,] the return address, Pieces), the pops after it, a snapshot and
// the end; then the routine: a noop first, so that it is no host routine's stub, a snapshot, and
// 77 stored into its first argument (through it, where that is an alias).
std::vector<TQorScript_Instruction> WithStoringCall(
    std::vector<TQorScript_Instruction> Program,
    const std::vector<TQorScript_Instruction>& Pieces, int32_t Count, uint8_t Result) {
  const int32_t Call = static_cast<int32_t>(Program.size()) + (Result ? 2 : 1) +
                       static_cast<int32_t>(Pieces.size());
  if (Result) Program.push_back(Op(O::Pushs, Result, 0));
  Program.push_back(Op(O::Pushs, T::Cardinal, Call + 1));
  Program = Join({Program, Pieces});
  Program.push_back(Op(O::Call, 0, Call + Count + 5));
  for (int32_t Pop = 0; Pop < Count + 2; ++Pop) Program.push_back(Op(O::Pops));
  return Join({Program,
               {SnapshotOp(), kHalt, Op(O::Noop), SnapshotOp(), Op(O::Pushs, T::Integer, 77),
                Op(O::Svar, 0, -Count, 0), Op(O::Disc, 0, -Count)}});
}

// Globals 0 (integer 5), 1 (a byte's record, 200) and 2 (integer 7); where Leftover, two slots
// above them that a negative incm left held.
std::vector<TQorScript_Instruction> FrameGlobals(bool Leftover) {
  std::vector<TQorScript_Instruction> Program = {
      Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Byte, 200), Op(O::Pushs, T::Integer, 7)};
  if (!Leftover) return Program;
  return Join({Program,
               {Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 2), Op(O::Incm, 0, -2)}});
}

// The locals a callee starts with, and how many of them its frame pushes: one integer, three of
// inline kinds, and an integer and a byte (a record, which leaves them to the callee's own step).
struct TCalleeLocals {
  std::vector<TQorScript_Instruction> Pushes;
  uint8_t Pushed;
};
const TCalleeLocals kCalleeLocals[] = {
    {{Op(O::Pushs, T::Integer, 4)}, 1},
    {{Op(O::Pushs, T::Integer, 4), Op(O::Pushs, T::Single, 0x3fc00000),
      Op(O::Pushs, T::Cardinal, 6)},
     3},
    {{Op(O::Pushs, T::Integer, 4), Op(O::Pushs, T::Byte, 8)}, 0}};

// Program, then the call of a routine whose frame's arguments are Pieces (Count of them), with a
// result of type code Result where not 0, the pops of the frame, a snapshot and the end; the callee pushes its
// Locals, takes a snapshot, stores 77 through its first argument, pops its locals and returns.
std::vector<TQorScript_Instruction> WithCallOfLocals(
    std::vector<TQorScript_Instruction> Program, const std::vector<TQorScript_Instruction>& Pieces,
    int32_t Count, uint8_t Result, const std::vector<TQorScript_Instruction>& Locals) {
  const int32_t Added = static_cast<int32_t>(Locals.size());
  const int32_t Call = static_cast<int32_t>(Program.size()) + (Result ? 2 : 1) +
                       static_cast<int32_t>(Pieces.size());
  if (Result) Program.push_back(Op(O::Pushs, Result, 0));
  Program.push_back(Op(O::Pushs, T::Cardinal, Call + 1));
  Program = Join({Program, Pieces});
  const int32_t Pops = Count + 1 + (Result ? 1 : 0);
  Program.push_back(Op(O::Call, 0, Call + Pops + 3));
  for (int32_t Pop = 0; Pop < Pops; ++Pop) Program.push_back(Op(O::Pops));
  Program = Join({Program, {SnapshotOp(), kHalt}, Locals,
                  {SnapshotOp(), Op(O::Pushs, T::Integer, 77),
                   Op(O::Svar, 0, -(Count + Added), 0)}});
  for (int32_t Pop = 0; Pop < Added; ++Pop) Program.push_back(Op(O::Pops));
  Program.push_back(Op(O::Disc, 0, -Count));
  return Program;
}

// Frames of one to eight aliases (var arguments) of globals, inline and in records, and of a
// slot below named from the top, alone or with constants between them, with and without a
// result, over slots a negative incm left held or empty: the callee's store through its first
// alias reaches the variable, as on the general path. An alias of the slot its own incm pushes
// leaves the frame to the general path.
TEST(RunStepsTest, FramesOfEveryNumberOfAliasesShareTheirVariables) {
  for (int32_t Arguments = 1; Arguments <= ArgumentPiece::Most; ++Arguments) {
    for (const uint8_t Result : kFrameResults) {
      for (const bool Leftover : {false, true}) {
        for (const bool SelfAlias : {false, true}) {
          for (const bool Constants : {false, true}) {
            SCOPED_TRACE(testing::Message()
                         << Arguments << " arguments, result " << static_cast<int>(Result) << ", leftover "
                         << Leftover << ", self " << SelfAlias << ", constants " << Constants);
            std::vector<TQorScript_Instruction> Program = FrameGlobals(Leftover);
            std::vector<TQorScript_Instruction> Pieces;
            for (int32_t Argument = 0; Argument < Arguments; ++Argument) {
              const bool Self = SelfAlias && Argument == Arguments - 1;
              if (Constants && Argument % 2 == 1 && !Self) {
                Pieces.push_back(Op(O::Pushs, T::Integer, 100 + Argument));
                continue;
              }
              // Global 2 named from the top the incm leaves: Result + 2 + Argument above it.
              const TQorScript_Instruction Sources[] = {
                  Op(O::Moves, 1, 0), Op(O::Moves, 1, 1),
                  Op(O::Moves, 0, -((Result != 0 ? 1 : 0) + 2 + Argument)), Op(O::Moves, 1, 0)};
              Pieces.push_back(Op(O::Incm, 0, 1));
              Pieces.push_back(Self ? Op(O::Moves, 0, 0) : Sources[Argument % 4]);
            }
            const int32_t Frame = static_cast<int32_t>(Program.size());
            Program = WithStoringCall(Program, Pieces, Arguments, Result);
            const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 0);
            EXPECT_EQ(Steps[static_cast<size_t>(Frame)].Kind, RunStep::ArgumentFrame);
            EXPECT_EQ(Steps[static_cast<size_t>(Frame)].Depth, Arguments);
            const TRunResult Run = RunBothWays(Program);
            // An alias of its own slot, whatever that held, is left to the agreement of both ways.
            if (!SelfAlias) {
              EXPECT_TRUE(Run.Errors.empty());
              ASSERT_EQ(Run.Snapshots.size(), 2u);
              EXPECT_NE(Run.Snapshots[1].find("77"), std::string::npos);
            }
          }
        }
      }
    }
  }
}

// A frame of aliases and copies together is left to the steps of its parts.
TEST(RunStepsTest, FramesOfAliasesAndCopiesTogetherRunTheirParts) {
  const std::vector<TQorScript_Instruction> Program = {
      Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Cardinal, 7),
      Op(O::Incm, 0, 1), Op(O::Moves, 1, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0),
      Op(O::Call, 0, 13), SnapshotOp(), Op(O::Pops), Op(O::Pops), Op(O::Pops), kHalt,
      Op(O::Noop), Op(O::Pushs, T::Integer, 9), Op(O::Svar, 0, -2, 0), Op(O::Disc, 0, -2)};
  EXPECT_EQ(BuildRunSteps(Program, 0)[2].Kind, RunStep::Pushes);
  const TRunResult Run = RunBothWays(Program);
  EXPECT_TRUE(Run.Errors.empty());
  ASSERT_EQ(Run.Snapshots.size(), 1u);
  EXPECT_NE(Run.Snapshots[0].find("9"), std::string::npos);
}

// Calls of routines that start with pushs of their locals, over globals 5, a byte's record and 7:
// frames of inline copies, of copies that meet the record, of aliases, of an alias and a
// constant, of globals, of the record's global and a constant, and of a global and a byte
// constant (a record, which leaves the frame to the machine's own path), with and without a
// result, over slots above the top left empty or held. Locals of inline kinds are pushed by the
// frame itself; a local of another kind leaves them to their own step. The callee's snapshot, its
// store through its first argument and the pops after the return agree with the general path,
// and so do the pauses under every step limit.
TEST(RunStepsTest, FramesPushTheirCalleesLocalsAsTheGeneralPath) {
  // Each piece names its global from the top its incm leaves, from Top0 + 1 on.
  const auto Copy = [](int32_t Global, int32_t Above) {
    return std::vector<TQorScript_Instruction>{Op(O::Incm, 0, 1),
                                               Op(O::Copys, 1, Global - Above, 0)};
  };
  const struct {
    const char* Name;
    std::vector<std::vector<TQorScript_Instruction>> Pieces;  // by the top its incm leaves
    uint8_t Kind = RunStep::ArgumentFrame;
    bool PushesLocals = true;
  } Frames[] = {
      {"InlineCopies", {Copy(0, 0), Copy(2, 1)}},
      {"CopiesOfARecord", {Copy(2, 0), Copy(1, 1)}},
      {"Aliases", {{Op(O::Incm, 0, 1), Op(O::Moves, 1, 0)}, {Op(O::Incm, 0, 1), Op(O::Moves, 1, 2)}}},
      {"AliasAndConstant", {{Op(O::Incm, 0, 1), Op(O::Moves, 1, 2)}, {Op(O::Pushs, T::Integer, 9)}}},
      {"Globals", {{Op(O::Gvar, 1, 2, 0)}, {Op(O::Gvar, 1, 0, 0)}}, RunStep::GlobalFrame},
      {"RecordGlobalAndConstant",
       {{Op(O::Gvar, 1, 1, 0)}, {Op(O::Pushs, T::Single, 0x3fc00000)}},
       RunStep::GlobalFrame},
      {"GlobalAndRecordConstant",
       {{Op(O::Gvar, 1, 0, 0)}, {Op(O::Pushs, T::Byte, 3)}},
       RunStep::GlobalFrame,
       false}};
  for (const auto& Frame : Frames) {
    for (const TCalleeLocals& Local : kCalleeLocals) {
      for (const uint8_t Result : kFrameResults) {
        for (const bool Leftover : {false, true}) {
          SCOPED_TRACE(testing::Message() << Frame.Name << ", " << Local.Pushes.size()
                                          << " locals, result " << static_cast<int>(Result) << ", leftover "
                                          << Leftover);
          std::vector<TQorScript_Instruction> Program = FrameGlobals(Leftover);
          const int32_t Start = static_cast<int32_t>(Program.size());
          const int32_t Count = static_cast<int32_t>(Frame.Pieces.size());
          std::vector<TQorScript_Instruction> Pieces;
          for (int32_t Argument = 0; Argument < Count; ++Argument) {
            std::vector<TQorScript_Instruction> Piece = Frame.Pieces[static_cast<size_t>(Argument)];
            // A copy's address counted from the top its incm leaves: globals end at slot 2.
            if (Piece.size() == 2 && Piece[1].Opcode == O::Copys) {
              Piece[1].A -= 3 + (Result ? 1 : 0) + Argument;
            }
            Pieces = Join({Pieces, Piece});
          }
          Program = WithCallOfLocals(Program, Pieces, Count, Result, Local.Pushes);
          const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 0);
          EXPECT_EQ(Steps[static_cast<size_t>(Start)].Kind, Frame.Kind);
          EXPECT_EQ(Steps[static_cast<size_t>(Start)].SystemFunction,
                    Frame.PushesLocals ? Local.Pushed : 0);
          const TRunResult Run = RunBothWays(Program);
          EXPECT_TRUE(Run.Errors.empty());
          ASSERT_EQ(Run.Snapshots.size(), 2u);
          ExpectPausesOfTheGeneralPath(Program, static_cast<int64_t>(Program.size()) + 8);
        }
      }
    }
  }
}

// The shapes of an argument a frame of stepped pieces pushes, over globals 0 (an integer), 1 (a
// byte, a record), 2 (a zero) and 3 (an integer).
enum class TPiece {
  Global,
  ByteGlobal,
  Expression,
  Constant,
  Alias,
  Copy,
  Changed,
  Relative,
  Zero,
  OwnSlot
};

// The instructions of Piece pushed over Pushed slots of the frame (its head among them), which
// lies on the four globals.
std::vector<TQorScript_Instruction> PieceCode(TPiece Piece, int32_t Pushed) {
  switch (Piece) {
    case TPiece::Global: return {Op(O::Gvar, 1, 0, 0)};
    case TPiece::ByteGlobal: return {Op(O::Gvar, 1, 1, 0)};
    case TPiece::Expression:
      return {Op(O::Gvar, 1, 3, 0), Op(O::Pushs, T::Integer, 2),
              Op(O::Opr, ScriptOperator::Multiply), Op(O::Gvar, 1, 0, 0),
              Op(O::Opr, ScriptOperator::Add)};
    case TPiece::Constant: return {Op(O::Pushs, T::Integer, 9)};
    case TPiece::Alias: return {Op(O::Incm, 0, 1), Op(O::Moves, 1, 3)};
    // Global 3, named from the top the incm leaves.
    case TPiece::Copy: return {Op(O::Incm, 0, 1), Op(O::Copys, 1, -(1 + Pushed), 0)};
    case TPiece::Changed:
      return {Op(O::Incm, 0, 1), Op(O::Copys, 1, -(1 + Pushed), 0), Op(O::Pushs, T::Integer, 1),
              Op(O::Opr, ScriptOperator::Subtract)};
    case TPiece::Relative: return {Op(O::Gvar, 0, -Pushed, 0)};
    // A division by global 2: the general path's error.
    case TPiece::Zero:
      return {Op(O::Gvar, 1, 3, 0), Op(O::Gvar, 1, 2, 0), Op(O::Opr, ScriptOperator::Divide)};
    // An alias of the slot its own incm pushes (what a slot above the top held, or nothing):
    // left to the general path.
    case TPiece::OwnSlot: return {Op(O::Incm, 0, 1), Op(O::Moves, 0, 0)};
  }
  return {};
}

// Runs Program, a call whose frame pushes Pieces and whose callee takes a snapshot and stores 77
// through its first argument, both ways: a piece that divides by zero fails as the general path
// fails, and otherwise the callee's store reaches global 3 where its first argument is an alias of
// it, and a step limit up to Limit pauses where the general path pauses.
void ExpectFrameOfPiecesAgrees(const std::vector<TQorScript_Instruction>& Program,
                               const std::vector<TPiece>& Pieces, int64_t Limit) {
  const TRunResult Run = RunBothWays(Program);
  const bool Fails = std::find(Pieces.begin(), Pieces.end(), TPiece::Zero) != Pieces.end();
  EXPECT_EQ(Run.Errors.size(), Fails ? 1u : 0u);
  EXPECT_EQ(Run.Snapshots.size(), Fails ? 0u : 2u);
  if (Fails) return;
  EXPECT_EQ(Run.Snapshots[1].find("[3:6] 77") != std::string::npos, Pieces[0] == TPiece::Alias);
  ExpectPausesOfTheGeneralPath(Program, Limit);
}

// Calls whose frames mix computed arguments with copies, constants, globals and aliases, with
// and without a result: the frame is one step, the callee sees what the general path pushes and
// stores through its first argument where that is an alias, an expression that fails leaves the
// frame to the general path's error, and a step limit pauses where the general path pauses.
TEST(RunStepsTest, FramesOfComputedArgumentsPassWhatTheGeneralPathPasses) {
  using P = TPiece;
  const std::vector<std::vector<TPiece>> Frames = {
      {P::Expression},
      {P::Global, P::Expression},
      {P::Alias, P::Copy, P::Expression},
      {P::Constant, P::Changed, P::Expression, P::ByteGlobal},
      {P::Relative, P::Expression, P::Alias},
      {P::Expression, P::Expression, P::Expression, P::Expression},
      {P::Alias, P::Constant, P::Global},
      {P::Global, P::Zero},
      {P::Alias, P::Expression, P::Zero, P::Copy}};
  for (const std::vector<TPiece>& Pieces : Frames) {
    for (const uint8_t Result : kFrameResults) {
      const int32_t Count = static_cast<int32_t>(Pieces.size());
      SCOPED_TRACE(testing::Message() << Count << " arguments, first "
                                      << static_cast<int>(Pieces[0]) << ", result " << static_cast<int>(Result));
      std::vector<TQorScript_Instruction> Program = {
          Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Byte, 200), Op(O::Pushs, T::Integer, 0),
          Op(O::Pushs, T::Integer, 7), Op(O::Noop)};
      const int32_t Frame = static_cast<int32_t>(Program.size());
      int32_t Pushed = Result ? 2 : 1;
      std::vector<TQorScript_Instruction> Code;
      for (const TPiece Piece : Pieces) Code = Join({Code, PieceCode(Piece, Pushed++)});
      Program = WithStoringCall(Program, Code, Count, Result);
      // A record result is pushed by a step of its own before a frame of stepped pieces.
      EXPECT_EQ(BuildRunSteps(Program, 0)[static_cast<size_t>(Frame) + (Result == T::Byte)].Kind,
                RunStep::SteppedFrame);
      ExpectFrameOfPiecesAgrees(Program, Pieces, 40);
    }
  }
}

// Calls whose frames mix computed arguments with other pieces, of routines that start with pushs
// of their locals, with and without a result, over slots above the top left empty or held: locals
// of inline kinds are pushed by the frame itself (a local of another kind leaves them to their own
// step), a piece that fails (an expression's error, an alias of its own slot) leaves the whole
// frame to the general path, and the
// callee's snapshot, its store through its first argument where that is an alias, and the pauses
// under every step limit agree with the general path.
TEST(RunStepsTest, FramesOfComputedArgumentsPushTheirCalleesLocals) {
  using P = TPiece;
  const std::vector<std::vector<TPiece>> Frames = {
      {P::Expression},
      {P::Alias, P::Copy, P::Expression},
      {P::Constant, P::Changed, P::Expression, P::ByteGlobal},
      {P::Relative, P::Expression, P::Alias},
      {P::Global, P::Zero},
      {P::Alias, P::Expression, P::Zero, P::Copy},
      {P::Expression, P::OwnSlot, P::Copy}};
  for (const std::vector<TPiece>& Pieces : Frames) {
    for (const TCalleeLocals& Local : kCalleeLocals) {
      for (const uint8_t Result : kFrameResults) {
        for (const bool Leftover : {false, true}) {
          const int32_t Count = static_cast<int32_t>(Pieces.size());
          const int32_t Added = static_cast<int32_t>(Local.Pushes.size());
          SCOPED_TRACE(testing::Message() << Count << " arguments, first "
                                          << static_cast<int>(Pieces[0]) << ", " << Added
                                          << " locals, result " << static_cast<int>(Result) << ", leftover "
                                          << Leftover);
          // Globals 5, a byte's record, 0 and 7, and where Leftover two slots held above them.
          std::vector<TQorScript_Instruction> Program = {
              Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Byte, 200),
              Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 7)};
          if (Leftover) {
            Program = Join({Program, {Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 2),
                                      Op(O::Incm, 0, -2)}});
          }
          Program.push_back(Op(O::Noop));
          const int32_t Frame = static_cast<int32_t>(Program.size());
          int32_t Pushed = Result ? 2 : 1;
          std::vector<TQorScript_Instruction> Code;
          for (const TPiece Piece : Pieces) Code = Join({Code, PieceCode(Piece, Pushed++)});
          Program = WithCallOfLocals(Program, Code, Count, Result, Local.Pushes);
          const TQorScript_RunStep Step =
              BuildRunSteps(Program, 0)[static_cast<size_t>(Frame) + (Result == T::Byte)];
          EXPECT_EQ(Step.Kind, Local.Pushed != 0 ? RunStep::ArgumentFrame : RunStep::SteppedFrame);
          EXPECT_EQ(Step.SystemFunction, Local.Pushed);
          ExpectFrameOfPiecesAgrees(Program, Pieces, static_cast<int64_t>(Program.size()) + 8);
        }
      }
    }
  }
}

// Calls of a routine of the program with globals and constants in any order, with and without a
// result (an integer, or a byte's record): an integer and a byte global (a record), a global the
// frame itself pushed, and one above the top, which fails. The frame is one step, and the callee sees what the general path pushes.
TEST(RunStepsTest, FramesOfGlobalsAndConstantsPassTheirArguments) {
  const std::vector<std::vector<TQorScript_Instruction>> Arguments = {
      {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0), Op(O::Pushs, T::Integer, 3)},
      {Op(O::Pushs, T::Single, 1065353216), Op(O::Gvar, 1, 1, 0)},
      {Op(O::Gvar, 1, 0, 0)},
      {Op(O::Pushs, T::Integer, 9), Op(O::Gvar, 1, 3, 0)},
      {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 6, 0)}};
  for (const std::vector<TQorScript_Instruction>& Parts : Arguments) {
    for (const uint8_t Result : kFrameResults) {
      SCOPED_TRACE(testing::Message()
                   << Parts.size() << " arguments, result " << static_cast<int>(Result));
      const int32_t Count = static_cast<int32_t>(Parts.size());
      const int32_t Frame = 3;
      const int32_t Call = Frame + (Result ? 2 : 1) + Count;
      std::vector<TQorScript_Instruction> Program = {
          Op(O::Pushs, T::Integer, 4), Op(O::Pushs, T::Byte, 200), Op(O::Noop)};
      if (Result) Program.push_back(Op(O::Pushs, Result, 0));
      Program.push_back(Op(O::Pushs, T::Cardinal, Call));
      Program.insert(Program.end(), Parts.begin(), Parts.end());
      const int32_t Callee = Call + Count + (Result ? 1 : 0) + 4;
      Program.push_back(Op(O::Call, 0, Callee));
      Program.push_back(SnapshotOp());
      for (int32_t Pop = 0; Pop < Count + (Result ? 1 : 0); ++Pop) Program.push_back(Op(O::Pops));
      // The callee: a noop first, so that it is no host routine's stub.
      Program = Join({Program, {SnapshotOp(), kHalt, Op(O::Noop), SnapshotOp(), Op(O::Disc, 0, -Count)}});
      const TQorScript_RunStep Step = BuildRunSteps(Program, 0)[static_cast<size_t>(Frame)];
      EXPECT_EQ(Step.Kind, RunStep::GlobalFrame);
      // Its constants are inline but for the result, which its Run makes as a record too.
      EXPECT_NE(Step.Run, nullptr);
      const TRunResult Run = RunBothWays(Program);
      const bool Fails = Parts.back().A == 6;
      EXPECT_EQ(Run.Errors.size(), Fails ? 1u : 0u);
      EXPECT_EQ(Run.Snapshots.size(), Fails ? 0u : 3u);
    }
  }
}

// Pushes before a frame (the outer frame of a call made for an argument, say) end where the
// frame's step starts, so that the step runs.
TEST(RunStepsTest, PushesEndWhereAFrameOfCopiesStarts) {
  const std::vector<TQorScript_Instruction> Program =
      ArgumentCall({Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Integer, 3)}, true, false);
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 0);
  EXPECT_EQ(Steps[0].Kind, RunStep::Pushes);
  EXPECT_EQ(Steps[0].Length, 2);
  EXPECT_EQ(Steps[2].Kind, RunStep::ArgumentFrame);
  EXPECT_EQ(RunBothWays(Program).Snapshots,
            std::vector<std::string>{"[0:6] 7 - [1:6] 3 - [2:6] 4 - "});
}

TEST(RunStepsTest, RecursiveFunctionGivesItsResult) {
  const struct {
    int32_t N;
    const char* Snapshot;
  } Cases[] = {{0, "[0:6] 0 - "}, {1, "[0:6] 1 - "}, {2, "[0:6] 1 - "}, {10, "[0:6] 55 - "}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.N);
    const TRunResult Result = RunBothWays(Fib({}, Case.N));
    EXPECT_TRUE(Result.Errors.empty());
    EXPECT_EQ(Result.Snapshots, std::vector<std::string>{Case.Snapshot});
  }
}

TEST(RunStepsTest, FunctionStoresItsSmallArgumentAsItsResult) {
  const TRunResult Result = RunBothWays(EdgeCaseNamed("FunctionStoresItsArgumentIntoTheResult"));
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots, std::vector<std::string>{"[0:6] 1 - [1:6] 0 - "});
}

TEST(RunStepsTest, RecursiveFunctionsFrameEntryAndReturnAreSteps) {
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Fib({}, 3), 0);
  EXPECT_EQ(Steps[9 + 11].Kind, RunStep::CallFrame);
  EXPECT_EQ(Steps[9].Kind, RunStep::CopyTestJump);
  EXPECT_EQ(Steps[9 + 10].Kind, RunStep::JumpReturn);
}

TEST(RunStepsTest, StepLimitPausesInARecursiveFunctionWhereTheGeneralPathPauses) {
  ExpectPausesOfTheGeneralPath(Fib({}, 3), 60);
}

TEST(RunStepsTest, HostFunctionFrameIsOneStepAndSeesWhatTheRoutineWrote) {
  const std::vector<TQorScript_Instruction> Program = HostFrame(0);
  EXPECT_EQ(BuildRunSteps(Program, 0)[2].Kind, RunStep::HostFrame);
  const TRunResult Result = RunBothWays(Program);
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots,
            (std::vector<std::string>{"[0:6] 7 - [1:7] 3.50 - [2:5] 6 - [3:6] 21 - ",
                                      "[0:6] 7 - [1:7] 3.50 - "}));
}

TEST(RunStepsTest, HostFrameWithAnExpressionArgumentIsOneStepAndPassesItsArguments) {
  // The frame of Sum(g0, 4, g0 * g1 + 2), pushed after a constant that is no part of it.
  std::vector<TQorScript_Instruction> Program =
      HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 4), Op(O::Gvar, 1, 0, 0),
                  Op(O::Gvar, 1, 1, 0), Op(O::Opr, ScriptOperator::Multiply),
                  Op(O::Pushs, T::Integer, 2), Op(O::Opr, ScriptOperator::Add)},
                 T::Integer, &SumsAndTriplesTheFirst, T::Integer, 5, true);
  Program.insert(Program.begin() + 3, Op(O::Pushs, T::Integer, 9));
  for (TQorScript_Instruction& I : Program) {
    if (I.Opcode == O::Call || (I.Opcode == O::Pushs && I.Mode == T::Cardinal)) ++I.A;
  }
  const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 0);
  EXPECT_EQ(Steps[3].Kind, RunStep::Pushes);
  EXPECT_EQ(Steps[3].Length, 1);
  EXPECT_EQ(Steps[4].Kind, RunStep::HostFrame);
  EXPECT_EQ(Steps[4].Length, 10);
  const TRunResult Result = RunBothWays(Program);
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots,
            (std::vector<std::string>{"[0:6] 7 - [1:6] 5 - [2:6] 9 - [3:6] 48 - "}));
  ExpectPausesOfTheGeneralPath(Program, 20);
  // Constants may follow the copies in a frame without an expression too.
  EXPECT_EQ(BuildRunSteps(EdgeCaseNamed("HostFunctionOfALocalAndAConstant"), 0)[3].Kind,
            RunStep::HostFrame);
}

TEST(RunStepsTest, HostFunctionOfAnArgumentHeldAsARecordSeesWhatTheRoutineWrote) {
  // A byte is no inline scalar: its copy is a record, which the routine reads and writes.
  const TRunResult Result = RunBothWays(HostFrame(0, T::Byte));
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots,
            (std::vector<std::string>{"[0:1] 7 - [1:7] 3.50 - [2:5] 6 - [3:1] 21 - ",
                                      "[0:1] 7 - [1:7] 3.50 - "}));
}

TEST(RunStepsTest, VarProcedureStoresThroughItsAlias) {
  const struct {
    const char* Name;
    const char* Snapshot;
  } Cases[] = {{"VarProcedure", "[0:6] 12 - "}, {"VarProcedureOfAByte", "[0:1] 12 - "}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const TRunResult Result = RunBothWays(EdgeCaseNamed(Case.Name));
    EXPECT_TRUE(Result.Errors.empty());
    EXPECT_EQ(Result.Snapshots, std::vector<std::string>{Case.Snapshot});
  }
}

TEST(RunStepsTest, StepLimitPausesInAVarProcedureWhereTheGeneralPathPauses) {
  ExpectPausesOfTheGeneralPath(EdgeCaseNamed("VarProcedure"), 30);
}

// The System unit's Sqrt.
TScriptHostProc SqrtRoutine() {
  for (const TScriptHostRoutine& Routine : SystemUnitHostRoutines()) {
    if (std::string_view(Routine.Name) == "Sqrt") return Routine.Proc;
  }
  return nullptr;
}

// Arguments of Sqrt, as slot 0 holds them: a single, an integer, a cardinal, a byte's record and
// a negative single, whose root is NaN; with the text of slot 1 holding the root (Root) and of
// slot 0 holding the root plus 0.5 (RootAndAHalf), NaN's left out.
struct TSqrtCase {
  uint8_t Code;
  int32_t Bits;
  const char* Root;
  const char* RootAndAHalf;
};
const TSqrtCase kSqrtCases[] = {
    {T::Single, std::bit_cast<int32_t>(6.25f), "[1:7] 2.50 - ", "[0:7] 3.00 - "},
    {T::Integer, 49, "[1:7] 7.00 - ", "[0:7] 7.50 - "},
    {T::Cardinal, -1, "[1:7] 65536.00 - ", "[0:7] 65536.50 - "},
    {T::Byte, 9, "[1:7] 3.00 - ", "[0:7] 3.50 - "},
    {T::Single, std::bit_cast<int32_t>(-4.0f), "[1:7] ", "[0:7] "}};

// A System function of one single (Sqrt) called on scalars computes its result without the
// call's cells, from a single, an integer or a cardinal argument, NaN among the results; a byte's
// record takes the routine's call. Each as the general path computes it.
TEST(RunStepsTest, SystemFunctionOnScalarsGivesTheRoutinesResult) {
  const TScriptHostProc Sqrt = SqrtRoutine();
  ASSERT_NE(Sqrt, nullptr);
  for (const TSqrtCase& Case : kSqrtCases) {
    SCOPED_TRACE(Case.Root);
    const std::vector<TQorScript_Instruction> Program = HostFrame(0, Case.Code, Sqrt, Case.Bits);
    EXPECT_NE(BuildRunSteps(Program, 0)[12].SystemFunction, 0);
    const TRunResult Result = RunBothWays(Program);
    EXPECT_TRUE(Result.Errors.empty());
    ASSERT_EQ(Result.Snapshots.size(), 2u);
    EXPECT_NE(Result.Snapshots[1].find(Case.Root), std::string::npos) << Result.Snapshots[1];
  }
}

// Such a call inside an expression (its frame, the call and the three pops, then "+ 0.5" and a
// store) is an operator of the expression step, on each kind of argument, a byte's record among
// them, and a NaN result, which the next operator leaves to the general path.
TEST(RunStepsTest, SystemFunctionInsideAnExpressionGivesTheRoutinesResult) {
  const TScriptHostProc Sqrt = SqrtRoutine();
  ASSERT_NE(Sqrt, nullptr);
  for (const TSqrtCase& Case : kSqrtCases) {
    SCOPED_TRACE(Case.RootAndAHalf);
    // Slot 0 := Sqrt(slot 0) + 0.5; the return address names 6, so the run goes on at 7.
    const std::vector<TQorScript_Instruction> Program = {
        Op(O::Pushs, Case.Code, Case.Bits), Op(O::Noop), Op(O::Pushs, T::Single, 0),
        Op(O::Pushs, T::Cardinal, 6), Op(O::Gvar, 1, 0, 0), Op(O::Call, 0, 14), Op(O::Pops),
        Op(O::Pops), Op(O::Pops), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(0.5f)),
        Op(O::Opr, ScriptOperator::Add), Op(O::Svar, 1, 0), SnapshotOp(), kHalt,
        Op(O::Calex, 1, ScriptHostProcHandle(Sqrt), 1), Op(O::Disc, 0, -1)};
    const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Program, 0);
    EXPECT_EQ(Steps[2].Kind, RunStep::ExpressionStore);
    EXPECT_EQ(Steps[2].SystemFunction, 1);
    const TRunResult Result = RunBothWays(Program);
    EXPECT_TRUE(Result.Errors.empty());
    ASSERT_EQ(Result.Snapshots.size(), 1u);
    EXPECT_NE(Result.Snapshots[0].find(Case.RootAndAHalf), std::string::npos)
        << Result.Snapshots[0];
  }
}

TEST(RunStepsTest, FunctionArgumentStoredThroughAnAliasIsReturned) {
  const TRunResult Result = RunBothWays(EdgeCaseNamed("FunctionArgumentAliased"));
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots, std::vector<std::string>{"[0:6] 5 - [1:6] 40 - "});
}

TEST(RunStepsTest, FailureInsideAFusedSequenceNamesItsOwnInstruction) {
  const TRunResult Result = RunBothWays(EdgeCases()[2].Program);
  ASSERT_EQ(Result.Errors.size(), 1u);
  EXPECT_EQ(Result.Errors[0],
            std::make_pair(3, std::string("Error in opr: gvar  Stack slot 1 is empty")));
}

TEST(RunStepsTest, GrownStackHoldsAnAbsoluteSlotBeyondTheVerifiedOnes) {
  const TRunResult Result = RunBothWays(EdgeCases()[10].Program);
  EXPECT_TRUE(Result.Errors.empty());
  EXPECT_EQ(Result.Snapshots, std::vector<std::string>{"[0:6] 7 - "});
}

// Expects a run to have left Snapshots and, unless Error is empty, that one error.
void ExpectOutcome(const TRunResult& Result, const std::vector<std::string>& Snapshots,
                   const std::string& Error) {
  EXPECT_EQ(Result.Snapshots, Snapshots);
  if (Error.empty()) {
    EXPECT_TRUE(Result.Errors.empty());
  } else {
    ASSERT_EQ(Result.Errors.size(), 1u);
    EXPECT_EQ(Result.Errors[0].second, Error);
  }
}

struct THostLoopCase {
  const char* Name;
  THostLoop Loop;
  std::vector<std::string> Snapshots;
  // The error of the run, none when empty.
  std::string Error = {};
};

void PrintTo(const THostLoopCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HostCallLoopTest : public ::testing::TestWithParam<THostLoopCase> {};

TEST_P(HostCallLoopTest, AgreesWithTheGeneralPath) {
  const THostLoopCase& Case = GetParam();
  const TRunResult Result = RunBothWays(HostLoop(Case.Loop));
  ExpectOutcome(Result, Case.Snapshots, Case.Error);
}

std::vector<THostLoopCase> HostLoopCases() {
  const std::string Kept = "[2:6] 7 - ";
  return {
      {"HalvesTheCounter", {}, {"[0:7] 2.00 - [1:6] 5 - " + Kept}},
      {"ManyPasses", {.Last = 1000}, {"[0:7] 500.00 - [1:6] 1001 - " + Kept}},
      {"NoPass", {.First = 5}, {"[0:6] 0 - [1:6] 5 - " + Kept}},
      {"EndsOnTheCountersWrap",
       {.First = kInt32Max - 1, .Last = kInt32Max},
       {"[0:7] 1.0737418E+09 - [1:6] -2147483648 - " + Kept}},
      {"LocalCounter", {.Last = 6, .Local = true}, {"[0:7] 3.00 - [1:6] 7 - " + Kept}},
      {"ArgumentFromTheTop", {.ArgumentFromTop = true}, {"[0:7] 2.00 - [1:6] 5 - " + Kept}},
      {"IntegerResult", {.Last = 5, .ResultCode = T::Integer}, {"[0:6] 2 - [1:6] 6 - " + Kept}},
      {"ArgumentHeldAsARecord",
       {.Argument = 2, .Other = T::Byte},
       {"[0:7] 3.50 - [1:6] 5 - [2:1] 7 - "}},
      {"ArgumentIsTheStoredVariable",
       {.Routine = &AddsOne, .Argument = 0},
       {"[0:7] 4.00 - [1:6] 5 - " + Kept}},
      {"RoutineFails",
       {.Routine = &FailsOnThree},
       {},
       "Error in opr: calex three"},
      {"RoutineSeesItsFrame",
       {.Routine = &SnapshotsItsFrame, .Last = 2},
       {"[0:6] 0 - [1:6] 1 - " + Kept + "[3:6] 2 - [4:7] 0.00 - [5:5] 14 - [6:6] 1 - ",
        "[0:7] 1.00 - [1:6] 2 - " + Kept + "[3:6] 2 - [4:7] 0.00 - [5:5] 14 - [6:6] 2 - ",
        "[0:7] 2.00 - [1:6] 3 - " + Kept}},
      {"RoutineLowersTheBound",
       {.Routine = &LowersTheBoundOnTwo, .Last = 10},
       {"[0:7] 3.00 - [1:6] 4 - " + Kept}},
      {"RoutineMakesTheCounterAByte",
       {.Routine = &CounterBecomesAByteOnTwo, .Last = 300},
       {"[0:7] 255.00 - [1:1] 0 - " + Kept}},
      {"RoutinePopsItsArgument",
       {.Routine = &PopsItsArgument},
       {},
       "Error in opr: disc  Runtime error: return address has the wrong format"},
      {"RoutineGrowsTheStack", {.Routine = &GrowsTheStack}, {"[0:7] 4.00 - [1:6] 5 - " + Kept}},
      {"RoutineNotAssigned",
       {.Routine = nullptr},
       {},
       "Error in opr: calex External method is not assigned"},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, HostCallLoopTest, ::testing::ValuesIn(HostLoopCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

TEST(RunStepsTest, HostFunctionFrameOfALoopBodyIsALoopStep) {
  const struct {
    THostLoop Loop;
    uint8_t Kind;
  } Cases[] = {{{}, RunStep::HostCallLoop},
               {{.Local = true}, RunStep::HostCallLoop},
               {{.ArgumentFromTop = true}, RunStep::HostFrame},
               {{.ResultCode = T::Byte}, RunStep::HostFrame},
               {{.Pops = 1}, RunStep::HostFrame},
               {{.Pops = 3}, RunStep::HostFrame}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(BuildRunSteps(HostLoop(Case.Loop), 0)[10].Kind, Case.Kind);
  }
}

TEST(RunStepsTest, StepLimitPausesInAHostCallLoopWhereTheGeneralPathPauses) {
  ExpectPausesOfTheGeneralPath(HostLoop({.Last = 3}), 50);
}

TEST(RunStepsTest, HostCallLoopSuspendedByItsRoutinePausesWhereTheGeneralPathPauses) {
  const std::vector<TQorScript_Instruction> Program = HostLoop({.Routine = &SuspendsOnTwo});
  const std::vector<TPause> Careful = PausesUnderLimit(Program, 0, true);
  EXPECT_EQ(PausesUnderLimit(Program, 0, false), Careful);
  ASSERT_EQ(Careful.size(), 2u);
  EXPECT_EQ(Careful[0].InstructionPointer, 30);
}

TEST(RunStepsTest, HostCallFramesAreOneStepAndSeeWhatTheRoutineWrote) {
  const struct {
    const char* Name;
    std::vector<TQorScript_Instruction> Program;
    const char* Snapshots[2];
  } Cases[] = {
      {"function of two globals",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}),
       {"[0:6] 7 - [1:6] 5 - [2:6] 12 - [3:5] 8 - [4:6] 21 - [5:6] 5 - ",
        "[0:6] 7 - [1:6] 5 - [2:6] 12 - "}},
      {"procedure of two globals",
       HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, 0),
       {"[0:6] 7 - [1:6] 5 - [2:5] 7 - [3:6] 21 - [4:6] 5 - ", "[0:6] 7 - [1:6] 5 - "}},
      {"function of a constant and a global",
       HostCallOf({Op(O::Pushs, T::Integer, 4), Op(O::Gvar, 1, 1, 0)}),
       {"[0:6] 7 - [1:6] 5 - [2:6] 9 - [3:5] 8 - [4:6] 12 - [5:6] 5 - ",
        "[0:6] 7 - [1:6] 5 - [2:6] 9 - "}},
      {"function of a local and a parameter",
       HostCallOf({Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Gvar, 0, -4, 0)}),
       {"[0:6] 7 - [1:6] 5 - [2:6] 12 - [3:5] 9 - [4:6] 15 - [5:6] 7 - ",
        "[0:6] 7 - [1:6] 5 - [2:6] 12 - "}},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    EXPECT_EQ(BuildRunSteps(Case.Program, 0)[3].Kind, RunStep::HostFrame);
    const TRunResult Result = RunBothWays(Case.Program);
    EXPECT_TRUE(Result.Errors.empty());
    EXPECT_EQ(Result.Snapshots, (std::vector<std::string>{Case.Snapshots[0], Case.Snapshots[1]}));
  }
}

// A frame's form is chosen at build, and its return runs with its call only where the pops of its
// frame follow its address; every other return takes the instructions' path, with the same
// results.
TEST(RunStepsTest, HostFrameReturnsWithItsCallWhereThePopsOfItsFrameFollowItsAddress) {
  const std::vector<TQorScript_Instruction> Globals{Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)};
  const auto ToPops = [&](uint8_t Result) {
    return HostCallOf(Globals, Result, &SumsAndTriplesTheFirst, T::Integer, 5, true);
  };
  std::vector<TQorScript_Instruction> FewerPops = ToPops(T::Integer);
  FewerPops[9] = Op(O::Noop);
  std::vector<TQorScript_Instruction> ShorterDisc = ToPops(T::Integer);
  ShorterDisc.back().A = -1;
  // The frame's form: two arguments, a function's result or none.
  const struct {
    const char* Name;
    std::vector<TQorScript_Instruction> Program;
    int Form;
    bool Returns;
  } Cases[] = {
      {"function", ToPops(T::Integer), 7, true},
      {"procedure", ToPops(0), 5, true},
      {"function of a local", HostCallOf({Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0),
                                          Op(O::Gvar, 0, -4, 0)},
                                         T::Integer, &SumsAndTriplesTheFirst, T::Integer, 5, true),
       7, true},
      {"to a snapshot", HostCallOf(Globals), 7, false},
      {"to fewer pops", FewerPops, 7, false},
      {"disc of fewer arguments", ShorterDisc, 7, false},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::vector<TQorScript_RunStep> Steps = BuildRunSteps(Case.Program, 0);
    ASSERT_EQ(Steps[3].Kind, RunStep::HostFrame);
    EXPECT_EQ(Steps[3].SystemFunction & ~RunStep::kHostFrameReturns, Case.Form);
    EXPECT_EQ((Steps[3].SystemFunction & RunStep::kHostFrameReturns) != 0, Case.Returns);
    RunBothWays(Case.Program);
    ExpectPausesOfTheGeneralPath(Case.Program, 20);
  }
}

TEST(RunStepsTest, StepLimitPausesInHostCallFramesWhereTheGeneralPathPauses) {
  ExpectPausesOfTheGeneralPath(HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}), 20);
  ExpectPausesOfTheGeneralPath(HostCallOf({Op(O::Gvar, 1, 1, 0)}, 0), 20);
  ExpectPausesOfTheGeneralPath(
      HostCallOf({Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Gvar, 0, -4, 0)}), 20);
}

TEST(RunStepsTest, HostCallFrameSuspendedByItsRoutinePausesWhereTheGeneralPathPauses) {
  // Two globals, and a local and a parameter (an instruction more); returning to a snapshot,
  // and straight to its pops (the calex one instruction earlier).
  const std::vector<TQorScript_Instruction> Arguments[] = {
      {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)},
      {Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Gvar, 0, -4, 0)}};
  for (const auto& Read : Arguments) {
    for (const bool ToPops : {false, true}) {
      SCOPED_TRACE(ToPops);
      const std::vector<TQorScript_Instruction> Program =
          HostCallOf(Read, T::Integer, &SumsAndTriplesTheFirst, T::Integer, 7, ToPops);
      const std::vector<TPause> Careful = PausesUnderLimit(Program, 0, true);
      EXPECT_EQ(PausesUnderLimit(Program, 0, false), Careful);
      ASSERT_EQ(Careful.size(), 2u);
      // After the calex.
      EXPECT_EQ(Careful[0].InstructionPointer, (ToPops ? 13 : 14) + std::ssize(Read));
    }
  }
}

// Host routines of strings: the length of the first argument plus the second, changing its copy
// of the first; the two joined as the result; a procedure that shows the stack and changes its
// copy.
void LengthPlusSecond(TScriptHostCall& Call) {
  Call.Result().SetInteger(static_cast<int64_t>(Call.Arg(0).String().size()) +
                           Call.Arg(1).Integer());
  Call.Arg(0).SetString("changed");
}
void JoinsItsArguments(TScriptHostCall& Call) {
  Call.Result().SetString(Call.Arg(0).String() + Call.Arg(1).String());
}
void SnapshotsAndChangesItsCopy(TScriptHostCall& Call) {
  SnapshotRoutine(Call);
  // A cell kept over a write and a cell made after it see the same copy.
  const TScriptHostCell Text = Call.Arg(0);
  Text.SetString(Text.String() + "!");
  Text.VarString() += Call.Arg(0).String();
  SnapshotRoutine(Call);
}

TEST(RunStepsTest, HostCallFramesOfStringsAgreeWithTheGeneralPath) {
  // Slot 0 holds "abc", slot 1 the integer 5; a local's copy of the string is "gvar mode 0" over
  // the result and the address, and the integer one slot further.
  const std::vector<TQorScript_Instruction> Globals = {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)};
  const std::vector<TQorScript_Instruction> Locals = {Op(O::Gvar, 0, -3, 0), Op(O::Incm, 0, 1),
                                                      Op(O::Copys, 1, -4, 0)};
  const struct {
    const char* Name;
    std::vector<TQorScript_Instruction> Arguments;
    uint8_t Result;
    TScriptHostProc Routine;
    std::string Error;
  } Cases[] = {
      {"function of a string global and an integer", Globals, T::Integer, &LengthPlusSecond, ""},
      {"function of a string local and an integer", Locals, T::Integer, &LengthPlusSecond, ""},
      {"string function of a string twice", {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 0, 0)},
       T::String, &JoinsItsArguments, ""},
      {"procedure of a string", {Op(O::Gvar, 1, 0, 0)}, 0, &SnapshotsAndChangesItsCopy, ""},
      {"string where a number is read", {Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 0, 0)}, T::Integer,
       &SumsAndTriplesTheFirst, "Error in opr: calex Host call: argument 1 is not a number (type code 10)"},
      {"number where a string is read", {Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::String,
       &JoinsItsArguments, "Error in opr: calex Host call: argument 1 is not a string (type code 6)"},
      {"string constant", {Op(O::Pushs, T::String, 0), Op(O::Gvar, 1, 0, 0)}, T::String,
       &JoinsItsArguments, ""},
  };
  for (const auto& Case : Cases) {
    for (const bool ToPops : {false, true}) {
      SCOPED_TRACE(std::string(Case.Name) + (ToPops ? ", returning to the pops" : ""));
      std::vector<TQorScript_Instruction> Program = HostCallOf(
          Case.Arguments, Case.Result, Case.Routine, T::String, 5, ToPops);
      // The string global's text, in place of the noop after the globals.
      Program[2] = Op(O::Lst, T::String, 0, 1);
      EXPECT_EQ(BuildRunSteps(Program, 1)[3].Kind, RunStep::HostFrame);
      const TRunResult Result = RunBothWays(Program, {"abc"});
      if (Case.Error.empty()) {
        EXPECT_TRUE(Result.Errors.empty());
        // The routine changed only its copy.
        ASSERT_FALSE(Result.Snapshots.empty());
        EXPECT_EQ(Result.Snapshots.back().rfind("[0:10] \"abc\" - [1:6] 5 - ", 0), 0u)
            << Result.Snapshots.back();
      } else {
        ASSERT_EQ(Result.Errors.size(), 1u);
        EXPECT_EQ(Result.Errors[0].second, Case.Error);
      }
    }
  }
}

TEST(RunStepsTest, StepLimitPausesInHostCallFramesOfStringsWhereTheGeneralPathPauses) {
  ExpectPausesOfTheGeneralPath(
      HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0)}, T::Integer, &LengthPlusSecond,
                 T::String),
      20);
  ExpectPausesOfTheGeneralPath(
      HostCallOf({Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 0, 0)}, T::String, &JoinsItsArguments,
                 T::String, 5, true),
      20);
}

// A host routine that asks for a trace: the run goes on traced from the next instruction.
void StartTrace(TScriptHostCall& Call) {
  Call.RunTime().OnTrace = [](TQorScript_RunTime&, int32_t Index, int32_t, const std::string&) {
    CurrentRunLog().Traces.emplace_back(Index, "");
  };
}

TEST(RunStepsTest, HostRoutineThatStartsATraceIsHonouredAtOnce) {
  const TQorScript_Instruction Start = Op(O::Calex, 0, ScriptHostProcHandle(&StartTrace), 0);
  TRunLog& Log = CurrentRunLog();
  Log = TRunLog();
  TQorScript_RunTime RunTime;
  RunTime.Reset(true);
  AssignTo(RunTime, {Op(O::Noop), Start, Op(O::Noop), Op(O::Noop), kHalt});
  RunTime.Run();
  std::vector<int32_t> Indices;
  for (const auto& [Index, Text] : Log.Traces) Indices.push_back(Index);
  EXPECT_EQ(Indices, (std::vector<int32_t>{1, 2, 3}));
}

// Host routines of object handles: an object result made from a number, a procedure that changes
// its copy of the handle and its number, and a function of both.
void HandleOfTheNumber(TScriptHostCall& Call) {
  Call.Result().SetHandle(static_cast<uint32_t>(Call.Arg(0).Integer()));
}
void ChangesItsCopies(TScriptHostCall& Call) {
  Call.Arg(0).SetHandle(Call.Arg(0).Handle() + 100);
  Call.Arg(1).SetInteger(Call.Arg(1).Integer() * 2);
}
void HandlePlusNumber(TScriptHostCall& Call) {
  Call.Result().SetInteger(static_cast<int64_t>(Call.Arg(0).Handle()) + Call.Arg(1).Integer());
}
void HandleAsNumber(TScriptHostCall& Call) { Call.Result().SetFloat(Call.Arg(0).Double()); }

// After the globals obj (slot 0, an object) and n (slot 1, 42), obj := HandleOfTheNumber(n) and a
// snapshot, then Tail: the stubs follow at Stubs (of HandleOfTheNumber, ChangesItsCopies,
// HandlePlusNumber and HandleAsNumber, two instructions each).
std::vector<TQorScript_Instruction> ObjectCalls(const std::vector<TQorScript_Instruction>& Tail) {
  std::vector<TQorScript_Instruction> Program = {
      Op(O::Pushs, T::Object, 0), Op(O::Pushs, T::Integer, 42), Op(O::Pushs, T::Object, 0),
      Op(O::Pushs, T::Cardinal, 5), Op(O::Gvar, 1, 1, 0), Op(O::Call, 0, -1), Op(O::Pops),
      Op(O::Pops), Op(O::Svar, 1, 0, 0), SnapshotOp()};
  Program.insert(Program.end(), Tail.begin(), Tail.end());
  Program.push_back(kHalt);
  const int32_t Stubs = static_cast<int32_t>(Program.size());
  Program[5].A = Stubs;
  for (const auto& [Routine, Mode] : {std::pair{&HandleOfTheNumber, 1}, {&ChangesItsCopies, 0},
                                      {&HandlePlusNumber, 1}, {&HandleAsNumber, 1}}) {
    const int32_t Arguments = Routine == &HandleOfTheNumber || Routine == &HandleAsNumber ? 1 : 2;
    Program.push_back(Op(O::Calex, static_cast<uint8_t>(Mode), ScriptHostProcHandle(Routine),
                         Arguments));
    Program.push_back(Op(O::Disc, 0, -Arguments));
  }
  return Program;
}

// A tail for ObjectCalls whose calls name the stubs by number (0 to 3, in ObjectCalls's order),
// with the snapshots and the error of its run.
struct TObjectCallCase {
  const char* Name;
  std::vector<TQorScript_Instruction> Tail;
  std::vector<std::string> Snapshots;
  std::string Error = {};
};

void PrintTo(const TObjectCallCase& Case, std::ostream* Out) { *Out << Case.Name; }

class ObjectCallsTest : public ::testing::TestWithParam<TObjectCallCase> {};

TEST_P(ObjectCallsTest, AgreesWithTheGeneralPath) {
  const TObjectCallCase& Case = GetParam();
  std::vector<TQorScript_Instruction> Program = ObjectCalls(Case.Tail);
  // A call's A names a stub by its number: the stubs follow the halt.
  const int32_t Stubs = static_cast<int32_t>(Program.size()) - 8;
  for (size_t I = 10; I < Program.size() - 9; ++I) {
    if (Program[I].Opcode == O::Call) Program[I].A = Stubs + 2 * Program[I].A;
  }
  const TRunResult Result = RunBothWays(Program);
  ExpectOutcome(Result, Case.Snapshots, Case.Error);
}

std::vector<TObjectCallCase> ObjectCallCases() {
  const TQorScript_Instruction S = SnapshotOp();
  const std::string Globals = "[0:25] 42 - [1:6] 42 - ";
  return {
      {"ProcedureChangesOnlyItsCopies",
       {Op(O::Pushs, T::Cardinal, 13), Op(O::Gvar, 1, 0, 0), Op(O::Gvar, 1, 1, 0),
        Op(O::Call, 0, 1), S, Op(O::Pops), Op(O::Pops), Op(O::Pops), S},
       {Globals, Globals + "[2:5] 13 - [3:25] 142 - [4:6] 84 - ", Globals}},
      {"FunctionOfAHandleAndANumber",
       {Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 14), Op(O::Gvar, 1, 0, 0),
        Op(O::Gvar, 1, 1, 0), Op(O::Call, 0, 2), Op(O::Pops), Op(O::Pops), Op(O::Pops),
        Op(O::Svar, 1, 1, 0), S},
       {Globals, "[0:25] 42 - [1:6] 84 - "}},
      // incm 1; copys 1 -2: a local copy of the handle, passed on, read by an operator and
      // passed where a number is read.
      {"LocalCopyOfAHandle",
       {Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0), Op(O::Pushs, T::Integer, 0),
        Op(O::Pushs, T::Cardinal, 17), Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0),
        Op(O::Gvar, 1, 1, 0), Op(O::Call, 0, 2), Op(O::Pops), Op(O::Pops), Op(O::Pops), S,
        Op(O::Pops), Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Pushs, T::Integer, 1),
        Op(O::Opr, 2), S},
       {Globals, Globals + "[2:25] 42 - [3:6] 84 - ", Globals + "[2:25] 42 - [3:25] 42 - "}},
      {"HandleReadAsANumber",
       {Op(O::Pushs, T::Single, 0), Op(O::Pushs, T::Cardinal, 13), Op(O::Gvar, 1, 0, 0),
        Op(O::Call, 0, 3), S},
       {Globals},
       "Error in opr: calex Host call: argument 0 is not a number (type code 25)"},
      {"HandleWhereANumberIsRead",
       {Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 14), Op(O::Gvar, 1, 0, 0),
        Op(O::Gvar, 1, 0, 0), Op(O::Call, 0, 2), S},
       {Globals},
       "Error in opr: calex Host call: argument 1 is not a number (type code 25)"},
      {"NumberWhereAHandleIsRead",
       {Op(O::Pushs, T::Cardinal, 13), Op(O::Gvar, 1, 1, 0), Op(O::Gvar, 1, 1, 0),
        Op(O::Call, 0, 1), S},
       {Globals},
       "Error in opr: calex Host call: argument 0 is not an object (type code 6)"},
  };
}

INSTANTIATE_TEST_SUITE_P(Cases, ObjectCallsTest, ::testing::ValuesIn(ObjectCallCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace qorvex
