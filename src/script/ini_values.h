#pragma once
// Typed values in INI files, as both programs read and write their configuration: integers in
// StrToIntDef's syntax; Booleans as integers (any but 0 is true), written "1" or "0"; reals
// written as FloatToStr writes them with "." whatever the regional settings say, read with "."
// or "," (files written under a comma locale). A value that is missing or no number of its kind
// gives the default; so does a real that is not finite.
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/ini_file.h"

namespace qorvex {

// A decimal number with "." as the decimal separator, an optional sign and exponent, blanks
// around; nothing when it is not a finite number (NaN, infinities, beyond the double range).
std::optional<double> ParseDecimalFloat(std::string_view Text);
// An optional sign and decimal digits, blanks around; nothing for any other text or a value
// beyond 32 bits.
std::optional<int32_t> ParseDecimalInteger(std::string_view Text);
// A real with "." or "," as the decimal separator, as ParseDecimalFloat.
std::optional<double> ParseIniFloat(std::string_view Text);

int32_t ReadInteger(const IniFile& Ini, std::string_view Section, std::string_view Key,
                    int32_t Default);
bool ReadBool(const IniFile& Ini, std::string_view Section, std::string_view Key, bool Default);
double ReadFloat(const IniFile& Ini, std::string_view Section, std::string_view Key,
                 double Default);
// A single: a value beyond the single range gives the default too.
float ReadSingle(const IniFile& Ini, std::string_view Section, std::string_view Key,
                 float Default);

void WriteInteger(IniFile& Ini, std::string_view Section, std::string_view Key, int32_t Value);
void WriteBool(IniFile& Ini, std::string_view Section, std::string_view Key, bool Value);
void WriteFloat(IniFile& Ini, std::string_view Section, std::string_view Key, double Value);

}  // namespace qorvex
