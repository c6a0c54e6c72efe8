#pragma once
// File names from a server's lists, used as paths below a local folder.
#include <string_view>

namespace qorvex {

// Whether Name stays below the folder it is appended to: false when it is absolute (begins with
// "\" or "/"), names a drive (holds ":") or has a ".." component ("\" and "/" both separate).
bool IsConfinedFileName(std::string_view Name);

}  // namespace qorvex
