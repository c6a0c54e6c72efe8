#pragma once
// One colour channel given as a bit mask over a packed pixel (BMP bit fields, DDS pixel formats):
// extracts the channel and scales it to 0..255. A zero mask means the channel is absent.
#include <bit>
#include <cstdint>

namespace qorvex {

class ChannelMask {
 public:
  explicit ChannelMask(uint32_t mask)
      : mask_(mask), shift_(mask ? std::countr_zero(mask) : 0), max_(mask ? mask >> shift_ : 0) {}

  bool present() const { return mask_ != 0; }
  // The channel of `pixel` scaled to 0..255, or `absent` when the mask is zero.
  uint8_t Extract(uint32_t pixel, uint8_t absent = 0) const {
    if (!mask_) return absent;
    const uint64_t value = (pixel & mask_) >> shift_;
    return static_cast<uint8_t>((value * 255 + max_ / 2) / max_);
  }

 private:
  uint32_t mask_;
  int shift_;
  uint32_t max_;
};

}  // namespace qorvex
