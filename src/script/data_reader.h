// TQorScript_DataReader: cuts the source of one script unit into tokens, one per
// NextToken call. It skips blanks (every code up to 32) and the three comment
// forms, counts lines at carriage returns only (a line feed is just blank space),
// and carries out the compiler directives in braces: DEFINE/UNDEF, the IFDEF/
// IFNDEF/ELSE/ENDIF skipping, HINTS/WARNINGS switches and INCLUDE.
//
// INCLUDE replaces the directive's own text in Source by the unit text it names, so
// a token read again after a peek finds the inserted text instead of repeating the
// insertion. Includes may nest 16 deep and the source may grow to 16 MiB; beyond
// that the reader yields the error token instead of inserting.
//
// Position is 1-based like the Line counter. Reading past the end yields the end
// mark without moving; a name or number that ends at the end of the text still
// steps back, so its last character is read once more as the next token (once
// only, so a loop over the tokens ends).
#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "script/script_symbol.h"

namespace qorvex {

// Where the reader gets the text of an included unit (the compiler answers it).
class TQorScript_UnitSourceLookup {
 public:
  virtual ~TQorScript_UnitSourceLookup() = default;
  virtual bool GetUnitSource(const std::string& name, std::string& source) = 0;
};

// A literal token's text as a 32-bit integer: decimal, or "$" and hex digits, where
// $80000000..$FFFFFFFF give the negative integers of those bits. Empty when it does
// not fit.
std::optional<std::int32_t> IntegerLiteralValue(std::string_view text);
// A float token's text read with "." as separator whatever the locale.
std::optional<double> FloatLiteralValue(std::string_view text);

class TQorScript_DataReader {
 public:
  static constexpr int kMaxIncludeDepth = 16;
  static constexpr std::int32_t kMaxSourceSize = 16 * 1024 * 1024;

  // Parser may be null: INCLUDE then finds no source.
  explicit TQorScript_DataReader(TQorScript_UnitSourceLookup* parser);

  void SetSource(std::string text);
  void Reset();
  bool NextToken();
  // Compares two names by the reader's case rule.
  bool SameName(std::string_view a, std::string_view b) const;

  std::set<std::string> Defines;  // lower-cased, so lookups ignore case
  std::string Source;
  std::int32_t Size = 0;
  std::int32_t Position = 1;
  TQorScript_Symbol Kind = scsNone;
  std::string Text;
  std::int32_t Line = 1;
  bool CaseInsensitive = true;
  TQorScript_UnitSourceLookup* Parser;  // the owning compiler; outlives the reader
  bool HintsOn = true;
  bool WarningsOn = true;

 private:
  enum class DirectiveResult { Continue, Token, EndOfText };

  // Characters are ints so that the end mark (-1) differs from every byte.
  int ReadChar();
  int PeekChar() const;
  void StepBack();
  void ReadName(int first);
  void ReadNumber(int first);
  void ReadHexNumber();
  void ReadCharacterCodes();
  void ReadString();
  bool SkipBlockComment();
  bool SkipLineComment();
  bool SkipBraceComment(int current);
  DirectiveResult ReadDirective(std::int32_t directiveStart);
  DirectiveResult Include(std::int32_t directiveStart, const std::string& name);
  bool SkipConditional(bool elsePart, int& current);
  bool SkipToClose(int& current);
  std::string ReadDirectiveName(int& current);
  std::string ReadArgument(int& current, bool includeName);
  void SetErrorToken(std::string message);

  bool lineBreakRead_ = false;
  bool steppedBackAtEnd_ = false;
  // End positions (exclusive) of the inserted texts that enclose the read position.
  std::vector<std::int32_t> includeEnds_;
};

}  // namespace qorvex
