/*
 * Feeds short script texts to TQorScript_DataReader and compares the kind and text of the tokens
 * that come back. The token table and several include tests go through Tokens, which builds a new
 * reader, sets the source and lets ReadAll call NextToken until it returns false. The other reader
 * tests keep their own reader because they look at state that lasts between calls, such as Line,
 * Position, Source, Defines and the switches. Include texts come from FakeUnits, whose lookup
 * count shows how often the reader asked for one.
 */
#include "script/data_reader.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace qorvex {
namespace {

// Include texts by exact name; counts the lookups.
class FakeUnits : public TQorScript_UnitSourceLookup {
 public:
  // Counts the call before searching, so failed lookups count too. On a miss, source stays as the
  // caller passed it and only the return value tells.
  bool GetUnitSource(const std::string& name, std::string& source) override {
    ++lookups;
    const auto found = units.find(name);
    if (found == units.end()) return false;
    source = found->second;
    return true;
  }
  std::map<std::string, std::string> units;
  int lookups = 0;
};

struct Token {
  TQorScript_Symbol kind;
  std::string text;
  bool operator==(const Token&) const = default;
};

// GoogleTest prints tokens with this when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Token& token) {
  return out << SymbolName(token.kind) << "(" << int(token.kind) << ") '" << token.text << "'";
}

// Collects tokens up to the end of the text. The limit of 100 stops a reader that never reports
// the end. NextToken runs before the size is tested, so a list cut off at 100 has read one token
// more than it holds.
std::vector<Token> ReadAll(TQorScript_DataReader& reader) {
  std::vector<Token> tokens;
  while (reader.NextToken() && tokens.size() < 100) tokens.push_back({reader.Kind, reader.Text});
  return tokens;
}

// Each call gets its own reader, so the defines and switches of one case can't reach the next.
// Without units an include yields an error token, as the IncludeWithoutLookup row expects.
std::vector<Token> Tokens(const std::string& source, FakeUnits* units = nullptr) {
  TQorScript_DataReader reader(units);
  reader.SetSource(source);
  return ReadAll(reader);
}

struct TokenCase {
  const char* name;
  std::string source;
  std::vector<Token> tokens;
};

class TokenTable : public testing::TestWithParam<TokenCase> {};

// Compares whole lists, so a missing, extra or repeated token fails the row just like a wrong one.
TEST_P(TokenTable, ReadsTheTokens) {
  EXPECT_EQ(Tokens(GetParam().source), GetParam().tokens) << GetParam().source;
}

// Some results need working out. #300 wraps to 300 - 256 = 44, the comma. #0652 takes three
// digits, 065, for 'A' and leaves 2 as an integer. A name or number that touches the end of the
// text is followed by its last character as one more token, so "ab" gives ab and b; the closing
// semicolon in many rows keeps that out of the list. An error token carries its message as text,
// and reading goes on behind it.
const TokenCase kTokenCases[] = {
    {"MinusInsideNumber", "5-3;", {{scsNone, "5-3"}, {scsSemiColon, ";"}}},
    {"MinusWithBlanks", "5 - 3;", {{scsIntegerValue, "5"}, {scsMinus, "-"}, {scsIntegerValue, "3"}, {scsSemiColon, ";"}}},
    {"ExponentWithPlus", "1E+5;", {{scsNone, "1"}, {scsPlus, "+"}, {scsIntegerValue, "5"}, {scsSemiColon, ";"}}},
    {"NegativeExponent", "1E-5;", {{scsFloatValue, "1E-5"}, {scsSemiColon, ";"}}},
    {"FractionAndExponent", "1.5e3;", {{scsFloatValue, "1.5e3"}, {scsSemiColon, ";"}}},
    {"TwoPoints", "1.2.3;", {{scsNone, "1.2.3"}, {scsSemiColon, ";"}}},
    {"IntegerTooLarge", "2147483648;", {{scsNone, "2147483648"}, {scsSemiColon, ";"}}},
    {"LargestInteger", "2147483647;", {{scsIntegerValue, "2147483647"}, {scsSemiColon, ";"}}},
    {"CharacterCodes", "#65#66;", {{scsStringValue, "AB"}, {scsSemiColon, ";"}}},
    {"CodeAbove255", "#300;", {{scsStringValue, ","}, {scsSemiColon, ";"}}},
    {"CodeTakesThreeDigits", "#0652;", {{scsStringValue, "A"}, {scsIntegerValue, "2"}, {scsSemiColon, ";"}}},
    {"CodeWithoutDigit", "#X;", {{scsNone, ""}, {scsSemiColon, ";"}}},
    {"StringWithQuote", "'it''s';", {{scsStringValue, "it's"}, {scsSemiColon, ";"}}},
    {"UnclosedString", "'abc\r;", {{scsStringValue, "abc\r;"}}},
    {"EmptyString", "'';", {{scsStringValue, ""}, {scsSemiColon, ";"}}},
    {"Hex", "$1F;", {{scsIntegerValue, "$1F"}, {scsSemiColon, ";"}}},
    {"HexAlone", "$;", {{scsNone, "$"}, {scsSemiColon, ";"}}},
    {"HexHighBit", "$FFFFFFFF;", {{scsIntegerValue, "$FFFFFFFF"}, {scsSemiColon, ";"}}},
    {"HexTooLarge", "$100000000;", {{scsErrorToken, "Integer constant out of range: $100000000"}, {scsSemiColon, ";"}}},
    {"HexLeadingZeros", "$000000001;", {{scsIntegerValue, "$000000001"}, {scsSemiColon, ";"}}},
    {"Symbols", "<= >= <> := < > : ( ) * + , - . ; = @ ^ /",
     {{scsSmallerEqual, "<="}, {scsBiggerEqual, ">="}, {scsUnEqual, "<>"}, {scsBecomes, ":="},
      {scsSmaller, "<"}, {scsBigger, ">"}, {scsDoublePoint, ":"}, {scsOpenBracket, "("},
      {scsCloseBracket, ")"}, {scsStar, "*"}, {scsPlus, "+"}, {scsComma, ","}, {scsMinus, "-"},
      {scsDot, "."}, {scsSemiColon, ";"}, {scsEqual, "="}, {scsAddressOf, "@"},
      {scsDereference, "^"}, {scsSlash, "/"}}},
    {"KeywordsIgnoreCase", "BEGIN End ElseIf DownTo NIL not x_1;",
     {{scsBegin, "BEGIN"}, {scsEnd, "End"}, {scsElseIf, "ElseIf"}, {scsDownTo, "DownTo"},
      {scsNil, "NIL"}, {scsNot, "not"}, {scsIdentifier, "x_1"}, {scsSemiColon, ";"}}},
    {"Comments", "a (* x *) b { y } c // z\rd;",
     {{scsIdentifier, "a"}, {scsIdentifier, "b"}, {scsIdentifier, "c"}, {scsIdentifier, "d"}, {scsSemiColon, ";"}}},
    {"StarStarParenthesisDoesNotClose", "a (* x **) b *) c;", {{scsIdentifier, "a"}, {scsIdentifier, "c"}, {scsSemiColon, ";"}}},
    {"UnclosedComment", "a (* x", {{scsIdentifier, "a"}}},
    {"LineCommentWithLineFeedsOnly", "a // x\nb;\n", {{scsIdentifier, "a"}}},
    {"BracketEndsTheStream", "a [ b", {{scsIdentifier, "a"}}},
    {"HighCodeEndsTheStream", "a \xE4 b", {{scsIdentifier, "a"}}},
    {"NameAtEndIsReadAgain", "ab", {{scsIdentifier, "ab"}, {scsIdentifier, "b"}}},
    {"NumberAtEndIsReadAgain", "12", {{scsIntegerValue, "12"}, {scsIntegerValue, "2"}}},
    {"DefineThenIfdefOtherCase", "{$DEFINE X}{$IFDEF x}a{$ELSE}b{$ENDIF};", {{scsIdentifier, "a"}, {scsSemiColon, ";"}}},
    {"IfndefPredefined", "{$IFNDEF VER_05}a{$ELSE}b{$ENDIF};", {{scsIdentifier, "b"}, {scsSemiColon, ";"}}},
    {"Undef", "{$DEFINE A}{$UNDEF a}{$IFDEF A}a{$ELSE}b{$ENDIF};", {{scsIdentifier, "b"}, {scsSemiColon, ";"}}},
    {"NestedSkipInnerElseLowersCount",
     "{$IFDEF A}a{$IFDEF B}b{$ELSE}c{$ENDIF}d{$ENDIF}e;", {{scsIdentifier, "d"}, {scsIdentifier, "e"}, {scsSemiColon, ";"}}},
    {"ElsePartSkipsNestedConditions",
     "{$IFDEF VER_01}a{$ELSE}{$IFDEF B}b{$ELSE}c{$ENDIF}d{$ENDIF}e;", {{scsIdentifier, "a"}, {scsIdentifier, "e"}, {scsSemiColon, ";"}}},
    {"DirectiveArgumentAfterTwoBlanksIsEmpty", "{$DEFINE  X}{$IFDEF X}a{$ENDIF}b;", {{scsIdentifier, "b"}, {scsSemiColon, ";"}}},
    {"DirectiveNamesIgnoreCase", "{$ifdef ver_09}a{$endif};", {{scsIdentifier, "a"}, {scsSemiColon, ";"}}},
    {"UnknownDirective", "{$ELSEIFDEF A}a;", {{scsErrorToken, "Unknown compiler declaration: ELSEIFDEF"}, {scsIdentifier, "a"}, {scsSemiColon, ";"}}},
    {"HintsYes", "{$HINTS yes}a;", {{scsErrorToken, "Declaration option invalid. Must be ON or OFF but found yes instead"}, {scsIdentifier, "a"}, {scsSemiColon, ";"}}},
    {"UnclosedDirective", "a {$DEFINE X", {{scsIdentifier, "a"}}},
    {"SkipToEnd", "a {$IFDEF Q} b", {{scsIdentifier, "a"}}},
    {"IncludeWithoutLookup", "{$INCLUDE Foo}a;", {{scsErrorToken, "Could not find include source: Foo"}, {scsIdentifier, "a"}, {scsSemiColon, ";"}}},
};

// GoogleTest needs names that are unique within the table and made of letters, digits and
// underscores, so new rows must keep to that. The row Hex runs as
// Tokens/TokenTable.ReadsTheTokens/Hex.
std::string CaseName(const testing::TestParamInfo<TokenCase>& param) { return param.param.name; }

INSTANTIATE_TEST_SUITE_P(Tokens, TokenTable, testing::ValuesIn(kTokenCases), CaseName);

TEST(DataReader, FalseAtEndAndNoneKind) {
  TQorScript_DataReader reader(nullptr);
  // Blanks and line ends yield no token. The single carriage return moves Line from 1 to 2, and
  // the line feed after it adds nothing.
  reader.SetSource("   \r\n  ");
  EXPECT_FALSE(reader.NextToken());
  EXPECT_EQ(reader.Kind, scsNone);
  EXPECT_EQ(reader.Line, 2);
}

TEST(DataReader, CountsLinesAtCarriageReturnsOnly) {
  TQorScript_DataReader reader(nullptr);
  reader.SetSource("a\r\nb\nc\r'x\ry'\rd (* \r *) e { \r } f // z\rg");
  std::vector<std::pair<std::string, int>> lines;
  while (reader.NextToken()) lines.emplace_back(reader.Text, reader.Line);
  const std::vector<std::pair<std::string, int>> expected{
      {"a", 1}, {"b", 2}, {"c", 2}, {"x\ry", 4}, {"d", 5}, {"e", 6}, {"f", 7}, {"g", 8}, {"g", 8}};
  EXPECT_EQ(lines, expected);
}

TEST(DataReader, TokenEndedByCarriageReturnKeepsItsLine) {
  TQorScript_DataReader reader(nullptr);
  reader.SetSource("abc\r12\rx");
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.Line, 1);
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.Text, "12");
  EXPECT_EQ(reader.Line, 2);
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.Line, 3);
}

TEST(DataReader, FloatsIgnoreTheLocale) {
  // Exact comparison works here because 1500 and 0.25 have exact binary forms.
  EXPECT_EQ(FloatLiteralValue("1.5E3"), 1500.0);
  EXPECT_EQ(FloatLiteralValue("0.25"), 0.25);
  EXPECT_FALSE(FloatLiteralValue("1,5"));
}

// Hex literals fill all 32 bits and are then taken as signed: $80000000 is 2147483648 - 4294967296
// = -2147483648. A ninth significant digit doesn't fit and gives a result that tests false. The
// decimal form has no such wrap; the table expects 2147483648 to be no integer.
TEST(DataReader, HexLiteralsWrapToNegative) {
  EXPECT_EQ(IntegerLiteralValue("$80000000"), INT32_MIN);
  EXPECT_EQ(IntegerLiteralValue("$FFFFFFFF"), -1);
  EXPECT_EQ(IntegerLiteralValue("$7fffffff"), INT32_MAX);
  EXPECT_FALSE(IntegerLiteralValue("$100000000"));
  EXPECT_EQ(IntegerLiteralValue("-2147483648"), INT32_MIN);
}

TEST(DataReader, SwitchesAndResetRestoreThem) {
  TQorScript_DataReader reader(nullptr);
  reader.SetSource("{$HINTS OFF}{$warnings off}a {$DEFINE Extra}");
  ASSERT_TRUE(reader.NextToken());
  EXPECT_FALSE(reader.HintsOn);
  EXPECT_FALSE(reader.WarningsOn);
  // No token is left, but the call still carries out the $DEFINE on its way to the end. The name
  // is stored in lower case, hence the search for "extra".
  EXPECT_FALSE(reader.NextToken());
  EXPECT_TRUE(reader.Defines.contains("extra"));
  reader.Reset();
  EXPECT_TRUE(reader.HintsOn);
  EXPECT_TRUE(reader.WarningsOn);
  EXPECT_FALSE(reader.Defines.contains("extra"));
  // Reset drops names defined by the script and leaves the nine predefined ones.
  EXPECT_EQ(reader.Defines.size(), 9u);
}

TEST(DataReader, CaseSensitiveModeComparesKeywordsExactly) {
  TQorScript_DataReader reader(nullptr);
  reader.SetSource("BEGIN begin");
  reader.CaseInsensitive = false;
  ReadAll(reader);
  // Reset goes back to the start of the same source and keeps CaseInsensitive, otherwise BEGIN
  // would come back as a keyword. The final "n" is the last character of "begin", read once more
  // at the end of the text.
  reader.Reset();
  EXPECT_EQ(ReadAll(reader), (std::vector<Token>{{scsIdentifier, "BEGIN"}, {scsBegin, "begin"}, {scsIdentifier, "n"}}));
}

TEST(DataReader, IncludeInsertsTheUnitText) {
  FakeUnits units;
  units.units["Inc"] = "x y";
  // One blank separates the directive from its argument, and a second one belongs to the unit
  // name. The two keys differ only in that blank, so the result shows which was looked up.
  units.units[" Inc"] = "z";
  EXPECT_EQ(Tokens("a {$INCLUDE Inc} b;", &units),
            (std::vector<Token>{{scsIdentifier, "a"}, {scsIdentifier, "x"}, {scsIdentifier, "y"},
                                {scsIdentifier, "b"}, {scsSemiColon, ";"}}));
  EXPECT_EQ(Tokens("{$INCLUDE  Inc};", &units), (std::vector<Token>{{scsIdentifier, "z"}, {scsSemiColon, ";"}}));
  EXPECT_EQ(Tokens("{$INCLUDE Nope};", &units),
            (std::vector<Token>{{scsErrorToken, "Could not find include source: Nope"}, {scsSemiColon, ";"}}));
}

TEST(DataReader, IncludeReplacesTheDirectiveSoAReadAfterAPeekFindsTheText) {
  FakeUnits units;
  units.units["Inc"] = "x";
  TQorScript_DataReader reader(&units);
  reader.SetSource("a {$INCLUDE Inc};");
  ASSERT_TRUE(reader.NextToken());
  // Taken before the directive, so the position stays valid when the include changes the text
  // behind it.
  const auto position = reader.Position;
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.Text, "x");
  reader.Position = position;  // what a peek restores
  ASSERT_TRUE(reader.NextToken());
  EXPECT_EQ(reader.Text, "x");
  EXPECT_EQ(units.lookups, 1);
  // The directive itself is gone from Source, which is why the second read needs no lookup.
  EXPECT_EQ(reader.Source, "a x;");
  EXPECT_EQ(reader.Size, 4);
}

TEST(DataReader, SelfIncludeStopsAtTheNestingLimit) {
  FakeUnits units;
  units.units["Self"] = "s {$INCLUDE Self}";
  const auto tokens = Tokens("{$INCLUDE Self} t;", &units);
  // Sixteen nested texts give one "s" each, then come the error token, "t" and ";", which makes
  // 19. The seventeenth text is still looked up before the limit refuses it, hence 17 lookups.
  ASSERT_EQ(tokens.size(), 19u);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(tokens[i], (Token{scsIdentifier, "s"}));
  EXPECT_EQ(tokens[16], (Token{scsErrorToken, "Include limit exceeded: Self"}));
  EXPECT_EQ(units.lookups, 17);
}

TEST(DataReader, SequentialIncludesDoNotCountAsNesting) {
  FakeUnits units;
  units.units["I"] = "i";
  std::string source;
  // Forty is well above the sixteen levels allowed for nesting, so a count that never went down
  // again would produce error tokens here.
  for (int i = 0; i < 40; ++i) source += "{$INCLUDE I}";
  // The last inserted "i" ends the text, so it is read once more.
  EXPECT_EQ(Tokens(source, &units).size(), 41u);
}

TEST(DataReader, IncludeStopsAtTheSizeLimit) {
  FakeUnits units;
  // One copy of a little over 9 MiB is accepted, while two would need more than 18 MiB. The second
  // include therefore fails with the same message as the nesting limit.
  units.units["Big"] = std::string(9 * 1024 * 1024, ' ') + "b";
  const auto tokens = Tokens("{$INCLUDE Big}{$INCLUDE Big}", &units);
  ASSERT_EQ(tokens.size(), 2u);
  EXPECT_EQ(tokens[0], (Token{scsIdentifier, "b"}));
  EXPECT_EQ(tokens[1], (Token{scsErrorToken, "Include limit exceeded: Big"}));
}

}  // namespace
}  // namespace qorvex
