#pragma once
// TQorvexMenuState: the states of the level's in-game menus as players set them, so that a player
// who joins later sees the same. One record per menu id: two numbers and a third value kept as
// the four bytes that came (the server never reads it). The ids come from clients, so the list
// holds at most kMaxMenuStates records; a new id beyond that is refused. Main thread only.
#include <array>
#include <cstdint>
#include <vector>

namespace qorvex {

struct TQorvexMenuStateRecord {
  uint32_t MenuID = 0;
  uint32_t First = 0;
  uint32_t Second = 0;
  std::array<uint8_t, 4> Third{};
};

class TQorvexMenuState {
 public:
  static constexpr int kMaxMenuStates = 4096;

  // Replaces the record of MenuID or appends one; false, nothing stored, when the list is full
  // and MenuID has no record.
  bool SetState(uint32_t MenuID, uint32_t First, uint32_t Second,
                const std::array<uint8_t, 4>& Third);
  // The record of MenuID; false and zeros when it has none.
  bool GetState(uint32_t MenuID, uint32_t& First, uint32_t& Second,
                std::array<uint8_t, 4>& Third) const;
  void Clear() { records_.clear(); }
  int Count() const { return static_cast<int>(records_.size()); }

 private:
  std::vector<TQorvexMenuStateRecord> records_;
};

}  // namespace qorvex
