// TQorScript_GlobalVariables: named values shared by every script and the engine.
//
// One record per name, six independent slots (float, string, integer, object handle, boolean
// byte, character) and no type tag: setting one slot leaves the others as they are. Names match
// without regard to letter case (Windows-1252 letters included) through a hash index on the
// folded name; the stored name keeps the case of its first setting. Getters of an unknown name
// return the zero value and create nothing. The pointer slot holds a script object handle
// (0 = nil), never an address, so a script cannot forge an object through it; nothing here owns
// what it names. Records are stable in memory until Clear and change only through the setters,
// which keep the byte total of the names and string slots. Main thread only.
//
// The engine's own setters are not bounded; the script setters first ask Fits with the bounds
// below, so that a script that makes a new name every frame cannot grow the table without end.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "script/script_error.h"

namespace qorvex {

// Bounds on what a setter may add: names, bytes of one new name, and bytes of all names and
// string slots together.
struct TGlobalVariableLimits {
  size_t MaxCount = 0;
  size_t MaxNameBytes = 0;
  size_t MaxBytes = 0;
};

// The script setters' bounds on names and bytes; their longest name is the bindings'
// stored-text limit.
inline constexpr size_t kMaxScriptGlobalVariables = 65536;
// The string slot takes any script string, so the total is the script string limit.
inline constexpr size_t kMaxScriptGlobalVariableBytes = kMaxScriptStringLength;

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
  const TQorScript_GlobalVariable_Entry* GetEntry(int32_t Index) const;
  // The stored spelling of the name at Index; empty outside 0..Count-1.
  std::string_view GetName(int32_t Index) const;
  // Appends a zero-filled record under Name as given. The caller makes sure Name is absent.
  const TQorScript_GlobalVariable_Entry& AddNew(std::string_view Name) { return Add(Name); }
  const TQorScript_GlobalVariable_Entry& FindOrAdd(std::string_view Name) { return Find(Name); }
  // Bytes of all names and string slots.
  size_t ByteTotal() const { return ByteTotal_; }
  // True when a setter of Name stays within Limits: a new name must fit MaxCount and
  // MaxNameBytes, and the total (with the string slot at StringBytes bytes, when given) must not
  // grow past MaxBytes. A setter that does not grow the total always fits.
  bool Fits(std::string_view Name, const TGlobalVariableLimits& Limits,
            std::optional<size_t> StringBytes = std::nullopt) const;

  int32_t GetInteger(std::string_view Name) const;
  float GetFloat(std::string_view Name) const;
  std::string GetString(std::string_view Name) const;
  uint32_t GetPointer(std::string_view Name) const;
  uint8_t GetBoolean(std::string_view Name) const;
  char GetChar(std::string_view Name) const;

  void SetInteger(std::string_view Name, int32_t Value) { Find(Name).IntValue = Value; }
  void SetFloat(std::string_view Name, float Value) { Find(Name).FloatValue = Value; }
  void SetString(std::string_view Name, std::string_view Value);
  void SetPointer(std::string_view Name, uint32_t Value) { Find(Name).PointerValue = Value; }
  void SetBoolean(std::string_view Name, uint8_t Value) { Find(Name).BoolValue = Value; }
  void SetChar(std::string_view Name, char Value) { Find(Name).CharValue = Value; }

 private:
  TQorScript_GlobalVariable_Entry& Add(std::string_view Name);
  TQorScript_GlobalVariable_Entry& Find(std::string_view Name);

  // One slot of Name's record; the slot type's zero value when Name is absent.
  template <class T>
  T SlotOf(std::string_view Name, T TQorScript_GlobalVariable_Entry::*Slot) const {
    const TQorScript_GlobalVariable_Entry* Entry = GetEntry(IndexOf(Name));
    return Entry == nullptr ? T{} : Entry->*Slot;
  }

  std::vector<std::unique_ptr<TQorScript_GlobalVariable_Entry>> Entries_;
  std::vector<std::string> Names_;  // same index as Entries_
  std::unordered_map<std::string, int32_t> IndexByFoldedName_;
  size_t ByteTotal_ = 0;
};

}  // namespace qorvex
