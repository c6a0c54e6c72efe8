#pragma once
// TMemoryStream: a stream over an owned, growable byte buffer. Writing past the end grows the
// buffer (bytes skipped by a seek past the end read as 0); Memory() stays valid until the next
// write, SetSize, Reserve or Clear.
//
// The buffer holds capacity_ bytes of which the first size_ are the content; bytes past size_ are
// never set until they become content, so growing costs no fill of bytes about to be
// overwritten. Growth is geometric, so a stream written in small pieces copies each byte O(1)
// times.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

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

  uint8_t* Memory() { return data_.get(); }
  const uint8_t* Memory() const { return data_.get(); }
  // The whole content as bytes, independent of the position.
  std::string_view Bytes() const { return {reinterpret_cast<const char*>(data_.get()), static_cast<size_t>(size_)}; }
  // Makes room for capacity bytes in all, so that writing up to there does not reallocate.
  void Reserve(int64_t capacity);
  // Reads up to count bytes from source's position straight into the memory at this stream's
  // position, as Write would place them, and returns how many were read. Only the bytes read
  // become content; reserve first to avoid regrowing.
  int64_t WriteFrom(TStream& source, int64_t count);
  // Empties the stream and releases its memory.
  void Clear();
  // Replaces the content by the whole of a disk file, position 0; raises EStreamError.
  void LoadFromFile(const std::string& fileName);
  // Writes the whole content to a disk file, replacing it only once the new file is complete;
  // raises EStreamError.
  void SaveToFile(const std::string& fileName) const;

 private:
  // Makes room for count bytes at the position and zeroes the gap between the content's end and
  // the position, so that bytes skipped by a seek read as 0.
  void PrepareWrite(int64_t count);
  void Reallocate(int64_t capacity);

  std::unique_ptr<uint8_t[]> data_;
  int64_t size_ = 0;
  int64_t capacity_ = 0;
  int64_t position_ = 0;
};

}  // namespace qorvex
