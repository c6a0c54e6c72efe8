#include "core/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include "core/file_stream.h"

namespace qorvex {

namespace {

// Exclusive creation makes a clash harmless, so a few attempts cover stale leftovers.
constexpr int kTempAttempts = 16;

std::string FolderOf(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Makes the rename itself durable; a folder that cannot be synced (some file systems) is no
// reason to fail a save that already happened.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::string RandomTempName(const std::string& target, int /*attempt*/) {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  char suffix[24];
  std::snprintf(suffix, sizeof suffix, "~%012llx.tmp",
                static_cast<unsigned long long>(generator() & 0xFFFFFFFFFFFFull));
  return target + suffix;
}

TAtomicFile::TAtomicFile(const std::string& target, const TTempNamer& namer) : target_(target) {
  std::string lastError = "no name";
  for (int attempt = 0; attempt < kTempAttempts && !stream_; ++attempt) {
    tempName_ = namer(target, attempt);
    try {
      stream_ = std::make_unique<TFileStream>(tempName_, TFileMode::fmCreateNew);
    } catch (const EStreamError& error) {
      lastError = error.what();
    }
  }
  if (!stream_) {
    tempName_.clear();
    throw EStreamError("cannot create a temporary file for \"" + target + "\": " + lastError);
  }
}

TAtomicFile::~TAtomicFile() {
  if (committed_ || tempName_.empty()) return;
  stream_.reset();
  ::unlink(tempName_.c_str());
}

void TAtomicFile::Commit() {
  stream_->Flush();
  stream_.reset();
  if (::rename(tempName_.c_str(), target_.c_str()) != 0) {
    throw EStreamError("cannot replace \"" + target_ + "\": " + std::strerror(errno));
  }
  committed_ = true;
  SyncFolder(FolderOf(target_));
}

}  // namespace qorvex
