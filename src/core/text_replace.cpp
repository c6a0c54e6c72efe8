/*
 * Copies the text piece by piece into a new string, never searching inserted text again, so To may
 * contain From.
 */
#include "core/text_replace.h"

namespace qorvex {

std::string ReplaceAll(std::string_view Text, std::string_view From, std::string_view To) {
  // An empty From would match without moving Start, and the loop would not end.
  if (From.empty()) return std::string(Text);
  std::string Result;
  size_t Start = 0;
  for (size_t Found = Text.find(From); Found != std::string_view::npos; Found = Text.find(From, Start)) {
    Result.append(Text.substr(Start, Found - Start)).append(To);
    Start = Found + From.size();
  }
  Result.append(Text.substr(Start));
  return Result;
}

}  // namespace qorvex
