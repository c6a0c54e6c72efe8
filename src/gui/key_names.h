#pragma once
// The names the Input options page shows for key codes (Windows virtual-key codes, the mouse
// buttons 1, 2 and 4, the wheel pseudo keys 251 and 252). Most names are language texts, read at
// each call, so a language change renames the keys at once.
#include <cstdint>
#include <string>

namespace qorvex {

// 0: empty; a named code: its text; 112..135: "F1".."F24"; another code of 0..255: the single
// character of that code; a code outside 0..255 (a value "config.ini" may hold): its decimal
// number.
std::string KeyName(int32_t Code);

}  // namespace qorvex
