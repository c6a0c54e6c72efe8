// Type groups of the script compiler and the compatibility rule that decides every
// assignment, argument, operator, case label and loop bound. A group classes a
// type code: 2..8 integers (byte .. int64), 9..12 floats, 13 string, 14 char,
// 15 pointer, 16 object; 1 accepts anything, 0 is no value (a procedure).
#pragma once

#include <cstdint>

#include "script/script_symbol.h"

namespace qorvex {

class TQorScript_Type;

std::uint8_t TypeGroup(std::uint8_t typeCode);
// The group of a declared type; 0 (no value) without one.
int GroupOf(const TQorScript_Type* type);
// First: group of what is produced; Second: group of what receives or meets it.
// Operator is scsNone when there is none.
bool Compatible(int first, int second, TQorScript_Symbol op, bool strict);
bool SameTypeCode(const TQorScript_Type* a, const TQorScript_Type* b);
// Whether a literal token of this kind may initialise a constant of the type.
bool LiteralFits(const TQorScript_Type* type, TQorScript_Symbol kind);

}  // namespace qorvex
