#include "script/global_variables.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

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
  Variables.SetInteger("Stra\xDF" "e.\xC4rger.\x8A", 7);  // sharp s, A umlaut, S caron
  EXPECT_EQ(Variables.GetInteger("STRA\xDF" "E.\xE4RGER.\x9A"), 7);
  EXPECT_EQ(Variables.Count(), 1);
}

TEST(GlobalVariablesTest, BooleanKeepsAnyByteAndOrderFollowsFirstSetting) {
  TQorScript_GlobalVariables Variables;
  Variables.SetBoolean("b", 2);
  Variables.SetInteger("a", 1);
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
  for (int I = 0; I < 100; ++I) Variables.SetInteger("filler" + std::to_string(I), I);
  EXPECT_EQ(&Variables.FindOrAdd("GAME.SETTINGS.ISINMULTIPLAYER"), &First);
  EXPECT_EQ(Variables.GetEntry(0), &First);
  EXPECT_EQ(Variables.GetInteger("FILLER99"), 99);
}

}  // namespace
}  // namespace qorvex
