/*
 * Peels lines off the front of a shrinking view without copying text.
 */
#include "gui/text_lines.h"

namespace qorvex {

bool NextTextLine(std::string_view& Rest, std::string_view& Line) {
  if (Rest.empty()) return false;
  const size_t Break = Rest.find_first_of("\r\n");
  if (Break == std::string_view::npos) {
    Line = Rest;
    Rest = {};
    return true;
  }
  Line = Rest.substr(0, Break);
  // A CR in the last byte has no successor to look at and counts alone.
  const bool CrLf = Rest[Break] == '\r' && Break + 1 < Rest.size() && Rest[Break + 1] == '\n';
  Rest.remove_prefix(Break + (CrLf ? 2 : 1));
  return true;
}

}  // namespace qorvex
