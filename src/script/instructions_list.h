// The compiler's output: the instruction records of one program in order, and its
// string table (the string literals, numbered from 0). Both own their contents.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "script/script_lists.h"
#include "script/instruction.h"

namespace qorvex {

class TQorScript_StringTable {
 public:
  void Add(std::string text) { strings_.push_back(std::move(text)); }
  void Clear() { strings_.clear(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(strings_.size()); }
  // Null when index is out of range.
  const std::string* Get(std::int32_t index) const;
  void Assign(const TQorScript_StringTable& other) { strings_ = other.strings_; }
  // Appends other's strings and leaves other empty.
  void MoveFrom(TQorScript_StringTable& other);

 private:
  std::vector<std::string> strings_;
};

class TQorScript_InstructionsList {
 public:
  TQorScript_InstructionsList() = default;
  TQorScript_InstructionsList(const TQorScript_InstructionsList&) = delete;
  TQorScript_InstructionsList& operator=(const TQorScript_InstructionsList&) = delete;
  ~TQorScript_InstructionsList();

  std::int32_t Add(std::uint8_t opcode, std::uint8_t mode, std::int32_t a, std::int32_t b);
  std::int32_t AddCopy(const TQorScript_Instruction& instruction);
  void Clear();
  std::int32_t Count() const { return static_cast<std::int32_t>(Items.Count()); }
  // Null when index is out of range.
  TQorScript_Instruction* Get(std::int32_t index) const;

  TQorScript_StringTable Strings;
  TQorScript_List Items;  // owned TQorScript_Instruction records
};

}  // namespace qorvex
