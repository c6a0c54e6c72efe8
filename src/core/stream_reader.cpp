/*
 * Turns numbers and counted strings into little-endian bytes and back, whatever the byte order of
 * the machine. On the reading side, ReadLittle and ReadCounted note a shortfall in overrun_ and
 * carry on. On the writing side, everything ends in WriteBuffer, which throws on a short write.
 */
#include "core/stream_reader.h"

#include <bit>
#include <limits>

namespace qorvex {

uint64_t TStreamReader::ReadLittle(int width) {
  uint8_t bytes[8];
  // width must be 1 to 8, the size of the buffer. The position is not put back after a short read.
  if (stream_.Read(bytes, width) != width) {
    overrun_ = true;
    return 0;
  }
  uint64_t value = 0;
  // The last byte is the most significant, so folding starts there: bytes 34 12 give 0x12, then
  // 0x1234.
  for (int i = width - 1; i >= 0; --i) value = (value << 8) | bytes[i];
  return value;
}

float TStreamReader::ReadSingle() { return std::bit_cast<float>(static_cast<uint32_t>(ReadLittle(4))); }

double TStreamReader::ReadDouble() { return std::bit_cast<double>(ReadLittle(8)); }

int64_t TStreamReader::BytesLeft() {
  const int64_t left = stream_.Size() - stream_.Position();
  return left > 0 ? left : 0;
}

std::string TStreamReader::ReadCounted(int64_t count) {
  if (count <= 0) return {};
  if (count > BytesLeft()) {
    overrun_ = true;
    // From the end, the fields that follow read as 0 or empty instead of as misplaced data.
    stream_.Seek(0, TSeekOrigin::soEnd);
    return {};
  }
  std::string text(static_cast<size_t>(count), '\0');
  if (stream_.Read(text.data(), count) != count) {
    overrun_ = true;
    return {};
  }
  return text;
}

void TStreamWriter::WriteLittle(uint64_t value, int width) {
  uint8_t bytes[8];
  for (int i = 0; i < width; ++i) bytes[i] = static_cast<uint8_t>(value >> (8 * i));
  stream_.WriteBuffer(bytes, width);
}

void TStreamWriter::WriteSingle(float value) { WriteLittle(std::bit_cast<uint32_t>(value), 4); }

void TStreamWriter::WriteDouble(double value) { WriteLittle(std::bit_cast<uint64_t>(value), 8); }

void TStreamWriter::WriteCounted(std::string_view text, uint64_t maxCount, int countWidth) {
  // Checked before the count goes out, so an oversized text writes nothing: WriteString8 takes 255
  // bytes and throws at 256.
  if (text.size() > maxCount) throw EStreamError("string too long for its count field");
  WriteLittle(text.size(), countWidth);
  stream_.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

void TStreamWriter::WriteString(std::string_view text) {
  // The limit is that of a signed count, since ReadString would take a negative one as the empty
  // string.
  WriteCounted(text, std::numeric_limits<int32_t>::max(), 4);
}

void TStreamWriter::WriteString16(std::string_view text) {
  WriteCounted(text, std::numeric_limits<uint16_t>::max(), 2);
}

void TStreamWriter::WriteString8(std::string_view text) {
  WriteCounted(text, std::numeric_limits<uint8_t>::max(), 1);
}

}  // namespace qorvex
