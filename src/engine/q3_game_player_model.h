#pragma once
// The viewer's model of a network player: a Quake 3 player model (TQ3Player) made as the engine
// makes the own player's, with the configured model texture quality. InstallGamePlayerModelFactory
// makes every network player get one; the engine draws it through Player() (DrawPlayerModel).
// Loading skins and drawing need the render context current; main thread only.
#include <string>

#include "engine/q3_player.h"
#include "net/game_player_model.h"

namespace qorvex {

class TQ3GamePlayerModel final : public TGamePlayerModel {
 public:
  TQ3GamePlayerModel();

  bool LoadFromPackage(const std::string& FileName, const std::string& SkinName) override;
  bool SetAnimation(int Anim, bool Force) override;
  void ClearWeapon() override;

  TQ3Player& Player() { return player_; }

 private:
  TQ3Player player_;
};

// Makes TQ3GamePlayerModel the model of every network player made from now on.
void InstallGamePlayerModelFactory();

}  // namespace qorvex
