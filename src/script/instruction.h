// TQorScript_Instruction: one instruction of the script stack machine, and the opcode table.
//
// A program is a list of instructions numbered from 0; jumps and return addresses are such
// numbers. Operands: Mode selects a variant, A and B are signed 32-bit. Where an opcode takes an
// address (Mode, A), Mode 1 means absolute slot A (globals), anything else slot Top + A. The
// machine adds 1 to the instruction pointer after each instruction, so "continue at X" sets it
// to X - 1. Stored form: 10 bytes (uint8 Opcode, uint8 Mode, int32 A, int32 B, little-endian).
//
//   0 incm   Top += A, make room; new slots empty
//   1 decm   empty A slots from the top, Top -= A
//   2 goto   continue at A
//   3 cvar   no effect
//   4 gvar   push a copy of slot (Mode, A), placed at Top + B
//   5 svar   copy slot Top + B into slot (Mode, A); B = 0 pops the source
//   6 pushs  push (B = 0) or replace slot Top + B with a constant built from (A, B) and Mode
//   7 pops   free and pop the top
//   8 copys  Mode 1: fresh copy of Top + A into Top + B; else copy in place
//   9 moves  slot Top + B aliases slot (Mode, A)
//  10 call   continue at A (return address pushed by the caller)
//  11 calex  call host routine handle A; Mode 0..3 plain/function/method/method function; B args
//  12 jump   Mode = A = B = 0: halt; else continue at A
//  13 jumpc  continue at A when the top counts as zero; pops it either way
//  14 disc   return to the address in slot Top + A
//  15 opr    arithmetic, Mode = operator (1 negate, 2..9 binary)
//  16 noop   no effect
//  17 comp   comparison, Mode = relation; two values become one byte 0/1
//  18 lst    slot Top - B := string-table entry A
//  19 ils    push, then lst
// Opcodes above 19 have no effect.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace qorvex {

struct TQorScript_Instruction {
  uint8_t Opcode = 0;
  uint8_t Mode = 0;
  int32_t A = 0;
  int32_t B = 0;

  bool operator==(const TQorScript_Instruction&) const = default;
};

namespace Opcode {
inline constexpr uint8_t Incm = 0;
inline constexpr uint8_t Decm = 1;
inline constexpr uint8_t Goto = 2;
inline constexpr uint8_t Cvar = 3;
inline constexpr uint8_t Gvar = 4;
inline constexpr uint8_t Svar = 5;
inline constexpr uint8_t Pushs = 6;
inline constexpr uint8_t Pops = 7;
inline constexpr uint8_t Copys = 8;
inline constexpr uint8_t Moves = 9;
inline constexpr uint8_t Call = 10;
inline constexpr uint8_t Calex = 11;
inline constexpr uint8_t Jump = 12;
inline constexpr uint8_t Jumpc = 13;
inline constexpr uint8_t Disc = 14;
inline constexpr uint8_t Opr = 15;
inline constexpr uint8_t Noop = 16;
inline constexpr uint8_t Comp = 17;
inline constexpr uint8_t Lst = 18;
inline constexpr uint8_t Ils = 19;
inline constexpr uint8_t Count = 20;
}  // namespace Opcode

// Five-character names used in error and trace texts, in opcode order.
inline constexpr std::array<std::string_view, Opcode::Count> kOpcodeNames = {
    "incm ", "decm ", "goto ", "cvar ", "gvar ", "svar ", "pushs", "pops ", "copys", "moves",
    "call ", "calex", "jump ", "jumpc", "disc ", "opr  ", "noop ", "comp ", "lst  ", "ils  "};
static_assert(kOpcodeNames.size() == Opcode::Count);

// The name of an opcode; "?????" for opcodes above 19, which do nothing.
constexpr std::string_view OpcodeName(uint8_t Code) {
  return Code < Opcode::Count ? kOpcodeNames[Code] : std::string_view("?????");
}

// The slot an address operand (Mode, A) names while the top is Top: absolute for Mode 1.
inline int64_t SlotAddress(uint8_t Mode, int32_t A, int64_t Top) {
  return Mode == 1 ? int64_t{A} : Top + A;
}
inline int64_t SlotAddress(const TQorScript_Instruction& Instruction, int64_t Top) {
  return SlotAddress(Instruction.Mode, Instruction.A, Top);
}

// Size of one instruction in a compiled-code stream.
inline constexpr int kStoredInstructionSize = 10;

}  // namespace qorvex
