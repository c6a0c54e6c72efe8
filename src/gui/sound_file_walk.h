#pragma once
// The folder walk of the playlist editor's "Add folders": every file of a folder tree whose name
// matches the masks (file_masks.h), in the order the walk meets them. Each folder lists its
// files and sub-folders together in name order without regard to case (Windows-1252 letters), a
// sub-folder's files coming where the sub-folder is met. Links count as what they point to; a
// folder reached a second time (by a link, also to a parent) is not walked again. Entries the
// system's path form cannot name and folders that cannot be read are left out.
#include <string>
#include <vector>

namespace qorvex {

// The files below Folder (a system path; "\" appended when missing) as system paths.
std::vector<std::string> CollectSoundFiles(const std::string& Folder, const std::vector<std::string>& Masks);

}  // namespace qorvex
