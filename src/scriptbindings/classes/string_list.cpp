/*
 * Keeps a list of strings that can stay sorted, treat duplicates by a rule, and be read or written
 * as lines, comma text or name=value pairs. Searching, sorting and name lookup share Compare, so
 * the case setting governs them together. Single changes adjust Budget_ by the bytes they add or
 * free. Bulk changes build a separate vector through AddTo and swap it in with Commit, so an error
 * on the way leaves the list as it was.
 */
#include "scriptbindings/classes/string_list.h"

#include <algorithm>
#include <array>

#include "platform/text_encoding.h"
#include "script/operators.h"
#include "script/script_error.h"
#include "scriptbindings/classes/classes_texts.h"
#include "scriptbindings/classes/list_moves.h"

namespace qorvex::script_classes {

namespace {

// LowerCase1252 of every byte.
const std::array<unsigned char, 256>& FoldTable() {
  // Built once, on the first call; afterwards Compare needs only a lookup for each byte.
  static const std::array<unsigned char, 256> Table = [] {
    std::array<unsigned char, 256> Folds{};
    for (size_t Byte = 0; Byte < Folds.size(); ++Byte) {
      const char Character = static_cast<char>(Byte);
      Folds[Byte] = static_cast<unsigned char>(LowerCase1252(std::string_view(&Character, 1))[0]);
    }
    return Folds;
  }();
  return Table;
}

// Byte 0 is not a blank, so SetCommaText keeps it as part of a string.
bool IsBlank(unsigned char Byte) { return Byte >= 1 && Byte <= ' '; }

}  // namespace

uint64_t StringListBytes(const std::vector<std::string>& Items) {
  uint64_t Bytes = 0;
  // The fixed share per entry makes empty strings cost budget too.
  for (const std::string& Item : Items) Bytes += Item.size() + TStringList::kEntryBytes;
  return Bytes;
}

// Folded bytes decide first, then length, and case only at the end. "ab" against "Ab" gives -1
// when case counts, because the first differing byte is lower case in A, and 0 otherwise. "Ab"
// comes before "abc" by length alone.
int TStringList::Compare(std::string_view A, std::string_view B) const {
  const auto& Fold = FoldTable();
  const size_t Common = std::min(A.size(), B.size());
  int Tie = 0;
  for (size_t Index = 0; Index < Common; ++Index) {
    const auto ByteA = static_cast<unsigned char>(A[Index]);
    const auto ByteB = static_cast<unsigned char>(B[Index]);
    if (Fold[ByteA] != Fold[ByteB]) return Fold[ByteA] < Fold[ByteB] ? -1 : 1;
    if (Tie == 0 && ByteA != ByteB) Tie = ByteA == Fold[ByteA] ? -1 : 1;
  }
  if (A.size() != B.size()) return A.size() < B.size() ? -1 : 1;
  return CaseSensitive_ ? Tie : 0;
}

const std::string& TStringList::Get(int32_t Index) const {
  RequireListIndex(Index, Items_.size());
  return Items_[static_cast<size_t>(Index)];
}

// Items must already be in Compare's order. Finds the first entry not below S: in a, c, c, e the
// string "c" gives 1 and true, while "d" gives 3 and false, the place to insert it.
bool TStringList::FindIn(const std::vector<std::string>& Items, std::string_view S,
                         int32_t& Index) const {
  size_t Low = 0;
  size_t High = Items.size();
  while (Low < High) {
    const size_t Middle = Low + (High - Low) / 2;
    if (Compare(Items[Middle], S) < 0) {
      Low = Middle + 1;
    } else {
      High = Middle;
    }
  }
  Index = static_cast<int32_t>(Low);
  return Low < Items.size() && Compare(Items[Low], S) == 0;
}

// Does not look at Sorted_; the result means something only while the strings are in order.
bool TStringList::Find(std::string_view S, int32_t& Index) const {
  return FindIn(Items_, S, Index);
}

int32_t TStringList::IndexOf(std::string_view S) const {
  if (Sorted_) {
    int32_t Index = 0;
    return Find(S, Index) ? Index : -1;
  }
  for (size_t Index = 0; Index < Items_.size(); ++Index) {
    if (Compare(Items_[Index], S) == 0) return static_cast<int32_t>(Index);
  }
  return -1;
}

// True means S is to be inserted at Index. An unsorted list takes it at the end without looking
// for duplicates. When a duplicate is ignored, Index names the existing string, which Add then
// returns. An accepted duplicate goes before the first equal one.
bool TStringList::PlaceFor(const std::vector<std::string>& Items, std::string_view S,
                           int32_t& Index) const {
  Index = static_cast<int32_t>(Items.size());
  if (!Sorted_ || !FindIn(Items, S, Index)) return true;
  if (Duplicates_ == kDupIgnore) return false;
  if (Duplicates_ == kDupError) throw EListError(kDuplicateStringText);
  return true;
}

// Leaves the budget alone; Commit holds the total for the finished vector.
void TStringList::AddTo(std::vector<std::string>& Items, const std::string& S) const {
  int32_t Index = 0;
  if (PlaceFor(Items, S, Index)) Items.insert(Items.begin() + Index, S);
}

int32_t TStringList::Add(const std::string& S) {
  int32_t Index = 0;
  if (!PlaceFor(Items_, S, Index)) return Index;
  // Held before the insertion, so an error from the budget would leave the list unchanged.
  Budget_.Hold(Budget_.Held() + S.size() + kEntryBytes);
  Items_.insert(Items_.begin() + Index, S);
  return Index;
}

void TStringList::Insert(int32_t Index, const std::string& S) {
  if (Sorted_) throw EListError(kSortedListText);
  // Index may equal Count, which appends.
  if (Index < 0 || Index > Count()) throw ListIndexError(Index);
  Budget_.Hold(Budget_.Held() + S.size() + kEntryBytes);
  Items_.insert(Items_.begin() + Index, S);
}

void TStringList::Delete(int32_t Index) {
  RequireListIndex(Index, Items_.size());
  // The size must be taken before the erase destroys the string.
  const uint64_t Freed = Items_[static_cast<size_t>(Index)].size() + kEntryBytes;
  Items_.erase(Items_.begin() + Index);
  Budget_.Hold(Budget_.Held() - Freed);
}

void TStringList::Exchange(int32_t Index1, int32_t Index2) {
  ExchangeEntries(Items_, Index1, Index2);
}

void TStringList::Move(int32_t CurIndex, int32_t NewIndex) {
  RequireListIndex(CurIndex, Items_.size());
  RequireListIndex(NewIndex, Items_.size());
  // Both indexes are checked before this, so a bad index is reported first even on a sorted list.
  // Moving a string onto its own place is allowed.
  if (Sorted_ && CurIndex != NewIndex) throw EListError(kSortedListText);
  MoveEntry(Items_, CurIndex, NewIndex);
}

void TStringList::Clear() {
  Items_.clear();
  Budget_.Hold(0);
}

void TStringList::SetItem(int32_t Index, const std::string& S) {
  if (Sorted_) throw EListError(kSortedListText);
  RequireListIndex(Index, Items_.size());
  std::string& Item = Items_[static_cast<size_t>(Index)];
  // Held already contains the old size, so subtracting first cannot go below zero: 30 held, 5
  // replaced by 8, gives 33.
  Budget_.Hold(Budget_.Held() - Item.size() + S.size());
  Item = S;
}

void TStringList::Sort() {
  // The stable sort keeps strings that compare equal in their previous order.
  std::stable_sort(Items_.begin(), Items_.end(),
                   [this](const std::string& A, const std::string& B) { return Compare(A, B) < 0; });
}

void TStringList::SetSorted(bool Value) {
  // Sorting happens only on the change from off to on. Duplicates already in the list stay, and
  // switching off keeps the order reached.
  if (Value && !Sorted_) Sort();
  Sorted_ = Value;
}

void TStringList::SetCaseSensitive(bool Value) {
  if (Value == CaseSensitive_) return;
  CaseSensitive_ = Value;
  // The case setting changes the order, and the binary search in FindIn would miss strings in a
  // list still sorted the old way.
  if (Sorted_) Sort();
}

void TStringList::Commit(std::vector<std::string> Items) {
  // The budget is settled before the swap; the old strings are then freed with the parameter.
  Budget_.Hold(StringListBytes(Items));
  Items_.swap(Items);
}

void TStringList::AddAll(const std::vector<std::string>& Lines, bool Replace) {
  // Lines may be this list's own strings: they are read completely before the list changes.
  std::vector<std::string> Items = Replace ? std::vector<std::string>() : Items_;
  for (const std::string& Line : Lines) AddTo(Items, Line);
  Commit(std::move(Items));
}

void TStringList::AddStrings(const TStringList& Source) { AddAll(Source.Items_, false); }

void TStringList::Assign(const TStringList& Source) { AddAll(Source.Items_, true); }

std::string TStringList::GetText() const {
  size_t Length = 0;
  // The 2 is for the line break, which the last string gets as well: "a" and "bc" need 7 bytes.
  // The limit is checked before anything is allocated.
  for (const std::string& Item : Items_) Length += Item.size() + 2;
  RequireScriptStringLength(Length);
  std::string Text;
  Text.reserve(Length);
  for (const std::string& Item : Items_) Text.append(Item).append("\r\n");
  return Text;
}

void TStringList::SetText(std::string_view Text) {
  std::vector<std::string> Lines;
  size_t Start = 0;
  while (Start < Text.size()) {
    size_t End = Start;
    while (End < Text.size() && Text[End] != '\r' && Text[End] != '\n') ++End;
    Lines.emplace_back(Text.substr(Start, End - Start));
    // CR LF counts as one break, and either byte alone also ends a line. "a\n\nb" gives "a", ""
    // and "b"; a break at the very end adds no empty string.
    if (End < Text.size() && Text[End] == '\r') ++End;
    if (End < Text.size() && Text[End] == '\n') ++End;
    Start = End;
  }
  AddAll(Lines, true);
}

std::string TStringList::GetCommaText() const {
  // Without the quotes, one empty string would look the same as an empty list.
  if (Items_.size() == 1 && Items_[0].empty()) return "\"\"";
  std::string Text;
  for (size_t Index = 0; Index < Items_.size(); ++Index) {
    const std::string& Item = Items_[Index];
    if (Index > 0) Text += ',';
    const bool Quote = std::any_of(Item.begin(), Item.end(), [](char Character) {
      const auto Byte = static_cast<unsigned char>(Character);
      return Byte <= ' ' || Byte == '"' || Byte == ',';
    });
    if (!Quote) {
      Text += Item;
    } else {
      Text += '"';
      for (char Character : Item) {
        // Quotes inside are doubled, so a"b is written as "a""b".
        if (Character == '"') Text += '"';
        Text += Character;
      }
      Text += '"';
    }
    // Checked after each string, so an oversized text stops growing early.
    RequireScriptStringLength(Text.size());
  }
  return Text;
}

// Blanks separate strings just as commas do: a b,"c d" gives a, b and c d. Two commas in a row
// enclose an empty string.
void TStringList::SetCommaText(std::string_view Text) {
  std::vector<std::string> Items;
  size_t At = 0;
  const auto SkipBlanks = [&] {
    while (At < Text.size() && IsBlank(static_cast<unsigned char>(Text[At]))) ++At;
  };
  SkipBlanks();
  while (At < Text.size()) {
    std::string Item;
    if (Text[At] == '"') {
      ++At;
      // A doubled quote stands for one quote and a single one ends the string. Without a closing
      // quote the string runs to the end of the text.
      while (At < Text.size()) {
        if (Text[At] == '"') {
          if (At + 1 < Text.size() && Text[At + 1] == '"') {
            Item += '"';
            At += 2;
            continue;
          }
          ++At;
          break;
        }
        Item += Text[At++];
      }
    } else {
      const size_t Start = At;
      while (At < Text.size() && Text[At] != ',' && !IsBlank(static_cast<unsigned char>(Text[At]))) {
        ++At;
      }
      Item.assign(Text.substr(Start, At - Start));
    }
    Items.push_back(std::move(Item));
    SkipBlanks();
    if (At < Text.size() && Text[At] == ',') {
      // A comma as the last byte is followed by one more, empty string: "a," gives "a" and "". The
      // loop would end before adding it.
      if (At + 1 == Text.size()) Items.emplace_back();
      ++At;
      SkipBlanks();
    }
  }
  AddAll(Items, true);
}

// The search is linear even when the list is sorted, and strings without an equals sign are passed
// over.
int32_t TStringList::IndexOfName(std::string_view Name) const {
  for (size_t Index = 0; Index < Items_.size(); ++Index) {
    const std::string_view Item = Items_[Index];
    const size_t Equals = Item.find('=');
    if (Equals != std::string_view::npos && Compare(Item.substr(0, Equals), Name) == 0) {
      return static_cast<int32_t>(Index);
    }
  }
  return -1;
}

std::string TStringList::GetName(int32_t Index) const {
  const std::string& Item = Get(Index);
  const size_t Equals = Item.find('=');
  return Equals == std::string::npos ? std::string() : Item.substr(0, Equals);
}

std::string TStringList::GetValue(std::string_view Name) const {
  const int32_t Index = IndexOfName(Name);
  if (Index < 0) return "";
  const std::string& Item = Items_[static_cast<size_t>(Index)];
  // IndexOfName returns only strings with an equals sign, so the find succeeds. The first one
  // splits: "a=b=c" has the value "b=c".
  return Item.substr(Item.find('=') + 1);
}

void TStringList::SetValue(std::string_view Name, std::string_view Value) {
  const int32_t Index = IndexOfName(Name);
  // An empty value removes the entry, or does nothing when the name is not there.
  if (Value.empty()) {
    if (Index >= 0) Delete(Index);
    return;
  }
  std::string Item;
  Item.reserve(Name.size() + 1 + Value.size());
  Item.append(Name).append("=").append(Value);
  if (Index < 0) {
    Add(Item);
  } else if (!Sorted_) {
    SetItem(Index, Item);
  } else {
    // Sorted: the string moves to its new place.
    std::vector<std::string> Items = Items_;
    // The old string goes first, so it cannot count as a duplicate of its own replacement. If
    // AddTo raises for another equal string, the list still has the old one.
    Items.erase(Items.begin() + Index);
    AddTo(Items, Item);
    Commit(std::move(Items));
  }
}

}  // namespace qorvex::script_classes
