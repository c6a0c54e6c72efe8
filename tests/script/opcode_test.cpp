// Each opcode's effects and failures, as programs that snapshot the stack or fail with a text.
#include <gtest/gtest.h>

#include <ostream>

#include <bit>
#include <limits>

#include "runtime_fixture.h"

namespace qorvex {
namespace {

using namespace test;
namespace T = ScriptType;
namespace O = Opcode;

// Operands at the ends of the 32-bit range probe the address and slot arithmetic, where adding or
// subtracting one can leave the range.
constexpr int32_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int32_t kInt32Min = std::numeric_limits<int32_t>::min();

// One small program and what running it must leave behind: the snapshots taken on the way and at
// most one error. Instruction indexes count from 0, also for jump targets.
struct TOpcodeCase {
  const char* Name;
  std::vector<TQorScript_Instruction> Program;
  // Ils and Lst pick from these by index: with x and yz, index 1 pushes yz, and an index past the
  // end is an error.
  std::vector<std::string> Strings;
  // One string per snapshot instruction that was reached, so an empty list and a list holding one
  // empty string differ: the first means the snapshot was jumped over, the second that it ran on
  // an empty stack. JumpcByteZeroJumps expects the first and JumpcIntegerTwoFallsThrough the
  // second, where the condition has also been popped.
  std::vector<std::string> Snapshots;
  std::string Error;  // "" when the program halts normally
  // Index of the instruction that failed, or the pointer value reached when it has left the
  // program: OprDivisionByZero fails at 2 after two pushes, GotoOutsideProgram reports its target
  // 50. At the low end of the range the report can differ from the target: JumpToLowestInteger
  // expects its target plus one.
  int32_t ErrorIndex = 0;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const TOpcodeCase& Case, std::ostream* Out) { *Out << Case.Name; }

// Several cases turn on whether two slots share one record. Gvar copies, so in
// GvarCopyIsIndependent adding 1 to the copy of 5 leaves 5 and 6. Incm followed by Moves makes an
// alias instead, so in OprOnAliasChangesVariable 7 + 1 lands in slot 0 and remains 8 after the
// alias is popped. Decm and Pops must therefore spare a record that another slot still uses.
// DecmBeyondStack shows the slot arithmetic: with the top at -1, the lowest slot to release is -1
// - 2147483647 + 1 = -2147483647.
std::vector<TOpcodeCase> OpcodeCases() {
  // A snapshot lists the slots from the bottom as [index:type], value and a dash, with nil for an
  // empty slot. In PushsByteWraps, [0:1] 44 is slot 0 holding a byte, since 300 wraps to 300 - 256
  // = 44.
  const TQorScript_Instruction S = SnapshotOp();
  // The operand is passed as an int32_t, so a Single travels as its bit pattern; converting 1.5f
  // by value would pass 1 instead.
  const int32_t OnePointFive = std::bit_cast<int32_t>(1.5f);
  return {
      {"PushsInteger", {Op(O::Pushs, T::Integer, -5), S, kHalt}, {}, {"[0:6] -5 - "}, ""},
      {"PushsByteWraps", {Op(O::Pushs, T::Byte, 300), S, kHalt}, {}, {"[0:1] 44 - "}, ""},
      {"PushsInt64HighHalfIsB", {Op(O::Pushs, T::Int64, -1, 0), S, kHalt}, {},
       {"[0:17] 4294967295 - "}, ""},
      {"PushsNeverForgesObject", {Op(O::Pushs, T::Object, 12345), S, kHalt}, {},
       {"[0:25] 0 - "}, ""},
      {"PushsWithBReplacesSlot",
       {Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 9), Op(O::Pushs, T::Byte, 300, -1),
        S, kHalt},
       {}, {"[0:1] 44 - [1:6] 9 - "}, ""},
      {"PushsStringIsEmpty", {Op(O::Pushs, T::String, 77), S, kHalt}, {}, {"[0:10] \"\" - "}, ""},
      {"GvarCopyIsIndependent",
       {Op(O::Pushs, T::Integer, 5), Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 1),
        Op(O::Opr, 2), S, kHalt},
       {}, {"[0:6] 5 - [1:6] 6 - "}, ""},
      {"GvarPlacesAtTopPlusB",
       {Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 6), Op(O::Gvar, 1, 0, -1), S, kHalt},
       {}, {"[0:6] 5 - [1:6] 5 - [2]:nil - "}, ""},
      {"MovesThenCopysChangesVariable",
       {Op(O::Pushs, T::Integer, 5), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0),
        Op(O::Pushs, T::Integer, 9), Op(O::Copys, 0, 0, -1), Op(O::Pops), Op(O::Decm, 0, 1), S,
        kHalt},
       {}, {"[0:6] 9 - "}, ""},
      {"CopysModeOneMakesNewRecord",
       {Op(O::Pushs, T::Integer, 5), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0),
        Op(O::Pushs, T::Single, OnePointFive), Op(O::Copys, 1, 0, -1), S, kHalt},
       {}, {"[0:6] 5 - [1:7] 1.50 - [2:7] 1.50 - "}, ""},
      {"SvarHandsOverSingle",
       {Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Single, OnePointFive), Op(O::Svar, 1, 0, 0),
        Op(O::Gvar, 1, 0, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), S, kHalt},
       {}, {"[0:7] 1.50 - [1:7] 2.50 - "}, ""},
      {"SvarWithBKeepsSource",
       {Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 4), Op(O::Pushs, T::Byte, 1),
        Op(O::Svar, 1, 0, -1), S, kHalt},
       {}, {"[0:6] 4 - [1:6] 4 - [2:1] 1 - "}, ""},
      {"CompLeavesOneByte",
       {Op(O::Pushs, T::Integer, 3), Op(O::Pushs, T::Integer, 4), Op(O::Comp, 2),
        Op(O::Pushs, T::Integer, 3), Op(O::Pushs, T::Integer, 3), Op(O::Comp, 0), S, kHalt},
       {}, {"[0:1] 1 - [1:1] 0 - "}, ""},
      {"CompOnSharedRecord",
       {Op(O::Pushs, T::Integer, 7), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0), Op(O::Incm, 0, 1),
        Op(O::Moves, 1, 0, 0), Op(O::Comp, 1), S, kHalt},
       {}, {"[0:6] 7 - [1:1] 1 - "}, ""},
      {"JumpcStringNeverJumps", {Op(O::Ils, T::String, 0), Op(O::Jumpc, 0, 3), S, kHalt}, {""},
       {""}, ""},
      {"JumpcByteZeroJumps", {Op(O::Pushs, T::Byte, 0), Op(O::Jumpc, 0, 3), S, kHalt}, {}, {}, ""},
      {"JumpcIntegerTwoFallsThrough", {Op(O::Pushs, T::Integer, 2), Op(O::Jumpc, 0, 3), S, kHalt},
       {}, {""}, ""},
      {"DiscContinuesAfterNamedInstruction",
       {Op(O::Pushs, T::Cardinal, 2), Op(O::Disc, 0, 0), Op(O::Pops), S, kHalt}, {},
       {"[0:5] 2 - "}, ""},
      {"DiscWrongFormat", {Op(O::Pushs, T::Integer, 0), Op(O::Disc, 0, 0)}, {}, {},
       "Error in opr: disc  Runtime error: return address has the wrong format", 1},
      {"DiscNotAvailable", {Op(O::Incm, 0, 1), Op(O::Disc, 0, 0)}, {}, {},
       "Error in opr: disc  Runtime error: return address is not available", 1},
      {"DiscBelowStack", {Op(O::Disc, 0, -5)}, {}, {},
       "Error in opr: disc  Runtime error: return address is not available", 0},
      {"DiscToLargestAddress", {Op(O::Pushs, T::Cardinal, kInt32Max), Op(O::Disc, 0, 0)}, {}, {},
       "Error in opr: ????? Runtime error: instruction pointer outside the program", kInt32Max},
      {"DecmKeepsAliasedVariables",
       {Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 2), Op(O::Incm, 0, 2),
        Op(O::Moves, 1, 0, -1), Op(O::Moves, 1, 1, 0), Op(O::Decm, 0, 2), S, kHalt},
       {}, {"[0:6] 1 - [1:6] 2 - "}, ""},
      {"DecmReleasesUnsharedValue", {Op(O::Pushs, T::String, 0), Op(O::Decm, 0, 1), S, kHalt}, {},
       {""}, ""},
      {"DecmNonPositiveOnlyMovesTop",
       {Op(O::Pushs, T::Integer, 1), Op(O::Decm, 0, -1), S, kHalt}, {}, {"[0:6] 1 - [1]:nil - "},
       ""},
      {"PopsOnAliasKeepsVariable",
       {Op(O::Pushs, T::Integer, 7), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0), Op(O::Pops), S,
        kHalt},
       {}, {"[0:6] 7 - "}, ""},
      {"OprOnAliasChangesVariable",
       {Op(O::Pushs, T::Integer, 7), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0),
        Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Pops), S, kHalt},
       {}, {"[0:6] 8 - "}, ""},
      {"OprNegatesInPlace", {Op(O::Pushs, T::Byte, 5), Op(O::Opr, 1), S, kHalt}, {},
       {"[0:1] 251 - "}, ""},
      {"OprUnknownModeNoEffect",
       {Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 6), Op(O::Opr, 10), S, kHalt}, {},
       {"[0:6] 5 - [1:6] 6 - "}, ""},
      {"OprDivisionByZero",
       {Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 0), Op(O::Opr, 5)}, {}, {},
       "Error in opr: opr   Division by zero", 2},
      {"OprEmptySlot", {Op(O::Incm, 0, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2)}, {}, {},
       "Error in opr: opr   Stack slot 0 is empty", 2},
      {"CalexUnassigned", {Op(O::Calex, 0, 0, 0)}, {}, {},
       "Error in opr: calex External method is not assigned", 0},
      {"CalexUnknownHandle", {Op(O::Calex, 0, kInt32Max, 0)}, {}, {},
       "Error in opr: calex External method is not assigned", 0},
      {"CalexCountBeyondStack", {Op(O::Pushs, T::Integer, 1), Op(O::Calex, 1, 0, kInt32Max)}, {},
       {}, "Error in opr: calex Host call: 2147483647 arguments exceed the stack", 1},
      {"CalexEmptyArgument", {Op(O::Incm, 0, 1), Op(O::Calex, 0, 0, 1)}, {}, {},
       "Error in opr: calex Stack slot 0 is empty", 1},
      {"OpcodeAbove19DoesNothing", {Op(20, 1, 2, 3), Op(255, 9, 9, 9), S, kHalt}, {}, {""}, ""},
      {"CvarAndNoopDoNothing", {Op(O::Cvar, 1, 5, 5), Op(O::Noop, 1, 5, 5), S, kHalt}, {}, {""},
       ""},
      {"IlsPushesString", {Op(O::Ils, T::String, 1, 0), S, kHalt}, {"x", "yz"},
       {"[0:10] \"yz\" - "}, ""},
      {"LstReplacesTopMinusB",
       {Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 2), Op(O::Lst, T::String, 0, 1), S,
        kHalt},
       {"x"}, {"[0:10] \"x\" - [1:6] 2 - "}, ""},
      {"LstBadIndex", {Op(O::Pushs, T::Integer, 1), Op(O::Lst, T::String, 5, 0)}, {"x"}, {},
       "Error in opr: lst   String index out of bounds (5)", 1},
      {"GvarOutsideSlots", {Op(O::Gvar, 1, 99999, 0)}, {}, {},
       "Error in opr: gvar  List index out of bounds (99999)", 0},
      {"PopsOnEmptyStack", {Op(O::Pops)}, {}, {},
       "Error in opr: pops  List index out of bounds (-1)", 0},
      {"IncmBeyondLimit", {Op(O::Incm, 0, kInt32Max)}, {}, {}, "Error in opr: incm  Stack overflow",
       0},
      {"DecmBeyondStack", {Op(O::Decm, 0, kInt32Max)}, {}, {},
       "Error in opr: decm  List index out of bounds (-2147483647)", 0},
      {"GotoOutsideProgram", {Op(O::Goto, 0, 50)}, {}, {},
       "Error in opr: ????? Runtime error: instruction pointer outside the program", 50},
      {"JumpToLowestInteger", {Op(O::Jump, 0, kInt32Min)}, {}, {},
       "Error in opr: ????? Runtime error: instruction pointer outside the program",
       kInt32Min + 1},
      {"RunsOffTheEnd", {Op(O::Pushs, T::Integer, 1)}, {}, {},
       "Error in opr: ????? Runtime error: instruction pointer outside the program", 1},
      {"CallContinuesAtTarget", {Op(O::Call, 0, 2), S, kHalt}, {}, {}, ""},
  };
}

// TestWithParam would add a second testing::Test base next to the one in RuntimeFixture, so the
// parameter comes in through WithParamInterface instead.
class OpcodeTest : public RuntimeFixture, public ::testing::WithParamInterface<TOpcodeCase> {};

TEST_P(OpcodeTest, RunsAsDefined) {
  const TOpcodeCase& Case = GetParam();
  Load(Case.Program, Case.Strings);
  RunTime.Run();
  EXPECT_EQ(Log.Snapshots, Case.Snapshots);
  if (Case.Error.empty()) {
    EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  } else {
    // A fatal check, because the lines below index the first error. Exactly one entry also shows
    // that a failure is not reported twice.
    ASSERT_EQ(Log.Errors.size(), 1u);
    EXPECT_EQ(Log.Errors[0].second, Case.Error);
    EXPECT_EQ(Log.Errors[0].first, Case.ErrorIndex);
  }
  // Halt or failure, every run completes with an empty stack.
  EXPECT_EQ(Log.AfterRuns, 1);
  // Top is the index of the uppermost slot, so -1 means none. Values still on the stack at the
  // halt, such as the 5 and 6 of GvarCopyIsIndependent, are gone once the run has ended.
  EXPECT_EQ(RunTime.Stack().Top, -1);
  EXPECT_TRUE(RunTime.Completed());
}

// gtest accepts letters, digits and underscores in these names and wants them unique, so the Name
// of a new case has to follow that.
INSTANTIATE_TEST_SUITE_P(Cases, OpcodeTest, ::testing::ValuesIn(OpcodeCases()),
                         [](const auto& Info) { return std::string(Info.param.Name); });

}  // namespace
}  // namespace qorvex
