#include "script/global_variables.h"

#include "platform/text_encoding.h"

namespace qorvex {

void TQorScript_GlobalVariables::Clear() {
  Entries_.clear();
  Names_.clear();
  IndexByFoldedName_.clear();
}

int32_t TQorScript_GlobalVariables::IndexOf(std::string_view Name) const {
  auto It = IndexByFoldedName_.find(LowerCase1252(Name));
  return It == IndexByFoldedName_.end() ? -1 : It->second;
}

TQorScript_GlobalVariable_Entry* TQorScript_GlobalVariables::GetEntry(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return Entries_[static_cast<size_t>(Index)].get();
}

std::string_view TQorScript_GlobalVariables::GetName(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return {};
  return Names_[static_cast<size_t>(Index)];
}

TQorScript_GlobalVariable_Entry& TQorScript_GlobalVariables::AddNew(std::string_view Name) {
  IndexByFoldedName_.emplace(LowerCase1252(Name), Count());
  Names_.emplace_back(Name);
  Entries_.push_back(std::make_unique<TQorScript_GlobalVariable_Entry>());
  return *Entries_.back();
}

TQorScript_GlobalVariable_Entry& TQorScript_GlobalVariables::FindOrAdd(std::string_view Name) {
  const int32_t Index = IndexOf(Name);
  return Index < 0 ? AddNew(Name) : *Entries_[static_cast<size_t>(Index)];
}

int32_t TQorScript_GlobalVariables::GetInteger(std::string_view Name) const {
  return SlotOf(Name, &TQorScript_GlobalVariable_Entry::IntValue);
}

float TQorScript_GlobalVariables::GetFloat(std::string_view Name) const {
  return SlotOf(Name, &TQorScript_GlobalVariable_Entry::FloatValue);
}

std::string TQorScript_GlobalVariables::GetString(std::string_view Name) const {
  return SlotOf(Name, &TQorScript_GlobalVariable_Entry::StringValue);
}

uint32_t TQorScript_GlobalVariables::GetPointer(std::string_view Name) const {
  return SlotOf(Name, &TQorScript_GlobalVariable_Entry::PointerValue);
}

uint8_t TQorScript_GlobalVariables::GetBoolean(std::string_view Name) const {
  return SlotOf(Name, &TQorScript_GlobalVariable_Entry::BoolValue);
}

char TQorScript_GlobalVariables::GetChar(std::string_view Name) const {
  return SlotOf(Name, &TQorScript_GlobalVariable_Entry::CharValue);
}

}  // namespace qorvex
