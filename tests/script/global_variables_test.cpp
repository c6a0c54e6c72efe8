/*
 * Checks the script global variable table, which maps a case-insensitive name to one record with
 * six separate typed slots. Setters create the record on first use and getters leave the table
 * untouched, so Count, IndexOf and GetEntry show what the setters did. Later tests cover the
 * running byte total and Fits, which answers beforehand whether a write would stay within a set of
 * limits. Each test builds its own table, so no state passes between them.
 */
#include "script/global_variables.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace qorvex {
namespace {

// The table comes in as const, so the getters must answer for an absent name with the zero value
// of their type instead of inserting a record.
void ExpectAllZero(const TQorScript_GlobalVariables& Variables, std::string_view Name) {
  EXPECT_EQ(Variables.GetInteger(Name), 0);
  EXPECT_EQ(Variables.GetFloat(Name), 0.0f);
  EXPECT_EQ(Variables.GetString(Name), "");
  EXPECT_EQ(Variables.GetPointer(Name), 0u);
  EXPECT_EQ(Variables.GetBoolean(Name), 0);
  EXPECT_EQ(Variables.GetChar(Name), '\0');
}

TEST(GlobalVariablesTest, ReadingAnUnsetNameCreatesNothing) {
  TQorScript_GlobalVariables Variables;
  ExpectAllZero(Variables, "Player.LastPressedKey");
  EXPECT_EQ(Variables.IndexOf("Player.LastPressedKey"), -1);
  EXPECT_EQ(Variables.Count(), 0);
  EXPECT_EQ(Variables.GetEntry(0), nullptr);
  EXPECT_EQ(Variables.GetEntry(-1), nullptr);
}

TEST(GlobalVariablesTest, SlotsAreIndependentUnderOneName) {
  TQorScript_GlobalVariables Variables;
  Variables.SetInteger("Player.MouseClick.PosX", 640);
  EXPECT_EQ(Variables.GetFloat("PLAYER.MOUSECLICK.POSX"), 0.0f);
  Variables.SetFloat("player.mouseclick.posx", 2.5f);
  Variables.SetString("Player.MouseClick.PosX", "text");
  Variables.SetPointer("Player.MouseClick.PosX", 0x00100001u);
  Variables.SetBoolean("Player.MouseClick.PosX", 1);
  Variables.SetChar("Player.MouseClick.PosX", 'q');
  EXPECT_EQ(Variables.Count(), 1);
  EXPECT_EQ(Variables.GetInteger("Player.MouseClick.PosX"), 640);
  EXPECT_EQ(Variables.GetFloat("Player.MouseClick.PosX"), 2.5f);
  EXPECT_EQ(Variables.GetString("Player.MouseClick.PosX"), "text");
  EXPECT_EQ(Variables.GetPointer("Player.MouseClick.PosX"), 0x00100001u);
  EXPECT_EQ(Variables.GetBoolean("Player.MouseClick.PosX"), 1);
  EXPECT_EQ(Variables.GetChar("Player.MouseClick.PosX"), 'q');
}

TEST(GlobalVariablesTest, FirstSpellingIsKeptAndCaseIsIgnored) {
  TQorScript_GlobalVariables Variables;
  Variables.SetString("game.settings.name", "first");
  Variables.SetString("GAME.SETTINGS.NAME", "second");
  ASSERT_EQ(Variables.Count(), 1);
  EXPECT_EQ(Variables.GetName(0), "game.settings.name");
  EXPECT_EQ(Variables.GetString("Game.Settings.Name"), "second");
  EXPECT_EQ(Variables.IndexOf("GAME.settings.NAME"), 0);
}

TEST(GlobalVariablesTest, WindowsLettersBeyondAsciiMatchWithoutCase) {
  TQorScript_GlobalVariables Variables;
  // The literals are split after \xDF because a hex escape takes in every hex digit that follows,
  // and e is one. \xDF stands for itself in both spellings, while C4/E4 and 8A/9A are upper and
  // lower case pairs in Windows-1252, which plain ASCII folding would miss.
  Variables.SetInteger("Stra\xDF" "e.\xC4rger.\x8A", 7);  // sharp s, A umlaut, S caron
  EXPECT_EQ(Variables.GetInteger("STRA\xDF" "E.\xE4RGER.\x9A"), 7);
  EXPECT_EQ(Variables.Count(), 1);
}

TEST(GlobalVariablesTest, BooleanKeepsAnyByteAndOrderFollowsFirstSetting) {
  TQorScript_GlobalVariables Variables;
  Variables.SetBoolean("b", 2);
  Variables.SetInteger("a", 1);
  // B finds the record of b, so it adds no entry and a stays at index 1; indexes follow insertion,
  // not the alphabet.
  Variables.SetInteger("B", 3);
  EXPECT_EQ(Variables.GetBoolean("b"), 2);
  EXPECT_EQ(Variables.IndexOf("B"), 0);
  EXPECT_EQ(Variables.IndexOf("A"), 1);
}

TEST(GlobalVariablesTest, ClearForgetsEveryName) {
  TQorScript_GlobalVariables Variables;
  Variables.SetInteger("x", 5);
  Variables.SetString("y", "kept?");
  Variables.SetChar("Player.ButtonsPressed.65", 'A');
  Variables.Clear();
  EXPECT_EQ(Variables.Count(), 0);
  for (const char* Name : {"x", "y", "Player.ButtonsPressed.65"}) {
    ExpectAllZero(Variables, Name);
    EXPECT_EQ(Variables.IndexOf(Name), -1);
  }
  Variables.SetInteger("Y", 1);
  EXPECT_EQ(Variables.GetName(0), "Y");
}

TEST(GlobalVariablesTest, FindOrAddReturnsTheSameRecord) {
  TQorScript_GlobalVariables Variables;
  const TQorScript_GlobalVariable_Entry& First = Variables.FindOrAdd("Game.Settings.IsInMultiplayer");
  // A hundred insertions make the table grow while First is still held. The record must stay at
  // its address, or callers that keep the reference would be left with a dangling one.
  for (int I = 0; I < 100; ++I) Variables.SetInteger("filler" + std::to_string(I), I);
  EXPECT_EQ(&Variables.FindOrAdd("GAME.SETTINGS.ISINMULTIPLAYER"), &First);
  EXPECT_EQ(Variables.GetEntry(0), &First);
  EXPECT_EQ(Variables.GetInteger("FILLER99"), 99);
}

// The byte total counts each name once and each string slot at its current length.
TEST(GlobalVariablesTest, ByteTotalFollowsEverySetterAndClear) {
  TQorScript_GlobalVariables Variables;
  Variables.SetInteger("abc", 1);
  EXPECT_EQ(Variables.ByteTotal(), 3u);
  // Same name in another case: its 3 bytes are not counted again, so 3 + 5 = 8. The shorter string
  // below replaces the 5 with 1, giving 4, and de then adds 2 for its name while its char and
  // float add nothing.
  Variables.SetString("ABC", "12345");
  EXPECT_EQ(Variables.ByteTotal(), 8u);
  Variables.SetString("abc", "1");
  EXPECT_EQ(Variables.ByteTotal(), 4u);
  Variables.SetChar("de", 'x');
  Variables.SetFloat("de", 1.0f);
  EXPECT_EQ(Variables.ByteTotal(), 6u);
  Variables.Clear();
  EXPECT_EQ(Variables.ByteTotal(), 0u);
}

struct TFitsCase {
  const char* Label;
  std::string Name;
  std::optional<size_t> StringBytes;
  bool Fits;
};

// Bounds of 3 names, names of 4 bytes, 20 bytes in all; the table holds "one" (string of 10
// bytes) and "two": 16 bytes, two names.
class GlobalVariablesFits : public testing::TestWithParam<TFitsCase> {};

TEST_P(GlobalVariablesFits, BoundsNewNamesAndGrowthOnly) {
  TQorScript_GlobalVariables Variables;
  Variables.SetString("one", "0123456789");
  Variables.SetInteger("two", 2);
  const TGlobalVariableLimits Limits{3, 4, 20};
  EXPECT_EQ(Variables.Fits(GetParam().Name, Limits, GetParam().StringBytes), GetParam().Fits);
}

// Starting from 16 bytes, four brings 16 + 4 = 20 and fits, while x with 4 bytes brings 16 + 1 + 4
// = 21 and does not. For one, the old 10 bytes are given back first, so 14 gives 16 - 10 + 14 = 20
// and 15 gives 21.
INSTANTIATE_TEST_SUITE_P(
    Table, GlobalVariablesFits,
    testing::Values(TFitsCase{"NewNameWithinBounds", "four", std::nullopt, true},
                    TFitsCase{"NewNameTooLong", "fivey", std::nullopt, false},
                    TFitsCase{"NewNameWithStringPastTotal", "x", 4, false},
                    TFitsCase{"NewNameWithStringAtTotal", "x", 3, true},
                    TFitsCase{"ExistingNameAnyCase", "ONE", std::nullopt, true},
                    TFitsCase{"StringGrowsToTotal", "one", 14, true},
                    TFitsCase{"StringGrowsPastTotal", "one", 15, false},
                    TFitsCase{"EmptyStringOnExistingName", "two", 0, true}),
    [](const auto& Info) { return std::string(Info.param.Label); });

TEST(GlobalVariablesTest, FitsCountsNamesAndLetsShrinkingPastTheTotal) {
  TQorScript_GlobalVariables Variables;
  Variables.SetString("a", std::string(30, 'x'));  // the engine's setters are not bounded
  Variables.SetInteger("b", 0);
  // The table already holds 1 + 30 + 1 = 32 bytes against a total of 20, so a plain check of the
  // resulting size would refuse even the shrinking write to a, which ends at 27.
  const TGlobalVariableLimits Limits{2, 8, 20};
  EXPECT_FALSE(Variables.Fits("c", Limits));        // a third name
  EXPECT_TRUE(Variables.Fits("b", Limits));         // no growth
  EXPECT_TRUE(Variables.Fits("a", Limits, 25));     // shrinks, still past the total
  EXPECT_FALSE(Variables.Fits("b", Limits, 1));     // grows past it
}

}  // namespace
}  // namespace qorvex
