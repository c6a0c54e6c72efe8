#pragma once
// The user's special folders after the XDG conventions, in place of the shell's folders.
//   UserApplicationData: $XDG_DATA_HOME, else $HOME/.local/share.
//   MyPictures, MyDocuments: $XDG_PICTURES_DIR / $XDG_DOCUMENTS_DIR from the environment, else
//     from ${XDG_CONFIG_HOME:-$HOME/.config}/user-dirs.dirs with $HOME expanded.
// Only absolute paths count (the XDG rule); anything else, or a folder that cannot be told,
// gives an empty path. The result carries no trailing "/".
#include <filesystem>

namespace qorvex {

enum class SpecialFolder { UserApplicationData, MyPictures, MyDocuments };

std::filesystem::path SpecialFolderPath(SpecialFolder folder);

}  // namespace qorvex
