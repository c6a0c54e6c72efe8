/*
 * Builds the browser window with its six tabbed pages, switches between them and keeps what the
 * pages share: the query lists, the copying of favourites, the connect status box and the clock.
 * Build comes first, as the form, tabs, roots and pages are null until then; it makes the roots
 * before the pages because each page is handed its root. A tab click passes the button's tag
 * through TabClick to ShowPage. Update clears ended queries at intervals, and the destructor
 * silences the lists before it frees the pages.
 */
#include "gui/server_browser.h"

#include "core/language_texts.h"
#include "core/engine_options.h"
#include "core/local_clock.h"
#include "gui/menu_dialog_support.h"
#include "gui/menus_main_window.h"
#include "gui/server_browser_lists.h"
#include "gui/tab_button.h"
#include "gui/text_align.h"
#include "net/server_info_receiver_list.h"
#include "script/date_time_text.h"
#include "script/regional_settings.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

constexpr float kBrowserWidth = 640;
constexpr float kBrowserHeight = 550;
constexpr float kBrowserTabTop = 30;
constexpr float kBrowserTabWidth = 100;
constexpr float kBrowserTabHeight = 20;
constexpr float kBrowserFirstTabLeft = 20;
constexpr float kBrowserPageLeft = 20;
constexpr float kBrowserPageTop = 55;
constexpr float kBrowserPageWidth = 600;
constexpr float kBrowserPageHeight = 460;
// LocalNow counts in days; this turns a difference of two times into seconds.
constexpr double kBrowserSecondsPerDay = 86400;
const TVec4f kConnectErrorColor{1, 0, 0, 1};
const TVec4f kConnectMessageColor{0, 1, 0, 1};

// Caption points at the language text instead of copying it, so Build reads whatever the text
// holds by then. The place in the table is the position on screen, while Tag names the page: the
// shout box is second from the left but has tag 4.
struct TBrowserTab {
  const std::string* Caption;
  int32_t Tag;
};

// Left to right.
const std::array<TBrowserTab, TMenuManager_ListServers::kTabCount> kBrowserTabs = {{
    {&Qor_Text_Menu_Servers_News, TMenuManager_ListServers::kNewsTag},
    {&Qor_Text_Menu_Servers_Shoutbox, TMenuManager_ListServers::kShoutTag},
    {&Qor_Text_Menu_Servers_Lan, TMenuManager_ListServers::kLanTag},
    {&Qor_Text_Menu_Servers_Internet, TMenuManager_ListServers::kInternetTag},
    {&Qor_Text_Menu_Servers_Favorites, TMenuManager_ListServers::kFavoritesTag},
    {&Qor_Text_Menu_Servers_Connect, TMenuManager_ListServers::kConnectTag},
}};

}  // namespace

// The result points into the main window's configuration and must not be kept beyond that window's
// life.
const TMasterServerAddress* BrowserMasterServerAddress() {
  TMenusMainWindow* Main = RunningMenusMainWindow();
  return Main != nullptr ? &Main->Config().MasterServer : nullptr;
}

// LangRef is dereferenced for the first caption, so it must not be null.
TDGL_Framework_Label* CreateBrowserStatusLabel(TMenuManager_Base& Page, const std::string* LangRef, float Left,
                                               float Top, float Width, float Height) {
  TDGL_Framework_Label* Label = Page.CreateLabel(*LangRef, *Page.Root, Left, Top, Width, Height, LangRef, false);
  Label->TextColor = {1, 0, 0, 1};
  Label->TextAlign = kAlignCentre;
  Label->Visible = false;
  return Label;
}

TMenuManager_ListServers::TMenuManager_ListServers(const TMenuManager_Base* Owner) : TMenuManager_Base(Owner) {}

TMenuManager_ListServers::~TMenuManager_ListServers() {
  // The lists run on without us: silenced, ended ones freed now, running ones free themselves.
  for (std::shared_ptr<TQorvexServerInfoReceiverList>& List : QueryLists) {
    if (List == nullptr) continue;
    // RemoveFinished can raise OnAllDone, so the events are cut before it is called; otherwise a
    // list could call back into a page during destruction.
    List->OnServerInfo = nullptr;
    List->OnAllDone = nullptr;
    List->OnNeedAddress = nullptr;
    List->RemoveFinished(true);
    List.reset();
  }
  // The pages go in the reverse order of their creation in Build, while the window's other
  // members, which some pages reach by reference, still exist.
  Favorites.reset();
  Internet.reset();
  Lan.reset();
  Connect.reset();
  Shout.reset();
  News.reset();
}

void TMenuManager_ListServers::Build() {
  // Makes a second call harmless. If CreateForm fails, Form stays null and a later call tries
  // again.
  if (Form != nullptr) return;
  Form = CreateForm(Qor_Text_Menu_Servers_Title, &Qor_Text_Menu_Servers_Title, kBrowserWidth, kBrowserHeight);
  if (Form == nullptr) return;
  Form->Visible = false;
  for (size_t Index = 0; Index < kTabCount; ++Index) {
    const TBrowserTab& Tab = kBrowserTabs[Index];
    // Tab lefts run from 20 to 520 in steps of 100, so the last tab ends at 620, level with the
    // right edge of the pages (20 + 600).
    TDGL_Framework_Button* Button =
        CreateButton(*Tab.Caption, *Form, kBrowserFirstTabLeft + static_cast<float>(Index) * kBrowserTabWidth,
                     kBrowserTabTop, kBrowserTabWidth, kBrowserTabHeight, Tab.Caption);
    Button->Tag = Tab.Tag;
    Button->OnClick = [this](TObject* Sender) { TabClick(Sender); };
    Tabs[Index] = Button;
    PageRoots[Index] = CreatePanel(*Form, kBrowserPageLeft, kBrowserPageTop, kBrowserPageWidth, kBrowserPageHeight);
  }
  CloseButton = CreateButton(Qor_Text_Menu_Servers_Close, *Form, 520, 520, 100, 20, &Qor_Text_Menu_Servers_Close);
  ClockLabel = CreateLabel("", *Form, 20, 520, 150, 20, nullptr, false);
  // PageRoots is in tab order, so each root is looked up by tag and not by index.
  News = std::make_unique<TMenuManager_ListServers_News>(this, PageRoot(kNewsTag));
  Shout = std::make_unique<TMenuManager_ListServers_Shout>(this, PageRoot(kShoutTag));
  Connect = std::make_unique<TMenuManager_ListServers_Connect>(this, PageRoot(kConnectTag), *this);
  Lan = std::make_unique<TMenuManager_ListServers_Lan>(this, PageRoot(kLanTag), *this);
  Internet = std::make_unique<TMenuManager_ListServers_Internet>(this, PageRoot(kInternetTag), *this);
  Favorites = std::make_unique<TMenuManager_ListServers_Favorites>(this, PageRoot(kFavoritesTag), *this);
  News->BuildPage();
  Shout->BuildPage();
  Connect->BuildPage();
  Lan->BuildPage();
  Internet->BuildPage();
  Favorites->BuildPage();
  // These buttons are made by BuildPage, so the wiring has to follow it. One handler serves all
  // three and tells them apart by Tag.
  for (TDGL_Framework_Button* Button :
       {Lan->FavoritesButton, Internet->FavoritesButton, Connect->AddToFavoritesButton}) {
    Button->OnClick = [this](TObject* Sender) { AddToFavorites(Sender); };
  }
  // Also brings the roots and tabs into their first consistent state: one root visible, its tab
  // pressed.
  ShowPage(kNewsTag);
}

TDGL_Framework_GUIObject* TMenuManager_ListServers::PageRoot(int32_t Tag) const {
  for (size_t Index = 0; Index < kTabCount; ++Index) {
    if (kBrowserTabs[Index].Tag == Tag) return PageRoots[Index];
  }
  return nullptr;
}

void TMenuManager_ListServers::ShowPage(int32_t Tag) {
  if (Form == nullptr) return;
  for (size_t Index = 0; Index < kTabCount; ++Index) {
    // Every root is written on each call, so two can never stay visible together; the tab then
    // follows the flag just set.
    PageRoots[Index]->Visible = kBrowserTabs[Index].Tag == Tag;
    SetTabDown(*Tabs[Index], PageRoots[Index]->Visible);
  }
}

void TMenuManager_ListServers::TabClick(TObject* Sender) {
  // The cast gives null for a null Sender as well as for one that is not a button.
  const auto* Clicked = dynamic_cast<const TDGL_Framework_Button*>(Sender);
  if (Clicked == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  ShowPage(Clicked->Tag);
}

void TMenuManager_ListServers::CenterForm() {
  // The qualifier is needed: inside the class the member of the same name hides the free function.
  if (Form != nullptr) qorvex::CenterForm(*Form, static_cast<float>(iViewPortWidth), static_cast<float>(iViewPortHeight));
}

void TMenuManager_ListServers::ShowConnectMessage(const std::string& Text, bool IsError) {
  if (Connect == nullptr || Connect->StatusBox == nullptr) return;
  TDGL_Framework_Textbox& Box = *Connect->StatusBox;
  if (Text.empty()) {
    Box.Box->Lines.Clear();
  } else {
    Box.AddLine(Text, true);
  }
  Box.ScrollBar->Position = 0;
  // Writing Position directly bypasses ChangeBy and raises no OnChange, so the text box is told by
  // hand.
  Box.ScrollBarChanged();
  Box.Box->TextAlign = kAlignLeft;
  Box.Box->CalcLineCount();
  Box.ScrollBar->Visible = false;
  // The colour belongs to the whole box, so earlier lines without a colour of their own change
  // with the newest message.
  Box.Box->TextColor = IsError ? kConnectErrorColor : kConnectMessageColor;
}

void TMenuManager_ListServers::Update(double) {
  const double Now = LocalNow();
  // A gap of 0.4 s returns here and one of 0.6 s cleans up. LastCleanUp starts at 0, so the first
  // call gets through.
  if ((Now - LastCleanUp) * kBrowserSecondsPerDay <= kCleanUpSeconds) return;
  LastCleanUp = Now;
  for (size_t Index = 0; Index < kQueryListCount; ++Index) {
    // Held for the call: OnAllDone makes the page forget the list.
    if (std::shared_ptr<TQorvexServerInfoReceiverList> List = QueryLists[Index]) List->RemoveFinished(true);
  }
}

void TMenuManager_ListServers::UpdateClock() {
  if (ClockLabel == nullptr) return;
  // In this format "nn" stands for minutes.
  ClockLabel->SetCaption(system_unit::FormatDateTime("hh:nn:ss", LocalNow(), system_unit::RegionalSettings()));
}

void TMenuManager_ListServers::AddToFavorites(TObject* Button) {
  const auto* Clicked = dynamic_cast<const TDGL_Framework_Button*>(Button);
  if (Clicked == nullptr || Favorites == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  // Button tags here are not page tags: 3 marks the Connect page's button, although the same
  // number is the Favorites page's tag.
  if (Clicked->Tag == kFavoritesTag) {
    const std::string& Host = Connect->HostEdit->Caption;
    const std::string& Port = Connect->PortEdit->Caption;
    TDGL_Framework_ListItem* Favorite = Favorites->FindOrAddServerRow(Host, Port);
    if (Favorite == nullptr) return;
    Favorite->Caption = Qor_Text_Menu_Servers_Favorites_Unknown;
    // The row may be an existing favourite, so its old columns go first. Add appends, so the
    // placeholders from map to ping must precede host and port to keep the column order.
    Favorite->SubItems.Clear();
    for (int32_t Column = kRowMap; Column <= kRowPing; ++Column) {
      Favorite->SubItems.Add(TMenuManager_ListServers_Family::kUnknown);
    }
    Favorite->SubItems.Add(Host);
    Favorite->SubItems.Add(Port);
    return;
  }
  // The Lan and Internet buttons carry their list's number plus one.
  const TMenuManager_ListServers_Family* Page = nullptr;
  if (Clicked->Tag == kLanList + 1) Page = Lan.get();
  if (Clicked->Tag == kInternetList + 1) Page = Internet.get();
  // Without a matching page or a selected row nothing is added.
  const TDGL_Framework_ListItem* Row = Page != nullptr ? Page->SelectedRow() : nullptr;
  if (Row == nullptr) return;
  TDGL_Framework_ListItem* Favorite =
      Favorites->FindOrAddServerRow(Row->SubItems.TextOrEmpty(kRowAddress), Row->SubItems.TextOrEmpty(kRowPort));
  if (Favorite == nullptr) return;
  Favorite->Caption = Row->Caption;
  // Copies all columns, address and port included, so the favourite can be found by them again.
  Favorite->SubItems = Row->SubItems;
  // Flags are copied along with their values, so a replaced favourite keeps no colour or alignment
  // from its former content.
  Favorite->UseCustomColor = Row->UseCustomColor;
  Favorite->CustomColor = Row->CustomColor;
  Favorite->UseCustomAlign = Row->UseCustomAlign;
  Favorite->CustomAlign = Row->CustomAlign;
  Favorite->HighlightMode = Row->HighlightMode;
}

bool TMenuManager_ListServers::Visible() const { return Form != nullptr && Form->Visible; }

// Before Build the call is dropped, not remembered; Build then makes the form hidden.
void TMenuManager_ListServers::SetVisible(bool Value) {
  if (Form != nullptr) Form->Visible = Value;
}

}  // namespace qorvex
