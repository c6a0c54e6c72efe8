/*
 * Tests a file name against a list of wildcard masks, stopping at the first that matches.
 */
#include "gui/file_masks.h"

#include <algorithm>

#include "core/text_trim.h"
#include "core/wildcard_match.h"

namespace qorvex {

bool MatchesFileMasks(std::string_view Name, const std::vector<std::string>& Masks) {
  if (Masks.empty()) return true;
  return std::any_of(Masks.begin(), Masks.end(), [Name](const std::string& Mask) {
    // Trim only tests for blankness: the mask is matched with its spaces, and a list of nothing
    // but blank masks passes no name.
    return !Trim(Mask).empty() && MatchWildcard(Mask, Name);
  });
}

}  // namespace qorvex
