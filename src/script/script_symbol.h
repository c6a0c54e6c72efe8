// Token kinds of the script language (the TQorScript_Symbol enumeration).
// The numbering is fixed: Expect lists kinds in ascending order, and keywords are
// recognised by comparing a name with the texts of kinds 0..60. Kind 61 is the
// error token, whose token text is a message.
#pragma once

#include <cstdint>
#include <string_view>

namespace qorvex {

enum TQorScript_Symbol : std::uint8_t {
  scsUnkown, scsIdentifier, scsPlus, scsMinus, scsStar, scsSlash, scsEqual, scsSmaller,
  scsBigger, scsBiggerEqual, scsSmallerEqual, scsUnEqual, scsCase, scsOpenBracket,
  scsCloseBracket, scsComma, scsDot, scsSemiColon, scsDoublePoint, scsBecomes, scsClass,
  scsPrivate, scsVar, scsConst, scsProcedure, scsFunction, scsExit, scsBreak, scsContiune,
  scsBegin, scsEnd, scsIf, scsThen, scsElseIf, scsElse, scsOf, scsObject, scsNot, scsAnd,
  scsOr, scsMod, scsXor, scsWhile, scsDo, scsRepeat, scsFor, scsTo, scsDownTo, scsUntil,
  scsUnit, scsUses, scsType, scsExternal, scsPublic, scsIntegerValue, scsFloatValue,
  scsStringValue, scsAddressOf, scsDereference, scsNil, scsNone,
  scsErrorToken  // 61: no name and no text of its own
};

inline constexpr int kSymbolKindCount = 62;

// The kind's name as messages show it ("scsIdentifier"); empty for the error token.
std::string_view SymbolName(TQorScript_Symbol kind);
// The keyword or symbol text ("begin", ":="); empty for kinds that have none.
std::string_view SymbolText(TQorScript_Symbol kind);
// What an "expected" message shows for a kind: its text, else its name.
std::string_view SymbolDisplay(TQorScript_Symbol kind);

}  // namespace qorvex
