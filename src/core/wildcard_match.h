#pragma once
// File-name patterns: "*" matches any run of bytes (also an empty one), "?" exactly one byte,
// "*.*" every name; letters compare without regard to case (Windows-1252). Time is linear in
// the product of the lengths, whatever the stars.
#include <string_view>

namespace qorvex {

bool MatchWildcard(std::string_view Pattern, std::string_view Name);

}  // namespace qorvex
