// The compiler's output: the instruction records of one program in order (owned,
// held in a TQorScript_List) and its string table (the string literals, numbered
// from 0). A runtime takes a copy of both (TQorScript_RunTime::AssignProgram).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/instruction.h"
#include "script/runtime.h"
#include "script/script_lists.h"

namespace qorvex {

class TQorScript_ProgramCode {
 public:
  TQorScript_ProgramCode() = default;
  TQorScript_ProgramCode(const TQorScript_ProgramCode&) = delete;
  TQorScript_ProgramCode& operator=(const TQorScript_ProgramCode&) = delete;
  ~TQorScript_ProgramCode();

  std::int32_t Add(std::uint8_t opcode, std::uint8_t mode, std::int32_t a, std::int32_t b);
  std::int32_t AddCopy(const TQorScript_Instruction& instruction);
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(Items.Count()); }
  // Null when index is out of range.
  TQorScript_Instruction* Get(std::int32_t index) const;
  // The instructions as the runtime takes them.
  TQorScript_InstructionsList Instructions() const;

  TQorScript_StringTable Strings;
  TQorScript_List Items;  // owned TQorScript_Instruction records
};

}  // namespace qorvex
