#pragma once
// TStreamReader and TStreamWriter: the little-endian record I/O of every file and wire format.
//
// Layouts: integers are two's complement, little-endian; Single/Double are IEEE 754; a date is
// a Double counting days since 30 December 1899 (the fraction is the time of day). Strings are
// 8-bit bytes (Windows-1252) preceded by a count in one of three widths: int32 (ReadString),
// uint16 (ReadString16), uint8 (ReadString8); an int32 count of 0 or less is the empty string.
//
// The reader never fails loudly on short data, because outside data is expected to be broken
// at times: a short integer read gives 0, a string whose count exceeds the bytes left gives the
// empty string and moves to the end. Either sets Overrun(), which stays set, so a caller can
// check once after a whole record. Counts are checked against BytesLeft() before anything is
// allocated. The writer raises EStreamError when the stream takes fewer bytes than given.
#include <cstdint>
#include <string>
#include <string_view>

#include "core/stream.h"

namespace qorvex {

class TStreamReader {
 public:
  // stream must outlive the reader.
  explicit TStreamReader(TStream& stream) : stream_(stream) {}

  int8_t ReadInt8() { return static_cast<int8_t>(ReadLittle(1)); }
  uint8_t ReadUInt8() { return static_cast<uint8_t>(ReadLittle(1)); }
  int16_t ReadInt16() { return static_cast<int16_t>(ReadLittle(2)); }
  uint16_t ReadUInt16() { return static_cast<uint16_t>(ReadLittle(2)); }
  int32_t ReadInt32() { return static_cast<int32_t>(ReadLittle(4)); }
  uint32_t ReadUInt32() { return static_cast<uint32_t>(ReadLittle(4)); }
  int64_t ReadInt64() { return static_cast<int64_t>(ReadLittle(8)); }
  uint64_t ReadUInt64() { return ReadLittle(8); }
  float ReadSingle();
  double ReadDouble();
  double ReadDate() { return ReadDouble(); }

  std::string ReadString() { return ReadCounted(ReadInt32()); }
  std::string ReadString16() { return ReadCounted(ReadUInt16()); }
  std::string ReadString8() { return ReadCounted(ReadUInt8()); }

  // Bytes between the position and the end of the stream (0 when past the end).
  int64_t BytesLeft();
  // True once any read came up short.
  bool Overrun() const { return overrun_; }
  TStream& Stream() { return stream_; }

 private:
  // Reads width bytes as an unsigned little-endian number; 0 when fewer were there.
  uint64_t ReadLittle(int width);
  std::string ReadCounted(int64_t count);

  TStream& stream_;
  bool overrun_ = false;
};

class TStreamWriter {
 public:
  // stream must outlive the writer.
  explicit TStreamWriter(TStream& stream) : stream_(stream) {}

  void WriteInt8(int8_t value) { WriteLittle(static_cast<uint8_t>(value), 1); }
  void WriteUInt8(uint8_t value) { WriteLittle(value, 1); }
  void WriteInt16(int16_t value) { WriteLittle(static_cast<uint16_t>(value), 2); }
  void WriteUInt16(uint16_t value) { WriteLittle(value, 2); }
  void WriteInt32(int32_t value) { WriteLittle(static_cast<uint32_t>(value), 4); }
  void WriteUInt32(uint32_t value) { WriteLittle(value, 4); }
  void WriteInt64(int64_t value) { WriteLittle(static_cast<uint64_t>(value), 8); }
  void WriteUInt64(uint64_t value) { WriteLittle(value, 8); }
  void WriteSingle(float value);
  void WriteDouble(double value);
  void WriteDate(double value) { WriteDouble(value); }

  // Each raises EStreamError when text is too long for its count width.
  void WriteString(std::string_view text);
  void WriteString16(std::string_view text);
  void WriteString8(std::string_view text);

  TStream& Stream() { return stream_; }

 private:
  void WriteLittle(uint64_t value, int width);
  void WriteCounted(std::string_view text, uint64_t maxCount, int countWidth);

  TStream& stream_;
};

}  // namespace qorvex
