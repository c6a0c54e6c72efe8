// Level nodes seen from scripts: a sender freed by its own script reads nil, and script runs
// that start each other nest at most TQorScript_ScriptManager::kMaxNestedRuns deep.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "level/root_object.h"
#include "script/script_manager.h"
#include "scriptbindings/binding_rows.h"
#include "support/binding_harness.h"

namespace qorvex::test {
namespace {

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
