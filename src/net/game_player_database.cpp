#include "net/game_player_database.h"

#include <algorithm>
#include <cstdint>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/net_outbox.h"

namespace qorvex {

namespace {

template <typename TPredicate>
int FirstPlayerIndex(const std::vector<std::unique_ptr<TQorvexGamePlayer>>& Players,
                     TPredicate Matches) {
  const auto Found = std::find_if(Players.begin(), Players.end(),
                                  [&](const auto& Player) { return Matches(*Player); });
  return Found == Players.end() ? -1 : static_cast<int>(Found - Players.begin());
}

}  // namespace

TQorvexGamePlayer& TQorvexGamePlayerDataBase::Add() {
  ++membershipChanges_;
  return *players_.emplace_back(std::make_unique<TQorvexGamePlayer>());
}

bool TQorvexGamePlayerDataBase::Delete(int Index) {
  if (!InRange(Index)) return false;
  players_.erase(players_.begin() + Index);
  ++membershipChanges_;
  return true;
}

int TQorvexGamePlayerDataBase::IndexOfID(uint16_t PlayerID) const {
  return FirstPlayerIndex(players_, [&](const TQorvexGamePlayer& Player) {
    return Player.PlayerID == PlayerID;
  });
}

TQorvexGamePlayer* TQorvexGamePlayerDataBase::FindID(uint16_t PlayerID) {
  if (foundByID_.empty()) foundByID_.resize(std::size_t{UINT16_MAX} + 1, nullptr);
  if (membershipChanges_ != foundAtChanges_) {
    for (const uint16_t ID : foundIDs_) foundByID_[ID] = nullptr;
    foundIDs_.clear();
    foundAtChanges_ = membershipChanges_;
  }
  TQorvexGamePlayer*& Found = foundByID_[PlayerID];
  if (Found != nullptr && Found->PlayerID == PlayerID) return Found;
  const int Index = IndexOfID(PlayerID);
  if (Index < 0) return nullptr;
  if (Found == nullptr) foundIDs_.push_back(PlayerID);
  Found = players_[static_cast<std::size_t>(Index)].get();
  return Found;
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
