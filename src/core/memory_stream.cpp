#include "core/memory_stream.h"

#include <algorithm>
#include <cstring>

#include "core/atomic_file.h"

namespace qorvex {

TMemoryStream::TMemoryStream(std::string_view bytes) : data_(bytes.begin(), bytes.end()) {}

TMemoryStream::TMemoryStream(const void* data, int64_t size) {
  if (size > 0) {
    const auto* bytes = static_cast<const uint8_t*>(data);
    data_.assign(bytes, bytes + size);
  }
}

int64_t TMemoryStream::Read(void* buffer, int64_t count) {
  const int64_t available = static_cast<int64_t>(data_.size()) - position_;
  const int64_t got = std::clamp<int64_t>(count, 0, std::max<int64_t>(available, 0));
  if (got > 0) std::memcpy(buffer, data_.data() + position_, static_cast<size_t>(got));
  position_ += got;
  return got;
}

int64_t TMemoryStream::Write(const void* buffer, int64_t count) {
  if (count <= 0) return 0;
  const int64_t end = position_ + count;
  if (end > static_cast<int64_t>(data_.size())) data_.resize(static_cast<size_t>(end));
  std::memcpy(data_.data() + position_, buffer, static_cast<size_t>(count));
  position_ = end;
  return count;
}

int64_t TMemoryStream::Seek(int64_t offset, TSeekOrigin origin) {
  int64_t base = 0;
  switch (origin) {
    case TSeekOrigin::soBeginning: base = 0; break;
    case TSeekOrigin::soCurrent: base = position_; break;
    case TSeekOrigin::soEnd: base = static_cast<int64_t>(data_.size()); break;
  }
  position_ = SeekTarget(base, offset);
  return position_;
}

void TMemoryStream::SetSize(int64_t size) {
  if (size < 0) throw EStreamError("negative memory stream size");
  data_.resize(static_cast<size_t>(size));
  position_ = std::min(position_, size);
}

void TMemoryStream::Reserve(int64_t capacity) {
  if (capacity > static_cast<int64_t>(data_.capacity())) data_.reserve(static_cast<size_t>(capacity));
}

void TMemoryStream::Clear() {
  std::vector<uint8_t>().swap(data_);
  position_ = 0;
}

void TMemoryStream::LoadFromFile(const std::string& fileName) {
  TFileStream file(fileName, TFileMode::fmOpenRead);
  const int64_t size = file.Size();
  std::vector<uint8_t> bytes(static_cast<size_t>(size));
  file.ReadBuffer(bytes.data(), size);
  data_.swap(bytes);
  position_ = 0;
}

void TMemoryStream::SaveToFile(const std::string& fileName) const {
  TAtomicFile file(fileName);
  file.Stream().WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
  file.Commit();
}

}  // namespace qorvex
