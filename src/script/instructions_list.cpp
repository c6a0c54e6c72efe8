/*
 * Builds a program as heap-allocated instruction records that Items points to and this class owns,
 * next to the string table. Add and AddCopy append a record, and Instructions copies the records
 * out by value, so its result stays valid after Clear.
 */
#include "script/instructions_list.h"

namespace qorvex {

TQorScript_ProgramCode::~TQorScript_ProgramCode() { Clear(); }

std::int32_t TQorScript_ProgramCode::Add(std::uint8_t opcode, std::uint8_t mode, std::int32_t a, std::int32_t b) {
  return AddCopy(TQorScript_Instruction{opcode, mode, a, b});
}

std::int32_t TQorScript_ProgramCode::AddCopy(const TQorScript_Instruction& instruction) {
  return static_cast<std::int32_t>(Items.Add(new TQorScript_Instruction(instruction)));
}

TQorScript_Instruction* TQorScript_ProgramCode::Get(std::int32_t index) const {
  return index < 0 ? nullptr : static_cast<TQorScript_Instruction*>(Items.Get(static_cast<std::uint32_t>(index)));
}

TQorScript_InstructionsList TQorScript_ProgramCode::Instructions() const {
  TQorScript_InstructionsList instructions;
  instructions.reserve(static_cast<std::size_t>(Count()));
  for (std::int32_t i = 0; i < Count(); ++i) instructions.push_back(*Get(i));
  return instructions;
}

void TQorScript_ProgramCode::Clear() {
  // The records must go first: Count and Get both read Items, which loses the pointers once
  // cleared.
  for (std::int32_t i = 0; i < Count(); ++i) delete Get(i);
  Items.Clear();
  Strings.clear();
}

}  // namespace qorvex
