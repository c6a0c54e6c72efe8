/*
 * Checks how key bindings pass between an INI section and the process-wide table, and how held
 * keys are looked up through that table. LoadKeyAssignment and SaveKeyAssignment work on
 * KeyAssignment, while IsKeyPressed and ReleaseKey work on KeyStates, so the tests share global
 * state. The fixture saves both tables and clears only the key states. A test that needs
 * particular bindings therefore loads or fills them itself, except the one for IsKeyPressed, which
 * relies on MoveForward still having its default keys.
 */
#include "engine/key_assignment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ini_file.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

constexpr char kSection[] = "KeyAssignment";

class KeyAssignmentTest : public ::testing::Test {
 protected:
  KeyAssignmentTest() {
    saved_.Save(KeyStates, KeyAssignment);
    KeyStates.fill(0);
  }
  test::ScopedValues saved_;
};

TEST_F(KeyAssignmentTest, MissingConfigFileGivesTheDefaults) {
  test::TempDir dir;
  IniFile ini;
  EXPECT_FALSE(ini.Load(dir.path() / "config.ini"));
  // Jump starts with keys that are not its defaults, so the {32, 2} expected below shows that
  // loading overwrites old bindings even when there is no file.
  KeysOf(TKeyAction::Jump) = {5, 6};
  LoadKeyAssignment(ini, kSection);

  // In the order of KeyActions. A 0 as Key2 means no second key, since key 0 never counts as held.
  const std::vector<TKeyAssign> expected = {
      {87, 38}, {83, 40}, {65, 37}, {68, 39}, {16, 0},  {20, 0},  {81, 46}, {69, 34}, {32, 2},
      {81, 252}, {69, 251}, {1, 17}, {84, 90}, {112, 0}, {27, 0}, {123, 0}, {78, 0}};
  // Stops here if an action was added without a row above; the loop would otherwise read past the
  // end of expected.
  ASSERT_EQ(expected.size(), kKeyActionCount);
  for (size_t i = 0; i < kKeyActionCount; ++i)
    EXPECT_EQ(KeyAssignment[i], expected[i]) << KeyActions[i].Name;
  EXPECT_EQ(KeysOf(TKeyAction::Fireweapon).Key2, 17) << "either Ctrl key fires";
}

TEST_F(KeyAssignmentTest, SaveWritesTheStoredOrderAndLoadsBack) {
  // All values differ, from {100, -1} for the first action to {116, -17} for the last, so swapped
  // keys or actions can not go unnoticed.
  for (size_t i = 0; i < kKeyActionCount; ++i)
    KeyAssignment[i] = {static_cast<int32_t>(100 + i), static_cast<int32_t>(-1 - static_cast<int>(i))};
  const auto written = KeyAssignment;
  IniFile ini;
  SaveKeyAssignment(ini, kSection);

  std::string expectedText = "[KeyAssignment]\r\n";
  // The names are spelled out instead of taken from KeyActions, so renaming or moving an action
  // there fails this test; existing config files depend on these names.
  const char* order[] = {"MoveForward", "MoveBackward", "StrafeLeft", "StrafeRight", "Run",
                         "RunToggle",   "TurnLeft",     "TurnRight",  "Jump",        "NextWeapon",
                         "PrevWeapon",  "Fireweapon",   "Say",        "OpenLobby",   "Escape",
                         "ScreenShot",  "NextSong"};
  for (size_t i = 0; i < kKeyActionCount; ++i) {
    expectedText += std::string(order[i]) + "_Key1=" + std::to_string(written[i].Key1) + "\r\n";
    expectedText += std::string(order[i]) + "_Key2=" + std::to_string(written[i].Key2) + "\r\n";
  }
  EXPECT_EQ(ini.Text(), expectedText);

  test::TempDir dir;
  ASSERT_TRUE(ini.Save(dir.path() / "config.ini"));
  // Emptied first, so that the equality below can only come from the reread file.
  for (TKeyAssign& keys : KeyAssignment) keys = {};
  IniFile reread;
  ASSERT_TRUE(reread.Load(dir.path() / "config.ini"));
  LoadKeyAssignment(reread, kSection);
  EXPECT_EQ(KeyAssignment, written);
}

TEST_F(KeyAssignmentTest, MissingOrUnreadableValuesTakeTheDefault) {
  IniFile ini;
  ini.Parse(
      "[keyassignment]\r\n"
      "moveforward_key1=9\r\n"
      "Jump_Key2=nonsense\r\n"
      "Say_Key1=$41\r\n"
      "[Other]\r\nRun_Key1=77\r\n");
  LoadKeyAssignment(ini, kSection);
  EXPECT_EQ(KeysOf(TKeyAction::MoveForward), (TKeyAssign{9, 38})) << "names without regard to case";
  // Key1 is missing and Key2 is no number: each key falls back to its own default.
  EXPECT_EQ(KeysOf(TKeyAction::Jump), (TKeyAssign{32, 2}));
  // A leading $ marks a hexadecimal number: $41 is 65.
  EXPECT_EQ(KeysOf(TKeyAction::Say), (TKeyAssign{0x41, 90}));
  EXPECT_EQ(KeysOf(TKeyAction::Run), (TKeyAssign{16, 0})) << "another section is not read";
}

TEST_F(KeyAssignmentTest, IsKeyPressedTestsKey1ThenKey2) {
  EXPECT_FALSE(IsKeyPressed(87, 38));
  KeyStates[38] = 1;
  EXPECT_TRUE(IsKeyPressed(87, 38));
  EXPECT_TRUE(IsKeyPressed(TKeyAction::MoveForward));
  EXPECT_FALSE(IsKeyPressed(TKeyAction::MoveBackward));
  KeyStates[38] = 0;
  KeyStates[87] = 1;
  EXPECT_TRUE(IsKeyPressed(87, 0));
  EXPECT_FALSE(IsKeyPressed(0, 0)) << "key 0 is never held";
}

TEST_F(KeyAssignmentTest, CodesOutsideTheTableAreNeverHeld) {
  // With every key held, a false result below can only come from the range check.
  KeyStates.fill(1);
  for (int32_t code : {-1, 256, 1000000, INT32_MIN, INT32_MAX}) {
    EXPECT_FALSE(IsKeyPressed(code, code)) << code;
    // Releasing a code outside the table must be harmless too, in particular for the two int32
    // limits.
    ReleaseKey(code);
  }
  EXPECT_TRUE(IsKeyPressed(-1, 255)) << "Key2 is still read when Key1 is out of range";
  KeysOf(TKeyAction::Jump) = {256, 1000000};
  EXPECT_FALSE(IsKeyPressed(TKeyAction::Jump));
  ReleaseKey(255);
  EXPECT_EQ(KeyStates[255], 0);
  // The neighbouring key stays held: only the given code is released.
  EXPECT_EQ(KeyStates[254], 1);
}

TEST(DebugKeysTest, LabelsOfTheOptionsPage) {
  EXPECT_EQ(DebugKeys.front().Key, 113);
  EXPECT_EQ(DebugKeys.front().Label, "Collision check");
  EXPECT_EQ(DebugKeys.back().Key, 122);
  EXPECT_EQ(DebugKeys.back().Label, "Switch Bloom");
}

}  // namespace
}  // namespace qorvex
