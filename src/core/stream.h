#pragma once
// Byte streams: the one abstraction through which packages, records and files are read and
// written. A stream has a position and a size; Read and Write move the position by the bytes
// they moved and return that count (short counts at the end are normal, not errors). I/O
// failures of the underlying medium raise EStreamError.
//
// Concrete streams: TMemoryStream (memory_stream.h, an owned growable buffer) and TFileStream
// (file_stream.h, a disk file). Both are included at the end of this header, so including
// "core/stream.h" gives all three.
#include <cstdint>
#include <stdexcept>
#include <string>

namespace qorvex {

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

// Raised when a stream cannot be opened, read, written or positioned.
class EStreamError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TStream {
 public:
  virtual ~TStream() = default;
  TStream() = default;
  TStream(const TStream&) = delete;
  TStream& operator=(const TStream&) = delete;

  // Reads up to count bytes; returns how many were read (0 at the end).
  virtual int64_t Read(void* buffer, int64_t count) = 0;
  // Writes up to count bytes; returns how many were written.
  virtual int64_t Write(const void* buffer, int64_t count) = 0;
  // Moves the position; returns the new position. A target before 0 raises EStreamError.
  virtual int64_t Seek(int64_t offset, TSeekOrigin origin) = 0;
  // Truncates or extends the stream; the position is kept but clamped to the new size.
  virtual void SetSize(int64_t size) = 0;

  int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
  void SetPosition(int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
  int64_t Size();

  // Reads or writes exactly count bytes, raising EStreamError when fewer moved.
  void ReadBuffer(void* buffer, int64_t count);
  void WriteBuffer(const void* buffer, int64_t count);

  // Copies count bytes from source's position into this stream and returns how many were
  // copied; stops early when source runs out. A count of 0 copies the whole of source from
  // its start.
  int64_t CopyFrom(TStream& source, int64_t count);

 protected:
  // base + offset for Seek; raises EStreamError when it is negative or overflows.
  static int64_t SeekTarget(int64_t base, int64_t offset);
};

}  // namespace qorvex
