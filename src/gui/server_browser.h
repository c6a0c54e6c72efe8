#pragma once
// TMenuManager_ListServers: the server browser, the window ("MULTIPLAYER", 640 x 550) through
// which the viewer reads the master server's news, chats in its shout box and joins servers. It
// has six tab pages, each a TMenuManager_Base page on a root of its own (600 x 460 at 20, 55 in
// the window); exactly one root is visible, and a tab button looks pressed exactly while its
// page shows. Tabs carry their page's tag:
//   News -1, Global Chat 4, Lan 0, Internet 1, Favorites 3, Connect 2.
// The Lan, Internet and Favorites pages are one family of server lists (server_browser_lists.h). Each family page runs at most one query list at a time
// (QueryLists); Update cleans them up twice a second and so lets an ended list report OnAllDone.
//
// Times (the last clean-up, the shout box's last refresh) are LocalNow() days, the clock the
// clock label shows, so tests set them through SetLocalClock.
//
// Ownership: the window owns its pages; the pages own their master-server clients. The GUI tree
// owns the controls. Destruction cuts every event the pages set on their clients and the query
// lists first, so no pending network operation reaches a freed page. Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "gui/menu_manager_base.h"

namespace qorvex {

class TQorvexMasterServer;
class TQorvexServerInfoReceiverList;
struct TMasterServerAddress;
class TMenuManager_ListServers_News;
class TMenuManager_ListServers_Shout;
class TMenuManager_ListServers_Connect;
class TMenuManager_ListServers_Lan;
class TMenuManager_ListServers_Internet;
class TMenuManager_ListServers_Favorites;

// The master server of the browser's pages: the running main window's "lobbyserver.txt"
// setting; nil without a main window (no request starts then).
const TMasterServerAddress* BrowserMasterServerAddress();

// A page's status line: red, centred, hidden.
TDGL_Framework_Label* CreateBrowserStatusLabel(TMenuManager_Base& Page, const std::string* LangRef, float Left,
                                               float Top, float Width, float Height);

class TMenuManager_ListServers : public TMenuManager_Base {
 public:
  // Page tags.
  static constexpr int32_t kNewsTag = -1;
  static constexpr int32_t kLanTag = 0;
  static constexpr int32_t kInternetTag = 1;
  static constexpr int32_t kConnectTag = 2;
  static constexpr int32_t kFavoritesTag = 3;
  static constexpr int32_t kShoutTag = 4;
  static constexpr size_t kTabCount = 6;
  // The family pages' query lists, by page.
  enum TQueryListPage : size_t { kLanList, kInternetList, kFavoritesList, kQueryListCount };
  // Seconds between two clean-ups of the query lists.
  static constexpr double kCleanUpSeconds = 0.5;

  explicit TMenuManager_ListServers(const TMenuManager_Base* Owner);
  ~TMenuManager_ListServers() override;

  // Once: the window (hidden), the tabs, "Close", the clock label, the six page roots (News
  // shown) and the pages' controls.
  void Build();
  // Shows the root of the page with Tag and hides the others; the tabs follow. An unknown tag
  // shows none.
  void ShowPage(int32_t Tag);
  // Centres the window in the render area.
  void CenterForm();
  // No text empties the Connect page's status box; a text is appended as a line. Then the box
  // shows from its top, red (1, 0, 0, 1) when IsError, else green (0, 1, 0, 1).
  void ShowConnectMessage(const std::string& Text, bool IsError);
  // Every menu frame: more than kCleanUpSeconds after the last clean-up, each running query list
  // frees its ended queries and reports when it is empty.
  void Update(double TotalTime);
  // The clock label := the time of day, "hh:nn:ss".
  void UpdateClock();
  // "Add to favorites" by the button's tag: 1 (Lan) and 2 (Internet) copy the selected row to
  // the favourites, 3 (Connect page) adds the typed host and port as "Unknown". A favourite with
  // the same address (without regard to case) and port text is replaced.
  void AddToFavorites(TObject* Button);
  // Whether the window shows; shows or hides it.
  bool Visible() const;
  void SetVisible(bool Value);

  // Children of the window (the GUI tree owns them); nil before Build.
  TDGL_Framework_Form* Form = nullptr;
  std::array<TDGL_Framework_Button*, kTabCount> Tabs{};
  std::array<TDGL_Framework_GUIObject*, kTabCount> PageRoots{};
  TDGL_Framework_Button* CloseButton = nullptr;
  TDGL_Framework_Label* ClockLabel = nullptr;
  // LocalNow() of the last clean-up.
  double LastCleanUp = 0;
  // The running query list of each family page; nil while none runs. A page forgets its list in
  // the list's OnAllDone (the list frees itself).
  std::array<std::shared_ptr<TQorvexServerInfoReceiverList>, kQueryListCount> QueryLists;

  std::unique_ptr<TMenuManager_ListServers_News> News;
  std::unique_ptr<TMenuManager_ListServers_Shout> Shout;
  std::unique_ptr<TMenuManager_ListServers_Connect> Connect;
  std::unique_ptr<TMenuManager_ListServers_Lan> Lan;
  std::unique_ptr<TMenuManager_ListServers_Internet> Internet;
  std::unique_ptr<TMenuManager_ListServers_Favorites> Favorites;

 private:
  void TabClick(TObject* Sender);
  // The root of the page with Tag; nil for an unknown tag or before Build.
  TDGL_Framework_GUIObject* PageRoot(int32_t Tag) const;
};

// The News page: the master server's news, a list of dates and titles over the selected item's
// article.
class TMenuManager_ListServers_News : public TMenuManager_Base {
 public:
  // Owner: the window; Root: the page's root.
  TMenuManager_ListServers_News(const TMenuManager_Base* Owner, TDGL_Framework_GUIObject* PageRoot);
  ~TMenuManager_ListServers_News() override;

  void BuildPage();
  // "Refresh": the status shows, list and article are emptied, the news are requested.
  void RefreshClick(TObject* Sender);
  // A news item: a row (caption Date, sub-items Title and Text); the first row is selected and
  // shown when none was; the status hidden.
  void NewsReceived(const std::string& Date, const std::string& Title, const std::string& Text);
  // The master server could not be reached: an empty list and one red line in the article.
  void MasterServerError();
  // The selected row's text in the article (row 0 when none is selected).
  void SelectionChanged(TObject* Sender);

  TDGL_Framework_ListView* List = nullptr;
  TDGL_Framework_Textbox* Article = nullptr;
  TDGL_Framework_Label* Status = nullptr;
  TDGL_Framework_Button* RefreshButton = nullptr;
  std::unique_ptr<TQorvexMasterServer> MasterServer;
};

// The Global Chat page: the master server's shout box, refreshed on demand and every 20 s while
// the browser shows, and a line to post.
class TMenuManager_ListServers_Shout : public TMenuManager_Base {
 public:
  // The box drops its first line before adding to more than this many.
  static constexpr size_t kMaxShoutLines = 240;
  static constexpr int32_t kMaxMessageLength = 200;
  // Seconds between two refreshes while the browser shows.
  static constexpr double kRefreshSeconds = 20;

  TMenuManager_ListServers_Shout(const TMenuManager_Base* Owner, TDGL_Framework_GUIObject* PageRoot);
  ~TMenuManager_ListServers_Shout() override;

  void BuildPage();
  // LastRefresh := now; the master server is asked for the shouts not seen yet.
  void Refresh();
  // Refresh when more than kRefreshSeconds have passed since the last.
  void RefreshWhenDue();
  // "Send" and Enter in the message edit: the edit's text posted in the player's name (nothing
  // is posted when either is blank), the edit emptied.
  void Send();
  // A new shout: one markup line of the red date, the blue user and the text (each shown
  // literally), the box scrolled to its end.
  void ShoutAdded(const std::string& Date, const std::string& User, const std::string& Text);

  TDGL_Framework_Label* TitleLabel = nullptr;
  TDGL_Framework_Textbox* ShoutBox = nullptr;
  TDGL_Framework_Button* RefreshButton = nullptr;
  TDGL_Framework_Label* EnterLabel = nullptr;
  TDGL_Framework_Edit* MessageEdit = nullptr;
  TDGL_Framework_Button* SendButton = nullptr;
  // LocalNow() of the last refresh or post.
  double LastRefresh = 0;
  std::unique_ptr<TQorvexMasterServer> MasterServer;
};

// The Connect page: a server's address, port and password typed in, and "Connect".
class TMenuManager_ListServers_Connect : public TMenuManager_Base {
 public:
  static constexpr char kDefaultHost[] = "127.0.0.1";
  static constexpr char kDefaultPort[] = "16784";

  TMenuManager_ListServers_Connect(const TMenuManager_Base* Owner, TDGL_Framework_GUIObject* PageRoot,
                                   TMenuManager_ListServers& Window);

  void BuildPage();
  // Checks the host and port (an error names what is wrong), then connects through the engine
  // in game mode 1. Without an engine nothing happens.
  void ConnectClick(TObject* Sender);

  TDGL_Framework_Label* HostLabel = nullptr;
  TDGL_Framework_Label* PortLabel = nullptr;
  TDGL_Framework_Label* PasswordLabel = nullptr;
  TDGL_Framework_Edit* HostEdit = nullptr;
  TDGL_Framework_Edit* PortEdit = nullptr;
  TDGL_Framework_Edit* PasswordEdit = nullptr;
  // Tag 3; wired to the window's AddToFavorites.
  TDGL_Framework_Button* AddToFavoritesButton = nullptr;
  TDGL_Framework_Button* ConnectButton = nullptr;
  TDGL_Framework_Textbox* StatusBox = nullptr;

 private:
  // Reports a failed check: the error sound and Text as an error.
  void RefuseConnect(const std::string& Text);

  TMenuManager_ListServers& window_;  // owns the page
};

// The port of the Connect page: the trimmed text is an optional "-" or "+" and decimal digits
// only (leading zeros allowed) with a value of 0 to 65535; nothing otherwise.
std::optional<uint16_t> ConnectPortValue(std::string_view Text);

}  // namespace qorvex
