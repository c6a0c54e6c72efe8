/*
 * Keeps named records in first-setting order and finds them through a map from the folded name to
 * the position. Add appends to the records, names and map together, so a position means the same
 * in all three. Setters go through Find, which adds an unknown name, while getters go through
 * SlotOf and add nothing. Fits only answers: no setter here calls it, so a bounded caller must ask
 * first.
 */
#include "script/global_variables.h"

#include "platform/text_encoding.h"

namespace qorvex {

void TQorScript_GlobalVariables::Clear() {
  Entries_.clear();
  Names_.clear();
  IndexByFoldedName_.clear();
  ByteTotal_ = 0;
}

int32_t TQorScript_GlobalVariables::IndexOf(std::string_view Name) const {
  auto It = IndexByFoldedName_.find(LowerCase1252(Name));
  return It == IndexByFoldedName_.end() ? -1 : It->second;
}

const TQorScript_GlobalVariable_Entry* TQorScript_GlobalVariables::GetEntry(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return Entries_[static_cast<size_t>(Index)].get();
}

std::string_view TQorScript_GlobalVariables::GetName(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return {};
  // The view points into Names_, so use it only until the next name is added or Clear runs.
  return Names_[static_cast<size_t>(Index)];
}

TQorScript_GlobalVariable_Entry& TQorScript_GlobalVariables::Add(std::string_view Name) {
  // Count() is read before the record is appended, so it is the new record's position: with 3
  // records the map stores 3.
  IndexByFoldedName_.emplace(LowerCase1252(Name), Count());
  Names_.emplace_back(Name);
  Entries_.push_back(std::make_unique<TQorScript_GlobalVariable_Entry>());
  ByteTotal_ += Name.size();
  return *Entries_.back();
}

TQorScript_GlobalVariable_Entry& TQorScript_GlobalVariables::Find(std::string_view Name) {
  const int32_t Index = IndexOf(Name);
  return Index < 0 ? Add(Name) : *Entries_[static_cast<size_t>(Index)];
}

bool TQorScript_GlobalVariables::Fits(std::string_view Name, const TGlobalVariableLimits& Limits,
                                      std::optional<size_t> StringBytes) const {
  const TQorScript_GlobalVariable_Entry* Entry = GetEntry(IndexOf(Name));
  size_t Added = 0;
  size_t Removed = 0;
  if (Entry == nullptr) {
    if (static_cast<size_t>(Count()) >= Limits.MaxCount || Name.size() > Limits.MaxNameBytes) {
      return false;
    }
    Added = Name.size();
  }
  if (StringBytes) {
    Added += *StringBytes;
    if (Entry != nullptr) Removed = Entry->StringValue.size();
  }
  // The first test lets a write that does not grow the total pass even when the total is already
  // over the bound. Otherwise, with a total of 90, MaxBytes 100 and an old string of 5 bytes, 12
  // new bytes give 97 and fit, while 20 give 105 and are refused.
  return Added <= Removed || ByteTotal_ - Removed + Added <= Limits.MaxBytes;
}

void TQorScript_GlobalVariables::SetString(std::string_view Name, std::string_view Value) {
  TQorScript_GlobalVariable_Entry& Entry = Find(Name);
  // Runs before the assignment, because it needs the old string's length.
  ByteTotal_ = ByteTotal_ - Entry.StringValue.size() + Value.size();
  Entry.StringValue = Value;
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
