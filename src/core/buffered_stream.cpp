/*
 * Serves small reads from a memory window and refills it from the source when the logical position
 * leaves it. Seek changes only that position, so the next Read decides whether the window still
 * fits. The destructor hands the position back to the source.
 */
#include "core/buffered_stream.h"

#include <algorithm>
#include <cstring>

namespace qorvex {

TBufferedReadStream::TBufferedReadStream(TStream& source, int64_t bufferSize)
    : source_(source),
      buffer_(static_cast<size_t>(std::max<int64_t>(bufferSize, 1))),
      size_(source.Size()),
      position_(source.Position()) {}

TBufferedReadStream::~TBufferedReadStream() {
  try {
    // Read-ahead usually leaves the source past the bytes the caller consumed, so its position is
    // set back.
    source_.SetPosition(position_);
  } catch (const EStreamError&) {
    // Positioning a stream that was readable a moment ago does not fail in practice; a
    // destructor must not throw either way.
  }
}

int64_t TBufferedReadStream::Read(void* buffer, int64_t count) {
  auto* out = static_cast<uint8_t*>(buffer);
  int64_t done = 0;
  while (done < count) {
    // An empty window contains no position, so the first read and a read after a failed refill
    // both come through here.
    if (position_ < bufferStart_ || position_ >= bufferStart_ + bufferLength_) {
      if (position_ >= size_) break;
      source_.SetPosition(position_);
      bufferStart_ = position_;
      bufferLength_ = source_.Read(buffer_.data(), static_cast<int64_t>(buffer_.size()));
      // The source gave nothing although its recorded size promised more; the caller gets the
      // bytes copied so far.
      if (bufferLength_ <= 0) {
        bufferLength_ = 0;
        break;
      }
    }
    const int64_t offset = position_ - bufferStart_;
    // With a window over 0 to 65535, reading 10 bytes at 65530 copies 6, refills at 65536 and
    // copies the other 4.
    const int64_t chunk = std::min(count - done, bufferLength_ - offset);
    std::memcpy(out + done, buffer_.data() + offset, static_cast<size_t>(chunk));
    done += chunk;
    position_ += chunk;
  }
  return done;
}

int64_t TBufferedReadStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = position_;
  if (origin == TSeekOrigin::soBeginning) base = 0;
  if (origin == TSeekOrigin::soEnd) base = size_;
  position_ = SeekTarget(base, offset);
  return position_;
}

int64_t TBufferedReadStream::Write(const void*, int64_t) {
  throw EStreamError("a buffered read stream cannot be written");
}

void TBufferedReadStream::SetSize(int64_t) { throw EStreamError("a buffered read stream cannot be resized"); }

}  // namespace qorvex
