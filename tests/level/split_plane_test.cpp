// Split planes: the record, the pieces cut around openings with their coordinates, the
// segment test through pieces and openings, degenerate corners, and what reaches the pieces.
#include "level/split_plane.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <string>
#include <typeinfo>
#include <vector>

#include "level/node_factory.h"
#include "polygon_records.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::LoadNode;
using test::PolygonNodeRecord;
using test::PolygonPart;
using test::RecordBytes;
using test::SaveNode;

// A wall Width wide (U, along X) and Height high (V, along Y) in the plane z = 0.
void SetWall(TLevel_Plane& P, double Width, double Height) {
  // Corner 2 follows corner 1 along V and corner 4 follows it along U; openings are measured in
  // these directions. With this order the normal is (0, 0, -1). CalcHesseNormal must come last
  // because it works from the corners.
  P.SetCorner1({0, 0, 0});
  P.SetCorner2({0, Height, 0});
  P.SetCorner3({Width, Height, 0});
  P.SetCorner4({Width, 0, 0});
  P.CalcHesseNormal();
}

// Builds the openings part by hand: version, count, then four doubles each, so two openings take 8
// + 64 bytes. The version is a parameter so that a test can write one the reader refuses.
RecordBytes OpeningsPart(int32_t Version, const std::vector<TSplitPlaneOpening>& Openings) {
  RecordBytes B;
  B.Int32(Version).Int32(static_cast<int32_t>(Openings.size()));
  for (const TSplitPlaneOpening& O : Openings) {
    B.Double(O.OffsetU).Double(O.OffsetV).Double(O.OpeningWidth).Double(O.OpeningHeight);
  }
  return B;
}

std::string SplitRecord(int32_t Version, const std::vector<TSplitPlaneOpening>& Openings) {
  TLevel_Plane Wall;
  SetWall(Wall, 4, 2.5);
  return PolygonNodeRecord(5, PolygonPart(Wall, 16) + OpeningsPart(Version, Openings).Bytes());
}

// Compares exactly, without a tolerance, because a value that is only stored and read must come
// back unchanged.
bool SameOpening(const TSplitPlaneOpening& A, const TSplitPlaneOpening& B) {
  return A.OffsetU == B.OffsetU && A.OffsetV == B.OffsetV && A.OpeningWidth == B.OpeningWidth &&
         A.OpeningHeight == B.OpeningHeight;
}

class SplitPlaneTest : public ::testing::Test {
 protected:
  void TearDown() override { FlushFreedNodes(); }
  TLevel_SplitPlane Wall;
};

TEST_F(SplitPlaneTest, NewSplitPlaneAndFactoryRow) {
  EXPECT_EQ(Wall.TypeID, 5);
  EXPECT_TRUE(Wall.Openings.empty());
  EXPECT_TRUE(Wall.Pieces.empty());
  const auto Like = Wall.CreateLike();
  const auto& LikeNode = *Like;
  EXPECT_EQ(typeid(LikeNode), typeid(TLevel_SplitPlane));
  TLevel_RootObject Parent;
  EXPECT_NE(dynamic_cast<TLevel_SplitPlane*>(CreateNodeOfType(5, Parent)), nullptr);
}

TEST_F(SplitPlaneTest, GoldenRecordWithTwoOpeningsRoundTrips) {
  const std::vector<TSplitPlaneOpening> Openings{{0.5, 0, 1, 2.5}, {2.5, 1, 1, 0.8}};
  const std::string Record = SplitRecord(1, Openings);
  ASSERT_TRUE(LoadNode(Wall, Record));
  ASSERT_EQ(Wall.Openings.size(), 2u);
  EXPECT_TRUE(SameOpening(Wall.Openings[0], Openings[0]));
  EXPECT_TRUE(SameOpening(Wall.Openings[1], Openings[1]));
  // The first opening cuts the wall into four pieces. The second starts inside the right one,
  // which is replaced by four more: 4 - 1 + 4 = 7. Pieces without height, as above and below the
  // full-height first opening, count too.
  EXPECT_EQ(Wall.Pieces.size(), 7u);
  EXPECT_EQ(SaveNode(Wall), Record);
}

TEST_F(SplitPlaneTest, UnknownVersionLeavesNoOpeningsRebuildsAndFails) {
  // A good read comes first, so there are openings and pieces that the refused read has to clear
  // away.
  ASSERT_TRUE(LoadNode(Wall, SplitRecord(1, {{1, 0.5, 1, 1}})));
  ASSERT_EQ(Wall.Pieces.size(), 4u);
  EXPECT_FALSE(LoadNode(Wall, SplitRecord(2, {{1, 0.5, 1, 1}})));
  EXPECT_TRUE(Wall.Openings.empty());
  EXPECT_TRUE(Wall.Pieces.empty());
}

TEST_F(SplitPlaneTest, AtMost256OpeningsAreRead) {
  // The openings start at (5, 5), outside the 4 x 2.5 wall. They cut nothing, which keeps the test
  // about the count alone.
  const std::vector<TSplitPlaneOpening> Many(256, TSplitPlaneOpening{5, 5, 0.1, 0.1});
  EXPECT_TRUE(LoadNode(Wall, SplitRecord(1, Many)));
  EXPECT_EQ(Wall.Openings.size(), 256u);
  std::vector<TSplitPlaneOpening> TooMany = Many;
  TooMany.push_back(Many.back());
  // With 257 the read fails as a whole; the first 256 aren't kept either.
  EXPECT_FALSE(LoadNode(Wall, SplitRecord(1, TooMany)));
  EXPECT_TRUE(Wall.Openings.empty());
  EXPECT_TRUE(Wall.Pieces.empty());
}

TEST_F(SplitPlaneTest, StoredOffsetSurvivesRebuildsAndARoundTripBitForBit) {
  SetWall(Wall, 4, 2.5);
  Wall.AddOpening() = {0.5, 0, 1, 2};
  Wall.AddOpening() = {0.9, 2.1, 0.2, 0.2};  // above the first, on its piece 4
  Wall.Rebuild();
  ASSERT_EQ(Wall.Pieces.size(), 7u);
  // Piece 4 starts at (0.5, 2); subtracting and adding its distance from corner 1 in single
  // precision would not give 0.9 back.
  const double Shift = static_cast<float>(Vec3dDistance({0.5, 2, 0}, {}));
  // Makes sure the chosen numbers do lose a bit on the way there and back. If they didn't, the
  // comparisons below would pass even for an offset that is shifted in place.
  ASSERT_NE((0.9 - Shift) + Shift, 0.9);
  const uint64_t Bits = std::bit_cast<uint64_t>(0.9);
  Wall.Rebuild();
  Wall.Rebuild();
  EXPECT_EQ(std::bit_cast<uint64_t>(Wall.Openings[1].OffsetU), Bits);
  const std::string Written = SaveNode(Wall);
  TLevel_SplitPlane Read;
  ASSERT_TRUE(LoadNode(Read, Written));
  EXPECT_EQ(std::bit_cast<uint64_t>(Read.Openings[1].OffsetU), Bits);
  EXPECT_EQ(SaveNode(Read), Written);
}

// Segments across the plane z = 0 of a 4 x 2.5 wall, and beside it.
const std::vector<std::pair<TVec3d, TVec3d>> kSegments{
    {{1, 1, -1}, {1, 1, 1}},   {{3.9, 2.4, 1}, {3.9, 2.4, -1}}, {{5, 1, -1}, {5, 1, 1}},
    {{1, 1, 0.5}, {1, 1, 2}},  {{-1, 1, -1}, {3, 1, 1}},        {{2, 3, -1}, {2, 3, 1}},
    {{0, 0, -1}, {4, 2.5, 1}}, {{1, 1, 0}, {1, 1, 1}}};

TEST_F(SplitPlaneTest, WithoutOpeningsCollidesLikeAPlane) {
  TLevel_Plane Plane;
  SetWall(Plane, 4, 2.5);
  SetWall(Wall, 4, 2.5);
  Wall.Rebuild();
  EXPECT_TRUE(Wall.Pieces.empty());
  for (const auto& [From, To] : kSegments) {
    TVec3d PlaneCrossing, WallCrossing;
    EXPECT_EQ(Wall.SegmentHitsPolygon(From, To, &WallCrossing), Plane.SegmentHitsPolygon(From, To, &PlaneCrossing));
    // Checked for misses as well, so both classes must treat the crossing argument alike when they
    // report no hit.
    EXPECT_EQ(WallCrossing, PlaneCrossing);
  }
}

TEST_F(SplitPlaneTest, ZeroHeightReachesTheFarEdgeAndIsWrittenBack) {
  SetWall(Wall, 4, 2);
  Wall.AddOpening() = {1, 0, 1, 0};
  Wall.Rebuild();
  // A height of 0 stands for the rest of the wall: the far edge at 2 minus the offset 0 gives 2.
  // Rebuild stores the result, so a later rebuild no longer sees the 0.
  EXPECT_EQ(Wall.Openings[0].OpeningHeight, 2);
  ASSERT_EQ(Wall.Pieces.size(), 4u);
  // The pieces come in the order left, below, right, above. This opening fills the whole height,
  // so those below and above shrink to nothing but keep their slots.
  for (size_t Index : {1u, 3u}) {
    const TLevel_Plane& Piece = *Wall.Pieces[Index];
    EXPECT_EQ(Vec3dDistance(Piece.GetCorner1(), Piece.GetCorner2()), 0) << Index;
    EXPECT_EQ(Vec3dDistance(Piece.GetCorner4(), Piece.GetCorner3()), 0) << Index;
  }
  EXPECT_EQ(Wall.Pieces[0]->GetCorner3(), (TVec3d{1, 2, 0}));
  // The right piece starts where the opening ends, at U = 1 + 1 = 2.
  EXPECT_EQ(Wall.Pieces[2]->GetCorner1(), (TVec3d{2, 0, 0}));
  const std::string Tail = RecordBytes().Double(1).Double(0).Double(1).Double(2).Int32(2).Int32(0).Bytes();
  const std::string Written = SaveNode(Wall);
  EXPECT_EQ(Written.substr(Written.size() - Tail.size()), Tail);
}

TEST_F(SplitPlaneTest, OpeningsAndPieces) {
  SetWall(Wall, 4, 2.5);
  Wall.AddOpening() = {0.5, 0.5, 1, 1};
  Wall.Rebuild();
  EXPECT_EQ(Wall.Pieces.size(), 4u);
  Wall.AddOpening() = {2.5, 0.5, 1, 1};  // side by side: splits piece 3 again
  Wall.Rebuild();
  EXPECT_EQ(Wall.Pieces.size(), 7u);
  Wall.AddOpening() = {3, 1, 0.2, 0};  // its corner lies in the second gap
  Wall.Rebuild();
  // The corner (3, 1) lies in the second opening, which spans 2.5 to 3.5 and 0.5 to 1.5. No piece
  // contains it, so nothing is cut and the height stays 0 instead of being filled in.
  EXPECT_EQ(Wall.Pieces.size(), 7u);
  EXPECT_EQ(Wall.Openings[2].OpeningHeight, 0);

  for (double X : {1.0, 3.0}) {
    EXPECT_FALSE(Wall.SegmentHitsPolygon({X, 1, -1}, {X, 1, 1})) << X;
  }
  // Points left of, below and above the first opening, between the two, and above and right of the
  // second. Each lies on a different piece, so a piece lost in the second split would be noticed.
  for (const TVec3d& P : {TVec3d{0.25, 1, 0}, TVec3d{1, 0.25, 0}, TVec3d{1, 2, 0}, TVec3d{2, 1, 0},
                          TVec3d{3, 2, 0}, TVec3d{3.75, 1, 0}}) {
    EXPECT_TRUE(Wall.SegmentHitsPolygon(Vec3dAdd(P, {0, 0, -1}), Vec3dAdd(P, {0, 0, 1}))) << P.x << "," << P.y;
  }
}

TEST_F(SplitPlaneTest, ReplacedPiecesAreFreedAtTheNextFlush) {
  SetWall(Wall, 4, 2.5);
  Wall.AddOpening() = {0.5, 0.5, 1, 1};
  Wall.AddOpening() = {2.5, 0.5, 1, 1};
  // Empties the list of freed nodes first, so the counts below contain only what the rebuilds put
  // there.
  FlushFreedNodes();
  Wall.Rebuild();
  EXPECT_EQ(FlushFreedNodes(), 1u);  // piece 3 of the first split
  Wall.Rebuild();
  // The seven pieces of the last result and again the one replaced halfway through the split: 7 +
  // 1 = 8.
  EXPECT_EQ(FlushFreedNodes(), 8u);
}

// The four coordinate sets of a piece, in slot order.
struct CoordSet {
  const char* Name;
  // A pointer to member, so the same checks run on each coordinate set of the wall and on the
  // matching set of its pieces.
  std::vector<TVec3f> TLevel_Polygon::*Coords;
};

class SplitPlaneCoords : public SplitPlaneTest, public ::testing::WithParamInterface<CoordSet> {};

// On a rectangle whose coordinates grow linearly the texture continues across the pieces:
// every corner carries the coordinate of its place, and corners that meet agree exactly.
TEST_P(SplitPlaneCoords, ContinueAcrossPiecesAndAgreeAtSharedCorners) {
  SetWall(Wall, 4, 2);
  std::vector<TVec3f>& Set = Wall.*GetParam().Coords;
  Set = {{0, 0, 0}, {0, 0.5f, 0}, {3, 0.5f, 0}, {3, 0, 0}};  // s = 0.75 x, t = 0.25 y
  Wall.AddOpening() = {0.5, 0.5, 1, 1};
  Wall.AddOpening() = {2.5, 0.25, 0.75, 0};
  Wall.Rebuild();
  ASSERT_EQ(Wall.Pieces.size(), 7u);
  int Shared = 0;
  for (const auto& A : Wall.Pieces) {
    for (size_t I = 0; I < 4; ++I) {
      const TVec3d& P = A->Vertices[I];
      const TVec3f& S = ((*A).*GetParam().Coords)[I];
      // A small tolerance is enough for the place within the texture, but corners that meet are
      // compared exactly below: even a tiny difference between neighbours could show as a seam.
      EXPECT_NEAR(S.x, 0.75 * P.x, 1e-5);
      EXPECT_NEAR(S.y, 0.25 * P.y, 1e-5);
      for (const auto& B : Wall.Pieces) {
        if (A == B) continue;
        for (size_t J = 0; J < 4; ++J) {
          if (B->Vertices[J] != P) continue;
          ++Shared;
          EXPECT_EQ((*B.*GetParam().Coords)[J], S);
        }
      }
    }
  }
  // Guards against an empty check: if no corners coincided, the comparison above would never have
  // run. Each meeting pair counts twice, once from either piece.
  EXPECT_GT(Shared, 10);
}

INSTANTIATE_TEST_SUITE_P(Sets, SplitPlaneCoords,
                         ::testing::Values(CoordSet{"Texture1", &TLevel_Polygon::TexCoords1},
                                           CoordSet{"Texture2", &TLevel_Polygon::TexCoords2},
                                           CoordSet{"Lightmap", &TLevel_Polygon::LightmapCoords},
                                           CoordSet{"Texture3", &TLevel_Polygon::TexCoords3}),
                         [](const ::testing::TestParamInfo<CoordSet>& Info) { return std::string(Info.param.Name); });

bool Finite(const TVec3d& V) { return std::isfinite(V.x) && std::isfinite(V.y) && std::isfinite(V.z); }
bool Finite(const TVec3f& V) { return Finite(Vec3fToVec3d(V)); }

TEST_F(SplitPlaneTest, DegenerateCornersAndCoordinatesGiveNoNaN) {
  Wall.SetCorner1({0, 0, 0});
  // Corner 2 equals corner 1, so the V side has length 0. Dividing by that length or normalising
  // the direction would give NaN.
  Wall.SetCorner2({0, 0, 0});
  Wall.SetCorner3({4, 2, 0});
  Wall.SetCorner4({4, 0, 0});
  Wall.CalcHesseNormal();
  Wall.LightmapCoords.assign(4, TVec3f{0.5f, 0.5f, 0});
  Wall.AddOpening() = {1, 0, 1, 0};       // height 0 - 0: zero-height pieces
  Wall.AddOpening() = {2.5, 0.5, 0.5, 0.5};
  Wall.AddOpening() = {1.5, 0, 0.2, 0.2};  // on a zero-height piece
  Wall.Rebuild();
  ASSERT_GE(Wall.Pieces.size(), 4u);
  for (const auto& Piece : Wall.Pieces) {
    EXPECT_TRUE(Finite(Piece->Normal));
    EXPECT_TRUE(std::isfinite(Piece->HesseDeterminate));
    for (size_t Corner = 0; Corner < 4; ++Corner) {
      EXPECT_TRUE(Finite(Piece->Vertices[Corner]));
      for (const auto* Set : {&Piece->TexCoords1, &Piece->TexCoords2, &Piece->LightmapCoords, &Piece->TexCoords3}) {
        EXPECT_TRUE(Finite((*Set)[Corner]));
      }
      // The four lightmap corners are all equal, so there is no slope to follow and every piece
      // must get that same value back.
      EXPECT_EQ(Piece->LightmapCoords[Corner], (TVec3f{0.5f, 0.5f, 0}));
    }
  }
}

// Pairs a bind method with the pool field it sets, so one test covers all four texture slots.
struct BinderCase {
  const char* Name;
  void (TLevel_SimpleObject::*Bind)(TLevel_TexturePoolEntry*);
  TLevel_TexturePoolEntry* TLevel_SimpleObject::*Pool;
};

class SplitPlaneBinders : public SplitPlaneTest, public ::testing::WithParamInterface<BinderCase> {};

TEST_P(SplitPlaneBinders, RebuildOnlyWithOpeningsAndHandThePoolOn) {
  TLevel_TexturePoolEntry Pool;
  Pool.PoolName = "Walls";
  SetWall(Wall, 4, 2);
  (Wall.*GetParam().Bind)(&Pool);
  // Without openings there is nothing to rebuild, so the plane just takes the pool itself.
  EXPECT_TRUE(Wall.Pieces.empty());
  EXPECT_EQ(Wall.*GetParam().Pool, &Pool);

  Wall.AddOpening() = {1, 0.5, 1, 1};
  Wall.Rebuild();
  // The corners move without a call of Rebuild. The right piece reaching U = 8 afterwards proves
  // that binding, even with null, cuts the pieces anew.
  Wall.SetCorner3({8, 2, 0});
  Wall.SetCorner4({8, 0, 0});
  (Wall.*GetParam().Bind)(nullptr);
  ASSERT_EQ(Wall.Pieces.size(), 4u);
  EXPECT_EQ(Wall.Pieces[2]->GetCorner4(), (TVec3d{8, 0, 0}));
  // Null has to be handed on as well; a piece that kept the old pool would hold a pointer the
  // plane has already given up.
  for (const auto& Piece : Wall.Pieces) EXPECT_EQ((*Piece).*GetParam().Pool, nullptr);
  (Wall.*GetParam().Bind)(&Pool);
  for (const auto& Piece : Wall.Pieces) EXPECT_EQ((*Piece).*GetParam().Pool, &Pool);
}

INSTANTIATE_TEST_SUITE_P(
    Slots, SplitPlaneBinders,
    ::testing::Values(BinderCase{"Texture1", &TLevel_SimpleObject::BindTexture1, &TLevel_SimpleObject::Texture1Pool},
                      BinderCase{"Texture2", &TLevel_SimpleObject::BindTexture2, &TLevel_SimpleObject::Texture2Pool},
                      BinderCase{"Lightmap", &TLevel_SimpleObject::BindLightmap, &TLevel_SimpleObject::LightmapPool},
                      BinderCase{"Texture3", &TLevel_SimpleObject::BindTexture3, &TLevel_SimpleObject::Texture3Pool}),
    [](const ::testing::TestParamInfo<BinderCase>& Info) { return std::string(Info.param.Name); });

TEST_F(SplitPlaneTest, NormalsAndVisibilityReachEveryPiece) {
  SetWall(Wall, 4, 2);
  Wall.AddOpening() = {1, 0.5, 1, 1};
  Wall.Rebuild();
  // Spoils the normals on purpose, so the right value afterwards can only come from
  // CalcHesseNormal passing the call on to the pieces.
  for (const auto& Piece : Wall.Pieces) Piece->Normal = {9, 9, 9};
  Wall.CalcHesseNormal();
  for (const auto& Piece : Wall.Pieces) EXPECT_EQ(Piece->Normal, (TVec3d{0, 0, -1}));
  Wall.SetIsVisible(false);
  EXPECT_FALSE(Wall.IsVisible);
  for (const auto& Piece : Wall.Pieces) EXPECT_FALSE(Piece->IsVisible);
  Wall.SetIsVisible(true);
  for (const auto& Piece : Wall.Pieces) EXPECT_TRUE(Piece->IsVisible);
}

TEST_F(SplitPlaneTest, PiecesTakeColourNamesAndSurfaceFromThePlane) {
  SetWall(Wall, 4, 2);
  Wall.Color = {1, 0, 0, 1};
  Wall.Texture1Name = "brick";
  Wall.LightmapName = "lm7";
  Wall.BeforeRenderScript = "Wall.Before";
  Wall.AddOpening() = {1, 0.5, 1, 1};
  Wall.Rebuild();
  for (const auto& Piece : Wall.Pieces) {
    const auto& PieceNode = *Piece;
    // The pieces are plain planes, not split planes, so they have no openings of their own.
    EXPECT_EQ(typeid(PieceNode), typeid(TLevel_Plane));
    EXPECT_EQ(Piece->Parent(), nullptr);
    EXPECT_EQ(Piece->Color, Wall.Color);
    EXPECT_EQ(Piece->Texture1Name, "brick");
    EXPECT_EQ(Piece->LightmapName, "lm7");
    EXPECT_EQ(Piece->BeforeRenderScript, "Wall.Before");
    EXPECT_TRUE(Piece->Textured);
  }
  // The pieces have no parent and aren't children of the wall; it reaches them through Pieces
  // alone.
  EXPECT_EQ(Wall.Children.Count(), 0);
}

TEST_F(SplitPlaneTest, AssignCopiesNoOpenings) {
  SetWall(Wall, 4, 2);
  Wall.AddOpening() = {1, 0.5, 1, 1};
  Wall.Rebuild();
  TLevel_SplitPlane Copy;
  Copy.Assign(&Wall, false);
  // The corners are copied but the openings aren't, so the copy is a whole wall and has no pieces.
  EXPECT_EQ(Copy.Vertices, Wall.Vertices);
  EXPECT_TRUE(Copy.Openings.empty());
  EXPECT_TRUE(Copy.Pieces.empty());
}

}  // namespace
}  // namespace qorvex
