#pragma once
// What the open dialog lists: the entries of one folder and the mount points offered as drives,
// read from the disk and given back in the system's path form (Windows-1252, "\" separators).
//
// An entry is left out when the system's path form cannot name it (its name holds a "\" or does
// not survive the conversion to Windows-1252 and back unchanged), or when its type or, for a
// file, its size cannot be read. Links count as what they point to. Names are sorted without
// regard to case under the Windows-1252 letter rule, ties in byte order.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

struct TFolderListingFile {
  std::string Name;
  uintmax_t Size = 0;
};

struct TFolderListing {
  std::vector<std::string> Folders;
  std::vector<TFolderListingFile> Files;
};

// The sorted folders and files of Folder (a system path); nothing when it cannot be read.
std::optional<TFolderListing> ListFolder(std::string_view Folder);

struct TMountedDrive {
  std::string Caption;  // the mount point's last folder name
  std::string Folder;   // the mount point as a system path ending with "\"
};

// The mount points of removable and network media (below "/media/", "/run/media/" or "/mnt/")
// in the mount table at MountTable (a disk path, read with getmntent), in the table's order; none
// when the table cannot be read.
std::vector<TMountedDrive> ReadMountedDrives(const std::string& MountTable);

}  // namespace qorvex
