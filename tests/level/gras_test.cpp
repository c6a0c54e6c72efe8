// Grass fields: reproducible generation and its bounds, the ground plane and its lightmap
// colour, the per-frame blade pass and the grass record.
#include "level/gras.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/script_event.h"
#include "core/texture_pool_entry.h"
#include "gras_fixtures.h"
#include "level/polygon.h"
#include "platform/picture_writer.h"
#include "support/picture_patterns.h"
#include "support/record_bytes.h"
#include "support/recording_script_target.h"
#include "support/texture_pool_fixture.h"
#include "support/vector_expect.h"

namespace qorvex {
namespace {

using test::GrasEngineState;
using test::MakeGoldenPatch;
using test::MakeSingleBladeField;
using test::RecordBytes;

// A field grows its blades in Generate from seed, bounds, spacing and area, and colours them from
// the lightmap of a plane found by path. BuildBladeQuads then turns the blades into sorted, faded
// and swaying quads for a camera, and a record keeps the settings without the blades. The tests
// follow that path stage by stage. Generate draws from the global random generator and obeys the
// global grass option, so fixtures that grow blades hold a GrasEngineState to restore both.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// State stands before Gras, so the engine values are saved before the field is built and restored
// after it is destroyed.
class GrasTest : public ::testing::Test {
 protected:
  GrasEngineState State;
  TLevel_Gras Gras;
};

// Expected holds X, Y, Z, TexOffset, SizeFactor and the three colours. The comparison is exact, so
// a changed draw order or an extra rounding is caught.
void ExpectBlade(const TGrasBlade& B, const std::array<float, 8>& Expected, int Index) {
  SCOPED_TRACE(Index);
  EXPECT_EQ(B.X, Expected[0]);
  EXPECT_EQ(B.Y, Expected[1]);
  EXPECT_EQ(B.Z, Expected[2]);
  EXPECT_EQ(B.TexOffset, Expected[3]);
  EXPECT_EQ(B.SizeFactor, Expected[4]);
  EXPECT_EQ(B.ColorR, Expected[5]);
  EXPECT_EQ(B.ColorG, Expected[6]);
  EXPECT_EQ(B.ColorB, Expected[7]);
}

// DefaultSettings further down lists the same defaults in record order, so a changed default has
// to be changed in both places.
TEST_F(GrasTest, CreateSetsTheSurfaceOverridesAndDefaults) {
  EXPECT_EQ(Gras.TypeID, 6);
  EXPECT_TRUE(Gras.DoBlending);
  EXPECT_EQ(Gras.BlendFunc1, 4);
  EXPECT_EQ(Gras.BlendFunc2, 5);
  EXPECT_FALSE(Gras.DoCullFace);
  EXPECT_EQ(Gras.MinX, -40);
  EXPECT_EQ(Gras.MaxZ, 40);
  EXPECT_EQ(Gras.FadeEnd, 50);
  EXPECT_EQ(Gras.FadeStart, 40);
  EXPECT_TRUE(Gras.DoFade);
  EXPECT_EQ(Gras.BladeHeight, 1.5f);
  EXPECT_EQ(Gras.WindStrength, 0.2f);
  EXPECT_EQ(Gras.SpacingZ, 2);
  EXPECT_EQ(Gras.HeightJitter, 0.1f);
  EXPECT_EQ(Gras.Seed, 13030);
  EXPECT_EQ(Gras.TextureVariants, 3);
  EXPECT_TRUE(Gras.Blades.empty());
  EXPECT_TRUE(Gras.Area.empty());
}

// Worked out from the generator: seed := seed * 134775813 + 1, r = seed / 2^32, the integer
// below 3 the high word of seed * 3; X, Z, Y, variant and size drawn in that order per blade,
// candidates z-major; each value rounded to single once.
TEST_F(GrasTest, GoldenPatchGrowsTheSameFourBladesEveryTime) {
  MakeGoldenPatch(Gras);
  // TexOffset is the variant divided by 3: 0.667 for variant 2, 0.333 for variant 1. The third X
  // is exactly 0 because positions are held to the bounds and MinX is 0. White colours come from
  // growing without ground.
  const std::array<float, 8> Expected[4] = {
      {0.342548043f, -0.0470503904f, 0.101066306f, 0.666666687f, 1.13294184f, 1, 1, 1},
      {1.05565882f, -0.0267303009f, 0.41970697f, 0.333333343f, 1.00746119f, 1, 1, 1},
      {0.0f, 0.0385482721f, 0.933852911f, 0.666666687f, 1.00363815f, 1, 1, 1},
      {1.32284808f, -0.00698999502f, 1.01705301f, 0.666666687f, 0.831552982f, 1, 1, 1}};
  for (int Run = 0; Run < 2; ++Run) {
    SCOPED_TRACE(Run);
    // Generate must start from the field's own Seed, so whatever state the generator was in before
    // makes no difference.
    RandomGenerator.SetSeed(99);
    Gras.Generate({}, "", "->");
    ASSERT_EQ(Gras.Blades.size(), 4u);
    for (int Index = 0; Index < 4; ++Index) ExpectBlade(Gras.Blades[Index], Expected[Index], Index);
    // Four blades with five draws apiece make 20. The global generator has to stand exactly there
    // afterwards, which would reveal a skipped or additional draw.
    TRandomGenerator Advanced(13030);
    for (int Draw = 0; Draw < 20; ++Draw) Advanced.NextFraction();
    EXPECT_EQ(RandomGenerator.Seed(), Advanced.Seed());
  }
}

// Change alters one aspect of the golden patch, and Blades is the count that Generate should then
// leave.
struct TBoundCase {
  const char* Name;
  std::function<void(TLevel_Gras&)> Change;
  size_t Blades;
};

class GrasBounds : public GrasTest, public ::testing::WithParamInterface<TBoundCase> {};

TEST_P(GrasBounds, GenerationEndsWithTheExpectedBladeCount) {
  MakeGoldenPatch(Gras);
  GetParam().Change(Gras);
  Gras.Generate({}, "", "->");
  EXPECT_EQ(Gras.Blades.size(), GetParam().Blades);
}

// Stretches the area far along X, so candidates near 1e8 are inside it and the area is not what
// limits the count.
void WideArea(TLevel_Gras& G) { G.Area = {{-1, -1}, {3e8f, -1}, {3e8f, 3}, {-1, 3}}; }

// The unchanged patch grows 4 blades. A result of 2 means a single column at MinX with rows at Z 0
// and 1, as when MinX is not below MaxX. A result of 0 means that nothing grew, because the area
// has fewer than three points or because the bounds, spacing or amount of work are refused. The
// last argument turns the case name into the test name.
INSTANTIATE_TEST_SUITE_P(
    Cases, GrasBounds,
    ::testing::Values(
        TBoundCase{"NoArea", [](TLevel_Gras& G) { G.Area.clear(); }, 0},
        TBoundCase{"OnePoint", [](TLevel_Gras& G) { G.Area.resize(1); }, 0},
        TBoundCase{"TwoPoints", [](TLevel_Gras& G) { G.Area.resize(2); }, 0},
        TBoundCase{"MinXAboveMaxX", [](TLevel_Gras& G) { G.MinX = 2, G.MaxX = 1; }, 2},
        TBoundCase{"MinXEqualsMaxX", [](TLevel_Gras& G) { G.MinX = G.MaxX = 1; }, 2},
        TBoundCase{"SpacingZero", [](TLevel_Gras& G) { G.SpacingX = 0; }, 0},
        TBoundCase{"SpacingNegative", [](TLevel_Gras& G) { G.SpacingZ = -1; }, 0},
        TBoundCase{"SpacingNaN", [](TLevel_Gras& G) { G.SpacingX = kNaN; }, 0},
        TBoundCase{"SpacingTiny", [](TLevel_Gras& G) { G.SpacingX = G.SpacingZ = 1e-30f; }, 0},
        TBoundCase{"StepLostInSingles",
                   [](TLevel_Gras& G) {
                     // Singles near 1e8 are 8 apart, so adding a spacing of 2 gives the same
                     // number again. The walk has to notice that X no longer moves and stop after
                     // one column, or it would go on forever.
                     WideArea(G);
                     G.MinX = 1e8f, G.MaxX = 1e8f + 1000, G.SpacingX = 2;
                   },
                   2},
        TBoundCase{"MaxXInfinite", [](TLevel_Gras& G) { G.MaxX = kInfinity; }, 0},
        TBoundCase{"MinXNaN", [](TLevel_Gras& G) { G.MinX = kNaN; }, 0},
        TBoundCase{"JustOverTheCandidateLimit",
                   [](TLevel_Gras& G) { G.MaxX = 256, G.MaxZ = 256; }, 0},
        TBoundCase{"OutlineTooLongForTheGrid",
                   [](TLevel_Gras& G) {
                     // The added points all repeat (3, 3), and a candidate such as (1, 0) is still
                     // inside the outline. The count of 0 therefore comes from candidates and
                     // outline points being too many together.
                     G.MaxX = G.MaxZ = 127;  // 128 x 128 candidates
                     G.Area.resize(1025, TVec2f{3, 3});
                   },
                   0}),
    [](const ::testing::TestParamInfo<TBoundCase>& Info) { return std::string(Info.param.Name); });

// Candidates on vertices, on horizontal and vertical edges and in the notch of a concave outline
// grow exactly where PointInPolygon2f says they are inside.
TEST_F(GrasTest, CandidatesGrowWherePointInPolygonHoldsThem) {
  // The upper bound is not visited itself, so 10.5 rather than 10 is needed to reach column and
  // row 10, as the counting loops below do.
  Gras.MinX = Gras.MinZ = 0;
  Gras.MaxX = Gras.MaxZ = 10.5f;
  Gras.SpacingX = Gras.SpacingZ = 1;
  // In order: a square with a notch, a diamond with its corners on candidates, an outline that
  // repeats a point, and one with a NaN corner.
  const std::vector<std::vector<TVec2f>> Outlines = {
      {{1, 1}, {9, 1}, {9, 9}, {6, 9}, {6, 4}, {4, 4}, {4, 9}, {1, 9}},
      {{5, 0}, {10, 5}, {5, 10}, {0, 5}},
      {{2, 2}, {8, 3}, {3, 8}, {2, 2}, {7, 7}},
      {{0, 0}, {kNaN, 5}, {10, 10}, {0, 10}}};
  for (const std::vector<TVec2f>& Outline : Outlines) {
    SCOPED_TRACE(Outline.size());
    size_t Inside = 0;
    for (int Z = 0; Z <= 10; ++Z) {
      for (int X = 0; X <= 10; ++X) Inside += PointInPolygon2f(Outline, {float(X), float(Z)}) ? 1 : 0;
    }
    Gras.Area = Outline;
    Gras.Generate({}, "", "->");
    // The counts agree only if the candidate's grid point is tested, before jitter moves the
    // blade.
    EXPECT_EQ(Gras.Blades.size(), Inside);
  }
}

TEST_F(GrasTest, MinXAtOrAboveMaxXVisitsOneColumnAtMinX) {
  MakeGoldenPatch(Gras);
  Gras.MinX = Gras.MaxX = 1;
  Gras.Generate({}, "", "->");
  ASSERT_EQ(Gras.Blades.size(), 2u);
  // The jitter along X is held to bounds that have no width, so X stays exactly 1.
  for (const TGrasBlade& Blade : Gras.Blades) EXPECT_EQ(Blade.X, 1);
}

TEST_F(GrasTest, TextureVariantsBelowOneAreUsedAsOne) {
  for (int32_t Variants : {0, -5}) {
    SCOPED_TRACE(Variants);
    MakeGoldenPatch(Gras);
    Gras.TextureVariants = Variants;
    Gras.Generate({}, "", "->");
    ASSERT_EQ(Gras.Blades.size(), 4u);
    for (const TGrasBlade& Blade : Gras.Blades) EXPECT_EQ(Blade.TexOffset, 0);
    std::vector<TGrasQuad> Quads;
    // Fading could drop blades, and all four quads are wanted here.
    Gras.DoFade = false;
    Gras.BuildBladeQuads({}, {}, 0, Quads);
    ASSERT_EQ(Quads.size(), 4u);
    for (const TGrasQuad& Quad : Quads) {
      // With one variant a blade spans the whole texture, S from 0 on the left to 1 on the right.
      // Drawing has to apply the same lower limit as growing, or it would divide by 0 or -5.
      EXPECT_EQ(Quad.Corners[0].S, 0);
      EXPECT_EQ(Quad.Corners[3].S, 1);
    }
    // The limit applies where the number is used, and the setting itself keeps what was put in.
    EXPECT_EQ(Gras.TextureVariants, Variants);
  }
}

TEST_F(GrasTest, WithGrassRenderingOffGenerateKeepsTheOldBlades) {
  MakeGoldenPatch(Gras);
  Gras.Blades = {TGrasBlade{5, 6, 7, 0, 1, 1, 1, 1}};
  EngineOptions.bRenderGras = false;
  RandomGenerator.SetSeed(42);
  Gras.Generate({}, "", "->");
  ASSERT_EQ(Gras.Blades.size(), 1u);
  EXPECT_EQ(Gras.Blades[0].X, 5);
  // An untouched seed shows that Generate returned before seeding the generator.
  EXPECT_EQ(RandomGenerator.Seed(), 42u);
}

TEST_F(GrasTest, WithGrassRenderingOffDoRenderFiresNoScript) {
  test::RecordingScriptTarget Scripts;
  SetScriptEventTarget(&Scripts);
  Gras.BeforeRenderScript = "Gras.Before";
  Gras.AfterRenderScript = "Gras.After";
  EngineOptions.bRenderGras = false;
  Gras.DoRender(0.1, 1);  // returns before any GL call: no context needed
  // Scripts is a local, so the global target must be cleared before it goes out of scope.
  SetScriptEventTarget(nullptr);
  EXPECT_TRUE(Scripts.calls.empty());
}

// Rooms for the ground-path table: Room1 with a floor plane, a floor below "Geometry", a polygon
// and a group; Room2; a second Room1 whose floor must never be found.
class GroundPaths : public ::testing::Test {
 protected:
  // The two rooms named Room1 have different children, so a lookup shows which of them it
  // searched.
  GroundPaths() {
    Room1.Name = "Room1";
    Floor = TLevel_RootObject::Create<TLevel_Plane>(Room1);
    Floor->Name = "Floor";
    TLevel_RootObject* Geometry = TLevel_RootObject::Create(Room1);
    Geometry->Name = "Geometry";
    DeepFloor = TLevel_RootObject::Create<TLevel_Plane>(*Geometry);
    DeepFloor->Name = "Floor";
    TLevel_RootObject::Create<TLevel_Polygon>(Room1)->Name = "Poly";
    Room2.Name = "Room2";
    Shadow.Name = "Room1";
    TLevel_RootObject::Create<TLevel_Plane>(Shadow)->Name = "Other";
  }
  ~GroundPaths() override { FlushFreedNodes(); }

  TLevel_RootObject Room1, Room2, Shadow;
  // Both point at nodes below Room1 and are not deleted here.
  TLevel_Plane* Floor = nullptr;
  TLevel_Plane* DeepFloor = nullptr;
};

TEST_F(GroundPaths, FindGroundPlaneFollowsRoomAndChildNames) {
  // Room2 comes first, so the name has to be compared, and Shadow comes after the Room1 that
  // should win.
  TLevel_RootObject* const Rooms[] = {&Room2, &Room1, &Shadow};
  // A path needs a room, at least one child name and a plane at its end. "Room1->Poly" and
  // "Room1->Geometry" name existing nodes of other classes. "Room1->Other" exists only in the
  // second Room1, and the search does not go on to it once the first has matched.
  const struct {
    const char* Path;
    TLevel_Plane* Expected;
  } Cases[] = {{"Room1->Floor", Floor},
               {"Room1->Geometry->Floor", DeepFloor},
               {"Room3->Floor", nullptr},
               {"Room1->Ceiling", nullptr},
               {"Room1->Geometry->Missing->Floor", nullptr},
               {"Room1->Poly", nullptr},
               {"Room1->Geometry", nullptr},
               {"Room1->Other", nullptr},
               {"Room1", nullptr},
               {"", nullptr},
               {"->Floor", nullptr}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Path);
    EXPECT_EQ(FindGroundPlane(Rooms, Case.Path, "->"), Case.Expected);
  }
  EXPECT_EQ(FindGroundPlane({}, "Room1->Floor", "->"), nullptr);
  // An empty separator cannot split a path, so it finds nothing.
  EXPECT_EQ(FindGroundPlane(Rooms, "Room1->Floor", ""), nullptr);
  EXPECT_EQ(FindGroundPlane(Rooms, "Room1/Geometry/Floor", "/"), DeepFloor);
  // The polygon can be resolved by name, so FindGroundPlane refused it above for its class.
  EXPECT_NE(ResolvePath(Room1, "Poly", "->"), nullptr);
}

// A 4 x 4 lightmap whose texels all differ, on a 4 x 4 floor: texel (i, j) lies under the field
// points i - 0.5 .. i + 0.5 along X and j - 0.5 .. j + 0.5 along Z.
class GroundColour : public GroundPaths {
 protected:
  // The pool offers a valid picture and an entry that no decoder can read. The inherited Floor
  // gets the valid one.
  GroundColour() : Lightmap(test::PatternPicture(4, 4, PixelFormat::Rgb8)) {
    test::OpenPoolFromFiles(Pool, {{"", "ENTRYNAME", "Lightmaps", ccStored},
                                   test::TextureFile("lm", "DATA", test::AsString(WriteBmp(Lightmap))),
                                   test::TextureFile("broken", "DATA", "no picture at all")});
    test::MakeFloor(*Floor, 4, 0, &Pool, "lm");
  }
  ~GroundColour() override { Pool.Close(false, true); }

  TVec3f Texel(int X, int Y) const {
    // Three bytes per texel, four texels per row: texel (1, 3) starts at byte (3 * 4 + 1) * 3 =
    // 39.
    const uint8_t* P = &Lightmap.pixels[(static_cast<size_t>(Y) * 4 + static_cast<size_t>(X)) * 3];
    return {P[0] / 255.0f, P[1] / 255.0f, P[2] / 255.0f};
  }
  // Goes through the whole of Generate, so path lookup, loading and sampling are tested together.
  // The single blade has no jitter and stands exactly at (X, Z).
  TVec3f GrownColour(float X, float Z) {
    MakeSingleBladeField(Gras, X, Z);
    TLevel_RootObject* const Rooms[] = {&Room1};
    Gras.Generate(Rooms, "Room1->Floor", "->");
    EXPECT_EQ(Gras.Blades.size(), 1u);
    if (Gras.Blades.empty()) return {};
    return {Gras.Blades[0].ColorR, Gras.Blades[0].ColorG, Gras.Blades[0].ColorB};
  }

  GrasEngineState State;
  Picture Lightmap;
  TLevel_TexturePoolEntry Pool;
  TLevel_Gras Gras;
};

TEST_F(GroundColour, BladesTakeTheTexelUnderThem) {
  // The floor is as many units wide as the lightmap has texels, so field coordinates are texel
  // coordinates: 1.2 rounds to 1 and 2.9 to 3.
  EXPECT_EQ(GrownColour(1.2f, 2.9f), Texel(1, 3));
  EXPECT_EQ(GrownColour(0, 0), Texel(0, 0));
  EXPECT_EQ(GrownColour(3.4f, 0.6f), Texel(3, 1));
  EXPECT_EQ(GrownColour(-7, 9), Texel(0, 3));  // held to the picture
  Gras.Origin = {1, 0, 2};  // blades lie relative to Origin
  // 1 + 0.2 = 1.2 gives column 1, and 2 - 0.2 = 1.8 gives row 2.
  EXPECT_EQ(GrownColour(0.2f, -0.2f), Texel(1, 2));
}

TEST_F(GroundColour, AHalfwayCoordinateGoesToTheEvenTexel) {
  // 1.5 goes up to 2 while 0.5 goes down to 0, so rounding by adding a half and cutting off would
  // pick row 1 and fail.
  EXPECT_EQ(GrownColour(1.5f, 0.5f), Texel(2, 0));
  EXPECT_EQ(GrownColour(2.5f, 2.5f), Texel(2, 2));
}

TEST_F(GroundColour, MissingOrUnusableGroundGivesWhite) {
  const TVec3f White{1, 1, 1};
  // Either the plane has no extent to divide by, the picture cannot be had, or the coordinate
  // gives no texel. Corner 2 at (5, 0, 0) is away from corner 1 but not along Z, and that is the
  // extent that counts.
  const std::vector<std::pair<const char*, std::function<void()>>> Cases = {
      {"zero-length edge along X", [&] { Floor->SetCorner4(Floor->GetCorner1()); }},
      {"zero-length edge along Z", [&] { Floor->SetCorner2({5, 0, 0}); }},
      {"name the pool lacks", [&] { Floor->LightmapName = "missing"; }},
      {"undecodable picture", [&] { Floor->LightmapName = "broken"; }},
      {"no lightmap pool", [&] { Floor->BindLightmap(nullptr); }},
      {"NaN lightmap coordinate", [&] { Floor->SetLightmapCoord1({kNaN, 0, 0}); }}};
  for (const auto& [Name, Change] : Cases) {
    SCOPED_TRACE(Name);
    // Rebuilds the floor first, so the damage of one case does not carry over into the next.
    test::MakeFloor(*Floor, 4, 0, &Pool, "lm");
    Change();
    EXPECT_EQ(GrownColour(1, 1), White);
  }
  EXPECT_TRUE(LoadGroundLightmap(nullptr).empty());
  EXPECT_EQ(SampleGroundColor(nullptr, Lightmap, {}, 1, 1), White);
}

TEST_F(GroundColour, GreyAndCompressedLightmapsAreSampled) {
  const Picture Grey = test::PatternPicture(4, 4, PixelFormat::Luminance8);
  const TVec3f GreyTexel = SampleGroundColor(Floor, Grey, {}, 2, 1);
  // Luminance has one byte per texel, so (2, 1) is byte 6, and its level goes into all three
  // channels.
  const float Level = Grey.pixels[1 * 4 + 2] / 255.0f;
  EXPECT_EQ(GreyTexel, (TVec3f{Level, Level, Level}));

  // One DXT1 block: colour 0 pure red (565), every index 0.
  const Picture RedBlock{4, 4, PixelFormat::Dxt1, {0x00, 0xF8, 0, 0, 0, 0, 0, 0}};
  TLevel_TexturePoolEntry Compressed;
  test::OpenPoolFromFiles(Compressed, {test::TextureFile("lm", "DATA", test::AsString(WriteDds(RedBlock))),
                                       test::TextureFile("lm", "EXTENSION", ".dds")});
  Floor->BindLightmap(&Compressed);
  // Loading already decodes the blocks, so the sampler is given plain pixels.
  const Picture Decoded = LoadGroundLightmap(Floor);
  EXPECT_FALSE(IsBlockCompressed(Decoded.format));
  EXPECT_EQ(SampleGroundColor(Floor, Decoded, {}, 1, 1), (TVec3f{1, 0, 0}));
  Compressed.Close(false, true);
}

// One blade at (1, 0.5, 2) of a field at (10, 0, 0): size 2, texture variant 1 of 3.
class BladePass : public ::testing::Test {
 protected:
  // Wind and fading are off and the view is passed in, so a test switches on just the effect it
  // looks at. The differing factors 1.5, 0.75 and 2 make a forgotten one visible.
  BladePass() {
    Gras.Origin = {10, 0, 0};
    Gras.BladeHalfWidth = 1;
    Gras.BladeHeight = 1.5f;
    Gras.BladeTexHeight = 0.75f;
    Gras.WindStrength = 0;
    Gras.DoFade = false;
    Gras.Color = {1, 0.5, 1, 0.8};
    Gras.Blades = {TGrasBlade{1, 0.5f, 2, 1 / 3.0f, 2, 0.5f, 1, 0.25f}};
  }
  // Building the quads also sorts Gras.Blades in place, so the order of the blades can differ
  // after a pass.
  std::vector<TGrasQuad> Pass(const TVec3d& Camera, const TVec3d& View, double TotalTime = 0) {
    std::vector<TGrasQuad> Quads;
    Gras.BuildBladeQuads(Camera, View, TotalTime, Quads);
    return Quads;
  }

  GrasEngineState State;
  TLevel_Gras Gras;
};

TEST_F(BladePass, UnturnedCornersFollowTheBladeLayout) {
  const std::vector<TGrasQuad> Quads = Pass({10, 0, 10}, {0, 0, 0});
  ASSERT_EQ(Quads.size(), 1u);
  const TGrasQuad& Q = Quads[0];
  // The field's colour times the blade's: 1 * 0.5, 0.5 * 1 and 1 * 0.25. Alpha comes from the
  // field alone.
  EXPECT_EQ(Q.Color, (TVec4d{0.5, 0.5, 0.25, 0.8}));
  // The left edge starts from the offset stored as a single, and the width of a third is added in
  // double precision.
  const double U0 = double(1 / 3.0f), U1 = U0 + 1 / 3.0;
  const double Top = 0.5 + 1.5 * 0.75 * 2;
  // The root is at X 10 + 1 = 11. The top reaches 2 to either side, half width 1 times size 2, and
  // the foot only half of that. T runs from 1 at the foot to 1 - 0.75 = 0.25 at the top.
  const TGrasCorner Expected[4] = {{U0, 0.25, {9, Top, 2}},
                                   {U0, 1, {10, 0.5, 2}},
                                   {U1, 1, {12, 0.5, 2}},
                                   {U1, 0.25, {13, Top, 2}}};
  for (size_t Corner = 0; Corner < 4; ++Corner) {
    SCOPED_TRACE(Corner);
    EXPECT_DOUBLE_EQ(Q.Corners[Corner].S, Expected[Corner].S);
    EXPECT_DOUBLE_EQ(Q.Corners[Corner].T, Expected[Corner].T);
    test::ExpectNear(Q.Corners[Corner].Position, Expected[Corner].Position, "corner");
  }
}

TEST_F(BladePass, OnlyTheTopEdgeSways) {
  Gras.WindStrength = 0.2f;
  Gras.WindSpeed = 2;
  const std::vector<TGrasQuad> Still = Pass({}, {0, 0, 0}, 0);
  const std::vector<TGrasQuad> Swaying = Pass({}, {0, 0, 0}, 0.3);
  ASSERT_EQ(Swaying.size(), 1u);
  // The phase uses the blade's X within the field, 1, not its world X of 11: sin(2.6) * 0.4 is
  // about 0.206.
  const double Sway = std::sin((0.3 + 1) * 2) * double(0.2f) * 1 * 2;
  // At time 0 the wind already shifts the top, by sin(2) * 0.4, about 0.364. Only the difference
  // of the two passes, about -0.157, can be compared.
  const double Unswayed = std::sin(1 * 2) * double(0.2f) * 1 * 2;
  EXPECT_NEAR(Swaying[0].Corners[0].Position.x - Still[0].Corners[0].Position.x, Sway - Unswayed, 1e-9);
  EXPECT_NEAR(Swaying[0].Corners[3].Position.x - Still[0].Corners[3].Position.x, Sway - Unswayed, 1e-9);
  EXPECT_EQ(Swaying[0].Corners[1].Position, Still[0].Corners[1].Position);
  EXPECT_EQ(Swaying[0].Corners[2].Position, Still[0].Corners[2].Position);
}

TEST_F(BladePass, CornersTurnAboutTheBladeRootWithTheCamera) {
  // Origin (10, 0, 0) plus the blade's (1, 0.5, 2).
  const TVec3d Root{11, 0.5, 2};
  const std::vector<TGrasQuad> Yawed = Pass({}, {0, 90, 0});
  ASSERT_EQ(Yawed.size(), 1u);
  // About Y by -90: x' = x - dz, z' = z + dx about the root.
  test::ExpectNear(Yawed[0].Corners[0].Position, {11, 0.5 + 1.5 * 0.75 * 2, 0}, "top left");
  // The unturned corner is 1 to the right of the root, so it ends up 1 further along Z.
  test::ExpectNear(Yawed[0].Corners[2].Position, {11, 0.5, 3}, "bottom right");

  const double Top = 0.5 + 1.5 * 0.75 * 2;
  const TVec3d World[4] = {{9, Top, 2}, {10, 0.5, 2}, {12, 0.5, 2}, {13, Top, 2}};
  const TVec3d View{40, 25, 7};
  const std::vector<TGrasQuad> Turned = Pass({}, View);
  ASSERT_EQ(Turned.size(), 1u);
  for (size_t Corner = 0; Corner < 4; ++Corner) {
    // Only 0.3 of the pitch tilts the blade, here -12 degrees about X, followed by -25 about Y.
    // The roll of 7 has no effect. The results are compared exactly, so the order of the two turns
    // matters.
    const TVec3d Tilted = Vec3dRotateDeg(World[Corner], Root, -0.3 * View.x, true, false, false);
    const TVec3d Expected = Vec3dRotateDeg(Tilted, Root, -View.y, false, true, false);
    EXPECT_EQ(Turned[0].Corners[Corner].Position, Expected) << Corner;
  }
}

TEST_F(BladePass, FadingSkipsFarBladesAndThinsTheMiddleOnes) {
  Gras.Origin = {};
  Gras.Color.w = 0.8;
  Gras.FadeStart = 10;
  Gras.FadeEnd = 20;
  Gras.Blades.clear();
  for (float X : {5.0f, 25.0f, 15.0f, 20.0f, 1000.0f}) Gras.Blades.push_back(TGrasBlade{X, 0, 0, 0, 1, 1, 1, 1});
  // With fading off, distance neither removes a blade nor changes its alpha.
  const std::vector<TGrasQuad> Unfaded = Pass({}, {});
  ASSERT_EQ(Unfaded.size(), 5u);
  for (const TGrasQuad& Quad : Unfaded) EXPECT_EQ(Quad.Color.w, 0.8);

  Gras.DoFade = true;
  const std::vector<TGrasQuad> Faded = Pass({}, {});
  // The blades at 20, 25 and 1000 are gone, so FadeEnd itself already counts as invisible. At 15
  // the factor is (20 - 15) / (20 - 10) = 0.5, and 0.8 * 0.5 = 0.4.
  ASSERT_EQ(Faded.size(), 2u);
  EXPECT_DOUBLE_EQ(Faded[0].Color.w, 0.4);  // 15: halfway through the fade, drawn first
  EXPECT_DOUBLE_EQ(Faded[1].Color.w, 0.8);  // 5: before the fade
}

TEST_F(BladePass, BladesComeFarthestFirstMeasuredAtTheBaseHeight) {
  Gras.Origin = {};
  Gras.BaseHeight = 0;
  Gras.Blades.clear();
  // NaN has no order among numbers, so the sort needs a fixed place for it, which is the front.
  for (float X : {3.0f, -7.0f, 1.0f, kNaN, 5.0f}) Gras.Blades.push_back(TGrasBlade{X, 0, 0, 0, 1, 1, 1, 1});
  Gras.Blades.push_back(TGrasBlade{0, 6, 0, 0, 1, 1, 1, 1});  // 6 above: near a camera up there
  const std::vector<TGrasQuad> Quads = Pass({0, 6, 0}, {});
  // Distance is taken from the camera's X and Z at BaseHeight, not from its real height. The blade
  // at Y 6 is therefore 6 away and falls between 7 and 5, although the camera stands right at it.
  const float Order[] = {kNaN, -7, 0, 5, 3, 1};
  ASSERT_EQ(Gras.Blades.size(), 6u);
  for (size_t Index = 0; Index < 6; ++Index) {
    if (std::isnan(Order[Index])) {
      EXPECT_TRUE(std::isnan(Gras.Blades[Index].X)) << Index;
    } else {
      EXPECT_EQ(Gras.Blades[Index].X, Order[Index]) << Index;
    }
  }
  EXPECT_EQ(Quads.size(), 5u);  // the NaN blade is not drawn
}

TEST_F(BladePass, ANaNOriginSkipsEveryBlade) {
  Gras.Origin = {std::nan(""), 0, 0};
  Gras.DoFade = true;
  EXPECT_TRUE(Pass({}, {}).empty());
  Gras.Origin = {};
  // The blade now stands near the camera at a finite place, so it is left out for its corners,
  // which are no longer finite.
  Gras.BladeHeight = kInfinity;
  EXPECT_TRUE(Pass({}, {}).empty());
}

// The grass part of a record after a default surface part.
std::string SurfacePart() {
  // Grass data begins with the part of its surface base class, so hand-made grass parts are put
  // behind this one.
  TLevel_SimpleObject Surface;
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Surface.WriteData(Writer);
  return std::string(Stream.Bytes());
}

// The settings part after the version with the default values: 3 doubles, 7 singles, a byte,
// 9 singles, 2 int32.
RecordBytes DefaultSettings() {
  RecordBytes Bytes;
  Bytes.Double(0).Double(0).Double(0);
  for (float Value : {0.0f, -40.0f, 40.0f, -40.0f, 40.0f, 50.0f, 40.0f}) Bytes.Single(Value);
  // The flag is a single byte between the two runs of singles, so the values after it are not
  // aligned to four bytes.
  Bytes.Raw(std::string(1, '\1'));
  for (float Value : {1.0f, 1.5f, 1.0f, 1.0f, 0.2f, 2.0f, 2.0f, 0.5f, 0.1f}) Bytes.Single(Value);
  return Bytes.Int32(13030).Int32(3);
}

// Reads Part as the class data of a grass whose blades were grown; true when the read failed.
bool ReadFails(TLevel_Gras& Gras, const RecordBytes& Part) {
  // Part starts at the grass version number. The result covers the whole read, the surface part
  // included.
  TMemoryStream Stream(SurfacePart() + Part.Bytes());
  TLevelRecordReader Reader(Stream);
  Gras.ReadData(Reader);
  return Reader.Failed();
}

class GrasRecord : public GrasTest {
 protected:
  // The field already has blades and settings unlike the defaults, so the tests can tell what a
  // read replaced or dropped.
  GrasRecord() {
    MakeGoldenPatch(Gras);
    Gras.Generate({}, "", "->");
  }
};

TEST_F(GrasRecord, WrittenPartMatchesTheLayout) {
  TLevel_Gras Fresh;
  Fresh.Area = {{1, 2}, {3, 4}};
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Fresh.WriteData(Writer);
  // The area is stored as its highest index followed by the points, so two points are written as
  // 1.
  const RecordBytes Expected =
      RecordBytes().Raw(SurfacePart()).Int16(1).Append(DefaultSettings()).Int32(1).Single(1).Single(2).Single(3).Single(4);
  // The surface overrides of grass differ from a plain surface only in two flags.
  EXPECT_EQ(Stream.Bytes().size(), Expected.Size());
  // The contents are compared from the end of the surface part on.
  EXPECT_EQ(std::string(Stream.Bytes()).substr(SurfacePart().size()), Expected.Bytes().substr(SurfacePart().size()));
}

TEST_F(GrasRecord, VersionOneReadsEverySettingAndTheArea) {
  // A highest index of 2 announces three points.
  const RecordBytes Part = RecordBytes().Int16(1).Append(DefaultSettings()).Int32(2).Single(1).Single(2).Single(3).Single(4).Single(5).Single(6);
  EXPECT_FALSE(ReadFails(Gras, Part));
  EXPECT_TRUE(Gras.Blades.empty());
  // -40 comes from the record; the golden patch had 0.
  EXPECT_EQ(Gras.MinX, -40);
  EXPECT_EQ(Gras.SpacingX, 2);
  EXPECT_EQ(Gras.TextureVariants, 3);
  EXPECT_EQ(Gras.Area, (std::vector<TVec2f>{{1, 2}, {3, 4}, {5, 6}}));
}

TEST_F(GrasRecord, FaultyPartsFailTheRead) {
  // BladesKept is true only where the version number itself is incomplete. Once it has been read
  // the old blades are dropped, even if that version is then refused. A highest index of -1 is a
  // valid empty area, so the second case fails for its version alone, whereas -2 is below the
  // range. For 0x7FFFFFFF the number of points would not even fit an int32.
  const struct {
    const char* Name;
    RecordBytes Part;
    bool BladesKept;
  } Cases[] = {
      {"one byte", RecordBytes().Raw(std::string(1, '\1')), true},
      {"version 2", RecordBytes().Int16(2).Append(DefaultSettings()).Int32(-1), false},
      {"area past the end", RecordBytes().Int16(1).Append(DefaultSettings()).Int32(3).Single(1).Single(2), false},
      {"negative area count", RecordBytes().Int16(1).Append(DefaultSettings()).Int32(-2), false},
      {"huge area count", RecordBytes().Int16(1).Append(DefaultSettings()).Int32(0x7FFFFFFF), false},
      {"settings cut short", RecordBytes().Int16(1).Double(5), false}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    MakeGoldenPatch(Gras);
    Gras.Generate({}, "", "->");
    // Set after growing, because an area of one point would grow no blades.
    Gras.Area = {{1, 1}};
    EXPECT_TRUE(ReadFails(Gras, Case.Part));
    EXPECT_EQ(Gras.Blades.size(), Case.BladesKept ? 4u : 0u);
  }
  Gras.Area = {{1, 1}};
  // Index 5 announces six points and none follow. The old area must not survive such a read.
  EXPECT_TRUE(ReadFails(Gras, RecordBytes().Int16(1).Append(DefaultSettings()).Int32(5)));
  EXPECT_TRUE(Gras.Area.empty());
  Gras.Area = {{1, 1}};
  // The same record with -1 is complete: the read succeeds and empties the area.
  EXPECT_FALSE(ReadFails(Gras, RecordBytes().Int16(1).Append(DefaultSettings()).Int32(-1)));
  EXPECT_TRUE(Gras.Area.empty());
}

TEST_F(GrasRecord, AssignCopiesSettingsAndAreaButNoBlades) {
  TLevel_Gras Copy;
  Gras.Origin = {1, 2, 3};
  Gras.WindSpeed = 7;
  Gras.DoFade = false;
  Copy.Assign(&Gras, false);
  EXPECT_EQ(Copy.Origin, Gras.Origin);
  EXPECT_EQ(Copy.WindSpeed, 7);
  EXPECT_FALSE(Copy.DoFade);
  // 2 comes from the golden patch, where a fresh field would have 40.
  EXPECT_EQ(Copy.MaxX, 2);
  EXPECT_EQ(Copy.Area, Gras.Area);
  EXPECT_TRUE(Copy.Blades.empty());
  // CreateLike returns its result as the root type, so the cast checks that a grass was made.
  const std::unique_ptr<TLevel_RootObject> Like = Gras.CreateLike();
  EXPECT_NE(dynamic_cast<TLevel_Gras*>(Like.get()), nullptr);
}

}  // namespace
}  // namespace qorvex
