// The first-person camera: positions, angles, moves with their veto and correction, the smoothed
// eye and the Bezier path.
#include "engine/camera.h"
#include "support/vector_expect.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace qorvex {
namespace {

using test::ExpectNear;

// The result means "already there", not "moved". Writing the Position field directly leaves
// Changed false, so the first check shows that asking for the current place marks nothing. A
// different place returns false although the camera does go there.
TEST(Camera, SetPositionReportsTrueOnlyForTheCurrentPosition) {
  TDGL_Framework_Camera camera;
  camera.Position = {1, 2, 3};
  EXPECT_TRUE(camera.SetPosition({1, 2, 3}));
  EXPECT_FALSE(camera.Changed);

  int changes = 0;
  camera.OnChange = [&](TObject*) { ++changes; };
  EXPECT_FALSE(camera.SetPosition({1, 2, 4}));
  EXPECT_TRUE(camera.Changed);
  EXPECT_EQ(camera.Position, (TVec3d{1, 2, 4}));
  // SetPosition sets Changed but leaves OnChange uncalled, unlike Move, Slide and Lift below,
  // which do both.
  EXPECT_EQ(changes, 0);
}

// Angle holds pitch in x, yaw in y and roll in z. Yaw is brought back by one turn when it passes
// 360 either way: 300 + 200 = 500 becomes 140. Exactly 360 is left alone, so code comparing yaws
// must expect both 0 and 360.
TEST(Camera, TurnPitchAndRollCases) {
  const struct {
    TVec3d start;
    double turn, pitch, roll;
    TVec3d expected;
  } cases[] = {
      {{0, 300, 0}, 200, 0, 0, {0, 140, 0}},     // above 360: one turn back
      {{0, -300, 0}, -200, 0, 0, {0, -140, 0}},  // below -360: one turn forward
      {{0, 350, 0}, 10, 0, 0, {0, 360, 0}},      // 360 itself stays
      {{0, 10, 0}, 0, 100, 0, {90, 10, 0}},      // pitch limited to 90
      {{-80, 0, 0}, 0, -30, 0, {-90, 0, 0}},     // and to -90
      {{20, 0, 0}, 0, 15, 0, {35, 0, 0}},
      {{0, 0, 350}, 0, 0, 30, {0, 0, 380}},      // roll is not limited
  };
  // All three calls run for every row, with 0 for the angles the row does not test, so a row also
  // shows that a zero turn or roll changes nothing.
  for (const auto& c : cases) {
    TDGL_Framework_Camera camera;
    camera.Angle = c.start;
    camera.Turn(c.turn);
    camera.Pitch(c.pitch);
    camera.Roll(c.roll);
    ExpectNear(camera.Angle, c.expected);
    EXPECT_TRUE(camera.Changed);  // Pitch always marks the camera changed
  }
}

// Forward is minus z at yaw 0, and a positive distance moves backwards. With Fly the pitch shares
// the distance out: 2 back at pitch 30 gives 2 x 0.5 = 1 up and 2 x 0.866 along z. Without Fly the
// pitch is ignored and the height stays. Lift subtracts, so 0.5 takes y from 2 to 1.5.
TEST(Camera, MovesAlongTheViewSidewaysAndUp) {
  const double s30 = 0.5, c30 = std::sqrt(3.0) / 2;
  const struct {
    const char* name;
    TVec3d angle;
    int kind;  // 0 Move without Fly, 1 Move with Fly, 2 Slide, 3 Lift
    double distance;
    TVec3d expected;  // from (1, 2, 3)
  } cases[] = {
      {"level, yaw 0", {0, 0, 0}, 0, 2, {1, 2, 5}},
      {"level, negative moves forward", {0, 0, 0}, 0, -2, {1, 2, 1}},
      {"level, yaw 90", {0, 90, 0}, 0, 2, {-1, 2, 3}},
      {"level ignores pitch 30", {30, 0, 0}, 0, 2, {1, 2, 5}},
      {"fly at pitch 0", {0, 0, 0}, 1, 2, {1, 2, 5}},
      {"fly at pitch 30", {30, 0, 0}, 1, 2, {1, 2 + 2 * s30, 3 + 2 * c30}},
      {"fly at pitch 30, forward", {30, 0, 0}, 1, -2, {1, 2 - 2 * s30, 3 - 2 * c30}},
      {"fly at pitch 30, yaw 90", {30, 90, 0}, 1, 2, {1 - 2 * c30, 2 + 2 * s30, 3}},
      {"slide, yaw 0", {0, 0, 0}, 2, 2, {3, 2, 3}},
      {"slide, yaw 90", {0, 90, 0}, 2, 2, {1, 2, 5}},
      {"lift", {0, 0, 0}, 3, 0.5, {1, 1.5, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TDGL_Framework_Camera camera;
    camera.Position = {1, 2, 3};
    camera.Angle = c.angle;
    int changes = 0;
    camera.OnChange = [&](TObject* sender) {
      EXPECT_EQ(sender, &camera);
      ++changes;
    };
    const bool moved = c.kind == 0   ? camera.Move(false, c.distance)
                       : c.kind == 1 ? camera.Move(true, c.distance)
                       : c.kind == 2 ? camera.Slide(c.distance)
                                     : camera.Lift(c.distance);
    EXPECT_TRUE(moved);
    ExpectNear(camera.Position, c.expected);
    EXPECT_TRUE(camera.Changed);
    // One move is reported once, even when it changes several coordinates.
    EXPECT_EQ(changes, 1);
  }
}

// The handler is asked before the camera moves and gets the new position by reference. Clearing
// the flag must leave Position, Changed and OnChange untouched, and the move returns false.
TEST(Camera, OnMoveSeesTheMoveAndMayVetoOrCorrectIt) {
  TDGL_Framework_Camera camera;
  camera.Position = {1, 2, 3};
  int changes = 0;
  camera.OnChange = [&](TObject*) { ++changes; };
  // Holds old and new position in turn, so the three refused moves leave six entries.
  std::vector<TVec3d> asked;
  camera.OnMove = [&](TObject* sender, const TVec3d& oldPosition, TVec3d& newPosition,
                      bool& allowed) {
    EXPECT_EQ(sender, &camera);
    EXPECT_TRUE(allowed);
    asked.push_back(oldPosition);
    asked.push_back(newPosition);
    allowed = false;
  };
  EXPECT_FALSE(camera.Lift(1));
  EXPECT_FALSE(camera.Move(true, 1));
  EXPECT_FALSE(camera.Slide(1));
  EXPECT_EQ(camera.Position, (TVec3d{1, 2, 3}));
  EXPECT_FALSE(camera.Changed);
  EXPECT_EQ(changes, 0);
  ASSERT_EQ(asked.size(), 6u);
  EXPECT_EQ(asked[0], (TVec3d{1, 2, 3}));
  // Lift(1) asks for y 2 - 1 = 1, since a positive lift goes down.
  EXPECT_EQ(asked[1], (TVec3d{1, 1, 3}));

  // A handler that corrects the move (the collision layer's answer) is taken.
  camera.OnMove = [](TObject*, const TVec3d&, TVec3d& newPosition, bool&) { newPosition.y = 7; };
  // The lift itself would end at y 1. The 7 shows that the camera takes the position as the
  // handler leaves it, not the one it worked out before the call.
  EXPECT_TRUE(camera.Lift(1));
  EXPECT_EQ(camera.Position, (TVec3d{1, 7, 3}));
  EXPECT_TRUE(camera.Changed);
  EXPECT_EQ(changes, 1);
}

// Only the height is smoothed; x and z jump to the camera at once. The climb per call is (gap x 2
// + 3) x time, so it slows as the gap closes but keeps a minimum speed and does arrive.
TEST(Camera, SmoothedEyeClimbsGentlyAndDropsAtOnce) {
  TDGL_Framework_Camera camera;
  camera.Position = {4, 2, 5};
  camera.CalcPosition = {0, 1, 0};
  camera.CalcCameraPosition(0.1, 10);
  ExpectNear(camera.CalcPosition, {4, 1.5, 5});  // ((2 - 1) x 2 + 3) x 0.1
  camera.CalcCameraPosition(0.1, 10);
  ExpectNear(camera.CalcPosition, {4, 1.5 + 0.4, 5});  // (0.5 x 2 + 3) x 0.1
  // The gap is 0.1 here and the step would be (0.1 x 2 + 3) x 1 = 3.2, so the result has to be cut
  // off at the eye.
  camera.CalcCameraPosition(1.0, 10);
  ExpectNear(camera.CalcPosition, {4, 2, 5});  // never past the eye

  camera.Position = {4, 0.5, 6};  // a step down
  // The short time of 0.01 matters: a smoothed drop would cover only a fraction of the 1.5, so
  // landing on 0.5 shows that going down is not smoothed.
  camera.CalcCameraPosition(0.01, 10);
  ExpectNear(camera.CalcPosition, {4, 0.5, 6});

  camera.Position = {9, 9, 9};
  camera.ResetCalcPosition();
  EXPECT_EQ(camera.CalcPosition, camera.Position);
}

// The path is a quadratic curve with t = (time - start) / duration. At time 11 that is 1 / 2, so x
// = 0.25 x 0 + 0.5 x 2 + 0.25 x 4 = 2. The vectors are blended with the same weights and are not
// brought back to length 1.
TEST(Camera, BezierPathRunsFromStartOverControlToEnd) {
  TDGL_Framework_Camera camera;
  camera.Bezier_SetStartPoint({0, 0, 0}, {1, 0, 0});
  camera.Bezier_SetCtrlPoint({2, 4, 0}, {0, 1, 0});
  camera.Bezier_SetEndPoint({4, 0, 8}, {0, 0, 1});
  camera.Bezier_Initiate(10, 2);
  const struct {
    double time;
    bool running;
    TVec3d point, vector;
  } cases[] = {
      {10, true, {0, 0, 0}, {1, 0, 0}},
      {11, true, {2, 2, 2}, {0.25, 0.5, 0.25}},  // t 0.5: 1/4 start + 1/2 control + 1/4 end
      {12, true, {4, 0, 8}, {0, 0, 1}},
      {15, false, {4, 0, 8}, {0, 0, 1}},
  };
  // The end time itself still counts as running. Later times return false but go on giving the end
  // point, so a caller may use the point whatever the result.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.time);
    TVec3d point, vector;
    EXPECT_EQ(camera.Bezier_GetPoint(c.time, point, vector), c.running);
    ExpectNear(point, c.point);
    ExpectNear(vector, c.vector);
  }

  // A duration of 0 would divide by zero, so it is replaced by 1. Time 10.5 is then halfway and
  // gives the same middle point as above.
  camera.Bezier_Initiate(10, 0);  // a second
  EXPECT_EQ(camera.BezierDuration, 1.0);
  TVec3d point, vector;
  EXPECT_TRUE(camera.Bezier_GetPoint(10.5, point, vector));
  ExpectNear(point, {2, 2, 2});
  EXPECT_TRUE(camera.Bezier_GetPoint(11, point, vector));
  EXPECT_FALSE(camera.Bezier_GetPoint(11.001, point, vector));
}

// Asking before Bezier_Initiate must not yield NaN. The exact comparison with the start point,
// which was not set either, would fail on one.
TEST(Camera, BezierPathWithoutInitiateHasAFiniteSecond) {
  TDGL_Framework_Camera camera;
  camera.Bezier_SetEndPoint({4, 0, 8}, {0, 0, 1});
  TVec3d point, vector;
  EXPECT_TRUE(camera.Bezier_GetPoint(0, point, vector));
  EXPECT_EQ(point, (TVec3d{0, 0, 0}));
}

// Reaching SUCCEED is the whole check. The test sets up no GL context, so the camera has to notice
// that by itself.
TEST(Camera, DrawCameraWithoutAContextDoesNothing) {
  TDGL_Framework_Camera camera;
  camera.Position = {1, 2, 3};
  camera.DrawCamera();  // a GL call here would abort inside the loader
  SUCCEED();
}

}  // namespace
}  // namespace qorvex
