#pragma once
// Finding a file name in a disk folder the way a case-insensitive file system would: the exact
// name first, else the first entry that matches without regard to case (Windows-1252 letters),
// in byte order. Names are disk names (UTF-8); entries that do not convert to Windows-1252
// never match a name that differs from them.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qorvex {

// The entry of the folder open as DirFd (any descriptor that may be read as a folder; it is
// neither moved nor closed) that Name stands for; nothing when there is none. The listing runs
// over a duplicate of DirFd, so it reads no other folder.
std::optional<std::string> FindEntryIgnoringCase(int DirFd, std::string_view Name);
// The same in the folder at Folder; nothing when the folder cannot be opened.
std::optional<std::string> FindEntryIgnoringCase(const std::filesystem::path& Folder,
                                                 std::string_view Name);
// The regular file (or link to one) that Name stands for in Folder, both in the system's path
// form (Folder ending with "\"): Folder + the entry's name; nothing when there is none or Name
// is not a bare file name (empty, "\" or "/" in it).
std::optional<std::string> FindFileIgnoringCase(std::string_view Folder, std::string_view Name);

}  // namespace qorvex
