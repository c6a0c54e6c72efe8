/*
 * Checks a portal's geometry, its visibility test, its narrowing of a view frustum and its stream
 * record. Expected positions come from separate rotation helpers, and frustums are judged by
 * whether chosen points lie inside their planes. Position, sizes and angles are plain fields, so
 * after changing them a test calls ComputeCorners, and then BuildPlanes if it asks whether the box
 * contains a point. The visibility tests share a fixture that installs a global script target and
 * removes it again, while the record tests compare a filled sample portal with what is read back,
 * or with bytes written field by field.
 */
#include "level/portal.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <tuple>

#include "core/memory_stream.h"
#include "support/recording_script_target.h"
#include "core/stream_reader.h"
#include "level/portal_list.h"

namespace qorvex {
namespace {

// The tolerance of 1e-9 absorbs the rounding of chained rotations, and the text names the failing
// case inside loops.
void ExpectNear(const TVec3d& actual, const TVec3d& expected, const std::string& what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-9) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-9) << what;
  EXPECT_NEAR(actual.z, expected.z, 1e-9) << what;
}

// Turned as a portal turns its corners: about x, then y, then z.
TVec3d Turn(const TVec3d& P, const TVec3d& Centre, double AngleX, double AngleY, double AngleZ) {
  // Rotations about different axes do not commute, so swapping two of these steps gives another
  // pose whenever more than one angle is non-zero. Each step turns about the same centre.
  TVec3d r = Vec3dRotateDeg(P, Centre, AngleX, true, false, false);
  r = Vec3dRotateDeg(r, Centre, AngleY, false, true, false);
  return Vec3dRotateDeg(r, Centre, AngleZ, false, false, true);
}

// Strictly inside all six planes.
bool Holds(const TFrustum& Frustum, const TVec3d& P) {
  for (const TVec4f& plane : Frustum.Planes)
    if (PlaneDistance(Vec4fToVec4d(plane), P) <= 0) return false;
  return true;
}

TFrustum UnitCubeFrustum() {
  TFrustum frustum;
  // With identity matrices clip space and world space coincide, so portals can be placed directly
  // against the limits, with the right plane at x = 1.
  frustum.CalculateFromMatrices(Matrix4fIdentity(), Matrix4fIdentity());
  return frustum;
}

TLevel_Portal BuiltPortal() {
  TLevel_Portal portal;
  // The constructor already fills the corners, but the box planes that ContainsPoint is tested
  // against are built here.
  portal.BuildPlanes();
  return portal;
}

TEST(PortalTest, EdgeCases) {
  struct Case {
    const char* name;
    // Each row is a deferred check that builds its own objects when called, so no row can affect
    // another.
    std::function<bool()> holds;
  };
  const auto listOf = [](std::initializer_list<const char*> names) {
    auto list = std::make_unique<TLevel_PortalList>(TPortalOwnership::Owning);
    // Add first gives a generated name, which is overwritten at once, so the list ends up with
    // exactly the given names, duplicates included.
    for (const char* name : names) list->Add()->Name = name;
    return list;
  };
  const Case cases[] = {
      {"default corners 1 and 2 differ only in x, by 0.00002",
       [] {
         const TLevel_Portal portal;
         const TVec3d d = Vec3dSub(portal.Corners[1], portal.Corners[0]);
         // Exact comparison works here: the corners lie at -0.00001 and 0.00001 around x = 0, and
         // doubling a double causes no rounding.
         return d.x == 0.00002 && d.y == 0 && d.z == 0;
       }},
      {"default box planes accept (0, 0.5, 0.5)",
       [] { return BuiltPortal().ContainsPoint({0, 0.5, 0.5}); }},
      {"default box planes refuse (0.001, 0, 0)",
       [] { return !BuiltPortal().ContainsPoint({0.001, 0, 0}); }},
      {"FacesPoint (-1, 0, 0)", [] { return TLevel_Portal().FacesPoint({-1, 0, 0}); }},
      {"not FacesPoint (1, 0, 0)", [] { return !TLevel_Portal().FacesPoint({1, 0, 0}); }},
      {"UniqueName skips taken numbers only",
       [&] { return listOf({"Portal1", "Portal3"})->UniqueName("Portal") == "Portal2"; }},
      {"UniqueName ignores names that are not base and number",
       [&] {
         // None of these takes number 1: the suffix has to be the plain decimal number, without
         // leading zero, sign or trailing letters, and the base has to match in case.
         return listOf({"Portal", "Portal01", "Portal1x", "portal1", "Portal-1"})
                    ->UniqueName("Portal") == "Portal1";
       }},
      {"UniqueName of another base",
       [&] { return listOf({"Door1", "Portal2"})->UniqueName("Door") == "Door2"; }},
      {"GetByName is case-sensitive",
       [&] {
         const auto list = listOf({"Door", "door"});
         return list->GetByName("door") == list->GetByIndex(1) &&
                list->GetByName("DOOR") == nullptr && list->IndexOfName("DOOR") == -1;
       }},
      {"GetByName gives the first of equal names",
       [&] {
         const auto list = listOf({"Hall", "Door", "Door"});
         return list->GetByName("Door") == list->GetByIndex(1) && list->IndexOfName("Door") == 1;
       }},
      {"GetByIndex out of range is nil",
       [&] {
         const auto list = listOf({"A", "B"});
         return list->GetByIndex(-1) == nullptr && list->GetByIndex(2) == nullptr &&
                list->GetByIndex(1) != nullptr;
       }},
  };
  for (const Case& c : cases) EXPECT_TRUE(c.holds()) << c.name;
}

TEST(PortalTest, CreateGivesTheDefaults) {
  const TLevel_Portal portal;
  EXPECT_EQ(portal.SizeX, 0.00001);
  EXPECT_EQ(portal.SizeY, 1.0);
  EXPECT_EQ(portal.SizeZ, 1.0);
  EXPECT_EQ(portal.Visible, 1);
  EXPECT_EQ(portal.RoomAIndex, 0);
  EXPECT_EQ(portal.RoomBIndex, 0);
  EXPECT_TRUE(portal.Name.empty() && portal.BeforeCalcVisibleCheck.empty());
  ExpectNear(portal.Normal, {-1, 0, 0}, "normal");
  // The plane runs through the face at x = -0.00001 with normal (-1, 0, 0), so D = -((-1) *
  // (-0.00001)) = -0.00001.
  EXPECT_NEAR(portal.PlaneD, -0.00001, 1e-15);
  // Corners are numbered from 1 in the messages and from 0 in the array, so index 6 is corner 7.
  ExpectNear(portal.Corners[6], {0.00001, 1, -1}, "corner 7");
}

TEST(PortalTest, RotatedPortalTurnsCornersNormalAndBox) {
  TLevel_Portal flat;
  flat.Position = {1, 2, 3};
  flat.SizeX = 0.25;
  flat.SizeY = 1.5;
  flat.SizeZ = 2;
  flat.ComputeCorners();
  // Copied with unturned corners and normal; flat stays as the reference from which the expected
  // values are turned.
  TLevel_Portal turned = flat;
  turned.AngleX = 30;
  turned.AngleY = 90;
  turned.ComputeCorners();
  turned.BuildPlanes();

  for (int i = 0; i < 8; ++i)
    ExpectNear(turned.Corners[i], Turn(flat.Corners[i], flat.Position, 30, 90, 0),
               "corner " + std::to_string(i + 1));
  // A normal is a direction, so it is turned about the origin; turning it about the portal's
  // position would shift it.
  ExpectNear(turned.Normal, Turn(flat.Normal, {}, 30, 90, 0), "normal");
  // The fourth corner lies on the portal's plane, which fixes D as minus the dot product of normal
  // and corner.
  EXPECT_NEAR(turned.PlaneD, -Vec3dDot(turned.Normal, turned.Corners[3]), 1e-12);

  EXPECT_TRUE(turned.ContainsPoint(turned.Position));
  // Along each of the box's own axes, just inside and just outside each face.
  const double sizes[3] = {flat.SizeX, flat.SizeY, flat.SizeZ};
  // Sizes are half extents: on the x axis with SizeX 0.25, the point at 0.249 must be inside and
  // the one at 0.251 outside. The point is laid out in the unturned box and then turned with it.
  // The margin of 0.001 is far larger than the rounding of the planes, which are stored as floats.
  for (int axis = 0; axis < 3; ++axis) {
    for (double sign : {-1.0, 1.0}) {
      for (double margin : {-0.001, 0.001}) {
        TVec3d local{};
        (&local.x)[axis] = sign * (sizes[axis] + margin);
        const TVec3d p = Turn(Vec3dAdd(flat.Position, local), flat.Position, 30, 90, 0);
        EXPECT_EQ(turned.ContainsPoint(p), margin < 0)
            << "axis " << axis << " sign " << sign << " margin " << margin;
      }
    }
  }
}

TEST(PortalTest, DegeneratePortalHasZeroNormalNotNaN) {
  TLevel_Portal portal;
  // With two sizes zero all corners fall on one line, so no edges span a plane and normalising
  // their cross product would divide by zero.
  portal.SizeX = 0;
  portal.SizeY = 0;
  portal.ComputeCorners();
  portal.BuildPlanes();
  EXPECT_EQ(portal.Normal, (TVec3d{0, 0, 0}));
  EXPECT_FALSE(std::isnan(portal.PlaneD));
  // Adding the two components lets one check catch a NaN in either, since NaN carries through a
  // sum.
  for (const TVec4f& plane : portal.BoxPlanes) EXPECT_FALSE(std::isnan(plane.x + plane.w));
  // With a zero normal and D = 0 the distance is 0 for any point, and 0 counts as facing.
  EXPECT_TRUE(portal.FacesPoint({5, 5, 5}));
}

// A script target whose script closes the portal it is sent by.
class ClosingScriptTarget : public test::RecordingScriptTarget {
 public:
  void RunScript(std::string_view scriptName) override {
    // The base class records the call first, so tests can check both that the script ran and what
    // it changed.
    RecordingScriptTarget::RunScript(scriptName);
    // The cast yields null when the event object is not a portal, and then nothing is closed.
    if (auto* portal = dynamic_cast<TLevel_Portal*>(eventObject)) portal->CheckVisible = 0;
  }
};

class PortalVisibilityTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetScriptEventTarget(&target);
    portal.SizeX = 0.1;
    portal.SizeY = 0.5;
    portal.SizeZ = 0.5;
    portal.BeforeCalcVisibleCheck = "Doors.Check";
    // The sizes above take effect only once the corners are recomputed.
    portal.ComputeCorners();
  }
  // The registered pointer refers to a member of this fixture, so it must be withdrawn before the
  // fixture is destroyed.
  void TearDown() override { SetScriptEventTarget(nullptr); }

  ClosingScriptTarget target;
  TLevel_Portal portal;
};

TEST_F(PortalVisibilityTest, ScriptThatClearsCheckVisibleHidesAPortalInView) {
  const TFrustum frustum = UnitCubeFrustum();
  // The portal sits at the centre of the frustum, so false can only come from the script.
  EXPECT_FALSE(portal.CheckVisibility(true, &frustum));
  EXPECT_EQ(portal.CheckVisible, 0);
  EXPECT_EQ(target.calls,
            (std::vector<test::RecordingScriptTarget::Call>{{&portal, "Doors.Check"}}));
}

TEST_F(PortalVisibilityTest, WithoutRunScriptTheFrustumDecides) {
  struct Case {
    const char* name;
    TVec3d position;
    bool visible;
  };
  // The half extents are 0.1, 0.5 and 0.5. At x = 0.95 the portal spans 0.85 to 1.05 and crosses
  // the right plane; at 1.7 it starts at 1.6, wholly beyond it. A portal is refused when all its
  // corners lie beyond one plane.
  const Case cases[] = {
      {"inside", {0, 0, 0}, true},
      {"straddling the right plane", {0.95, 0, 0}, true},
      {"all eight corners beyond the right plane", {1.7, 0, 0}, false},
      {"all eight corners beyond the far plane", {0, 0, 3}, false},
  };
  const TFrustum frustum = UnitCubeFrustum();
  for (const Case& c : cases) {
    portal.Position = c.position;
    portal.ComputeCorners();
    EXPECT_EQ(portal.CheckVisibility(false, &frustum), c.visible) << c.name;
    // The frustum's answer is only returned: CheckVisible stays 1 even in the rows where the
    // result is false.
    EXPECT_EQ(portal.CheckVisible, 1) << c.name;
  }
  EXPECT_TRUE(target.calls.empty());
}

TEST_F(PortalVisibilityTest, ViewFormUsesTheViewsFrustumAndWithoutOneCountsAsInView) {
  TFrustum frustum = UnitCubeFrustum();
  // At x = 5 the portal spans 4.9 to 5.1, well outside, so the results below differ only through
  // the view's frustum and the script.
  portal.Position = {5, 0, 0};
  portal.ComputeCorners();
  TRenderView view;
  view.Frustum = &frustum;
  EXPECT_FALSE(portal.CheckVisibility(false, view));
  view.Frustum = nullptr;
  EXPECT_TRUE(portal.CheckVisibility(false, view));
  EXPECT_FALSE(portal.CheckVisibility(true, view));  // the script still closes it
}

struct NarrowCase {
  const char* name;
  double angleX, angleY, angleZ;
  int side;
};

// GoogleTest finds this overload by argument-dependent lookup and prints the case name in failure
// messages instead of the raw bytes of the struct.
void PrintTo(const NarrowCase& Case, std::ostream* Out) { *Out << Case.name; }

class PortalNarrowTest : public ::testing::TestWithParam<NarrowCase> {};

TEST_P(PortalNarrowTest, FrustumHoldsWhatLiesStraightBehindTheOpeningOnly) {
  const NarrowCase& c = GetParam();
  TLevel_Portal portal;
  portal.Position = {2, -1, 4};
  portal.SizeX = 0.05;
  portal.SizeY = 1;
  portal.SizeZ = 1.5;
  portal.AngleX = c.angleX;
  portal.AngleY = c.angleY;
  portal.AngleZ = c.angleZ;
  portal.ComputeCorners();
  // Side 0 looks from the facing side into room B, side 1 from the other side into room A.
  const TVec3d towardEye = Vec3dScale(portal.Normal, c.side == 0 ? 1 : -1);
  const TVec3d eye = Vec3dAdd(portal.Position, Vec3dScale(towardEye, 5));
  // Confirms the setup. The facing plane lies SizeX = 0.05 in front of the centre, so the eye is
  // 4.95 before it for side 0 and 5.05 behind it for side 1.
  ASSERT_EQ(portal.FacesPoint(eye), c.side == 0);
  const TVec3d behind = Vec3dAdd(portal.Position, Vec3dScale(towardEye, -5));
  // The opening seen from 5 away spans twice its size 5 behind it.
  const TVec3d alongY = Vec3dSub(portal.Corners[4], portal.Corners[0]);  // 2 * SizeY long
  const TVec3d alongZ = Vec3dSub(portal.Corners[0], portal.Corners[3]);  // 2 * SizeZ long
  // The point behind is 10 from the eye, twice as far as the opening, so the half width of 1 grows
  // to about 2 there. As alongY is 2 long, 1.2 of it is 2.4, outside, and 0.9 of it is 1.8,
  // inside. Along z the limit is about 3 and the offset 3.6.
  const TVec3d besideY = Vec3dAdd(behind, Vec3dScale(alongY, 1.2));
  const TVec3d besideZ = Vec3dAdd(behind, Vec3dScale(alongZ, -1.2));
  const TVec3d nearEdge = Vec3dAdd(behind, Vec3dScale(alongY, 0.9));

  TFrustum frustum;
  portal.NarrowFrustum(c.side, &frustum, eye);
  EXPECT_TRUE(Holds(frustum, behind));
  EXPECT_TRUE(Holds(frustum, nearEdge));
  EXPECT_FALSE(Holds(frustum, besideY));
  EXPECT_FALSE(Holds(frustum, besideZ));
  EXPECT_FALSE(Holds(frustum, Vec3dAdd(eye, towardEye)));  // behind the eye

  // The view form narrows the view's frustum from the view's position.
  TFrustum viewFrustum;
  TRenderView view;
  view.Frustum = &viewFrustum;
  view.Position = eye;
  portal.NarrowFrustum(c.side, view);
  // Exact equality is expected because both forms start from the same side and the same eye.
  EXPECT_EQ(viewFrustum.Planes, frustum.Planes);
}

// Each pose runs for both sides. The names become part of the test names, so they may hold only
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Poses, PortalNarrowTest,
                         ::testing::Values(NarrowCase{"flat_into_B", 0, 0, 0, 0},
                                           NarrowCase{"flat_into_A", 0, 0, 0, 1},
                                           NarrowCase{"turned_into_B", 30, 90, 0, 0},
                                           NarrowCase{"turned_into_A", 30, 90, 0, 1},
                                           NarrowCase{"skewed_into_B", -20, 35, 140, 0},
                                           NarrowCase{"skewed_into_A", -20, 35, 140, 1}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(PortalTest, NarrowFrustumIgnoresUnknownSidesAndMissingFrustum) {
  const TLevel_Portal portal;
  TFrustum frustum = UnitCubeFrustum();
  const auto before = frustum.Planes;
  portal.NarrowFrustum(2, &frustum, {-5, 0, 0});
  EXPECT_EQ(frustum.Planes, before);
  // Nothing can be compared here: the call passes if it returns without touching the null frustum.
  portal.NarrowFrustum(0, nullptr, {-5, 0, 0});
}

// Each value differs from the constructor's default, so a field that is skipped in writing or
// reading shows up in a comparison. The corners are not recomputed here and still belong to the
// default pose.
TLevel_Portal SamplePortal() {
  TLevel_Portal portal;
  portal.RoomAName = "Hall";
  portal.RoomBName = "Gallery \xE9";  // Windows-1252 e acute
  portal.Name = "HallDoor";
  portal.Position = {1.5, -2.25, 3};
  portal.SizeX = 0.125;
  portal.SizeY = 2;
  portal.SizeZ = 3.5;
  portal.AngleX = 10;
  portal.AngleY = -45;
  portal.AngleZ = 180;
  portal.Visible = 0;
  portal.BeforeVisibleCheck = "Doors.Seen";
  portal.BeforeCalcVisibleCheck = "Doors.Check";
  return portal;
}

// Every field a record stores, in record order.
auto StoredFields(const TLevel_Portal& Portal) {
  // The tuple holds references, not copies, so the portal must outlive it. Comparing two tuples
  // compares the fields pairwise.
  return std::tie(Portal.RoomAName, Portal.RoomBName, Portal.Name, Portal.Position, Portal.SizeX,
                  Portal.SizeY, Portal.SizeZ, Portal.AngleX, Portal.AngleY, Portal.AngleZ,
                  Portal.Visible, Portal.BeforeVisibleCheck, Portal.BeforeCalcVisibleCheck);
}

TEST(PortalRecordTest, RoundTripKeepsEveryStoredField) {
  const TLevel_Portal written = SamplePortal();
  TMemoryStream stream;
  written.SaveToStream(stream);
  stream.SetPosition(0);
  TLevel_Portal read;
  ASSERT_TRUE(read.LoadFromStream(stream));
  // The reader has to consume the whole record, or the next one in a list would start at the wrong
  // place.
  EXPECT_EQ(stream.Position(), stream.Size());
  EXPECT_EQ(StoredFields(read), StoredFields(written));
  // The corners follow the record.
  TLevel_Portal expected = written;
  // The sample still has its default corners, whereas reading recomputes them, so they are brought
  // up to date before comparing.
  expected.ComputeCorners();
  EXPECT_EQ(read.Corners, expected.Corners);
  EXPECT_EQ(read.Normal, expected.Normal);
}

// The record of SamplePortal in the given version, followed by a marker word.
std::string RecordBytes(int16_t Version) {
  const TLevel_Portal portal = SamplePortal();
  TMemoryStream stream;
  TStreamWriter writer(stream);
  // Only this word depends on Version; the fields after it keep the layout without script names in
  // every case.
  writer.WriteInt16(Version);
  writer.WriteString16(portal.RoomAName);
  writer.WriteString16(portal.RoomBName);
  writer.WriteString16(portal.Name);
  for (double value : {portal.Position.x, portal.Position.y, portal.Position.z, portal.SizeX,
                       portal.SizeY, portal.SizeZ, portal.AngleX, portal.AngleY, portal.AngleZ})
    writer.WriteDouble(value);
  writer.WriteUInt8(portal.Visible);
  writer.WriteInt16(0x5A5A);
  return std::string(stream.Bytes());
}

TEST(PortalRecordTest, VersionOneHasNoScriptNames) {
  TMemoryStream stream(RecordBytes(1));
  TLevel_Portal portal;
  // A reader that expected script names in version 1 would run into the marker and leave fewer
  // than two bytes.
  ASSERT_TRUE(portal.LoadFromStream(stream));
  EXPECT_EQ(portal.Name, "HallDoor");
  EXPECT_EQ(portal.Visible, 0);
  EXPECT_TRUE(portal.BeforeVisibleCheck.empty());
  EXPECT_TRUE(portal.BeforeCalcVisibleCheck.empty());
  EXPECT_EQ(stream.Size() - stream.Position(), 2);  // the marker is left unread
}

TEST(PortalRecordTest, UnknownOrCutVersionKeepsTheDefaults) {
  const TLevel_Portal defaults;
  for (const std::string& bytes :
       {RecordBytes(3), RecordBytes(0), RecordBytes(-1), std::string("\x01", 1)}) {
    TMemoryStream stream(bytes);
    TLevel_Portal portal;
    EXPECT_FALSE(portal.LoadFromStream(stream));
    // An unknown version costs just its two bytes, and a stream of one byte is read to its end. A
    // list relies on this to find the record that follows.
    EXPECT_EQ(stream.Position(), std::min<int64_t>(2, stream.Size()));
    EXPECT_TRUE(portal.Name.empty() && portal.RoomAName.empty());
    EXPECT_EQ(portal.SizeY, defaults.SizeY);
    EXPECT_EQ(portal.Visible, 1);
    EXPECT_EQ(portal.Corners, defaults.Corners);
  }
}

}  // namespace
}  // namespace qorvex
