/*
 * Looks up a folder entry by exact name first and lists the folder only when that fails, comparing
 * names folded to lower case. The path overload opens the folder for the descriptor overload, and
 * FindFileIgnoringCase adds the conversion from and to system names and accepts only regular
 * files.
 */
#include "platform/case_insensitive_lookup.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

// The name as the system would spell it; nothing when a byte has no Windows-1252 form.
std::optional<std::string> FoldedName(std::string_view Name) {
  const std::string System = Utf8ToWindows1252(Name);
  // The round trip exposes characters that were replaced in the conversion; otherwise different
  // names could fold to the same text.
  if (Windows1252ToUtf8(System) != Name) return std::nullopt;
  return LowerCase1252(System);
}

}  // namespace

std::optional<std::string> FindEntryIgnoringCase(int DirFd, std::string_view Name) {
  const std::string Wanted(Name);
  if (Wanted.empty() || Wanted.find('/') != std::string::npos) return std::nullopt;
  struct stat Info {};
  // Links are not followed, so a link counts as an entry even when its target is gone.
  if (fstatat(DirFd, Wanted.c_str(), &Info, AT_SYMLINK_NOFOLLOW) == 0) return Wanted;
  const std::optional<std::string> Folded = FoldedName(Wanted);
  if (!Folded) return std::nullopt;
  // closedir closes the descriptor it was given, so the listing uses a duplicate and the caller's
  // stays open.
  const int Copy = fcntl(DirFd, F_DUPFD_CLOEXEC, 0);
  if (Copy < 0) return std::nullopt;
  DIR* Dir = fdopendir(Copy);
  if (Dir == nullptr) {
    close(Copy);
    return std::nullopt;
  }
  // A duplicate shares its read position with the original, so without this the listing could
  // start partway through.
  rewinddir(Dir);
  std::optional<std::string> Best;
  while (const dirent* Entry = readdir(Dir)) {
    const std::string_view Candidate = Entry->d_name;
    if (Candidate == "." || Candidate == "..") continue;
    // readdir has no fixed order, so the smallest match is kept: for "readme", "README" wins over
    // "Readme".
    if (Best && Candidate >= *Best) continue;
    if (FoldedName(Candidate) == Folded) Best = std::string(Candidate);
  }
  closedir(Dir);
  return Best;
}

std::optional<std::string> FindEntryIgnoringCase(const std::filesystem::path& Folder,
                                                 std::string_view Name) {
  const int DirFd = open(Folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (DirFd < 0) return std::nullopt;
  std::optional<std::string> Found = FindEntryIgnoringCase(DirFd, Name);
  close(DirFd);
  return Found;
}

std::optional<std::string> FindFileIgnoringCase(std::string_view Folder, std::string_view Name) {
  if (Name.empty() || Name.find_first_of("\\/") != std::string_view::npos) return std::nullopt;
  const std::optional<std::string> Entry =
      FindEntryIgnoringCase(DiskPath(Folder), Windows1252ToUtf8(Name));
  if (!Entry) return std::nullopt;
  const std::optional<std::string> SystemName = SystemEntryName(*Entry);
  if (!SystemName) return std::nullopt;
  std::string Path = std::string(Folder) + *SystemName;
  if (!IsDiskFile(Path)) return std::nullopt;
  return Path;
}

}  // namespace qorvex
