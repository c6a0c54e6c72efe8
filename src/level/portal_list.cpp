#include "level/portal_list.h"

#include <algorithm>

#include "core/stream_reader.h"

namespace qorvex {
namespace {

constexpr std::string_view kDefaultNameBase = "Portal";

// The numbers n for which Base followed by n (decimal, as IntToStr writes it) is a taken name,
// up to Limit: the caller picks Limit at least the number of names that can be taken while it is
// in use, so the smallest free number never lies beyond it. Next only moves forward, which is
// right as long as names are only added: then the smallest free number only rises.
class TNameNumbers {
 public:
  TNameNumbers(std::string_view Base, size_t Limit) : base_(Base), taken_(Limit + 1) {}

  void Take(std::string_view Name) {
    const size_t number = NumberOf(Name);
    if (number != 0) taken_[number] = true;
  }

  // Base followed by the smallest free number, which is taken from now on.
  std::string Next() {
    while (next_ < taken_.size() && taken_[next_]) ++next_;
    if (next_ < taken_.size()) taken_[next_] = true;
    return std::string(base_) + std::to_string(next_);
  }

 private:
  // n of a name Base + n with 1 <= n <= Limit; 0 for any other name.
  size_t NumberOf(std::string_view Name) const {
    if (Name.size() <= base_.size() || Name.substr(0, base_.size()) != base_) return 0;
    const std::string_view digits = Name.substr(base_.size());
    if (digits.front() == '0') return 0;
    size_t number = 0;
    for (char c : digits) {
      if (c < '0' || c > '9') return 0;
      number = number * 10 + size_t(c - '0');
      if (number >= taken_.size()) return 0;
    }
    return number;
  }

  std::string_view base_;
  std::vector<bool> taken_;
  size_t next_ = 1;
};

}  // namespace

TLevel_Portal* TLevel_PortalList::Add() {
  if (!OwnsPortals()) return nullptr;
  auto portal = std::make_unique<TLevel_Portal>();
  portal->Name = UniqueName(kDefaultNameBase);
  return Adopt(std::move(portal));
}

TLevel_Portal* TLevel_PortalList::Adopt(std::unique_ptr<TLevel_Portal> Portal) {
  items_.push_back(Portal.get());
  owned_.push_back(std::move(Portal));
  return items_.back();
}

void TLevel_PortalList::AddRef(TLevel_Portal* Portal) { items_.push_back(Portal); }

void TLevel_PortalList::Clear(bool /*FreePortals*/) {
  items_.clear();
  owned_.clear();
}

TLevel_Portal* TLevel_PortalList::GetByIndex(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return items_[size_t(Index)];
}

TLevel_Portal* TLevel_PortalList::GetByName(std::string_view Name) const {
  return GetByIndex(IndexOfName(Name));
}

int32_t TLevel_PortalList::IndexOfName(std::string_view Name) const {
  const auto named = [Name](const TLevel_Portal* portal) { return portal->Name == Name; };
  const auto found = std::find_if(items_.begin(), items_.end(), named);
  return found == items_.end() ? -1 : int32_t(found - items_.begin());
}

std::string TLevel_PortalList::UniqueName(std::string_view Base) const {
  TNameNumbers numbers(Base, items_.size() + 1);
  for (const TLevel_Portal* portal : items_) numbers.Take(portal->Name);
  return numbers.Next();
}

void TLevel_PortalList::LoadFromStream(TStream& Stream) {
  Clear(true);
  if (!OwnsPortals()) return;
  TStreamReader reader(Stream);
  const int16_t version = reader.ReadInt16();
  if (reader.Overrun() || version != kListVersion) return;
  const int32_t count = reader.ReadInt32();
  // Every record that gives a portal takes at least one byte.
  const auto limit = size_t(std::clamp<int64_t>(count, 0, reader.BytesLeft()));
  TNameNumbers numbers(kDefaultNameBase, limit);
  for (size_t i = 0; i < limit && reader.BytesLeft() > 0; ++i) {
    auto portal = std::make_unique<TLevel_Portal>();
    if (portal->LoadFromStream(Stream))
      numbers.Take(portal->Name);
    else
      portal->Name = numbers.Next();
    Adopt(std::move(portal));
  }
}

void TLevel_PortalList::SaveToStream(TStream& Stream) const {
  TStreamWriter writer(Stream);
  writer.WriteInt16(kListVersion);
  writer.WriteInt32(Count());
  for (const TLevel_Portal* portal : items_) portal->SaveToStream(Stream);
}

}  // namespace qorvex
