// Objects of the unit "Classes" belong to the tree of the script that made them: unloading a
// level frees its objects (after a run that is still on the stack returns), their handles go
// stale; all objects together stay within the script budget.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "core/script_object.h"
#include "script/script_manager.h"
#include "scriptbindings/binding_unit.h"
#include "scriptbindings/script_bindings.h"
#include "scriptbindings/classes/script_owned_objects.h"
#include "scriptbindings/classes/script_value_args.h"
#include "scriptbindings/classes/string_list.h"
#include "support/script_tree_entries.h"
#include "classes_script_fixture.h"

namespace qorvex::test {
namespace {

using script_classes::TScriptPointerValue;
using script_classes::TStringList;

// "Test_Keeper": keeps one pointer for a later script and unloads the level's scripts.
uint32_t Kept = 0;
// Only the handle number is kept, so the object's life is not prolonged and a test can later ask
// whether the number still resolves.
void Keep(TScriptPointerValue Item) { Kept = Item.Value; }
TScriptPointerValue KeptItem() { return {Kept}; }
// Called from a script body, this asks for the unload while that very run is still on the stack.
void UnloadLevel() { ScriptManager->UnloadLevelScripts(); }

// The function-local static is built on the first call and keeps one address, so the fixture can
// hold a pointer to it.
const TScriptBindingUnit& KeeperUnit() {
  static const TScriptBindingUnit Unit("Test_Script_inc_Keeper", "Test_Keeper",
                                       {Free<&Keep>("Test_Keep", "Item"),
                                        Free<&KeptItem>("Test_Kept"),
                                        Free<&UnloadLevel>("Test_UnloadLevel")},
                                       {}, &RegisterBindingUnit<&KeeperUnit>);
  return Unit;
}

class ClassesOwnership : public ClassesScript {
 protected:
  // The unit is both registered with the harness and added to the uses list of RunMain; a main
  // script needs the two together to call Test_Keep.
  ClassesOwnership() : ClassesScript({&KeeperUnit()}) { ExtraUses = ", Test_Keeper"; }
  // Runs Body as a global script "Keeper"; its run-time error.
  std::string RunGlobal(const std::string& Body) {
    // Putting the source into the global tree makes that tree the owner of what the script
    // creates, so a level unload does not touch it.
    PutScript(Harness.Manager.GlobalScripts.Tree, "Keeper",
              "unit Keeper;\r\nuses Classes, Test_Keeper;\r\nvar L: TStringList;\r\nbegin\r\n" +
                  Body + "\r\nend.\r\n");
    // Earlier reports are dropped so that the error returned belongs to this run.
    Harness.Reports.clear();
    Harness.Manager.CompileAll(false);
    Harness.Manager.RunScript("Keeper");
    return Harness.RunTimeError();
  }
};

// Every pass overwrites L, so 999 of the 1000 lists are out of the script's reach while still
// alive. Only the owning tree can free them.
TEST_F(ClassesOwnership, UnloadingTheLevelFreesItsObjectsAndTheirHandlesGoStale) {
  ASSERT_TRUE(RunMain("  L: TStringList; I: integer;",
                      " for I := 1 to 1000 do begin\r\n  L := L.Create;\r\n  L.Add('entry');\r\n"
                      " end;\r\n Test_Keep(L);"))
      << testing::PrintToString(Harness.CompileMessages());
  ASSERT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(ScriptOwnedObjects().Count(), 1000u);
  // Each list holds one string of 5 characters, so it is charged 5 bytes plus the fixed cost of an
  // entry.
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 1000u * (5 + TStringList::kEntryBytes));
  // The handle has to resolve here, or the null result after the unload would prove nothing.
  ASSERT_NE(ResolveAnyScriptObject(Kept), nullptr);

  Harness.Manager.UnloadLevelScripts();
  EXPECT_EQ(ScriptOwnedObjects().Count(), 0u);
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 0u);
  EXPECT_EQ(ResolveAnyScriptObject(Kept), nullptr);
  // A later script that gets the old handle must fail with an error that names the routine, not
  // reach freed memory.
  const std::string Error = RunGlobal(" L := Test_Kept;\r\n L.Add('x');");
  EXPECT_NE(Error.find("TStringList.Add"), std::string::npos) << Error;
}

// The script unloads its own level and then adds to its list. The count of 1 shows that the list
// outlived the request, and the empty count afterwards that the delayed freeing took place.
TEST_F(ClassesOwnership, RunStillOnTheStackKeepsItsObjectsUntilItReturns) {
  ASSERT_TRUE(RunMain("  L: TStringList;",
                      " L := L.Create;\r\n Test_Keep(L);\r\n Test_UnloadLevel;\r\n"
                      " L.Add('still');\r\n P.SetNumber(L.Count);"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(ProbeNumber(), 1);
  EXPECT_EQ(ScriptOwnedObjects().Count(), 0u);
  EXPECT_EQ(ResolveAnyScriptObject(Kept), nullptr);
}

TEST_F(ClassesOwnership, GlobalObjectsStayWhenALevelGoes) {
  ASSERT_EQ(RunGlobal(" L := L.Create;\r\n Test_Keep(L);"), "");
  ASSERT_TRUE(RunMain("  L: TStringList;", " L := L.Create;"));
  Harness.Manager.UnloadLevelScripts();
  // Two lists exist before the unload, one global and one of the level. The one left must be the
  // global one, since its handle still resolves.
  EXPECT_EQ(ScriptOwnedObjects().Count(), 1u);
  EXPECT_NE(ResolveAnyScriptObject(Kept), nullptr);
}

TEST_F(ClassesOwnership, ReplacedGlobalTreeFreesItsObjects) {
  ASSERT_EQ(RunGlobal(" L := L.Create;\r\n L.Add('kept');"), "");
  EXPECT_EQ(ScriptOwnedObjects().Count(), 1u);
  // Loading from a path that does not exist still drops the old global tree, and its objects with
  // it.
  Harness.Manager.LoadGlobalScripts("/nonexistent/GlobalScripts.qSc");
  EXPECT_EQ(ScriptOwnedObjects().Count(), 0u);
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 0u);
}

TEST(ClassesManagerEnd, ManagersEndFreesTheGlobalTreesObjects) {
  // No fixture is used here because the test has to destroy the manager itself, so the bindings
  // are registered by hand before "uses Classes" is compiled.
  RegisterScriptBindings();
  auto Manager = std::make_unique<TQorScript_ScriptManager>();
  PutScript(Manager->GlobalScripts.Tree, "Maker",
            "unit Maker;\r\nuses Classes;\r\nvar T: TList;\r\nbegin\r\n T := T.Create;\r\n"
            " T.SetCount(4);\r\nend.\r\n");
  Manager->CompileAll(false);
  // The manager becomes the process's ScriptManager before the run, so that the list made by the
  // script gets an owner.
  ScriptManager = std::move(Manager);
  ScriptManager->RunScript("Maker");
  EXPECT_EQ(ScriptOwnedObjects().Count(), 1u);
  ScriptManager.reset();
  EXPECT_EQ(ScriptOwnedObjects().Count(), 0u);
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 0u);
}

TEST_F(ClassesOwnership, BudgetRefusesGrowthAndFreeingRefundsAll) {
  // Doubling 'x' 20 times gives 2^20 characters. The probe takes the count before each Add, so
  // after the refused one it holds the number of strings that fitted.
  ASSERT_TRUE(RunMain("  L: TStringList; T: TList; S: string; I: integer;",
                      " S := 'x';\r\n for I := 1 to 20 do S := S + S;\r\n L := L.Create;\r\n"
                      " for I := 1 to 300 do begin\r\n  P.SetNumber(L.Count);\r\n  L.Add(S);\r\n"
                      " end;"));
  const uint64_t PerString = (uint64_t{1} << 20) + TStringList::kEntryBytes;
  EXPECT_EQ(static_cast<uint64_t>(ProbeNumber()), kScriptBudgetBytes / PerString);
  EXPECT_TRUE(Harness.RunTimeError().ends_with("Script memory limit reached"))
      << Harness.RunTimeError();
  // The refused Add must leave no partial charge behind.
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), static_cast<uint64_t>(ProbeNumber()) * PerString);

  // The first SetCount succeeds and is recorded. The second asks for 2^30 entries and is refused
  // with the list's own message, not with that of the budget.
  ASSERT_TRUE(RunMain("  T: TList;",
                      " T := T.Create;\r\n T.SetCount(1000);\r\n P.SetNumber(T.Count);\r\n"
                      " T.SetCount(1073741824);"));
  EXPECT_EQ(ProbeNumber(), 1000);
  EXPECT_TRUE(Harness.RunTimeError().ends_with("Zu viele Eintr\xE4ge in der Liste (1073741824)"))
      << Harness.RunTimeError();

  // UsedBytes covers all objects together, so zero at the end also means that the lists of the two
  // runs before are gone.
  ASSERT_TRUE(RunMain("  L: TStringList; T: TList;",
                      " L := L.Create;\r\n L.SetText('a' + Chr(13) + 'b');\r\n T := T.Create;\r\n"
                      " T.SetCount(10);\r\n L.Free;\r\n T.Free;"));
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(ScriptOwnedObjects().UsedBytes(), 0u);
}

TEST(ScriptOwnedObjects, MadeOutsideTheManagerHaveNoOwnerAndAreReleasedTogether) {
  auto& Objects = ScriptOwnedObjects();
  // The count is compared with its value at the start, so objects made elsewhere do not matter.
  const size_t Made = ScriptMadeObjectCount();
  TStringList& List = Objects.Make<TStringList>();
  List.Add("abc");
  const uint32_t Handle = List.ScriptHandle();
  EXPECT_EQ(ScriptMadeObjectCount(), Made + 1);
  EXPECT_EQ(Objects.UsedBytes(), 3 + TStringList::kEntryBytes);
  Objects.ReleaseUnowned();
  EXPECT_EQ(ScriptMadeObjectCount(), Made);
  EXPECT_EQ(Objects.UsedBytes(), 0u);
  EXPECT_EQ(ResolveAnyScriptObject(Handle), nullptr);
}

}  // namespace
}  // namespace qorvex::test
