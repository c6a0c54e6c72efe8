#pragma once
// TMenuManager_IngameMenu: the menu over a running visit. A bar of tab buttons along the top of
// the render area and one page under the tab pressed: Main (next song, lobby, administrator
// logout), Post-Render, Change Map, Change Gallery, Change Settings, Players and Exit. The game
// mode (0 single player, 1 on a server, 2 on a server as administrator, 3 and above: no buttons)
// decides which tabs and buttons exist.
//
// The menu root lies in the menu manager's menus root, hidden while the menu is closed; the
// main window toggles it with Escape and routes the game view's input to it while it shows.
// Server requests go to the installed TIngameMenuClient while the engine is connected
// (UseServerClient). The single-player steps that unload the level run from the main-thread
// queue, outside every GUI dispatch and script run; a queued step of a freed menu does nothing.
//
// Ownership: the eight page objects belong to the menu, the controls to the GUI tree, the
// client to the multiplayer layer. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/random_generator.h"
#include "gui/gui_root_component.h"
#include "gui/menu_manager_base.h"

namespace qorvex {

class TIngameMenuClient;
class TMenuManager_IngameMenu;
class TQorvexEngine_MultiPlayerGame;

// The corner brackets of a page: skin parts 4 to 11 in (1, 1, 1, 0.5), re-placed by Place.
class TIngameMenuFrame {
 public:
  static constexpr int kPieceCount = 8;
  void Build(const TMenuManager_Base& Page, TDGL_Framework_GUIObject& Parent);
  void Place(float Width, float Height);
  std::array<TDGL_Framework_GUIObject*, kPieceCount> Pieces{};
};

// What every page of the menu shares: its root under the menu root at (0, 26), hidden, framed.
class TMenuManager_IngameMenu_Page : public TMenuManager_Base {
 public:
  static constexpr float kPageTop = 26;

  TMenuManager_IngameMenu_Page(TMenuManager_IngameMenu& Owner, int32_t Tag);

  virtual void BuildPage(TDGL_Framework_GUIObject& MenuRoot) = 0;
  // The page's controls for game mode Mode.
  virtual void SetGameMode(int32_t Mode) = 0;
  // The page's root height; the lower frame pieces follow.
  void SetPageHeight(float Height);

  TMenuManager_IngameMenu& Menu;
  const int32_t TabTag;
  TDGL_Framework_GUIObject* PageRoot = nullptr;
  TIngameMenuFrame Frame;

 protected:
  // The page root of Width x Height in MenuRoot, hidden, with its frame.
  void MakePageRoot(TDGL_Framework_GUIObject& MenuRoot, float Width, float Height);
  // Whether the engine is on a server (its UseServerClient); false without an engine.
  bool Connected() const;
  TQorvexEngine_MultiPlayerGame* Engine() const;
  // The installed client when connected; nil otherwise.
  TIngameMenuClient* ConnectedClient() const;
};

class TMenuManager_IngameMenu_Menu : public TMenuManager_Base {
 public:
  static constexpr int kTabCount = 7;
  static constexpr float kTabWidth = 100;
  static constexpr float kTabSpacing = 5;
  // The tabs' tags in the bar's order.
  static constexpr std::array<int32_t, kTabCount> kTabTags = {0, 7, 1, 2, 3, 4, 6};

  using TMenuManager_Base::TMenuManager_Base;

  void BuildPage(TDGL_Framework_GUIObject& MenuRoot);
  // The tabs of Mode laid out from the left, 5 pixels apart; the background as wide as they.
  void SetGameMode(int32_t Mode);
  // The tab of Tag; nil for none.
  TDGL_Framework_Button* Tab(int32_t Tag) const;

  TDGL_Framework_GUIObject* BarRoot = nullptr;
  TDGL_Framework_GUIObject* Background = nullptr;
  std::array<TDGL_Framework_Button*, kTabCount> Tabs{};
};

class TMenuManager_IngameMenu_Main : public TMenuManager_IngameMenu_Page {
 public:
  static constexpr int32_t kTag = 0;
  // The player type "Logout admin" asks for.
  static constexpr int32_t kNormalPlayerType = 10;

  explicit TMenuManager_IngameMenu_Main(TMenuManager_IngameMenu& Owner) : TMenuManager_IngameMenu_Page(Owner, kTag) {}

  void BuildPage(TDGL_Framework_GUIObject& MenuRoot) override;
  void SetGameMode(int32_t Mode) override;
  void NextSongClick(TObject* Sender);
  void OpenLobbyClick(TObject* Sender);
  void LogoutClick(TObject* Sender);

  TDGL_Framework_Button* NextSongButton = nullptr;
  TDGL_Framework_Button* OpenLobbyButton = nullptr;
  TDGL_Framework_Button* LogoutButton = nullptr;
};

class TMenuManager_IngameMenu_PostFilter : public TMenuManager_IngameMenu_Page {
 public:
  static constexpr int32_t kTag = 7;
  static constexpr int kFilterCount = 7;

  explicit TMenuManager_IngameMenu_PostFilter(TMenuManager_IngameMenu& Owner)
      : TMenuManager_IngameMenu_Page(Owner, kTag) {}

  void BuildPage(TDGL_Framework_GUIObject& MenuRoot) override;
  void SetGameMode(int32_t Mode) override;
  // The engine's post filter := the button's tag.
  void FilterClick(TObject* Sender);

  std::array<TDGL_Framework_Button*, kFilterCount> Buttons{};
};

// The map and gallery pages: a list with its preview, Refresh, the change button and the label
// shown to a player without administrator rights.
class TMenuManager_IngameMenu_ChangeList : public TMenuManager_IngameMenu_Page {
 public:
  // The sub-item of a row that holds its file (a full path alone, a name of the server's list
  // connected).
  int32_t FileColumn = 0;

  TMenuManager_IngameMenu_ChangeList(TMenuManager_IngameMenu& Owner, int32_t Tag)
      : TMenuManager_IngameMenu_Page(Owner, Tag) {}

  void SetGameMode(int32_t Mode) override;
  // Empties the list; connected, asks the server for its list, else copies the single-player
  // page's list.
  void Refresh();
  // Refresh; alone, the single-player page's list is searched again first and copied when its
  // search ends, so a file saved since the last search shows too.
  void RefreshClick(TObject* Sender);
  void SelChanged(TObject* Sender);
  // Appends a row: Caption, sub-item FileColumn FileName.
  void AddRow(const std::string& FileName, const std::string& Caption);
  // The row the change button acts on; nil without one.
  virtual const TDGL_Framework_ListItem* SelectedRow() const;
  void ChangeClick(TObject* Sender);

  TDGL_Framework_ListView* ListView = nullptr;
  TDGL_Framework_ImageBox* Preview = nullptr;
  TDGL_Framework_Button* ChangeButton = nullptr;
  TDGL_Framework_Button* RefreshButton = nullptr;
  TDGL_Framework_Label* NoAccessLabel = nullptr;

 protected:
  struct TTexts {
    const std::string* Column;
    const std::string* Change;
    const std::string* Refresh;
    const std::string* NoAccess;
  };
  void BuildList(TDGL_Framework_GUIObject& MenuRoot, const TTexts& Texts);
  virtual void RequestList(TIngameMenuClient& Client) = 0;
  virtual void CopySinglePlayerList() = 0;
  // Searches the single-player page's list again; AfterScan runs when the search ended.
  virtual void RescanSinglePlayerList(std::function<void()> AfterScan) = 0;
  virtual void ShowPreview(const std::string& Name) = 0;
  virtual void RequestChange(TIngameMenuClient& Client, const std::string& Name) = 0;
  // The single-player change of the row's file.
  virtual void ChangeAlone(const std::string& FileName) = 0;
};

class TMenuManager_IngameMenu_ChangeMap : public TMenuManager_IngameMenu_ChangeList {
 public:
  static constexpr int32_t kTag = 1;

  explicit TMenuManager_IngameMenu_ChangeMap(TMenuManager_IngameMenu& Owner)
      : TMenuManager_IngameMenu_ChangeList(Owner, kTag) {
    FileColumn = 1;
  }

  // The list shows each map's bare file name beside its name, so maps of one name stay apart.
  void BuildPage(TDGL_Framework_GUIObject& MenuRoot) override;
  // Appends a row: Caption, sub-item 0 the bare file name, sub-item 1 FileName.
  void AddMap(const std::string& FileName, const std::string& Caption);

 protected:
  void RequestList(TIngameMenuClient& Client) override;
  void CopySinglePlayerList() override;
  void RescanSinglePlayerList(std::function<void()> AfterScan) override;
  void ShowPreview(const std::string& Name) override;
  void RequestChange(TIngameMenuClient& Client, const std::string& Name) override;
  void ChangeAlone(const std::string& FileName) override;
};

class TMenuManager_IngameMenu_ChangeGallery : public TMenuManager_IngameMenu_ChangeList {
 public:
  static constexpr int32_t kTag = 2;

  explicit TMenuManager_IngameMenu_ChangeGallery(TMenuManager_IngameMenu& Owner)
      : TMenuManager_IngameMenu_ChangeList(Owner, kTag) {}

  void BuildPage(TDGL_Framework_GUIObject& MenuRoot) override;
  void AddGallery(const std::string& FileName, const std::string& Caption) { AddRow(FileName, Caption); }
  // Nil also for a header row.
  const TDGL_Framework_ListItem* SelectedRow() const override;

  // The preview's draw; randomized when the page is made.
  TRandomGenerator PreviewRandom;

 protected:
  void RequestList(TIngameMenuClient& Client) override;
  void CopySinglePlayerList() override;
  void RescanSinglePlayerList(std::function<void()> AfterScan) override;
  void ShowPreview(const std::string& Name) override;
  void RequestChange(TIngameMenuClient& Client, const std::string& Name) override;
  void ChangeAlone(const std::string& FileName) override;
};

// The settings and players pages: two tab buttons over two sub-page roots, one shown.
class TMenuManager_IngameMenu_TwoTabs : public TMenuManager_IngameMenu_Page {
 public:
  static constexpr float kWidth = 450;
  static constexpr float kHeight = 300;

  using TMenuManager_IngameMenu_Page::TMenuManager_IngameMenu_Page;

  // Shows the sub-page of tag 1 or 2 and puts its button down; any other tag hides both.
  void ShowSubPage(int32_t Tag);
  void SubTabClick(TObject* Sender);
  // Mode 2: the first sub-page shown and both buttons visible; else both hidden.
  void SetGameMode(int32_t Mode) override;

  std::array<TDGL_Framework_Button*, 2> SubTabs{};
  std::array<TDGL_Framework_GUIObject*, 2> SubRoots{};

 protected:
  void BuildTabs(TDGL_Framework_GUIObject& MenuRoot, const std::string& First, const std::string& Second);
};

class TMenuManager_IngameMenu_Settings : public TMenuManager_IngameMenu_TwoTabs {
 public:
  static constexpr int32_t kTag = 3;
  static constexpr float kDefaultGroundForce = 9.81f;
  static constexpr float kDefaultGameSpeed = 100;
  static constexpr int32_t kDefaultMaxPlayers = 8;
  static constexpr int32_t kDefaultMaxConnections = 32;

  explicit TMenuManager_IngameMenu_Settings(TMenuManager_IngameMenu& Owner)
      : TMenuManager_IngameMenu_TwoTabs(Owner, kTag) {}

  void BuildPage(TDGL_Framework_GUIObject& MenuRoot) override;
  // Connected only: the edits from the client's copy of the server settings.
  void RefreshGame(TObject* Sender);
  void RefreshServer(TObject* Sender);
  // Connected only: the edits sent; texts that are no number send the defaults above.
  void ApplyGame(TObject* Sender);
  void ApplyServer(TObject* Sender);

  TDGL_Framework_Edit* GroundForceEdit = nullptr;
  TDGL_Framework_Edit* GameSpeedEdit = nullptr;
  TDGL_Framework_Edit* PasswordEdit = nullptr;
  TDGL_Framework_Button* GameRefreshButton = nullptr;
  TDGL_Framework_Button* GameApplyButton = nullptr;
  TDGL_Framework_Edit* ServerNameEdit = nullptr;
  TDGL_Framework_Edit* MaxPlayersEdit = nullptr;
  TDGL_Framework_Edit* MaxConnectionsEdit = nullptr;
  TDGL_Framework_Edit* NewsEdit = nullptr;
  TDGL_Framework_CheckBox* NickChangeableBox = nullptr;
  TDGL_Framework_CheckBox* FilesDownloadableBox = nullptr;
  TDGL_Framework_Button* ServerRefreshButton = nullptr;
  TDGL_Framework_Button* ServerApplyButton = nullptr;
};

class TMenuManager_IngameMenu_Players : public TMenuManager_IngameMenu_TwoTabs {
 public:
  static constexpr int32_t kTag = 4;
  static constexpr int32_t kIDColumn = 0;
  static constexpr int32_t kStatusColumn = 1;

  explicit TMenuManager_IngameMenu_Players(TMenuManager_IngameMenu& Owner)
      : TMenuManager_IngameMenu_TwoTabs(Owner, kTag) {}

  void BuildPage(TDGL_Framework_GUIObject& MenuRoot) override;
  // The status text of a player mode.
  static std::string StatusText(int32_t Mode);
  void RefreshPlayers(TObject* Sender);
  void KickClick(TObject* Sender);
  void BanClick(TObject* Sender);
  void RefreshBans(TObject* Sender);
  void UnbanClick(TObject* Sender);
  // A ban row: the unique ID's text and Added (a date-time) as short date and long time.
  void AddBanEntry(const std::string& IDText, double Added);

  TDGL_Framework_ListView* PlayerList = nullptr;
  TDGL_Framework_Button* PlayersRefreshButton = nullptr;
  TDGL_Framework_Button* KickButton = nullptr;
  TDGL_Framework_Button* BanButton = nullptr;
  TDGL_Framework_ListView* BanList = nullptr;
  TDGL_Framework_Button* BansRefreshButton = nullptr;
  TDGL_Framework_Button* UnbanButton = nullptr;

 private:
  // Kick or Bann: the selected row's player removed and Send called with its ID.
  void ActOnPlayer(const std::function<void(TIngameMenuClient&, int32_t)>& Send);
};

class TMenuManager_IngameMenu_Exit : public TMenuManager_IngameMenu_Page {
 public:
  static constexpr int32_t kTag = 6;
  static constexpr int kButtonCount = 5;
  enum : int32_t { kReturnToGame, kExitToMenu, kDisconnect, kShutDownServer, kExitGame };

  explicit TMenuManager_IngameMenu_Exit(TMenuManager_IngameMenu& Owner) : TMenuManager_IngameMenu_Page(Owner, kTag) {}

  void BuildPage(TDGL_Framework_GUIObject& MenuRoot) override;
  void SetGameMode(int32_t Mode) override;
  void ButtonClick(TObject* Sender);

  std::array<TDGL_Framework_Button*, kButtonCount> Buttons{};

 private:
  void Disconnect();
};

class TMenuManager_IngameMenu : public TMenuManager_Base {
 public:
  static constexpr float kMenuWidth = 1600;
  static constexpr float kMenuHeight = 1200;

  explicit TMenuManager_IngameMenu(const TMenuManager_Base* Owner);
  ~TMenuManager_IngameMenu() override;

  // Once, after Root was set: the menu root (hidden), the tab bar, the pages, the tabs' clicks.
  void BuildMenu();
  // The page of Tag shown under its tab (moved left to end at the render width), its tab down;
  // every other page hidden and tab up. Change Map and Change Gallery refresh an empty list,
  // Change Settings both settings. -1 hides every page.
  void ShowPage(int32_t Tag);
  void HidePages() { ShowPage(-1); }
  void TabClick(TObject* Sender);
  void SetGameMode(int32_t Mode);
  int32_t GameMode() const { return gameMode_; }
  // The menu root's visibility: the menu's open state.
  bool Visible() const { return MenuRoot != nullptr && MenuRoot->Visible; }
  void SetVisible(bool Value);
  // The shown page placed again (after the render area changed).
  void UpdateLayout();
  // Runs Step from the main-thread queue; nothing when the menu is gone by then.
  void Post(std::function<void(TMenuManager_IngameMenu&)> Step);
  // The pages in the order SetGameMode applies the mode.
  std::vector<TMenuManager_IngameMenu_Page*> Pages() const;

  TDGL_Framework_GUIRootComponent* MenuRoot = nullptr;
  // Not owned; nil until the multiplayer layer installs one.
  TIngameMenuClient* Client = nullptr;
  std::unique_ptr<TMenuManager_IngameMenu_Menu> Menu;
  std::unique_ptr<TMenuManager_IngameMenu_Main> Main;
  std::unique_ptr<TMenuManager_IngameMenu_PostFilter> PostFilter;
  std::unique_ptr<TMenuManager_IngameMenu_ChangeMap> ChangeMap;
  std::unique_ptr<TMenuManager_IngameMenu_ChangeGallery> ChangeGallery;
  std::unique_ptr<TMenuManager_IngameMenu_Settings> Settings;
  std::unique_ptr<TMenuManager_IngameMenu_Players> Players;
  std::unique_ptr<TMenuManager_IngameMenu_Exit> Exit;

 private:
  void PlacePage(TMenuManager_IngameMenu_Page& Page);

  int32_t gameMode_ = 0;
  // Cleared by the destructor, so a queued step of a freed menu does nothing.
  std::shared_ptr<TMenuManager_IngameMenu*> self_;
};

}  // namespace qorvex
