// The News page of the server browser.
#include "core/language_texts.h"
#include "gui/menu_dialog_support.h"
#include "gui/server_browser.h"
#include "gui/text_align.h"
#include "net/master_server.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

// Fetches news from a master-server client owned by the page and shows it as dated titles with the
// chosen text below. A refresh empties the controls, hooks the client's events and sends the
// request; replies then arrive one row at a time, or an error replaces them all. Each row carries
// its full text, so choosing a title needs no further request.
const TVec4f kNewsArticleColor{1, 1, 1, 1};
const TVec4f kNewsErrorColor{1, 0, 0, 1};

// The article emptied and scrolled to its top.
void EmptyNewsArticle(TDGL_Framework_Textbox& Article) {
  Article.Box->Lines.Clear();
  Article.ScrollBar->Position = 0;
  Article.ScrollBarChanged();
}

}  // namespace

TMenuManager_ListServers_News::TMenuManager_ListServers_News(const TMenuManager_Base* Owner,
                                                             TDGL_Framework_GUIObject* PageRoot)
    : TMenuManager_Base(Owner), MasterServer(std::make_unique<TQorvexMasterServer>()) {
  Root = PageRoot;
}

TMenuManager_ListServers_News::~TMenuManager_ListServers_News() {
  // Both handlers capture this page, so they are cleared before the client is destroyed; nothing
  // it reports while going down can reach a page half gone.
  MasterServer->OnNewsReceived = nullptr;
  MasterServer->OnError = nullptr;
  MasterServer.reset();
}

void TMenuManager_ListServers_News::BuildPage() {
  // A second call keeps the controls already made. Without a root List stays null, which
  // RefreshClick takes as "not built".
  if (Root == nullptr || List != nullptr) return;
  List = CreateListView(*Root, 10, 10, 580, 110);
  AddListColumn(*List, Qor_Text_Menu_Servers_News_Date, 130, &Qor_Text_Menu_Servers_News_Date, kAlignLeft);
  AddListColumn(*List, Qor_Text_Menu_Servers_News_Title, 420, &Qor_Text_Menu_Servers_News_Title, kAlignLeft);
  List->OnSelChanged = [this](TObject* Sender) { SelectionChanged(Sender); };
  Article = CreateTextbox("", *Root, 10, 125, 580, 294, nullptr);
  Article->Box->SetWordWrap(true);
  Article->Box->TextAlign = kAlignLeft;
  Article->ScrollBar->Visible = true;
  Status = CreateBrowserStatusLabel(*this, &Qor_Text_Menu_Servers_News_RequestingList, 190, 257, 200, 20);
  RefreshButton = CreateButton(Qor_Text_Menu_Servers_News_Refresh, *Root, 490, 425, 100, 20,
                               &Qor_Text_Menu_Servers_News_Refresh);
  RefreshButton->OnClick = [this](TObject* Sender) { RefreshClick(Sender); };
}

void TMenuManager_ListServers_News::RefreshClick(TObject*) {
  // Status and Article are made in the same pass as List, so this one test covers them too.
  if (List == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  Status->Visible = true;
  List->ClearItems();
  EmptyNewsArticle(*Article);
  MasterServer->OnNewsReceived = [this](TQorvexMasterServer&, const std::string& Date, const std::string& Title,
                                        const std::string& Text) { NewsReceived(Date, Title, Text); };
  MasterServer->OnError = [this](TQorvexMasterServer&, int, const std::string&) { MasterServerError(); };
  // White before the request: a request that cannot start reports its red line at once.
  Article->Box->TextColor = kNewsArticleColor;
  MasterServer->SetAddress(BrowserMasterServerAddress());
  MasterServer->RequestNews();
}

void TMenuManager_ListServers_News::NewsReceived(const std::string& Date, const std::string& Title,
                                                 const std::string& Text) {
  // Title is sub-item 0 and has the second column. Text is sub-item 1, which has no column and is
  // only stored for SelectionChanged.
  AddListItem(*List, Date, {Title, Text}, {}, nullptr);
  // While nothing is selected, an arriving row causes row 0 to be selected and its article shown.
  // With index 0 or above the article being read is left alone.
  if (List->ItemIndex < 0) SelectionChanged(List);
  Status->Visible = false;
}

void TMenuManager_ListServers_News::MasterServerError() {
  Status->Visible = false;
  // Rows received before the error go too, so the list never stands beside the error line.
  List->ClearItems();
  EmptyNewsArticle(*Article);
  Article->AddLine(Qor_Text_Menu_Servers_News_NoMasterServer, false);
  Article->Box->TextColor = kNewsErrorColor;
}

void TMenuManager_ListServers_News::SelectionChanged(TObject*) {
  // An empty selection becomes the first row: index -1 turns into 0.
  if (List->ItemIndex < 0) List->ItemIndex = 0;
  const TDGL_Framework_ListItem* Selected = List->GetItem(List->ItemIndex);
  // Without a row this returns before the sound and the emptying, so a text already in the
  // article, such as the error line, stays.
  if (Selected == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  EmptyNewsArticle(*Article);
  FillTextbox(*Article, Selected->SubItems.TextOrEmpty(1));
}

}  // namespace qorvex
