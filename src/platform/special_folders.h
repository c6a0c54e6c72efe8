#pragma once
// The user's special folders after the XDG conventions, in place of the shell's folders.
//   UserHome: $HOME, else the account's home folder from the password database.
//   UserApplicationData: $XDG_DATA_HOME, else UserHome/.local/share.
//   UserConfiguration: $XDG_CONFIG_HOME, else UserHome/.config.
//   MyPictures, MyDocuments: $XDG_PICTURES_DIR / $XDG_DOCUMENTS_DIR from the environment, else
//     from ${XDG_CONFIG_HOME:-UserHome/.config}/user-dirs.dirs with $HOME expanded to UserHome.
// Only absolute paths count (the XDG rule); anything else, or a folder that cannot be told,
// gives an empty path. The result carries no trailing "/".
#include <filesystem>

namespace qorvex {

enum class SpecialFolder { UserHome, UserApplicationData, UserConfiguration, MyPictures, MyDocuments };

std::filesystem::path SpecialFolderPath(SpecialFolder folder);

}  // namespace qorvex
