// A map script that relinks, retags and frees path nodes every frame while two bots search
// routes over snapshots on their threads: every route delivered to a bot holds only live nodes.
// Thread tests link no helpers: the script runs in a script manager set up here.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "../engine/bot_fixture.h"
#include "../level/path_node_grid.h"
#include "core/engine_error.h"
#include "core/random_generator.h"
#include "core/script_event.h"
#include "engine/engine_base.h"
#include "engine/engine_ki_list.h"
#include "script/script_manager.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/level_binding_units.h"
#include "scriptbindings/script_bindings.h"
#include "scriptbindings/unit_declaration.h"

namespace qorvex {
namespace {

constexpr double kFrame = 0.05;

// The counter lives in the first node's tag; node pairs and frees follow from it.
constexpr const char* kEditScript =
    "unit Main;\r\nuses Qor_Level_Root, Qor_PathNodes;\r\n"
    "var L: TLevel_PathNodeList; A, B: TLevel_PathNode; K, N, I: integer;\r\nbegin\r\n"
    " L := Qor_Level_PathNodes_GetList;\r\n N := L.Count;\r\n"
    " K := L.Item(0).ScriptTagI1 + 1;\r\n L.Item(0).SetScriptTagI1(K);\r\n"
    " I := (K * 5) mod N;\r\n A := L.Item(I);\r\n I := (K * 11 + 3) mod N;\r\n B := L.Item(I);\r\n"
    " if A.ConnectToNode(B) then A.SetScriptTagS1('linked') else A.DisconnectFromNode(B);\r\n"
    " I := K mod 3;\r\n if I = 0 then B.SetCostScale(2.5) else B.SetCostScale(1.0);\r\n"
    " I := K mod 7;\r\n if I = 0 then B.SetIsReachable(False) else B.SetIsReachable(True);\r\n"
    " I := K mod 8;\r\n if I = 0 then L.GetChildren.DeleteI(K mod N, True);\r\n"
    "end.\r\n";

// Adds an entry named Name with Source under Parent.
TQorScript_Tree_Entry& AddEntry(TQorScript_Tree_Entry& Parent, const std::string& Name,
                                const std::string& Source) {
  auto Entry = std::make_unique<TQorScript_Tree_Entry>();
  Entry->Name = Name;
  Entry->Source = Source;
  return Parent.AddChild(std::move(Entry));
}

struct TEngineRoots : TScriptBindingRoots {
  explicit TEngineRoots(TQorvexEngine_Base& Running) : Running_(Running) {}
  TQorvexEngine_Base* Engine() const override { return &Running_; }
  TQorvexEngine_Base& Running_;
};

class PathNodeScriptThreads : public testing::Test {
 protected:
  PathNodeScriptThreads() {
    RegisterScriptBindings();
    SetEngineErrorEntry([this](TObject*, int32_t Code, const std::string& Value, const std::string& Text) {
      Errors.push_back(std::to_string(Code) + " " + Value + " " + Text);
    });
    SetScriptBindingRoots(&Roots);
    SetScriptEventTarget(&Manager);
    TQorScript_Tree_Entry& Units = AddEntry(Scripts.RootEntry(), "Units", "");
    for (const TScriptBindingUnit* Unit : {&LevelRootBindingUnit(), &PathNodesBindingUnit()}) {
      AddEntry(Units, Unit->ScriptUnitName, UnitDeclarationSource(*Unit));
    }
    AddEntry(Scripts.RootEntry(), "Main", kEditScript);
    Manager.AttachLevelScripts(&Scripts);
    Manager.CompileAll(true);
  }
  ~PathNodeScriptThreads() override {
    List.Clear();
    test::WaitForSearches(Queue);
    Queue.Drain();
    Manager.UnloadLevelScripts();
    SetScriptEventTarget(nullptr);
    SetScriptBindingRoots(nullptr);
    SetEngineErrorEntry(nullptr);
    FlushFreedNodes();
  }

  // OpenAL's null driver: a system backend's own threads are not instrumented and race in its
  // library. Set before the engine's sound engine first asks for the library, kept until after.
  struct NullSoundDriver {
    NullSoundDriver() {
      if (const char* Value = std::getenv(kName)) Saved = Value;
      setenv(kName, "null", 1);
    }
    ~NullSoundDriver() {
      if (Saved) setenv(kName, Saved->c_str(), 1);
      else unsetenv(kName);
    }
    static constexpr char kName[] = "ALSOFT_DRIVERS";
    std::optional<std::string> Saved;
  } NullSound;
  TQorvexEngine_Base Engine;
  TEngineRoots Roots{Engine};
  TQorScript_ScriptManager Manager;
  TQorScript_Tree_Root Scripts;
  std::vector<std::string> Errors;
  TRandomGenerator Random{31};
  MainThreadQueue Queue;
  TEngine_KI_List List{Random, Queue};
};

TEST_F(PathNodeScriptThreads, DeliveredRoutesHoldOnlyLiveNodes) {
  TLevel& Level = Engine.Level();
  const std::vector<TLevel_PathNode*> Grid = test::PathNodeGrid(*Level.PathNodes, 8);
  for (TLevel_PathNode* Node : Grid) Node->MetaData.HasImage = Node->MetaData.IsKeyNode = true;
  test::MakeRestless(*List.AddBot(), Grid.front()->Position);
  test::MakeRestless(*List.AddBot(), Grid.back()->Position);
  int Delivered = 0;
  double Time = 0;
  for (int Frame = 0; Frame < 400; ++Frame, Time += kFrame) {
    Manager.RunScript("Main");
    FlushFreedNodes();
    // A route delivered now is checked as it arrives; the others the bot checks at its update.
    std::vector<std::vector<TLevel_PathNode*>> Before;
    for (int32_t Index = 0; Index < List.Count(); ++Index) Before.push_back(List.GetBot(Index)->Route.Items);
    // Searches run on through three frames of edits; the fourth waits for them, so that routes
    // arrive however slow the machine is.
    if (Frame % 4 == 3) test::WaitForSearches(Queue);
    Queue.Drain();
    for (int32_t Index = 0; Index < List.Count(); ++Index) {
      TEngine_KI_Actor& Bot = *List.GetBot(Index);
      if (Bot.Route.Items != Before[static_cast<size_t>(Index)] && Bot.Route.Count() > 0) {
        ++Delivered;
        test::ExpectLiveNodes(Bot, Level);
      }
      test::StepBot(Bot, Level, Time, kFrame);
      test::ExpectLiveNodes(Bot, Level);
    }
  }
  EXPECT_EQ(Errors, std::vector<std::string>{});
  EXPECT_LT(PathNodeChildren(*Level.PathNodes).size(), 64u);
  EXPECT_GT(Delivered, 0);
}

}  // namespace
}  // namespace qorvex
