// The unit "Qor_Bots": its rows, the bot list's look-ups, the route position as scripts read it,
// the steering flags and their effect on the bot's next behaviour step, and bots or nodes that
// are gone, on the fixture level of path_bots_world.h with bots of the engine's list.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/script_event.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "path_bots_world.h"
#include "scene_script_unit.h"
#include "scriptbindings/engine_binding_units.h"

namespace qorvex::test {
namespace {

// Serves as both clock increment and step length in Update, so the two agree.
constexpr double kFrame = 0.05;

// GoogleTest builds this fixture anew for each test, so bots, nodes and the clock don't carry
// over. Tests set a bot's fields in C++, read them through a script run or a direct row call, and
// drive behaviour by hand through Update.
class BotsUnit : public testing::Test {
 protected:
  // A bot of the engine's list at node ID, active (it behaves at every update).
  TEngine_KI_Actor& AddBotAt(int ID) {
    TEngine_KI_Actor& Bot = *World.Engine.Bots().AddBot();
    Bot.Position = World.Node(ID)->GetFlatPosition();
    Bot.Active = true;
    return Bot;
  }
  void Update(TEngine_KI_Actor& Bot) {
    Time += kFrame;
    Bot.Update(World.Level(), nullptr, Time, kFrame);
  }
  // The bot's route: the path nodes of IDs, walked from Position (-1: none).
  static void SetRoute(TEngine_KI_Actor& Bot, const std::vector<TLevel_PathNode*>& Nodes,
                       int32_t Position) {
    // Clearing first lets a test call this again on the same bot and get a new route instead of a
    // longer one.
    Bot.Route.Clear();
    for (TLevel_PathNode* Node : Nodes) Bot.Route.Add(Node);
    Bot.RouteIndex = Position;
    // Item is asked even for -1 or a position past the end; the tests with an empty route expect
    // no current node from that.
    Bot.CurrentNode = Bot.Route.Item(Position);
  }
  TScriptObject* NodeRow(const std::string& Routine, TEngine_KI_Actor& Bot) {
    // Calls the row directly with the bot's handle as its one argument and resolves the result to
    // an object, so tests can compare it with the nodes of World by address.
    return ResultObject(CallRoutine("TQor_Bot." + Routine, {PathBotsWorld::HandleOf(&Bot)}));
  }

  PathBotsWorld World;
  double Time = 0;
};

TEST(BotsDeclarations, RowsAreThePartsNamesKindsAndOrder) {
  std::vector<std::string> Expected{
      "Qor_Engine_GetBotList(): TQor_BotList", "TQor_BotList.Count(): integer",
      "TQor_BotList.Bot(integer): TQor_Bot",   "TQor_BotList.CurrentBot(): TQor_Bot",
      "TQor_Bot.RunToTarget(): boolean",       "TQor_Bot.WaitTime(): single",
      "TQor_Bot.CurrentNode(): TLevel_PathNode", "TQor_Bot.TargetNode(): TLevel_PathNode",
      "TQor_Bot.NextNode(): TLevel_PathNode",  "TQor_Bot.PreviousNode(): TLevel_PathNode"};
  const std::array<const char*, 7> Flags{"ScriptDoWait", "ScriptDoFrwrd", "ScriptDoBackw",
                                         "ScriptDoLeft", "ScriptDoRight", "ScriptDoRun",
                                         "ScriptDoJump"};
  // Two loops, because the seven getters stand together before the seven setters in the expected
  // order.
  for (const char* Flag : Flags) Expected.push_back("TQor_Bot." + std::string(Flag) + "(): boolean");
  for (const char* Flag : Flags) Expected.push_back("TQor_Bot.Set" + std::string(Flag) + "(boolean)");
  Expected.emplace_back("TQor_Bot.ScriptOnHandle(): string");
  Expected.emplace_back("TQor_Bot.SetScriptOnHandle(string)");
  Expected.emplace_back("TQor_Bot.RouteTo(single, single, single)");
  // 10 rows written out, 7 getters, 7 setters and 3 last rows make 27, so a row lost from the
  // expected list itself is noticed.
  EXPECT_EQ(Expected.size(), 27u);
  ExpectUnitRows(BotsBindingUnit(), "Qor_Script_inc_Bots", "Qor_Bots", Expected);
  EXPECT_STREQ(TEngine_KI_List::StaticScriptClass().Name, "TQor_BotList");
  EXPECT_STREQ(TEngine_KI_Actor::StaticScriptClass().Name, "TQor_Bot");
}

TEST_F(BotsUnit, WithoutBotsTheListIsEmptyForEveryIndex) {
  // The loop asks for six indexes, -2 to 3, and the largest 32-bit integer makes seven, hence
  // seven "nil" before "no current".
  World.RunClean("I: integer;",
                 " Test_Scene_Log(IntToStr(Bots.Count));\r\n"
                 " for I := -2 to 3 do if Bots.Bot(I) = nil then Test_Scene_Log('nil');\r\n"
                 " if Bots.Bot(2147483647) = nil then Test_Scene_Log('nil');\r\n"
                 " if Bots.CurrentBot = nil then Test_Scene_Log('no current');");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"0", "nil", "nil", "nil", "nil", "nil", "nil",
                                                   "nil", "no current"}));
}

TEST_F(BotsUnit, TwoBotsAreAtTheirIndexesOnly) {
  TEngine_KI_Actor& First = AddBotAt(1);
  TEngine_KI_Actor& Second = AddBotAt(5);
  First.WaitUntil = 12.5;
  Second.Running = true;
  World.RunClean("",
                 " Test_Scene_Log(IntToStr(Bots.Count));\r\n"
                 " if Bots.Bot(2) = nil then Test_Scene_Log('no third');\r\n"
                 " Test_Scene_Log(FloatToStr(Bots.Bot(0).WaitTime) + ' ' + FloatToStr(Bots.Bot(1).WaitTime));\r\n"
                 " if Bots.Bot(1).RunToTarget and (Bots.Bot(0).RunToTarget = False) then Test_Scene_Log('runs');");
  // WaitTime reads WaitUntil: 12.5 was set on the first bot, and -1 is what a new bot has.
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"2", "no third", "12.5 -1", "runs"}));
  const int64_t List = PathBotsWorld::HandleOf(&World.Engine.Bots());
  EXPECT_EQ(ResultObject(CallRoutine("Qor_Engine_GetBotList", {})), &World.Engine.Bots());
  EXPECT_EQ(ResultObject(CallRoutine("TQor_BotList.Bot", {List, int64_t{0}})), &First);
  EXPECT_EQ(ResultObject(CallRoutine("TQor_BotList.Bot", {List, int64_t{1}})), &Second);
}

// The bot's script fires at the start of its behaviour step and sees it as the current bot;
// the list keeps it afterwards until the list is cleared.
TEST_F(BotsUnit, TheCurrentBotIsTheOneWhoseUpdateRunsUntilTheListIsCleared) {
  AddBotAt(1);
  TEngine_KI_Actor& Second = AddBotAt(5);
  World.Harness.AddLevelUnit(
      "OnHandle",
      "unit OnHandle;\r\nuses Qor_Bots, Test_Scene;\r\nvar Bots: TQor_BotList;\r\nbegin\r\n"
      " Bots := Qor_Engine_GetBotList;\r\n"
      " if Bots.CurrentBot = Bots.Bot(1) then Test_Scene_Log('second ' + Bots.CurrentBot.ScriptOnHandle);\r\n"
      "end.\r\n");
  World.RunClean("", " Bots.Bot(1).SetScriptOnHandle('Units.OnHandle');");
  EXPECT_EQ(Second.ScriptOnHandle, "Units.OnHandle");
  // Events go to the manager that holds the unit OnHandle, so the target has to be set before the
  // first Update.
  SetScriptEventTarget(&World.Harness.Manager);
  Update(*World.Engine.Bots().GetBot(0));
  EXPECT_TRUE(SceneLog().empty());
  Update(Second);
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"second Units.OnHandle"});
  World.RunClean("", " if Bots.CurrentBot = Bots.Bot(1) then Test_Scene_Log('kept');");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"kept"});
  // The handle is taken while the bot exists: after Clear the reference Second must not be used,
  // and the stale handle is what the last call tries.
  const int64_t Kept = PathBotsWorld::HandleOf(&Second);
  World.Engine.Bots().Clear();
  // With a new bot in the list, the nil below can't come from the list merely being empty.
  World.Engine.Bots().AddBot();
  World.RunClean("", " if Bots.CurrentBot = nil then Test_Scene_Log('none');");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"none"});
  const TCallOutcome Gone = CallRoutine("TQor_Bot.ScriptOnHandle", {Kept});
  ASSERT_TRUE(Gone.Error);
  // rfind with position 0 is a starts-with check: the error text begins with the name of the
  // routine called.
  EXPECT_EQ(Gone.Error->rfind("TQor_Bot.ScriptOnHandle", 0), 0u) << *Gone.Error;
}

// A current bot that is not (or no longer) one of the list's bots is not handed out.
TEST_F(BotsUnit, ACurrentBotTheListDoesNotHoldIsNil) {
  TEngine_KI_List Other;
  // This bot is alive but belongs to another list, so being a live object is not enough for the
  // row.
  TEngine_KI_Actor* Stray = Other.AddBot();
  World.Engine.Bots().CurrentBot = Stray;
  EXPECT_EQ(ResultObject(CallRoutine("TQor_BotList.CurrentBot",
                                     {PathBotsWorld::HandleOf(&World.Engine.Bots())})),
            nullptr);
  // Other ends with the test body, before the fixture's World, so the pointer to its bot is taken
  // out first.
  World.Engine.Bots().CurrentBot = nullptr;
}

// Each setter changes its own flag only, and the getter reads it back.
TEST_F(BotsUnit, EachSteeringFlagSetterChangesOnlyItsFlag) {
  TEngine_KI_Actor& Bot = AddBotAt(2);
  const std::array<std::pair<const char*, bool TEngine_KI_Actor::*>, 7> Flags{{
      {"ScriptDoWait", &TEngine_KI_Actor::ScriptDoWait},
      {"ScriptDoFrwrd", &TEngine_KI_Actor::ScriptDoFrwrd},
      {"ScriptDoBackw", &TEngine_KI_Actor::ScriptDoBackw},
      {"ScriptDoLeft", &TEngine_KI_Actor::ScriptDoLeft},
      {"ScriptDoRight", &TEngine_KI_Actor::ScriptDoRight},
      {"ScriptDoRun", &TEngine_KI_Actor::ScriptDoRun},
      {"ScriptDoJump", &TEngine_KI_Actor::ScriptDoJump},
  }};
  const int64_t Self = PathBotsWorld::HandleOf(&Bot);
  for (const auto& [Name, Field] : Flags) {
    // The value 2 is stored as false, so a boolean argument isn't simply true for anything but
    // zero.
    for (const auto& [Byte, Stored] : std::vector<std::pair<int64_t, bool>>{{1, true}, {2, false}}) {
      for (const auto& Other : Flags) Bot.*Other.second = false;
      ASSERT_FALSE(CallRoutine("TQor_Bot.Set" + std::string(Name), {Self, Byte}).Error);
      for (const auto& [OtherName, OtherField] : Flags) {
        // With 1 exactly one of the seven flags is true afterwards, with 2 none is.
        EXPECT_EQ(Bot.*OtherField, OtherField == Field && Stored) << Name << " " << OtherName;
      }
      EXPECT_EQ(IntegerResult(CallRoutine("TQor_Bot." + std::string(Name), {Self})), Stored ? 1 : 0);
    }
  }
}

TEST_F(BotsUnit, ForwardAndJumpLeaveWaitAndRunAsTheyAre) {
  AddBotAt(2);
  // The flags are independent storage: wait and forward are both on after the first two setters,
  // and clearing forward leaves wait on.
  World.RunClean("B: TQor_Bot;",
                 " B := Bots.Bot(0);\r\n B.SetScriptDoWait(True);\r\n B.SetScriptDoFrwrd(True);\r\n"
                 " if B.ScriptDoFrwrd and B.ScriptDoWait then Test_Scene_Log('forward, waits');\r\n"
                 " B.SetScriptDoJump(True);\r\n"
                 " if B.ScriptDoJump and (B.ScriptDoRun = False) then Test_Scene_Log('jumps, walks');\r\n"
                 " B.SetScriptDoFrwrd(False);\r\n"
                 " if (B.ScriptDoFrwrd = False) and B.ScriptDoWait then Test_Scene_Log('stands, waits');");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"forward, waits", "jumps, walks", "stands, waits"}));
}

// A bot walking its route stops moving forward at its next behaviour step once a script set
// ScriptDoWait, and walks on when it is cleared.
TEST_F(BotsUnit, AWaitSetByAScriptStopsTheBotAtItsNextStep) {
  TEngine_KI_Actor& Bot = AddBotAt(1);
  SetRoute(Bot, {World.Node(1), World.Node(2), World.Node(3)}, 1);
  Bot.Waypoint = World.Node(2)->GetFlatPosition();
  Update(Bot);
  ASSERT_TRUE(Bot.MoveForward);
  World.RunClean("", " Bots.Bot(0).SetScriptDoWait(True);");
  // Setting the flag doesn't touch the movement itself; the next Update acts on it.
  EXPECT_TRUE(Bot.MoveForward);
  Update(Bot);
  EXPECT_FALSE(Bot.MoveForward);
  World.RunClean("", " Bots.Bot(0).SetScriptDoWait(False);");
  Update(Bot);
  EXPECT_TRUE(Bot.MoveForward);
}

struct TRouteCase {
  int32_t Position;
  int Target;  // path-node ids; 0: nil
  int Next;
  int Previous;
};

class BotRoutePosition : public BotsUnit, public testing::WithParamInterface<TRouteCase> {};

TEST_P(BotRoutePosition, NeighboursAreTheRouteEntriesAroundThePosition) {
  TEngine_KI_Actor& Bot = AddBotAt(2);
  // The ids are the indexes plus 2, so a row that mixed up index and id would give a different
  // result.
  SetRoute(Bot, {World.Node(2), World.Node(3), World.Node(4)}, GetParam().Position);
  const auto Node = [this](int ID) -> TScriptObject* { return ID == 0 ? nullptr : World.Node(ID); };
  EXPECT_EQ(NodeRow("TargetNode", Bot), Node(GetParam().Target));
  EXPECT_EQ(NodeRow("NextNode", Bot), Node(GetParam().Next));
  EXPECT_EQ(NodeRow("PreviousNode", Bot), Node(GetParam().Previous));
  EXPECT_EQ(NodeRow("CurrentNode", Bot), Bot.CurrentNode);
}

// The target is the last entry, node 4, wherever the bot is. At position 1 the next entry is index
// 2, node 4, and the previous one index 0, node 2. At -1 the next node is nil although index 0
// exists, so position plus one is not enough to find it.
INSTANTIATE_TEST_SUITE_P(ThreeNodes, BotRoutePosition,
                         testing::Values(TRouteCase{-1, 4, 0, 0}, TRouteCase{0, 4, 3, 0},
                                         TRouteCase{1, 4, 4, 2}, TRouteCase{2, 4, 0, 3}));

TEST_F(BotsUnit, AnEmptyRouteHasNoNodes) {
  TEngine_KI_Actor& Bot = AddBotAt(2);
  // From -1 the next index would be 0, and from 1 the previous would be 0, so index 0 is also
  // tried while nothing is there.
  for (int32_t Position : {-1, 0, 1}) {
    SetRoute(Bot, {}, Position);
    for (const char* Routine : {"CurrentNode", "TargetNode", "NextNode", "PreviousNode"}) {
      EXPECT_EQ(NodeRow(Routine, Bot), nullptr) << Routine << " " << Position;
    }
  }
  World.RunClean("B: TQor_Bot;",
                 " B := Bots.Bot(0);\r\n"
                 " if (B.TargetNode = nil) and (B.NextNode = nil) and (B.PreviousNode = nil) and"
                 " (B.CurrentNode = nil) then Test_Scene_Log('no nodes');");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"no nodes"});
}

// A script frees the node the bot heads for: until the flush the node has no handle any more,
// and once it is destroyed the rows drop the route through it, all before the bot's next
// update.
TEST_F(BotsUnit, ANodeAScriptFreedIsNotHandedOutBeforeTheBotsNextUpdate) {
  TEngine_KI_Actor& Bot = AddBotAt(2);
  SetRoute(Bot, {World.Node(2), World.Node(3), World.Node(4)}, 1);
  // Position 1 makes node 3 the one freed. Within the same run CurrentNode is already nil while
  // NextNode still gives node 4, so the route stays until the node is destroyed.
  World.RunClean("B: TQor_Bot; N: TLevel_PathNode;",
                 " B := Bots.Bot(0);\r\n N := B.CurrentNode;\r\n"
                 " Test_Scene_Log(IntToStr(N.UniqueID));\r\n"
                 " L.GetChildren.DeleteO(N, True);\r\n"
                 " if (B.CurrentNode = nil) and (B.NextNode.UniqueID = 4) then Test_Scene_Log('nil');");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"3", "nil"}));
  EXPECT_EQ(FlushFreedNodes(), 1u);
  // PreviousNode comes first although node 2 was not freed: that row itself has to notice the
  // destroyed node and drop the whole route, without help from CurrentNode.
  for (const char* Routine : {"PreviousNode", "NextNode", "TargetNode", "CurrentNode"}) {
    EXPECT_EQ(NodeRow(Routine, Bot), nullptr) << Routine;
  }
  // Reading a row changed the bot: its route is emptied and its node cleared with no Update in
  // between.
  EXPECT_EQ(Bot.Route.Count(), 0);
  EXPECT_EQ(Bot.CurrentNode, nullptr);
}

TEST_F(BotsUnit, ABotsKeptHandleFailsAfterTheLevelUnloads) {
  TEngine_KI_Actor& Bot = AddBotAt(1);
  const int64_t Kept = PathBotsWorld::HandleOf(&Bot);
  const int64_t List = PathBotsWorld::HandleOf(&World.Engine.Bots());
  World.Engine.UnloadLevel(true);
  EXPECT_EQ(World.Engine.Bots().Count(), 0);
  // A flag, a node and a number row: each must fail with an error instead of giving false, nil or
  // 0 for a bot that is gone.
  for (const char* Routine : {"TQor_Bot.ScriptDoWait", "TQor_Bot.CurrentNode", "TQor_Bot.WaitTime"}) {
    const TCallOutcome Outcome = CallRoutine(Routine, {Kept});
    ASSERT_TRUE(Outcome.Error) << Routine;
    EXPECT_EQ(Outcome.Error->rfind(Routine, 0), 0u) << *Outcome.Error;
  }
  // The list outlives its bots, so its old handle still works and reports 0.
  EXPECT_EQ(IntegerResult(CallRoutine("TQor_BotList.Count", {List})), 0);
  // These are plain pointers to nodes of the unloaded level, so they are dropped before anything
  // can follow one.
  World.Nodes.clear();
}

// "TQor_Bot.RouteTo" drops the route the bot walks and takes the table's route from the node
// nearest the bot (node 2) to the node nearest the point.
TEST_F(BotsUnit, RouteToTakesTheRouteToTheNodeNearestThePoint) {
  // RouteTo takes its route from the table, so the routes from each node must be built before the
  // first call.
  for (TLevel_PathNode* Node : World.Nodes) World.Level().PathNodeTable->BuildRoutesFrom(Node, &World.Root());
  TEngine_KI_Actor& Bot = AddBotAt(2);
  struct RouteToCase {
    const char* goal;
    int target;
    int count;
  };
  // The count includes the start, node 2, and the target: the route to node 1 has just these two
  // entries, the one to node 5 has two more between them.
  const std::array Cases{RouteToCase{"7.5, 0.0, 0.5", 5, 4}, RouteToCase{"-3.0, 9.0, 0.0", 1, 2},
                         RouteToCase{"5.2, 0.0, -1.0", 4, 3}};
  for (const RouteToCase& Case : Cases) {
    SCOPED_TRACE(Case.goal);
    // The old route has three entries and position 1, so leftover entries or an index not reset
    // would show in the checks below.
    SetRoute(Bot, {World.Node(3), World.Node(2), World.Node(1)}, 1);
    World.RunClean("", std::string(" Bots.Bot(0).RouteTo(") + Case.goal + ");");
    EXPECT_EQ(Bot.Route.Count(), Case.count);
    EXPECT_EQ(Bot.RouteIndex, 0);
    EXPECT_EQ(Bot.Route.Item(0), World.Node(2));
    EXPECT_EQ(NodeRow("TargetNode", Bot), World.Node(Case.target));
  }
}

TEST_F(BotsUnit, WithoutAGameEngineThereIsNoBotList) {
  SetScriptBindingRoots(nullptr);
  EXPECT_EQ(ResultObject(CallRoutine("Qor_Engine_GetBotList", {})), nullptr);
  TEngine_KI_Actor& Bot = AddBotAt(1);
  SetRoute(Bot, {World.Node(1), World.Node(2)}, 0);
  // The bot does have a node at position 0, yet the row gives nil: the node rows depend on the
  // engine too, not just on the bot.
  EXPECT_EQ(NodeRow("CurrentNode", Bot), nullptr);
}

}  // namespace
}  // namespace qorvex::test
