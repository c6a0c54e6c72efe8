/*
 * Passes the in-game menu's requests to the game client and turns the client's settings and
 * players into the menu's own types. Kick, ban and type requests go through a 16-bit range check
 * and an unban through a text conversion; the others are forwarded with their arguments unchanged.
 * Nothing is cached, so each read copies the client's present state.
 */
#include "gui/ingame_menu_client_bridge.h"

#include <limits>

#include "net/game_client.h"
#include "net/unique_id.h"

namespace qorvex {

namespace {

// Player IDs and types are 16-bit on the wire: a value outside would reach another player.
bool FitsWireWord(int32_t Value) {
  // Without this test the casts below would wrap: 65537 would become 1 and -1 would become 65535.
  return Value >= 0 && Value <= std::numeric_limits<uint16_t>::max();
}

TIngamePlayer IngamePlayerOf(const TQorvexGamePlayer& Player) {
  // Filled by position: the ID and the mode are both integers, so swapping them would still
  // compile.
  return {Player.Nick, Player.PlayerID, Player.PlayerMode};
}

}  // namespace

void TIngameMenuClientBridge::RequestMapList() { client_.RequestMapList(); }

void TIngameMenuClientBridge::RequestGalleryList() { client_.RequestGalleryList(); }

void TIngameMenuClientBridge::RequestBannedIDs() { client_.RequestBannedIDs(); }

void TIngameMenuClientBridge::ChangeMap(const std::string& Name) { client_.ChangeMap(Name); }

void TIngameMenuClientBridge::ChangeGallery(const std::string& Name) {
  client_.ChangeGallery(Name);
}

void TIngameMenuClientBridge::KickPlayer(int32_t PlayerID) {
  // A value out of range is dropped without any report to the menu.
  if (FitsWireWord(PlayerID)) client_.KickPlayer(static_cast<uint16_t>(PlayerID));
}

void TIngameMenuClientBridge::BanPlayer(int32_t PlayerID) {
  if (FitsWireWord(PlayerID)) client_.BanPlayer(static_cast<uint16_t>(PlayerID));
}

bool TIngameMenuClientBridge::UnbanID(const std::string& Text) {
  TUniqueID ID;
  // ID is used only after a successful conversion; false lets the caller tell that nothing was
  // sent.
  if (!TextToUniqueID(Text, ID)) return false;
  client_.UnbanID(ID);
  return true;
}

void TIngameMenuClientBridge::RequestType(int32_t Type, const std::string& Password) {
  if (FitsWireWord(Type)) client_.RequestType(static_cast<uint16_t>(Type), Password);
}

void TIngameMenuClientBridge::SendGameSettings(float GroundForce, float GameSpeed,
                                               const std::string& Password) {
  client_.SendGameSettings(GroundForce, GameSpeed, Password);
}

void TIngameMenuClientBridge::SendServerSettings(const std::string& Name, int32_t MaxPlayers,
                                                 int32_t MaxConnections, const std::string& News,
                                                 bool NickChangeable, bool FilesDownloadable) {
  client_.SendServerSettings(Name, MaxPlayers, MaxConnections, News, NickChangeable,
                             FilesDownloadable);
}

void TIngameMenuClientBridge::ShutDownServer() { client_.ShutDownServer(); }

TIngameServerSettings TIngameMenuClientBridge::ServerSettings() const {
  // Read through a reference, but returned as a copy that later changes to the client's settings
  // don't reach.
  const TQorvexServerSettings& S = client_.Settings;
  TIngameServerSettings Result;
  Result.Name = S.ServerName;
  Result.MaxPlayers = S.MaxPlayers;
  Result.MaxConnections = S.MaxConnections;
  Result.News = S.News;
  Result.NickChangeable = S.UserCanChangeNick;
  Result.FilesDownloadable = S.FilesDownloadable;
  Result.GroundForce = S.GroundForce;
  Result.GameSpeed = S.GameSpeed;
  return Result;
}

std::vector<TIngamePlayer> TIngameMenuClientBridge::Players() const {
  // The own player goes in before the loop, so the result has at least one entry.
  std::vector<TIngamePlayer> Result{IngamePlayerOf(client_.Player)};
  for (int Index = 0; Index < client_.Players.Count(); ++Index) {
    // Empty slots are skipped: a Count of 3 with one null gives 3 entries, the own player
    // included.
    if (const TQorvexGamePlayer* Player = client_.Players.GetPlayer(Index))
      Result.push_back(IngamePlayerOf(*Player));
  }
  return Result;
}

}  // namespace qorvex
