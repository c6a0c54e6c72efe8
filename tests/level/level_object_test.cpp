// Placed objects: record, position and pool setters, texture names, Assign, subtree moves and
// sorting by distance.
#include "level/level_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/random_generator.h"
#include "core/stream.h"
#include "level/simple_object.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::RecordBytes;

// An object that records the hooks a subclass overrides.
class TRecordingObject : public TLevel_Object {
 public:
  // Logging to one list shared with UpdateTextures lets a test check which hooks ran and in what
  // order, as the Assign test does.
  void ApplyPosition() override { Calls.push_back("ApplyPosition"); }
  // The code becomes part of the logged text, so the entry "UpdateTextures4" tells which slot was
  // updated.
  void UpdateTextures(int Code) override { Calls.push_back("UpdateTextures" + std::to_string(Code)); }
  // Angles go to their own list and not to Calls, so a turn adds nothing here to the hook sequence
  // that tests compare.
  void AddRotation(double AngleX, double AngleY, double AngleZ) override {
    Rotations.push_back({AngleX, AngleY, AngleZ});
  }
  bool PlacesOwnChildren() const override { return PlacesChildren; }

  std::vector<std::string> Calls;
  std::vector<TVec3d> Rotations;
  bool PlacesChildren = false;
};

// Stands in for a position marker: receives the two subtree-move hooks.
class TMarkerStandIn : public TLevel_RootObject {
 public:
  void MoveBy(const TVec3d& Delta) override { Moves.push_back(Delta); }
  // The centre lands in the same list as the deltas of MoveBy, so after a turn Moves holds one
  // more entry. Of the three angles only AngleY is kept.
  void RotateAbout(const TVec3d& Center, double, double AngleY, double) override {
    Moves.push_back(Center);
    Turns.push_back(AngleY);
  }
  std::vector<TVec3d> Moves;
  std::vector<double> Turns;
};

// Factor is written only from version 2 on; with version 1 the argument is dropped. Version 3 gets
// the same layout as version 2, so a reader can refuse it only because of its number.
std::string ObjectRecord(int32_t Version, const TVec3d& P, double Factor) {
  RecordBytes B;
  B.Int32(2).String("object").Int32(1000).Int8(1);
  B.Int32(Version).Double(P.x).Double(P.y).Double(P.z);
  if (Version >= 2) B.Double(Factor);
  return B.Int32(2).Int32(0).Bytes();
}

class LevelObjectTest : public ::testing::Test {
 protected:
  // Runs after the test body has returned, when the objects local to the test are already
  // destroyed, so the nodes they released are flushed before the next test starts.
  ~LevelObjectTest() override { FlushFreedNodes(); }
};

TEST_F(LevelObjectTest, VersionOneKeepsTheDistanceFactor) {
  TRecordingObject Object;
  // The 9 never reaches the record because the version is 1. The factor of 1.0 expected below is
  // therefore the one the object had before loading.
  TMemoryStream Stream(ObjectRecord(1, {1, 2, 3}, 9));
  ASSERT_TRUE(Object.LoadFromStream(Stream));
  EXPECT_EQ(Object.Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(Object.DistanceFactor, 1.0);
  EXPECT_TRUE(Object.Calls.empty());  // stored without ApplyPosition
}

TEST_F(LevelObjectTest, VersionTwoRoundTripsByteForByte) {
  // The factor 3 differs from the initial 1, so a field skipped by either the load or the save
  // would show up in the byte comparison.
  const std::string Golden = ObjectRecord(2, {-1.5, 0.25, 8}, 3);
  TLevel_Object Object;
  TMemoryStream Stream(Golden);
  ASSERT_TRUE(Object.LoadFromStream(Stream));
  EXPECT_EQ(Object.DistanceFactor, 3.0);
  TMemoryStream Written;
  Object.SaveToStream(Written);
  EXPECT_EQ(Written.Bytes(), Golden);
}

TEST_F(LevelObjectTest, UnknownVersionFails) {
  TLevel_Object Object;
  TMemoryStream Stream(ObjectRecord(3, {1, 1, 1}, 1));
  EXPECT_FALSE(Object.LoadFromStream(Stream));
  // The record carries 1, 1, 1, so a position still at zero shows that a refused version stores
  // nothing there.
  EXPECT_EQ(Object.Position, TVec3d{});
}

TEST_F(LevelObjectTest, SetPositionRebuildsOnlyOnChange) {
  TRecordingObject Object;
  // A new object already stands at zero, so this is no change and the hook must stay silent. The
  // next call differs in z alone, which is enough to trigger it.
  Object.SetPosition({0, 0, 0});
  EXPECT_TRUE(Object.Calls.empty());
  Object.SetPosition({0, 0, 1});
  EXPECT_EQ(Object.Calls, std::vector<std::string>{"ApplyPosition"});
}

TEST_F(LevelObjectTest, PoolSettersStoreAndUpdateTheirSlot) {
  TLevel_TexturePoolEntry Pool;
  TRecordingObject Object;
  Object.SetTexture1Pool(&Pool);
  Object.SetTexture2Pool(&Pool);
  Object.SetLightmapPool(&Pool);
  Object.SetTexture3Pool(&Pool);
  // The codes do not follow the slot names: the lightmap is 3 and the third texture is 4.
  EXPECT_EQ(Object.Calls, (std::vector<std::string>{"UpdateTextures1", "UpdateTextures2",
                                                    "UpdateTextures3", "UpdateTextures4"}));
  EXPECT_TRUE(Object.Texture1Pool == &Pool && Object.Texture2Pool == &Pool &&
              Object.LightmapPool == &Pool && Object.Texture3Pool == &Pool);
}

// Setting a name on an object fills its direct surfaces and goes on through nested objects, but
// stops at a plain node. Hidden sits below such a node and must keep its own name.
TEST_F(LevelObjectTest, TextureNamesReachNestedObjectsButNotSurfacesBelowPlainNodes) {
  TLevel_Object Object;
  auto* Direct = TLevel_RootObject::Create<TLevel_SimpleObject>(Object);
  auto* Nested = TLevel_RootObject::Create<TLevel_Object>(Object);
  auto* NestedSurface = TLevel_RootObject::Create<TLevel_SimpleObject>(*Nested);
  TLevel_RootObject* Plain = TLevel_RootObject::Create(Object);
  auto* Hidden = TLevel_RootObject::Create<TLevel_SimpleObject>(*Plain);
  // A value set beforehand tells "not reached" apart from "overwritten" or "cleared".
  Hidden->Texture2Name = "kept";
  Object.SetTexture2Name("stone");
  EXPECT_EQ(Direct->Texture2Name, "stone");
  EXPECT_EQ(NestedSurface->Texture2Name, "stone");
  EXPECT_EQ(Hidden->Texture2Name, "kept");
  EXPECT_TRUE(Direct->Texture1Name.empty());
  Object.SetTexture1Name("a");
  Object.SetTexture3Name("b");
  Object.SetLightmapName("c");
  // Joining the three names checks them at once: a name stored in the wrong slot would change the
  // order of the letters.
  EXPECT_EQ(NestedSurface->Texture1Name + NestedSurface->Texture3Name +
                NestedSurface->LightmapName,
            "abc");
}

TEST_F(LevelObjectTest, AssignSetsPositionThenPoolsInOrderAndKeepsTheFactor) {
  TLevel_TexturePoolEntry P1, P2, P3, Lightmap;
  TLevel_Object Source;
  Source.Position = {4, 5, 6};
  Source.DistanceFactor = 7;
  // The fields are written directly, without the setters, so the hooks checked below come from
  // Assign alone.
  Source.Texture1Pool = &P1, Source.Texture2Pool = &P2, Source.Texture3Pool = &P3;
  Source.LightmapPool = &Lightmap;
  TRecordingObject Target;
  Target.Assign(&Source, false);
  // The position is applied first; the pools follow as third texture, second texture, lightmap and
  // first texture, which are codes 4, 2, 3 and 1.
  EXPECT_EQ(Target.Calls, (std::vector<std::string>{"ApplyPosition", "UpdateTextures4",
                                                    "UpdateTextures2", "UpdateTextures3",
                                                    "UpdateTextures1"}));
  EXPECT_EQ(Target.Position, Source.Position);
  EXPECT_EQ(Target.Texture3Pool, &P3);
  EXPECT_EQ(Target.LightmapPool, &Lightmap);
  // The source has 7, yet the target stays at its initial 1: Assign does not carry the factor
  // over.
  EXPECT_EQ(Target.DistanceFactor, 1.0);
}

TEST_F(LevelObjectTest, TranslateChildrenMovesObjectsAndMarkersNotSurfaces) {
  TLevel_RootObject Root;
  auto* Object = TLevel_RootObject::Create<TRecordingObject>(Root);
  auto* Surface = TLevel_RootObject::Create<TLevel_SimpleObject>(*Object);
  Surface->RotationCentre = {1, 1, 1};
  // Inner hangs below a plain node inside Object. Unlike texture names, a move passes through
  // plain nodes, so Inner must still shift by the full delta.
  auto* Inner = TLevel_RootObject::Create<TRecordingObject>(*TLevel_RootObject::Create(*Object));
  auto* Marker = TLevel_RootObject::Create<TMarkerStandIn>(Root);
  Root.TranslateChildren(1, 2, 3);
  EXPECT_EQ(Object->Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(Inner->Position, (TVec3d{1, 2, 3}));
  // One entry only: the object is moved once, although the walk also goes on below it.
  EXPECT_EQ(Object->Calls, std::vector<std::string>{"ApplyPosition"});
  EXPECT_EQ(Surface->RotationCentre, (TVec3d{1, 1, 1}));
  EXPECT_EQ(Marker->Moves, (std::vector<TVec3d>{{1, 2, 3}}));
}

TEST_F(LevelObjectTest, RotateChildrenTurnsPositionsAndHandsOnTheAngles) {
  TLevel_RootObject Root;
  auto* Object = TLevel_RootObject::Create<TRecordingObject>(Root);
  Object->Position = {1, 0, 0};
  auto* Marker = TLevel_RootObject::Create<TMarkerStandIn>(Root);
  Root.RotateChildren({0, 0, 0}, 0, 90, 0);
  // The cosine of 90 degrees is not exactly zero in floating point, hence the tolerance. The z
  // check takes the absolute value and so leaves the sense of the turn open.
  EXPECT_NEAR(Object->Position.x, 0, 1e-12);
  EXPECT_EQ(Object->Position.y, 0);
  EXPECT_NEAR(std::fabs(Object->Position.z), 1, 1e-12);
  EXPECT_EQ(Object->Rotations, (std::vector<TVec3d>{{0, 90, 0}}));
  EXPECT_EQ(Marker->Turns, std::vector<double>{90});

  Object->Calls.clear();
  // Going to the centre and back, as in 0.1 - 5 + 5, would lose low bits. The exact comparison
  // below thus proves that a turn by zero angles leaves the position alone, and no hook may run.
  Object->Position = {0.1, 0.2, 0.3};
  Root.RotateChildren({5, 5, 5}, 0, 0, 0);
  EXPECT_EQ(Object->Position, (TVec3d{0.1, 0.2, 0.3}));
  EXPECT_TRUE(Object->Calls.empty());
}

TEST_F(LevelObjectTest, MovesStopBelowObjectsThatPlaceTheirChildren) {
  TLevel_RootObject Root;
  auto* Stairs = TLevel_RootObject::Create<TRecordingObject>(Root);
  // With this flag on, the walk still moves and turns the stairs themselves but does not go below
  // them, so Step keeps its position and gets no rotation.
  Stairs->PlacesChildren = true;
  auto* Step = TLevel_RootObject::Create<TRecordingObject>(*Stairs);
  Step->Position = {1, 0, 0};
  Root.TranslateChildren(1, 1, 1);
  Root.RotateChildren({0, 0, 0}, 0, 90, 0);
  // The translation brings the stairs to 1, 1, 1, and a turn about the origin cannot bring them
  // back to zero.
  EXPECT_NE(Stairs->Position, TVec3d{});
  EXPECT_EQ(Stairs->Rotations.size(), 1u);
  EXPECT_EQ(Step->Position, (TVec3d{1, 0, 0}));
  EXPECT_TRUE(Step->Rotations.empty());
}

// A surface under an object at distance D from the origin with the object's factor.
TLevel_SimpleObject* SurfaceAt(TLevel_RootObject& Root, double Distance, double Factor) {
  auto* Object = TLevel_RootObject::Create<TLevel_Object>(Root);
  Object->Position = {Distance, 0, 0};
  Object->DistanceFactor = Factor;
  // The surface is what gets sorted, while the position and factor sit on its parent.
  return TLevel_RootObject::Create<TLevel_SimpleObject>(*Object);
}

TEST_F(LevelObjectTest, SortByDistanceFarthestFirstWithFactors) {
  TLevel_RootObject Root;
  TLevel_ObjectList Blended;
  TLevel_SimpleObject* Near = SurfaceAt(Root, 2, 1);
  TLevel_SimpleObject* Far = SurfaceAt(Root, 5, 1);
  // Distance 2 times factor 3 gives 6, which puts this surface beyond Far at 5 although it is as
  // close as Near.
  TLevel_SimpleObject* Weighted = SurfaceAt(Root, 2, 3);
  // It hangs directly under the root, with no object to give it a position. It counts as the
  // farthest, so it comes first with -1 and last with 1.
  TLevel_RootObject* Loose = TLevel_RootObject::Create<TLevel_SimpleObject>(Root);
  for (TLevel_RootObject* Node : std::vector<TLevel_RootObject*>{Near, Far, Weighted, Loose}) {
    ASSERT_TRUE(Blended.Add(Node));
  }
  Blended.SortByDistance({0, 0, 0}, -1);
  EXPECT_EQ(Blended.Items(),
            (std::vector<TLevel_RootObject*>{Loose, Weighted, Far, Near}));
  Blended.SortByDistance({0, 0, 0}, 1);
  EXPECT_EQ(Blended.Items(),
            (std::vector<TLevel_RootObject*>{Near, Far, Weighted, Loose}));
}

TEST_F(LevelObjectTest, SortByDistanceTakesNaNAsNoPosition) {
  TLevel_RootObject Root;
  TLevel_ObjectList Blended;
  TRandomGenerator Random(12345);
  // NaN compares false with every number, so using it as a sort key would break the consistent
  // ordering a sort relies on. Such surfaces are treated like those without a position.
  const double NaN = std::numeric_limits<double>::quiet_NaN();
  for (int Index = 0; Index < 1000; ++Index) {
    const bool Broken = Random.NextBelow(4) == 0;
    TLevel_SimpleObject* Surface = SurfaceAt(Root, Broken ? NaN : Random.NextFraction() * 100, 1);
    Surface->Name = Broken ? "nan" : "placed";
    ASSERT_TRUE(Blended.Add(Surface));
  }
  Blended.SortByDistance({0, 0, 0}, -1);
  bool SeenPlaced = false;
  double Last = std::numeric_limits<double>::infinity();
  for (const TLevel_RootObject* Node : Blended.Items()) {
    if (Node->Name == "nan") {
      // Sorting farthest first puts every surface without a usable position ahead of the placed
      // ones, so none may follow once a placed one was seen.
      EXPECT_FALSE(SeenPlaced);
      continue;
    }
    SeenPlaced = true;
    // With y and z at zero, the viewpoint at the origin and a factor of 1, x alone serves as the
    // distance. The cast holds because SurfaceAt puts each surface under a TLevel_Object.
    const double Distance = static_cast<const TLevel_Object*>(Node->Parent())->Position.x;
    EXPECT_LE(Distance, Last);
    Last = Distance;
  }
  EXPECT_EQ(Blended.Count(), 1000);
}

}  // namespace
}  // namespace qorvex
