#pragma once
// TIngameMenuClient: what the in-game menu asks of the game client: the server's map, gallery,
// player and ban lists, the administrator's requests and the client's copy of the server
// settings. The multiplayer layer installs one over its client; without one the menu sends
// nothing and shows empty lists, as a client that is not connected drops its messages. Main
// thread only.
#include <cstdint>
#include <string>
#include <vector>

namespace qorvex {

// The client's copy of the server settings the menu shows.
struct TIngameServerSettings {
  std::string Name;
  int32_t MaxPlayers = 8;
  int32_t MaxConnections = 32;
  std::string News;
  bool NickChangeable = false;
  bool FilesDownloadable = false;
  double GroundForce = 9.81;
  double GameSpeed = 100;
};

// A player of the server as the players list shows it; Mode is the protocol's player mode.
struct TIngamePlayer {
  std::string NickName;
  int32_t PlayerID = 0;
  int32_t Mode = 0;
};

class TIngameMenuClient {
 public:
  virtual ~TIngameMenuClient() = default;

  // The lists arrive later, row by row, through the menu's AddMap, AddGallery and AddBanEntry.
  virtual void RequestMapList() = 0;
  virtual void RequestGalleryList() = 0;
  virtual void RequestBannedIDs() = 0;
  // Name: a file name of the server's lists.
  virtual void ChangeMap(const std::string& Name) = 0;
  virtual void ChangeGallery(const std::string& Name) = 0;
  virtual void KickPlayer(int32_t PlayerID) = 0;
  virtual void BanPlayer(int32_t PlayerID) = 0;
  // False, nothing sent, when Text is no unique ID's text form.
  virtual bool UnbanID(const std::string& Text) = 0;
  virtual void RequestType(int32_t Type, const std::string& Password) = 0;
  virtual void SendGameSettings(float GroundForce, float GameSpeed, const std::string& Password) = 0;
  virtual void SendServerSettings(const std::string& Name, int32_t MaxPlayers, int32_t MaxConnections,
                                  const std::string& News, bool NickChangeable, bool FilesDownloadable) = 0;
  virtual void ShutDownServer() = 0;

  virtual TIngameServerSettings ServerSettings() const = 0;
  // The own player first, then the others in the client's order.
  virtual std::vector<TIngamePlayer> Players() const = 0;

 protected:
  TIngameMenuClient() = default;
  TIngameMenuClient(const TIngameMenuClient&) = default;
  TIngameMenuClient& operator=(const TIngameMenuClient&) = default;
};

}  // namespace qorvex
