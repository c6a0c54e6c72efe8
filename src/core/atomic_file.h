#pragma once
// TAtomicFile: writes a disk file so that readers see either the old file or the complete new
// one, never a part. The content goes to a temporary file beside the target, created
// exclusively (never another process's file); Commit flushes it to disk and renames it over the
// target. Without Commit (an error, an exception) the temporary file is removed and the target
// is untouched. The new file is created like any new file (mode 0666 less the umask), also when
// it replaces a read-only one, so a rewritten package stays writable.
#include <functional>
#include <memory>
#include <string>

#include "core/file_stream.h"

namespace qorvex {

// Gives a candidate temporary name for target (the nth attempt, counting from 0). The default
// draws a random suffix; tests install a fixed one to steer where the file goes.
using TTempNamer = std::function<std::string(const std::string& target, int attempt)>;
std::string RandomTempName(const std::string& target, int attempt);

class TAtomicFile {
 public:
  // Creates the temporary file; raises EStreamError when no candidate name can be created.
  explicit TAtomicFile(const std::string& target, const TTempNamer& namer = RandomTempName);
  ~TAtomicFile();
  TAtomicFile(const TAtomicFile&) = delete;
  TAtomicFile& operator=(const TAtomicFile&) = delete;

  TFileStream& Stream() { return *stream_; }
  const std::string& TempName() const { return tempName_; }
  // Flushes, closes and renames the temporary file over the target; raises EStreamError (the
  // temporary file is then removed by the destructor).
  void Commit();

 private:
  std::string target_;
  std::string tempName_;
  std::unique_ptr<TFileStream> stream_;
  bool committed_ = false;
};

}  // namespace qorvex
