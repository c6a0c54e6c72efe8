// The seeds of the host-call fuzz target and the inputs kept in its regressions folder, replayed
// against the demo level and the viewer's menus: every row of every registered binding unit is
// called by some seed, and no input crashes or raises anything but a routine's run-time error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/button.h"
#include "gui/custom_ingame_menu.h"
#include "gui/ingame_menu_list.h"
#include "gui/label.h"
#include "gui/list_view.h"
#include "gui/menu_manager.h"
#include "gui/scroll_box.h"
#include "gui/text_box.h"
#include "support/gl_host_call_world.h"
#include "support/host_call_input.h"
#include "support/source_tree.h"

namespace qorvex::test {
namespace {

const std::filesystem::path kRegressions = SourceTreePath("fuzz/regressions/script_host_calls");

class HostCallReplay : public testing::Test {
 protected:
  static void SetUpTestSuite() { World = new HostCallWorld(); }
  static void TearDownTestSuite() {
    delete World;
    World = nullptr;
  }
  static HostCallWorld* World;
};

HostCallWorld* HostCallReplay::World = nullptr;

TEST_F(HostCallReplay, EveryRowIsCalledAndNoSeedFails) {
  World->Run(std::string());
  EXPECT_TRUE(World->LevelLoaded());
  for (const std::string& Seed : HostCallSeeds()) World->Run(Seed);
  std::vector<std::string> Missed;
  for (const TScriptBindingRow* Row : HostCallRows()) {
    if (World->CallsPerRow[Row] == 0) Missed.push_back(Row->Name);
  }
  EXPECT_EQ(Missed, std::vector<std::string>{});
}

// The decoder picks the handles the seed names: each control lands under the one before.
TEST_F(HostCallReplay, MenuBuildingSeedBuildsUnderTheOptionsPage) {
  const int Errors = World->RunTimeErrors;
  World->Run(MenuBuildingSeed());
  EXPECT_EQ(World->RunTimeErrors, Errors);
  const TDGL_Framework_GUIComponentList& Made = World->Menus().MenusRoot->Children;
  ASSERT_GE(Made.Count(), 5);
  auto* Button = dynamic_cast<TDGL_Framework_Button*>(Made.GetItem(Made.Count() - 1));
  ASSERT_NE(Button, nullptr);
  EXPECT_EQ(Button->EventClick, "GeneralLevelScripts.Level_AfterLoaded");
  auto* Memo = dynamic_cast<TDGL_Framework_Textbox*>(Made.GetItem(Made.Count() - 2));
  ASSERT_NE(Memo, nullptr);
  EXPECT_GT(Memo->Box->Lines.Count(), 0u);
  auto* Label = dynamic_cast<TDGL_Framework_Label*>(Made.GetItem(Made.Count() - 3));
  ASSERT_NE(Label, nullptr);
  EXPECT_EQ(Label->Caption, "Hello");
  auto* List = dynamic_cast<TDGL_Framework_ListView*>(Made.GetItem(Made.Count() - 4));
  ASSERT_NE(List, nullptr);
  EXPECT_EQ(List->ItemIndex, 70000);
  ASSERT_EQ(List->GetItemCount(), 1);
  EXPECT_EQ(List->GetItem(0)->SubItems.GetText(0), "sub");
}

// The board's button pressed as a click runs its event: the board's state counts it and its
// state-change script shows the count.
TEST_F(HostCallReplay, BoardSeedPressesTheBoardsButton) {
  const int Errors = World->RunTimeErrors;
  World->Run(BoardSeed());
  EXPECT_EQ(World->RunTimeErrors, Errors);
  auto* Menus = dynamic_cast<TQorvex_IngameMenuList*>(&World->Engine().IngameMenus());
  ASSERT_NE(Menus, nullptr);
  TQorvex_CustomIngameMenu* Board = Menus->Item(1, true);
  ASSERT_NE(Board, nullptr);
  auto* Count = dynamic_cast<TDGL_Framework_Label*>(Board->MenuRoot()->Children.FindByName("Count"));
  ASSERT_NE(Count, nullptr);
  EXPECT_EQ(Count->Caption, "Button presses: 1");
  EXPECT_EQ(Board->MenuRoot()->Children.GetItem(Board->MenuRoot()->Children.Count() - 1)->ScriptClass().Name,
            std::string("TQor_GUI_Label"));
}

// Each input starts from the same state: what the last one made under the pages is gone.
TEST_F(HostCallReplay, AnInputRunTwiceLeavesTheSameMenus) {
  World->Run(MenuBuildingSeed());
  const int Controls = World->Menus().MenusRoot->Children.Count();
  World->Run(MenuBuildingSeed());
  EXPECT_EQ(World->Menus().MenusRoot->Children.Count(), Controls);
}

// What an input made under the menus is freed without rebuilding them: the next input finds the
// menus' own controls as built and none of the script-made ones.
TEST_F(HostCallReplay, MadeControlsAreFreedWithoutRebuildingTheMenus) {
  World->Run(std::string());
  const int Controls = World->Menus().MenusRoot->Children.Count();
  const size_t Made = ScriptMadeObjectCount();
  const int Rebuilds = World->MenuRebuilds();
  World->Run(MenuBuildingSeed());
  ASSERT_GT(World->Menus().MenusRoot->Children.Count(), Controls);
  ASSERT_GT(ScriptMadeObjectCount(), Made);
  World->Run(std::string());
  EXPECT_EQ(World->MenuRebuilds(), Rebuilds);
  EXPECT_EQ(World->Menus().MenusRoot->Children.Count(), Controls);
  EXPECT_EQ(ScriptMadeObjectCount(), Made);
}

// What an input changed on the menus' own controls is put back for the next one without
// rebuilding the menus, so an input replays alone as it ran in a series.
TEST_F(HostCallReplay, ChangesToTheMenusOwnControlsAreUndoneForTheNextInput) {
  World->Run(std::string());
  TQorvexMenuManager& Menus = World->Menus();
  TDGL_Framework_GUIObject& Page = *Menus.MenusRoot->Children.GetItem(0);
  TDGL_Framework_Label* Label = nullptr;
  for (int Index = 0; Index < Page.Children.Count() && Label == nullptr; ++Index) {
    Label = dynamic_cast<TDGL_Framework_Label*>(Page.Children.GetItem(Index));
  }
  ASSERT_NE(Label, nullptr);
  const std::string Skin = Menus.GetSkin();
  const std::string Caption = Label->Caption, Texture = Label->TextureName, Click = Label->EventClick;
  const float Left = Page.Left, Width = Label->Width;
  const bool Visible = Page.Visible;
  const int Rebuilds = World->MenuRebuilds();

  Menus.SetSkin("skin2");
  Label->Caption = "changed";
  Label->EventClick = "Units.Elsewhere";
  Label->Width = Width + 40;
  Page.Left = Left + 13;
  Page.Visible = !Visible;
  World->Run(std::string());
  EXPECT_EQ(Menus.GetSkin(), Skin);
  EXPECT_EQ(Label->Caption, Caption);
  EXPECT_EQ(Label->TextureName, Texture);
  EXPECT_EQ(Label->EventClick, Click);
  EXPECT_EQ(Label->Width, Width);
  EXPECT_EQ(Page.Left, Left);
  EXPECT_EQ(Page.Visible, Visible);
  EXPECT_EQ(World->MenuRebuilds(), Rebuilds);
}

TEST_F(HostCallReplay, KeptRegressionsReplay) {
  ASSERT_TRUE(std::filesystem::is_directory(kRegressions)) << kRegressions;
  for (const auto& Entry : std::filesystem::directory_iterator(kRegressions)) {
    if (Entry.path().extension() == ".md") continue;
    SCOPED_TRACE(Entry.path().filename().string());
    std::ifstream File(Entry.path(), std::ios::binary);
    World->Run(std::string(std::istreambuf_iterator<char>(File), {}));
  }
}

}  // namespace
}  // namespace qorvex::test
