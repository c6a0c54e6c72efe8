// Level nodes seen from scripts: the routine checks of their classes, the declared level
// classes, a sender freed by its own script, and script runs that start each other (at most
// TQorScript_ScriptManager::kMaxNestedRuns deep).
#include "script/script_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/fog.h"
#include "level/level_object.h"
#include "level/plane.h"
#include "level/root_object.h"
#include "scriptbindings/binding_rows.h"
#include "support/binding_harness.h"

namespace qorvex::test {
namespace {

// Routines that take a node of each class, as the level units' routines check their Self.
void TakeRoot(TLevel_RootObject&) {}
void TakeSimpleObject(TLevel_SimpleObject&) {}
void TakePolygon(TLevel_Polygon&) {}
void TakeObject(TLevel_Object&) {}
void TakeFog(TLevel_Fog&) {}

const TScriptBindingUnit& NodeCheckBindingUnit() {
  static const TScriptBindingUnit Unit(
      "Test_Script_inc_NodeCheck", "Test_NodeCheck",
      {Free<&TakeRoot>("Test_NodeCheck_Root", "Node"),
       Free<&TakeSimpleObject>("Test_NodeCheck_SimpleObject", "Node"),
       Free<&TakePolygon>("Test_NodeCheck_Polygon", "Node"),
       Free<&TakeObject>("Test_NodeCheck_Object", "Node"),
       Free<&TakeFog>("Test_NodeCheck_Fog", "Node")},
      {}, &RegisterBindingUnit<&NodeCheckBindingUnit>);
  return Unit;
}

TEST(LevelScriptObjects, APlanePassesTheSurfaceAndNodeChecksOnly) {
  TBindingHarness Harness({&NodeCheckBindingUnit()});
  TLevel_RootObject Root;
  auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(Root);
  const int64_t Handle = Plane->ScriptHandle();
  for (const char* Passing : {"Test_NodeCheck_Root", "Test_NodeCheck_SimpleObject",
                              "Test_NodeCheck_Polygon"}) {
    EXPECT_FALSE(CallRoutine(Passing, {Handle}).Error) << Passing;
  }
  for (const char* Failing : {"Test_NodeCheck_Object", "Test_NodeCheck_Fog"}) {
    EXPECT_TRUE(CallRoutine(Failing, {Handle}).Error) << Failing;
  }
  // Freed through the tree, the plane fails every check before the flush destroys it.
  Root.Children.DeleteO(Plane, true);
  EXPECT_TRUE(CallRoutine("Test_NodeCheck_Root", {Handle}).Error);
  FlushFreedNodes();
  EXPECT_TRUE(CallRoutine("Test_NodeCheck_Root", {Handle}).Error);
}

TEST(LevelScriptObjects, ScriptsNameTheLevelClasses) {
  TBindingHarness Harness({});
  ASSERT_TRUE(Harness.Run(
      "unit Main;\r\nuses Qor_Level_Root, Qor_Level_Object, Qor_Level_SimpleObject, "
      "Qor_Level_Polygon, Qor_Level, Qor_Level_Portals;\r\n"
      "var Node: TLevel_RootObject; List: TLevel_Children; Placed: TLevel_Object;\r\n"
      "  Surface: TLevel_SimpleObject; Polygon: TLevel_Polygon; Fog: TQor_Level_Fog;\r\n"
      "  Portals: TLevel_PortalList; Portal: TLevel_Portal;\r\n"
      "begin\r\n  Polygon := nil;\r\n  Node := Polygon;\r\n  Surface := Polygon;\r\n"
      "  List := nil;\r\n  Placed := nil;\r\n  Fog := nil;\r\n  Portals := nil;\r\n"
      "  Portal := nil;\r\nend.\r\n"));
  EXPECT_TRUE(Harness.Reports.empty()) << Harness.Reports.front().Text;
}

TEST(LevelScriptObjects, ASenderFreedByItsOwnScriptReadsNil) {
  TQorScript_ScriptManager Manager;
  TLevel_RootObject Root;
  TLevel_RootObject* Node = TLevel_RootObject::Create(Root);
  // The before-render script of Node runs with Node as sender and frees it.
  Manager.SetEventObject(Node);
  ASSERT_EQ(Manager.EventObjectSender(), Node);
  Root.Children.DeleteO(Node, true);
  EXPECT_EQ(Manager.EventObjectSender(), nullptr);
  // Its after-render script fires before the flush: the sender gets no new handle.
  Manager.SetEventObject(Node);
  EXPECT_EQ(Manager.EventObject, 0u);
  EXPECT_EQ(Manager.EventObjectSender(), nullptr);
  FlushFreedNodes();
  EXPECT_EQ(Manager.EventObjectSender(), nullptr);
}

// The chain: script "Units.Link<n>" runs "Units.Link<n+1>" through Test_Chain_RunNext.
TQorScript_ScriptManager* ChainManager = nullptr;
std::vector<int> ChainDepths;

void RunNext() {
  const std::string& Name = ChainManager->CurrentScript->Name;
  const int Link = std::stoi(Name.substr(4));
  ChainDepths.push_back(ChainManager->NestedRuns());
  ChainManager->RunScript("Units.Link" + std::to_string(Link + 1));
}

const TScriptBindingUnit& ChainBindingUnit() {
  static const TScriptBindingUnit Unit("Test_Script_inc_Chain", "Test_Chain",
                                       {Free<&RunNext>("Test_Chain_RunNext")}, {},
                                       &RegisterBindingUnit<&ChainBindingUnit>);
  return Unit;
}

TEST(LevelScriptObjects, AChainOfScriptRunsStopsSixteenDeep) {
  constexpr int kLinks = 1000;
  TBindingHarness Harness({&ChainBindingUnit()});
  for (int Link = 0; Link < kLinks; ++Link) {
    Harness.AddLevelUnit("Link" + std::to_string(Link),
                         "unit Link" + std::to_string(Link) +
                             ";\r\nuses Test_Chain;\r\nbegin\r\n  Test_Chain_RunNext;\r\nend.\r\n");
  }
  ChainManager = &Harness.Manager;
  ASSERT_TRUE(Harness.Run("unit Main;\r\nbegin\r\nend.\r\n"));
  ASSERT_TRUE(Harness.Reports.empty()) << Harness.Reports.front().Text;

  for (int Round = 0; Round < 2; ++Round) {
    ChainDepths.clear();
    Harness.Manager.RunScript("Units.Link0");
    std::vector<int> Expected;
    for (int Depth = 1; Depth <= TQorScript_ScriptManager::kMaxNestedRuns; ++Depth) {
      Expected.push_back(Depth);
    }
    EXPECT_EQ(ChainDepths, Expected);
    EXPECT_EQ(Harness.Manager.NestedRuns(), 0);
    EXPECT_EQ(Harness.Manager.CurrentScript, nullptr);
    EXPECT_FALSE(Harness.Manager.IsScriptRunning("Units.Link0"));
  }
  EXPECT_TRUE(Harness.Reports.empty());
  ChainManager = nullptr;
}

}  // namespace
}  // namespace qorvex::test
