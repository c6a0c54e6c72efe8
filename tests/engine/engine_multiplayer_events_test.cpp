// The multiplayer layer's handlers of the client's events, raised directly on the engine's
// client without a connection or a render context: the error table, the players' lines and
// message box, nick and type changes, a refused join, the Say key, the countdown and the in-game
// menus' states.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "engine/recording_ingame_menus.h"
#include "net/game_client.h"
#include "net/socket_error_text.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/streams.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"
#include "support/sound_loopback.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

namespace dp = default_playlists;

// Fixture for raising client events by hand: a test calls a callback on client(), and the effects
// are read from the recording host_, menus_ and boxes, from errors_ and from the playing streams.
// These recorders only append, so a test that checks a second event either clears the list first
// or expects the earlier entries too.
class MultiplayerEventsTest : public testing::Test {
 protected:
  void SetUp() override {
    test::UseCleanSoundEnvironment();
    // Read before the flag is forced to true on the next line, since TearDown puts this value
    // back.
    libraryWasAvailable_ = SoundLibraryAvailable();
    SetSoundLibraryAvailable(true);
    // Saved before the lines below overwrite the globals; iViewPortWidth is included because the
    // countdown test changes it.
    saved_.Save(KeyStates, SoundsFolder, iViewPortWidth);
    KeyStates.fill(0);
    SoundsFolder = SystemPath(test::ShippedPath("Data/Sounds")) + "\\";
    // The global playlists are swapped for a fresh manager and the previous one is parked in
    // savedMenuSounds_, so the sounds checked by Played come from the playlists loaded here.
    savedMenuSounds_ = std::exchange(MenuSoundsPlaylists, std::make_unique<TQorSound_PlaylistManager>());
    LoadMenuSoundsPlaylists(*MenuSoundsPlaylists);
    // A missing entry would make every later Played check meaningless. When this assertion fails,
    // the test body is skipped but TearDown still runs, with engine_ still null.
    ASSERT_NE(MenuSoundsPlaylists->FindByName(dp::kMenuSound), nullptr);
    engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    // Each error is flattened to "code|value|text", for example "36|120|You are banned for 120
    // seconds", so that one string comparison covers all three.
    engine_->OnError = [this](TObject*, int32_t Code, const std::string& Value,
                              const std::string& Text) {
      errors_.push_back(std::to_string(Code) + "|" + Value + "|" + Text);
    };
    // The engine gets plain pointers to two members of the fixture, which must therefore outlive
    // it; TearDown destroys the engine first.
    engine_->SetHost(&host_);
    engine_->SetMenus(&menus_);
  }
  void TearDown() override {
    // The engine goes while the playlists and menus it was using still exist; the assignment on
    // the next line destroys the test's playlist manager.
    engine_.reset();
    MenuSoundsPlaylists = std::move(savedMenuSounds_);
    SetSoundLibraryAvailable(libraryWasAvailable_);
  }

  TQorvexClient& client() const { return engine_->Client(); }
  // The menu sound's stream is on Entry (the last one played).
  bool Played(std::string_view Entry) const {
    return MenuSoundsPlaylists->IsPlaying(&engine_->SoundEngine(), dp::kMenuSound, Entry);
  }
  // Drops the streams so that a sound from an earlier case can't satisfy the next Played check.
  void ForgetSound() { engine_->SoundEngine().Streams->Clear(); }
  // The unchecked cast holds only while menus_ is set on the engine, since the recording boxes
  // come from there. After SetMenus(nullptr) the engine returns a box of another type, and this
  // helper must not be called.
  test::RecordingMessageBox& playerBox() const {
    return static_cast<test::RecordingMessageBox&>(engine_->PlayerMessageBox());
  }
  test::RecordingMessageBox& serverBox() const {
    return static_cast<test::RecordingMessageBox&>(engine_->ServerMessageBox());
  }

  // Declared first, so it is destroyed last, after the members whose code may still read the saved
  // globals.
  test::ScopedValues saved_;
  test::EngineFolders folders_;
  test::EngineSingletons singletons_;
  test::CursorHost host_;
  test::MenusWithIngameList menus_;
  std::unique_ptr<TQorSound_PlaylistManager> savedMenuSounds_;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine_;
  std::vector<std::string> errors_;
  bool libraryWasAvailable_ = false;
};

// Feeds client codes through OnError and compares the start of the flattened error. An expected
// string that ends in "|" leaves the text after it unchecked; only the ban row spells out its
// text.
TEST_F(MultiplayerEventsTest, ClientCodesBecomeEngineErrorsWithTheirValues) {
  struct Case {
    int Code;
    int Value;
    std::string Expected;  // "engine code|value text|", empty: nothing raised
  };
  // Code -1 becomes 21 and turns a non-zero value into a system message, while value 0 leaves the
  // field empty. Code 11 becomes 36 and carries its value as a number. The rows with an empty
  // string are codes that must stay silent.
  std::vector<Case> Cases = {
      {-1, 0, "21||"},
      {-1, 111, "21|System message: " + SocketErrorText(111) + "|"},
      {11, 120, "36|120|You are banned for 120 seconds"},
      {12, 0, ""},
      {20, 0, ""},
      {0, 0, ""},
      {99, 5, ""},
  };
  // Two runs with different offsets: 1 to 10 become 22 to 31, and 30 to 33 become 32 to 35, which
  // leaves 36 for the ban.
  for (int Code = 1; Code <= 10; ++Code) Cases.push_back({Code, 0, std::to_string(Code + 21) + "||"});
  for (int Code = 30; Code <= 33; ++Code) Cases.push_back({Code, 0, std::to_string(Code + 2) + "||"});
  // With an empty socket text the second row would expect only the bare prefix and would no longer
  // show that the text is looked up.
  ASSERT_FALSE(SocketErrorText(111).empty());
  for (const Case& C : Cases) {
    errors_.clear();
    ForgetSound();
    client().OnError(client(), C.Code, C.Value);
    if (C.Expected.empty()) {
      EXPECT_TRUE(errors_.empty()) << C.Code;
      EXPECT_FALSE(Played(dp::kMultiNoConnect)) << C.Code;
      EXPECT_FALSE(Played(dp::kDefError)) << C.Code;
      continue;
    }
    ASSERT_EQ(errors_.size(), 1u) << C.Code;
    EXPECT_EQ(errors_[0].substr(0, C.Expected.size()), C.Expected) << C.Code;
    // The error's text plays the error sound last.
    EXPECT_TRUE(Played(dp::kDefError)) << C.Code;
  }
}

TEST_F(MultiplayerEventsTest, PlayersJoiningAndLeavingShowGreyLinesAndInGameTheBoxForTenSeconds) {
  // In the menus: lines only.
  host_.SetRenderMode(2);
  client().OnPlayerListChanged(client(), 5, "Anna", true);
  EXPECT_EQ(menus_.chatLines, std::vector<std::string>{"Anna has joined the server||GRAY"});
  EXPECT_TRUE(playerBox().calls.empty());
  EXPECT_EQ(menus_.visitCalls, std::vector<std::string>{"LobbyUpdatePlayerList 0"});

  host_.SetRenderMode(4);
  client().OnPlayerListChanged(client(), 6, "Bert", true);
  EXPECT_TRUE(Played(dp::kMultiNewClient));
  EXPECT_EQ(playerBox().Title, "New client connected");
  EXPECT_EQ(playerBox().Lines, std::vector<std::string>{"Bert has joined the server"});
  EXPECT_EQ(playerBox().calls, std::vector<std::string>{"ShowFor 10"});

  ASSERT_TRUE(engine_->PlayerSounds().LoadFromFile(
      SystemPath(test::ShippedPath("Data/Sounds/PlayerSounds.qPl"))));
  TQorSound_SoundEngine& Sound = engine_->SoundEngine();
  // The stream's name ends in the player's ID, 6. That suffix ties it to Bert, so his leaving must
  // remove it, as the lookup after the event checks.
  engine_->PlayerSounds().CreateNamedStream(&Sound, dp::kStepWood, "Game_Step_Wood_6");
  client().OnPlayerListChanged(client(), 6, "Bert", false);
  EXPECT_EQ(Sound.Streams->FindByName("Game_Step_Wood_6"), nullptr);
  EXPECT_TRUE(Played(dp::kMultiClientLeft));
  EXPECT_EQ(playerBox().Title, "Client left the server");
  EXPECT_EQ(playerBox().Lines, std::vector<std::string>{"Bert has left the server"});
  // Shown already: faded out first, then shown anew.
  EXPECT_EQ(playerBox().calls, (std::vector<std::string>{"ShowFor 10", "Hide fading", "ShowFor 10"}));
  EXPECT_EQ(menus_.chatLines.back(), "Bert has left the server||GRAY");
}

// The last argument tells the own change from another player's. The own one gives a green line and
// no box, the other a grey line and the box; both refresh the lobby's player list, hence two
// visits.
TEST_F(MultiplayerEventsTest, NickChangesShowTheirLinesAndInGameTheBox) {
  host_.SetRenderMode(4);
  client().OnNickChanged(client(), "Old", "Me", true);
  client().OnNickChanged(client(), "Anna", "Anja", false);
  EXPECT_EQ(menus_.chatLines,
            (std::vector<std::string>{"You have changed your nickname to Me||GREEN",
                                      "Anna has changed his nick name to Anja||GRAY"}));
  EXPECT_EQ(playerBox().Title, "New nick name");
  EXPECT_EQ(playerBox().Lines, std::vector<std::string>{"Anna has changed his nick name to Anja"});
  EXPECT_EQ(playerBox().calls, std::vector<std::string>{"ShowFor 10"});
  EXPECT_EQ(menus_.VisitCallsOf("LobbyUpdatePlayerList").size(), 2u);
}

TEST_F(MultiplayerEventsTest, ChatLinesCarryTheSendersNick) {
  TQorvexGamePlayer Sender;
  Sender.Nick = "Anna";
  client().OnChat(client(), "hello", Sender);
  // Recorded lines read "text|sender|colour". Chat fills the sender and leaves the colour empty,
  // whereas the join and leave lines do the reverse.
  EXPECT_EQ(menus_.chatLines, std::vector<std::string>{"hello|Anna|"});
  EXPECT_TRUE(Played(dp::kMultiNewChatMsg));
}

TEST_F(MultiplayerEventsTest, OwnModeBelowTwoReturnsToTheLobbyAndOffersJoiningByTheLevelPage) {
  client().Player.PlayerID = 7;
  // Both states of the level page are tried, and the flag comes back as the 1 or 0 after
  // SetLobbyJoinLevel. Render mode 4 is set again in each pass because the event itself switches
  // the host to 2.
  for (const bool Ready : {true, false}) {
    menus_.visitCalls.clear();
    menus_.levelReady = Ready;
    host_.SetRenderMode(4);
    client().OnModeChanged(client(), 7, 1);
    EXPECT_EQ(host_.renderModes.back(), 2);
    EXPECT_EQ(menus_.visitCalls,
              (std::vector<std::string>{"SetLobbyJoinLevel " + std::to_string(Ready),
                                        "SetLobbyInGameButtons 0", "LobbyUpdatePlayerList 0"}));
  }
  // Another player's mode, or the own one in game: the list only.
  host_.SetRenderMode(4);
  menus_.visitCalls.clear();
  client().OnModeChanged(client(), 8, 0);
  client().OnModeChanged(client(), 7, 5);
  EXPECT_EQ(host_.renderModes.back(), 4);
  EXPECT_EQ(menus_.visitCalls,
            (std::vector<std::string>{"LobbyUpdatePlayerList 0", "LobbyUpdatePlayerList 0"}));
}

// Of the two types raised, 11 must leave the menus alone and 12 must set game mode 2.
TEST_F(MultiplayerEventsTest, TheAdministratorTypeSetsTheInGameMenusGameMode) {
  client().OnTypeChanged(client(), 11);
  EXPECT_TRUE(menus_.visitCalls.empty());
  client().OnTypeChanged(client(), 12);
  EXPECT_EQ(menus_.visitCalls, std::vector<std::string>{"SetIngameGameMode 2"});
}

TEST_F(MultiplayerEventsTest, ARefusedJoinShowsARedLineAndOffersJoiningAgain) {
  client().OnJoinReply(client(), false);
  EXPECT_EQ(menus_.visitCalls,
            (std::vector<std::string>{"LobbyShowPage 0", "SetLobbyInGameButtons 0",
                                      "SetLobbyJoinLevel 1"}));
  EXPECT_EQ(menus_.chatLines,
            std::vector<std::string>{"You can not join the game because the server is full. "
                                     "Please try again later!|System message: |RED"});
  EXPECT_EQ(menus_.calls, std::vector<std::string>{"HideProgress"});
  EXPECT_TRUE(Played(dp::kDefError));
}

// Names and paths pass through unchanged, including the backslash in the gallery's path; the ban
// entry carries the ID as text and its time with the fraction kept.
TEST_F(MultiplayerEventsTest, TheServersListsReachTheInGameMenu) {
  client().OnMapListEntry(client(), "Hall.qMp", "The hall");
  client().OnGalleryListEntry(client(), "Sub\\G.qtp", "G");
  TUniqueID ID;
  MakeUniqueID(1, 2, 3, ID);
  client().OnBannedID(client(), ID, 45000.5);
  EXPECT_EQ(menus_.visitCalls,
            (std::vector<std::string>{"AddMap Hall.qMp|The hall", "AddGallery Sub\\G.qtp|G",
                                      "AddBanEntry " + UniqueIDToText(ID) + "|45000.5"}));
}

TEST_F(MultiplayerEventsTest, ServerSettingsSetPhysicsSeedAndAConfinedGallery) {
  struct Case {
    std::string Pictures;
    uint32_t Seed;
    std::string Gallery;
    int32_t GallerySeed;
  };
  // The seed loses its top bit on the way to the signed field: 4294967295 becomes 2147483647 and
  // 2147483648 becomes 0. Gallery paths that climb with "..", name a drive or start at the root
  // become empty, while a subfolder is kept.
  const Case Cases[] = {
      {"DemoGallery.qtp", 7, "DemoGallery.qtp", 7},
      {"Sub\\G.qtp", 0, "Sub\\G.qtp", 0},
      {"..\\..\\g.qtp", 2147483647u, "", 2147483647},
      {"C:\\g.qtp", 4294967295u, "", 2147483647},
      {"/etc/g.qtp", 2147483648u, "", 0},
  };
  for (const Case& C : Cases) {
    menus_.chatLines.clear();
    // The settings object is shared by all rows, so each pass writes every field that it later
    // checks. The third row also shows that a refused gallery clears the name left by the second.
    TQorvexServerSettings& S = client().Settings;
    S.GroundForce = 5.5;
    S.GameSpeed = 80;
    S.Seed = C.Seed;
    S.CurrentPictures = C.Pictures;
    // The empty gallery serves only as a switch here: those rows send no news and expect no chat
    // line, the others expect a green one.
    S.News = C.Gallery.empty() ? "" : "Welcome";
    client().OnServerSettings(client());
    EXPECT_EQ(engine_->Gravitation, 5.5f);
    EXPECT_EQ(engine_->GameSpeed, 80.0f);
    EXPECT_EQ(engine_->GallerySeed, C.GallerySeed) << C.Seed;
    EXPECT_EQ(engine_->GalleryFileName, C.Gallery) << C.Pictures;
    EXPECT_EQ(menus_.chatLines, C.Gallery.empty()
                                    ? std::vector<std::string>{}
                                    : std::vector<std::string>{"Welcome|Server news|GREEN"});
  }
}

TEST_F(MultiplayerEventsTest, SayOpensTheLobbyForOneChatLineOnlyOnAServerWithTheLobbyClosed) {
  KeyStates[84] = 1;  // T
  engine_->DoMouseCapture = true;
  engine_->ProcessInput(0.01, 1);
  EXPECT_EQ(menus_.visitCalls,
            (std::vector<std::string>{"SetLobbyOpenedForChat 1", "HideIngameMenu", "LobbyShowPage 0",
                                      "ShowLobby", "FocusLobbyChatEdit"}));
  EXPECT_FALSE(engine_->DoMouseCapture);
  EXPECT_TRUE(Played(dp::kDefOpen));

  // The lobby open already, or a visit alone: nothing.
  menus_.visitCalls.clear();
  engine_->ProcessInput(0.01, 1.01);
  // The lobby is closed again so that UseServerClient is the only thing left to hold back the key.
  // Mouse capture is set again as well, since the first press released it and the last check would
  // otherwise prove nothing.
  menus_.lobbyVisible = false;
  engine_->UseServerClient = false;
  engine_->DoMouseCapture = true;
  engine_->ProcessInput(0.01, 1.02);
  EXPECT_TRUE(menus_.visitCalls.empty());
  EXPECT_TRUE(engine_->DoMouseCapture);
}

TEST_F(MultiplayerEventsTest, AnAnnouncedMapChangeCountsDownWithOneDecimalAndFadesOut) {
  engine_->RenderIsEnabled = false;
  engine_->InteractiveMode = false;
  // The expected edges depend on this width: the right one is 800 - 10 = 790, and the left one
  // lies 350 further in, at 440.
  iViewPortWidth = 800;
  client().OnMapChangeAnnounced(client(), "Hall.qMp", 10);
  EXPECT_EQ(engine_->CountdownText(), "Changing map to Hall.qMp");
  EXPECT_EQ(menus_.visitCalls, std::vector<std::string>{"SetLobbyJoinLevel 0"});
  EXPECT_TRUE(Played(dp::kMultiWillMapChange));

  struct Step {
    double Delta;
    std::string Line;
    float PanelAlpha;
    float TextAlpha;
  };
  // The deltas add up to 0, 7.7, 9.0 and 10.5 seconds, which leaves 10.0, 2.3, 1.0 and -0.5. At
  // 2.3 both alphas are still full. At 1.0 the text is at half but the panel at 0.625, not half of
  // 0.85, so the two do not fade in proportion. Below zero both are 0, though the line is still
  // written.
  const Step Steps[] = {
      {0, "Changing map to Hall.qMp in 10.0 s", 0.85f, 1},
      {7.7, "Changing map to Hall.qMp in 2.3 s", 0.85f, 1},
      {1.3, "Changing map to Hall.qMp in 1.0 s", 0.625f, 0.5f},
      {1.5, "Changing map to Hall.qMp in -0.5 s", 0, 0},
  };
  double Total = 1;
  for (const Step& S : Steps) {
    Total += S.Delta;
    engine_->ProcessFrame(S.Delta, Total);
    EXPECT_EQ(serverBox().Title, "Server Message");
    EXPECT_EQ(serverBox().Lines, std::vector<std::string>{S.Line});
    EXPECT_NEAR(serverBox().PanelAlpha, S.PanelAlpha, 1e-6) << S.Line;
    EXPECT_NEAR(serverBox().TextAlpha, S.TextAlpha, 1e-6) << S.Line;
    EXPECT_EQ(serverBox().Left, 440);
    EXPECT_EQ(serverBox().Right, 790);
  }
  // Shown once for the announcement, drawn every frame; the player box is drawn too.
  EXPECT_EQ(serverBox().calls, std::vector<std::string>{"Show"});
  // One render for each of the four steps, against a single Show: drawing doesn't depend on
  // showing the box anew. The server box starts 10 below the player box's bottom edge at 90.
  EXPECT_EQ(serverBox().renders, 4);
  EXPECT_EQ(playerBox().renders, 4);
  EXPECT_EQ(playerBox().Top, 20);
  EXPECT_EQ(playerBox().Bottom, 90);
  EXPECT_EQ(serverBox().Top, 100);
  EXPECT_EQ(serverBox().Bottom, 180);

  // The new map: the box hidden at once and shown again for the next announcement.
  client().OnNewMap(client());
  EXPECT_EQ(serverBox().calls, (std::vector<std::string>{"Show", "Hide now"}));
  // The second announcement starts from its own 3 seconds, not from the -0.5 left over, so a frame
  // of 0.1 shows 2.9.
  client().OnMapChangeAnnounced(client(), "Yard.qMp", 3);
  engine_->ProcessFrame(0.1, Total + 0.1);
  EXPECT_EQ(serverBox().calls, (std::vector<std::string>{"Show", "Hide now", "Show"}));
  EXPECT_EQ(serverBox().Lines, std::vector<std::string>{"Changing map to Yard.qMp in 2.9 s"});
}

// The first number is the kind of message, the second the menu, and the last three its state.
// Kinds 0 and 2 reach the list, kind 1 does not.
TEST_F(MultiplayerEventsTest, MenuStatesAreAppliedWithoutNotifyAndFetchedInListOrder) {
  ASSERT_NE(menus_.list, nullptr);
  // Pushed by another player: applied, nothing asked.
  client().OnMenuState(client(), 0, 9, 1, 2, 3);
  // Answers: with a stored state (2) applied, without (1) not; both ask for the next menu.
  client().OnMenuState(client(), 2, 4, 5, 6, 7);
  client().OnMenuState(client(), 1, 9, 0, 0, 0);
  client().OnMenuState(client(), 2, 2, 8, 8, 8);
  client().OnMenuState(client(), 2, 77, 1, 1, 1);  // no such menu
  // Five messages leave four changes in order of arrival. There is no "9:0,0,0", so the answer
  // without a stored state did not overwrite menu 9. Menu 77 is still handed to the list, so the
  // handler does not filter unknown numbers itself.
  EXPECT_EQ(menus_.list->changes,
            (std::vector<std::string>{"9:1,2,3", "4:5,6,7", "2:8,8,8", "77:1,1,1"}));
}

// Taking the menus away and giving them back swaps the engine's box objects, so a reference to a
// box must be fetched again after each SetMenus.
TEST_F(MultiplayerEventsTest, TheMenusListsStateRequestsAndBoxesFollowSetMenus) {
  ASSERT_NE(menus_.list, nullptr);
  ASSERT_TRUE(menus_.list->OnStateChange);
  engine_->SetMenus(nullptr);
  // Base boxes without menus: they keep their fields.
  EXPECT_EQ(dynamic_cast<test::RecordingMessageBox*>(&engine_->PlayerMessageBox()), nullptr);
  EXPECT_EQ(engine_->PlayerMessageBox().Top, 20);
  engine_->SetMenus(&menus_);
  EXPECT_NE(dynamic_cast<test::RecordingMessageBox*>(&engine_->ServerMessageBox()), nullptr);
}

}  // namespace
}  // namespace qorvex
