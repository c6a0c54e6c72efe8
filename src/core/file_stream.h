#pragma once
// TFileStream: a stream over a disk file, unbuffered (each Read/Write is one system call, so
// callers move data in chunks). Disk paths are native; "\" conversion happens before here.
// Only regular files open; a missing file, a folder, a pipe or device, or a file without the
// asked rights raises EStreamError.
#include <cstdint>
#include <string>

#include "core/stream.h"

namespace qorvex {

enum class TFileMode {
  fmOpenRead,       // existing file, reading only
  fmOpenReadWrite,  // existing file, reading and writing
  fmCreate,         // create or truncate, reading and writing
  fmCreateNew,      // create a file that must not exist yet (exclusive), reading and writing
};

class TFileStream : public TStream {
 public:
  TFileStream(const std::string& fileName, TFileMode mode);
  ~TFileStream() override;

  int64_t Read(void* buffer, int64_t count) override;
  int64_t Write(const void* buffer, int64_t count) override;
  int64_t Seek(int64_t offset, TSeekOrigin origin) override;
  void SetSize(int64_t size) override;

  // Forces written data to the disk; raises EStreamError.
  void Flush();
  const std::string& FileName() const { return fileName_; }
  int Handle() const { return fd_; }

 private:
  [[noreturn]] void Fail(const char* what) const;

  std::string fileName_;
  int fd_ = -1;
};

}  // namespace qorvex
