// Moving one entry of a list, shared by the lists of the script unit "Classes".
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

namespace qorvex::script_classes {

// Moves Items[CurIndex] to NewIndex, the entries between shifting by one; both indexes valid.
template <class T>
void MoveEntry(std::vector<T>& Items, int32_t CurIndex, int32_t NewIndex) {
  const auto Cur = Items.begin() + CurIndex;
  const auto New = Items.begin() + NewIndex;
  if (CurIndex < NewIndex) {
    std::rotate(Cur, Cur + 1, New + 1);
  } else if (NewIndex < CurIndex) {
    std::rotate(New, Cur, Cur + 1);
  }
}

}  // namespace qorvex::script_classes
