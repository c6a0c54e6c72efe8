/*
 * Folds bytes into a register that the caller holds, using a table built at compile time. An init
 * call must set the register first. Data may then arrive in several pieces, since the register
 * carries all the state.
 */
#include "core/crc32.h"

#include <array>

namespace qorvex {
namespace {

constexpr std::array<uint32_t, 256> MakeTable() {
  std::array<uint32_t, 256> table{};
  for (uint32_t n = 0; n < 256; ++n) {
    uint32_t c = n;
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[n] = c;
  }
  return table;
}

constexpr std::array<uint32_t, 256> kTable = MakeTable();
// Stops the build if a change to MakeTable alters these entries.
static_assert(kTable[1] == 0x77073096 && kTable[255] == 0x2D02EF8D);

uint32_t altStart = kDefaultCRC32AltStart;

}  // namespace

uint32_t CRC32AltStart() { return altStart; }

void SetCRC32AltStart(uint32_t Value) { altStart = Value; }

void InitCRC32(uint32_t& Accumulator) { Accumulator = 0xFFFFFFFF; }

void InitCRC32Alt(uint32_t& Accumulator) { Accumulator = altStart; }

void UpdateCRC32(const void* Data, int64_t Count, uint32_t& Accumulator) {
  const auto* bytes = static_cast<const uint8_t*>(Data);
  uint32_t crc = Accumulator;
  for (int64_t i = 0; i < Count; ++i) crc = kTable[(crc ^ bytes[i]) & 0xFF] ^ (crc >> 8);
  Accumulator = crc;
}

}  // namespace qorvex
