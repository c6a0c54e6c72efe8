// The runnable form of a script program: one step per instruction, chosen once when the program
// is assigned or loaded, so the machine's fast loop does not re-check operands at every step.
//
// How a program runs. The compiler emits stack code: an expression such as "s := s + i * 2" becomes
// gvar s; gvar i; pushs 2; opr *; opr +; svar s, and each instruction on its own would copy a value
// onto the stack, pop two, push one and so on. Most of a program's time goes into such runs of
// reads, constants, operators and comparisons that end in a store, a conditional jump or a value
// handed on (an argument). So when the steps are built, every instruction that can take part in
// such a run gets its Role, and each operator learns where its operands will be when the run is
// evaluated: in a variable's slot (a global's absolute slot, a local's or parameter's slot counted
// from the top; a var parameter's slot holds its variable's record), a constant, or the result of
// an earlier operator of the run. The run's first instruction becomes an expression step
// (ExpressionStore, ExpressionCopyStore, ExpressionFreshStore, ExpressionJump, ExpressionPush) that
// evaluates it in registers, operator by operator, and then stores, jumps or pushes once. Its plain
// path is chosen by the shape of the run and the kinds of its operands: a run of one operator on
// two reads has a specialised routine per operand kind with nothing to look up (RunSimple), and so
// has a condition, an operator on two reads whose result is compared with a read (RunCondition, as
// "i mod 3 = 0" or "d * d <= n"). Both first try a path of their own for 32-bit integers (inline,
// or in a variable's record), which saves no registers, knows its result's kind and, for +, - and
// mod, its operator too; other kinds go on to the path that checks each operand. A longer chain of
// operators each on the result so far and a read its own jumps from each operator straight to the
// code for the next one's operation and operand kind (RunChain), and any other run, a tree, jumps
// likewise from each operator to the code for the next one's operation and the sources of its
// operands, each the latest value computed (kept in a register), an earlier one, a read or a
// constant (RunTree); what these do not compute inline goes to the general evaluation
// (RunExpression). What the steps' building verified is not checked again: a step knows the lowest
// top at which every slot its run reads or stores into lies inside the frame, and one test of the
// top against it stands for the bounds checks of each read and store. At run time each read still
// checks the kind of the value it finds (the integer kinds and single take the plain path, with the
// general path's rules: the result keeps the left operand's kind, integers wrap, singles round as
// extended does, a NaN result is left to the general path, a single with an integer kind is
// computed out of line). A tree or chain whose operators and constants allow all its values to be
// singles or all integers, or integers whose comparisons and Boolean variables are joined by and,
// or and xor (its TreeForm), first runs on floats or 32-bit integers, each read checking for that
// kind alone, and falls back to the checks of each operand where one does not hold it; two
// conditions joined so ("(d * d <= n) and p"), or a comparison joined with a condition on singles
// ("(k < 50) and (x * x + y * y < 4.0)"), have a routine for the shapes of the pair (RunJoined).
// A comparison's step keeps its relation's answers (less, equal, greater), which most steps that
// compare integers read instead of decoding the relation. The slots
// above the top are empty unless something wrote there or left them held (the stack marks it,
// MayHoldAbove), so a step does not read the slots its instructions would push and pop. Anything
// else, and every case where the general path fails (an empty slot, a division by
// zero, a stack that has to grow), runs the run's first instruction through the general path
// instead, so results, errors, their instruction indices, traces and pauses are those of the
// instructions. A condition that tests one variable against an integer constant (gvar; pushs; comp;
// jumpc, as "if n > 10", "while n <> 1" and each label of a case statement compile) is a step of
// its own, ReadTestJump, which reads the variable once and jumps. Where no step limit counts, the
// expression steps and these tests, the jumps between them and for loops' count steps run one after
// the other without the machine's dispatch (a case statement tries its labels so, in one step; one
// of four or more constant labels on one variable looks its value up in a table kept in its labels'
// steps, CaseTable), and a for loop whose body is one integer operator stored runs on its values'
// places. Consecutive empty instructions (noop, cvar) are one step. A function call of one argument
// to one of the System unit's routines of a single whose single result depends on nothing else
// (Sqrt, Sin, ...) computes the result from the argument's scalar without the call's cells; inside
// an expression such a call, its frame and the pops after it are an operator of the run
// (Micro::Function), so "r := Sqrt(x * x + y * y)" is one expression step.
//
// A step names the handler that runs its instruction. Checked runs the instruction through the
// machine's general path with every check; it is the step of every instruction whose operands
// are not verified (a jump target outside the program, a string index outside the table, an
// unbound calex), so such an instruction fails with the usual text when, and only when, it is
// reached. The other steps run on operands verified here; what depends on the running state
// (stack depth, the values' types, empty slots, aliasing) stays checked by their handlers, which
// take the general path whenever the plain case does not hold.
//
// The fused steps (expression steps among them) stand for a sequence of instructions starting at
// their own index: besides expressions, the sequences the compiler emits for calls, their
// frames (a host routine's frame of constants and variables, HostFrame, and a script routine's
// frame of copies of the caller's slots, ArgumentFrame, or of constants and globals, GlobalFrame,
// each pushed at once, or of any other arguments, SteppedFrame, each pushed by its own step's
// plain path without the machine's dispatch; a frame of copies, aliases, globals or stepped
// pieces also pushes the callee's locals, so the callee starts at its first statement, and a
// Boolean function's frame pushes its result's record too; a host frame's form and whether its
// return runs with its call are chosen here, and it may pass a string variable's own record,
// copied only if the routine writes it) and returns, and the count step of for loops, which
// changes a 32-bit counter of a local or a global in place and whose loop head then reads the
// counter it stored. A fused step replaces
// nothing else: the instructions it covers keep their own steps, so a jump into the middle of a
// sequence runs them one by one, and so does the fused step whenever its sequence would not take
// the plain path. A step limit counts a fused step as the instructions it stands for, and one
// that would pass the limit runs its instructions one by one.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "script/host_routine.h"
#include "script/instruction.h"
#include "script/instructions_list.h"

namespace qorvex {

namespace RunStep {
inline constexpr uint8_t Checked = 0;  // the general path
inline constexpr uint8_t Nothing = 1;  // Length consecutive cvar, noop, opcodes above 19
inline constexpr uint8_t Halt = 2;     // jump 0, 0, 0
inline constexpr uint8_t Jump = 3;     // goto, call, jump to a target inside the program
inline constexpr uint8_t Jumpc = 4;    // jumpc to a target inside the program
inline constexpr uint8_t Global = 5;   // gvar (B = 0) of an absolute slot every runtime has
inline constexpr uint8_t Calex = 6;    // calex of a bound routine with a count of 0 or more
inline constexpr uint8_t Literal = 7;  // lst of an index inside the string table
// Length consecutive pops (or decm 1). Where no budget counts the steps, a disc after them (the
// return of a routine that pops its locals) runs with them, and so do they and the return after a
// store that ends the routine.
inline constexpr uint8_t Pops = 8;
inline constexpr uint8_t Gvar = 9;     // gvar, B = 0
inline constexpr uint8_t Incm = 11;    // incm, A >= 0
inline constexpr uint8_t Decm = 12;    // decm, A >= 0
inline constexpr uint8_t Copys = 13;
inline constexpr uint8_t Svar = 14;
inline constexpr uint8_t Moves = 15;
inline constexpr uint8_t Disc = 16;
inline constexpr uint8_t Opr = 17;  // opr 1 to 9
inline constexpr uint8_t Comp = 18;
// call of a host routine's stub (calex; disc) inside the program. Where no budget counts the
// steps and the stub's steps are Calex and Disc, the routine and the return run with the call;
// otherwise it is a Jump.
inline constexpr uint8_t HostCall = 37;
// incm 1; copys mode 1, B = 0: pushes a fresh copy.
inline constexpr uint8_t PushCopy = 19;
// gvar X; gvar Y; comp R; jumpc T: both integers, continue at T unless X R Y.
inline constexpr uint8_t CompareJump = 20;
// gvar Y; comp R; jumpc T: the top and Y integers, pops the top.
inline constexpr uint8_t TopCompareJump = 21;
// pushs integer K; comp R; jumpc T: the top an integer, pops the top.
inline constexpr uint8_t ConstantCompareJump = 22;
// pushs integer K; comp R: the top becomes the byte of top R K.
inline constexpr uint8_t ConstantCompare = 23;
// pushs integer K; opr +/-: the top, a 32-bit integer, changes in place.
inline constexpr uint8_t ConstantOperator = 24;
// gvar X; gvar Y; opr +/-; svar Z: Z := X +/- Y on 32-bit integers.
inline constexpr uint8_t OperatorStore = 25;
// gvar X; gvar Y; pushs integer K; opr +/-; svar Z; gvar W; comp R; jumpc T: the step of a for
// loop: Z := Y +/- K, then continue at T unless the old X R W. LowestTop 1 where T is a
// CompareJump whose X is Z (which is Y), the loop's head: where no budget counts the steps and
// the count runs after an expression step or in a loop's passes, it takes the value the count
// stored. Depth 1 where X, Y, Z and W are one slot of the frame (the for loop on a local or
// parameter): there the count changes a 32-bit integer held inline in place.
inline constexpr uint8_t CountStep = 26;
// pushs integer K; comp R; pushs integer 0; comp <>; jumpc T: a condition on the top, as the
// compiler tests a Boolean; pops the top.
inline constexpr uint8_t ConstantTestJump = 27;
// Length consecutive pushs, B = 0.
inline constexpr uint8_t Pushes = 28;
// CountStep whose X, Y, Z and W are one verified absolute slot: the for loop on a global; its
// LowestTop as CountStep's.
inline constexpr uint8_t GlobalCountStep = 29;
// OperatorStore whose X and Z are one verified absolute slot and Y another: G := G +/- H.
inline constexpr uint8_t GlobalOperatorStore = 30;
// The step after the last instruction: reaching it is "instruction pointer outside the program".
inline constexpr uint8_t Outside = 31;
// incm 1; copys mode 1 A, B = 0 (a fresh copy of a slot below), then a sequence that uses the copy
// at once: pushs integer K; comp R; jumpc T.
inline constexpr uint8_t CopyCompareJump = 32;
// ... pushs integer K; comp R; pushs integer 0; comp <>; jumpc T.
inline constexpr uint8_t CopyTestJump = 33;
// ... svar Z, B = 0: Z := the copy.
inline constexpr uint8_t CopyStore = 34;
// ... pushs integer K; opr +/-: the copy changed by K stays pushed.
inline constexpr uint8_t CopyOperator = 35;
// opr +/-; svar Z, B = 0: the result of the operator stored and popped.
inline constexpr uint8_t OperatorPopStore = 36;
// pushs C; pushs R (B = 0, the result and the return address); incm 1; copys mode 1 A, B = 0;
// pushs integer K; opr +/- (the argument, as CopyOperator); call T, a routine of the program:
// the call of a function with one argument, which pushes the frame and jumps in one step. Where
// no budget counts the steps, the callee's entry compare of its argument runs with it, and so do
// a "result := argument" it leads to and the return after that, or a call that starts the callee.
inline constexpr uint8_t CallFrame = 38;
// pushs (B = 0, one or more: the result, the return address, constant arguments); one or more
// copies, each gvar G (B = 0, a verified absolute slot below the top), gvar mode 0 A (B = 0,
// A <= 0) or incm 1; copys mode 1 A (B = 0, A < 0), a local's or parameter's slot below the
// frame, with more constant arguments among them; call S, a host routine's stub: the frame of a
// host routine called with variables (a method on an object, say), pushed in one step, then the
// call as HostCall makes it. Where no budget counts the steps, the frame of a function or
// procedure of one to three arguments that holds nothing but its cells and the return address,
// all of inline kinds, is pushed as scalars and the routine runs on them without reading the
// slots again. Depth holds the frame's slots, LowestTop 1 where it copies a local. Also such
// pushs and copies from a pushs on, then an ExpressionPush that computes the last argument, the
// frame of a function or procedure of one to three arguments and no more (LowestTop 2): the
// expression runs on the frame pushed so far. A frame of pushs and copies some of whose slots
// need records (a string), or a function's whose result does, is pushed with its records and
// the routine runs on them and on scalars of the other slots, as the general path calls it; a
// string copied from a variable shares the variable's record until the routine writes it
// (TScriptHostBorrow). At most kHostFrameLongest instructions. Where it does not take its plain
// path, a frame of LowestTop 1 or 2 runs its pushes as a Pushes.
inline constexpr uint8_t HostFrame = 39;
inline constexpr size_t kHostFrameLongest = 12;
// In a HostFrame's SystemFunction, besides its form: its call returns to the pops of its frame.
inline constexpr uint8_t kHostFrameReturns = 0x80;
// goto or jump to a disc: where no budget counts the steps, the return runs with the jump.
inline constexpr uint8_t JumpReturn = 40;
// HostFrame of a function of one argument whose frame is the whole body of a for loop: the call
// returns to two pops and a store of its result (V := F(G), G a global), then comes the loop's
// count step (CountStep or GlobalCountStep), which jumps back to a CompareJump at the head that
// goes on into this step; the result constant is an inline kind. Where no budget counts the
// steps, the loop runs in its step for as long as each part takes its plain path; otherwise it is
// a HostFrame.
inline constexpr uint8_t HostCallLoop = 41;
// A run of reads, constants, operators and comparisons (the instructions with a Role) evaluated
// in registers (expression_steps.h), then: svar, B = 0, of the one value left (ExpressionStore);
// copys in place of it, B < 0, and the pops of it (ExpressionCopyStore); the jumpc on it
// (ExpressionJump); nothing, the value left pushed (ExpressionPush); or a fresh copy of it, copys
// mode 1, B < 0, and the pops of it (ExpressionFreshStore, 70: as the compiler assigns a value
// parameter). A run that starts with a read or a constant right after an instruction without a
// part (a call's return) may take one or two values pushed before it, as its operators pop them;
// its store or jump then runs on the top they leave (expression::RunTaking).
inline constexpr uint8_t ExpressionStore = 42;
inline constexpr uint8_t ExpressionCopyStore = 43;
inline constexpr uint8_t ExpressionJump = 44;
inline constexpr uint8_t ExpressionPush = 45;
// Length / 2 pairs of incm 1; moves, B = 0, each of a verified absolute slot or of a slot at
// most the one its incm pushes: the aliases of var arguments pushed.
inline constexpr uint8_t Aliases = 46;
// [pushs C] (an inline kind: a function's result); pushs cardinal R (the return address); Depth
// arguments, one to eight, each an ArgumentPiece; call T at R - 1, a routine of the program: the
// frame pushed with one room check, without a record but the variables' own that aliases share,
// and the jump. Its pieces are aliases and constants, at least one alias, or copies alone.
// LowestTop holds whether C is there (bit 0) and which copies are changed, a bit each from bit 1.
// Where T starts with a Pushes of inline kinds alone (its locals), the frame runs those pushs
// too, and SystemFunction holds their number (a step limit counts them as instructions beyond
// the frame's); so does a SteppedFrame's, which then becomes an ArgumentFrame of its pieces
// (its Run fused::RunSteppedFrame<true>). Where it does not take its plain path, its pushes
// before the arguments are a Pushes.
inline constexpr uint8_t ArgumentFrame = 47;
// pushs (B = 0) and gvar G (B = 0, a verified absolute slot below the top) in any order, at
// least one gvar; call T, a routine of the program: the frame of a call with globals and
// constants (as the main block passes them), pushed in one step as HostFrame pushes its own, and
// the jump. At most kHostFrameLongest instructions. A pushs of a kind that needs a record (a
// Boolean function's result) right before the head of an ArgumentFrame or GlobalFrame with a Run
// is a step of that kind too, one instruction longer (LowestTop 1), whose Run pushes the record
// as the general path does, then runs the frame's (fused::RunAfterRecordPush).
inline constexpr uint8_t GlobalFrame = 48;
// [pushs C] (an inline kind); pushs cardinal R; arguments, each a piece with a step of its own: a
// PushCopy, a CopyOperator, an ExpressionPush (of no System function's call), an Aliases' first
// pair, or a single pushs of an inline kind or gvar (B = 0); call T at R - 1, a routine of the
// program whose start lies outside the sequence: the frame of a call whose arguments an
// ArgumentFrame does not take (computed ones among them), pushed piece by piece by the pieces'
// plain paths without the machine's dispatch, and the jump. A piece that does not take its plain
// path stops the step there, with the pieces before it pushed, and runs next, on the general path;
// where the stack lacks room for the head the step's pushes before the arguments are a Pushes.
// LowestTop holds whether C is there; Depth the arguments, at most 255. One whose callee's
// locals it pushes too is an ArgumentFrame (above): a piece that does not take its plain path
// leaves the frame's slots empty again, and its pushes before the arguments are a Pushes.
inline constexpr uint8_t SteppedFrame = 49;
// gvar X (B = 0); pushs integer K; comp R; jumpc T, or with pushs integer 0; comp <> before the
// jumpc (as the compiler tests a Boolean): X an integer kind, continue at T unless X R K. Where
// no budget counts the steps, the tests that follow it (a case statement's labels) run with it,
// and the labels of a case statement's table (CaseTable) are looked up in it.
inline constexpr uint8_t ReadTestJump = 60;
inline constexpr uint8_t ExpressionFreshStore = 70;
// An ExpressionPush, or a read alone (gvar, or incm 1; copys mode 1: a case statement on a
// variable), followed by the ReadTestJump (Length 4) on the value it pushes (gvar mode 0, A 0)
// that heads a case statement's table: where no budget counts the steps, the value computed
// in registers is pushed and looked up in the table at once, as the head's plain path does;
// otherwise its instructions run one by one (a table leaves out the labels' tests).
inline constexpr uint8_t ExpressionCase = 71;
}  // namespace RunStep

// The arguments of an ArgumentFrame: copies of slots below the frame, as a routine passes its
// own parameters and locals on, and aliases of such slots or of globals (var arguments).
namespace ArgumentPiece {
inline constexpr uint8_t Copy = 0;     // incm 1; copys mode 1 A, B = 0: a fresh copy of a slot
inline constexpr uint8_t Changed = 1;  // incm 1; copys mode 1 A; pushs integer K; opr +/-
// incm 1; moves, B = 0, of a verified absolute slot or of a slot below the incm's: an alias.
inline constexpr uint8_t Alias = 2;
inline constexpr uint8_t Constant = 3;  // pushs of an inline kind, B = 0, beside aliases
inline constexpr int32_t Most = 8;
}  // namespace ArgumentPiece

// What an instruction does inside an expression step, whichever step it is part of (its Role);
// None ends the run.
namespace Micro {
inline constexpr uint8_t None = 0;
inline constexpr uint8_t Read = 1;       // gvar, B = 0: a copy of slot (Mode, A) pushed
inline constexpr uint8_t ReadLocal = 2;  // incm 1; copys mode 1 A, B = 0 (two instructions)
inline constexpr uint8_t Constant = 3;   // pushs, B = 0, of an integer kind or a single
inline constexpr uint8_t Negate = 4;     // opr 1
inline constexpr uint8_t Operator = 5;   // opr 2 to 9
inline constexpr uint8_t Compare = 6;    // comp
// comp <> of a comparison's byte and a zero constant, as the compiler tests a Boolean, or of any
// computed value and a zero constant right before a jumpc: the value stays as it is, so nothing
// is computed.
inline constexpr uint8_t Same = 7;
// The copys of a ReadLocal, and the three pops after a Function.
inline constexpr uint8_t Copied = 8;
// call of a System routine's stub (a calex of a function of one argument and disc -1) whose
// routine has a single result of a single alone (SystemSingleFunctionNumber), after the pushs
// of a single result and of a return address to the instruction after the call, and followed by
// three pops: the result of the routine on the argument, with the return and the pops of the
// address and the argument.
inline constexpr uint8_t Function = 9;
}  // namespace Micro

// Where an operator of an expression step finds an operand: the value an earlier operator of
// the run left (Temporary), a constant, or the slot of a read.
struct TQorScript_Operand {
  enum : uint8_t { Temporary, Constant, Global, Relative };
  // Temporary: the level of the value (see Level); Constant: its bits; Global: the absolute
  // slot; Relative: the slot's distance from the top, plus the level of the read.
  int32_t Value = 0;
  uint8_t Kind = Temporary;
  // Constant: its type code.
  uint8_t Code = 0;
};

class TQorScript_Stack;
struct TQorScript_RunStep;
// The plain path of an expression step at an index: the index that runs next, or -1 when the
// general path has to take the step (expression_steps.h).
using TExpressionRun = int32_t (*)(TQorScript_Stack& Stack, const TQorScript_RunStep* At,
                                   int32_t Index);

// A step holds its own instruction, so the machine reads operands and handler from one place.
struct TQorScript_RunStep : TQorScript_Instruction {
  uint8_t Kind = RunStep::Checked;
  // Instructions the step stands for (1 for a single one).
  uint8_t Length = 1;
  // The instruction's part in an expression step (Micro).
  uint8_t Role = Micro::None;
  // An expression step: the most values its run holds at once above the top. An ArgumentFrame:
  // its arguments. A HostFrame: the slots it pushes. A comp: its relation's answers between two
  // integers (RelationAnswers), so that a step comparing integers does not decode the relation.
  // A CountStep: 1 where its slots are one of the frame.
  uint8_t Depth = 0;
  // An instruction with a part: how far on the next operator that computes is (or the end of the
  // instructions with a part), at most 255.
  uint8_t NextOperator = 0;
  // An operator on a read or a constant: its handler in a chain (expression::ChainHandler).
  uint8_t Operation = 0;
  // An operator: its handler in a tree (expression::TreeHandler).
  uint8_t TreeOperation = 0;
  // A Calex step of a function's call of one argument, of a System routine of one single and a
  // single result: its number (SystemSingleFunctionNumber), so that a call on scalars computes
  // the result without its cells. An expression step: how many such calls its run makes
  // (Micro::Function), each of which a step limit counts as one instruction more than it spans.
  // An ArgumentFrame: the pushs of its callee's locals that it runs too. A HostFrame: the form
  // of the machine's call that runs it on scalars (1 to 12 by its arguments, result and computed
  // last argument; 0: none), with kHostFrameReturns where its call returns to the pops of its
  // frame (the stub's disc pops the arguments, a Pops of the return address and the arguments
  // follows at the address).
  uint8_t SystemFunction = 0;
  // An instruction with a part: how many values the instructions with a part before it left,
  // counted from the last one that found too few; values and temporaries are numbered by it.
  int32_t Level = 0;
  // An expression step: the lowest top at which every slot its run reads (a global at most the
  // top, a local at least slot 0) and the slot its ending stores into lie inside the stack's frame,
  // so that its plain path reads and stores them without a check of each. An ArgumentFrame: its
  // result and pieces. An Aliases step: the lowest top at which every slot it aliases is slot 0 or
  // above.
  int32_t LowestTop = 0;
  // An operator: its operands (Operands[0] only for negate; a Function's argument, and in
  // Operands[1].Value how far on its stub's step is). The first read of an expression step:
  // where its result is, in Operands[0].
  TQorScript_Operand Operands[2];
  // A case statement's table (CaseTable), kept in the head of its labels and the steps after it.
  int32_t Table = 0;
  // An expression step: its plain path, chosen for its ending, operators and operands.
  // An ArgumentFrame: its plain path for its number of arguments, taken alike.
  TExpressionRun Run = nullptr;
  union {
    // The routine a Calex step calls, looked up once (handles never change their routine).
    TScriptHostProc Routine = nullptr;
    // An expression step whose run takes values pushed before it (a call's result, say): the
    // plain path of the run as if it read them, which its Run (expression::TakingRun) takes on
    // the top they leave.
    TExpressionRun TakenRun;
  };
};
static_assert(sizeof(TQorScript_RunStep) == 64, "steps are indexed by a shift");

// A case statement's table: the head of a chain of at least kCaseTableLabels ReadTestJump steps
// that compare one variable for equality with constants, each going on to the next when its
// label does not match, holds in Table how many values the table covers, from the lowest label
// on; the steps after the head hold the rest in their Table: the lowest label, where the chain
// goes on when no label matches, then for each value from the lowest on where its first label
// goes on (the labels after the head among them, which keep their own tests). Where no budget
// counts the steps, the head's plain path (its Run, the table's) looks its value up in the table,
// which leads where the chain of tests leads.
inline constexpr int kCaseTableLabels = 4;
// The most values a table of fewer than four labels per value covers.
inline constexpr int64_t kCaseTableSpan = 256;
// Where each part of the table is, counted from the head.
namespace CaseTable {
inline constexpr int Lowest = 1;
inline constexpr int Unmatched = 2;
inline constexpr int Targets = 3;
}  // namespace CaseTable
// Where the labels of the case statement whose table the test At heads lead when their variable's
// value is Value.
[[gnu::always_inline]] inline int32_t CaseTarget(const TQorScript_RunStep* At, int64_t Value) {
  const uint64_t Offset = static_cast<uint64_t>(Value - At[CaseTable::Lowest].Table);
  return Offset < static_cast<uint64_t>(At->Table) ? At[CaseTable::Targets + Offset].Table
                                                   : At[CaseTable::Unmatched].Table;
}

// Absolute slots below this number exist in every runtime after its reset (the stack grows in
// steps and never shrinks), so their numbers are verified once; the machine runs the verified
// steps only while its stack holds at least this many slots.
inline constexpr int32_t kVerifiedSlots = 1035;

// The steps of Program, whose string table holds StringCount entries, and an Outside step after
// them.
std::vector<TQorScript_RunStep> BuildRunSteps(std::span<const TQorScript_Instruction> Program,
                                              size_t StringCount);
// The step of a single calex, also after its handle changed (fused steps hold no calex).
TQorScript_RunStep CalexStep(const TQorScript_Instruction& Instruction);

// A program with its runnable form, built together, so that a program kept for several runtimes
// is verified once and its steps always match its instructions.
class TQorScript_RunnableProgram {
 public:
  TQorScript_RunnableProgram() = default;
  TQorScript_RunnableProgram(std::vector<TQorScript_Instruction> Instructions,
                             std::vector<std::string> Strings)
      : instructions_(std::move(Instructions)),
        strings_(std::move(Strings)),
        steps_(BuildRunSteps(instructions_, strings_.size())) {}
  // The compiler's output.
  explicit TQorScript_RunnableProgram(const TQorScript_InstructionsList& Code);

  const std::vector<TQorScript_Instruction>& Instructions() const { return instructions_; }
  const std::vector<std::string>& Strings() const { return strings_; }
  const std::vector<TQorScript_RunStep>& Steps() const { return steps_; }

 private:
  std::vector<TQorScript_Instruction> instructions_;
  std::vector<std::string> strings_;
  std::vector<TQorScript_RunStep> steps_;
};

}  // namespace qorvex
