/*
 * Converts between system paths (Windows-1252, backslashes) and disk paths (UTF-8, slashes), and
 * tests for files through that conversion.
 */
#include "platform/disk_path.h"

#include <algorithm>

#include "platform/text_encoding.h"

namespace qorvex {

std::filesystem::path DiskPath(std::string_view systemPath) {
  std::string utf8 = Windows1252ToUtf8(systemPath);
  std::replace(utf8.begin(), utf8.end(), '\\', '/');
  return std::filesystem::path(utf8);
}

std::string SystemPath(const std::filesystem::path& diskPath) {
  std::string text = Utf8ToWindows1252(diskPath.string());
  std::replace(text.begin(), text.end(), '/', '\\');
  return text;
}

std::string ShownPath(std::string_view systemPath) {
  return Utf8ToWindows1252(DiskPath(systemPath).string());
}

std::optional<std::string> SystemEntryName(std::string_view DiskName) {
  std::string Name = Utf8ToWindows1252(DiskName);
  // A backslash in a disk name would turn into a separator in a system path, and a name that does
  // not survive the round trip could not be found again.
  if (Name.find('\\') != std::string::npos || Windows1252ToUtf8(Name) != DiskName) return std::nullopt;
  return Name;
}

bool IsDiskFile(std::string_view systemPath) {
  // With an error code the test does not throw; a failed lookup counts as no file.
  std::error_code error;
  return std::filesystem::is_regular_file(DiskPath(systemPath), error);
}

std::string FirstDiskFile(const std::string& Folder, const std::string& Fallback, std::string_view Name) {
  for (const std::string* Base : {&Folder, &Fallback}) {
    // Joined as they stand, so each base must bring its own trailing separator.
    std::string Path = *Base + std::string(Name);
    if (IsDiskFile(Path)) return Path;
  }
  return {};
}

}  // namespace qorvex
