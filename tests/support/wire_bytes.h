#pragma once
// Game-protocol fields as a peer writes them, for building messages in tests: little-endian
// integers and the network string ([u16 length][bytes]).
#include <cstdint>
#include <string>

#include "net/net_message_id.h"

namespace qorvex::test {

inline std::string U16(uint16_t Value) {
  return {static_cast<char>(Value), static_cast<char>(Value >> 8)};
}
inline std::string U32(uint32_t Value) {
  return U16(static_cast<uint16_t>(Value)) + U16(static_cast<uint16_t>(Value >> 16));
}
inline std::string Str(const std::string& Text) {
  return U16(static_cast<uint16_t>(Text.size())) + Text;
}
// The id byte of a message.
inline std::string Id(TNetMessageId Message) {
  return std::string(1, static_cast<char>(static_cast<uint8_t>(Message)));
}

}  // namespace qorvex::test
