#pragma once
// The edge between the system's paths and the disk. The system writes paths in its own form:
// Windows-1252 bytes with "\" as separator (folder variables, file names in settings). The
// disk wants UTF-8 with "/". Every routine that touches the disk converts here, once.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qorvex {

// "\" becomes "/", Windows-1252 becomes UTF-8.
std::filesystem::path DiskPath(std::string_view systemPath);
// The reverse: "/" becomes "\", UTF-8 becomes Windows-1252.
std::string SystemPath(const std::filesystem::path& diskPath);
// A system path as the user reads it in a message, a log line or a caption: the disk's form
// ("/" as separator), as text of the system (Windows-1252).
std::string ShownPath(std::string_view systemPath);
// The name of a disk entry in the system's form; nothing when that form cannot name it (a "\"
// in the name, or bytes that do not survive the trip to Windows-1252 and back).
std::optional<std::string> SystemEntryName(std::string_view DiskName);
// Whether a regular file (or a link to one) stands at the system path; false on any error.
bool IsDiskFile(std::string_view systemPath);
// Folder + Name when a regular file stands there, else Fallback + Name when one does; empty
// otherwise. The caller checks Name (a peer's name must be confined first).
std::string FirstDiskFile(const std::string& Folder, const std::string& Fallback, std::string_view Name);

}  // namespace qorvex
