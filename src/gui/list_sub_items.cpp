/*
 * Keeps the entries in a vector in column order; the strict accessors go through At for the range
 * check, while TextOrEmpty tests the range itself and never throws.
 */
#include "gui/list_sub_items.h"

#include <utility>

#include "core/list_error.h"

namespace qorvex {

void TDGL_Framework_ListSubItems::Add(std::string Text, const std::string* LanguageText) {
  Entries_.push_back({std::move(Text), LanguageText});
}

const TDGL_Framework_ListSubItems::TEntry& TDGL_Framework_ListSubItems::At(int32_t Index) const {
  // With two entries, 0 and 1 pass; -1 and 2 throw.
  if (Index < 0 || Index >= Count()) throw ListIndexError(Index);
  return Entries_[static_cast<size_t>(Index)];
}

const std::string& TDGL_Framework_ListSubItems::GetText(int32_t Index) const { return At(Index).Text; }

const std::string& TDGL_Framework_ListSubItems::TextOrEmpty(int32_t Index) const {
  static const std::string kEmpty;
  return Index >= 0 && Index < Count() ? Entries_[static_cast<size_t>(Index)].Text : kEmpty;
}

const std::string* TDGL_Framework_ListSubItems::GetLanguageText(int32_t Index) const {
  return At(Index).LanguageText;
}

void TDGL_Framework_ListSubItems::SetText(int32_t Index, std::string Text) {
  // Called for its check alone: a bad index throws before the entry is touched. At returns a const
  // entry, so the write goes through Entries_.
  At(Index);
  Entries_[static_cast<size_t>(Index)].Text = std::move(Text);
}

void TDGL_Framework_ListSubItems::Delete(int32_t Index) {
  At(Index);
  Entries_.erase(Entries_.begin() + Index);
}

}  // namespace qorvex
