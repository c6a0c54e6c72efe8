#pragma once
// TViewerSettings: the viewer's settings that outlive a run, in memory. The configuration
// (viewer::TViewerConfig, its heir) owns them, reads them from its files and writes them back;
// the menus show them (the configuration hands each value on after reading it) and hand back
// what the player changed on the pages before the configuration writes them (StoreSettings).
// Without menus these records alone keep the values, so a configuration loaded and saved again
// keeps them. Main thread only.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "engine/game_hud.h"
#include "net/master_server_address.h"

namespace qorvex {

struct TWindowOptions {
  bool UseFullScreen = false;
  int32_t WindowWidth = 800;
  int32_t WindowHeight = 600;
  int32_t BPP = 32;
  int32_t RefreshRate = 60;
};

// A row of the server browser's favourites: the server's name, address and port as shown.
struct TFavoriteServer {
  std::string Address;
  std::string Port;
  std::string Name;
  bool operator==(const TFavoriteServer&) const = default;
};

struct TViewerSettings {
  static constexpr double kDefaultFieldOfView = 65.0;
  static constexpr int32_t kMaxWindowSide = 16384;
  static constexpr char kDefaultPlayerName[] = "QvxGamer";
  static constexpr char kDefaultMenuSkin[] = "skin1";
  // A window width or height the driver can make a frame buffer of.
  static constexpr bool ValidWindowSide(int32_t Value) { return Value >= 1 && Value <= kMaxWindowSide; }

  // Server browser: adds a favourite row; the rows in list order.
  void AddServer(const std::string& Address, const std::string& Port, const std::string& Name) {
    favorites_.push_back({Address, Port, Name});
  }
  const std::vector<TFavoriteServer>& FavoriteServers() const { return favorites_; }
  void SetFavoriteServers(std::vector<TFavoriteServer> Rows) { favorites_ = std::move(Rows); }

  TWindowOptions WindowOptions;
  // The full-screen mode was set (the desktop mode comes back when the viewer ends).
  bool DisplayModeChanged = false;
  // The file name of the language file in use (languages folder); empty when none.
  std::string LanguageName;
  // Player options page: the name and the skin the player chose.
  std::string PlayerName = kDefaultPlayerName;
  std::string SkinName = TGameHud::kDefaultSkinName;
  // Video options page: the display's gamma.
  double Gamma = 1.0;
  // The menus' skin texture ("skin1" to "skin4").
  std::string MenuSkin = kDefaultMenuSkin;
  // "lobbyserver.txt": the master server of the server browser's news and shout box, read as
  // each request starts.
  TMasterServerAddress MasterServer;

 private:
  std::vector<TFavoriteServer> favorites_;
};

}  // namespace qorvex
