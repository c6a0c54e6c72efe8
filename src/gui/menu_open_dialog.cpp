/*
 * Lists drives and folders in two list views and hands the picked paths to the caller through
 * callbacks. Navigate is the hub: double clicks, changed settings and a first Show lead there, and
 * it sets CurrentFolder before it refreshes the rows, drive selection, path label and status that
 * depend on it. The kind of a row is read back from its Tag and its number of sub-items, so the
 * methods that add rows and those that test them must agree. BuildPage comes first, because the
 * other methods work on the controls it creates.
 */
#include "gui/menu_open_dialog.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <utility>

#include "core/folders.h"
#include "core/text_format.h"
#include "gui/file_masks.h"
#include "gui/folder_listing.h"
#include "gui/menu_dialog_support.h"
#include "gui/path_shortening.h"
#include "platform/disk_path.h"
#include "platform/gl_window_font.h"
#include "sound/default_playlists.h"
#include "gui/text_align.h"

namespace qorvex {
namespace {

constexpr TVec4f kHeaderRowColor{0.2f, 1, 0.2f, 1};
constexpr int16_t kAlwaysHighlighted = 1;
constexpr int16_t kNeverHighlighted = -1;
constexpr char kSystemSeparator = '\\';
constexpr char kShownSeparator = '/';

// A header row has no sub-items and would pass for a file here, so callers test IsEntryRow as
// well.
bool IsFolderRow(const TDGL_Framework_ListItem& Item) { return Item.SubItems.Count() > 2; }

// An entry row (not a header or the blank row).
bool IsEntryRow(const TDGL_Framework_ListItem& Item) { return Item.Tag == 0; }

// Kilobytes of 1024 bytes with no decimals: 2048 gives "2 KB".
std::string SizeText(uintmax_t Size) {
  const std::array<TFormatValue, 1> Values = {static_cast<double>(Size) / 1024};
  return FormatText("%.0n", Values) + " KB";
}

// The folder that holds Folder (a system path ending with "\"); empty above a top folder.
std::string ParentFolder(const std::string& Folder) {
  // Folder must not be empty, or size() - 1 wraps around. The last "\" is cut first so that rfind
  // finds the one before the folder's name: "\a\b\" becomes "\a\b", the match is at 2, and the
  // result is "\a\".
  const std::string_view Trimmed = std::string_view(Folder).substr(0, Folder.size() - 1);
  const size_t Last = Trimmed.rfind(kSystemSeparator);
  return Last == std::string_view::npos ? std::string() : std::string(Trimmed.substr(0, Last + 1));
}

}  // namespace

void TMenuManager_OpenDialog::BuildPage() {
  Form = CreateForm("Open", nullptr, 500, 350);
  if (Form == nullptr) return;
  PathLabel = CreateLabel("", *Form, 15, 30, 470, 20, nullptr, true);
  StatusLabel = CreateLabel("", *Form, 15, 315, 255, 20, nullptr, true);
  // The label ends at 15 + 255 = 270, just before the Open button at 272; clipping keeps a long
  // status from running under it.
  StatusLabel->Clip = true;
  DriveList = CreateListView(*Form, 15, 50, 60, 260);
  AddListColumn(*DriveList, "Drive", 40, nullptr, kAlignLeft);
  DriveList->OnDblClick = [this](TObject* Sender) { DriveListDblClick(Sender); };
  EntryList = CreateListView(*Form, 90, 50, 390, 260);
  AddListColumn(*EntryList, "File name", 180, nullptr, kAlignLeft);
  AddListColumn(*EntryList, "Size", 100, nullptr, kAlignRight);
  AddListColumn(*EntryList, "Extension", 80, nullptr, kAlignRight);
  // The sub-items take over the list's original font colour, so this copy has to come before
  // ItemFontColor is set to white below.
  EntryList->SubItemColor = EntryList->ItemFontColor;
  EntryList->UseSubItemColor = true;
  EntryList->ItemFontColor = {1, 1, 1, 1};
  EntryList->MultiSelect = true;
  EntryList->OnDblClick = [this](TObject* Sender) { EntryListDblClick(Sender); };
  EntryList->OnSelChanged = [this](TObject* Sender) { EntryListSelChanged(Sender); };
  OpenButton = CreateButton("Open", *Form, 272, 315, 100, 20, nullptr);
  OpenButton->OnClick = [this](TObject* Sender) { OpenClick(Sender); };
  CancelButton = CreateButton("Cancel", *Form, 377, 315, 100, 20, nullptr);
  CancelButton->OnClick = [this](TObject* Sender) { CancelClick(Sender); };
  FillDrives();
  Form->Visible = false;
}

void TMenuManager_OpenDialog::CenterPage(float RenderWidth, float RenderHeight) {
  if (Form != nullptr) CenterForm(*Form, RenderWidth, RenderHeight);
}

void TMenuManager_OpenDialog::Show(const std::string& Caption, TNotifyEvent NewOnOk, TNotifyEvent NewOnCancel) {
  if (Form == nullptr) return;
  // Only a dialog without a folder navigates here; later uses keep the folder and the rows of the
  // last one.
  if (CurrentFolder.empty()) Navigate("");
  Results.clear();
  OnOk = std::move(NewOnOk);
  OnCancel = std::move(NewOnCancel);
  if (auto* CaptionLabel = dynamic_cast<TDGL_Framework_Label*>(Form->Children.GetItem(kFormCaptionIndex))) {
    CaptionLabel->SetCaption(Caption);
  }
  Form->Visible = true;
  Form->Enabled = true;
}

// Replaces the masks without touching the rows; Navigate applies them when it next lists a folder.
void TMenuManager_OpenDialog::SetFilter(const std::string& Text) {
  Filters.clear();
  if (Text.empty()) return;
  size_t Start = 0;
  while (true) {
    const size_t End = Text.find(';', Start);
    // On the last piece End is npos, and substr cuts the oversized count at the end of the text.
    // "*.png;*.jpg" gives "*.png" from 0, then "*.jpg" from 6.
    Filters.push_back(Text.substr(Start, End - Start));
    if (End == std::string::npos) break;
    Start = End + 1;
  }
}

void TMenuManager_OpenDialog::SetShowFiles(bool Value) {
  if (Value == ShowFiles) return;
  ShowFiles = Value;
  // Navigate takes its argument by value, so passing CurrentFolder, which it overwrites, is sound.
  Navigate(CurrentFolder);
}

void TMenuManager_OpenDialog::SetMultiSelect(bool Value) {
  if (EntryList == nullptr || Value == EntryList->MultiSelect) return;
  EntryList->MultiSelect = Value;
  Navigate(CurrentFolder);
}

void TMenuManager_OpenDialog::AddHeaderRow(const std::string& Caption, int16_t HighlightMode) {
  TDGL_Framework_ListItem* Row = AddListItem(*EntryList, Caption, {}, {}, nullptr);
  Row->Tag = kHeaderRowTag;
  Row->UseCustomColor = true;
  Row->CustomColor = kHeaderRowColor;
  Row->UseCustomAlign = true;
  Row->CustomAlign = kAlignCentre;
  Row->HighlightMode = HighlightMode;
}

void TMenuManager_OpenDialog::AddEntryRow(const std::string& Caption, std::vector<std::string> SubItems) {
  AddListItem(*EntryList, Caption, SubItems, {}, nullptr);
}

void TMenuManager_OpenDialog::Navigate(std::string Folder) {
  if (EntryList == nullptr) return;
  EntryList->ClearItems();
  PlayMenuSound(default_playlists::kBtnClick);
  if (Folder.empty()) Folder = GetProgramFolder();
  // The other methods rely on this ending: names are appended directly to CurrentFolder, and
  // ParentFolder and ShowPath cut its last character.
  if (!Folder.ends_with(kSystemSeparator)) Folder += kSystemSeparator;
  CurrentFolder = std::move(Folder);
  SelectDrive();
  ShowPath();

  AddHeaderRow("Folders", kAlwaysHighlighted);
  const std::optional<TFolderListing> Listing = ListFolder(CurrentFolder);
  // The third sub-item is what makes IsFolderRow true; file rows below get two.
  const std::vector<std::string> FolderSubItems = {"", "Folder", "1"};
  // The root has no parent, so it gets no ".." row; neither does a folder that could not be
  // listed.
  if (Listing && CurrentFolder != std::string(1, kSystemSeparator)) AddEntryRow("..", FolderSubItems);
  if (Listing) {
    for (const std::string& Name : Listing->Folders) AddEntryRow(Name, FolderSubItems);
  }
  if (ShowFiles) {
    AddHeaderRow("", kNeverHighlighted);
    AddHeaderRow("Files", kAlwaysHighlighted);
    if (Listing) {
      for (const TFolderListingFile& File : Listing->Files) {
        if (Matches(File.Name)) AddEntryRow(File.Name, {SizeText(File.Size), ""});
      }
    }
  }
  UpdateStatus();
}

void TMenuManager_OpenDialog::SelectDrive() {
  // Stays -1 when no drive matches, which clears the selection.
  int32_t Best = -1;
  size_t BestLength = 0;
  for (int32_t Index = 0; Index < DriveList->GetItemCount(); ++Index) {
    const TDGL_Framework_ListItem& Row = *DriveList->GetItem(Index);
    if (Row.SubItems.Count() == 0) continue;
    const std::string& DriveFolder = Row.SubItems.GetText(0);
    if (DriveFolder.size() > BestLength && CurrentFolder.starts_with(DriveFolder)) {
      Best = Index;
      BestLength = DriveFolder.size();
    }
  }
  DriveList->ItemIndex = Best;
}

void TMenuManager_OpenDialog::ShowPath() {
  std::string Shown = ShownPath(std::string_view(CurrentFolder).substr(0, CurrentFolder.size() - 1));
  // Cutting the final "\" leaves nothing of the root, so its separator is put back.
  if (Shown.empty()) Shown = kShownSeparator;
  const TGLWindowFont* Font = PathLabel->Font;
  const TPathWidthMeasure Measure = [Font](std::string_view Text) {
    return Font != nullptr ? static_cast<double>(Font->GetTextWidth(Text)) : 0.0;
  };
  PathLabel->SetCaption(ShortenPath(Shown, kShownSeparator, Measure, std::round(PathLabel->Width)));
}

bool TMenuManager_OpenDialog::Matches(const std::string& Name) const { return MatchesFileMasks(Name, Filters); }

void TMenuManager_OpenDialog::FillDrives() {
  if (DriveList == nullptr) return;
  DriveList->ClearItems();
  AddListItem(*DriveList, "/", {std::string(1, kSystemSeparator)}, {}, nullptr);
  const char* Home = std::getenv("HOME");
  // An unset, empty or relative HOME gives no "~" row.
  if (Home != nullptr && std::filesystem::path(Home).is_absolute() && SystemEntryName(Home)) {
    std::string HomeFolder = SystemPath(Home);
    if (!HomeFolder.ends_with(kSystemSeparator)) HomeFolder += kSystemSeparator;
    AddListItem(*DriveList, "~", {HomeFolder}, {}, nullptr);
  }
  for (const TMountedDrive& Drive : ReadMountedDrives(MountTable)) {
    AddListItem(*DriveList, Drive.Caption, {Drive.Folder}, {}, nullptr);
  }
}

void TMenuManager_OpenDialog::CollectResults() {
  Results.clear();
  if (EntryList == nullptr) return;
  const auto Collect = [this](const TDGL_Framework_ListItem* Row) {
    if (Row == nullptr || !IsEntryRow(*Row) || Row->Caption.empty()) return;
    // While files are shown, folders serve only for navigation and are never results. Without
    // files the list holds only folder rows, and these are collected, ".." included.
    if (ShowFiles && IsFolderRow(*Row)) return;
    Results.push_back(CurrentFolder + Row->Caption);
  };
  if (EntryList->MultiSelect) {
    for (const auto& Row : EntryList->Items()) {
      if (Row->Selected) Collect(Row.get());
    }
  } else {
    // With single selection the choice is ItemIndex, not the Selected flags; a header row there is
    // turned down by Collect.
    Collect(EntryList->GetItem(EntryList->ItemIndex));
  }
}

void TMenuManager_OpenDialog::UpdateStatus() {
  if (StatusLabel == nullptr) return;
  std::string Status = "nothing selected";
  if (!EntryList->MultiSelect) {
    const TDGL_Framework_ListItem* Row = EntryList->GetItem(EntryList->ItemIndex);
    // A selected header row counts as no selection, so the default text stays.
    if (Row != nullptr && IsEntryRow(*Row)) Status = IsFolderRow(*Row) ? "one folder selected" : "one file selected";
  } else {
    int Folders = 0;
    int Files = 0;
    for (const auto& Row : EntryList->Items()) {
      if (!Row->Selected || !IsEntryRow(*Row)) continue;
      // The conditional yields the counter itself, so exactly one of the two goes up. Two folders
      // and three files read "2 folder(s) and 3 file(s) selected".
      ++(IsFolderRow(*Row) ? Folders : Files);
    }
    if (Folders != 0 || Files != 0) {
      Status = std::to_string(Folders) + " folder(s)";
      if (ShowFiles) Status += " and " + std::to_string(Files) + " file(s)";
      Status += " selected";
    }
  }
  StatusLabel->SetCaption(Status);
}

void TMenuManager_OpenDialog::OpenClick(TObject*) {
  CollectResults();
  // With no usable entry, such as only folders selected while files are shown, the dialog stays
  // open. Results are filled before OnOk is handed over, so the callback can read them.
  if (!Results.empty()) CloseDialog(*Form, OnOk, OpenButton);
}

void TMenuManager_OpenDialog::CancelClick(TObject*) {
  PlayMenuSound(default_playlists::kDefClose);
  CloseDialog(*Form, OnCancel, CancelButton);
}

void TMenuManager_OpenDialog::DriveListDblClick(TObject*) {
  const TDGL_Framework_ListItem* Row = DriveList->GetItem(DriveList->ItemIndex);
  if (Row == nullptr || Row->SubItems.Count() == 0) return;
  Navigate(Row->SubItems.GetText(0));
}

void TMenuManager_OpenDialog::EntryListDblClick(TObject*) {
  const TDGL_Framework_ListItem* Row = EntryList->GetItem(EntryList->ItemIndex);
  if (Row == nullptr || !IsEntryRow(*Row) || !IsFolderRow(*Row)) return;
  if (Row->Caption == "..") {
    CurrentFolder = ParentFolder(CurrentFolder);
  } else {
    // The missing "\" is added by Navigate. Row must not be used after that call, which clears the
    // list it belongs to.
    CurrentFolder += Row->Caption;
  }
  Navigate(CurrentFolder);
}

void TMenuManager_OpenDialog::EntryListSelChanged(TObject*) { UpdateStatus(); }

}  // namespace qorvex
