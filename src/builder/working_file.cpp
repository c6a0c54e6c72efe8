/*
 * Turns a date-time into a file name and claims that name on disk. The creator takes its starting
 * numbers from the name function, then counts up until an exclusive open succeeds.
 */
#include "builder/working_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <fmt/format.h>
#include <system_error>

#include "core/local_clock.h"

namespace qorvex {

namespace {

constexpr int kMaxNameTries = 1000;

std::filesystem::path NameFor(const std::filesystem::path& folder, uint32_t days, uint32_t milliseconds) {
  return folder / fmt::format("tmp{:08X}{:08X}.dat", days, milliseconds);
}

}  // namespace

std::filesystem::path WorkingFileName(const std::filesystem::path& folder, double now) {
  const double days = std::floor(now);
  // Rounding just before midnight can reach a full day; the clamp keeps the last millisecond,
  // because the day number is already fixed.
  const int64_t milliseconds =
      std::min<int64_t>(kMillisecondsPerDay - 1, std::llround((now - days) * kMillisecondsPerDay));
  // The signed step lets a negative day wrap: -1 becomes FFFFFFFF.
  return NameFor(folder, static_cast<uint32_t>(static_cast<int64_t>(days)), static_cast<uint32_t>(milliseconds));
}

std::filesystem::path CreateWorkingFile(const std::filesystem::path& folder, double now) {
  std::error_code error;
  // The error is ignored because a missing folder makes the open below fail, which returns the
  // empty path.
  std::filesystem::create_directories(folder, error);
  const std::string first = WorkingFileName(folder, now).filename().string();
  // The digits follow the three letters of "tmp": days at 3 to 10, milliseconds at 11 to 18.
  uint32_t days = static_cast<uint32_t>(std::stoul(first.substr(3, 8), nullptr, 16));
  uint32_t milliseconds = static_cast<uint32_t>(std::stoul(first.substr(11, 8), nullptr, 16));
  for (int attempt = 0; attempt < kMaxNameTries; ++attempt, ++milliseconds) {
    const std::filesystem::path name = NameFor(folder, days, milliseconds);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::close(fd);
      return name;
    }
    // Only a taken name is worth another try.
    if (errno != EEXIST) break;
  }
  return {};
}

}  // namespace qorvex
