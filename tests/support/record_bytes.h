#pragma once
// RecordBytes: a little-endian byte builder for hand-made record fixtures. It is written apart
// from TStreamWriter on purpose, so golden records built from the record tables check the
// program's writer instead of repeating it.
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvex::test {

class RecordBytes {
 public:
  RecordBytes& Int8(int8_t Value) { return Little(static_cast<uint8_t>(Value), 1); }
  RecordBytes& Int16(int16_t Value) { return Little(static_cast<uint16_t>(Value), 2); }
  RecordBytes& Int32(int32_t Value) { return Little(static_cast<uint32_t>(Value), 4); }
  RecordBytes& Single(float Value);
  RecordBytes& Double(double Value);
  // An int32 byte count, then the bytes.
  RecordBytes& String(std::string_view Text);
  RecordBytes& Raw(std::string_view Bytes);
  // Any other record's bytes appended.
  RecordBytes& Append(const RecordBytes& Other) { return Raw(Other.Bytes()); }

  const std::string& Bytes() const { return Bytes_; }
  size_t Size() const { return Bytes_.size(); }

 private:
  RecordBytes& Little(uint64_t Value, int Width);

  std::string Bytes_;
};

}  // namespace qorvex::test
