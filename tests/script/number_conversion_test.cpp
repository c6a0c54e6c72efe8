/*
 * Checks the conversions between numbers and text in both directions, mostly as tables of input
 * and expected output fed to a shared parameterised test. The Try functions report bad text as
 * nullopt, while StrToInt and StrToFloat throw EConvertError with a German message quoting the
 * text. Float formatting and parsing take their separators from the TRegionalSettings passed in; a
 * default-constructed value gives a decimal point, comma grouping and a dollar sign. The last test
 * ties both directions together by formatting singles and parsing them back.
 */
#include "script/number_conversion.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/integer_text.h"
#include "script/convert_error.h"

namespace qorvex::system_unit {
namespace {

TRegionalSettings CommaSettings() {
  TRegionalSettings settings;
  settings.DecimalSeparator = ',';
  settings.ThousandSeparator = '.';
  return settings;
}

struct IntCase {
  const char* Text;
  std::optional<int32_t> Expected;
};

class StrToIntTest : public testing::TestWithParam<IntCase> {};

TEST_P(StrToIntTest, ParsesOrRejects) {
  EXPECT_EQ(TryStrToInt(GetParam().Text), GetParam().Expected) << '"' << GetParam().Text << '"';
}

// Leading spaces are skipped, but a trailing space or a leading tab is an error. Hexadecimal text
// may fill all 32 bits and is taken as a bit pattern, so $FFFFFFFF gives -1 and $80000000 the
// minimum, while $100000000 needs a 33rd bit and fails. Decimal text is held to the signed range,
// so 2147483648 fails although -2147483648 is accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToIntTest,
    testing::Values(IntCase{"31", 31}, IntCase{" 31", 31}, IntCase{"   +31", 31}, IntCase{"$1F", 31},
                    IntCase{"$1f", 31}, IntCase{"0x1F", 31}, IntCase{"0X1F", 31}, IntCase{"x1F", 31},
                    IntCase{"X1F", 31}, IntCase{"-$1F", -31}, IntCase{"00031", 31}, IntCase{"0", 0},
                    IntCase{"-0", 0}, IntCase{"2147483647", 2147483647},
                    IntCase{"-2147483648", std::numeric_limits<int32_t>::min()},
                    IntCase{"$FFFFFFFF", -1}, IntCase{"$7FFFFFFF", 2147483647},
                    IntCase{"$80000000", std::numeric_limits<int32_t>::min()},
                    IntCase{"", std::nullopt}, IntCase{" ", std::nullopt}, IntCase{"31 ", std::nullopt},
                    IntCase{"1.0", std::nullopt}, IntCase{"2147483648", std::nullopt},
                    IntCase{"-2147483649", std::nullopt}, IntCase{"$100000000", std::nullopt},
                    IntCase{"99999999999999999999", std::nullopt}, IntCase{"$", std::nullopt},
                    IntCase{"0x", std::nullopt}, IntCase{"-", std::nullopt}, IntCase{"1F", std::nullopt},
                    IntCase{"3 1", std::nullopt}, IntCase{"$G", std::nullopt}, IntCase{"--1", std::nullopt},
                    IntCase{"\t31", std::nullopt}, IntCase{"$ 1F", std::nullopt}));

TEST(StrToInt, EmbeddedNulIsNotAnEnd) {
  // The explicit length keeps the zero byte in the view; a parser that stopped there, as for a C
  // string, would return 31.
  EXPECT_EQ(TryStrToInt(std::string_view("31\0", 3)), std::nullopt);
}

TEST(StrToInt, FailureMessageQuotesTheTextInWindows1252) {
  try {
    StrToInt("31 ");
    FAIL() << "no exception";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'31 ' ist kein g\xFC" "ltiger Integerwert");
  }
}

TEST(IntToStr, SignAndDigits) {
  EXPECT_EQ(IntToStr(0), "0");
  EXPECT_EQ(IntToStr(-42), "-42");
  EXPECT_EQ(IntToStr(std::numeric_limits<int32_t>::min()), "-2147483648");
}

// One call of FloatToStrF. Precision is the count of significant digits; Digits is the count of
// decimals for the fixed, number and currency formats and the minimum count of exponent digits for
// ffExponent.
struct FloatFormatCase {
  long double Value;
  uint8_t Format;
  int Precision;
  int Digits;
  const char* Expected;
};

class FloatToStrFTest : public testing::TestWithParam<FloatFormatCase> {};

TEST_P(FloatToStrFTest, Formats) {
  const FloatFormatCase& c = GetParam();
  EXPECT_EQ(FloatToStrF(c.Value, c.Format, c.Precision, c.Digits, TRegionalSettings{}), c.Expected)
      << "format " << int(c.Format) << " precision " << c.Precision << " digits " << c.Digits;
}

constexpr long double kNaN = std::numeric_limits<long double>::quiet_NaN();
constexpr long double kInf = std::numeric_limits<long double>::infinity();

// Float literals are widened exactly, so 15 digits expose the single's real value: 0.96f is
// 0.959999978542328. Exponent form starts below 0.0001 and when the integer part has more digits
// than the precision: at precision 15, 123456789012345 stays plain and 1234567890123456 becomes
// 1.23456789012346E15. Precision is held between 2 and 18, as the cases for 1 and 30 show. A
// negative zero loses its sign.
INSTANTIATE_TEST_SUITE_P(
    General, FloatToStrFTest,
    testing::Values(FloatFormatCase{0.96f, ffGeneral, 15, 0, "0.959999978542328"},
                    FloatFormatCase{0.1f, ffGeneral, 15, 0, "0.100000001490116"},
                    FloatFormatCase{1.0f, ffGeneral, 15, 0, "1"},
                    FloatFormatCase{100.0L, ffGeneral, 15, 0, "100"},
                    FloatFormatCase{-2.5L, ffGeneral, 15, 0, "-2.5"},
                    FloatFormatCase{0.0L, ffGeneral, 15, 0, "0"},
                    FloatFormatCase{-0.0L, ffGeneral, 15, 0, "0"},
                    FloatFormatCase{0.0001L, ffGeneral, 15, 0, "0.0001"},
                    FloatFormatCase{0.00001L, ffGeneral, 15, 0, "1E-5"},
                    FloatFormatCase{-0.000015L, ffGeneral, 15, 0, "-1.5E-5"},
                    FloatFormatCase{1.5e20L, ffGeneral, 15, 0, "1.5E20"},
                    FloatFormatCase{123456789012345.0L, ffGeneral, 15, 0, "123456789012345"},
                    FloatFormatCase{1234567890123456.0L, ffGeneral, 15, 0, "1.23456789012346E15"},
                    FloatFormatCase{9.9999999999999999L, ffGeneral, 15, 0, "10"},
                    FloatFormatCase{0.125L, ffGeneral, 2, 0, "0.13"},  // half up
                    FloatFormatCase{0.96f, ffGeneral, 1, 0, "0.96"},   // precision at least 2
                    FloatFormatCase{0.96f, ffGeneral, 30, 0, "0.959999978542327881"},
                    FloatFormatCase{2.5L, 5, 15, 0, "2.5"},  // unknown codes are general
                    FloatFormatCase{kNaN, ffGeneral, 15, 0, "NAN"},
                    FloatFormatCase{kInf, ffFixed, 15, 2, "INF"},
                    FloatFormatCase{-kInf, ffCurrency, 15, 2, "-INF"},
                    FloatFormatCase{std::numeric_limits<float>::max(), ffGeneral, 15, 0,
                                    "3.40282346638529E38"},
                    FloatFormatCase{std::numeric_limits<float>::denorm_min(), ffGeneral, 15, 0,
                                    "1.40129846432482E-45"}));

// A value that rounds to zero drops its minus, so -0.001 with two decimals is 0.00. Halves round
// away from zero, so -1.5 without decimals is -2. A decimals count of -3 acts as 0 and one of 25
// is capped. When the integer part needs more digits than the precision, as 1e20 does at precision
// 5, ffFixed falls back to the general form.
INSTANTIATE_TEST_SUITE_P(
    Others, FloatToStrFTest,
    testing::Values(FloatFormatCase{1.5L, ffExponent, 4, 2, "1.500E+00"},
                    FloatFormatCase{-0.00125L, ffExponent, 3, 3, "-1.25E-003"},
                    FloatFormatCase{0.0L, ffExponent, 3, 2, "0.00E+00"},
                    FloatFormatCase{12345.0L, ffExponent, 2, 0, "1.2E+4"},
                    FloatFormatCase{12345.0L, ffExponent, 2, 9, "1.2E+0004"},  // digits at most 4
                    FloatFormatCase{1234.5L, ffFixed, 15, 2, "1234.50"},
                    FloatFormatCase{0.125L, ffFixed, 15, 2, "0.13"},
                    FloatFormatCase{0.001L, ffFixed, 15, 2, "0.00"},
                    FloatFormatCase{-0.001L, ffFixed, 15, 2, "0.00"},
                    FloatFormatCase{-1.5L, ffFixed, 15, 0, "-2"},
                    FloatFormatCase{1.5L, ffFixed, 15, 25, "1.500000000000000000"},
                    FloatFormatCase{1.5L, ffFixed, 15, -3, "2"},
                    FloatFormatCase{1e20L, ffFixed, 5, 2, "1E20"},  // integer part beyond precision
                    FloatFormatCase{1234.5L, ffNumber, 15, 2, "1,234.50"},
                    FloatFormatCase{-1234567.891L, ffNumber, 15, 1, "-1,234,567.9"},
                    FloatFormatCase{123.0L, ffNumber, 15, 0, "123"},
                    FloatFormatCase{1234.5L, ffCurrency, 15, 2, "$1,234.50"},
                    FloatFormatCase{-1234.5L, ffCurrency, 15, 2, "($1,234.50)"}));

TEST(FloatToStr, UsesTheSettingsSeparators) {
  const TRegionalSettings comma = CommaSettings();
  EXPECT_EQ(FloatToStr(0.96f, comma), "0,959999978542328");
  EXPECT_EQ(FloatToStrF(1234.5L, ffNumber, 15, 2, comma), "1.234,50");
  EXPECT_EQ(FloatToStrF(1.5L, ffExponent, 3, 1, comma), "1,50E+0");
  TRegionalSettings noGrouping;
  // A zero separator turns grouping off instead of putting a zero byte between the digits.
  noGrouping.ThousandSeparator = 0;
  EXPECT_EQ(FloatToStrF(1234567.0L, ffNumber, 15, 0, noGrouping), "1234567");
}

TEST(FloatToStrF, CurrencyLayouts) {
  TRegionalSettings settings;
  settings.CurrencyString = "EUR";
  const char* positive[] = {"EUR1.00", "1.00EUR", "EUR 1.00", "1.00 EUR"};
  for (int layout = 0; layout < 4; ++layout) {
    settings.CurrencyFormat = layout;
    EXPECT_EQ(FloatToStrF(1.0L, ffCurrency, 15, 2, settings), positive[layout]) << layout;
  }
  const char* negative[] = {"(EUR1.00)",  "-EUR1.00",  "EUR-1.00",  "EUR1.00-",
                            "(1.00EUR)",  "-1.00EUR",  "1.00-EUR",  "1.00EUR-",
                            "-1.00 EUR",  "-EUR 1.00", "1.00 EUR-", "EUR 1.00-",
                            "EUR -1.00",  "1.00- EUR", "(EUR 1.00)", "(1.00 EUR)"};
  // CurrencyFormat is still 3 from the loop above, which puts the currency last, yet layout 0
  // gives (EUR1.00): negative amounts take their layout from NegCurrFormat alone.
  for (int layout = 0; layout < 16; ++layout) {
    settings.NegCurrFormat = layout;
    EXPECT_EQ(FloatToStrF(-1.0L, ffCurrency, 15, 2, settings), negative[layout]) << layout;
  }
}

struct FloatParseCase {
  const char* Text;
  std::optional<float> Expected;
};

class StrToFloatTest : public testing::TestWithParam<FloatParseCase> {};

TEST_P(StrToFloatTest, ParsesOrRejects) {
  const auto parsed = TryStrToFloat(GetParam().Text, TRegionalSettings{});
  // Stops here on a mismatch, so that when parsed holds a value the expected one does too and both
  // can be dereferenced below.
  ASSERT_EQ(parsed.has_value(), GetParam().Expected.has_value()) << '"' << GetParam().Text << '"';
  if (parsed) {
    EXPECT_EQ(*parsed, *GetParam().Expected) << '"' << GetParam().Text << '"';
  }
}

// Out of range is not an error: 1e39 becomes infinity and 1e-50 becomes 0, even with exponents too
// long for a 32-bit integer, yet the words INF and NAN are refused. In the long literal the 1
// stands 51 places after the point, so with e60 the value is 1e9; mantissa and exponent have to be
// combined before rounding to float, as the mantissa alone would underflow to 0. Unlike with
// StrToInt, trailing spaces are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, StrToFloatTest,
    testing::Values(FloatParseCase{"1.5", 1.5f}, FloatParseCase{"  1.5  ", 1.5f},
                    FloatParseCase{"-1.5e2", -150.0f}, FloatParseCase{"+0.25", 0.25f},
                    FloatParseCase{"1E3", 1000.0f}, FloatParseCase{"2e-1", 0.2f},
                    FloatParseCase{".5", 0.5f}, FloatParseCase{"5.", 5.0f},
                    FloatParseCase{"0.96", 0.96f}, FloatParseCase{"000.000", 0.0f},
                    FloatParseCase{"1e39", std::numeric_limits<float>::infinity()},
                    FloatParseCase{"-1e39", -std::numeric_limits<float>::infinity()},
                    FloatParseCase{"1e99999999999", std::numeric_limits<float>::infinity()},
                    FloatParseCase{"1e-50", 0.0f}, FloatParseCase{"1e-99999999999", 0.0f},
                    FloatParseCase{"0.000000000000000000000000000000000000000000000000001e60", 1e9f},
                    FloatParseCase{"", std::nullopt}, FloatParseCase{" ", std::nullopt},
                    FloatParseCase{".", std::nullopt}, FloatParseCase{"-", std::nullopt},
                    FloatParseCase{"1.5.2", std::nullopt}, FloatParseCase{"1,5", std::nullopt},
                    FloatParseCase{"1,000", std::nullopt}, FloatParseCase{"1e", std::nullopt},
                    FloatParseCase{"1e+", std::nullopt}, FloatParseCase{"e5", std::nullopt},
                    FloatParseCase{"1 000", std::nullopt}, FloatParseCase{"abc", std::nullopt},
                    FloatParseCase{"1.5x", std::nullopt}, FloatParseCase{"--1", std::nullopt},
                    FloatParseCase{"NAN", std::nullopt}, FloatParseCase{"INF", std::nullopt},
                    FloatParseCase{"0x10", std::nullopt}));

TEST(StrToFloat, DecimalSeparatorComesFromTheSettings) {
  const TRegionalSettings comma = CommaSettings();
  EXPECT_EQ(TryStrToFloat("1,5", comma), 1.5f);
  // The point is the thousand separator here, and grouping is not accepted in input, so the text
  // fails rather than reading as 15.
  EXPECT_EQ(TryStrToFloat("1.5", comma), std::nullopt);
  try {
    StrToFloat("1.5", comma);
    FAIL() << "no exception";
  } catch (const EConvertError& error) {
    EXPECT_STREQ(error.what(), "'1.5' ist kein g\xFC" "ltiger Gleitkommawert");
  }
}

TEST(StrToFloat, RoundTripsFormattedSingles) {
  const TRegionalSettings settings;
  // The spread of magnitudes reaches both plain and exponent form. Nine significant digits
  // identify a single, so 18 leave room to spare and exact equality is fair, even for 1.0e-38f,
  // which is subnormal.
  for (float value : {0.96f, 0.1f, 3.14159f, -1.0e-7f, 6.02e23f, 1.0e-38f}) {
    EXPECT_EQ(StrToFloat(FloatToStrF(value, ffGeneral, 18, 0, settings), settings), value) << value;
  }
}

}  // namespace
}  // namespace qorvex::system_unit
