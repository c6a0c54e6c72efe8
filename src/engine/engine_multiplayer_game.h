#pragma once
// TQorvexEngine_MultiPlayerGame: the top of the engine chain and the viewer's one engine object.
// UseServerClient tells whether the visit happens on a server (the default) or alone; this class
// holds the part that needs no network client: the frame around the game layer's, the view
// direction handed to the own model, the single-player picture arrangement, the texts of the
// client's error codes and the connection request flag.
//
// A single-player visit (UseServerClient off) gets a new picture arrangement on every map load
// and, on a level with at least kMinBotPathNodes path nodes, iNumberOfBots bots at random start
// places; on a server the seed comes from the server. Scripts know it as "TQor_Engine". Main
// thread only.
#include <cstdint>
#include <string>

#include "core/script_object.h"
#include "engine/engine_game.h"
#include "net/unique_id.h"

namespace qorvex {

class TQorvexEngine_MultiPlayerGame : public TQorvexEngine_Game, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_Engine", nullptr)

 public:
  // Single-player seeds are drawn below this bound.
  static constexpr uint32_t kSeedRange = 2147483645u;
  // Bots walk only levels with at least this many path nodes.
  static constexpr int32_t kMinBotPathNodes = 6;
  // Step-sound intervals of the bots, seconds of render-window time (not scaled by GameSpeed).
  static constexpr double kBotStepInterval = 0.6;
  static constexpr double kBotRunStepInterval = 0.3;

  TQorvexEngine_MultiPlayerGame() = default;

  // ConnectionRequested and the map-change announcement cleared.
  void Disconnect();
  // Once per frame: the actor's view direction := the camera angles (the own model is drawn
  // with it).
  void UpdateNetwork(double Delta, double Total);
  // The step-sound streams of player PlayerID ("Game_Step_Wood_" + PlayerID and the others).
  void RemoveStepStreams(int32_t PlayerID);

  // Codes 21 to 36 ("%TIME%" of 36 replaced by Value), else the inherited texts; every call
  // plays the menu error sound.
  void GetErrorText(int32_t Code, const std::string& Value, std::string& Text) override;
  // Alone: a new GallerySeed from the clock; then the game layer's step; then the bots.
  void ActivateLevel() override;
  // The game layer's step; alone also the bots' step-sound streams removed and the bots freed.
  void UnloadLevel(bool FreeTextures) override;
  // Alone: the step sounds of the walking bots, heard where they walk; then the game layer's
  // step.
  void UpdateSounds(double Delta, double Total) override;
  // The game layer's step and "Game.Settings.IsInMultiplayer".
  void ApplyLevelSettings() override;
  // The server priority cleared for the frame, the game layer's frame, the overlays, then the
  // network step.
  void ProcessFrame(double Delta, double Total) override;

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

  std::string lookedAtPlayerName_;
  std::string countdownText_;
};

}  // namespace qorvex
