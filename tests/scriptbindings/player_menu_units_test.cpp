// The units "Qor_Player" and "Qor_IngameMenu" over an engine without a render context whose
// menus make the real in-game menu list: the player's body, its volumes and the camera, the
// menus' look-ups, state, script names, skins and size, and what a nil or freed object does.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/form.h"
#include "gui/ingame_menu_entry.h"
#include "gui/ingame_menu_list.h"
#include "gui/list_view.h"
#include "level/bounds_cube.h"
#include "script/host_routine.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/engine_binding_units.h"
#include "script/script_manager.h"
#include "scriptbindings/unit_declaration.h"
#include "support/binding_harness.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/recording_script_target.h"
#include "support/recording_viewer.h"

namespace qorvex::test {
namespace {

using TEngine = TQorvexEngine_MultiPlayerGame;

// Running is a plain field so that a test can put another engine, or none, behind the script
// routines while it runs; the fixture points it at its own engine first.
struct EngineRoots : TScriptBindingRoots {
  TQorvexEngine_Base* Engine() const override { return Running; }
  TQorvexEngine_Base* Running = nullptr;
};

// Menus whose in-game menu list is the real one.
class ListMenus : public RecordingMenus {
 public:
  // The list keeps a pointer to page_, which this object owns, so a ListMenus has to outlive every
  // list it hands out.
  std::unique_ptr<TIngameMenus> CreateIngameMenuList() override {
    return std::make_unique<TQorvex_IngameMenuList>(&page_, nullptr);
  }

 private:
  TMenuManager_Base page_{nullptr};
};

// The cell's integer is cut to 32 bits before a comparison, so that a result of -1 compares equal
// to an int32_t -1.
int32_t IntegerOf(const TQorScript_ValueRef& Cell) {
  return static_cast<int32_t>(TScriptHostCell(Cell.Get(), -1).Integer());
}
// Narrows back to single, so a value passed in as 1e-3f compares equal to the float literal; held
// as a double it would differ from the double 1e-3.
float SingleOf(const TQorScript_ValueRef& Cell) {
  return static_cast<float>(TScriptHostCell(Cell.Get(), -1).Float());
}
std::string StringOf(const TQorScript_ValueRef& Cell) { return TScriptHostCell(Cell.Get(), -1).String(); }
uint32_t HandleOf(const TQorScript_ValueRef& Cell) { return TScriptHostCell(Cell.Get(), -1).Handle(); }

// For calls that must succeed. An error is recorded as a test failure but the outcome still comes
// back, and *Outcome.Error is read only when the expectation fails, which is when it is set. Tests
// that expect an error call CallRoutine themselves.
TCallOutcome Call(const std::string& Name, const std::vector<TCallValue>& Values) {
  TCallOutcome Outcome = CallRoutine(Name, Values);
  EXPECT_FALSE(Outcome.Error) << Name << ": " << *Outcome.Error;
  return Outcome;
}

// Collects the arguments as they stand after the call, which is where var parameters come back.
// From skips the leading ones: Self is argument 0 of a method, so a vector getter is read from 1.
std::vector<float> Singles(const TCallOutcome& Outcome, size_t From) {
  std::vector<float> Values;
  for (size_t Index = From; Index < Outcome.Args.size(); ++Index) Values.push_back(SingleOf(Outcome.Args[Index]));
  return Values;
}

// Member order matters here. Members are destroyed in reverse, so Engine goes before Menus, whose
// page its menu list points to, and Harness goes last because the others are set up on top of it.
class PlayerMenuUnits : public testing::Test {
 protected:
  PlayerMenuUnits() {
    // The roots are global and a routine finds the engine through them, so they have to be in
    // place before the first call of a test.
    Roots.Running = &Engine;
    SetScriptBindingRoots(&Roots);
    Engine.SetMenus(&Menus);
    // Menu scripts run in the harness's level tree.
    SetScriptEventTarget(&Harness.Manager);
  }
  ~PlayerMenuUnits() override {
    // The engine lets go of Menus and the global roots pointer is cleared while both objects still
    // exist; the flush then destroys GUI objects that were freed but still waiting.
    Engine.SetMenus(nullptr);
    SetScriptBindingRoots(nullptr);
    FlushFreedGuiObjects();
  }

  // The cast to a reference throws std::bad_cast if the engine holds some other kind of list, so a
  // wrong set-up stops the test instead of handing back a null pointer.
  TQorvex_IngameMenuList& List() { return dynamic_cast<TQorvex_IngameMenuList&>(Engine.IngameMenus()); }
  // Writes the records out as a menu entry and loads that through the list's own reader, so the
  // menus come into being by way of a stream and not by direct construction.
  void LoadMenus(const std::vector<TIngameMenuRecord>& Records) {
    TMemoryStream Entry(IngameMenuEntry(Records));
    List().LoadFromStream(Entry);
  }
  int64_t PlayerHandle() { return Engine.PlayerActor().ScriptHandle(); }
  // True makes Item search by menu ID. The result is used without a null check, so the ID must
  // belong to a menu loaded before.
  int64_t MenuHandle(int32_t MenuID) { return List().Item(MenuID, true)->ScriptHandle(); }

  TBindingHarness Harness{{}};
  EngineFolders Folders;
  EngineSingletons Singletons;
  ListMenus Menus;
  TEngine Engine;
  EngineRoots Roots;
};

// ---- declarations ----

TEST(PlayerMenuUnitDeclarations, BotsDeriveFromThePlayerAndMenusNameTheGuiRoot) {
  // The counts pin the size of both tables: a routine added to or dropped from a unit has to be
  // matched by a new number here.
  EXPECT_EQ(PlayerBindingUnit().Rows.size(), 33u);
  EXPECT_EQ(IngameMenuBindingUnit().Rows.size(), 20u);
  // These spellings are the names under which scripts find the routines, so correcting one in the
  // table would break the scripts that call it.
  for (const char* Name : {"TQor_Player.CalulateBoundsCube", "TQor_Player.GetWalkOnMeterial",
                           "TQor_Player.SetWalkOnMeterial"}) {
    EXPECT_NE(PlayerBindingUnit().FindRow(Name), nullptr) << Name;
  }
  // The generated source must pull in Qor_Player, since the base class in the TQor_Bot declaration
  // is unknown to the compiler without it.
  const std::string Bots = UnitDeclarationSource(BotsBindingUnit());
  EXPECT_NE(Bots.find("uses Qor_Player"), std::string::npos) << Bots;
  EXPECT_NE(Bots.find("TQor_Bot = class(TQor_Player)"), std::string::npos) << Bots;
  const std::string Menus = UnitDeclarationSource(IngameMenuBindingUnit());
  EXPECT_NE(Menus.find("uses Qor_GUI;"), std::string::npos) << Menus;
  EXPECT_NE(Menus.find("function GetRootObject: TQor_GUI_Object;"), std::string::npos) << Menus;
}

// ---- Qor_Player ----

TEST_F(PlayerMenuUnits, GetPlayerGivesTheLocalActorEveryTime) {
  // The handle is kept and compared with a second call, so a routine that wrapped the actor in a
  // new object each time would fail.
  const uint32_t First = HandleOf(Call("Qor_Player_GetPlayer", {}).Result);
  EXPECT_EQ(First, Engine.PlayerActor().ScriptHandle());
  EXPECT_EQ(HandleOf(Call("Qor_Player_GetPlayer", {}).Result), First);
  // With no engine the routine still succeeds and gives handle 0, which is nil to a script. Call
  // itself checks that no error was raised.
  Roots.Running = nullptr;
  EXPECT_EQ(HandleOf(Call("Qor_Player_GetPlayer", {}).Result), 0u);
}

TEST_F(PlayerMenuUnits, VectorsRoundTripAsSingles) {
  // 1.5 and -2.25 are exact in binary but 1e-3f is not, so storage with less than single precision
  // would show up. The getter's three zeros are only places for its var parameters, read back from
  // arguments 1 to 3.
  for (const char* Field : {"Position", "ViewDirection", "MoveVector"}) {
    Call(std::string("TQor_Player.Set") + Field, {PlayerHandle(), 1.5f, -2.25f, 1e-3f});
    const TCallOutcome Got = Call(std::string("TQor_Player.Get") + Field, {PlayerHandle(), 0.0f, 0.0f, 0.0f});
    EXPECT_EQ(Singles(Got, 1), (std::vector<float>{1.5f, -2.25f, 1e-3f})) << Field;
  }
}

TEST_F(PlayerMenuUnits, SetPositionStoresOnlyAndTranslateMovesTheCameraNotTheVolumes) {
  TEngine_Actor& Body = Engine.PlayerActor();
  TDGL_Framework_Camera& Camera = Engine.Camera();
  // Body, volumes and camera all start from (1, 2, 3), and the volumes' places are copied, so any
  // later difference comes from the script call under test.
  Body.Position = {1, 2, 3};
  Body.CalculateBoundsCube();
  Camera.SetPosition({1, 2, 3});
  Camera.ResetCalcPosition();
  const TVec3d Cube = Body.BoundsCube->Position;
  const TVec3d Box = Body.CollisionBox->Centre;

  // SetPosition writes the field and nothing else: the camera stays at (1, 2, 3) and the bounds
  // cube where it was. The two are now out of step on purpose for the next call.
  Call("TQor_Player.SetPosition", {PlayerHandle(), 5.0f, 2.0f, 3.0f});
  EXPECT_EQ(Body.Position, (TVec3d{5, 2, 3}));
  EXPECT_EQ(Camera.Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(Body.BoundsCube->Position, Cube);

  // The body goes from (5, 2, 3) by (1, 0, -1) to (6, 2, 2). The camera was still at (1, 2, 3), so
  // adding the same step would have put it at (2, 2, 2); landing on (6, 2, 2) shows that it is set
  // to the body's position.
  Call("TQor_Player.TranslatePlayer", {PlayerHandle(), 1.0f, 0.0f, -1.0f});
  EXPECT_EQ(Body.Position, (TVec3d{6, 2, 2}));
  EXPECT_EQ(Camera.Position, (TVec3d{6, 2, 2}));
  EXPECT_EQ(Camera.CalcPosition, (TVec3d{6, 2, 2}));
  EXPECT_EQ(Body.BoundsCube->Position, Cube);
  EXPECT_EQ(Body.CollisionBox->Centre, Box);

  // The cube follows the body only when it is asked to: x becomes 6 and z becomes 2. Its y is not
  // compared.
  Call("TQor_Player.CalulateBoundsCube", {PlayerHandle()});
  EXPECT_EQ(Body.BoundsCube->Position.x, 6);
  EXPECT_EQ(Body.BoundsCube->Position.z, 2);
}

TEST_F(PlayerMenuUnits, NaNIsRefusedAndThePositionStays) {
  Engine.PlayerActor().Position = {1, 2, 3};
  // CallRoutine is used directly because Call would count the expected error as a failure. Since y
  // and z are valid zeros, an unchanged position also shows that no component is stored once
  // another is refused.
  const TCallOutcome Got =
      CallRoutine("TQor_Player.SetPosition", {PlayerHandle(), std::numeric_limits<float>::quiet_NaN(), 0.0f, 0.0f});
  EXPECT_TRUE(Got.Error);
  EXPECT_EQ(Engine.PlayerActor().Position, (TVec3d{1, 2, 3}));
}

TEST_F(PlayerMenuUnits, SizesRebuildTheVolumesAndRotateLeavesThem) {
  TEngine_Actor& Body = Engine.PlayerActor();
  EXPECT_FLOAT_EQ(SingleOf(Call("TQor_Player.GetPlayerJumpSpeed", {PlayerHandle()}).Result), -3.0f);
  // The width acts as a half extent: 0.5 gives a half size of 0.5 in x, not 0.25. The other two
  // half sizes belong to dimensions this test leaves alone.
  Call("TQor_Player.SetPlayerWidth", {PlayerHandle(), 0.5f});
  EXPECT_FLOAT_EQ(SingleOf(Call("TQor_Player.GetPlayerWidth", {PlayerHandle()}).Result), 0.5f);
  const TVec3d Half = Body.CollisionBox->HalfSizes;
  EXPECT_NEAR(Half.x, 0.5, 1e-9);
  EXPECT_NEAR(Half.y, 0.75, 1e-9);
  EXPECT_NEAR(Half.z, 0.3, 1e-9);

  const TVec3d Cube = Body.BoundsCube->Position;
  // The angles are added to the present view direction, 20 + 10 = 30, and the bounds cube does not
  // move with the turn.
  Body.ViewDirection = {0, 20, 0};
  Call("TQor_Player.RotatePlayer", {PlayerHandle(), 0.0f, 10.0f, 0.0f});
  EXPECT_EQ(Body.ViewDirection.y, 30);
  EXPECT_EQ(Body.BoundsCube->Position, Cube);
}

TEST_F(PlayerMenuUnits, StoredValuesReadBackAsTheUnitPassesThem) {
  Call("TQor_Player.SetSkinName", {PlayerHandle(), std::string("Monkey")});
  EXPECT_EQ(StringOf(Call("TQor_Player.GetSkinName", {PlayerHandle()}).Result), "Monkey");
  Call("TQor_Player.SetWalkOnMeterial", {PlayerHandle(), std::string("Wood")});
  EXPECT_EQ(StringOf(Call("TQor_Player.GetWalkOnMeterial", {PlayerHandle()}).Result), "Wood");
  // The value is kept as a byte, so 260 wraps to 260 - 256 = 4.
  Call("TQor_Player.SetWalkOnMatType", {PlayerHandle(), int64_t{260}});
  EXPECT_EQ(IntegerOf(Call("TQor_Player.GetWalkOnMatType", {PlayerHandle()}).Result), 4);
  Call("TQor_Player.SetPlayerJumpSpeed", {PlayerHandle(), -4.0f});
  EXPECT_EQ(Engine.PlayerActor().JumpSpeed, -4.0f);
  // A Boolean byte counts as True only when it is 1. The order makes the last two steps visible: 1
  // has to change False to True, and 0 has to change it back. The getter answers with 0 or 1.
  for (const auto& [Byte, Stored] : std::vector<std::pair<int64_t, bool>>{{2, false}, {1, true}, {0, false}}) {
    Call("TQor_Player.SetPlayerServerPriority", {PlayerHandle(), Byte});
    EXPECT_EQ(Engine.PlayerActor().ServerPriority, Stored) << Byte;
    EXPECT_EQ(IntegerOf(Call("TQor_Player.GetPlayerServerPriority", {PlayerHandle()}).Result), Stored ? 1 : 0);
  }
}

TEST_F(PlayerMenuUnits, PlayerRowsNeedAnActor) {
  // Two kinds of bad Self are refused: nil, and a live handle that belongs to an object of another
  // class, here the menu list.
  const TCallOutcome Nil = CallRoutine("TQor_Player.GetPlayerWidth", {int64_t{0}});
  EXPECT_TRUE(Nil.Error);
  const TCallOutcome Menu = CallRoutine("TQor_Player.GetPlayerWidth", {int64_t{List().ScriptHandle()}});
  EXPECT_TRUE(Menu.Error);
}

// ---- Qor_IngameMenu ----

TEST_F(PlayerMenuUnits, GetListGivesTheRealListOnly) {
  EXPECT_EQ(HandleOf(Call("Qor_IngameMenu_List_GetList", {}).Result), List().ScriptHandle());
  // Bare was given no menus, so it has no list of the real class; the routine answers nil and
  // raises no error.
  TEngine Bare;
  Roots.Running = &Bare;
  EXPECT_EQ(HandleOf(Call("Qor_IngameMenu_List_GetList", {}).Result), 0u);
}

TEST_F(PlayerMenuUnits, ChangeThenGetMenuStateAndSetOnlyRequests) {
  // The record gives version, ID, width and height in that order; its last string names the
  // state-change script, left empty here so that no script runs.
  LoadMenus({{2, 7, 256, 128, "", "", "", {}}});
  Call("TQor_IngameMenu.ChangeMenuState", {MenuHandle(7), int64_t{1}, int64_t{2}, int64_t{3}});
  const TCallOutcome State =
      Call("TQor_IngameMenu.GetMenuState", {MenuHandle(7), int64_t{0}, int64_t{0}, int64_t{0}});
  EXPECT_EQ((std::vector<int32_t>{IntegerOf(State.Args[1]), IntegerOf(State.Args[2]), IntegerOf(State.Args[3])}),
            (std::vector<int32_t>{1, 2, 3}));

  std::vector<std::vector<int64_t>> Events;
  // Sender is reduced to 1 or 0 by comparing it with the list, so that a whole event can be
  // checked as one row of numbers.
  List().OnStateChange = [&](TObject* Sender, uint8_t Kind, int32_t Id, int32_t S1, int32_t S2, int32_t S3) {
    Events.push_back({Sender == &List(), Kind, Id, S1, S2, S3});
  };
  // SetMenuState asks for a change by raising the event and stores nothing: the handler sees 4, 5,
  // 6 while State1 keeps the 1 from ChangeMenuState.
  Call("TQor_IngameMenu.SetMenuState", {MenuHandle(7), int64_t{4}, int64_t{5}, int64_t{6}});
  EXPECT_EQ(Events, (std::vector<std::vector<int64_t>>{{1, 0, 7, 4, 5, 6}}));
  EXPECT_EQ(List().Item(7, true)->State1, 1);
}

TEST_F(PlayerMenuUnits, ItemFindsByIDOrPosition) {
  // The IDs 3 and 7 sit at positions 0 and 1, so an ID can't be mistaken for a position in the
  // look-ups below.
  LoadMenus({{2, 3, 16, 16, "", "", "", {}}, {2, 7, 16, 16, "", "", "", {}}});
  const int64_t ListHandle = List().ScriptHandle();
  EXPECT_EQ(HandleOf(Call("TQor_IngameMenuList.Item", {ListHandle, int64_t{7}, int64_t{1}}).Result), MenuHandle(7));
  // With the last argument 0 the 7 is a position, and a list of two has none such, so the result
  // is nil.
  EXPECT_EQ(HandleOf(Call("TQor_IngameMenuList.Item", {ListHandle, int64_t{7}, int64_t{0}}).Result), 0u);
  EXPECT_EQ(IntegerOf(Call("TQor_IngameMenuList.IndexOf", {ListHandle, int64_t{7}}).Result), 1);
  EXPECT_EQ(IntegerOf(Call("TQor_IngameMenuList.Count", {ListHandle}).Result), 2);
}

TEST_F(PlayerMenuUnits, TheListsChangeRunsTheScriptThenNotifies) {
  LoadMenus({{2, 7, 16, 16, "", "", "Seven.State", {}}});
  // Stands in for the harness's script manager, so the script name is recorded and nothing is
  // compiled or run.
  RecordingScriptTarget Scripts;
  SetScriptEventTarget(&Scripts);
  std::vector<std::string> Order;
  Scripts.onRun = [&](std::string_view Name) { Order.push_back(std::string(Name)); };
  List().OnStateChange = [&](TObject*, uint8_t, int32_t Id, int32_t, int32_t, int32_t) {
    Order.push_back("event " + std::to_string(Id));
  };
  const int64_t ListHandle = List().ScriptHandle();
  // The last argument decides whether OnStateChange is raised after the script. With 1 both
  // happen, script first; with 0 the script runs alone.
  Call("TQor_IngameMenuList.ChangeMenuState", {ListHandle, int64_t{7}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{1}});
  EXPECT_EQ(Order, (std::vector<std::string>{"Seven.State", "event 7"}));
  EXPECT_EQ(Scripts.calls.at(0).eventObject, List().Item(7, true));
  Order.clear();
  Call("TQor_IngameMenuList.ChangeMenuState", {ListHandle, int64_t{7}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{0}});
  EXPECT_EQ(Order, std::vector<std::string>{"Seven.State"});
  Order.clear();
  // No menu has the ID 8, so neither a script nor an event follows, although notification was
  // asked for.
  Call("TQor_IngameMenuList.ChangeMenuState", {ListHandle, int64_t{8}, int64_t{1}, int64_t{2}, int64_t{3}, int64_t{1}});
  EXPECT_TRUE(Order.empty());
  // Scripts is a local object, so the global target has to leave it before the test returns.
  SetScriptEventTarget(&Harness.Manager);
}

TEST_F(PlayerMenuUnits, SkinsScriptNamesAndSizes) {
  // The second record has a version the reader doesn't know; it still takes up position 1 in the
  // list, which the end of the test relies on.
  LoadMenus({{2, 7, 256, 128, "", "", "", {}}, {3, 0, 0, 0, "", "", "", {}}});
  TQorvex_CustomIngameMenu& Menu = *List().Item(7, true);
  // Inner lies two levels below the menu root and the list view keeps its texture on a cell quad
  // of its own, so the skin has to reach both nested objects and that quad.
  auto* Form = NewGuiChild<TDGL_Framework_Form>(*Menu.MenuRoot());
  auto* Inner = NewGuiChild<TDGL_Framework_GUIObject>(*Form);
  auto* ListView = NewGuiChild<TDGL_Framework_ListView>(*Menu.MenuRoot());
  Call("TQor_IngameMenuList.SwitchToSkin", {int64_t{List().ScriptHandle()}, std::string("skin3")});
  EXPECT_EQ(Inner->TextureName, "skin3");
  EXPECT_EQ(ListView->CellQuad->TextureName, "skin3");
  Call("TQor_IngameMenu.SwitchToSkin", {MenuHandle(7), std::string("skin4")});
  EXPECT_EQ(Inner->TextureName, "skin4");

  for (const char* Event : {"Create", "Render", "StateChange"}) {
    const std::string Name = std::string("Board.") + Event;
    Call(std::string("TQor_IngameMenu.SetEvent_") + Event, {MenuHandle(7), Name});
    EXPECT_EQ(StringOf(Call(std::string("TQor_IngameMenu.GetEvent_") + Event, {MenuHandle(7)}).Result), Name);
  }
  EXPECT_EQ(Menu.StateChangeScript, "Board.StateChange");
  EXPECT_EQ(IntegerOf(Call("TQor_IngameMenu.GetMenuID", {MenuHandle(7)}).Result), 7);
  EXPECT_EQ(IntegerOf(Call("TQor_IngameMenu.GetMenuWidth", {MenuHandle(7)}).Result), 256);
  EXPECT_EQ(IntegerOf(Call("TQor_IngameMenu.GetMenuHeight", {MenuHandle(7)}).Result), 128);
  EXPECT_EQ(HandleOf(Call("TQor_IngameMenu.GetRootObject", {MenuHandle(7)}).Result), Menu.MenuRoot()->ScriptHandle());
  // The record of an unknown version left the defaults.
  const int64_t Unknown = List().Item(1, false)->ScriptHandle();
  // This menu is fetched by position because its ID is the default -1; its width is the default
  // 512 and not the 0 in the record.
  EXPECT_EQ(IntegerOf(Call("TQor_IngameMenu.GetMenuWidth", {Unknown}).Result), 512);
  EXPECT_EQ(IntegerOf(Call("TQor_IngameMenu.GetMenuID", {Unknown}).Result), -1);
}

TEST_F(PlayerMenuUnits, NilAndClearedMenusAreRunTimeErrors) {
  LoadMenus({{2, 7, 16, 16, "", "", "", {}}});
  EXPECT_TRUE(CallRoutine("TQor_IngameMenu.GetMenuID", {int64_t{0}}).Error);
  // Both handles are taken before Clear, since afterwards the list can no longer look the menu up.
  // They then stand for objects a script kept too long.
  const int64_t Menu = MenuHandle(7);
  const int64_t Root = List().Item(7, true)->MenuRoot()->ScriptHandle();
  List().Clear();
  EXPECT_TRUE(CallRoutine("TQor_IngameMenu.GetMenuID", {Menu}).Error);
  EXPECT_TRUE(CallRoutine("TQor_GUI_Object.GetWidth", {Root}).Error);
}

TEST_F(PlayerMenuUnits, AStateChangeScriptThatChangesItsOwnMenuRunsOnce) {
  LoadMenus({{2, 7, 16, 16, "", "", "Main", {}}});
  // The unit has the same name as the menu's state-change script, so its ChangeMenuState call asks
  // for the script that is already running. State1 goes from 0 to 1 and Runs stays 1; a nested run
  // would have raised both further.
  ASSERT_TRUE(Harness.Run(
      "unit Main;\r\nuses Qor_IngameMenu, Qor_GlobalVariables;\r\n"
      "var L: TQor_IngameMenuList; M: TQor_IngameMenu; A, B, C: integer;\r\nbegin\r\n"
      " SetGlobalVarI('Runs', GetGlobalVarI('Runs') + 1);\r\n"
      " L := Qor_IngameMenu_List_GetList; M := L.Item(7, True);\r\n"
      " M.GetMenuState(A, B, C); M.ChangeMenuState(A + 1, 0, 0);\r\nend.\r\n"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  EXPECT_EQ(List().Item(7, true)->State1, 1);
  EXPECT_EQ(ScriptManager->Variables.GetInteger("Runs"), 1);
}

}  // namespace
}  // namespace qorvex::test
