// The single-player page in the menu manager: its layout, tabs, the manager's handlers, the
// gallery and map lists filled by the list scans, the previews, the advanced options and Start.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_files.h"
#include "core/language_texts.h"
#include "core/random_generator.h"
#include "core/text_trim.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/main_menu.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menu_preview_fixture.h"
#include "gui/menu_previews.h"
#include "gui/menu_progress_dialog.h"
#include "gui/options_menu.h"
#include "gui/options_menu_player.h"
#include "gui/single_player_menu.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "platform/disk_path.h"
#include "platform/main_thread_queue.h"
#include "sound/default_playlists.h"
#include "support/gl_pixels.h"
#include "support/package_fixture.h"
#include "support/quartered_set.h"
#include "support/temp_dir.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::MenuManagerTest;
using test::GalleryBytes;
using test::NumberedPictures;
using test::Picture;
using test::WriteFile;
using test::WriteMap;

// Drives the single-player page inside a menu manager by clicks and direct calls, then checks
// controls, sounds and engine state. The fixture points the map folders at temporary directories,
// and tests that need a scan result write their files there before opening the page. Scan rows and
// the map load reach the page through the main-thread queue, so they show only after
// WaitForListScans or a Drain. Tests that give the manager a local engine detach it with
// SetEngine(nullptr) before that engine goes out of scope.
constexpr TVec4f kHeaderColour{0.2f, 1.0f, 0.2f, 1.0f};
// Red is the colour of the single row that stands in for an empty gallery list; category headers
// use the green above.
constexpr TVec4f kMessageColour{1, 0, 0, 1};

// The engine of the Start tests: it records the maps it is asked to load.
class CountingEngine : public TQorvexEngine_MultiPlayerGame {
 public:
  // Returns without loading anything, so a queued load ends at once with no level.
  // StartPreparesTheEngineAndQueuesTheLoad relies on this to see the page enabled again.
  void LoadMap(const std::string& FileName) override { Loaded.push_back(FileName); }
  std::vector<std::string> Loaded;
};

class SinglePlayerTest : public MenuManagerTest {
 protected:
  void SetUp() override {
    MenuManagerTest::SetUp();
    // These values are global to the process, and the lines below and several tests overwrite
    // them, so they must be saved before the first assignment.
    saved_.Save(MapsFolder, UserMapsFolder, EngineOptions.iNumberOfBots);
    fs::create_directories(MapsDisk());
    fs::create_directories(UserMapsDisk());
    // The trailing backslash belongs to the folder value: expected paths are built by plain
    // appending, as in MapsFolder + "Hall.qMp".
    MapsFolder = SystemPath(MapsDisk()) + "\\";
    UserMapsFolder = SystemPath(UserMapsDisk()) + "\\";
    WriteStandardSkin();
    // The queue is shared by the whole process, so calls left by an earlier test are run off here
    // and not in the middle of this one.
    MainThreadQueue::Process().Drain();
  }
  void TearDown() override {
    // The manager goes first and the queue is drained after it: calls still queued then run with
    // the page gone and must do nothing, which AQueuedLoadOfAFreedPageDoesNothing checks on its
    // own. The base fixture is torn down last.
    manager.reset();
    MainThreadQueue::Process().Drain();
    MenuManagerTest::TearDown();
  }

  fs::path MapsDisk() const { return folders.Root() / "Data" / "Maps"; }
  fs::path UserMapsDisk() const { return folders.Root() / "User" / "Maps"; }
  TMenuManager_SinglePlayer& Page() const { return *manager->SinglePlayer; }
  TMenuManager_SinglePlayer_SelectGallery& Galleries() const { return *Page().Galleries; }
  TMenuManager_SinlgePlayer_SelectMap& Maps() const { return *Page().Maps; }
  TMenuManager_SinglePlayer_AdvancedOptions& Options() const { return *Page().AdvancedOptions; }

  // With an engine made after the fixture's loopback engine, the process's sound engine is the
  // one made last: a loopback engine made after the game engine, on which these tell what plays.
  static bool Heard(const test::LoopbackSoundEngine& Sound, std::string_view Entry) {
    return MenuSoundsPlaylists->IsPlaying(Sound.get(), default_playlists::kMenuSound, Entry);
  }
  static void PlayUnrelated(const test::LoopbackSoundEngine& Sound) {
    // Puts another entry on the menu sound, one that no test here expects, so that an entry heard
    // afterwards comes from the action under test and not from an earlier one.
    MenuSoundsPlaylists->Play(Sound.get(), default_playlists::kMenuSound, default_playlists::kMultiNoConnect);
  }
  static void Select(TDGL_Framework_ListView& List, int32_t Index) {
    // The handler is called by hand after the index is set, so the preview is up to date on
    // return. The handler may change the index again: a message row sets it back to -1.
    List.ItemIndex = Index;
    if (List.OnSelChanged) List.OnSelChanged(&List);
  }
  static std::vector<std::string> Captions(const TDGL_Framework_ListView& List) {
    std::vector<std::string> Texts;
    // The caption is the first column. The later columns are sub items counted from 0, so sub item
    // 0 is the second column.
    for (const auto& Item : List.Items()) Texts.push_back(Item->Caption);
    return Texts;
  }
  // A choice Start accepts: a gallery of the picture-set folder and one map.
  void AddValidChoice() const {
    // The rows are added without a scan and neither file is written, because Start takes its paths
    // from the rows. The gallery lies two folders below UserGalleriesFolder, which lets a test
    // check the relative name Start derives.
    Galleries().AddRow({TGalleryRowKind::Gallery, "Rome", "3", UserGalleriesFolder + "Holiday\\Rome\\D.qtp"});
    Maps().AddRow({"Hall", "Someone", "10", MapsFolder + "Hall.qMp", "A hall"});
    Select(*Galleries().ListView, 0);
    Select(*Maps().ListView, 0);
  }

  // Lives until the fixture object is destroyed, which gtest does after TearDown, so the saved
  // values outlast the manager.
  test::ScopedValues saved_;
};

TEST_F(SinglePlayerTest, BuildPlacesEveryControl) {
  StartMenus();
  const TMenuManager_SinglePlayer& P = Page();
  ASSERT_NE(P.Form, nullptr);
  EXPECT_FALSE(P.Form->Visible);
  EXPECT_EQ(P.Form->Width, 620);
  EXPECT_EQ(P.Form->Height, 550);
  EXPECT_EQ(P.Form->Parent(), manager->MenusRoot.get());
  // The log window stays the last child of the menus root.
  EXPECT_EQ(manager->MenusRoot->Children.GetItem(manager->MenusRoot->Children.Count() - 1), manager->LogForm);
  const TDGL_Framework_GUIObject* Form = P.Form;
  // Roots has the same order as Tabs: galleries, map, advanced options. Most controls in the table
  // hang below one of these three and not directly below the form.
  const TDGL_Framework_GUIObject* Gallery = P.Roots[0];
  const TDGL_Framework_GUIObject* Map = P.Roots[1];
  const TDGL_Framework_GUIObject* Adv = P.Roots[2];
  const struct {
    const TDGL_Framework_GUIObject* control;
    const TDGL_Framework_GUIObject* parent;
    // Positions count from the parent's corner. A list at left 10 with width 560 therefore leaves
    // 10 on each side of a root that is 580 wide.
    float left, top, width, height;
    // Points at the language variable itself, or is null for a control without a fixed text.
    // Comparing addresses catches a control bound to the wrong variable even when both hold the
    // same words.
    const std::string* text;
  } Table[] = {
      {P.Tabs[0], Form, 20, 30, 122, 20, &Qor_Text_Menu_SinglePlayer_Galleries_Title},
      {P.Tabs[1], Form, 142, 30, 122, 20, &Qor_Text_Menu_SinglePlayer_Map_Title},
      {P.Tabs[2], Form, 264, 30, 122, 20, &Qor_Text_Menu_SinglePlayer_Adv_Title},
      {P.Roots[0], Form, 20, 55, 580, 460, nullptr},
      {P.Roots[1], Form, 20, 55, 580, 460, nullptr},
      {P.Roots[2], Form, 20, 55, 580, 460, nullptr},
      {P.CancelButton, Form, 390, 520, 100, 20, &Qor_Text_Menu_SinglePlayer_Map_Cancel},
      {P.StartButton, Form, 500, 520, 100, 20, &Qor_Text_Menu_SinglePlayer_Map_Start},
      {Galleries().ListView, Gallery, 10, 10, 560, 180, nullptr},
      {Galleries().RefreshButton, Gallery, 10, 200, 120, 20, &Qor_Text_Menu_SinglePlayer_Galleries_Refresh},
      {Galleries().PreviewLabel, Gallery, 10, 230, 100, 20, &Qor_Text_Menu_SinglePlayer_Galleries_Preview},
      {Galleries().Preview, Gallery, 10, 250, 560, 200, nullptr},
      {Galleries().LoadingLabel, Gallery, 200, 90, 200, 20, &Qor_Text_Menu_SinglePlayer_Galleries_Loading},
      {Maps().ListView, Map, 10, 10, 560, 130, nullptr},
      {Maps().RefreshButton, Map, 10, 150, 120, 20, &Qor_Text_Menu_SinglePlayer_Map_Refresh},
      {Maps().AuthorCaption, Map, 10, 175, 200, 20, &Qor_Text_Menu_SinglePlayer_Map_LevelAuthor},
      {Maps().AuthorLabel, Map, 20, 195, 200, 20, nullptr},
      {Maps().DescriptionLabel, Map, 10, 215, 200, 20, &Qor_Text_Menu_SinglePlayer_Map_LevelDesc},
      {Maps().DescriptionBox, Map, 10, 235, 250, 200, nullptr},
      {Maps().PreviewLabel, Map, 280, 175, 200, 20, &Qor_Text_Menu_SinglePlayer_Map_LevelPreview},
      {Maps().Preview, Map, 280, 195, 280, 250, nullptr},
      {Maps().LoadingLabel, Map, 200, 60, 200, 20, &Qor_Text_Menu_SinglePlayer_Map_Loading},
      {Options().GroundForceLabel, Adv, 10, 10, 200, 20, &Qor_Text_Menu_SinglePlayer_Adv_GroundForce},
      {Options().GroundForceEdit, Adv, 30, 35, 90, 20, nullptr},
      {Options().GameSpeedLabel, Adv, 10, 70, 200, 20, &Qor_Text_Menu_SinglePlayer_Adv_GameSpeed},
      {Options().GameSpeedBar, Adv, 30, 95, 220, 20, nullptr},
      {Options().BotsLabel, Adv, 10, 130, 200, 20, &Qor_Text_Menu_SinglePlayer_Adv_NumberOfBots},
      {Options().BotsBar, Adv, 30, 155, 220, 20, nullptr},
      {Options().DefaultsButton, Adv, 470, 425, 100, 20, &Qor_Text_Menu_SinglePlayer_Adv_ResetDefaults},
  };
  int Row = 0;
  for (const auto& Entry : Table) {
    // The entries carry no name, so the row number in the trace is what tells which control
    // failed.
    SCOPED_TRACE(Row++);
    // Has to be an ASSERT, since the next lines dereference the control.
    ASSERT_NE(Entry.control, nullptr);
    EXPECT_EQ(Entry.control->Parent(), Entry.parent);
    EXPECT_EQ(Entry.control->Left, Entry.left);
    EXPECT_EQ(Entry.control->Top, Entry.top);
    EXPECT_EQ(Entry.control->Width, Entry.width);
    EXPECT_EQ(Entry.control->Height, Entry.height);
    EXPECT_EQ(Entry.control->LanguageText, Entry.text);
    // The cast is null for anything but a label, so the caption is compared for labels only; other
    // controls are checked through their text pointer alone.
    if (const auto* Label = dynamic_cast<const TDGL_Framework_Label*>(Entry.control); Label && Entry.text) {
      EXPECT_EQ(Label->Caption, *Entry.text);
    }
  }
  EXPECT_FALSE(Galleries().LoadingLabel->Visible);
  EXPECT_FALSE(Maps().LoadingLabel->Visible);
  EXPECT_TRUE(Galleries().Preview->Zoom);
  EXPECT_EQ(Galleries().Preview->Mode, 1);
  EXPECT_EQ(Maps().Preview->Mode, 1);
  EXPECT_EQ(Maps().AuthorLabel->Caption, "");
  EXPECT_EQ(Maps().AuthorLabel->TextColor, (TVec4f{0, 1, 0, 1}));
  EXPECT_TRUE(Maps().DescriptionBox->AutoHideScrollBar);
  EXPECT_EQ(Options().GroundForceEdit->TextAlign, 1);
  EXPECT_FALSE(Options().GroundForceEdit->ClickPlacesCaret);
  // The bar starts at 0 while the speed starts at 25%, so the speed is the position plus 25: 375
  // gives 400%, and 75 gives 100%. AdvancedOptionsCases checks the same offset.
  EXPECT_EQ(Options().GameSpeedBar->Max, 375);
  EXPECT_FALSE(Options().GameSpeedBar->Vertical);
  EXPECT_EQ(Options().BotsBar->Max, 16);
  EXPECT_EQ(Options().BotsBar->Step, 1);
  const struct {
    const TDGL_Framework_ListView* list;
    std::vector<std::pair<const std::string*, float>> columns;
  } Lists[] = {
      {Galleries().ListView,
       {{&Qor_Text_Menu_SinglePlayer_Galleries_Name, 280}, {&Qor_Text_Menu_SinglePlayer_Galleries_Images, 150}}},
      {Maps().ListView,
       {{&Qor_Text_Menu_SinglePlayer_Map_Name, 200},
        {&Qor_Text_Menu_SinglePlayer_Map_Author, 190},
        {&Qor_Text_Menu_SinglePlayer_Map_Frames, 150}}}};
  for (const auto& List : Lists) {
    // The count is asserted first because the loop below asks for each column by index and
    // dereferences the result.
    ASSERT_EQ(List.list->GetColumnCount(), static_cast<int32_t>(List.columns.size()));
    for (size_t Index = 0; Index < List.columns.size(); ++Index) {
      const TDGL_Framework_ListColumn* Column = List.list->GetColumn(static_cast<int32_t>(Index));
      EXPECT_EQ(Column->Caption, *List.columns[Index].first);
      // The column keeps the address of its language variable besides the caption, so a change of
      // language can find the new title.
      EXPECT_EQ(Column->LanguageText, List.columns[Index].first);
      EXPECT_EQ(Column->Width, List.columns[Index].second);
    }
  }
  // Tab 0 is down and only the gallery root shows.
  EXPECT_TRUE(P.Tabs[0]->DownState);
  EXPECT_FALSE(P.Tabs[1]->DownState);
  EXPECT_FALSE(P.Tabs[2]->DownState);
  EXPECT_TRUE(P.Roots[0]->Visible);
  EXPECT_FALSE(P.Roots[1]->Visible);
  EXPECT_FALSE(P.Roots[2]->Visible);
}

TEST_F(SinglePlayerTest, LanguageFileRelabelsStart) {
  StartMenus();
  // The texts are global, so they are reset by a destructor: that also runs when the ASSERT below
  // leaves the test early, and later tests get the default texts back.
  struct EnglishAgain {
    ~EnglishAgain() { ResetLanguageTexts(); }
  } Reset;
  test::TempDir Dir;
  // The key in the file is the name of the variable, and its value replaces that variable's text.
  std::ofstream(Dir.path() / "Test.lng") << "[Translation]\r\nQor_Text_Menu_SinglePlayer_Map_Start=Los\r\n";
  ASSERT_TRUE(LoadLanguageFile(SystemPath(Dir.path() / "Test.lng")));
  // The button takes the new word from its language variable during this call, so it has to follow
  // the load.
  manager->UpdateLanguageTexts();
  EXPECT_EQ(Qor_Text_Menu_SinglePlayer_Map_Start, "Los");
  EXPECT_EQ(Page().StartButton->Caption, Qor_Text_Menu_SinglePlayer_Map_Start);
}

TEST_F(SinglePlayerTest, CenterPageAt1024x768) {
  StartMenus();
  iViewPortWidth = 1024;
  iViewPortHeight = 768;
  manager->UpdateLayout();
  // The page is centred: (1024 - 620) / 2 = 202, and for the top (768 - 550) / 2 = 109.
  EXPECT_EQ(Page().Form->Left, 202);
  EXPECT_EQ(Page().Form->Top, 109);
}

TEST_F(SinglePlayerTest, ShowTabCases) {
  StartMenus();
  // Tag 5 matches no tab, so every root is hidden and every tab button is up.
  // StartRefusesAnIncompleteChoice uses that state as its starting point.
  for (int32_t Tag : {0, 1, 2, 5}) {
    SCOPED_TRACE(Tag);
    Page().ShowTab(Tag);
    for (int32_t Index = 0; Index < TMenuManager_SinglePlayer::kTabCount; ++Index) {
      EXPECT_EQ(Page().Roots[Index]->Visible, Index == Tag);
      EXPECT_EQ(Page().Tabs[Index]->DownState, Index == Tag);
      const TDGL_Framework_Button& Tab = *Page().Tabs[Index];
      // The colour has to follow the down state within the same call, with no mouse event or
      // drawing in between.
      EXPECT_EQ(Tab.Color, Index == Tag ? Tab.DownColor : Tab.NormalColor);
    }
  }
}

TEST_F(SinglePlayerTest, TabClickPlaysAndShows) {
  StartMenus();
  PlayUnrelatedMenuSound();
  Page().TabClick(Page().Tabs[2]);
  EXPECT_TRUE(MenuSoundPlays(default_playlists::kBtnClick));
  EXPECT_TRUE(Page().Roots[2]->Visible);
  // A sender that is no button changes nothing.
  Page().TabClick(Page().Form);
  EXPECT_TRUE(Page().Roots[2]->Visible);
}

TEST_F(SinglePlayerTest, ShowAndCloseThroughTheManager) {
  WriteFile(folders.Galleries() / "A.qtp", GalleryBytes("Alpha", NumberedPictures(2)));
  StartMenus();
  CountingEngine Engine;
  const test::LoopbackSoundEngine Sound;
  // Set to true beforehand so that the check after opening proves the page switches it off.
  Engine.UseServerClient = true;
  // A value with one decimal shows that the edit is filled from the engine and written with two:
  // 3.5 becomes "3.50".
  Engine.Gravitation = 3.5f;
  manager->SetEngine(&Engine);
  PlayUnrelated(Sound);
  manager->ShowSinglePlayer(nullptr);
  EXPECT_FALSE(Engine.UseServerClient);
  EXPECT_TRUE(Page().Form->Visible);
  EXPECT_FALSE(manager->MainMenu->Form->Enabled);
  EXPECT_TRUE(Heard(Sound, default_playlists::kDefOpen));
  EXPECT_EQ(Options().GroundForceEdit->Caption, "3.50");
  EXPECT_EQ(manager->MainMenu->SinglePlayerButton->TagFloat, 2);
  // The scan is under way and its rows wait in the queue, so the label stays visible until
  // WaitForListScans has drained them.
  EXPECT_TRUE(Galleries().LoadingLabel->Visible);
  WaitForListScans();
  // One file gives two rows, the category header and the gallery below it; the gallery is
  // therefore index 1 in the selection that follows.
  EXPECT_EQ(Galleries().ListView->GetItemCount(), 2);

  // Moves away from the first tab and picks a row, so that the second opening has a state it could
  // lose.
  Page().ShowTab(1);
  Select(*Galleries().ListView, 1);
  manager->CloseSinglePlayer(nullptr);
  EXPECT_FALSE(Page().Form->Visible);
  EXPECT_TRUE(manager->MainMenu->Form->Enabled);
  EXPECT_TRUE(Heard(Sound, default_playlists::kDefClose));

  // The second opening starts no scan and keeps the tab and the selection.
  manager->ShowSinglePlayer(nullptr);
  // Checked straight after opening, before anything drains the queue, so a newly started scan
  // would still be seen as running.
  EXPECT_FALSE(Galleries().Scan->Running());
  EXPECT_EQ(Galleries().ListView->GetItemCount(), 2);
  EXPECT_EQ(Galleries().ListView->ItemIndex, 1);
  EXPECT_TRUE(Page().Roots[1]->Visible);

  // Escape in the menus closes the page like Cancel.
  PlayUnrelated(Sound);
  manager->MenuEscape();
  EXPECT_FALSE(Page().Form->Visible);
  EXPECT_TRUE(manager->MainMenu->Form->Enabled);
  EXPECT_TRUE(Heard(Sound, default_playlists::kDefClose));
  // While the page is open, Escape is used up by closing it and does not go on to raise the
  // confirm dialog.
  EXPECT_FALSE(manager->ConfirmDialog->Form->Visible);
  manager->SetEngine(nullptr);
}

TEST_F(SinglePlayerTest, CancelAndSinglePlayerButtonsAreWired) {
  StartMenus();
  ClickOn(*manager->MainMenu->SinglePlayerButton);
  EXPECT_TRUE(Page().Form->Visible);
  ClickOn(*Page().CancelButton);
  EXPECT_FALSE(Page().Form->Visible);
  // The click on the main menu started the list scans, so they are left to finish while the
  // manager still exists.
  WaitForListScans();
}

TEST_F(SinglePlayerTest, GalleryRowsOfTheThreeKinds) {
  WriteFile(folders.Galleries() / "A.qtp", GalleryBytes("Alpha", NumberedPictures(2)));
  // The two folder levels below the user galleries become one header, "Holiday - Rome". The row
  // shows the name stored in the gallery, "Delta", and not the file name D.qtp.
  WriteFile(folders.UserGalleries() / "Holiday" / "Rome" / "D.qtp", GalleryBytes("Delta", NumberedPictures(3)));
  StartMenus();
  manager->ShowSinglePlayer(nullptr);
  EXPECT_TRUE(Galleries().LoadingLabel->Visible);
  EXPECT_FALSE(Galleries().RefreshButton->ButtonEnabled);
  WaitForListScans();
  EXPECT_FALSE(Galleries().LoadingLabel->Visible);
  EXPECT_TRUE(Galleries().RefreshButton->ButtonEnabled);
  const TDGL_Framework_ListView& List = *Galleries().ListView;
  ASSERT_EQ(Captions(List), (std::vector<std::string>{Qor_Text_Menu_SinglePlayer_Galleries_NoCategory, "Alpha",
                                                      "Holiday - Rome", "Delta"}));
  for (int32_t Index : {0, 2}) {
    const TDGL_Framework_ListItem& Header = *List.GetItem(Index);
    EXPECT_TRUE(Header.UseCustomColor);
    EXPECT_EQ(Header.CustomColor, kHeaderColour);
    EXPECT_TRUE(Header.UseCustomAlign);
    EXPECT_EQ(Header.CustomAlign, 0);
    EXPECT_EQ(Header.HighlightMode, 1);
    // Sub item 1 holds the gallery's path. It is empty on a header, which has no file to preview
    // or start.
    EXPECT_EQ(SubItemText(Header, 1), "");
  }
  // The header for galleries without a category is a translatable text, so the row keeps a pointer
  // to its variable.
  EXPECT_EQ(List.GetItem(0)->LanguageText, &Qor_Text_Menu_SinglePlayer_Galleries_NoCategory);
  const TDGL_Framework_ListItem& Delta = *List.GetItem(3);
  EXPECT_FALSE(Delta.UseCustomColor);
  EXPECT_TRUE(Delta.UseCustomAlign);
  EXPECT_EQ(Delta.CustomAlign, 2);
  EXPECT_EQ(Delta.HighlightMode, 0);
  EXPECT_EQ(SubItemText(Delta, 0), "3");
  EXPECT_EQ(SubItemText(Delta, 1), UserGalleriesFolder + "Holiday\\Rome\\D.qtp");

  // A gallery shows its preview; a header clears it.
  Select(*Galleries().ListView, 3);
  // Three pictures are within the limit of four, so the preview holds them all.
  EXPECT_EQ(Galleries().Preview->Images.Count(), 3);
  Select(*Galleries().ListView, 2);
  EXPECT_EQ(Galleries().Preview->Images.Count(), 0);

  // Refresh: loading label, Refresh disabled and the list cleared until the scan ends.
  Galleries().Refresh();
  EXPECT_TRUE(Galleries().LoadingLabel->Visible);
  EXPECT_FALSE(Galleries().RefreshButton->ButtonEnabled);
  EXPECT_EQ(Galleries().ListView->ItemIndex, -1);
  WaitForListScans();
  // Four again and not eight: the rows of a refresh replace the old ones.
  EXPECT_EQ(Galleries().ListView->GetItemCount(), 4);
  EXPECT_TRUE(Galleries().RefreshButton->ButtonEnabled);
}

TEST_F(SinglePlayerTest, MessageRowClearsTheSelectionAndKeepsThePreview) {
  StartMenus();
  manager->ShowSinglePlayer(nullptr);
  WaitForListScans();
  const TDGL_Framework_ListView& List = *Galleries().ListView;
  // No gallery was written, so the scan ends with a single message row in place of an empty list.
  ASSERT_EQ(List.GetItemCount(), 1);
  const TDGL_Framework_ListItem& Message = *List.GetItem(0);
  EXPECT_EQ(Message.Caption, Qor_Text_Menu_SinglePlayer_Galleries_NoGallery);
  EXPECT_EQ(Message.CustomColor, kMessageColour);
  EXPECT_TRUE(Message.UseCustomColor);
  EXPECT_EQ(Message.CustomAlign, 1);
  EXPECT_EQ(Message.HighlightMode, -1);
  TglBitmap2D Kept;
  // An entry put in by hand marks the preview. It is still there after the selection, so a message
  // row, unlike a header, leaves the preview alone.
  Galleries().Preview->Images.Add(Kept, 4, 4);
  Select(*Galleries().ListView, 0);
  EXPECT_EQ(List.ItemIndex, -1);
  EXPECT_EQ(Galleries().Preview->Images.Count(), 1);
  // Kept is a local that dies before the manager does, so its entry is taken out of the box first.
  Galleries().Preview->Reset();
}

TEST(GalleryPreviewNames, FourOrFewerAreAllInNameOrder) {
  TRandomGenerator Random(7);
  // The order ignores case: "B" lands between "a" and "c", whereas a plain byte comparison would
  // put it first.
  EXPECT_EQ(ChooseGalleryPreviewNames({"d", "B", "c", "a"}, Random), (std::vector<std::string>{"a", "B", "c", "d"}));
}

TEST(GalleryPreviewNames, SevenGiveFourDifferentInNameOrder) {
  const std::vector<std::string> Names{"g", "f", "e", "d", "c", "b", "a"};
  for (uint32_t Seed : {1u, 2u, 99u, 12345u}) {
    TRandomGenerator Random(Seed);
    const std::vector<std::string> Chosen = ChooseGalleryPreviewNames(Names, Random);
    ASSERT_EQ(Chosen.size(), 4u);
    // The plain comparison is enough here because all the names are lower case.
    EXPECT_TRUE(std::is_sorted(Chosen.begin(), Chosen.end()));
    // The names are sorted, so equal ones would stand side by side and looking at neighbours finds
    // any repeat.
    EXPECT_EQ(std::adjacent_find(Chosen.begin(), Chosen.end()), Chosen.end());
  }
}

TEST(GalleryPreviewNames, RepeatedNamesEndTheDraw) {
  TRandomGenerator Random(3);
  // Seven names but just two different ones, so four different picks can never be reached. The
  // draw must end by itself and return both names once.
  EXPECT_EQ(ChooseGalleryPreviewNames({"x", "x", "x", "x", "x", "x", "y"}, Random),
            (std::vector<std::string>{"x", "y"}));
}

TEST_F(SinglePlayerTest, GalleryPreviewLoadsOwnedTexturesWithTheirSizes) {
  StartMenus();
  const fs::path File = folders.Galleries() / "G.qtp";
  WriteFile(File, GalleryBytes("G", {{"b", std::pair{800, 600}}, {"a", std::nullopt}, {"c", std::pair{10, 20}}}));
  TDGL_Framework_ImageBox& Box = *Galleries().Preview;
  // Taken before the first preview, so the checks below can tell whether the textures' memory was
  // given back.
  const int32_t MemoryBefore = iLoadedTextureMemory;
  TRandomGenerator Random(1);
  ShowGalleryPreview(Box, SystemPath(File), Random);
  ASSERT_EQ(Box.Images.Count(), 3);
  // Listed in name order a, b, c and not in the order written. The picture "a" is stored without a
  // size and is shown as 512 by 512.
  const std::pair<int32_t, int32_t> Sizes[] = {{512, 512}, {800, 600}, {10, 20}};
  for (int32_t Index = 0; Index < 3; ++Index) {
    const TDGL_Framework_ImageListEntry* Entry = Box.Images.GetEntry(Index);
    EXPECT_TRUE(Entry->Owned);
    EXPECT_EQ(Entry->Width, Sizes[Index].first) << Index;
    EXPECT_EQ(Entry->Height, Sizes[Index].second) << Index;
  }
  EXPECT_GT(iLoadedTextureMemory, MemoryBefore);
  ShowGalleryPreview(Box, "", Random);
  EXPECT_EQ(Box.Images.Count(), 0);
  // The entries own their textures, so emptying the box must free them and bring the counter back
  // to where it started.
  EXPECT_EQ(iLoadedTextureMemory, MemoryBefore);
  // A copy cut short shows none of the pictures it still holds.
  const std::string Bytes = GalleryBytes("G", {{"b", std::pair{800, 600}}, {"a", std::nullopt}, {"c", std::pair{10, 20}}});
  const fs::path Cut = folders.Galleries() / "Cut.qtp";
  // Dropping only the last byte leaves the earlier pictures in the file, yet the preview must stay
  // empty and hold no texture memory.
  WriteFile(Cut, Bytes.substr(0, Bytes.size() - 1));
  ShowGalleryPreview(Box, SystemPath(Cut), Random);
  EXPECT_EQ(Box.Images.Count(), 0);
  EXPECT_EQ(iLoadedTextureMemory, MemoryBefore);
}

TEST_F(SinglePlayerTest, GalleryPreviewOfSevenShowsFourSeeded) {
  StartMenus();
  const fs::path File = folders.Galleries() / "Seven.qtp";
  WriteFile(File, GalleryBytes("Seven", NumberedPictures(7)));
  TRandomGenerator Random(42);
  // Replaces the page's random source with a seeded one, so the same four pictures are drawn on
  // each run. It has to be set before the selection that makes the draw.
  Galleries().PreviewRandom = &Random;
  Galleries().AddRow({TGalleryRowKind::Gallery, "Seven", "7", SystemPath(File)});
  Select(*Galleries().ListView, 0);
  EXPECT_EQ(Galleries().Preview->Images.Count(), 4);
}

TEST_F(SinglePlayerTest, ASetTheBuilderSavedIsListedAndPreviewedWithOrWithoutComments) {
  // Saved as the builder saves a new set, into a category of the picture-set folder; two
  // pictures without a comment, one whose comment is only blanks.
  const std::pair<int, int> Sizes[] = {{64, 64}, {128, 64}, {32, 96}};
  test::SaveQuarteredSet(folders.UserGalleries() / "Holiday" / "Quarters.qtp", "Quarters",
                         {{Sizes[0], ""}, {Sizes[1], "  \r\n"}, {Sizes[2], ""}});
  StartMenus();
  manager->ShowSinglePlayer(nullptr);
  WaitForListScans();
  const TDGL_Framework_ListView& List = *Galleries().ListView;
  // The folder gives the category header. There is no header for galleries without a category,
  // since none lies directly in a gallery folder.
  ASSERT_EQ(Captions(List), (std::vector<std::string>{"Holiday", "Quarters"}));
  EXPECT_EQ(SubItemText(*List.GetItem(1), 0), "3");
  EXPECT_EQ(SubItemText(*List.GetItem(1), 1), UserGalleriesFolder + "Holiday\\Quarters.qtp");

  // The preview holds every picture (fewer than five), at its size before the builder scaled it.
  Select(*Galleries().ListView, 1);
  const TDGL_Framework_ImageList& Images = Galleries().Preview->Images;
  ASSERT_EQ(Images.Count(), 3);
  for (int32_t Index = 0; Index < 3; ++Index) {
    const TDGL_Framework_ImageListEntry& Entry = *Images.GetEntry(Index);
    EXPECT_EQ(Entry.Width, Sizes[Index].first) << Index;
    EXPECT_EQ(Entry.Height, Sizes[Index].second) << Index;
    ASSERT_NE(Entry.Texture, nullptr);
    // Reads the pixels back from the texture, so the picture itself is checked and not just the
    // entry that describes it.
    EXPECT_TRUE(test::HoldsQuarters(test::ReadTexture(Entry.Texture->ID()), 24)) << Index;
  }
}

TEST_F(SinglePlayerTest, MapListIsSortedAndShowsTheMapInformation) {
  // The last argument is the number of preview pictures. The three maps cover none, a few (2) and
  // more than the page will show (40).
  WriteMap(MapsDisk() / "c.qMp", "cherry", "Carl", "Red", 0);
  WriteMap(MapsDisk() / "a.qMp", "apple", "Anna", "Green", 2);
  WriteMap(UserMapsDisk() / "b.qMp", "Banana", "Bob", "Yellow", 40);
  WriteSkin(folders.Textures(), "GUIMenu.qtp", {{"skin1", 200, 0, 0}, {"no_levelpreview", 9, 9, 9}});
  StartMenus();
  manager->ShowSinglePlayer(nullptr);
  WaitForListScans();
  const TDGL_Framework_ListView& List = *Maps().ListView;
  // Maps from both folders share one list, sorted by the name stored in the map without regard to
  // case. Sorted by bytes, "Banana" would come before "apple".
  ASSERT_EQ(Captions(List), (std::vector<std::string>{"apple", "Banana", "cherry"}));
  EXPECT_EQ(SubItemText(*List.GetItem(0), 0), "Anna");
  // The list has three columns, so sub items 2 and 3 lie past the last one: they carry the path
  // and the description for the selection handler and Start.
  EXPECT_EQ(SubItemText(*List.GetItem(0), 2), MapsFolder + "a.qMp");
  EXPECT_EQ(SubItemText(*List.GetItem(0), 3), "Green");

  Select(*Maps().ListView, 0);
  std::vector<std::string> Lines;
  // Blanks at the line ends are cut before comparing, so only the visible text counts.
  for (const std::string& Line : Maps().DescriptionBox->Box->Lines.Texts()) Lines.push_back(TrimRight(Line));
  // The box shows the map's name, an empty line and then its description.
  EXPECT_EQ(Lines, (std::vector<std::string>{"apple", "", "Green"}));
  EXPECT_EQ(Maps().AuthorLabel->Caption, "Anna");
  EXPECT_EQ(Maps().Preview->Images.Count(), 2);
  EXPECT_TRUE(Maps().Preview->Images.GetEntry(0)->Owned);

  Select(*Maps().ListView, 1);
  // The map holds 40 pictures, and loading stops at the limit.
  EXPECT_EQ(Maps().Preview->Images.Count(), static_cast<int32_t>(kMaxLevelPreviewPictures));

  // No preview: the skin's picture, borrowed.
  Select(*Maps().ListView, 2);
  ASSERT_EQ(Maps().Preview->Images.Count(), 1);
  EXPECT_FALSE(Maps().Preview->Images.GetEntry(0)->Owned);

  Select(*Maps().ListView, -1);
  // Without a selection the author and the pictures are cleared, so nothing of the last map stays
  // on the page.
  EXPECT_EQ(Maps().AuthorLabel->Caption, "");
  EXPECT_EQ(Maps().Preview->Images.Count(), 0);
}

TEST_F(SinglePlayerTest, AdvancedOptionsCases) {
  StartMenus();
  CountingEngine Engine;
  manager->SetEngine(&Engine);
  Engine.Gravitation = 9.81f;
  Engine.GameSpeed = 100;
  EngineOptions.iNumberOfBots = 4;
  TMenuManager_SinglePlayer_AdvancedOptions& O = Options();
  O.LoadOptions();
  EXPECT_EQ(O.GroundForceEdit->Caption, "9.81");
  // Speed 100 less the 25 at which the bar begins gives position 75.
  EXPECT_EQ(O.GameSpeedBar->Position, 75);
  EXPECT_EQ(O.GameSpeedBar->Thumb->Caption, "100%");
  EXPECT_EQ(O.BotsBar->Position, 4);
  EXPECT_EQ(O.BotsBar->Thumb->Caption, "4");

  // A step far past the end stops at position 0, which is 25%; the opposite step stops at 375,
  // which is 400%.
  O.GameSpeedBar->ChangeBy(-1000);
  EXPECT_EQ(O.GameSpeedBar->Thumb->Caption, "25%");
  O.GameSpeedBar->ChangeBy(1000);
  EXPECT_EQ(O.GameSpeedBar->Thumb->Caption, "400%");

  O.GroundForceEdit->SetCaption("2.00");
  O.BotsBar->Position = 9;
  ClickOn(*O.DefaultsButton);
  // Called once more after the click: resetting controls that already hold the defaults must
  // change nothing.
  O.SetDefaults();
  EXPECT_EQ(O.GroundForceEdit->Caption, "9.81");
  EXPECT_EQ(O.GameSpeedBar->Thumb->Caption, "100%");
  EXPECT_EQ(O.BotsBar->Position, 4);
  Engine.Gravitation = 1;
  O.SetDefaults();
  // SetDefaults writes to the controls only. The engine keeps its value until ApplyOptions runs.
  EXPECT_EQ(Engine.Gravitation, 1);

  // Covers a number below the limit of 0.1, text, a value that parses but is no number, one too
  // large for a float, zero and an empty edit.
  for (const char* Refused : {"0.05", "abc", "nan", "1e999", "0", ""}) {
    SCOPED_TRACE(Refused);
    O.GroundForceEdit->SetCaption(Refused);
    Engine.Gravitation = 1;
    EXPECT_FALSE(O.ApplyOptions());
    // A refused value must leave the engine as it was, so the text is checked before anything is
    // stored.
    EXPECT_EQ(Engine.Gravitation, 1);
  }
  O.GroundForceEdit->SetCaption("0.1");
  // A fraction of a position is kept for the speed: 75.5 + 25 = 100.5.
  O.GameSpeedBar->Position = 75.5f;
  EXPECT_TRUE(O.ApplyOptions());
  EXPECT_FLOAT_EQ(Engine.Gravitation, 0.1f);
  EXPECT_FLOAT_EQ(Engine.GameSpeed, 100.5f);
  // The bar can rest between whole numbers, and halves go to the even neighbour: 2.5 gives 2 and
  // 3.5 gives 4. Cutting off would give 3 for the latter, and rounding halves up would give 3 for
  // the former.
  const std::pair<float, int32_t> Bots[] = {{2.5f, 2}, {3.5f, 4}, {0, 0}, {16, 16}};
  for (const auto& [Position, Stored] : Bots) {
    O.BotsBar->Position = Position;
    EXPECT_TRUE(O.ApplyOptions());
    EXPECT_EQ(EngineOptions.iNumberOfBots, Stored) << Position;
  }
  manager->SetEngine(nullptr);
}

TEST_F(SinglePlayerTest, StartRefusesAnIncompleteChoice) {
  StartMenus();
  CountingEngine Engine;
  const test::LoopbackSoundEngine Sound;
  manager->SetEngine(&Engine);
  const std::string Gallery = UserGalleriesFolder + "X.qtp";
  const struct {
    const char* name;
    std::vector<TGalleryListRow> galleries;
    int32_t gallery;
    bool map;
    const char* force;
    int32_t tab;
  } Cases[] = {
      {"no gallery row", {{TGalleryRowKind::Gallery, "X", "1", Gallery}}, -1, true, "9.81", 0},
      {"header", {{TGalleryRowKind::CategoryHeader, "Art", "", ""}}, 0, true, "9.81", 0},
      {"message row", {{TGalleryRowKind::NoGallery, "", "", ""}}, 0, true, "9.81", 0},
      {"no map", {{TGalleryRowKind::Gallery, "X", "1", Gallery}}, 0, false, "9.81", 1},
      {"ground force 0", {{TGalleryRowKind::Gallery, "X", "1", Gallery}}, 0, true, "0", 2},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.name);
    Galleries().ListView->ClearItems();
    Maps().ListView->ClearItems();
    for (const TGalleryListRow& Row : Case.galleries) Galleries().AddRow(Row);
    // The index is set without calling the handler, so a message row stays selected. Through
    // Select it would fall back to -1 and the case would only repeat the one without a row.
    Galleries().ListView->ItemIndex = Case.gallery;
    Maps().AddRow({"Hall", "", "1", MapsFolder + "Hall.qMp", ""});
    Maps().ListView->ItemIndex = Case.map ? 0 : -1;
    Options().GroundForceEdit->SetCaption(Case.force);
    // Hides every root, so the one visible after the click must have been opened by StartClick.
    Page().ShowTab(5);
    // A marker text: if it survives, Start gave up before it touched the engine.
    Engine.GalleryFileName = "unchanged";
    PlayUnrelated(Sound);
    Page().StartClick(Page().StartButton);
    // Runs whatever the click may have queued, so the empty Loaded list below proves that no load
    // was waiting.
    MainThreadQueue::Process().Drain();
    EXPECT_TRUE(Heard(Sound, default_playlists::kDefError));
    // A refused Start opens the tab where the choice is lacking: 0 for the gallery, 1 for the map,
    // 2 for the options.
    EXPECT_TRUE(Page().Roots[Case.tab]->Visible);
    EXPECT_TRUE(Page().Form->Enabled);
    EXPECT_EQ(Engine.GalleryFileName, "unchanged");
    EXPECT_TRUE(Engine.Loaded.empty());
  }
  manager->SetEngine(nullptr);
}

TEST_F(SinglePlayerTest, StartPreparesTheEngineAndQueuesTheLoad) {
  StartMenus();
  CountingEngine Engine;
  const test::LoopbackSoundEngine Sound;
  manager->SetEngine(&Engine);
  // With no skin set, Start has to give the player the default one.
  manager->SetSkinName("");
  AddValidChoice();
  PlayUnrelated(Sound);
  Page().StartClick(Page().StartButton);
  EXPECT_TRUE(Heard(Sound, default_playlists::kBtnClick));
  EXPECT_FALSE(Page().Form->Enabled);
  EXPECT_EQ(Engine.PlayerActor().SkinName, TViewerMenus::kDefaultSkinName);
  // The folder is cut from the front of the path, leaving the name relative to UserGalleriesFolder
  // with its subfolders.
  EXPECT_EQ(Engine.GalleryFileName, "Holiday\\Rome\\D.qtp");
  EXPECT_TRUE(manager->ProgressDialog->Form->Visible);
  EXPECT_EQ(manager->ProgressDialog->CaptionLabel->Caption, Qor_Text_Engine_Level_LoadingLevel);
  // The load waits for the loop's next pass.
  EXPECT_TRUE(Engine.Loaded.empty());
  // One drain stands for the loop's next pass and runs the queued load with the full map path from
  // the row.
  MainThreadQueue::Process().Drain();
  EXPECT_EQ(Engine.Loaded, (std::vector<std::string>{MapsFolder + "Hall.qMp"}));
  // The counting engine loads no level: the page is usable again.
  EXPECT_TRUE(Page().Form->Enabled);
  EXPECT_FALSE(manager->ProgressDialog->Form->Visible);

  // A gallery of the program's Galleries folder has no leading separator; a chosen skin is kept.
  test::WriteFileBytes(folders.Models() / "Robot.qMd", "");
  // The list is filled again after the model file is written, so that "Robot" is among the skins
  // when it is set by name.
  manager->OptionsMenu->PlayerPage->FillSkinList();
  manager->SetSkinName("Robot");
  Galleries().AddRow({TGalleryRowKind::Gallery, "A", "1", GalleriesFolder + "A.qtp"});
  // Index 1 is the row just added. The map chosen by AddValidChoice is still selected, so this
  // choice is complete too.
  Select(*Galleries().ListView, 1);
  Page().StartClick(Page().StartButton);
  EXPECT_EQ(Engine.GalleryFileName, "A.qtp");
  EXPECT_EQ(Engine.PlayerActor().SkinName, "Robot");
  // Runs the second load while the engine is still attached and alive.
  MainThreadQueue::Process().Drain();
  manager->SetEngine(nullptr);
}

TEST_F(SinglePlayerTest, AQueuedLoadOfAFreedPageDoesNothing) {
  StartMenus();
  CountingEngine Engine;
  manager->SetEngine(&Engine);
  AddValidChoice();
  Page().StartClick(Page().StartButton);
  manager->SetEngine(nullptr);
  // The load queued by StartClick is still waiting when its page is destroyed. Draining then runs
  // that entry, which must notice that the page is gone. The engine outlives both, so its list can
  // still be read.
  manager.reset();
  MainThreadQueue::Process().Drain();
  EXPECT_TRUE(Engine.Loaded.empty());
}

TEST_F(SinglePlayerTest, AMissingMapReportsAndEnablesThePageAgain) {
  StartMenus();
  // The real engine and not the counting one, because this test needs LoadMap to try the file and
  // report its errors.
  TQorvexEngine_MultiPlayerGame Engine;
  Engine.UseServerClient = false;  // as opening the page sets it
  std::vector<int32_t> Errors;
  Engine.OnError = [&Errors](TObject*, int32_t Code, const std::string&, const std::string&) {
    Errors.push_back(Code);
  };
  // Host and menus are given to the engine before the manager gets the engine, so both directions
  // are linked when Start is clicked.
  Engine.SetHost(&host);
  Engine.SetMenus(manager.get());
  manager->SetEngine(&Engine);
  WriteMap(MapsDisk() / "Gone.qMp", "Gone", "", "", 0);
  Galleries().AddRow({TGalleryRowKind::Gallery, "A", "1", GalleriesFolder + "A.qtp"});
  Maps().AddRow({"Gone", "", "0", MapsFolder + "Gone.qMp", ""});
  Select(*Galleries().ListView, 0);
  Select(*Maps().ListView, 0);
  // Removed between the selection and Start, like a map that vanishes after it was listed. The row
  // still holds its path, so Start accepts the choice and the failure comes from the load.
  fs::remove(MapsDisk() / "Gone.qMp");
  Page().StartClick(Page().StartButton);
  EXPECT_FALSE(Page().Form->Enabled);
  MainThreadQueue::Process().Drain();
  // The test's folders hold no player model: that error comes first.
  ASSERT_FALSE(Errors.empty());
  EXPECT_EQ(Errors.back(), 13);
  // Other errors may come before it, but 13 must be the last and must be reported once only.
  EXPECT_EQ(std::count(Errors.begin(), Errors.end(), 13), 1);
  EXPECT_FALSE(Engine.LevelIsLoaded);
  // A failed load has to hand the page back, since StartClick disabled it and the player could not
  // choose again otherwise.
  EXPECT_TRUE(Page().Form->Enabled);
  manager->SetEngine(nullptr);
  // The manager lives on until TearDown while this engine ends with the test, so the links are cut
  // on both sides.
  Engine.SetMenus(nullptr);
}

}  // namespace
}  // namespace qorvex
