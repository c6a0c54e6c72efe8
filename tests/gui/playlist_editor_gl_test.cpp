// The playlist editor inside the menu manager: numbering, deleting and sorting rows, adding files
// and folders through the open dialog, saving into a playlist manager, Ok and Cancel of the Audio
// page (also when "GameMusic.qPl" cannot be written), the listening preview on the loopback
// sound engine and the now-playing panel over the menus.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "gui/ingame_playlist_display.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menu_open_dialog.h"
#include "gui/options_menu.h"
#include "gui/options_menu_audio.h"
#include "gui/playlist_editor.h"
#include "gui/song_title.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "sound/streams.h"
#include "support/gl_pixels.h"
#include "support/scoped_file_size_limit.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using default_playlists::kGameMusic;
using default_playlists::kMenuMusic;

// (path, name) of each entry of Manager's game music.
std::vector<std::pair<std::string, std::string>> GameMusicEntries(const TQorSound_PlaylistManager& Manager) {
  std::vector<std::pair<std::string, std::string>> Entries;
  const TQorSound_PlayList* PlayList = Manager.FindByName(kGameMusic);
  // A missing playlist gives the same empty result as one without entries, so tests that must tell
  // them apart look the playlist up themselves.
  if (PlayList == nullptr) return Entries;
  for (const auto& Entry : PlayList->Entries) Entries.emplace_back(Entry->FileName, Entry->Name);
  return Entries;
}

// A manager holding only "PlayList_Game_Music" with the entries Names (paths "\\p\\<name>").
std::unique_ptr<TQorSound_PlaylistManager> GameMusicOf(const std::vector<std::string>& Names) {
  auto Manager = std::make_unique<TQorSound_PlaylistManager>();
  TQorSound_PlayList* PlayList = Manager->AddPlayList(kGameMusic, false);
  // These paths need not exist: the rows take the names given here as titles, and no test that
  // uses them plays a file.
  for (const std::string& Name : Names) PlayList->AddEntry("\\p\\" + Name, Name);
  return Manager;
}

// Runs the editor inside a complete menu manager with a game music manager of its own, so that
// saving, the Audio page and the preview work together as in the menus. The global
// GameMusicPlaylists is swapped for the length of a test, and the songs lie in a temporary folder.
class PlayListEditorTest : public test::MenuManagerTest {
 protected:
  // The order matters: the menu sounds are closed before their file is rewritten, and the new
  // playlists are in place before the menu manager that will work with them is built.
  void SetUp() override {
    MenuManagerTest::SetUp();
    values.Save(EngineOptions.bUseCustomPlayList);
    MenuSoundsPlaylists->CloseAll();  // rewritten with menu music
    test::menu_manager_fixture::WriteMenuSounds(
        folders.Sounds(), {{std::string(kMenuMusic), {{"VFS:\\\\Menu_Btn_Click.wav", "Menu Tune"}}}});
    // The earlier manager is kept aside for TearDown, and the test starts with an empty one.
    savedGameMusic_ = std::exchange(GameMusicPlaylists, std::make_unique<TQorSound_PlaylistManager>());
    // Destroys the old menu manager first. The assignment below alone would build the new one
    // while the old one still exists.
    manager.reset();
    manager = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), host);
    WriteStandardSkin();
    StartMenus();
  }
  // Undoes SetUp from the inside out. The streams go first, while the menu manager still exists,
  // because saved playlists carry start and stop handlers of its now-playing panel. Moving the
  // saved pointer back then destroys the test's own playlists.
  void TearDown() override {
    sound->Streams->Clear();
    manager.reset();
    GameMusicPlaylists = std::move(savedGameMusic_);
    MenuManagerTest::TearDown();
  }

  // These accessors go through manager at every call, so they stay valid after SetUp has replaced
  // it. A reference kept across such a replacement would dangle.
  TMenuManager_PlayListEditor& editor() const { return *manager->PlayListEditor; }
  TMenuManager_OptionsMenu_Audio& audio() const { return *manager->OptionsMenu->AudioPage; }
  TMenuManager_OpenDialog& dialog() const { return *manager->OpenDialog; }
  std::vector<std::string> Captions() const {
    std::vector<std::string> Texts;
    for (const auto& Row : editor().EntryList->Items()) Texts.push_back(Row->Caption);
    return Texts;
  }
  // In row order like Captions, so that comparing both shows whether a path moved along with its
  // title.
  std::vector<std::string> Paths() const {
    std::vector<std::string> Texts;
    for (int32_t Row = 0; Row < editor().EntryList->GetItemCount(); ++Row) Texts.push_back(editor().RowPath(Row));
    return Texts;
  }
  // A second of tone as songs/Name; its system path.
  std::string Song(const std::string& Name) const {
    // Real tone data instead of dummy bytes, because the preview test has to open and play the
    // file.
    test::WriteFileBytes(songs.path() / Name, test::ToneBytes(440, 1));
    return SystemPath(songs.path() / Name);
  }
  std::string GameMusicFile() const { return SystemPath(folders.UserSounds() / "GameMusic.qPl"); }
  // What a fresh manager reads from "GameMusic.qPl".
  std::vector<std::pair<std::string, std::string>> SavedEntries() const {
    // A separate manager reads the file from disk, so the result shows what was really written and
    // not what GameMusicPlaylists holds in memory.
    TQorSound_PlaylistManager Fresh;
    // EXPECT and not ASSERT, because ASSERT cannot be used in a function that returns a value.
    // After a failed load the entries are still compared.
    EXPECT_TRUE(Fresh.LoadFromFile(GameMusicFile()));
    return GameMusicEntries(Fresh);
  }
  // Caption is the whole text with its number, such as "2. t2". Matching rows are added to the
  // present selection, so a fresh choice needs DeselectAll first. A caption that is not in the
  // list selects nothing and reports nothing.
  void SelectRow(TDGL_Framework_ListView& List, const std::string& Caption) const {
    for (const auto& Row : List.Items()) {
      if (Row->Caption == Caption) Row->Selected = true;
    }
  }
  // Opens the editor, adds Files and clicks Ok.
  void SaveThroughEditor(const std::vector<std::string>& Files) {
    // Opening loads the saved list, so Files are appended to the entries of an earlier save and do
    // not replace them.
    audio().OpenEditor(nullptr);
    for (const std::string& File : Files) editor().AddEntry(File);
    editor().OkButton->OnClick(editor().OkButton);
  }

  test::TempDir songs;
  std::unique_ptr<TQorSound_PlaylistManager> savedGameMusic_;
};

TEST_F(PlayListEditorTest, BuiltHiddenAndCentred) {
  TDGL_Framework_Form& Form = *editor().Form;
  EXPECT_FALSE(Form.Visible);
  EXPECT_EQ(Form.Width, 550);
  EXPECT_EQ(Form.Height, 400);
  manager->UpdateLayout();
  // The layout centres the form on the point (400, 300): half of 550 and half of 400 are taken
  // off, which gives 125 and 100.
  EXPECT_EQ(Form.Left, 400 - 275);
  EXPECT_EQ(Form.Top, 300 - 200);
  EXPECT_TRUE(editor().EntryList->MultiSelect);
  ASSERT_EQ(editor().EntryList->GetColumnCount(), 1);
  EXPECT_EQ(editor().EntryList->GetColumn(0)->Width, 500);
  EXPECT_EQ(editor().AddFilesButton->Tag, 1);
  EXPECT_EQ(editor().AddFoldersButton->Tag, 2);
  EXPECT_EQ(editor().UsePlayListBox->Caption, "Use Playlist");
}

TEST_F(PlayListEditorTest, LoadedRowsAreNumberedWithLeadingZerosToTheCountsDigits) {
  struct Case {
    int count;
    const char* first;
    const char* last;
  };
  // The count 9 must stay last, because the code after the loop adds a tenth row to the list this
  // case leaves behind.
  for (const Case& C : {Case{12, "01. e1", "12. e12"}, Case{10, "01. e1", "10. e10"}, Case{9, "1. e1", "9. e9"}}) {
    std::vector<std::string> Names;
    for (int Index = 1; Index <= C.count; ++Index) Names.push_back("e" + std::to_string(Index));
    // Cleared first, so that the check below shows the loading itself setting the flag.
    editor().Modified = false;
    // The temporary manager is gone at the end of this statement, so the rows read afterwards must
    // hold copies of its names and paths.
    editor().LoadFromManager(*GameMusicOf(Names));
    EXPECT_TRUE(editor().Modified);
    const std::vector<std::string> Rows = Captions();
    ASSERT_EQ(Rows.size(), static_cast<size_t>(C.count));
    EXPECT_EQ(Rows.front(), C.first);
    EXPECT_EQ(Rows.back(), C.last);
    // Rows are counted from 0, and the title comes without the number of the caption: row 1 reads
    // "2. e2" or "02. e2" but its title is "e2".
    EXPECT_EQ(editor().RowTitle(1), "e2");
    EXPECT_EQ(editor().RowPath(1), "\\p\\e2");
  }
  editor().AddEntry(Song("an added song.wav"));
  // The wave file has no title of its own, so its name serves without extension and with
  // capitalised words.
  EXPECT_EQ(Captions().back(), "10. An Added Song");

  std::vector<std::string> Twelve;
  for (int Index = 1; Index <= 12; ++Index) Twelve.push_back("s" + std::to_string(Index));
  editor().LoadFromManager(*GameMusicOf(Twelve));
  editor().AddEntry(Song("thirteen.wav"));
  EXPECT_EQ(Captions().back(), "13. Thirteen");
}

TEST_F(PlayListEditorTest, ShuffleFollowsThePlaylistsRandomOrder) {
  auto Source = GameMusicOf({"a"});
  editor().LoadFromManager(*Source);
  EXPECT_FALSE(editor().ShuffleBox->Checked);
  Source->FindByName(kGameMusic)->RandomOrder = true;
  // Unchecked by hand before the next load, so a checked box afterwards can come from nothing but
  // the playlist.
  editor().ShuffleBox->SetChecked(false);
  editor().LoadFromManager(*Source);
  EXPECT_TRUE(editor().ShuffleBox->Checked);
  // Without the playlist: empty and checked.
  editor().ShuffleBox->SetChecked(false);
  editor().LoadFromManager(TQorSound_PlaylistManager());
  EXPECT_TRUE(editor().ShuffleBox->Checked);
  EXPECT_TRUE(Captions().empty());
}

// Deletes two neighbouring rows at once, which would go wrong if the removal of the first shifted
// the second out of reach.
TEST_F(PlayListEditorTest, DeletingRenumbersWithoutLeadingZerosAndLeavesNoSelection) {
  editor().LoadFromManager(*GameMusicOf({"t1", "t2", "t3", "t4", "t5"}));
  editor().Modified = false;
  SelectRow(*editor().EntryList, "2. t2");
  SelectRow(*editor().EntryList, "3. t3");
  // Points at "3. t3", one of the rows to be deleted, so the index must not survive and is
  // expected as -1.
  editor().EntryList->ItemIndex = 2;
  // Another menu sound plays beforehand, so that the check at the end proves the click's own sound
  // and not one left over from before. Later tests use it the same way.
  PlayUnrelatedMenuSound();
  editor().DeleteEntriesClick(nullptr);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"1. t1", "2. t4", "3. t5"}));
  EXPECT_EQ(Paths(), (std::vector<std::string>{"\\p\\t1", "\\p\\t4", "\\p\\t5"}));
  EXPECT_EQ(editor().EntryList->SelectedCount(), 0);
  EXPECT_EQ(editor().EntryList->ItemIndex, -1);
  EXPECT_FALSE(editor().Modified);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefWarning));
}

// The order must come from the titles and not the captions: "1. b", "2. A", "3. c", "4. a" are
// already in order as they stand. "A" and "a" are equal once folded and appear in the order they
// had in the list.
TEST_F(PlayListEditorTest, SortingOrdersByTitleFoldingAsciiCaseAndRenumbers) {
  editor().LoadFromManager(*GameMusicOf({"b", "A", "c", "a"}));
  editor().Modified = false;
  editor().SortListClick(nullptr);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"1. A", "2. a", "3. b", "4. c"}));
  EXPECT_EQ(Paths(), (std::vector<std::string>{"\\p\\A", "\\p\\a", "\\p\\b", "\\p\\c"}));
  EXPECT_FALSE(editor().Modified);
}

TEST_F(PlayListEditorTest, AddFilesTakesTheDialogsChoiceInItsOrder) {
  const std::string A = Song("a song.wav");
  // Without a tag to read, the title is made from the file name, hence "B" below.
  test::WriteFileBytes(songs.path() / "b.mp3", "no tag");
  test::WriteFileBytes(songs.path() / "c.txt", "text");
  editor().Form->Visible = true;
  editor().AddFilesClick(editor().AddFilesButton);
  // While the dialog is open the editor's form is disabled. Both ways out, Cancel and Open, have
  // to enable it again, or the editor could not be used any more.
  EXPECT_TRUE(dialog().Form->Visible);
  EXPECT_FALSE(editor().Form->Enabled);
  EXPECT_TRUE(dialog().ShowFiles);
  EXPECT_TRUE(dialog().EntryList->MultiSelect);
  EXPECT_EQ(dialog().Filters, (std::vector<std::string>{"*.mp3", "*.mp2", "*.wav", "*.ogg"}));

  dialog().CancelClick(nullptr);
  EXPECT_TRUE(editor().Form->Enabled);
  EXPECT_TRUE(Captions().empty());

  editor().AddFilesClick(editor().AddFilesButton);
  // The folder must be entered before rows are selected, because the list holds the entries of the
  // current folder.
  dialog().Navigate(SystemPath(songs.path()));
  // Selected in the reverse of the list's order: the result below follows the list and not the
  // sequence of the selections.
  SelectRow(*dialog().EntryList, "b.mp3");
  SelectRow(*dialog().EntryList, "a song.wav");
  SelectRow(*dialog().EntryList, "c.txt");  // not offered
  dialog().OpenClick(nullptr);
  EXPECT_TRUE(editor().Form->Enabled);
  EXPECT_FALSE(dialog().Form->Visible);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"1. A Song", "2. B"}));
  EXPECT_EQ(Paths(), (std::vector<std::string>{A, SystemPath(songs.path() / "b.mp3")}));
  EXPECT_TRUE(editor().Modified);
}

TEST_F(PlayListEditorTest, AddFoldersWalksEachChosenTreeOnce) {
  const fs::path Tree = songs.path();
  fs::create_directories(Tree / "a" / "B" / "d");
  // "2.OGG" checks that the music masks ignore case here too, and "c.txt" that a folder's other
  // files are left out.
  for (const char* File : {"a/1.mp3", "a/B/2.OGG", "a/c.txt", "a/B/d/3.wav"}) test::WriteFileBytes(Tree / File, "x");
  // A link from inside the tree back to its top. A walk that followed it would come past the same
  // files again and again, whereas each file is expected once.
  fs::create_directory_symlink(Tree / "a", Tree / "a" / "B" / "up");

  editor().AddFoldersClick(editor().AddFoldersButton);
  EXPECT_FALSE(editor().Form->Enabled);
  EXPECT_FALSE(dialog().ShowFiles);
  EXPECT_TRUE(dialog().Filters.empty());
  dialog().Navigate(SystemPath(Tree));
  // The parent entry is selected along with "a". Taking it as a folder would walk everything
  // beside the test's own folder as well.
  SelectRow(*dialog().EntryList, "..");
  SelectRow(*dialog().EntryList, "a");
  dialog().OpenClick(nullptr);
  EXPECT_TRUE(editor().Form->Enabled);
  const std::vector<std::string> Expected = {SystemPath(Tree / "a/1.mp3"), SystemPath(Tree / "a/B/2.OGG"),
                                             SystemPath(Tree / "a/B/d/3.wav")};
  EXPECT_EQ(Paths(), Expected);

  // "." and empty names are skipped like "..".
  editor().AddFoldersClick(editor().AddFoldersButton);
  // Sets the dialog's results by hand and calls OnOk directly, which brings in names that need not
  // be selectable in the list. None of them may add a row, but the form must be enabled again all
  // the same.
  dialog().Results = {SystemPath(Tree) + "\\.", "", SystemPath(Tree / "a") + "\\.."};
  dialog().OnOk(nullptr);
  EXPECT_EQ(Paths(), Expected);
  EXPECT_TRUE(editor().Form->Enabled);
}

TEST_F(PlayListEditorTest, SaveToManagerWritesTheGameMusicPlaylist) {
  editor().LoadFromManager(*GameMusicOf({"one", "two", "one"}));
  editor().ShuffleBox->SetChecked(true);
  // Starts without any playlist, so SaveToManager has to create the game music list itself.
  TQorSound_PlaylistManager Target;
  EXPECT_TRUE(editor().SaveToManager(Target));
  // A successful save clears the flag that LoadFromManager had set.
  EXPECT_FALSE(editor().Modified);
  const TQorSound_PlayList* PlayList = Target.FindByName(kGameMusic);
  ASSERT_NE(PlayList, nullptr);
  EXPECT_EQ(PlayList->EndAction, 1);
  EXPECT_EQ(PlayList->Mode3D, 0);
  EXPECT_EQ(PlayList->Kind, 0);
  EXPECT_TRUE(PlayList->RandomOrder);
  EXPECT_EQ(PlayList->VolumeGroup, 5);
  // Both handlers belong to the now-playing panel, which is how it learns that a song of this list
  // starts or stops. The menu manager must therefore outlive playback of the list.
  EXPECT_TRUE(manager->IngamePlayList->IsOwnHandler(PlayList->OnStart));
  EXPECT_TRUE(manager->IngamePlayList->IsOwnHandler(PlayList->OnStop));
  // A title equal to the first entry's is added again (the playlist's own rule).
  EXPECT_EQ(GameMusicEntries(Target),
            (std::vector<std::pair<std::string, std::string>>{{"\\p\\one", "one"}, {"\\p\\two", "two"}, {"\\p\\one", "one"}}));

  // Saving again replaces the entries; a row a script stripped of its sub-items is skipped.
  editor().EntryList->GetItem(1)->SubItems.Clear();
  editor().ShuffleBox->SetChecked(false);
  EXPECT_TRUE(editor().SaveToManager(Target));
  EXPECT_FALSE(Target.FindByName(kGameMusic)->RandomOrder);
  EXPECT_EQ(GameMusicEntries(Target),
            (std::vector<std::pair<std::string, std::string>>{{"\\p\\one", "one"}, {"\\p\\one", "one"}}));
  // The second save has reused the playlist of that name and not added another.
  EXPECT_EQ(Target.Count(), 1);
}

TEST_F(PlayListEditorTest, OpenAndOkSaveTheUsersPackageAndTheSetting) {
  // Set to true before opening, so the checked box below must have been read from the setting.
  EngineOptions.bUseCustomPlayList = true;
  manager->ShowOptions(nullptr);
  PlayUnrelatedMenuSound();
  audio().PlayListEditorButton->OnClick(audio().PlayListEditorButton);
  EXPECT_FALSE(manager->OptionsMenu->Form->Enabled);
  EXPECT_TRUE(editor().Form->Visible);
  EXPECT_TRUE(editor().UsePlayListBox->Checked);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefOpen));

  const std::string One = Song("one.wav"), Two = Song("two.wav");
  editor().AddEntry(One);
  editor().AddEntry(Two);
  // Unchecking the box differs from the setting, which shows that Ok writes the box's state back.
  editor().UsePlayListBox->SetChecked(false);
  PlayUnrelatedMenuSound();
  editor().OkButton->OnClick(editor().OkButton);
  EXPECT_FALSE(EngineOptions.bUseCustomPlayList);
  EXPECT_FALSE(editor().Form->Visible);
  EXPECT_TRUE(manager->OptionsMenu->Form->Enabled);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefClose));
  // Read back from disk: the paths are stored as given, and the titles are those made from the
  // file names.
  EXPECT_EQ(SavedEntries(), (std::vector<std::pair<std::string, std::string>>{{One, "One"}, {Two, "Two"}}));

  // Opening again loads the saved list.
  audio().OpenEditor(nullptr);
  EXPECT_EQ(Captions(), (std::vector<std::string>{"1. One", "2. Two"}));
  EXPECT_FALSE(editor().UsePlayListBox->Checked);
}

TEST_F(PlayListEditorTest, CancelLeavesThePackageByteForByte) {
  SaveThroughEditor({Song("one.wav")});
  // The whole file is compared and not just its entries, so a rewrite with the same content but
  // other bytes would be noticed too.
  const std::string Before = test::ReadFileBytes(DiskPath(GameMusicFile()));
  EngineOptions.bUseCustomPlayList = false;
  audio().OpenEditor(nullptr);
  editor().AddEntry(Song("two.wav"));
  // The box now differs from the setting. Cancel must drop this change together with the added
  // row.
  editor().UsePlayListBox->SetChecked(true);
  PlayUnrelatedMenuSound();
  editor().CancelButton->OnClick(editor().CancelButton);
  EXPECT_FALSE(editor().Form->Visible);
  EXPECT_TRUE(manager->OptionsMenu->Form->Enabled);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kDefError));
  EXPECT_FALSE(EngineOptions.bUseCustomPlayList);
  EXPECT_EQ(test::ReadFileBytes(DiskPath(GameMusicFile())), Before);
}

// Checks that a failed save costs nothing already stored: the earlier list stays readable, exactly
// one error is logged and the editor closes as usual.
class PlayListEditorFailedSaveTest : public PlayListEditorTest {
 protected:
  // Saves one entry, then adds a second while Break makes the package's writes fail.
  template <class Breaker>
  void SaveWhileBroken(const Breaker& Break) {
    const std::string One = Song("one.wav");
    SaveThroughEditor({One});
    const std::string Two = Song("two.wav");
    // Counted after the first save, so that the one new line must come from the broken one.
    const size_t LinesBefore = LogLines().size();
    // Break gets the save as a function, so it can set up its obstacle, run the save and release
    // the obstacle on return, before the file is read back.
    Break([&] { SaveThroughEditor({Two}); });
    const std::vector<std::string> Lines = LogLines();
    ASSERT_EQ(Lines.size(), LinesBefore + 1);
    EXPECT_NE(Lines.back().find("[/COLOR=RED\\]"), std::string::npos);
    EXPECT_NE(Lines.back().find("\"GameMusic.qPl\""), std::string::npos);
    EXPECT_FALSE(editor().Form->Visible);
    const std::vector<std::pair<std::string, std::string>> Earlier{{One, "One"}};
    EXPECT_EQ(SavedEntries(), Earlier);
    // Closing may touch the package once more, so the entries are compared again afterwards.
    GameMusicPlaylists->CloseAll();  // as at exit
    EXPECT_EQ(SavedEntries(), Earlier);
  }
};

TEST_F(PlayListEditorFailedSaveTest, AFolderAtTheCompactionsTemporaryName) {
  SaveWhileBroken([this](const auto& Save) {
    // A fixed temporary name lets the test know beforehand where the package will write. The
    // folder created there makes it impossible to open a file of that name.
    GameMusicPlaylists->Package.TempNamer = [](const std::string& Target, int) { return Target + ".blocked"; };
    fs::create_directory(DiskPath(GameMusicFile() + ".blocked"));
    Save();
  });
}

TEST_F(PlayListEditorFailedSaveTest, AFileSizeLimitStopsTheRecordsWrite) {
  SaveWhileBroken([this](const auto& Save) {
    // The limit equals the present size, so the old content fits but no further byte does. It ends
    // with this block, before the checks run.
    const test::ScopedFileSizeLimit Limit(fs::file_size(DiskPath(GameMusicFile())));
    Save();
  });
}

TEST_F(PlayListEditorTest, WithoutAnOpenPackageOkLogsTheFailure) {
  // Closed before the editor opens, so Ok has no package to write into. The failure must be
  // logged, and the options form must still become usable.
  GameMusicPlaylists->CloseAll();
  SaveThroughEditor({Song("one.wav")});
  ASSERT_FALSE(LogLines().empty());
  EXPECT_NE(LogLines().back().find("\"GameMusic.qPl\""), std::string::npos);
  EXPECT_TRUE(manager->OptionsMenu->Form->Enabled);
}

TEST_F(PlayListEditorTest, ADoubleClickPreviewsTheRowAndOkOrCancelEndIt) {
  const std::string Tune = Song("tune.wav");
  audio().OpenEditor(nullptr);
  editor().AddEntry(Tune);
  // This file is never written, so its row stands for a song that has disappeared from the disk.
  editor().AddEntry(SystemPath(songs.path() / "gone.wav"));
  MenuSoundsPlaylists->Play(sound.get(), kMenuMusic, "");
  // Must hold before the preview starts, otherwise the later check that the menu music has stopped
  // would prove nothing.
  ASSERT_NE(sound->Streams->FindByName(kMenuMusic), nullptr);

  // A missing file does nothing.
  SelectRow(*editor().EntryList, "2. ");
  editor().EntryList->OnDblClick(editor().EntryList);
  EXPECT_FALSE(editor().Previewing);
  EXPECT_NE(sound->Streams->FindByName(kMenuMusic), nullptr);
  EXPECT_EQ(sound->Streams->FindByName(kGameMusic), nullptr);

  // SelectRow just adds to the selection, so the row of the missing file would otherwise stay
  // selected beside the one to be played.
  editor().EntryList->DeselectAll();
  SelectRow(*editor().EntryList, "1. Tune");
  editor().EntryListDblClick(nullptr);
  EXPECT_TRUE(editor().Previewing);
  // Adding the rows had set the flag. It is clear once the preview runs, as after SaveToManager.
  EXPECT_FALSE(editor().Modified);
  EXPECT_EQ(sound->Streams->FindByName(kMenuMusic), nullptr);
  // The preview plays from a playlist manager of the editor's own, so the list in
  // GameMusicPlaylists is left as it is until Ok.
  EXPECT_TRUE(editor().PreviewPlaylists->IsPlaying(sound.get(), kGameMusic, "Tune"));
  EXPECT_TRUE(manager->IngamePlayList->SongShown);
  EXPECT_NE(manager->IngamePlayList->SongTitle->Text.find("Tune"), std::string::npos);

  editor().OkButton->OnClick(editor().OkButton);
  EXPECT_FALSE(editor().Previewing);
  EXPECT_EQ(sound->Streams->FindByName(kGameMusic), nullptr);
  // Ending the preview brings the menu music back, which the preview had stopped.
  EXPECT_TRUE(MenuSoundsPlaylists->HasStream(sound.get(), kMenuMusic));

  // Ok has saved the list, so "1. Tune" is there again without being added, and Cancel can be
  // tried from the same state.
  audio().OpenEditor(nullptr);
  SelectRow(*editor().EntryList, "1. Tune");
  editor().EntryListDblClick(nullptr);
  ASSERT_TRUE(editor().Previewing);
  editor().CancelButton->OnClick(editor().CancelButton);
  EXPECT_FALSE(editor().Previewing);
  EXPECT_EQ(sound->Streams->FindByName(kGameMusic), nullptr);
  EXPECT_TRUE(MenuSoundsPlaylists->HasStream(sound.get(), kMenuMusic));
}

TEST_F(PlayListEditorTest, ThePanelIsDrawnOverTheMenusOnlyWhilePreviewingInRenderMode2) {
  // The base fixture's store of saved values takes the view port size before it is overwritten
  // below.
  values.Save(iViewPortWidth, iViewPortHeight);
  iViewPortWidth = kWidth;
  iViewPortHeight = kWidth;
  manager->UpdateLayout();
  // The panel spans the bottom right of the render area: inside it, away from its edges.
  const int X = kWidth - 8, Y = kWidth - 20;
  // Draws one frame over white and returns the pixel at X, Y. Previewing is set directly, without
  // playing anything, so the result depends on just the mode and the flag.
  auto Frame = [&](int32_t Mode, bool Previewing) {
    host.SetRenderMode(Mode);
    editor().Previewing = Previewing;
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    manager->RenderMenus(0.01, 1, Mode == 2);
    // Y counts from the top but the frame's rows count from the bottom, so it is turned over: with
    // Y = kWidth - 20 the row read is 19.
    test::Rgba Pixel = test::ReadFramePixel(X, kWidth - 1 - Y);
    Pixel.a = 255;  // the frame's alpha is left out
    return Pixel;
  };
  const test::Rgba White{255, 255, 255, 255};
  // The two tolerances leave a gap on purpose: within 2 of white counts as untouched, and the
  // panel must differ by more than 40, so a faint rounding difference cannot pass for it.
  EXPECT_TRUE(test::NearRgba(Frame(2, false), White, 2));
  EXPECT_FALSE(test::NearRgba(Frame(2, true), White, 40));
  EXPECT_TRUE(test::NearRgba(Frame(3, true), White, 2));
}

}  // namespace
}  // namespace qorvex
