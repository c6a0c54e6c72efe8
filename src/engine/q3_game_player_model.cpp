/*
 * Adapts TQ3Player to the network layer's player model interface by forwarding its calls, and
 * registers a factory that makes one such model per request.
 */
#include "engine/q3_game_player_model.h"

#include <memory>

#include "core/engine_options.h"
#include "engine/engine_game.h"

namespace qorvex {

TQ3GamePlayerModel::TQ3GamePlayerModel() {
  // The option is read once here, before a package can be loaded.
  player_.SetTextureQuality(EngineOptions.sModelTextureScale);
}

bool TQ3GamePlayerModel::LoadFromPackage(const std::string& FileName,
                                         const std::string& SkinName) {
  return player_.LoadFromPackage(FileName, SkinName);
}

bool TQ3GamePlayerModel::SetAnimation(int Anim, bool Force) {
  return player_.SetAnimation(Anim, Force);
}

void TQ3GamePlayerModel::ClearWeapon() {
  // Attaching null empties the weapon tag of the torso.
  player_.Upper->AttachModel(TQorvexEngine_Game::kWeaponTag, nullptr);
}

void InstallGamePlayerModelFactory() {
  SetGamePlayerModelFactory([] { return std::make_unique<TQ3GamePlayerModel>(); });
}

}  // namespace qorvex
