#include "script/script_lists.h"

#include <algorithm>

namespace qorvex {
namespace {
constexpr std::uint32_t kGrowth = 32;
constexpr std::uint32_t kCompactAfterChanges = 512;
constexpr std::uint32_t kMinimumCompactCapacity = 64;
}  // namespace

TQorScript_List::TQorScript_List() { items_ = std::make_unique<void*[]>(capacity_); }

std::uint32_t TQorScript_List::Add(void* item) {
  if (count_ >= capacity_) {
    auto grown = std::make_unique<void*[]>(capacity_ + kGrowth);
    std::copy_n(items_.get(), count_, grown.get());
    items_ = std::move(grown);
    capacity_ += kGrowth;
  }
  const std::uint32_t index = count_++;
  items_[index] = item;
  Changed();
  return index;
}

void TQorScript_List::Delete(std::uint32_t index) {
  if (count_ == 0 || index >= count_) return;
  std::copy(items_.get() + index + 1, items_.get() + count_, items_.get() + index);
  --count_;
  Changed();
}

void* TQorScript_List::Get(std::uint32_t index) const {
  return index < count_ ? items_[index] : nullptr;
}

void TQorScript_List::Changed() {
  if (++changes_ > kCompactAfterChanges) Compact();
}

void TQorScript_List::Compact() {
  changes_ = 0;
  const std::uint32_t capacity =
      std::max(kMinimumCompactCapacity, (count_ + kGrowth - 1) / kGrowth * kGrowth);
  auto items = std::make_unique<void*[]>(capacity);
  std::copy_n(items_.get(), count_, items.get());
  items_ = std::move(items);
  capacity_ = capacity;
}

void TQorScript_List::Clear() {
  count_ = 0;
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
  for (std::uint32_t i = 0; i < cells_.Count(); ++i) delete static_cast<std::int32_t*>(cells_.Get(i));
  cells_.Clear();
}

}  // namespace qorvex
