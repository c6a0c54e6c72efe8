/*
 * Runs a gallery visit either against a server or alone with bots, the flag UseServerClient
 * choosing between the two in nearly every step. In server mode local actions such as firing,
 * choosing a weapon, respawning and joining a map are only sent as requests, and their effects
 * arrive later through the client's events, which call the inherited steps directly so that
 * nothing is sent twice. Alone, the same calls go straight to the inherited game, and
 * ActivateLevel fills the level with bots. Each frame copies the camera and the actor into the
 * client's own player, sends it, polls the others and draws the message boxes. Joining takes two
 * steps: LoadMap asks the server, and ClientJoinReply loads the level once that is granted.
 */
#include "engine/engine_multiplayer_game.h"

#include <algorithm>
#include <array>
#include <span>
#include <string_view>
#include <utility>

#include <epoxy/gl.h>
#include <fmt/format.h>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_files.h"
#include "core/language_texts.h"
#include "core/log_line.h"
#include "core/random_generator.h"
#include "core/safe_names.h"
#include "engine/camera.h"
#include "engine/collision_queries.h"
#include "engine/engine_actor.h"
#include "engine/engine_host.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "engine/game_hud.h"
#include "engine/key_assignment.h"
#include "engine/message_box_overlay.h"
#include "engine/q3_game_player_model.h"
#include "engine/q3_player.h"
#include "level/level.h"
#include "level/path_node.h"
#include "net/game_client.h"
#include "net/net_error_code.h"
#include "net/socket_error_text.h"
#include "platform/disk_path.h"
#include "script/script_manager.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"

namespace qorvex {

namespace {

// Marks the place in the ban text where GetErrorText puts the value it is given.
constexpr char kTimePlaceholder[] = "%TIME%";

// The language text of a client error code (21 to 36); nil for any other code.
const std::string* ClientErrorText(int32_t Code) {
  using namespace EngineErrorCode;
  switch (Code) {
    case kClientServerNotReachable: return &Qor_Text_Errors_Client_ServerNotReachable;
    case kClientAlreadyLoggedIn: return &Qor_Text_Errors_Client_AlreadyLoggedIn;
    case kClientUnknownVersion: return &Qor_Text_Errors_Client_UnknownVersion;
    case kClientVersionTooOld: return &Qor_Text_Errors_Client_VersionTooOld;
    case kClientUniqueIDInvalid: return &Qor_Text_Errors_Client_UniqueIDInvalid;
    case kClientUniqueIDAlreadyInUse: return &Qor_Text_Errors_Client_UniqueIDAlreadyInUse;
    case kClientServerIsFull: return &Qor_Text_Errors_Client_ServerIsFull;
    case kClientServerClosingDown: return &Qor_Text_Errors_Client_ServerClosingDown;
    case kClientInvalidPlayerName: return &Qor_Text_Errors_Client_InvalidPlayerName;
    case kClientYourUniqueIDIsBanned: return &Qor_Text_Errors_Client_YourUniqueIDIsBanned;
    case kClientCouldNotConnect: return &Qor_Text_Errors_Client_CouldNotConnect;
    case kClientInvalidPlayerType: return &Qor_Text_Errors_Client_InvalidPlayerType;
    case kClientInvalidPassword: return &Qor_Text_Errors_Client_InvalidPassword;
    case kClientAlreadyRegistered: return &Qor_Text_Errors_Client_AlreadyRegistered;
    case kClientInvalidSkin: return &Qor_Text_Errors_Client_InvalidSkin;
    case kClientYouAreBanned: return &Qor_Text_Errors_Client_YouAreBanned;
    default: return nullptr;
  }
}

// The drawn model of a network player; nil without the viewer's model factory.
TQ3Player* NetworkPlayerQ3Model(const TQorvexGamePlayer& Player) {
  // The cast gives nil both for a player without a model and for a model of another class, so
  // callers need only one test before drawing or reading LegsAnimation.
  auto* Model = dynamic_cast<TQ3GamePlayerModel*>(Player.Model.get());
  return Model != nullptr ? &Model->Player() : nullptr;
}

}  // namespace

// Both boxes are made here because ProcessFrame and ClientLoggedIn use them without a test, even
// when SetMenus is never called.
TQorvexEngine_MultiPlayerGame::TQorvexEngine_MultiPlayerGame()
    : client_(std::make_unique<TQorvexClient>()) {
  CreateMessageBoxes();
  HookClientEvents();
}

// The client is declared last, so it goes first.
TQorvexEngine_MultiPlayerGame::~TQorvexEngine_MultiPlayerGame() = default;

void TQorvexEngine_MultiPlayerGame::SetMenus(TGameHud* Menus) {
  // The boxes may draw with the menus' fonts: they go before the menus do.
  TQorvexEngine_Game::SetMenus(Menus);
  // CreateMessageBoxes asks Menus() which kind of box to make, so it runs after the inherited step
  // has taken the new menus. With nil menus the boxes become plain overlays.
  CreateMessageBoxes();
  if (Menus == nullptr) return;
  // A menu state changed here goes to the server; the way back is ClientMenuState, which writes
  // the states that arrive into the same menus.
  IngameMenus().OnStateChange = [this](TObject* Sender, uint8_t Kind, int32_t MenuID, int32_t State1,
                                       int32_t State2, int32_t State3) {
    SendMenuState(Sender, Kind, MenuID, State1, State2, State3);
  };
}

void TQorvexEngine_MultiPlayerGame::CreateMessageBoxes() {
  serverBox_ = Menus() != nullptr ? Menus()->CreateHudMessageBox()
                                  : std::make_unique<TMessageBoxOverlay>();
  playerBox_ = Menus() != nullptr ? Menus()->CreateHudMessageBox()
                                  : std::make_unique<TMessageBoxOverlay>();
  serverBox_->Top = kServerBoxTop;
  serverBox_->Bottom = kServerBoxBottom;
  playerBox_->Top = kPlayerBoxTop;
  playerBox_->Bottom = kPlayerBoxBottom;
  for (TMessageBoxOverlay* Box : {serverBox_.get(), playerBox_.get()}) {
    // These edges hold only until the first drawing: RenderMessageBox places both boxes anew at
    // the right of the viewport on each call. Top and Bottom stay as set here.
    Box->Left = kBoxMargin;
    Box->Right = kBoxMargin + kBoxWidth;
  }
  // The new server box starts out unshown, so a countdown that is still running must be allowed to
  // show it again in ProcessFrame.
  announcementShown_ = false;
}

void TQorvexEngine_MultiPlayerGame::AddLogLine(const std::string& Text) {
  if (Menus() != nullptr)
    Menus()->AddLog(Text, "");
  else
    LogLine(Text);
}

// Silent when no playlists are loaded, so callers need no test of their own.
void TQorvexEngine_MultiPlayerGame::PlayMenuSound(std::string_view Entry) {
  if (MenuSoundsPlaylists)
    MenuSoundsPlaylists->Play(&SoundEngine(), default_playlists::kMenuSound, Entry);
}

void TQorvexEngine_MultiPlayerGame::Connect(const std::string& Address, uint16_t Port,
                                            const std::string& Nick, const std::string& Password,
                                            const std::string& ModelName) {
  // Ends an earlier connection first. Disconnect clears ConnectionRequested, so ClientDisconnected
  // does not report the old connection as lost; for the same reason the flag may be set only after
  // this call.
  Disconnect();
  PlayMenuSound(default_playlists::kMultiConnecting);
  client_->Player.Nick = Nick;
  client_->Player.ModelName = ModelName;
  client_->Player.UniqueID = OwnUniqueID;
  client_->GamePassword = Password;
  PlayerActor().SetSkinName(ModelName);
  countdownText_.clear();
  // Set before the client starts, so that an event raised from within Connect already finds the
  // flag true.
  ConnectionRequested = true;
  client_->Connect(Address, Port);
}

void TQorvexEngine_MultiPlayerGame::Disconnect() {
  // Must be cleared before the client disconnects: ClientDisconnected takes a flag that is still
  // true as a lost connection and shows a message for it.
  ConnectionRequested = false;
  countdownText_.clear();
  client_->Disconnect();
}

void TQorvexEngine_MultiPlayerGame::SendMenuState(TObject* /*Sender*/, uint8_t /*Kind*/,
                                                  int32_t MenuID, int32_t State1, int32_t State2,
                                                  int32_t State3) {
  client_->SendMenuState(MenuID, State1, State2, State3);
}

// Gathers the own state first and sends it afterwards, so that the server gets the values of this
// frame. The copying, and the actor's view direction with it, is done in both modes; only the part
// after the UseServerClient test needs a connection.
void TQorvexEngine_MultiPlayerGame::UpdateNetwork(double /*Delta*/, double /*Total*/) {
  const TDGL_Framework_Camera& View = Camera();
  TEngine_Actor& Body = Actor();
  TQorvexGamePlayer& Own = client_->Player;
  Own.Position = View.Position;
  Own.ViewDirection = View.Angle;
  Own.Color = {Body.Color.x, Body.Color.y, Body.Color.z};
  Own.WalkOnMatType = Body.WalkOnMatType;
  Own.Running = Body.Run;
  Body.ViewDirection = View.Angle;
  if (!UseServerClient) return;
  client_->SendPosition();
  client_->PollPlayers();
  // Looked up after PollPlayers, so that the test uses the newest positions. The name is copied,
  // not the pointer kept, since the player may have left by the time the name is read.
  const TQorvexGamePlayer* Seen = LookedAtPlayer();
  lookedAtPlayerName_ = Seen != nullptr ? Seen->Nick : std::string();
}

// Sends a segment of length kLookDistance from the eye along the view and tests it against an
// upright rectangle for each player in the gallery; the nearest one hit wins. Walls are not tested
// here. The result points into the client's player list and is nil when nobody is hit.
const TQorvexGamePlayer* TQorvexEngine_MultiPlayerGame::LookedAtPlayer() const {
  if (!UseServerClient) return nullptr;
  const TDGL_Framework_Camera& View = Camera();
  const TVec3d Eye = View.Position;
  const std::array<TVec3d, 2> Ray{Eye,
                                  Vec3dAdd(Eye, Vec3dScale(ViewDirectionOf(View.Angle), kLookDistance))};
  // The own actor's size stands for every player, as the rectangles below are built from it and
  // not from the other player's model.
  const double W = Actor().Width;
  const double H = Actor().Height;
  // A rectangle without area has no plane for the segment test.
  if (!(W > 0 && H > 0)) return nullptr;
  // Larger than any distance in a level, so the first player hit is always taken.
  double Best = 9.9e30;
  const TQorvexGamePlayer* Candidate = nullptr;
  for (int Index = 0; Index < client_->Players.Count(); ++Index) {
    const TQorvexGamePlayer& Other = *client_->Players.GetPlayer(Index);
    if (!IsPlayingMode(Other.PlayerMode)) continue;
    const double Distance = Vec3dDistance(Eye, Other.Position);
    // Leaves out a player standing exactly at the eye point, and a distance that is not a number,
    // for which both comparisons fail. Of two players equally far away the later in the list wins,
    // because of the "<=".
    if (!(Distance > 0 && Distance <= Best)) continue;
    const TVec3d& P = Other.Position;
    // The top edge lies a little above the eye point: the segment test leaves out a polygon's
    // top edge, which the level view ray of a visitor of the same height would meet.
    const double Top = P.y + kLookAboveEye;
    // The rectangle runs diagonally through the player's position and does not turn with the
    // viewer. With W = 10, H = 40 and P = (100, 50, 200) it spans from x 90, z 190 to x 110, z
    // 210, and from y 10 up to kLookAboveEye above 50. Position is thus the eye point, with the
    // body below it.
    const std::array<TVec3d, 4> Rectangle{TVec3d{P.x - W, Top, P.z - W}, TVec3d{P.x - W, P.y - H, P.z - W},
                                          TVec3d{P.x + W, P.y - H, P.z + W}, TVec3d{P.x + W, Top, P.z + W}};
    if (SegmentIntersectsPolygon(Rectangle, Ray, 4)) {
      Best = Distance;
      Candidate = &Other;
    }
  }
  return Candidate;
}

// A walker has a stream per step material, named as in PlayWalkerStep: the material, "_" and the
// number, such as "_7" for walker 7. All materials are gone through because nothing records which
// one sounded last.
void TQorvexEngine_MultiPlayerGame::RemoveStepStreams(int32_t PlayerID) {
  const std::string Suffix = "_" + std::to_string(PlayerID);
  for (const std::string_view Name : kStepSoundOrder) {
    PlayerSounds().RemoveStream(&SoundEngine(), std::string(Name) + Suffix);
  }
}

void TQorvexEngine_MultiPlayerGame::UnloadLevel(bool FreeTextures) {
  // The streams go first: the inherited step frees the bots (RemoveActors).
  if (!UseServerClient) {
    TEngine_KI_List& List = Bots();
    // BotNumber, not the index, is the number UpdateSounds used in the stream names, so it must be
    // used here as well. In server mode the streams carry player IDs and are removed when a player
    // leaves.
    for (int32_t Index = 0; Index < List.Count(); ++Index) {
      RemoveStepStreams(List.GetBot(Index)->BotNumber);
    }
  }
  TQorvexEngine_Game::UnloadLevel(FreeTextures);
  if (!UseServerClient) Bots().Clear();
}

// Starts one footstep when more than Interval has passed since the walker's last one.
// WalkerStepTime belongs to the walker and is changed here: with an interval of 0.5 and a last
// step at 10.0, a call at 10.5 is still silent, while one at 10.6 sounds and stores 10.6.
void TQorvexEngine_MultiPlayerGame::PlayWalkerStep(double& WalkerStepTime, double Interval,
                                                   double Total, int32_t Number, uint8_t MatType,
                                                   const TVec3d& Position) {
  if (Total - WalkerStepTime <= Interval) return;
  WalkerStepTime = Total;
  TQorSound_SoundEngine& Sound = SoundEngine();
  const std::string Material(StepSoundName(MatType));
  const std::string Suffix = "_" + std::to_string(Number);
  TQorSound_StreamEntry* Stream = nullptr;
  // Keeps one stream per walker: the one for the ground underfoot is created, those of the other
  // materials are removed. Without the removal a step on the former ground could sound on after
  // the walker has moved to another. A material not in the list leaves Stream nil.
  for (const std::string_view Name : kStepSoundOrder) {
    const std::string StreamName = std::string(Name) + Suffix;
    if (Name == Material) {
      PlayerSounds().CreateNamedStream(&Sound, Name, StreamName);
      Stream = Sound.Streams->FindByName(StreamName);
    } else {
      PlayerSounds().RemoveStream(&Sound, StreamName);
    }
  }
  PlayerSounds().Play(&Sound, Material + Suffix, "");
  if (Stream != nullptr) {
    // The place is set once per step, so the sound stays where the foot came down until the next
    // step moves it.
    Stream->SetPosition(Position);
    Stream->Update3DPosition();
  }
}

// Starts the footsteps of everyone who is not standing still, judged by the legs' animation.
// Players in server mode and bots otherwise share PlayWalkerStep and its intervals; only the
// source of the number, ground and time differs. The inherited step runs last, when this frame's
// steps have been started and placed.
void TQorvexEngine_MultiPlayerGame::UpdateSounds(double Delta, double Total) {
  if (UseServerClient) {
    // Only players in the gallery: one gone back to the lobby mid-step is not drawn, nor heard.
    for (int Index = 0; Index < client_->Players.Count(); ++Index) {
      TQorvexGamePlayer& Other = *client_->Players.GetPlayer(Index);
      const TQ3Player* Model = NetworkPlayerQ3Model(Other);
      if (!IsPlayingMode(Other.PlayerMode) || Model == nullptr ||
          Model->LegsAnimation == kAnimLegsIdle)
        continue;
      PlayWalkerStep(Other.LastStepSoundTime, Other.Running ? kBotRunStepInterval : kBotStepInterval,
                     Total, Other.PlayerID, Other.WalkOnMatType, Other.Position);
    }
  } else {
    TEngine_KI_List& List = Bots();
    for (int32_t Index = 0; Index < List.Count(); ++Index) {
      TEngine_KI_Actor& Bot = *List.GetBot(Index);
      if (Bot.Model->LegsAnimation == kAnimLegsIdle) continue;
      PlayWalkerStep(Bot.LastStepTime, Bot.Run ? kBotRunStepInterval : kBotStepInterval, Total,
                     Bot.BotNumber, Bot.WalkOnMatType, Bot.Position);
    }
  }
  TQorvexEngine_Game::UpdateSounds(Delta, Total);
}

void TQorvexEngine_MultiPlayerGame::RenderActors(TObject* Sender, TLevelRoom* Room, double Delta,
                                                 double Total, bool Mirrored) {
  TQorvexEngine_Game::RenderActors(Sender, Room, Delta, Total, Mirrored);
  // A room is passed only for a reflection. The return below comes before any change to the
  // drawing state, so there is nothing to put back.
  const bool Reflection = Room != nullptr;
  if (Reflection && !EngineOptions.bReflectPlayers) return;
  // The player models are drawn with the opposite culling to the level around them. A mirrored
  // view reverses the winding of triangles on the screen, so both values swap there. The last line
  // of the method sets the level's culling again, and a return added between the two would leave
  // it wrong for what is drawn next.
  glCullFace(Mirrored ? GL_BACK : GL_FRONT);
  glDisable(GL_BLEND);
  for (int Index = 0; Index < client_->Players.Count(); ++Index) {
    const TQorvexGamePlayer& Other = *client_->Players.GetPlayer(Index);
    TQ3Player* Model = NetworkPlayerQ3Model(Other);
    // Players in the lobby or still loading stay in the list but have no place in the gallery.
    if (!IsPlayingMode(Other.PlayerMode) || Model == nullptr) continue;
    const TVec3d& C = Other.Color;
    DrawPlayerModel(*Model, Other.Position, nullptr, Total,
                    {static_cast<float>(C.x), static_cast<float>(C.y), static_cast<float>(C.z), 1},
                    Other.ViewDirection);
  }
  glCullFace(Mirrored ? GL_FRONT : GL_BACK);
}

// The inherited step reports whether the animation really changed, and only then is it sent;
// otherwise a walking player would send the same animation over and over. Without an own model
// nothing is sent either.
bool TQorvexEngine_MultiPlayerGame::SetPlayerAnimation(int16_t Animation) {
  const bool Changed = TQorvexEngine_Game::SetPlayerAnimation(Animation);
  TQorvexGamePlayer& Own = client_->Player;
  if (UseServerClient && Changed && Own.Model != nullptr) {
    Own.Model->SetAnimation(Animation, false);
    Own.Animation = static_cast<uint16_t>(Animation);
    client_->SendAnimation();
  }
  return Changed;
}

// In server mode this only asks. The weapon in hand changes when the server's answer reaches
// ClientWeaponChanged, so code after this call must not count on the new weapon yet.
void TQorvexEngine_MultiPlayerGame::SelectWeapon(int32_t Index) {
  if (UseServerClient)
    client_->SendWeapon(static_cast<int16_t>(Index));
  else
    TQorvexEngine_Game::SelectWeapon(Index);
}

// In server mode the shot is only reported. Shots that come from the server reach the inherited
// FireWeapon through the OnFireWeapon event and so skip this method.
void TQorvexEngine_MultiPlayerGame::FireWeapon(int32_t Kind, const TVec3d& Position,
                                               const TVec3d& Direction, const TVec3d& Normal) {
  if (UseServerClient)
    client_->SendFireWeapon(static_cast<uint16_t>(Kind), Position, Direction, Normal);
  else
    TQorvexEngine_Game::FireWeapon(Kind, Position, Direction, Normal);
}

void TQorvexEngine_MultiPlayerGame::RespawnToPosition(int32_t StartId) {
  // The server chooses the place; its answer moves the player (ClientPlayerMoved).
  if (UseServerClient)
    client_->RequestRespawn();
  else
    TQorvexEngine_Game::RespawnToPosition(StartId);
}

namespace {

// The network's client codes map onto the engine's codes 21..36, one for one.
constexpr bool NetErrorCodesAreEngineCodes() {
  using enum TNetErrorCode;
  namespace E = EngineErrorCode;
  constexpr std::pair<TNetErrorCode, int32_t> kExpected[] = {
      {neServerNotReachable, E::kClientServerNotReachable},
      {neAlreadyLoggedIn, E::kClientAlreadyLoggedIn},
      {neUnknownVersion, E::kClientUnknownVersion},
      {neVersionTooOld, E::kClientVersionTooOld},
      {neUniqueIDInvalid, E::kClientUniqueIDInvalid},
      {neUniqueIDAlreadyInUse, E::kClientUniqueIDAlreadyInUse},
      {neServerIsFull, E::kClientServerIsFull},
      {neServerClosingDown, E::kClientServerClosingDown},
      {neInvalidPlayerName, E::kClientInvalidPlayerName},
      {neYourUniqueIDIsBanned, E::kClientYourUniqueIDIsBanned},
      {neCouldNotConnect, E::kClientCouldNotConnect},
      {neInvalidPlayerType, E::kClientInvalidPlayerType},
      {neInvalidPassword, E::kClientInvalidPassword},
      {neAlreadyRegistered, E::kClientAlreadyRegistered},
      {neInvalidSkin, E::kClientInvalidSkin},
      {neYouAreBanned, E::kClientYouAreBanned},
  };
  // The sizes are compared too, so a code added to kNetErrorMappings without a line here stops the
  // build; comparing the listed pairs alone would not notice it.
  if (std::size(kExpected) != kNetErrorMappings.size()) return false;
  for (const auto& [Code, Engine] : kExpected) {
    // An unmapped code gives an empty optional, which never equals a number, so a missing mapping
    // fails here just like a wrong one.
    if (EngineErrorCodeOfNetError(static_cast<int32_t>(Code)) != Engine) return false;
  }
  return true;
}
// Checked while compiling: a mapping that has drifted cannot reach ClientError, which relies on it
// to pick the text, and nothing is left to do at run time.
static_assert(NetErrorCodesAreEngineCodes());

}  // namespace

// Client codes are answered here, all others by the inherited method. Asking for a text also plays
// the error sound, for every code, so call it only when the error is about to be shown.
void TQorvexEngine_MultiPlayerGame::GetErrorText(int32_t Code, const std::string& Value,
                                                 std::string& Text) {
  if (const std::string* Client = ClientErrorText(Code)) {
    // Only the ban text uses Value: ClientError passes the number as text, so with "30" the
    // placeholder %TIME% becomes 30. The other client texts are copied unchanged.
    if (Code == EngineErrorCode::kClientYouAreBanned) {
      const std::array<std::string, 1> Placeholders{kTimePlaceholder};
      const std::array<std::string, 1> Values{Value};
      Text = ReplacePlaceholders(*Client, Placeholders, Values);
    } else {
      Text = *Client;
    }
  } else {
    TQorvexEngine_Game::GetErrorText(Code, Value, Text);
  }
  if (MenuSoundsPlaylists) {
    MenuSoundsPlaylists->Play(&SoundEngine(), default_playlists::kMenuSound,
                              default_playlists::kDefError);
  }
}

int32_t TQorvexEngine_MultiPlayerGame::PathNodeCount() const {
  const TLevel_ObjectList& Nodes = Level().PathNodes->Children;
  int32_t Count = 0;
  for (int32_t Index = 0; Index < Nodes.Count(); ++Index) {
    // Children of another class are passed over, so the count can be lower than Nodes.Count().
    if (dynamic_cast<TLevel_PathNode*>(Nodes.ItemI(Index)) != nullptr) ++Count;
  }
  return Count;
}

// Finishes the start of a loaded level. Alone, it draws a new gallery seed before the inherited
// step and creates the bots after it; in server mode the seed has already come from the server,
// and only the menus' states are asked for.
void TQorvexEngine_MultiPlayerGame::ActivateLevel() {
  if (!UseServerClient) {
    RandomGenerator.Randomize();
    // Must stand before the inherited step, so that the level is activated with the new seed and
    // not that of the last visit.
    GallerySeed = static_cast<int32_t>(RandomGenerator.NextBelow(kSeedRange));
  }
  TQorvexEngine_Game::ActivateLevel();
  if (UseServerClient) {
    // The menus' states are fetched one after the other (ClientMenuState asks for the next).
    if (const TIngameMenu* First = IngameMenus().Item(0)) client_->RequestMenuState(First->MenuID());
    return;
  }
  // With too few path nodes the bots would have nowhere to walk, so the level stays without any.
  if (PathNodeCount() < kMinBotPathNodes) return;
  // Randomized a second time, so that the bots do not depend on the state in which the inherited
  // step left the process-wide generator, from which the bot list draws by default.
  RandomGenerator.Randomize();
  TEngine_KI_List& List = Bots();
  List.CreateBots(EngineOptions.iNumberOfBots);
  for (int32_t Index = 0; Index < List.Count(); ++Index) {
    TEngine_KI_Actor& Bot = *List.GetBot(Index);
    TVec3d Position;
    TVec3d Rotation;
    // Height goes in because the start position is worked out for a body of that height. When the
    // level offers no start, the bot is put at the origin, looking along zero angles.
    if (!Level().GetStartPosition(-2, Position, Bot.Height, Rotation)) {
      Position = {};
      Rotation = {};
    }
    Bot.Position = Position;
    Bot.ViewDirection = Rotation;
    Bot.CalculateBoundsCube();
    // The callback holds a plain pointer to this game, so the bots must not outlive it.
    Bot.OnRender = [this](TEngine_KI_Actor* Drawn, double Time) { DrawBot(Drawn, Time); };
    Bot.Color = {1, 1, 1};
  }
}

void TQorvexEngine_MultiPlayerGame::ApplyLevelSettings() {
  TQorvexEngine_Game::ApplyLevelSettings();
  // Set after the inherited settings and on each call, so that scripts see the present mode even
  // when it has changed since the last level.
  if (ScriptManager)
    ScriptManager->Variables.SetBoolean("Game.Settings.IsInMultiplayer", UseServerClient ? 1 : 0);
}

void TQorvexEngine_MultiPlayerGame::ProcessFrame(double Delta, double Total) {
  // Lasts one frame: if it is set while this frame runs, ClientPlayerMoved ignores distance
  // corrections until it is cleared here again.
  Actor().ServerPriority = false;
  TQorvexEngine_Game::ProcessFrame(Delta, Total);
  DrawDebugOverlay(Total, Delta);
  // Runs after the inherited frame, so that the position sent includes this frame's movement.
  UpdateNetwork(Delta, Total);
  RenderMessageBox(*playerBox_, DeltaTime, TotalTime);
  // A countdown text that is not empty is what keeps the announcement alive. Connect, Disconnect
  // and LoadMap end it by clearing the text.
  if (!countdownText_.empty()) {
    countdown_ -= Delta;
    TMessageBoxOverlay& Box = *serverBox_;
    // Shows the box once per announcement. Without announcementShown_ a box hidden in the meantime
    // would come back on the next frame.
    if (!Box.Visible && !announcementShown_) {
      Box.Show(Delta, Total);
      Box.PanelAlpha = 0.85f;
      Box.SetTextAlpha(1);
      announcementShown_ = true;
    }
    Box.Title = Qor_Text_Game_Mulit_ServerMessage;
    Box.Lines = {countdownText_ + " in " + fmt::format("{:.1f}", countdown_) + " s"};
    // At 1 second left the text has alpha 0.5 and the panel 0.5 * 0.85 + 0.2 = 0.625. The panel
    // keeps its full 0.85 until about 1.5 seconds, since the formula gives more than that before,
    // and it still has 0.2 when the text is gone at 0.
    if (countdown_ < 2) {
      // Fades out over the last two seconds.
      Box.PanelAlpha = static_cast<float>(std::min(0.85, std::max(0.0, countdown_ / 2 * 0.85 + 0.2)));
      Box.SetTextAlpha(static_cast<float>(std::min(1.0, std::max(0.0, countdown_ / 2))));
    }
    RenderMessageBox(Box, Delta, Total);
  }
  if (Host() != nullptr) Host()->SetupProjection(-1, -1);
}

// The edges follow the viewport's width at each drawing, so the boxes stay at the right side after
// a change of the window's size.
void TQorvexEngine_MultiPlayerGame::RenderMessageBox(TMessageBoxOverlay& Box, double Delta,
                                                     double Total) {
  Box.Left = static_cast<float>(iViewPortWidth) - kBoxWidth - 2 * kBoxMargin;
  Box.Right = static_cast<float>(iViewPortWidth) - kBoxMargin;
  Box.Render(Delta, Total);
}

// In server mode FileName is not used: the server decides on the map, and this call only asks to
// join. It returns before any level is loaded; the loading happens in ClientJoinReply, so callers
// must not expect LevelIsLoaded to be true afterwards.
void TQorvexEngine_MultiPlayerGame::LoadMap(const std::string& FileName) {
  if (!UseServerClient) {
    TQorvexEngine_Game::LoadMap(FileName);
    return;
  }
  if (Host() != nullptr) Host()->RenderOneFrame();
  GalleryFileName = ServerGalleryFileName();
  if (Menus() != nullptr) Menus()->SetLobbyInGameButtons(false);
  countdownText_.clear();
  client_->RequestJoinMatch();
}

void TQorvexEngine_MultiPlayerGame::ProcessInput(double Delta, double Total) {
  TQorvexEngine_Game::ProcessInput(Delta, Total);
  TGameHud* Hud = Menus();
  if (!IsKeyPressed(TKeyAction::Say) || !UseServerClient || Hud == nullptr || Hud->LobbyVisible())
    return;
  // Tells the lobby that it was opened from within the game for chatting; joining, logging in,
  // disconnecting and a map change reset it.
  Hud->SetLobbyOpenedForChat(true);
  Hud->HideIngameMenu();
  Hud->LobbyShowPage(kLobbyChatPage);
  Hud->ShowLobby();
  Hud->FocusLobbyChatEdit();
  // Read back after ShowLobby: when the lobby is really open the mouse is released for it,
  // otherwise it stays with the view.
  DoMouseCapture = !Hud->LobbyVisible();
  PlayMenuSound(default_playlists::kDefOpen);
}

// A name that is not relative, or that would lead out of its folder, counts as no name at all.
std::string TQorvexEngine_MultiPlayerGame::ServerGalleryFileName() const {
  const std::string& Name = client_->Settings.CurrentPictures;
  return IsConfinedRelativeName(Name) ? Name : std::string();
}

// For example 0x80000005 becomes 5, and 0xFFFFFFFF becomes 2147483647 where a plain cast would
// give -1. Seeds below 2^31 pass unchanged.
int32_t TQorvexEngine_MultiPlayerGame::ServerGallerySeed() const {
  // Modulo 2^31: a seed above the int32 range must not become -1 (the process-wide generator).
  return static_cast<int32_t>(client_->Settings.Seed & 0x7FFFFFFFu);
}

// A map in the shipped folder wins over one of the same name in the user's folder. The second path
// is returned without looking whether the file exists, which leaves a missing map to the loader.
// An empty result means that the name was not a bare file name.
std::string TQorvexEngine_MultiPlayerGame::ServerMapPath() const {
  const std::string& Name = client_->Settings.CurrentMap;
  if (!IsBareFileName(Name)) return {};
  const std::string Shipped = MapsFolder + Name;
  return IsDiskFile(Shipped) ? Shipped : UserMapsFolder + Name;
}

void TQorvexEngine_MultiPlayerGame::ShowPlayerMessage(const std::string& Title,
                                                      const std::string& Line) {
  TMessageBoxOverlay& Box = *playerBox_;
  Box.Title = Title;
  Box.Lines = {Line};
  // Hidden first, so that a message arriving while another is up starts anew and stays for the
  // full kPlayerMessageSeconds.
  if (Box.Visible) Box.Hide(false, DeltaTime, TotalTime);
  Box.ShowFor(DeltaTime, TotalTime, kPlayerMessageSeconds);
}

// Client events ---------------------------------------------------------------------------------

namespace {

constexpr char kNewNamePlaceholder[] = "%NEWNAME%";
constexpr char kOldNamePlaceholder[] = "%OLDNAME%";
constexpr char kNewMapPlaceholder[] = "%NEWMAP%";

// The sender of the lobby's system lines.
std::string SystemMessageSender() { return Qor_Text_Engine_Sockets_SystemMessage + ": "; }

std::string ReplaceOne(const std::string& Text, const char* Placeholder, const std::string& Value) {
  const std::array<std::string, 1> Placeholders{Placeholder};
  const std::array<std::string, 1> Values{Value};
  return ReplacePlaceholders(Text, Placeholders, Values);
}

}  // namespace

// Connects the client's events to the methods below. Each callback keeps a plain pointer to this
// game, which works because the game owns the client and outlives it. Most of them drop the client
// argument, as client_ is the only one.
void TQorvexEngine_MultiPlayerGame::HookClientEvents() {
  TQorvexClient& C = *client_;
  C.OnConnecting = [this](TQorvexClient&) { ClientConnecting(); };
  C.OnConnected = [this](TQorvexClient&) { ClientConnected(); };
  C.OnLoggedIn = [this](TQorvexClient&) { ClientLoggedIn(); };
  C.OnError = [this](TQorvexClient&, int Code, int Value) { ClientError(Code, Value); };
  C.OnDisconnected = [this](TQorvexClient&) { ClientDisconnected(); };
  C.OnPlayerListChanged = [this](TQorvexClient&, uint16_t PlayerID, const std::string& Nick,
                                 bool Joined) { ClientPlayerListChanged(PlayerID, Nick, Joined); };
  C.OnChat = [this](TQorvexClient&, const std::string& Text, TQorvexGamePlayer& Player) {
    ClientChat(Text, Player);
  };
  C.OnNickChanged = [this](TQorvexClient&, const std::string& OldNick, const std::string& NewNick,
                           bool Own) { ClientNickChanged(OldNick, NewNick, Own); };
  C.OnServerSettings = [this](TQorvexClient&) { ClientServerSettings(); };
  C.OnPlayerMoved = [this](TQorvexClient&, TQorvexGamePlayer& Player, bool Respawned) {
    ClientPlayerMoved(Player, Respawned);
  };
  C.OnFireWeapon = [this](TQorvexClient&, uint16_t Kind, const TVec3d& Position,
                          const TVec3d& Direction, const TVec3d& Normal) {
    // Names the inherited method on purpose: the override would send the shot back to the server
    // instead of firing it.
    TQorvexEngine_Game::FireWeapon(Kind, Position, Direction, Normal);
  };
  C.OnWeaponChanged = [this](TQorvexClient&, TQorvexGamePlayer& Player, int16_t Weapon) {
    ClientWeaponChanged(Player, Weapon);
  };
  C.OnModeChanged = [this](TQorvexClient&, uint16_t PlayerID, uint16_t Mode) {
    ClientModeChanged(PlayerID, Mode);
  };
  C.OnTypeChanged = [this](TQorvexClient&, uint16_t Type) { ClientTypeChanged(Type); };
  C.OnJoinReply = [this](TQorvexClient&, bool Granted) { ClientJoinReply(Granted); };
  C.OnMapChangeNow = [this](TQorvexClient&) { ClientMapChangeNow(); };
  C.OnNewMap = [this](TQorvexClient&) { ClientNewMap(); };
  C.OnMapChangeAnnounced = [this](TQorvexClient&, const std::string& Map, uint32_t Seconds) {
    ClientMapChangeAnnounced(Map, Seconds);
  };
  C.OnMenuState = [this](TQorvexClient&, int Kind, int32_t MenuID, int32_t First, int32_t Second,
                         int32_t Third) { ClientMenuState(Kind, MenuID, First, Second, Third); };
  C.OnMapListEntry = [this](TQorvexClient&, const std::string& FileName, const std::string& Name) {
    if (Menus() != nullptr) Menus()->AddMap(FileName, Name);
  };
  C.OnGalleryListEntry = [this](TQorvexClient&, const std::string& FileName,
                                const std::string& Name) {
    if (Menus() != nullptr) Menus()->AddGallery(FileName, Name);
  };
  C.OnBannedID = [this](TQorvexClient&, const TUniqueID& ID, double Date) {
    if (Menus() != nullptr) Menus()->AddBanEntry(UniqueIDToText(ID), Date);
  };
}

void TQorvexEngine_MultiPlayerGame::ClientConnecting() {
  // Stops the walk that was under way, so that the visitor does not go on moving while the
  // connection is set up.
  Actor().MoveVector = {};
  AddLogLine("Connecting ...");
  if (Menus() != nullptr) Menus()->ShowConnectMessage(Qor_Text_Engine_Sockets_Connecting, false);
}

void TQorvexEngine_MultiPlayerGame::ClientConnected() {
  AddLogLine("Synchronizing ...");
  if (Menus() != nullptr) Menus()->ShowConnectMessage(Qor_Text_Engine_Sockets_Synchronizing, false);
  // Draws the message right away and does not wait for the next regular frame.
  if (Host() != nullptr) Host()->RenderOneFrame();
}

void TQorvexEngine_MultiPlayerGame::ClientLoggedIn() {
  // Forgets the last correction of an earlier connection, so that the cooldown cannot hold back
  // the first one of this one.
  lastCorrectionTime_ = kNoCorrectionYet;
  // Stops the sound only when it is the connecting entry, so that another menu sound started since
  // then plays to its end.
  if (MenuSoundsPlaylists &&
      MenuSoundsPlaylists->IsPlaying(&SoundEngine(), default_playlists::kMenuSound,
                                     default_playlists::kMultiConnecting))
    MenuSoundsPlaylists->Stop(&SoundEngine(), default_playlists::kMenuSound);
  if (TGameHud* Hud = Menus()) {
    Hud->LobbyShowPage(kLobbyChatPage);
    Hud->ShowConnectMessage("", false);
  }
  AddLogLine("Connection established");
  if (TGameHud* Hud = Menus()) {
    Hud->HideServerBrowser();
    Hud->SetLobbyOpenedForChat(false);
    Hud->ShowLobby();
    Hud->SetMainMenuEnabled(false);
    Hud->LobbyUpdatePlayerList(*client_, false);
  }
  // The answer comes through ClientServerSettings, which fills in gravity, speed, gallery and
  // news. The player counts as in the lobby until a join is granted.
  client_->RequestServerSettings();
  client_->SetMode(kModeInLobby);
  playerBox_->Hide(true, DeltaTime, TotalTime);
}

void TQorvexEngine_MultiPlayerGame::ClientError(int Code, int Value) {
  const std::optional<int32_t> EngineCode = EngineErrorCodeOfNetError(Code);
  // A code without a counterpart in the engine is passed over without text or sound.
  if (!EngineCode) return;
  std::string ValueText;
  // The meaning of Value depends on the code: a socket error number here, where 0 or less adds
  // nothing to the text, and the number for the ban text below. For the other codes it is not
  // used.
  if (Code == static_cast<int32_t>(TNetErrorCode::neServerNotReachable)) {
    if (Value > 0) ValueText = SystemMessageSender() + SocketErrorText(Value);
  } else if (Code == static_cast<int32_t>(TNetErrorCode::neYouAreBanned)) {
    ValueText = std::to_string(Value);
  }
  PlayMenuSound(default_playlists::kMultiNoConnect);
  DoError(*EngineCode, ValueText);
}

// Runs for a wanted and for a lost connection alike: the lobby is emptied, the level unloaded and
// the mouse released in both cases. Only the message at the end tells them apart.
void TQorvexEngine_MultiPlayerGame::ClientDisconnected() {
  // An admin request still open ends with the connection; otherwise the first type change on the
  // next one would be shown as its answer.
  adminLoginPending_ = false;
  TGameHud* Hud = Menus();
  if (Hud != nullptr) {
    Hud->ClearLobbyChat();
    Hud->LobbyUpdatePlayerList(*client_, true);
    Hud->LobbyUpdateServerInfo(*client_, true);
    Hud->SetLobbyJoinLevel(true, std::nullopt);
    Hud->SetLobbyOpenedForChat(false);
    Hud->HideLobby();
    // The main menu stays locked while the server browser is open in front of it.
    Hud->SetMainMenuEnabled(!Hud->ServerBrowserVisible());
    Hud->SetSinglePlayerEnabled(true);
  }
  DoMouseCapture = false;
  UnloadLevel(true);
  if (Host() != nullptr) Host()->SetRenderMode(2);
  AddLogLine("The connection has been closed");
  PlayMenuSound(default_playlists::kMultiDisConnected);
  if (!ConnectionRequested || !UseServerClient || Hud == nullptr) return;
  // Not ended by Disconnect: the connection was lost.
  Hud->ShowMessage(Qor_Text_Errors_Client_ConnectionLost, [this] {
    PlayMenuSound(default_playlists::kDefClose);
    // Menus() is asked again because the menus may have been replaced before the message is
    // closed. This undoes the lock set right after ShowMessage, so the two belong together.
    if (Menus() != nullptr) Menus()->SetMenusRootEnabled(true);
  });
  Hud->SetMenusRootEnabled(false);
}

void TQorvexEngine_MultiPlayerGame::ClientPlayerListChanged(uint16_t PlayerID,
                                                            const std::string& Nick, bool Joined) {
  const std::string Line =
      Nick + " " +
      (Joined ? Qor_Text_Engine_Sockets_HasJoinedTheServer : Qor_Text_Engine_Sockets_HasLeftTheServer);
  if (Menus() != nullptr) Menus()->AddChatLine(Line, "", "GRAY");
  if (Host() != nullptr && Host()->GetRenderMode() == 4) {
    if (Joined) {
      PlayMenuSound(default_playlists::kMultiNewClient);
      ShowPlayerMessage(Qor_Text_Game_Mulit_NewClient, Line);
    } else {
      RemoveStepStreams(PlayerID);
      PlayMenuSound(default_playlists::kMultiClientLeft);
      ShowPlayerMessage(Qor_Text_Game_Mulit_ClientLeft, Line);
    }
  }
  if (Joined) {
    // The own player is kept outside the Players list, so its ID is checked first. The others are
    // looked up, and an ID that is not found must end as nil for the test below.
    TQorvexGamePlayer* Player = PlayerID == client_->Player.PlayerID ? &client_->Player : nullptr;
    if (Player == nullptr) Player = client_->Players.GetPlayer(client_->Players.IndexOfID(PlayerID));
    if (Player != nullptr) {
      // LoadModel leaves nothing on "tag_weapon"; the idle legs start over.
      Player->LoadModel();
      if (Player->Model != nullptr) Player->Model->SetAnimation(kAnimLegsIdle, true);
    }
  }
  // Comes last, so that the lobby's list is built when the new player's model is already loaded.
  if (Menus() != nullptr) Menus()->LobbyUpdatePlayerList(*client_, false);
}

void TQorvexEngine_MultiPlayerGame::ClientChat(const std::string& Text,
                                               const TQorvexGamePlayer& Player) {
  PlayMenuSound(default_playlists::kMultiNewChatMsg);
  if (Menus() != nullptr) Menus()->AddChatLine(Text, Player.Nick, "");
}

void TQorvexEngine_MultiPlayerGame::ClientNickChanged(const std::string& OldNick,
                                                      const std::string& NewNick, bool Own) {
  TGameHud* Hud = Menus();
  if (Own) {
    const std::string Line =
        ReplaceOne(Qor_Text_Engine_Sockets_YouHaveChangedYourNick, kNewNamePlaceholder, NewNick);
    if (Hud != nullptr) Hud->AddChatLine(Line, "", "GREEN");
  } else {
    const std::array<std::string, 2> Placeholders{kOldNamePlaceholder, kNewNamePlaceholder};
    const std::array<std::string, 2> Values{OldNick, NewNick};
    const std::string Line =
        ReplacePlaceholders(Qor_Text_Engine_Sockets_UserHasChangedNick, Placeholders, Values);
    if (Hud != nullptr) Hud->AddChatLine(Line, "", "GRAY");
    if (Host() != nullptr && Host()->GetRenderMode() == 4)
      ShowPlayerMessage(Qor_Text_Game_Mulit_NewNickName, Line);
  }
  if (Hud != nullptr) Hud->LobbyUpdatePlayerList(*client_, false);
}

void TQorvexEngine_MultiPlayerGame::ClientServerSettings() {
  const TQorvexServerSettings& Settings = client_->Settings;
  Gravitation = static_cast<float>(Settings.GroundForce);
  GameSpeed = static_cast<float>(Settings.GameSpeed);
  // Seed and gallery are taken over even without menus, because the next level load needs them.
  // ClientMapChangeAnnounced reads the seed again for the next map.
  GallerySeed = ServerGallerySeed();
  GalleryFileName = ServerGalleryFileName();
  if (Menus() == nullptr) return;
  Menus()->LobbyUpdateServerInfo(*client_, false);
  if (!Settings.News.empty())
    Menus()->AddChatLine(Settings.News, Qor_Text_Engine_Sockets_ServerNews, "GREEN");
}

// Moves the own player when the server says so. A respawn is always obeyed; any other position
// only when it is farther than kCorrectionDistance from the local one, the cooldown is over and
// the actor does not have ServerPriority. Small differences are left alone, or the player would be
// pulled back by every late packet.
void TQorvexEngine_MultiPlayerGame::ClientPlayerMoved(const TQorvexGamePlayer& Player,
                                                      bool Respawned) {
  // The others' positions are read where they are drawn.
  if (&Player != &client_->Player) return;
  const TEngine_Actor& Body = Actor();
  bool Far = Vec3dDistance(Player.Position, Body.Position) > kCorrectionDistance;
  // After a correction, positions the server sent before learning of it may still arrive; until
  // kCorrectionCooldown has passed they do not move the player again.
  if (Far && !Respawned && dATotalTime - lastCorrectionTime_ < kCorrectionCooldown) Far = false;
  if (!Respawned && !(Far && !Body.ServerPriority)) return;
  // A respawn also brings the server's view direction. A correction keeps the current one, so that
  // the view does not jump while the player is looking around.
  const TVec3d Rotation = Respawned ? Player.ViewDirection : Body.ViewDirection;
  SetPlayerPosition(Player.Position, Rotation, Respawned);
  // A respawn starts the cooldown as well, so that old positions arriving just after it do not
  // pull the player away.
  lastCorrectionTime_ = dATotalTime;
}

void TQorvexEngine_MultiPlayerGame::ClientWeaponChanged(TQorvexGamePlayer& Player,
                                                        int16_t Weapon) {
  // The own player gets the game layer's step, not slot 31: that would send the weapon again
  // and the server's answer to all would come back for ever.
  if (&Player == &client_->Player)
    TQorvexEngine_Game::SelectWeapon(Weapon);
  else if (Player.Model != nullptr)
    Player.Model->ClearWeapon();
}

void TQorvexEngine_MultiPlayerGame::ClientModeChanged(uint16_t PlayerID, uint16_t Mode) {
  TGameHud* Hud = Menus();
  // Modes below kPlayerModeSpectator are those outside the gallery. Only the own player's change
  // closes the level; for the others the list is refreshed and nothing more.
  if (PlayerID == client_->Player.PlayerID && Mode < kPlayerModeSpectator) {
    // Back to the lobby (or connecting).
    if (Host() != nullptr) Host()->SetRenderMode(2);
    if (LevelIsLoaded) UnloadLevel(true);
    if (Hud != nullptr) {
      Hud->SetLobbyJoinLevel(Hud->LobbyLevelReady(), std::nullopt);
      Hud->SetLobbyInGameButtons(false);
    }
  }
  if (Hud != nullptr) Hud->LobbyUpdatePlayerList(*client_, false);
}

void TQorvexEngine_MultiPlayerGame::ClientTypeChanged(uint16_t Type) {
  if (Type == kAdminType && Menus() != nullptr) Menus()->SetIngameGameMode(kAdminGameMode);
  // While a request is open, the next type the server reports is its answer: the admin type means
  // granted, any other refused. The flag is cleared first, so that one request gets one answer.
  if (!adminLoginPending_) return;
  adminLoginPending_ = false;
  ShowAdminLoginAnswer(Type == kAdminType);
}

// When the client takes the request, the answer comes later through ClientTypeChanged. When it
// does not, there is nothing to wait for and the present type decides: someone who is already
// admin is told that the login was granted.
void TQorvexEngine_MultiPlayerGame::RequestAdminType(const std::string& Password) {
  if (client_->RequestType(kAdminType, Password)) {
    adminLoginPending_ = true;
    return;
  }
  ShowAdminLoginAnswer(client_->Player.PlayerType == kAdminType);
}

void TQorvexEngine_MultiPlayerGame::ShowAdminLoginAnswer(bool Granted) {
  if (TGameHud* Hud = Menus()) {
    Hud->LobbyShowPage(kLobbyChatPage);
    Hud->AddChatLine(Granted ? Qor_Text_Engine_Sockets_AdminLoginGranted
                             : Qor_Text_Engine_Sockets_AdminLoginRefused,
                     SystemMessageSender(), Granted ? "GREEN" : "RED");
  }
  // Outside the test for menus, so a refusal is heard even when there is no lobby to write it to.
  if (!Granted) PlayMenuSound(default_playlists::kDefError);
}

// The second half of LoadMap in server mode. A refusal unlocks the join button and stays in the
// lobby. A grant sets the loading mode, loads the map and ends either in the game with the lobby
// hidden or, if no level came of it, back in the lobby.
void TQorvexEngine_MultiPlayerGame::ClientJoinReply(bool Granted) {
  TGameHud* Hud = Menus();
  if (!Granted) {
    if (Hud != nullptr) {
      Hud->LobbyShowPage(kLobbyChatPage);
      Hud->SetLobbyInGameButtons(false);
      Hud->AddChatLine(Qor_Text_Engine_Sockets_LevelNotJoinable, SystemMessageSender(), "RED");
      Hud->SetLobbyJoinLevel(true, std::nullopt);
      Hud->HideProgress();
    }
    PlayMenuSound(default_playlists::kDefError);
    return;
  }
  lastCorrectionTime_ = kNoCorrectionYet;
  if (Hud != nullptr) Hud->SetLobbyJoinLevel(false, std::nullopt);
  AddLogLine(Qor_Text_Engine_Level_LoadingLevel);
  // Reported before the load, so that the server knows the player as loading for as long as it
  // takes.
  client_->SetMode(kModeLoading);
  if (Hud != nullptr) Hud->SetLobbyJoinLevel(false, Qor_Text_Menu_Lobby_Level_LoadingLevel);
  const std::string Path = ServerMapPath();
  if (Path.empty()) {
    // A name that would lead out of the maps folders fails like a missing map.
    UnloadLevel(true);
    DoError(EngineErrorCode::kLevelFileNotFound, client_->Settings.CurrentMap);
  } else {
    TQorvexEngine_Game::LoadMap(Path);
  }
  // Fetched again, since the menus may have changed during the load and the earlier pointer may be
  // stale.
  Hud = Menus();
  // The one test for both branches above: a bad name has just unloaded the level, and a failed
  // load leaves none.
  if (!LevelIsLoaded) {
    // Nothing to play: back in the lobby, on the page the join started from.
    client_->SetMode(kModeInLobby);
    if (Hud != nullptr) {
      Hud->SetLobbyJoinLevel(true, Qor_Text_Menu_Lobby_Level_JoinLevel);
      Hud->SetLobbyInGameButtons(false);
    }
    return;
  }
  if (Hud == nullptr) return;
  Hud->SetLobbyJoinLevel(false, Qor_Text_Menu_Lobby_Level_JoinLevel);
  Hud->SetLobbyOpenedForChat(false);
  Hud->HideLobby();
  Hud->SetLobbyInGameButtons(true);
}

// Only stores the text and the time. ProcessFrame counts down and draws the box, while the change
// itself comes with ClientMapChangeNow. A further announcement replaces the text and starts the
// time again.
void TQorvexEngine_MultiPlayerGame::ClientMapChangeAnnounced(const std::string& Map,
                                                             uint32_t Seconds) {
  if (Menus() != nullptr) Menus()->SetLobbyJoinLevel(false, std::nullopt);
  countdownText_ = ReplaceOne(Qor_Text_Engine_Sockets_ChangingMapTo, kNewMapPlaceholder, Map);
  GallerySeed = ServerGallerySeed();
  countdown_ = Seconds;
  PlayMenuSound(default_playlists::kMultiWillMapChange);
}

void TQorvexEngine_MultiPlayerGame::ClientMapChangeNow() {
  UnloadLevel(true);
  TGameHud* Hud = Menus();
  if (Hud == nullptr) return;
  Hud->SetLobbyOpenedForChat(false);
  // Asked before ShowLobby below, as the opening sound belongs only to a lobby that was closed
  // until now.
  if (!Hud->LobbyVisible()) PlayMenuSound(default_playlists::kDefOpen);
  Hud->AddChatLine(Qor_Text_Engine_Sockets_ServerMapChanging, SystemMessageSender(), "RED");
  Hud->SetLobbyJoinLevel(false, std::nullopt);
  Hud->ShowLobby();
  Hud->LobbyShowPage(kLobbyChatPage);
}

void TQorvexEngine_MultiPlayerGame::ClientNewMap() {
  if (TGameHud* Hud = Menus()) {
    Hud->AddChatLine(Qor_Text_Engine_Sockets_ServerMapChanged, SystemMessageSender(), "GREEN");
    Hud->LobbyUpdateServerInfo(*client_, false);
    Hud->LobbyUpdateLevelInfo(*client_, false);
  }
  serverBox_->Hide(true, DeltaTime, TotalTime);
  // Lets the next announcement show the box again; with the flag left set, ProcessFrame would
  // never call Show for it.
  announcementShown_ = false;
}

void TQorvexEngine_MultiPlayerGame::ClientMenuState(int Kind, int32_t MenuID, int32_t First,
                                                    int32_t Second, int32_t Third) {
  TIngameMenus& List = IngameMenus();
  // 0: pushed by another player; 1: an answer without a stored state; 2: with one.
  if (Kind == 0 || Kind == 2) List.ChangeMenuState(MenuID, First, Second, Third, false);
  // Only an answer carries the chain on; a pushed state does not, or each push would set off
  // another round of requests. With menus 7, 9 and 12 the answer for 9 asks for 12, and the answer
  // for 12 ends the chain, as does an ID that is not in the list.
  if (Kind != 1 && Kind != 2) return;
  const int32_t Index = List.IndexOf(MenuID);
  if (Index < 0 || Index + 1 >= List.Count()) return;
  if (const TIngameMenu* Next = List.Item(Index + 1)) client_->RequestMenuState(Next->MenuID());
}

}  // namespace qorvex
