#include "engine/engine_multiplayer_game.h"

#include <array>
#include <string_view>
#include <utility>

#include "core/engine_options.h"
#include "core/language_files.h"
#include "core/language_texts.h"
#include "core/random_generator.h"
#include "engine/camera.h"
#include "engine/collision_queries.h"
#include "engine/engine_actor.h"
#include "engine/engine_host.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "engine/q3_player.h"
#include "level/level.h"
#include "level/path_node.h"
#include "net/net_error_code.h"
#include "script/script_manager.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"

namespace qorvex {

namespace {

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

}  // namespace

void TQorvexEngine_MultiPlayerGame::Disconnect() {
  ConnectionRequested = false;
  countdownText_.clear();
}

void TQorvexEngine_MultiPlayerGame::UpdateNetwork(double /*Delta*/, double /*Total*/) {
  Actor().ViewDirection = Camera().Angle;
}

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
    for (int32_t Index = 0; Index < List.Count(); ++Index) {
      RemoveStepStreams(List.GetBot(Index)->BotNumber);
    }
  }
  TQorvexEngine_Game::UnloadLevel(FreeTextures);
  if (!UseServerClient) Bots().Clear();
}

void TQorvexEngine_MultiPlayerGame::UpdateSounds(double Delta, double Total) {
  if (!UseServerClient) {
    TEngine_KI_List& List = Bots();
    TQorSound_SoundEngine& Sound = SoundEngine();
    for (int32_t Index = 0; Index < List.Count(); ++Index) {
      TEngine_KI_Actor& Bot = *List.GetBot(Index);
      if (Bot.Model->LegsAnimation == kAnimLegsIdle) continue;
      const double Interval = Bot.Run ? kBotRunStepInterval : kBotStepInterval;
      if (Total - Bot.LastStepTime <= Interval) continue;
      Bot.LastStepTime = Total;
      const std::string Material(StepSoundName(Bot.WalkOnMatType));
      const std::string Suffix = "_" + std::to_string(Bot.BotNumber);
      TQorSound_StreamEntry* Stream = nullptr;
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
        Stream->SetPosition(Bot.Position);
        Stream->Update3DPosition();
      }
    }
  }
  TQorvexEngine_Game::UpdateSounds(Delta, Total);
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
  if (std::size(kExpected) != kNetErrorMappings.size()) return false;
  for (const auto& [Code, Engine] : kExpected) {
    if (EngineErrorCodeOfNetError(static_cast<int32_t>(Code)) != Engine) return false;
  }
  return true;
}
static_assert(NetErrorCodesAreEngineCodes());

}  // namespace

void TQorvexEngine_MultiPlayerGame::GetErrorText(int32_t Code, const std::string& Value,
                                                 std::string& Text) {
  if (const std::string* Client = ClientErrorText(Code)) {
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
    if (dynamic_cast<TLevel_PathNode*>(Nodes.ItemI(Index)) != nullptr) ++Count;
  }
  return Count;
}

void TQorvexEngine_MultiPlayerGame::ActivateLevel() {
  if (!UseServerClient) {
    RandomGenerator.Randomize();
    GallerySeed = static_cast<int32_t>(RandomGenerator.NextBelow(kSeedRange));
  }
  TQorvexEngine_Game::ActivateLevel();
  if (UseServerClient || PathNodeCount() < kMinBotPathNodes) return;
  RandomGenerator.Randomize();
  TEngine_KI_List& List = Bots();
  List.CreateBots(EngineOptions.iNumberOfBots);
  for (int32_t Index = 0; Index < List.Count(); ++Index) {
    TEngine_KI_Actor& Bot = *List.GetBot(Index);
    TVec3d Position;
    TVec3d Rotation;
    if (!Level().GetStartPosition(-2, Position, Bot.Height, Rotation)) {
      Position = {};
      Rotation = {};
    }
    Bot.Position = Position;
    Bot.ViewDirection = Rotation;
    Bot.CalculateBoundsCube();
    Bot.OnRender = [this](TEngine_KI_Actor* Drawn, double Time) { DrawBot(Drawn, Time); };
    Bot.Color = {1, 1, 1};
  }
}

void TQorvexEngine_MultiPlayerGame::ApplyLevelSettings() {
  TQorvexEngine_Game::ApplyLevelSettings();
  if (ScriptManager)
    ScriptManager->Variables.SetBoolean("Game.Settings.IsInMultiplayer", UseServerClient ? 1 : 0);
}

void TQorvexEngine_MultiPlayerGame::ProcessFrame(double Delta, double Total) {
  Actor().ServerPriority = false;
  TQorvexEngine_Game::ProcessFrame(Delta, Total);
  DrawDebugOverlay(Total, Delta);
  UpdateNetwork(Delta, Total);
}

}  // namespace qorvex
