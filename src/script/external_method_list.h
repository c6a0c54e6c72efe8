// Name lists of a compiled program: its external routines (name, declaring unit,
// number of the routine's calex stub) and its external and public variables
// (name, unit, slot or instruction number). Names match without regard to case
// unless asked otherwise.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

struct TQorScript_ExternalMethodEntry {
  std::string Name;
  std::string UnitName;
  std::int32_t Index = 0;
};

class TQorScript_ExternalMethodList {
 public:
  void Add(std::string name, std::string unitName, std::int32_t index);
  void Clear() { entries_.clear(); }
  std::int32_t Count() const { return static_cast<std::int32_t>(entries_.size()); }
  std::int32_t FindByName(std::string_view name, bool caseSensitive) const;
  std::int32_t FindByNameAndUnit(std::string_view name, std::string_view unitName,
                                 bool caseSensitive) const;
  // Null when index is out of range.
  const TQorScript_ExternalMethodEntry* Get(std::int32_t index) const;

 private:
  std::vector<TQorScript_ExternalMethodEntry> entries_;
};

using TQorScript_ExternalVarList = TQorScript_ExternalMethodList;
using TQorScript_PublicVarList = TQorScript_ExternalMethodList;

}  // namespace qorvex
