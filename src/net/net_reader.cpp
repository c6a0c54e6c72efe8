/*
 * Builds the composite reads on ReadInteger and ReadBytes, so the bounds check and the failed
 * state stay in ReadBytes.
 */
#include "net/net_reader.h"

#include <bit>
#include <cmath>

namespace qorvex {

bool TNetReader::ReadF64(double& Value, bool& Finite) {
  uint64_t Bits = 0;
  if (!ReadInteger(Bits)) return false;
  Value = std::bit_cast<double>(Bits);
  Finite = std::isfinite(Value);
  return true;
}

bool TNetReader::ReadFlag(bool& Value) {
  uint8_t Byte = 0;
  if (!ReadU8(Byte)) return false;
  Value = Byte != 0;
  return true;
}

bool TNetReader::ReadUniqueID(TUniqueID& ID) {
  // Filled aside, so a message ending after two words leaves ID unchanged.
  TUniqueID Read;
  for (uint32_t& Word : Read.Words) {
    if (!ReadU32(Word)) return false;
  }
  ID = Read;
  return true;
}

bool TNetReader::ReadCounted16(std::string_view& Bytes) {
  uint16_t Length = 0;
  // When the bytes fall short, the length itself is already consumed.
  return ReadU16(Length) && ReadBytes(Length, Bytes);
}

}  // namespace qorvex
