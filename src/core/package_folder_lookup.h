#pragma once
// Look-ups in a package folder without regard to letter case (Windows-1252 letters), for
// packages whose layout rule ignores case (player models). The exact name wins; otherwise the
// first entry in directory order whose name folds to the same text. The package format itself
// keeps comparing names byte for byte (TFolderListEntry::FindFile, FindFolder).
#include <string_view>

#include "core/package_folder.h"

namespace qorvex {

// Nil when Folder is nil or holds no such entry.
TFolderListEntry* FindFolderNoCase(const TFolderListEntry* Folder, std::string_view Name);
TFileListEntry* FindFileNoCase(const TFolderListEntry* Folder, std::string_view Name);

}  // namespace qorvex
