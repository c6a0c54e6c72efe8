#include "net/game_player_database.h"

#include <algorithm>
#include <cstdint>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/net_outbox.h"

namespace qorvex {

namespace {

constexpr std::size_t kMinIndexSlots = 16;

template <typename TPredicate>
int FirstPlayerIndex(const std::vector<std::unique_ptr<TQorvexGamePlayer>>& Players,
                     TPredicate Matches) {
  const auto Found = std::find_if(Players.begin(), Players.end(),
                                  [&](const auto& Player) { return Matches(*Player); });
  return Found == Players.end() ? -1 : static_cast<int>(Found - Players.begin());
}

}  // namespace

TQorvexGamePlayer& TQorvexGamePlayerDataBase::Add() {
  indexValid_ = false;
  return *players_.emplace_back(std::make_unique<TQorvexGamePlayer>());
}

bool TQorvexGamePlayerDataBase::Delete(int Index) {
  if (!InRange(Index)) return false;
  players_.erase(players_.begin() + Index);
  indexValid_ = false;
  return true;
}

int TQorvexGamePlayerDataBase::IndexOfID(uint16_t PlayerID) const {
  return FirstPlayerIndex(players_, [&](const TQorvexGamePlayer& Player) {
    return Player.PlayerID == PlayerID;
  });
}

TQorvexGamePlayerDataBase::TIndexSlot& TQorvexGamePlayerDataBase::IndexSlot(uint16_t PlayerID) {
  // Fibonacci hashing spreads ids that differ only in their high bits; the table is never full.
  const std::size_t Mask = index_.size() - 1;
  std::size_t At = ((PlayerID * std::size_t{0x9E3779B1u}) >> 16) & Mask;
  while (index_[At].Player != nullptr && index_[At].ID != PlayerID) At = (At + 1) & Mask;
  return index_[At];
}

void TQorvexGamePlayerDataBase::RebuildIndex() {
  std::size_t Size = kMinIndexSlots;
  while (Size < 2 * players_.size()) Size *= 2;
  index_.assign(Size, TIndexSlot{});
  indexUsed_ = 0;
  for (const std::unique_ptr<TQorvexGamePlayer>& Player : players_) {
    TIndexSlot& Slot = IndexSlot(Player->PlayerID);
    if (Slot.Player != nullptr) continue;
    Slot = {Player->PlayerID, Player.get()};
    ++indexUsed_;
  }
  indexValid_ = true;
}

TQorvexGamePlayer* TQorvexGamePlayerDataBase::FindID(uint16_t PlayerID) {
  if (!indexValid_) RebuildIndex();
  TIndexSlot* Slot = &IndexSlot(PlayerID);
  if (Slot->Player != nullptr && Slot->Player->PlayerID == PlayerID) return Slot->Player;
  // The id is not indexed or its player took another one in place.
  const int Index = IndexOfID(PlayerID);
  if (Index < 0) return nullptr;
  if (Slot->Player == nullptr) {
    // Ids changed in place fill the table; keep it at most half full.
    if (2 * (indexUsed_ + 1) > index_.size()) {
      RebuildIndex();
      Slot = &IndexSlot(PlayerID);
    }
    if (Slot->Player == nullptr) ++indexUsed_;
  }
  *Slot = {PlayerID, players_[static_cast<std::size_t>(Index)].get()};
  return Slot->Player;
}

int TQorvexGamePlayerDataBase::IndexOfUniqueID(const TUniqueID& ID) const {
  return FirstPlayerIndex(players_, [&](const TQorvexGamePlayer& Player) {
    return SameUniqueID(Player.UniqueID, ID);
  });
}

void TQorvexGamePlayerDataBase::WritePlayerRequest(TMemoryStream& Stream, uint32_t Index) {
  BeginNetMessage(Stream, TNetMessageId::nmPlayerInfo);
  TStreamWriter(Stream).WriteUInt32(Index);
}

}  // namespace qorvex
