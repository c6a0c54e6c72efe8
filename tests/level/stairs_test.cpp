// Stairs: building and freeing the step cubes, their sizes and places, turning, pools,
// collision, counts from records and Assign, the record, and flights with foreign children.
#include "level/stairs.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "composite_fixtures.h"
#include "level/composite_object.h"
#include "level/cube.h"
#include "level/node_ref.h"
#include "level/simple_object.h"
#include "polygon_records.h"
#include "support/record_bytes.h"
#include "support/vector_expect.h"

namespace qorvex {
namespace {

using test::ExpectNear;
using test::LoadNode;
using test::RecordBytes;
using test::SaveNode;

constexpr double kTolerance = test::kVectorTolerance;
// The largest value a record's 32-bit count can hold, used to show that loading and Assign cap a
// count rather than try to build that many steps.
constexpr int32_t kLargestCount = std::numeric_limits<int32_t>::max();

// The cast gives null for a child that is not a cube, and the expectation records the failure
// without stopping the test, so pass only indices known to hold cubes. The foreign-child test
// therefore asks for steps 2 and 3, not for the plain node at index 1.
TLevel_Cube& StepOf(const TLevel_Stairs& Stairs, int Index) {
  auto* Step = dynamic_cast<TLevel_Cube*>(Stairs.Children.ItemI(Index));
  EXPECT_NE(Step, nullptr) << Index;
  return *Step;
}

// A step that has no bottom face, or whose bottom is not a simple object, counts as not shown.
bool BottomShown(const TLevel_Cube& Step) {
  const auto* Bottom = dynamic_cast<const TLevel_SimpleObject*>(Step.GetBottom());
  return Bottom != nullptr && Bottom->IsVisible;
}

class StairsTest : public ::testing::Test {
 protected:
  // Runs after the test body's own flights are destroyed, so their steps leave the queue of freed
  // nodes here and the next test starts its counts from an empty one.
  ~StairsTest() override { FlushFreedNodes(); }
};

TEST_F(StairsTest, CountBelowTwoGivesTwoSteps) {
  TLevel_Stairs Stairs;
  EXPECT_EQ(Stairs.TypeID, 1003);
  Stairs.SetStepCount(1);
  // The setter raises 1 to 2 and stores the raised value, so the wanted count, the built count and
  // the child list agree.
  EXPECT_EQ(Stairs.StepCount, 2);
  EXPECT_EQ(Stairs.BuiltStepCount, 2);
  EXPECT_EQ(Stairs.Children.Count(), 2);
}

TEST_F(StairsTest, NewCountFreesEveryStepAndBuildsFreshOnes) {
  TLevel_Stairs Stairs;
  ASSERT_EQ(Stairs.Children.Count(), 8);
  // Empties the queue of anything freed earlier, so the 8 counted below are the old steps alone.
  FlushFreedNodes();
  std::vector<TNodeRef<TLevel_RootObject>> Old;
  for (int Index = 0; Index < 8; ++Index) Old.emplace_back(Stairs.Children.ItemI(Index));
  Stairs.SetStepCount(5);
  // References go empty as soon as the steps are freed, while the nodes themselves still wait in
  // the queue for the flush.
  for (const auto& Step : Old) EXPECT_FALSE(Step);
  EXPECT_EQ(FlushFreedNodes(), 8u);
  ASSERT_EQ(Stairs.Children.Count(), 5);
  for (int Index = 0; Index < 5; ++Index) {
    const TLevel_Cube& Step = StepOf(Stairs, Index);
    EXPECT_EQ(Step.Name, "Step " + std::to_string(Index));
    EXPECT_FALSE(Step.WireframeFaces);
    EXPECT_TRUE(Step.FacesOutward);
  }
}

TEST_F(StairsTest, DefaultFlightAtTheOriginPlacesEveryStep) {
  TLevel_Stairs Stairs;
  const TLevel_Cube& Top = StepOf(Stairs, 7);
  // A step's height and depth are half extents, so steps rise by 2 * 0.05 and move back by 0.07:
  // step 7 sits at y = 7 * 0.1 = 0.7 and z = 7 * 0.07 = 0.49.
  ExpectNear(Top.Position, {0, 0.7, 0.49}, "step 7 centre");
  EXPECT_NEAR(Top.Depth, 0.07, kTolerance);
  EXPECT_NEAR(Top.Width, 0.5, kTolerance);
  EXPECT_NEAR(Top.Height, 0.05, kTolerance);
  for (int Index = 0; Index < 8; ++Index) {
    const TLevel_Cube& Step = StepOf(Stairs, Index);
    // Half depths shrink from 0.56 for step 0 to 0.07 for step 7, just as fast as the centres move
    // back, which keeps the back faces in one plane.
    EXPECT_NEAR(Step.Depth, (8 - Index) * 0.07, kTolerance) << Index;
    // Every step ends at the plane z = N * D.
    EXPECT_NEAR(Step.Position.z + Step.Depth, 0.56, kTolerance) << Index;
    // A higher step's bottom lies wholly on the top of the step below: step 1 spans z from -0.42
    // to 0.56, inside step 0's -0.56 to 0.56, so just the lowest bottom can be seen.
    EXPECT_EQ(BottomShown(Step), Index == 0) << Index;
  }
}

TEST_F(StairsTest, TurnedFlightTurnsEveryStepAboutItsPosition) {
  TLevel_Stairs Stairs;
  const TVec3d P{1, 2, 3};
  Stairs.SetPosition(P);
  Stairs.SetStepHeight(0.1);
  Stairs.SetStepDepth(0.2);
  Stairs.SetYRot(90);
  for (int Index = 0; Index < 8; ++Index) {
    const TLevel_Cube& Step = StepOf(Stairs, Index);
    // The rise per step is twice the step height, 2 * 0.1 = 0.2, which here equals the step depth
    // of 0.2 used for z.
    const TVec3d Unturned{1, 2 + 0.2 * Index, 3 + 0.2 * Index};
    ExpectNear(Step.Position, RotateXYZ(Unturned, P, 0, 90, 0), "step " + std::to_string(Index));
    EXPECT_EQ(Step.YRot, 90);
    EXPECT_EQ(Step.XRot, 0);
  }
  // The angles are added to the present ones, so YRot goes from 90 to 0, and the steps are turned
  // again at once.
  Stairs.AddRotation(10, -90, 30);
  EXPECT_EQ(Stairs.XRot, 10);
  EXPECT_EQ(Stairs.YRot, 0);
  EXPECT_EQ(Stairs.ZRot, 30);
  EXPECT_EQ(StepOf(Stairs, 3).ZRot, 30);
}

TEST_F(StairsTest, PoolsReachEveryFaceOfEveryStep) {
  TLevel_Stairs Stairs;
  TLevel_TexturePoolEntry Texture1, Texture2, Lightmap, Texture3;
  Stairs.Texture1Pool = &Texture1;
  Stairs.Texture2Pool = &Texture2;
  Stairs.LightmapPool = &Lightmap;
  Stairs.Texture3Pool = &Texture3;
  // Setting the pool pointers on the flight is not enough; this call hands them down to the steps
  // and on to their faces.
  Stairs.UpdateTextures(-1);
  for (int Index = 0; Index < Stairs.Children.Count(); ++Index) {
    const TLevel_Cube& Step = StepOf(Stairs, Index);
    EXPECT_EQ(Step.Texture3Pool, &Texture3);
    for (int Face = 0; Face < kBoxFaceCount; ++Face) {
      const auto* Surface = dynamic_cast<const TLevel_SimpleObject*>(Step.Children.ItemI(Face));
      ASSERT_NE(Surface, nullptr);
      EXPECT_EQ(Surface->Texture1Pool, &Texture1);
      EXPECT_EQ(Surface->Texture2Pool, &Texture2);
      EXPECT_EQ(Surface->LightmapPool, &Lightmap);
      EXPECT_EQ(Surface->Texture3Pool, &Texture3);
    }
  }
  // New steps get the pools too.
  Stairs.SetStepCount(3);
  EXPECT_EQ(StepOf(Stairs, 2).LightmapPool, &Lightmap);
  // The pools are declared after the flight and so are destroyed before it. Clearing the pointers
  // and updating once more takes them off the faces first.
  Stairs.Texture1Pool = Stairs.Texture2Pool = Stairs.LightmapPool = Stairs.Texture3Pool = nullptr;
  Stairs.UpdateTextures(-1);
}

TEST_F(StairsTest, CollidesThroughTheStepsOnly) {
  TLevel_Stairs Stairs;
  Stairs.Collision->Active = true;
  Stairs.Collision->TestChildren = false;
  // The flags were set the wrong way round on purpose: updating must switch the flight's own shape
  // off and the test of its children on.
  Stairs.UpdateCollision();
  EXPECT_FALSE(Stairs.Collision->Active);
  EXPECT_TRUE(Stairs.Collision->TestChildren);
  // The segment drops through the steps at x = 0. The next one is the same but for x = 2, outside
  // the half width of 0.5.
  EXPECT_TRUE(Stairs.VectorCollide({0, 1, 0.1}, {0, -1, 0.1}));
  EXPECT_FALSE(Stairs.VectorCollide({2, 1, 0.1}, {2, -1, 0.1}));
  EXPECT_TRUE(Stairs.IsInFrustum(nullptr));
}

TEST_F(StairsTest, FactoryMakesStairs) { test::ExpectFactoryMakes<TLevel_Stairs>(1003); }

TEST_F(StairsTest, RecordRoundTripKeepsFieldsAndStoredSteps) {
  TLevel_Stairs Stairs;
  Stairs.SetPosition({1, 2, 3});
  Stairs.SetStepCount(4);
  Stairs.SetStepHeight(0.2);
  Stairs.SetStepWidth(1.5);
  Stairs.SetStepDepth(0.3);
  Stairs.SetXRot(10);
  Stairs.SetYRot(20);
  Stairs.SetZRot(30);
  // The flight's own width is 1.5, so a load that rebuilt the steps from the fields would lose
  // this 9.
  StepOf(Stairs, 1).Width = 9;  // reading must not rebuild
  const std::string Bytes = SaveNode(Stairs);
  TLevel_Stairs Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  EXPECT_EQ(Read.StepCount, 4);
  EXPECT_EQ(Read.BuiltStepCount, 4);
  EXPECT_EQ(Read.StepHeight, 0.2);
  EXPECT_EQ(Read.StepWidth, 1.5);
  EXPECT_EQ(Read.StepDepth, 0.3);
  EXPECT_EQ(Read.XRot, 10);
  EXPECT_EQ(Read.YRot, 20);
  EXPECT_EQ(Read.ZRot, 30);
  ASSERT_EQ(Read.Children.Count(), 4);
  EXPECT_EQ(StepOf(Read, 1).Width, 9);
  // Saving the loaded flight again must give the same bytes, which also covers stored values that
  // have no check of their own above.
  EXPECT_EQ(SaveNode(Read), Bytes);
}

TEST_F(StairsTest, RecordHasTheFieldsInStoredOrder) {
  RecordBytes B = test::PlacedObjectRecordStart("flight", 1003);
  // Version 1, then the step count, height, width and depth, then the rotations about x, y and z.
  B.Int32(1).Int32(3).Double(0.1).Double(0.6).Double(0.2).Double(5).Double(6).Double(7);
  B.Int32(2).Int32(0);
  TLevel_Stairs Stairs;
  ASSERT_TRUE(LoadNode(Stairs, B.Bytes()));
  EXPECT_EQ(Stairs.StepCount, 3);
  EXPECT_EQ(Stairs.StepHeight, 0.1);
  EXPECT_EQ(Stairs.StepWidth, 0.6);
  EXPECT_EQ(Stairs.StepDepth, 0.2);
  EXPECT_EQ(Stairs.ZRot, 7);
  EXPECT_EQ(SaveNode(Stairs), B.Bytes());
}

TEST_F(StairsTest, OtherVersionReadsNothingMoreAndFails) {
  RecordBytes B = test::PlacedObjectRecordStart("flight", 1003);
  B.Int32(2).Int32(3).Double(0.1);
  B.Int32(2).Int32(0);
  TLevel_Stairs Stairs;
  EXPECT_FALSE(LoadNode(Stairs, B.Bytes()));
  // Reading stops at version 2, so the count of 3 and height of 0.1 that follow are ignored and
  // the constructor's defaults stay.
  EXPECT_EQ(Stairs.StepCount, 8);
  EXPECT_EQ(Stairs.StepHeight, 0.05);
}

TEST_F(StairsTest, CountsFromRecordsAndAssignAreKeptInRange) {
  // Counts below 2 rise to 2, the largest falls to kMaxSegmentCount, and 5 lies in range and
  // passes unchanged.
  for (const auto& [Stored, Kept] :
       {std::pair<int32_t, int32_t>{0, 2}, {-7, 2}, {kLargestCount, kMaxSegmentCount}, {5, 5}}) {
    SCOPED_TRACE(Stored);
    TLevel_Stairs Source;
    Source.StepCount = Stored;  // as a record holds it
    Source.Children.Clear(true);
    TLevel_Stairs Read;
    ASSERT_TRUE(LoadNode(Read, SaveNode(Source)));
    EXPECT_EQ(Read.StepCount, Kept);
    Read.ApplyPosition();
    EXPECT_EQ(Read.Children.Count(), 0);  // the stored (empty) step list is kept
    TLevel_Stairs Copy;
    Copy.Assign(&Source, false);
    EXPECT_EQ(Copy.StepCount, Kept);
    // Unlike loading, Assign builds the steps afresh from the corrected count, although the source
    // has none.
    EXPECT_EQ(Copy.Children.Count(), Kept);
    FlushFreedNodes();
  }
}

TEST_F(StairsTest, AssignCopiesTheFlight) {
  TLevel_Stairs Source;
  Source.SetPosition({4, 5, 6});
  Source.SetStepCount(3);
  Source.SetStepWidth(2);
  Source.SetZRot(45);
  TLevel_Stairs Copy;
  Copy.Assign(&Source, false);
  ASSERT_EQ(Copy.Children.Count(), 3);
  EXPECT_EQ(Copy.StepWidth, 2);
  EXPECT_EQ(Copy.ZRot, 45);
  for (int Index = 0; Index < 3; ++Index) {
    ExpectNear(StepOf(Copy, Index).Position, StepOf(Source, Index).Position, "step " + std::to_string(Index));
  }
}

TEST_F(StairsTest, ForeignChildAmongTheStepsSurvivesEveryOperation) {
  TLevel_Stairs Written;
  Written.Children.Clear(true);
  TLevel_RootObject::Create<TLevel_Cube>(Written);
  // A plain node is not a cube, so code that casts each child to a step must pass over it.
  TLevel_RootObject::Create(Written)->Name = "plain";
  TLevel_RootObject::Create<TLevel_Cube>(Written);
  auto* Faceless = TLevel_RootObject::Create<TLevel_Cube>(Written);
  // A cube stripped of its faces checks that nothing reaches for a face by index without finding
  // out whether it is there.
  Faceless->Children.Clear(true);
  Written.StepCount = 4;
  TLevel_Stairs Stairs;
  ASSERT_TRUE(LoadNode(Stairs, SaveNode(Written)));
  ASSERT_EQ(Stairs.Children.Count(), 4);
  TLevel_TexturePoolEntry Pool;
  Stairs.Texture1Pool = &Pool;
  Stairs.UpdateTextures(-1);
  Stairs.SetPosition({1, 1, 1});
  Stairs.AddRotation(0, 90, 0);
  Stairs.UpdateCollision();
  EXPECT_FALSE(Stairs.VectorCollide({5, 5, 5}, {6, 6, 6}));
  EXPECT_EQ(Stairs.Children.Count(), 4);
  // The foreign child still takes up index 1, so this cube is placed as step 2: before the turn y
  // = 1 + 4 * 0.05 = 1.2 and z = 1 + 2 * 0.07 = 1.14.
  ExpectNear(StepOf(Stairs, 2).Position, RotateXYZ({1, 1 + 4 * 0.05, 1 + 2 * 0.07}, {1, 1, 1}, 0, 90, 0), "step 2");
  EXPECT_EQ(StepOf(Stairs, 3).Children.Count(), 0);
  TLevel_Stairs Copy;
  Copy.Assign(&Stairs, false);
  EXPECT_EQ(Copy.Children.Count(), 4);
  Stairs.Texture1Pool = nullptr;
  Stairs.UpdateTextures(1);
}

}  // namespace
}  // namespace qorvex
