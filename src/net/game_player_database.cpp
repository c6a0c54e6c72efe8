#include "net/game_player_database.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

// Its poisoning macros do nothing in a build without AddressSanitizer.
#include <sanitizer/asan_interface.h>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/net_outbox.h"

namespace qorvex {

namespace {

constexpr std::size_t kMinIndexSlots = 16;

template <typename TPredicate>
int FirstPlayerIndex(const std::vector<TQorvexGamePlayer*>& Players, TPredicate Matches) {
  const auto Found = std::find_if(Players.begin(), Players.end(),
                                  [&](const TQorvexGamePlayer* Player) { return Matches(*Player); });
  return Found == Players.end() ? -1 : static_cast<int>(Found - Players.begin());
}

}  // namespace

TQorvexGamePlayer& TQorvexGamePlayerDataBase::Add() {
  if (freeSlots_.empty()) {
    TPlayerChunk& Chunk = *chunks_.emplace_back(std::make_unique<TPlayerChunk>());
    // Backwards, so that a chunk's slots are taken in address order.
    for (auto Slot = Chunk.rbegin(); Slot != Chunk.rend(); ++Slot) {
      freeSlots_.push_back(Slot->Bytes);
      ASAN_POISON_MEMORY_REGION(Slot->Bytes, sizeof Slot->Bytes);
    }
  }
  // Room first, growing as push_back would, so that nothing can fail once the player is made.
  if (players_.size() == players_.capacity()) {
    players_.reserve(std::max<std::size_t>(kMinIndexSlots, 2 * players_.size()));
  }
  std::byte* Storage = freeSlots_.back();
  ASAN_UNPOISON_MEMORY_REGION(Storage, sizeof(TQorvexGamePlayer));
  TQorvexGamePlayer* Player = ::new (Storage) TQorvexGamePlayer();
  freeSlots_.pop_back();
  players_.push_back(Player);
  indexValid_ = false;
  return *Player;
}

void TQorvexGamePlayerDataBase::Clear() {
  for (TQorvexGamePlayer* Player : players_) std::destroy_at(Player);
  players_.clear();
  freeSlots_.clear();
  // Freed whole: the allocator watches them from here on.
  for (const std::unique_ptr<TPlayerChunk>& Chunk : chunks_) {
    ASAN_UNPOISON_MEMORY_REGION(Chunk.get(), sizeof(TPlayerChunk));
  }
  chunks_.clear();
  indexValid_ = false;
}

bool TQorvexGamePlayerDataBase::Delete(int Index) {
  if (!InRange(Index)) return false;
  const auto At = players_.begin() + Index;
  TQorvexGamePlayer* Player = *At;
  players_.erase(At);
  std::destroy_at(Player);
  // The player was made at the start of its slot's storage. Poisoned, a removed player still
  // read through a kept pointer stops an AddressSanitizer build, as a freed one would.
  freeSlots_.push_back(reinterpret_cast<std::byte*>(Player));
  ASAN_POISON_MEMORY_REGION(Player, sizeof(TQorvexGamePlayer));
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
  for (TQorvexGamePlayer* Player : players_) {
    TIndexSlot& Slot = IndexSlot(Player->PlayerID);
    if (Slot.Player != nullptr) continue;
    Slot = {Player->PlayerID, Player};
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
  *Slot = {PlayerID, players_[static_cast<std::size_t>(Index)]};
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
