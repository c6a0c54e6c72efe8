#pragma once
// TMemoryStream: a stream over an owned, growable byte buffer. Writing past the end grows the
// buffer (bytes skipped by a seek past the end read as 0); Memory() stays valid until the next
// write, SetSize or Clear.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/stream.h"

namespace qorvex {

class TMemoryStream : public TStream {
 public:
  TMemoryStream() = default;
  // A stream holding a copy of bytes, positioned at 0.
  explicit TMemoryStream(std::string_view bytes);
  TMemoryStream(const void* data, int64_t size);

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;

  uint8_t* Memory() { return data_.data(); }
  const uint8_t* Memory() const { return data_.data(); }
  // The whole content as bytes, independent of the position.
  std::string_view Bytes() const {
    return {reinterpret_cast<const char*>(data_.data()), data_.size()};
  }
  // Makes room for capacity bytes in all, so that writing up to there does not reallocate.
  void Reserve(int64_t capacity);
  // Empties the stream and releases its memory.
  void Clear();
  // Replaces the content by the whole of a disk file, position 0; raises EStreamError.
  void LoadFromFile(const std::string& fileName);
  // Writes the whole content to a disk file, replacing it only once the new file is complete;
  // raises EStreamError.
  void SaveToFile(const std::string& fileName) const;

 private:
  std::vector<uint8_t> data_;
  int64_t position_ = 0;
};

}  // namespace qorvex
