// Reading a fuzz input front to back: past its end every byte reads as 0 and every run is cut
// short.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

namespace qorvex::fuzz {

class TFuzzInput {
 public:
  TFuzzInput(const uint8_t* Data, size_t Size) : Data_(Data), Size_(Size) {}
  bool AtEnd() const { return At_ >= Size_; }
  uint8_t Byte() { return At_ < Size_ ? Data_[At_++] : 0; }
  // Width bytes, little-endian.
  uint32_t Number(int Width) {
    uint32_t Value = 0;
    for (int Index = 0; Index < Width; ++Index) Value |= static_cast<uint32_t>(Byte()) << (8 * Index);
    return Value;
  }
  std::string Bytes(size_t Count) {
    Count = std::min(Count, Size_ - std::min(At_, Size_));
    std::string Result(reinterpret_cast<const char*>(Data_ + At_), Count);
    At_ += Count;
    return Result;
  }

 private:
  const uint8_t* Data_;
  size_t Size_;
  size_t At_ = 0;
};

}  // namespace qorvex::fuzz
