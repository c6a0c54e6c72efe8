#pragma once
// TGameHud: the engine's view of the HUD, all that the game layers ask of the viewer's menus:
// the progress dialog of a map load, the picture information's text, the log window's and the
// chat's lines, the debug window, the 2D overlay and its cursor, the menu font, the player's
// skin name and the level's in-game menu list; for a visit on a server also the lobby, the
// server browser's status, the pages' enabled states, the confirm dialog, the in-game menu's
// server lists and the message boxes over the game view. The menus implement it; every routine
// has a default that shows nothing ("not visible", "not ready"), so the engine runs without
// menus (tests, tools). The engine holds
// a non-owning pointer that its owner sets (TQorvexEngine_Game::SetMenus). Main thread only.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/vector_math.h"
#include "engine/ingame_menus.h"
#include "engine/message_box_overlay.h"

namespace qorvex {

class TGLWindowFont;
class TQorvexClient;

// The log window's line as written without menus: "[hh:nn:ss] " + Text on standard error.
void WriteLogLine(const std::string& Text);

// A row of the debug window's list view: a caption, two columns and an optional colour.
struct TDebugRow {
  std::string Caption;
  std::string First;
  std::string Second;
  std::optional<TVec4f> Colour;
  bool operator==(const TDebugRow&) const = default;
};

class TGameHud {
 public:
  static constexpr char kDefaultSkinName[] = "Monkey";

  TGameHud() = default;
  virtual ~TGameHud() = default;
  TGameHud(const TGameHud&) = delete;
  TGameHud& operator=(const TGameHud&) = delete;

  // Progress dialog: shows it with Caption and Percent; true when either of them changed.
  virtual bool SetProgress(const std::string& /*Caption*/, int32_t /*Percent*/) { return false; }
  virtual void SetProgressCaption(const std::string& /*Caption*/) {}
  virtual void HideProgress() {}
  // Picture information: the comment of the picture in view, or none.
  virtual void SetText(const std::optional<std::string>& /*Text*/) {}
  // Player options page: the skin (model package name without ".qMd") the player chose.
  virtual std::string GetSkinName() { return kDefaultSkinName; }
  // The lobby's chat line (Text, Sender, Colour name); dropped here.
  virtual void AddChatLine(const std::string& /*Text*/, const std::string& /*Sender*/,
                           const std::string& /*Colour*/) {}
  // The log window's line; here WriteLogLine.
  virtual void AddLog(const std::string& Text, const std::string& /*Colour*/) {
    WriteLogLine(Text);
  }
  // The list of the level's in-game menus, owned by the caller; here an empty one.
  virtual std::unique_ptr<TIngameMenus> CreateIngameMenuList() {
    return std::make_unique<TIngameMenus>();
  }
  // 2D drawing over the game view between the two calls.
  virtual void BeginOverlay(double /*DeltaTime*/, double /*TotalTime*/) {}
  virtual void EndOverlay() {}
  // The mouse cursor at (X, Y) in the current 2D area (an in-game menu's pixels).
  virtual void DrawCursor(int32_t /*X*/, int32_t /*Y*/) {}
  // The main menu page's text font; nil until the menus exist.
  virtual TGLWindowFont* MenuTextFont() { return nullptr; }
  // The debug window's list view and its drawing (made visible, rendered, hidden again).
  std::vector<TDebugRow> DebugRows;
  virtual void RenderDebugWindow() {}

  // The lobby: visibility, shown on its current page, a page by tag (0 Chat), opened for one
  // chat line (sending it closes the lobby again), the chat's message edit focused, the chat
  // emptied, hidden.
  virtual bool LobbyVisible() { return false; }
  virtual void ShowLobby() {}
  virtual void LobbyShowPage(int32_t /*Tag*/) {}
  virtual void SetLobbyOpenedForChat(bool /*OpenedForChat*/) {}
  virtual void FocusLobbyChatEdit() {}
  virtual void ClearLobbyChat() {}
  virtual void HideLobby() {}
  // The lobby's pages refilled from the client (ClearOnly: emptied).
  virtual void LobbyUpdatePlayerList(TQorvexClient& /*Client*/, bool /*ClearOnly*/) {}
  virtual void LobbyUpdateServerInfo(TQorvexClient& /*Client*/, bool /*ClearOnly*/) {}
  virtual void LobbyUpdateLevelInfo(TQorvexClient& /*Client*/, bool /*ClearOnly*/) {}
  // The Level page has what the server's map needs ("Join level" may be offered).
  virtual bool LobbyLevelReady() { return false; }
  // The Level page's "Join level" button enabled or not, with a new caption when given.
  virtual void SetLobbyJoinLevel(bool /*Enabled*/,
                                 const std::optional<std::string>& /*Caption*/) {}
  // The lobby's "Back to lobby" and "Close" buttons.
  virtual void SetLobbyInGameButtons(bool /*Enabled*/) {}
  // The server browser: hidden; visible; its status line (IsError: a connection error).
  virtual void HideServerBrowser() {}
  virtual bool ServerBrowserVisible() { return false; }
  virtual void ShowConnectMessage(const std::string& /*Text*/, bool /*IsError*/) {}
  // Enabled states: the main menu's form, the single-player page's root, the menus root.
  virtual void SetMainMenuEnabled(bool /*Enabled*/) {}
  virtual void SetSinglePlayerEnabled(bool /*Enabled*/) {}
  virtual void SetMenusRootEnabled(bool /*Enabled*/) {}
  // The confirm dialog with Text and an Ok button only; OnClose runs when it is closed.
  virtual void ShowMessage(const std::string& /*Text*/, std::function<void()> /*OnClose*/) {}
  // The in-game menu: hidden; the server's list entries (file name and caption; a banned
  // unique ID's text and the date it was added); the game mode of its pages (2 administrator).
  virtual void HideIngameMenu() {}
  virtual void AddMap(const std::string& /*FileName*/, const std::string& /*Name*/) {}
  virtual void AddGallery(const std::string& /*FileName*/, const std::string& /*Name*/) {}
  virtual void AddBanEntry(const std::string& /*IDText*/, double /*Date*/) {}
  virtual void SetIngameGameMode(int32_t /*Mode*/) {}
  // A message box over the game view, owned by the caller; here one that only keeps its fields.
  virtual std::unique_ptr<TMessageBoxOverlay> CreateHudMessageBox() {
    return std::make_unique<TMessageBoxOverlay>();
  }
};

}  // namespace qorvex
