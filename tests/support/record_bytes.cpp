/*
 * Appends numbers and text to a byte string, lowest byte first whatever the host's byte order,
 * with each call returning the builder for chaining.
 */
#include "support/record_bytes.h"

#include <cstring>

namespace qorvex::test {

RecordBytes& RecordBytes::Little(uint64_t Value, int Width) {
  for (int Byte = 0; Byte < Width; ++Byte) {
    // 0x1234 at width 2 is stored as 0x34, 0x12.
    Bytes_.push_back(static_cast<char>((Value >> (8 * Byte)) & 0xFF));
  }
  return *this;
}

RecordBytes& RecordBytes::Single(float Value) {
  uint32_t Bits = 0;
  // Copying the bits keeps the exact float pattern, where a cast would convert the value.
  std::memcpy(&Bits, &Value, sizeof Bits);
  return Little(Bits, 4);
}

RecordBytes& RecordBytes::Double(double Value) {
  uint64_t Bits = 0;
  std::memcpy(&Bits, &Value, sizeof Bits);
  return Little(Bits, 8);
}

RecordBytes& RecordBytes::String(std::string_view Text) {
  Int32(static_cast<int32_t>(Text.size()));
  return Raw(Text);
}

RecordBytes& RecordBytes::Raw(std::string_view Bytes) {
  Bytes_.append(Bytes);
  return *this;
}

}  // namespace qorvex::test
