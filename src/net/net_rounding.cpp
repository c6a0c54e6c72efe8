#include "net/net_rounding.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cmath>
#include <limits>

#include "core/integer_rounding.h"

namespace qorvex {

uint8_t NetColorByte(double Component) {
  if (std::isnan(Component)) return 0;
  // 0..255 always has a long form: lrint rounds in double (ties to even) without the x87
  // long double path, three times per position the server writes.
  return static_cast<uint8_t>(std::lrint(std::clamp(Component, 0.0, 1.0) * 255));
}

namespace {
// Byte / 255.0 for every byte: a table instead of a division per colour component.
constexpr std::array<double, 256> kNetColorFromByte = [] {
  std::array<double, 256> Table{};
  for (std::size_t Byte = 0; Byte < Table.size(); ++Byte) Table[Byte] = Byte / 255.0;
  return Table;
}();
}  // namespace

double NetColorFromByte(uint8_t Byte) { return kNetColorFromByte[Byte]; }

TVec3b NetColorBytes(const TVec3d& Color) {
  return {NetColorByte(Color.x), NetColorByte(Color.y), NetColorByte(Color.z)};
}

TVec3d NetColorFromBytes(const TVec3b& Bytes) {
  return {NetColorFromByte(Bytes.x), NetColorFromByte(Bytes.y), NetColorFromByte(Bytes.z)};
}

uint8_t NetUnitVectorByte(double Component) {
  if (std::isnan(Component)) return 127;
  return static_cast<uint8_t>(RoundToInt64(std::clamp(Component, -1.0, 1.0) * 127) + 127);
}

double NetUnitVectorFromByte(uint8_t Byte) { return (Byte - 127) / 127.0; }

float NetSingle(double Value) {
  if (std::isnan(Value)) return 0;
  constexpr double kLargest = std::numeric_limits<float>::max();
  // A double beyond the float range has no float form (converting it is undefined).
  return static_cast<float>(std::clamp(Value, -kLargest, kLargest));
}

uint16_t NetCountU16(int64_t Value) {
  return static_cast<uint16_t>(std::clamp<int64_t>(Value, 0, 65535));
}

}  // namespace qorvex
