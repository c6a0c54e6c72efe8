#pragma once
// TDGL_Framework_ListSubItems: the texts of a list item's columns 2, 3, ... Each entry may carry
// a reference to one of core's language texts, from which the menu manager refreshes the entry
// after a language change. Reading, changing or deleting an entry outside 0 .. Count() - 1 raises
// EListError (core/list_error.h) with the index, as the platform's string list does.
#include <cstdint>
#include <string>
#include <vector>

namespace qorvex {

class TDGL_Framework_ListSubItems {
 public:
  int32_t Count() const { return static_cast<int32_t>(Entries_.size()); }
  // Appends Text with its language text (nil for none). Borrowed: the texts live as long as the
  // process.
  void Add(std::string Text, const std::string* LanguageText = nullptr);
  const std::string& GetText(int32_t Index) const;
  // The text at Index, or "" outside the list: how pages read rows that scripts may change.
  const std::string& TextOrEmpty(int32_t Index) const;
  const std::string* GetLanguageText(int32_t Index) const;
  void SetText(int32_t Index, std::string Text);
  void Delete(int32_t Index);
  void Clear() { Entries_.clear(); }

 private:
  struct TEntry {
    std::string Text;
    const std::string* LanguageText;
  };
  // The entry at Index; EListError outside the list.
  const TEntry& At(int32_t Index) const;

  std::vector<TEntry> Entries_;
};

}  // namespace qorvex
