#pragma once
// TQorvexGamePlayerDataBase: an owning, ordered list of network players. The viewer's list
// holds the other players only, the server's every admitted player. Main thread only.
//
// The players live in chunks of kPlayersPerChunk slots that the list keeps until it is cleared or
// destroyed: the players a burst of position polls reads lie on a few pages, not spread among
// every connection's buffers. A removed player is destroyed at once and its slot taken by a later
// Add; a player never moves, so a pointer to it holds until it is removed.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "net/game_player.h"

namespace qorvex {

class TQorvexGamePlayerDataBase {
 public:
  TQorvexGamePlayerDataBase() = default;
  ~TQorvexGamePlayerDataBase() { Clear(); }
  TQorvexGamePlayerDataBase(const TQorvexGamePlayerDataBase&) = delete;
  TQorvexGamePlayerDataBase& operator=(const TQorvexGamePlayerDataBase&) = delete;

  // A new player appended at the end; the list owns it.
  TQorvexGamePlayer& Add();
  // Removes and frees every player.
  void Clear();
  int Count() const { return static_cast<int>(players_.size()); }
  // Frees and removes the player at Index; false when Index is out of range.
  bool Delete(int Index);
  // The index of the first player with PlayerID, -1 when none has it.
  int IndexOfID(uint16_t PlayerID) const;
  // A player with PlayerID (the lists hold each id once), nil when none has it. Position
  // messages ask for every player many times a second, so the players are indexed by id: a
  // found player costs one probe of a small table and a look at the player itself; the list is
  // scanned only for an id the index does not hold (a player's id changed in place, or none has
  // it).
  TQorvexGamePlayer* FindID(uint16_t PlayerID);
  // The index of the first player whose unique ID equals ID in all four words, -1 when none.
  int IndexOfUniqueID(const TUniqueID& ID) const;
  // Nil when Index is out of range.
  TQorvexGamePlayer* GetPlayer(int Index) const {
    return InRange(Index) ? players_[static_cast<std::size_t>(Index)] : nullptr;
  }

  // [5][u32 Index], the request for the server's player at Index.
  static void WritePlayerRequest(TMemoryStream& Stream, uint32_t Index);
  static bool WritePositionPoll(TMemoryStream& Stream, TQorvexGamePlayer& Player, bool Force) {
    return Player.WritePositionPoll(Stream, Force);
  }

 private:
  bool InRange(int Index) const { return Index >= 0 && Index < Count(); }

  // One slot of the index; Player null when free.
  struct TIndexSlot {
    uint16_t ID = 0;
    TQorvexGamePlayer* Player = nullptr;
  };

  // The slot holding PlayerID, or the free slot where it would go.
  TIndexSlot& IndexSlot(uint16_t PlayerID);
  // Indexes every player by its id (the first of an id wins, as in IndexOfID), in a table at
  // most half full.
  void RebuildIndex();

  static constexpr std::size_t kPlayersPerChunk = 16;
  struct alignas(TQorvexGamePlayer) TPlayerSlot {
    std::byte Bytes[sizeof(TQorvexGamePlayer)];
  };
  using TPlayerChunk = std::array<TPlayerSlot, kPlayersPerChunk>;

  std::vector<TQorvexGamePlayer*> players_;  // in list order, each in a slot of chunks_
  std::vector<std::unique_ptr<TPlayerChunk>> chunks_;
  std::vector<std::byte*> freeSlots_;  // the storage of free slots; the next Add takes the last
  // Open addressing with linear probing, a power of two in size. An entry is a hint: the player
  // it names is listed (Add, Delete and Clear drop the index), but its id may have changed since,
  // so FindID checks it.
  std::vector<TIndexSlot> index_;
  std::size_t indexUsed_ = 0;
  bool indexValid_ = false;
};

}  // namespace qorvex
