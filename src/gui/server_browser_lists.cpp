// The Lan, Internet and Favorites pages of the server browser and the page they share.
#include "gui/server_browser_lists.h"

#include <algorithm>

#include "core/folders.h"
#include "core/integer_text.h"
#include "core/language_texts.h"
#include "core/param_strings.h"
#include "core/safe_names.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/fixed_text.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_input_dialog.h"
#include "gui/menu_manager.h"
#include "gui/menu_previews.h"
#include "gui/text_align.h"
#include "net/game_client.h"
#include "net/server_info_receiver.h"
#include "net/server_info_receiver_list.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

// A Ping text that is no number sorts as this many milliseconds.
constexpr int32_t kUnansweredPing = 999999999;
// Column 0 is the caption of a row, so the sub-item with index i stands in column i + 1.
constexpr int32_t kPlayersColumn = kRowPlayers + 1;

// Filled by position: the order must follow the fields of TTexts, or a column or button gets the
// text of another.
const TMenuManager_ListServers_Family::TTexts kLanTexts{
    &Qor_Text_Menu_Servers_Lan_ServerName, &Qor_Text_Menu_Servers_Lan_CurrentMap,
    &Qor_Text_Menu_Servers_Lan_CurrentGallery, &Qor_Text_Menu_Servers_Lan_Players,
    &Qor_Text_Menu_Servers_Lan_Ping, &Qor_Text_Menu_Servers_Lan_QueryInfos,
    &Qor_Text_Menu_Servers_Lan_Refresh, &Qor_Text_Menu_Servers_Lan_Connect};
const TMenuManager_ListServers_Family::TTexts kInternetTexts{
    &Qor_Text_Menu_Servers_Internet_ServerName, &Qor_Text_Menu_Servers_Internet_CurrentMap,
    &Qor_Text_Menu_Servers_Internet_CurrentGallery, &Qor_Text_Menu_Servers_Internet_Players,
    &Qor_Text_Menu_Servers_Internet_Ping, &Qor_Text_Menu_Servers_Internet_QueryInfos,
    &Qor_Text_Menu_Servers_Internet_Refresh, &Qor_Text_Menu_Servers_Internet_Connect};
// Favourites have no column texts of their own.
const TMenuManager_ListServers_Family::TTexts kFavoritesTexts{
    &Qor_Text_Menu_Servers_Lan_ServerName, &Qor_Text_Menu_Servers_Lan_CurrentMap,
    &Qor_Text_Menu_Servers_Lan_CurrentGallery, &Qor_Text_Menu_Servers_Lan_Players,
    &Qor_Text_Menu_Servers_Lan_Ping, &Qor_Text_Menu_Servers_Lan_QueryInfos,
    nullptr, &Qor_Text_Menu_Servers_Lan_Connect};

// Sub-item Index := Text; a row a script shortened is padded first.
void SetServerRowText(TDGL_Framework_ListItem& Row, int32_t Index, std::string Text) {
  while (Row.SubItems.Count() <= Index) Row.SubItems.Add("");
  Row.SubItems.SetText(Index, std::move(Text));
}

// Compares instead of subtracting, because the difference of two int32_t values can overflow.
int32_t CompareNumbers(int32_t A, int32_t B) { return A < B ? -1 : (A > B ? 1 : 0); }

// The numbers before and after "/" of a Players text; 0 where there is none.
std::pair<int32_t, int32_t> PlayerCounts(const std::string& Text) {
  // "3/16" gives {3, 16}, and "3" without a slash gives {3, 0}. A part that is no number counts as
  // 0, so the unknown mark of a new row needs no case of its own.
  const size_t Slash = Text.find('/');
  if (Slash == std::string::npos) return {StrToIntDef(Text, 0), 0};
  return {StrToIntDef(std::string_view(Text).substr(0, Slash), 0),
          StrToIntDef(std::string_view(Text).substr(Slash + 1), 0)};
}

// Turns a column number into the text behind it: column 0 reads the caption, column 1 reads
// sub-item 0. A sub-item that a shortened row lacks reads as empty.
const std::string& ServerRowColumnText(const TDGL_Framework_ListItem& Row, int32_t Column) {
  return Column == 0 ? Row.Caption : Row.SubItems.TextOrEmpty(Column - 1);
}

}  // namespace

// Orders two rows by one column and gives -1, 0 or 1. Players and Ping compare as numbers, since
// as text "10/16" would come before "9/16". With equal first numbers the second decides: "3/16"
// against "3/8" gives 1.
int32_t CompareServerRows(const TDGL_Framework_ListItem& Row1, const TDGL_Framework_ListItem& Row2, int32_t Column) {
  const std::string& Text1 = ServerRowColumnText(Row1, Column);
  const std::string& Text2 = ServerRowColumnText(Row2, Column);
  if (Column == kPlayersColumn) {
    const auto [Before1, After1] = PlayerCounts(Text1);
    const auto [Before2, After2] = PlayerCounts(Text2);
    return Before1 != Before2 ? CompareNumbers(Before1, Before2) : CompareNumbers(After1, After2);
  }
  if (Column == TMenuManager_ListServers_Family::kPingColumn) {
    // A row without a numeric ping compares as greater than one that answered in, say, 40 ms.
    return CompareNumbers(StrToIntDef(Text1, kUnansweredPing), StrToIntDef(Text2, kUnansweredPing));
  }
  // Folds case first, so "alpha" and "Alpha" count as equal. compare may return any positive or
  // negative number, hence the reduction to -1, 0 or 1.
  const int Order = LowerCaseAscii(Text1).compare(LowerCaseAscii(Text2));
  return Order < 0 ? -1 : (Order > 0 ? 1 : 0);
}

// Tells two kinds of bad port text apart. Text that is no number, such as "abc", falls back to the
// default query port, while a number outside 1 to 65535, such as "70000", gives no value and the
// row is not asked.
std::optional<uint16_t> ServerRowQueryPort(const std::string& PortText) {
  const std::optional<int32_t> Number = TryStrToInt(PortText);
  if (!Number) return TMenuManager_ListServers_Family::kDefaultQueryPort;
  // Port 0 would tell the query list that no address follows.
  if (*Number < 1 || *Number > UINT16_MAX) return std::nullopt;
  return static_cast<uint16_t>(*Number);
}

// The family page ----------------------------------------------------------------------------

TMenuManager_ListServers_Family::TMenuManager_ListServers_Family(const TMenuManager_Base* Owner,
                                                                 TDGL_Framework_GUIObject* PageRoot,
                                                                 TMenuManager_ListServers& Window,
                                                                 TMenuManager_ListServers::TQueryListPage ListPage,
                                                                 const TTexts& Texts)
    : TMenuManager_Base(Owner), window_(Window), listPage_(ListPage), texts_(Texts) {
  Root = PageRoot;
}

// OnFinished captures this page, so it is cleared before the query is let go and cannot call into
// a page that is being destroyed.
TMenuManager_ListServers_Family::~TMenuManager_ListServers_Family() {
  // Its pending socket handlers then do nothing.
  if (DetailQuery != nullptr) DetailQuery->OnFinished = nullptr;
  DetailQuery.reset();
}

// Builds the controls the three list pages share. StatusText may be null, and then Status is not
// created; likewise RefreshButton exists only if the page has a Refresh text. Code that runs for
// every page must therefore not touch either without a check.
void TMenuManager_ListServers_Family::BuildFamily(const std::string* StatusText, bool Removes) {
  List = CreateListView(*Root, 10, 10, 580, 210);
  // The column order must match the layout of a row: the caption first, then the sub-items for
  // map, gallery, players and ping. Address, port and password mark follow as sub-items without a
  // column.
  const struct {
    const std::string* Caption;
    float Width;
  } Columns[] = {{texts_.ServerName, 150}, {texts_.CurrentMap, 130}, {texts_.CurrentGallery, 140},
                 {texts_.Players, 80},     {texts_.Ping, 50}};
  for (const auto& Column : Columns) AddListColumn(*List, *Column.Caption, Column.Width, Column.Caption, kAlignLeft);
  List->ColumnClickable = true;
  // Until a header is clicked, rows are sorted by ping, because ServerInfo sorts by whatever
  // ColumnIndex holds.
  List->ColumnIndex = kPingColumn;
  List->OnSelChanged = [this](TObject* Sender) { SelectionChanged(Sender); };
  List->OnColumnClick = [this](TObject* Sender) { ColumnClick(Sender); };
  List->OnDblClick = [this](TObject* Sender) { ListDblClick(Sender); };
  Details = CreateListView(*Root, 10, 230, 300, 190);
  AddListColumn(*Details, Qor_Text_Menu_Servers_Lan_Name, 125, &Qor_Text_Menu_Servers_Lan_Name, kAlignLeft);
  AddListColumn(*Details, Qor_Text_Menu_Servers_Lan_Value, 145, &Qor_Text_Menu_Servers_Lan_Value, kAlignLeft);
  Preview = CreateImageBox(*Root, 1, 320, 230, 270, 190);
  Preview->Border = 10;
  if (StatusText != nullptr) Status = CreateBrowserStatusLabel(*this, StatusText, 190, 105, 200, 20);
  if (Removes) {
    FavoritesButton = CreateButton(Qor_Text_Menu_Servers_Favorites_RemoveFavorite, *Root, 170, 425, 200, 20,
                                   &Qor_Text_Menu_Servers_Favorites_RemoveFavorite);
    QueryButton = CreateButton(*texts_.QueryInfos, *Root, 380, 425, 100, 20, texts_.QueryInfos);
  } else {
    FavoritesButton = CreateButton(Qor_Text_Menu_Servers_Lan_AddToFavorites, *Root, 130, 425, 130, 20,
                                   &Qor_Text_Menu_Servers_Lan_AddToFavorites);
    // Lan 1, Internet 2: what AddToFavorites copies from.
    FavoritesButton->Tag = static_cast<int32_t>(listPage_) + 1;
    QueryButton = CreateButton(*texts_.QueryInfos, *Root, 270, 425, 100, 20, texts_.QueryInfos);
  }
  QueryButton->OnClick = [this](TObject* Sender) { QueryInfosClick(Sender); };
  if (texts_.Refresh != nullptr) {
    RefreshButton = CreateButton(*texts_.Refresh, *Root, 380, 425, 100, 20, texts_.Refresh);
    RefreshButton->OnClick = [this](TObject* Sender) { RefreshClick(Sender); };
  }
  ConnectButton = CreateButton(*texts_.Connect, *Root, 490, 425, 100, 20, texts_.Connect);
  ConnectButton->OnClick = [this](TObject* Sender) { ConnectClick(Sender); };
  // Both buttons act on the selected row and there is none yet; SelectionChanged switches them on
  // and off from here on.
  FavoritesButton->Enabled = false;
  ConnectButton->Enabled = false;
}

// Gives null while there is no manager or no engine, so the callers test the result before they
// use it.
TQorvexClient* TMenuManager_ListServers_Family::Client() const {
  TQorvexEngine_MultiPlayerGame* Engine = Manager != nullptr ? Manager->Engine() : nullptr;
  return Engine != nullptr ? &Engine->Client() : nullptr;
}

// Adds a row whose map, gallery, players and ping are still unknown. The six sub-items end with
// the port, so a new row carries no password mark. Returns null once the list holds kMaxRows rows.
TDGL_Framework_ListItem* TMenuManager_ListServers_Family::AddServerRow(const std::string& Name,
                                                                        const std::string& Address,
                                                                        const std::string& Port) {
  if (List->GetItemCount() >= kMaxRows) return nullptr;
  return AddListItem(*List, Name, {kUnknown, kUnknown, kUnknown, kUnknown, Address, Port}, {}, nullptr);
}

// The address is compared without regard to case, the port as exact text, so "7000" and "07000"
// make two rows. A row added here has an empty name, and the result is null if there was no match
// and the list is full.
TDGL_Framework_ListItem* TMenuManager_ListServers_Family::FindOrAddServerRow(const std::string& Address,
                                                                              const std::string& Port) {
  const std::string Wanted = LowerCaseAscii(Address);
  for (const auto& Row : List->Items()) {
    if (LowerCaseAscii(Row->SubItems.TextOrEmpty(kRowAddress)) == Wanted &&
        Row->SubItems.TextOrEmpty(kRowPort) == Port) {
      return Row.get();
    }
  }
  return AddServerRow("", Address, Port);
}

// Null stands for "nothing selected", and also for a page whose list is not built yet.
TDGL_Framework_ListItem* TMenuManager_ListServers_Family::SelectedRow() const {
  return List != nullptr ? List->GetItem(List->ItemIndex) : nullptr;
}

// The window keeps one slot for each list page. A filled slot means a query list is under way, and
// OnAllDone empties it.
bool TMenuManager_ListServers_Family::QueryListRunning() const { return window_.QueryLists[listPage_] != nullptr; }

// Starts a query list that works by callbacks: it fetches each address through NeedAddress and
// delivers each result through ServerInfo. Callers check QueryListRunning first, since the slot is
// overwritten here without a look at what it holds.
void TMenuManager_ListServers_Family::StartQueryList() {
  const std::shared_ptr<TQorvexServerInfoReceiverList> Queries = TQorvexServerInfoReceiverList::Create();
  Queries->OnNeedAddress = [this](TQorvexServerInfoReceiverList&, std::string& Host, uint16_t& Port) {
    NeedAddress(Host, Port);
  };
  Queries->OnServerInfo = [this](TQorvexServerInfoReceiverList&, const std::string& Host,
                                 const TShortServerSettingsRec& Info,
                                 const std::string& PortText) { ServerInfo(Host, Info, PortText); };
  Queries->OnAllDone = [this](TQorvexServerInfoReceiverList& Sender) {
    std::shared_ptr<TQorvexServerInfoReceiverList>& Running = window_.QueryLists[listPage_];
    // Only the list that still occupies the slot may empty it; an older one that ends late must
    // not drop its successor.
    if (Running.get() == &Sender) Running.reset();
  };
  // Stored before Start, so that a list which finishes during that call finds itself in the slot
  // and can empty it. Stored afterwards, it would stay there and the page would count as busy.
  window_.QueryLists[listPage_] = Queries;
  Queries->Start();
}

// UseCustomColor doubles as the mark "already asked". NeedAddress skips rows that have it, so a
// new round of queries has to clear it first.
void TMenuManager_ListServers_Family::MarkRowsUnqueried() {
  for (const auto& Row : List->Items()) Row->UseCustomColor = false;
}

// Runs the selection handler itself, so that the details, the preview, the buttons and any detail
// query of a removed row go too.
void TMenuManager_ListServers_Family::ClearRows() {
  List->ClearItems();
  SelectionChanged(List);
}

// Hands out one row for each call, the first one not asked yet. With "70000" as the port of row
// one and "7000" for row two, the first call colours row one as unanswered and gives out row two.
// If no row is left, Host and Port stay as they came in, which gives the query list no further
// address.
void TMenuManager_ListServers_Family::NeedAddress(std::string& Host, uint16_t& Port) {
  for (const auto& Row : List->Items()) {
    if (Row->UseCustomColor) continue;
    // Set before the row is judged, so that a row with an unusable address or port is passed over
    // once and not met again on the next call.
    Row->UseCustomColor = true;
    const std::string& Address = Row->SubItems.TextOrEmpty(kRowAddress);
    const std::optional<uint16_t> QueryPort = ServerRowQueryPort(Row->SubItems.TextOrEmpty(kRowPort));
    // An empty host would also end the list's addresses.
    if (Address.empty() || !QueryPort) {
      Row->CustomColor = kNoAnswerColor;
      continue;
    }
    Row->CustomColor = kQueryingColor;
    Host = Address;
    Port = *QueryPort;
    return;
  }
}

// Writes the result of one query into the rows it belongs to. The loop does not stop at the first
// match, so rows listed twice are both updated. A server that did not answer only changes the
// colour; texts from an earlier answer stay.
void TMenuManager_ListServers_Family::ServerInfo(const std::string& Host, const TShortServerSettingsRec& Info,
                                                 const std::string& PortText) {
  // A row whose port text is no number was queried at the default port: it matches by the port
  // it was queried at, or it would wait in the querying colour for ever.
  const std::optional<uint16_t> Reported = ServerRowQueryPort(PortText);
  for (const auto& Row : List->Items()) {
    if (Row->SubItems.TextOrEmpty(kRowAddress) != Host) continue;
    // Two missing ports would compare as equal, so without the test of Reported a row with an
    // unusable port could match a report with another unusable port.
    if (!Reported || ServerRowQueryPort(Row->SubItems.TextOrEmpty(kRowPort)) != Reported) continue;
    // Also marks a matching row that was still waiting its turn, so NeedAddress does not ask the
    // same server again for it.
    Row->UseCustomColor = true;
    if (!Info.Answered) {
      Row->CustomColor = kNoAnswerColor;
      continue;
    }
    Row->Caption = Info.ServerName;
    SetServerRowText(*Row, kRowMap, Info.CurrentMap);
    SetServerRowText(*Row, kRowGallery, Info.CurrentGallery);
    SetServerRowText(*Row, kRowPlayers,
                     std::to_string(Info.Connections) + "/" + std::to_string(Info.MaxConnections));
    SetServerRowText(*Row, kRowPing, FixedText(Info.Ping, 0));
    // The password mark is the sub-item at kRowPassword, and its mere presence makes ConnectClick
    // ask for a password. It therefore has to be removed again when a server no longer reports
    // one.
    if (Info.HasPassword) {
      Row->CustomColor = kPasswordColor;
      SetServerRowText(*Row, kRowPassword, kPasswordMark);
    } else {
      Row->CustomColor = kOpenColor;
      while (Row->SubItems.Count() > kRowPassword) Row->SubItems.Delete(Row->SubItems.Count() - 1);
    }
  }
  // Sorts again after every report, because a new ping, name or player count can move the row.
  SortRows(List->ColumnIndex);
}

// A negative column means that none is chosen, and the rows keep their order. The column goes in
// as the first number of Sort and is read back as A, so the closure needs no capture.
void TMenuManager_ListServers_Family::SortRows(int32_t Column) {
  if (Column < 0) return;
  List->Sort(Column, 0, 0,
             [](TDGL_Framework_ListItem* Item1, TDGL_Framework_ListItem* Item2, int32_t& Result, int32_t A, int32_t,
                int32_t) { Result = CompareServerRows(*Item1, *Item2, A); });
}

void TMenuManager_ListServers_Family::ColumnClick(TObject*) {
  PlayMenuSound(default_playlists::kDefOpen);
  SortRows(List->ColumnIndex);
}

// Brings everything that depends on the selection up to date, also when called by hand after rows
// were removed. It first drops the query of the previous row, then shows the plain address and
// asks the selected server; ShowDetails replaces that line when the query finishes.
void TMenuManager_ListServers_Family::SelectionChanged(TObject*) {
  Details->ClearItems();
  Preview->Reset();
  const TDGL_Framework_ListItem* Row = SelectedRow();
  ConnectButton->Enabled = Row != nullptr;
  FavoritesButton->Enabled = Row != nullptr;
  // The query of a row no longer selected would fill the details of nothing shown.
  if (DetailQuery != nullptr) DetailQuery->OnFinished = nullptr;
  DetailQuery.reset();
  if (Row == nullptr) return;
  const std::string& Address = Row->SubItems.TextOrEmpty(kRowAddress);
  const std::string& PortText = Row->SubItems.TextOrEmpty(kRowPort);
  AddDetail(&Qor_Text_Menu_Servers_Lan_ServerAddress, Address + ":" + PortText);
  DetailQuery = std::make_unique<TQorvexServerInfoReceiver>();
  DetailQuery->OnFinished = [this](TQorvexServerInfoReceiver& Query) { ShowDetails(Query); };
  // A port text that is no port asks port 0, which ends unanswered.
  DetailQuery->Query(Address, ConnectPortValue(PortText).value_or(0), true);
}

// Name is dereferenced here and must not be null; the callers pass the address of a language text.
void TMenuManager_ListServers_Family::AddDetail(const std::string* Name, const std::string& Value) {
  AddListItem(*Details, *Name, {Value}, {}, Name);
}

// Starts from an empty list, since SelectionChanged has already put the address there. Without an
// answer only the address comes back and the preview stays reset.
void TMenuManager_ListServers_Family::ShowDetails(TQorvexServerInfoReceiver& Query) {
  Details->ClearItems();
  Preview->Reset();
  const std::string Address = Query.Host() + ":" + std::to_string(Query.Port());
  const TShortServerSettingsRec& Info = Query.Info();
  if (!Info.Answered) {
    AddDetail(&Qor_Text_Menu_Servers_Lan_ServerAddress, Address);
    return;
  }
  const auto YesNo = [](bool Value) -> const std::string& {
    return Value ? Qor_Text_Menu_Servers_Lan_Yes : Qor_Text_Menu_Servers_Lan_No;
  };
  // The table order is the order on screen. Connections and players are separate pairs, each with
  // its own maximum.
  const struct {
    const std::string* Name;
    std::string Value;
  } Rows[] = {
      {&Qor_Text_Menu_Servers_Lan_Info_ServerName, Info.ServerName},
      {&Qor_Text_Menu_Servers_Lan_Info_ServerAddress, Address},
      {&Qor_Text_Menu_Servers_Lan_Info_CurrentMap, Info.CurrentMap},
      {&Qor_Text_Menu_Servers_Lan_Info_CurrentGallery, Info.CurrentGallery},
      {&Qor_Text_Menu_Servers_Lan_Info_Connections,
       std::to_string(Info.Connections) + "/" + std::to_string(Info.MaxConnections)},
      {&Qor_Text_Menu_Servers_Lan_Info_Players,
       std::to_string(Info.PlayersInGame) + "/" + std::to_string(Info.MaxPlayers)},
      {&Qor_Text_Menu_Servers_Lan_Info_HasPassword, YesNo(Info.HasPassword)},
      {&Qor_Text_Menu_Servers_Lan_Info_GroundForce, FixedText(Info.GroundForce, 2)},
      {&Qor_Text_Menu_Servers_Lan_Info_GameSpeed, FixedText(Info.GameSpeed, 0) + "%"},
      {&Qor_Text_Menu_Servers_Lan_Info_FilesDownloadable, YesNo(Info.FilesDownloadable)},
      {&Qor_Text_Menu_Servers_Lan_Info_NickChangeable, YesNo(Info.NickChangeable)},
  };
  for (const auto& Row : Rows) AddDetail(Row.Name, Row.Value);
  ShowMapPreview(Info.CurrentMap);
}

// The map name comes from the server and is joined to a folder, so only a bare file name is
// accepted; one with a path could lead out of the map folders. MapsFolder is searched before
// UserMapsFolder, and a map found in neither shows the missing preview.
void TMenuManager_ListServers_Family::ShowMapPreview(const std::string& MapName) {
  if (IsBareFileName(MapName)) {
    for (const std::string* Folder : {&MapsFolder, &UserMapsFolder}) {
      const std::string FileName = *Folder + MapName;
      if (IsDiskFile(FileName)) return ShowLevelPreview(*Preview, FileName, SkinPool);
    }
  }
  ShowMissingLevelPreview(*Preview, SkinPool);
}

// Copies the selected row into the Connect page and continues in ConnectTo, either at once or
// after the password dialog.
void TMenuManager_ListServers_Family::ConnectClick(TObject*) {
  const TDGL_Framework_ListItem* Row = SelectedRow();
  TMenuManager_ListServers_Connect* ConnectPage = window_.Connect.get();
  if (Row == nullptr || ConnectPage == nullptr || ConnectPage->HostEdit == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  ConnectPage->HostEdit->SetCaption(Row->SubItems.TextOrEmpty(kRowAddress));
  ConnectPage->PortEdit->SetCaption(Row->SubItems.TextOrEmpty(kRowPort));
  // A row without a sub-item at kRowPassword has no password mark, so no dialog is needed.
  if (Row->SubItems.Count() <= kRowPassword) return ConnectTo("", false);
  if (Manager == nullptr || Manager->InputDialog == nullptr) return;
  // The browser is disabled while the dialog is open. Both closures lead to enabling it again, the
  // first through ConnectTo; a new way out of the dialog must do the same.
  window_.Form->Enabled = false;
  Manager->InputDialog->Show(
      Qor_Text_Menu_Dialogs_Confirm_Password, "", true,
      [this](TObject*) { ConnectTo(Manager->InputDialog->Edit->Caption, true); },
      [this](TObject*) { window_.Form->Enabled = true; });
}

// Shows the Connect page before connecting, so that a refusal message appears where the user is
// looking. Without a password from the dialog, the password field is left as it is.
void TMenuManager_ListServers_Family::ConnectTo(const std::string& Password, bool WithPassword) {
  TMenuManager_ListServers_Connect& ConnectPage = *window_.Connect;
  window_.Form->Enabled = true;
  window_.ShowPage(TMenuManager_ListServers::kConnectTag);
  if (WithPassword) ConnectPage.PasswordEdit->SetCaption(Password);
  ConnectPage.ConnectClick(ConnectPage.ConnectButton);
}

// Follows the state of the Connect button, so a double click with no row selected does nothing.
void TMenuManager_ListServers_Family::ListDblClick(TObject* Sender) {
  if (ConnectButton->Enabled) ConnectClick(Sender);
}

// Lan ------------------------------------------------------------------------------------------

TMenuManager_ListServers_Lan::TMenuManager_ListServers_Lan(const TMenuManager_Base* Owner,
                                                           TDGL_Framework_GUIObject* PageRoot,
                                                           TMenuManager_ListServers& Window)
    : TMenuManager_ListServers_Family(Owner, PageRoot, Window, TMenuManager_ListServers::kLanList, kLanTexts) {}

// List serves as the mark that the page is built. The local machine is listed from the start,
// before any search.
void TMenuManager_ListServers_Lan::BuildPage() {
  if (Root == nullptr || List != nullptr) return;
  BuildFamily(&Qor_Text_Menu_Servers_Lan_Refreshing, false);
  AddServerRow("Localhost", TMenuManager_ListServers_Connect::kDefaultHost,
               TMenuManager_ListServers_Connect::kDefaultPort);
}

// Does nothing while a search is active, so the rows it has found are not cleared halfway. The
// button and status are set before SearchLAN, which leaves LANSearchFinished the last word even if
// the search ends at once.
void TMenuManager_ListServers_Lan::RefreshClick(TObject*) {
  TQorvexClient* Game = Client();
  if (Game == nullptr || Game->LANListener.Active()) return;
  PlayMenuSound(default_playlists::kBtnClick);
  ClearRows();
  RefreshButton->Enabled = false;
  Status->Visible = true;
  // The client holds these closures and may call them after this page is gone, so each checks the
  // anchor before it touches the page.
  Game->OnLANServerFound = [this, Alive = Anchor()](TQorvexClient&, const std::string& Name,
                                                    const std::string& Address, const std::string& Port) {
    if (!Alive.expired()) LANServerFound(Name, Address, Port);
  };
  Game->OnLANSearchFinished = [this, Alive = Anchor()](TQorvexClient&) {
    if (!Alive.expired()) LANSearchFinished();
  };
  Game->SearchLAN();
}

void TMenuManager_ListServers_Lan::LANServerFound(const std::string& Name, const std::string& Address,
                                                  const std::string& Port) {
  // A full list takes no server, listed or not.
  if (List->GetItemCount() >= kMaxRows) return;
  for (const auto& Row : List->Items()) {
    if (Row->SubItems.TextOrEmpty(kRowPort) == Port && Row->SubItems.TextOrEmpty(kRowAddress) == Address) return;
  }
  if (AddServerRow(Name, Address, Port) == nullptr) return;
  // One query list serves all servers found. NeedAddress goes through the rows afresh on each
  // call, so a list that is still asking also comes to rows added later.
  if (!QueryListRunning()) StartQueryList();
}

// With the developer switch, a search that leaves the list empty adds the default host. It goes
// through LANServerFound, so it is queried like a found server.
void TMenuManager_ListServers_Lan::LANSearchFinished() {
  if (List->GetItemCount() == 0 && HasSwitch(kSwitchDeveloper)) {
    LANServerFound(kUnknown, TMenuManager_ListServers_Connect::kDefaultHost,
                   TMenuManager_ListServers_Connect::kDefaultPort);
  }
  RefreshButton->Enabled = true;
  Status->Visible = false;
}

void TMenuManager_ListServers_Lan::QueryInfosClick(TObject*) {
  if (QueryListRunning() || List->GetItemCount() == 0) return;
  MarkRowsUnqueried();
  StartQueryList();
}

// Internet -------------------------------------------------------------------------------------

TMenuManager_ListServers_Internet::TMenuManager_ListServers_Internet(const TMenuManager_Base* Owner,
                                                                     TDGL_Framework_GUIObject* PageRoot,
                                                                     TMenuManager_ListServers& Window)
    : TMenuManager_ListServers_Family(Owner, PageRoot, Window, TMenuManager_ListServers::kInternetList,
                                      kInternetTexts) {}

void TMenuManager_ListServers_Internet::BuildPage() {
  if (Root == nullptr || List != nullptr) return;
  BuildFamily(&Qor_Text_Menu_Servers_Internet_RequestingList, false);
}

// Empties the list and asks the master server for a new one. Its handlers are set before the
// request, and each checks that the page still exists.
void TMenuManager_ListServers_Internet::RefreshClick(TObject*) {
  TQorvexClient* Game = Client();
  if (Game == nullptr) return;
  ClearRows();
  PlayMenuSound(default_playlists::kBtnClick);
  TQorvexMasterServer& Master = Game->MasterServer;
  Master.OnServerReceived = [this, Alive = Anchor()](TQorvexMasterServer&, const std::string& Name,
                                                     const std::string& Address, const std::string& Port,
                                                     const std::string& Map, const std::string& Gallery,
                                                     bool HasPassword) {
    if (!Alive.expired()) ServerReceived(Name, Address, Port, Map, Gallery, HasPassword);
  };
  // An error only hides the status text; rows that have already arrived stay.
  Master.OnError = [this, Alive = Anchor()](TQorvexMasterServer&, int, const std::string&) {
    if (!Alive.expired()) Status->Visible = false;
  };
  Master.OnFinished = [this, Alive = Anchor()](TQorvexMasterServer& Sender) {
    if (Alive.expired()) return;
    Status->Visible = false;
    Sender.OnFinished = nullptr;  // released; the master server runs a copy of this closure
  };
  // Shown before the request: one that cannot start reports its error at once.
  Status->Visible = true;
  Master.RequestServers();
}

// Takes one entry from the master server. Map and gallery are shown at once and are overwritten
// when the server itself answers. A full list gives no row, yet the status is still hidden.
void TMenuManager_ListServers_Internet::ServerReceived(const std::string& Name, const std::string& Address,
                                                       const std::string& Port, const std::string& Map,
                                                       const std::string& Gallery, bool HasPassword) {
  if (TDGL_Framework_ListItem* Row = AddServerRow(Name, Address, Port)) {
    Row->SubItems.SetText(kRowMap, Map);
    Row->SubItems.SetText(kRowGallery, Gallery);
    // The colour is stored but not switched on: UseCustomColor must stay false, or NeedAddress
    // would take the row for one already asked.
    Row->CustomColor = HasPassword ? kPasswordColor : kOpenColor;
    // A new row ends with its port, so adding one sub-item puts the mark directly behind it.
    if (HasPassword) Row->SubItems.Add(kPasswordMark);
    Row->UseCustomColor = false;
  }
  Status->Visible = false;
  if (!QueryListRunning() && List->GetItemCount() > 0) StartQueryList();
}

void TMenuManager_ListServers_Internet::QueryInfosClick(TObject*) {
  if (QueryListRunning()) return;
  PlayMenuSound(default_playlists::kBtnClick);
  MarkRowsUnqueried();
  StartQueryList();
}

// Favorites ------------------------------------------------------------------------------------

TMenuManager_ListServers_Favorites::TMenuManager_ListServers_Favorites(const TMenuManager_Base* Owner,
                                                                       TDGL_Framework_GUIObject* PageRoot,
                                                                       TMenuManager_ListServers& Window)
    : TMenuManager_ListServers_Family(Owner, PageRoot, Window, TMenuManager_ListServers::kFavoritesList,
                                      kFavoritesTexts) {}

// Passes no status text, so this page has no Status label. The favourites button removes here, and
// its handler is set after BuildFamily has created it.
void TMenuManager_ListServers_Favorites::BuildPage() {
  if (Root == nullptr || List != nullptr) return;
  BuildFamily(nullptr, true);
  FavoritesButton->OnClick = [this](TObject* Sender) { RemoveClick(Sender); };
}

// The null result of a full list is ignored: a favourite beyond kMaxRows is not added.
void TMenuManager_ListServers_Favorites::AddServer(const std::string& Address, const std::string& Port,
                                                   const std::string& Name) {
  AddServerRow(Name, Address, Port);
}

// Needs a built page, since List is used unchecked. The name is the current caption, which
// ServerInfo replaces with the name a server reports.
std::vector<TFavoriteServer> TMenuManager_ListServers_Favorites::FavoriteServers() const {
  std::vector<TFavoriteServer> Rows;
  for (const auto& Row : List->Items()) {
    Rows.push_back({Row->SubItems.TextOrEmpty(kRowAddress), Row->SubItems.TextOrEmpty(kRowPort), Row->Caption});
  }
  return Rows;
}

void TMenuManager_ListServers_Favorites::RemoveClick(TObject*) {
  if (SelectedRow() == nullptr) return;
  PlayMenuSound(default_playlists::kDefWarning);
  List->DeleteItem(List->ItemIndex);
  // After the deletion the same index could point to the next row, so the selection is cleared
  // before SelectionChanged reads it.
  List->ItemIndex = -1;
  SelectionChanged(List);
}

// With a row selected, only that row is marked for asking again; rows that were never asked are
// still picked up by NeedAddress. Without a selection the whole list is asked anew.
void TMenuManager_ListServers_Favorites::QueryInfosClick(TObject*) {
  if (QueryListRunning()) return;
  if (TDGL_Framework_ListItem* Row = SelectedRow()) {
    Row->UseCustomColor = false;
  } else {
    MarkRowsUnqueried();
  }
  PlayMenuSound(default_playlists::kBtnClick);
  StartQueryList();
}

}  // namespace qorvex
