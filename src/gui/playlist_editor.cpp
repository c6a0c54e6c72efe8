/*
 * Fills a list view with game music entries, lets the user change the rows, and writes them to
 * whichever playlist manager the caller passes in. BuildPage has to run first, since the other
 * methods do little or nothing without its window and list. Each row carries its title and path as
 * sub-items, and everything is read back from those, so the numbered caption is display text only.
 * The add buttons go through the menu manager's shared open dialog, whose results return through
 * AddFilesOk or AddFoldersOk into AddEntry. A double-click copies the rows into a private manager
 * when Modified is set and plays from there.
 */
#include "gui/playlist_editor.h"

#include <algorithm>
#include <string_view>

#include "core/language_texts.h"
#include "gui/file_masks.h"
#include "gui/ingame_playlist_display.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager.h"
#include "gui/menu_open_dialog.h"
#include "gui/playlist_titles.h"
#include "gui/sound_file_walk.h"
#include "platform/disk_path.h"
#include "platform/text_encoding.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"

namespace qorvex {
namespace {

constexpr uint8_t kGoOnWithNext = 1;
constexpr uint8_t kGameMusicGroup = 5;
constexpr int32_t kAddFilesTag = 1;
constexpr int32_t kAddFoldersTag = 2;

// Splits the mask text at each ";" once, on first use. After the last mask, find gives npos, which
// min turns into the text size; Start then becomes size + 1 and ends the loop. For the 23
// characters of the current masks, Start runs 0, 6, 12, 18, 24.
const std::vector<std::string>& SoundFileMasks() {
  static const std::vector<std::string> Masks = [] {
    std::vector<std::string> Split;
    const std::string_view Text = TMenuManager_PlayListEditor::kSoundFileMasks;
    for (size_t Start = 0; Start <= Text.size();) {
      const size_t End = std::min(Text.find(';', Start), Text.size());
      Split.emplace_back(Text.substr(Start, End - Start));
      Start = End + 1;
    }
    return Split;
  }();
  return Masks;
}

// Whether the folder a dialog result names is one the walk skips: none, "." or "..".
bool IsSkippedFolder(std::string_view Path) {
  while (Path.ends_with('\\')) Path.remove_suffix(1);
  // Without a backslash find_last_of gives npos, and npos + 1 is 0, so the whole path is the name.
  // "C:\Music\" gives "Music" and "C:\Music\.." gives "..", which is skipped.
  const std::string_view Name = Path.substr(Path.find_last_of('\\') + 1);
  return Name.empty() || Name == "." || Name == "..";
}

// Byte order with the ASCII letters folded to one case.
bool TitleBefore(std::string_view A, std::string_view B) {
  // The casts make bytes above 127 sort after the ASCII characters, also where char is signed.
  return std::lexicographical_compare(A.begin(), A.end(), B.begin(), B.end(), [](char X, char Y) {
    return static_cast<unsigned char>(LowerAscii(X)) < static_cast<unsigned char>(LowerAscii(Y));
  });
}

}  // namespace

TMenuManager_PlayListEditor::TMenuManager_PlayListEditor(const TMenuManager_Base* Owner)
    : TMenuManager_Base(Owner), PreviewPlaylists(std::make_unique<TQorSound_PlaylistManager>()) {}

// Defined here because the header only forward-declares TQorSound_PlaylistManager, and unique_ptr
// needs the complete type to delete it.
TMenuManager_PlayListEditor::~TMenuManager_PlayListEditor() = default;

// A second call returns at once, so the controls are never doubled. If CreateForm fails, all
// control pointers stay null and a later call tries again. The click handlers capture this, so the
// editor must still exist whenever a control can fire.
void TMenuManager_PlayListEditor::BuildPage() {
  if (Form != nullptr) return;
  Form = CreateForm(Qor_Text_Menu_Playlist_Title, &Qor_Text_Menu_Playlist_Title, kFormWidth, kFormHeight);
  if (Form == nullptr) return;
  Form->Visible = false;
  EntryList = CreateListView(*Form, 15, 30, 520, 300);
  // RowSelected checks this flag: with it set, each item's own Selected counts and ItemIndex is
  // ignored.
  EntryList->MultiSelect = true;
  AddListColumn(*EntryList, Qor_Text_Menu_Playlist_List_Entry, 500, &Qor_Text_Menu_Playlist_List_Entry, 0);
  EntryList->OnDblClick = [this](TObject* Sender) { EntryListDblClick(Sender); };

  AddFilesButton = CreateButton(Qor_Text_Menu_Playlist_AddFiles, *Form, 15, 335, 120, 20, &Qor_Text_Menu_Playlist_AddFiles);
  AddFilesButton->Tag = kAddFilesTag;
  AddFilesButton->OnClick = [this](TObject* Sender) { AddFilesClick(Sender); };
  AddFoldersButton =
      CreateButton(Qor_Text_Menu_Playlist_AddFolders, *Form, 140, 335, 120, 20, &Qor_Text_Menu_Playlist_AddFolders);
  AddFoldersButton->Tag = kAddFoldersTag;
  AddFoldersButton->OnClick = [this](TObject* Sender) { AddFoldersClick(Sender); };
  DeleteEntriesButton = CreateButton(Qor_Text_Menu_Playlist_DeleteEntries, *Form, 264, 335, 120, 20,
                                     &Qor_Text_Menu_Playlist_DeleteEntries);
  DeleteEntriesButton->OnClick = [this](TObject* Sender) { DeleteEntriesClick(Sender); };
  SortListButton = CreateButton(Qor_Text_Menu_Playlist_SortList, *Form, 390, 335, 120, 20, &Qor_Text_Menu_Playlist_SortList);
  SortListButton->OnClick = [this](TObject* Sender) { SortListClick(Sender); };

  UsePlayListBox =
      CreateCheckBox(Qor_Text_Menu_Playlist_UsePlayList, *Form, 15, 360, 120, 20, &Qor_Text_Menu_Playlist_UsePlayList);
  ShuffleBox = CreateCheckBox(Qor_Text_Menu_Playlist_Shuffle, *Form, 160, 360, 120, 20, &Qor_Text_Menu_Playlist_Shuffle);
  OkButton = CreateButton(Qor_Text_Menu_Playlist_Ok, *Form, 330, 370, 100, 20, &Qor_Text_Menu_Playlist_Ok);
  CancelButton = CreateButton(Qor_Text_Menu_Playlist_Cancel, *Form, 435, 370, 100, 20, &Qor_Text_Menu_Playlist_Cancel);
}

void TMenuManager_PlayListEditor::CenterPage(float RenderWidth, float RenderHeight) {
  if (Form != nullptr) CenterForm(*Form, RenderWidth, RenderHeight);
}

// A row that does not exist gives "" like a row without a title, so callers may pass an index
// without checking it first.
std::string TMenuManager_PlayListEditor::RowTitle(int32_t Row) const {
  const TDGL_Framework_ListItem* Item = EntryList != nullptr ? EntryList->GetItem(Row) : nullptr;
  return Item != nullptr ? Item->SubItems.TextOrEmpty(0) : "";
}

// EntryListDblClick counts on "" for a row one past the end, which is how it notices that nothing
// is selected.
std::string TMenuManager_PlayListEditor::RowPath(int32_t Row) const {
  const TDGL_Framework_ListItem* Item = EntryList != nullptr ? EntryList->GetItem(Row) : nullptr;
  return Item != nullptr ? Item->SubItems.TextOrEmpty(1) : "";
}

// The order {Title, FileName} must match the sub-item indexes 0 and 1 that RowTitle, RowPath and
// the sort read. EntryList is used unchecked, so callers test it first.
void TMenuManager_PlayListEditor::AddRow(const std::string& Caption, const std::string& Title,
                                         const std::string& FileName) {
  AddListItem(*EntryList, Caption, {Title, FileName}, {}, nullptr);
}

void TMenuManager_PlayListEditor::LoadFromManager(const TQorSound_PlaylistManager& Source) {
  if (EntryList == nullptr) return;
  // Set before the early return below, so that even an emptied list is copied to the preview
  // manager at the next double-click that plays a file.
  Modified = true;
  EntryList->ClearItems();
  ShuffleBox->SetChecked(true);
  const TQorSound_PlayList* PlayList = Source.FindByName(default_playlists::kGameMusic);
  if (PlayList == nullptr) return;
  ShuffleBox->SetChecked(PlayList->RandomOrder);
  // Width of the largest number: with 12 entries Digits is 2, so the first caption starts "01. "
  // and the last "12. ". Index + 1 never exceeds the count, so the subtraction in the padding
  // cannot wrap around.
  const size_t Digits = std::to_string(PlayList->Count()).size();
  for (int32_t Index = 0; Index < PlayList->Count(); ++Index) {
    const TQorSound_PlayList_Entry& Entry = *PlayList->GetEntry(Index);
    std::string Number = std::to_string(Index + 1);
    Number.insert(0, Digits - Number.size(), '0');
    AddRow(Number + ". " + Entry.Name, Entry.Name, Entry.FileName);
  }
}

// Serves both the real playlists and the preview copy. A Target without an open package has
// nothing to write, so the result is then true.
bool TMenuManager_PlayListEditor::SaveToManager(TQorSound_PlaylistManager& Target) {
  TQorSound_PlayList* PlayList = Target.FindByName(default_playlists::kGameMusic);
  if (PlayList == nullptr) PlayList = Target.AddPlayList(default_playlists::kGameMusic, false);
  // Emptied first, because the loop below adds every row with a path again; without this the old
  // entries would stay in front.
  PlayList->Clear();
  PlayList->EndAction = kGoOnWithNext;
  PlayList->Mode3D = 0;
  PlayList->Kind = 0;
  PlayList->RandomOrder = ShuffleBox != nullptr && ShuffleBox->Checked;
  PlayList->VolumeGroup = kGameMusicGroup;
  if (Manager != nullptr && Manager->IngamePlayList != nullptr) Manager->IngamePlayList->HookGameMusic(Target);
  const int32_t Rows = EntryList != nullptr ? EntryList->GetItemCount() : 0;
  for (int32_t Row = 0; Row < Rows; ++Row) {
    const std::string FileName = RowPath(Row);
    // The title is stored as the entry's name, and EntryListDblClick later hands the same title to
    // Play to pick the entry.
    if (!FileName.empty()) PlayList->AddEntry(FileName, RowTitle(Row));
  }
  // Compacting after a failed SaveAll would write a package without its playlists.
  const bool Saved = !Target.IsOpen() || (Target.SaveAll() && Target.Compact());
  // Cleared even when writing failed, because the rows have reached Target's playlist in memory by
  // then; only the return value tells of the failure.
  Modified = false;
  return Saved;
}

void TMenuManager_PlayListEditor::AddEntry(const std::string& FileName) {
  if (EntryList == nullptr) return;
  Modified = true;
  const std::string Title = TitleOf(FileName);
  // Numbers added here have no leading zeros: after "01. " to "12. " the next row starts "13. ",
  // but a first row starts "1. ". Renumber uses the same plain form.
  AddRow(std::to_string(EntryList->GetItemCount() + 1) + ". " + Title, Title, FileName);
}

// Does nothing without a window or dialog, so the Ok handlers can use Manager->OpenDialog
// unchecked: they are reached through that dialog.
void TMenuManager_PlayListEditor::ShowOpenDialog(bool Files, const std::string& Caption, TNotifyEvent OnOk) {
  if (Form == nullptr || Manager == nullptr || Manager->OpenDialog == nullptr) return;
  TMenuManager_OpenDialog& Dialog = *Manager->OpenDialog;
  Dialog.SetShowFiles(Files);
  Dialog.SetFilter(Files ? kSoundFileMasks : "");
  Dialog.SetMultiSelect(true);
  // Blocks the editor while the dialog is up. Ok and Cancel both pass through AddCancel, which
  // enables it again; a new way of closing the dialog must do so too.
  Form->Enabled = false;
  Dialog.Show(Caption, std::move(OnOk), [this](TObject* Sender) { AddCancel(Sender); });
}

void TMenuManager_PlayListEditor::AddFilesClick(TObject*) {
  ShowOpenDialog(true, Qor_Text_Menu_Playlist_Add_Files, [this](TObject* Sender) { AddFilesOk(Sender); });
}

void TMenuManager_PlayListEditor::AddFoldersClick(TObject*) {
  ShowOpenDialog(false, Qor_Text_Menu_Playlist_Add_Folders, [this](TObject* Sender) { AddFoldersOk(Sender); });
}

void TMenuManager_PlayListEditor::AddCancel(TObject*) {
  if (Form != nullptr) Form->Enabled = true;
}

void TMenuManager_PlayListEditor::AddFilesOk(TObject* Sender) {
  AddCancel(Sender);
  // A copy, so the loop does not depend on the dialog's own list staying unchanged while titles
  // are read and rows added.
  const std::vector<std::string> Chosen = Manager->OpenDialog->Results;
  for (const std::string& FileName : Chosen) AddEntry(FileName);
}

void TMenuManager_PlayListEditor::AddFoldersOk(TObject* Sender) {
  AddCancel(Sender);
  const std::vector<std::string> Chosen = Manager->OpenDialog->Results;
  for (const std::string& Folder : Chosen) {
    if (IsSkippedFolder(Folder)) continue;
    for (const std::string& FileName : CollectSoundFiles(Folder, SoundFileMasks())) AddEntry(FileName);
  }
}

// Needs EntryList; the callers have checked it.
bool TMenuManager_PlayListEditor::RowSelected(int32_t Row) const {
  if (!EntryList->MultiSelect) return Row == EntryList->ItemIndex;
  const TDGL_Framework_ListItem* Item = EntryList->GetItem(Row);
  return Item != nullptr && Item->Selected;
}

// Builds each caption from the title sub-item instead of editing the old caption, so old numbers
// and leading zeros vanish: "07. Song" moved to the top becomes "1. Song".
void TMenuManager_PlayListEditor::Renumber() {
  for (int32_t Row = 0; Row < EntryList->GetItemCount(); ++Row) {
    EntryList->GetItem(Row)->Caption = std::to_string(Row + 1) + ". " + RowTitle(Row);
  }
}

void TMenuManager_PlayListEditor::DeleteEntriesClick(TObject*) {
  if (EntryList == nullptr || EntryList->GetItemCount() == 0) return;
  // Sounds whenever the list has rows, even if none of them is selected.
  PlayMenuSound(default_playlists::kDefWarning);
  // From the last row: a removal shifts only the rows after it.
  for (int32_t Row = EntryList->GetItemCount() - 1; Row >= 0; --Row) {
    if (RowSelected(Row)) EntryList->DeleteItem(Row);
  }
  EntryList->DeselectAll();
  Renumber();
}

void TMenuManager_PlayListEditor::SortListClick(TObject*) {
  if (EntryList == nullptr) return;
  EntryList->Sort(0, 0, 0,
                  [](TDGL_Framework_ListItem* Item1, TDGL_Framework_ListItem* Item2, int32_t& Result, int32_t, int32_t,
                     int32_t) {
                    const std::string& Title1 = Item1->SubItems.TextOrEmpty(0);
                    const std::string& Title2 = Item2->SubItems.TextOrEmpty(0);
                    // Two "comes before" tests make a three-way result: "abc" against "ABD" gives
                    // -1, while "Abc" against "aBC" fails both and gives 0.
                    Result = TitleBefore(Title1, Title2) ? -1 : TitleBefore(Title2, Title1) ? 1 : 0;
                  });
  Renumber();
}

void TMenuManager_PlayListEditor::EntryListDblClick(TObject*) {
  if (EntryList == nullptr) return;
  // Stops at the first selected row, or at the row count when none is selected; RowPath then gives
  // "" and the method returns before it touches any music.
  int32_t Row = 0;
  while (Row < EntryList->GetItemCount() && !RowSelected(Row)) ++Row;
  const std::string FileName = RowPath(Row);
  if (FileName.empty() || !IsDiskFile(FileName)) return;
  const std::string Title = RowTitle(Row);
  // Fills the working copy from the rows; with Modified clear, the copy from the last save is
  // played as it is.
  if (Modified) SaveToManager(*PreviewPlaylists);
  TQorSound_PlayList* PlayList = PreviewPlaylists->FindByName(default_playlists::kGameMusic);
  if (PlayList == nullptr) return;
  // Set after the save, which took the order from the "Shuffle" box. The preview goes on in list
  // order from the chosen row, and the box keeps its state.
  PlayList->RandomOrder = false;
  PlayList->EndAction = kGoOnWithNext;
  PlayList->Mode3D = 0;
  PlayList->Kind = 0;
  TQorSound_SoundEngine* Engine = ProcessSoundEngine();
  // Menu music and any earlier preview stream go before the new one is created, so a second
  // double-click starts from a fresh stream.
  PreviewPlaylists->RemoveStream(Engine, default_playlists::kMenuMusic);
  PreviewPlaylists->RemoveStream(Engine, default_playlists::kGameMusic);
  PreviewPlaylists->CreateStream(Engine, default_playlists::kGameMusic);
  PreviewPlaylists->Play(Engine, default_playlists::kGameMusic, Title);
  Previewing = true;
}

}  // namespace qorvex
