// The fog's record, defaults, Reset and Assign (GL state in fog_gl_test.cpp).
#include "level/fog.h"

#include <gtest/gtest.h>

#include <string>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "support/record_bytes.h"

namespace qorvex {
namespace {

using test::RecordBytes;

// The sum of the class fields: 4 for the version, 1 for Enabled, 16 for the colour, 1 for the
// mode, 12 for start, end and density, and 42 reserved bytes make 76.
constexpr size_t kClassDataSize = 76;

// Every field away from its default, a distinct byte in each reserved place.
void SetEveryField(TLevel_Fog& Fog) {
  Fog.Name = "Fog";
  Fog.Visible = 0;
  // Enabled is a byte, not a flag of 0 or 1, and 7 has to survive saving. The same goes for mode
  // 200, which lies past the modes GL knows.
  Fog.Enabled = 7;
  Fog.FogColor = {0.25f, 0.5f, 0.75f, 1.0f};
  Fog.FogMode = 200;
  Fog.FogStart = -1.5f;
  Fog.FogEnd = 96.0f;
  Fog.FogDensity = 0.0625f;
  for (size_t Index = 0; Index < Fog.Reserved.size(); ++Index) {
    // The values run from 0xA0 to 0xC9, so a shifted or swapped reserved byte is noticed.
    Fog.Reserved[Index] = static_cast<uint8_t>(0xA0 + Index);
  }
}

// What SetEveryField stores, laid out by hand from the record table.
RecordBytes EveryFieldClassData() {
  RecordBytes Data;
  Data.Int32(1).Int8(7);
  Data.Single(0.25f).Single(0.5f).Single(0.75f).Single(1.0f);
  // Int8 takes a signed byte: 200 becomes -56, which has the same bits, 0xC8.
  Data.Int8(static_cast<int8_t>(200)).Single(-1.5f).Single(96.0f).Single(0.0625f);
  for (int Index = 0; Index < 42; ++Index) Data.Int8(static_cast<int8_t>(0xA0 + Index));
  return Data;
}

// The header precedes the class data. Name, type id 5003 and Visible 0 match what SetEveryField
// leaves in the fog; the child list follows after the class data.
RecordBytes NodeHeader() { return RecordBytes().Int32(2).String("Fog").Int32(5003).Int8(0); }
RecordBytes EmptyChildList() { return RecordBytes().Int32(2).Int32(0); }

std::string Save(const TLevel_Fog& Fog) {
  TMemoryStream Stream;
  Fog.SaveToStream(Stream);
  // The bytes are copied into a string because the stream ends with this function.
  return std::string(Stream.Bytes());
}

bool Load(TLevel_Fog& Fog, const std::string& Bytes) {
  TMemoryStream Stream(Bytes);
  return Fog.LoadFromStream(Stream);
}

// Colour and reserved bytes are left out on purpose: Reset keeps them, so the callers check them
// separately with the values they expect.
void ExpectDefaults(const TLevel_Fog& Fog) {
  EXPECT_EQ(Fog.Enabled, 0);
  EXPECT_EQ(Fog.FogMode, 1);
  EXPECT_EQ(Fog.FogStart, 0.0f);
  EXPECT_EQ(Fog.FogEnd, 2.0f);
  EXPECT_EQ(Fog.FogDensity, 0.35f);
}

void ExpectSameFields(const TLevel_Fog& Actual, const TLevel_Fog& Expected) {
  EXPECT_EQ(Actual.Name, Expected.Name);
  EXPECT_EQ(Actual.TypeID, Expected.TypeID);
  EXPECT_EQ(Actual.Visible, Expected.Visible);
  EXPECT_EQ(Actual.Enabled, Expected.Enabled);
  EXPECT_EQ(Actual.FogColor, Expected.FogColor);
  EXPECT_EQ(Actual.FogMode, Expected.FogMode);
  EXPECT_EQ(Actual.FogStart, Expected.FogStart);
  EXPECT_EQ(Actual.FogEnd, Expected.FogEnd);
  EXPECT_EQ(Actual.FogDensity, Expected.FogDensity);
  EXPECT_EQ(Actual.Reserved, Expected.Reserved);
}

TEST(FogTest, NewFogHasTheDefaultsAndZeroColourAndReservedBytes) {
  TLevel_Fog Fog;
  EXPECT_EQ(Fog.TypeID, 5003);
  EXPECT_EQ(Fog.Visible, 1);
  ExpectDefaults(Fog);
  EXPECT_EQ(Fog.FogColor, TVec4f{});
  EXPECT_EQ(Fog.Reserved, (std::array<uint8_t, TLevel_Fog::kReservedSize>{}));
}

TEST(FogTest, RecordIsTheTableLayoutAndReadsBackByteForByte) {
  TLevel_Fog Source;
  SetEveryField(Source);
  const RecordBytes ClassData = EveryFieldClassData();
  // Checks the hand-made layout itself first. A slip in EveryFieldClassData is then reported as
  // such and not as a fault in saving.
  ASSERT_EQ(ClassData.Size(), kClassDataSize);
  const std::string Golden =
      RecordBytes().Append(NodeHeader()).Append(ClassData).Append(EmptyChildList()).Bytes();
  EXPECT_EQ(Save(Source), Golden);

  TLevel_Fog Copy;
  ASSERT_TRUE(Load(Copy, Golden));
  ExpectSameFields(Copy, Source);
  // Saving the copy again covers the whole record, including anything ExpectSameFields does not
  // compare.
  EXPECT_EQ(Save(Copy), Golden);
}

struct TBadDataCase {
  const char* Label;
  std::string ClassData;
};

class FogBadDataTest : public ::testing::TestWithParam<TBadDataCase> {};

TEST_P(FogBadDataTest, FailsAndLeavesAFreshFogAtItsDefaults) {
  TLevel_Fog Fog;
  // The header is valid, so loading gets as far as the class data and fails there. The name may
  // have been read by then; the checks that follow concern the fog's own fields.
  EXPECT_FALSE(Load(Fog, NodeHeader().Raw(GetParam().ClassData).Bytes()));
  ExpectDefaults(Fog);
  EXPECT_EQ(Fog.FogColor, TVec4f{});
  EXPECT_EQ(Fog.Reserved, (std::array<uint8_t, TLevel_Fog::kReservedSize>{}));
}

// A version-2 record with a full body behind it (which must stay unread), and a version word
// cut after three bytes.
INSTANTIATE_TEST_SUITE_P(
    Cases, FogBadDataTest,
    ::testing::Values(
        TBadDataCase{"Version2", RecordBytes()
                                     .Int32(2)
                                     .Raw(EveryFieldClassData().Bytes().substr(4))
                                     .Append(EmptyChildList())
                                     .Bytes()},
        TBadDataCase{"VersionCutAfter3Bytes", RecordBytes().Int32(1).Bytes().substr(0, 3)}),
    [](const ::testing::TestParamInfo<TBadDataCase>& Info) { return Info.param.Label; });

TEST(FogTest, ResetRestoresTheSettingsButKeepsColourAndReservedBytes) {
  TLevel_Fog Fog;
  SetEveryField(Fog);
  Fog.FogColor = {0.1f, 0.2f, 0.3f, 0.4f};
  // Taken as a copy, not a reference, so it still holds the old bytes after Reset.
  const auto Reserved = Fog.Reserved;
  Fog.Reset();
  ExpectDefaults(Fog);
  EXPECT_EQ(Fog.FogColor, (TVec4f{0.1f, 0.2f, 0.3f, 0.4f}));
  EXPECT_EQ(Fog.Reserved, Reserved);
}

TEST(FogTest, AssignCopiesEveryFieldIncludingTheReservedBytes) {
  TLevel_Fog Source;
  SetEveryField(Source);
  TLevel_Fog Copy;
  // The copy starts with the defaults, and SetEveryField has moved each of the fog's own fields
  // away from them, so a field that Assign forgets differs in the comparison.
  Copy.Assign(&Source, false);
  ExpectSameFields(Copy, Source);
}

TEST(FogTest, AssignFromAnotherClassCopiesOnlyTheNodeFields) {
  TLevel_RootObject Source;
  Source.Name = "plain";
  Source.Visible = 0;
  TLevel_Fog Fog;
  // A colour other than the default zero makes it visible that Assign leaves the fog's own fields
  // alone when the source is not a fog.
  Fog.FogColor = {1, 1, 1, 1};
  Fog.Assign(&Source, false);
  EXPECT_EQ(Fog.Name, "plain");
  // TypeID counts as a node field, so the fog now carries the plain object's 1 in place of 5003,
  // although its class is unchanged.
  EXPECT_EQ(Fog.TypeID, 1);
  EXPECT_EQ(Fog.Visible, 0);
  ExpectDefaults(Fog);
  EXPECT_EQ(Fog.FogColor, (TVec4f{1, 1, 1, 1}));
}

TEST(FogTest, CreateLikeGivesADefaultFog) {
  TLevel_Fog Source;
  SetEveryField(Source);
  TLevel_RootObject Parent;
  // CreateLike takes the class from Source but not its values. The parent is passed in and must
  // outlive the use of the new node here.
  auto* Created = dynamic_cast<TLevel_Fog*>(Source.CreateLike(Parent));
  ASSERT_NE(Created, nullptr);
  EXPECT_EQ(Created->Parent(), &Parent);
  EXPECT_EQ(Created->TypeID, 5003);
  ExpectDefaults(*Created);
  EXPECT_EQ(Created->FogColor, TVec4f{});
}

}  // namespace
}  // namespace qorvex
