// A room whose groups or bounds cube a script freed through the tree: the room's references read
// nil, and the point tests, the centre, drawing and sorting run on what is left (ASan).
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "level/cube.h"
#include "level/level.h"
#include "support/gl_test_context.h"
#include "support/map_fixture.h"

namespace qorvex {
namespace {

enum class TFreed { Geometry, Lights, Positions, BoundsCube };

struct FreedGroupCase {
  const char* Label;
  TFreed Freed;
};

// The fixture's "Gallery" room: a 20-wide bounds cube at (40, 0, 0) starting its Geometry.
class RoomGroupFreeingGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    test::BuildFixtureLevel(Level);
    ASSERT_EQ(Level.GetRoomOfPoint(kInside), &Room());  // finds and keeps the bounds cube
    ASSERT_TRUE(Room().BoundsCube);
  }
  void TearDown() override {
    Level.Reset();
    FlushFreedNodes();
    test::GlTest::TearDown();
  }

  TLevelRoom& Room() { return *Level.Room_Item(1); }
  TVec3d Centre() {
    TVec3d C{9, 9, 9};
    Room().GetRoomCenter(C);
    return C;
  }
  // Drawing from the display list and from the tree, and compiling a new list.
  void Draw() {
    Room().RenderGeometry(true, 0, 0);
    Room().RenderGeometry(false, 0, 0);
    Room().BuildDisplayList(0, 0);
    Room().RenderGeometry(true, 0, 0);
    glFinish();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  static constexpr TVec3d kInside{40, 1, 1};
  TLevel Level;
};

class FreedGroupGl : public RoomGroupFreeingGl,
                     public testing::WithParamInterface<FreedGroupCase> {};

INSTANTIATE_TEST_SUITE_P(
    Cases, FreedGroupGl,
    testing::Values(FreedGroupCase{"Geometry", TFreed::Geometry},
                    FreedGroupCase{"Lights", TFreed::Lights},
                    FreedGroupCase{"Positions", TFreed::Positions},
                    FreedGroupCase{"BoundsCube", TFreed::BoundsCube}),
    [](const testing::TestParamInfo<FreedGroupCase>& Info) { return Info.param.Label; });

TEST_P(FreedGroupGl, TheRoomReadsNilAndItsQueriesDrawingAndSortingRun) {
  const TFreed Freed = GetParam().Freed;
  TLevelRoom& R = Room();
  R.BuildDisplayList(0, 0);
  ASSERT_NE(R.DisplayList, 0u);
  TLevel_RootObject* const Geometry = R.Geometry.Get();
  TLevel_RootObject* const Lights = R.Lights.Get();
  TLevel_RootObject* const Positions = R.Positions.Get();

  switch (Freed) {
    case TFreed::Geometry: ASSERT_TRUE(R.Root->Children.DeleteO(Geometry, true)); break;
    case TFreed::Lights: ASSERT_TRUE(R.Root->Children.DeleteO(Lights, true)); break;
    case TFreed::Positions: ASSERT_TRUE(R.Root->Children.DeleteO(Positions, true)); break;
    case TFreed::BoundsCube:
      ASSERT_TRUE(Geometry->Children.DeleteO(R.BoundsCube.Get(), true));
      break;
  }
  // Nil at once, before the memory goes.
  const bool NoBounds = Freed == TFreed::Geometry || Freed == TFreed::BoundsCube;
  EXPECT_EQ(R.Geometry.Get(), Freed == TFreed::Geometry ? nullptr : Geometry);
  EXPECT_EQ(R.Lights.Get(), Freed == TFreed::Lights ? nullptr : Lights);
  EXPECT_EQ(R.Positions.Get(), Freed == TFreed::Positions ? nullptr : Positions);
  EXPECT_EQ(static_cast<bool>(R.BoundsCube), !NoBounds);
  FlushFreedNodes();

  // Without a bounds cube (the Geometry's first child is a plane now, or there is none) the room
  // contains no point and its centre is the origin.
  EXPECT_EQ(Level.GetRoomOfPoint(kInside), NoBounds ? nullptr : &R);
  EXPECT_EQ(Centre(), NoBounds ? (TVec3d{0, 0, 0}) : (TVec3d{40, 0, 0}));
  Draw();
  EXPECT_EQ(R.DisplayList == 0, Freed == TFreed::Geometry);

  // Sorting makes the missing groups up to the first one left: only a missing Geometry.
  R.SortObjects();
  EXPECT_EQ(static_cast<bool>(R.Geometry), true);
  EXPECT_EQ(static_cast<bool>(R.Lights), Freed != TFreed::Lights);
  EXPECT_EQ(static_cast<bool>(R.Positions), Freed != TFreed::Positions);
  if (Freed == TFreed::Geometry) {
    EXPECT_EQ(R.Geometry->Name, "Geometry");
    EXPECT_EQ(R.Geometry->Parent(), nullptr);
  }
  EXPECT_EQ(Level.GetRoomOfPoint(kInside), NoBounds ? nullptr : &R);
  Draw();
}

TEST_F(RoomGroupFreeingGl, AMovedGroupKeepsItsReferenceAndGoesWithItsNewParent) {
  TLevelRoom& R = Room();
  TLevel_RootObject* const Geometry = R.Geometry.Get();
  TLevel_RootObject* const Lights = R.Lights.Get();
  TLevel_Cube* const Bounds = R.BoundsCube.Get();
  Lights->SetParent(Geometry);
  EXPECT_EQ(R.Lights.Get(), Lights);
  EXPECT_EQ(R.BoundsCube.Get(), Bounds);
  EXPECT_EQ(Level.GetRoomOfPoint(kInside), &R);
  Draw();

  ASSERT_TRUE(R.Root->Children.DeleteO(Geometry, true));
  EXPECT_FALSE(R.Geometry);
  EXPECT_FALSE(R.Lights);
  EXPECT_FALSE(R.BoundsCube);
  EXPECT_EQ(R.Positions->Parent(), R.Root.get());
  FlushFreedNodes();
  EXPECT_EQ(Level.GetRoomOfPoint(kInside), nullptr);
  Draw();
}

}  // namespace
}  // namespace qorvex
