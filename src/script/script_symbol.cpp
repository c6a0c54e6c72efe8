/*
 * Maps token kinds to their names and source texts through one constant table indexed by the
 * kind's number. The public lookups share a single bounds-checked accessor, so a value past the
 * table reads as the error token's empty row instead of reaching outside the array. The returned
 * views point at string literals and stay valid for the whole program.
 */
#include "script/script_symbol.h"

#include <array>

namespace qorvex {
namespace {

struct SymbolInfo {
  std::string_view name;
  std::string_view text;
};

// ORDER TQorScript_Symbol
constexpr std::array<SymbolInfo, kSymbolKindCount> kSymbols{{
    {"scsUnkown", ""},        {"scsIdentifier", ""},     {"scsPlus", "+"},
    {"scsMinus", "-"},        {"scsStar", "*"},          {"scsSlash", "/"},
    {"scsEqual", "="},        {"scsSmaller", "<"},       {"scsBigger", ">"},
    {"scsBiggerEqual", ">="}, {"scsSmallerEqual", "<="}, {"scsUnEqual", "<>"},
    {"scsCase", "case"},      {"scsOpenBracket", "("},   {"scsCloseBracket", ")"},
    {"scsComma", ","},        {"scsDot", "."},           {"scsSemiColon", ";"},
    {"scsDoublePoint", ":"},  {"scsBecomes", ":="},      {"scsClass", "class"},
    {"scsPrivate", "private"}, {"scsVar", "var"},        {"scsConst", "const"},
    {"scsProcedure", "procedure"}, {"scsFunction", "function"}, {"scsExit", "exit"},
    {"scsBreak", "break"},    {"scsContiune", "continue"}, {"scsBegin", "begin"},
    {"scsEnd", "end"},        {"scsIf", "if"},           {"scsThen", "then"},
    {"scsElseIf", "elseif"},  {"scsElse", "else"},       {"scsOf", "of"},
    {"scsObject", "object"},  {"scsNot", "not"},         {"scsAnd", "and"},
    {"scsOr", "or"},          {"scsMod", "mod"},         {"scsXor", "xor"},
    {"scsWhile", "while"},    {"scsDo", "do"},           {"scsRepeat", "repeat"},
    {"scsFor", "for"},        {"scsTo", "to"},           {"scsDownTo", "downto"},
    {"scsUntil", "until"},    {"scsUnit", "unit"},       {"scsUses", "uses"},
    {"scsType", "type"},      {"scsExternal", "external"}, {"scsPublic", "public"},
    {"scsIntegerValue", ""},  {"scsFloatValue", ""},     {"scsStringValue", ""},
    {"scsAddressOf", "@"},    {"scsDereference", "^"},   {"scsNil", "nil"},
    {"scsNone", ""},          {"", ""},
}};
// Ties the table size to the last enumerator, so adding a kind without raising kSymbolKindCount
// fails here. A row left out of the initializer would merely end up empty, so a new kind also
// needs its row at the matching position.
static_assert(kSymbols.size() == scsErrorToken + 1);

const SymbolInfo& Info(TQorScript_Symbol kind) {
  return kSymbols[kind < kSymbols.size() ? kind : scsErrorToken];
}

}  // namespace

std::string_view SymbolName(TQorScript_Symbol kind) { return Info(kind).name; }
std::string_view SymbolText(TQorScript_Symbol kind) { return Info(kind).text; }

// scsBecomes shows as ":=", while scsIdentifier has no text and shows as "scsIdentifier"; the
// error token gives an empty view.
std::string_view SymbolDisplay(TQorScript_Symbol kind) {
  const SymbolInfo& info = Info(kind);
  return info.text.empty() ? info.name : info.text;
}

}  // namespace qorvex
