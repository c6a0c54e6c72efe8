#pragma once
// TBufferedReadStream: read-ahead over another stream, for parsers that read many small fields
// (a package directory, level records) from an unbuffered file. Seeking only moves a logical
// position; the source is touched when a read leaves the buffered window. The size of the source
// is taken once, at construction, so the source must not change while the wrapper lives. On
// destruction the source is positioned where reading stopped.
#include <cstdint>
#include <vector>

#include "core/stream.h"

namespace qorvex {

class TBufferedReadStream : public TStream {
 public:
  // source must outlive the wrapper; reading starts at its current position.
  explicit TBufferedReadStream(TStream& source, int64_t bufferSize = 65536);
  ~TBufferedReadStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  // Read-only: both raise EStreamError.
  int64_t Write(const void* buffer, int64_t count) override;
  void SetSize(int64_t size) override;

 private:
  TStream& source_;
  std::vector<uint8_t> buffer_;
  int64_t size_;
  int64_t position_;
  int64_t bufferStart_ = 0;  // source position of buffer_[0]
  int64_t bufferLength_ = 0;
};

}  // namespace qorvex
