/*
 * Shared stream operations built on the virtual Read, Write and Seek, with Size and CopyFrom
 * moving positions through Seek as they work.
 */
#include "core/stream.h"

#include <algorithm>
#include <vector>

namespace qorvex {

int64_t TStream::Size() {
  // Finding the end moves the position, so it is saved here and put back afterwards.
  const int64_t position = Position();
  const int64_t size = Seek(0, TSeekOrigin::soEnd);
  SetPosition(position);
  return size;
}

void TStream::ReadBuffer(void* buffer, int64_t count) {
  if (count > 0 && Read(buffer, count) != count) throw EStreamError("stream read error: unexpected end of data");
}

void TStream::WriteBuffer(const void* buffer, int64_t count) {
  if (count > 0 && Write(buffer, count) != count) throw EStreamError("stream write error");
}

int64_t TStream::SeekTarget(int64_t base, int64_t offset) {
  // The upper bound is tested by subtraction, because base + offset itself would overflow.
  if ((offset < 0 && base + offset < 0) || (offset > 0 && base > INT64_MAX - offset)) {
    throw EStreamError("seek out of range");
  }
  return base + offset;
}

int64_t TStream::CopyFrom(TStream& source, int64_t count) {
  if (count == 0) {
    source.SetPosition(0);
    count = source.Size();
  }
  constexpr int64_t kChunk = 65536;
  // A negative count gives an empty buffer and skips the loop, so the result is 0. A count of
  // 150000 goes in pieces of 65536, 65536 and 18928.
  std::vector<uint8_t> buffer(static_cast<size_t>(std::min(std::max<int64_t>(count, 0), kChunk)));
  int64_t copied = 0;
  while (copied < count) {
    const int64_t got = source.Read(buffer.data(), std::min(kChunk, count - copied));
    if (got <= 0) break;
    WriteBuffer(buffer.data(), got);
    copied += got;
  }
  return copied;
}

}  // namespace qorvex
