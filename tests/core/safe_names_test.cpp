// The checks of names a peer gives: bare file names and relative names confined below a folder.
#include "core/safe_names.h"

#include <gtest/gtest.h>

#include <string>

namespace qorvex {
namespace {

TEST(SafeNames, BareAndConfinedNames) {
  const struct {
    std::string Name;
    bool Bare;
    bool Confined;
  } Cases[] = {
      {"a.qMd", true, true},
      {"", false, false},
      {".", false, false},
      {"..", false, false},
      {"..x", true, true},
      {"a\\b", false, true},
      {"a/b", false, true},
      {"c:x", false, false},
      {"a\tb", false, false},
      {std::string(1, '\x7F'), true, true},
      {"\xE9t\xE9", true, true},  // 8-bit text stays allowed
      {std::string(255, 'n'), true, true},
      {std::string(256, 'n'), false, false},
      {"Pics\\Set1", false, true},
      {"Pics//x", false, false},
      {"Pics\\", false, false},
      {"\\x", false, false},
      {"/x", false, false},
      {"..\\x", false, false},
      {"a\\..\\b", false, false},
      {"a\\.\\b", false, false},
      {std::string(255, 'n') + "\\" + std::string(255, 'n'), false, true},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(IsBareFileName(Case.Name), Case.Bare) << Case.Name;
    EXPECT_EQ(IsConfinedRelativeName(Case.Name), Case.Confined) << Case.Name;
  }
}

}  // namespace
}  // namespace qorvex
