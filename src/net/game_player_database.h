#pragma once
// TQorvexGamePlayerDataBase: an owning, ordered list of network players. The viewer's list
// holds the other players only, the server's every admitted player. Main thread only.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/game_player.h"

namespace qorvex {

class TQorvexGamePlayerDataBase {
 public:
  // A new player appended at the end; the list owns it.
  TQorvexGamePlayer& Add();
  void Clear() {
    players_.clear();
    ++membershipChanges_;
  }
  int Count() const { return static_cast<int>(players_.size()); }
  // Frees and removes the player at Index; false when Index is out of range.
  bool Delete(int Index);
  // The index of the first player with PlayerID, -1 when none has it.
  int IndexOfID(uint16_t PlayerID) const;
  // A player with PlayerID (the lists hold each id once), nil when none has it. Position
  // messages ask for every player many times a second: the player found for an id is kept and
  // trusted while no player was added or removed and it still has that id.
  TQorvexGamePlayer* FindID(uint16_t PlayerID);
  // The index of the first player whose unique ID equals ID in all four words, -1 when none.
  int IndexOfUniqueID(const TUniqueID& ID) const;
  // Nil when Index is out of range.
  TQorvexGamePlayer* GetPlayer(int Index) const {
    return InRange(Index) ? players_[static_cast<std::size_t>(Index)].get() : nullptr;
  }

  // [5][u32 Index], the request for the server's player at Index.
  static void WritePlayerRequest(TMemoryStream& Stream, uint32_t Index);
  static bool WritePositionPoll(TMemoryStream& Stream, TQorvexGamePlayer& Player, bool Force) {
    return Player.WritePositionPoll(Stream, Force);
  }

 private:
  bool InRange(int Index) const { return Index >= 0 && Index < Count(); }

  std::vector<std::unique_ptr<TQorvexGamePlayer>> players_;
  // Counts Add, Delete and Clear: a player pointer taken while it stays the same still points
  // at a listed player.
  uint64_t membershipChanges_ = 0;
  // FindID's players per id (all 65536 ids once it ran), the ids set there, and the count of
  // membership changes they were found at.
  std::vector<TQorvexGamePlayer*> foundByID_;
  std::vector<uint16_t> foundIDs_;
  uint64_t foundAtChanges_ = 0;
};

}  // namespace qorvex
