// The typed INI values both programs' configuration files use.
#include "script/ini_values.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

namespace qorvex {
namespace {

struct IniFloatCase {
  const char* Text;
  std::optional<double> Expected;
};

// Text that parses but has no finite value, such as 1e999, is refused like malformed text, so
// callers see nullopt for both.
TEST(IniValues, RealsReadWithPointOrCommaAndOnlyWhenFinite) {
  const IniFloatCase Cases[] = {
      {"9.81", 9.81},     {"9,81", 9.81},        {" -2.5e1 ", -25.0}, {"+3", 3.0},
      {"NaN", std::nullopt}, {"1e999", std::nullopt}, {"inf", std::nullopt},
      {"", std::nullopt}, {"1.2.3", std::nullopt}, {"abc", std::nullopt},
  };
  for (const IniFloatCase& Case : Cases) {
    SCOPED_TRACE(Case.Text);
    EXPECT_EQ(ParseIniFloat(Case.Text), Case.Expected);
  }
}

// Values from the typed writers are read back, and raw strings show how the readers treat other
// text: a dollar sign marks hexadecimal, so $10 is 16, and unusable or missing text yields the
// caller's default.
TEST(IniValues, TypedValuesRoundTripAndKeepDefaultsForBadText) {
  IniFile Ini;
  WriteInteger(Ini, "S", "Int", -42);
  WriteBool(Ini, "S", "On", true);
  WriteBool(Ini, "S", "Off", false);
  WriteFloat(Ini, "S", "Real", 9.81);
  Ini.WriteString("S", "Hex", "$10");
  Ini.WriteString("S", "Seven", "7");
  Ini.WriteString("S", "Bad", "12a");
  Ini.WriteString("S", "Huge", "1e300");

  EXPECT_EQ(Ini.ReadString("S", "On", ""), "1");
  EXPECT_EQ(Ini.ReadString("S", "Off", ""), "0");
  EXPECT_EQ(Ini.ReadString("S", "Real", ""), "9.81");
  EXPECT_EQ(ReadInteger(Ini, "S", "Int", 0), -42);
  EXPECT_EQ(ReadInteger(Ini, "S", "Hex", 0), 16);
  EXPECT_EQ(ReadInteger(Ini, "S", "Bad", 5), 5);
  EXPECT_EQ(ReadInteger(Ini, "S", "Missing", 5), 5);
  EXPECT_TRUE(ReadBool(Ini, "S", "On", false));
  EXPECT_FALSE(ReadBool(Ini, "S", "Off", true));
  // Nonzero integers count as true, so 7 does too, although WriteBool stores 1.
  EXPECT_TRUE(ReadBool(Ini, "S", "Seven", false));
  EXPECT_TRUE(ReadBool(Ini, "S", "Bad", true));
  EXPECT_DOUBLE_EQ(ReadFloat(Ini, "S", "Real", 0), 9.81);
  EXPECT_DOUBLE_EQ(ReadFloat(Ini, "S", "Huge", 0), 1e300);
  // 1e300 is a valid double but exceeds the range of a float, about 3.4e38, so the default comes
  // back instead of infinity.
  EXPECT_EQ(ReadSingle(Ini, "S", "Huge", 2.0f), 2.0f);
  EXPECT_EQ(ReadSingle(Ini, "S", "Missing", 2.0f), 2.0f);
}

}  // namespace
}  // namespace qorvex
