// The byte-string routines of the System unit (Copy, Delete, Insert, Pos, ...); Trim and
// its kin are core's (core/text_trim.h).
//
// Strings are 8-bit Windows-1252 bytes, one character per byte; positions are 1-based as
// scripts write them. Script integers are 32-bit, but every position and count is computed in
// 64 bits so no sum or product wraps. No result may be longer than the script string limit
// (ScriptStringLimit() in script/operators.h); a routine that would make one throws EQorScriptError
// (kStringTooLongText) before allocating.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace qorvex::system_unit {

// Code of the first character; 0 for the empty string.
uint8_t Ord(std::string_view s);
std::string Chr(uint8_t code);

std::string Copy(std::string_view value, int64_t startPos, int64_t count);
void Delete(std::string& value, int64_t startPos, int64_t count);
void Insert(std::string_view source, std::string& s, int64_t index);
std::string DupeString(std::string_view text, int64_t count);
std::string ReverseString(std::string_view text);
// A character of code 0 in S always counts as a delimiter (it matches the terminator of the
// delimiter list).
bool IsDelimiter(std::string_view delimiters, std::string_view s, int64_t index);
// Characters of code 0 in S never match.
int32_t LastDelimiter(std::string_view delimiters, std::string_view s);
std::string LeftStr(std::string_view text, int64_t count);
int32_t Pos(std::string_view substr, std::string_view s);

}  // namespace qorvex::system_unit
