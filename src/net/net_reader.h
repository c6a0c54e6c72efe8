#pragma once
// TNetReader: the bounds-checked reader of one whole received message (the bytes after its id).
// Every read returns whether it read; a read past the message's end fails, reads nothing and
// leaves the reader failed, so every later read fails too (a handler reading another layout
// than the table's stops there). Numbers are little-endian; a flag is any non-zero byte. Float
// reads also tell whether the value is finite, so a handler can refuse NaN and infinities.
// Strings are read with ReceiveString (net_string.h). The reader borrows the bytes.
#include <bit>
#include <cmath>
#include <cstddef>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <type_traits>

#include "net/unique_id.h"

namespace qorvex {

// The wire is little-endian; integers are read as the host stores them.
static_assert(std::endian::native == std::endian::little, "TNetReader reads little-endian hosts");

class TNetReader {
 public:
  TNetReader() = default;
  explicit TNetReader(std::string_view Bytes) : bytes_(Bytes) {}

  // Any integer width, little-endian, two's complement for signed types.
  template <std::integral T>
  bool ReadInteger(T& Value) {
    std::string_view Bytes;
    if (!ReadBytes(sizeof(T), Bytes)) return false;
    std::make_unsigned_t<T> Result;
    std::memcpy(&Result, Bytes.data(), sizeof(T));
    Value = static_cast<T>(Result);
    return true;
  }
  bool ReadU8(uint8_t& Value) { return ReadInteger(Value); }
  bool ReadU16(uint16_t& Value) { return ReadInteger(Value); }
  bool ReadI16(int16_t& Value) { return ReadInteger(Value); }
  bool ReadU32(uint32_t& Value) { return ReadInteger(Value); }
  bool ReadI32(int32_t& Value) { return ReadInteger(Value); }
  bool ReadF32(float& Value, bool& Finite) {
    uint32_t Bits = 0;
    if (!ReadU32(Bits)) return false;
    Value = std::bit_cast<float>(Bits);
    Finite = std::isfinite(Value);
    return true;
  }
  bool ReadF64(double& Value, bool& Finite);
  bool ReadFlag(bool& Value);
  // The 16 bytes of a unique ID: four little-endian words.
  bool ReadUniqueID(TUniqueID& ID);
  // Count bytes as they stand.
  bool ReadBytes(std::size_t Count, std::string_view& Bytes) {
    if (failed_ || Count > BytesLeft()) {
      failed_ = true;
      return false;
    }
    Bytes = std::string_view(bytes_.data() + position_, Count);
    position_ += Count;
    return true;
  }
  // A u16 length and that many bytes, without bounds (ReceiveString applies them).
  bool ReadCounted16(std::string_view& Bytes);

  bool Failed() const { return failed_; }
  std::size_t Position() const { return position_; }
  std::size_t BytesLeft() const { return bytes_.size() - position_; }

 private:
  std::string_view bytes_;
  std::size_t position_ = 0;
  bool failed_ = false;
};

}  // namespace qorvex
