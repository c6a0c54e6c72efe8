#pragma once
// Bounds-checked little-endian access to the bytes of a picture file, shared by the readers. Any
// read past the end raises EPictureError "<kind> picture is truncated", so a reader can take the
// header fields it needs without checking each offset itself.
#include "platform/picture.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace qorvex {

class PictureBytes {
 public:
  PictureBytes(std::span<const uint8_t> bytes, const char* kind) : bytes_(bytes), kind_(kind) {}

  size_t size() const { return bytes_.size(); }
  const char* kind() const { return kind_; }

  uint8_t U8(size_t offset) const { return Slice(offset, 1)[0]; }
  uint16_t U16(size_t offset) const {
    auto b = Slice(offset, 2);
    return static_cast<uint16_t>(b[0] | b[1] << 8);
  }
  uint32_t U32(size_t offset) const {
    auto b = Slice(offset, 4);
    return uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24;
  }
  int32_t I32(size_t offset) const { return static_cast<int32_t>(U32(offset)); }

  // The `length` bytes at `offset`; raises when they are not all present.
  std::span<const uint8_t> Slice(size_t offset, size_t length) const {
    if (offset > bytes_.size() || length > bytes_.size() - offset) Truncated();
    return bytes_.subspan(offset, length);
  }

  [[noreturn]] void Truncated() const { throw EPictureError(std::string(kind_) + " picture is truncated"); }
  [[noreturn]] void Unsupported(const std::string& what) const {
    throw EPictureError(std::string(kind_) + " picture: " + what);
  }

 private:
  std::span<const uint8_t> bytes_;
  const char* kind_;
};

}  // namespace qorvex
