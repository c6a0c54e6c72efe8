#pragma once
// zlib (RFC 1950) streams: TZCompressionStream deflates what is written to it into a
// destination stream; TZDecompressionStream inflates from a source stream as it is read.
// Both use a 15-bit window and memory level 8 with the default strategy; the inflater accepts
// any valid zlib stream. The wrapped stream must outlive the wrapper and is not owned.
//
// The inflater can be bounded to a number of input bytes, so a damaged stream never reads past
// the region it belongs to; running out of input before the end of the zlib stream is a short
// read (Finished() stays false), while data that zlib rejects raises EZlibError.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "core/stream.h"

struct z_stream_s;

namespace qorvex {

class EZlibError : public EStreamError {
 public:
  using EStreamError::EStreamError;
};

class TZCompressionStream : public TStream {
 public:
  // level: 0..9 or -1 (zlib's default, 6).
  TZCompressionStream(TStream& dest, int level);
  ~TZCompressionStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Only Seek(0, soCurrent) is supported: the number of bytes taken in so far.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;

  // Ends the zlib stream, writing what is pending; further writes raise EZlibError.
  void Finish();

 private:
  void Deflate(int flush);

  TStream& dest_;
  z_stream_s* zlib_;
  std::vector<uint8_t> output_;
  int64_t totalIn_ = 0;
  bool finished_ = false;
};

class TZDecompressionStream : public TStream {
 public:
  // Reads at most inputLimit bytes from source's current position (a negative limit: up to its
  // end), in blocks of up to inputBlock bytes (fewer when the limit is smaller).
  explicit TZDecompressionStream(TStream& source, int64_t inputLimit = -1,
                                 size_t inputBlock = 65536);
  ~TZDecompressionStream() override;

  // Fills buffer unless the zlib stream or its input ends first.
  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  // Only Seek(0, soCurrent) is supported: the number of bytes given out so far.
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;

  // True once the end of the zlib stream was reached.
  bool Finished() const { return finished_; }

 private:
  TStream& source_;
  z_stream_s* zlib_;
  std::vector<uint8_t> input_;
  int64_t inputLeft_;
  int64_t totalOut_ = 0;
  bool finished_ = false;
};

// Whole-buffer forms of the two streams.
std::string ZCompressBytes(std::string_view data, int level);
// Inflates data; false when it is not one complete zlib stream or inflates beyond maxSize.
bool ZDecompressBytes(std::string_view data, std::string& out, int64_t maxSize);

}  // namespace qorvex
