// The options window in the menu manager, with the build's skin and fonts: the frame (window,
// tabs, Apply, page roots), opening and closing it, the HUD page (skin and language lists, check
// boxes) and the Audio page (volume bars, availability, logo).
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_texts.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "gui/button.h"
#include "gui/check_box.h"
#include "gui/form.h"
#include "gui/image_box.h"
#include "gui/list_view.h"
#include "gui/main_menu.h"
#include "gui/menu_confirm_dialog.h"
#include "gui/menu_dialog_support.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menu_skin_fixture.h"
#include "gui/options_menu.h"
#include "gui/options_menu_audio.h"
#include "gui/options_menu_hud.h"
#include "gui/options_menu_render.h"
#include "gui/options_menu_video.h"
#include "gui/options_pages_fixture.h"
#include "gui/scroll_bar.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"
#include "sound/volume_groups.h"
#include "support/engine_singletons.h"
#include "support/scoped_command_line.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using THud = TMenuManager_OptionsMenu_HUD;
using TOptions = TMenuManager_OptionsMenu;

// Pages that count their refreshes.
class RecordingVideo : public TMenuManager_OptionsMenu_Video {
 public:
  using TMenuManager_OptionsMenu_Video::TMenuManager_OptionsMenu_Video;
  // Counts in place of the base method, which is not called, so the numbers tell how often the
  // window asks for a refresh and nothing else happens.
  void RefreshFieldOfView() override { ++refreshes; }
  int refreshes = 0;
};
class RecordingRender : public TMenuManager_OptionsMenu_Render {
 public:
  using TMenuManager_OptionsMenu_Render::TMenuManager_OptionsMenu_Render;
  // Replaces the page's own refresh in the same way; building the page is still left to the base
  // class.
  void RefreshRender() override { ++refreshes; }
  int refreshes = 0;
};

// Sound availability for one test.
class AvailabilityScope {
 public:
  // The old value is read in the initializer, before the body overwrites it, so the destructor can
  // put it back even when a test stops early on a failed assertion.
  explicit AvailabilityScope(bool Value) : saved_(SoundLibraryAvailable()) { SetSoundLibraryAvailable(Value); }
  ~AvailabilityScope() { SetSoundLibraryAvailable(saved_); }
  // A copy would restore the saved value a second time, perhaps after another scope had set its
  // own.
  AvailabilityScope(const AvailabilityScope&) = delete;
  AvailabilityScope& operator=(const AvailabilityScope&) = delete;

 private:
  bool saved_;
};

class OptionsMenuTest : public test::OptionsPagesTest {
 protected:
  // The base fixture comes first, then the globals are saved, and only then is LanguagesFolder
  // pointed at the test's own directory. Saving later would record the temporary path as the value
  // to keep. VolumeGroups is saved too, because the volume tests write to it.
  void SetUp() override {
    OptionsPagesTest::SetUp();
    values.Save(LanguagesFolder, ConfigFolder, VolumeGroups);
    std::filesystem::create_directories(languages);
    // The folder string ends in a separator, so that a file name can follow it directly.
    LanguagesFolder = SystemPath(languages) + "\\";
  }

  // The menus started, the window shown and centred in the 800 x 600 area.
  void StartAndShow() {
    // The order matters: the controls must exist before they are laid out, and the layout must be
    // done before a test clicks, since ClickRow takes its coordinates from the absolute rectangle.
    StartMenus();
    manager->UpdateLayout();
    manager->ShowOptions(nullptr);
  }
  THud& hud() const { return *options().HUDPage; }
  TMenuManager_OptionsMenu_Audio& audio() const { return *options().AudioPage; }
  void ChooseTab(int32_t Tab) { ClickOn(*options().Tabs[static_cast<size_t>(Tab)]); }
  // A left click on row Row of List through the manager's input.
  void ClickRow(const TDGL_Framework_ListView& List, int32_t Row) {
    // Aims 20 pixels in from the left and 6 below the top of the row. Row 2 therefore lies at the
    // list's top plus the header height, two row steps and 6. The list must not be scrolled, or
    // another row is hit.
    const TGuiRect Rect = List.GetAbsoluteRect();
    const auto X = static_cast<int32_t>(Rect.Left + 20);
    const auto Y = static_cast<int32_t>(Rect.Top + TDGL_Framework_ListView::kHeaderHeight +
                                        TDGL_Framework_ListView::kRowStep * static_cast<float>(Row) + 6);
    // The press reports the left button as held in its shift state, and the release reports an
    // empty one because the button is up by then.
    manager->MouseDown(TMouseButton::mbLeft, ssLeft, X, Y);
    manager->MouseUp(TMouseButton::mbLeft, TShiftState(), X, Y);
  }
  // The tests write their files before they start the menus, because the language list is expected
  // to be filled once the menus have started.
  void WriteLanguage(const std::string& Name, const std::string& Text) const {
    test::WriteFileBytes(languages / Name, Text);
  }
  // A menu sound the options window never plays, so Plays tells what plays afterwards.
  static void PlayOther() { PlayMenuSound(default_playlists::kMultiNoConnect); }

  // Must stay declared before languages, whose initializer reads dir.path(); members are
  // initialised in the order of declaration.
  test::TempDir dir;
  std::filesystem::path languages = dir.path() / "Languages";
};

// Left and Top are relative to the parent control. The checks are not fatal, so one run reports
// each side that is off, and exact comparison works because the expected values are whole numbers.
void ExpectPlace(const TDGL_Framework_GUIObject& Control, float Left, float Top, float Width, float Height) {
  EXPECT_EQ(Control.Left, Left);
  EXPECT_EQ(Control.Top, Top);
  EXPECT_EQ(Control.Width, Width);
  EXPECT_EQ(Control.Height, Height);
}

// Starts the menus without opening the window, so this is the state right after building: form
// hidden, Video tab pressed and its page the visible one.
TEST_F(OptionsMenuTest, FrameAsBuilt) {
  StartMenus();
  const TOptions& Options = options();
  ASSERT_NE(Options.Form, nullptr);
  EXPECT_EQ(Options.Form->Parent(), manager->MenusRoot.get());
  EXPECT_EQ(Options.Form->Width, 640);
  EXPECT_EQ(Options.Form->Height, 430);
  EXPECT_FALSE(Options.Form->Visible);
  // Compares addresses, not contents: the caption has to refer to the title variable itself, so
  // that it can follow a change of language.
  EXPECT_EQ(Options.Form->Children.GetItem(TMenuManager_Base::kFormCaptionIndex)->LanguageText,
            &Qor_Text_Menu_Options_Title);
  const std::array<const char*, TOptions::kTabCount> Captions = {"Video", "Render", "Audio", "Player", "Input", "HUD"};
  for (int32_t Tab = 0; Tab < TOptions::kTabCount; ++Tab) {
    SCOPED_TRACE(Tab);
    const TDGL_Framework_Button& Button = *Options.Tabs[static_cast<size_t>(Tab)];
    // The tabs lie edge to edge. The sixth starts at 20 + 5 * 100 = 520 and ends at 620, which
    // leaves the same margin of 20 on the right of the 640 wide form as on the left.
    ExpectPlace(Button, 20 + 100 * static_cast<float>(Tab), 30, 100, 20);
    EXPECT_EQ(Button.Tag, Tab);
    EXPECT_EQ(Button.Caption, Captions[static_cast<size_t>(Tab)]);
    EXPECT_EQ(Button.DownState, Tab == TOptions::kVideoTab);
    const TDGL_Framework_GUIObject& Root = *Options.PageRoots[static_cast<size_t>(Tab)];
    EXPECT_EQ(Root.Parent(), Options.Form);
    // A page root ends at 55 + 340 = 395, just above the Apply button at 400, and is as wide as
    // the six tabs together.
    ExpectPlace(Root, 20, 55, 600, 340);
    EXPECT_EQ(Root.Color, (TVec4f{0, 0, 0, 0}));
    EXPECT_EQ(Root.Visible, Tab == TOptions::kVideoTab);
  }
  ExpectPlace(*Options.ApplyButton, 520, 400, 100, 20);
  EXPECT_EQ(Options.ApplyButton->Caption, "Apply");
  // Each page builds into its own root.
  EXPECT_EQ(hud().SkinList->Parent(), Options.PageRoots[TOptions::kHUDTab]);
  EXPECT_EQ(audio().VolumeBars[0]->Parent(), Options.PageRoots[TOptions::kAudioTab]);
}

TEST_F(OptionsMenuTest, CenterPageCentresTheWindowInTheRenderArea) {
  StartMenus();
  // Changed after the menus have started, so the new position can only come from the UpdateLayout
  // call below. It is (1024 - 640) / 2 = 192 and (768 - 430) / 2 = 169.
  iViewPortWidth = 1024;
  iViewPortHeight = 768;
  manager->UpdateLayout();
  EXPECT_EQ(options().Form->Left, 192);
  EXPECT_EQ(options().Form->Top, 169);
}

TEST_F(OptionsMenuTest, EachTabShowsExactlyItsPageAndRefreshesIt) {
  // The recording pages go in before the menus start, so that the window builds and refreshes
  // these. The options window owns them after the reset; the raw pointers here only read the
  // counters.
  auto* Video = new RecordingVideo(&options());
  auto* Render = new RecordingRender(&options());
  options().VideoPage.reset(Video);
  options().RenderPage.reset(Render);
  StartAndShow();
  // Building refreshed both once, opening once more.
  EXPECT_EQ(Video->refreshes, 2);
  EXPECT_EQ(Render->refreshes, 2);
  TQorvexEngine_MultiPlayerGame& Engine = *engine;

  // Visits all six tabs. It begins away from Video, the page already shown at the start, and
  // returns to HUD at the end, so a page is also shown again after others.
  const std::array<int32_t, 7> Order = {TOptions::kHUDTab,    TOptions::kRenderTab, TOptions::kAudioTab,
                                        TOptions::kPlayerTab, TOptions::kInputTab,  TOptions::kVideoTab,
                                        TOptions::kHUDTab};
  for (const int32_t Shown : Order) {
    SCOPED_TRACE(Shown);
    // Changed behind the pages' backs.
    Engine.SmoothWalking = !Engine.SmoothWalking;
    EngineOptions.bShowBotChat = !EngineOptions.bShowBotChat;
    VolumeGroups[3] = 40 + Shown;
    const int VideoBefore = Video->refreshes;
    const int RenderBefore = Render->refreshes;
    // Replaces the click sound of the previous round, so that finding it again below proves that
    // this click played it.
    PlayOther();
    ChooseTab(Shown);
    EXPECT_TRUE(Plays(default_playlists::kBtnClick));
    for (int32_t Tab = 0; Tab < TOptions::kTabCount; ++Tab) {
      EXPECT_EQ(options().PageRoots[static_cast<size_t>(Tab)]->Visible, Tab == Shown) << Tab;
      EXPECT_EQ(options().Tabs[static_cast<size_t>(Tab)]->DownState, Tab == Shown) << Tab;
    }
    // Checks both counters in each round, so a tab that also refreshed a page it does not show
    // would fail, as would a double refresh.
    EXPECT_EQ(Video->refreshes, VideoBefore + (Shown == TOptions::kVideoTab ? 1 : 0));
    EXPECT_EQ(Render->refreshes, RenderBefore + (Shown == TOptions::kRenderTab ? 1 : 0));
    if (Shown == TOptions::kHUDTab) {
      EXPECT_EQ(hud().Boxes[THud::kSmoothWalking]->Checked, Engine.SmoothWalking);
      EXPECT_EQ(hud().Boxes[THud::kShowBotChat]->Checked, EngineOptions.bShowBotChat);
    }
    if (Shown == TOptions::kAudioTab) {
      EXPECT_EQ(audio().VolumeBars[3]->Position, static_cast<float>(40 + Shown));
      // Audio is the third tab, index 2, so the stored volume is 42, and 42 / 255 is 16.47
      // percent, shown as 16%.
      EXPECT_EQ(audio().VolumeBars[3]->Thumb->Caption, "16%");
    }
  }
}

TEST_F(OptionsMenuTest, ATabWhoseTagAScriptChangedShowsNoPage) {
  StartAndShow();
  // The page is picked by the button's Tag and not by its place in the array. 77 matches no tab,
  // so each page is hidden and each button released, the Video tab included.
  options().Tabs[TOptions::kAudioTab]->Tag = 77;
  ChooseTab(TOptions::kAudioTab);
  for (const TDGL_Framework_GUIObject* Root : options().PageRoots) EXPECT_FALSE(Root->Visible);
  for (const TDGL_Framework_Button* Tab : options().Tabs) EXPECT_FALSE(Tab->DownState);
}

TEST_F(OptionsMenuTest, OptionsAndApplyOpenAndCloseTheWindow) {
  StartMenus();
  manager->UpdateLayout();
  TDGL_Framework_Form& Main = *manager->MainMenu->Form;
  PlayOther();
  ClickOn(*manager->MainMenu->OptionsButton);
  EXPECT_TRUE(options().Form->Visible);
  // The main menu stays there but takes no input while the options window is open; Apply has to
  // enable it again.
  EXPECT_FALSE(Main.Enabled);
  EXPECT_TRUE(Plays(default_playlists::kDefOpen));

  // Escape in the menus asks nothing while the window shows.
  PlayOther();
  manager->MenuEscape();
  EXPECT_FALSE(manager->ConfirmDialog->Form->Visible);
  EXPECT_FALSE(Plays(default_playlists::kDefWarning));

  ClickOn(*options().ApplyButton);
  EXPECT_FALSE(options().Form->Visible);
  EXPECT_TRUE(Main.Enabled);
  EXPECT_TRUE(Plays(default_playlists::kDefClose));

  // The same call now does open the question, which shows that the open window was what held it
  // back before.
  manager->MenuEscape();
  EXPECT_TRUE(manager->ConfirmDialog->Form->Visible);
}

// A HUD check box and where its value lives.
struct HudBoxCase {
  // The getter receives the engine because smooth walking is stored there, while the other three
  // settings are in the global EngineOptions and ignore the argument. A lambda without captures
  // converts to this plain function pointer.
  THud::THudBox box;
  const char* name;
  bool (*stored)(const TQorvexEngine_MultiPlayerGame& Engine);
};

// OptionsMenuTest is already a complete fixture, so the parameter is added through
// WithParamInterface instead of TestWithParam.
class HudBoxTest : public OptionsMenuTest, public testing::WithParamInterface<HudBoxCase> {};

TEST_P(HudBoxTest, AClickPlaysAndStoresAtOnce) {
  StartAndShow();
  const TQorvexEngine_MultiPlayerGame& Engine = *engine;
  ChooseTab(TOptions::kHUDTab);
  TDGL_Framework_CheckBox& Box = *hud().Boxes[GetParam().box];
  // Two clicks cover switching on and switching off, whatever the setting was at the start, and
  // bring it back to that value.
  for (int Click = 0; Click < 2; ++Click) {
    const bool Before = GetParam().stored(Engine);
    EXPECT_EQ(Box.Checked, Before);
    PlayOther();
    ClickOn(Box);
    EXPECT_TRUE(Plays(default_playlists::kBtnClick));
    EXPECT_EQ(Box.Checked, !Before);
    EXPECT_EQ(GetParam().stored(Engine), !Before);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, HudBoxTest,
    testing::Values(
        HudBoxCase{THud::kShowPlayBackStatus, "PlayBackStatus",
                   [](const TQorvexEngine_MultiPlayerGame&) { return EngineOptions.bShowPlayListStatus; }},
        HudBoxCase{THud::kShowPictureComment, "PictureComment",
                   [](const TQorvexEngine_MultiPlayerGame&) { return EngineOptions.bShowPictureComment; }},
        HudBoxCase{THud::kSmoothWalking, "SmoothWalking",
                   [](const TQorvexEngine_MultiPlayerGame& Engine) { return Engine.SmoothWalking; }},
        HudBoxCase{THud::kShowBotChat, "BotChat",
                   [](const TQorvexEngine_MultiPlayerGame&) { return EngineOptions.bShowBotChat; }}),
    [](const testing::TestParamInfo<HudBoxCase>& Info) { return std::string(Info.param.name); });

TEST_F(OptionsMenuTest, RefreshHudCheckBoxesShowsTheSettings) {
  StartMenus();
  for (const bool Value : {true, false}) {
    EngineOptions.bShowPlayListStatus = Value;
    // Set opposite to the other two, so a box wired to the wrong setting shows up in both rounds.
    EngineOptions.bShowPictureComment = !Value;
    EngineOptions.bShowBotChat = Value;
    manager->SetHudCheckBoxes({});
    EXPECT_EQ(hud().Boxes[THud::kShowPlayBackStatus]->Checked, Value);
    EXPECT_EQ(hud().Boxes[THud::kShowPictureComment]->Checked, !Value);
    EXPECT_EQ(hud().Boxes[THud::kShowBotChat]->Checked, Value);
  }
}

TEST_F(OptionsMenuTest, SkinRowsFollowAndSetTheSkin) {
  StartAndShow();
  ChooseTab(TOptions::kHUDTab);
  const TDGL_Framework_ListView& Skins = *hud().SkinList;
  ASSERT_EQ(Skins.GetItemCount(), 4);
  const std::array<const char*, 4> Captions = {"Dark", "Blue", "Green", "Fuchsia"};
  for (int32_t Row = 0; Row < 4; ++Row) {
    EXPECT_EQ(Skins.GetItem(Row)->Caption, Captions[static_cast<size_t>(Row)]);
    // The first sub-item holds the texture name of the skin, numbered from 1 while rows count from
    // 0: row 2 carries "skin3".
    EXPECT_EQ(Skins.GetItem(Row)->SubItems.GetText(0), "skin" + std::to_string(Row + 1));
  }
  EXPECT_EQ(Skins.ItemIndex, 0);

  ClickRow(Skins, 2);
  EXPECT_EQ(Skins.ItemIndex, 2);
  EXPECT_EQ(manager->SkinName, "skin3");
  // The samples are the window, one of its tabs, the list itself and the main menu's form, so the
  // skin has to reach controls outside the options window too.
  for (const TDGL_Framework_GUIObject* Control :
       {static_cast<const TDGL_Framework_GUIObject*>(options().Form), static_cast<const TDGL_Framework_GUIObject*>(
                                                                          options().Tabs[0]),
        static_cast<const TDGL_Framework_GUIObject*>(&Skins), static_cast<const TDGL_Framework_GUIObject*>(
                                                                  manager->MainMenu->Form)}) {
    EXPECT_EQ(Control->TextureName, "skin3");
  }

  // Here the change comes from code and not from a click, and the list has to follow it. Names are
  // matched with their case, so "Skin2" below fits no row and clears the selection.
  manager->SetSkin("skin2");
  EXPECT_EQ(Skins.ItemIndex, 1);
  manager->SetSkin("Skin2");
  EXPECT_EQ(Skins.ItemIndex, -1);
}

TEST_F(OptionsMenuTest, LanguageRowsInNameOrderWithTheirFacts) {
  // The files are written out of order and with mixed case in name and extension. The text file
  // and the folder called x.lng must not become rows.
  WriteLanguage("b.lng", "[Language.About]\r\nLanguageName=Beta\r\nAuthor=Bea\r\nVersion=2\r\n");
  WriteLanguage("A.LNG", "[Language.About]\r\nLanguageName=Alpha\r\nAuthor=Al\r\nVersion=1.3\r\n");
  WriteLanguage("c.lng", "[Language.About]\r\nAuthor=Cy\r\n");
  WriteLanguage("notes.txt", "[Language.About]\r\nLanguageName=Text\r\n");
  std::filesystem::create_directory(languages / "x.lng");
  StartMenus();
  const TDGL_Framework_ListView& List = *hud().LanguageList;
  ASSERT_EQ(List.GetItemCount(), 3);
  // Each row lists the caption, author, version and file name. The third file has no LanguageName,
  // so its caption falls back to the file name without extension, and its missing version becomes
  // an empty text.
  const std::array<std::array<const char*, 4>, 3> Rows = {
      {{"Alpha", "Al", "1.3", "A.LNG"}, {"Beta", "Bea", "2", "b.lng"}, {"c", "Cy", "", "c.lng"}}};
  for (int32_t Row = 0; Row < 3; ++Row) {
    const TDGL_Framework_ListItem& Item = *List.GetItem(Row);
    const auto& Expected = Rows[static_cast<size_t>(Row)];
    EXPECT_EQ(Item.Caption, Expected[0]);
    // Fatal, because the loop after it reads three sub-items by index.
    ASSERT_EQ(Item.SubItems.Count(), 3);
    for (int32_t Sub = 0; Sub < 3; ++Sub) EXPECT_EQ(Item.SubItems.GetText(Sub), Expected[static_cast<size_t>(Sub + 1)]);
  }
  // No current language: the first row.
  EXPECT_EQ(List.ItemIndex, 0);
  // The configuration's choice, in another case.
  manager->SelectLanguage("B.LNG");
  EXPECT_EQ(List.ItemIndex, 1);
  // The name comes from the row, in the spelling of the file on disk, and not from the spelling
  // that was asked for.
  EXPECT_EQ(hud().SelectedLanguageFile(), "b.lng");
  // No match keeps the selection.
  manager->SelectLanguage("none.lng");
  EXPECT_EQ(List.ItemIndex, 1);
}

TEST_F(OptionsMenuTest, AnEmptyLanguagesFolderGivesNoRows) {
  // The folder itself exists, as SetUp creates it; only files are lacking. With no row to choose,
  // the index is -1 and not 0.
  StartMenus();
  EXPECT_EQ(hud().LanguageList->GetItemCount(), 0);
  EXPECT_EQ(hud().LanguageList->ItemIndex, -1);
}

// A language file that changes the window's texts.
constexpr char kGerman[] =
    "[Language.About]\r\nLanguageName=Deutsch\r\n[Translation]\r\n"
    "Qor_Text_Menu_Options_VideoTab=Bild\r\n"
    "Qor_Text_Menu_Options_HUD_SmoothWalking=Weich gehen\r\n"
    "Qor_Text_Menu_Options_Render_MenuSkin_Select=Hautwahl\r\n"
    "Qor_Text_Menu_Options_Render_MenuSkin_Title=Haut\r\n"
    "Qor_Text_Menu_Options_Render_MenuSkin_Green=Gruen\r\n"
    "Qor_Text_Menu_Options_Sound_MenuSoundVolume=Menuetoene\r\n";

TEST_F(OptionsMenuTest, ChoosingALanguageRelabelsTheWindowAtOnce) {
  WriteLanguage("a.lng", "[Language.About]\r\nLanguageName=English\r\n");
  WriteLanguage("de.lng", kGerman);
  const std::string Before = test::ReadFileBytes(languages / "de.lng");
  StartAndShow();
  ChooseTab(TOptions::kHUDTab);
  // Sorted by name, a.lng is row 0 and already selected, so de.lng is row 1 and the click is a
  // real change of selection.
  ClickRow(*hud().LanguageList, 1);
  EXPECT_EQ(options().Tabs[TOptions::kVideoTab]->Caption, "Bild");
  EXPECT_EQ(hud().Boxes[THud::kSmoothWalking]->Caption, "Weich gehen");
  EXPECT_EQ(hud().SkinLabel->Caption, "Hautwahl");
  EXPECT_EQ(hud().SkinList->GetColumn(0)->Caption, "Haut");
  EXPECT_EQ(hud().SkinList->GetItem(2)->Caption, "Gruen");
  // The Audio page is hidden at this moment, so the new texts have to reach all pages and not just
  // the one on show.
  EXPECT_EQ(audio().VolumeLabels[1]->Caption, "Menuetoene");
  // Fixed English texts.
  EXPECT_EQ(hud().LanguageLabel->Caption, "Select language");
  EXPECT_EQ(hud().LanguageList->GetColumn(0)->Caption, "Language");
  EXPECT_EQ(hud().LanguageList->GetColumn(1)->Caption, "Author");
  EXPECT_EQ(hud().LanguageList->GetColumn(2)->Caption, "Version");
  // Without "-savelanguage" the file stays as it was.
  EXPECT_EQ(test::ReadFileBytes(languages / "de.lng"), Before);
}

TEST_F(OptionsMenuTest, SaveLanguageWritesTheChosenFileBack) {
  const test::ScopedCommandLine Line({"-savelanguage"});
  WriteLanguage("a.lng", "[Language.About]\r\nLanguageName=English\r\n");
  WriteLanguage("de.lng", kGerman);
  StartAndShow();
  ChooseTab(TOptions::kHUDTab);
  ClickRow(*hud().LanguageList, 1);
  const std::string Written = test::ReadFileBytes(languages / "de.lng");
  // The file on disk had no entry for the Audio tab, so this line shows that texts it lacks are
  // added with their current value, while its own translation, checked next, is kept.
  EXPECT_NE(Written.find("Qor_Text_Menu_Options_AudioTab=Audio"), std::string::npos);
  EXPECT_NE(Written.find("Qor_Text_Menu_Options_VideoTab=Bild"), std::string::npos);
}

TEST_F(OptionsMenuTest, ARowNamingAFileOutsideTheFolderLoadsAndWritesNothing) {
  // With this switch on, a language that loads is also written back, so the test can see both
  // effects: a changed caption and a changed file.
  const test::ScopedCommandLine Line({"-savelanguage"});
  WriteLanguage("a.lng", "[Language.About]\r\nLanguageName=English\r\n");
  WriteLanguage("de.lng", kGerman);
  // The file the row would name, beside the languages folder.
  test::WriteFileBytes(dir.path() / "x.lng", kGerman);
  const std::string Outside = test::ReadFileBytes(dir.path() / "x.lng");
  StartAndShow();
  ChooseTab(TOptions::kHUDTab);
  // Tries both separators, since either can lead out of the folder on Windows.
  for (const char* Name : {"..\\x.lng", "../x.lng"}) {
    SCOPED_TRACE(Name);
    // Sub-item 2 is the file name that a click on the row uses. Only this text changes; the row's
    // caption and place stay as they were.
    hud().LanguageList->GetItem(1)->SubItems.SetText(2, Name);
    ClickRow(*hud().LanguageList, 1);
    // The row is still selected in the list; what must not happen is the loading. The file's
    // translation would have turned the tab's "Video" into "Bild".
    EXPECT_EQ(hud().LanguageList->ItemIndex, 1);
    EXPECT_EQ(options().Tabs[TOptions::kVideoTab]->Caption, "Video");
    EXPECT_EQ(test::ReadFileBytes(dir.path() / "x.lng"), Outside);
    // Moves the selection back, so that the click in the next round changes it again. a.lng holds
    // no translations, so the tab keeps its caption "Video".
    ClickRow(*hud().LanguageList, 0);
  }
  // A row stripped of its sub-items does nothing either.
  hud().LanguageList->GetItem(1)->SubItems.Clear();
  ClickRow(*hud().LanguageList, 1);
  EXPECT_EQ(options().Tabs[TOptions::kVideoTab]->Caption, "Video");
}

// A bar position, its caption and the stored volume.
struct VolumeCase {
  // A bar's position may be fractional, while the stored group volume is a whole number, so the
  // two can differ.
  float position;
  const char* caption;
  int32_t stored;
};

class VolumeBarTest : public OptionsMenuTest, public testing::WithParamInterface<VolumeCase> {};

TEST_P(VolumeBarTest, APositionShowsItsShareAndStoresTheGroup) {
  StartMenus();
  for (int32_t Group = 0; Group < kVolumeGroupCount; ++Group) {
    SCOPED_TRACE(Group);
    TDGL_Framework_ScrollBar& Bar = *audio().VolumeBars[static_cast<size_t>(Group)];
    EXPECT_EQ(Bar.Max, 255);
    Bar.Position = GetParam().position;
    // Setting the position directly is followed by a change of zero, which makes the bar handle
    // its position as changed without moving it.
    Bar.ChangeBy(0);
    EXPECT_EQ(Bar.Thumb->Caption, GetParam().caption);
    EXPECT_EQ(VolumeGroups[static_cast<size_t>(Group)], GetParam().stored);
  }
}

// Stored values round halves to the even number: 127.5 becomes 128 and 126.5 becomes 126. The
// caption is worked out from the position itself: 126.5 / 255 is 49.6 percent and shows 50%,
// whereas the stored 126 would give 49%.
INSTANTIATE_TEST_SUITE_P(Positions, VolumeBarTest,
                         testing::Values(VolumeCase{0, "0%", 0}, VolumeCase{128, "50%", 128},
                                         VolumeCase{255, "100%", 255}, VolumeCase{127.5f, "50%", 128},
                                         VolumeCase{126.5f, "50%", 126}));

TEST_F(OptionsMenuTest, BarsStartAtFullAndRefreshFromTheGroups) {
  StartMenus();
  // Before the first refresh a thumb shows the plain number 255; the percentage appears once
  // RefreshVolumes or a change of the bar has run.
  for (const TDGL_Framework_ScrollBar* Bar : audio().VolumeBars) EXPECT_EQ(Bar->Thumb->Caption, "255");
  // Chosen to give whole percentages, as in 51 / 255 = 20%, except for the last: 128 / 255 is 50.2
  // percent and shows 50%.
  VolumeGroups = {255, 0, 51, 102, 204, 128};
  audio().RefreshVolumes();
  const std::array<const char*, kVolumeGroupCount> Captions = {"100%", "0%", "20%", "40%", "80%", "50%"};
  for (int32_t Group = 0; Group < kVolumeGroupCount; ++Group) {
    const auto Index = static_cast<size_t>(Group);
    EXPECT_EQ(audio().VolumeBars[Index]->Position, static_cast<float>(VolumeGroups[Index]));
    EXPECT_EQ(audio().VolumeBars[Index]->Thumb->Caption, Captions[Index]);
  }
}

TEST_F(OptionsMenuTest, APlayingStreamTakesTheNewVolumeAtOnce) {
  StartMenus();
  PlayOther();
  TQorSound_StreamEntry* Stream = ProcessSoundEngine()->Streams->FindByName(default_playlists::kMenuSound);
  ASSERT_NE(Stream, nullptr);
  // Puts the playing stream under group 1, the one that the second bar controls. The master group
  // is set to 255 next, so at first it leaves that volume unscaled.
  Stream->Playlist->VolumeGroup = 1;
  VolumeGroups[0] = 255;
  TDGL_Framework_ScrollBar& MenuSounds = *audio().VolumeBars[1];
  MenuSounds.Position = 128;
  MenuSounds.ChangeBy(0);
  EXPECT_EQ(Stream->Volume, 128);
  // The master group scales it.
  TDGL_Framework_ScrollBar& Master = *audio().VolumeBars[0];
  Master.Position = 128;
  Master.ChangeBy(0);
  // The stream is at 128 * 128 / 255 = 64.25, kept as 64, without being started again.
  EXPECT_EQ(Stream->Volume, 64);
}

TEST_F(OptionsMenuTest, WithoutSoundOnlyTheNoticeButtonAndLogoShow) {
  // Declared before the menus start, so the page is already built without sound; the earlier
  // setting returns when the test ends.
  const AvailabilityScope Scope(false);
  StartMenus();
  const TMenuManager_OptionsMenu_Audio& Page = audio();
  // The playlist editor button and the logo are expected in both states, so this one check serves
  // for each switch between them.
  auto ExpectAvailable = [&Page](bool Available) {
    for (int32_t Group = 0; Group < kVolumeGroupCount; ++Group) {
      EXPECT_EQ(Page.VolumeLabels[static_cast<size_t>(Group)]->Visible, Available);
      EXPECT_EQ(Page.VolumeBars[static_cast<size_t>(Group)]->Visible, Available);
    }
    EXPECT_EQ(Page.NotAvailableLabel->Visible, !Available);
    EXPECT_TRUE(Page.PlayListEditorButton->Visible);
    EXPECT_TRUE(Page.LogoBox->Visible);
  };
  ExpectAvailable(false);
  EXPECT_EQ(Page.NotAvailableLabel->TextColor, (TVec4f{1, 0, 0, 1}));
  EXPECT_EQ(Page.NotAvailableLabel->TextAlign, 2);
  ExpectPlace(*Page.NotAvailableLabel, 10, 120, 580, 20);
  // Setting the flag alone is not expected to alter the page: RefreshVolumes, or opening the
  // window as further down, brings the controls in line with it.
  SetSoundLibraryAvailable(true);
  audio().RefreshVolumes();
  ExpectAvailable(true);
  // Lost later: the next opening shows the notice.
  SetSoundLibraryAvailable(false);
  manager->ShowOptions(nullptr);
  ExpectAvailable(false);
}

TEST_F(OptionsMenuTest, TheLogoIsOneOwnedRepeatingTextureFreedWithTheWindow) {
  // Taken before the package is opened, so the comparison at the end covers everything this test
  // loads.
  const int32_t Start = iLoadedTextureMemory;
  auto Pool = std::make_unique<TLevel_TexturePoolEntry>();
  ASSERT_TRUE(Pool->OpenFile(test::ShippedSkinPath()));
  // A page of its own, outside the options window, so that its controls can be destroyed while the
  // test goes on. It needs its skin pool and root set before BuildPage, and the local pointer
  // keeps ownership of the root.
  TMenuManager_OptionsMenu_Audio Page(manager->MainMenu.get());
  Page.SkinPool = Pool.get();
  auto PageRoot = NewGuiObject<TDGL_Framework_GUIObject>();
  Page.PageRoot = PageRoot.get();
  Page.BuildPage();
  const TDGL_Framework_ImageBox& Box = *Page.LogoBox;
  ExpectPlace(Box, 10, 268, 580, 62);
  EXPECT_EQ(Box.Mode, 1);
  EXPECT_EQ(Box.Border, 0);
  EXPECT_TRUE(Box.ScrollTexture);
  EXPECT_FLOAT_EQ(Box.ScrollSpeed, -0.1f);
  ASSERT_EQ(Box.Images.Count(), 1);
  const TDGL_Framework_ImageListEntry& Entry = *Box.Images.GetEntry(0);
  EXPECT_EQ(Entry.Width, 800);
  EXPECT_EQ(Entry.Height, 86);
  EXPECT_TRUE(Entry.Owned);
  // The number is copied out now, because the entry and its texture object are gone by the time it
  // is checked again.
  const GLuint Texture = Entry.Texture->ID();
  // glGetTexParameteriv reads from the texture bound to the target, so the logo has to be bound
  // before its wrap modes are asked for.
  glBindTexture(GL_TEXTURE_2D, Texture);
  for (const GLenum Axis : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T, GL_TEXTURE_WRAP_R}) {
    GLint Wrap = 0;
    glGetTexParameteriv(GL_TEXTURE_2D, Axis, &Wrap);
    EXPECT_EQ(Wrap, GL_REPEAT) << Axis;
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  // Shows that the counter did rise; without this, returning to the starting value would prove
  // nothing.
  EXPECT_GT(iLoadedTextureMemory, Start);
  // Letting go of the root is not enough by itself: the flush completes the freeing of the
  // controls, and the texture and the memory counter are checked after both steps.
  PageRoot.reset();
  FlushFreedGuiObjects();
  EXPECT_FALSE(glIsTexture(Texture));
  // The package is still open here, so it was the image box that held the counted memory, not the
  // pool.
  EXPECT_EQ(iLoadedTextureMemory, Start);
}

TEST_F(OptionsMenuTest, ASkinWithoutTheLogoLeavesTheBoxEmpty) {
  // Writes the other skin before the menus start, since the page looks for its logo while it is
  // being built. The box is still created and simply holds no image.
  WriteStandardSkin();
  StartMenus();
  EXPECT_EQ(audio().LogoBox->Images.Count(), 0);
}

}  // namespace
}  // namespace qorvex
