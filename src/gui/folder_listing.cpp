/*
 * Reads a folder's entries and, separately, the mount table, and turns the names into the system's
 * path form. Both functions skip an entry they cannot name or read and go on with the next. They
 * share no state, and each call reads the disk anew.
 */
#include "gui/folder_listing.h"

#include <mntent.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "platform/disk_path.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

// Where removable and network media are mounted.
constexpr std::array<std::string_view, 3> kMediaFolders = {"/media/", "/run/media/", "/mnt/"};

struct TMountTableCloser {
  void operator()(FILE* File) const { endmntent(File); }
};

}  // namespace

std::optional<TFolderListing> ListFolder(std::string_view Folder) {
  std::error_code Error;
  std::filesystem::directory_iterator Entries(DiskPath(Folder), Error);
  if (Error) return std::nullopt;
  TFolderListing Listing;
  for (; Entries != std::filesystem::directory_iterator(); Entries.increment(Error)) {
    // A failure during the walk ends the listing, but the entries gathered so far are still sorted
    // and returned; only a failure to open the folder gives nothing.
    if (Error) break;
    const std::filesystem::directory_entry& Entry = *Entries;
    std::optional<std::string> Name = SystemEntryName(Entry.path().filename().native());
    if (!Name) continue;
    // A separate error code keeps one entry's failure from ending the walk, which Error controls.
    std::error_code EntryError;
    const std::filesystem::file_status Status = Entry.status(EntryError);
    // A link whose target is gone does not exist by this status, which follows links, and is
    // dropped.
    if (EntryError || !std::filesystem::exists(Status)) continue;
    if (std::filesystem::is_directory(Status)) {
      Listing.Folders.push_back(std::move(*Name));
      continue;
    }
    const uintmax_t Size = Entry.file_size(EntryError);
    if (EntryError) continue;
    Listing.Files.push_back({std::move(*Name), Size});
  }
  std::sort(Listing.Folders.begin(), Listing.Folders.end(), TextBefore1252);
  std::sort(Listing.Files.begin(), Listing.Files.end(),
            [](const TFolderListingFile& A, const TFolderListingFile& B) { return TextBefore1252(A.Name, B.Name); });
  return Listing;
}

std::vector<TMountedDrive> ReadMountedDrives(const std::string& MountTable) {
  std::vector<TMountedDrive> Drives;
  const std::unique_ptr<FILE, TMountTableCloser> Table(setmntent(MountTable.c_str(), "r"));
  if (Table == nullptr) return Drives;
  // getmntent_r with a buffer of our own: getmntent's static one is shared by the process.
  mntent Entry{};
  std::array<char, 4096> Buffer{};
  while (getmntent_r(Table.get(), &Entry, Buffer.data(), static_cast<int>(Buffer.size())) != nullptr) {
    const std::string_view Dir = Entry.mnt_dir;
    const bool Media = std::any_of(kMediaFolders.begin(), kMediaFolders.end(), [Dir](std::string_view Folder) {
      // The mount point must lie below the media folder: "/mnt/usb" passes, "/mnt/" itself does
      // not.
      return Dir.size() > Folder.size() && Dir.starts_with(Folder);
    });
    if (!Media) continue;
    // A trailing slash leaves the path without a file name, so "/media/disk/" is cut back to
    // "/media/disk" to get the caption "disk".
    std::filesystem::path Path(Dir);
    while (!Path.empty() && !Path.has_filename()) Path = Path.parent_path();
    const std::optional<std::string> Caption = SystemEntryName(Path.filename().native());
    // The whole path is tested as well as its last name, because a parent folder that the system
    // form cannot name would make the drive unreachable even with a good caption.
    if (!Caption || Caption->empty() || !SystemEntryName(Dir)) continue;
    std::string SystemFolder = SystemPath(Dir);
    if (!SystemFolder.ends_with('\\')) SystemFolder += '\\';
    Drives.push_back({*Caption, std::move(SystemFolder)});
  }
  return Drives;
}

}  // namespace qorvex
