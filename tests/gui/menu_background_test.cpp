// The animated menu background's clock: Init and the layers' offsets over time.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "gui/menu_background.h"
#include "support/recording_viewer.h"

namespace qorvex {
namespace {

// Checks the background's clock without drawing, so no GL context is made. Update takes the total
// time in seconds, stores it in milliseconds and derives both layers' offsets from it; Init sets
// all of that back to zero, whatever an earlier Update left.
TEST(MenuBackgroundTest, InitTakesTheTextureAndClearsTheOffsetsAndTime) {
  test::RecordingHost Host(64, 60);
  TMenuManager_Background Background(Host);
  Background.Update(7.5);
  Background.Init(42);
  EXPECT_EQ(Background.Texture, 42u);
  EXPECT_EQ(Background.Layer1U, 0);
  EXPECT_EQ(Background.Layer1V, 0);
  EXPECT_EQ(Background.Layer2U, 0);
  EXPECT_EQ(Background.Layer2V, 0);
  EXPECT_EQ(Background.Time, 0);
}

TEST(MenuBackgroundTest, OffsetsAtTheStart) {
  test::RecordingHost Host(64, 60);
  TMenuManager_Background Background(Host);
  Background.Init(0);
  Background.Update(0);
  EXPECT_FLOAT_EQ(Background.Layer1U, 0);
  EXPECT_FLOAT_EQ(Background.Layer1V, 0);
  // The second layer does not start at zero: its phases at time 0 are 2000 / 1200 = 5/3 and 1000 /
  // 1200 = 5/6.
  EXPECT_FLOAT_EQ(Background.Layer2U, static_cast<float>(-std::sin(5.0 / 3) * 0.08));
  EXPECT_FLOAT_EQ(Background.Layer2V, static_cast<float>(std::sin(5.0 / 6) * 0.1));
  EXPECT_NEAR(Background.Layer2U, -0.0796, 1e-4);
  EXPECT_NEAR(Background.Layer2V, 0.0740, 1e-4);
  EXPECT_EQ(Background.Time, 0);
}

TEST(MenuBackgroundTest, OffsetsFollowTheTotalTimeInMilliseconds) {
  test::RecordingHost Host(64, 60);
  TMenuManager_Background Background(Host);
  Background.Update(1.234);
  const double T = 1234;
  EXPECT_NEAR(Background.Time, T, 1e-9);
  EXPECT_NEAR(Background.Layer1U, std::sin(T / 1000) * 0.05, 1e-6);
  // A swing plus a steady drift: at 1234 ms the swing is 0.0472 and the drift 0.1111, which gives
  // -0.0639.
  EXPECT_NEAR(Background.Layer1V, std::sin(T / 1000) * 0.05 - T * 0.00009, 1e-6);
  EXPECT_NEAR(Background.Layer2U, -std::sin((T + 2000) / 1200) * 0.08, 1e-6);
  EXPECT_NEAR(Background.Layer2V, std::sin((T + 1000) / 1200) * 0.1 - T * 0.00006, 1e-6);
}

TEST(MenuBackgroundTest, SecondLayerPulsesBetweenATenthAndFull) {
  EXPECT_NEAR(TMenuManager_Background::SecondLayerFactor(0), 0.1, 1e-12);
  EXPECT_NEAR(TMenuManager_Background::SecondLayerFactor(3500 * std::numbers::pi), 1, 1e-12);
  // Halfway to the peak the factor is the mean of 0.1 and 1.
  EXPECT_NEAR(TMenuManager_Background::SecondLayerFactor(1750 * std::numbers::pi), 0.55, 1e-12);
}

}  // namespace
}  // namespace qorvex
