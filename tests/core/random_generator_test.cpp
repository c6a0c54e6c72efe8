/*
 * Checks TRandomGenerator against a separate copy of its formula. Each draw first advances the
 * seed; NextFraction then divides the new seed by 2^32, and NextBelow takes the high 32 bits of
 * the new seed times the bound. Instances keep their own seeds, so a private one can repeat its
 * sequence.
 */
#include "core/random_generator.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

// The formula, written out independently in 64-bit arithmetic.
uint64_t NextSeed(uint64_t seed) { return (seed * 134775813ull + 1ull) % 4294967296ull; }

TEST(RandomGeneratorTest, FractionsFollowTheFormula) {
  TRandomGenerator generator(12345);
  uint64_t seed = 12345;
  for (int i = 0; i < 1000; ++i) {
    seed = NextSeed(seed);
    ASSERT_EQ(generator.NextFraction(), double(seed) / 4294967296.0) << "draw " << i;
    ASSERT_EQ(generator.Seed(), seed);
  }
}

TEST(RandomGeneratorTest, IntegersBelowAreHighBitsOfTheProduct) {
  TRandomGenerator generator(0xDEADBEEF);
  uint64_t seed = 0xDEADBEEF;
  for (uint32_t n : {1u, 2u, 7u, 100u, 2147483645u, 0xFFFFFFFFu}) {
    for (int i = 0; i < 50; ++i) {
      seed = NextSeed(seed);
      const uint32_t value = generator.NextBelow(n);
      // Seed and bound are both below 2^32, so their product fits in 64 bits. Dividing by 2^32
      // keeps the result below the bound; a bound of 1 gives 0.
      ASSERT_EQ(value, uint32_t(seed * n / 4294967296ull)) << n;
      ASSERT_LT(value, n);
    }
  }
  EXPECT_EQ(generator.NextBelow(0), 0u);
}

TEST(RandomGeneratorTest, KnownStartOfTheZeroSeedSequence) {
  TRandomGenerator generator;
  EXPECT_EQ(generator.NextFraction(), 1.0 / 4294967296.0);
  EXPECT_EQ(generator.Seed(), 1u);
  // Seed 134775814: 134775814 * 1000 / 2^32 = 31.38.
  EXPECT_EQ(generator.NextBelow(1000), 31u);
  EXPECT_EQ(generator.Seed(), 134775814u);
}

TEST(RandomGeneratorTest, PrivateInstanceLeavesTheSharedSequenceAlone) {
  const uint32_t shared = RandomGenerator.Seed();
  TRandomGenerator layout(42);
  layout.NextBelow(10);
  layout.NextFraction();
  EXPECT_EQ(RandomGenerator.Seed(), shared);

  TRandomGenerator again(42);
  again.NextBelow(10);
  again.NextFraction();
  EXPECT_EQ(again.Seed(), layout.Seed());
}

}  // namespace
}  // namespace qorvex
