// The script unit "Qor_GlobalVariables": scripts compiled against its generated declaration read
// and write the script manager's variables; the script setters' limits end the script with a
// run-time error and leave the table as it was.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "script/script_manager.h"
#include "scriptbindings/binding_limits.h"
#include "scriptbindings/service_binding_units.h"
#include "scriptbindings/unit_declaration.h"
#include "service_units_world.h"

namespace qorvex::test {
namespace {

// Runs short script bodies in a newly built world per test and judges them from three sides: the
// texts logged, the run-time error recorded by the harness and the variable table read from C++.
// RunMain gives true even when the script ends in a run-time error, so a test of a limit still
// asserts it and then expects the error text. Sizes and counts are chosen to end exactly at a
// limit or just before it, so that the next store is the first one refused. The last two tests
// pass values to single routines with CallRoutine, without a script.
class GlobalVariablesUnit : public testing::Test {
 protected:
  ServiceUnitsWorld World;
};

// One row: Body becomes the main script's statements, Lines is the whole log in order, and Label
// becomes the test's name, so it must be unique and hold only letters, digits or underscores.
struct TVariableCase {
  const char* Label;
  const char* Body;
  std::vector<std::string> Lines;
  int32_t Count;  // variables after the run
};

class GlobalVariablesEdgeCases : public GlobalVariablesUnit,
                                 public testing::WithParamInterface<TVariableCase> {};

TEST_P(GlobalVariablesEdgeCases, ScriptSeesTheTable) {
  ASSERT_TRUE(World.RunMain("B: Boolean; X: byte;", GetParam().Body))
      << testing::PrintToString(World.Harness.CompileMessages());
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_EQ(World.LogTexts(), GetParam().Lines);
  EXPECT_EQ(World.Variables().Count(), GetParam().Count);
}

// A name owns one slot per type: 5 stored as an integer leaves the single under 'v' at 0, and the
// table still counts one variable. Reading does not create a name, so the rows that only read
// expect a count of 0. In the Boolean row the byte 2 is moved into B and stored as False, while
// True itself comes back as True; 'b' and 't' make two variables.
INSTANTIATE_TEST_SUITE_P(
    Table, GlobalVariablesEdgeCases,
    testing::Values(
        TVariableCase{"SlotsAreIndependent",
                      "SetGlobalVarI('v', 5); Qor_Debug_WriteString('F', "
                      "FloatToStr(GetGlobalVarF('v'))); Qor_Debug_WriteInt('I', GetGlobalVarI('v'));",
                      {"F 0", "I 5"}, 1},
        TVariableCase{"MixedCaseReadsBackInUpperCase",
                      "SetGlobalVarS('Door.Opened', 'yes'); Qor_Debug_WriteString('S', "
                      "GetGlobalVarS('DOOR.OPENED'));",
                      {"S yes"}, 1},
        TVariableCase{"UnknownStringCreatesNothing",
                      "Qor_Debug_WriteString('S', GetGlobalVarS('Never.Set'));", {"S "}, 0},
        TVariableCase{"BooleanByteTwoStoresFalse",
                      "X := 2; B := X; SetGlobalVarB('b', B); Qor_Debug_WriteBool('B', "
                      "GetGlobalVarB('b')); SetGlobalVarB('t', True); Qor_Debug_WriteBool('T', "
                      "GetGlobalVarB('t'));",
                      {"B False", "T True"}, 2},
        TVariableCase{"CharRoundTripsTheByte200",
                      "SetGlobalVarC('c', 200); Qor_Debug_WriteInt('C', GetGlobalVarC('c'));",
                      {"C 200"}, 1},
        TVariableCase{"AbsentNamesGiveZeroValues",
                      "Qor_Debug_WriteInt('I', GetGlobalVarI('x')); Qor_Debug_WriteString('F', "
                      "FloatToStr(GetGlobalVarF('x'))); Qor_Debug_WriteString('S', "
                      "GetGlobalVarS('x')); Qor_Debug_WritePointer('P', GetGlobalVarP('x')); "
                      "Qor_Debug_WriteBool('B', GetGlobalVarB('x')); Qor_Debug_WriteInt('C', "
                      "GetGlobalVarC('x'));",
                      {"I 0", "F 0", "S ", "P nil", "B False", "C 0"}, 0}),
    [](const auto& Info) { return std::string(Info.param.Label); });

// The generated declaration keeps the type Char of the hand-written one, so scripts that name it
// compile as before.
TEST_F(GlobalVariablesUnit, DeclarationDeclaresCharOverByte) {
  const std::string Source = UnitDeclarationSource(GlobalVariablesBindingUnit());
  EXPECT_NE(Source.find("type\r\n  Char = byte;\r\n\r\nfunction GetGlobalVarI(Name: string): integer;"),
            std::string::npos)
      << Source;
  EXPECT_NE(Source.find("procedure SetGlobalVarC(Name: string; Value: Char); external;"),
            std::string::npos);
  ASSERT_TRUE(World.RunMain("C: Char;", "C := 66; SetGlobalVarC('c', C); C := GetGlobalVarC('c'); "
                                        "Qor_Debug_WriteInt('C', C);"))
      << testing::PrintToString(World.Harness.CompileMessages());
  EXPECT_EQ(World.LogTexts(), std::vector<std::string>{"C 66"});
}

TEST_F(GlobalVariablesUnit, ScriptValuesReachTheEngineTable) {
  // The names are read back in another case than the script wrote them. 1.5 has an exact single
  // value, so plain equality holds, and the number 65 arrives as the character 'A'.
  ASSERT_TRUE(World.RunMain("", "SetGlobalVarF('Game.Speed', 1.5); SetGlobalVarC('Key', 65);"));
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_EQ(World.Variables().GetFloat("game.speed"), 1.5f);
  EXPECT_EQ(World.Variables().GetChar("KEY"), 'A');
}

// The 65,536th name is made; the next is refused, the table unchanged; the engine's setters
// still add names; the level unload's Clear gives the budget back.
TEST_F(GlobalVariablesUnit, NameCountLimit) {
  // 65,535 filled names plus 'Last' make 65,536, so 'OneTooMany' is the first one refused. The
  // final write would appear in the log if the script went on after the error.
  ASSERT_TRUE(World.RunMain("", "Test_Service_FillGlobals(65535); SetGlobalVarI('Last', 1); "
                                "SetGlobalVarI('OneTooMany', 2); Qor_Debug_WriteString('not', "
                                "'reached');"));
  EXPECT_EQ(World.Harness.RunTimeError(),
            "Error in opr: calex SetGlobalVarI: Global variable limit reached");
  EXPECT_TRUE(World.Log.empty());
  EXPECT_EQ(World.Variables().Count(), 65536);
  EXPECT_EQ(World.Variables().IndexOf("OneTooMany"), -1);
  World.Variables().SetInteger("Player.LastPressedKey", 13);
  EXPECT_EQ(World.Variables().GetInteger("Player.LastPressedKey"), 13);

  // The second run needs all 65,536 places again, so it ends without an error only if the unload
  // released them.
  World.Harness.Manager.UnloadLevelScripts();
  EXPECT_EQ(World.Variables().Count(), 0);
  EXPECT_EQ(World.Variables().ByteTotal(), 0u);
  ASSERT_TRUE(World.RunMain("", "Test_Service_FillGlobals(65535); SetGlobalVarI('Last', 1);"));
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_EQ(World.Variables().Count(), 65536);
}

// A name of the stored-text limit is made; a new name one byte longer is refused.
TEST_F(GlobalVariablesUnit, NameLengthLimit) {
  // The script reaches the limit by doubling one byte 16 times, 2^16 = 65,536; a changed limit
  // fails the build here instead of making the lengths below miss it.
  static_assert(kMaxStoredScriptText == 65536);
  ASSERT_TRUE(World.RunMain("S: string; K: integer;",
                            "S := 'n'; for K := 1 to 16 do S := S + S; SetGlobalVarI(S, 1); "
                            "Qor_Debug_WriteInt('made', GetGlobalVarI(S)); "
                            "SetGlobalVarS(S + 'n', 'no');"));
  EXPECT_EQ(World.Harness.RunTimeError(),
            "Error in opr: calex SetGlobalVarS: Global variable limit reached");
  EXPECT_EQ(World.LogTexts(), std::vector<std::string>{"made 1"});
  EXPECT_EQ(World.Variables().Count(), 1);
  // The total is the name's length alone: an integer value adds nothing to it.
  EXPECT_EQ(World.Variables().ByteTotal(), 65536u);
}

// Names and strings together stay within 64 MiB: a string that passes it is refused and the
// slot keeps its value.
TEST_F(GlobalVariablesUnit, ByteTotalLimit) {
  // The names 'Big' and 's' take 4 bytes and the first text 64, which leaves 100 - 68 = 32 bytes
  // free. Replacing the 64 bytes by 128 needs 64 more and is refused.
  const int32_t Big = static_cast<int32_t>(kMaxScriptGlobalVariableBytes) - 100;
  ASSERT_TRUE(World.RunMain(
      "S: string; K: integer;",
      "Test_Service_SetLongString('Big', " + std::to_string(Big) +
          "); S := 'a'; for K := 1 to 6 do S := S + S; SetGlobalVarS('s', S); "
          "SetGlobalVarS('s', S + S); Qor_Debug_WriteString('not', 'reached');"));
  EXPECT_EQ(World.Harness.RunTimeError(),
            "Error in opr: calex SetGlobalVarS: Global variable limit reached");
  EXPECT_TRUE(World.Log.empty());
  EXPECT_EQ(World.Variables().GetString("s"), std::string(64, 'a'));
  EXPECT_EQ(World.Variables().ByteTotal(), kMaxScriptGlobalVariableBytes - 100 + 3 + 1 + 64);
  // Name and text take 11 + 25 = 36 bytes where 32 are free, so this store goes past the limit
  // that stopped the script.
  World.Variables().SetString("Engine.Text", "the engine is not bounded");
  EXPECT_EQ(World.Variables().GetString("ENGINE.TEXT"), "the engine is not bounded");
}

// Singles are kept as scripts give them; the pointer slot carries any handle value.
TEST_F(GlobalVariablesUnit, SinglesAndHandlesAreCarriedAsGiven) {
  EXPECT_FALSE(CallRoutine("SetGlobalVarF", {std::string("f"), NAN}).Error);
  EXPECT_TRUE(std::isnan(World.Variables().GetFloat("f")));
  EXPECT_FALSE(CallRoutine("SetGlobalVarF", {std::string("f"), INFINITY}).Error);
  EXPECT_EQ(World.Variables().GetFloat("f"), INFINITY);
  EXPECT_FALSE(CallRoutine("SetGlobalVarP", {std::string("p"), int64_t{0x12345678}}).Error);
  EXPECT_EQ(World.Variables().GetPointer("p"), 0x12345678u);
  const TCallOutcome Got = CallRoutine("GetGlobalVarP", {std::string("P")});
  EXPECT_EQ(TScriptHostCell(Got.Result.Get(), TScriptHostCell::kResultIndex).Handle(),
            0x12345678u);
}

TEST(GlobalVariablesWithoutManager, ZeroValuesAndNothingDone) {
  // A manager left over from another test would give the setter a table to write to, so its
  // absence is asserted before the harness is built.
  ASSERT_TRUE(ScriptManager == nullptr);
  TBindingHarness Harness({});
  EXPECT_FALSE(CallRoutine("SetGlobalVarS", {std::string("s"), std::string("text")}).Error);
  const TCallOutcome Got = CallRoutine("GetGlobalVarS", {std::string("s")});
  ASSERT_FALSE(Got.Error);
  EXPECT_EQ(TScriptHostCell(Got.Result.Get(), TScriptHostCell::kResultIndex).String(), "");
  // Both calls end without an error, the text is dropped, and the harness's own manager keeps an
  // empty table.
  EXPECT_EQ(Harness.Manager.Variables.Count(), 0);
}

}  // namespace
}  // namespace qorvex::test
