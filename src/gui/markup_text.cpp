/*
 * Copies the text byte by byte and adds a space after a '[' that a '/' follows: "a[/b" gives "a[
 * /b".
 */
#include "gui/markup_text.h"

namespace qorvex {

std::string MarkupSafeText(std::string_view Text) {
  std::string Safe;
  Safe.reserve(Text.size());
  for (size_t Index = 0; Index < Text.size(); ++Index) {
    Safe += Text[Index];
    if (Text[Index] == '[' && Index + 1 < Text.size() && Text[Index + 1] == '/') Safe += ' ';
  }
  return Safe;
}

}  // namespace qorvex
