#pragma once
// The server browser's three server lists: Lan (answers of the LAN listener), Internet (the
// master server's list) and Favorites (kept in "favorites.txt"). They share one page,
// TMenuManager_ListServers_Family: the server list, the details of the selected server with its
// map's preview pictures, a status line, the buttons, the query list that asks every row's
// server for its short answer and the detail query of the selected row.
//
// Rows. Caption: the server name; sub-items: map, gallery, players "n/m", ping, address, port,
// and a 7th "PW" only for a server with a game password. UseCustomColor doubles as the queried
// mark: a row with it off waits for the query list, which colours it while asking (kQueryingColor)
// and by the answer (kPasswordColor, kOpenColor, kNoAnswerColor). A list holds at most kMaxRows
// rows: LAN answers and the master server's reply come from outside and could add without end.
//
// Ports. A row's port text that is a number outside 0..65535 is never queried (the row is marked
// unanswered at once: the number would wrap to another port); a text that is no number is
// queried at kDefaultQueryPort.
//
// Lifetimes. The running query list is the window's QueryLists entry of the page (the window
// clears its events when it goes). The detail query belongs to the page; a replaced one is
// freed with its OnFinished cleared. Events the pages set on the game client (LAN) and its
// master-server client carry the page's anchor, so one that arrives after the page is gone does
// nothing. Main thread only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "gui/menu_manager_base.h"
#include "gui/server_browser.h"
#include "gui/viewer_settings.h"

namespace qorvex {

class TQorvexClient;
class TQorvexServerInfoReceiver;
struct TShortServerSettingsRec;

// Sub-items of a server row.
enum TServerRowColumn : int32_t {
  kRowMap = 0,
  kRowGallery = 1,
  kRowPlayers = 2,
  kRowPing = 3,
  kRowAddress = 4,
  kRowPort = 5,
  kRowPassword = 6,
};

// The order of two rows by list column Column (0 the caption, k the sub-item k - 1): Players by
// the numbers before and after "/" (no number: 0), Ping by number (no number: 999999999, so rows
// never answered go last), every other column by text without regard to case. <0, 0 or >0.
int32_t CompareServerRows(const TDGL_Framework_ListItem& Row1, const TDGL_Framework_ListItem& Row2, int32_t Column);

// Where a row's query goes: the port text's number, kDefaultQueryPort for a text that is not a
// number, nothing for a number outside 0..65535.
std::optional<uint16_t> ServerRowQueryPort(const std::string& PortText);

class TMenuManager_ListServers_Family : public TMenuManager_Base {
 public:
  static constexpr int32_t kMaxRows = 4096;
  static constexpr uint16_t kDefaultQueryPort = 16784;
  static constexpr char kUnknown[] = "???";
  static constexpr char kPasswordMark[] = "PW";
  static constexpr int32_t kPingColumn = 4;
  static inline const TVec4f kQueryingColor{0.7f, 0.7f, 0.7f, 1};
  static inline const TVec4f kPasswordColor{1, 0.2f, 0.2f, 1};
  static inline const TVec4f kOpenColor{0.3f, 1, 0.3f, 1};
  static inline const TVec4f kNoAnswerColor{0.302f, 0.302f, 0.302f, 1};

  // The captions of a page's columns and buttons.
  struct TTexts {
    const std::string* ServerName;
    const std::string* CurrentMap;
    const std::string* CurrentGallery;
    const std::string* Players;
    const std::string* Ping;
    const std::string* QueryInfos;
    const std::string* Refresh;  // nil: the page has no "Refresh"
    const std::string* Connect;
  };

  TMenuManager_ListServers_Family(const TMenuManager_Base* Owner, TDGL_Framework_GUIObject* PageRoot,
                                  TMenuManager_ListServers& Window, TMenuManager_ListServers::TQueryListPage ListPage,
                                  const TTexts& Texts);
  ~TMenuManager_ListServers_Family() override;

  // The server and detail lists, the preview, the status line (StatusText; nil: none) and the
  // buttons: FavoritesButton (Add, or with Removes "Remove from favorites"), "Query Infos",
  // "Refresh" when the texts name one, "Connect", wired to the page's handlers (the favourites
  // buttons to the window's, by whoever builds the page).
  void BuildFamily(const std::string* StatusText, bool Removes);

  // A row of Name with "???" four times, Address and Port, not queried; nil when the list is full.
  TDGL_Framework_ListItem* AddServerRow(const std::string& Name, const std::string& Address, const std::string& Port);
  // The first row whose address equals Address without regard to case and whose port text is
  // Port; else a new row (nil when the list is full).
  TDGL_Framework_ListItem* FindOrAddServerRow(const std::string& Address, const std::string& Port);
  // The row at ItemIndex; nil when none is selected.
  TDGL_Framework_ListItem* SelectedRow() const;
  // Whether the page's query list runs; starts one (Start) over the rows not queried yet.
  bool QueryListRunning() const;
  void StartQueryList();
  // Every row waits for a query again.
  void MarkRowsUnqueried();
  // Empties the list and runs the selection change.
  void ClearRows();

  // Query-list events.
  void NeedAddress(std::string& Host, uint16_t& Port);
  void ServerInfo(const std::string& Host, const TShortServerSettingsRec& Info, const std::string& PortText);
  // Sorts by Column (nothing below 0).
  void SortRows(int32_t Column);
  // Header click: "Menu_Def_Open" and the list sorted by the chosen column.
  void ColumnClick(TObject* Sender);
  // Details emptied, buttons by the selection; a selected row's server gets a new detail query.
  void SelectionChanged(TObject* Sender);
  // The detail query's end: the details and the map's preview.
  void ShowDetails(TQorvexServerInfoReceiver& Query);
  // "Connect": to the selected row's server; a row with "PW" asks for the password first.
  void ConnectClick(TObject* Sender);
  // A double click on the list presses an enabled "Connect".
  void ListDblClick(TObject* Sender);
  // The page's "Query Infos" and "Refresh" (none here).
  virtual void QueryInfosClick(TObject* Sender) = 0;
  virtual void RefreshClick(TObject* /*Sender*/) {}

  TDGL_Framework_ListView* List = nullptr;
  TDGL_Framework_ListView* Details = nullptr;
  TDGL_Framework_ImageBox* Preview = nullptr;
  TDGL_Framework_Label* Status = nullptr;
  // "Add to favorites" (Lan tag 1, Internet tag 2) or "Remove from favorites".
  TDGL_Framework_Button* FavoritesButton = nullptr;
  TDGL_Framework_Button* QueryButton = nullptr;
  TDGL_Framework_Button* RefreshButton = nullptr;
  TDGL_Framework_Button* ConnectButton = nullptr;
  std::unique_ptr<TQorvexServerInfoReceiver> DetailQuery;

 protected:
  // The game client of the engine; nil without an engine.
  TQorvexClient* Client() const;
  // Set on every event the page leaves on a longer-living object: expired once the page is gone.
  std::weak_ptr<int> Anchor() const { return anchor_; }

  TMenuManager_ListServers& window_;  // owns the page

 private:
  void AddDetail(const std::string* Name, const std::string& Value);
  // The map's preview pictures; "no_levelnotfound" for a name that is no bare file name of a
  // file in the data or user maps folder (the server chose it).
  void ShowMapPreview(const std::string& MapName);
  // The Connect page with the row's server, then its "Connect".
  void ConnectTo(const std::string& Password, bool WithPassword);

  TMenuManager_ListServers::TQueryListPage listPage_;
  TTexts texts_;
  std::shared_ptr<int> anchor_ = std::make_shared<int>(0);
};

class TMenuManager_ListServers_Lan : public TMenuManager_ListServers_Family {
 public:
  TMenuManager_ListServers_Lan(const TMenuManager_Base* Owner, TDGL_Framework_GUIObject* PageRoot,
                               TMenuManager_ListServers& Window);
  // The controls and the row "Localhost" at 127.0.0.1:16784.
  void BuildPage();
  // Nothing while the LAN listener runs; else the list emptied and a LAN search started.
  void RefreshClick(TObject* Sender) override;
  // A server not listed yet (same address and port texts) becomes a row and is queried.
  void LANServerFound(const std::string& Name, const std::string& Address, const std::string& Port);
  // With "-developer" an empty list gets a "???" row for 127.0.0.1:16784; "Refresh" enabled.
  void LANSearchFinished();
  void QueryInfosClick(TObject* Sender) override;
};

class TMenuManager_ListServers_Internet : public TMenuManager_ListServers_Family {
 public:
  TMenuManager_ListServers_Internet(const TMenuManager_Base* Owner, TDGL_Framework_GUIObject* PageRoot,
                                    TMenuManager_ListServers& Window);
  void BuildPage();
  // The list emptied and the game client's master server asked for its servers.
  void RefreshClick(TObject* Sender) override;
  // Every reply row, doubles included, queried in turn.
  void ServerReceived(const std::string& Name, const std::string& Address, const std::string& Port,
                      const std::string& Map, const std::string& Gallery, bool HasPassword);
  void QueryInfosClick(TObject* Sender) override;
};

class TMenuManager_ListServers_Favorites : public TMenuManager_ListServers_Family {
 public:
  TMenuManager_ListServers_Favorites(const TMenuManager_Base* Owner, TDGL_Framework_GUIObject* PageRoot,
                                     TMenuManager_ListServers& Window);
  void BuildPage();
  // A favourite row: Name, "???" four times, Address, Port.
  void AddServer(const std::string& Address, const std::string& Port, const std::string& Name);
  // The rows as "favorites.txt" keeps them.
  std::vector<TFavoriteServer> FavoriteServers() const;
  // "Menu_Def_Warning" and the selected row deleted.
  void RemoveClick(TObject* Sender);
  // The selected row, or all rows without a selection, queried again.
  void QueryInfosClick(TObject* Sender) override;
};

}  // namespace qorvex
