// Lens flares without GL: defaults and the factory row, the record in its stored order, other
// versions, and Assign.
#include "level/lens_flare.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <typeinfo>

#include "level/node_factory.h"
#include "polygon_records.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::LoadNode;
using test::RecordBytes;
using test::SaveNode;

// A value of its own in every stored field, none of them a default.
void SetDistinctFields(TLevel_LensFlare& Flare) {
  Flare.FlareSize = 0.75f;
  Flare.FlareYScale = 1.25f;
  Flare.FlareSeed = -7;
  Flare.RayCount = 6;
  Flare.RayWidth = 3.5f;
  Flare.GhostCount = 5;
  Flare.Segments = 12;
  Flare.FadeStartDistance = 20.5;
  Flare.MaxDistance = 40.25;
  Flare.FadeSpeed = 1.5;
  Flare.FlareParts = 0x85;
  float Value = 0.0f;
  for (auto* Pair : {&Flare.GlowColors, &Flare.RingColors, &Flare.RayColors, &Flare.StreakColors,
                     &Flare.HaloColors}) {
    for (TVec4f& Color : *Pair) {
      Color = {Value, Value + 0.0625f, Value + 0.125f, Value + 0.1875f};
      Value += 0.25f;
    }
  }
}

void ExpectSameStoredFields(const TLevel_LensFlare& Actual, const TLevel_LensFlare& Expected) {
  EXPECT_EQ(Actual.FlareSize, Expected.FlareSize);
  EXPECT_EQ(Actual.FlareYScale, Expected.FlareYScale);
  EXPECT_EQ(Actual.FlareSeed, Expected.FlareSeed);
  EXPECT_EQ(Actual.RayCount, Expected.RayCount);
  EXPECT_EQ(Actual.RayWidth, Expected.RayWidth);
  EXPECT_EQ(Actual.GhostCount, Expected.GhostCount);
  EXPECT_EQ(Actual.Segments, Expected.Segments);
  EXPECT_EQ(Actual.FadeStartDistance, Expected.FadeStartDistance);
  EXPECT_EQ(Actual.MaxDistance, Expected.MaxDistance);
  EXPECT_EQ(Actual.FadeSpeed, Expected.FadeSpeed);
  EXPECT_EQ(Actual.FlareParts, Expected.FlareParts);
  EXPECT_EQ(Actual.GlowColors, Expected.GlowColors);
  EXPECT_EQ(Actual.RingColors, Expected.RingColors);
  EXPECT_EQ(Actual.RayColors, Expected.RayColors);
  EXPECT_EQ(Actual.StreakColors, Expected.StreakColors);
  EXPECT_EQ(Actual.HaloColors, Expected.HaloColors);
}

// The flare's class part as the record table lists it, under Version.
RecordBytes FlarePart(const TLevel_LensFlare& F, int32_t Version) {
  RecordBytes B;
  B.Int32(Version).Single(F.FlareSize).Single(F.FlareYScale).Int32(F.FlareSeed).Int32(F.RayCount);
  B.Single(F.RayWidth).Int32(F.GhostCount).Int32(F.Segments);
  B.Double(F.FadeStartDistance).Double(F.MaxDistance).Double(F.FadeSpeed);
  B.Int8(static_cast<int8_t>(F.FlareParts));
  for (const auto* Pair : {&F.GlowColors, &F.RingColors, &F.RayColors, &F.StreakColors, &F.HaloColors}) {
    for (const TVec4f& C : *Pair) B.Single(C.x).Single(C.y).Single(C.z).Single(C.w);
  }
  return B;
}

// A whole flare node record: header, marker part at (1, 2, 3), Part, no children.
std::string FlareRecord(const RecordBytes& Part) {
  RecordBytes B;
  B.Int32(2).String("flare").Int32(5002).Int8(1);
  B.Int32(1).Double(1).Double(2).Double(3).Double(0).Double(0).Double(1).Int32(0);
  B.Append(Part).Int32(2).Int32(0);
  return B.Bytes();
}

TEST(LensFlare, FactoryRowCreatesAFlareWithItsDefaults) {
  TLevel_RootObject Root;
  auto* Flare = dynamic_cast<TLevel_LensFlare*>(CreateNodeOfType(5002, Root));
  ASSERT_NE(Flare, nullptr);
  EXPECT_EQ(Flare->TypeID, 5002);
  EXPECT_EQ(Flare->FlareSize, 0.5f);
  EXPECT_EQ(Flare->FlareYScale, 1.0f);
  EXPECT_EQ(Flare->FlareSeed, 13603);
  EXPECT_EQ(Flare->FadeStartDistance, -1);
  EXPECT_EQ(Flare->MaxDistance, -1);
  EXPECT_EQ(Flare->FadeSpeed, 3.0);
  EXPECT_EQ(Flare->RayCount, 4);
  EXPECT_EQ(Flare->RayWidth, 2.0f);
  EXPECT_EQ(Flare->GhostCount, 8);
  EXPECT_EQ(Flare->Segments, 64);
  EXPECT_EQ(Flare->Visibility, 0.0f);
  EXPECT_EQ(Flare->FlareParts, 31);
  EXPECT_EQ(Flare->GlowColors, (TLevel_LensFlare::TColorPair{TVec4f{1, 1, 0.8f, 0.5f}, TVec4f{1, 0.2f, 0, 0}}));
  EXPECT_EQ(Flare->HaloColors, (TLevel_LensFlare::TColorPair{TVec4f{0, 0.2f, 1, 0}, TVec4f{0, 0.8f, 0.2f, 0.15f}}));
  EXPECT_FALSE(Flare->OnVisibilityTest);
  const std::unique_ptr<TLevel_RootObject> Like = Flare->CreateLike();
  const TLevel_RootObject& LikeRef = *Like;
  EXPECT_EQ(typeid(LikeRef), typeid(TLevel_LensFlare));
  FlushFreedNodes();
}

TEST(LensFlareRecord, ReadsAndWritesTheFieldsInStoredOrder) {
  TLevel_LensFlare Expected;
  SetDistinctFields(Expected);
  const std::string Bytes = FlareRecord(FlarePart(Expected, 1));
  TLevel_LensFlare Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  ExpectSameStoredFields(Read, Expected);
  EXPECT_EQ(Read.Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(SaveNode(Read), Bytes);
}

TEST(LensFlareRecord, OtherVersionReadsNothingMoreAndFails) {
  TLevel_LensFlare Stored;
  SetDistinctFields(Stored);
  const TLevel_LensFlare Defaults;
  for (int32_t Version : {0, 2, -1}) {
    SCOPED_TRACE(Version);
    TLevel_LensFlare Read;
    EXPECT_FALSE(LoadNode(Read, FlareRecord(FlarePart(Stored, Version))));
    ExpectSameStoredFields(Read, Defaults);
  }
}

TEST(LensFlare, AssignCopiesStoredFieldsButNotVisibilityOrTheEvent) {
  TLevel_LensFlare Source;
  SetDistinctFields(Source);
  Source.Name = "flare";
  Source.SetPosition({4, 5, 6});
  Source.Visibility = 0.75f;
  int SourceCalls = 0;
  int TargetCalls = 0;
  Source.OnVisibilityTest = [&](TLevel_LensFlare&, bool&) { ++SourceCalls; };
  TLevel_LensFlare Target;
  Target.Visibility = 0.25f;
  Target.OnVisibilityTest = [&](TLevel_LensFlare&, bool&) { ++TargetCalls; };

  Target.Assign(&Source, false);
  EXPECT_EQ(SaveNode(Target), SaveNode(Source));
  EXPECT_EQ(Target.Visibility, 0.25f);
  bool Visible = true;
  ASSERT_TRUE(Target.OnVisibilityTest);
  Target.OnVisibilityTest(Target, Visible);
  EXPECT_EQ(TargetCalls, 1);
  EXPECT_EQ(SourceCalls, 0);
}

TEST(LensFlare, AssignFromAPlainMarkerTakesOnlyTheMarkerPart) {
  TLevel_PositionMarker Marker;
  Marker.SetPosition({7, 8, 9});
  TLevel_LensFlare Flare;
  SetDistinctFields(Flare);
  TLevel_LensFlare Expected;
  SetDistinctFields(Expected);
  Flare.Assign(&Marker, false);
  EXPECT_EQ(Flare.Position, (TVec3d{7, 8, 9}));
  ExpectSameStoredFields(Flare, Expected);
}

}  // namespace
}  // namespace qorvex
