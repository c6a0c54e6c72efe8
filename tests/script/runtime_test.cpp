// The virtual machine's run cycle: completion, events, trace text, stack growth, host calls,
// suspension, nesting and kept public values.
#include "script/runtime.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <ostream>
#include <string>

#include "core/script_object.h"
#include "runtime_fixture.h"
#include "script/script_error.h"

namespace qorvex {
namespace {

using namespace test;
namespace T = ScriptType;
namespace O = Opcode;

// kHalt is a jump with both operands zero. It completes the run in place, without a trace entry
// and with InstructionPointer still 0.
TEST_F(RuntimeFixture, HaltOnlyProgramCompletesAtOnce) {
  EnableTrace();
  Load({kHalt});
  RunTime.Run();
  EXPECT_EQ(Log.BeforeRuns, 1);
  EXPECT_EQ(Log.AfterRuns, 1);
  EXPECT_TRUE(Log.Traces.empty());
  EXPECT_TRUE(Log.Errors.empty());
  EXPECT_EQ(RunTime.InstructionPointer, 0);
}

// Without instructions Run still raises OnBeforeRun but not OnAfterRun, so the two counts need not
// match.
TEST_F(RuntimeFixture, EmptyProgramRunsNothing) {
  RunTime.Reset(true);
  RunTime.Run();
  EXPECT_EQ(Log.BeforeRuns, 1);
  EXPECT_EQ(Log.AfterRuns, 0);
  EXPECT_TRUE(Log.Errors.empty());
}

TEST_F(RuntimeFixture, AssignProgramTakesTheCompilersLists) {
  TQorScript_InstructionsList Program;
  // Operand 1 is a zero-based index into Strings and loads "b". A stack text entry reads
  // [slot:type code] and then the value.
  Program.AddCopy(Op(Opcode::Ils, T::String, 1));
  Program.AddCopy(SnapshotOp());
  Program.AddCopy(kHalt);
  Program.Strings.Add("a");
  Program.Strings.Add("b");
  RunTime.Reset(true);
  RunTime.AssignProgram(Program);
  RunTime.Run();
  EXPECT_EQ(Log.Snapshots, std::vector<std::string>{"[0:10] \"b\" - "});
}

TEST_F(RuntimeFixture, CompletedRunNeedsReset) {
  Load({SnapshotOp(), kHalt});
  RunTime.Run();
  // This Run finds the run completed and executes nothing. Reset(false) rewinds but keeps the
  // program, so the third Run needs no new Load.
  RunTime.Run();
  EXPECT_EQ(Log.Snapshots.size(), 1u);
  EXPECT_EQ(Log.AfterRuns, 1);
  RunTime.Reset(false);
  RunTime.Run();
  EXPECT_EQ(Log.Snapshots.size(), 2u);
  EXPECT_EQ(Log.AfterRuns, 2);
}

TEST_F(RuntimeFixture, StackOverflowWhenTopReaches8285) {
  int32_t TopAtFailure = 0;
  int32_t SlotsAtFailure = 0;
  // Replaces the fixture's handler to read the stack at the moment of failure, since Top is back
  // at -1 once Run returns. It still has to fill Log.Errors for the checks below.
  RunTime.OnRuntimeError = [&](TQorScript_RunTime& Sender, int32_t Index, const std::string& Text) {
    TopAtFailure = Sender.Stack().Top;
    SlotsAtFailure = Sender.Stack().SlotCount();
    Log.Errors.emplace_back(Index, Text);
  };
  Load({Op(O::Pushs, T::Integer, 1), Op(O::Goto, 0, 0)});
  EXPECT_EQ(RunTime.Stack().SlotCount(), 1035);
  RunTime.Run();
  ASSERT_EQ(Log.Errors.size(), 1u);
  EXPECT_EQ(Log.Errors[0], std::make_pair(0, std::string("Error in opr: pushs Stack overflow")));
  EXPECT_EQ(TopAtFailure, 8285);
  EXPECT_EQ(SlotsAtFailure, 8294);
  EXPECT_EQ(RunTime.Stack().Top, -1);
  EXPECT_EQ(RunTime.Stack().SlotCount(), 8294);  // the list never shrinks
}

TEST(StackTest, GrowsInFixedSteps) {
  TQorScript_Stack Stack;
  Stack.EnsureRoom(1024);
  EXPECT_EQ(Stack.SlotCount(), 1035);
  // Growth comes when Top is 9 below the slot count, and gives twice the count plus two. At 1035
  // slots, Top 1025 leaves 10 and changes nothing, while 1026 leaves 9 and gives 2 * 1035 + 2 =
  // 2072. The rows build on each other, so their order matters.
  const std::pair<int32_t, int32_t> kSteps[] = {{1025, 1035}, {1026, 2072}, {2063, 4146},
                                                {4137, 8294}, {8284, 8294}};
  for (const auto& [Top, Slots] : kSteps) {
    Stack.Top = Top;
    Stack.EnsureRoomForTop();
    EXPECT_EQ(Stack.SlotCount(), Slots) << "Top " << Top;
  }
  Stack.Top = 8285;
  EXPECT_THROW(Stack.EnsureRoomForTop(), EQorScriptError);
  EXPECT_EQ(Stack.SlotCount(), 8294);
}

TEST_F(RuntimeFixture, TraceTextAndIndices) {
  EnableTrace();
  Load({Op(O::Pushs, T::Integer, 5), Op(O::Ils, T::String, 0), Op(O::Pops), Op(O::Goto, 0, 5),
        Op(O::Noop), Op(O::Pops), kHalt},
       {"ab"});
  RunTime.Run();
  // An entry pairs the stack text from before an instruction with the index read after it. The
  // goto stands at 3 but is listed as 4, one less than its target 5, from where the normal step
  // leads to 5. The noop at 4 is skipped, and the halt leaves no entry.
  const std::vector<std::pair<int32_t, std::string>> Expected = {
      {0, "pushs: "},
      {1, "ils  : [0:6] 5 - "},
      {2, "pops : [0:6] 5 - [1:10] \"ab\" - "},
      {4, "goto : [0:6] 5 - "},
      {5, "pops : [0:6] 5 - "},
  };
  EXPECT_EQ(Log.Traces, Expected);
}

TEST_F(RuntimeFixture, FailedInstructionIsNotTraced) {
  EnableTrace();
  // disc expects a return address, which these tests push as a Cardinal, and finds an Integer.
  // Only the pushs is listed, because an entry is made after its instruction has succeeded.
  Load({Op(O::Pushs, T::Integer, 1), Op(O::Disc, 0, 0)});
  RunTime.Run();
  ASSERT_EQ(Log.Traces.size(), 1u);
  EXPECT_EQ(Log.Traces[0].first, 0);
  EXPECT_EQ(FirstError(), "Error in opr: disc  Runtime error: return address has the wrong format");
}

TEST_F(RuntimeFixture, StackTextOfEveryKind) {
  RunTime.Reset(true);
  TQorScript_Stack& Stack = RunTime.Stack();
  // Puts a value straight into a slot, past the instructions, to reach states such as a string
  // without its variable. Slot 0 is not filled and must print as nil.
  const auto Put = [&](int32_t Index, uint8_t Code) -> TQorScript_Value& {
    Stack.Slot(Index) = TQorScript_ValueRef(NewValue(Code));
    return *Stack.Slot(Index);
  };
  Put(1, T::Cardinal).Set(uint32_t{4294967295});
  Put(2, T::Double).Set(-2.126);
  Put(3, T::String);
  EnsureStringVar(Put(4, T::String)) = "q";
  Put(5, T::Object).Set(uint32_t{0x80000001});
  Put(6, T::Char).Set(uint8_t{'z'});
  Put(7, T::Raw32);
  Put(8, T::Extended).Set(123456789.0L);
  Stack.Top = 8;
  // A double is rounded to two decimals (-2.126 gives -2.13), a handle prints as a signed number
  // (0x80000001 gives -2147483647), and an extended keeps eight significant digits. Raw32 prints
  // no value.
  EXPECT_EQ(RunTime.StackText(),
            "[0]:nil - [1:5] 4294967295 - [2:8] -2.13 - [3:10] [nil string] - [4:10] \"q\" - "
            "[5:25] -2147483647 - [6:19] z - [7:129]  - [8:9] 1.2345679E+08 - ");
  RunTime.Reset(false);
}

// Host routines used below.
struct THostSeen {
  int32_t High = 0;
  int32_t Count = 0;
  bool HasResult = false;
  bool IsMethod = false;
  std::vector<std::string> Texts;
};
// Global because a host routine is a plain function pointer and cannot capture the fixture. SetUp
// does not clear it, but Inspect overwrites every field on each call.
THostSeen Seen;

void Inspect(TScriptHostCall& Call) {
  Seen.High = Call.High();
  Seen.Count = Call.Count();
  Seen.HasResult = Call.HasResult();
  Seen.IsMethod = Call.IsMethod();
  Seen.Texts.clear();
  for (int32_t I = 0; I < Call.Count(); ++I) {
    const uint8_t Code = Call.Arg(I).TypeCode();
    Seen.Texts.push_back(Code == T::String ? Call.Arg(I).String()
                                           : std::to_string(Call.Arg(I).Integer()));
  }
  // The programs push 0 as the result, so 42 in a snapshot proves that the write reached the slot.
  if (Call.HasResult()) Call.Result().SetInteger(42);
}

// The flag does not cut the call short: the calex finishes, 7 reaches the result slot, and the run
// stops before the next instruction.
void Pause(TScriptHostCall& Call) {
  Call.RunTime().Suspended = true;
  if (Call.HasResult()) Call.Result().SetInteger(7);
}

void PauseThenFail(TScriptHostCall& Call) {
  Call.RunTime().Suspended = true;
  Call.Fail("gave up");
}

void WantsString(TScriptHostCall& Call) { Call.Arg(0).String(); }
// With one argument High() is 1 while the only valid index is 0, so this read is out of range.
void ReadsBeyondArguments(TScriptHostCall& Call) { Call.Arg(Call.High()).Integer(); }
void ResultInProcedure(TScriptHostCall& Call) { Call.Result().SetInteger(1); }
void RunsOwnRuntimeAgain(TScriptHostCall& Call) { Call.RunTime().Run(); }

// Argument 0 is written before argument 1 is touched, so a call with one argument fails with the
// first write done. A result, if there is one, is left unset.
void AppendToVar(TScriptHostCall& Call) {
  Call.Arg(0).SetString(Call.Arg(0).String() + "!");
  Call.Arg(1).SetFloat(2.5L);  // an integer variable: rounded to even
}

void AppendToSecond(TScriptHostCall& Call) {
  Call.Arg(1).SetString(Call.Arg(1).String() + "!");
}

void StartTrace(TScriptHostCall& Call) {
  Call.RunTime().OnTrace = [](TQorScript_RunTime&, int32_t Index, int32_t,
                              const std::string& Text) {
    CurrentRunLog().Traces.emplace_back(Index, Text);
  };
}

void SetStepLimitOfTwo(TScriptHostCall& Call) { Call.RunTime().StepLimit = 2; }

// Mode 0 calls a procedure, 1 a function with a result slot, and 3 a function in method form with
// an object slot on top. Count covers the arguments alone, not the result, the Cardinal above it
// or the object.
TQorScript_Instruction Calex(TScriptHostProc Proc, uint8_t Mode, int32_t Count) {
  return Op(O::Calex, Mode, ScriptHostProcHandle(Proc), Count);
}

TEST_F(RuntimeFixture, HighForZeroParameters) {
  // A function call needs its slots in this order from below: result, Cardinal, arguments. Without
  // arguments the Cardinal is the top, and High() is -1 rather than Count().
  Load({Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 0), Calex(&Inspect, 1, 0),
        SnapshotOp(), kHalt});
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  EXPECT_EQ(Seen.High, -1);
  EXPECT_EQ(Seen.Count, 0);
  EXPECT_TRUE(Seen.HasResult);
  // The result slot is the one right below the top.
  EXPECT_EQ(Log.Snapshots, std::vector<std::string>{"[0:6] 42 - [1:5] 0 - "});
}

TEST_F(RuntimeFixture, HighForTwoParametersAndArgumentOrder) {
  // The result lies Count + 1 below the top, here 3 - 2 - 1 = 0. Arguments are numbered as pushed,
  // so 7 is argument 0. calex removes nothing: all four slots are still there for the snapshot.
  Load({Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 0), Op(O::Pushs, T::Integer, 7),
        Op(O::Ils, T::String, 0), Calex(&Inspect, 1, 2), SnapshotOp(), kHalt},
       {"ab"});
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  EXPECT_EQ(Seen.High, 2);
  EXPECT_EQ(Seen.Count, 2);
  EXPECT_EQ(Seen.Texts, (std::vector<std::string>{"7", "ab"}));
  EXPECT_EQ(Log.Snapshots,
            std::vector<std::string>{"[0:6] 42 - [1:5] 0 - [2:6] 7 - [3:10] \"ab\" - "});
}

// Up to three arguments are held in fixed arrays, more in a list; an inline argument or result
// is a scalar of the call in either, written back into its slot.
TEST_F(RuntimeFixture, FunctionOfEveryArgumentCountWritesItsInlineResult) {
  for (int32_t Count = 0; Count <= 5; ++Count) {
    SCOPED_TRACE(Count);
    std::vector<TQorScript_Instruction> Program = {Op(O::Pushs, T::Integer, 0),
                                                   Op(O::Pushs, T::Cardinal, 0)};
    std::string Expected = "[0:6] 42 - [1:5] 0 - ";
    std::vector<std::string> Texts;
    for (int32_t I = 0; I < Count; ++I) {
      // Integer is an inline kind and Byte is not, so from two arguments on the call mixes scalars
      // and value records. Count 3 pushes 10, 11 and 12 and expects "[2:6] 10 - [3:1] 11 - [4:6]
      // 12 - " after the first two slots.
      Program.push_back(Op(O::Pushs, I % 2 == 0 ? T::Integer : T::Byte, 10 + I));
      Expected += "[" + std::to_string(I + 2) + ":" + (I % 2 == 0 ? "6" : "1") + "] " +
                  std::to_string(10 + I) + " - ";
      Texts.push_back(std::to_string(10 + I));
    }
    Program.insert(Program.end(), {Calex(&Inspect, 1, Count), SnapshotOp(), kHalt});
    // Load resets the runtime but not the log, so the previous round's snapshot has to go.
    Log.Snapshots.clear();
    Load(Program);
    RunTime.Run();
    EXPECT_TRUE(Log.Errors.empty()) << FirstError();
    EXPECT_EQ(Seen.Texts, Texts);
    EXPECT_EQ(Log.Snapshots, std::vector<std::string>{Expected});
  }
}

TEST_F(RuntimeFixture, MethodFormSkipsTheObjectSlot) {
  // The object lies above the argument and is not in Count, which puts the result at 3 - 1 - 1 - 1
  // = 0. The pops then drops the Pointer, leaving slots 0 to 2 for the snapshot.
  Load({Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 0), Op(O::Pushs, T::Integer, 9),
        Op(O::Pushs, T::Pointer, 0), Calex(&Inspect, 3, 1), Op(O::Pops), SnapshotOp(), kHalt});
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  EXPECT_TRUE(Seen.IsMethod);
  EXPECT_EQ(Seen.Texts, std::vector<std::string>{"9"});
  EXPECT_EQ(Log.Snapshots, std::vector<std::string>{"[0:6] 42 - [1:5] 0 - [2:6] 9 - "});
}

TEST_F(RuntimeFixture, StringResultWithoutVariableGetsAnEmptyOne) {
  Load({Calex(&AppendToVar, 1, 2), SnapshotOp(), kHalt});
  // A result value that no instruction could make: a string without its string variable.
  TQorScript_Stack& Stack = RunTime.Stack();
  // Filled after Load, whose reset empties the stack. The string argument has no variable either:
  // it reads as empty and becomes "!". AppendToVar leaves the result alone, yet it must end as an
  // empty string, not as [nil string].
  Stack.Slot(0) = TQorScript_ValueRef(NewValue(T::String));
  Stack.Slot(1) = TQorScript_ValueRef(NewValue(T::Cardinal));
  Stack.Slot(2) = TQorScript_ValueRef(NewValue(T::String));
  Stack.Slot(3) = TQorScript_ValueRef(NewValue(T::Integer));
  Stack.Top = 3;
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  EXPECT_EQ(Log.Snapshots, std::vector<std::string>{
                               "[0:10] \"\" - [1:5] 0 - [2:10] \"!\" - [3:6] 2 - "});
}

// Each incm opens a slot, and moves in mode 1 makes it an alias, first of slot 0, then of slot 1.
// The two decm drop the aliases before the snapshot, so "a!" and 2 are read from the globals
// themselves.
TEST_F(RuntimeFixture, VarParameterWritesReachTheCallersVariable) {
  // Globals: slot 0 string "a", slot 1 integer; the call passes both by alias.
  Load({Op(O::Ils, T::String, 0), Op(O::Pushs, T::Integer, 0), Op(O::Incm, 0, 1),
        Op(O::Moves, 1, 0, 0), Op(O::Incm, 0, 1), Op(O::Moves, 1, 1, 0), Calex(&AppendToVar, 0, 2),
        Op(O::Decm, 0, 1), Op(O::Decm, 0, 1), SnapshotOp(), kHalt},
       {"a"});
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  EXPECT_EQ(Log.Snapshots, std::vector<std::string>{"[0:10] \"a!\" - [1:6] 2 - "});
}

// gvar in mode 1 puts the copy in slot 1, and moves puts the alias in slot 2. Slots 0 and 2 are
// one value and both show "a!"; a copy still tied to the global would change with them.
TEST_F(RuntimeFixture, VarParameterWriteLeavesTheValueCopyAlone) {
  // Global string "a" passed twice: as a value (a copy) and by alias.
  Load({Op(O::Ils, T::String, 0), Op(O::Gvar, 1, 0), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0),
        Calex(&AppendToSecond, 0, 2), SnapshotOp(), kHalt},
       {"a"});
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  EXPECT_EQ(Log.Snapshots,
            std::vector<std::string>{"[0:10] \"a!\" - [1:10] \"a\" - [2:10] \"a!\" - "});
}

TEST_F(RuntimeFixture, WritesToAStringConstantLeaveItsOtherLoadsAlone) {
  // "a" loaded by ils into slot 0 and by pushs and lst into slot 1; a copy of slot 1 and an
  // alias of slot 0 go to a routine that appends to the alias; then "a" is loaded once more.
  Load({Op(O::Ils, T::String, 0), Op(O::Pushs, T::String, 0), Op(O::Lst, T::String, 0, 0),
        Op(O::Gvar, 1, 1), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0),
        Calex(&AppendToSecond, 0, 2), Op(O::Ils, T::String, 0), SnapshotOp(), kHalt},
       {"a"});
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  // Slots 0 and 3 are the one value written to. Slots 1, 2 and 4 must still read "a"; a write that
  // went through to the program's constant would show up in slot 4.
  EXPECT_EQ(Log.Snapshots, std::vector<std::string>{"[0:10] \"a!\" - [1:10] \"a\" - "
                                                    "[2:10] \"a\" - [3:10] \"a!\" - "
                                                    "[4:10] \"a\" - "});
}

TEST_F(RuntimeFixture, TraceSetByAHostRoutineStartsWithItsCalex) {
  Load({Op(O::Pushs, T::Integer, 1), Calex(&StartTrace, 0, 0), Op(O::Pops), kHalt});
  RunTime.Run();
  const std::vector<std::pair<int32_t, std::string>> Expected = {
      {1, "calex: "},  // the stack before the calex was not traced
      {2, "pops : [0:6] 1 - "},
  };
  EXPECT_EQ(Log.Traces, Expected);
}

TEST_F(RuntimeFixture, StepLimitSetByAHostRoutineCountsItsCalex) {
  // The limit is set during the first instruction, which already counts: the calex is step 1, the
  // noop at 1 is step 2, and the run suspends with InstructionPointer at 2.
  Load({Calex(&SetStepLimitOfTwo, 0, 0), Op(O::Noop), Op(O::Noop), Op(O::Noop), kHalt});
  RunTime.Run();
  EXPECT_TRUE(RunTime.Suspended);
  EXPECT_EQ(RunTime.InstructionPointer, 2);
}

TEST_F(RuntimeFixture, SuspendAndResume) {
  Load({Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 0), Calex(&Pause, 1, 0),
        SnapshotOp(), kHalt});
  RunTime.Run();
  EXPECT_TRUE(RunTime.Suspended);
  // Already past the calex at 2, so resuming goes on with the snapshot and does not call Pause
  // again.
  EXPECT_EQ(RunTime.InstructionPointer, 3);
  EXPECT_EQ(RunTime.Stack().Top, 1);
  EXPECT_EQ(IntegerOf(RunTime.Stack().ValueAt(0)), 7);  // the result is already stored
  EXPECT_EQ(Log.AfterRuns, 0);
  EXPECT_TRUE(Log.Snapshots.empty());

  RunTime.Run();  // still suspended: nothing runs
  EXPECT_TRUE(Log.Snapshots.empty());

  RunTime.Suspended = false;
  RunTime.Run();
  EXPECT_EQ(Log.Snapshots, std::vector<std::string>{"[0:6] 7 - [1:5] 0 - "});
  EXPECT_EQ(Log.AfterRuns, 1);
  // Every Run call raised OnBeforeRun, even the one that found the run suspended and executed
  // nothing.
  EXPECT_EQ(Log.BeforeRuns, 3);
}

TEST_F(RuntimeFixture, ResetReleasesWhatASuspendedRunLeft) {
  Load({Op(O::Ils, T::String, 0), Calex(&Pause, 0, 0), kHalt}, {"left on the stack"});
  RunTime.Run();
  ASSERT_TRUE(RunTime.Suspended);
  RunTime.Suspended = false;
  RunTime.Reset(true);  // LeakSanitizer checks that the string went with it
  EXPECT_EQ(RunTime.Stack().Top, -1);
}

TEST_F(RuntimeFixture, FailureWhileSuspendedCompletesTheRun) {
  // The failure outranks the suspension: the run completes, the stack is emptied and OnAfterRun
  // fires, though Suspended stays set. The snapshot is not reached, even after the flag is
  // cleared.
  Load({Op(O::Pushs, T::Integer, 1), Calex(&PauseThenFail, 0, 0), SnapshotOp(), kHalt});
  RunTime.Run();
  EXPECT_EQ(FirstError(), "Error in opr: calex gave up");
  EXPECT_EQ(Log.Errors[0].first, 1);
  EXPECT_TRUE(RunTime.Suspended);
  EXPECT_EQ(Log.AfterRuns, 1);
  EXPECT_EQ(RunTime.Stack().Top, -1);
  // Resuming does not repeat the failed call.
  RunTime.Suspended = false;
  RunTime.Run();
  EXPECT_EQ(Log.Errors.size(), 1u);
  EXPECT_TRUE(Log.Snapshots.empty());
}

TEST_F(RuntimeFixture, ReenteredRunReturnsAtOnce) {
  Load({Calex(&RunsOwnRuntimeAgain, 0, 0), SnapshotOp(), kHalt});
  // The nested Run returns before it raises OnBeforeRun, which is why both counts stay at 1.
  RunTime.Run();
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  EXPECT_EQ(Log.Snapshots.size(), 1u);
  EXPECT_EQ(Log.BeforeRuns, 1);
  EXPECT_EQ(Log.AfterRuns, 1);
}

// RunsInner has no other way to get at the second runtime. The test stores the address of a local
// here, so the pointer is usable only while that test runs.
TQorScript_RunTime* Inner = nullptr;
void RunsInner(TScriptHostCall&) { Inner->Run(); }

TEST_F(RuntimeFixture, HostRoutineRunsAnotherRuntime) {
  TQorScript_RunTime Other;
  // Both programs write to the one log, the inner first because it runs to its end inside the
  // outer calex. The outer snapshot shows only its own 1, as each runtime has its own stack.
  AssignTo(Other, {Op(O::Pushs, T::Integer, 3), SnapshotOp(), kHalt});
  Inner = &Other;
  Load({Op(O::Pushs, T::Integer, 1), Calex(&RunsInner, 0, 0), SnapshotOp(), kHalt});
  RunTime.Run();
  EXPECT_EQ(Log.Snapshots, (std::vector<std::string>{"[0:6] 3 - ", "[0:6] 1 - "}));
  EXPECT_TRUE(Other.Completed());
}

struct THostFailureCase {
  const char* Name;
  std::vector<TQorScript_Instruction> Program;
  std::string Error;
};

// Names the case in test listings instead of dumping its bytes.
void PrintTo(const THostFailureCase& Case, std::ostream* Out) { *Out << Case.Name; }

class HostFailureTest : public RuntimeFixture,
                        public ::testing::WithParamInterface<THostFailureCase> {};

// The programs need no halt, since each ends at its failing calex. Whatever the cause, the run
// must report the error, empty the stack and raise OnAfterRun once.
TEST_P(HostFailureTest, FailsCleanly) {
  Load(GetParam().Program, {"text"});
  RunTime.Run();
  EXPECT_EQ(FirstError(), GetParam().Error);
  EXPECT_EQ(RunTime.Stack().Top, -1);
  EXPECT_EQ(Log.AfterRuns, 1);
}

// In the last case AppendToVar turns argument 0 into "text!" and then fails on argument 1, because
// Count is 1. The integer result slot plays no part in that error.
INSTANTIATE_TEST_SUITE_P(
    Cases, HostFailureTest,
    ::testing::Values(
        THostFailureCase{"IntegerForString",
                         {Op(O::Pushs, T::Integer, 3), Calex(&WantsString, 0, 1)},
                         "Error in opr: calex Host call: argument 0 is not a string (type code 6)"},
        THostFailureCase{"TrailingNilElement",
                         {Op(O::Pushs, T::Integer, 3), Calex(&ReadsBeyondArguments, 0, 1)},
                         "Error in opr: calex Host call: argument 1 out of range (1 arguments)"},
        THostFailureCase{"NoArgumentsAtAll", {Calex(&WantsString, 0, 0)},
                         "Error in opr: calex Host call: argument 0 out of range (0 arguments)"},
        THostFailureCase{"ResultOfProcedure", {Calex(&ResultInProcedure, 0, 0)},
                         "Error in opr: calex Host call: the routine has no result"},
        THostFailureCase{"StringIntoIntegerResult",
                         {Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 0),
                          Op(O::Ils, T::String, 0), Calex(&AppendToVar, 1, 1)},
                         "Error in opr: calex Host call: argument 1 out of range (1 arguments)"}),
    [](const auto& Info) { return std::string(Info.param.Name); });

class TNode : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TNode", nullptr)
 public:
  explicit TNode(int NodeId) : Id(NodeId) {}
  int Id;
};
class TLight : public TNode {
  // The script parent is named separately from the C++ base. A cell hands out a TNode only where
  // both hold; TFakeNode below has just the first and is refused.
  QORVEX_SCRIPT_CLASS("TLight", &TNode::StaticScriptClass())
 public:
  using TNode::TNode;
};
class TSound : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TSound", nullptr)
};
// Global so that the host routines can reach it. It outlives each test, so TearDown has to drop
// its handle.
TLight LightObject{11};
int LastSeenId = 0;

void MakeLight(TScriptHostCall& Call) { Call.Result().SetObject(&LightObject); }
void UseNode(TScriptHostCall& Call) { LastSeenId = Call.Arg(0).ObjectAs<TNode>()->Id; }
void UseSound(TScriptHostCall& Call) { Call.Arg(0).ObjectAs<TSound>(); }

class ObjectHandleTest : public RuntimeFixture {
 protected:
  void TearDown() override { LightObject.DropScriptHandle(); }
  // Makes an object through one host routine and hands it to another.
  void RunWith(TScriptHostProc User) {
    // MakeLight writes the handle to slot 0, below the Cardinal. The pops removes the Cardinal, so
    // the object is on top and becomes the single argument of User.
    Load({Op(O::Pushs, T::Object, 0), Op(O::Pushs, T::Cardinal, 0), Calex(&MakeLight, 1, 0),
          Op(O::Pops), Calex(User, 0, 1), kHalt});
    RunTime.Run();
  }
};

TEST_F(ObjectHandleTest, HandleReachesObjectOfDerivedClass) {
  LastSeenId = 0;
  RunWith(&UseNode);
  EXPECT_TRUE(Log.Errors.empty()) << FirstError();
  EXPECT_EQ(LastSeenId, 11);
}

TEST_F(ObjectHandleTest, WrongClassIsARuntimeError) {
  // The handle is live and only the class does not fit; the error text is the same as for a stale
  // handle.
  RunWith(&UseSound);
  EXPECT_EQ(FirstError(), "Error in opr: calex Host call: argument 0 is not a live TSound object");
}

// TNode after another polymorphic base: reaching the TNode moves the pointer.
struct TLeadingBase {
  virtual ~TLeadingBase() = default;
  int64_t Filler = 0;
};
class TDoor : public TLeadingBase, public TNode {
  QORVEX_SCRIPT_CLASS("TDoor", &TNode::StaticScriptClass())
 public:
  using TNode::TNode;
};
// A script class derived from TNode's whose object is no TNode.
class TFakeNode : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TFakeNode", &TNode::StaticScriptClass())
};

// Read from a value cell and from an inline scalar cell alike.
TEST(ObjectCellTest, EachDerivedTypeConvertsAsItsOwnWhateverCameBefore) {
  TNode Node{33};
  TLight Light{11};
  TDoor Door{22};
  TFakeNode Fake;
  struct TCase {
    TScriptObject* Object;
    int Id;  // 0: refused
  };
  // Neighbouring rows are of different classes, so a pointer adjustment or a refusal carried over
  // from the row before would show. Door needs an adjustment to reach its TNode, and rows after
  // Fake must succeed again.
  const TCase Cases[] = {{&Light, 11}, {&Door, 22}, {&Node, 33}, {&Door, 22}, {&Light, 11},
                         {&Fake, 0},   {&Node, 33}, {&Light, 11}, {&Fake, 0}, {&Door, 22}};
  for (const bool Inline : {false, true}) {
    for (const TCase& Case : Cases) {
      TQorScript_Value Value;
      Value.TypeCode = T::Object;
      Value.Set(Case.Object->ScriptHandle());
      TScriptHostScalar Scalar{Case.Object->ScriptHandle(), T::Object};
      const TScriptHostCell Cell = Inline ? TScriptHostCell(&Scalar, 0) : TScriptHostCell(&Value, 0);
      if (Case.Id != 0) {
        EXPECT_EQ(Cell.ObjectAs<TNode>()->Id, Case.Id);
      } else {
        try {
          Cell.ObjectAs<TNode>();
          ADD_FAILURE() << "an object that is no TNode passed";
        } catch (const EQorScriptError& Failure) {
          EXPECT_STREQ(Failure.what(), "Host call: argument 0 is not a live TNode object");
        }
      }
    }
  }
  // A stale handle and a cell of another kind are refused; nil is no object.
  const uint32_t Stale = Node.ScriptHandle();
  Node.DropScriptHandle();
  struct TRefusal {
    TScriptHostScalar Scalar;
    const char* Failure;
  };
  // ObjectOrNilAs is lenient about nil only. The second row holds a live handle under the Integer
  // code, and the code decides.
  const TRefusal Refusals[] = {
      {{Stale, T::Object}, "Host call: argument 0 is not a live TNode object"},
      {{Light.ScriptHandle(), T::Integer}, "Host call: argument 0 is not an object (type code 6)"},
  };
  for (TRefusal Refusal : Refusals) {
    try {
      TScriptHostCell(&Refusal.Scalar, 0).ObjectOrNilAs<TNode>();
      ADD_FAILURE() << Refusal.Failure;
    } catch (const EQorScriptError& Failure) {
      EXPECT_STREQ(Failure.what(), Refusal.Failure);
    }
  }
  TScriptHostScalar Nil{0, T::Object};
  EXPECT_EQ(TScriptHostCell(&Nil, 0).ObjectOrNilAs<TNode>(), nullptr);
}

// A handle found again is the object it named for as long as it is live: once the object
// dropped it, it is refused, even right after it was found and when its slot names another
// object now; objects found in turn are each found as themselves.
TEST(ObjectCellTest, HandleFoundAgainIsRefusedOnceStale) {
  TNode First{1};
  TLight Second{2};
  TNode Third{3};
  // Gives the Id of the object found, or 0 for a refusal, which is why the Ids start at 1.
  const auto Found = [](uint32_t Handle) {
    TScriptHostScalar Scalar{Handle, T::Object};
    try {
      return TScriptHostCell(&Scalar, 0).ObjectAs<TNode>()->Id;
    } catch (const EQorScriptError& Failure) {
      EXPECT_STREQ(Failure.what(), "Host call: argument 0 is not a live TNode object");
      return 0;
    }
  };
  const uint32_t FirstHandle = First.ScriptHandle();
  const uint32_t SecondHandle = Second.ScriptHandle();
  EXPECT_EQ(Found(FirstHandle), 1);
  EXPECT_EQ(Found(FirstHandle), 1);
  EXPECT_EQ(Found(SecondHandle), 2);
  EXPECT_EQ(Found(FirstHandle), 1);
  First.DropScriptHandle();
  // The lookup just before was of this same handle, so a remembered answer would still name First
  // if the drop went unnoticed.
  EXPECT_EQ(Found(FirstHandle), 0);
  // The freed slot goes to the next object registered, under a new generation.
  const uint32_t ThirdHandle = Third.ScriptHandle();
  EXPECT_NE(ThirdHandle, FirstHandle);
  EXPECT_EQ(Found(ThirdHandle), 3);
  // The object found last now sits in First's old slot, so a comparison of slots alone would give
  // 3 here.
  EXPECT_EQ(Found(FirstHandle), 0);
  EXPECT_EQ(Found(SecondHandle), 2);
  Second.DropScriptHandle();
  EXPECT_EQ(Found(SecondHandle), 0);
  EXPECT_EQ(Found(ThirdHandle), 3);
}

// The single and double forms of the number accessors give what the extended ones give, on
// every numeric kind: ties and overflow of the single rounding, integers rounded to even, int64
// and extended numbers that double cannot hold, NaN and infinities.
TEST(NumberCellTest, DoubleAndSingleFormsMatchTheExtendedOnes) {
  const uint8_t Codes[] = {T::Byte,   T::ShortInt, T::Word,     T::SmallInt, T::Cardinal,
                           T::Integer, T::Single,  T::Double,   T::Extended, T::Int64};
  // 2.5 and -3.5 are ties that round to even, to 2 and -4. 0x1.000001p0 is 1 + 2^-24, halfway
  // between two singles, and 1e300 is beyond the range of single. 2^62 + 1024 is the next double
  // after 2^62 and too fine for single.
  const double Numbers[] = {0.0,       -0.0,   2.5,    -3.5,    0x1.000001p0, 0.1, 1e300,
                            -1e-310,   255.0,  4294967295.0,    0x1p62 + 1024.0,
                            std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::quiet_NaN()};
  // The widest kind, extended, fills 10 bytes; the rest of its 16 is padding.
  const auto Payload = [](const TQorScript_Value& Value) {
    return std::string(reinterpret_cast<const char*>(Value.Payload), 10);
  };
  for (const uint8_t Code : Codes) {
    for (const double Number : Numbers) {
      SCOPED_TRACE(testing::Message() << "code " << int{Code} << ", " << Number);
      const bool Finite = std::isfinite(Number);
      if (!Finite && !IsFloatType(Code)) continue;  // an integer cell refuses no number
      TQorScript_Value Extended;
      Extended.TypeCode = Code;
      TScriptHostCell(&Extended, 0).SetFloat(static_cast<long double>(Number));
      TQorScript_Value Double;
      Double.TypeCode = Code;
      TScriptHostCell(&Double, 0).SetFloat(Number);
      EXPECT_EQ(Payload(Double), Payload(Extended));
      TQorScript_Value Single;
      Single.TypeCode = Code;
      TScriptHostCell(&Single, 0).SetFloat(static_cast<float>(Number));
      // Widening a float to long double is exact, so both calls get the same number and a
      // difference can only come from the overload.
      TQorScript_Value SingleExtended;
      SingleExtended.TypeCode = Code;
      TScriptHostCell(&SingleExtended, 0)
          .SetFloat(static_cast<long double>(static_cast<float>(Number)));
      EXPECT_EQ(Payload(Single), Payload(SingleExtended));
      const TScriptHostCell Read(&Extended, 0);
      const double Expected = static_cast<double>(Read.Float());
      // Compared as bits, because under == NaN differs from itself and -0.0 equals 0.0.
      EXPECT_EQ(std::bit_cast<uint64_t>(Read.Double()), std::bit_cast<uint64_t>(Expected));
    }
  }
  // Int64 and extended numbers beyond double's 53 bits are rounded once.
  TQorScript_Value Wide;
  Wide.TypeCode = T::Int64;
  Wide.Set(int64_t{(int64_t{1} << 62) + 1});
  EXPECT_EQ(TScriptHostCell(&Wide, 0).Double(), 0x1p62);
  Wide.TypeCode = T::Extended;
  Wide.Set(1.0L / 3);
  EXPECT_EQ(TScriptHostCell(&Wide, 0).Double(), 1.0 / 3);
  TQorScript_Value Text;
  Text.TypeCode = T::String;
  EXPECT_THROW(TScriptHostCell(&Text, 0).Double(), EQorScriptError);
  EXPECT_THROW(TScriptHostCell(&Text, 0).SetFloat(1.0), EQorScriptError);
}

// A scalar of a call (an inline slot's copy) reads, writes and refuses as a record of the same
// code and bits does, for each of the three inline kinds.
TEST(NumberCellTest, ScalarCellsBehaveAsRecordsOfTheirKind) {
  using TWrite = void (*)(const TScriptHostCell&);
  // Nothing here says which writes must fail, only that scalar and record do the same, failure
  // text included. 2^40 + 5 needs more than 32 bits and checks that both treat the excess alike.
  const std::pair<const char*, TWrite> Writes[] = {
      {"SetInteger(-7)", [](const TScriptHostCell& Cell) { Cell.SetInteger(-7); }},
      {"SetInteger(2^40 + 5)",
       [](const TScriptHostCell& Cell) { Cell.SetInteger((int64_t{1} << 40) + 5); }},
      {"SetFloat(2.5L)", [](const TScriptHostCell& Cell) { Cell.SetFloat(2.5L); }},
      {"SetFloat(-3.5)", [](const TScriptHostCell& Cell) { Cell.SetFloat(-3.5); }},
      {"SetFloat(0.1f)", [](const TScriptHostCell& Cell) { Cell.SetFloat(0.1f); }},
      {"SetBoolean(true)", [](const TScriptHostCell& Cell) { Cell.SetBoolean(true); }},
      {"SetString", [](const TScriptHostCell& Cell) { Cell.SetString("x"); }},
      {"SetChar", [](const TScriptHostCell& Cell) { Cell.SetChar('x'); }},
      {"SetHandle", [](const TScriptHostCell& Cell) { Cell.SetHandle(1); }},
  };
  // The bits 0xFFFFFFF9 are -7 as Integer and 4294967289 as Cardinal, so a cell that ignored its
  // code would misread one of them.
  const std::pair<uint8_t, uint32_t> Scalars[] = {
      {T::Integer, 0xFFFFFFF9u},
      {T::Cardinal, 0xFFFFFFF9u},
      {T::Single, std::bit_cast<uint32_t>(-2.5f)}};
  // What a cell gives, or the failure text.
  const auto Reads = [](const TScriptHostCell& Cell) {
    std::string Text;
    using TRead = std::string (*)(const TScriptHostCell&);
    const TRead ReadsOfCell[] = {
        [](const TScriptHostCell& C) { return std::to_string(C.Integer()); },
        [](const TScriptHostCell& C) { return std::to_string(C.Boolean()); },
        [](const TScriptHostCell& C) { return std::to_string(static_cast<double>(C.Float())); },
        [](const TScriptHostCell& C) { return std::to_string(C.Double()); },
        [](const TScriptHostCell& C) { return C.String(); },
        [](const TScriptHostCell& C) { return std::string(1, C.Char()); },
        [](const TScriptHostCell& C) { return std::to_string(C.Handle()); }};
    // Each read is caught on its own, so a refusal becomes part of the text and the later reads
    // still run.
    for (const TRead Read : ReadsOfCell) {
      try {
        Text += Read(Cell) + "; ";
      } catch (const EQorScriptError& Failure) {
        Text += std::string(Failure.what()) + "; ";
      }
    }
    return Text;
  };
  for (const auto& [Code, Bits] : Scalars) {
    TScriptHostScalar Scalar{Bits, Code};
    TQorScript_Value Record;
    Record.TypeCode = Code;
    Record.Set(Bits);
    EXPECT_EQ(Reads(TScriptHostCell(&Scalar, 1)), Reads(TScriptHostCell(&Record, 1)));
    EXPECT_EQ(TScriptHostCell(&Scalar, 1).TypeCode(), Code);
    // The pair is not renewed between writes, so each write starts from what the one before left,
    // and both must agree after a refused write too.
    for (const auto& [Name, Write] : Writes) {
      SCOPED_TRACE(testing::Message() << "code " << int{Code} << ": " << Name);
      std::string ScalarFailure;
      std::string RecordFailure;
      try {
        Write(TScriptHostCell(&Scalar, TScriptHostCell::kResultIndex));
      } catch (const EQorScriptError& Failure) {
        ScalarFailure = Failure.what();
      }
      try {
        Write(TScriptHostCell(&Record, TScriptHostCell::kResultIndex));
      } catch (const EQorScriptError& Failure) {
        RecordFailure = Failure.what();
      }
      EXPECT_EQ(ScalarFailure, RecordFailure);
      EXPECT_EQ(Scalar.Code, Code);
      EXPECT_EQ(Scalar.Bits, Record.Get<uint32_t>());
      EXPECT_EQ(Record.Get<uint64_t>() >> 32, 0u);  // the kinds are 32 bits wide
    }
  }
}

TEST_F(ObjectHandleTest, StaleHandleIsARuntimeError) {
  // Taken while the object is registered and dropped at once, so the number is well formed but
  // names no live object.
  const uint32_t Handle = LightObject.ScriptHandle();
  LightObject.DropScriptHandle();
  Load({Op(O::Pushs, T::Object, 0), Calex(&UseNode, 0, 1), kHalt});
  RunTime.Stack().EnsureRoom(0);
  RunTime.Run();  // nil: the handle cannot be forged through pushs
  EXPECT_EQ(FirstError(), "Error in opr: calex Host call: argument 0 is nil");
  RunTime.Reset(false);
  Log.Errors.clear();
  // A stale handle that reached a cell anyway (as a kept copy would) is refused.
  Load({Calex(&UseNode, 0, 1), kHalt});
  RunTime.Stack().Slot(0) = TQorScript_ValueRef(NewValue(T::Object));
  // Storing the handle raises no error; the refusal comes when the routine asks for the object.
  RunTime.Stack().Slot(0)->Set(Handle);
  RunTime.Stack().Top = 0;
  RunTime.Run();
  EXPECT_EQ(FirstError(), "Error in opr: calex Host call: argument 0 is not a live TNode object");
}

TEST_F(RuntimeFixture, FailureInsideProcedureWithVarParametersFreesOnce) {
  // Global string at slot 0; main pushes a return address and an alias of the global, calls a
  // procedure at 5 that divides by zero.
  Load({Op(O::Ils, T::String, 0), Op(O::Pushs, T::Cardinal, 4), Op(O::Incm, 0, 1),
        Op(O::Moves, 1, 0, 0), Op(O::Call, 0, 5), Op(O::Pushs, T::Integer, 1),
        Op(O::Pushs, T::Integer, 0), Op(O::Opr, 5)},
       {"shared"});
  // Slot 0 is declared public, so its value is kept when the run ends, here even through a
  // failure.
  RunTime.PublicVars().Add("G", "Main", 0);
  RunTime.Run();
  EXPECT_EQ(FirstError(), "Error in opr: opr   Division by zero");
  EXPECT_EQ(RunTime.Stack().Top, -1);
  ASSERT_EQ(RunTime.KeptPublicValues().size(), 1u);
  EXPECT_EQ(StringOf(*RunTime.KeptPublicValues()[0]), "shared");
  // Slot 0 and the alias in slot 2 both referred to this value. A count of 1 means that each let
  // go exactly once and the kept list is the only holder.
  EXPECT_EQ(RunTime.KeptPublicValues()[0]->RefCount, 1);
}

TEST_F(RuntimeFixture, CompletedRunKeepsPublicValues) {
  Load({Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 6), kHalt});
  RunTime.PublicVars().Add("A", "Main", 1);
  // The top is 1 at the end, so slot 9 is skipped without an error. Kept values follow the order
  // of Add, not of the slots: A gives 6 from slot 1, then B gives 5 from slot 0.
  RunTime.PublicVars().Add("Missing", "Main", 9);
  RunTime.PublicVars().Add("B", "Main", 0);
  RunTime.Run();
  ASSERT_EQ(RunTime.KeptPublicValues().size(), 2u);
  EXPECT_EQ(IntegerOf(*RunTime.KeptPublicValues()[0]), 6);
  EXPECT_EQ(IntegerOf(*RunTime.KeptPublicValues()[1]), 5);
  // The next completed run replaces them; the earlier ones are freed.
  RunTime.Reset(false);
  // AssignTo rather than Load, because Load resets with true, which clears the kept values this
  // run has to replace. The public variables survive Reset(false), so B is again at index 1, now
  // with 8.
  AssignTo(RunTime, {Op(O::Pushs, T::Integer, 8), Op(O::Pushs, T::Integer, 9), kHalt});
  RunTime.Run();
  ASSERT_EQ(RunTime.KeptPublicValues().size(), 2u);
  EXPECT_EQ(IntegerOf(*RunTime.KeptPublicValues()[1]), 8);
  RunTime.Reset(true);
  EXPECT_TRUE(RunTime.KeptPublicValues().empty());
}

TEST_F(RuntimeFixture, StepLimitSuspends) {
  // The goto jumps to itself, so only the limit ends this Run, as a suspension and not as a
  // completion.
  Load({Op(O::Goto, 0, 0)});
  RunTime.StepLimit = 1000;
  RunTime.Run();
  EXPECT_TRUE(RunTime.Suspended);
  EXPECT_EQ(Log.AfterRuns, 0);
}

}  // namespace
}  // namespace qorvex
