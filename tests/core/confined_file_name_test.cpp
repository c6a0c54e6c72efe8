// The relative names that may stand below a local folder.
#include <gtest/gtest.h>

#include <string_view>

#include "core/confined_file_name.h"

namespace qorvex {
namespace {

TEST(ConfinedFileName, NamesThatLeaveTheirFolderAreRefused) {
  // Slash and backslash both separate parts. Dots inside a longer part are harmless, so "..x.qMp"
  // passes, but a part of exactly one or two dots is refused even where the path would end inside
  // the folder, as in "a/../x.qMp". Drive prefixes and control characters fail too.
  const struct {
    std::string_view name;
    bool confined;
  } Cases[] = {
      {"Hall.qMp", true},          {"Trip\\Rome\\D.qtp", true}, {"a/b.qtp", true},         {"..x.qMp", true},
      {"x..\\y.qMp", true},        {"..\\x.qMp", false},        {"a\\..\\..\\x.qMp", false}, {"a\\..", false},
      {"\\x.qMp", false},          {"/x.qMp", false},           {"C:x.qMp", false},        {"C:\\x.qMp", false},
      {"a/../x.qMp", false},       {"..", false},               {"", true},
      {"a//x.qMp", false},         {"a\\.\\x.qMp", false},     {"a\tb.qMp", false},
  };
  for (const auto& Case : Cases) EXPECT_EQ(IsConfinedFileName(Case.name), Case.confined) << Case.name;
}

}  // namespace
}  // namespace qorvex
