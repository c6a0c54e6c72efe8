// The script-unit registry and the binding of host routines in a loaded program.
#include "script/unit_registry.h"

#include <gtest/gtest.h>

#include "runtime_fixture.h"
#include "script/parser.h"

namespace qorvex {
namespace {

using namespace test;

// Empty bodies are enough here, because the tests compare only the addresses and handles of these
// routines and run no script.
void LightOn(TScriptHostCall&) {}
void LightOff(TScriptHostCall&) {}
void ObjectMove(TScriptHostCall&) {}

const TScriptHostRoutine kLightRoutines[] = {{"Light_On", &LightOn}, {"Light_Off", &LightOff}};
const TScriptHostRoutine kObjectRoutines[] = {{"Object_Move", &ObjectMove}};

// Both RegisterLight and RegisterObject append to this log, so its order shows the order in which
// the registry asked them. It is shared by the whole process, so SetUp must clear it.
std::vector<std::string> Answers;

// Passes the unit name and RunMode straight on, so the same callback serves binding in a loaded
// program and binding in a unit under compilation.
bool RegisterLight(const TUnitRegisterTarget& Target, const std::string& UnitName,
                   bool RunMode) {
  const bool Bound =
      RegisterUnitRoutines(Target, UnitName, RunMode, "Qor_Level_Light", kLightRoutines);
  Answers.push_back(std::string("Light:") + (Bound ? "true" : "false"));
  return Bound;
}

// Binds in run mode only. The test of RunMode has to come first: a compile target may carry a null
// RunTime, and the short circuit keeps it from being dereferenced.
bool RegisterObject(const TUnitRegisterTarget& Target, const std::string&, bool RunMode) {
  const bool Bound = RunMode && BindUnitRoutines(*Target.RunTime, "Qor_Level_Object",
                                                 kObjectRoutines);
  Answers.push_back(std::string("Object:") + (Bound ? "true" : "false"));
  return Bound;
}

// Differs from RegisterLight in address, which lets the duplicate test tell whose registration was
// kept.
bool RegisterOther(const TUnitRegisterTarget&, const std::string&, bool) { return false; }

class UnitRegistryTest : public RuntimeFixture {
 protected:
  // The registry outlives a single test, so it is emptied on both sides of each one. Otherwise
  // units of an earlier test would shift the indexes and counts expected here.
  void SetUp() override {
    RuntimeFixture::SetUp();
    FreeScriptUnitManager();
    Answers.clear();
  }
  void TearDown() override { FreeScriptUnitManager(); }
};

TEST_F(UnitRegistryTest, SecondRegistrationIsIgnored) {
  RegisterScriptUnit("Classes", &RegisterLight, "unit Classes; first");
  RegisterScriptUnit("CLASSES", &RegisterOther, "second");
  // "CLASSES" counts as the same name as "Classes", so callback and source text both remain those
  // of the first call. Indexes on either side of the single item give null.
  ASSERT_EQ(ScriptUnitManager()->Count(), 1);
  EXPECT_EQ(ScriptUnitManager()->GetItem(0)->RegisterProc, &RegisterLight);
  EXPECT_EQ(ScriptUnitManager()->GetItem(0)->Source, "unit Classes; first");
  EXPECT_EQ(ScriptUnitManager()->GetItem(1), nullptr);
  EXPECT_EQ(ScriptUnitManager()->GetItem(-1), nullptr);
}

TEST_F(UnitRegistryTest, NamesMatchWithoutRegardToAsciiCase) {
  RegisterScriptUnit("Qor_Level_Object", &RegisterObject, "");
  RegisterScriptUnit("\xc4nderung", &RegisterOther, "");
  TQorScript_UnitManager& Manager = *ScriptUnitManager();
  EXPECT_EQ(Manager.IndexOf("qor_level_object"), 0);
  EXPECT_NE(Manager.FindUnit("QOR_LEVEL_OBJECT"), nullptr);
  EXPECT_EQ(Manager.IndexOf("\xe4nderung"), -1);  // only ASCII letters fold
  EXPECT_EQ(Manager.IndexOf("Qor_Level"), -1);
  // The flag applies to units that are already registered: the same lookup that found index 0
  // above now fails unless the spelling is exact.
  Manager.CaseSensitive = true;
  EXPECT_EQ(Manager.IndexOf("qor_level_object"), -1);
  EXPECT_EQ(Manager.IndexOf("Qor_Level_Object"), 0);
}

TEST_F(UnitRegistryTest, OnlyTheUsedUnitBinds) {
  RegisterScriptUnit("Qor_Level_Object", &RegisterObject, "");
  RegisterScriptUnit("Qor_Level_Light", &RegisterLight, "");
  // Two unbound stubs, with 0 in A. The external methods below refer to them by instruction index
  // 0 and 1.
  Load({Op(Opcode::Calex, 0, 0, 0), Op(Opcode::Calex, 0, 0, 0), kHalt});
  RunTime.ExternalMethods().Add("LIGHT_ON", "qor_level_light", 0);
  RunTime.ExternalMethods().Add("Light_Off", "Qor_Level_Light", 1);
  RunTime.BuildUsedUnits(false);
  RunTime.BindHostUnits();
  // Both callbacks are asked, in order of registration. The object unit answers false because no
  // external method names it, while the light unit matches although the case differs.
  EXPECT_EQ(Answers, (std::vector<std::string>{"Object:false", "Light:true"}));
  EXPECT_EQ(FindScriptHostProc(RunTime.Instructions()[0].A), &LightOn);
  EXPECT_EQ(FindScriptHostProc(RunTime.Instructions()[1].A), &LightOff);
}

TEST_F(UnitRegistryTest, SetExternalProcBindsOnlyTheFirstMatchingCalex) {
  Load({Op(Opcode::Calex, 0, 0, 0), Op(Opcode::Calex, 0, 0, 0), Op(Opcode::Noop), kHalt});
  // The last two entries lead nowhere useful: index 2 is a Noop, and 99 lies beyond the four
  // instructions loaded.
  TQorScript_ExternalMethodList& Methods = RunTime.ExternalMethods();
  Methods.Add("Light_On", "Qor_Level_Light", 0);
  Methods.Add("Light_On", "Qor_Level_Light", 1);
  Methods.Add("NotCalex", "Qor_Level_Light", 2);
  Methods.Add("Outside", "Qor_Level_Light", 99);
  EXPECT_EQ(RunTime.SetExternalProc(&LightOn, "Light_On", "Qor_Level_Light", true), 1);
  // Both entries match name and unit, yet only the stub of the first gets a handle. The second
  // stays at 0.
  EXPECT_NE(RunTime.Instructions()[0].A, 0);
  EXPECT_EQ(RunTime.Instructions()[1].A, 0);
  EXPECT_EQ(RunTime.SetExternalProc(&LightOn, "light_on", "Qor_Level_Light", true), 0);
  EXPECT_EQ(RunTime.SetExternalProc(&LightOn, "light_on", "QOR_LEVEL_LIGHT", false), 1);
  EXPECT_EQ(RunTime.SetExternalProc(&LightOn, "NotCalex", "Qor_Level_Light", true), 0);
  // A matching name is not enough: an instruction that is no Calex must be left untouched.
  EXPECT_EQ(RunTime.Instructions()[2], Op(Opcode::Noop));
  EXPECT_EQ(RunTime.SetExternalProc(&LightOn, "Outside", "Qor_Level_Light", true), 0);
  EXPECT_EQ(RunTime.SetExternalProc(&LightOn, "Unknown", "Qor_Level_Light", true), 0);
}

TEST_F(UnitRegistryTest, UsedUnitsFollowTheCaseRule) {
  RunTime.ExternalMethods().Add("A", "Qor_Level_Light", 0);
  RunTime.ExternalMethods().Add("B", "QOR_LEVEL_LIGHT", 1);
  RunTime.BuildUsedUnits(false);
  EXPECT_EQ(RunTime.UsedUnits().size(), 1u);
  EXPECT_TRUE(RunTime.UsesUnit("qor_level_light"));
  // Under the exact rule the two spellings are two units, and a third spelling matches neither.
  RunTime.BuildUsedUnits(true);
  EXPECT_EQ(RunTime.UsedUnits().size(), 2u);
  EXPECT_TRUE(RunTime.UsesUnit("QOR_LEVEL_LIGHT"));
  EXPECT_FALSE(RunTime.UsesUnit("qor_level_light"));
}

TEST_F(UnitRegistryTest, CompileModeBindsTheUnitBeingCompiled) {
  TQorScript_Parser Parser;
  std::vector<std::string> Messages;
  Parser.OnMessage = [&Messages](TQorScript_Parser&, int, const std::string& Text,
                                 const std::string&, int32_t, int32_t) {
    Messages.push_back(Text);
  };
  Parser.SetSource(
      "unit Qor_Level_Light;\rprocedure Light_On; external;\rprocedure Light_Off; external;\r"
      "begin\rend.");
  ASSERT_TRUE(Parser.Compile()) << (Messages.empty() ? "" : Messages[0]);
  // Only the parser is set, so the calls below must pass false for RunMode.
  const TUnitRegisterTarget Target{&Parser, nullptr};
  EXPECT_FALSE(RegisterLight(Target, "Qor_Level_Object", false));
  // The compiler ignores case by default, so the unit name matches in any case.
  EXPECT_TRUE(RegisterLight(Target, "QOR_LEVEL_LIGHT", false));
  std::vector<TScriptHostProc> Bound;
  // Index leads from each external declaration to its stub in the compiled code, whose A now holds
  // the handle. Looking the handles up gives the routines in the order they were declared.
  for (int32_t I = 0; I < Parser.UnitExternals.Count(); ++I) {
    const TQorScript_Instruction* Stub = Parser.Code.Get(Parser.UnitExternals.Get(I)->Index);
    ASSERT_NE(Stub, nullptr);
    Bound.push_back(FindScriptHostProc(Stub->A));
  }
  EXPECT_EQ(Bound, (std::vector<TScriptHostProc>{&LightOn, &LightOff}));
}

// Zero in A marks a stub as unbound, so a real routine must never get handle 0, and null and 0 map
// to each other. Handles that were not given out, such as -1 or 1073741824, yield null.
TEST(HostProcTableTest, HandlesAreStableAndNeverZero) {
  const int32_t Handle = ScriptHostProcHandle(&LightOn);
  EXPECT_GT(Handle, 0);
  EXPECT_EQ(ScriptHostProcHandle(&LightOn), Handle);
  EXPECT_NE(ScriptHostProcHandle(&LightOff), Handle);
  EXPECT_EQ(FindScriptHostProc(Handle), &LightOn);
  EXPECT_EQ(ScriptHostProcHandle(nullptr), 0);
  EXPECT_EQ(FindScriptHostProc(0), nullptr);
  EXPECT_EQ(FindScriptHostProc(-1), nullptr);
  EXPECT_EQ(FindScriptHostProc(1 << 30), nullptr);
}

}  // namespace
}  // namespace qorvex
