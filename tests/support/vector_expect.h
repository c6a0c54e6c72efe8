// Near-equality of vectors for the tests.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "core/vector_math.h"

namespace qorvex::test {

// An absolute bound, meant for values of modest size: near 1e8 neighbouring doubles already lie
// farther apart than this.
inline constexpr double kVectorTolerance = 1e-9;

// Checks each component by itself and goes on after a failure, so one call can report up to three.
inline void ExpectNear(const TVec3d& Actual, const TVec3d& Expected, const std::string& What = {}) {
  EXPECT_NEAR(Actual.x, Expected.x, kVectorTolerance) << What;
  EXPECT_NEAR(Actual.y, Expected.y, kVectorTolerance) << What;
  EXPECT_NEAR(Actual.z, Expected.z, kVectorTolerance) << What;
}

}  // namespace qorvex::test
