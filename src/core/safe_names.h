#pragma once
// Checks of file names a peer gives (another player's model, file transfer, server lists, admin
// commands, the server browser and lobby) before they are joined to a local folder. The rules
// hold on every system: "\" and "/" both separate folders, ":" names a drive. IsConfinedFileName
// (confined_file_name.h) applies the relative rule to the names of local lists.
#include <string_view>

namespace qorvex {

inline constexpr std::size_t kMaxBareFileNameBytes = 255;

// One file name without folder: 1..255 bytes, no "\", "/", ":" and no byte below 32, and not
// "." or "..".
bool IsBareFileName(std::string_view Name);
// A relative path below a folder: every component between "\" or "/" is a bare file name (so
// no empty component, no leading separator and no "..").
bool IsConfinedRelativeName(std::string_view Name);

}  // namespace qorvex
