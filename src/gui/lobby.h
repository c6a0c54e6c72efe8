#pragma once
// TMenuManager_Multiplayer_Lobby: the window of the viewer while it is connected to a server. It
// has four tab pages, each a page object of its own on its own page root: Chat (the chat box and
// the message edit), Level (the server's map and what is missing of it), Server (the server's
// settings) and Players (who is on the server, in which state). The lobby keeps no connection
// state: the multiplayer layer calls its updates on the client's events, and each reads the
// client's current state.
//
// The window lies in a GUI root of its own (Root after Build, a child of the menus root with the
// window's rectangle), so the main window can draw it and pass it input over the game view; that
// root is visible and enabled exactly while the window is (SetVisible, SetWindowEnabled). The chat also feeds a second,
// frameless box outside every GUI tree, which the frame loop draws over the game view
// (RenderChatOverlay).
//
// Texts from other players (chat lines, nicks) pass through MarkupSafeText before they go into a
// markup box. The chat stamps read the core local clock (SetLocalClock in tests).
//
// Ownership: the lobby owns its pages; the pages own what lies outside the GUI tree (the overlay
// box); every other control belongs to its parent. Main thread only.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "gui/gui_lifetime.h"
#include "gui/gui_root_component.h"
#include "gui/menu_manager_base.h"

namespace qorvex {

class TQorvexClient;
class TQorvexEngine_MultiPlayerGame;
struct TQorvexServerSettings;
class TMenuManager_Multiplayer_Lobby;

// A player as the Players page lists it.
struct TLobbyPlayer {
  std::string Nick;
  uint16_t Mode = 0;
};

// What the Server page shows besides the settings: the server's address and the protocol.
struct TLobbyServerAddress {
  std::string RemoteAddress;
  int32_t Port = 0;
  int32_t ProtocolVersion = 0;
};

// Chat: the chat box, the overlay box (same size and settings, transparent, its bar hidden),
// "Say", the message edit and "Send".
class TMenuManager_Multiplayer_Lobby_Chat : public TMenuManager_Base {
 public:
  static constexpr int32_t kMaxMessageLength = 200;

  using TMenuManager_Base::TMenuManager_Base;
  // Builds into PageRoot; Enter in the edit and "Send" go to Lobby's SendChat.
  void Build(TMenuManager_Multiplayer_Lobby& Lobby);

  TDGL_Framework_GUIObject* PageRoot = nullptr;
  TDGL_Framework_Label* MessagesLabel = nullptr;
  TDGL_Framework_Textbox* ChatBox = nullptr;
  TGuiObjectPtr<TDGL_Framework_Textbox> OverlayBox;
  TDGL_Framework_Label* SayLabel = nullptr;
  TDGL_Framework_Edit* MessageEdit = nullptr;
  TDGL_Framework_Button* SendButton = nullptr;
};

// Level: the map's name, author and description, what must be fetched before the match can be
// joined (NeededFiles), "Download", "Join level" and the download view.
//
// NeededFiles entries are the file type as three digits ("000" map, "001" texture package,
// "003" gallery, "004" playlist package) and the file name. Every name comes from the server or
// its map: the map, package and playlist names must be bare file names and the gallery a
// confined relative name before a path is built or a request sent; a failing name adds no entry
// (a failing map or gallery still counts as missing, so the match cannot be joined). Only
// regular files count as found.
//
// A download runs from DownloadNext through the client's file-transfer events, one entry after
// the other, then the page is recomputed (after a map, what it needs is fetched too). The events
// come from the frame loop's poll of the network, so the window is drawn between them; the
// handlers draw nothing themselves, and ignore events while the client is not connected.
class TMenuManager_Multiplayer_Lobby_Level : public TMenuManager_Base {
 public:
  static constexpr TVec4f kValueColor{0, 1, 0, 1};
  static constexpr TVec4f kMissingColor{1, 0, 0, 1};
  static constexpr TVec4f kDescriptionColor{1, 1, 1, 1};

  using TMenuManager_Base::TMenuManager_Base;
  // Builds into PageRoot; "Download" and "Join level" go to DownloadNext and JoinLevel.
  void Build(TMenuManager_Multiplayer_Lobby& Lobby);
  // Compares the server's map, its texture packages and playlists and the gallery with the
  // local folders: fills the values, the description and NeededFiles, sets Ready, "Join level"
  // and "Download". ClearOnly (or no client) only empties the page.
  void UpdateLevelInfo(const TQorvexClient* Client, bool ClearOnly);
  // The download view (On) or the labels and the description.
  void ShowDownloadView(bool On);
  // Fetches the first entry of NeededFiles (taken out); nothing when empty.
  void DownloadNext();
  // The client's file-transfer events.
  void TransferStarted(uint32_t Size);
  void TransferProgress(uint32_t Received);
  void TransferFinished();
  // The text of Code, reported through EngineError; "Download" enabled again.
  void TransferError(int Code);
  // "Query join attempt", then the engine's LoadMap(""), which asks the server to join.
  void JoinLevel();
  // The text TransferError shows for Code.
  static const std::string& TransferErrorText(int Code);

  TDGL_Framework_GUIObject* PageRoot = nullptr;
  TDGL_Framework_Label* NameLabel = nullptr;
  TDGL_Framework_Label* NameValue = nullptr;
  TDGL_Framework_Label* AuthorLabel = nullptr;
  TDGL_Framework_Label* AuthorValue = nullptr;
  TDGL_Framework_Label* DescriptionLabel = nullptr;
  TDGL_Framework_Textbox* DescriptionBox = nullptr;
  TDGL_Framework_Button* DownloadButton = nullptr;
  TDGL_Framework_Button* JoinLevelButton = nullptr;
  // The download view, hidden.
  TDGL_Framework_Label* DownloadingLabel = nullptr;
  TDGL_Framework_Label* ProgressLabel = nullptr;
  TDGL_Framework_ProgressBar* ProgressBar = nullptr;
  // What must be fetched, type digits and name per entry.
  std::vector<std::string> NeededFiles;
  // Nothing is missing to join the server's level.
  bool Ready = false;

 private:
  // Steps of UpdateLevelInfo: a map found and equal (its packages, playlists and texts), and
  // the gallery.
  void CompareLevel(const std::string& MapPath);
  void CheckGallery(const std::string& Gallery);
  void AddDescriptionLine(const std::string& Text);
  // The running engine's client when it is connected; nil otherwise.
  TQorvexClient* ConnectedClient() const;

  TMenuManager_Multiplayer_Lobby* lobby_ = nullptr;
  // The entry being fetched: its type and name.
  uint8_t downloadType_ = 0;
  std::string downloadName_;
};

// Server: the server's settings as a list of names and values, and "Login for admin".
class TMenuManager_Multiplayer_Lobby_Server : public TMenuManager_Base {
 public:
  static constexpr TVec4f kNameColor{1, 1, 1, 1};
  static constexpr TVec4f kValueColor{0.2f, 1, 0.2f, 1};

  using TMenuManager_Base::TMenuManager_Base;
  void Build(TMenuManager_Multiplayer_Lobby& Lobby);
  // The list emptied; then the eleven rows.
  void Clear();
  void Fill(const TLobbyServerAddress& Address, const TQorvexServerSettings& Settings);
  // The input dialog for the remote admin password; the window disabled until it closes. Ok
  // sends the type request 12 with the text.
  void LoginForAdminClick(TObject* Sender);

  TDGL_Framework_GUIObject* PageRoot = nullptr;
  TDGL_Framework_ListView* List = nullptr;
  TDGL_Framework_Button* LoginButton = nullptr;

 private:
  TMenuManager_Multiplayer_Lobby* lobby_ = nullptr;
};

// Players: who is on the server under "Playing" and "Not playing", and "Change nick name".
class TMenuManager_Multiplayer_Lobby_Players : public TMenuManager_Base {
 public:
  static constexpr TVec4f kHeaderColor{0, 1, 1, 1};

  using TMenuManager_Base::TMenuManager_Base;
  void Build(TMenuManager_Multiplayer_Lobby& Lobby);
  void Clear();
  // Players: the own player first, then the client's list in its order.
  void Fill(const std::vector<TLobbyPlayer>& Players);
  // The status text's language text of a mode (nil: an empty status) and the row's colour.
  const std::string* StatusText(uint16_t Mode) const;
  TVec4f StatusColor(uint16_t Mode) const;
  // The input dialog with the own nick; the window disabled until it closes. Ok sends the text
  // as entered unless it is blank.
  void ChangeNickClick(TObject* Sender);

  TDGL_Framework_GUIObject* PageRoot = nullptr;
  TDGL_Framework_ListView* List = nullptr;
  TDGL_Framework_Button* ChangeNickButton = nullptr;

 private:
  void AddHeader(const std::string& Text);
  void AddPlayers(const std::vector<TLobbyPlayer>& Players, bool Playing);

  TMenuManager_Multiplayer_Lobby* lobby_ = nullptr;
};

class TMenuManager_Multiplayer_Lobby : public TMenuManager_Base {
 public:
  // The tabs' tags and the index of their buttons and page roots.
  enum TLobbyPage : int32_t { kChatPage, kLevelPage, kServerPage, kPlayersPage, kPageCount };
  // The chat box keeps about this many lines, the overlay box at most one more than its limit.
  static constexpr int32_t kMaxChatLines = 60;
  static constexpr int32_t kMaxOverlayLines = 20;
  static constexpr float kWidth = 450;
  static constexpr float kHeight = 400;

  explicit TMenuManager_Multiplayer_Lobby(const TMenuManager_Base* Owner);
  ~TMenuManager_Multiplayer_Lobby() override;

  // The root, the window (hidden), its tabs, buttons and pages (Chat shown). Once.
  void Build();
  // The root with the window centred on the screen.
  void CenterForm(float RenderWidth, float RenderHeight);
  // 0 Chat, 1 Level, 2 Server, 3 Players: that page's root visible, the others hidden, each tab
  // down exactly while its page shows. Another tag shows no page.
  void ShowPage(int32_t Tag);
  // A tab's click: "Menu_Btn_Click", then its page.
  void TabClick(TObject* Sender);
  bool Visible() const;
  void SetVisible(bool Value);

  // A chat line in both boxes, after a time header when the minute changed. Sender and Colour
  // ("RED", "GREEN", "GRAY") may be empty.
  void AddChatLine(const std::string& Text, const std::string& Sender, const std::string& Colour);
  // Empties both boxes; LastChatStamp stays.
  void ClearChat();
  // Refill the pages from the client (nil: as not connected); with ClearOnly they only empty
  // them. UpdateServerInfo begins with UpdateLevelInfo.
  void UpdatePlayerList(const TQorvexClient* Client, bool ClearOnly);
  void UpdateServerInfo(const TQorvexClient* Client, bool ClearOnly);
  void UpdateLevelInfo(const TQorvexClient* Client, bool ClearOnly);
  // The caption: "LOBBY" + the connected time + " (" + the time of day + ")".
  void UpdateConnectedTime();
  // The connected time: "[d" + "d, "][hh:]nn:ss; hours only when not 0 within the day.
  static std::string ConnectedTimeText(int64_t Milliseconds);
  // Draws the overlay box with its bottom-left corner at (X, Y).
  void RenderChatOverlay(float X, float Y, double DeltaTime, double TotalTime);
  // "Send" or Enter in the message edit: nothing for an empty edit; else the text sent and
  // written as the own line, the edit emptied; a lobby opened for one message closes again in
  // game.
  void SendChat(TObject* Sender);

  // The client of the running engine; nil without one.
  TQorvexClient* Client() const;
  // The running engine; nil without one.
  TQorvexEngine_MultiPlayerGame* Engine() const;
  // Render mode 4: the lobby lies over the game view.
  bool InGame() const;
  // The engine back to mouse look: the mouse centred and captured.
  void ReturnToMouseLook();
  // Disables the window while a dialog asks; Enabled again when it closes.
  void SetWindowEnabled(bool Value);

  TDGL_Framework_GUIRootComponent* LobbyRoot = nullptr;
  TDGL_Framework_Form* Form = nullptr;
  TDGL_Framework_Label* CaptionLabel = nullptr;
  std::array<TDGL_Framework_Button*, kPageCount> Tabs{};
  std::array<TDGL_Framework_GUIObject*, kPageCount> PageRoots{};
  TDGL_Framework_Button* DisconnectButton = nullptr;
  TDGL_Framework_Button* BackToLobbyButton = nullptr;
  TDGL_Framework_Button* CloseButton = nullptr;
  std::unique_ptr<TMenuManager_Multiplayer_Lobby_Chat> ChatPage;
  std::unique_ptr<TMenuManager_Multiplayer_Lobby_Level> LevelPage;
  std::unique_ptr<TMenuManager_Multiplayer_Lobby_Server> ServerPage;
  std::unique_ptr<TMenuManager_Multiplayer_Lobby_Players> PlayersPage;
  // The bracketed time of the last chat time header written; empty at start.
  std::string LastChatStamp;
  // The game's chat key opened the lobby for one message.
  bool OpenedForChat = false;
};

}  // namespace qorvex
