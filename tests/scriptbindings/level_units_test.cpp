// The units "Qor_Level" and "Qor_Level_Portals" over the engine's level: before any map, with
// the fixture map loaded and loaded again, the fog's settings, the portals' switches, the
// texture binding of a subtree and the failures (each ends the call and changes nothing).
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/frustum.h"
#include "core/script_event.h"
#include "core/script_object.h"
#include "level/cube.h"
#include "level/fog.h"
#include "level/level.h"
#include "level/plane.h"
#include "level/portal.h"
#include "level/portal_list.h"
#include "platform/disk_path.h"
#include "scriptbindings/level_binding_units.h"
#include "scriptbindings/unit_declaration.h"
#include "support/map_fixture.h"
#include "support/portal_rooms.h"
#include "support/recording_script_target.h"
#include "support/temp_dir.h"
#include "level_units_fixture.h"
#include "scene_script_unit.h"

namespace qorvex::test {
namespace {

// Every test builds its own world, so a changed fog, portal or room does not reach the next test.
// No map is loaded at this stage; the derived LoadedLevelUnits does that.
class LevelUnits : public testing::Test, public LevelUnitsWorld {
 protected:
  // Runs Body and expects it to compile and run without a run-time error.
  void RunClean(const std::string& Vars, const std::string& Body) {
    // RunMain empties the reports and the scene log first, so the error and the log read after
    // this call belong to this run alone. A failed ASSERT leaves just this helper, and the test
    // goes on after it.
    ASSERT_TRUE(RunMain(Vars, Body)) << testing::PrintToString(Harness.CompileMessages());
    EXPECT_EQ(Harness.RunTimeError(), "");
  }
  TLevel_Fog& Fog() const { return *Level().Fog; }
};

// The object a routine's result names; nil for nil or a stale handle.
TScriptObject* ResultObject(const TCallOutcome& Outcome) {
  // The streamed message is evaluated only when the expectation fails, so the empty Error of a
  // successful call is not dereferenced.
  EXPECT_FALSE(Outcome.Error) << *Outcome.Error;
  return ResolveAnyScriptObject(TScriptHostCell(Outcome.Result.Get(), -1).Handle());
}

// Index counts Self as argument 0, so the first parameter that a method writes back is argument 1.
float ArgSingle(const TCallOutcome& Outcome, size_t Index) {
  return static_cast<float>(TScriptHostCell(Outcome.Args.at(Index).Get(), -1).Float());
}

// The cell's value is narrowed to float so that it compares exactly with literals such as 0.35f,
// which differ from their double counterparts.
float SingleResult(const std::string& Routine, int64_t Self) {
  const TCallOutcome Got = CallRoutine(Routine, {Self});
  EXPECT_FALSE(Got.Error) << *Got.Error;
  return static_cast<float>(TScriptHostCell(Got.Result.Get(), -1).Float());
}

// ---- declarations ----

TEST(LevelUnitDeclarations, TheFogDerivesFromTheRootObjectAndThePortalUnitUsesTheLevelUnit) {
  EXPECT_FALSE(LevelBindingUnit().RegistersSource());
  EXPECT_FALSE(LevelPortalBindingUnit().RegistersSource());
  EXPECT_EQ(TLevel_Fog::StaticScriptClass().Parent, &TLevel_RootObject::StaticScriptClass());
  const std::string Level = UnitDeclarationSource(LevelBindingUnit());
  // The line ends are part of the searched text, so the uses clause must name exactly this one
  // unit. In the same way the line end after "class" for TQor_Level_Room shows that the room is
  // declared without a parent class.
  EXPECT_NE(Level.find("\r\nuses Qor_Level_Root;\r\n"), std::string::npos) << Level;
  EXPECT_NE(Level.find("TQor_Level_Fog = class(TLevel_RootObject)"), std::string::npos);
  EXPECT_NE(Level.find("TQor_Level_Room = class\r\n"), std::string::npos);
  const std::string Portals = UnitDeclarationSource(LevelPortalBindingUnit());
  EXPECT_NE(Portals.find("\r\nuses Qor_Level;\r\n"), std::string::npos) << Portals;
}

// ---- before any map ----

TEST_F(LevelUnits, BeforeAnyMapTheLevelAndItsFogAreThere) {
  RunClean("F: TQor_Level_Fog;",
           " if Lv = nil then Test_Scene_Log('nil level');\r\n"
           " Test_Scene_Log(IntToStr(Lv.Room_Count) + ' ' + Lv.GetName);\r\n"
           " Test_Scene_Log('[' + Lv.GetFileName + ']');\r\n"
           " if Lv.GetRoomOfPlayer = nil then Test_Scene_Log('no room');\r\n"
           " F := Lv.GetFog;\r\n"
           " if F.Enabled then Test_Scene_Log('on') else Test_Scene_Log('off');\r\n"
           " Test_Scene_Log(IntToStr(F.FogMode));");
  // The list is compared whole, so the absence of 'nil level' proves that Lv was set. The brackets
  // make the empty file name visible, and the last entry is the fog's initial mode 1.
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"0 Level01", "[]", "no room", "off", "1"}));
  const int64_t FogHandle = HandleOf(&Fog());
  EXPECT_EQ(SingleResult("TQor_Level_Fog.FogStart", FogHandle), 0.0f);
  EXPECT_EQ(SingleResult("TQor_Level_Fog.FogEnd", FogHandle), 2.0f);
  EXPECT_EQ(SingleResult("TQor_Level_Fog.FogDensity", FogHandle), 0.35f);
}

TEST_F(LevelUnits, WithoutAnEngineTheLevelIsNil) {
  // The world's constructor has installed the roots, so they are taken away again here. RunMain
  // still assigns Lv before Body, and the assignment must give nil instead of ending the run.
  SetScriptBindingRoots(nullptr);
  RunClean("", " if Lv = nil then Test_Scene_Log('nil');");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"nil"});
}

// ---- the loaded fixture map ----

class LoadedLevelUnits : public LevelUnits {
 protected:
  // A fatal failure while loading also keeps the test body from running, so the tests below can
  // index rooms 0 and 1 without checking.
  void SetUp() override { LoadFixtureMap(); }
  int64_t RoomHandle(int Index) const { return HandleOf(&Room(Index)); }
  // The script "Units.Hide": clears its event portal's CheckVisible and logs "hide".
  void AddHideScript() {
    Harness.AddLevelUnit(
        "Hide",
        "unit Hide;\r\nuses Qor_Level_Portals, Qor_ScriptManager, Test_Scene;\r\n"
        "var P: TLevel_Portal;\r\n"
        "begin\r\n P := Qor_ScriptManager_GetEventObject;\r\n P.SetCheckVisible(False);\r\n"
        " Test_Scene_Log('hide');\r\nend.\r\n");
  }
};

TEST_F(LoadedLevelUnits, HeaderGettersGiveTheMapsFields) {
  // The expected values come from a level built in memory by the same builder that filled the map
  // file, so the comparison covers saving, loading and the script getters together.
  TLevel Written;
  BuildFixtureLevel(Written);
  RunClean("",
           " Test_Scene_Log(Lv.GetName);\r\n Test_Scene_Log(Lv.GetAuthor);\r\n"
           " Test_Scene_Log(Lv.GetDescription);\r\n Test_Scene_Log(IntToStr(Lv.GetLevelType));\r\n"
           " Test_Scene_Log(IntToStr(Lv.GetVersion));\r\n"
           " Test_Scene_Log(IntToStr(Lv.GetEngineVersion));\r\n Test_Scene_Log(Lv.GetFileName);");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{Written.Name, Written.Author, Written.Description,
                                                  std::to_string(Written.LevelType),
                                                  std::to_string(Written.Version),
                                                  std::to_string(Written.EngineVersion), MapFile}));
  // One fixed name anchors the test: had the builder set nothing, both sides would hold equal
  // default headers and the comparison above would still pass.
  EXPECT_EQ(Written.Name, "Fixture Hall");
}

TEST_F(LoadedLevelUnits, RoomsByIndexAndByExactName) {
  RunClean("R: TQor_Level_Room;",
           " R := Lv.Room_Item(1);\r\n Test_Scene_Log(R.GetRootObject.GetName);\r\n"
           " if Lv.Room_ItemN('Gallery') = R then Test_Scene_Log('same');\r\n"
           " if Lv.Room_ItemN('gallery') = nil then Test_Scene_Log('case kept');\r\n"
           " Test_Scene_Log(IntToStr(Lv.Room_Count));");
  // "same" shows that index and name lead to the same object, and "case kept" that 'gallery' does
  // not find "Gallery".
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"Gallery", "same", "case kept", "2"}));
}

// The engine's level renders, so its room list refuses an index out of range.
TEST_F(LoadedLevelUnits, RoomItemOutOfRangeEndsTheRunWithTheListError) {
  // With two rooms, 2 is the first index past the end and -1 the first below the start. RunMain is
  // used directly because the script must compile but is expected to fail while running.
  for (const int Index : {2, -1}) {
    ASSERT_TRUE(RunMain("R: TQor_Level_Room;", " R := Lv.Room_Item(" + std::to_string(Index) +
                                                   ");\r\n Test_Scene_Log('after');"));
    // The literal is split after \xFC because b and e are hexadecimal digits: written in one
    // piece, the escape would swallow the "be" that follows. The byte is the u with umlaut in
    // Latin-1. For index 2 the searched text ends in "(2)".
    EXPECT_NE(Harness.RunTimeError().find("Listenindex \xFC"
                                          "berschreitet das Maximum (" +
                                          std::to_string(Index) + ")"),
              std::string::npos)
        << Harness.RunTimeError();
    // Nothing was logged, so the failing call ended the script before its next statement.
    EXPECT_TRUE(SceneLog().empty());
  }
}

TEST_F(LoadedLevelUnits, TheRoomOfThePlayerBecomesTheCurrentRoom) {
  // The current room starts as the hall, so that the change made by GetRoomOfPlayer can be seen.
  // The getter has a side effect: besides returning the gallery, in which the camera at x = 40
  // lies, it stores it as CurrentRoom.
  Level().CurrentRoom = &Room(0);
  vCameraPosition = {40, 0, 0};
  RunClean("", " Test_Scene_Log(Lv.GetRoomOfPlayer.GetRootObject.GetName);");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"Gallery"});
  EXPECT_EQ(Level().CurrentRoom, &Room(1));
  // This point lies in no room. The script gets nil, but CurrentRoom keeps the gallery from the
  // call before and is not cleared.
  vCameraPosition = {1000, 0, 0};
  RunClean("", " if Lv.GetRoomOfPlayer = nil then Test_Scene_Log('none');");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"none"});
  EXPECT_EQ(Level().CurrentRoom, &Room(1));
}

TEST_F(LoadedLevelUnits, RoomCenterIsTheBoundsCubesPositionOrZeroBehindAPlane) {
  // The three 9s are placeholders for the output parameters. As neither expected centre contains a
  // 9, a component that the routine left unwritten would show up.
  const auto Center = [this] {
    const TCallOutcome Got =
        CallRoutine("TQor_Level_Room.GetRoomCenter", {RoomHandle(1), 9.0f, 9.0f, 9.0f});
    EXPECT_FALSE(Got.Error);
    return std::vector<float>{ArgSingle(Got, 1), ArgSingle(Got, 2), ArgSingle(Got, 3)};
  };
  EXPECT_EQ(Center(), (std::vector<float>{40, 0, 0}));
  // Moving the first child down brings a plane to the front of the geometry group. The centre is
  // then no longer read from the bounds cube, although the cube is still among the children, and
  // comes out as zeros.
  RunClean("", " Lv.Room_Item(1).GetGeometryObject.GetChildren.MoveOnDownI(0);");
  ASSERT_NE(dynamic_cast<TLevel_Plane*>(Room(1).Geometry->Children.ItemI(0)), nullptr);
  EXPECT_EQ(Center(), (std::vector<float>{0, 0, 0}));
}

// Each getter gives the room's own member.
TEST_F(LoadedLevelUnits, RoomGettersGiveTheRoomsMembers) {
  // This list and Members below run in parallel: entry n of one is checked against entry n of the
  // other, so a getter added here needs its member at the same position.
  const std::vector<std::string> Getters{
      "GetRoomPortals",       "GetShaderElements",       "GetReflectElements", "GetBlendedElements",
      "GetPostSceneElements", "GetMenuElementsElements", "GetRootObject",      "GetGeometryObject",
      "GetLightsObject",      "GetPositionsObject"};
  for (const int Index : {0, 1}) {
    TLevelRoom& R = Room(Index);
    const std::vector<TScriptObject*> Members{R.RoomPortals.get(),
                                              R.ShaderElements.get(),
                                              R.ReflectElements.get(),
                                              R.BlendedElements.get(),
                                              R.PostSceneElements.get(),
                                              R.MenuElements.get(),
                                              R.Root.get(),
                                              R.Geometry.Get(),
                                              R.Lights.Get(),
                                              R.Positions.Get()};
    for (size_t Member = 0; Member < Getters.size(); ++Member) {
      const std::string Getter = "TQor_Level_Room." + Getters[Member];
      // Without this check a missing member would match a getter that returns nil, and the
      // comparison would prove nothing.
      ASSERT_NE(Members[Member], nullptr) << Getter;
      EXPECT_EQ(ResultObject(CallRoutine(Getter, {RoomHandle(Index)})), Members[Member])
          << Getter << " of room " << Index;
    }
  }
}

// Scripts may list nodes in the holders, never move them: they have no parent.
TEST_F(LoadedLevelUnits, TheFiveRenderListHoldersAreDifferentNodesWithoutParent) {
  // The set drops duplicates, so a size of 5 at the end means that no two getters share a holder.
  std::set<TScriptObject*> Holders;
  for (const char* Getter :
       {"TQor_Level_Room.GetShaderElements", "TQor_Level_Room.GetReflectElements",
        "TQor_Level_Room.GetBlendedElements", "TQor_Level_Room.GetPostSceneElements",
        "TQor_Level_Room.GetMenuElementsElements"}) {
    auto* Holder =
        dynamic_cast<TLevel_RootObject*>(ResultObject(CallRoutine(Getter, {RoomHandle(0)})));
    ASSERT_NE(Holder, nullptr) << Getter;
    EXPECT_EQ(Holder->Parent(), nullptr) << Getter;
    Holders.insert(Holder);
  }
  EXPECT_EQ(Holders.size(), 5u);
}

TEST_F(LoadedLevelUnits, RoomStateKeepsTheLowByte) {
  // 300 is 256 + 44, so the byte that holds the state keeps 44, and the script reads back the same
  // value.
  RunClean("R: TQor_Level_Room;",
           " R := Lv.Room_Item(0);\r\n R.SetLevelRoomState(300);\r\n"
           " Test_Scene_Log(IntToStr(R.GetLevelRoomState));");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"44"});
  EXPECT_EQ(Room(0).LevelRoomState, 44);
}

TEST_F(LoadedLevelUnits, SortObjectsOnALoadedRoomMovesNothing) {
  // Collects each group under the room's root followed by its direct children, in list order.
  // Comparing two such lists finds a moved, added or removed node at these two depths.
  const auto Tree = [this] {
    std::vector<const TLevel_RootObject*> Nodes;
    const TLevel_RootObject& Root = *Room(0).Root;
    for (int Index = 0; Index < Root.Children.Count(); ++Index) {
      const TLevel_RootObject* Group = Root.Children.ItemI(Index);
      Nodes.push_back(Group);
      for (int Child = 0; Child < Group->Children.Count(); ++Child) {
        Nodes.push_back(Group->Children.ItemI(Child));
      }
    }
    return Nodes;
  };
  const std::vector<const TLevel_RootObject*> Before = Tree();
  // The fixed count keeps the comparison below from passing on an empty or partly loaded tree.
  ASSERT_EQ(Before.size(), 7u);
  RunClean("", " Lv.Room_Item(0).SortObjects;");
  EXPECT_EQ(Tree(), Before);
  EXPECT_EQ(Room(0).Geometry.Get(), Before[0]);
}

// A group that a script freed reads nil.
TEST_F(LoadedLevelUnits, AFreedGroupReadsNil) {
  // The getter is asked again in the same script, before any flush has destroyed the node: being
  // freed is enough to make it nil. The direct call after FlushFreedNodes checks the same once the
  // node is really gone.
  RunClean("R: TQor_Level_Room;",
           " R := Lv.Room_Item(1);\r\n"
           " R.GetRootObject.GetChildren.DeleteO(R.GetLightsObject, True);\r\n"
           " if R.GetLightsObject = nil then Test_Scene_Log('nil');");
  FlushFreedNodes();
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"nil"});
  EXPECT_EQ(ResultObject(CallRoutine("TQor_Level_Room.GetLightsObject", {RoomHandle(1)})), nullptr);
}

TEST_F(LoadedLevelUnits, LevelGettersGiveTheLevelsOwnListAndFog) {
  // These checks compare addresses, so a getter that handed out a copy or a newly made object
  // would fail.
  const int64_t Lv = HandleOf(&Level());
  EXPECT_EQ(ResultObject(CallRoutine("TQor_Level.GetPortals", {Lv})), Level().Portals.get());
  EXPECT_EQ(ResultObject(CallRoutine("TQor_Level.GetFog", {Lv})), Level().Fog.get());
  EXPECT_EQ(ResultObject(CallRoutine("Qor_Level_GetLevel", {})), &Level());
}

// ---- fog ----

TEST_F(LevelUnits, FogColourTravelsInItsOrderWithoutLoss) {
  // Four different values reveal swapped channels. Decimals such as 0.1 have no exact binary form,
  // so the exact comparison would also show a trip through a coarser format.
  const int64_t F = HandleOf(&Fog());
  ASSERT_FALSE(CallRoutine("TQor_Level_Fog.SetFogColor", {F, 0.1f, 0.2f, 0.3f, 0.4f}).Error);
  EXPECT_EQ(Fog().FogColor.x, 0.1f);
  EXPECT_EQ(Fog().FogColor.y, 0.2f);
  EXPECT_EQ(Fog().FogColor.z, 0.3f);
  EXPECT_EQ(Fog().FogColor.w, 0.4f);
  // The zeros passed in are overwritten by the getter, whose four results come back as arguments 1
  // to 4 after Self.
  const TCallOutcome Got = CallRoutine("TQor_Level_Fog.FogColor", {F, 0.0f, 0.0f, 0.0f, 0.0f});
  EXPECT_EQ((std::vector<float>{ArgSingle(Got, 1), ArgSingle(Got, 2), ArgSingle(Got, 3),
                                ArgSingle(Got, 4)}),
            (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

TEST_F(LevelUnits, FogSettersStoreWithoutChecks) {
  RunClean("F: TQor_Level_Fog;",
           " F := Lv.GetFog;\r\n F.SetFogMode(258);\r\n F.SetFogStart(-3.5);\r\n"
           " F.SetFogEnd(120.25);\r\n F.SetFogDensity(0.125);\r\n F.SetEnabled(True);\r\n"
           " Test_Scene_Log(IntToStr(F.FogMode));\r\n"
           " if F.Enabled then Test_Scene_Log('on');");
  // 258 is 256 + 2, and the mode keeps just its low byte, so the script reads 2. The negative
  // start is stored as given. The fractions used are exact in binary, so the script's decimal
  // literals equal the float literals below.
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"2", "on"}));
  EXPECT_EQ(Fog().FogMode, 2);
  EXPECT_EQ(Fog().FogStart, -3.5f);
  EXPECT_EQ(Fog().FogEnd, 120.25f);
  EXPECT_EQ(Fog().FogDensity, 0.125f);
  EXPECT_EQ(Fog().Enabled, 1);
  // The byte 2 is no True.
  ASSERT_FALSE(CallRoutine("TQor_Level_Fog.SetEnabled", {HandleOf(&Fog()), int64_t{2}}).Error);
  // The field held 1 from the script above. The byte 2 is therefore not ignored and not stored as
  // 2, but overwrites the field with 0.
  EXPECT_EQ(Fog().Enabled, 0);
}

// This program has no GL context: the render step would abort inside the loader.
TEST_F(LevelUnits, FogDoRenderWithoutAContextDoesNothing) {
  // The field is set directly, so the script has nothing to do but call DoRender. The logged
  // 'after' shows that the call returned and the run went on.
  Fog().Enabled = 1;
  RunClean("", " Lv.GetFog.DoRender;\r\n Test_Scene_Log('after');");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"after"});
}

// ---- portals ----

TEST_F(LoadedLevelUnits, PortalsByIndexAndByExactName) {
  RunClean("P: TLevel_Portal;",
           " Test_Scene_Log(IntToStr(Qor_Lv_Portal_Count(Lv)));\r\n"
           " P := Qor_Lv_Portel_GetByIndex(Lv, 1);\r\n"
           " if Qor_Lv_Portal_GetByName(Lv, 'Window') = P then Test_Scene_Log('same');\r\n"
           " if Qor_Lv_Portel_GetByIndex(Lv, 2) = nil then Test_Scene_Log('index 2 nil');\r\n"
           " if Qor_Lv_Portel_GetByIndex(Lv, -1) = nil then Test_Scene_Log('index -1 nil');\r\n"
           " if Qor_Lv_Portal_GetByName(Lv, 'door') = nil then Test_Scene_Log('case kept');\r\n"
           " Test_Scene_Log(P.GetBeforeVisibleCheck + '|' + P.GetBeforeCalcVisibleCheck + '|');");
  // Door has index 0 and Window index 1. An index outside the list gives nil here, unlike
  // Room_Item, which ends the run. The bars delimit the two script names, so the missing second
  // name of Window is visible.
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"2", "same", "index 2 nil", "index -1 nil",
                                                  "case kept", "WindowCheck||"}));
}

TEST_F(LoadedLevelUnits, PortalSwitchesAndScriptNamesAreStored) {
  TLevel_Portal& Door = *Level().Portals->GetByName("Door");
  RunClean(
      "P: TLevel_Portal;",
      " P := Qor_Lv_Portal_GetByName(Lv, 'Door');\r\n"
      " if P.GetVisible then Test_Scene_Log('open');\r\n P.SetVisible(False);\r\n"
      " if P.GetVisible then Test_Scene_Log('open') else Test_Scene_Log('closed');\r\n"
      " P.SetCheckVisible(True);\r\n"
      " if P.GetCheckVisible then Test_Scene_Log('checked');\r\n"
      " P.SetBeforeVisibleCheck('Main.Seen');\r\n P.SetBeforeCalcVisibleCheck('Main.Hide');\r\n"
      " Test_Scene_Log(P.GetBeforeVisibleCheck + ' ' + P.GetBeforeCalcVisibleCheck);");
  EXPECT_EQ(SceneLog(),
            (std::vector<std::string>{"open", "closed", "checked", "Main.Seen Main.Hide"}));
  // The fields are read from the portal itself as well, so a getter and setter that agreed on some
  // other storage would not pass.
  EXPECT_EQ(Door.Visible, 0);
  EXPECT_EQ(Door.CheckVisible, 1);
  EXPECT_EQ(Door.BeforeVisibleCheck, "Main.Seen");
  EXPECT_EQ(Door.BeforeCalcVisibleCheck, "Main.Hide");
  // Booleans: only the byte 1 is True.
  for (const int64_t Byte : {int64_t{1}, int64_t{2}}) {
    ASSERT_FALSE(CallRoutine("TLevel_Portal.SetVisible", {HandleOf(&Door), Byte}).Error);
    // The byte 1 comes first and opens the door that the script had closed. The byte 2 then closes
    // it again, which shows that it is written as False and does not leave the old value standing.
    EXPECT_EQ(Door.Visible, Byte == 1 ? 1 : 0);
  }
}

TEST_F(LoadedLevelUnits, PortalRoutinesOnANilLevelEndTheRun) {
  for (const std::string Call :
       {"Qor_Lv_Portal_Count(nil)", "Qor_Lv_Portel_GetByIndex(nil, 0) <> nil",
        "Qor_Lv_Portal_GetByName(nil, 'Door') <> nil"}) {
    // Each call has to become a Boolean condition. The count has no comparison of its own, so " =
    // 2" is appended to it; the other two already contain "<>". The condition is not decided,
    // because the call inside it fails first.
    ASSERT_TRUE(RunMain("", " if " + Call + (Call.find("<>") == std::string::npos ? " = 2" : "") +
                                " then Test_Scene_Log('yes');\r\n Test_Scene_Log('after');"))
        << testing::PrintToString(Harness.CompileMessages());
    // The text before the bracket is the routine's name, which the error must mention:
    // "Qor_Lv_Portal_Count(nil)" gives "Qor_Lv_Portal_Count".
    const std::string Routine = Call.substr(0, Call.find('('));
    EXPECT_NE(Harness.RunTimeError().find(Routine), std::string::npos) << Harness.RunTimeError();
    EXPECT_TRUE(SceneLog().empty());
  }
}

// The portal's check fires the script a script named, with the portal as event object; an
// ordinary script's False lasts until the next check.
TEST_F(LoadedLevelUnits, ABeforeCalcVisibleCheckScriptClosesItsPortalForTheCheck) {
  AddHideScript();
  RunClean("P: TLevel_Portal;",
           " P := Qor_Lv_Portal_GetByName(Lv, 'Door');\r\n"
           " P.SetBeforeCalcVisibleCheck('Units.Hide');\r\n"
           " P.SetCheckVisible(False);");
  TLevel_Portal& Door = *Level().Portals->GetByName("Door");
  EXPECT_EQ(Door.CheckVisible, 0);
  // With false as first argument the script is not fired, and the CheckVisible of 0 left by Main
  // does not count: the portal passes.
  EXPECT_TRUE(Door.CheckVisibility(false, nullptr));
  EXPECT_TRUE(SceneLog().empty());
  // With true the check fires Units.Hide, whose False is set during the check and therefore
  // decides its result.
  EXPECT_FALSE(Door.CheckVisibility(true, nullptr));
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"hide"});
  EXPECT_EQ(Harness.RunTimeError(), "");
  // Window has no such script, so the same check lets it pass: the effect stays with the one
  // portal.
  EXPECT_TRUE(Level().Portals->GetByName("Window")->CheckVisibility(true, nullptr));
}

// ---- the visibility pass ----

// The camera in the hall near the origin, looking at the door to the gallery.
class PortalPass : public LoadedLevelUnits {
 protected:
  // The base SetUp has to run first, as it loads the rooms and portals that the pass works on. The
  // camera is then placed in the hall.
  void SetUp() override {
    LoadedLevelUnits::SetUp();
    vCameraPosition = {0, 1, 0};
  }
  // One pass as the frame runs it, frusta from the matrices; the gallery's state after it.
  int Pass() {
    // All states start at 0, so a 2 read afterwards was set by this pass and is not left over from
    // an earlier one.
    Level().SetRoomStates(0);
    TFrustum Frustum = ViewFrustum(vCameraPosition, kLookAtTheDoor);
    Level().CalcVisibleRooms(Level().GetRoomOfPoint(vCameraPosition), Frustum, vCameraPosition);
    // The hall holds the camera and must be marked in every pass, whatever the door does. The
    // returned state of the gallery is 2 when it was reached through the door and 0 when it was
    // not.
    EXPECT_EQ(Room(0).LevelRoomState, 2);
    return Room(1).LevelRoomState;
  }
  TLevel_Portal& Door() const { return *Level().Portals->GetByName("Door"); }

  static constexpr TVec3d kLookAtTheDoor{0, 90, 0};
};

TEST_F(PortalPass, AClosedPortalHidesTheRoomBehindItFromTheNextPass) {
  EXPECT_EQ(Pass(), 2);
  RunClean("P: TLevel_Portal;",
           " P := Qor_Lv_Portal_GetByName(Lv, 'Door');\r\n P.SetVisible(False);");
  // The second pass is the point of the test: a pass does not reset Visible, so the door stays
  // closed until a script opens it. CheckVisible behaves differently, as the next test shows.
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(Pass(), 0);
  RunClean("P: TLevel_Portal;",
           " P := Qor_Lv_Portal_GetByName(Lv, 'Door');\r\n P.SetVisible(True);");
  EXPECT_EQ(Pass(), 2);
}

TEST_F(PortalPass, CheckVisibleFromAnOrdinaryScriptLastsNoPass) {
  RunClean("P: TLevel_Portal;",
           " P := Qor_Lv_Portal_GetByName(Lv, 'Door');\r\n P.SetCheckVisible(False);");
  EXPECT_EQ(Door().CheckVisible, 0);
  // The pass sets CheckVisible back to 1 before it decides, so the False written beforehand has no
  // effect on it, and the field reads 1 afterwards.
  EXPECT_EQ(Pass(), 2);
  EXPECT_EQ(Door().CheckVisible, 1);
}

TEST_F(PortalPass, ACalculationScriptThatClearsCheckVisibleHidesTheRoomForThePass) {
  AddHideScript();
  RunClean(
      "P: TLevel_Portal;",
      " P := Qor_Lv_Portal_GetByName(Lv, 'Door');\r\n P.SetBeforeCalcVisibleCheck('Units.Hide');");
  // Here the False is written by the script that the check itself fires, after the reset, so it
  // holds for this pass. The single "hide" in the log shows that the script ran once.
  EXPECT_EQ(Pass(), 0);
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"hide"});
  EXPECT_EQ(Harness.RunTimeError(), "");
  RunClean("P: TLevel_Portal;",
           " P := Qor_Lv_Portal_GetByName(Lv, 'Door');\r\n P.SetBeforeCalcVisibleCheck('');");
  EXPECT_EQ(Pass(), 2);
}

TEST_F(PortalPass, AVisibleCheckNameSetByAScriptRunsOncePerPassWithThePortal) {
  RunClean("P: TLevel_Portal;",
           " P := Qor_Lv_Portal_GetByName(Lv, 'Door');\r\n P.SetBeforeVisibleCheck('Door.Seen');");
  // From here on script events are recorded instead of run, so "Door.Seen" needs no unit behind
  // it. Main has to run before the swap, because it is what stores the name in the portal.
  RecordingScriptTarget Scripts;
  SetScriptEventTarget(&Scripts);
  Pass();
  Pass();
  // The recorder is a local variable, so the manager must be the target again before the test
  // ends; otherwise later events would go to a destroyed object.
  SetScriptEventTarget(&Harness.Manager);
  const RecordingScriptTarget::Call Seen{&Door(), "Door.Seen"};
  // Two passes give two equal entries. As the whole list is compared, a second call within one
  // pass, or a call for Window's own script, would fail the test.
  EXPECT_EQ(Scripts.calls, (std::vector<RecordingScriptTarget::Call>{Seen, Seen}));
}

// ---- a second load ----

TEST_F(LoadedLevelUnits, AReloadStalesRoomsAndPortalsAndKeepsTheLevelFogAndList) {
  // Handles are taken as plain numbers before the reload, because the reload destroys the rooms
  // and portals. References such as Door must not be used after it, while an old handle can still
  // be tested.
  const int64_t Lv = HandleOf(&Level());
  const int64_t FogHandle = HandleOf(&Fog());
  const int64_t List = HandleOf(Level().Portals.get());
  TLevel_Portal& Door = *Level().Portals->GetByName("Door");
  // This change exists only in memory. The reload has to bring back the map's own "DoorCheck",
  // which the script reads at the end.
  Door.BeforeVisibleCheck = "Changed";
  const std::vector<std::pair<const char*, int64_t>> Kept{
      {"TQor_Level_Room.GetLevelRoomState", RoomHandle(0)},
      {"TQor_Level_Room.GetRoomPortals", RoomHandle(1)},
      {"TLevel_Portal.GetVisible", HandleOf(&Door)},
      {"TLevel_Portal.GetBeforeVisibleCheck", HandleOf(Level().Portals->GetByIndex(1))}};
  const int64_t RoomPortals = HandleOf(Room(1).RoomPortals.get());
  LoadFixtureMap();
  for (const auto& [Routine, Handle] : Kept) {
    const TCallOutcome Outcome = CallRoutine(Routine, {Handle});
    ASSERT_TRUE(Outcome.Error) << Routine;
    // rfind with position 0 can match only at the start, so this asks whether the message begins
    // with the routine's name.
    EXPECT_EQ(Outcome.Error->rfind(Routine, 0), 0u) << *Outcome.Error;
  }
  // A room's portal list is destroyed along with the room, so its handle is stale too, unlike that
  // of the level's own portal list.
  EXPECT_EQ(ResolveAnyScriptObject(static_cast<uint32_t>(RoomPortals)), nullptr);
  EXPECT_EQ(ResultObject(CallRoutine("Qor_Level_GetLevel", {})), &Level());
  // The handle from before the reload must still resolve to the fog that the getter returns, so
  // the object was kept and not replaced by an equal one.
  EXPECT_EQ(ResultObject(CallRoutine("TQor_Level.GetFog", {Lv})),
            ResolveAnyScriptObject(FogHandle));
  EXPECT_EQ(ResultObject(CallRoutine("TQor_Level.GetPortals", {Lv})), ResolveAnyScriptObject(List));
  // These two checks are needed because the comparisons above would also hold if both sides were
  // nil.
  EXPECT_NE(ResolveAnyScriptObject(FogHandle), nullptr);
  EXPECT_NE(ResolveAnyScriptObject(List), nullptr);
  RunClean(
      "P: TLevel_Portal;",
      " Test_Scene_Log(IntToStr(Lv.Room_Count) + ' ' + IntToStr(Qor_Lv_Portal_Count(Lv)));\r\n"
      " P := Qor_Lv_Portal_GetByName(Lv, 'Door');\r\n Test_Scene_Log(P.GetBeforeVisibleCheck);\r\n"
      " Lv.GetFog.SetFogMode(0);");
  // "2 2" shows that the second load replaced the rooms and portals; had it added to them, both
  // counts would be 4.
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"2 2", "DoorCheck"}));
  EXPECT_EQ(Fog().FogMode, 0);
}

// ---- texture binding of a subtree ----

class LevelUnitsTextures : public LevelUnits {
 protected:
  void SetUp() override {
    WriteFileBytes(Folders.UserTextures() / "useronly.qtp",
                   TexturePoolPackage("UserOnly", {"tex"}));
    // The scan has to come between the two file writes: it puts the first package into the index,
    // while the second file does not exist yet.
    Engine.ScanTexturePackages("", false);
    // Reachable by the path, but no package of the index.
    WriteFileBytes(Folders.Textures() / "x.qtp", TexturePoolPackage("X", {"tex"}));
    Known = Add("Known", "UserOnly");
    Unknown = Add("Unknown", "Nowhere");
    ByPath = Add("ByPath", "../Textures/x.qtp");
    // Scripts find the two trees under these names through Test_Scene_Node. The entries are plain
    // pointers; Tree and Others keep the ownership.
    SceneObjects() = {{"Known", Tree.get()}, {"Others", Others.get()}};
  }

  // Only "Known" goes under Tree and every other name under Others, so a test can bind one subtree
  // and check that the other is untouched.
  TLevel_Plane* Add(const char* Name, const char* Package) {
    TLevel_RootObject& Parent = std::string(Name) == "Known" ? *Tree : *Others;
    auto* Plane = TLevel_RootObject::Create<TLevel_Plane>(Parent);
    Plane->Name = Name;
    Plane->Texture1Package = Package;
    Plane->Texture1Name = "tex";
    return Plane;
  }

  // Outside every room: any subtree is accepted.
  std::unique_ptr<TLevel_RootObject> Tree = std::make_unique<TLevel_RootObject>();
  std::unique_ptr<TLevel_RootObject> Others = std::make_unique<TLevel_RootObject>();
  TLevel_Plane* Known = nullptr;
  TLevel_Plane* Unknown = nullptr;
  TLevel_Plane* ByPath = nullptr;
};

TEST_F(LevelUnitsTextures, APackageOfTheUserFolderIsOpenedThroughTheIndex) {
  // The pool's size is taken before the script runs, so the + 1 below means that binding the
  // subtree opened exactly one package.
  const int Pools = Level().TexturePool->Count();
  RunClean("", " Lv.ApplyTexturePool(Test_Scene_Node('Known'));");
  ASSERT_NE(Known->Texture1Pool, nullptr);
  EXPECT_EQ(Known->Texture1Pool, Level().TexturePool->GetEntryByName("UserOnly"));
  EXPECT_EQ(Level().TexturePool->Count(), Pools + 1);
}

TEST_F(LevelUnitsTextures, UnknownNamesAndPathsOpenNothing) {
  const int Pools = Level().TexturePool->Count();
  // Neither an unknown package nor a nil node is an error: RunClean requires that the run ends
  // normally. Known stays unbound as well, because its subtree was not passed.
  RunClean("", " Lv.ApplyTexturePool(Test_Scene_Node('Others'));\r\n Lv.ApplyTexturePool(nil);");
  EXPECT_EQ(Unknown->Texture1Pool, nullptr);
  EXPECT_EQ(ByPath->Texture1Pool, nullptr);
  EXPECT_EQ(Known->Texture1Pool, nullptr);
  EXPECT_EQ(Level().TexturePool->Count(), Pools);
}

// ---- failures ----

// What the failure table compares: the fog, the rooms, the portals and the pools.
std::string LevelState(const TLevel& L) {
  const TLevel_Fog& F = *L.Fog;
  std::string Text = std::to_string(F.Enabled) + " " + std::to_string(F.FogMode) + " " +
                     std::to_string(F.FogStart) + " " + std::to_string(F.FogEnd) + " " +
                     std::to_string(F.FogDensity) + " " + std::to_string(F.FogColor.x) + " " +
                     std::to_string(L.TexturePool->Count()) + " " + L.Name + ";";
  // The number of children under each root is part of the text, so a group that a failed call
  // removed or added would show.
  for (const std::unique_ptr<TLevelRoom>& R : L.Rooms) {
    Text += R->Root->Name + " " + std::to_string(R->LevelRoomState) + " " +
            std::to_string(R->Root->Children.Count()) + ";";
  }
  for (const TLevel_Portal* P : L.Portals->Items()) {
    Text += P->Name + " " + std::to_string(P->Visible) + " " + std::to_string(P->CheckVisible) +
            " " + P->BeforeVisibleCheck + " " + P->BeforeCalcVisibleCheck + ";";
  }
  // The current room's name closes the text because GetRoomOfPlayer changes that pointer and
  // nothing else listed here.
  return Text + (L.CurrentRoom == nullptr ? "" : L.CurrentRoom->Root->Name);
}

// Every method of the four classes, and every portal routine's level, on nil, on a stale
// handle and on an object of another class fails naming itself; the level stays as it was.
TEST_F(LoadedLevelUnits, EveryRoutineFailsOnABadObjectAndChangesNothing) {
  // The camera stands in the gallery, so a GetRoomOfPlayer that ran on the real level in spite of
  // its bad object would make the gallery the current room, which LevelState records.
  vCameraPosition = {40, 0, 0};
  // The object is taken over by value, so it is destroyed once the call is over. What remains is a
  // handle that was valid and now names nothing.
  const auto StaleHandle = [](auto Made) { return HandleOf(Made.get()); };
  const int64_t StaleLevel = StaleHandle(std::make_unique<TLevel>());
  const int64_t StaleRoom = StaleHandle(std::make_unique<TLevelRoom>());
  const int64_t StaleFog = StaleHandle(std::make_unique<TLevel_Fog>());
  const int64_t StalePortal = StaleHandle(std::make_unique<TLevel_Portal>());
  // The hall's root node is a live object, but neither a level, a room, a fog nor a portal. It
  // therefore tests the class check, where 0 and the stale handle test the lookup.
  const int64_t Node = HandleOf(Room(0).Root.get());
  const std::map<std::string, int64_t> Stale{{"TQor_Level", StaleLevel},
                                             {"TQor_Level_Room", StaleRoom},
                                             {"TQor_Level_Fog", StaleFog},
                                             {"TLevel_Portal", StalePortal},
                                             {"", StaleLevel}};
  const std::string Before = LevelState(Level());
  // The loop walks the units' own tables, so a routine added to one of them is covered without a
  // change here. A method of a new class needs an entry in Stale, or at() throws.
  for (const TScriptBindingUnit* Unit : {&LevelBindingUnit(), &LevelPortalBindingUnit()}) {
    for (const TScriptBindingRow& Row : Unit->Rows) {
      const std::string Name = Row.Name;
      const size_t Point = Name.find('.');
      // A free routine without parameters, such as Qor_Level_GetLevel, takes no object that could
      // be bad.
      if (Point == std::string::npos && Row.Signature->Params.empty()) continue;
      // The part before the point selects the stale handle: "TLevel_Portal.GetVisible" gets the
      // destroyed portal. Free routines have no point in their name and get the destroyed level,
      // since they take a level.
      const int64_t Gone = Stale.at(Point == std::string::npos ? "" : Name.substr(0, Point));
      for (const int64_t Bad : {int64_t{0}, Gone, Node}) {
        const TCallOutcome Outcome = CallRoutine(Name, ArgumentsFor(Row, Bad, Node, "Door"));
        ASSERT_TRUE(Outcome.Error) << Name << " on " << Bad;
        EXPECT_EQ(Outcome.Error->rfind(Name, 0), 0u) << *Outcome.Error;
      }
    }
  }
  // The state is compared once after all calls, so a difference tells that some routine changed
  // the level, but not which one.
  EXPECT_EQ(LevelState(Level()), Before);
}

}  // namespace
}  // namespace qorvex::test
