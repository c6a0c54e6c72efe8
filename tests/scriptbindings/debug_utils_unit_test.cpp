// The script unit "Qor_DebugUtils": every routine adds Caption, a blank and the value as one
// white line of the log window through the roots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "script/regional_settings.h"
#include "service_units_world.h"

namespace qorvex::test {
namespace {

// Checks the debug routines by two routes: direct calls with typed values, and compiled scripts
// that use the unit. Both end in the log kept by ServiceUnitsWorld, which the tests compare with
// the full expected text. A table of these cases drives the direct calls, one fresh world per
// case, while the later tests cover the cut of long lines and the separators used for floats.
struct TDebugCase {
  const char* Label;
  const char* Routine;
  TCallValue Value;
  std::string Line;
};

class DebugUtilsLines : public testing::TestWithParam<TDebugCase> {
 protected:
  ServiceUnitsWorld World;
};

TEST_P(DebugUtilsLines, CaptionBlankAndValueInWhite) {
  // Caption and value go straight to the routine, so a byte such as 2 arrives as given, with no
  // compiler in between.
  const TCallOutcome Outcome =
      CallRoutine(GetParam().Routine, {std::string("Caption"), GetParam().Value});
  ASSERT_FALSE(Outcome.Error) << *Outcome.Error;
  EXPECT_EQ(World.Log, (std::vector<TLogLine>{{GetParam().Line, "WHITE"}}));
}

// The C++ type of each value selects the kind passed, hence the explicit int64_t. Byte 2 must read
// as True like any nonzero byte here, and pointers are padded to eight hex digits: 255 gives
// 0x000000FF.
INSTANTIATE_TEST_SUITE_P(
    Table, DebugUtilsLines,
    testing::Values(
        TDebugCase{"BoolByteTwoIsTrue", "Qor_Debug_WriteBool", int64_t{2}, "Caption True"},
        TDebugCase{"BoolZeroIsFalse", "Qor_Debug_WriteBool", int64_t{0}, "Caption False"},
        TDebugCase{"PointerNil", "Qor_Debug_WritePointer", int64_t{0}, "Caption nil"},
        TDebugCase{"Pointer255", "Qor_Debug_WritePointer", int64_t{255}, "Caption 0x000000FF"},
        TDebugCase{"PointerWide", "Qor_Debug_WritePointer", int64_t{0xABCDEF12},
                   "Caption 0xABCDEF12"},
        TDebugCase{"Float", "Qor_Debug_WriteFloat", 1234.5f, "Caption 1,234.50"},
        TDebugCase{"FloatNegativeGroups", "Qor_Debug_WriteFloat", -1234567.0f,
                   "Caption -1,234,567.00"},
        TDebugCase{"FloatNaN", "Qor_Debug_WriteFloat", NAN, "Caption NAN"},
        TDebugCase{"FloatInfinity", "Qor_Debug_WriteFloat", INFINITY, "Caption INF"},
        TDebugCase{"Int", "Qor_Debug_WriteInt", int64_t{-7}, "Caption -7"},
        TDebugCase{"String", "Qor_Debug_WriteString", std::string("opened"), "Caption opened"}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST(DebugUtilsUnit, ScriptsWriteThroughTheGeneratedDeclaration) {
  ServiceUnitsWorld World;
  // Assigning a byte of 2 to B carries a value other than 0 and 1 into the Boolean. The empty
  // string at the end still leaves the blank after its caption.
  ASSERT_TRUE(World.RunMain("B: Boolean; X: byte;",
                            "X := 2; B := X; Qor_Debug_WriteBool('Door', B); "
                            "Qor_Debug_WriteInt('Count', -7); Qor_Debug_WriteFloat('Speed', 1234.5); "
                            "Qor_Debug_WritePointer('Pool', nil); Qor_Debug_WriteString('Name', '');"))
      << testing::PrintToString(World.Harness.CompileMessages());
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_EQ(World.LogTexts(), (std::vector<std::string>{"Door True", "Count -7",
                                                        "Speed 1,234.50", "Pool nil", "Name "}));
}

// Lines are cut to 4,096 bytes, whatever part is long.
TEST(DebugUtilsUnit, LongLinesAreCut) {
  ServiceUnitsWorld World;
  const std::string Caption(10000, 'c');
  ASSERT_FALSE(CallRoutine("Qor_Debug_WriteInt", {Caption, int64_t{5}}).Error);
  ASSERT_FALSE(CallRoutine("Qor_Debug_WriteString", {std::string("c"), std::string(5000, 'v')}).Error);
  ASSERT_FALSE(CallRoutine("Qor_Debug_WriteString", {std::string(4095, 'c'), std::string("v")}).Error);
  ASSERT_EQ(World.Log.size(), 3u);
  // The caption alone fills the line, so blank and number are lost.
  EXPECT_EQ(World.Log[0].Line, std::string(4096, 'c'));
  // One byte of caption, the blank and 4,094 bytes of value make 4,096.
  EXPECT_EQ(World.Log[1].Line, "c " + std::string(4094, 'v'));
  // Here the blank is byte 4,096 and the value drops out entirely.
  EXPECT_EQ(World.Log[2].Line, std::string(4095, 'c') + " ");
}

// The separators are the process's regional settings, not the machine's locale.
TEST(DebugUtilsUnit, FloatFollowsTheRegionalSettings) {
  ServiceUnitsWorld World;
  system_unit::TRegionalSettings& Settings = system_unit::MutableRegionalSettings();
  // The settings are shared by the whole process. The copy is put back before any check runs, so
  // the swapped separators can't reach later tests.
  const system_unit::TRegionalSettings Saved = Settings;
  Settings.DecimalSeparator = ',';
  Settings.ThousandSeparator = '.';
  const bool Failed = CallRoutine("Qor_Debug_WriteFloat", {std::string("F"), 1234.5f}).Error.has_value();
  Settings = Saved;
  EXPECT_FALSE(Failed);
  EXPECT_EQ(World.LogTexts(), std::vector<std::string>{"F 1.234,50"});
}

}  // namespace
}  // namespace qorvex::test
