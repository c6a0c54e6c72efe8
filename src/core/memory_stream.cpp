/*
 * Implements a seekable stream over one owned buffer, described by content size, capacity and
 * position. Both write paths go through PrepareWrite, which grows the buffer and clears any gap
 * before new bytes land, and only then move position and size. Reallocate is the single place
 * where the buffer grows while its content is kept.
 */
#include "core/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "core/atomic_file.h"

namespace qorvex {

TMemoryStream::TMemoryStream(std::string_view bytes) : TMemoryStream(bytes.data(), static_cast<int64_t>(bytes.size())) {}

TMemoryStream::TMemoryStream(const void* data, int64_t size) {
  if (size > 0) {
    Reallocate(size);
    std::memcpy(data_.get(), data, static_cast<size_t>(size));
    size_ = size;
  }
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  // The inner max covers a position past the end. With size 10, position 8 and count 5 this gives
  // 2; at position 12 it gives 0.
  const int64_t got = std::clamp<int64_t>(count, 0, std::max<int64_t>(size_ - position_, 0));
  if (got > 0) std::memcpy(buffer, data_.get() + position_, static_cast<size_t>(got));
  position_ += got;
  return got;
}

// The buffer must not point into this stream's own memory, because growing frees the old block
// before the copy.
int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  PrepareWrite(count);
  std::memcpy(data_.get() + position_, buffer, static_cast<size_t>(count));
  position_ += count;
  size_ = std::max(size_, position_);
  return count;
}

int64_t TMemoryStream::WriteFrom(TStream& source, int64_t count) {
  if (count <= 0) return 0;
  PrepareWrite(count);
  const int64_t got = source.Read(data_.get() + position_, count);
  if (got <= 0) return 0;  // a gap before the position stays outside the content
  position_ += got;
  size_ = std::max(size_, position_);
  return got;
}

// Changes neither position nor size; the caller moves both once its bytes are in place.
void TMemoryStream::PrepareWrite(int64_t count) {
  if (count > INT64_MAX - position_) throw EStreamError("memory stream too large");
  const int64_t end = position_ + count;
  if (end > capacity_) {
    // Doubles the capacity: with 100 bytes full, a write of 10 gets 200 rather than 110. Near the
    // top of the range it takes the maximum so the doubling cannot overflow.
    const int64_t grown = capacity_ <= INT64_MAX / 2 ? capacity_ * 2 : INT64_MAX;
    Reallocate(std::max(end, grown));
  }
  if (position_ > size_) std::memset(data_.get() + size_, 0, static_cast<size_t>(position_ - size_));
}

// The capacity must be at least size_, or the copy would overrun the new block. A failed
// allocation leaves the stream unchanged, since members are set last.
void TMemoryStream::Reallocate(int64_t capacity) {
  if (static_cast<uint64_t>(capacity) > SIZE_MAX) throw EStreamError("memory stream too large");
  auto bigger = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(capacity));
  if (size_ > 0) std::memcpy(bigger.get(), data_.get(), static_cast<size_t>(size_));
  data_ = std::move(bigger);
  capacity_ = capacity;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = position_; break;
    case TSeekOrigin::soEnd: base = size_; break;
  }
  position_ = SeekTarget(base, offset);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("negative memory stream size");
  // Only the bytes a reader can now see are set; a shrink keeps the buffer for regrowth.
  if (size > capacity_) Reallocate(size);
  if (size > size_) std::memset(data_.get() + size_, 0, static_cast<size_t>(size - size_));
  size_ = size;
  // A position beyond the new size moves back to the new end.
  position_ = std::min(position_, size);
}

void TMemoryStream::Reserve(int64_t capacity) {
  if (capacity > capacity_) Reallocate(capacity);
}

void TMemoryStream::Clear() {
  data_.reset();
  size_ = capacity_ = position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  const int64_t size = file.Size();
  auto bytes = std::make_unique_for_overwrite<uint8_t[]>(static_cast<size_t>(size));
  file.ReadBuffer(bytes.get(), size);
  // The members change only here, so an exception while opening or reading leaves the old content
  // in place.
  data_ = std::move(bytes);
  size_ = capacity_ = size;
  position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  TAtomicFile file(fileName);
  file.Stream().WriteBuffer(data_.get(), size_);
  file.Commit();
}

}  // namespace qorvex
