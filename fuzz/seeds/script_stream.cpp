// Writes seed streams for fuzz_script_stream: one program per version, using arithmetic, strings,
// the calling convention, host routines of the "Fuzz" unit and public variables, a counting
// loop in the compiler's sequences, expressions, case statements (with tables), value
// parameters assigned (also swapped, and into a record or a string's slot), object handles passed to host routines, host calls' frames of globals
// and ending in an expression or holding strings, chains and trees of operators, a System function, a procedure's
// frame, a function's frame of copied arguments, frames of computed arguments (also with the
// callee's locals), frames of var
// arguments, conditions, System functions inside expressions, trees of one kind, a for loop on a
// routine's local after slots above the top were left held, Boolean conditions, integer
// comparisons joined by and, or and xor, conditions joined with Boolean variables, single trees
// joined with integer comparisons, every relation in the steps that compare integers, and reads
// alone of each kind.
#include <bit>
#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "../../tests/script/code_stream_writer.h"

namespace qorvex::fuzz_seeds::script_stream {

namespace {

using namespace qorvex;
using namespace qorvex::test;
namespace T = ScriptType;
namespace O = Opcode;

TQorScript_Instruction Op(uint8_t Code, uint8_t Mode = 0, int32_t A = 0, int32_t B = 0) {
  return {Code, Mode, A, B};
}

TCodeStreamProgram Sample(uint16_t Version) {
  TCodeStreamProgram Program;
  Program.Version = Version;
  Program.Strings = {"hello", " world", "x"};
  Program.ExternalMethods = {{"Echo", "Fuzz", 24},
                             {"Pause", "Fuzz", 25},
                             {"Strict", "fuzz", 26},
                             {"UpperCase", "System", 32}};
  Program.PublicVars = {{"Total", "Main", 0}};
  Program.ExternalVars = {{"Shared", "Other", 1}};
  Program.Instructions = {
      // 0: globals: integer counter, string
      Op(O::Pushs, T::Integer, 10), Op(O::Ils, T::String, 0),
      // 2: loop: counter := counter - 1 while counter > 0
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 3), Op(O::Jumpc, 0, 12),
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(1.5f)), Op(O::Opr, 3),
      Op(O::Svar, 1, 0), Op(O::Goto, 0, 2), Op(O::Noop),
      // 12: string := string + " world"; call the function at 27 with a var argument; the
      // return address names 21, so the run goes on at 22
      Op(O::Gvar, 1, 1), Op(O::Lst, T::String, 1, 0), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 21), Op(O::Incm, 0, 1),
      Op(O::Moves, 1, 1, 0), Op(O::Call, 0, 27), Op(O::Noop),
      // 22: clean-up, then host calls: Echo(result slot 1, argument slot 2), Pause, and Strict
      // with a wrong argument (version 3 halts instead)
      Op(O::Decm, 0, 1), Op(O::Pops), Op(O::Calex, 1, 0, 1), Op(O::Calex, 0, 0, 0),
      Version == 3 ? Op(O::Jump) : Op(O::Calex, 0, 0, 1),
      // 27: function body: negate a local, compare, return
      Op(O::Pushs, T::Int64, -1, 7), Op(O::Opr, 1), Op(O::Pops), Op(O::Disc, 0, -1),
      Op(O::Jump),
      // 32: a System routine, reached only by mutation
      Op(O::Calex, 1, 0, 1)};
  return Program;
}

// The sequences the compiler emits for counting loops, conditions and calls, which the machine
// runs as fused steps: for i := 1 to 20 do s := s + f(i), where f(n) is "if n < 10 then n else
// n - 10".
TCodeStreamProgram CountingSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: s, i, s := 0, i := 1, the limit
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0),
      Op(O::Svar, 1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Svar, 1, 1),
      Op(O::Pushs, T::Integer, 20),
      // 7: the head
      Op(O::Gvar, 1, 1), Op(O::Gvar, 0, -1), Op(O::Comp, 5), Op(O::Jumpc, 0, 32),
      // 11: s := s + f(i); the return address names 16, so the run goes on at 17
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 16),
      Op(O::Gvar, 1, 1), Op(O::Call, 0, 35), Op(O::Noop),
      // 17: drop the argument and the return address, add, store
      Op(O::Pops), Op(O::Pops), Op(O::Opr, 2), Op(O::Svar, 1, 0), Op(O::Noop), Op(O::Noop),
      Op(O::Noop),
      // 24: the step, ending on a wrap
      Op(O::Gvar, 1, 1), Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2),
      Op(O::Svar, 1, 1), Op(O::Gvar, 1, 1), Op(O::Comp, 3), Op(O::Jumpc, 0, 7),
      // 32: drop the limit, halt
      Op(O::Pops), Op(O::Jump), Op(O::Noop),
      // 35: f: result at -2 from the argument on top; test n < 10 as a Boolean
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Pushs, T::Integer, 10), Op(O::Comp, 2),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Jumpc, 0, 46),
      // 42: result := n
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Svar, 0, -3), Op(O::Goto, 0, 51),
      // 46: result := n - 10
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Pushs, T::Integer, 10), Op(O::Opr, 3),
      Op(O::Svar, 0, -3),
      // 51: return
      Op(O::Disc, 0, -1)};
  return Program;
}

// A routine's for loop on locals addressed from the top, whose count step takes the counter it
// stores to the head's compare: for i := 40 downto 1 do s := s + i mod 7.
TCodeStreamProgram CountedHeadSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: s, i, the bound
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 40), Op(O::Pushs, T::Integer, 1),
      // 3: the head
      Op(O::Gvar, 0, -1), Op(O::Gvar, 0, -1), Op(O::Comp, 4), Op(O::Jumpc, 0, 21),
      // 7: the body
      Op(O::Gvar, 0, -2), Op(O::Gvar, 0, -2), Op(O::Pushs, T::Integer, 7), Op(O::Opr, 9),
      Op(O::Opr, 2), Op(O::Svar, 0, -3),
      // 13: the step, ending on a wrap
      Op(O::Gvar, 0, -1), Op(O::Gvar, 0, -2), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3),
      Op(O::Svar, 0, -3), Op(O::Gvar, 0, -2), Op(O::Comp, 2), Op(O::Jumpc, 0, 3),
      // 21: drop the locals, halt
      Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Jump)};
  return Program;
}

// Expressions of several kinds, as the machine runs them in registers: a while loop on a byte
// flag and an integer with mod, integer division, and, xor and a negation, a single computed
// and compared, a local read and written in a routine's way, and a value pushed for a call.
TCodeStreamProgram ExpressionSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: n (integer), flag (byte), x (single), w (word)
      Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Byte, 1),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(0.5f)), Op(O::Pushs, T::Word, 65530),
      // 4: while (n < 40) and flag do
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 40), Op(O::Comp, 2), Op(O::Gvar, 1, 1),
      Op(O::Opr, 6), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Jumpc, 0, 39),
      // 12: if n mod 7 = 0 then x := x * 1.5 - n / 3
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 7), Op(O::Opr, 9), Op(O::Pushs, T::Integer, 0),
      Op(O::Comp, 1), Op(O::Jumpc, 0, 27), Op(O::Gvar, 1, 2),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(1.5f)), Op(O::Opr, 4), Op(O::Gvar, 1, 0),
      Op(O::Pushs, T::Integer, 3), Op(O::Opr, 5), Op(O::Opr, 3), Op(O::Svar, 1, 2),
      Op(O::Noop),
      // 27: w := w + n xor -n (a word wraps); n := n + 1
      Op(O::Gvar, 1, 3), Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 0), Op(O::Opr, 1), Op(O::Opr, 8),
      Op(O::Opr, 2), Op(O::Svar, 1, 3), Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 1),
      Op(O::Opr, 2), Op(O::Svar, 1, 0), Op(O::Goto, 0, 4),
      // 39: a frame: a local 5; local := local * n + w; push local - 1, and halt
      Op(O::Pushs, T::Integer, 5), Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Gvar, 1, 0),
      Op(O::Opr, 4), Op(O::Gvar, 1, 3), Op(O::Opr, 2), Op(O::Copys, 0, 0, -1), Op(O::Pops),
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3),
      Op(O::Jump)};
  return Program;
}

// Tests of a variable against integer constants, as the machine runs them in one step each: a
// case statement on a global counter's remainder (its labels tried one after the other), a
// while loop's Boolean test on a byte, and runs of empty instructions between them.
TCodeStreamProgram CaseSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: i (integer), a (integer), flag (byte)
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Byte, 1),
      // 3: while flag <> 0 do
      Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Pushs, T::Integer, 0),
      Op(O::Comp, 6), Op(O::Jumpc, 0, 47),
      // 9: case i mod 4 of (the selector pushed)
      Op(O::Noop), Op(O::Noop), Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 4), Op(O::Opr, 9),
      // 14: 0: a := a + 1
      Op(O::Gvar, 0, 0), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 1), Op(O::Jumpc, 0, 23),
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      Op(O::Goto, 0, 36),
      // 23: 1: a := a * 3
      Op(O::Gvar, 0, 0), Op(O::Pushs, T::Integer, 1), Op(O::Comp, 1), Op(O::Jumpc, 0, 32),
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 4), Op(O::Svar, 1, 1),
      Op(O::Goto, 0, 36),
      // 32: else a := a - 2
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 2), Op(O::Opr, 3), Op(O::Svar, 1, 1),
      // 36: drop the selector; i := i + 1; flag := i < 30
      Op(O::Pops), Op(O::Noop), Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2),
      Op(O::Svar, 1, 0), Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 30), Op(O::Comp, 2),
      Op(O::Svar, 1, 2), Op(O::Goto, 0, 3),
      // 47
      Op(O::Jump)};
  return Program;
}

// A case statement of enough labels for a table (a duplicate among them) on a pushed selector,
// i mod 6 (i of kind Counter), in a while loop: each label's body stores its number into a, the
// else part 9. ReadAlone: the selector is i itself; Spread: the labels (and the divisor) that many
// times farther apart.
TCodeStreamProgram CaseTableSample(uint8_t Counter, bool ReadAlone = false, int32_t Spread = 1) {
  TCodeStreamProgram Program;
  Program.Version = 3;
  constexpr int32_t kLabels[] = {0, 3, 1, 3, 5};
  constexpr int32_t kFirstLabel = 10;
  constexpr int32_t kElse = kFirstLabel + 7 * static_cast<int32_t>(std::size(kLabels));
  constexpr int32_t kDrop = kElse + 3;
  constexpr int32_t kEnd = kDrop + 6;
  Program.Instructions = {
      // 0: i, a; 2: while i < 40 do; 6: case i mod 6 of
      Op(O::Pushs, Counter, 0), Op(O::Pushs, T::Integer, 0), Op(O::Gvar, 1, 0),
      Op(O::Pushs, T::Integer, 40), Op(O::Comp, 2), Op(O::Jumpc, 0, kEnd), Op(O::Noop)};
  if (ReadAlone) {
    Program.Instructions.insert(Program.Instructions.end(),
                                {Op(O::Noop), Op(O::Noop), Op(O::Gvar, 1, 0)});
  } else {
    Program.Instructions.insert(
        Program.Instructions.end(),
        {Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 6 * Spread), Op(O::Opr, 9)});
  }
  int32_t Body = 1;
  for (const int32_t Label : kLabels) {
    const int32_t Next = static_cast<int32_t>(Program.Instructions.size()) + 7;
    Program.Instructions.insert(
        Program.Instructions.end(),
        {Op(O::Gvar, 0, 0), Op(O::Pushs, T::Integer, Label * Spread), Op(O::Comp, 1),
         Op(O::Jumpc, 0, Next),
         Op(O::Pushs, T::Integer, Body++), Op(O::Svar, 1, 1), Op(O::Goto, 0, kDrop)});
  }
  Program.Instructions.insert(
      Program.Instructions.end(),
      {Op(O::Pushs, T::Integer, 9), Op(O::Svar, 1, 1), Op(O::Noop),
       // kDrop: drop the selector; i := i + 1
       Op(O::Pops), Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2),
       Op(O::Svar, 1, 0), Op(O::Goto, 0, 2),
       // kEnd
       Op(O::Jump)});
  return Program;
}

// A routine's value parameters assigned as the compiler assigns them (a fresh copy of the result
// into the parameter's slot), a single's loop condition and narrow kinds: x (single), n
// (integer), b (byte), then the parameters p (integer) and q (single).
TCodeStreamProgram FreshCopySample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(0.25f)), Op(O::Pushs, T::Integer, 0),
      Op(O::Pushs, T::Byte, 200), Op(O::Pushs, T::Integer, 9),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(1.0f)),
      // 5: while q < 20.0 do
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(20.0f)), Op(O::Comp, 2), Op(O::Jumpc, 0, 34),
      // 10: q := q * 1.5 + x
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(1.5f)), Op(O::Opr, 4), Op(O::Gvar, 1, 0),
      Op(O::Opr, 2), Op(O::Copys, 1, 0, -1), Op(O::Pops),
      // 18: p := p mod 4 - n
      Op(O::Gvar, 0, -1), Op(O::Pushs, T::Integer, 4), Op(O::Opr, 9), Op(O::Gvar, 1, 1),
      Op(O::Opr, 3), Op(O::Copys, 1, 0, -2), Op(O::Pops),
      // 25: n := n + 1; b := b + p (a byte wraps)
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      Op(O::Gvar, 1, 2), Op(O::Gvar, 0, -2), Op(O::Opr, 2), Op(O::Svar, 1, 2), Op(O::Goto, 0, 5),
      // 34
      Op(O::Jump)};
  return Program;
}

// Variables swapped by fresh copies, as a routine assigns its value parameters: a read alone
// and an operator's result into slots holding inline scalars, a comparison's byte into a byte's
// record, an integer into a string's slot. while b <> 0 do begin t := a mod b; a := b; b := t;
// f := b > 3; s := a end, on a, b, t (integers), f (byte) and s (string).
TCodeStreamProgram FreshSwapSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Strings = {"x"};
  Program.Instructions = {
      Op(O::Pushs, T::Integer, 1071), Op(O::Pushs, T::Integer, 462), Op(O::Pushs, T::Integer, 0),
      Op(O::Pushs, T::Byte, 1), Op(O::Ils, T::String, 0),
      // 5: while b <> 0 do
      Op(O::Gvar, 0, -3), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6),
      Op(O::Jumpc, 0, 29),
      // 9: t := a mod b
      Op(O::Gvar, 0, -4), Op(O::Gvar, 0, -4), Op(O::Opr, 9),
      Op(O::Copys, 1, 0, -3), Op(O::Pops),
      // 14: a := b; b := t
      Op(O::Gvar, 0, -3), Op(O::Copys, 1, 0, -5), Op(O::Pops), Op(O::Gvar, 0, -2),
      Op(O::Copys, 1, 0, -4), Op(O::Pops),
      // 20: f := b > 3; s := a
      Op(O::Gvar, 0, -3), Op(O::Pushs, T::Integer, 3), Op(O::Comp, 3),
      Op(O::Copys, 1, 0, -2), Op(O::Pops), Op(O::Gvar, 0, -4), Op(O::Copys, 1, 0, -1),
      Op(O::Pops), Op(O::Goto, 0, 5),
      // 29
      Op(O::Jump)};
  return Program;
}

// Object handles as host calls take them: obj := Echo(obj, n) gives the fuzz object, n :=
// Echo(a local copy of obj, n), and Strict(obj) fails on the object.
TCodeStreamProgram ObjectSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.ExternalMethods = {{"Echo", "Fuzz", 30}, {"Strict", "Fuzz", 32}};
  Program.Instructions = {
      // 0: obj (an object, nil), n (integer)
      Op(O::Pushs, T::Object, 0), Op(O::Pushs, T::Integer, 3),
      // 2: obj := Echo(obj, n); the return address names 6, so the run goes on at 7
      Op(O::Pushs, T::Object, 0), Op(O::Pushs, T::Cardinal, 6), Op(O::Gvar, 1, 0),
      Op(O::Gvar, 1, 1), Op(O::Call, 0, 30), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Svar, 1, 0),
      // 11: a local copy of obj; n := Echo(a copy of the local, n)
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0), Op(O::Pushs, T::Integer, 0),
      Op(O::Pushs, T::Cardinal, 18), Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Gvar, 1, 1),
      Op(O::Call, 0, 30), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Svar, 1, 1), Op(O::Pops),
      // 24: Strict(obj)
      Op(O::Pushs, T::Cardinal, 26), Op(O::Gvar, 1, 0), Op(O::Call, 0, 32), Op(O::Pops),
      Op(O::Pops), Op(O::Jump),
      // 30: the stubs of Echo, a function of two arguments, and Strict, a procedure of one
      Op(O::Calex, 1, 0, 2), Op(O::Disc, 0, -2), Op(O::Calex, 0, 0, 1), Op(O::Disc, 0, -1)};
  return Program;
}

// Host calls whose frames of constants and globals the machine pushes and calls in one step, in
// a loop while n < 20: n := Echo(n, obj) + 1 (a function of two globals), Echo(4, obj, n) (a
// procedure of a constant and two globals) and x := Echo(n, n, n) (a single result).
TCodeStreamProgram HostFrameSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.ExternalMethods = {{"Echo", "Fuzz", 44}, {"Echo", "Fuzz", 46}, {"Echo", "Fuzz", 48}};
  Program.Instructions = {
      // 0: obj (an object, nil), n (integer), x (single)
      Op(O::Pushs, T::Object, 0), Op(O::Pushs, T::Integer, 3), Op(O::Pushs, T::Single, 0),
      Op(O::Noop),
      // 4: the head
      Op(O::Pushs, T::Integer, 20), Op(O::Gvar, 1, 1), Op(O::Comp, 3), Op(O::Jumpc, 0, 43),
      // 8: n := Echo(n, obj) + 1; the return address names 13, so the run goes on at 14
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 13), Op(O::Gvar, 1, 1),
      Op(O::Gvar, 1, 0), Op(O::Call, 0, 44), Op(O::Noop), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      // 20: Echo(4, obj, n)
      Op(O::Pushs, T::Cardinal, 25), Op(O::Pushs, T::Integer, 4), Op(O::Gvar, 1, 0),
      Op(O::Gvar, 1, 1), Op(O::Call, 0, 46), Op(O::Noop), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Pops),
      // 30: x := Echo(n, n, n)
      Op(O::Pushs, T::Single, 0), Op(O::Pushs, T::Cardinal, 36), Op(O::Gvar, 1, 1),
      Op(O::Gvar, 1, 1), Op(O::Gvar, 1, 1), Op(O::Call, 0, 48), Op(O::Noop), Op(O::Pops),
      Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Svar, 1, 2), Op(O::Goto, 0, 4),
      // 43
      Op(O::Jump),
      // 44: the stubs: a function of two arguments, a procedure and a function of three
      Op(O::Calex, 1, 0, 2), Op(O::Disc, 0, -2), Op(O::Calex, 0, 0, 3), Op(O::Disc, 0, -3),
      Op(O::Calex, 1, 0, 3), Op(O::Disc, 0, -3)};
  return Program;
}

// The host calls of HostFrameSample with the variables read as a routine reads its locals and
// parameters, from the top (gvar mode 0, incm 1; copys), and one global among them.
TCodeStreamProgram HostFrameOfLocalsSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.ExternalMethods = {{"Echo", "Fuzz", 47}, {"Echo", "Fuzz", 49}, {"Echo", "Fuzz", 51}};
  Program.Instructions = {
      // 0: obj (an object, nil), n (integer), x (single)
      Op(O::Pushs, T::Object, 0), Op(O::Pushs, T::Integer, 3), Op(O::Pushs, T::Single, 0),
      Op(O::Noop),
      // 4: the head
      Op(O::Pushs, T::Integer, 20), Op(O::Gvar, 1, 1), Op(O::Comp, 3), Op(O::Jumpc, 0, 46),
      // 8: n := Echo(n, obj) + 1
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 13), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -4, 0), Op(O::Gvar, 0, -5), Op(O::Call, 0, 47), Op(O::Noop), Op(O::Pops),
      Op(O::Pops), Op(O::Pops), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      // 21: Echo(4, obj, n)
      Op(O::Pushs, T::Cardinal, 26), Op(O::Pushs, T::Integer, 4), Op(O::Gvar, 0, -4),
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -5, 0), Op(O::Call, 0, 49), Op(O::Noop), Op(O::Pops),
      Op(O::Pops), Op(O::Pops), Op(O::Pops),
      // 32: x := Echo(n, n, n)
      Op(O::Pushs, T::Single, 0), Op(O::Pushs, T::Cardinal, 38), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -4, 0), Op(O::Gvar, 0, -4), Op(O::Gvar, 1, 1), Op(O::Call, 0, 51),
      Op(O::Noop), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Svar, 1, 2),
      Op(O::Goto, 0, 4),
      // 46
      Op(O::Jump),
      // 47: the stubs: a function of two arguments, a procedure and a function of three
      Op(O::Calex, 1, 0, 2), Op(O::Disc, 0, -2), Op(O::Calex, 0, 0, 3), Op(O::Disc, 0, -3),
      Op(O::Calex, 1, 0, 3), Op(O::Disc, 0, -3)};
  return Program;
}

// Host calls whose frames hold strings, which the machine passes shared with their variables, in
// a loop while n < 20: t := UpperCase(s) (a string function of a global) and t := UpperCase(t)
// (of a local's copy, its result stored over its argument's variable).
TCodeStreamProgram HostFrameOfStringsSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Strings = {"hello"};
  Program.ExternalMethods = {{"UpperCase", "System", 31}};
  Program.Instructions = {
      // 0: s (a string), n (integer), t (a string)
      Op(O::Ils, T::String, 0), Op(O::Pushs, T::Integer, 3), Op(O::Pushs, T::String, 0),
      Op(O::Noop),
      // 4: the head
      Op(O::Pushs, T::Integer, 20), Op(O::Gvar, 1, 1), Op(O::Comp, 3), Op(O::Jumpc, 0, 30),
      // 8: t := UpperCase(s); the return address names 12, so the run goes on at 13
      Op(O::Pushs, T::String, 0), Op(O::Pushs, T::Cardinal, 12), Op(O::Gvar, 1, 0),
      Op(O::Call, 0, 31), Op(O::Noop), Op(O::Pops), Op(O::Pops), Op(O::Svar, 1, 2),
      // 16: t := UpperCase(t), t read from the top
      Op(O::Pushs, T::String, 0), Op(O::Pushs, T::Cardinal, 21), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -3, 0), Op(O::Call, 0, 31), Op(O::Noop), Op(O::Pops), Op(O::Pops),
      Op(O::Svar, 1, 2),
      // 25: n := n + 1
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      Op(O::Goto, 0, 4),
      // 30
      Op(O::Jump),
      // 31: the stub of a function of one argument
      Op(O::Calex, 1, 0, 1), Op(O::Disc, 0, -1)};
  return Program;
}

// Host calls whose last argument is an expression, their frames pushed and called in one step
// with the expression, in a loop while n < 20: n := Echo(n, n mod 7 + 1) + 1 (a function),
// Echo(obj, 4, n * 2) (a procedure, a constant among its arguments) and x := Echo(n, n - 3) (a
// single result).
TCodeStreamProgram HostFrameOfExpressionsSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.ExternalMethods = {{"Echo", "Fuzz", 50}, {"Echo", "Fuzz", 52}};
  Program.Instructions = {
      // 0: obj (an object, nil), n (integer), x (single)
      Op(O::Pushs, T::Object, 0), Op(O::Pushs, T::Integer, 3), Op(O::Pushs, T::Single, 0),
      Op(O::Noop),
      // 4: the head
      Op(O::Pushs, T::Integer, 20), Op(O::Gvar, 1, 1), Op(O::Comp, 3), Op(O::Jumpc, 0, 49),
      // 8: n := Echo(n, n mod 7 + 1) + 1; the return address names 17, so the run goes on at 18
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 17), Op(O::Gvar, 1, 1),
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 7), Op(O::Opr, 9), Op(O::Pushs, T::Integer, 1),
      Op(O::Opr, 2), Op(O::Call, 0, 50), Op(O::Noop), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      // 24: Echo(obj, 4, n * 2)
      Op(O::Pushs, T::Cardinal, 31), Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 4),
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 2), Op(O::Opr, 4), Op(O::Call, 0, 52),
      Op(O::Noop), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      // 36: x := Echo(n, n - 3)
      Op(O::Pushs, T::Single, 0), Op(O::Pushs, T::Cardinal, 43), Op(O::Gvar, 1, 1),
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 3), Op(O::Call, 0, 50),
      Op(O::Noop), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Svar, 1, 2), Op(O::Goto, 0, 4),
      // 49
      Op(O::Jump),
      // 50: the stubs: a function of two arguments and a procedure of three
      Op(O::Calex, 1, 0, 2), Op(O::Disc, 0, -2), Op(O::Calex, 0, 0, 3), Op(O::Disc, 0, -3)};
  return Program;
}

// Chains of operators, as the machine runs them from one operator's code to the next: each on a
// global, a constant and a routine's local, on an integer and a cardinal, stored and tested in a
// loop; then a chain on a slot the dropped frame left above the top, which the general path takes.
TCodeStreamProgram ChainSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a (integer), b (cardinal), c (integer), n (integer), a local 7
      Op(O::Pushs, T::Integer, 12), Op(O::Pushs, T::Cardinal, 5), Op(O::Pushs, T::Integer, -3),
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 7),
      // 5: c := (a - b) * c mod 5 xor local
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 1), Op(O::Opr, 3), Op(O::Gvar, 1, 2), Op(O::Opr, 4),
      Op(O::Pushs, T::Integer, 5), Op(O::Opr, 9), Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0),
      Op(O::Opr, 8), Op(O::Svar, 1, 2),
      // 16: if (a or b) and c >= local then a := a / 3
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 1), Op(O::Opr, 7), Op(O::Gvar, 1, 2), Op(O::Opr, 6),
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0), Op(O::Comp, 4), Op(O::Jumpc, 0, 29),
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 5), Op(O::Svar, 1, 0),
      // 29: n := n + 1; while n < 20
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 3),
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 20), Op(O::Comp, 2), Op(O::Jumpc, 0, 38),
      Op(O::Goto, 0, 5),
      // 38: the frame dropped to a and b; a := (a + c) * b
      Op(O::Decm, 0, 3), Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 2), Op(O::Opr, 2), Op(O::Gvar, 1, 1),
      Op(O::Opr, 4), Op(O::Svar, 1, 0),
      // 45
      Op(O::Jump)};
  return Program;
}

// A procedure's frame as the compiler pushes it, run in a loop: "procedure P(var a: integer; v, w:
// integer); var t: integer; begin t := v + w + a; a := t; end" called as P(x, n, n) while n > 0,
// the copy of n made once from the global and once from the frame's own slot.
TCodeStreamProgram FrameSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: x, n; 2: while n > 0
      Op(O::Pushs, T::Integer, 7), Op(O::Pushs, T::Integer, 3), Op(O::Gvar, 1, 1),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, 3), Op(O::Jumpc, 0, 22),
      // 6: the return address names the call at 12, so the run goes on at 13
      Op(O::Pushs, T::Cardinal, 12), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0, 0), Op(O::Gvar, 1, 1),
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Call, 0, 30), Op(O::Pops), Op(O::Pops),
      Op(O::Pops), Op(O::Pops),
      // 17: n := n - 1
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3), Op(O::Svar, 1, 1),
      Op(O::Goto, 0, 2),
      // 22
      Op(O::Jump), Op(O::Noop), Op(O::Noop), Op(O::Noop), Op(O::Noop), Op(O::Noop), Op(O::Noop),
      Op(O::Noop),
      // 30: P: t, t := v + w + a, a := t, the return
      Op(O::Pushs, T::Integer, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -3, 0), Op(O::Opr, 2), Op(O::Incm, 0, 1), Op(O::Copys, 1, -5, 0),
      Op(O::Opr, 2), Op(O::Svar, 0, -1, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0),
      Op(O::Copys, 0, 0, -4), Op(O::Pops), Op(O::Pops), Op(O::Disc, 0, -3)};
  return Program;
}

// Calls of routines of the program with globals and constants, as the main block makes them, in
// a loop while n > 0: n := F(a, 3, n) ("result := z - y") and P(s, a), s a byte (a record).
TCodeStreamProgram GlobalFrameSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a, n, s; 4: while n > 0
      Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 20), Op(O::Pushs, T::Byte, 200),
      Op(O::Noop), Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 3),
      Op(O::Jumpc, 0, 28),
      // 8: n := F(a, 3, n); the return address names the call at 13, so the run goes on at 14
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 13), Op(O::Gvar, 1, 0),
      Op(O::Pushs, T::Integer, 3), Op(O::Gvar, 1, 1), Op(O::Call, 0, 29), Op(O::Pops),
      Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Noop), Op(O::Svar, 1, 1),
      // 20: P(s, a)
      Op(O::Pushs, T::Cardinal, 23), Op(O::Gvar, 1, 2), Op(O::Gvar, 1, 0), Op(O::Call, 0, 36),
      Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Goto, 0, 4),
      // 28
      Op(O::Jump),
      // 29: F: result := z - y, the return
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0),
      Op(O::Opr, 3), Op(O::Svar, 0, -5, 0), Op(O::Disc, 0, -3),
      // 36: P: the return
      Op(O::Noop), Op(O::Disc, 0, -2)};
  return Program;
}

// GlobalFrameSample with a Boolean function: n := F(a, 3, n) with "result := z > y", its result a
// byte's record that the frame's step makes (n turns a byte, and the loop ends).
TCodeStreamProgram BooleanFrameSample() {
  TCodeStreamProgram Program = GlobalFrameSample();
  Program.Instructions[8] = Op(O::Pushs, T::Byte, 0);
  Program.Instructions[33] = Op(O::Comp, 3);
  return Program;
}

// Calls with var arguments, each frame of aliases pushed in one step: in a loop while n > 0,
// S(a, b) on globals, S(b, 3), then R, which calls S on its two locals; S stores its second
// argument through its first.
TCodeStreamProgram AliasFrameSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a, b, n; 4: while n > 0
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 20),
      Op(O::Noop), Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 3),
      Op(O::Jumpc, 0, 33),
      // 8: S(a, b); 17: S(b, 3); 25: R; 28: n := n - 1
      Op(O::Pushs, T::Cardinal, 13), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0), Op(O::Incm, 0, 1),
      Op(O::Moves, 1, 1), Op(O::Call, 0, 34), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Pushs, T::Cardinal, 21), Op(O::Incm, 0, 1), Op(O::Moves, 1, 1),
      Op(O::Pushs, T::Integer, 3), Op(O::Call, 0, 34), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Pushs, T::Cardinal, 26), Op(O::Call, 0, 39), Op(O::Pops), Op(O::Gvar, 1, 2),
      Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3), Op(O::Svar, 1, 2), Op(O::Goto, 0, 4),
      // 33
      Op(O::Jump),
      // 34: S: x := y, the return
      Op(O::Noop), Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Svar, 0, -2, 0),
      Op(O::Disc, 0, -2),
      // 39: R: locals 3 and 4, S(l1, l2), their pops, the return
      Op(O::Noop), Op(O::Pushs, T::Integer, 3), Op(O::Pushs, T::Integer, 4),
      Op(O::Pushs, T::Cardinal, 47), Op(O::Incm, 0, 1), Op(O::Moves, 0, -3), Op(O::Incm, 0, 1),
      Op(O::Moves, 0, -3), Op(O::Call, 0, 34), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Pops), Op(O::Disc, 0, 0)};
  return Program;
}

// Calls of routines that start with pushs of their locals, which the frames push with them: in
// a loop while n > 0, S(a, b) (aliases; locals an integer and a single), which stores its second
// argument through its first, and T(a, n) (copies; an integer local, the sum of both stored in it).
TCodeStreamProgram FrameLocalsSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a, b, n; 4: while n > 0
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 20),
      Op(O::Noop), Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 3),
      Op(O::Jumpc, 0, 31),
      // 8: S(a, b); 17: T(a, n); 26: n := n - 1
      Op(O::Pushs, T::Cardinal, 14), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0), Op(O::Incm, 0, 1),
      Op(O::Moves, 1, 1), Op(O::Call, 0, 32), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Pushs, T::Cardinal, 23), Op(O::Incm, 0, 1), Op(O::Copys, 1, -4, 0),
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Call, 0, 40), Op(O::Pops), Op(O::Pops),
      Op(O::Pops), Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3),
      Op(O::Svar, 1, 2), Op(O::Goto, 0, 4),
      // 31
      Op(O::Jump),
      // 32: S: locals t and s, x := y, their pops, the return
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Single, 0x3fc00000), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -3, 0), Op(O::Svar, 0, -4, 0), Op(O::Pops), Op(O::Pops), Op(O::Disc, 0, -2),
      // 40: T: local u := p + q, its pop, the return
      Op(O::Pushs, T::Integer, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -3, 0), Op(O::Opr, 2), Op(O::Svar, 0, -1, 0), Op(O::Pops),
      Op(O::Disc, 0, -2)};
  return Program;
}

// Calls from the main block, of globals and constants, of routines that start with pushs of
// their locals, which the frames push with them: in a loop while n > 0, n := F(a, n) (locals an
// integer and a single; "result := y - 1") and P(s, a), s a byte (a record), whose local the
// routine pushes itself.
TCodeStreamProgram GlobalFrameLocalsSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a, n, s; 4: while n > 0
      Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 20), Op(O::Pushs, T::Byte, 200),
      Op(O::Noop), Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 3),
      Op(O::Jumpc, 0, 26),
      // 8: n := F(a, n); the return address names the call at 12, so the run goes on at 13
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 12), Op(O::Gvar, 1, 0),
      Op(O::Gvar, 1, 1), Op(O::Call, 0, 27), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Noop),
      Op(O::Svar, 1, 1),
      // 18: P(s, a)
      Op(O::Pushs, T::Cardinal, 21), Op(O::Gvar, 1, 2), Op(O::Gvar, 1, 0), Op(O::Call, 0, 37),
      Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Goto, 0, 4),
      // 26
      Op(O::Jump),
      // 27: F: locals t and u, result := y - 1, their pops, the return
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Single, 0x3fc00000), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -3, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3), Op(O::Svar, 0, -6, 0),
      Op(O::Pops), Op(O::Pops), Op(O::Disc, 0, -2),
      // 37: P: a local, its pop, the return
      Op(O::Pushs, T::Integer, 0), Op(O::Pops), Op(O::Disc, 0, -2)};
  return Program;
}

// Conditions, as the machine runs them in one step: an operator on two reads, then a comparison
// of its result with a read (a global, a constant, a routine's local), tested and stored in a
// loop on an integer, a cardinal and a byte; then one whose operator divides by zero, which fails
// at its own instruction.
TCodeStreamProgram ConditionSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: n (integer), c (cardinal), f (byte), s (integer), a local 3
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 7), Op(O::Pushs, T::Byte, 1),
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 3),
      // 5: if n mod local = 0 then s := s + c
      Op(O::Gvar, 1, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0), Op(O::Opr, 9),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, 1), Op(O::Jumpc, 0, 16),
      Op(O::Gvar, 1, 3), Op(O::Gvar, 1, 1), Op(O::Opr, 2), Op(O::Svar, 1, 3),
      // 16: f := n * c > 20
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 1), Op(O::Opr, 4), Op(O::Pushs, T::Integer, 20),
      Op(O::Comp, 3), Op(O::Svar, 1, 2),
      // 22: n := n + 1; while n - 30 < local
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 0),
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 30), Op(O::Opr, 3), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -2, 0), Op(O::Comp, 2), Op(O::Jumpc, 0, 34), Op(O::Goto, 0, 5),
      // 34: if s / 0 = 1
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 0), Op(O::Opr, 5), Op(O::Pushs, T::Integer, 1),
      Op(O::Comp, 1), Op(O::Jumpc, 0, 40),
      // 40
      Op(O::Jump)};
  return Program;
}

// Trees of operators, as the machine runs them from one operator's code to the next (operands
// that are the latest value, an earlier one, a read or a constant, a negation, a single with an
// integer), and a System function of one single called on a tree's value: x (single), y
// (single), n (integer) and a counter i; while i < 30: x := Sqrt(x * x + y * y) + (y - 1.5) *
// -x; y := (y + n) * (x - y) / 3; n := (n * 3 + 1) mod (n + 7) - i xor 5; i := i + 1.
TCodeStreamProgram TreeSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.ExternalMethods = {{"Sqrt", "System", 59}};
  Program.Instructions = {
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(0.5f)),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(2.0f)), Op(O::Pushs, T::Integer, 3),
      Op(O::Pushs, T::Integer, 0),
      // 4: while i < 30 do
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 30), Op(O::Comp, 2), Op(O::Jumpc, 0, 58),
      // 8: the frame of Sqrt(x * x + y * y); the return address names 18, so the run goes on
      // at 19 and pops the argument and the address
      Op(O::Pushs, T::Single, 0), Op(O::Pushs, T::Cardinal, 18), Op(O::Gvar, 1, 0),
      Op(O::Gvar, 1, 0), Op(O::Opr, 4), Op(O::Gvar, 1, 1), Op(O::Gvar, 1, 1), Op(O::Opr, 4),
      Op(O::Opr, 2), Op(O::Call, 0, 59), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      // 21: x := the result + (y - 1.5) * -x
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(1.5f)), Op(O::Opr, 3),
      Op(O::Gvar, 1, 0), Op(O::Opr, 1), Op(O::Opr, 4), Op(O::Opr, 2), Op(O::Svar, 1, 0),
      // 29: y := (y + n) * (x - y) / 3
      Op(O::Gvar, 1, 1), Op(O::Gvar, 1, 2), Op(O::Opr, 2), Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 1),
      Op(O::Opr, 3), Op(O::Opr, 4), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 5), Op(O::Svar, 1, 1),
      // 39: n := (n * 3 + 1) mod (n + 7) - i xor 5
      Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 4), Op(O::Pushs, T::Integer, 1),
      Op(O::Opr, 2), Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 7), Op(O::Opr, 2),
      Op(O::Opr, 9), Op(O::Gvar, 1, 3), Op(O::Opr, 3), Op(O::Pushs, T::Integer, 5),
      Op(O::Opr, 8), Op(O::Svar, 1, 2),
      // 53: i := i + 1
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 3),
      Op(O::Goto, 0, 4),
      // 58
      Op(O::Jump),
      // 59: the stub of Sqrt, a function of one argument
      Op(O::Calex, 1, 0, 1), Op(O::Disc, 0, -1)};
  return Program;
}

// Trees and chains whose values are all singles or all integers, which typed handlers compute, and
// such runs that meet another kind on the way or a zero divisor: x, y, z (singles), h and a counter
// i (integers); while i < 25: z := x * x - y * y; if x * y + z < 4.0 then x := x + 0.25;
// h := (h * 31 + i) mod (i - 30); y := x - y * h; i := i + 1; then h := -h / (i - 25).
TCodeStreamProgram TypedSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(0.5f)),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(1.5f)), Op(O::Pushs, T::Integer, 7),
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Single, 0),
      // 5: while i < 25 do
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 25), Op(O::Comp, 2), Op(O::Jumpc, 0, 50),
      // 9: z := x * x - y * y
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 0), Op(O::Opr, 4), Op(O::Gvar, 1, 1), Op(O::Gvar, 1, 1),
      Op(O::Opr, 4), Op(O::Opr, 3), Op(O::Svar, 1, 4),
      // 17: if x * y + z < 4.0 then x := x + 0.25
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 1), Op(O::Opr, 4), Op(O::Gvar, 1, 4), Op(O::Opr, 2),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(4.0f)), Op(O::Comp, 2), Op(O::Jumpc, 0, 29),
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(0.25f)), Op(O::Opr, 2),
      Op(O::Svar, 1, 0),
      // 29: h := (h * 31 + i) mod (i - 30)
      Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 31), Op(O::Opr, 4), Op(O::Gvar, 1, 3),
      Op(O::Opr, 2), Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 30), Op(O::Opr, 3),
      Op(O::Opr, 9), Op(O::Svar, 1, 2),
      // 39: y := x - y * h
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 1), Op(O::Gvar, 1, 2), Op(O::Opr, 4), Op(O::Opr, 3),
      Op(O::Svar, 1, 1),
      // 45: i := i + 1
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 3),
      Op(O::Goto, 0, 5),
      // 50: h := -h / (i - 25), a division by zero
      Op(O::Gvar, 1, 2), Op(O::Opr, 1), Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 25),
      Op(O::Opr, 3), Op(O::Opr, 5), Op(O::Svar, 1, 2),
      // 57
      Op(O::Jump)};
  return Program;
}

// System functions of one single inside expressions, each an operator of its run, on a global
// integer, single, cardinal and byte, on a constant and on another's result: x (single), n
// (integer), c (cardinal), b (byte) and a counter i; while i < 20: x := Sin(n) * Sqrt(x) +
// Cos(2.5); x := Sqrt(Sqrt(x * x + c)) + Sqrt(b); n := n - 3; i := i + 1.
TCodeStreamProgram FunctionSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.ExternalMethods = {{"Sqrt", "System", 69}, {"Sin", "System", 71}, {"Cos", "System", 73}};
  // The frame of a call at Call: its single result and the return address Call + 1.
  const auto Frame = [](int32_t Call) {
    return std::vector<TQorScript_Instruction>{Op(O::Pushs, T::Single, 0),
                                               Op(O::Pushs, T::Cardinal, Call + 1)};
  };
  // The call of the stub at Stub and the pops the return comes back to.
  const auto Call = [](int32_t Stub) {
    return std::vector<TQorScript_Instruction>{Op(O::Call, 0, Stub), Op(O::Pops), Op(O::Pops),
                                               Op(O::Pops)};
  };
  const auto Append = [&Program](const std::vector<TQorScript_Instruction>& Part) {
    Program.Instructions.insert(Program.Instructions.end(), Part.begin(), Part.end());
  };
  Append({Op(O::Pushs, T::Single, std::bit_cast<int32_t>(2.0f)), Op(O::Pushs, T::Integer, 7),
          Op(O::Pushs, T::Cardinal, 5), Op(O::Pushs, T::Byte, 9), Op(O::Pushs, T::Integer, 0),
          // 5: while i < 20 do
          Op(O::Gvar, 1, 4), Op(O::Pushs, T::Integer, 20), Op(O::Comp, 2), Op(O::Jumpc, 0, 68)});
  // 9: x := Sin(n) * Sqrt(x) + Cos(2.5)
  Append(Frame(12));
  Append({Op(O::Gvar, 1, 1)});
  Append(Call(71));
  Append(Frame(19));
  Append({Op(O::Gvar, 1, 0)});
  Append(Call(69));
  Append({Op(O::Opr, 4)});
  Append(Frame(27));
  Append({Op(O::Pushs, T::Single, std::bit_cast<int32_t>(2.5f))});
  Append(Call(73));
  Append({Op(O::Opr, 2), Op(O::Svar, 1, 0)});
  // 33: x := Sqrt(Sqrt(x * x + c)) + Sqrt(b)
  Append(Frame(46));
  Append(Frame(42));
  Append({Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 0), Op(O::Opr, 4), Op(O::Gvar, 1, 2), Op(O::Opr, 2)});
  Append(Call(69));
  Append(Call(69));
  Append(Frame(53));
  Append({Op(O::Gvar, 1, 3)});
  Append(Call(69));
  Append({Op(O::Opr, 2), Op(O::Svar, 1, 0),
          // 59: n := n - 3; i := i + 1
          Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 3), Op(O::Svar, 1, 1),
          Op(O::Gvar, 1, 4), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 4),
          Op(O::Goto, 0, 5),
          // 68
          Op(O::Jump),
          // 69: the stubs of Sqrt, Sin and Cos
          Op(O::Calex, 1, 0, 1), Op(O::Disc, 0, -1), Op(O::Calex, 1, 0, 1), Op(O::Disc, 0, -1),
          Op(O::Calex, 1, 0, 1), Op(O::Disc, 0, -1)});
  return Program;
}

// Calls whose frames hold computed arguments beside globals, constants and a var argument, each
// pushed in one step, in a loop while n > 0: a := F(n * 2 + a, a, 3) ("result := x - y + z") and
// P(a, n - 1, n * a) ("a := v + w").
TCodeStreamProgram ComputedArgumentSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a, n; 3: while n > 0
      Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 20), Op(O::Noop), Op(O::Gvar, 1, 1),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, 3), Op(O::Jumpc, 0, 43),
      // 7: a := F(n * 2 + a, a, 3); the return address names the call at 16, so the run goes
      // on at 18
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 17), Op(O::Gvar, 1, 1),
      Op(O::Pushs, T::Integer, 2), Op(O::Opr, 4), Op(O::Gvar, 1, 0), Op(O::Opr, 2),
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 3), Op(O::Call, 0, 44), Op(O::Pops),
      Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Svar, 1, 0),
      // 23: P(a, n - 1, n * a), going on at 34
      Op(O::Pushs, T::Cardinal, 33), Op(O::Incm, 0, 1), Op(O::Moves, 1, 0), Op(O::Gvar, 1, 1),
      Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3), Op(O::Gvar, 1, 1), Op(O::Gvar, 1, 0),
      Op(O::Opr, 4), Op(O::Call, 0, 55), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Pops),
      // 38: n := n - 1
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3), Op(O::Svar, 1, 1),
      Op(O::Goto, 0, 3),
      // 43
      Op(O::Jump),
      // 44: F: result := x - y + z, the return
      Op(O::Noop), Op(O::Incm, 0, 1), Op(O::Copys, 1, -3, 0), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -3, 0), Op(O::Opr, 3), Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0),
      Op(O::Opr, 2), Op(O::Svar, 0, -5, 0), Op(O::Disc, 0, -3),
      // 55: P: a := v + w, the return
      Op(O::Noop), Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -2, 0), Op(O::Opr, 2), Op(O::Svar, 0, -3, 0), Op(O::Disc, 0, -3)};
  return Program;
}

// A call whose frame holds a computed argument beside a global, of a routine that starts with
// pushs of its locals, which the frame pushes with them: in a loop while n > 0, a := F(n * 2 + a,
// a) (locals an integer and a single; "t := x - y; result := t + 1").
TCodeStreamProgram ComputedArgumentLocalsSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a, n; 3: while n > 0
      Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 20), Op(O::Noop), Op(O::Gvar, 1, 1),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, 3), Op(O::Jumpc, 0, 26),
      // 7: a := F(n * 2 + a, a); the return address names the call at 15, so the run goes on
      // at 17
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 16), Op(O::Gvar, 1, 1),
      Op(O::Pushs, T::Integer, 2), Op(O::Opr, 4), Op(O::Gvar, 1, 0), Op(O::Opr, 2),
      Op(O::Gvar, 1, 0), Op(O::Call, 0, 27), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Svar, 1, 0),
      // 21: n := n - 1
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3), Op(O::Svar, 1, 1),
      Op(O::Goto, 0, 3),
      // 26
      Op(O::Jump),
      // 27: F: locals t and u, t := x - y, result := t + 1, their pops, the return
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Single, 0x3fc00000), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -4, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -4, 0), Op(O::Opr, 3),
      Op(O::Svar, 0, -2, 0), Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0),
      Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 0, -6, 0), Op(O::Pops),
      Op(O::Pops), Op(O::Disc, 0, -2)};
  return Program;
}

// A function's frame of copies of the caller's slots, one of them changed, as a recursive routine
// passes its parameters on: "function G(x, y: integer): integer; begin if y < 1 then result := x
// else result := G(x + 1, y - 1); end" called as G(a, b).
TCodeStreamProgram CopiedArgumentSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a, b; 2: G(a, b), returning to the pops at 10
      Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 3), Op(O::Pushs, T::Integer, 0),
      Op(O::Pushs, T::Cardinal, 9), Op(O::Incm, 0, 1), Op(O::Copys, 1, -4, 0), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -4, 0), Op(O::Call, 0, 14), Op(O::Pops), Op(O::Pops), Op(O::Pops),
      Op(O::Pops), Op(O::Jump),
      // 14: G: if y < 1
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Comp, 2),
      Op(O::Jumpc, 0, 23),
      // 19: result := x
      Op(O::Incm, 0, 1), Op(O::Copys, 1, -2, 0), Op(O::Svar, 0, -4, 0), Op(O::Goto, 0, 39),
      // 23: result := G(x + 1, y - 1), returning to the pops at 35
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 34), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -4, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -4, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3), Op(O::Call, 0, 14),
      Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Svar, 0, -4, 0),
      // 39: the return
      Op(O::Disc, 0, -2)};
  return Program;
}

// A frame of copies of a record (an alias taken of a made one) and of an inline cardinal, the
// last copy changed, whose callee makes its second argument a record before it returns: the
// frame's path that reads records, and pops that find a record below inline scalars. Where
// InlineFirst, the cardinal comes first, so that the frame meets the record after it has pushed
// an argument: F(b, a, a - 1).
TCodeStreamProgram CopiedRecordSample(bool InlineFirst) {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a, made a record, and b
      Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Cardinal, 3), Op(O::Incm, 0, 1),
      Op(O::Moves, 1, 0), Op(O::Pops),
      // 5: F(a, b, a - 1), returning to the pops after 16
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Cardinal, 16), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, InlineFirst ? -3 : -4, 0), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, InlineFirst ? -5 : -4, 0), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -6, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3), Op(O::Call, 0, 22),
      Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Jump),
      // 22: F: an alias of y, result := x, the return
      Op(O::Noop), Op(O::Incm, 0, 1), Op(O::Moves, 0, -2), Op(O::Pops), Op(O::Incm, 0, 1),
      Op(O::Copys, 1, -3, 0), Op(O::Svar, 0, -5, 0), Op(O::Disc, 0, -3)};
  return Program;
}

// A for loop on a routine's local, its count step on slots counted from the top, after an
// instruction left two slots above the top held: s := s + i while i < n, then a test of s and a
// jump over a slot.
TCodeStreamProgram LocalLoopSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: s, n, the local i; two values the top is moved down over
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 50), Op(O::Pushs, T::Integer, 1),
      Op(O::Pushs, T::Integer, 9), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(1.5f)),
      Op(O::Incm, 0, -2),
      // 6: the head: i <= n
      Op(O::Gvar, 0, 0), Op(O::Gvar, 1, 1), Op(O::Comp, 5), Op(O::Jumpc, 0, 22),
      // 10: s := s + i
      Op(O::Gvar, 1, 0), Op(O::Gvar, 0, -1), Op(O::Opr, 2), Op(O::Svar, 1, 0),
      // 14: the step: i := i + 1, back to the head unless the old i >= n
      Op(O::Gvar, 0, 0), Op(O::Gvar, 0, -1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2),
      Op(O::Svar, 0, -2), Op(O::Gvar, 1, 1), Op(O::Comp, 4), Op(O::Jumpc, 0, 6),
      // 22: if s > 100, jump over a slot
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 100), Op(O::Comp, 3), Op(O::Jumpc, 0, 28),
      Op(O::Goto, 0, 28), Op(O::Pops),
      // 28
      Op(O::Jump)};
  return Program;
}

// A for loop on a routine's local (its count step on the counter's one slot) or, Global, on a
// global (its count step on the global changed in place) whose body is a case statement with a
// table: for i := 1 to 30 do case i mod 5 of 0: a := a + 2; 1: a := a - 1; 2: a := a xor 5;
// 3: a := a * 3; else a := a + 1.
TCodeStreamProgram CaseLoopSample(bool Global) {
  // Code on slot Slot (0 a, 1 i, 2 the bound) with Above values pushed over the bound.
  const auto On = [Global](uint8_t Code, int32_t Slot, int32_t Above) {
    return Global ? Op(Code, 1, Slot) : Op(Code, 0, Slot - 2 - Above);
  };
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: a, i, the bound
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 1), Op(O::Pushs, T::Integer, 30),
      // 3: the head
      On(O::Gvar, 1, 0), Op(O::Gvar, 0, -1), Op(O::Comp, 5), Op(O::Jumpc, 0, 61),
      // 7: the selector pushed
      Op(O::Noop), On(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 5), Op(O::Opr, 9)};
  constexpr std::pair<int32_t, uint8_t> kLabels[] = {{2, 2}, {1, 3}, {5, 8}, {3, 4}};
  for (int32_t Label = 0; Label < 4; ++Label) {
    const auto [Operand, Operator] = kLabels[Label];
    for (const TQorScript_Instruction& Part :
         {Op(O::Gvar, 0, 0), Op(O::Pushs, T::Integer, Label), Op(O::Comp, 1),
          Op(O::Jumpc, 0, 20 + 9 * Label), On(O::Gvar, 0, 1), Op(O::Pushs, T::Integer, Operand),
          Op(O::Opr, Operator), On(O::Svar, 0, 2), Op(O::Goto, 0, 51)}) {
      Program.Instructions.push_back(Part);
    }
  }
  for (const TQorScript_Instruction& Part :
       {// 47: the else part
        On(O::Gvar, 0, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), On(O::Svar, 0, 2),
        // 51: the selector dropped, then the step, ending on a wrap
        Op(O::Pops), Op(O::Noop), On(O::Gvar, 1, 0), On(O::Gvar, 1, 1),
        Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), On(O::Svar, 1, 2), On(O::Gvar, 1, 1),
        Op(O::Comp, 3), Op(O::Jumpc, 0, 3),
        // 61: drop the slots, halt
        Op(O::Pops), Op(O::Pops), Op(O::Pops), Op(O::Jump)}) {
    Program.Instructions.push_back(Part);
  }
  return Program;
}

// Boolean conditions as the compiler emits them, each tested against zero before its jumpc: a
// flag f (byte), a counter i and a single x; while (f = false) and (i < 12):
// if i mod 5 = 4 then f := true; x := x - 0.5 * x / (x - 1.0); i := i + 1; then if x - 1.0 then
// i := 0.
TCodeStreamProgram BooleanSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: the constants true and false, f, i, x
      Op(O::Pushs, T::Byte, 1), Op(O::Pushs, T::Byte, 0), Op(O::Pushs, T::Byte, 0),
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(3.0f)),
      // 5: while (f = false) and (i < 12) do
      Op(O::Gvar, 1, 2), Op(O::Gvar, 1, 1), Op(O::Comp, 1), Op(O::Gvar, 1, 3),
      Op(O::Pushs, T::Integer, 12), Op(O::Comp, 2), Op(O::Opr, 6), Op(O::Pushs, T::Integer, 0),
      Op(O::Comp, 6), Op(O::Jumpc, 0, 41),
      // 15: if i mod 5 = 4 then f := true
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 5), Op(O::Opr, 9), Op(O::Pushs, T::Integer, 4),
      Op(O::Comp, 1), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Jumpc, 0, 25),
      Op(O::Gvar, 1, 0), Op(O::Svar, 1, 2),
      // 25: x := x - 0.5 * x / (x - 1.0)
      Op(O::Gvar, 1, 4), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(0.5f)), Op(O::Gvar, 1, 4),
      Op(O::Opr, 4), Op(O::Gvar, 1, 4), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(1.0f)),
      Op(O::Opr, 3), Op(O::Opr, 5), Op(O::Opr, 3), Op(O::Svar, 1, 4),
      // 35: i := i + 1
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 3),
      Op(O::Goto, 0, 5), Op(O::Noop),
      // 41: if x - 1.0 then i := 0
      Op(O::Gvar, 1, 4), Op(O::Pushs, T::Single, std::bit_cast<int32_t>(1.0f)), Op(O::Opr, 3),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Jumpc, 0, 49), Op(O::Pushs, T::Integer, 0),
      Op(O::Svar, 1, 3),
      // 49
      Op(O::Jump)};
  return Program;
}

// Integer comparisons joined by and, or and xor, on values beyond a single's exact integers:
// while (i < limit) or (s = 0): if (i mod 3 = 1) xor (s > 40000000) then s := s + i else
// s := s - 1; i := i + 7; then, with a copy of s left above the top, slot 2 := (s > 5) and
// (i <> 0), s := ((i > 3) or (s < 0)) xor slot 2, and the top moved up over the copy.
TCodeStreamProgram LogicSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: i, s, limit
      Op(O::Pushs, T::Integer, 16777200), Op(O::Pushs, T::Integer, 0),
      Op(O::Pushs, T::Integer, 16777300),
      // 3: while (i < limit) or (s = 0) do
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 2), Op(O::Comp, 2), Op(O::Gvar, 1, 1),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, 1), Op(O::Opr, 7), Op(O::Jumpc, 0, 36),
      // 11: if (i mod 3 = 1) xor (s > 40000000)
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 9), Op(O::Pushs, T::Integer, 1),
      Op(O::Comp, 1), Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 40000000), Op(O::Comp, 3),
      Op(O::Opr, 8), Op(O::Jumpc, 0, 27),
      // 21: then s := s + i
      Op(O::Gvar, 1, 1), Op(O::Gvar, 1, 0), Op(O::Opr, 2), Op(O::Svar, 1, 1), Op(O::Goto, 0, 31),
      Op(O::Noop),
      // 27: else s := s - 1
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 3), Op(O::Svar, 1, 1),
      // 31: i := i + 7
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 7), Op(O::Opr, 2), Op(O::Svar, 1, 0),
      Op(O::Goto, 0, 3),
      // 36: a copy of s above the top; slot 2 := (s > 5) and (i <> 0)
      Op(O::Copys, 1, -1, 2), Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 5), Op(O::Comp, 3),
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 0), Op(O::Comp, 6), Op(O::Opr, 6),
      Op(O::Svar, 1, 2),
      // 45: s := ((i > 3) or (s < 0)) xor slot 2, a Boolean now
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 3), Op(O::Comp, 3), Op(O::Gvar, 1, 1),
      Op(O::Pushs, T::Integer, 0), Op(O::Comp, 2), Op(O::Opr, 7), Op(O::Gvar, 1, 2), Op(O::Opr, 8),
      Op(O::Svar, 1, 1), Op(O::Decm, 0, -2),
      // 56
      Op(O::Jump)};
  return Program;
}

// Conditions joined with Boolean variables, and an operator's comparison with a Boolean's: while
// (i * 3 < n) and p do begin p := (i mod 7 = 6) xor (p = 1); if p or (c - i > 3) then c := c + 1;
// i := i + 1 end.
TCodeStreamProgram JoinedSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: i, n, p, c
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 50), Op(O::Pushs, T::Byte, 1),
      Op(O::Pushs, T::Integer, 0),
      // 4: while (i * 3 < n) and p
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 4), Op(O::Gvar, 1, 1),
      Op(O::Comp, 2), Op(O::Gvar, 1, 2), Op(O::Opr, 6), Op(O::Jumpc, 0, 39),
      // 12: p := (i mod 7 = 6) xor (p = 1)
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 7), Op(O::Opr, 9), Op(O::Pushs, T::Integer, 6),
      Op(O::Comp, 1), Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 1), Op(O::Comp, 1),
      Op(O::Opr, 8), Op(O::Svar, 1, 2),
      // 22: if p or (c - i > 3)
      Op(O::Gvar, 1, 2), Op(O::Gvar, 1, 3), Op(O::Gvar, 1, 0), Op(O::Opr, 3),
      Op(O::Pushs, T::Integer, 3), Op(O::Comp, 3), Op(O::Opr, 7), Op(O::Jumpc, 0, 34),
      // 30: then c := c + 1
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 3),
      // 34: i := i + 1
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 0),
      Op(O::Goto, 0, 4),
      // 39
      Op(O::Jump)};
  return Program;
}

// A single tree or comparison joined with an integer comparison, on either side: while (k < 50)
// and (zr * zr + zi * zi < 4.0) do begin zr := zr * zr + cr; zi := zi + 0.5; k := k + 1 end;
// then b := (zi * 2.0 > 1.0) or (k = 3); b := (k > 2) xor (zr < 0.5).
TCodeStreamProgram SingleJoinedSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  const auto Single = [](float Value) {
    return Op(O::Pushs, T::Single, std::bit_cast<int32_t>(Value));
  };
  Program.Instructions = {
      // 0: zr, zi, cr, k, b
      Single(0.0f), Single(0.0f), Single(0.25f), Op(O::Pushs, T::Integer, 0),
      Op(O::Pushs, T::Byte, 0),
      // 5: while (k < 50) and (zr * zr + zi * zi < 4.0), tested against zero
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 50), Op(O::Comp, 2), Op(O::Gvar, 1, 0),
      Op(O::Gvar, 1, 0), Op(O::Opr, 4), Op(O::Gvar, 1, 1), Op(O::Gvar, 1, 1), Op(O::Opr, 4),
      Op(O::Opr, 2), Single(4.0f), Op(O::Comp, 2), Op(O::Opr, 6), Op(O::Pushs, T::Integer, 0),
      Op(O::Comp, 6), Op(O::Jumpc, 0, 36),
      // 21: zr := zr * zr + cr; zi := zi + 0.5; k := k + 1
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 0), Op(O::Opr, 4), Op(O::Gvar, 1, 2), Op(O::Opr, 2),
      Op(O::Svar, 1, 0), Op(O::Gvar, 1, 1), Single(0.5f), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 3),
      Op(O::Goto, 0, 5),
      // 36: b := (zi * 2.0 > 1.0) or (k = 3)
      Op(O::Gvar, 1, 1), Single(2.0f), Op(O::Opr, 4), Single(1.0f), Op(O::Comp, 3),
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 3), Op(O::Comp, 1), Op(O::Opr, 7),
      Op(O::Svar, 1, 4),
      // 46: b := (k > 2) xor (zr < 0.5)
      Op(O::Gvar, 1, 3), Op(O::Pushs, T::Integer, 2), Op(O::Comp, 3), Op(O::Gvar, 1, 0),
      Single(0.5f), Op(O::Comp, 2), Op(O::Opr, 8), Op(O::Svar, 1, 4),
      // 54
      Op(O::Jump)};
  return Program;
}

// Every relation in the steps that compare integers: while i <= 9 do begin if i <> j then s :=
// s + i; b := i >= j; if i = 3 then s := s - 1; if i > j then j := j + 2; i := i + 1; if s >= 100
// then break end.
TCodeStreamProgram RelationSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: i, j, s, b
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 5), Op(O::Pushs, T::Integer, 0),
      Op(O::Pushs, T::Integer, 0),
      // 4: while i <= 9
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 9), Op(O::Comp, 5), Op(O::Jumpc, 0, 47),
      // 8: if i <> j then s := s + i
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 1), Op(O::Comp, 6), Op(O::Jumpc, 0, 16),
      Op(O::Gvar, 1, 2), Op(O::Gvar, 1, 0), Op(O::Opr, 2), Op(O::Svar, 1, 2),
      // 16: b := i >= j
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 1), Op(O::Comp, 4), Op(O::Svar, 1, 3),
      // 20: if i = 3 then s := s - 1
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 3), Op(O::Comp, 1), Op(O::Pushs, T::Integer, 0),
      Op(O::Comp, 6), Op(O::Jumpc, 0, 30), Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 1),
      Op(O::Opr, 3), Op(O::Svar, 1, 2),
      // 30: if i > j then j := j + 2
      Op(O::Gvar, 1, 0), Op(O::Gvar, 1, 1), Op(O::Comp, 3), Op(O::Jumpc, 0, 38),
      Op(O::Gvar, 1, 1), Op(O::Pushs, T::Integer, 2), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      // 38: i := i + 1; go round while s < 100
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 0),
      Op(O::Gvar, 1, 2), Op(O::Pushs, T::Integer, 100), Op(O::Comp, 2), Op(O::Jumpc, 0, 47),
      Op(O::Goto, 0, 4),
      // 47
      Op(O::Jump)};
  return Program;
}

// Reads alone of each kind, stored, tested and left pushed: the constants true and false, a
// single, an integer, a Boolean p, a single t and a string; p := true; t := slot 2; if p then
// p := false; slot 2 := t; t := slot 3; push p and pop it; p := the string (the general path's).
TCodeStreamProgram ReadAloneSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: the slots
      Op(O::Pushs, T::Byte, 1), Op(O::Pushs, T::Byte, 0),
      Op(O::Pushs, T::Single, std::bit_cast<int32_t>(2.5f)), Op(O::Pushs, T::Integer, 3),
      Op(O::Pushs, T::Byte, 0), Op(O::Pushs, T::Single, 0), Op(O::Ils, T::String, 0),
      // 7: p := true; t := slot 2
      Op(O::Gvar, 1, 0), Op(O::Svar, 1, 4), Op(O::Gvar, 1, 2), Op(O::Svar, 1, 5),
      // 11: if p then p := false
      Op(O::Gvar, 1, 4), Op(O::Jumpc, 0, 15), Op(O::Gvar, 1, 1), Op(O::Svar, 1, 4),
      // 15: slot 2 := t (a read counted from the top); t := slot 3 (a copy)
      Op(O::Gvar, 0, -1), Op(O::Svar, 1, 2), Op(O::Incm, 0, 1), Op(O::Copys, 1, -4, 0),
      Op(O::Svar, 1, 5),
      // 20: push p and pop it; p := the string
      Op(O::Gvar, 1, 4), Op(O::Pops), Op(O::Gvar, 1, 6), Op(O::Svar, 1, 4),
      // 24
      Op(O::Jump)};
  return Program;
}

// Values left on the top before an expression (as a call's result is) that its operators take:
// a condition on one, then a store of an operator on two.
TCodeStreamProgram TakenSample() {
  TCodeStreamProgram Program;
  Program.Version = 3;
  Program.Instructions = {
      // 0: i, m, s
      Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0), Op(O::Pushs, T::Integer, 0),
      // 3: while i < 20
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 20), Op(O::Comp, 2), Op(O::Jumpc, 0, 32),
      // 7: i * 3 mod 7 left on the top
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 3), Op(O::Opr, 4), Op(O::Pushs, T::Integer, 7),
      Op(O::Opr, 9), Op(O::Noop),
      // 13: if it > m then m := m + 1
      Op(O::Gvar, 1, 1), Op(O::Comp, 3), Op(O::Jumpc, 0, 20), Op(O::Gvar, 1, 1),
      Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 1),
      // 20: s := s + i * 2, s and i left on the top
      Op(O::Gvar, 1, 2), Op(O::Gvar, 1, 0), Op(O::Noop), Op(O::Pushs, T::Integer, 2),
      Op(O::Opr, 4), Op(O::Opr, 2), Op(O::Svar, 1, 2),
      // 27: i := i + 1
      Op(O::Gvar, 1, 0), Op(O::Pushs, T::Integer, 1), Op(O::Opr, 2), Op(O::Svar, 1, 0),
      Op(O::Goto, 0, 3),
      // 32
      Op(O::Jump)};
  return Program;
}

bool WriteSeed(const std::string& Path, const TCodeStreamProgram& Program) {
  const std::string Bytes = CodeStreamBytes(Program);
  std::FILE* File = std::fopen(Path.c_str(), "wb");
  if (File == nullptr) return false;
  std::fwrite(Bytes.data(), 1, Bytes.size(), File);
  return std::fclose(File) == 0;
}

}  // namespace

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
    return 2;
  }
  for (uint16_t Version : {1, 2, 3}) {
    const std::string Path = std::string(argv[1]) + "/v" + std::to_string(Version) + ".bin";
    if (!WriteSeed(Path, Sample(Version))) return 1;
  }
  return WriteSeed(std::string(argv[1]) + "/counting.bin", CountingSample()) &&
                 WriteSeed(std::string(argv[1]) + "/counted_heads.bin", CountedHeadSample()) &&
                 WriteSeed(std::string(argv[1]) + "/expressions.bin", ExpressionSample()) &&
                 WriteSeed(std::string(argv[1]) + "/cases.bin", CaseSample()) &&
                 WriteSeed(std::string(argv[1]) + "/booleans.bin", BooleanSample()) &&
                 WriteSeed(std::string(argv[1]) + "/case_tables.bin",
                           CaseTableSample(T::Integer)) &&
                 WriteSeed(std::string(argv[1]) + "/case_tables_of_bytes.bin",
                           CaseTableSample(T::Byte)) &&
                 WriteSeed(std::string(argv[1]) + "/case_tables_on_variables.bin",
                           CaseTableSample(T::Integer, true)) &&
                 WriteSeed(std::string(argv[1]) + "/case_tables_far_apart.bin",
                           CaseTableSample(T::Byte, false, 7)) &&
                 WriteSeed(std::string(argv[1]) + "/fresh_copies.bin", FreshCopySample()) &&
                 WriteSeed(std::string(argv[1]) + "/fresh_swaps.bin", FreshSwapSample()) &&
                 WriteSeed(std::string(argv[1]) + "/objects.bin", ObjectSample()) &&
                 WriteSeed(std::string(argv[1]) + "/host_frames.bin", HostFrameSample()) &&
                 WriteSeed(std::string(argv[1]) + "/host_frames_of_locals.bin",
                           HostFrameOfLocalsSample()) &&
                 WriteSeed(std::string(argv[1]) + "/host_frames_of_expressions.bin",
                           HostFrameOfExpressionsSample()) &&
                 WriteSeed(std::string(argv[1]) + "/host_frames_of_strings.bin",
                           HostFrameOfStringsSample()) &&
                 WriteSeed(std::string(argv[1]) + "/chains.bin", ChainSample()) &&
                 WriteSeed(std::string(argv[1]) + "/frames.bin", FrameSample()) &&
                 WriteSeed(std::string(argv[1]) + "/global_frames.bin", GlobalFrameSample()) &&
                 WriteSeed(std::string(argv[1]) + "/boolean_frames.bin", BooleanFrameSample()) &&
                 WriteSeed(std::string(argv[1]) + "/alias_frames.bin", AliasFrameSample()) &&
                 WriteSeed(std::string(argv[1]) + "/frame_locals.bin", FrameLocalsSample()) &&
                 WriteSeed(std::string(argv[1]) + "/global_frame_locals.bin",
                           GlobalFrameLocalsSample()) &&
                 WriteSeed(std::string(argv[1]) + "/copied_arguments.bin",
                           CopiedArgumentSample()) &&
                 WriteSeed(std::string(argv[1]) + "/copied_records.bin",
                           CopiedRecordSample(false)) &&
                 WriteSeed(std::string(argv[1]) + "/copied_after_inline.bin",
                           CopiedRecordSample(true)) &&
                 WriteSeed(std::string(argv[1]) + "/computed_arguments.bin",
                           ComputedArgumentSample()) &&
                 WriteSeed(std::string(argv[1]) + "/computed_argument_locals.bin",
                           ComputedArgumentLocalsSample()) &&
                 WriteSeed(std::string(argv[1]) + "/conditions.bin", ConditionSample()) &&
                 WriteSeed(std::string(argv[1]) + "/trees.bin", TreeSample()) &&
                 WriteSeed(std::string(argv[1]) + "/typed_trees.bin", TypedSample()) &&
                 WriteSeed(std::string(argv[1]) + "/functions.bin", FunctionSample()) &&
                 WriteSeed(std::string(argv[1]) + "/local_loops.bin", LocalLoopSample()) &&
                 WriteSeed(std::string(argv[1]) + "/local_case_loops.bin", CaseLoopSample(false)) &&
                 WriteSeed(std::string(argv[1]) + "/global_case_loops.bin", CaseLoopSample(true)) &&
                 WriteSeed(std::string(argv[1]) + "/logic.bin", LogicSample()) &&
                 WriteSeed(std::string(argv[1]) + "/joined.bin", JoinedSample()) &&
                 WriteSeed(std::string(argv[1]) + "/single_joined.bin", SingleJoinedSample()) &&
                 WriteSeed(std::string(argv[1]) + "/relations.bin", RelationSample()) &&
                 WriteSeed(std::string(argv[1]) + "/reads_alone.bin", ReadAloneSample()) &&
                 WriteSeed(std::string(argv[1]) + "/taken.bin", TakenSample())
             ? 0
             : 1;
}

}  // namespace qorvex::fuzz_seeds::script_stream
