/*
 * Runs MatchWildcard over a table of patterns and names and prints both strings when a row
 * disagrees.
 */
#include "core/wildcard_match.h"

#include <gtest/gtest.h>

#include <string>

namespace qorvex {
namespace {

// "*.*" accepts a name without a dot and even an empty one, while "?" needs a character. Letter
// case is ignored, also for the bytes C9 and E9.
TEST(WildcardMatchTest, Table) {
  const struct {
    const char* pattern;
    const char* name;
    bool match;
  } cases[] = {
      {"*.*", "noextension", true},
      {"*.*", "", true},
      {"*", "", true},
      {"*", "abc", true},
      {"?", "", false},
      {"?", "a", true},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"A*.TXT", "a.txt", true},
      {"*.txt", "a.txt.bak", false},
      {"*b*", "abc", true},
      {"\xC9*", "\xE9t\xE9", true},
      {"a*b*c", "aXbYbZc", true},
      {"a*b*c", "aXbYbZ", false},
      {"", "", true},
      {"", "a", false},
      {"**", "x", true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MatchWildcard(c.pattern, c.name), c.match) << c.pattern << " " << c.name;
}

}  // namespace
}  // namespace qorvex
