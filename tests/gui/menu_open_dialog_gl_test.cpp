// The open dialog on a temporary tree: the rows of each listing, the filter, sizes, names the
// system's paths cannot hold, what Open returns, the status line, double-clicks, Show, the mode
// setters, unreadable folders, the drives of a fixture mount table and the shortened path label.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/folders.h"
#include "gui/menu_dialog_fixture.h"
#include "gui/menu_open_dialog.h"
#include "support/scoped_environment.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

constexpr int32_t kHeader = TMenuManager_OpenDialog::kHeaderRowTag;

// Caption | Tag | sub-items joined by ";".
std::string RowText(const TDGL_Framework_ListItem& Row) {
  // Separators stand between sub-items only: "big.bin|0|1,206 KB;" has two, the second empty, and
  // "alpha|0|;Folder;1" has three, the first empty. A header has none and ends after the second
  // bar, as in "Folders|-10254|".
  std::string Text = Row.Caption + "|" + std::to_string(Row.Tag) + "|";
  for (int32_t Index = 0; Index < Row.SubItems.Count(); ++Index) {
    if (Index > 0) Text += ";";
    Text += Row.SubItems.GetText(Index);
  }
  return Text;
}

std::vector<std::string> RowTexts(const TDGL_Framework_ListView& List) {
  std::vector<std::string> Rows;
  for (const auto& Row : List.Items()) Rows.push_back(RowText(*Row));
  return Rows;
}

// Finds the first row with that caption, which for "" is the blank row between folders and files.
// A missing caption is a non-fatal failure and the test runs on with -1, so callers ask for
// captions that the current listing holds.
int32_t RowOf(const TDGL_Framework_ListView& List, const std::string& Caption) {
  for (int32_t Index = 0; Index < List.GetItemCount(); ++Index) {
    if (List.GetItem(Index)->Caption == Caption) return Index;
  }
  ADD_FAILURE() << "no row " << Caption;
  return -1;
}

class OpenDialogTest : public test::MenuDialogTest {
 protected:
  // The tree is filled before the dialog is built. Its last three files must not turn up as rows
  // in any expected listing.
  void SetUp() override {
    MenuDialogTest::SetUp();
    // Made out of order and with one capital, so that the expected alpha, Beta, gamma shows a sort
    // that ignores case; by byte value Beta would come first.
    for (const char* Folder : {"gamma", "alpha", "Beta"}) fs::create_directory(tree.path() / Folder);
    test::WriteFileBytes(tree.path() / "x.MP3", "mp3");
    test::WriteFileBytes(tree.path() / "y.wav", "wave");
    test::WriteFileBytes(tree.path() / "z.ogg", "ogg");
    test::WriteFileBytes(tree.path() / "empty.txt", "");
    test::WriteFileBytes(tree.path() / "big.bin", "");
    // 1234567 / 1024 is 1205.6 and is shown as 1,206 KB, while the 3 bytes of x.MP3 show as 0 KB,
    // so sizes are rounded to the nearest.
    fs::resize_file(tree.path() / "big.bin", 1234567);
    // Names the system's paths cannot hold: a backslash, a letter outside Windows-1252, a byte
    // that is no UTF-8.
    test::WriteFileBytes(tree.path() / "a\\b", "x");
    test::WriteFileBytes(tree.path() / "\xE4\xB8\xAD.txt", "x");
    test::WriteFileBytes(tree.path() / "\xFF.txt", "x");
    // The dialog keeps its folder with backslashes and a closing one, so this is the form that
    // CurrentFolder is compared with and that names are appended to.
    folder = SystemPath(tree.path()) + "\\";
    dialog = Build<TMenuManager_OpenDialog>();
  }

  test::TempDir tree;
  std::string folder;
  std::unique_ptr<TMenuManager_OpenDialog> dialog;
};

// What the tree lists with files hidden, and how its listing starts with files shown. These are 5
// rows; file mode adds the blank row, the Files header and 5 files, which makes the 12 rows
// counted in later tests.
const std::vector<std::string> kFolderRows = {"Folders|-10254|", "..|0|;Folder;1", "alpha|0|;Folder;1",
                                              "Beta|0|;Folder;1", "gamma|0|;Folder;1"};

std::vector<std::string> Join(std::vector<std::string> Rows, const std::vector<std::string>& More) {
  Rows.insert(Rows.end(), More.begin(), More.end());
  return Rows;
}

TEST_F(OpenDialogTest, NavigateListsHeadersFoldersAndMatchingFiles) {
  struct ListingCase {
    const char* Name;
    bool ShowFiles;
    const char* Filter;
    std::vector<std::string> Rows;
  };
  // The filtered case crosses upper and lower case: *.mp3 has to find x.MP3 and *.WAV has to find
  // y.wav. Folders stay listed whatever the filter.
  const ListingCase Cases[] = {
      {"every file", true, "",
       Join(kFolderRows, {"|-10254|", "Files|-10254|", "big.bin|0|1,206 KB;", "empty.txt|0|0 KB;",
                          "x.MP3|0|0 KB;", "y.wav|0|0 KB;", "z.ogg|0|0 KB;"})},
      {"filtered", true, "*.mp3;*.WAV",
       Join(kFolderRows, {"|-10254|", "Files|-10254|", "x.MP3|0|0 KB;", "y.wav|0|0 KB;"})},
      {"folders only", false, "", kFolderRows},
  };
  for (const ListingCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    dialog->SetFilter(Case.Filter);
    // Set as a plain field, because SetShowFiles navigates by itself on a change and the listing
    // checked here should come from Navigate.
    dialog->ShowFiles = Case.ShowFiles;
    // Passed without its closing backslash, which Navigate has to add for CurrentFolder to equal
    // folder.
    dialog->Navigate(folder.substr(0, folder.size() - 1));
    EXPECT_EQ(dialog->CurrentFolder, folder);
    EXPECT_EQ(RowTexts(*dialog->EntryList), Case.Rows);
  }
  EXPECT_EQ(dialog->StatusLabel->Caption, "nothing selected");
  // An empty part between two semicolons is kept as an entry of its own, whereas an empty text
  // gives no entries at all.
  dialog->SetFilter("*.a;;*.b");
  EXPECT_EQ(dialog->Filters, (std::vector<std::string>{"*.a", "", "*.b"}));
  dialog->SetFilter("");
  EXPECT_TRUE(dialog->Filters.empty());
}

TEST_F(OpenDialogTest, HeaderRowsAreGreenCentredAndHighlightedTheBlankRowNever) {
  dialog->Navigate(folder);
  for (const auto& Row : dialog->EntryList->Items()) {
    SCOPED_TRACE(Row->Caption);
    if (Row->Tag != kHeader) {
      EXPECT_FALSE(Row->UseCustomColor);
      EXPECT_EQ(Row->HighlightMode, 0);
      continue;
    }
    EXPECT_TRUE(Row->UseCustomColor);
    EXPECT_EQ(Row->CustomColor, (TVec4f{0.2f, 1, 0.2f, 1}));
    EXPECT_TRUE(Row->UseCustomAlign);
    EXPECT_EQ(Row->CustomAlign, 2);
    // The blank row carries the header tag as well, so its empty caption is what tells it apart:
    // -1 for it, 1 for headers with a caption.
    EXPECT_EQ(Row->HighlightMode, Row->Caption.empty() ? -1 : 1);
  }
}

TEST_F(OpenDialogTest, TheRootListsNoParentRowAndUnreadableFoldersOnlyTheHeaders) {
  dialog->Navigate("\\");
  EXPECT_EQ(dialog->CurrentFolder, "\\");
  EXPECT_EQ(dialog->PathLabel->Caption, "/");
  ASSERT_GE(dialog->EntryList->GetItemCount(), 2);
  EXPECT_NE(dialog->EntryList->GetItem(1)->Caption, "..");

  // Even the parent row is absent when a folder cannot be read, though CurrentFolder still moves
  // there.
  const std::vector<std::string> HeadersOnly = {"Folders|-10254|", "|-10254|", "Files|-10254|"};
  dialog->Navigate(folder + "missing");
  EXPECT_EQ(dialog->CurrentFolder, folder + "missing\\");
  EXPECT_EQ(RowTexts(*dialog->EntryList), HeadersOnly);
  dialog->Navigate(folder + "x.MP3");  // a file is no folder
  EXPECT_EQ(RowTexts(*dialog->EntryList), HeadersOnly);

  // Root ignores the permission bits, so the locked folder would be listed with inside.txt. The
  // checks above have already run by this point.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every folder";
  fs::create_directory(tree.path() / "locked");
  test::WriteFileBytes(tree.path() / "locked" / "inside.txt", "x");
  fs::permissions(tree.path() / "locked", fs::perms::none);
  dialog->Navigate(folder + "locked");
  EXPECT_EQ(RowTexts(*dialog->EntryList), HeadersOnly);
  // Given back so that the folder can be entered and emptied when the tree is deleted.
  fs::permissions(tree.path() / "locked", fs::perms::owner_all);
}

struct ChoiceCase {
  const char* Name;
  bool MultiSelect;
  bool ShowFiles;
  std::vector<std::string> Selected;  // captions; one (or none) without multi-select
  std::vector<std::string> Results;   // names below the folder
  const char* Status;
};

// ShowFiles decides what is a result: files in file mode, folders otherwise, with ".." taken as a
// folder and headers ignored. The status counts folders even where they yield no result, so "files
// among folders" reports 2 folders and 3 files but returns 3 names.
TEST_F(OpenDialogTest, CollectResultsAndStatusFollowTheSelectionAndTheMode) {
  const ChoiceCase Cases[] = {
      {"nothing", true, true, {}, {}, "nothing selected"},
      {"headers only", true, true, {"Folders", "", "Files"}, {}, "nothing selected"},
      {"files among folders", true, true, {"..", "alpha", "x.MP3", "y.wav", "z.ogg", "Files"},
       {"x.MP3", "y.wav", "z.ogg"}, "2 folder(s) and 3 file(s) selected"},
      {"folders", true, false, {"..", "gamma", "Folders"}, {"..", "gamma"}, "2 folder(s) selected"},
      {"single file", false, true, {"empty.txt"}, {"empty.txt"}, "one file selected"},
      {"single folder in file mode", false, true, {"alpha"}, {}, "one folder selected"},
      {"single folder", false, false, {"Beta"}, {"Beta"}, "one folder selected"},
      {"single parent", false, false, {".."}, {".."}, "one folder selected"},
      {"single header", false, true, {"Files"}, {}, "nothing selected"},
      {"single nothing", false, true, {}, {}, "nothing selected"},
  };
  dialog->Navigate(folder);
  for (const ChoiceCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    dialog->SetMultiSelect(Case.MultiSelect);
    dialog->SetShowFiles(Case.ShowFiles);
    // Needed besides the setters, which list again only on a change. The first three cases share
    // their modes, and without this call the headers selected in the second would still be
    // selected in the third.
    dialog->Navigate(folder);
    TDGL_Framework_ListView& List = *dialog->EntryList;
    for (const std::string& Caption : Case.Selected) {
      const int32_t Row = RowOf(List, Caption);
      // With multi-select the choice lies in the Selected flag of the rows, without it in the
      // ItemIndex of the list.
      if (Case.MultiSelect) {
        List.GetItem(Row)->Selected = true;
      } else {
        List.ItemIndex = Row;
      }
    }
    dialog->UpdateStatus();
    EXPECT_EQ(dialog->StatusLabel->Caption, Case.Status);
    dialog->CollectResults();
    std::vector<std::string> Expected;
    for (const std::string& Name : Case.Results) Expected.push_back(folder + Name);
    EXPECT_EQ(dialog->Results, Expected);
  }
}

TEST_F(OpenDialogTest, ClickingARowUpdatesTheStatus) {
  dialog->Show("Pick", nullptr, nullptr);
  dialog->Navigate(folder);
  TDGL_Framework_ListView& List = *dialog->EntryList;
  const TGuiRect Rect = List.GetAbsoluteRect();
  // Row n is hit at 28 + 13 * n below the top of the list; alpha is row 2, so the click lands 54
  // below it.
  const float Y = Rect.Top + 28 + 13.0f * static_cast<float>(RowOf(List, "alpha"));
  EXPECT_TRUE(dialogsRoot->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, Rect.Left + 30, Y));
  EXPECT_EQ(dialog->StatusLabel->Caption, "1 folder(s) and 0 file(s) selected");
}

TEST_F(OpenDialogTest, DoubleClicksGoUpIntoFoldersAndToDrivesButNotIntoFiles) {
  dialog->Show("Pick", nullptr, nullptr);
  dialog->Navigate(folder + "alpha");
  TDGL_Framework_ListView& List = *dialog->EntryList;
  // ".." through the root: a click selects it, the double click follows the last move.
  const TGuiRect Rect = List.GetAbsoluteRect();
  const float Y = Rect.Top + 28 + 13.0f * static_cast<float>(RowOf(List, ".."));
  dialogsRoot->DispatchMouseMove(TShiftState(), Rect.Left + 30, Y);
  dialogsRoot->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, Rect.Left + 30, Y);
  dialogsRoot->DispatchMouseUp(TMouseButton::mbLeft, TShiftState(), Rect.Left + 30, Y);
  dialogsRoot->DispatchDblClick();
  EXPECT_EQ(dialog->CurrentFolder, folder);

  // From here on the handler is called directly with ItemIndex set. Rows are looked up anew each
  // time, since going into a folder replaces the listing.
  List.ItemIndex = RowOf(List, "Beta");
  dialog->EntryListDblClick(&List);
  EXPECT_EQ(dialog->CurrentFolder, folder + "Beta\\");
  List.ItemIndex = RowOf(List, "..");
  dialog->EntryListDblClick(&List);
  EXPECT_EQ(dialog->CurrentFolder, folder);
  List.ItemIndex = RowOf(List, "x.MP3");
  dialog->EntryListDblClick(&List);
  EXPECT_EQ(dialog->CurrentFolder, folder);
  EXPECT_EQ(List.GetItemCount(), 12);  // not listed again
  List.ItemIndex = RowOf(List, "Files");
  dialog->EntryListDblClick(&List);
  EXPECT_EQ(dialog->CurrentFolder, folder);

  dialog->DriveList->ItemIndex = RowOf(*dialog->DriveList, "/");
  dialog->DriveListDblClick(dialog->DriveList);
  EXPECT_EQ(dialog->CurrentFolder, "\\");
}

TEST_F(OpenDialogTest, ShowCaptionsTheFormAndStartsInTheProgramFolderThenWhereItWas) {
  dialog->Show("Pick", nullptr, nullptr);
  const auto& Caption =
      dynamic_cast<const TDGL_Framework_Label&>(*dialog->Form->Children.GetItem(TMenuManager_Base::kFormCaptionIndex));
  EXPECT_EQ(Caption.Caption, "Pick");
  EXPECT_TRUE(dialog->Form->Visible);
  EXPECT_TRUE(dialog->Form->Enabled);
  EXPECT_EQ(dialog->CurrentFolder, GetProgramFolder());
  EXPECT_EQ(dialog->EntryList->GetItem(0)->Caption, "Folders");

  dialog->Navigate(folder + "gamma");
  // Planted so that the last check shows that old results do not outlast a cancel and a new Show.
  dialog->Results = {"old"};
  dialog->CancelClick(dialog->CancelButton);
  dialog->Show("Again", nullptr, nullptr);
  EXPECT_EQ(dialog->CurrentFolder, folder + "gamma\\");
  EXPECT_TRUE(dialog->Results.empty());
}

TEST_F(OpenDialogTest, SettersNavigateOnlyWhenTheValueChanges) {
  LoadMenuSounds();
  // Set without navigating, so the list is still empty and rows can come only from a setter. Both
  // values passed next are already in force, hence no rows and no click sound.
  dialog->CurrentFolder = folder;
  dialog->SetShowFiles(true);
  dialog->SetMultiSelect(true);
  EXPECT_EQ(dialog->EntryList->GetItemCount(), 0);
  EXPECT_FALSE(MenuSoundPlays(default_playlists::kBtnClick));

  dialog->SetMultiSelect(false);
  EXPECT_FALSE(dialog->EntryList->MultiSelect);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kBtnClick));
  EXPECT_EQ(dialog->EntryList->GetItemCount(), 12);
  // A row that no listing would produce. A setter that navigated would rebuild the list and drop
  // it, so finding it last shows that nothing was listed.
  const TDGL_Framework_ListItem* Marker = dialog->EntryList->AddItem();
  dialog->SetMultiSelect(false);
  dialog->SetShowFiles(true);
  EXPECT_EQ(dialog->EntryList->Items().back().get(), Marker);

  dialog->SetShowFiles(false);
  EXPECT_FALSE(dialog->ShowFiles);
  EXPECT_EQ(RowTexts(*dialog->EntryList), kFolderRows);
}

TEST_F(OpenDialogTest, OpenWithNothingSuitableStaysOpen) {
  std::vector<TObject*> Oks;
  dialog->CurrentFolder = folder;
  dialog->Navigate(folder);
  dialog->Show("Pick", [&Oks](TObject* Sender) { Oks.push_back(Sender); }, nullptr);
  // A folder is no result in file mode, so Open must neither hide the form nor call the handler.
  // It stays selected for the second click, where y.wav alone is returned.
  dialog->EntryList->GetItem(RowOf(*dialog->EntryList, "alpha"))->Selected = true;
  ClickOn(*dialogsRoot, *dialog->OpenButton);
  EXPECT_TRUE(dialog->Form->Visible);
  EXPECT_TRUE(Oks.empty());
  dialog->EntryList->GetItem(RowOf(*dialog->EntryList, "y.wav"))->Selected = true;
  ClickOn(*dialogsRoot, *dialog->OpenButton);
  EXPECT_FALSE(dialog->Form->Visible);
  EXPECT_EQ(Oks, std::vector<TObject*>{dialog->OpenButton});
  EXPECT_EQ(dialog->Results, std::vector<std::string>{folder + "y.wav"});
}

TEST_F(OpenDialogTest, DrivesAreTheRootTheHomeFolderAndMountedMedia) {
  test::ScopedEnvironment Environment;
  Environment.Set("HOME", "/home/tester");
  const fs::path Table = tree.path() / "mounts";
  // Three mounts are to become rows: STICK, MY STICK, whose space a mount table writes as the
  // octal escape \040, and the network share NAS. The proc, sysfs and tmpfs lines are left out,
  // and so is the mount whose name has no Windows-1252 form.
  test::WriteFileBytes(Table,
                       "/dev/sda1 / ext4 rw 0 0\n"
                       "proc /proc proc rw 0 0\n"
                       "sysfs /sys sysfs rw 0 0\n"
                       "/dev/sdb1 /media/tester/STICK vfat rw 0 0\n"
                       "tmpfs /mnt tmpfs rw 0 0\n"
                       "/dev/sdc1 /media/tester/MY\\040STICK vfat rw 0 0\n"
                       "/dev/sdd1 /media/tester/\xE4\xB8\xAD vfat rw 0 0\n"
                       "//nas/share /mnt/NAS cifs rw 0 0\n");
  dialog->MountTable = Table.string();
  dialog->FillDrives();
  EXPECT_EQ(RowTexts(*dialog->DriveList),
            (std::vector<std::string>{"/|0|\\", "~|0|\\home\\tester\\", "STICK|0|\\media\\tester\\STICK\\",
                                      "MY STICK|0|\\media\\tester\\MY STICK\\", "NAS|0|\\mnt\\NAS\\"}));

  const std::pair<const char*, int32_t> Selections[] = {
      {"\\media\\tester\\STICK\\music", 2}, {"\\home\\tester", 1}, {"\\mnt\\NAS\\", 4},
      {"\\tmp\\", 0},                        {"C:\\x", -1},
  };
  for (const auto& [Folder, Row] : Selections) {
    SCOPED_TRACE(Folder);
    dialog->Navigate(Folder);
    EXPECT_EQ(dialog->DriveList->ItemIndex, Row);
  }
  dialog->DriveList->ItemIndex = 3;
  dialog->DriveListDblClick(dialog->DriveList);
  EXPECT_EQ(dialog->CurrentFolder, "\\media\\tester\\MY STICK\\");

  dialog->MountTable = (tree.path() / "no such table").string();
  // With no table to read, the root and home rows remain, so neither depends on it.
  dialog->FillDrives();
  EXPECT_EQ(dialog->DriveList->GetItemCount(), 2);
}

TEST_F(OpenDialogTest, ThePathLabelShowsSlashesAndShortensLongPathsToItsWidth) {
  dialog->Navigate(folder);
  EXPECT_EQ(dialog->PathLabel->Caption, tree.path().string());

  fs::path Deep = tree.path();
  std::string DeepFolder = folder;
  // Twelve names of 27 or 28 characters make a path of more than 330 characters, too wide for the
  // label.
  for (int Level = 0; Level < 12; ++Level) {
    const std::string Name = "a rather long folder name " + std::to_string(Level);
    Deep /= Name;
    DeepFolder += Name + "\\";
  }
  fs::create_directories(Deep);
  dialog->Navigate(DeepFolder);
  const std::string& Shown = dialog->PathLabel->Caption;
  EXPECT_TRUE(Shown.starts_with("/.../")) << Shown;
  EXPECT_TRUE(Shown.ends_with("/a rather long folder name 11")) << Shown;
  EXPECT_LE(fonts.text->GetTextWidth(Shown), 470);
  // The width above was measured with this font, so the limit holds for the label only if the
  // label uses it too.
  EXPECT_EQ(dialog->PathLabel->Font, fonts.text.get());
}

}  // namespace
}  // namespace qorvex
