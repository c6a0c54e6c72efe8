#pragma once
// Relative file names used as paths below a local folder (names from a server's lists, a
// gallery's path below its gallery folder).
#include <string_view>

namespace qorvex {

// Whether Name stays below the folder it is appended to: the empty name (the folder itself), or
// a name IsConfinedRelativeName accepts (safe_names.h): false when it is absolute (begins with
// "\" or "/"), names a drive (holds ":"), has a ".", ".." or empty component or a control byte
// ("\" and "/" both separate).
bool IsConfinedFileName(std::string_view Name);

}  // namespace qorvex
