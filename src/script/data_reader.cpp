/*
 * Turns script text into tokens in a forward scan over Source, with one character of look-ahead
 * and one step back. NextToken chooses a reader by the first character, and that reader leaves its
 * result in Kind and Text. Directives run inside the same scan: they change Defines or the
 * switches, skip text, or splice an included unit into Source and move Position back to its start.
 * SetSource comes first, since it sets Size and has Reset prepare the remaining scan state.
 */
#include "script/data_reader.h"

#include <array>
#include <charconv>

#include "core/integer_text.h"
#include "platform/text_encoding.h"

namespace qorvex {
namespace {

constexpr int kEnd = -1;  // the end mark; a 0 byte in the text is blank space

// ORDER directive table
enum class Directive { Unknown, Include, Define, Undef, IfDef, IfNDef, Else, ElseIfDef,
                       ElseIfNDef, EndIf, Hints, Warnings };
// Same order as Directive from Include on; FindDirective adds 1 to the index to step over Unknown,
// so both lists must change together.
constexpr std::array<std::string_view, 11> kDirectiveNames{
    "INCLUDE", "DEFINE", "UNDEF", "IFDEF", "IFNDEF", "ELSE",
    "ELSEIFDEF", "ELSEIFNDEF", "ENDIF", "HINTS", "WARNINGS"};

bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool IsDigit(int c) { return c >= '0' && c <= '9'; }
bool IsWordChar(int c) { return IsLetter(c) || IsDigit(c) || c == '_'; }
bool IsIncludeNameChar(int c) { return IsWordChar(c) || c == ' ' || c == '.'; }
bool IsHexDigit(int c) { return IsDigit(c) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

}  // namespace

// Number tokens start with a digit or "$", where TryStrToInt reads the literal syntax; a stray
// "-" inside a decimal token fails there as it must.
std::optional<std::int32_t> IntegerLiteralValue(std::string_view text) { return TryStrToInt(text); }

std::optional<double> FloatLiteralValue(std::string_view text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character it cannot use, so the end check is what rejects
  // "1.2.3", of which it reads only 1.2.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

TQorScript_DataReader::TQorScript_DataReader(TQorScript_UnitSourceLookup* parser)
    : Parser(parser) {}

void TQorScript_DataReader::SetSource(std::string text) {
  Source = std::move(text);
  // Texts beyond 2 GiB cannot be addressed by the 32-bit position.
  if (Source.size() > static_cast<std::size_t>(INT32_MAX)) Source.resize(INT32_MAX);
  Size = static_cast<std::int32_t>(Source.size());
  Reset();
}

// Restarts the scan on the current Source, which keeps the texts that includes have already
// inserted. Defines falls back to ver_01 through ver_09, so symbols from an earlier pass are gone.
void TQorScript_DataReader::Reset() {
  Defines.clear();
  for (char digit = '1'; digit <= '9'; ++digit) Defines.insert(std::string("ver_0") + digit);
  Position = 1;
  Kind = scsNone;
  Text.clear();
  Line = 1;
  HintsOn = true;
  WarningsOn = true;
  includeEnds_.clear();
  steppedBackAtEnd_ = false;
}

bool TQorScript_DataReader::SameName(std::string_view a, std::string_view b) const {
  return CaseInsensitive ? SameText1252(a, b) : a == b;
}

// Line rises when the carriage return is consumed, and lineBreakRead_ remembers this for the one
// character just read. Clearing the flag first also covers the end mark, so a StepBack after it
// leaves Line alone.
int TQorScript_DataReader::ReadChar() {
  lineBreakRead_ = false;
  if (Position > Size) return kEnd;
  const int c = static_cast<unsigned char>(Source[static_cast<std::size_t>(Position - 1)]);
  ++Position;
  if (c == 13) {
    ++Line;
    lineBreakRead_ = true;
  }
  return c;
}

int TQorScript_DataReader::PeekChar() const {
  return Position <= Size ? static_cast<unsigned char>(Source[static_cast<std::size_t>(Position - 1)])
                          : kEnd;
}

void TQorScript_DataReader::StepBack() {
  // At the end of the text the step back makes the last character be read once
  // more; doing it a second time would read that character forever.
  if (Position > Size) {
    // For the text "ab" the first step back moves Position from 3 to 2, so "b" comes once more as
    // a name; the second step back is refused and the scan ends.
    if (steppedBackAtEnd_) return;
    steppedBackAtEnd_ = true;
  }
  --Position;
  // The carriage return will be read again and counted then.
  if (lineBreakRead_) --Line;
  lineBreakRead_ = false;
}

void TQorScript_DataReader::SetErrorToken(std::string message) {
  Kind = scsErrorToken;
  Text = std::move(message);
}

// Blanks, comments and directives that yield no token keep the loop going, so one call can pass
// many of them. On false, Kind is scsNone.
bool TQorScript_DataReader::NextToken() {
  Text.clear();
  Kind = scsNone;
  while (Position <= Size) {
    while (Position <= Size && PeekChar() <= 32) ReadChar();
    // Start of the token including an opening brace; INCLUDE replaces the text from here.
    const std::int32_t start = Position;
    const int c = ReadChar();
    if (IsLetter(c) || c == '_') {
      ReadName(c);
      return true;
    }
    if (IsDigit(c)) {
      ReadNumber(c);
      return true;
    }
    std::string_view symbol;
    switch (c) {
      // Reached when only blanks were left, since the loop condition was tested before they were
      // skipped.
      case kEnd: return false;
      case '$': ReadHexNumber(); return true;
      case '#': ReadCharacterCodes(); return true;
      case '\'': ReadString(); return true;
      case '(':
        if (PeekChar() == '*') {
          // The star must be consumed first, or the one in "(*)" would also count as the start of
          // the closing mark.
          ReadChar();
          if (!SkipBlockComment()) return false;
          continue;
        }
        symbol = "(";
        break;
      case '/':
        if (PeekChar() == '/') {
          if (!SkipLineComment()) return false;
          continue;
        }
        symbol = "/";
        break;
      case '<':
      case '>':
        if (PeekChar() == '=') {
          ReadChar();
          symbol = c == '<' ? "<=" : ">=";
        } else if (c == '<' && PeekChar() == '>') {
          ReadChar();
          symbol = "<>";
        } else {
          symbol = c == '<' ? "<" : ">";
        }
        break;
      case ':':
        if (PeekChar() == '=') {
          ReadChar();
          symbol = ":=";
        } else {
          symbol = ":";
        }
        break;
      case ')': symbol = ")"; break;
      case '*': symbol = "*"; break;
      case '+': symbol = "+"; break;
      case ',': symbol = ","; break;
      case '-': symbol = "-"; break;
      case '.': symbol = "."; break;
      case ';': symbol = ";"; break;
      case '=': symbol = "="; break;
      case '@': symbol = "@"; break;
      case '^': symbol = "^"; break;
      case '{': {
        // Handed on to the skip because it may already be the closing brace, as in "{}".
        const int next = ReadChar();
        if (next != '$') {
          if (!SkipBraceComment(next)) return false;
          continue;
        }
        switch (ReadDirective(start)) {
          case DirectiveResult::Token: return true;
          case DirectiveResult::EndOfText: return false;
          case DirectiveResult::Continue: continue;
        }
        return false;
      }
      default: return false;  // a character that no token uses ends the stream
    }
    // Relies on the enum keeping the punctuation kinds between scsPlus and scsNone; a symbol
    // without a match there leaves Kind at scsNone.
    for (int kind = scsPlus; kind < scsNone; ++kind) {
      if (SymbolText(static_cast<TQorScript_Symbol>(kind)) == symbol) {
        Kind = static_cast<TQorScript_Symbol>(kind);
        break;
      }
    }
    Text = symbol;
    return true;
  }
  return false;
}

void TQorScript_DataReader::ReadName(int first) {
  Text.assign(1, static_cast<char>(first));
  for (int c = ReadChar();; c = ReadChar()) {
    if (!IsWordChar(c)) {
      // The character that ended the name belongs to the next token.
      StepBack();
      break;
    }
    Text += static_cast<char>(c);
  }
  Kind = scsIdentifier;
  // Reserved words are compared with the complete name, so a longer name that merely begins with
  // one stays an identifier. Kinds without a text are passed over.
  for (int kind = scsUnkown; kind < scsNone; ++kind) {
    const std::string_view text = SymbolText(static_cast<TQorScript_Symbol>(kind));
    if (!text.empty() && SameName(Text, text)) {
      Kind = static_cast<TQorScript_Symbol>(kind);
      return;
    }
  }
}

// Collects digits, dots, minus signs and exponents without checking their order, and leaves it to
// the conversion to judge the whole. "12" becomes an integer token and "1.5E-3" a float token.
void TQorScript_DataReader::ReadNumber(int first) {
  Kind = scsIntegerValue;
  Text.assign(1, static_cast<char>(first));
  for (;;) {
    const int c = ReadChar();
    const bool exponent = c == 'E' || c == 'e';
    if (c == '.' || exponent) Kind = scsFloatValue;
    // Tested before the "E" is added to Text: "1E-5" goes on, while "1Ex" stops with Text "1" and
    // "x" as the next character.
    if (exponent && PeekChar() != '-' && !IsDigit(PeekChar())) {
      Kind = scsNone;  // the "E" stays consumed
      return;
    }
    if (c != '-' && c != '.' && !IsDigit(c) && !exponent) {
      StepBack();
      break;
    }
    Text += static_cast<char>(c);
  }
  const bool converts = Kind == scsIntegerValue ? IntegerLiteralValue(Text).has_value()
                                                : FloatLiteralValue(Text).has_value();
  // Covers a decimal integer beyond 32 bits as well; a hex literal that does not fit gives an
  // error token instead.
  if (!converts) Kind = scsNone;
}

void TQorScript_DataReader::ReadHexNumber() {
  Text = "$";
  for (int c = ReadChar();; c = ReadChar()) {
    if (!IsHexDigit(c)) {
      StepBack();
      break;
    }
    Text += static_cast<char>(c);
  }
  // "$FF" gives an integer token, "$100000000" needs 33 bits and gives the error token, and a lone
  // "$" is left with scsNone.
  if (IntegerLiteralValue(Text)) {
    Kind = scsIntegerValue;
  } else if (Text.size() > 1) {
    SetErrorToken("Integer constant out of range: " + Text);
  } else {
    Kind = scsNone;
  }
}

// Joins directly adjacent codes into one string token: "#72#105" gives "Hi". Quoted text behind a
// code is a separate token.
void TQorScript_DataReader::ReadCharacterCodes() {
  for (;;) {
    const int c = ReadChar();
    if (!IsDigit(c)) {
      Kind = scsNone;
      return;
    }
    int code = c - '0';
    // At most three digits belong to a code: "#65" gives 6 * 10 + 5 = 65, and "#1234" takes 123
    // and leaves the "4" unread.
    for (int more = 0; more < 2 && IsDigit(PeekChar()); ++more) code = code * 10 + ReadChar() - '0';
    // Codes above 255 wrap to a byte, so "#300" stores 44.
    Text += static_cast<char>(code % 256);
    Kind = scsStringValue;
    if (PeekChar() != '#') return;
    ReadChar();
  }
}

void TQorScript_DataReader::ReadString() {
  Kind = scsStringValue;
  for (int c = ReadChar(); c != kEnd; c = ReadChar()) {
    if (c == '\'') {
      // A doubled quote stands for one quote inside the string: 'It''s' gives It's. A single one
      // ends the token.
      if (PeekChar() != '\'') return;
      ReadChar();
    }
    Text += static_cast<char>(c);
  }
}

bool TQorScript_DataReader::SkipBlockComment() {
  for (int c = ReadChar(); c != kEnd; c = ReadChar()) {
    if (c != '*') continue;
    // The character after a star is consumed whatever it is, so "**)" does not end here.
    c = ReadChar();
    if (c == ')') return true;
    if (c == kEnd) return false;
  }
  return false;
}

// False means the text ended first, which is the ordinary end of a script whose last line is a
// comment.
bool TQorScript_DataReader::SkipLineComment() {
  for (int c = ReadChar(); c != kEnd; c = ReadChar())
    if (c == 13) return true;
  return false;
}

bool TQorScript_DataReader::SkipBraceComment(int current) {
  return SkipToClose(current);
}

// Tests current before reading on, because the brace may already have been consumed as the
// character that ended a name, as in "{$ENDIF}". Reading first would run on to some later brace.
// On success Position is just behind the brace.
bool TQorScript_DataReader::SkipToClose(int& current) {
  while (current != '}') {
    if (current == kEnd) return false;
    current = ReadChar();
  }
  return true;
}

// The character that ends the name is consumed too and handed back in current, so callers must
// look at it before they read further.
std::string TQorScript_DataReader::ReadDirectiveName(int& current) {
  std::string name;
  for (current = ReadChar(); IsWordChar(current); current = ReadChar()) name += static_cast<char>(current);
  return name;
}

std::string TQorScript_DataReader::ReadArgument(int& current, bool includeName) {
  // The argument starts after the character that ended the directive name, unless
  // that character already closed the directive.
  std::string argument;
  if (current == '}') return argument;
  for (current = ReadChar(); includeName ? IsIncludeNameChar(current) : IsWordChar(current);
       current = ReadChar())
    argument += static_cast<char>(current);
  return argument;
}

namespace {
// Follows the reader's case rule: with CaseInsensitive off, only the upper-case spellings are
// found.
Directive FindDirective(const TQorScript_DataReader& reader, std::string_view name) {
  for (std::size_t i = 0; i < kDirectiveNames.size(); ++i)
    if (reader.SameName(name, kDirectiveNames[i])) return static_cast<Directive>(i + 1);
  return Directive::Unknown;
}
}  // namespace

// Entered with "{$" consumed and directiveStart on the brace. Continue sends NextToken back to
// scanning, Token means an error token is ready in Kind and Text, and EndOfText means the text ran
// out first.
TQorScript_DataReader::DirectiveResult TQorScript_DataReader::ReadDirective(
    std::int32_t directiveStart) {
  int current = 0;
  const std::string name = ReadDirectiveName(current);
  const Directive directive = FindDirective(*this, name);
  Text.clear();
  switch (directive) {
    case Directive::Include: {
      const std::string unit = ReadArgument(current, true);
      // The directive must be closed before Include runs, which takes Position as the end of the
      // text to replace.
      if (!SkipToClose(current)) return DirectiveResult::EndOfText;
      return Include(directiveStart, unit);
    }
    case Directive::Define:
    case Directive::Undef:
    case Directive::IfDef:
    case Directive::IfNDef: {
      // Lower-cased on define, undefine and test alike, so these symbols ignore case even with
      // CaseInsensitive off.
      const std::string symbol = LowerCase1252(ReadArgument(current, false));
      if (!SkipToClose(current)) return DirectiveResult::EndOfText;
      if (directive == Directive::Define) {
        Defines.insert(symbol);
      } else if (directive == Directive::Undef) {
        Defines.erase(symbol);
      } else if (Defines.contains(symbol) != (directive == Directive::IfDef)) {
        // Runs when IFDEF finds no symbol or IFNDEF finds one. If the condition holds, scanning
        // simply goes on into the block.
        if (!SkipConditional(false, current)) return DirectiveResult::EndOfText;
      }
      break;
    }
    case Directive::Else:
      // An ELSE met while scanning means the part before it was read, so the part behind it is
      // skipped.
      if (!SkipConditional(true, current)) return DirectiveResult::EndOfText;
      break;
    case Directive::EndIf:
      // No list of open conditions is kept, so ENDIF has nothing to undo.
      if (!SkipToClose(current)) return DirectiveResult::EndOfText;
      break;
    case Directive::Hints:
    case Directive::Warnings: {
      const std::string argument = ReadArgument(current, false);
      if (!SkipToClose(current)) return DirectiveResult::EndOfText;
      bool& target = directive == Directive::Hints ? HintsOn : WarningsOn;
      if (SameName(argument, "ON")) {
        target = true;
      } else if (SameName(argument, "OFF")) {
        target = false;
      } else {
        SetErrorToken("Declaration option invalid. Must be ON or OFF but found " + argument +
                      " instead");
        return DirectiveResult::Token;
      }
      break;
    }
    default:
      if (!SkipToClose(current)) return DirectiveResult::EndOfText;
      // The brace is closed by now, so the next call goes on behind the directive.
      SetErrorToken("Unknown compiler declaration: " + name);
      return DirectiveResult::Token;
  }
  Text.clear();
  Kind = scsNone;
  return DirectiveResult::Continue;
}

TQorScript_DataReader::DirectiveResult TQorScript_DataReader::Include(
    std::int32_t directiveStart, const std::string& name) {
  std::string inserted;
  if (Parser == nullptr || !Parser->GetUnitSource(name, inserted)) {
    SetErrorToken("Could not find include source: " + name);
    return DirectiveResult::Token;
  }
  // Inserted texts that ended before this directive no longer enclose the position.
  while (!includeEnds_.empty() && includeEnds_.back() <= directiveStart) includeEnds_.pop_back();
  // Position is just behind the closing brace: "{$INCLUDE A}" at position 1 gives 13 - 1 = 12.
  const std::int32_t directiveLength = Position - directiveStart;
  // Summed in 64 bits, so a huge unit text cannot overflow before the limit is tested.
  const std::int64_t newSize = std::int64_t{Size} - directiveLength + std::int64_t(inserted.size());
  // The list size is the nesting depth. A unit that includes itself adds an end each time and so
  // runs into the limit.
  if (static_cast<int>(includeEnds_.size()) >= kMaxIncludeDepth || newSize > kMaxSourceSize) {
    SetErrorToken("Include limit exceeded: " + name);
    return DirectiveResult::Token;
  }
  Source.replace(static_cast<std::size_t>(directiveStart - 1),
                 static_cast<std::size_t>(directiveLength), inserted);
  Size = static_cast<std::int32_t>(newSize);
  // Negative when the inserted text is shorter: 5 characters in place of 12 give -7, and the
  // enclosing ends move back by 7.
  const std::int32_t growth = static_cast<std::int32_t>(inserted.size()) - directiveLength;
  for (std::int32_t& end : includeEnds_) end += growth;
  includeEnds_.push_back(directiveStart + static_cast<std::int32_t>(inserted.size()));
  Position = directiveStart;
  Text.clear();
  Kind = scsNone;
  return DirectiveResult::Continue;
}

bool TQorScript_DataReader::SkipConditional(bool elsePart, int& current) {
  int depth = 0;
  // Drops the character left from the opening directive, such as its closing brace, and starts on
  // the text behind it.
  current = ReadChar();
  for (;;) {
    if (current == kEnd) return false;
    if (current != '{') {
      current = ReadChar();
      continue;
    }
    current = ReadChar();
    if (current != '$') continue;  // may itself be the "{" of a directive
    const Directive directive = FindDirective(*this, ReadDirectiveName(current));
    if (directive == Directive::IfDef || directive == Directive::IfNDef) {
      ++depth;
    } else if (directive == Directive::EndIf || (directive == Directive::Else && !elsePart)) {
      if (depth == 0) return SkipToClose(current);
      --depth;
    }
  }
}

}  // namespace qorvex
