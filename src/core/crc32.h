// CRC-32 accumulator: reflected polynomial 0xEDB88320, table-driven byte-wise update as in zlib
// and PNG, with no final inversion. The value the system stores, compares and sends is the
// register after the last byte, i.e. the complement of the common CRC-32. There is no finishing
// routine; callers use the accumulator as it is.
#pragma once

#include <cstdint>

namespace qorvex {

// Built-in start value of InitCRC32Alt, which proves that a unique ID's check word was made by
// this system. It must be the same in every program; it is the default of a setting so that all
// three programs read it alike.
inline constexpr uint32_t kDefaultCRC32AltStart = 0x7A3C5E91;

// The start value InitCRC32Alt uses; kDefaultCRC32AltStart until set.
uint32_t CRC32AltStart();
void SetCRC32AltStart(uint32_t Value);

void InitCRC32(uint32_t& Accumulator);  // 0xFFFFFFFF
void InitCRC32Alt(uint32_t& Accumulator);
// Feeds Count bytes of Data in order; a Count of 0 or less leaves Accumulator unchanged.
void UpdateCRC32(const void* Data, int64_t Count, uint32_t& Accumulator);

}  // namespace qorvex
