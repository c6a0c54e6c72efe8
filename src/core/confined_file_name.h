#pragma once
// Relative file names used as paths below a local folder (names from a server's lists, a
// gallery's path below its gallery folder).
#include <string_view>

namespace qorvex {

// Whether Name stays below the folder it is appended to: false when it is absolute (begins with
// "\" or "/"), names a drive (holds ":") or has a ".." component ("\" and "/" both separate).
bool IsConfinedFileName(std::string_view Name);

}  // namespace qorvex
