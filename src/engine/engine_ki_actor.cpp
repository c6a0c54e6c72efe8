/*
 * Steers a bot through a frame in two halves: Behave turns waits, chance draws, scripts and the
 * route into movement flags, and Move turns those flags into a heading, a speed and Displacement.
 * RouteIndex switches between the two states: at -1 WaitOrChooseTarget lets a wait run out and
 * asks StartRoute for a route, from 0 on WalkRoute advances along it. A route begins in
 * BeginRoute, at once when the table has one, or later through FinishSearch when a search
 * delivers. Update calls DropFreedNodes before the node pointers are used, and Behave before Move,
 * which needs its flags and Waypoint.
 */
#include "engine/engine_ki_actor.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/script_event.h"
#include "engine/camera.h"
#include "engine/engine_ki_actor_prefs.h"
#include "engine/engine_ki_list.h"
#include "engine/find_target_thread.h"
#include "engine/q3_player.h"
#include "level/level.h"
#include "level/node_ref.h"
#include "level/path_node.h"
#include "level/path_node_graph.h"
#include "level/path_node_table.h"
#include "core/vector_math.h"
#include "platform/case_insensitive_lookup.h"
#include "platform/file_search.h"
#include "platform/text_encoding.h"

namespace qorvex {

namespace {

constexpr std::string_view kModelExtension = ".qMd";
constexpr std::string_view kModelSkin = "default";
// Levels with no more path nodes than this give bots no target.
constexpr int kFewestPathNodes = 4;
// Draws of a random node that may hit the start node.
constexpr int kTargetDraws = 11;
// Game time a bot stays inactive after it last touched someone at its starting place.
constexpr double kStartCheckInterval = 1.0;
// This pause and the next are measured from LastChatTime, so any spoken line, a greeting included,
// delays both kinds of comment.
constexpr double kCommentPause = 5.0;
constexpr double kWalkLinePause = 10.0;
constexpr double kTurnPerSecond = 180.0;

// An angle in degrees brought into 0..360.
double Wrap360(double Angle) {
  // fmod keeps the sign of its first argument, so a negative angle needs one more full turn: -30
  // becomes 330, and -390 becomes -30, then 330.
  Angle = std::fmod(Angle, 360.0);
  return Angle < 0 ? Angle + 360.0 : Angle;
}

// Leaves out the height, because Waypoint has y 0 while the bot's Position keeps its real height.
double FlatDistance(const TVec3d& A, const TVec3d& B) { return std::hypot(A.x - B.x, A.z - B.z); }

// The model file of Name in the program's models folder, else the user's; system path form.
std::optional<std::string> FindModelFile(const std::string& Name) {
  std::string FileName = Name;
  // The length test comes first, as substr would start before the beginning of a shorter name.
  // "Guest" becomes "Guest.qMd", while "guest.QMD" stays as it is.
  if (FileName.size() < kModelExtension.size() ||
      !SameTextAscii(std::string_view(FileName).substr(FileName.size() - kModelExtension.size()),
                     kModelExtension)) {
    FileName += kModelExtension;
  }
  if (std::optional<std::string> Path = FindFileIgnoringCase(ModelsFolder, FileName)) return Path;
  return FindFileIgnoringCase(UserModelsFolder, FileName);
}

// The path node of Nodes nearest to Position (straight distance); nil when there is none.
TLevel_PathNode* NearestNode(const std::vector<TLevel_PathNode*>& Nodes, const TVec3d& Position) {
  TLevel_PathNode* Nearest = nullptr;
  double Best = std::numeric_limits<double>::infinity();
  for (TLevel_PathNode* Node : Nodes) {
    const double Distance = Vec3dDistance(Node->Position, Position);
    // With equal distances the earlier node wins. The infinite start value lets the first node at
    // a finite distance in.
    if (Distance < Best) {
      Best = Distance;
      Nearest = Node;
    }
  }
  return Nearest;
}

}  // namespace

// What the bot holds while it waits for a search; the search's delivery holds it weakly.
struct TEngine_KI_Actor::TSearchTicket {
  // A plain pointer is enough: the bot holds the ticket and resets it first in its destructor, so
  // a delivery that can still lock the ticket finds the bot alive.
  TEngine_KI_Actor* Bot;
  std::shared_ptr<const TPathNodeGraph> Graph;
  TNodeRef<TLevel_RootObject> Root;  // the live root the snapshot was taken from
};

TEngine_KI_Actor::TEngine_KI_Actor(TEngine_KI_List& OwnerList)
    : Model(std::make_unique<TQ3Player>()),
      Camera(std::make_unique<TDGL_Framework_Camera>()),
      Owner(OwnerList),
      Prefs(std::make_unique<TEngine_KI_Actor_Prefs>()),
      SeenFreeCount_(PathNodeFreeCount()) {
  Width = 0.3;
  Height = 1.9;
  Depth = 0.3;
  SetBoundsCubeSize();
  PlayerSpeed = 4.0f;
  WalkSpeed = 2.0f;
  JumpSpeed = -3.0f;
  SpeedUp = 16.0f;
}

// The ticket goes first, so a result already posted to the queue finds its weak pointer expired
// and does not reach this bot. Only then is the thread object freed.
TEngine_KI_Actor::~TEngine_KI_Actor() {
  Ticket_.reset();
  SearchThread.reset();
}

bool TEngine_KI_Actor::ModelExists(const std::string& Name) const { return FindModelFile(Name).has_value(); }

void TEngine_KI_Actor::LoadModel(const std::string& Name) {
  const std::optional<std::string> Path = FindModelFile(Name);
  if (!Path) return;
  Model->LoadFromPackage(*Path, std::string(kModelSkin));
  Model->SetAnimation(kAnimLegsIdle, false);
}

void TEngine_KI_Actor::LoadRandomModel() {
  std::vector<std::string> Names = FindFilesByExtension(ModelsFolder, kModelExtension, true, false, false);
  const std::vector<std::string> UserNames =
      FindFilesByExtension(UserModelsFolder, kModelExtension, true, false, false);
  Names.insert(Names.end(), UserNames.begin(), UserNames.end());
  if (Names.empty()) return;
  // Sorting removes the folder's listing order, so the same files and the same generator state
  // give the same model. A single name is taken without a draw.
  std::sort(Names.begin(), Names.end());
  if (Names.size() > 1) ShuffleForBots(Owner, Names);
  LoadModel(Names[Names.size() == 1 ? 0 : Owner.Random(static_cast<int32_t>(Names.size()))]);
}

// An inactive bot only checks whether its place is free. It becomes active once nothing touches it
// and NextStartCheck has passed, and takes its first step in the following update.
void TEngine_KI_Actor::Update(TLevel& Level, const TEngine_Actor* PlayerActor, double Time,
                              double DeltaTime) {
  Owner.CurrentBot = this;
  DropFreedNodes(Level);
  if (!Active) {
    CalculateBoundsCube();
    bool Touches = PlayerActor != nullptr && CollideShape(*PlayerActor->CollisionBox);
    // Only active bots block the place. When two inactive bots share one spot, the first to be
    // updated becomes active, and the second then touches it and waits until it has walked off.
    for (int32_t Index = 0; !Touches && Index < Owner.Count(); ++Index) {
      const TEngine_KI_Actor* Other = Owner.GetBot(Index);
      Touches = Other != this && Other->Active && CollideShape(*Other->CollisionBox);
    }
    if (Touches) {
      NextStartCheck = Time + kStartCheckInterval;
    } else if (Time > NextStartCheck) {
      if (Owner.Chance(Prefs->PrefereHiMessage)) Say(Owner.GetChatLine(kChatStartVisiting), Time);
      Active = true;
    }
    return;
  }
  Behave(Level, Time);
  Move(DeltaTime);
}

void TEngine_KI_Actor::DropFreedNodes(const TLevel& Level) {
  const uint64_t FreeCount = PathNodeFreeCount();
  if (FreeCount == SeenFreeCount_) return;
  SeenFreeCount_ = FreeCount;
  if (CurrentNode == nullptr && Route.Count() == 0) return;
  // Built only after the free count has changed, so the usual frame costs a single comparison.
  std::unordered_map<const TLevel_PathNode*, uint64_t> Live;
  for (const TLevel_PathNode* Node : PathNodeChildren(*Level.PathNodes)) Live.emplace(Node, Node->Serial());
  // Taken: the serial recorded for Node; nil when none was.
  const auto IsGone = [&Live](const TLevel_PathNode* Node, const uint64_t* Taken) {
    const auto Found = Live.find(Node);
    return Found == Live.end() || (Taken != nullptr && Found->second != *Taken);
  };
  bool Gone = CurrentNode != nullptr && IsGone(CurrentNode, CurrentNode == TakenNode_ ? &TakenSerial_ : nullptr);
  const bool RouteRecorded = RouteSerials_.size() == Route.Items.size();
  for (size_t Index = 0; !Gone && Index < Route.Items.size(); ++Index) {
    Gone = IsGone(Route.Items[Index], RouteRecorded ? &RouteSerials_[Index] : nullptr);
  }
  if (!Gone) return;
  // One missing node drops route and current node together. RouteIndex is then -1, so the Behave
  // that follows takes the waiting branch and does not touch the old pointers.
  ClearRoute();
  TakeCurrentNode(nullptr);
}

void TEngine_KI_Actor::TakeCurrentNode(TLevel_PathNode* Node) {
  CurrentNode = Node;
  TakenNode_ = Node;
  TakenSerial_ = Node == nullptr ? 0 : Node->Serial();
}

void TEngine_KI_Actor::ClearRoute() {
  Route.Clear();
  RouteSerials_.clear();
  RouteIndex = -1;
}

// The script runs before the decisions, so movement flags it changes count in the same frame.
// SetMovementRequests comes last because the step before it may start, advance or end the route.
void TEngine_KI_Actor::Behave(TLevel& Level, double Time) {
  RunScriptEvent(this, ScriptOnHandle);
  if (RouteIndex == -1) {
    WaitOrChooseTarget(Level, Time);
  } else {
    WalkRoute(Time);
  }
  SetMovementRequests(Time);
}

// Draws a wait once, then returns early until it is over. If no target turns up, WaitUntil stays
// in the past, so the next update tries again without a new wait.
void TEngine_KI_Actor::WaitOrChooseTarget(TLevel& Level, double Time) {
  const bool AtPicture = CurrentNode != nullptr && CurrentNode->MetaData.HasImage;
  if (WaitUntil < 0) {
    // With the default profile the draw gives 0 to 9 seconds. At a picture 4 and another 0 to 3
    // are added, which makes 4 to 16 in all.
    WaitUntil = Time + Owner.Random(Prefs->PrefereMaxWaitTime);
    if (AtPicture) WaitUntil += Prefs->MinImageWaitTime + Owner.Random(Prefs->MaxImageWaitTime);
  }
  // A search in progress also holds the bot here, so it does not choose a second target while the
  // first is still being worked out.
  if (!(Time > WaitUntil) || EngineOptions.bPathEditorMode || SearchThread != nullptr ||
      PathNodeChildren(*Level.PathNodes).size() <= static_cast<size_t>(kFewestPathNodes)) {
    return;
  }
  if (Time - LastChatTime > kCommentPause && AtPicture && Owner.Chance(Prefs->PrefereImageComment)) {
    Say(Owner.GetChatLine(Owner.Chance(Prefs->PrefereLikeImage) ? kChatImageLike : kChatImageDislike), Time);
  }
  TLevel_PathNode* Start = nullptr;
  TLevel_PathNode* Target = nullptr;
  ChooseTarget(Level, Owner.Chance(Prefs->PrefereImages), Start, Target);
  if (Target != nullptr) {
    // Runs before StartRoute and also when the table has no route and a search must be started, so
    // the script can run well before the bot walks off.
    if (CurrentNode != nullptr) RunScriptEvent(CurrentNode, CurrentNode->MetaData.LeaveScript);
    StartRoute(Start, Target, *Level.PathNodeTable);
  }
  Running = Owner.Chance(Prefs->PrefereRunning);
}

void TEngine_KI_Actor::WalkRoute(double Time) {
  // BeginRoute sets Waypoint but not CurrentNode; this line takes the route's first node on the
  // update after the route began.
  if (!WaitPending(Time)) TakeCurrentNode(Route.Item(RouteIndex));
  if (CurrentNode == nullptr || FlatDistance(Position, Waypoint) >= CurrentNode->MetaData.AcceptRange) return;
  RunScriptEvent(CurrentNode, CurrentNode->MetaData.ArrivedScript);
  ++RouteIndex;
  TLevel_PathNode* Next = Route.Item(RouteIndex);
  // Past the last node the route is over. CurrentNode stays on the node reached, so
  // WaitOrChooseTarget can tell whether the bot stands at a picture.
  if (Next == nullptr) {
    RouteIndex = -1;
  } else if (!CurrentNode->MetaData.ForceWait && !Next->MetaData.TempNotReachable) {
    TakeCurrentNode(Next);
    Waypoint = Next->GetFlatPosition();
  }
}

// Walking along the route and standing are separate cases. On the route the node's Force and Never
// settings shape the flags; otherwise forward movement and jumps come from the script flags alone.
// ScriptDoWait stops movement in both cases but not jumps.
void TEngine_KI_Actor::SetMovementRequests(double Time) {
  MoveBackward = ScriptDoBackw && !ScriptDoWait;
  StrafeLeft = ScriptDoLeft && !ScriptDoWait;
  StrafeRight = ScriptDoRight && !ScriptDoWait;
  if (ScriptDoRun) Running = true;
  const bool JumpWish = (!InAir && Owner.Chance(Prefs->PrefereJumping)) || ScriptDoJump;

  if (!WaitPending(Time) && RouteIndex != -1 && CurrentNode != nullptr &&
      FlatDistance(Position, Waypoint) > CurrentNode->MetaData.AcceptRange) {
    const TLevel_PathNodeMetaData& Node = CurrentNode->MetaData;
    const TLevel_PathNode* Heading = Route.Item(RouteIndex);
    // Never wins over Force. The result is stored in Running, so a node with NeverRunning also
    // ends the run for the nodes after it, unless a script or ForceRunning starts it again.
    Running = (Running || Node.ForceRunning) && !Node.NeverRunning;
    Jump = (JumpWish || Node.ForceJump) && !Node.NeverJump;
    MoveForward = !ScriptDoWait && !Node.ForceWait &&
                  !(Heading != nullptr && Heading->MetaData.TempNotReachable);
    Run = Running;
    // Clears the wait that has run out; without this the bot would arrive with an old time in
    // WaitUntil and leave at once, with no new wait drawn.
    WaitUntil = -1;
    if (Time - LastChatTime > kWalkLinePause && Owner.Chance(Prefs->PrefereWalkMessage)) {
      Say(Owner.GetChatLine(kChatWalking), Time);
    }
  } else {
    MoveForward = ScriptDoFrwrd && !ScriptDoWait;
    Jump = ScriptDoJump;
    Run = Running;
  }
}

// Turns at a limited rate, then changes speed at a limited rate, and last splits the speed by the
// turn still missing. It works on copies and writes ViewDirection at the end.
void TEngine_KI_Actor::Move(double DeltaTime) {
  double Yaw = Wrap360(ViewDirection.y);
  TVec3d Angles = ViewDirection;
  double TargetYaw = Yaw;
  const double DirX = Waypoint.x - Position.x;
  const double DirZ = Waypoint.z - Position.z;
  const double Length = std::hypot(DirX, DirZ);
  // On the waypoint itself there is no direction and the division would be by zero, so the bot
  // keeps its yaw.
  if (Length > 0) {
    // acos gives 0 to 180 degrees and the sign of DirX picks the side. After wrapping, a waypoint
    // towards -z gives yaw 0, +x gives 90, +z gives 180 and -x gives 270.
    const double Angle = std::acos(std::clamp(DirZ / Length, -1.0, 1.0)) / kRadiansPerDegree;
    TargetYaw = DirX >= 0 ? -(Angle + 180.0) : Angle + 180.0;
  }
  if (!MoveForward && CurrentNode != nullptr && CurrentNode->MetaData.UseCustomRotation) {
    const TVec3d& Desired = CurrentNode->MetaData.DesiredRotation;
    TargetYaw = Desired.y;
    Angles.x = Desired.x;
    Angles.z = Desired.z;
  }
  TargetYaw = Wrap360(TargetYaw);

  const double Step = DeltaTime * kTurnPerSecond;
  const double Difference = TargetYaw - Yaw;
  // Takes the shorter way round. From 350 to 10 the difference is -340, so the else branch adds:
  // with a step of 9 the yaw goes to 359, then 8, and then snaps to 10 because only 2 are left.
  if (std::fabs(Difference) < 180.0) {
    Yaw = std::fabs(Difference) <= Step ? TargetYaw : Yaw + std::copysign(Step, Difference);
  } else {
    Yaw = Wrap360(Yaw - std::copysign(Step, Difference));
  }

  // In the air MoveVector stays as it was at take-off, so flags change neither speed nor
  // direction. On the ground forward is negative x, and an axis without a request slows towards 0.
  if (!InAir) {
    const double Limit = Run ? PlayerSpeed : WalkSpeed;
    const double Accel = DeltaTime * SpeedUp;
    TVec3d V = MoveVector;
    if (MoveForward) {
      V.x -= Accel;
    } else if (MoveBackward) {
      V.x += Accel;
    } else {
      V.x = ApproachDouble(V.x, 0, Accel);
    }
    if (StrafeLeft) {
      V.y -= Accel;
    } else if (StrafeRight) {
      V.y += Accel;
    } else {
      V.y = ApproachDouble(V.y, 0, Accel);
    }
    if (Jump) {
      InAir = true;
      V.z = -JumpSpeed;
    }
    V.x = std::clamp(V.x, -Limit, Limit);
    V.y = std::clamp(V.y, -Limit, Limit);
    V.z = std::clamp(V.z, -Limit, Limit);
    MoveVector = V;
  }

  // Facing the target yaw, Turn is 0 and the whole speed goes along the view. A quarter turn away,
  // the same speed goes sideways instead.
  const double Turn = (Yaw - TargetYaw) * kRadiansPerDegree;
  Displacement = {MoveVector.x * std::cos(Turn), MoveVector.x * std::sin(Turn), MoveVector.z};
  ViewDirection = {Angles.x, Yaw, Angles.z};
  Camera->SetRotation(ViewDirection);
}

void TEngine_KI_Actor::ChooseTarget(const TLevel& Level, bool WithImage, TLevel_PathNode*& Start,
                                    TLevel_PathNode*& Target) {
  const std::vector<TLevel_PathNode*> Nodes = PathNodeChildren(*Level.PathNodes);
  Start = NearestNode(Nodes, Position);
  Target = nullptr;
  if (Start == nullptr) return;
  TLevel_PathNode* Drawn = Start;
  // Repeats only while the draw hits Start; a node that fails the tests below is not replaced, and
  // Target stays nil. With a single node all draws hit Start, so the limit also ends the loop.
  for (int Draw = 0; Draw < kTargetDraws && Drawn == Start; ++Draw) {
    Drawn = Nodes[Owner.Random(static_cast<int32_t>(Nodes.size()))];
  }
  if (Drawn == Start || Drawn->MetaData.NeverWait) return;
  if (WithImage ? Drawn->MetaData.HasImage : Drawn->MetaData.IsKeyNode) Target = Drawn;
}

void TEngine_KI_Actor::RouteTo(const TVec3d& Goal, const TLevel& Level, TLevel_PathNodeTable& Table) {
  ClearRoute();
  const std::vector<TLevel_PathNode*> Nodes = PathNodeChildren(*Level.PathNodes);
  TLevel_PathNode* Start = NearestNode(Nodes, Position);
  TLevel_PathNode* Target = NearestNode(Nodes, Goal);
  if (Start != nullptr && Target != nullptr) StartRoute(Start, Target, Table);
}

// Source must hold at least one node, as the first is dereferenced; both callers check the count.
// The serials are read now, while the nodes are known to be alive, in the same order as Route.
void TEngine_KI_Actor::BeginRoute(const TLevel_PathNodeList& Source) {
  Route.Assign(Source);
  RouteSerials_.clear();
  for (const TLevel_PathNode* Node : Route.Items) RouteSerials_.push_back(Node->Serial());
  RouteIndex = 0;
  Waypoint = Route.Item(0)->GetFlatPosition();
}

// The table answers within this call. Otherwise the search works on a snapshot of the nodes under
// Start's parent, the bot keeps waiting, and FinishSearch takes over when the result arrives.
void TEngine_KI_Actor::StartRoute(TLevel_PathNode* Start, TLevel_PathNode* Target,
                                  TLevel_PathNodeTable& Table) {
  if (Start == nullptr || Target == nullptr) return;
  TLevel_PathNodeList Found;
  if (Table.FindRoute(Start, Target, Found) && Found.Count() > 0) {
    BeginRoute(Found);
    return;
  }
  if (SearchThread != nullptr || Start->Parent() == nullptr) return;
  auto Graph = std::make_shared<const TPathNodeGraph>(*Start->Parent());
  const int From = Graph->IndexOf(Start);
  const int To = Graph->IndexOf(Target);
  // The ticket keeps its own share of the graph, because the thread takes the other one and
  // FinishSearch still needs the snapshot to turn indices back into nodes.
  auto Ticket = std::make_shared<TSearchTicket>(TSearchTicket{this, Graph, Start->Parent()});
  std::weak_ptr<TSearchTicket> Waiting = Ticket;
  try {
    SearchThread = std::make_unique<TFindTargetThread>(
        std::move(Graph), From, To, Owner.Queue(), [Waiting](const TFindTargetResult& Result) {
          if (const std::shared_ptr<TSearchTicket> Held = Waiting.lock()) Held->Bot->FinishSearch(*Held, Result);
        });
  } catch (const std::system_error&) {
    WaitUntil = -1;  // no thread: the bot waits and tries another target
    return;
  }
  Ticket_ = std::move(Ticket);
}

void TEngine_KI_Actor::FinishSearch(const TSearchTicket& Ticket, const TFindTargetResult& Result) {
  // The thread has posted and is ending, so the join is short.
  SearchThread.reset();
  TLevel_PathNodeList Found;
  // The root is tested before it is dereferenced, since the level may have freed it during the
  // search. A failed search, a lost root or an unmappable route all lead to a new wait.
  const bool Applies = Result.Found && Ticket.Root &&
                       Ticket.Graph->MapToNodes(Result.Route.Nodes, Result.Route.Cost, *Ticket.Root, Found) &&
                       Found.Count() > 0;
  if (Applies) {
    BeginRoute(Found);
  } else {
    WaitUntil = -1;
  }
  Ticket_.reset();  // last: Ticket may be the one the bot holds
}

// An empty line leaves LastChatTime alone, so a missing chat text does not silence later comments.
// A line counts as spoken even when no sink is set.
void TEngine_KI_Actor::Say(const std::string& Text, double Time) {
  if (Text.empty()) return;
  LastChatTime = Time;
  if (Owner.OnChatLine) Owner.OnChatLine(Text, BotName, "");
}

}  // namespace qorvex
