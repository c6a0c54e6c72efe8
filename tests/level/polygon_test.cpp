// Polygons: the record of versions 1 to 16 built by hand from the record table, the reading
// rules of older and unknown versions, hostile counts, and the plane geometry.
#include "level/polygon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>
#include <string>

#include "level/node_factory.h"
#include "polygon_records.h"
#include "support/allocation_tracker.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::LoadNode;
using test::PolygonNodeRecord;
using test::PolygonPart;
using test::RecordBytes;
using test::SaveNode;

// Every stored field set to a value of its own, no two alike and none a default; arrays of
// different lengths. Seed shifts every value, so two fillings differ everywhere.
void FillDistinct(TLevel_Polygon& P, float Seed) {
  // Next is raised before it is returned, so seed 1 gives the vertices (2, 0, 0), (0, 3, 0), (0,
  // 0, 4), (5, 6, 7). Whole numbers of this size are exact as floats, which lets the tests compare
  // with EXPECT_EQ.
  float Next = Seed;
  auto F = [&] { return Next += 1.0f; };
  auto V3f = [&] { return TVec3f{F(), F(), F()}; };
  P.Vertices = {{F(), 0, 0}, {0, F(), 0}, {0, 0, F()}, {F(), F(), F()}};
  // Lengths other than the four vertices show up a reader that takes an array's size from the
  // vertex count instead of from its own count.
  P.Normals = {V3f(), V3f(), V3f()};
  P.TexCoords1 = {V3f(), V3f()};
  P.TexCoords2 = {V3f()};
  P.LightmapCoords = {V3f(), V3f(), V3f(), V3f(), V3f()};
  P.TexCoords3 = {V3f(), V3f()};
  P.Colors = {{F(), F(), F(), F()}, {F(), F(), F(), F()}, {F(), F(), F(), F()}};
  const auto Small = static_cast<uint8_t>(Seed);
  P.ReflectionType = static_cast<uint8_t>(Small + 3);
  // The flags are the opposite of a new polygon's defaults whatever the seed, so a flag that was
  // not read shows up against a fresh polygon.
  P.UseNormalArray = true;
  P.UseAfterReflectClip = false;
  P.UseBeforeReflectClip = false;
  P.MirrorMatrixScale = V3f();
  P.MirrorMatrixTranslate = V3f();
  P.ReflectionTexWidth = static_cast<int16_t>(100 + Small);
  P.ReflectionTexHeight = static_cast<int16_t>(200 + Small);
  P.DoScaleReflection = false;
  P.UseCalReflectMatrix = false;
  P.InverseClipPlane = true;
  P.TwoSidedReflection = true;
  P.ReflectClipOffset = F() + 0.25;
  P.ReflectGenFlags = static_cast<uint8_t>(Small + 11);
  P.ReflectGenSMode = static_cast<uint8_t>(Small + 12);
  P.ReflectGenTMode = static_cast<uint8_t>(Small + 13);
  P.ReflectGenRMode = static_cast<uint8_t>(Small + 14);
  P.ReflectGenQMode = static_cast<uint8_t>(Small + 15);
  P.SoundMaterialType = static_cast<uint8_t>(Small + 6);
  // Seed 1 names the scripts S101 to S113 and seed 50 S5001 to S5013, so two fillings share no
  // name and swapped scripts are noticed.
  int Script = static_cast<int>(Seed) * 100;
  for (std::string* Name :
       {&P.BeforeTexture1Script, &P.AfterTexture1Script, &P.BeforeHeightMapScript,
        &P.AfterHeightMapScript, &P.BeforeNormalMapScript, &P.AfterNormalMapScript,
        &P.BeforeReflectionScript, &P.AfterReflectionScript, &P.Texture2Script,
        &P.BeforeLightmapScript, &P.AfterLightmapScript, &P.BeforeMirrorScript,
        &P.AfterMirrorScript}) {
    *Name = "Scripts.S" + std::to_string(++Script);
  }
}

#define EXPECT_SAME(Field) EXPECT_EQ(A.Field, B.Field) << #Field
// Leaves out what is computed rather than stored, such as Normal, HesseDeterminate and
// BoundingCorners; tests that care check those themselves. EXPECT instead of ASSERT lets one run
// report each differing field.
void ExpectSameStoredFields(const TLevel_Polygon& A, const TLevel_Polygon& B) {
  EXPECT_SAME(Vertices); EXPECT_SAME(Normals); EXPECT_SAME(TexCoords1); EXPECT_SAME(TexCoords2);
  EXPECT_SAME(LightmapCoords); EXPECT_SAME(TexCoords3); EXPECT_SAME(Colors);
  EXPECT_SAME(ReflectionType); EXPECT_SAME(UseNormalArray); EXPECT_SAME(UseAfterReflectClip);
  EXPECT_SAME(UseBeforeReflectClip); EXPECT_SAME(MirrorMatrixScale);
  EXPECT_SAME(MirrorMatrixTranslate); EXPECT_SAME(ReflectionTexWidth);
  EXPECT_SAME(ReflectionTexHeight); EXPECT_SAME(DoScaleReflection);
  EXPECT_SAME(UseCalReflectMatrix); EXPECT_SAME(InverseClipPlane);
  EXPECT_SAME(TwoSidedReflection); EXPECT_SAME(ReflectClipOffset); EXPECT_SAME(ReflectGenFlags);
  EXPECT_SAME(ReflectGenSMode); EXPECT_SAME(ReflectGenTMode); EXPECT_SAME(ReflectGenRMode);
  EXPECT_SAME(ReflectGenQMode); EXPECT_SAME(SoundMaterialType);
  EXPECT_SAME(BeforeTexture1Script); EXPECT_SAME(AfterTexture1Script);
  EXPECT_SAME(BeforeHeightMapScript); EXPECT_SAME(AfterHeightMapScript);
  EXPECT_SAME(BeforeNormalMapScript); EXPECT_SAME(AfterNormalMapScript);
  EXPECT_SAME(BeforeReflectionScript); EXPECT_SAME(AfterReflectionScript);
  EXPECT_SAME(Texture2Script); EXPECT_SAME(BeforeLightmapScript);
  EXPECT_SAME(AfterLightmapScript); EXPECT_SAME(BeforeMirrorScript);
  EXPECT_SAME(AfterMirrorScript);
}
#undef EXPECT_SAME

std::string PolygonRecord(const TLevel_Polygon& P, int32_t Version) {
  return PolygonNodeRecord(3, PolygonPart(P, Version));
}

// A polygon read from a record of Version of the polygon filled with seed 1 into Prior: the
// fields of the rows the record lacks keep what Prior held, except where the reading rules of
// older versions say otherwise.
void ExpectAfterReading(int32_t Version, TLevel_Polygon& E, const TLevel_Polygon& P) {
  // Starts from a full record and then takes back, group by group, what the version lacks. Version
  // 11 thus keeps the rows up to SoundMaterialType, gets four white colours, and takes eleven
  // scripts, TwoSidedReflection, the mirror scripts and ReflectClipOffset from P.
  FillDistinct(E, 1);
  const size_t VertexCount = E.Vertices.size();
  if (Version < 2) E.ReflectionType = 0;
  if (Version < 3) {
    // Versions 1 and 2 yield one zero normal per vertex, four here although the stored polygon has
    // three, and UseNormalArray goes to false whatever the target held.
    E.Normals.assign(VertexCount, TVec3f{});
    E.UseNormalArray = false;
  }
  if (Version < 4) {
    E.UseAfterReflectClip = P.UseAfterReflectClip, E.UseBeforeReflectClip = P.UseBeforeReflectClip;
    E.MirrorMatrixScale = P.MirrorMatrixScale;
  }
  if (Version < 5) E.MirrorMatrixTranslate = P.MirrorMatrixTranslate;
  if (Version < 6) E.ReflectionTexWidth = P.ReflectionTexWidth, E.ReflectionTexHeight = P.ReflectionTexHeight;
  // A fixed value and not the one held before: a target with false still ends with true.
  // ReflectionType and SoundMaterialType are reset to 0 in the same way.
  if (Version < 7) E.DoScaleReflection = true;
  if (Version < 8) E.UseCalReflectMatrix = P.UseCalReflectMatrix;
  if (Version < 9) E.InverseClipPlane = P.InverseClipPlane;
  if (Version < 10) {
    E.ReflectGenFlags = P.ReflectGenFlags, E.ReflectGenSMode = P.ReflectGenSMode;
    E.ReflectGenTMode = P.ReflectGenTMode, E.ReflectGenRMode = P.ReflectGenRMode;
    E.ReflectGenQMode = P.ReflectGenQMode;
  }
  if (Version < 11) E.SoundMaterialType = 0;
  if (Version < 12) E.Colors.assign(VertexCount, TVec4f{1, 1, 1, 1});
  if (Version < 13) {
    E.BeforeTexture1Script = P.BeforeTexture1Script, E.AfterTexture1Script = P.AfterTexture1Script;
    E.BeforeHeightMapScript = P.BeforeHeightMapScript;
    E.AfterHeightMapScript = P.AfterHeightMapScript;
    E.BeforeNormalMapScript = P.BeforeNormalMapScript;
    E.AfterNormalMapScript = P.AfterNormalMapScript;
    E.BeforeReflectionScript = P.BeforeReflectionScript;
    E.AfterReflectionScript = P.AfterReflectionScript;
    E.Texture2Script = P.Texture2Script;
    E.BeforeLightmapScript = P.BeforeLightmapScript, E.AfterLightmapScript = P.AfterLightmapScript;
  }
  if (Version < 14) E.TwoSidedReflection = P.TwoSidedReflection;
  if (Version < 15) E.BeforeMirrorScript = P.BeforeMirrorScript, E.AfterMirrorScript = P.AfterMirrorScript;
  if (Version < 16) E.ReflectClipOffset = P.ReflectClipOffset;
}

TEST(PolygonTest, NewPolygonHasTheDefaults) {
  TLevel_Polygon P;
  EXPECT_EQ(P.TypeID, 3);
  EXPECT_EQ(P.Normal, TVec3d{});
  EXPECT_EQ(P.HesseDeterminate, 0);
  EXPECT_FALSE(P.UseNormalArray || P.InverseClipPlane || P.TwoSidedReflection);
  EXPECT_TRUE(P.UseAfterReflectClip && P.UseBeforeReflectClip && P.UseCalReflectMatrix &&
              P.DoScaleReflection);
  EXPECT_EQ(P.MirrorMatrixScale, (TVec3f{1, -1, 1}));
  EXPECT_EQ(P.ReflectionTexWidth, 256);
  EXPECT_EQ(P.ReflectionTexHeight, 256);
  EXPECT_EQ(P.ReflectionTexture | P.ReflectionTexture2, 0u);
  EXPECT_EQ(P.ReflectionType | P.ReflectionVisible | P.SoundMaterialType | P.ReflectGenFlags, 0);
  EXPECT_TRUE(P.Vertices.empty() && P.Normals.empty() && P.Colors.empty() &&
              P.TexCoords1.empty() && P.TexCoords3.empty());
  EXPECT_EQ(P.CreateLike()->TypeID, 3);
  TLevel_RootObject Parent;
  EXPECT_NE(dynamic_cast<TLevel_Polygon*>(CreateNodeOfType(3, Parent)), nullptr);
}

TEST(PolygonTest, Version16ReadsEveryRowAndWritesTheSameBytes) {
  TLevel_Polygon Stored;
  FillDistinct(Stored, 1);
  // The expected bytes come from the record helper and not from SaveNode, so a reader and writer
  // that agree on a wrong layout cannot cancel each other out.
  const std::string Golden = PolygonRecord(Stored, 16);
  TLevel_Polygon Read;
  ASSERT_TRUE(LoadNode(Read, Golden));
  ExpectSameStoredFields(Read, Stored);
  EXPECT_EQ(SaveNode(Read), Golden);
}

// Each row is read exactly from its first version and in table order: the record of version V
// holds its rows with distinct values, the polygon read into held other values, and only the
// rows of V and the reading rules may change it. A record that read too much or too little
// would leave the child list unreadable.
TEST(PolygonTest, EachVersionReadsItsRowsInTableOrder) {
  TLevel_Polygon Stored;
  FillDistinct(Stored, 1);
  for (int32_t Version = 1; Version <= 16; ++Version) {
    SCOPED_TRACE(Version);
    TLevel_Polygon Read;
    FillDistinct(Read, 50);
    TLevel_Polygon Expected;
    // Must be worked out before LoadNode, while Read still holds the seed 50 values that rows
    // missing from the record are to keep.
    ExpectAfterReading(Version, Expected, Read);
    ASSERT_TRUE(LoadNode(Read, PolygonRecord(Stored, Version)));
    ExpectSameStoredFields(Read, Expected);
  }
}

TEST(PolygonTest, OlderVersionsGetTheirDefaults) {
  TLevel_Polygon Stored;
  FillDistinct(Stored, 1);
  // New polygons as targets, so a kept value is a constructor default: that is why the scripts of
  // V11 are empty and TwoSidedReflection is false.
  TLevel_Polygon V1, V2, V11;
  ASSERT_TRUE(LoadNode(V1, PolygonRecord(Stored, 1)));
  EXPECT_EQ(V1.ReflectionType, 0);
  ASSERT_TRUE(LoadNode(V2, PolygonRecord(Stored, 2)));
  EXPECT_EQ(V2.ReflectionType, Stored.ReflectionType);
  EXPECT_EQ(V2.Normals, std::vector<TVec3f>(4, TVec3f{}));
  ASSERT_TRUE(LoadNode(V11, PolygonRecord(Stored, 11)));
  EXPECT_EQ(V11.Colors, std::vector<TVec4f>(4, TVec4f{1, 1, 1, 1}));
  EXPECT_TRUE(V11.BeforeTexture1Script.empty() && V11.AfterMirrorScript.empty());
  EXPECT_FALSE(V11.TwoSidedReflection);
  EXPECT_EQ(V11.SoundMaterialType, Stored.SoundMaterialType);
}

TEST(PolygonTest, ReadComputesRectangleAndPlane) {
  TLevel_Polygon Stored;
  // The first edges (0, 1, 0) and (1, 0, 0) have the cross product (0, 0, -1), and the Hesse term
  // is minus its dot product with a vertex: -(-1 * 2) = 2. Corner 2 is the largest x and z with
  // the height of the rotation centre, (1, 0, 2).
  Stored.Vertices = {{0, 0, 2}, {0, 1, 2}, {1, 1, 2}, {1, 0, 2}};
  TLevel_Polygon Read;
  ASSERT_TRUE(LoadNode(Read, PolygonRecord(Stored, 16)));
  EXPECT_EQ(Read.Normal, (TVec3d{0, 0, -1}));
  EXPECT_EQ(Read.HesseDeterminate, 2);
  EXPECT_EQ(Read.BoundingCorners[2], (TVec3d{1, 0, 2}));
}

struct TCountingPolygon {
  TLevel_Polygon Polygon;
  int Updates = 0;
  TCountingPolygon() {
    FillDistinct(Polygon, 20);
    // These three differ from the false, true and 0 that an unknown version sets, so both a reset
    // and its absence can be seen.
    Polygon.UseNormalArray = true;
    Polygon.DoScaleReflection = false;
    Polygon.SoundMaterialType = 4;
    // The handler captures this, so an instance must stay where it was built: a copied handler
    // would still count in the original object.
    Polygon.OnUpdateBoundingBox = [this](TLevel_Polygon&, bool&) { ++Updates; };
  }
};

TEST(PolygonTest, RecordWithoutAReadableVersionChangesNothing) {
  TCountingPolygon Read;
  TLevel_Polygon Before;
  FillDistinct(Before, 20);
  Before.UseNormalArray = true, Before.DoScaleReflection = false, Before.SoundMaterialType = 4;
  const std::string Cut = PolygonNodeRecord(3, "");
  const std::string SurfaceOnly = Cut.substr(0, Cut.size() - 8);  // without the child list
  EXPECT_FALSE(LoadNode(Read.Polygon, SurfaceOnly));
  // Three of the four bytes of version 16 with the lowest byte first. The explicit length keeps
  // the zero bytes, at which a plain C string would end.
  EXPECT_FALSE(LoadNode(Read.Polygon, SurfaceOnly + std::string("\x10\0\0", 3)));
  ExpectSameStoredFields(Read.Polygon, Before);
  EXPECT_EQ(Read.Updates, 0);
  EXPECT_EQ(Read.Polygon.Normal, TVec3d{});
}

TEST(PolygonTest, UnknownVersionSetsTheDefaultsComputesAndFails) {
  // Both sides of the known range 1 to 16. LoadNode reports failure, yet the defaults are set and
  // the rectangle and plane are computed from the vertices the polygon already had.
  for (int32_t Version : {17, 0, -1}) {
    SCOPED_TRACE(Version);
    TCountingPolygon Read;
    const TLevel_Polygon& P = Read.Polygon;
    const auto VerticesBefore = P.Vertices;
    EXPECT_FALSE(LoadNode(Read.Polygon, PolygonNodeRecord(3, RecordBytes().Int32(Version).Bytes())));
    EXPECT_FALSE(P.UseNormalArray);
    EXPECT_TRUE(P.DoScaleReflection);
    EXPECT_EQ(P.SoundMaterialType, 0);
    EXPECT_EQ(P.Vertices, VerticesBefore);
    EXPECT_EQ(Read.Updates, 1);
    EXPECT_NE(P.Normal, TVec3d{});  // CalcHesseNormal ran on the kept vertices
  }
}

// A count the bytes cannot hold fails before anything of its size is allocated; the table
// takes the first and the last array of the record.
TEST(PolygonTest, NegativeAndOversizedCountsFailWithoutAllocating) {
  // The counts cover negative values, one that is small but still larger than the bytes left can
  // hold, and INT32_MAX, whose product with an element size overflows 32 bits.
  for (int32_t Count : {-1, INT32_MIN, 3, 1000000, INT32_MAX}) {
    for (int EmptyArraysBefore : {0, 6}) {
      SCOPED_TRACE(testing::Message() << Count << " after " << EmptyArraysBefore);
      RecordBytes Part;
      Part.Int32(16);
      for (int Array = 0; Array < EmptyArraysBefore; ++Array) Part.Int32(0);
      Part.Int32(Count).Double(1).Double(2);  // bytes for one element at most
      const std::string Record = PolygonNodeRecord(3, Part.Bytes());
      TLevel_Polygon Read;
      bool Loaded = true;
      size_t Largest = 0;
      {
        // The tracker lives just around LoadNode, so building the record, the polygon and the test
        // messages stays out of the figure.
        test::AllocationTracker Tracker;
        Loaded = LoadNode(Read, Record);
        Largest = Tracker.largest();
      }
      EXPECT_FALSE(Loaded);
      EXPECT_LE(Largest, 4096u);
      EXPECT_TRUE(Read.Vertices.empty() && Read.Colors.empty());
    }
  }
}

TEST(PolygonTest, FourVerticesWithEmptyLightmapAndTexture3RoundTrip) {
  TLevel_Polygon Stored;
  FillDistinct(Stored, 1);
  Stored.Normals.assign(4, TVec3f{0, 0, 1});
  Stored.TexCoords1.assign(4, TVec3f{0.5f, 0.25f, 0});
  Stored.TexCoords2.assign(4, TVec3f{1, 0, 0});
  Stored.Colors.assign(4, TVec4f{0.5f, 0.5f, 0.5f, 1});
  Stored.LightmapCoords.clear();
  Stored.TexCoords3.clear();
  const std::string Golden = PolygonRecord(Stored, 16);
  TLevel_Polygon Read;
  ASSERT_TRUE(LoadNode(Read, Golden));
  EXPECT_TRUE(Read.LightmapCoords.empty() && Read.TexCoords3.empty());
  EXPECT_EQ(Read.Vertices.size(), 4u);
  EXPECT_EQ(SaveNode(Read), Golden);
}

TEST(PolygonTest, HesseNormalOfSquareCollinearAndShortVertexLists) {
  // The fourth case has a vertex off the line and still expects a zero normal, because the plane
  // comes from the first three vertices alone. In the third, (1, 0, 0) cross (0, 0, 1) gives (0,
  // -1, 0).
  struct Case {
    std::vector<TVec3d> Vertices;
    TVec3d Normal;
    double Hesse;
  } Cases[] = {
      {{{0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}}, {0, 0, -1}, 0},
      {{{0, 0, 2}, {0, 1, 2}, {1, 1, 2}, {1, 0, 2}}, {0, 0, -1}, 2},
      {{{0, 0, 0}, {1, 0, 0}, {0, 0, 1}}, {0, -1, 0}, 0},
      {{{1, 1, 1}, {2, 2, 2}, {3, 3, 3}, {0, 5, 0}}, {0, 0, 0}, 0},  // collinear first three
      {{{5, 5, 5}, {5, 5, 5}, {5, 5, 5}}, {0, 0, 0}, 0},             // one point
  };
  for (const Case& C : Cases) {
    TLevel_Polygon P;
    P.Normal = {9, 9, 9};
    P.HesseDeterminate = 9;
    P.Vertices = C.Vertices;
    P.CalcHesseNormal();
    EXPECT_EQ(P.Normal, C.Normal);
    EXPECT_EQ(P.HesseDeterminate, C.Hesse);
    // EXPECT_EQ treats -0.0 and 0.0 as equal, so the sign bit is tested as well; negating a zero
    // dot product would produce such a value.
    EXPECT_FALSE(std::signbit(P.HesseDeterminate) && P.HesseDeterminate == 0);
  }
  TLevel_Polygon Short;
  // With fewer than three vertices CalcHesseNormal changes nothing, in contrast to the degenerate
  // lists above, which are zeroed.
  Short.Normal = {1, 0, 0};
  Short.HesseDeterminate = 3;
  Short.Vertices = {{0, 0, 0}, {0, 1, 0}};
  Short.CalcHesseNormal();
  EXPECT_EQ(Short.Normal, (TVec3d{1, 0, 0}));
  EXPECT_EQ(Short.HesseDeterminate, 3);
}

// The unit square at height Z with its plane: normal (0, 0, -1), positive side below.
std::unique_ptr<TLevel_Polygon> Square(double Z) {
  auto P = std::make_unique<TLevel_Polygon>();
  P->Vertices = {{0, 0, Z}, {0, 1, Z}, {1, 1, Z}, {1, 0, Z}};
  // Setting Vertices does not update the plane, and the queries in the tests below work from the
  // stored Normal and HesseDeterminate.
  P->CalcHesseNormal();
  return P;
}

TEST(PolygonTest, PlaneDistanceAndCrossing) {
  const auto Owned = Square(2);
  const TLevel_Polygon& P = *Owned;
  // The distance is the dot product with the normal plus HesseDeterminate: height 0 gives 0 + 2 =
  // 2 and height 5 gives -5 + 2 = -3, negative above the square.
  EXPECT_EQ(P.DistanceFromPlane({7, 7, 0}), 2);
  EXPECT_EQ(P.DistanceFromPlane({0, 0, 5}), -3);
  struct Case {
    TVec3d P0, P1;
    bool Crosses;
  } Cases[] = {
      {{0, 0, 2}, {0, 0, 9}, true},    // first end on the plane
      {{0, 0, 9}, {3, 3, 2}, true},    // second end on the plane
      {{0, 0, 2}, {0, 0, 2}, true},    // both on it
      {{0, 0, 1}, {0, 0, 3}, true},    // opposite sides
      {{0, 0, 3}, {5, 5, 1}, true},
      {{0, 0, 3}, {0, 0, 4}, false},   // both strictly above
      {{0, 0, 1}, {9, 9, 0}, false},   // both strictly below
  };
  // A distance of zero at either end counts as crossing. Heights 1 and 3 give distances 1 and -1
  // and cross; heights 3 and 4 give -1 and -2 and do not.
  for (const Case& C : Cases) EXPECT_EQ(P.SegmentCrossesPlane(C.P0, C.P1), C.Crosses);
}

TEST(PolygonTest, SegmentHitsThroughTheAreaOnly) {
  const auto Owned = Square(2);
  const TLevel_Polygon& P = *Owned;
  TVec3d Crossing;
  // Both ends lie 2 from the plane, so the crossing is the midpoint (0.25, 0.5, 2). The point is
  // compared with a tolerance because it is interpolated.
  EXPECT_TRUE(P.SegmentHitsPolygon({0.25, 0.5, 0}, {0.25, 0.5, 4}, &Crossing));
  EXPECT_NEAR(Crossing.z, 2, 1e-12);
  EXPECT_NEAR(Crossing.x, 0.25, 1e-12);
  EXPECT_TRUE(P.SegmentHitsPolygon({0.5, 0.5, 4}, {0.5, 0.5, 0}));
  EXPECT_FALSE(P.SegmentHitsPolygon({2, 0.5, 0}, {2, 0.5, 4}));    // beside
  EXPECT_FALSE(P.SegmentHitsPolygon({0.5, 0.5, 3}, {0.5, 0.5, 4}));  // short of the plane
  TLevel_Polygon Collinear;
  Collinear.Vertices = {{0, 0, 0}, {1, 0, 0}, {2, 0, 0}};
  Collinear.CalcHesseNormal();
  // The segment runs through the vertex (1, 0, 0), but collinear vertices give a zero normal. Each
  // point then has distance 0, so a plane test alone would accept it.
  EXPECT_FALSE(Collinear.SegmentHitsPolygon({1, -1, -1}, {1, 1, 1}));
  EXPECT_FALSE(TLevel_Polygon().SegmentHitsPolygon({0, 0, -1}, {0, 0, 1}));
}

TEST(PolygonTest, InversedClipPlaneReversesTheNormal) {
  const auto Owned = Square(2);
  const TLevel_Polygon& P = *Owned;
  // The four components of the plane (0, 0, -1, 2) change sign together, which keeps the same
  // plane and makes the side above it positive.
  EXPECT_EQ(P.GetInversedClipPlane(), (TVec4d{0, 0, 1, -2}));
  TLevel_Polygon Empty;
  Empty.Normal = {0, 1, 0};
  const TVec4d Plane = Empty.GetInversedClipPlane();
  EXPECT_EQ(Plane, (TVec4d{0, -1, 0, 0}));
  EXPECT_TRUE(std::isfinite(TLevel_Polygon().GetInversedClipPlane().w));
}

TEST(PolygonTest, SetReflectionTypeZeroShowsTheHiddenPolygon) {
  TLevel_Polygon P;
  P.IsVisible = false;
  P.SetReflectionType(2);
  // Types 2 and 4 leave the polygon hidden, so visibility comes back when the type returns to 0
  // and not merely on a change of type.
  EXPECT_EQ(P.ReflectionType, 2);
  EXPECT_FALSE(P.IsVisible);
  P.SetReflectionType(4);
  EXPECT_FALSE(P.IsVisible);
  P.SetReflectionType(0);
  EXPECT_EQ(P.ReflectionType, 0);
  EXPECT_TRUE(P.IsVisible);
}

TEST(PolygonTest, AssignCopiesArraysAndMirrorSettingsOnly) {
  TLevel_Polygon Source;
  FillDistinct(Source, 1);
  Source.CalcHesseNormal();
  // Runs before the vetoing handler is installed, so Source has real corners that Assign could
  // wrongly carry over to Target.
  Source.UpdateBoundingBox();
  Source.ReflectionTexture = 7;
  Source.Texture1Name = "wall";
  Source.OnRender = [](TLevel_Polygon&, double, double) {};
  Source.OnUpdateBoundingBox = [](TLevel_Polygon&, bool& Continue) { Continue = false; };
  TLevel_Polygon Target;
  FillDistinct(Target, 50);
  Target.Normal = {0, 1, 0};
  Target.HesseDeterminate = 5;
  int TargetEvents = 0;
  Target.OnUpdateBoundingBox = [&](TLevel_Polygon&, bool&) { ++TargetEvents; };
  Target.Assign(&Source, false);

  // Starts as the target's own filling and takes over the copied fields one by one, so a field
  // Assign copies without being listed here fails too.
  TLevel_Polygon Expected;
  FillDistinct(Expected, 50);
  Expected.Vertices = Source.Vertices, Expected.Normals = Source.Normals;
  Expected.TexCoords1 = Source.TexCoords1, Expected.TexCoords2 = Source.TexCoords2;
  Expected.LightmapCoords = Source.LightmapCoords, Expected.TexCoords3 = Source.TexCoords3;
  Expected.Colors = Source.Colors;
  Expected.ReflectionType = Source.ReflectionType, Expected.UseNormalArray = Source.UseNormalArray;
  Expected.UseAfterReflectClip = Source.UseAfterReflectClip;
  Expected.UseBeforeReflectClip = Source.UseBeforeReflectClip;
  Expected.MirrorMatrixScale = Source.MirrorMatrixScale;
  Expected.MirrorMatrixTranslate = Source.MirrorMatrixTranslate;
  Expected.ReflectionTexWidth = Source.ReflectionTexWidth;
  Expected.ReflectionTexHeight = Source.ReflectionTexHeight;
  Expected.DoScaleReflection = Source.DoScaleReflection;
  Expected.UseCalReflectMatrix = Source.UseCalReflectMatrix;
  Expected.InverseClipPlane = Source.InverseClipPlane;
  Expected.TwoSidedReflection = Source.TwoSidedReflection;
  Expected.ReflectClipOffset = Source.ReflectClipOffset;
  // SoundMaterialType, the generation settings and the scripts stay the target's own.
  ExpectSameStoredFields(Target, Expected);

  EXPECT_EQ(Target.Normal, (TVec3d{0, 1, 0}));  // stale until CalcHesseNormal
  EXPECT_EQ(Target.HesseDeterminate, 5);
  EXPECT_EQ(Target.BoundingCorners, (std::array<TVec3d, 4>{}));
  EXPECT_EQ(Target.ReflectionTexture, 0u);
  EXPECT_EQ(Target.Texture1Name, "wall");  // the surface's Assign ran
  EXPECT_FALSE(Target.OnRender);
  Target.UpdateBoundingBox();
  EXPECT_EQ(TargetEvents, 1);  // its own handler stayed
}

void ExpectNear(const TVec3d& A, const TVec3d& B) {
  EXPECT_NEAR(A.x, B.x, 1e-9);
  EXPECT_NEAR(A.y, B.y, 1e-9);
  EXPECT_NEAR(A.z, B.z, 1e-9);
}

// A horizontal square of 2 x 4 at height 1 around (5, 1, 3), turned by its owner 90 degrees
// about Y around that centre: the rectangle found in the owner's frame and turned back is the
// square itself, corner by corner in the order (minX, minZ), (minX, maxZ), (maxX, maxZ),
// (maxX, minZ) of the owner's frame.
TEST(PolygonTest, BoundingBoxOfATurnedSquareIsTheSquare) {
  const TVec3d Centre{5, 1, 3};
  const TVec3d Local[4] = {{4, 1, 1}, {4, 1, 5}, {6, 1, 5}, {6, 1, 1}};
  TLevel_Polygon P;
  P.RotationY = 90;
  P.RotationCentre = Centre;
  for (const TVec3d& Corner : Local) {
    P.Vertices.push_back(Vec3dRotateDeg(Corner, Centre, 90, false, true, false));
  }
  std::rotate(P.Vertices.begin(), P.Vertices.begin() + 2, P.Vertices.end());  // order is free
  P.UpdateBoundingBox();
  // Comparing by index matters. Ignoring the turn would give the same rectangle, x 3 to 7 and z 2
  // to 4, since 90 degrees only swaps the sides, but the corners would start at a different one.
  for (int Corner = 0; Corner < 4; ++Corner) {
    SCOPED_TRACE(Corner);
    ExpectNear(P.BoundingCorners[Corner], Vec3dRotateDeg(Local[Corner], Centre, 90, false, true, false));
  }
}

TEST(PolygonTest, BoundingBoxDropsTheHeightAndHonoursTheVeto) {
  const auto Owned = Square(2);
  TLevel_Polygon& P = *Owned;
  P.RotationCentre = {0, 7, 0};
  P.UpdateBoundingBox();
  // Unturned: x and z extents of the vertices, y of the rotation centre.
  EXPECT_EQ(P.BoundingCorners, (std::array<TVec3d, 4>{
                                   TVec3d{0, 7, 2}, {0, 7, 2}, {1, 7, 2}, {1, 7, 2}}));

  const std::array<TVec3d, 4> Own{TVec3d{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 1, 1}};
  // The event runs before the computation, and Continue set to false stops it, so corners written
  // by the handler survive.
  P.OnUpdateBoundingBox = [&Own](TLevel_Polygon& Sender, bool& Continue) {
    Sender.BoundingCorners = Own;
    Continue = false;
  };
  P.UpdateBoundingBox();
  EXPECT_EQ(P.BoundingCorners, Own);

  // Continue arrives as true, so a handler that ignores it does not block the computation; corner
  // 2 changes from (7, 8, 9) back to the computed one.
  P.OnUpdateBoundingBox = [](TLevel_Polygon&, bool&) {};  // lets the computation run
  P.UpdateBoundingBox();
  EXPECT_EQ(P.BoundingCorners[2], (TVec3d{1, 7, 2}));
}

TEST(PolygonTest, BoundingBoxWithoutVerticesLiesAtTheLimits) {
  // With no vertex to narrow them, the minima stay at L and the maxima at -L. The result is an
  // inside-out rectangle, its first corner at (L, L) in x and z, and its height is that of the
  // rotation centre, 0.
  TLevel_Polygon P;
  P.UpdateBoundingBox();
  const double L = 9.9E291;
  EXPECT_EQ(P.BoundingCorners, (std::array<TVec3d, 4>{
                                   TVec3d{L, 0, L}, {L, 0, -L}, {-L, 0, -L}, {-L, 0, L}}));
}

}  // namespace
}  // namespace qorvex
