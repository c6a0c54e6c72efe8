// TQorScript_GlobalVariables: named values shared by every script and the engine.
//
// One record per name, six independent slots (float, string, integer, object handle, boolean
// byte, character) and no type tag: setting one slot leaves the others as they are. Names match
// without regard to letter case (Windows-1252 letters included) through a hash index on the
// folded name; the stored name keeps the case of its first setting. Getters of an unknown name
// return the zero value and create nothing. The pointer slot holds a script object handle
// (0 = nil), never an address, so a script cannot forge an object through it; nothing here owns
// what it names. Records are stable in memory until Clear. Main thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace qorvex {

struct TQorScript_GlobalVariable_Entry {
  float FloatValue = 0.0f;
  std::string StringValue;
  int32_t IntValue = 0;
  uint32_t PointerValue = 0;
  uint8_t BoolValue = 0;  // 1 true, 0 false; other bytes are kept as given
  char CharValue = '\0';
};

class TQorScript_GlobalVariables {
 public:
  TQorScript_GlobalVariables() = default;
  TQorScript_GlobalVariables(const TQorScript_GlobalVariables&) = delete;
  TQorScript_GlobalVariables& operator=(const TQorScript_GlobalVariables&) = delete;

  void Clear();
  int32_t Count() const { return static_cast<int32_t>(Entries_.size()); }
  // Index of Name in first-setting order; -1 when absent.
  int32_t IndexOf(std::string_view Name) const;
  // The record at Index; nil outside 0..Count-1.
  TQorScript_GlobalVariable_Entry* GetEntry(int32_t Index) const;
  // The stored spelling of the name at Index; empty outside 0..Count-1.
  std::string_view GetName(int32_t Index) const;
  // Appends a zero-filled record under Name as given. The caller makes sure Name is absent.
  TQorScript_GlobalVariable_Entry& AddNew(std::string_view Name);
  TQorScript_GlobalVariable_Entry& FindOrAdd(std::string_view Name);

  int32_t GetInteger(std::string_view Name) const;
  float GetFloat(std::string_view Name) const;
  std::string GetString(std::string_view Name) const;
  uint32_t GetPointer(std::string_view Name) const;
  uint8_t GetBoolean(std::string_view Name) const;
  char GetChar(std::string_view Name) const;

  void SetInteger(std::string_view Name, int32_t Value) { FindOrAdd(Name).IntValue = Value; }
  void SetFloat(std::string_view Name, float Value) { FindOrAdd(Name).FloatValue = Value; }
  void SetString(std::string_view Name, std::string_view Value) {
    FindOrAdd(Name).StringValue = Value;
  }
  void SetPointer(std::string_view Name, uint32_t Value) { FindOrAdd(Name).PointerValue = Value; }
  void SetBoolean(std::string_view Name, uint8_t Value) { FindOrAdd(Name).BoolValue = Value; }
  void SetChar(std::string_view Name, char Value) { FindOrAdd(Name).CharValue = Value; }

 private:
  // One slot of Name's record; the slot type's zero value when Name is absent.
  template <class T>
  T SlotOf(std::string_view Name, T TQorScript_GlobalVariable_Entry::*Slot) const {
    const TQorScript_GlobalVariable_Entry* Entry = GetEntry(IndexOf(Name));
    return Entry == nullptr ? T{} : Entry->*Slot;
  }

  std::vector<std::unique_ptr<TQorScript_GlobalVariable_Entry>> Entries_;
  std::vector<std::string> Names_;  // same index as Entries_
  std::unordered_map<std::string, int32_t> IndexByFoldedName_;
};

}  // namespace qorvex
