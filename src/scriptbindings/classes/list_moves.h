// Index checks, exchanges and moves of entries, shared by the lists of the script unit
// "Classes"; each raises the index error (core/list_error.h) before it changes anything.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/list_error.h"

namespace qorvex::script_classes {

// The index error unless Index lies in 0..Count-1.
inline void RequireListIndex(int32_t Index, size_t Count) {
  if (Index < 0 || static_cast<size_t>(Index) >= Count) throw ListIndexError(Index);
}

template <class T>
void ExchangeEntries(std::vector<T>& Items, int32_t Index1, int32_t Index2) {
  RequireListIndex(Index1, Items.size());
  RequireListIndex(Index2, Items.size());
  std::swap(Items[static_cast<size_t>(Index1)], Items[static_cast<size_t>(Index2)]);
}

// Moves Items[CurIndex] to NewIndex, the entries between shifting by one; both indexes must be
// valid. Items is a std::vector or a storage with the same begin and size.
template <class Storage>
void MoveEntry(Storage& Items, int32_t CurIndex, int32_t NewIndex) {
  RequireListIndex(CurIndex, Items.size());
  RequireListIndex(NewIndex, Items.size());
  const auto Cur = Items.begin() + CurIndex;
  const auto New = Items.begin() + NewIndex;
  if (CurIndex < NewIndex) {
    std::rotate(Cur, Cur + 1, New + 1);
  } else if (NewIndex < CurIndex) {
    std::rotate(New, Cur, Cur + 1);
  }
}

}  // namespace qorvex::script_classes
