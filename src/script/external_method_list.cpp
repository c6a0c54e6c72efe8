/*
 * Stores entries in the order they are added and searches them linearly; the finds return a
 * position in that order, which Get accepts, not the entry's own Index field.
 */
#include "script/external_method_list.h"

#include "platform/text_encoding.h"

namespace qorvex {
namespace {
bool NamesMatch(std::string_view a, std::string_view b, bool caseSensitive) {
  return caseSensitive ? a == b : SameText1252(a, b);
}
}  // namespace

// Duplicates are kept: after adding the same name twice, FindByName still returns the earlier
// position.
void TQorScript_ExternalMethodList::Add(std::string name, std::string unitName, std::int32_t index) {
  entries_.push_back({std::move(name), std::move(unitName), index});
}

std::int32_t TQorScript_ExternalMethodList::FindByName(std::string_view name, bool caseSensitive) const {
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (NamesMatch(entries_[i].Name, name, caseSensitive)) return static_cast<std::int32_t>(i);
  return -1;
}

std::int32_t TQorScript_ExternalMethodList::FindByNameAndUnit(std::string_view name,
                                                              std::string_view unitName,
                                                              bool caseSensitive) const {
  // One case rule governs both comparisons, and a name match in another unit does not stop the
  // scan.
  for (std::size_t i = 0; i < entries_.size(); ++i)
    if (NamesMatch(entries_[i].Name, name, caseSensitive) &&
        NamesMatch(entries_[i].UnitName, unitName, caseSensitive))
      return static_cast<std::int32_t>(i);
  return -1;
}

const TQorScript_ExternalMethodEntry* TQorScript_ExternalMethodList::Get(std::int32_t index) const {
  // The sign test lets a failed find's -1 yield null instead of being cast to a huge subscript.
  return index >= 0 && index < Count() ? &entries_[static_cast<std::size_t>(index)] : nullptr;
}

}  // namespace qorvex
