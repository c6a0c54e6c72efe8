/*
 * Writes the bytes to a temporary file, syncs and closes it, and only then renames it over the
 * target; an error before the rename leaves the target untouched.
 */
#include "platform/replace_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <string>

namespace qorvex {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0) {
      // A signal interrupted the call before anything was written, so it is simply repeated.
      if (errno == EINTR) continue;
      return false;
    }
    // write may take only part of the bytes; the loop goes on with the rest.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace

bool ReplaceFileWith(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  // A unique name beside the target, created exclusively with the given mode (mkstemp would
  // always leave it readable by the owner only).
  static std::atomic<unsigned> sequence{0};
  std::string temporary;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    // Staying in the target's folder keeps both names on one file system, which rename needs.
    temporary = path.string() + ".tmp" + std::to_string(::getpid()) + "-" +
                std::to_string(sequence.fetch_add(1));
    fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                static_cast<mode_t>(mode));
    // Only a name that is already taken is worth another attempt.
    if (fd < 0 && errno != EEXIST) return false;
  }
  if (fd < 0) return false;
  const bool written = WriteAll(fd, bytes) && ::fsync(fd) == 0;
  const bool closed = ::close(fd) == 0;
  if (written && closed && std::rename(temporary.c_str(), path.c_str()) == 0) return true;
  ::unlink(temporary.c_str());
  return false;
}

}  // namespace qorvex
