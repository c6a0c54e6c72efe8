// The map sub-page of the single-player page.
#include <string>

#include "core/language_texts.h"
#include "gui/menu_previews.h"
#include "gui/scroll_box.h"
#include "gui/single_player_menu.h"
#include "platform/text_encoding.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

// Lists the maps a background scan finds and shows the selected one's description, author and
// preview. Refresh empties the list and starts the scan, AddRow stores everything about a map in
// its row, and ScanFinished sorts the rows and runs the callback given to Refresh. Selecting a row
// passes the stored texts to ShowMapInfo, which also blanks the details when nothing is selected.
constexpr TVec4f kAuthorColour{0, 1, 0, 1};

// Captions in the order of the letters a to z without regard to case.
void CompareCaptions(TDGL_Framework_ListItem* A, TDGL_Framework_ListItem* B, int32_t& Result, int32_t, int32_t,
                     int32_t) {
  // "arena" comes before "Bridge" this way; compared as they stand, the capital B (66) would sort
  // before the small a (97).
  const int Order = LowerCaseAscii(A->Caption).compare(LowerCaseAscii(B->Caption));
  // compare promises only a sign, not a size, so the result is brought to -1, 0 or 1.
  Result = Order < 0 ? -1 : (Order > 0 ? 1 : 0);
}

}  // namespace

TMenuManager_SinlgePlayer_SelectMap::TMenuManager_SinlgePlayer_SelectMap(const TMenuManager_Base* Owner)
    : TMenuManager_Base(Owner) {}

// The scan goes first: its threads are joined before the controls they fill are gone.
TMenuManager_SinlgePlayer_SelectMap::~TMenuManager_SinlgePlayer_SelectMap() { Scan.reset(); }

void TMenuManager_SinlgePlayer_SelectMap::BuildPage(TDGL_Framework_GUIObject& Parent) {
  ListView = CreateListView(Parent, 10, 10, 560, 130);
  AddListColumn(*ListView, Qor_Text_Menu_SinglePlayer_Map_Name, 200, &Qor_Text_Menu_SinglePlayer_Map_Name, kAlignLeft);
  AddListColumn(*ListView, Qor_Text_Menu_SinglePlayer_Map_Author, 190, &Qor_Text_Menu_SinglePlayer_Map_Author,
                kAlignLeft);
  AddListColumn(*ListView, Qor_Text_Menu_SinglePlayer_Map_Frames, 150, &Qor_Text_Menu_SinglePlayer_Map_Frames,
                kAlignRight);
  ListView->OnSelChanged = [this](TObject* Sender) { SelChanged(Sender); };
  RefreshButton = CreateButton(Qor_Text_Menu_SinglePlayer_Map_Refresh, Parent, 10, 150, 120, 20,
                               &Qor_Text_Menu_SinglePlayer_Map_Refresh);
  RefreshButton->OnClick = [this](TObject*) { Refresh(); };
  AuthorCaption = CreateLabel(Qor_Text_Menu_SinglePlayer_Map_LevelAuthor, Parent, 10, 175, 200, 20,
                              &Qor_Text_Menu_SinglePlayer_Map_LevelAuthor, false);
  AuthorLabel = CreateLabel("", Parent, 20, 195, 200, 20, nullptr, false);
  AuthorLabel->TextColor = kAuthorColour;
  DescriptionLabel = CreateLabel(Qor_Text_Menu_SinglePlayer_Map_LevelDesc, Parent, 10, 215, 200, 20,
                                 &Qor_Text_Menu_SinglePlayer_Map_LevelDesc, false);
  DescriptionBox = CreateTextbox("", Parent, 10, 235, 250, 200, nullptr);
  DescriptionBox->SetAutoHideScrollBar(true);
  PreviewLabel = CreateLabel(Qor_Text_Menu_SinglePlayer_Map_LevelPreview, Parent, 280, 175, 200, 20,
                             &Qor_Text_Menu_SinglePlayer_Map_LevelPreview, false);
  Preview = CreateImageBox(Parent, 1, 280, 195, 280, 250);
  LoadingLabel = CreateLabel(Qor_Text_Menu_SinglePlayer_Map_Loading, Parent, 200, 60, 200, 20,
                             &Qor_Text_Menu_SinglePlayer_Map_Loading, false);
  LoadingLabel->Visible = false;
  // Created after the controls, since its results go into them. Refresh takes a null Scan to mean
  // the page is not built.
  Scan = MakePageScan<TLevelListScan>(*this);
}

void TMenuManager_SinlgePlayer_SelectMap::Refresh(std::function<void()> AfterScan) {
  if (Scan == nullptr) {
    // The callback still runs when there is nothing to scan, so the caller's next step is not
    // lost.
    if (AfterScan) AfterScan();
    return;
  }
  // Set before the scan starts, so ScanFinished finds it even after a very short scan. An
  // unfinished refresh loses its callback to this one.
  afterScan_ = std::move(AfterScan);
  ShowListLoading(*ListView, *RefreshButton, *LoadingLabel, true);
  ListView->ClearItems();
  Scan->Refresh();
}

void TMenuManager_SinlgePlayer_SelectMap::AddRow(const TLevelListRow& Row) {
  // The caption, author and frame count fill the three columns. The file name (sub-item 2) and
  // description (3) have no column and are kept for SelChanged, so this order must match the
  // column constants it reads with.
  AddListItem(*ListView, Row.Name, {Row.Author, Row.FrameCount, Row.FileName, Row.Description}, {}, nullptr);
}

void TMenuManager_SinlgePlayer_SelectMap::ScanFinished() {
  ShowListLoading(*ListView, *RefreshButton, *LoadingLabel, false);
  // Sorted once all rows are in, and before the callback, so row indexes the callback uses already
  // follow the final order.
  ListView->Sort(0, 0, 0, CompareCaptions);
  if (const auto Then = std::exchange(afterScan_, {})) Then();
}

void TMenuManager_SinlgePlayer_SelectMap::SelChanged(TObject*) {
  const TDGL_Framework_ListItem* Item = ListView->GetItem(ListView->ItemIndex);
  if (Item == nullptr) {
    // The empty file name makes ShowMapInfo stop after clearing, which removes the details of the
    // map selected before.
    ShowMapInfo("", "", "", "");
    return;
  }
  ShowMapInfo(SubItemText(*Item, kFileColumn), Item->Caption, SubItemText(*Item, kDescriptionColumn),
              SubItemText(*Item, kAuthorColumn));
}

void TMenuManager_SinlgePlayer_SelectMap::ShowMapInfo(const std::string& FileName, const std::string& Name,
                                                      const std::string& Description, const std::string& Author) {
  // Everything is cleared before the file name is tested, so nothing of the previous map can
  // remain beside the new one.
  FillTextbox(*DescriptionBox, "");
  // The box and its scroll bar each hold a position. Both go to 0, or a long description scrolled
  // down earlier would leave the next one starting partway.
  DescriptionBox->Box->ScrollPos = 0;
  DescriptionBox->ScrollBar->Position = 0;
  Preview->Reset();
  AuthorLabel->SetCaption("");
  if (FileName.empty()) return;
  // The name heads the text with one blank line below it: "Arena" and "Small map" give "Arena", an
  // empty line, then "Small map".
  FillTextbox(*DescriptionBox, Name + "\r\n\r\n" + Description);
  AuthorLabel->SetCaption(Author);
  ShowLevelPreview(*Preview, FileName, SkinPool);
}

}  // namespace qorvex
