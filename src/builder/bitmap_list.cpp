/*
 * Keeps the strip's entries in order and tracks which one is selected through a flag in each
 * entry.
 */
#include "builder/bitmap_list.h"

#include <algorithm>

namespace qorvex {

TBitmapListEntry* TBitmapList::Add(const QByteArray& bitmap, int width, int height) {
  auto entry = std::make_unique<TBitmapListEntry>();
  entry->Bitmap = bitmap;
  entry->Width = width;
  entry->Height = height;
  entries_.push_back(std::move(entry));
  // The entry is allocated on its own, so this pointer survives growth of the vector.
  return entries_.back().get();
}

void TBitmapList::Delete(int index) {
  if (index >= 0 && index < Count()) entries_.erase(entries_.begin() + index);
}

TBitmapListEntry* TBitmapList::Get(int index) const {
  return index >= 0 && index < Count() ? entries_[static_cast<size_t>(index)].get() : nullptr;
}

int TBitmapList::SelectedIndex() const {
  const auto found = std::find_if(entries_.begin(), entries_.end(), [](const auto& entry) { return entry->Selected; });
  return found == entries_.end() ? -1 : static_cast<int>(found - entries_.begin());
}

void TBitmapList::Select(int index) {
  // With three entries 7 becomes 2 and -1 becomes 0; the inner max keeps the upper bound valid for
  // an empty list.
  index = std::clamp(index, 0, std::max(0, Count() - 1));
  for (int i = 0; i < Count(); ++i) entries_[static_cast<size_t>(i)]->Selected = i == index;
}

}  // namespace qorvex
