// The in-game menu in the menu manager with a recording engine, host and client: the tabs and
// pages by game mode, ShowPage, the button pages, the map and gallery pages on a server (lists,
// requests, previews and the confinement of the server's names), players and bans, settings and
// the exit page.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/language_texts.h"
#include "core/texture_pool_entry.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/hud_message_box.h"
#include "gui/ingame_menu.h"
#include "gui/ingame_menu_client.h"
#include "gui/ingame_menu_client_bridge.h"
#include "gui/lobby.h"
#include "gui/menu_manager_fixture.h"
#include "gui/menu_preview_fixture.h"
#include "gui/menu_skin_fixture.h"
#include "gui/menu_skin_parts.h"
#include "gui/single_player_menu.h"
#include "gui/text_contrast.h"
#include "platform/disk_path.h"
#include "platform/gl_window_font.h"
#include "platform/main_thread_queue.h"
#include "script/date_time.h"
#include "sound/default_playlists.h"
#include "sound/sound_engine.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"
#include "support/shipped_game_music.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::MenuManagerTest;

// The tags name pages for ShowPage and Menu->Tab and say nothing about the order of the tabs: the
// page with tag 7 has the second tab, at 105. Tag 0 is the main page and is written as a plain 0
// below.
constexpr int32_t kPostFilterTag = 7;
constexpr int32_t kMapTag = 1;
constexpr int32_t kGalleryTag = 2;
constexpr int32_t kSettingsTag = 3;
constexpr int32_t kPlayersTag = 4;
constexpr int32_t kExitTag = 6;

// The engine's steps the menu takes, recorded instead of done.
class RecordingEngine : public TQorvexEngine_MultiPlayerGame {
 public:
  void LoadMap(const std::string& FileName) override { Calls.push_back("LoadMap " + FileName); }
  // "Unload" stands for a call that frees the textures and "Unload keep" for one that doesn't, so
  // a test that expects "Unload" checks the argument as well as the call.
  void UnloadLevel(bool FreeTextures) override { Calls.push_back(FreeTextures ? "Unload" : "Unload keep"); }
  void SetPostFilter(uint8_t Type) override { Calls.push_back("PostFilter " + std::to_string(Type)); }
  void CenterMouse() override { Calls.push_back("CenterMouse"); }
  // In the order of the calls. Tests compare the whole list where an extra step would be wrong,
  // and back() where the last step is enough.
  std::vector<std::string> Calls;
};

// Stands in for the connection to a server. Requests are written to Calls as text, in order, and
// nothing answers them: a test that needs an answer adds the rows itself, with AddMap or
// AddBanEntry for example. The two queries return the fields Settings and PlayerRows, which a test
// fills beforehand.
class RecordingClient : public TIngameMenuClient {
 public:
  void RequestMapList() override { Calls.push_back("RequestMapList"); }
  void RequestGalleryList() override { Calls.push_back("RequestGalleryList"); }
  void RequestBannedIDs() override { Calls.push_back("RequestBannedIDs"); }
  void ChangeMap(const std::string& Name) override { Calls.push_back("ChangeMap " + Name); }
  void ChangeGallery(const std::string& Name) override { Calls.push_back("ChangeGallery " + Name); }
  void KickPlayer(int32_t ID) override { Calls.push_back("Kick " + std::to_string(ID)); }
  void BanPlayer(int32_t ID) override { Calls.push_back("Ban " + std::to_string(ID)); }
  // A refused text leaves no trace in Calls, so a test can tell a refusal from a request that went
  // out. The page must keep the ban's row when this returns false.
  bool UnbanID(const std::string& Text) override {
    if (Text != AcceptedID) return false;
    Calls.push_back("Unban " + Text);
    return true;
  }
  void RequestType(int32_t Type, const std::string& Password) override {
    Calls.push_back("RequestType " + std::to_string(Type) + " '" + Password + "'");
  }
  // The numbers are kept as floats beside the text so that they can be compared exactly, without
  // the rounding of a printed form. Both lists grow by one with a call, so GameSettings[1] belongs
  // to the second click on Apply.
  void SendGameSettings(float GroundForce, float GameSpeed, const std::string& Password) override {
    GameSettings.push_back({GroundForce, GameSpeed});
    Calls.push_back("GameSettings " + Password);
  }
  void SendServerSettings(const std::string& Name, int32_t MaxPlayers, int32_t MaxConnections,
                          const std::string& News, bool NickChangeable, bool FilesDownloadable) override {
    // The two flags print as 1 or 0. With name "Hall of Fame", limits 8 and 32, news "Welcome",
    // nick changes allowed and downloads refused, the line reads "ServerSettings Hall of Fame 8 32
    // Welcome 1 0".
    Calls.push_back("ServerSettings " + Name + " " + std::to_string(MaxPlayers) + " " +
                    std::to_string(MaxConnections) + " " + News + " " + std::to_string(NickChangeable) + " " +
                    std::to_string(FilesDownloadable));
  }
  void ShutDownServer() override { Calls.push_back("ShutDownServer"); }
  TIngameServerSettings ServerSettings() const override { return Settings; }
  std::vector<TIngamePlayer> Players() const override { return PlayerRows; }

  std::vector<std::string> Calls;
  std::vector<std::pair<float, float>> GameSettings;
  TIngameServerSettings Settings;
  std::vector<TIngamePlayer> PlayerRows;
  // The one text UnbanID accepts. Any other text, such as "FEDCBA9876543210" in the ban test,
  // plays the part of an entry the client can't read.
  std::string AcceptedID = "0123456789ABCDEF";
};

// Reads the first column from top to bottom. The other values of a row, such as file name or
// player ID, are sub-items and are read with SubItemText.
std::vector<std::string> Captions(const TDGL_Framework_ListView& List) {
  std::vector<std::string> Texts;
  for (const auto& Item : List.Items()) Texts.push_back(Item->Caption);
  return Texts;
}

// Builds the menus on the folders of MenuManagerTest and hands them three recorders: engine for
// level and render steps, client for server requests, and the sound playlist for clicks. A test
// picks the situation with Alone or Connect, acts through Select and Click, then reads the
// recorders. Steps that the menu puts in the main thread's queue show there after a Drain.
class IngameMenuTest : public MenuManagerTest {
 protected:
  void SetUp() override {
    MenuManagerTest::SetUp();
    // Saved before the next two lines point these globals at the fixture's own folders. The
    // folders end in a backslash because tests and code append a file name directly, as in
    // MapsFolder + "Hall.qMp".
    saved_.Save(MapsFolder, UserMapsFolder);
    MapsFolder = SystemPath(folders.Root() / "Data" / "Maps") + "\\";
    UserMapsFolder = SystemPath(folders.Root() / "User" / "Maps") + "\\";
    // A small skin takes the place of the shipped one and has to be on disk before the menus
    // start. The two no_level pictures are the ones the map preview borrows, which SkinTexture
    // looks up by name.
    WriteSkin(folders.Textures(), "GUIMenu.qtp",
              {{"skin1", 200, 0, 0}, {"cursor"}, {"no_levelpreview", 0, 0, 200}, {"no_levelnotfound", 0, 200, 0}});
    StartMenus();
    engine = std::make_unique<RecordingEngine>();
    heard = std::make_unique<test::LoopbackSoundEngine>();
    // The order of this line and the next matters: SetEngine installs a client of its own on the
    // menu, so setting the recording client first would lose it.
    manager->SetEngine(engine.get());
    Menu().Client = &client;
    // Runs what starting the menus left in the queue, so that a later Drain in a test shows the
    // steps of that test alone.
    MainThreadQueue::Process().Drain();
  }
  // The engine outlives the manager, which holds a pointer to it and is detached before it goes.
  // The queue is drained between the two: steps queued by the freed menu then run while the engine
  // still exists. The null check is for the test that frees the manager itself.
  void TearDown() override {
    heard.reset();
    if (manager != nullptr) manager->SetEngine(nullptr);
    manager.reset();
    MainThreadQueue::Process().Drain();
    engine.reset();
    MenuManagerTest::TearDown();
  }

  TMenuManager_IngameMenu& Menu() const { return *manager->IngameMenu; }
  // Mode 2 gives the pages of an administrator and mode 1 those of a plain player. UseServerClient
  // is a separate switch that the buttons check when clicked, so a test can clear it later while
  // the buttons of mode 2 stay visible.
  void Connect(int32_t Mode) {
    engine->UseServerClient = true;
    Menu().SetGameMode(Mode);
  }
  void Alone() {
    engine->UseServerClient = false;
    Menu().SetGameMode(0);
  }
  bool Heard(std::string_view Entry) const {
    return MenuSoundsPlaylists->IsPlaying(heard->get(), default_playlists::kMenuSound, Entry);
  }
  // Starts an entry that no test listens for. Called before a click, it keeps a Heard afterwards
  // from being satisfied by the sound of an earlier click, and lets a test show that a click made
  // no sound.
  void Unrelated() const {
    MenuSoundsPlaylists->Play(heard->get(), default_playlists::kMenuSound, default_playlists::kMultiNoConnect);
  }
  // Sets the row and then runs the handler that fills the preview, as a user's choice would. An
  // Index of -1 means no row. Lists without a handler just get the index.
  static void Select(TDGL_Framework_ListView& List, int32_t Index) {
    List.ItemIndex = Index;
    if (List.OnSelChanged) List.OnSelChanged(&List);
  }
  // Runs the handler directly, whether or not the button is visible or its page is shown. Tests
  // use this to check that a handler guards itself, such as the exit-to-menu button that is hidden
  // in mode 2.
  static void Click(TDGL_Framework_Button& Button) { Button.OnClick(&Button); }
  // The borrowed skin texture the preview shows first; nil when it shows none or its own.
  const TglBitmap2D* SkinPreview(const TDGL_Framework_ImageBox& Box) const {
    const TDGL_Framework_ImageListEntry* Entry = Box.Images.GetEntry(0);
    return Entry != nullptr && !Entry->Owned ? Entry->Texture : nullptr;
  }
  // The result is compared with SkinPreview by address, so a match means the box shows the skin's
  // own texture and not a second copy of the picture.
  const TglBitmap2D* SkinTexture(const char* Name) const { return manager->SkinPool->Textures.FindTexture(Name); }
  // One text for a visible tab, made of caption and left edge, such as the exit tab's caption
  // followed by "@420". A wrong order, a gap or a tab too many all show as a difference in one
  // comparison.
  std::vector<std::string> VisibleTabs() const {
    std::vector<std::string> Names;
    for (const TDGL_Framework_Button* Tab : Menu().Menu->Tabs) {
      if (Tab->Visible) Names.push_back(Tab->Caption + "@" + std::to_string(static_cast<int>(Tab->Left)));
    }
    return Names;
  }
  // The captions and tops of the visible buttons of Buttons.
  template <class TButtons>
  static std::vector<std::string> Stack(const TButtons& Buttons) {
    std::vector<std::string> Rows;
    for (const TDGL_Framework_Button* Button : Buttons) {
      if (Button->Visible) Rows.push_back(Button->Caption + "@" + std::to_string(static_cast<int>(Button->Top)));
    }
    return Rows;
  }

  test::ScopedValues saved_;
  std::unique_ptr<RecordingEngine> engine;
  std::unique_ptr<test::LoopbackSoundEngine> heard;
  // Held by value, so it still exists when TearDown frees the manager whose menu points to it.
  RecordingClient client;
};

TEST_F(IngameMenuTest, BuiltClosedUnderTheMenusRootWithFramedPages) {
  ASSERT_NE(Menu().MenuRoot, nullptr);
  EXPECT_EQ(Menu().MenuRoot->Parent(), manager->MenusRoot.get());
  EXPECT_FALSE(Menu().MenuRoot->Visible);
  EXPECT_FALSE(manager->IngameMenuVisible());
  EXPECT_EQ(Menu().MenuRoot->Width, 1600);
  EXPECT_EQ(Menu().MenuRoot->Height, 1200);
  EXPECT_EQ(Menu().Menu->Background->Color, (TVec4f{0.2f, 0.2f, 0.2f, 0.7f}));
  // The bar is 25 high and the pages start at 26, which leaves a line of one pixel between them.
  EXPECT_EQ(Menu().Menu->Background->Height, 25);
  for (TMenuManager_IngameMenu_Page* Page : Menu().Pages()) {
    SCOPED_TRACE(Page->TabTag);
    EXPECT_FALSE(Page->PageRoot->Visible);
    EXPECT_EQ(Page->PageRoot->Top, 26);
    for (const TDGL_Framework_GUIObject* Piece : Page->Frame.Pieces) {
      ASSERT_NE(Piece, nullptr);
      EXPECT_EQ(Piece->Color, (TVec4f{1, 1, 1, 0.5f}));
      EXPECT_EQ(Piece->Parent(), Page->PageRoot);
    }
  }
  const TDGL_Framework_GUIObject* const* Pieces = Menu().Settings->Frame.Pieces.data();
  // Left, top, width and height of the eight pieces on the settings page, which is 450 by 300. Two
  // pieces make one corner of 24 by 24: at the top left an upright one of 8 by 24 and, starting at
  // x = 8, a flat one of 16 by 8. The far corners end on the page's edges: 426 + 24 = 450 and 276
  // + 24 = 300. The pieces don't overlap, which matters because they are drawn at half opacity and
  // an overlap would show as a stronger patch.
  const float Expected[8][4] = {{0, 0, 8, 24},     {8, 0, 16, 8},     {442, 8, 8, 16},   {426, 0, 24, 8},
                                {0, 276, 8, 24},   {8, 292, 16, 8},   {442, 276, 8, 16}, {426, 292, 24, 8}};
  for (int Index = 0; Index < 8; ++Index) {
    SCOPED_TRACE(Index);
    EXPECT_EQ(Pieces[Index]->Left, Expected[Index][0]);
    EXPECT_EQ(Pieces[Index]->Top, Expected[Index][1]);
    EXPECT_EQ(Pieces[Index]->Width, Expected[Index][2]);
    EXPECT_EQ(Pieces[Index]->Height, Expected[Index][3]);
  }
  // The result of the toggle is the new state: true when the menu is now shown.
  EXPECT_TRUE(manager->ToggleIngameMenu());
  EXPECT_TRUE(manager->IngameMenuVisible());
  manager->HideIngameMenu();
  EXPECT_FALSE(manager->IngameMenuVisible());
}

// Every page of the in-game menu, with every button an administrator sees, drawn with each
// skin of the shipped package over a white and a black view: each text pixel keeps a contrast of
// 4.5:1 or more with the same pixel drawn without the texts (the fonts' lists freed).
TEST_F(IngameMenuTest, EveryPageReadsOverABrightOrDarkView) {
  constexpr int kFrameWidth = 480, kFrameHeight = 360;
  // Replaces the small skin SetUp wrote, and LoadSkin then reads it into the menus that are
  // already running.
  fs::copy_file(test::ShippedSkinPath(), folders.Textures() / "GUIMenu.qtp", fs::copy_options::overwrite_existing);
  manager->LoadSkin();
  Connect(2);
  Menu().SetVisible(true);
  // A frame buffer as large as the pages, the overlay's drawing state.
  GLuint Frame = 0, Colour = 0;
  glGenFramebuffers(1, &Frame);
  glBindFramebuffer(GL_FRAMEBUFFER, Frame);
  glGenRenderbuffers(1, &Colour);
  glBindRenderbuffer(GL_RENDERBUFFER, Colour);
  glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, kFrameWidth, kFrameHeight);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, Colour);
  // Stops the test here if the buffer can't be drawn to; the pixels read back later would mean
  // nothing.
  ASSERT_EQ(glCheckFramebufferStatus(GL_FRAMEBUFFER), static_cast<GLenum>(GL_FRAMEBUFFER_COMPLETE));
  glViewport(0, 0, kFrameWidth, kFrameHeight);
  TDGL_Framework_GUIRootComponent::SetupOrtho2D(kFrameWidth, kFrameHeight);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  // Draws the menu over a plain grey level and returns the picture. The rows come bottom up, which
  // makes no difference because both pictures of a pair are read the same way and compared pixel
  // by pixel.
  const auto Drawn = [&](float Ground) {
    glClearColor(Ground, Ground, Ground, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    manager->RenderIngameMenu();
    std::vector<test::Rgba> Pixels(static_cast<size_t>(kFrameWidth) * kFrameHeight);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, kFrameWidth, kFrameHeight, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    return Pixels;
  };
  TGLWindowFont* const Fonts[] = {manager->CaptionFont.get(), manager->TextFont.get(), manager->EditFont.get()};
  for (const std::string_view Skin : kSkinTextureNames) {
    manager->SetSkin(std::string(Skin));
    for (TMenuManager_IngameMenu_Page* Page : Menu().Pages()) {
      Menu().ShowPage(Page->TabTag);
      // Light text fails over white and dark text over black unless the page's own background is
      // strong enough, so both ends are tried.
      for (const float Ground : {1.0f, 0.0f}) {
        SCOPED_TRACE(testing::Message() << Skin << ", page " << Page->TabTag << " over " << Ground);
        // The lists are built again on each pass because the pass before freed them. The order is
        // what makes the pair: first the picture with text, then the lists are freed and the same
        // scene is drawn again. Calling a display list that doesn't exist draws nothing, so
        // frames, buttons and background stay and the letters alone go.
        for (TGLWindowFont* Font : Fonts) ASSERT_TRUE(Font->BuildFont());
        const std::vector<test::Rgba> WithText = Drawn(Ground);
        for (TGLWindowFont* Font : Fonts) Font->FreeLists();
        const test::TextContrast Found = test::MeasureTextContrast(WithText, Drawn(Ground));
        // Guards the next check: a page on which no text was drawn would have no low contrast to
        // report and would pass unnoticed.
        EXPECT_GT(Found.TextPixels, 100);
        EXPECT_GE(Found.Lowest, test::kReadableContrast);
      }
    }
  }
  // Leaves the fonts with their lists, since the last pass ended with them freed.
  for (TGLWindowFont* Font : Fonts) Font->BuildFont();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteRenderbuffers(1, &Colour);
  glDeleteFramebuffers(1, &Frame);
}

TEST_F(IngameMenuTest, GameModeCaseTable) {
  const std::string& Main = Qor_Text_Menu_Ingame_Tabs_Main;
  const std::string& Post = Qor_Text_Menu_Ingame_Tabs_PostFilter;
  const std::string& Map = Qor_Text_Menu_Ingame_Tabs_ChangeMap;
  const std::string& Gallery = Qor_Text_Menu_Ingame_Tabs_ChangeGallery;
  const std::string& Settings = Qor_Text_Menu_Ingame_Tabs_ChangeSettings;
  const std::string& Players = Qor_Text_Menu_Ingame_Tabs_Players;
  const std::string& Exit = Qor_Text_Menu_Ingame_Tabs_Exit;
  // What the menu shows in one mode. Tabs are 105 apart and close up over hidden ones, so the exit
  // tab lies at 420, 210 or 630, and the bar is as wide as its visible tabs: 5 * 105 = 525.
  // Buttons are 25 apart from 15 down, and a page is 25 higher than 25 times its visible buttons:
  // 3 give 100, 4 give 125. Mode 3 is outside the known modes and shows nothing, with pages of
  // height 25.
  const struct {
    int32_t mode;
    std::vector<std::string> tabs;
    float bar;
    std::vector<std::string> exit;
    float exitHeight;
    std::vector<std::string> main;
    float mainHeight;
    // lists covers the list, preview and two buttons of the map and gallery pages, noAccess the
    // label in their place, and admin the sub-tabs of the players and settings pages.
    bool lists, noAccess, admin;
  } Cases[] = {
      {0,
       {Main + "@0", Post + "@105", Map + "@210", Gallery + "@315", Exit + "@420"},
       525,
       {Qor_Text_Menu_Ingame_Exit_ReturnToGame + "@15", Qor_Text_Menu_Ingame_Exit_ExitToMenu + "@40",
        Qor_Text_Menu_Ingame_Exit_ExitGame + "@65"},
       100,
       {Qor_Text_Menu_Ingame_Main_NextSong + "@15"},
       50,
       true,
       false,
       false},
      {1,
       {Main + "@0", Post + "@105", Exit + "@210"},
       315,
       {Qor_Text_Menu_Ingame_Exit_ReturnToGame + "@15", Qor_Text_Menu_Ingame_Exit_DisconnectFromServer + "@40",
        Qor_Text_Menu_Ingame_Exit_ExitGame + "@65"},
       100,
       {Qor_Text_Menu_Ingame_Main_NextSong + "@15", Qor_Text_Menu_Ingame_Main_OpenLobby + "@40"},
       75,
       false,
       true,
       false},
      {2,
       {Main + "@0", Post + "@105", Map + "@210", Gallery + "@315", Settings + "@420", Players + "@525",
        Exit + "@630"},
       735,
       {Qor_Text_Menu_Ingame_Exit_ReturnToGame + "@15", Qor_Text_Menu_Ingame_Exit_DisconnectFromServer + "@40",
        Qor_Text_Menu_Ingame_Exit_ShutDownServer + "@65", Qor_Text_Menu_Ingame_Exit_ExitGame + "@90"},
       125,
       {Qor_Text_Menu_Ingame_Main_NextSong + "@15", Qor_Text_Menu_Ingame_Main_OpenLobby + "@40",
        Qor_Text_Menu_Ingame_Main_LogOut + "@65"},
       100,
       true,
       false,
       true},
      {3, {}, 0, {}, 25, {}, 25, false, false, false},
  };
  // All modes are set on the same menu, one after the other, so a mode also has to undo what the
  // one before it showed.
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.mode);
    Menu().SetGameMode(Case.mode);
    EXPECT_EQ(Menu().GameMode(), Case.mode);
    EXPECT_EQ(VisibleTabs(), Case.tabs);
    EXPECT_EQ(Menu().Menu->Background->Width, Case.bar);
    EXPECT_EQ(Stack(Menu().Exit->Buttons), Case.exit);
    EXPECT_EQ(Menu().Exit->PageRoot->Height, Case.exitHeight);
    // The lower frame pieces follow the height. On the exit page of mode 2, 125 high, they lie at
    // 101 and 117.
    EXPECT_EQ(Menu().Exit->Frame.Pieces[4]->Top, Case.exitHeight - 24);
    EXPECT_EQ(Menu().Exit->Frame.Pieces[5]->Top, Case.exitHeight - 8);
    const TMenuManager_IngameMenu_Main& MainPage = *Menu().Main;
    EXPECT_EQ(Stack(std::vector{MainPage.NextSongButton, MainPage.OpenLobbyButton, MainPage.LogoutButton}),
              Case.main);
    EXPECT_EQ(MainPage.PageRoot->Height, Case.mainHeight);
    EXPECT_EQ(MainPage.Frame.Pieces[7]->Top, Case.mainHeight - 8);
    // The casts give the braced list one element type, which the loop needs; the two pointers have
    // different classes.
    for (const TMenuManager_IngameMenu_ChangeList* Page :
         {static_cast<TMenuManager_IngameMenu_ChangeList*>(Menu().ChangeMap.get()),
          static_cast<TMenuManager_IngameMenu_ChangeList*>(Menu().ChangeGallery.get())}) {
      EXPECT_EQ(Page->ListView->Visible, Case.lists);
      EXPECT_EQ(Page->Preview->Visible, Case.lists);
      EXPECT_EQ(Page->ChangeButton->Visible, Case.lists);
      EXPECT_EQ(Page->RefreshButton->Visible, Case.lists);
      EXPECT_EQ(Page->NoAccessLabel->Visible, Case.noAccess);
    }
    for (const TMenuManager_IngameMenu_TwoTabs* Page :
         {static_cast<TMenuManager_IngameMenu_TwoTabs*>(Menu().Players.get()),
          static_cast<TMenuManager_IngameMenu_TwoTabs*>(Menu().Settings.get())}) {
      EXPECT_EQ(Page->SubTabs[0]->Visible, Case.admin);
      EXPECT_EQ(Page->SubTabs[1]->Visible, Case.admin);
      EXPECT_EQ(Page->SubRoots[0]->Visible, Case.admin);
      // Setting a mode returns both pages to their first sub-tab. It is pressed and its contents
      // show for an administrator, and the second stays closed in every mode.
      EXPECT_EQ(Page->SubTabs[0]->DownState, Case.admin);
      EXPECT_FALSE(Page->SubRoots[1]->Visible);
    }
    for (const TDGL_Framework_Button* Button : Menu().PostFilter->Buttons) EXPECT_EQ(Button->Visible, Case.mode < 3);
  }
}

TEST_F(IngameMenuTest, PostFilterAndMainButtonsPlaceAndCaption) {
  const std::string* Texts[] = {
      &Qor_Text_Menu_Options_Render_PostScene_None,     &Qor_Text_Menu_Options_Render_PostScene_Grayscale,
      &Qor_Text_Menu_Options_Render_PostScene_Negative, &Qor_Text_Menu_Options_Render_PostScene_Disort,
      &Qor_Text_Menu_Options_Render_PostScene_Noise,    &Qor_Text_Menu_Options_Render_PostScene_NightVision,
      &Qor_Text_Menu_Options_Render_PostScene_Blur};
  EXPECT_EQ(Qor_Text_Menu_Options_Render_PostScene_Disort, "Disort");
  EXPECT_EQ(Qor_Text_Menu_Options_Render_PostScene_NightVision, "Night-vision");
  // The width is the button's 150 with a margin of 15 on both sides. The tops run from 15 to 15 +
  // 23 * 6 = 153.
  EXPECT_EQ(Menu().PostFilter->PageRoot->Width, 180);
  EXPECT_EQ(Menu().PostFilter->PageRoot->Height, 186);
  for (int Index = 0; Index < 7; ++Index) {
    const TDGL_Framework_Button& Button = *Menu().PostFilter->Buttons[static_cast<size_t>(Index)];
    EXPECT_EQ(Button.Left, 15);
    EXPECT_EQ(Button.Top, 15 + 23 * Index);
    EXPECT_EQ(Button.Width, 150);
    // Compares addresses: the button has to refer to the language text itself, and a copy with
    // equal letters would not pass.
    EXPECT_EQ(Button.LanguageText, Texts[Index]);
    // The tag is the number handed to SetPostFilter, so the order of the buttons and the numbers
    // of the filters have to stay in step.
    EXPECT_EQ(Button.Tag, Index);
    Unrelated();
    Click(*Menu().PostFilter->Buttons[static_cast<size_t>(Index)]);
    EXPECT_TRUE(Heard(default_playlists::kBtnClick));
    EXPECT_EQ(engine->Calls.back(), "PostFilter " + std::to_string(Index));
  }
  // Seven clicks and seven calls: none of them set the filter twice.
  EXPECT_EQ(engine->Calls.size(), 7u);
}

TEST_F(IngameMenuTest, ShowPagePlacesUnderItsTabAndRefreshesEmptyLists) {
  Alone();
  TMenuManager_SinlgePlayer_SelectMap& Maps = *manager->SinglePlayer->Maps;
  // Added before the page is shown, because ShowPage copies the single-player rows at the moment
  // it finds its own list empty.
  Maps.AddRow({"Hall", "Someone", "10", MapsFolder + "Hall.qMp", "A hall"});
  const struct {
    int32_t tag;
    const TMenuManager_IngameMenu_Page* page;
    float left;
  } Cases[] = {{0, Menu().Main.get(), 0},         {kPostFilterTag, Menu().PostFilter.get(), 105},
               {kMapTag, Menu().ChangeMap.get(), 210}, {kGalleryTag, Menu().ChangeGallery.get(), 315},
               {kExitTag, Menu().Exit.get(), 420}};
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.tag);
    Menu().ShowPage(Case.tag);
    // Checks the other pages too: showing one must close the one before it and release its tab,
    // colour included.
    for (TMenuManager_IngameMenu_Page* Page : Menu().Pages()) {
      EXPECT_EQ(Page->PageRoot->Visible, Page == Case.page);
      const TDGL_Framework_Button& Tab = *Menu().Menu->Tab(Page->TabTag);
      EXPECT_EQ(Tab.DownState, Page == Case.page);
      EXPECT_EQ(Tab.Color, Page == Case.page ? Tab.DownColor : Tab.NormalColor);
    }
    EXPECT_EQ(Case.page->PageRoot->Left, Case.left);
    EXPECT_EQ(Case.page->PageRoot->Top, 26);
  }
  // The map list was empty when its page showed: it holds the single-player page's maps.
  EXPECT_EQ(Captions(*Menu().ChangeMap->ListView), std::vector<std::string>{"Hall"});
  // Sub-item 0 is the bare file name, shown in the second column, and sub-item 1 the full path.
  EXPECT_EQ(SubItemText(*Menu().ChangeMap->ListView->GetItem(0), 0), "Hall.qMp");
  EXPECT_EQ(SubItemText(*Menu().ChangeMap->ListView->GetItem(0), 1), MapsFolder + "Hall.qMp");
  // Not refreshed again while it holds rows.
  Maps.AddRow({"Yard", "Someone", "10", MapsFolder + "Yard.qMp", ""});
  Menu().ShowPage(kMapTag);
  EXPECT_EQ(Menu().ChangeMap->ListView->GetItemCount(), 1);

  // Near the right edge the page ends at the render width.
  iViewPortWidth = 560;
  Menu().ShowPage(kExitTag);
  EXPECT_EQ(Menu().Exit->PageRoot->Left, 380);
  iViewPortWidth = 500;
  // A change of width while the page is open is picked up by UpdateLayout alone, with no new
  // ShowPage: 500 - 180 = 320.
  manager->UpdateLayout();
  EXPECT_EQ(Menu().Exit->PageRoot->Left, 320);

  Menu().HidePages();
  for (TMenuManager_IngameMenu_Page* Page : Menu().Pages()) EXPECT_FALSE(Page->PageRoot->Visible);
  for (const TDGL_Framework_Button* Tab : Menu().Menu->Tabs) EXPECT_FALSE(Tab->DownState);
  EXPECT_TRUE(Menu().Menu->BarRoot->Visible);

  Unrelated();
  Menu().TabClick(Menu().Menu->Tab(kPostFilterTag));
  EXPECT_TRUE(Heard(default_playlists::kBtnClick));
  EXPECT_TRUE(Menu().PostFilter->PageRoot->Visible);
  // A sender that is no tab is ignored, and the page that was open stays open.
  Menu().TabClick(Menu().MenuRoot);
  EXPECT_TRUE(Menu().PostFilter->PageRoot->Visible);
}

TEST_F(IngameMenuTest, TabsAnswerClicksThroughTheGameViewRoot) {
  Menu().SetVisible(true);
  // Aims at the middle of the tab in absolute coordinates, so the click has to find its way from
  // the root down to the button instead of calling the handler.
  const TGuiRect Rect = Menu().Menu->Tab(kExitTag)->GetAbsoluteRect();
  const auto X = static_cast<int32_t>((Rect.Left + Rect.Right) / 2);
  const auto Y = static_cast<int32_t>((Rect.Top + Rect.Bottom) / 2);
  EXPECT_TRUE(manager->DispatchMouseDown(TViewerMenuRoot::IngameMenu, TMouseButton::mbLeft, ssLeft, X, Y));
  manager->DispatchMouseUp(TViewerMenuRoot::IngameMenu, TMouseButton::mbLeft, TShiftState(), X, Y);
  EXPECT_TRUE(Menu().Exit->PageRoot->Visible);
  Menu().SetVisible(false);
  // The same point with the menu closed: the false result says that the menu didn't take the
  // click.
  EXPECT_FALSE(manager->DispatchMouseDown(TViewerMenuRoot::IngameMenu, TMouseButton::mbLeft, ssLeft, X, Y));
}

TEST_F(IngameMenuTest, NextSongAdvancesTheChosenGameMusicWithoutAClick) {
  const test::ShippedGameMusic Shipped(*heard->get());
  const TQorSound_StreamEntry* Music = Shipped.Music;
  ASSERT_NE(Music, nullptr);
  // The option is a global, so it is saved before the test changes it.
  test::ScopedValues Options;
  Options.Save(EngineOptions.bUseCustomPlayList);

  EngineOptions.bUseCustomPlayList = true;  // the user's package is missing: nothing plays
  Click(*Menu().Main->NextSongButton);
  // -1 means that no entry has been started. The button must not fall back to the shipped music
  // while the user's own list is chosen.
  EXPECT_EQ(Music->CurrentEntry, -1);
  EngineOptions.bUseCustomPlayList = false;
  Click(*Menu().Main->NextSongButton);
  const int32_t First = Music->CurrentEntry;
  EXPECT_GE(First, 0);
  Click(*Menu().Main->NextSongButton);
  EXPECT_NE(Music->CurrentEntry, First);
  // The button changes the music without the click sound that the other page buttons make.
  EXPECT_FALSE(Heard(default_playlists::kBtnClick));
}

TEST_F(IngameMenuTest, LogoutAsksForTheNormalTypeAndOpenLobbyShowsTheLobbyAsAPage) {
  Connect(2);
  Unrelated();
  Click(*Menu().Main->LogoutButton);
  EXPECT_EQ(client.Calls, std::vector<std::string>{"RequestType 10 ''"});
  EXPECT_TRUE(Heard(default_playlists::kDefClose));
  // The mode drops to 1 at once, on the menu's own account: the recorder sends no answer from a
  // server.
  EXPECT_EQ(Menu().GameMode(), 1);
  EXPECT_FALSE(Menu().Main->LogoutButton->Visible);

  Menu().SetVisible(true);
  // Set to true beforehand so that the click has something to clear; opened from here, the lobby
  // is a page and not a chat.
  manager->Lobby->OpenedForChat = true;
  Unrelated();
  Click(*Menu().Main->OpenLobbyButton);
  EXPECT_TRUE(Heard(default_playlists::kDefOpen));
  EXPECT_FALSE(Menu().Visible());
  EXPECT_TRUE(manager->LobbyVisible());
  EXPECT_FALSE(manager->Lobby->OpenedForChat);
}

TEST_F(IngameMenuTest, MapAndGalleryPagesOnAServer) {
  Connect(2);
  // The counts of previews tell the files apart. "Both" has 2 in the program's folder and 3 in the
  // user's, so the number shown later says which one was read; "Mine" exists for the user alone,
  // with 1.
  test::WriteMap(folders.Root() / "Data" / "Maps" / "Both.qMp", "Both", "A", "", 2);
  test::WriteMap(folders.Root() / "User" / "Maps" / "Both.qMp", "Both", "B", "", 3);
  test::WriteMap(folders.Root() / "User" / "Maps" / "Mine.qMp", "Mine", "B", "", 1);
  TMenuManager_IngameMenu_ChangeMap& Maps = *Menu().ChangeMap;
  Menu().ShowPage(kMapTag);
  // On a server an empty list leads to a request, and the rows arrive later through AddMap. The
  // list is not filled from the single-player page here.
  EXPECT_EQ(client.Calls, std::vector<std::string>{"RequestMapList"});
  Maps.AddMap("Both.qMp", "Both");
  Maps.AddMap("Mine.qMp", "Mine");
  Maps.AddMap("Gone.qMp", "Gone");
  EXPECT_EQ(Captions(*Maps.ListView), (std::vector<std::string>{"Both", "Mine", "Gone"}));
  Select(*Maps.ListView, 0);
  EXPECT_EQ(Maps.Preview->Images.Count(), 2);  // the program's folder first
  Select(*Maps.ListView, 1);
  EXPECT_EQ(Maps.Preview->Images.Count(), 1);
  // The server may list a map that isn't on this disk. It stays in the list and can be chosen, and
  // the preview shows the skin's picture for a map not found.
  Select(*Maps.ListView, 2);
  EXPECT_EQ(SkinPreview(*Maps.Preview), SkinTexture("no_levelnotfound"));
  Select(*Maps.ListView, -1);
  EXPECT_EQ(Maps.Preview->Images.Count(), 0);

  Unrelated();
  Click(*Maps.ChangeButton);  // no row
  EXPECT_FALSE(Heard(default_playlists::kBtnClick));
  Select(*Maps.ListView, 1);
  Click(*Maps.ChangeButton);
  EXPECT_TRUE(Heard(default_playlists::kBtnClick));
  EXPECT_EQ(client.Calls.back(), "ChangeMap Mine.qMp");
  // The rows go before the request is sent, so the answer starts from an empty list and can't
  // double the old rows.
  Click(*Maps.RefreshButton);
  EXPECT_EQ(Maps.ListView->GetItemCount(), 0);
  EXPECT_EQ(client.Calls.back(), "RequestMapList");

  test::WriteFile(folders.Galleries() / "G.qtp", test::GalleryBytes("G", test::NumberedPictures(3)));
  test::WriteFile(folders.UserGalleries() / "Trip" / "U.qtp", test::GalleryBytes("U", test::NumberedPictures(2)));
  TMenuManager_IngameMenu_ChangeGallery& Galleries = *Menu().ChangeGallery;
  Menu().ShowPage(kGalleryTag);
  EXPECT_EQ(client.Calls.back(), "RequestGalleryList");
  Galleries.AddGallery("G.qtp", "Gee");
  // Names are relative to a gallery folder and may contain a subfolder. The change later sends
  // back the same text, "Trip\U.qtp", and not the path on this disk.
  Galleries.AddGallery("Trip\\U.qtp", "You");
  Galleries.AddGallery("None.qtp", "None");
  Select(*Galleries.ListView, 0);
  EXPECT_EQ(Galleries.Preview->Images.Count(), 3);
  Select(*Galleries.ListView, 1);
  EXPECT_EQ(Galleries.Preview->Images.Count(), 2);
  Select(*Galleries.ListView, 2);
  // Unlike a map, a gallery that isn't found leaves the preview empty, with no picture from the
  // skin.
  EXPECT_EQ(Galleries.Preview->Images.Count(), 0);
  Select(*Galleries.ListView, 1);
  Click(*Galleries.ChangeButton);
  EXPECT_EQ(client.Calls.back(), "ChangeGallery Trip\\U.qtp");
  // On a server the change is a request: the engine has not been told to load or unload anything.
  EXPECT_TRUE(engine->Calls.empty());

  // Without a client nothing is sent and the lists stay empty.
  Menu().Client = nullptr;
  Click(*Galleries.RefreshButton);
  EXPECT_EQ(Galleries.ListView->GetItemCount(), 0);
  EXPECT_EQ(client.Calls.back(), "ChangeGallery Trip\\U.qtp");
}

// Two maps of one name: the name column keeps the names, the file column beside it (within the
// name column's former width) tells them apart, and the change acts on the chosen file.
TEST_F(IngameMenuTest, MapsOfOneNameShowTheirFileNamesBeside) {
  Connect(2);
  TMenuManager_IngameMenu_ChangeMap& Maps = *Menu().ChangeMap;
  Maps.AddMap("Hall.qMp", "Hall");
  Maps.AddMap("HallCopy.qMp", "Hall");
  const TDGL_Framework_ListView& List = *Maps.ListView;
  // The rows have two sub-items but the list has a column for the first alone. The second holds
  // the name or path a change uses and is not shown.
  ASSERT_EQ(List.GetColumnCount(), 2);
  EXPECT_EQ(List.GetColumn(0)->Caption, Qor_Text_Menu_SinglePlayer_Map_Name);
  EXPECT_EQ(List.GetColumn(1)->Caption, "");
  // Both columns and the 2 pixels between them fill 170, so adding the file column didn't make the
  // list wider.
  EXPECT_EQ(List.GetColumn(0)->Width + 2 + List.GetColumn(1)->Width, 170);
  EXPECT_EQ(Captions(List), (std::vector<std::string>{"Hall", "Hall"}));
  EXPECT_EQ(SubItemText(*List.GetItem(0), 0), "Hall.qMp");
  EXPECT_EQ(SubItemText(*List.GetItem(1), 0), "HallCopy.qMp");
  Select(*Maps.ListView, 1);
  Click(*Maps.ChangeButton);
  EXPECT_EQ(client.Calls.back(), "ChangeMap HallCopy.qMp");
}

TEST_F(IngameMenuTest, ServerNamesThatLeaveTheirFolderAreNotOpened) {
  Connect(2);
  // A map with previews where each escaping name would reach.
  test::WriteMap(folders.Root() / "Data" / "x.qMp", "Escaped", "A", "", 2);
  test::WriteMap(folders.Root() / "x.qMp", "Escaped", "A", "", 2);
  test::WriteFile(folders.Root() / "x.qtp", test::GalleryBytes("Escaped", test::NumberedPictures(2)));
  TMenuManager_IngameMenu_ChangeMap& Maps = *Menu().ChangeMap;
  TMenuManager_IngameMenu_ChangeGallery& Galleries = *Menu().ChangeGallery;
  // Parent steps at the start and behind a folder, a path from the drive's root, a path relative
  // to a drive's current folder, parent steps with a forward slash, and a full path. All of them
  // could lead out of the maps folder when joined to it.
  for (const std::string& Name : std::vector<std::string>{"..\\x.qMp", "a\\..\\..\\x.qMp", "\\x.qMp", "C:x.qMp", "../x.qMp",
                                 SystemPath(folders.Root() / "Data" / "x.qMp")}) {
    SCOPED_TRACE(Name);
    Maps.ListView->ClearItems();
    Maps.AddMap(Name, "Escaped");
    Select(*Maps.ListView, 0);
    EXPECT_EQ(Maps.Preview->Images.Count(), 1);
    // Same result as for a map that is missing: the name is listed but no file is read for it.
    EXPECT_EQ(SkinPreview(*Maps.Preview), SkinTexture("no_levelnotfound"));
    Galleries.ListView->ClearItems();
    // Reuses the name with the other extension by replacing its last three letters: "..\x.qMp"
    // becomes "..\x.qtp".
    Galleries.AddGallery(Name.substr(0, Name.size() - 3) + "qtp", "Escaped");
    Select(*Galleries.ListView, 0);
    EXPECT_EQ(Galleries.Preview->Images.Count(), 0);
  }
}

// Alone, Refresh searches the single-player lists again: a map and a gallery saved after they
// were last searched show.
TEST_F(IngameMenuTest, RefreshAloneFindsWhatWasSavedSinceTheLastSearch) {
  Alone();
  manager->SinglePlayer->Maps->Refresh();
  manager->SinglePlayer->Galleries->Refresh();
  // The searches run in the background. They have to end before the files are written, or they
  // could find the new ones and the click on Refresh would prove nothing.
  WaitForListScans();
  test::WriteMap(folders.Root() / "Data" / "Maps" / "Saved.qMp", "Saved", "A", "", 2);
  test::WriteFile(folders.Galleries() / "Saved.qtp", test::GalleryBytes("Saved", test::NumberedPictures(2)));
  for (TMenuManager_IngameMenu_ChangeList* Page : {static_cast<TMenuManager_IngameMenu_ChangeList*>(Menu().ChangeMap.get()),
                                                  static_cast<TMenuManager_IngameMenu_ChangeList*>(Menu().ChangeGallery.get())}) {
    SCOPED_TRACE(Page->TabTag);
    Click(*Page->RefreshButton);
    // The click starts another search, and the page gets its rows when that is done.
    WaitForListScans();
    const std::vector<std::string> Rows = Captions(*Page->ListView);
    // Exactly one: a missing row means that the old result was shown, and two that the new rows
    // were added to the old ones.
    EXPECT_EQ(std::count(Rows.begin(), Rows.end(), "Saved"), 1) << testing::PrintToString(Rows);
  }
}

TEST_F(IngameMenuTest, SinglePlayerListsAreCopied) {
  Alone();
  TMenuManager_SinglePlayer_SelectGallery& Source = *manager->SinglePlayer->Galleries;
  // An empty category name and the row for a category without galleries have no text of their own;
  // the copy gives them the texts for both cases.
  Source.AddRow({TGalleryRowKind::CategoryHeader, "", "", ""});
  Source.AddRow({TGalleryRowKind::Gallery, "Alpha", "2", GalleriesFolder + "A.qtp"});
  Source.AddRow({TGalleryRowKind::NoGallery, "", "", ""});
  Menu().ShowPage(kGalleryTag);
  const TDGL_Framework_ListView& List = *Menu().ChangeGallery->ListView;
  ASSERT_EQ(Captions(List), (std::vector<std::string>{Qor_Text_Menu_SinglePlayer_Galleries_NoCategory, "Alpha",
                                                      Qor_Text_Menu_SinglePlayer_Galleries_NoGallery}));
  // Rows 0 and 2 are headings and differ from a gallery in colour, alignment and highlight. They
  // still have two sub-items, as a gallery does, so reading a sub-item by its index works on them
  // too.
  for (int32_t Index : {0, 2}) {
    const TDGL_Framework_ListItem& Header = *List.GetItem(Index);
    EXPECT_TRUE(Header.UseCustomColor);
    EXPECT_EQ(Header.CustomColor, (TVec4f{0.2f, 1.0f, 0.2f, 1.0f}));
    EXPECT_TRUE(Header.UseCustomAlign);
    EXPECT_EQ(Header.CustomAlign, 2);
    EXPECT_EQ(Header.HighlightMode, 1);
    EXPECT_EQ(Header.SubItems.Count(), 2);
  }
  EXPECT_EQ(SubItemText(*List.GetItem(1), 0), GalleriesFolder + "A.qtp");
  EXPECT_EQ(List.GetItem(1)->HighlightMode, 0);

  // A header row or no selection changes nothing.
  for (int32_t Row : {-1, 0}) {
    Select(*Menu().ChangeGallery->ListView, Row);
    Unrelated();
    Click(*Menu().ChangeGallery->ChangeButton);
    EXPECT_FALSE(Heard(default_playlists::kBtnClick));
    // Alone, a change of level may be put in the queue by the click and run afterwards. Without
    // the Drain the checks below would pass even if one were waiting there.
    MainThreadQueue::Process().Drain();
    EXPECT_TRUE(engine->Calls.empty());
    EXPECT_TRUE(host.renderModes.empty() || host.renderModes.back() != 2);
  }
}

TEST_F(IngameMenuTest, PlayersAndBanList) {
  Connect(2);
  TMenuManager_IngameMenu_Players& Page = *Menu().Players;
  Menu().ShowPage(kPlayersTag);
  EXPECT_EQ(Page.PageRoot->Left, 350);  // 800 - 450: its tab lies at 525
  EXPECT_TRUE(Page.SubRoots[0]->Visible);
  // Name, ID and mode. The list shows the ID as sub-item 0 and the text for the mode as sub-item
  // 1.
  client.PlayerRows = {{"Me", 3, 5}, {"Other", 12, 4}, {"Third", 7, 12}};
  Unrelated();
  Click(*Page.PlayersRefreshButton);
  EXPECT_TRUE(Heard(default_playlists::kBtnClick));
  ASSERT_EQ(Captions(*Page.PlayerList), (std::vector<std::string>{"Me", "Other", "Third"}));
  EXPECT_EQ(SubItemText(*Page.PlayerList->GetItem(0), 0), "3");
  EXPECT_EQ(SubItemText(*Page.PlayerList->GetItem(0), 1), Qor_Text_Menu_Lobby_Players_Playing);
  EXPECT_EQ(SubItemText(*Page.PlayerList->GetItem(1), 1), "4");
  EXPECT_EQ(SubItemText(*Page.PlayerList->GetItem(2), 1), "12");

  // Modes 5 to 8 share one text. A mode without a text, such as 4 or 12, shows its number, so an
  // unknown value from a server is visible and doesn't leave the cell blank.
  const std::vector<std::pair<int32_t, std::string>> Statuses = {
      {0, "Connecting"}, {1, "in Lobby"}, {2, "Spectator"}, {3, "Loading"}, {4, "4"},  {5, "Playing"},
      {6, "Playing"},    {7, "Playing"},  {8, "Playing"},   {9, "Dead"},    {12, "12"}};
  for (const auto& [Mode, Text] : Statuses) EXPECT_EQ(TMenuManager_IngameMenu_Players::StatusText(Mode), Text) << Mode;

  // Kick and Bann act on a row whose ID is a number other than -1.
  Page.PlayerList->ClearItems();
  // "abc" is no number and "-1" is the one number that is refused. The other two are real IDs, one
  // for each button.
  for (const char* ID : {"abc", "-1", "12", "13"}) {
    Page.AddListItem(*Page.PlayerList, std::string("P") + ID, {ID, ""}, {}, nullptr);
  }
  client.Calls.clear();
  for (int32_t Row : {0, 1}) {
    Select(*Page.PlayerList, Row);
    Unrelated();
    Click(*Page.KickButton);
    Click(*Page.BanButton);
    EXPECT_FALSE(Heard(default_playlists::kBtnClick));
  }
  EXPECT_EQ(Page.PlayerList->GetItemCount(), 4);
  Select(*Page.PlayerList, 2);
  Click(*Page.KickButton);
  EXPECT_TRUE(Heard(default_playlists::kBtnClick));
  // The row goes as soon as the request is sent, with no answer awaited. The list closes up, so
  // row 2 is now P13 and the next Select takes that one.
  EXPECT_EQ(Captions(*Page.PlayerList), (std::vector<std::string>{"Pabc", "P-1", "P13"}));
  Select(*Page.PlayerList, 2);
  Click(*Page.BanButton);
  EXPECT_EQ(Captions(*Page.PlayerList), (std::vector<std::string>{"Pabc", "P-1"}));
  EXPECT_EQ(client.Calls, (std::vector<std::string>{"Kick 12", "Ban 13"}));

  // Bans.
  Click(*Page.SubTabs[1]);
  EXPECT_TRUE(Page.SubRoots[1]->Visible);
  EXPECT_FALSE(Page.SubRoots[0]->Visible);
  // A row from before the refresh, which has to be gone afterwards. The recorder doesn't answer
  // the request, so the list stays empty until the next two lines.
  Page.AddBanEntry("stale", 0);
  Click(*Page.BansRefreshButton);
  EXPECT_EQ(Page.BanList->GetItemCount(), 0);
  EXPECT_EQ(client.Calls.back(), "RequestBannedIDs");
  Page.AddBanEntry("0123456789ABCDEF", test::menu_manager_fixture::AtThreeMinutesPastNoon());
  Page.AddBanEntry("FEDCBA9876543210", test::menu_manager_fixture::AtThreeMinutesPastNoon());
  EXPECT_EQ(SubItemText(*Page.BanList->GetItem(0), 0), "5/17/09 12:03:04 PM");
  Select(*Page.BanList, 1);
  Unrelated();
  Click(*Page.UnbanButton);  // the client refuses that text
  EXPECT_FALSE(Heard(default_playlists::kBtnClick));
  EXPECT_EQ(Page.BanList->GetItemCount(), 2);
  // The accepted entry: it goes from the list once UnbanID returns true, and the refused one
  // stays.
  Select(*Page.BanList, 0);
  Click(*Page.UnbanButton);
  EXPECT_TRUE(Heard(default_playlists::kBtnClick));
  EXPECT_EQ(Captions(*Page.BanList), std::vector<std::string>{"FEDCBA9876543210"});
  EXPECT_EQ(client.Calls.back(), "Unban 0123456789ABCDEF");

  // Not connected: nothing, not even a sound.
  engine->UseServerClient = false;
  client.Calls.clear();
  // A row with a valid ID is chosen in both lists, so that the missing connection is the one thing
  // left that can stop the buttons.
  Page.AddListItem(*Page.PlayerList, "P5", {"5", ""}, {}, nullptr);
  Select(*Page.PlayerList, Page.PlayerList->GetItemCount() - 1);
  Select(*Page.BanList, 0);
  Unrelated();
  for (TDGL_Framework_Button* Button : {Page.KickButton, Page.BanButton, Page.BansRefreshButton, Page.UnbanButton,
                                        Page.PlayersRefreshButton}) {
    Click(*Button);
  }
  EXPECT_FALSE(Heard(default_playlists::kBtnClick));
  EXPECT_TRUE(client.Calls.empty());
  // The refresh did not clear the list either: without a connection nothing would fill it again.
  EXPECT_EQ(Page.BanList->GetItemCount(), 1);
}

TEST_F(IngameMenuTest, SettingsRefreshAndApply) {
  Connect(2);
  // In order: name, most players, most connections, news, nick changes, downloads, ground force
  // and speed. The page shows the ground force with two decimals and the speed with none.
  client.Settings = {"Hall of Fame", 12, 40, "Welcome", true, false, 3.5, 150};
  TMenuManager_IngameMenu_Settings& Page = *Menu().Settings;
  Menu().ShowPage(kSettingsTag);
  EXPECT_EQ(Page.GroundForceEdit->Caption, "3.50");
  EXPECT_EQ(Page.GameSpeedEdit->Caption, "150");
  EXPECT_EQ(Page.ServerNameEdit->Caption, "Hall of Fame");
  EXPECT_EQ(Page.MaxPlayersEdit->Caption, "12");
  EXPECT_EQ(Page.MaxConnectionsEdit->Caption, "40");
  EXPECT_EQ(Page.NewsEdit->Caption, "Welcome");
  EXPECT_TRUE(Page.NickChangeableBox->Checked);
  EXPECT_FALSE(Page.FilesDownloadableBox->Checked);

  // Text that is no number is replaced when applied: 9.81 for the ground force and 100 for the
  // speed.
  Page.GroundForceEdit->SetCaption("abc");
  Page.GameSpeedEdit->SetCaption("xyz");
  Page.PasswordEdit->SetCaption("secret");
  Unrelated();
  Click(*Page.GameApplyButton);
  EXPECT_TRUE(Heard(default_playlists::kBtnClick));
  ASSERT_EQ(client.GameSettings.size(), 1u);
  EXPECT_EQ(client.GameSettings[0], (std::pair<float, float>{9.81f, 100}));
  EXPECT_EQ(client.Calls.back(), "GameSettings secret");
  // 1e999 is written like a number but is too large for a float, and gets the same 9.81. The speed
  // beside it is valid and goes through as 250, so one bad field doesn't reset the other.
  Page.GroundForceEdit->SetCaption("1e999");
  Page.GameSpeedEdit->SetCaption("250");
  Click(*Page.GameApplyButton);
  EXPECT_EQ(client.GameSettings[1], (std::pair<float, float>{9.81f, 250}));

  // Empty limits become 8 players and 32 connections. The name, news and flags go out as they
  // stand in the page.
  Page.MaxPlayersEdit->SetCaption("");
  Page.MaxConnectionsEdit->SetCaption("");
  Click(*Page.ServerApplyButton);
  EXPECT_EQ(client.Calls.back(), "ServerSettings Hall of Fame 8 32 Welcome 1 0");

  engine->UseServerClient = false;
  client.Calls.clear();
  // Emptied so that a refresh without a connection would be noticed: it would write the ground
  // force back into the field.
  Page.GroundForceEdit->SetCaption("");
  Unrelated();
  for (TDGL_Framework_Button* Button :
       {Page.GameRefreshButton, Page.GameApplyButton, Page.ServerRefreshButton, Page.ServerApplyButton}) {
    Click(*Button);
  }
  EXPECT_FALSE(Heard(default_playlists::kBtnClick));
  EXPECT_TRUE(client.Calls.empty());
  EXPECT_EQ(Page.GroundForceEdit->Caption, "");
}

TEST_F(IngameMenuTest, ExitPageAlone) {
  Alone();
  TMenuManager_IngameMenu_Exit& Page = *Menu().Exit;
  Menu().SetVisible(true);
  Unrelated();
  Click(*Page.Buttons[TMenuManager_IngameMenu_Exit::kReturnToGame]);
  EXPECT_TRUE(Heard(default_playlists::kDefClose));
  EXPECT_FALSE(Menu().Visible());
  // Back in the game the mouse is captured again and moved to the centre; on the way to the menu
  // below, the capture is released instead.
  EXPECT_TRUE(engine->DoMouseCapture);
  EXPECT_EQ(engine->Calls, std::vector<std::string>{"CenterMouse"});

  // Disabled beforehand, so the click itself has to make the single-player form usable again.
  manager->SinglePlayer->Form->Enabled = false;
  engine->Calls.clear();
  Click(*Page.Buttons[TMenuManager_IngameMenu_Exit::kExitToMenu]);
  EXPECT_TRUE(manager->SinglePlayer->Form->Enabled);
  EXPECT_FALSE(engine->DoMouseCapture);
  EXPECT_TRUE(engine->Calls.empty());  // the level goes outside the click
  MainThreadQueue::Process().Drain();
  // The text without "keep" means that the textures were freed along with the level.
  EXPECT_EQ(engine->Calls, std::vector<std::string>{"Unload"});
  EXPECT_EQ(host.renderModes.back(), 2);

  // Exit game asks for the close, served after the click: the menus are still there.
  Click(*Page.Buttons[TMenuManager_IngameMenu_Exit::kExitGame]);
  EXPECT_EQ(host.closeRequests, 1);
  EXPECT_NE(manager->IngameMenu, nullptr);
}

TEST_F(IngameMenuTest, ExitPageOnAServer) {
  Connect(2);
  TMenuManager_IngameMenu_Exit& Page = *Menu().Exit;
  // While connected, both buttons do the same: they drop the wish for a connection and leave the
  // level and the render mode alone, even after the queue has run. Exit to menu is hidden in mode
  // 2, but its handler still has to behave.
  for (int Tag : {TMenuManager_IngameMenu_Exit::kExitToMenu, TMenuManager_IngameMenu_Exit::kDisconnect}) {
    SCOPED_TRACE(Tag);
    engine->ConnectionRequested = true;
    engine->Calls.clear();
    Unrelated();
    Click(*Page.Buttons[static_cast<size_t>(Tag)]);
    EXPECT_TRUE(Heard(default_playlists::kDefClose));
    MainThreadQueue::Process().Drain();
    EXPECT_FALSE(engine->ConnectionRequested);
    EXPECT_TRUE(engine->Calls.empty());
    EXPECT_TRUE(host.renderModes.empty());
  }
  Click(*Page.Buttons[TMenuManager_IngameMenu_Exit::kShutDownServer]);
  EXPECT_EQ(client.Calls, std::vector<std::string>{"ShutDownServer"});
  // The same button without a connection sends nothing, so the count stays at 1.
  engine->UseServerClient = false;
  Click(*Page.Buttons[TMenuManager_IngameMenu_Exit::kShutDownServer]);
  EXPECT_EQ(client.Calls.size(), 1u);
}

TEST_F(IngameMenuTest, AQueuedStepOfAFreedMenuDoesNothing) {
  Alone();
  // Leaves the unloading of the level waiting in the queue.
  Click(*Menu().Exit->Buttons[TMenuManager_IngameMenu_Exit::kExitToMenu]);
  // The menu is freed with its step still queued. The step has to notice that by itself, as
  // nothing takes it out of the queue. The engine is kept alive so that a call made by the step
  // would be recorded.
  manager->SetEngine(nullptr);
  manager.reset();
  MainThreadQueue::Process().Drain();
  EXPECT_TRUE(engine->Calls.empty());
  EXPECT_TRUE(host.renderModes.empty());
}

TEST_F(IngameMenuTest, TheManagerInstallsTheEnginesClientAndFillsThePagesFromTheServersLists) {
  // Setting the engine again replaces the recording client of SetUp with the one that belongs to
  // the engine.
  manager->SetEngine(engine.get());
  EXPECT_NE(dynamic_cast<TIngameMenuClientBridge*>(Menu().Client), nullptr);
  manager->AddMap("Hall.qMp", "Hall");
  manager->AddGallery("Sub\\G.qtp", "G");
  manager->AddBanEntry("0123456789ABCDEF", 45000.5);
  EXPECT_EQ(Captions(*Menu().ChangeMap->ListView), std::vector<std::string>{"Hall"});
  EXPECT_EQ(SubItemText(*Menu().ChangeMap->ListView->GetItem(0), 0), "Hall.qMp");
  // A row from a server has its name in both sub-items, where one copied from the single-player
  // page has the full path in the second. A change therefore sends the server's own name.
  EXPECT_EQ(SubItemText(*Menu().ChangeMap->ListView->GetItem(0), 1), "Hall.qMp");
  EXPECT_EQ(Captions(*Menu().ChangeGallery->ListView), std::vector<std::string>{"G"});
  EXPECT_EQ(Captions(*Menu().Players->BanList), std::vector<std::string>{"0123456789ABCDEF"});
  manager->SetIngameGameMode(2);
  EXPECT_TRUE(Menu().Players->SubTabs[0]->Visible);
  manager->SetIngameGameMode(1);
  EXPECT_FALSE(Menu().Players->SubTabs[0]->Visible);
  // Detaching the engine takes the client away with it, so the menu keeps no pointer to a client
  // of an engine that is going.
  manager->SetEngine(nullptr);
  EXPECT_EQ(Menu().Client, nullptr);

  // The engine's message boxes draw with the caption and text fonts.
  const std::unique_ptr<TMessageBoxOverlay> Box = manager->CreateHudMessageBox();
  const auto* Drawn = dynamic_cast<const TQorvex_HUDMessageBox*>(Box.get());
  ASSERT_NE(Drawn, nullptr);
  EXPECT_EQ(Drawn->Font, manager->CaptionFont.get());
  EXPECT_EQ(Drawn->TextFont, manager->TextFont.get());
}

}  // namespace
}  // namespace qorvex
