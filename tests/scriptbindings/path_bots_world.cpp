/*
 * Builds and tears down the world that path-node and bot tests share, and wraps script runs and
 * typed reads of call results. The constructor saves the random generator before seeding it and
 * installs the binding roots before it creates the marker and nodes. The destructor first detaches
 * the event target and roots, then clears bots, scene objects and log, and flushes freed nodes
 * last. RunClean goes through RunMain, which empties the reports and scene log so that a run is
 * judged on its own output.
 */
#include "path_bots_world.h"

#include <gtest/gtest.h>

#include "core/random_generator.h"
#include "engine/engine_ki_list.h"
#include "core/script_event.h"
#include "level/position_marker.h"
#include "scene_script_unit.h"

namespace qorvex::test {

PathBotsWorld::PathBotsWorld() : Harness({&SceneBindingUnit()}) {
  Saved_.Save(RandomGenerator);
  RandomGenerator.SetSeed(7);
  SetScriptBindingRoots(&Roots_);
  Marker = TLevel_RootObject::Create<TLevel_PositionMarker>(Root());
  Marker->Name = "Marker";
  for (int ID = 1; ID <= 5; ++ID) {
    TLevel_PathNode* Node = TLevel_PathNode::Create(Root());
    Node->SetPosition({2.0 * (ID - 1), 0, 0});
    Nodes.push_back(Node);
  }
  // Links neighbours both ways: Nodes[1] gets Nodes[0] and then Nodes[2], while the two end nodes
  // get one link each.
  for (size_t Index = 0; Index + 1 < Nodes.size(); ++Index) {
    Nodes[Index]->Links.Add(Nodes[Index + 1]);
    Nodes[Index + 1]->Links.Add(Nodes[Index]);
  }
  SceneLog().clear();
}

PathBotsWorld::~PathBotsWorld() {
  SetScriptEventTarget(nullptr);
  SetScriptBindingRoots(nullptr);
  Engine.Bots().Clear();
  SceneObjects().clear();
  SceneLog().clear();
  FlushFreedNodes();
}

bool PathBotsWorld::RunMain(const std::string& Vars, const std::string& Body) {
  Harness.Reports.clear();
  SceneLog().clear();
  return Harness.Run(
      "unit Main;\r\nuses Qor_Level_Root, Qor_PathNodes, Qor_Bots, Test_Scene;\r\n"
      "var L: TLevel_PathNodeList; Bots: TQor_BotList; " +
      Vars + "\r\nbegin\r\n L := Qor_Level_PathNodes_GetList;\r\n Bots := Qor_Engine_GetBotList;\r\n" +
      Body + "\r\nend.\r\n");
}

void PathBotsWorld::RunClean(const std::string& Vars, const std::string& Body) {
  // A failed ASSERT_TRUE returns from this function only, so the calling test carries on unless it
  // checks for the failure itself.
  ASSERT_TRUE(RunMain(Vars, Body)) << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
}

TScriptObject* ResultObject(const TCallOutcome& Outcome) {
  EXPECT_FALSE(Outcome.Error) << *Outcome.Error;
  return ResolveAnyScriptObject(TScriptHostCell(Outcome.Result.Get(), -1).Handle());
}

int64_t IntegerResult(const TCallOutcome& Outcome) {
  EXPECT_FALSE(Outcome.Error) << *Outcome.Error;
  return TScriptHostCell(Outcome.Result.Get(), -1).Integer();
}

float SingleResult(const TCallOutcome& Outcome) {
  EXPECT_FALSE(Outcome.Error) << *Outcome.Error;
  return static_cast<float>(TScriptHostCell(Outcome.Result.Get(), -1).Float());
}

void ExpectUnitRows(const TScriptBindingUnit& Unit, const std::string& BindingName,
                    const std::string& ScriptUnitName, const std::vector<std::string>& Expected) {
  EXPECT_EQ(Unit.BindingName, BindingName);
  EXPECT_EQ(Unit.ScriptUnitName, ScriptUnitName);
  EXPECT_FALSE(Unit.RegistersSource());
  std::vector<std::string> Rows;
  for (const TScriptBindingRow& Row : Unit.Rows) Rows.push_back(RowSignature(Row));
  EXPECT_EQ(Rows, Expected);
}

}  // namespace qorvex::test
