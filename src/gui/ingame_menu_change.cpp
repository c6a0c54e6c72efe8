// The in-game menu's Change Map and Change Gallery pages.
#include <string>
#include <vector>
#include <utility>

#include "core/confined_file_name.h"
#include "core/folders.h"
#include "core/gallery_relative_path.h"
#include "core/language_texts.h"
#include "engine/engine_host.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/ingame_menu.h"
#include "gui/ingame_menu_client.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/menu_previews.h"
#include "gui/menu_progress_dialog.h"
#include "gui/single_player_menu.h"
#include "level/level.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

// Lists maps or galleries, previews the selected row and starts a change to it. The base class
// holds the common flow of filling, selecting and changing, while the two derived pages supply the
// list source, the preview and the request. When connected, lists and changes go through the
// menu's client and rows come in later. Otherwise rows are copied from the single-player pages and
// a change is posted to the menu's queue. Each row carries its file name in the sub-item at
// FileColumn, which previews and changes read back. BuildPage has to run before the other steps,
// as they use the list and preview it creates.
constexpr float kPageWidth = 430;
constexpr float kPageHeight = 250;
// Also the mark by which SelectedRow of the gallery page tells a heading from a gallery, so
// ordinary rows must not carry it.
constexpr int16_t kHeaderHighlight = 1;
constexpr TVec4f kHeaderColour{0.2f, 1.0f, 0.2f, 1.0f};
// 100 + 68 = 168, just within the 170 pixels of the single column that BuildList makes.
constexpr float kMapNameWidth = 100;
constexpr float kMapFileWidth = 68;

// The file Name of a server's list: below Folder when it is there, else below Fallback; nothing
// when it is in neither or would leave them.
std::string ServerFile(const std::string& Name, const std::string& Folder, const std::string& Fallback) {
  // The name comes from the server, so it is checked before it is joined to a folder. Callers
  // treat the empty result as a file that is not there.
  return IsConfinedFileName(Name) ? FirstDiskFile(Folder, Fallback, Name) : std::string();
}

// The single-player page's window; nil without one.
TDGL_Framework_Form* SinglePlayerWindow(const TMenuManager_Base& Page) {
  // The window itself may also be null, so callers test the result.
  return Page.Manager != nullptr ? Page.Manager->SinglePlayer->Form : nullptr;
}

// The steps of a single-player change, run from the main-thread queue. A visit of FileName with
// GalleryName that the engine refuses keeps the running one (the refusal's message says why);
// otherwise the menus, the level unloaded, the gallery taken, the progress dialog and the load.
void PostLevelChange(TMenuManager_IngameMenu& Menu, std::string FileName, std::string GalleryName) {
  // The strings are moved into the step because it runs after the caller has returned. The manager
  // and engine are looked up only then.
  Menu.Post([FileName = std::move(FileName), GalleryName = std::move(GalleryName)](TMenuManager_IngameMenu& Self) {
    TQorvexMenuManager* Manager = Self.Manager;
    if (Manager == nullptr) return;
    TQorvexEngine_MultiPlayerGame* Engine = Manager->Engine();
    if (Engine != nullptr && Engine->RefusesVisit(FileName, GalleryName)) {
      PlayMenuSound(default_playlists::kDefError);
      // The single-player window is disabled while a visit runs, as before the click.
      if (TDGL_Framework_Form* Window = SinglePlayerWindow(Self)) Window->Enabled = !Engine->LevelIsLoaded;
      return;
    }
    Manager->Host().SetRenderMode(2);
    if (Engine != nullptr) {
      Engine->UnloadLevel(true);
      // Set after the old level is unloaded and before LoadSelectedMap, so the new gallery is in
      // place when the load starts.
      Engine->GalleryFileName = GalleryName;
    }
    Manager->ProgressDialog->Show(Qor_Text_Engine_Level_LoadingLevel);
    Manager->SinglePlayer->LoadSelectedMap(FileName);
  });
}

}  // namespace

// Creates the controls both pages share. The list spans 15 to 205 and the preview 210 to 400; the
// change button ends at 280 + 120 = 400, flush with the preview, and the refresh button ends 10
// pixels before it.
void TMenuManager_IngameMenu_ChangeList::BuildList(TDGL_Framework_GUIObject& MenuRoot, const TTexts& Texts) {
  MakePageRoot(MenuRoot, kPageWidth, kPageHeight);
  ListView = CreateListView(*PageRoot, 15, 15, 190, 185);
  AddListColumn(*ListView, *Texts.Column, 170, Texts.Column, kAlignLeft);
  ListView->OnSelChanged = [this](TObject* Sender) { SelChanged(Sender); };
  Preview = CreateImageBox(*PageRoot, 1, 210, 15, 190, 185);
  ChangeButton = CreateButton(*Texts.Change, *PageRoot, 280, 210, 120, 20, Texts.Change);
  ChangeButton->OnClick = [this](TObject* Sender) { ChangeClick(Sender); };
  RefreshButton = CreateButton(*Texts.Refresh, *PageRoot, 150, 210, 120, 20, Texts.Refresh);
  RefreshButton->OnClick = [this](TObject* Sender) { RefreshClick(Sender); };
  NoAccessLabel = CreateLabel(*Texts.NoAccess, *PageRoot, 15, 115, 400, 20, Texts.NoAccess, false);
  NoAccessLabel->TextAlign = kAlignCentre;
  NoAccessLabel->Visible = false;
}

// Modes 0 and 2 show the list and its buttons, mode 1 only the no-access label, and other modes
// nothing.
void TMenuManager_IngameMenu_ChangeList::SetGameMode(int32_t Mode) {
  const bool Allowed = Mode == 0 || Mode == 2;
  ListView->Visible = Allowed;
  Preview->Visible = Allowed;
  ChangeButton->Visible = Allowed;
  RefreshButton->Visible = Allowed;
  NoAccessLabel->Visible = Mode == 1;
}

// When connected the list stays empty until the server's rows arrive through AddRow, and without a
// client it remains so. Alone, it copies the rows the single-player page has now, without a new
// scan.
void TMenuManager_IngameMenu_ChangeList::Refresh() {
  ListView->ClearItems();
  Preview->Reset();
  if (Connected()) {
    if (Menu.Client != nullptr) RequestList(*Menu.Client);
  } else if (Manager != nullptr) {
    CopySinglePlayerList();
  }
}

void TMenuManager_IngameMenu_ChangeList::RefreshClick(TObject*) {
  PlayMenuSound(default_playlists::kBtnClick);
  // Only a game played alone has something to rescan here; the hooks below use Manager unchecked,
  // so a null one must not get past this test.
  if (Connected() || Manager == nullptr) {
    Refresh();
    return;
  }
  ListView->ClearItems();
  Preview->Reset();
  RescanSinglePlayerList([this] {
    // Cleared a second time because a Refresh between the click and this callback could have
    // filled the list, and copying would then double the rows.
    ListView->ClearItems();
    CopySinglePlayerList();
  });
}

void TMenuManager_IngameMenu_ChangeList::AddRow(const std::string& FileName, const std::string& Caption) {
  if (ListView == nullptr) return;
  // Sized so that the last sub-item is the one at FileColumn: with FileColumn 1 the row gets an
  // empty text, then the file name.
  std::vector<std::string> SubItems(static_cast<size_t>(FileColumn) + 1);
  SubItems.back() = FileName;
  AddListItem(*ListView, Caption, SubItems, {}, nullptr);
}

void TMenuManager_IngameMenu_ChangeList::SelChanged(TObject*) {
  const TDGL_Framework_ListItem* Item = ListView->GetItem(ListView->ItemIndex);
  const std::string Name = Item != nullptr ? SubItemText(*Item, FileColumn) : std::string();
  // Reset comes first, so a row without a file name, such as a gallery heading, or no selection
  // leaves the preview blank.
  Preview->Reset();
  if (!Name.empty()) ShowPreview(Name);
}

const TDGL_Framework_ListItem* TMenuManager_IngameMenu_ChangeList::SelectedRow() const {
  return ListView->GetItem(ListView->ItemIndex);
}

void TMenuManager_IngameMenu_ChangeList::ChangeClick(TObject*) {
  const TDGL_Framework_ListItem* Item = SelectedRow();
  if (Item == nullptr) return;
  const std::string FileName = SubItemText(*Item, FileColumn);
  PlayMenuSound(default_playlists::kBtnClick);
  if (Connected()) {
    if (Menu.Client != nullptr) RequestChange(*Menu.Client, FileName);
    return;
  }
  // Alone the change is only queued here; the level is replaced after this click has returned.
  ChangeAlone(FileName);
}

void TMenuManager_IngameMenu_ChangeMap::BuildPage(TDGL_Framework_GUIObject& MenuRoot) {
  BuildList(MenuRoot, {&Qor_Text_Menu_SinglePlayer_Map_Name, &Qor_Text_Menu_Ingame_Map_ChangeMap,
                       &Qor_Text_Menu_Ingame_Map_Refresh, &Qor_Text_Menu_Ingame_Map_NoAccess});
  // The two columns share the name column's 170 pixels; the file column needs no caption.
  ListView->GetColumn(0)->Width = kMapNameWidth;
  AddListColumn(*ListView, "", kMapFileWidth, nullptr, kAlignLeft);
}

// Adds the row, then puts the bare file name into sub-item 0 for the second column; the full name
// stays at FileColumn for previews and changes.
void TMenuManager_IngameMenu_ChangeMap::AddMap(const std::string& FileName, const std::string& Caption) {
  AddRow(FileName, Caption);
  if (ListView == nullptr) return;
  // Relies on AddRow having appended the row at the end of the list.
  TDGL_Framework_ListItem& Row = *ListView->GetItem(ListView->GetItemCount() - 1);
  // For "a/b.map" this gives "b.map". Without a separator find_last_of returns npos, and adding 1
  // wraps to 0, so the whole name is kept.
  Row.SubItems.SetText(0, FileName.substr(FileName.find_last_of("\\/") + 1));
}

void TMenuManager_IngameMenu_ChangeMap::RequestList(TIngameMenuClient& Client) { Client.RequestMapList(); }

void TMenuManager_IngameMenu_ChangeMap::CopySinglePlayerList() {
  for (const auto& Item : Manager->SinglePlayer->Maps->ListView->Items()) {
    AddMap(SubItemText(*Item, TMenuManager_SinlgePlayer_SelectMap::kFileColumn), Item->Caption);
  }
}

void TMenuManager_IngameMenu_ChangeMap::RescanSinglePlayerList(std::function<void()> AfterScan) {
  Manager->SinglePlayer->Maps->Refresh(std::move(AfterScan));
}

void TMenuManager_IngameMenu_ChangeMap::ShowPreview(const std::string& Name) {
  // A server's name is looked up in the two map folders, while a local row's name is tested as it
  // stands. Either way a missing file ends as an empty string and gets the placeholder preview.
  const std::string File = Connected() ? ServerFile(Name, MapsFolder, UserMapsFolder)
                                       : (IsDiskFile(Name) ? Name : std::string());
  if (File.empty()) {
    ShowMissingLevelPreview(*Preview, SkinPool);
  } else {
    ShowLevelPreview(*Preview, File, SkinPool);
  }
}

void TMenuManager_IngameMenu_ChangeMap::RequestChange(TIngameMenuClient& Client, const std::string& Name) {
  Client.ChangeMap(Name);
}

void TMenuManager_IngameMenu_ChangeMap::ChangeAlone(const std::string& FileName) {
  if (TDGL_Framework_Form* Window = SinglePlayerWindow(*this)) Window->Enabled = false;
  const TQorvexEngine_MultiPlayerGame* Game = Engine();
  // Only the map changes: the current gallery's name is passed along, so the posted step sets it
  // again after unloading.
  PostLevelChange(Menu, FileName, Game != nullptr ? Game->GalleryFileName : std::string());
}

void TMenuManager_IngameMenu_ChangeGallery::BuildPage(TDGL_Framework_GUIObject& MenuRoot) {
  // Seeds the generator ShowPreview passes on, before there is a row to select.
  PreviewRandom.Randomize();
  BuildList(MenuRoot, {&Qor_Text_Menu_SinglePlayer_Galleries_Name, &Qor_Text_Menu_Ingame_Gallery_ChangeGallery,
                       &Qor_Text_Menu_Ingame_Gallery_Refresh, &Qor_Text_Menu_Ingame_Gallery_NoAccess});
}

void TMenuManager_IngameMenu_ChangeGallery::RequestList(TIngameMenuClient& Client) { Client.RequestGalleryList(); }

void TMenuManager_IngameMenu_ChangeGallery::CopySinglePlayerList() {
  for (const auto& Item : Manager->SinglePlayer->Galleries->ListView->Items()) {
    const std::string Path = SubItemText(*Item, TMenuManager_SinglePlayer_SelectGallery::kFileColumn);
    // A row without a path is a heading between galleries, and is copied with its look below.
    if (!Path.empty()) {
      AddRow(Path, Item->Caption);
      continue;
    }
    // The empty sub-items make SelChanged find no file name, so selecting a heading shows no
    // preview.
    TDGL_Framework_ListItem* Header = AddListItem(*ListView, Item->Caption, {"", ""}, {}, Item->LanguageText);
    Header->UseCustomColor = true;
    Header->CustomColor = kHeaderColour;
    Header->UseCustomAlign = true;
    Header->CustomAlign = kAlignCentre;
    Header->HighlightMode = kHeaderHighlight;
  }
}

void TMenuManager_IngameMenu_ChangeGallery::RescanSinglePlayerList(std::function<void()> AfterScan) {
  Manager->SinglePlayer->Galleries->Refresh(std::move(AfterScan));
}

// A heading counts as no selection, so it cannot be taken for a gallery to change to.
const TDGL_Framework_ListItem* TMenuManager_IngameMenu_ChangeGallery::SelectedRow() const {
  const TDGL_Framework_ListItem* Item = TMenuManager_IngameMenu_ChangeList::SelectedRow();
  return Item != nullptr && Item->HighlightMode != kHeaderHighlight ? Item : nullptr;
}

void TMenuManager_IngameMenu_ChangeGallery::ShowPreview(const std::string& Name) {
  const std::string File = Connected() ? ServerFile(Name, GalleriesFolder, UserGalleriesFolder) : Name;
  // An empty result needs no placeholder, as SelChanged has just reset the preview.
  if (!File.empty()) ShowGalleryPreview(*Preview, File, PreviewRandom);
}

void TMenuManager_IngameMenu_ChangeGallery::RequestChange(TIngameMenuClient& Client, const std::string& Name) {
  Client.ChangeGallery(Name);
}

void TMenuManager_IngameMenu_ChangeGallery::ChangeAlone(const std::string& FileName) {
  std::string Relative = GalleryRelativePath(FileName, GalleriesFolder, UserGalleriesFolder);
  const TQorvexEngine_MultiPlayerGame* Game = Engine();
  // Only the gallery changes: the running level's file name is copied now, because the posted step
  // unloads that level before loading it again.
  std::string LevelFile = Game != nullptr ? Game->Level().FileName : std::string();
  if (TDGL_Framework_Form* Window = SinglePlayerWindow(*this)) Window->Enabled = false;
  PostLevelChange(Menu, std::move(LevelFile), std::move(Relative));
}

}  // namespace qorvex
