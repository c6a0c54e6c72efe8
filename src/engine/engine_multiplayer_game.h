#pragma once
// TQorvexEngine_MultiPlayerGame: the top of the engine chain and the viewer's one engine object.
// UseServerClient tells whether the visit happens on a server (the default) or alone. On a server
// it owns the game client and follows it: Connect, the login into the lobby, the server's
// settings, joining (slot 34 asks, the answer loads the map), map changes announced and done,
// players joining and leaving, chat and nick lines, the in-game menus' states, and every client
// error raised as an engine error (21 to 36). Two message boxes over the game view show the
// players' comings and goings and the countdown of an announced map change.
//
// The client's handlers run at the top of the viewer's loop only (ProcessNetwork(TopLevel)), so
// the loads and unloads they start never run inside a frame, a script or another load.
// Names from the server are checked before they reach a folder: a map must be a bare file name,
// a gallery a relative name below the gallery folders.
//
// In the game the own player's state goes to the server every frame (when due) and the other
// playing players (modes 5 to 8) are polled, drawn with their models (also in reflections with
// bReflectPlayers) and heard stepping where they walk; the server's position of the own player
// replaces the local one when it is more than kCorrectionDistance away (at most once every
// kCorrectionCooldown), a respawn answer always. Slots 30 to 33 talk to the server while
// UseServerClient is set, whether connected or not.
//
// A single-player visit (UseServerClient off) gets a new picture arrangement on every map load
// and, on a level with at least kMinBotPathNodes path nodes, iNumberOfBots bots at random start
// places; on a server the seed comes from the server. Scripts know it as "TQor_Engine". Main
// thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/script_object.h"
#include "engine/engine_game.h"
#include "net/unique_id.h"

namespace qorvex {

class TMessageBoxOverlay;
class TQorvexClient;
class TQorvexGamePlayer;

class TQorvexEngine_MultiPlayerGame : public TQorvexEngine_Game, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_Engine", nullptr)

 public:
  // Single-player seeds are drawn below this bound.
  static constexpr uint32_t kSeedRange = 2147483645u;
  // Bots walk only levels with at least this many path nodes.
  static constexpr int32_t kMinBotPathNodes = 6;
  // Step-sound intervals of the bots and the network players, seconds of render-window time
  // (not scaled by GameSpeed).
  static constexpr double kBotStepInterval = 0.6;
  static constexpr double kBotRunStepInterval = 0.3;

  // Distance from the server's position above which the own position is corrected.
  static constexpr double kCorrectionDistance = 4.0;
  // Seconds of EngineOptions dATotalTime between two corrections by distance (respawn answers
  // are always taken).
  static constexpr double kCorrectionCooldown = 0.5;
  // How far the view ray reaches for LookedAtPlayer, and how far above another player's eye
  // point the rectangle it must meet begins.
  static constexpr double kLookDistance = 10.0;
  static constexpr double kLookAboveEye = 0.05;
  // Last correction time after login and after a granted join.
  static constexpr double kNoCorrectionYet = -10.0;
  // How long a player message stays, seconds.
  static constexpr double kPlayerMessageSeconds = 10;
  // The lobby's page tag of the chat.
  static constexpr int32_t kLobbyChatPage = 0;
  // Own player modes sent to the server.
  static constexpr uint16_t kModeInLobby = 1;
  static constexpr uint16_t kModeLoading = 3;
  // The administrator's player type and the in-game menu's game mode for it.
  static constexpr uint16_t kAdminType = 12;
  static constexpr int32_t kAdminGameMode = 2;
  // The message boxes' rectangles (left, top, right, bottom); both are kept at the right edge.
  static constexpr float kServerBoxTop = 100, kServerBoxBottom = 180;
  static constexpr float kPlayerBoxTop = 20, kPlayerBoxBottom = 90;
  static constexpr float kBoxWidth = 340, kBoxMargin = 10;

  // The client created and its events hooked; the two boxes keep their fields until the menus
  // make drawing ones (SetMenus).
  TQorvexEngine_MultiPlayerGame();
  // The client freed first (it raises no event then), then the boxes and the inherited part.
  ~TQorvexEngine_MultiPlayerGame() override;

  // A visit on a server: a running one ends first; "Menu_Multi_Connecting"; the own player's
  // nick, model and unique ID, the game password and the actor's skin; then the client connects
  // (ConnectionRequested: a disconnection from now on counts as a lost connection).
  void Connect(const std::string& Address, uint16_t Port, const std::string& Nick,
               const std::string& Password, const std::string& ModelName);
  // ConnectionRequested and the map-change announcement cleared; the client disconnects.
  void Disconnect();
  // The in-game menu list's state requests go to the server (Kind and Sender are not used); the
  // menu's state changes when the server's answer comes back.
  void SendMenuState(TObject* Sender, uint8_t Kind, int32_t MenuID, int32_t State1, int32_t State2,
                     int32_t State3);
  TQorvexClient& Client() const { return *client_; }
  // The lobby's admin login: asks the server for the admin type with Password. Its answer shows
  // as a system line of the lobby's chat (on the chat page), granted or refused; so does, at
  // once, a request that is not sent (already administrator, or a password no server takes).
  void RequestAdminType(const std::string& Password);
  TMessageBoxOverlay& ServerMessageBox() const { return *serverBox_; }
  TMessageBoxOverlay& PlayerMessageBox() const { return *playerBox_; }
  // The base's step; the list's state requests go to SendMenuState; the boxes come from the
  // menus (base ones without menus, freed before the menus go).
  void SetMenus(TGameHud* Menus) override;
  // Once per frame: the own player's record from the camera and the actor (position, view
  // angles, colour, floor material, run request), the actor's view direction := the camera
  // angles; with UseServerClient the position sent when due, the other players polled and
  // LookedAtPlayerName found.
  void UpdateNetwork(double Delta, double Total);
  // The nearest playing player whose upright diagonal rectangle (the actor's Width, Height; from
  // kLookAboveEye over the player's eye point down) the view ray meets within kLookDistance; nil without
  // UseServerClient. A player at the camera or a rectangle without area is never met.
  const TQorvexGamePlayer* LookedAtPlayer() const;
  // The step-sound streams of player PlayerID ("Game_Step_Wood_" + PlayerID and the others).
  void RemoveStepStreams(int32_t PlayerID);

  // Codes 21 to 36 ("%TIME%" of 36 replaced by Value), else the inherited texts; every call
  // plays the menu error sound.
  void GetErrorText(int32_t Code, const std::string& Value, std::string& Text) override;
  // Alone: a new GallerySeed from the clock; then the game layer's step; then the bots. On a
  // server the first in-game menu's state is requested.
  void ActivateLevel() override;
  // The game layer's step; alone also the bots' step-sound streams removed and the bots freed.
  void UnloadLevel(bool FreeTextures) override;
  // The step sounds of the walking bots (alone) or of the walking playing network players (on a
  // server), heard where they walk; then the game layer's step.
  void UpdateSounds(double Delta, double Total) override;
  // The game layer's step; then (in reflection passes only with bReflectPlayers) every playing
  // network player's model. The culled face is the opposite one afterwards.
  void RenderActors(TObject* Sender, TLevelRoom* Room, double Delta, double Total,
                    bool Mirrored) override;

  // Slots 30 to 33. With UseServerClient: 30 the game layer's step and, when the animation
  // changed, the own network model's and the server's; 31, 32, 33 only sent to the server (the
  // respawn's place comes back as the server's answer). Without it the game layer's.
  bool SetPlayerAnimation(int16_t Animation) override;
  void SelectWeapon(int32_t Index) override;
  void FireWeapon(int32_t Kind, const TVec3d& Position, const TVec3d& Direction,
                  const TVec3d& Normal) override;
  void RespawnToPosition(int32_t StartId) override;
  // The game layer's step and "Game.Settings.IsInMultiplayer".
  void ApplyLevelSettings() override;
  // The server priority cleared for the frame, the game layer's frame, the overlays, the network
  // step, then the player-message box and the countdown of an announced map change.
  void ProcessFrame(double Delta, double Total) override;
  // On a server (slot 34) FileName is not used: the server's gallery chosen, the lobby's in-game
  // buttons disabled, the join requested; the answer loads the map (OnJoinReply). Alone the game
  // layer's LoadMap.
  void LoadMap(const std::string& FileName) override;
  // The game layer's step; on a server the Say keys open the lobby for one chat line (unless it
  // is open).
  void ProcessInput(double Delta, double Total) override;

  // The other player in the view; empty without a server.
  const std::string& LookedAtPlayerName() const { return lookedAtPlayerName_; }
  // The announcement of a map change; empty when none is pending.
  const std::string& CountdownText() const { return countdownText_; }

  bool UseServerClient = true;
  bool ConnectionRequested = false;
  // The installation's unique ID, set by the main window from the configuration at start-up.
  TUniqueID OwnUniqueID;

 private:
  // The path nodes of the level (the children of its path-node root).
  int32_t PathNodeCount() const;
  // A line of the menus' log window (without menus the log entry's).
  void AddLogLine(const std::string& Text);
  // "PlayList_Menu_Sound"'s Entry; silent without the menu sounds.
  void PlayMenuSound(std::string_view Entry);
  // Both boxes made anew (by the menus, else base ones) with their rectangles.
  void CreateMessageBoxes();
  // Box moved to the right edge of the view and drawn.
  void RenderMessageBox(TMessageBoxOverlay& Box, double Delta, double Total);
  // The player-message box shows Title and Line for kPlayerMessageSeconds from now.
  void ShowPlayerMessage(const std::string& Title, const std::string& Line);
  // The server's gallery when it is a relative name below the gallery folders, else empty.
  std::string ServerGalleryFileName() const;
  // The server's seed as a seed of the arrangement (never -1).
  int32_t ServerGallerySeed() const;
  // The server's map below the program's maps folder when it is there, else below the user's;
  // empty when the name is no bare file name.
  std::string ServerMapPath() const;

  // The step sound of walker Number (a bot's number, a player's ID) on floor material MatType
  // when Interval has passed since WalkerStepTime, heard at Position.
  void PlayWalkerStep(double& WalkerStepTime, double Interval, double Total, int32_t Number,
                      uint8_t MatType, const TVec3d& Position);

  // The admin login's answer in the lobby's chat; a refusal also sounds the error.
  void ShowAdminLoginAnswer(bool Granted);

  // The client's events.
  void HookClientEvents();
  void ClientConnecting();
  void ClientConnected();
  void ClientLoggedIn();
  void ClientError(int Code, int Value);
  void ClientDisconnected();
  void ClientPlayerListChanged(uint16_t PlayerID, const std::string& Nick, bool Joined);
  void ClientChat(const std::string& Text, const TQorvexGamePlayer& Player);
  void ClientNickChanged(const std::string& OldNick, const std::string& NewNick, bool Own);
  void ClientServerSettings();
  void ClientPlayerMoved(const TQorvexGamePlayer& Player, bool Respawned);
  void ClientWeaponChanged(TQorvexGamePlayer& Player, int16_t Weapon);
  void ClientModeChanged(uint16_t PlayerID, uint16_t Mode);
  void ClientTypeChanged(uint16_t Type);
  void ClientJoinReply(bool Granted);
  void ClientMapChangeAnnounced(const std::string& Map, uint32_t Seconds);
  void ClientMapChangeNow();
  void ClientNewMap();
  void ClientMenuState(int Kind, int32_t MenuID, int32_t First, int32_t Second, int32_t Third);

  std::string lookedAtPlayerName_;
  std::string countdownText_;
  // An admin login awaits its answer (a type answer without it is a logout's, shown by nobody).
  bool adminLoginPending_ = false;
  // Seconds left until the announced map change.
  double countdown_ = 0;
  // EngineOptions dATotalTime of the last position correction.
  double lastCorrectionTime_ = 0;
  // The server-message box was shown for the current announcement.
  bool announcementShown_ = false;
  std::unique_ptr<TMessageBoxOverlay> serverBox_;
  std::unique_ptr<TMessageBoxOverlay> playerBox_;
  // Freed first: its events point into this object.
  std::unique_ptr<TQorvexClient> client_;
};

}  // namespace qorvex
