// The gamma ramp of a gamma value, and reads and writes of the display's ramp through SDL or a
// test's override.
#include "platform/display_gamma.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

namespace qorvex {
namespace {

TEST(GammaRampTest, OneIsTheIdentity) {
  const TGammaRamp Ramp = GammaRamp(1.0);
  for (size_t I = 0; I < Ramp.Red.size(); ++I) {
    // White is therefore 255 x 256 = 65280, not the 65535 that 16 bits could hold.
    EXPECT_EQ(Ramp.Red[I], I * 256);
    EXPECT_EQ(Ramp.Green[I], I * 256);
    EXPECT_EQ(Ramp.Blue[I], I * 256);
  }
}

TEST(GammaRampTest, FollowsThePowerCurve) {
  // 255 x sqrt(64 / 255) = 127.75.
  EXPECT_EQ(GammaRamp(2.0).Red[64], 128 * 256);
  // The ends stay fixed: 0 to a positive power is 0, and 255 / 255 = 1 to any power is 1.
  EXPECT_EQ(GammaRamp(2.0).Blue[0], 0);
  EXPECT_EQ(GammaRamp(2.0).Green[255], 255 * 256);
  // 255 x (128 / 255)^2 = 64.25.
  EXPECT_EQ(GammaRamp(0.5).Green[128], 64 * 256);
}

TEST(GammaRampTest, EveryGammaGivesARampWithinRange) {
  // These values make the exponent 1 / gamma infinite, negative, NaN, zero or huge. Converting a
  // double that is NaN or out of range to uint16_t is undefined, so the ramp has to bound its
  // values before it stores them.
  for (const double G : {0.0, -1.0, -0.0, std::numeric_limits<double>::quiet_NaN(),
                         std::numeric_limits<double>::infinity(), 1e-300}) {
    SCOPED_TRACE(G);
    const TGammaRamp Ramp = GammaRamp(G);
    for (const uint16_t Entry : Ramp.Red) EXPECT_LE(Entry, 255 * 256);
  }
  // Gamma 0 raises to the power infinity: black below white.
  EXPECT_EQ(GammaRamp(0.0).Red[254], 0);
  // 1 to the power infinity stays 1, while 254 / 255 is below 1 and has dropped to 0.
  EXPECT_EQ(GammaRamp(0.0).Red[255], 255 * 256);
}

TEST(DisplayGammaTest, WithoutAWindowSdlReadsAndWritesNothing) {
  TGammaRamp Ramp = GammaRamp(2.0);
  EXPECT_FALSE(ReadDisplayGammaRamp(nullptr, Ramp));
  // A failed read leaves the caller's ramp as it was.
  EXPECT_EQ(Ramp, GammaRamp(2.0));
  EXPECT_FALSE(WriteDisplayGammaRamp(nullptr, Ramp));
}

TEST(DisplayGammaTest, AnOverrideTakesReadsAndWrites) {
  std::vector<TGammaRamp> Written;
  // Neither function looks at the window, so the null windows below succeed here although SDL's
  // path refuses them.
  const TDisplayGammaControl Control{[](SDL_Window*, TGammaRamp& Ramp) {
                                       Ramp = GammaRamp(0.5);
                                       return true;
                                     },
                                     [&Written](SDL_Window*, const TGammaRamp& Ramp) {
                                       Written.push_back(Ramp);
                                       return true;
                                     }};
  // Control is handed over by address and its writer holds a reference to Written, so both have to
  // live until the override is removed at the end of the test.
  OverrideDisplayGammaControl(&Control);
  TGammaRamp Read;
  EXPECT_TRUE(ReadDisplayGammaRamp(nullptr, Read));
  EXPECT_EQ(Read, GammaRamp(0.5));
  EXPECT_TRUE(WriteDisplayGammaRamp(nullptr, GammaRamp(3.0)));
  // Exactly one ramp arrived, so neither installing the override nor reading through it caused a
  // write.
  EXPECT_EQ(Written, std::vector<TGammaRamp>{GammaRamp(3.0)});
  // Null restores SDL's path, where a null window fails again.
  OverrideDisplayGammaControl(nullptr);
  EXPECT_FALSE(ReadDisplayGammaRamp(nullptr, Read));
}

}  // namespace
}  // namespace qorvex
