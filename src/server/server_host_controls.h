#pragma once
// TServerControls: the values of the server window's controls under their names, and the state
// the window shows them in. The window binds its widgets to this record; ServerHost reads and
// writes it, so everything but the drawing runs headless.
//
// The map and gallery drop-downs hold their entries' file names beside the captions: the lists
// are rebuilt at every start and admin request, so an index alone could name another file.
// The web password field stays empty: a typed password replaces the stored hash, an empty field
// keeps it.
#include <string>
#include <string_view>
#include <vector>

#include "server/chart_canvas.h"

namespace qorvex {

inline constexpr std::string_view kStartServerCaption = "Start Server";
inline constexpr std::string_view kStopServerCaption = "Stop server";
inline constexpr std::string_view kStartServerAgainCaption = "Start server";  // after a stop
inline constexpr TChartColour kServerLabelColour{166, 202, 240};  // sky blue
inline constexpr TChartColour kReadOnlyPortColour{128, 128, 128};

struct TServerChoice {
  std::string Caption;
  std::string FileName;
};

struct TServerChoiceBox {
  std::vector<TServerChoice> Items;
  int ItemIndex = -1;  // -1: none selected

  const TServerChoice* Selected() const {
    return ItemIndex >= 0 && ItemIndex < static_cast<int>(Items.size())
               ? &Items[static_cast<size_t>(ItemIndex)]
               : nullptr;
  }
};

struct TServerControls {
  // "Server Options"
  std::string ed_ServerName;
  std::string ed_ServerPort;
  std::string ed_ServerPassword;
  std::string ed_MaxPlayers;
  std::string ed_MaxConnections;
  std::string ed_ServerNews;
  bool cb_NickChangeable = false;
  bool cb_FilesDownloadable = false;
  bool cb_BroadcastInternet = false;
  bool cb_BroadcastLAN = false;
  std::string sb_StartStopServer{kStartServerCaption};
  // "Remote Control"
  std::string ed_RemotePassword;
  bool cb_UseWebAdmin = false;
  std::string ed_WebAdminUser = "admin";
  std::string ed_WebAdminPassword;
  std::string ed_WebAdminPort = "82";
  // "Game Options"
  TServerChoiceBox cb_GameMap;
  TServerChoiceBox cb_GameGallery;

  // Active while hosting: "Active Connections" shown, the four Apply buttons enabled, the
  // broadcast boxes disabled, the port read-only in grey.
  bool Active = false;
  bool ActiveConnectionsVisible() const { return Active; }
  bool ApplyEnabled() const { return Active; }
  bool BroadcastEnabled() const { return !Active; }
  bool PortReadOnly() const { return Active; }
  TChartColour PortColour() const { return Active ? kReadOnlyPortColour : kServerLabelColour; }
};

}  // namespace qorvex
