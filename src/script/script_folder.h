#pragma once
// Script trees from folders of script units, as the content tools pack them: every sub-folder
// becomes a grouping entry and every "*.qs" file a script entry named after the file (without
// extension) holding the file's text as its source, so <folder>/Group/Name.qs is the script at
// the path "Group.Name". Line ends become CR LF, the form the compiler counts lines by, whatever
// the checkout wrote. Entries are sorted by name, so the same sources always give the same tree.
#include <filesystem>
#include <vector>

#include "script/script_tree.h"

namespace qorvex {

// Adds the trees of Folders, in order, below Root. Groups of one name become one; units are
// found by name, so a script name (without regard to case) in two folders is an error. Raises
// std::runtime_error for that and for a file or folder that cannot be read.
void AddScriptFolders(const std::vector<std::filesystem::path>& Folders, TQorScript_Tree_Entry& Root);
// Puts the tree of Folder into the tree below Root: a script at a path that Root's tree holds
// takes the file's text as its source, the others are added as AddScriptFolders adds them (a new
// script whose name the tree holds at another path is an error).
void OverlayScriptFolder(const std::filesystem::path& Folder, TQorScript_Tree_Entry& Root);

}  // namespace qorvex
