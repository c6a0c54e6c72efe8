/*
 * Checks the geometric questions the game asks of a level: which floor is underfoot, what blocks a
 * segment, which lights reach a point, whether a lens flare shows, which path node is looked at
 * and whether an actor's body touches anything. Most tests share a fixture with a ready-built
 * level, an actor whose eye is 1.95 above the floor and a recorder for scripts. The tests of the
 * collision walk build small trees under a bare root instead, so that a single shape decides the
 * result. Expected numbers follow from the positions in the shared level and change with it.
 */
#include "engine/collision_queries.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/walk_level.h"
#include "level/circle.h"
#include "level/cube.h"
#include "level/light.h"
#include "level/path_node.h"
#include "level/sheet.h"
#include "support/recording_script_target.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

using test::AddPlane;
using test::MakePlayerBody;
using test::WalkNode;
using test::WalkRoom;

// Radians per degree: multiply to get radians for sin and cos, divide to turn the result of atan
// back into degrees.
constexpr double kDegrees = 3.14159265358979323846 / 180.0;

// What names the table row or angle in the failure text, as the loops below compare many cases
// from the same line.
void ExpectNear(const TVec3d& Actual, const TVec3d& Expected, const std::string& What) {
  EXPECT_NEAR(Actual.x, Expected.x, 1e-9) << What;
  EXPECT_NEAR(Actual.y, Expected.y, 1e-9) << What;
  EXPECT_NEAR(Actual.z, Expected.z, 1e-9) << What;
}

// Each test gets a fresh level and actor, so tests may switch off rooms, lights and collision
// flags without putting them back.
class WalkLevelTest : public ::testing::Test {
 protected:
  WalkLevelTest() {
    // CollisionTimeMs lives outside the fixture and outlasts the test, so it is saved before any
    // query runs.
    saved_.Save(CollisionTimeMs);
    test::BuildWalkLevel(level_);
    MakePlayerBody(actor_, {0, 1.95, 0});
    SetScriptEventTarget(&scripts_);
  }
  // The script target is a global pointer to a member of this fixture. The destructor body runs
  // before the members are destroyed, so the pointer is cleared while scripts_ still exists.
  ~WalkLevelTest() override { SetScriptEventTarget(nullptr); }

  // The cast to a reference throws if the named node is not a light, so a changed level ends the
  // test there instead of going on with a null pointer.
  TLevel_Light& Light(const std::string& Name) {
    return dynamic_cast<TLevel_Light&>(WalkNode(level_, Name));
  }

  // Declared first and therefore destroyed last, after the level and the actor.
  test::ScopedValues saved_;
  TLevel level_;
  TEngine_Actor actor_;
  test::RecordingScriptTarget scripts_;
};

// Only 1, 2, 4 and 6 have a sound of their own. The gaps 3 and 5 and the top value 255 make sure
// that everything else falls back to the default.
TEST(StepSoundNameTest, NamesByMaterialType) {
  const std::vector<std::pair<int, std::string>> cases = {
      {1, "Game_Step_Water"},   {2, "Game_Step_Metal"},   {4, "Game_Step_Gras"},
      {6, "Game_Step_Wood"},    {0, "Game_Step_Default"}, {3, "Game_Step_Default"},
      {5, "Game_Step_Default"}, {255, "Game_Step_Default"}};
  for (const auto& [type, name] : cases) EXPECT_EQ(StepSoundName(uint8_t(type)), name) << type;
}

// Positive yaw turns from minus z towards plus x, and positive pitch looks down. In the last case
// the level part cos 45 points to minus x and the upward part is sin 45, which has the same value,
// so c serves for both.
TEST(ViewDirectionTest, ForwardIsMinusZTurnedByPitchAndYaw) {
  ExpectNear(ViewDirectionOf({0, 0, 0}), {0, 0, -1}, "straight");
  ExpectNear(ViewDirectionOf({0, 90, 0}), {1, 0, 0}, "yaw 90");
  ExpectNear(ViewDirectionOf({0, 180, 30}), {0, 0, 1}, "yaw 180, roll ignored");
  ExpectNear(ViewDirectionOf({90, 0, 0}), {0, -1, 0}, "pitch 90 looks down");
  const double c = std::cos(45 * kDegrees);
  ExpectNear(ViewDirectionOf({-45, -90, 0}), {-c, c, 0}, "up and left");
}

// Ties two separate calculations together: a camera starting at the origin and flying 1 forward
// must end on the unit view direction. If either sign convention changes alone, picking and flares
// would no longer agree with what the camera shows.
TEST(ViewDirectionTest, IsTheWayTheCameraFliesForward) {
  for (const TVec3d angles : {TVec3d{0, 0, 0}, TVec3d{20, 35, 0}, TVec3d{-60, 200, 5}}) {
    TDGL_Framework_Camera camera;
    camera.SetRotation(angles);
    ASSERT_TRUE(camera.Move(true, -1));  // a negative distance moves forward
    ExpectNear(camera.Position, ViewDirectionOf(angles), "angles " + std::to_string(angles.y));
  }
}

// --- FindFloor ---------------------------------------------------------------------------

TEST_F(WalkLevelTest, FindFloorPutsTheEyeAboveTheFloorAndRunsTheWalkScript) {
  // FindFloor takes the eye position by reference and corrects its height. The floor lies at 0 and
  // the eye belongs 1.95 above it, so 1.9 is raised by 0.05.
  TVec3d position{0, 1.9, 0};
  EXPECT_TRUE(FindFloor(level_, actor_, position, 0.05, 0.1, 0.6));
  EXPECT_DOUBLE_EQ(position.y, 1.95);
  EXPECT_EQ(actor_.WalkOnMaterial, "Game_Step_Wood");
  EXPECT_EQ(actor_.WalkOnMatType, 6);
  TObject* floor = &WalkNode(level_, "Floor");
  // The recorded sender is the floor polygon, not the actor, and the script runs once for the
  // floor that was chosen.
  EXPECT_EQ(scripts_.calls, (std::vector<test::RecordingScriptTarget::Call>{{floor, test::kFloorScript}}));
}

TEST_F(WalkLevelTest, FindFloorNamesTheStepSoundOfTheFloorMaterial) {
  auto& floor = dynamic_cast<TLevel_Polygon&>(WalkNode(level_, "Floor"));
  // 7 has no sound of its own: the name falls back to the default, but WalkOnMatType still keeps
  // the raw 7.
  for (int type : {1, 2, 4, 6, 7}) {
    floor.SoundMaterialType = uint8_t(type);
    TVec3d position{0, 1.95, 0};
    ASSERT_TRUE(FindFloor(level_, actor_, position, 0.05, 0.1, 0.6));
    EXPECT_EQ(actor_.WalkOnMaterial, StepSoundName(uint8_t(type)));
    EXPECT_EQ(actor_.WalkOnMatType, type);
  }
}

TEST_F(WalkLevelTest, FindFloorTakesTheNearestFloorWithinTheStepHeight) {
  // Over the low step the top at 0.5 is nearer than the floor and 0.5 below the step limit.
  TVec3d low{test::kStepLowX, 1.95, -5};
  EXPECT_TRUE(FindFloor(level_, actor_, low, 0.05, 0.1, 0.6));
  // The top of the step at 0.5 plus the eye height 1.95.
  EXPECT_DOUBLE_EQ(low.y, 2.45);
  EXPECT_EQ(actor_.WalkOnMaterial, "Game_Step_Default");
  // Over the high step the top is found, but 0.7 is more than a step.
  TVec3d high{test::kStepHighX, 1.95, -5};
  EXPECT_FALSE(FindFloor(level_, actor_, high, 0.05, 0.1, 0.6));
  EXPECT_DOUBLE_EQ(high.y, 1.95);
  // The floor does have a script, so an empty list also shows that neither call settled on the
  // floor instead of a step, and that the refused high step ran nothing.
  EXPECT_EQ(scripts_.calls.size(), 0u) << "the steps have no walk script";
}

TEST_F(WalkLevelTest, FindFloorMissesFloorsOutOfReachAndRoomsNotVisible) {
  // A marker value: a search that finds nothing must leave the actor's last material as it was,
  // along with the position and the scripts.
  actor_.WalkOnMaterial = "before";
  TVec3d flying{0, 2.1, 0};
  EXPECT_FALSE(FindFloor(level_, actor_, flying, 0.05, 0, 0.6)) << "1.95 reaches down to 0.15";
  EXPECT_DOUBLE_EQ(flying.y, 2.1);
  // State 0 makes the room not visible. The height 1.95 finds the floor in the tests above, so the
  // room state alone causes the miss.
  WalkRoom(level_).LevelRoomState = 0;
  TVec3d standing{0, 1.95, 0};
  EXPECT_FALSE(FindFloor(level_, actor_, standing, 0.05, 0.1, 0.6));
  EXPECT_EQ(actor_.WalkOnMaterial, "before");
  EXPECT_TRUE(scripts_.calls.empty());
}

TEST_F(WalkLevelTest, FindFloorIgnoresPolygonsThatDoNotCollide) {
  // Again the position that normally finds the floor, so the flag alone makes the difference.
  dynamic_cast<TLevel_Polygon&>(WalkNode(level_, "Floor")).DoCollision = false;
  TVec3d position{0, 1.95, 0};
  EXPECT_FALSE(FindFloor(level_, actor_, position, 0.05, 0.1, 0.6));
}

// --- segment tests -------------------------------------------------------------------------

TEST_F(WalkLevelTest, SegmentHitsPolygonGivesTheCrossingOfPolygonsOnly) {
  // The wall stands at z -6 and ends before x 3. The third segment passes right through the lamp
  // at (-9, 2, 0), which is still no hit because a light is not a polygon.
  TVec3d point;
  EXPECT_TRUE(SegmentHitsPolygon(WalkNode(level_, "Wall"), {1, 2, 0}, {1, 2, -10}, point));
  ExpectNear(point, {1, 2, -6}, "crossing");
  EXPECT_FALSE(SegmentHitsPolygon(WalkNode(level_, "Wall"), {3, 2, 0}, {3, 2, -10}, point));
  EXPECT_FALSE(SegmentHitsPolygon(WalkNode(level_, "Lamp"), {-9, 2, 1}, {-9, 2, -1}, point));
  EXPECT_FALSE(SegmentHitsPolygon(WalkNode(level_, "WalkBounds"), {0, 0, 0}, {0, 0, -40}, point))
      << "a cube is no polygon";
}

TEST_F(WalkLevelTest, SegmentBlockedCountsCollidingOrLightBlockingPolygons) {
  struct Case {
    const char* name;
    TVec3d from, to;
    // When false, only polygons that collide count. When true, those that merely block light count
    // as well, which is the difference between the two shade rows.
    bool lightBlocking;
    bool blocked;
  };
  const Case cases[] = {
      {"through the wall", {0, 2, 0}, {0, 2, -10}, false, true},
      {"past the wall", {3, 2, 0}, {3, 2, -10}, false, false},
      {"shade does not collide", {-4, 2, 0}, {-8, 2, 0}, false, false},
      {"shade blocks light", {-4, 2, 0}, {-8, 2, 0}, true, true},
      {"wall blocks light", {0, 2, 0}, {0, 2, -10}, true, true},
      {"bounds faces neither", {0, 2, 0}, {0, 2, -40}, true, true},  // the wall is still there
      {"out through the bounds", {10, 2, 0}, {10, 40, 0}, true, false},
  };
  // Each row is asked twice, without a room, which searches the visible rooms, and with the room
  // itself. As long as the room is visible both answers must agree.
  TLevelRoom& room = WalkRoom(level_);
  for (const Case& c : cases) {
    EXPECT_EQ(SegmentBlocked(level_, c.from, c.to, nullptr, c.lightBlocking), c.blocked) << c.name;
    EXPECT_EQ(SegmentBlocked(level_, c.from, c.to, &room, c.lightBlocking), c.blocked) << c.name;
  }
  // This has to come after the loop, since the calls without a room would find nothing from here
  // on.
  room.LevelRoomState = 0;
  EXPECT_FALSE(SegmentBlocked(level_, {0, 2, 0}, {0, 2, -10}, nullptr, false))
      << "rooms not visible are left out";
  EXPECT_TRUE(SegmentBlocked(level_, {0, 2, 0}, {0, 2, -10}, &room, false))
      << "a room given is tested whatever its state";
  // The time depends on the machine, so nothing more than its sign can be checked.
  EXPECT_GE(CollisionTimeMs, 0.0);
}

// --- GatherLights ----------------------------------------------------------------------------

TEST_F(WalkLevelTest, GatherLightsCases) {
  // Strength is 1 / (1 + 0.5 x distance), so the lamp gives 1 / 1.707 = 0.586 here. A spot is also
  // multiplied by 2 to the power (30 - angle) / 30: at 18.4 degrees that is 0.387 x 1.306 = 0.506.
  // The factor is 2 on the axis and falls to 1 at the cut-off of 30.
  const double lampH = 1 / (1 + 0.5 * std::sqrt(2.0));  // at (-8, 1, 0): d = sqrt 2
  const double spotA = std::atan(1.0 / 3.0) / kDegrees;  // at (-3, 1, 5): 18.4 degrees
  const double spotH = 1 / (1 + 0.5 * std::sqrt(10.0)) * std::pow(2.0, (30 - spotA) / 30);
  const double spotFull = 1 / (1 + 0.5 * std::sqrt(10.0)) * 2.0;  // angle 0
  struct Case {
    const char* name;
    TVec3d position;
    std::function<void(TLevel_Light& lamp, TLevel_Light& spot)> setup;
    std::vector<std::string> lights;
    TVec3d colour;
  };
  // Both lights shine in the level as built. These helpers switch the other one off, so that a row
  // measures a single light.
  const auto lampOnly = [](TLevel_Light&, TLevel_Light& spot) { spot.Shining = 0; };
  const auto spotOnly = [](TLevel_Light& lamp, TLevel_Light&) { lamp.Shining = 0; };
  // The rows cover each reason to leave a light out: distance (1.4 is just below the square root
  // of 2), switched off, hidden, outside the cone, or too weak, where 1 / (1 + 400 x 1.414) is
  // about 0.002. With both lights the strengths add up: 0.506 + 0.203 = 0.709. A spot without a
  // direction counts as if the point were on its axis.
  const std::vector<Case> cases = {
      {"lamp in range", {-8, 1, 0}, lampOnly, {"Lamp"}, {0.5 * lampH, 0.6 * lampH, 0.9 * lampH}},
      {"lamp out of range", {-8, 1, 0},
       [&](TLevel_Light& lamp, TLevel_Light& spot) { lampOnly(lamp, spot), lamp.MaxDistance = 1.4; },
       {}, {0, 0, 0}},
      {"lamp switched off", {-8, 1, 0},
       [&](TLevel_Light& lamp, TLevel_Light& spot) { lampOnly(lamp, spot), lamp.Shining = 0; }, {},
       {0, 0, 0}},
      {"lamp behind the shade", {-4, 1, 0}, lampOnly, {}, {0, 0, 0}},
      {"spot inside its cut-off", {-3, 1, 5}, spotOnly, {"Spot"},
       {0.5 * spotH, 0.6 * spotH, 0.9 * spotH}},
      {"spot outside its cut-off", {-3, 1, 8}, spotOnly, {}, {0, 0, 0}},
      {"negative cut-off counts as its size", {-3, 1, 5},
       [&](TLevel_Light& lamp, TLevel_Light& spot) { spotOnly(lamp, spot), spot.SpotLightCutOff = -30; },
       {"Spot"}, {0.5 * spotH, 0.6 * spotH, 0.9 * spotH}},
      {"both lights", {-3, 1, 5}, [](TLevel_Light&, TLevel_Light&) {}, {"Lamp", "Spot"},
       {0.5 * (spotH + 1 / (1 + 0.5 * std::sqrt(62.0))), 0.6 * (spotH + 1 / (1 + 0.5 * std::sqrt(62.0))),
        0.9 * (spotH + 1 / (1 + 0.5 * std::sqrt(62.0)))}},
      {"too weak", {-8, 1, 0},
       [&](TLevel_Light& lamp, TLevel_Light& spot) { lampOnly(lamp, spot), lamp.LinearAttitution = 400; },
       {}, {0, 0, 0}},
      {"colour capped at 1", {-8, 1, 0},
       [&](TLevel_Light& lamp, TLevel_Light& spot) {
         // 5 x 0.586 = 2.9 is cut to 1, and the negative blue ends at 0, so the colour is limited
         // at both ends.
         lampOnly(lamp, spot), lamp.DiffuseColor = {5, 5, -5, 1};
       },
       {"Lamp"}, {1, 1, 0}},
      {"all attenuations 0", {-8, 1, 0},
       [&](TLevel_Light& lamp, TLevel_Light& spot) {
         lampOnly(lamp, spot);
         // The divisor becomes 0 here. The strength has to come out large, as the 0.25 ends at 1,
         // yet the zero channel must stay 0, while 0 x infinity would be NaN.
         lamp.ConstantAttitution = lamp.LinearAttitution = lamp.ExponentAttitution = 0;
         lamp.DiffuseColor = {1, 0, 0.25, 1};
       },
       {"Lamp"}, {1, 0, 1}},
      {"at the spot itself", test::kSpotPosition, spotOnly, {"Spot"}, {1, 1, 1}},  // h = 2
      {"spot without a direction", {-3, 1, 5},
       [&](TLevel_Light& lamp, TLevel_Light& spot) { spotOnly(lamp, spot), spot.SetDirection({0, 0, 0}); },
       {"Spot"}, {0.5 * spotFull, 0.6 * spotFull, 0.9 * spotFull}},
      {"negative spot exponent", {-3, 1, 5},
       [&](TLevel_Light& lamp, TLevel_Light& spot) { spotOnly(lamp, spot), spot.SpotlightExponent = -2; },
       {}, {0, 0, 0}},
  };
  for (const Case& c : cases) {
    // Built anew for each row, because setup changes the lights and one row's settings would leak
    // into the next.
    TLevel level;
    test::BuildWalkLevel(level);
    c.setup(dynamic_cast<TLevel_Light&>(WalkNode(level, "Lamp")),
            dynamic_cast<TLevel_Light&>(WalkNode(level, "Spot")));
    // The null entry and the colour of 9 are leftovers on purpose. GatherLights must replace both:
    // a null left in the list would be dereferenced when the names are read, and adding to the 9
    // would spoil the colour.
    std::vector<TLevel_Light*> list{nullptr};
    TVec3d colour{9, 9, 9};
    GatherLights(level, c.position, colour, nullptr, list);
    std::vector<std::string> names;
    for (const TLevel_Light* light : list) names.push_back(light->Name);
    EXPECT_EQ(names, c.lights) << c.name;
    ExpectNear(colour, c.colour, c.name);
  }
}

TEST_F(WalkLevelTest, GatherLightsWithoutARoomGivesBlack) {
  level_.CurrentRoom = nullptr;
  // The list and the colour start filled, so the test sees that they are emptied even when there
  // is no room to search.
  std::vector<TLevel_Light*> list{&Light("Lamp")};
  TVec3d colour{1, 1, 1};
  GatherLights(level_, {-8, 1, 0}, colour, nullptr, list);
  EXPECT_TRUE(list.empty());
  ExpectNear(colour, {0, 0, 0}, "no room");
  // CurrentRoom is still null here, so the lamp can only come from the room passed in.
  GatherLights(level_, {-8, 1, 0}, colour, &WalkRoom(level_), list);
  EXPECT_EQ(list.size(), 1u) << "the room given is used";
}

// --- lens flares ---------------------------------------------------------------------------

TEST_F(WalkLevelTest, LensFlareVisibility) {
  // The off-axis flares sit on a circle of radius 4 about the camera, turned away from minus z by
  // 50 and 60 degrees, on either side of the limit of 55.
  const double c50 = std::cos(50 * kDegrees), s50 = std::sin(50 * kDegrees);
  const double c60 = std::cos(60 * kDegrees), s60 = std::sin(60 * kDegrees);
  struct Case {
    const char* name;
    TVec3d camera, angles, flare;
    double fieldOfView;
    bool visible;
  };
  // The limit is the field of view plus 10 degrees. 400 would give 410 and is held at 180, which
  // still includes a flare exactly behind the camera. The shade row shows that polygons which only
  // block light hide flares too. A flare at the camera has no direction and counts as visible.
  const Case cases[] = {
      {"in front", {0, 2, 0}, {0, 0, 0}, {0, 2, -4}, 45, true},
      {"behind the wall", {0, 2, 0}, {0, 0, 0}, test::kFlarePosition, 45, false},
      {"behind the camera", {0, 2, 0}, {0, 0, 0}, {0, 2, 4}, 45, false},
      {"50 degrees off, within 45 + 10", {0, 2, 0}, {0, 0, 0}, {4 * s50, 2, -4 * c50}, 45, true},
      {"60 degrees off, beyond 45 + 10", {0, 2, 0}, {0, 0, 0}, {4 * s60, 2, -4 * c60}, 45, false},
      {"turned towards it", {0, 2, 0}, {0, 60, 0}, {4 * s60, 2, -4 * c60}, 45, true},
      {"limit kept at 180", {0, 2, 0}, {0, 0, 0}, {0, 2, 4}, 400, true},
      {"behind the shade", {-4, 2, 0}, {0, -90, 0}, {-8, 2, 0}, 45, false},
      {"at the camera", {0, 2, 0}, {0, 0, 0}, {0, 2, 0}, 45, true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(IsLensFlareVisible(level_, c.flare, c.camera, c.angles, c.fieldOfView), c.visible)
        << c.name;
  // The same flare was hidden by the wall in the second row. With its room not visible the wall is
  // no longer tested.
  WalkRoom(level_).LevelRoomState = 0;
  EXPECT_TRUE(IsLensFlareVisible(level_, test::kFlarePosition, {0, 2, 0}, {0, 0, 0}, 45))
      << "walls of rooms not visible do not hide";
}

// --- path nodes ----------------------------------------------------------------------------

TEST_F(WalkLevelTest, PickPathNodeReturnsTheNearestIconCrossed) {
  // Both nodes lie on this line of sight. The nearer one comes second in the list, so returning
  // the first one crossed would fail.
  TLevel_PathNode* picked = PickPathNode(level_, {0, 1.5, 0}, {0, 0, 0});
  ASSERT_NE(picked, nullptr);
  ExpectNear(picked->Position, test::kNearNodePosition, "the near node, listed second");
  // From z -4 the near node is behind the camera, which shows that the view is a ray in one
  // direction and not an endless line.
  EXPECT_EQ(PickPathNode(level_, {0, 1.5, -4}, {0, 0, 0})->Position.z, test::kFarNodePosition.z)
      << "from between the two";
  EXPECT_EQ(PickPathNode(level_, {0, 1.5, 0}, {0, 180, 0}), nullptr) << "looking away";
  EXPECT_EQ(PickPathNode(level_, {0, 1.5, 0}, {-30, 0, 0}), nullptr) << "looking above";
  // 0.09 above the node is just inside the icon's reach of 0.1.
  EXPECT_EQ(PickPathNode(level_, {0, 1.5 + 0.09, 0}, {0, 0, 0})->Position.z,
            test::kNearNodePosition.z)
      << "the icon reaches 0.1 about its node";
}

// --- the collision walk --------------------------------------------------------------------

// A plane that counts the segment tests made against it.
class CountingPlane : public TLevel_Plane {
 public:
  bool SegmentHitsPolygon(const TVec3d& From, const TVec3d& To,
                          TVec3d* Crossing = nullptr) const override {
    ++tests;
    return TLevel_Plane::SegmentHitsPolygon(From, To, Crossing);
  }
  // Mutable because the overridden test is const. The override passes on the real plane's answer,
  // so the walk treats this wall like any other.
  mutable int tests = 0;
};

// A wall 0.2 in front of the actor at the origin (eye 1.95).
TLevel_Plane* NearWall(TLevel_RootObject& parent) {
  // The body reaches 0.3 to the front, so a wall at 0.2 is inside it. The corners run around the
  // rectangle, from bottom left over the top to bottom right.
  return AddPlane(parent, "near", {-1, 0, -0.2}, {-1, 3, -0.2}, {1, 3, -0.2}, {1, 0, -0.2});
}

// A bare root without rooms or scripts: whatever a test adds is all the actor can touch.
class CollisionWalkTest : public ::testing::Test {
 protected:
  CollisionWalkTest() { MakePlayerBody(actor_, {0, 1.95, 0}); }
  TLevel_RootObject root_;
  TEngine_Actor actor_;
};

// The wall below the group stays the same throughout and only the group's flags change. The walk
// goes down when either TestChildren or Active is set. With both off, or with no collision data at
// all, the wall is not reached.
TEST_F(CollisionWalkTest, ChildrenAreWalkedOnlyBelowNodesWithAFlag) {
  auto* group = TLevel_RootObject::Create(root_);
  NearWall(*group);
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root_)) << "groups test their children";
  group->Collision->TestChildren = false;
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root_));
  group->Collision->Active = true;  // a plain shape: the box contact alone never holds
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root_)) << "an active node lets the walk descend";
  // This destroys the group's collision data, so the walk must also cope with a node that has
  // none.
  group->Collision.reset();
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root_));
}

TEST_F(CollisionWalkTest, PolygonsCollideByTheFineTestWhenTheirFlagIsSet) {
  TLevel_Plane* wall = NearWall(root_);
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root_));
  wall->DoCollision = false;
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root_));
  wall->DoCollision = true;
  actor_.Position = {0, 1.95, 1};
  // Writing Position does not move the body's box, so it has to be recalculated before the next
  // query. At z 1 the wall is 1.2 away.
  actor_.CalculateBoundsCube();
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root_)) << "a step back";
}

TEST_F(CollisionWalkTest, TheFirstHitEndsTheWalk) {
  NearWall(root_);
  // This plane lies exactly on the near wall, so it would be hit as well if the walk got to it.
  // Only the order of the children decides whether it is tested.
  auto later = std::make_unique<CountingPlane>();
  // The raw pointer is taken before the plane is handed to the tree, because the count is read
  // afterwards.
  CountingPlane* counted = later.get();
  counted->SetCorner1({-1, 0, -0.2});
  counted->SetCorner2({-1, 3, -0.2});
  counted->SetCorner3({1, 3, -0.2});
  counted->SetCorner4({1, 0, -0.2});
  // The normal is derived from the corners, so this follows the last of them.
  counted->CalcHesseNormal();
  TLevel_RootObject::SetParent(later, root_);
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root_));
  EXPECT_EQ(counted->tests, 0);
  // Moves the counting plane ahead of the near wall. Without this half, a count of 0 could also
  // mean that the plane was never reachable.
  root_.Children.MoveOnUpO(counted);
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root_));
  EXPECT_GT(counted->tests, 0) << "now tested first";
}

TEST_F(CollisionWalkTest, CirclesCollideByTheDiscTestBelowTheSecondFlag) {
  auto* circle = TLevel_RootObject::Create<TLevel_Circle>(root_);
  circle->SetRadius(0.5);
  circle->SetPosition({0, 1.2, 0});  // a disc through the body
  circle->UpdateCollision();
  // With Active off and TestChildren on, the circle's own shape is left out and the hit has to
  // come from the disc polygon below it.
  circle->Collision->Active = false;
  circle->Collision->TestChildren = true;
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root_));
  // No UpdateCollision follows these moves, and the answer changes all the same: the disc test
  // goes by the circle's current place.
  circle->SetPosition({3, 1.2, 0});
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root_)) << "beside the body";
  circle->SetPosition({0, 1.2, 0});
  circle->GetPolygon()->DoCollision = false;
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root_)) << "a disc that does not collide";
}

TEST_F(CollisionWalkTest, ActiveShapesCollideByContactAndTheFineTestOfPlanes) {
  // A solid box collides by contact alone.
  auto* box = TLevel_RootObject::Create<TLevel_Cube>(root_);
  box->BeginUpdate();
  box->SetWidth(0.5);
  box->SetHeight(0.5);
  box->SetDepth(0.5);
  box->SetFacesOutward(true);
  box->SetPosition({0, 1, -0.5});
  box->EndUpdate();
  // Called after EndUpdate, so that the collision shape is built from the final size and position.
  box->UpdateCollision();
  // If the box were not active, the checks below would no longer be about contact with an active
  // shape, so the test stops here.
  ASSERT_TRUE(box->Collision->Active);
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root_));
  box->SetPosition({0, 1, -2});
  // An active shape is moved together with its collision data, here and for the sheet below.
  box->UpdateCollision();
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root_));

  // A sheet: its box is touched, and its plane must be hit too.
  auto* sheet = TLevel_RootObject::Create<TLevel_Sheet>(root_);
  // The box stays in the tree at z -2, out of reach, so a hit from here on can only come from the
  // sheet.
  sheet->SetSheetWidth(1);
  sheet->SetSheetHeight(1.5);
  sheet->SetPosition({0, 1.5, -0.2});
  sheet->UpdateCollision();
  ASSERT_TRUE(sheet->Collision->Active);
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root_));
  sheet->SetPosition({0, 1.5, -1});
  sheet->UpdateCollision();
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root_));
}

TEST_F(WalkLevelTest, TheBodyStandsBesideTheLowStepAndIsStoppedByTheHighOne) {
  // This matches what FindFloor does with the same steps. The low one, 0.5 high, passes under the
  // body's box and can be climbed. The high one, 0.7, stops the body and is also refused as a
  // floor.
  TLevel_RootObject& root = *WalkRoom(level_).Root;
  // The front of the body (depth 0.3) just past the risers at z = -3.
  MakePlayerBody(actor_, {test::kStepLowX, 1.95, test::kRiserZ + 0.28});
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root)) << "the body's box starts 0.5 above its floor";
  // The same distance as for the low step: at 0.28 from the riser the front of the body is 0.02
  // past it, so only the height of the step differs.
  MakePlayerBody(actor_, {test::kStepHighX, 1.95, test::kRiserZ + 0.28});
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root));
  MakePlayerBody(actor_, {test::kStepHighX, 1.95, test::kRiserZ - 1});
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root)) << "inside the high step";
  // The wall is at z -6, so the body is 0.2 away and reaches it with its 0.3. At z -5 below there
  // is a gap of 0.7.
  MakePlayerBody(actor_, {0, 1.95, -5.8});
  EXPECT_TRUE(ActorCollidesWithTree(actor_, root)) << "at the wall";
  MakePlayerBody(actor_, {0, 1.95, -5});
  EXPECT_FALSE(ActorCollidesWithTree(actor_, root));
}

}  // namespace
}  // namespace qorvex
