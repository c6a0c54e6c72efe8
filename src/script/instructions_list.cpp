#include "script/instructions_list.h"

namespace qorvex {

const std::string* TQorScript_StringTable::Get(std::int32_t index) const {
  return index >= 0 && index < Count() ? &strings_[static_cast<std::size_t>(index)] : nullptr;
}

void TQorScript_StringTable::MoveFrom(TQorScript_StringTable& other) {
  for (std::string& text : other.strings_) strings_.push_back(std::move(text));
  other.strings_.clear();
}

TQorScript_InstructionsList::~TQorScript_InstructionsList() { Clear(); }

std::int32_t TQorScript_InstructionsList::Add(std::uint8_t opcode, std::uint8_t mode, std::int32_t a,
                                              std::int32_t b) {
  return AddCopy(TQorScript_Instruction{opcode, mode, a, b});
}

std::int32_t TQorScript_InstructionsList::AddCopy(const TQorScript_Instruction& instruction) {
  return static_cast<std::int32_t>(Items.Add(new TQorScript_Instruction(instruction)));
}

TQorScript_Instruction* TQorScript_InstructionsList::Get(std::int32_t index) const {
  return index < 0 ? nullptr : static_cast<TQorScript_Instruction*>(Items.Get(static_cast<std::uint32_t>(index)));
}

void TQorScript_InstructionsList::Clear() {
  for (std::int32_t i = 0; i < Count(); ++i) delete Get(i);
  Items.Clear();
  Strings.Clear();
}

}  // namespace qorvex
