// Position markers and lights: records of every light version, Assign, the icon pool, the
// factory rows and the subtree moves.
#include "level/position_marker.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <variant>
#include <vector>

#include "core/texture_pool_entry.h"
#include "level/composite_object.h"
#include "level/light.h"
#include "level/node_factory.h"
#include "level/simple_object.h"
#include "polygon_records.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::LoadNode;
using test::RecordBytes;
using test::SaveNode;

// Checks markers and lights without a GL context. MarkerRecord builds the expected bytes of a
// whole node by hand, and LightPart supplies the light's share of them in a chosen version; tests
// compare these with what SaveNode writes or feed them to LoadNode. LightRow says which fields a
// version stores and in what order, and kAllFields lets a test walk every light field through
// member pointers. The remaining tests cover copying, the icon's pool binding and moves applied
// from a parent node.
void ExpectSame(const TVec3d& Actual, const TVec3d& Expected) {
  EXPECT_EQ(Actual.x, Expected.x);
  EXPECT_EQ(Actual.y, Expected.y);
  EXPECT_EQ(Actual.z, Expected.z);
}

// Exact comparison without tolerance; it returns a bool so that SameField can pass the result on.
bool Same(const TVec4d& A, const TVec4d& B) {
  return A.x == B.x && A.y == B.y && A.z == B.z && A.w == B.w;
}

// Header, marker part and (for lights) Part, then an empty child list.
RecordBytes MarkerRecord(int32_t TypeID, int32_t Version, const TVec3d& Position,
                         const TVec3d& Direction, int32_t MarkerID, const std::string& Part = {}) {
  RecordBytes B;
  // The name is fixed, so a test that compares saved bytes with this record must first name its
  // node "marker".
  B.Int32(2).String("marker").Int32(TypeID).Int8(1);
  B.Int32(Version);
  for (const TVec3d& V : {Position, Direction}) B.Double(V.x).Double(V.y).Double(V.z);
  // Part goes in raw, with no length before it. The child list is found only if the light reader
  // consumes exactly the bytes its version stores.
  B.Int32(MarkerID).Raw(Part).Int32(2).Int32(0);
  return B;
}

TEST(PositionMarker, NewNodesHaveTheirIdsAndDefaults) {
  TLevel_RootObject Root;
  // The cast gives null if the factory row makes another class, and the assertions below stop the
  // test before a null is used.
  auto* Marker = dynamic_cast<TLevel_PositionMarker*>(CreateNodeOfType(5000, Root));
  auto* Light = dynamic_cast<TLevel_Light*>(CreateNodeOfType(5001, Root));
  ASSERT_NE(Marker, nullptr);
  ASSERT_NE(Light, nullptr);
  EXPECT_EQ(Marker->TypeID, 5000);
  EXPECT_EQ(Light->TypeID, 5001);
  ExpectSame(Marker->Direction, {0, 0, 1});
  EXPECT_EQ(Marker->Shown, 1);
  EXPECT_TRUE(Same(Marker->MarkerColor, {1, 0, 0, 1}));
  EXPECT_TRUE(Same(Light->DiffuseColor, {0.5, 0.6, 0.9, 1.0}));
  EXPECT_EQ(Light->MaxDistance, 10000.0);
  EXPECT_EQ(Light->SpotLightCutOff, 45.0);
  EXPECT_EQ(Light->AnglePowerFactor, 0.5);
  EXPECT_EQ(Marker->IconCube->Width, 0.1);
  EXPECT_TRUE(Marker->IconCube->FacesOutward);
  EXPECT_FALSE(Marker->IconCube->WireframeFaces);
  // The marker holds its icon cube without linking it into the tree, so the cube has no parent.
  EXPECT_EQ(Marker->IconCube->Parent(), nullptr);
  const std::unique_ptr<TLevel_RootObject> MarkerLike = Marker->CreateLike();
  const std::unique_ptr<TLevel_RootObject> LightLike = Light->CreateLike();
  const TLevel_RootObject& MarkerCopy = *MarkerLike;
  const TLevel_RootObject& LightCopy = *LightLike;
  // typeid on a reference yields the object's dynamic type, so a light that produced a plain
  // marker would fail here.
  EXPECT_EQ(typeid(MarkerCopy), typeid(TLevel_PositionMarker));
  EXPECT_EQ(typeid(LightCopy), typeid(TLevel_Light));
  EXPECT_EQ(Marker->CreateLike(Root)->Parent(), &Root);
  FlushFreedNodes();
}

TEST(PositionMarkerRecord, RoundTripsPositionDirectionAndId) {
  TLevel_PositionMarker Marker;
  Marker.SetPosition({1.5, -2, 3});
  Marker.SetDirection({0, 1, 0});
  Marker.SetMarkerID(7);
  Marker.Name = "marker";
  const std::string Bytes = SaveNode(Marker);
  // Comparing with hand-built bytes catches a mistake that saving and loading share, which a round
  // trip alone would hide.
  EXPECT_EQ(Bytes, MarkerRecord(5000, 1, {1.5, -2, 3}, {0, 1, 0}, 7).Bytes());
  TLevel_PositionMarker Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  ExpectSame(Read.Position, {1.5, -2, 3});
  ExpectSame(Read.Direction, {0, 1, 0});
  EXPECT_EQ(Read.MarkerID, 7);
  EXPECT_EQ(SaveNode(Read), Bytes);
  FlushFreedNodes();
}

TEST(PositionMarkerRecord, ZeroDirectionReadsAsForward) {
  TLevel_PositionMarker Read;
  ASSERT_TRUE(LoadNode(Read, MarkerRecord(5000, 1, {1, 2, 3}, {0, 0, 0}, 2).Bytes()));
  // A zero vector has no direction, so loading replaces it with the default; the record is still
  // accepted and its position kept.
  ExpectSame(Read.Direction, {0, 0, 1});
  ExpectSame(Read.Position, {1, 2, 3});
  FlushFreedNodes();
}

TEST(PositionMarkerRecord, OtherVersionKeepsTheFieldsAndFails) {
  // The neighbours on both sides of version 1, the one the marker part is written in.
  for (int32_t Version : {0, 2}) {
    SCOPED_TRACE(Version);
    TLevel_PositionMarker Read;
    // A value unlike both the default and the record's 1, 2, 3 shows that a refused record neither
    // overwrites nor resets the position.
    Read.SetPosition({9, 9, 9});
    EXPECT_FALSE(LoadNode(Read, MarkerRecord(5000, Version, {1, 2, 3}, {0, 1, 0}, 4).Bytes()));
    ExpectSame(Read.Position, {9, 9, 9});
    ExpectSame(Read.Direction, {0, 0, 1});
    EXPECT_EQ(Read.MarkerID, 0);
  }
  FlushFreedNodes();
}

// The light's fields, each named by its member; a row of the record table lists them in order.
using TLightField =
    std::variant<TVec4d TLevel_Light::*, double TLevel_Light::*, uint8_t TLevel_Light::*>;

const TLightField kAmbient = &TLevel_Light::AmbientColor;
const TLightField kDiffuse = &TLevel_Light::DiffuseColor;
const TLightField kSpecular = &TLevel_Light::SpecularColor;
const TLightField kConstant = &TLevel_Light::ConstantAttitution;
const TLightField kLinear = &TLevel_Light::LinearAttitution;
const TLightField kExponent = &TLevel_Light::ExponentAttitution;
const TLightField kShining = &TLevel_Light::Shining;
const TLightField kLightType = &TLevel_Light::LightType;
const TLightField kSpotExponent = &TLevel_Light::SpotlightExponent;
const TLightField kSpotCutOff = &TLevel_Light::SpotLightCutOff;
const TLightField kDistance = &TLevel_Light::DistanceFactor;
const TLightField kMaxDistance = &TLevel_Light::MaxDistance;
const TLightField kAnglePower = &TLevel_Light::AnglePowerFactor;
// The order here differs from the record order and only decides the index shown in a failure
// trace: 3 is ConstantAttitution. A new light field has to be added here, or the loops over this
// list will not check it.
const std::array<TLightField, 13> kAllFields = {
    kDiffuse, kAmbient,  kSpecular,     kConstant,   kLinear,   kExponent,    kShining,
    kLightType, kSpotExponent, kSpotCutOff, kDistance, kMaxDistance, kAnglePower};

// The stored fields of record versions 1 to 7.
std::vector<TLightField> LightRow(int32_t Version) {
  // Version 1 is no prefix of the later rows: it goes from the diffuse colour straight to the
  // linear term.
  if (Version == 1) return {kAmbient, kDiffuse, kLinear};
  std::vector<TLightField> Row{kAmbient, kDiffuse};
  // The push order is the byte order. Specular goes in between diffuse and constant, so version 5
  // shifts all that follows instead of growing at the end. The rows hold 6 fields in version 2,
  // then 7, 10, 11, 12 and 13 in version 7.
  if (Version >= 5) Row.push_back(kSpecular);
  Row.insert(Row.end(), {kConstant, kLinear, kExponent, kAnglePower});
  if (Version >= 3) Row.push_back(kShining);
  if (Version >= 4) Row.insert(Row.end(), {kLightType, kSpotExponent, kSpotCutOff});
  if (Version >= 6) Row.push_back(kDistance);
  if (Version >= 7) Row.push_back(kMaxDistance);
  return Row;
}

std::string LightPart(const TLevel_Light& Light, int32_t Version) {
  RecordBytes B;
  B.Int32(Version);
  for (const TLightField& Field : LightRow(Version)) {
    // The variant's alternative picks the encoding: a colour becomes four doubles, a double one,
    // and a byte field a single byte.
    std::visit(
        [&](auto Member) {
          const auto& Value = Light.*Member;
          using T = std::decay_t<decltype(Value)>;
          if constexpr (std::is_same_v<T, TVec4d>) {
            B.Double(Value.x).Double(Value.y).Double(Value.z).Double(Value.w);
          } else if constexpr (std::is_same_v<T, double>) {
            B.Double(Value);
          } else {
            B.Int8(static_cast<int8_t>(Value));
          }
        },
        Field);
  }
  return B.Bytes();
}

bool SameField(const TLevel_Light& A, const TLevel_Light& B, const TLightField& Field) {
  return std::visit(
      [&](auto Member) {
        // The branch not taken is dropped for each alternative, so TVec4d needs no == operator of
        // its own and goes through Same.
        if constexpr (std::is_same_v<decltype(Member), TVec4d TLevel_Light::*>) {
          return Same(A.*Member, B.*Member);
        } else {
          return A.*Member == B.*Member;
        }
      },
      Field);
}

// Every field differs from its default.
std::unique_ptr<TLevel_Light> SourceLight() {
  auto Owned = std::make_unique<TLevel_Light>();
  TLevel_Light& Light = *Owned;
  // A value equal to the default could not show whether a field was read or skipped, so a new
  // field needs a distinct value here as well.
  Light.SetAmbientColor({0.1, 0.2, 0.3, 0.4});
  Light.SetDiffuseColor({1, 0.5, 0.25, 0.75});
  Light.SpecularColor = {0.9, 0.8, 0.7, 0.6};
  Light.ConstantAttitution = 2;
  Light.LinearAttitution = 3;
  Light.ExponentAttitution = 4;
  Light.Shining = 0;
  Light.LightType = 2;
  Light.SpotlightExponent = 5;
  Light.SpotLightCutOff = 30;
  Light.DistanceFactor = 6;
  Light.MaxDistance = 700;
  Light.AnglePowerFactor = 0.25;
  return Owned;
}

class LightRecordVersionTest : public ::testing::TestWithParam<int32_t> {
 protected:
  // Runs after the test body's own nodes are destroyed, once for each version.
  ~LightRecordVersionTest() override { FlushFreedNodes(); }
};

TEST_P(LightRecordVersionTest, ReadsExactlyItsRowsFields) {
  const auto Owned = SourceLight();
  const TLevel_Light& Source = *Owned;
  const TLevel_Light Defaults;
  TLevel_Light Read;
  // The marker part stays at version 1 whatever the light's version is; the two are numbered
  // separately.
  ASSERT_TRUE(LoadNode(Read, MarkerRecord(5001, 1, {1, 2, 3}, {0, 1, 0}, 0,
                                          LightPart(Source, GetParam()))
                                 .Bytes()));
  const std::vector<TLightField> Row = LightRow(GetParam());
  for (size_t Index = 0; Index < kAllFields.size(); ++Index) {
    SCOPED_TRACE(Index);
    // Variants compare equal only when they hold the same member pointer. For version 3, Shining
    // is found and must match the source, while SpecularColor is not and must keep its default.
    const bool Stored = std::find(Row.begin(), Row.end(), kAllFields[Index]) != Row.end();
    EXPECT_TRUE(SameField(Read, Stored ? Source : Defaults, kAllFields[Index]));
  }
  ExpectSame(Read.Position, {1, 2, 3});
}

// Range leaves out its end, so this runs versions 1 to 7.
INSTANTIATE_TEST_SUITE_P(Versions, LightRecordVersionTest, ::testing::Range(1, 8));

TEST(LightRecord, Version1KeepsConstantAndSpecular) {
  TLevel_Light Read;
  ASSERT_TRUE(LoadNode(Read, MarkerRecord(5001, 1, {}, {0, 0, 1}, 0,
                                          LightPart(*SourceLight(), 1)).Bytes()));
  // The source light has 2 here, so 1.0 shows that the constant term was neither read nor cleared.
  EXPECT_EQ(Read.ConstantAttitution, 1.0);
  EXPECT_TRUE(Same(Read.SpecularColor, {0, 0, 0, 0}));
  FlushFreedNodes();
}

TEST(LightRecord, Versions2And3ForceShiningAndLightType) {
  for (int32_t Version : {2, 3}) {
    SCOPED_TRACE(Version);
    TLevel_Light Read;
    // Start away from the values the load should force, so that merely leaving the fields alone
    // would fail.
    Read.Shining = 0;
    Read.LightType = 1;
    const auto Owned = SourceLight();
    TLevel_Light& Source = *Owned;
    Source.Shining = 0;
    ASSERT_TRUE(LoadNode(Read, MarkerRecord(5001, 1, {}, {0, 0, 1}, 0,
                                            LightPart(Source, Version)).Bytes()));
    // Version 2 stores no Shining and sets it to 1; version 3 stores it, so the source's 0 comes
    // through. Neither stores LightType, which becomes 0 although this light had 1 and the source
    // 2.
    EXPECT_EQ(Read.Shining, Version == 2 ? 1 : 0);
    EXPECT_EQ(Read.LightType, 0);
  }
  FlushFreedNodes();
}

TEST(LightRecord, WrittenLightCarriesAllThirteenFields) {
  const auto Owned = SourceLight();
  TLevel_Light& Source = *Owned;
  Source.SetPosition({4, 5, 6});
  Source.Name = "marker";
  const std::string Bytes = SaveNode(Source);
  // Saving writes the newest light version, 7. Direction and marker id were not set, so the record
  // expects their defaults, 0, 0, 1 and 0.
  EXPECT_EQ(Bytes, MarkerRecord(5001, 1, {4, 5, 6}, {0, 0, 1}, 0, LightPart(Source, 7)).Bytes());
  TLevel_Light Read;
  ASSERT_TRUE(LoadNode(Read, Bytes));
  for (const TLightField& Field : kAllFields) EXPECT_TRUE(SameField(Read, Source, Field));
  FlushFreedNodes();
}

TEST(LightRecord, UnknownVersionOrCutPartReadsNothingAndFails) {
  const TLevel_Light Defaults;
  // Replacing the first byte turns version 7 into 8 or 0. The explicit length 1 matters for the
  // zero: without it the literal would count as empty and the byte would be removed. The last part
  // has three bytes of a four-byte version, so its fourth byte comes from the 2 that follows in
  // the record, which gives an unknown version too.
  for (const std::string& Part : {LightPart(*SourceLight(), 7).replace(0, 1, "\x08"),
                                  LightPart(*SourceLight(), 7).replace(0, 1, "\x00", 1),
                                  std::string("\x07\x00\x00", 3)}) {
    TLevel_Light Read;
    EXPECT_FALSE(LoadNode(Read, MarkerRecord(5001, 1, {}, {0, 0, 1}, 0, Part).Bytes()));
    for (const TLightField& Field : kAllFields) EXPECT_TRUE(SameField(Read, Defaults, Field));
  }
  FlushFreedNodes();
}

TEST(PositionMarker, AssignCopiesPlaceAndIconButNotShownOrColour) {
  // Declared first so that it outlives both markers pointing to it.
  TLevel_TexturePoolEntry Pool;
  TLevel_PositionMarker Source;
  Source.SetPosition({1, 2, 3});
  Source.SetDirection({0, -1, 0});
  Source.SetMarkerID(3);
  Source.SetEditorTexturePool(&Pool);
  Source.SetEditorTextureName("positionmarker");
  Source.Shown = 0;
  Source.MarkerColor = {0, 0, 1, 1};
  TLevel_PositionMarker Copy;
  Copy.Assign(&Source, false);
  ExpectSame(Copy.Position, {1, 2, 3});
  ExpectSame(Copy.Direction, {0, -1, 0});
  EXPECT_EQ(Copy.MarkerID, 3);
  // The copy refers to the very same pool object, not to a duplicate.
  EXPECT_EQ(Copy.EditorTexturePool, &Pool);
  EXPECT_EQ(Copy.EditorTextureName, "positionmarker");
  // The source had 0 and blue, so 1 and red are the copy's own defaults left untouched.
  EXPECT_EQ(Copy.Shown, 1);
  EXPECT_TRUE(Same(Copy.MarkerColor, {1, 0, 0, 1}));
}

TEST(Light, AssignCopiesEveryLightFieldAndTurnsCyan) {
  const auto Owned = SourceLight();
  const TLevel_Light& Source = *Owned;
  TLevel_Light Copy;
  Copy.Assign(&Source, false);
  for (const TLightField& Field : kAllFields) EXPECT_TRUE(SameField(Copy, Source, Field));
  EXPECT_TRUE(Same(Copy.MarkerColor, {0, 1, 1, 1}));
  // A plain marker is accepted as a source too: its marker fields are copied, but the colour stays
  // red because only a light source turns it cyan.
  TLevel_Light FromMarker;
  TLevel_PositionMarker Marker;
  Marker.SetMarkerID(5);
  FromMarker.Assign(&Marker, false);
  EXPECT_EQ(FromMarker.MarkerID, 5);
  EXPECT_TRUE(Same(FromMarker.MarkerColor, {1, 0, 0, 1}));
}

TEST(PositionMarker, NewPoolRebindsTheIconNameOnEveryFace) {
  TLevel_TexturePoolEntry First, Second;
  TLevel_PositionMarker Marker;
  Marker.SetEditorTexturePool(&First);
  Marker.SetEditorTextureName("light");
  for (int Index = 0; Index < Marker.IconCube->Children.Count(); ++Index) {
    // Switched off on every face, so the check below proves that binding the new pool turns
    // texturing back on.
    dynamic_cast<TLevel_SimpleObject&>(*Marker.IconCube->Children.ItemI(Index)).DoTexture1 = false;
  }
  Marker.SetEditorTexturePool(&Second);
  // Stops the test on a wrong count, since the loop below indexes the children by kBoxFaceCount.
  ASSERT_EQ(Marker.IconCube->Children.Count(), kBoxFaceCount);
  for (int Index = 0; Index < kBoxFaceCount; ++Index) {
    const auto& Face = dynamic_cast<const TLevel_SimpleObject&>(*Marker.IconCube->Children.ItemI(Index));
    EXPECT_EQ(Face.Texture1Name, "light");
    EXPECT_EQ(Face.Texture1Pool, &Second);
    EXPECT_TRUE(Face.DoTexture1);
  }
}

TEST(PositionMarker, SubtreeMovesReachMarkersAndLights) {
  TLevel_RootObject Group;
  auto* Marker = TLevel_RootObject::Create<TLevel_PositionMarker>(Group);
  auto* Light = TLevel_RootObject::Create<TLevel_Light>(Group);
  Marker->SetPosition({1, 1, 1});
  Light->SetPosition({-1, 0, 2});
  Group.TranslateChildren(1, 2, 3);
  // Each position is shifted by 1, 2, 3: 1, 1, 1 becomes 2, 3, 4, and the light's -1, 0, 2 becomes
  // 0, 2, 5.
  ExpectSame(Marker->Position, {2, 3, 4});
  ExpectSame(Light->Position, {0, 2, 5});

  Marker->SetPosition({2, 0, 0});
  Marker->SetDirection({1, 0, 0});
  Group.RotateChildren({1, 0, 0}, 0, 90, 0);
  // The position turns about the pivot, so only its offset 1, 0, 0 from there is rotated. The
  // direction turns about the origin, as a pivot would bend it. Expected values come from the same
  // helper, which allows exact comparison.
  ExpectSame(Marker->Position, Vec3dRotateDeg({2, 0, 0}, {1, 0, 0}, 90, false, true, false));
  ExpectSame(Marker->Direction, Vec3dRotateDeg({1, 0, 0}, {}, 90, false, true, false));

  const TVec3d Position = Light->Position;
  const TVec3d Direction = Light->Direction;
  // Zero angles must leave both vectors exactly as they were, even with a pivot away from the
  // origin, where subtracting and adding it back could round.
  Group.RotateChildren({5, 6, 7}, 0, 0, 0);
  ExpectSame(Light->Position, Position);
  ExpectSame(Light->Direction, Direction);
  FlushFreedNodes();
}

}  // namespace
}  // namespace qorvex
