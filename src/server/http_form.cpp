/*
 * Looks up and decodes form fields, and escapes text for HTML. GetFormField cuts the raw data into
 * pairs first and decodes only the value it found, so an encoded separator cannot split a field.
 */
#include "server/http_form.h"

#include <string_view>

#include "core/text_replace.h"
#include "server/http_response.h"

namespace qorvex {

namespace {

// Returns -1 for a character that is no hexadecimal digit; DecodeFormValue tests for that before
// it computes a byte.
int HexDigitValue(char Digit) {
  if (Digit >= '0' && Digit <= '9') return Digit - '0';
  if (Digit >= 'a' && Digit <= 'f') return Digit - 'a' + 10;
  if (Digit >= 'A' && Digit <= 'F') return Digit - 'A' + 10;
  return -1;
}

}  // namespace

std::string GetFormField(const std::string& Data, const std::string& Name) {
  const size_t Query = Data.find('?');
  std::string_view Pairs(Data);
  if (Query != std::string::npos) Pairs.remove_prefix(Query + 1);
  while (true) {
    const size_t End = Pairs.find('&');
    const std::string_view Pair = Pairs.substr(0, End);
    const size_t Equals = Pair.find('=');
    // Names are compared as sent, undecoded and case-sensitive. A pair without "=" is all name, so
    // it matches with an empty value, which looks the same as a missing field.
    if (Pair.substr(0, Equals) == Name) {
      const std::string_view Value =
          Equals == std::string_view::npos ? std::string_view() : Pair.substr(Equals + 1);
      // In "a=1%262&b=3" the field a is "1&2", because "%26" becomes "&" only after the split.
      return EntitiesToUmlauts(DecodeFormValue(std::string(Value)),
                               TUmlautDirection::ToCharacters);
    }
    if (End == std::string_view::npos) return "";
    Pairs.remove_prefix(End + 1);
  }
}

std::string DecodeFormValue(const std::string& Text, bool ToLineBreaks) {
  std::string Decoded;
  Decoded.reserve(Text.size());
  for (size_t At = 0; At < Text.size(); ++At) {
    const char Byte = Text[At];
    if (Byte == '+') {
      Decoded += ' ';
    } else if (Byte == '%' && At + 2 < Text.size() && HexDigitValue(Text[At + 1]) >= 0 &&
               HexDigitValue(Text[At + 2]) >= 0) {
      // "%41" gives 4 * 16 + 1 = 65, "A". Output is not read again, so "%2B" stays a plus and does
      // not become a blank.
      Decoded += static_cast<char>(HexDigitValue(Text[At + 1]) * 16 + HexDigitValue(Text[At + 2]));
      At += 2;
    } else {
      Decoded += Byte;
    }
  }
  // Works on the decoded text, so line breaks sent as "%0D%0A" are converted too.
  return ToLineBreaks ? ReplaceAll(Decoded, "<br>", "\r\n") : ReplaceAll(Decoded, "\r\n", "<br>");
}

std::string HtmlEscape(const std::string& Text) {
  std::string Escaped;
  Escaped.reserve(Text.size());
  // A single pass over the input, so the "&" of an inserted entity is not escaped again.
  for (const char Byte : Text) {
    switch (Byte) {
      case '&': Escaped += "&amp;"; break;
      case '<': Escaped += "&lt;"; break;
      case '>': Escaped += "&gt;"; break;
      case '"': Escaped += "&quot;"; break;
      default: Escaped += Byte;
    }
  }
  return Escaped;
}

}  // namespace qorvex
