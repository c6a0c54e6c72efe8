// The input of the host-call fuzz target, read and written. An input is a sequence of calls
// (at most kMaxHostCalls); each is
//   - a routine: two bytes (little-endian) modulo the number of rows of all registered binding
//     units (HostCallRows), so units that register later join by themselves;
//   - a variation byte: kCellOfOtherKind (a cell index byte and a kind byte follow), kMissingLastCell,
//     kResultOfOtherKind (a kind byte follows), kNoResult; any other value: the row's own cells;
//   - one pick per cell of the row's signature (Self first):
//       integer: a byte; below kIntegerPicks.size() that value, else four raw bytes follow;
//       single: four raw bytes (the bits: NaN, infinities and denormals occur);
//       boolean: a byte, kBooleanPicks[byte & 3];
//       string: a byte; below kRawString the word (byte mod count) of the decoder's words, else
//         a length byte and that many raw bytes;
//       pointer: four raw bytes;
//       object: a byte; kNilObject, kStaleObject, kRawObject (four raw bytes follow), else the
//         (byte - kSeenObject)th handle seen so far, counted from the newest, among those of the
//         cell's class when any. Seen are the handles in results and var parameters, and those
//         of the parameterless free routines that return objects, called as each input starts.
// Past the end every byte reads 0.
#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "scriptbindings/binding_rows.h"

namespace qorvex::test {

inline constexpr int kMaxHostCalls = 64;

inline constexpr std::array<int64_t, 10> kIntegerPicks = {
    0, 1, -1, 255, 256, 300, 65535, 70000, std::numeric_limits<int32_t>::max(), std::numeric_limits<int32_t>::min()};
inline constexpr std::array<uint8_t, 4> kBooleanPicks = {0, 1, 2, 255};
inline constexpr uint8_t kRawString = 0x80;
inline constexpr uint8_t kNilObject = 0;
inline constexpr uint8_t kStaleObject = 1;
inline constexpr uint8_t kRawObject = 2;
inline constexpr uint8_t kSeenObject = 3;

enum THostCallVariation : uint8_t {
  kOwnCells = 0,
  kCellOfOtherKind = 1,
  kMissingLastCell = 2,
  kResultOfOtherKind = 3,
  kNoResult = 4,
};

// Every row of every registered binding unit, in registration order.
const std::vector<const TScriptBindingRow*>& HostCallRows();

// Writes an input call by call.
class HostCallWriter {
 public:
  // A call of Row with plain picks: integers 1, singles 1.0, Booleans True, strings Text,
  // objects the newest handle seen of the cell's class.
  void Call(const TScriptBindingRow& Row, const std::string& Text = "x");
  // The routine and variation of a call; the picks follow.
  void Routine(const TScriptBindingRow& Row, uint8_t Variation = kOwnCells);
  void Integer(int64_t Value);
  void Single(float Value);
  void Boolean(uint8_t Pick) { Bytes_ += static_cast<char>(Pick); }
  void String(const std::string& Text);
  void Object(uint8_t Pick) { Bytes_ += static_cast<char>(Pick); }
  const std::string& Bytes() const { return Bytes_; }
  int Calls() const { return Calls_; }

 private:
  void Raw32(uint32_t Value);
  std::string Bytes_;
  int Calls_ = 0;
};

// A script's menu under the options page's root: a list view (one column, one item with a
// sub-item "sub", item index 70000), a label "Hello", a memo given 255 "w" and a button whose click
// script is "GeneralLevelScripts.Level_AfterLoaded", made in that order (the handles picked as
// the seed names them: results and var parameters are the handles seen).
std::string MenuBuildingSeed();

// On the demo map's in-game board (menu 1): a label under its root, then its button "Press"
// clicked as a click runs its event (the button the event object, "IngameMenus.Board_Press" run).
std::string BoardSeed();

// The seeds: every row of every unit called at least once (each unit's rows in inputs of at
// most kMaxHostCalls calls), and the hand-written ones that build on the menus.
std::vector<std::string> HostCallSeeds();

}  // namespace qorvex::test
