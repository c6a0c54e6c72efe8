// Trimming as the system's texts are trimmed everywhere (names and comments from pool files,
// script sources, the scripts' own Trim): every byte of code 0 to 32, blanks and control
// characters alike, goes from the ends; all others stay, the no-break space 0xA0 included.
#pragma once

#include <string>
#include <string_view>

namespace qorvex {

std::string Trim(std::string_view text);
std::string TrimLeft(std::string_view text);
std::string TrimRight(std::string_view text);

}  // namespace qorvex
