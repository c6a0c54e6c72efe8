#pragma once
// The per-user store of binary values that stands in for the registry's current-user keys.
// A key "Software\Maker\Program" is the folder Maker/Program under the configuration home
// (SpecialFolder::UserConfiguration; the leading "Software" part is dropped, without regard to
// case), and each value is a file of that name in it holding the value's bytes as they are.
// Folders are created private to the user (0700), values are written whole through a
// temporary file and a rename with mode 0600. A value that is not a regular file is absent.
// Key parts and value names are single folder names: empty parts, "." and ".." and names
// holding "/" are refused.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace qorvex {

// The value's first MaxBytes bytes (all of a shorter one); nothing when the key or the value
// does not exist, is no regular file or cannot be read.
std::optional<std::string> ReadUserRegistryValue(std::string_view Key, std::string_view Name,
                                                 std::size_t MaxBytes);
// Creates the key's folders when missing and replaces the value; false when either fails
// (the configuration home is unknown, a file or read-only).
bool WriteUserRegistryValue(std::string_view Key, std::string_view Name, std::string_view Bytes);

}  // namespace qorvex
