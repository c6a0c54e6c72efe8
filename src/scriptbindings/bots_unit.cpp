#include <array>

#include "engine/engine_game.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "level/level.h"
#include "level/path_node.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/engine_binding_units.h"

namespace qorvex {

namespace {

using TBot = TEngine_KI_Actor;

// The game layer's bot list, which lives as long as the engine; nil without one.
TEngine_KI_List* GetBotList() {
  auto* Engine = dynamic_cast<TQorvexEngine_Game*>(ScriptBindingRoots().Engine());
  return Engine == nullptr ? nullptr : &Engine->Bots();
}

// TQor_BotList.
int32_t Count(TEngine_KI_List& Self) { return Self.Count(); }
TBot* Bot(TEngine_KI_List& Self, int32_t Index) { return Self.GetBot(Index); }
// The list keeps its current bot after the update; handed out only while the list still holds
// it (compared, never read: a cleared list freed it).
TBot* CurrentBot(TEngine_KI_List& Self) {
  for (int32_t Index = 0; Index < Self.Count(); ++Index) {
    if (Self.GetBot(Index) == Self.CurrentBot) return Self.CurrentBot;
  }
  return nullptr;
}

// TQor_Bot. Between a script freeing a node and the bot's next update the bot still holds it:
// the node rows run the bot's freed-node check against the level it walks in (the engine's)
// first. Without an engine no node is handed out.
const TBot* Checked(TBot& Self) {
  TQorvexEngine_Base* Engine = ScriptBindingRoots().Engine();
  if (Engine == nullptr) return nullptr;
  Self.DropFreedNodes(Engine->Level());
  return &Self;
}
TLevel_PathNode* CurrentNode(TBot& Self) {
  const TBot* Bot = Checked(Self);
  return Bot == nullptr ? nullptr : Bot->CurrentNode;
}
TLevel_PathNode* TargetNode(TBot& Self) {
  const TBot* Bot = Checked(Self);
  return Bot == nullptr ? nullptr : Bot->Route.Item(Bot->Route.Count() - 1);
}
// The route entry Offset places from the route position; nil while no route is walked.
template <int32_t Offset>
TLevel_PathNode* RouteNeighbour(TBot& Self) {
  const TBot* Bot = Checked(Self);
  if (Bot == nullptr || Bot->RouteIndex == -1) return nullptr;
  return Bot->Route.Item(Bot->RouteIndex + Offset);
}

// Drops the route and starts one to the path node nearest (X, Y, Z) in the level the bot walks
// in (the engine's); nothing without an engine.
void RouteTo(TBot& Self, float X, float Y, float Z) {
  TQorvexEngine_Base* Engine = ScriptBindingRoots().Engine();
  if (Engine == nullptr) return;
  TLevel& Level = Engine->Level();
  Self.RouteTo({X, Y, Z}, Level, *Level.PathNodeTable);
}

std::vector<TScriptBindingRow> BotRows() {
  using B = TBot;
  const std::array Rows{
      Free<&GetBotList>("Qor_Engine_GetBotList"),
      Method<&Count>("TQor_BotList.Count"),
      Method<&Bot>("TQor_BotList.Bot", "Index"),
      Method<&CurrentBot>("TQor_BotList.CurrentBot"),
      Getter<&B::Running>("TQor_Bot.RunToTarget"),
      Getter<&B::WaitUntil>("TQor_Bot.WaitTime"),
      Method<&CurrentNode>("TQor_Bot.CurrentNode"),
      Method<&TargetNode>("TQor_Bot.TargetNode"),
      Method<&RouteNeighbour<1>>("TQor_Bot.NextNode"),
      Method<&RouteNeighbour<-1>>("TQor_Bot.PreviousNode"),
      Getter<&B::ScriptDoWait>("TQor_Bot.ScriptDoWait"),
      Getter<&B::ScriptDoFrwrd>("TQor_Bot.ScriptDoFrwrd"),
      Getter<&B::ScriptDoBackw>("TQor_Bot.ScriptDoBackw"),
      Getter<&B::ScriptDoLeft>("TQor_Bot.ScriptDoLeft"),
      Getter<&B::ScriptDoRight>("TQor_Bot.ScriptDoRight"),
      Getter<&B::ScriptDoRun>("TQor_Bot.ScriptDoRun"),
      Getter<&B::ScriptDoJump>("TQor_Bot.ScriptDoJump"),
      Setter<&B::ScriptDoWait>("TQor_Bot.SetScriptDoWait"),
      Setter<&B::ScriptDoFrwrd>("TQor_Bot.SetScriptDoFrwrd"),
      Setter<&B::ScriptDoBackw>("TQor_Bot.SetScriptDoBackw"),
      Setter<&B::ScriptDoLeft>("TQor_Bot.SetScriptDoLeft"),
      Setter<&B::ScriptDoRight>("TQor_Bot.SetScriptDoRight"),
      Setter<&B::ScriptDoRun>("TQor_Bot.SetScriptDoRun"),
      Setter<&B::ScriptDoJump>("TQor_Bot.SetScriptDoJump"),
      Getter<&B::ScriptOnHandle>("TQor_Bot.ScriptOnHandle"),
      Setter<&B::ScriptOnHandle>("TQor_Bot.SetScriptOnHandle", "Name"),
      Method<&RouteTo>("TQor_Bot.RouteTo", "X, Y, Z"),
  };
  static_assert(std::tuple_size_v<decltype(Rows)> == 27);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& BotsBindingUnit() {
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Bots", "Qor_Bots", BotRows(),
      {&TEngine_KI_List::StaticScriptClass, &TEngine_KI_Actor::StaticScriptClass},
      &RegisterBindingUnit<&BotsBindingUnit>);
  return Unit;
}

}  // namespace qorvex
