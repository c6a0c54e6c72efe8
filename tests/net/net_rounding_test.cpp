// The number encodings of the records: colour and unit-vector bytes round ties to even and hold
// values to their range; doubles become floats without overflow or NaN.
#include "net/net_rounding.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace qorvex {
namespace {

// The expected bytes fit scaling by 127, rounding, then adding 127: 0.5 gives 63.5, rounded to the
// even 64, so 191. Rounding after the addition would turn 190.5 into 190. NaN gets the byte of 0.
TEST(NetRounding, UnitVectorBytes) {
  const struct {
    double Component;
    uint8_t Byte;
  } Cases[] = {{1, 254}, {-1, 0}, {0.5, 191}, {-0.5, 63}, {2, 254}, {-7, 0}, {NAN, 127},
               {0, 127}, {INFINITY, 254}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(NetUnitVectorByte(Case.Component), Case.Byte) << Case.Component;
  }
  // Decoding and encoding again must give the same byte, so a value passed on repeatedly does not
  // drift.
  for (const uint8_t Byte : {0, 63, 127, 191, 254}) {
    EXPECT_EQ(NetUnitVectorByte(NetUnitVectorFromByte(Byte)), Byte);
  }
  EXPECT_EQ(NetUnitVectorFromByte(254), 1.0);
  EXPECT_EQ(NetUnitVectorFromByte(0), -1.0);
}

// 0.5 * 255 = 127.5 goes to the even 128. NaN becomes 0 here, not the middle value as for unit
// vectors.
TEST(NetRounding, ColorBytes) {
  const struct {
    double Component;
    uint8_t Byte;
  } Cases[] = {{1, 255}, {0.5, 128}, {-0.2, 0}, {1.7, 255}, {NAN, 0}, {0, 0}, {-INFINITY, 0}};
  for (const auto& Case : Cases) {
    EXPECT_EQ(NetColorByte(Case.Component), Case.Byte) << Case.Component;
  }
  EXPECT_EQ(NetColorFromByte(255), 1.0);
  EXPECT_EQ(NetColorFromBytes(NetColorBytes({1, 0, 51 / 255.0})), (TVec3d{1, 0, 0.2}));
}

TEST(NetRounding, SinglesStayFiniteAndKeepTheirSign) {
  constexpr float kLargest = std::numeric_limits<float>::max();
  const struct {
    double Value;
    float Single;
  } Cases[] = {{1e300, kLargest}, {-1e300, -kLargest}, {INFINITY, kLargest},
               {-INFINITY, -kLargest}, {NAN, 0}, {-3.5, -3.5f}, {0.1, 0.1f}};
  for (const auto& Case : Cases) EXPECT_EQ(NetSingle(Case.Value), Case.Single) << Case.Value;
}

// Values are held at the ends, not wrapped: cut to 16 bits, 70000 would become 4464 and -1 would
// become 65535.
TEST(NetRounding, CountsAreHeldToU16) {
  const struct {
    int64_t Value;
    uint16_t Sent;
  } Cases[] = {{0, 0}, {7, 7}, {65535, 65535}, {65536, 65535}, {70000, 65535}, {-1, 0},
               {INT64_MIN, 0}, {INT64_MAX, 65535}};
  for (const auto& Case : Cases) EXPECT_EQ(NetCountU16(Case.Value), Case.Sent) << Case.Value;
}

}  // namespace
}  // namespace qorvex
