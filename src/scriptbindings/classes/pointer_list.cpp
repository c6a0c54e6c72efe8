/*
 * Keeps a vector of 32-bit values and a budget hold that move together, kEntryBytes for each
 * entry. Insert and SetCount charge before the vector grows, so a refused charge leaves the
 * entries as they were. Add and Remove are built on Insert, IndexOf and Delete and take their
 * checks and accounting from them.
 */
#include "scriptbindings/classes/pointer_list.h"

#include <algorithm>

#include "scriptbindings/classes/classes_texts.h"
#include "scriptbindings/classes/list_moves.h"

namespace qorvex::script_classes {

uint32_t TList::Get(int32_t Index) const {
  RequireListIndex(Index, Items_.size());
  return Items_[static_cast<size_t>(Index)];
}

void TList::Set(int32_t Index, uint32_t Item) {
  RequireListIndex(Index, Items_.size());
  Items_[static_cast<size_t>(Index)] = Item;
}

int32_t TList::Add(uint32_t Item) {
  Insert(Count(), Item);
  return Count() - 1;
}

void TList::Insert(int32_t Index, uint32_t Item) {
  // Unlike Get, this accepts Index equal to Count(), which appends: with 3 entries 0..3 pass and 4
  // raises.
  if (Index < 0 || Index > Count()) throw ListIndexError(Index);
  Budget_.Hold(Budget_.Held() + kEntryBytes);
  Items_.insert(Items_.begin() + Index, Item);
}

void TList::Delete(int32_t Index) {
  RequireListIndex(Index, Items_.size());
  Items_.erase(Items_.begin() + Index);
  Budget_.Hold(Budget_.Held() - kEntryBytes);
}

int32_t TList::IndexOf(uint32_t Item) const {
  const auto Found = std::find(Items_.begin(), Items_.end(), Item);
  return Found == Items_.end() ? -1 : static_cast<int32_t>(Found - Items_.begin());
}

int32_t TList::Remove(uint32_t Item) {
  const int32_t Index = IndexOf(Item);
  if (Index >= 0) Delete(Index);
  return Index;
}

void TList::Exchange(int32_t Index1, int32_t Index2) { ExchangeEntries(Items_, Index1, Index2); }

void TList::Move(int32_t CurIndex, int32_t NewIndex) { MoveEntry(Items_, CurIndex, NewIndex); }

uint32_t TList::First() const {
  if (Items_.empty()) throw ListIndexError(0);
  return Items_.front();
}

uint32_t TList::Last() const {
  // -1 is Count() - 1 of an empty list, the index that would have been read.
  if (Items_.empty()) throw ListIndexError(-1);
  return Items_.back();
}

void TList::SetCount(int32_t NewCount) {
  if (NewCount < 0) throw ListCountError(NewCount);
  // Widened before multiplying, as 2147483647 * 8 does not fit 32 bits.
  const uint64_t Bytes = static_cast<uint64_t>(NewCount) * kEntryBytes;
  // Raises the count error before Hold could raise the memory limit error. Going from 10 to 15
  // entries needs 120 - 80 = 40 free bytes. The first comparison keeps the unsigned subtraction
  // from wrapping when the list shrinks.
  if (Bytes > Budget_.Held() && Bytes - Budget_.Held() > ScriptOwnedObjects().FreeBytes()) {
    throw ListCountError(NewCount);
  }
  Budget_.Hold(Bytes);
  Items_.resize(static_cast<size_t>(NewCount), 0);
}

void TList::Clear() {
  Items_.clear();
  Budget_.Hold(0);
}

}  // namespace qorvex::script_classes
