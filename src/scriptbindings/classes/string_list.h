// TStringList of the script unit "Classes": an ordered list of strings with the settings
// Sorted (False), Duplicates (dupIgnore, consulted only while sorted) and CaseSensitive (False).
//
// One comparison serves sorting, searching, name look-up and sorted adding: the LowerCase1252
// folds of both strings compared bytewise unsigned; with CaseSensitive, strings whose folds are
// equal are ordered by their first differing letter, lower case first, and are equal only when
// identical. Every operation is all or nothing: it raises (EListError, EQorScriptError) before
// it changes anything. The list charges its strings' bytes plus kEntryBytes per entry to the
// script budget.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/script_object.h"
#include "core/tobject.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex::script_classes {

inline constexpr int32_t kDupIgnore = 0;
inline constexpr int32_t kDupAccept = 1;
inline constexpr int32_t kDupError = 2;

class TStringList final : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TStringList", nullptr)

 public:
  static constexpr uint64_t kEntryBytes = 32;

  int32_t Count() const { return static_cast<int32_t>(Items_.size()); }
  const std::vector<std::string>& Strings() const { return Items_; }
  // String Index; the index error outside 0..Count-1.
  const std::string& Get(int32_t Index) const;

  // Appends S, or on a sorted list inserts it at its place (dupIgnore: a present string is
  // not added again; dupError: raises). The index of S.
  int32_t Add(const std::string& S);
  void Insert(int32_t Index, const std::string& S);
  void Delete(int32_t Index);
  void Exchange(int32_t Index1, int32_t Index2);
  void Move(int32_t CurIndex, int32_t NewIndex);
  void Clear();
  void SetItem(int32_t Index, const std::string& S);

  // Binary search whatever Sorted says: True with the first equal string's index, else False
  // with the place where S would be inserted.
  bool Find(std::string_view S, int32_t& Index) const;
  int32_t IndexOf(std::string_view S) const;
  // Stable.
  void Sort();

  bool Sorted() const { return Sorted_; }
  void SetSorted(bool Value);
  int32_t Duplicates() const { return Duplicates_; }
  void SetDuplicates(int32_t Value) { Duplicates_ = Value; }
  bool CaseSensitive() const { return CaseSensitive_; }
  // A sorted list is sorted again under the new rule.
  void SetCaseSensitive(bool Value);

  // Adds every string of Source (Source may be this list).
  void AddStrings(const TStringList& Source);
  // Replaces the strings with those of Source, added as Add adds them.
  void Assign(const TStringList& Source);
  bool Equals(const TStringList& Other) const { return Items_ == Other.Items_; }

  // Every string followed by CR LF; "String too long" beyond ScriptStringLimit().
  std::string GetText() const;
  // Replaces the content with the lines of Text, split at CR, LF and CR LF; a final line break
  // adds no empty line.
  void SetText(std::string_view Text);
  std::string GetCommaText() const;
  void SetCommaText(std::string_view Text);

  int32_t IndexOfName(std::string_view Name) const;
  // The name of string Index: the part before its first "=", empty without one.
  std::string GetName(int32_t Index) const;
  std::string GetValue(std::string_view Name) const;
  // Sets the value of the first string named Name, adds Name=Value when none; an empty Value
  // deletes the string.
  void SetValue(std::string_view Name, std::string_view Value);

  // <0, 0, >0 under the list's case rule.
  int Compare(std::string_view A, std::string_view B) const;

 private:
  // Where Add puts S into Items: True with the index to insert at, or False with the index of
  // the present string that dupIgnore keeps; dupError raises.
  bool PlaceFor(const std::vector<std::string>& Items, std::string_view S, int32_t& Index) const;
  // Adds S to Items as Add does.
  void AddTo(std::vector<std::string>& Items, const std::string& S) const;
  // Replaces the strings with Items after charging the budget.
  void Commit(std::vector<std::string> Items);
  // Adds every string of Lines to a copy of the strings (or to none when Replace) and commits.
  void AddAll(const std::vector<std::string>& Lines, bool Replace);
  bool FindIn(const std::vector<std::string>& Items, std::string_view S, int32_t& Index) const;

  std::vector<std::string> Items_;
  bool Sorted_ = false;
  int32_t Duplicates_ = kDupIgnore;
  bool CaseSensitive_ = false;
  TScriptBudgetHold Budget_;
};

// Bytes a list of Items holds of the script budget.
uint64_t StringListBytes(const std::vector<std::string>& Items);

}  // namespace qorvex::script_classes
