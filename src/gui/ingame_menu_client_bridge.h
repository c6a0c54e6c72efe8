#pragma once
// TIngameMenuClientBridge: the in-game menu's client (TIngameMenuClient) over the game client.
// Requests become the client's senders (which drop what they cannot send); the settings and
// players are read from the client's copies at each call. The menu manager installs one over its
// engine's client (SetEngine) and removes it before the engine goes; the client is borrowed and
// outlives the bridge. Main thread only.
#include "gui/ingame_menu_client.h"

namespace qorvex {

class TQorvexClient;

class TIngameMenuClientBridge final : public TIngameMenuClient {
 public:
  explicit TIngameMenuClientBridge(TQorvexClient& Client) : client_(Client) {}

  void RequestMapList() override;
  void RequestGalleryList() override;
  void RequestBannedIDs() override;
  void ChangeMap(const std::string& Name) override;
  void ChangeGallery(const std::string& Name) override;
  void KickPlayer(int32_t PlayerID) override;
  void BanPlayer(int32_t PlayerID) override;
  // False, nothing sent, unless Text is a unique ID's text form (TextToUniqueID).
  bool UnbanID(const std::string& Text) override;
  void RequestType(int32_t Type, const std::string& Password) override;
  void SendGameSettings(float GroundForce, float GameSpeed, const std::string& Password) override;
  void SendServerSettings(const std::string& Name, int32_t MaxPlayers, int32_t MaxConnections,
                          const std::string& News, bool NickChangeable,
                          bool FilesDownloadable) override;
  void ShutDownServer() override;

  TIngameServerSettings ServerSettings() const override;
  // The own player first, then the listed ones in the client's order.
  std::vector<TIngamePlayer> Players() const override;

 private:
  TQorvexClient& client_;
};

}  // namespace qorvex
