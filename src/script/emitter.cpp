// TQorScript_Parser: emitting instructions, patching jumps, and addressing values
// on the stack (globals absolutely, frame slots relative to the top).
#include <bit>
#include <cassert>
#include <map>

#include "script/parser.h"
#include "script/value.h"

namespace qorvex {

// Returns the number the instruction gets, which callers keep to patch it later. With GenerateCode
// off nothing is added and the numbers stand still.
std::int32_t TQorScript_Parser::Emit(std::uint8_t opcode, std::uint8_t mode, std::int32_t a, std::int32_t b) {
  const std::int32_t number = NextInstruction();
  if (GenerateCode) Code.Add(opcode, mode, a, b);
  return number;
}

// Program numbers are the index in Code plus CodeBase; patching subtracts it again.
std::int32_t TQorScript_Parser::NextInstruction() const { return Code.Count() + CodeBase; }

void TQorScript_Parser::PatchJump(std::int32_t programNumber, std::int32_t target) {
  if (TQorScript_Instruction* instruction = Code.Get(programNumber - CodeBase)) instruction->A = target;
}

// Works from the end down to from and removes what it patched, so jumps recorded earlier stay for
// their own target. With five entries and from 3, entries 4 and 3 go.
void TQorScript_Parser::PatchRecorded(TQorScript_IntegerList& list, std::int32_t from, std::int32_t target) {
  while (list.Count() > from) {
    const std::int32_t number = list.Get(list.Count() - 1);
    [[maybe_unused]] const TQorScript_Instruction* instruction = Code.Get(number - CodeBase);
    assert(instruction == nullptr || instruction->Opcode == Opcode::Jump);
    PatchJump(number, target);
    list.Delete(list.Count() - 1);
  }
}

std::int32_t TQorScript_Parser::AddString(const std::string& text) {
  Code.Strings.push_back(text);
  return static_cast<std::int32_t>(Code.Strings.size()) - 1 + StringBase;
}

// Leaves one value on the stack, so depth_ grows by one even for a string, which takes two
// instructions.
void TQorScript_Parser::EmitPushConstant(const TQorScript_Constant& constant) {
  const std::uint8_t code = constant.ConstType->TypeCode;
  switch (code) {
    case ScriptType::String:
      Emit(Opcode::Pushs, code, 0, 0);
      Emit(Opcode::Lst, code, AddString(constant.Value.Text), 0);
      break;
    case ScriptType::Single:
    case ScriptType::Double:
    case ScriptType::Extended:
      // All float kinds go out as the bits of a single in the integer operand: 1.5 becomes
      // 0x3FC00000.
      Emit(Opcode::Pushs, ScriptType::Single, std::bit_cast<std::int32_t>(static_cast<float>(constant.Value.Float)), 0);
      break;
    case ScriptType::Char:
      // Through unsigned char, code 0xFC gives 252 rather than a negative number.
      Emit(Opcode::Pushs, code, constant.Value.Text.empty() ? 0 : static_cast<unsigned char>(constant.Value.Text[0]), 0);
      break;
    default:
      // Keeps the low 32 bits: 4294967295 goes out as -1.
      Emit(Opcode::Pushs, code, static_cast<std::int32_t>(static_cast<std::uint32_t>(constant.Value.Integer)), 0);
      break;
  }
  ++depth_;
}

std::int32_t TQorScript_Parser::ResultOffset() const {
  return -(current_->Parameters->Count() + current_->LocalCount + 1);
}

// Relative to the top at depth 0: with two parameters and one local, Index 0 gives -2 and Index 1
// gives -1, while ResultOffset gives -4.
std::int32_t TQorScript_Parser::ParameterOffset(const TQorScript_Parameter& parameter) const {
  return parameter.Index - current_->Parameters->Count() - current_->LocalCount + 1;
}

std::int32_t TQorScript_Parser::VariableAddress(const TQorScript_Variable& variable) const {
  if (variable.IsGlobal) return variable.Index;
  if (current_ != nullptr && current_->ResultVar.get() == &variable) return ResultOffset() - depth_;
  // Each temporary moves the top up, so a local of Index -1 is at -3 when depth_ is 2.
  return variable.Index - depth_;
}

void TQorScript_Parser::EmitLoadVariable(const TQorScript_Variable& variable) {
  Emit(Opcode::Gvar, variable.IsGlobal, VariableAddress(variable), 0);
  ++depth_;
}

void TQorScript_Parser::EmitStoreVariable(const TQorScript_Variable& variable) {
  // The address is taken before depth_ drops, while the value to store is still on the stack.
  Emit(Opcode::Svar, variable.IsGlobal, VariableAddress(variable), 0);
  --depth_;
}

void TQorScript_Parser::EmitLoadParameter(const TQorScript_Parameter& parameter) {
  Emit(Opcode::Incm, 0, 1, 0);
  // Incm has already raised the top, but depth_ has not followed yet, hence the extra 1 taken off.
  Emit(Opcode::Copys, 1, ParameterOffset(parameter) - 1 - depth_, 0);
  ++depth_;
}

void TQorScript_Parser::EmitLocalInit(TQorScript_Procedure& routine) {
  const auto count = static_cast<std::int32_t>(routine.Locals.size());
  for (std::int32_t k = 1; k <= count; ++k) {
    TQorScript_DeclarationBase* local = routine.Locals[static_cast<std::size_t>(k - 1)];
    // Three locals get -2, -1 and 0, the last one being the top of the stack.
    local->Index = k - count;
    if (auto* constant = dynamic_cast<TQorScript_Constant*>(local)) {
      EmitPushConstant(*constant);
    } else {
      Emit(Opcode::Pushs, static_cast<TQorScript_Variable*>(local)->VarType->TypeCode, 0, 0);
    }
  }
  // EmitPushConstant counted the constants as temporaries; they are frame slots, so the count
  // starts over.
  depth_ = 0;
}

// Globals are addressed absolutely, so their values must be pushed in ascending order of Index,
// variables and constants mixed; the maps provide that order.
void TQorScript_Parser::EmitGlobalInit() {
  std::map<std::int32_t, TQorScript_Variable*> variables;
  std::map<std::int32_t, TQorScript_Constant*> constants;
  for (const auto& variable : Variables)
    if (variable->Level == 0) variables.emplace(variable->Index, variable.get());
  for (const auto& constant : Constants)
    if (constant->Level == 0) constants.emplace(constant->Index, constant.get());
  // An upper bound that also counts nested declarations; slots without an entry emit nothing.
  const auto slots = static_cast<std::int32_t>(Variables.size() + Constants.size()) + 1;
  for (std::int32_t slot = 0; slot <= slots; ++slot) {
    if (const auto found = variables.find(slot); found != variables.end()) {
      const TQorScript_Variable& variable = *found->second;
      // Taken before the Emit below, so the entry records the number of the Pushs that creates
      // this variable.
      if (variable.IsExternal && !OnExternalVariable)
        ExternalVars.push_back({variable.DisplayName, variable.UnitName, NextInstruction()});
      if (variable.IsPublic && !OnPublicVariable)
        PublicVars.Entries.push_back({variable.DisplayName, variable.UnitName, variable.Index});
      Emit(Opcode::Pushs, variable.VarType->TypeCode, 0, 0);
    } else if (const auto constant = constants.find(slot); constant != constants.end()) {
      EmitPushConstant(*constant->second);
    }
  }
  depth_ = 0;
}

}  // namespace qorvex
