#pragma once
// The file-name filter of the open dialog and the playlist editor's folder walk: a name passes
// when no mask is given, or when any non-blank mask matches it ("*" and "?" over the whole name,
// letters folded as Windows-1252; core/wildcard_match.h). Masks have no set syntax, so none is
// malformed.
#include <string>
#include <string_view>
#include <vector>

namespace qorvex {

bool MatchesFileMasks(std::string_view Name, const std::vector<std::string>& Masks);

}  // namespace qorvex
