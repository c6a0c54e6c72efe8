// Letter case of 8-bit Windows-1252 text, as script names are compared.
// Besides A..Z the code page has upper-case letters at 0x8A, 0x8C, 0x8E, 0x9F and
// 0xC0..0xDE (0xD7 is the multiplication sign); their lower-case forms are fixed
// offsets away. Bytes that are no letter are kept.
#pragma once

#include <string>
#include <string_view>

namespace qorvex {

char AnsiLowerChar(char c);
std::string AnsiLowerCase(std::string_view text);

}  // namespace qorvex
