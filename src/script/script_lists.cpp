/*
 * A pointer list and an integer list built on it. An index out of range is answered with null, -1,
 * false or no action instead of a failure. Adds and deletes are counted as changes, and after
 * enough of them the reported capacity is worked out afresh from the item count.
 */
#include "script/script_lists.h"

#include <algorithm>

namespace qorvex {
namespace {
constexpr std::uint32_t kGrowth = 32;
constexpr std::uint32_t kCompactAfterChanges = 512;
constexpr std::uint32_t kMinimumCompactCapacity = 64;
}  // namespace

TQorScript_List::TQorScript_List() { items_.reserve(capacity_); }

std::uint32_t TQorScript_List::Add(void* item) {
  if (count_ >= capacity_) capacity_ += kGrowth;
  const std::uint32_t index = count_++;
  items_.push_back(item);
  Changed();
  return index;
}

// Later items move down one place, so indexes kept beyond the deleted one no longer name the same
// items.
void TQorScript_List::Delete(std::uint32_t index) {
  if (count_ == 0 || index >= count_) return;
  items_.erase(items_.begin() + index);
  --count_;
  Changed();
}

void* TQorScript_List::Get(std::uint32_t index) const {
  return index < count_ ? items_[index] : nullptr;
}

void TQorScript_List::Changed() {
  // The 513th change since the last Compact triggers the next one.
  if (++changes_ > kCompactAfterChanges) Compact();
}

void TQorScript_List::Compact() {
  changes_ = 0;
  // Rounds up to a multiple of 32, at least 64: 70 items give 101 / 32 * 32 = 96, 10 items give
  // 64.
  capacity_ = std::max(kMinimumCompactCapacity, (count_ + kGrowth - 1) / kGrowth * kGrowth);
  // Storage well beyond the items is given back; short of that it stays, so compacting
  // a growing list never copies it.
  if (items_.capacity() > 2 * std::size_t{capacity_}) {
    items_.shrink_to_fit();
    items_.reserve(capacity_);
  }
}

void TQorScript_List::Clear() {
  count_ = 0;
  items_.clear();
  Compact();
}

TQorScript_IntegerList::~TQorScript_IntegerList() { Clear(); }

std::int32_t TQorScript_IntegerList::Add(std::int32_t value) {
  return static_cast<std::int32_t>(cells_.Add(new std::int32_t(value)));
}

std::int32_t* TQorScript_IntegerList::Cell(std::int32_t index) const {
  return index < 0 ? nullptr : static_cast<std::int32_t*>(cells_.Get(static_cast<std::uint32_t>(index)));
}

std::int32_t TQorScript_IntegerList::Get(std::int32_t index) const {
  const std::int32_t* cell = Cell(index);
  return cell != nullptr ? *cell : -1;
}

bool TQorScript_IntegerList::Delete(std::int32_t index) {
  std::int32_t* cell = Cell(index);
  if (cell == nullptr) return false;
  delete cell;
  cells_.Delete(static_cast<std::uint32_t>(index));
  return true;
}

void TQorScript_IntegerList::Clear() {
  // The list frees no items itself, so the cells go before their pointers are dropped.
  for (std::uint32_t i = 0; i < cells_.Count(); ++i) delete static_cast<std::int32_t*>(cells_.Get(i));
  cells_.Clear();
}

}  // namespace qorvex
