#pragma once
// Windows-1252 text at the OS edge. The system keeps every text as 8-bit Windows-1252 bytes;
// the OS, SDL and Qt speak UTF-8. These convert both ways and fold letter case the way the
// system compares switches, INI sections and keys (ASCII plus the Latin letters of 1252), or
// ASCII letters only where a rule wants that.
// Code points without a 1252 byte become '?'; malformed UTF-8 bytes are taken as Latin-1.
#include <string>
#include <string_view>

namespace qorvex {

std::string Windows1252ToUtf8(std::string_view text);
// The code point of one byte; the five bytes 1252 leaves unused pass through as C1 controls.
char32_t Windows1252CodePoint(unsigned char byte);
std::string Utf8ToWindows1252(std::string_view text);

// Lower-case copy under Windows-1252 letter pairs (A..Z, À..Þ except ×, Š Œ Ž Ÿ).
std::string LowerCase1252(std::string_view text);
// Equal without regard to letter case, as LowerCase1252 folds it.
bool SameText1252(std::string_view a, std::string_view b);
// Order without regard to letter case, as LowerCase1252 folds it; ties in byte order.
bool TextBefore1252(std::string_view a, std::string_view b);

// The classic ASCII rule, for what folds A..Z only on purpose (the scripts' UpperCase and
// LowerCase, unit names, date format tokens, file extensions); every other byte is kept.
char UpperAscii(char c);
char LowerAscii(char c);
std::string UpperCaseAscii(std::string_view text);
std::string LowerCaseAscii(std::string_view text);
bool SameTextAscii(std::string_view a, std::string_view b);

}  // namespace qorvex
