// Room states and the portal traversal, without GL: frusta from the matrices.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/script_event.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "support/portal_rooms.h"
#include "support/recording_script_target.h"

namespace qorvex {
namespace {

using test::JoinRooms;

// Only a mark: the recording target runs no script, and SetUp's callback compares this text to
// decide whether to close the sender.
constexpr char kCloseScript[] = "Portal.Close";
const TVec3d kLookAhead{0, 0, 0};   // along -z
const TVec3d kLookBack{0, 180, 0};  // along +z

// A corridor of three rooms (portals P0 at z = -5 and P1 at z = -15) with a recording script
// target whose "Portal.Close" clears the sender's CheckVisible.
class Visibility : public ::testing::Test {
 public:
  // Public, as is Level, because the Arrange functions are lambdas outside the class and change
  // the corridor through a Visibility reference.
  TLevel_Portal* Portal(int Index) const { return Level.Portals->Items()[size_t(Index)]; }
  TLevel Level;

 protected:
  void SetUp() override {
    test::BuildCorridor(Level, 3, false);
    Scripts.onRun = [this](std::string_view Script) {
      if (Script != kCloseScript) return;
      static_cast<TLevel_Portal*>(Scripts.eventObject)->CheckVisible = 0;
    };
    SetScriptEventTarget(&Scripts);
  }
  void TearDown() override {
    // The target was registered by the address of the member Scripts, so it must be cleared before
    // the fixture is destroyed.
    SetScriptEventTarget(nullptr);
    FlushFreedNodes();
  }

  // A mirror of room Index: a plane whose bounding corners form a 2 x 2 square at Centre,
  // across z, or another polygon.
  TLevel_Polygon* AddMirror(int Index, bool Plane, const TVec3d& Centre) {
    TLevelRoom& Room = *Level.Rooms[size_t(Index)];
    TLevel_Polygon* Mirror = Plane ? TLevel_RootObject::Create<TLevel_Plane>(*Room.Geometry)
                                   : TLevel_RootObject::Create<TLevel_Polygon>(*Room.Geometry);
    // The parity of i picks the side in x, i < 2 the side in y. For a Centre of (0, 0, -12) the
    // corners are (-1, -1), (1, -1), (-1, 1) and (1, 1), each at z = -12.
    for (size_t i = 0; i < 4; ++i) {
      Mirror->BoundingCorners[i] = {Centre.x + (i % 2 == 0 ? -1 : 1),
                                    Centre.y + (i < 2 ? -1 : 1), Centre.z};
    }
    Room.ReflectElements->Children.Add(Mirror);
    return Mirror;
  }
  std::vector<int> States() const {
    std::vector<int> Result;
    for (const auto& Room : Level.Rooms) Result.push_back(Room->LevelRoomState);
    return Result;
  }
  // Clears the states first, as the walk marks the rooms it reaches and the result would otherwise
  // include earlier marks. A negative CameraRoom stands for a camera in no room and passes
  // nullptr. Frustum stays set for tests that look at it afterwards.
  void See(int CameraRoom, const TVec3d& Eye, const TVec3d& Angles) {
    Level.SetRoomStates(0);
    Frustum = test::ViewFrustum(Eye, Angles);
    Level.CalcVisibleRooms(CameraRoom < 0 ? nullptr : Level.Rooms[size_t(CameraRoom)].get(),
                           Frustum, Eye);
  }

  TFrustum Frustum;
  test::RecordingScriptTarget Scripts;
};

// Arrange may be empty; otherwise it changes the corridor before the walk. Expected has one state
// per room in level order, 2 for visible and 0 for not reached. ScriptRuns is the number of
// scripts the walk must start.
struct TTraversalCase {
  std::string Name;
  std::function<void(Visibility&)> Arrange;
  int CameraRoom;
  TVec3d Eye;
  TVec3d Angles;
  std::vector<int> Expected;
  size_t ScriptRuns = 0;
};

// Visibility already derives from ::testing::Test, so only the parameter interface is added;
// TestWithParam would bring in a second Test base.
class Traversal : public Visibility, public ::testing::WithParamInterface<TTraversalCase> {};

TEST_P(Traversal, MarksTheRoomsInView) {
  const TTraversalCase& Case = GetParam();
  if (Case.Arrange) Case.Arrange(*this);
  See(Case.CameraRoom, Case.Eye, Case.Angles);
  EXPECT_EQ(States(), Case.Expected);
  EXPECT_EQ(Scripts.calls.size(), Case.ScriptRuns);
}

// The rooms lie along -z with P0 at -5 and P1 at -15, so the eye and the angle decide which doors
// are ahead. From z = -10 looking along -z only P1 is in view, which gives {0, 2, 2}. An eye at z
// = -5 is inside the box of P0, which is then passed although the view is turned away, giving {2,
// 2, 0}. Without a camera room the whole corridor is marked, even when looking back.
INSTANTIATE_TEST_SUITE_P(
    Cases, Traversal,
    ::testing::Values(
        TTraversalCase{"OpenCorridor", nullptr, 0, {0, 0, 0}, kLookAhead, {2, 2, 2}},
        TTraversalCase{"CameraInNoRoom", nullptr, -1, {0, 0, 0}, kLookBack, {2, 2, 2}},
        TTraversalCase{"ClosedPortal",
                       [](Visibility& T) { T.Portal(0)->Visible = 0; }, 0, {0, 0, 0}, kLookAhead,
                       {2, 0, 0}},
        TTraversalCase{"LookingAway", nullptr, 0, {0, 0, 0}, kLookBack, {2, 0, 0}},
        TTraversalCase{"ScriptClosesPortalOfCameraRoom",
                       [](Visibility& T) { T.Portal(0)->BeforeCalcVisibleCheck = kCloseScript; },
                       0, {0, 0, 0}, kLookAhead, {2, 0, 0}, 1},
        TTraversalCase{"ScriptOfDeeperPortalNeverRuns",
                       [](Visibility& T) { T.Portal(1)->BeforeCalcVisibleCheck = kCloseScript; },
                       0, {0, 0, 0}, kLookAhead, {2, 2, 2}},
        // From the far side a portal leads into room A.
        TTraversalCase{"OtherSideSeesRoomA", nullptr, 2, {0, 0, -20}, kLookBack, {2, 2, 2}},
        TTraversalCase{"FacingSideSeesRoomB", nullptr, 1, {0, 0, -10}, kLookAhead, {0, 2, 2}},
        // Inside the box of P0, looking away from both portals.
        TTraversalCase{"InsidePortalSeesRoomB", nullptr, 0, {0, 0, -5}, {0, 90, 0}, {2, 2, 0}},
        TTraversalCase{"InsidePortalSeesRoomA", nullptr, 1, {0, 0, -5}, {0, 90, 0}, {2, 2, 0}},
        TTraversalCase{"PortalIntoItselfIsNotFollowed",
                       [](Visibility& T) {
                         T.Portal(0)->Visible = 0;
                         JoinRooms(T.Level, 0, 0, {0, 0, -3});
                       },
                       0, {0, 0, 0}, kLookAhead, {2, 0, 0}}),
    [](const ::testing::TestParamInfo<TTraversalCase>& Info) { return Info.param.Name; });

TEST_F(Visibility, PortalIntoItselfIsNeverVisited) {
  TLevel_Portal* Loop = JoinRooms(Level, 0, 0, {0, 0, -3});
  See(0, {0, 0, 0}, kLookAhead);
  EXPECT_EQ(Loop->Visited, 0);
  EXPECT_EQ(Portal(0)->Visited, 1);
}

TEST_F(Visibility, TwoPortalsBetweenTheSameRoomsAreBothPassed) {
  TLevel_Portal* Second = JoinRooms(Level, 0, 1, {1.5, 0, -5});
  // The eye stands midway between the door centres at x = 0 and x = 1.5, so both are in view. Room
  // 1 being marked through one door must not keep the walk from passing the other: Visited belongs
  // to the portal, not to the room.
  See(0, {0.75, 0, 0}, kLookAhead);
  EXPECT_EQ(Portal(0)->Visited, 1);
  EXPECT_EQ(Second->Visited, 1);
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2}));
}

TEST_F(Visibility, BeforeVisibleCheckRunsOnlyForTheCameraRoomsPortals) {
  Portal(0)->BeforeVisibleCheck = "Door.First";
  Portal(1)->BeforeVisibleCheck = "Door.Second";
  See(0, {0, 0, 0}, kLookAhead);
  EXPECT_EQ(Scripts.calls,
            (std::vector<test::RecordingScriptTarget::Call>{{Portal(0), "Door.First"}}));
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2}));
}

TEST_F(Visibility, MirrorsInViewAreMarked) {
  TLevel_Polygon* Ahead = AddMirror(1, true, {0, 0, -12});
  TLevel_Polygon* Behind = AddMirror(1, true, {0, 0, 4});
  // At the same place behind the eye as the plane before it, yet marked: a mirror that is not a
  // TLevel_Plane counts as visible here once its room is reached, whatever its corners say.
  TLevel_Polygon* Other = AddMirror(1, false, {0, 0, 4});
  TLevel_Polygon* Unreached = AddMirror(2, true, {0, 0, -22});
  Portal(1)->Visible = 0;
  See(0, {0, 0, 0}, kLookAhead);
  EXPECT_EQ(Ahead->ReflectionVisible, 1);
  EXPECT_EQ(Behind->ReflectionVisible, 0);
  EXPECT_EQ(Other->ReflectionVisible, 1);
  EXPECT_EQ(Unreached->ReflectionVisible, 0);

  // Setting the states directly also sets the mirrors: marked with kRoomVisible, unmarked with 0.
  // The 0 clears Visited as well, so that the next walk starts with unvisited portals.
  Level.SetRoomStates(kRoomVisible);
  for (TLevel_Polygon* Mirror : {Ahead, Behind, Other, Unreached}) {
    EXPECT_EQ(Mirror->ReflectionVisible, 1);
  }
  Level.SetRoomStates(0);
  for (TLevel_Polygon* Mirror : {Ahead, Behind, Other, Unreached}) {
    EXPECT_EQ(Mirror->ReflectionVisible, 0);
  }
  for (TLevel_Portal* Each : Level.Portals->Items()) EXPECT_EQ(Each->Visited, 0);
}

TEST_F(Visibility, SaveAndRestoreRoomStates) {
  See(0, {0, 0, 0}, kLookBack);
  Level.SaveRoomStates();
  Level.SetRoomStates(kRoomVisible);
  Level.RestoreRoomStates();
  EXPECT_EQ(States(), (std::vector<int>{2, 0, 0}));
}

// What of a room the view can show: through the one door it was reached by, the pyramid from the
// eye through that door (P0 spans x and y from -1 to 1 in z = -5, so at z = -10 from -2 to 2);
// the whole view for the camera's own room, a room reached twice or through a door holding the
// eye, and after the states were set without a traversal.
struct TRoomViewCase {
  std::string Name;
  std::function<void(Visibility&)> Arrange;
  TVec3d Eye;
  TVec3d Angles;
  int Room;
  bool Narrowed;
};

class RoomView : public Visibility, public ::testing::WithParamInterface<TRoomViewCase> {};

TEST_P(RoomView, IsThePyramidThroughTheOnlyDoorItWasReachedBy) {
  const TRoomViewCase& Case = GetParam();
  See(0, Case.Eye, Case.Angles);
  // Runs after the walk, unlike in Traversal, because the cases alter what that walk has left in
  // the rooms.
  if (Case.Arrange) Case.Arrange(*this);
  const TLevelRoom& Room = *Level.Rooms[size_t(Case.Room)];
  ASSERT_EQ(Room.LevelRoomState, kRoomVisible);
  const TFrustum Seen = TLevel::RoomFrustum(Room, Frustum, Case.Eye);
  EXPECT_EQ(Room.Entry.Portal != nullptr, Case.Narrowed);
  if (!Case.Narrowed) {
    EXPECT_EQ(Seen.Planes, Frustum.Planes);
    return;
  }
  // Near z = -10 the pyramid reaches from about -2 to 2. The boxes at x = 5 and y = -3 are outside
  // it, though the first is in the full view; the small one at 1.8 ends at 1.9 and just fits.
  EXPECT_TRUE(Frustum.IsBoxVisible({5, 0, -10}, 0.5f, 0.5f, 0.5f));
  EXPECT_FALSE(Seen.IsBoxVisible({5, 0, -10}, 0.5f, 0.5f, 0.5f));
  EXPECT_FALSE(Seen.IsBoxVisible({0, -3, -10}, 0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(Seen.IsBoxVisible({0, 0, -10}, 0.5f, 0.5f, 0.5f));
  EXPECT_TRUE(Seen.IsBoxVisible({1.8, 1.8, -10}, 0.1f, 0.1f, 0.1f));
  // Behind the eye stays out: the view's near plane.
  EXPECT_FALSE(Seen.IsBoxVisible({0, 0, 3}, 0.5f, 0.5f, 0.5f));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RoomView,
    ::testing::Values(
        TRoomViewCase{"ThroughOneDoor", nullptr, {0, 0, 0}, kLookAhead, 1, true},
        TRoomViewCase{"CamerasOwnRoom", nullptr, {0, 0, 0}, kLookAhead, 0, false},
        TRoomViewCase{"ReachedTwice",
                      [](Visibility& T) {
                        // The first walk had one door only. The second door is added now and the
                        // walk repeated from cleared states with the same eye and angles, so the
                        // fixture's Frustum still matches it.
                        JoinRooms(T.Level, 0, 1, {1.5, 0, -5});
                        T.Level.SetRoomStates(0);
                        TFrustum View = test::ViewFrustum({0.75, 0, 0}, kLookAhead);
                        T.Level.CalcVisibleRooms(T.Level.Rooms[0].get(), View, {0.75, 0, 0});
                      },
                      {0.75, 0, 0}, kLookAhead, 1, false},
        TRoomViewCase{"DoorHoldsTheEye", nullptr, {0, 0, -5}, {0, 90, 0}, 1, false},
        TRoomViewCase{"StatesSetWithoutATraversal",
                      [](Visibility& T) { T.Level.SetRoomStates(kRoomVisible); }, {0, 0, 0},
                      kLookAhead, 1, false},
        TRoomViewCase{"KeptAcrossAnotherTraversal",
                      [](Visibility& T) {
                        // Restoring has to bring back the door as well as the state: the walk from
                        // room 2 looks through P1, while the checks afterwards need room 1's
                        // pyramid through P0.
                        T.Level.SaveRoomStates();
                        TFrustum Back = test::ViewFrustum({0, 0, -20}, kLookBack);
                        T.Level.CalcVisibleRooms(T.Level.Rooms[2].get(), Back, {0, 0, -20});
                        T.Level.RestoreRoomStates();
                      },
                      {0, 0, 0}, kLookAhead, 1, true}),
    [](const ::testing::TestParamInfo<TRoomViewCase>& Info) { return Info.param.Name; });

TEST_F(Visibility, AnotherFrustumLeavesTheEnginesFrustumAlone) {
  TFrustum Engine = test::ViewFrustum({0, 0, 0}, kLookAhead);
  const auto Planes = Engine.Planes;
  const auto Saved = Engine.SavedPlanes;
  TFrustum* const Before = CurrentFrustum;
  CurrentFrustum = &Engine;
  const TVec3d CameraBefore = vCameraPosition;
  // A position far from the eye given to the walk, so that use of the global camera instead of the
  // argument could show in the states.
  vCameraPosition = {100, 100, 100};
  See(0, {0, 0, 0}, kLookAhead);
  CurrentFrustum = Before;
  vCameraPosition = CameraBefore;
  EXPECT_EQ(Engine.Planes, Planes);
  EXPECT_EQ(Engine.SavedPlanes, Saved);
  EXPECT_EQ(States(), (std::vector<int>{2, 2, 2}));
  // The given frustum has its own planes back.
  EXPECT_EQ(Frustum.Planes, test::ViewFrustum({0, 0, 0}, kLookAhead).Planes);
}

TEST(VisibilityDepth, LongCorridorStopsAfterTheDepthLimit) {
  test::TPortalStore Portals;  // freed after the level, whose rooms refer to them
  TLevel Level;
  constexpr int kRooms = 10000;
  test::BuildCorridor(Level, kRooms, false, &Portals);
  TFrustum Frustum = test::ViewFrustum({0, 0, 0}, kLookAhead);
  Level.CalcVisibleRooms(Level.Rooms[0].get(), Frustum, {0, 0, 0});
  for (int i = 0; i < kRooms; ++i) {
    // Room i is i portals away from the camera room, so room kMaxPortalDepth is the last one
    // marked. ASSERT stops at the first wrong room instead of reporting thousands.
    ASSERT_EQ(Level.Rooms[size_t(i)]->LevelRoomState, i <= TLevel::kMaxPortalDepth ? 2 : 0)
        << "room " << i;
  }
}

// Four rooms in a ring, each joined to the next by a portal whose box holds the camera, so that
// every portal is passed without a frustum test: without Visited the walk would not end.
TEST(VisibilityDepth, RingOfRoomsEnds) {
  TLevel Level;
  constexpr int kRooms = 4;
  for (int i = 0; i < kRooms; ++i) test::AddPortalRoom(Level, "Ring" + std::to_string(i));
  for (int i = 0; i < kRooms; ++i) {
    TLevel_Portal* Portal = JoinRooms(Level, i, (i + 1) % kRooms, {0, 0, 0});
    // The size is changed after the portal was joined, so its corners and planes must be computed
    // again.
    Portal->SizeX = 1;
    Portal->ComputeCorners();
    Portal->BuildPlanes();
  }
  TFrustum Frustum = test::ViewFrustum({0, 0, 0}, kLookAhead);
  Level.CalcVisibleRooms(Level.Rooms[0].get(), Frustum, {0, 0, 0});
  for (const auto& Room : Level.Rooms) EXPECT_EQ(Room->LevelRoomState, 2);
  for (TLevel_Portal* Portal : Level.Portals->Items()) EXPECT_EQ(Portal->Visited, 1);
}

}  // namespace
}  // namespace qorvex
