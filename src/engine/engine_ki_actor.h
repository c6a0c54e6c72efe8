#pragma once
// TEngine_KI_Actor: a bot, a computer-controlled visitor that walks from path node to path node,
// prefers nodes in front of pictures, waits there, comments and moves on.
//
// Routes come from the level's route table, else from a search thread (find_target_thread.h)
// over a snapshot of the graph. A search's result is applied on the main thread only while the
// bot still waits for that search (a ticket the bot holds; the thread holds no bot pointer) and
// every node of the route is still a path node of the level; otherwise it is dropped, and a bot
// that waited for it waits anew. When path nodes were destroyed since the bot last looked, its
// Update first drops a route or current node that refers to a node that is gone. A node is told
// by its serial, which the bot records when it takes the node, not by its address: a node
// created later at a freed node's address is another node.
//
// The game layer moves the bot: each frame it calls Update, then moves the bot's Camera by
// Displacement (forward, sideways) x the frame time with collision and takes the position from
// it. Time is the game time passed in; randomness is the owning list's generator. Main thread.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "engine/engine_actor.h"
#include "level/path_node_list.h"

namespace qorvex {

class TDGL_Framework_Camera;
class TEngine_KI_Actor_Prefs;
class TEngine_KI_List;
class TFindTargetThread;
class TLevel;
class TLevel_Light;
class TLevel_PathNode;
class TLevel_PathNodeTable;
class TQ3Player;
struct TFindTargetResult;

class TEngine_KI_Actor : public TEngine_Actor {
  QORVEX_SCRIPT_CLASS("TQor_Bot", &TEngine_Actor::StaticScriptClass())

 public:
  using TRenderEvent = std::function<void(TEngine_KI_Actor* Bot, double Time)>;

  // Body 0.3 x 1.9 x 0.3, running 4.0, walking 2.0, jump -3.0, acceleration 16.0, an empty
  // model, its own camera and default Prefs; no route, no wait, inactive.
  explicit TEngine_KI_Actor(TEngine_KI_List& Owner);
  // Stops and joins a running search, then frees the bot's objects.
  ~TEngine_KI_Actor() override;

  // Name + ".qMd" (unless it ends with that, in any case) from the program's models folder,
  // else the user's, found without regard to case; loaded with skin "default" and set to the
  // idle legs. Nothing when neither folder has it.
  void LoadModel(const std::string& Name);
  bool ModelExists(const std::string& Name) const;
  // A model drawn from the ".qMd" files of both folders (sorted by name, then shuffled); the
  // model stays empty when there is none.
  void LoadRandomModel();

  // One frame of the bot (Time: game time, DeltaTime: the frame's share of it). PlayerActor may
  // be nil.
  void Update(TLevel& Level, const TEngine_Actor* PlayerActor, double Time, double DeltaTime);
  // The decisions of one frame: waiting, choosing a target, walking the route, the movement
  // requests.
  void Behave(TLevel& Level, double Time);
  // Turns towards the waypoint, accelerates and sets Displacement.
  void Move(double DeltaTime);
  // Drops the route and starts one from the node nearest the bot to the node nearest Goal.
  void RouteTo(const TVec3d& Goal, const TLevel& Level, TLevel_PathNodeTable& Table);
  // The table's route from Start to Target, else a search (unless one runs already).
  void StartRoute(TLevel_PathNode* Start, TLevel_PathNode* Target, TLevel_PathNodeTable& Table);
  // Hands a non-empty line to the list's chat sink with the bot's name as the sender.
  void Say(const std::string& Text, double Time);
  // Start := the path node nearest the bot; Target := a random node other than Start (drawn up
  // to 11 times) that does not have NeverWait and shows a picture (WithImage) or is a key node;
  // nil when none this time.
  void ChooseTarget(const TLevel& Level, bool WithImage, TLevel_PathNode*& Start,
                    TLevel_PathNode*& Target);
  // Whether a wait runs at Time.
  bool WaitPending(double Time) const { return WaitUntil >= 0 && Time < WaitUntil; }
  // The freed-node check: when path nodes were freed since the bot last looked, drops Route and
  // CurrentNode if either refers to a node that is no path node of Level any more, or to a path
  // node of another serial than the one the bot took there. Update runs it first; whoever hands
  // out the bot's nodes between updates runs it before. Nodes put into Route or CurrentNode from
  // outside the bot's own routines (tests) carry no recorded serial and are told by address.
  void DropFreedNodes(const TLevel& Level);

  const std::unique_ptr<TQ3Player> Model;
  const std::unique_ptr<TDGL_Framework_Camera> Camera;
  TEngine_KI_List& Owner;
  TLevel_PathNodeList Route;
  int32_t RouteIndex = -1;  // -1: no route
  TVec3d Waypoint;          // flat position (y 0) of the node being approached
  TLevel_PathNode* CurrentNode = nullptr;
  double WaitUntil = -1;  // game time; negative: no wait set
  bool Active = false;
  bool ScriptDoWait = false;
  bool ScriptDoFrwrd = false;
  bool ScriptDoBackw = false;
  bool ScriptDoLeft = false;
  bool ScriptDoRight = false;
  bool ScriptDoRun = false;
  bool ScriptDoJump = false;
  std::string ScriptOnHandle;  // script run on every behaviour step, the bot as sender
  bool Running = false;
  std::string BotName;
  double LastChatTime = 0;
  double NextStartCheck = 0;
  const std::unique_ptr<TEngine_KI_Actor_Prefs> Prefs;
  int32_t BotNumber = 0;
  std::unique_ptr<TFindTargetThread> SearchThread;  // at most one
  TRenderEvent OnRender;
  TVec3d Displacement;  // per second: x along the view, y sideways, z vertical
  // The lights around the bot in its room (game layer); refilled every frame after the flush of
  // freed nodes and before the bot is drawn, so it names no freed light.
  std::vector<TLevel_Light*> Lights;
  double LastStepTime = 0;  // render-window time of the bot's last step sound

 private:
  struct TSearchTicket;

  // The search's delivery on the main thread.
  void FinishSearch(const TSearchTicket& Ticket, const TFindTargetResult& Result);
  // Copies Source into Route from its first node.
  void BeginRoute(const TLevel_PathNodeList& Source);
  // Behave's steps without a route and with one.
  void WaitOrChooseTarget(TLevel& Level, double Time);
  void WalkRoute(double Time);
  void SetMovementRequests(double Time);
  // CurrentNode := Node, its serial recorded.
  void TakeCurrentNode(TLevel_PathNode* Node);
  void ClearRoute();

  std::shared_ptr<TSearchTicket> Ticket_;  // set while the bot waits for a search
  uint64_t SeenFreeCount_ = 0;
  // The serials of Route's nodes as BeginRoute took them (valid while the sizes agree) and of
  // the node TakeCurrentNode took.
  std::vector<uint64_t> RouteSerials_;
  const TLevel_PathNode* TakenNode_ = nullptr;  // compared, never read
  uint64_t TakenSerial_ = 0;
};

}  // namespace qorvex
