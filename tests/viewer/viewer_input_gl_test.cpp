// The viewer's input routing: SDL events pushed into an offscreen render window reach the menus,
// the GUI roots, KeyStates, the script variables and the developer keys by render mode.
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/random_generator.h"
#include "core/script_event.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_host.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/ingame_menus.h"
#include "engine/key_assignment.h"
#include "engine/walk_level.h"
#include "gui/viewer_menus.h"
#include "level/level.h"
#include "level/path_node.h"
#include "platform/disk_path.h"
#include "platform/opengl_render_window.h"
#include "script/script_manager.h"
#include "sound/default_playlists.h"
#include "sound/playlist.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/recording_script_target.h"
#include "support/scoped_environment.h"
#include "support/scoped_values.h"
#include "support/sdl_input_events.h"
#include "support/sound_loopback.h"
#include "support/tool_run.h"
#include "viewer/viewer_input.h"

namespace qorvex::test {
namespace {

using viewer::TViewerInput;
using viewer::TViewerInputHost;

// Gives the first word of every line recorded for a root, so the expected lists in the tests
// depend on these exact spellings.
const char* RootName(TViewerMenuRoot Root) {
  switch (Root) {
    case TViewerMenuRoot::IngameMenu:
      return "ingame";
    case TViewerMenuRoot::Lobby:
      return "lobby";
    case TViewerMenuRoot::Dialogs:
      return "dialogs";
  }
  // Reached only by a value outside the enumeration, as the switch covers its three names and has
  // no default.
  return "?";
}

// Menus that record each input call as one line and take what a test tells them to.
class InputMenus : public TViewerMenus {
 public:
  void KeyDown(uint16_t Key, TShiftState) override { Add("KeyDown " + std::to_string(Key)); }
  void KeyUp(uint16_t Key, TShiftState) override { Add("KeyUp " + std::to_string(Key)); }
  // The cast to an unsigned byte makes characters above 127 print as 128 to 255; where char is
  // signed they would print as negative numbers.
  void KeyPress(char Key) override { Add("KeyPress " + std::to_string(uint8_t(Key))); }
  bool MouseDown(TMouseButton Button, TShiftState, int32_t X, int32_t Y) override {
    return Add("MouseDown " + Point(Button, X, Y));
  }
  bool MouseUp(TMouseButton Button, TShiftState, int32_t X, int32_t Y) override {
    return Add("MouseUp " + Point(Button, X, Y));
  }
  void MouseMove(TShiftState, int32_t X, int32_t Y) override {
    Add("MouseMove " + std::to_string(X) + "," + std::to_string(Y));
  }
  void DblClick() override { Add("DblClick"); }
  // The call is recorded before the answer is given, so a list shows that the dialogs were asked
  // even when they decline and the wheel goes on to the menus.
  bool DialogsMouseWheel(TShiftState, int32_t Delta, int32_t, int32_t) override {
    Add("DialogsWheel " + std::to_string(Delta));
    return dialogsTakeWheel;
  }
  void MenusMouseWheel(TShiftState, int32_t Delta, int32_t, int32_t) override {
    Add("MenusWheel " + std::to_string(Delta));
  }
  // Questions such as this one are not recorded, so the lists contain only what was delivered or
  // changed.
  bool IsCapturingKey() override { return capturing; }
  void CaptureKeyDown(int32_t Key) override { Add("Capture " + std::to_string(Key)); }
  // Kept apart from the recorded lines, because a move sets the cursor in every mode and would
  // otherwise add to each expected list.
  void SetCursorPosition(int32_t X, int32_t Y) override {
    cursor = {X, Y};
  }
  void MenuEscape() override { Add("MenuEscape"); }
  void DispatchKeyDown(TViewerMenuRoot Root, uint16_t Key, TShiftState) override {
    Add(std::string(RootName(Root)) + " KeyDown " + std::to_string(Key));
  }
  void DispatchKeyUp(TViewerMenuRoot Root, uint16_t Key, TShiftState) override {
    Add(std::string(RootName(Root)) + " KeyUp " + std::to_string(Key));
  }
  void DispatchKeyPress(TViewerMenuRoot Root, char Key) override {
    Add(std::string(RootName(Root)) + " KeyPress " + std::to_string(uint8_t(Key)));
  }
  // Add yields true, so the result rests on the comparison alone. Recording comes first in the
  // expression, which leaves a line for a root that was asked but did not take the click.
  bool DispatchMouseDown(TViewerMenuRoot Root, TMouseButton Button, TShiftState, int32_t X,
                         int32_t Y) override {
    return Add(std::string(RootName(Root)) + " MouseDown " + Point(Button, X, Y)) &&
           Root == takingRoot;
  }
  bool DispatchMouseUp(TViewerMenuRoot Root, TMouseButton Button, TShiftState, int32_t X,
                       int32_t Y) override {
    return Add(std::string(RootName(Root)) + " MouseUp " + Point(Button, X, Y)) &&
           Root == takingRoot;
  }
  bool DispatchMouseMove(TViewerMenuRoot Root, TShiftState, int32_t X, int32_t Y) override {
    return Add(std::string(RootName(Root)) + " MouseMove " + std::to_string(X) + "," +
               std::to_string(Y)) &&
           Root == takingRoot;
  }
  // Unlike the mouse buttons and moves, a wheel turn counts as taken by whichever root it reaches,
  // whatever takingRoot says.
  bool DispatchMouseWheel(TViewerMenuRoot Root, TShiftState, int32_t Delta, int32_t,
                          int32_t) override {
    return Add(std::string(RootName(Root)) + " Wheel " + std::to_string(Delta));
  }
  bool IngameMenuVisible() override { return ingameVisible; }
  bool LobbyVisible() override { return lobbyVisible; }
  // Records the call even if the menu was hidden already, so such a line shows that hiding was
  // asked for, not that something was visible.
  void HideIngameMenu() override {
    ingameVisible = false;
    Add("HideIngameMenu");
  }
  // Returns the state after the switch, and the recorded line names that same new state.
  bool ToggleIngameMenu() override {
    ingameVisible = !ingameVisible;
    Add(ingameVisible ? "IngameMenu shown" : "IngameMenu hidden");
    return ingameVisible;
  }
  bool ToggleLobby() override {
    lobbyVisible = !lobbyVisible;
    Add(lobbyVisible ? "Lobby shown" : "Lobby hidden");
    return lobbyVisible;
  }
  void HideLobby() override {
    lobbyVisible = false;
    Add("HideLobby");
  }
  bool LogWindowVisible() override { return logWindowVisible; }
  void SetLogWindowVisible(bool Visible) override {
    logWindowVisible = Visible;
    Add(Visible ? "LogWindow shown" : "LogWindow hidden");
  }

  std::vector<std::string> calls;
  bool ingameVisible = false;
  bool lobbyVisible = false;
  bool logWindowVisible = false;
  bool capturing = false;
  bool dialogsTakeWheel = false;
  // The root whose controls take mouse events; Dialogs never comes first, so it stands for none.
  TViewerMenuRoot takingRoot = TViewerMenuRoot::Dialogs;
  TPoint cursor{-1, -1};

 private:
  // The button appears as its number in the enumeration: 0 for left, 1 for right and 2 for middle,
  // followed by the position.
  static std::string Point(TMouseButton Button, int32_t X, int32_t Y) {
    return std::to_string(static_cast<int>(Button)) + " " + std::to_string(X) + "," +
           std::to_string(Y);
  }
  // The result is always true, which lets a handler record and answer in a single expression.
  bool Add(std::string call) {
    calls.push_back(std::move(call));
    return true;
  }
};

// The main window's part: render mode, screenshots and the cursor of the render window.
class InputHost : public TViewerInputHost, public TEngineHost {
 public:
  explicit InputHost(TOpenGLRenderWindow& Window) : window_(Window) {}
  // The viewer's interface and the engine's ask for the mode under two names; both read the same
  // field, so a test sets it once for both sides.
  int32_t RenderMode() const override { return renderMode; }
  void TakeScreenshot() override { ++screenshots; }
  void SetupProjection(int32_t, int32_t) override {}
  double GetFieldOfView() override { return window_.FieldOfView; }
  void SetFieldOfView(double Value) override { window_.FieldOfView = Value; }
  void ResetTimer() override {}
  void RenderOneFrame() override {}
  void ProcessMessages() override {}
  void SetRenderMode(int32_t Mode) override { renderMode = Mode; }
  int32_t GetRenderMode() override { return renderMode; }
  void CloseMainWindow() override {}
  // The position passes through the render window, so the tests see a cursor that the engine moved
  // as well as one moved by events.
  TPoint GetCursorPos() override {
    const SDL_Point P = window_.GetCursorPos();
    return {P.x, P.y};
  }
  void SetCursorPos(const TPoint& Position) override { window_.SetCursorPos(Position.X, Position.Y); }

  // Mode 4 is the one in which the tests play the game, with keys held in KeyStates; the tests for
  // other modes change it before they send an event.
  int32_t renderMode = 4;
  int screenshots = 0;

 private:
  TOpenGLRenderWindow& window_;
};

// A menu surface the player looks at: records its root's events at the surface point.
class LookedAtMenu : public TIngameMenu {
 public:
  int32_t MenuID() const override { return 1; }
  int32_t Width() const override { return 64; }
  int32_t Height() const override { return 64; }
  TVec4f BackgroundColor() const override { return {}; }
  void DoCreate() override {}
  void Render(double, double) override {}
  // Moves are left unrecorded, so the list holds button events only.
  void DispatchMouseMove(double, double) override {}
  // The surface point comes as doubles and is cut to whole numbers for the text, so tests should
  // use whole coordinates.
  bool DispatchMouseDown(TMouseButton, TShiftState, double X, double Y) override {
    calls.push_back("down " + std::to_string(int(X)) + "," + std::to_string(int(Y)));
    return true;
  }
  bool DispatchMouseUp(TMouseButton, TShiftState, double X, double Y) override {
    calls.push_back("up " + std::to_string(int(X)) + "," + std::to_string(int(Y)));
    return true;
  }
  // Separate from the list of the menus, so a test can tell a click on the surface from one on the
  // roots.
  std::vector<std::string> calls;
};

class ViewerInputTest : public ::testing::Test {
 protected:
  ViewerInputTest() { environment_.Set("SDL_VIDEODRIVER", "offscreen"); }

  void SetUp() override {
    // These values are process-wide and outlive the test, so they are saved before the lines below
    // clear them.
    saved_.Save(KeyStates, EngineOptions.bPathEditorMode, EngineOptions.bShowDebugInfo);
    KeyStates.fill(0);
    EngineOptions.bPathEditorMode = false;
    EngineOptions.bShowDebugInfo = false;
    // The helpers address their events to this window, so a test without one would check nothing.
    ASSERT_NE(window_.Handle(), nullptr);
    // Creating the window can leave events of its own in the queue. They are collected and dropped
    // before the listener is set, so no test starts with input it did not send.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    engine_.SetHost(&host_);
    engine_.UseServerClient = false;
    // Script events now land in a recorder instead of the script manager; the variables are still
    // those of ScriptManager.
    SetScriptEventTarget(&scripts_);
    window_.SetInputListener(input_.get());
    // The window has the focus: captured, the mouse moves the virtual cursor, which the offscreen
    // driver needs (it cannot warp the pointer).
    Focus();
  }
  void TearDown() override {
    // Detached while the input object still exists. The members are destroyed afterwards, the
    // input first and the window later, and the window must not be left with a pointer to it.
    window_.SetInputListener(nullptr);
    // The recorder dies with the fixture, so the process-wide target goes back to the script
    // manager here.
    SetScriptEventTarget(ScriptManager.get());
    engine_.SetHost(nullptr);
  }

  void MakeInput(bool developer) {
    // The window lets go of the old object first, since the assignment below destroys it. Tests
    // call this before they press keys, as what the old object remembered about held keys is lost.
    window_.SetInputListener(nullptr);
    input_ = std::make_unique<TViewerInput>(host_, engine_, window_, menus_, developer);
    window_.SetInputListener(input_.get());
  }

  SDL_Window* Window() { return window_.Handle(); }
  // A key down and nothing else, handled at once.
  void Press(SDL_Scancode scanCode, SDL_Keycode keyCode, Uint16 modifiers = 0) {
    // A failed assertion leaves only this helper; the calling test goes on after the failure is
    // recorded. The same holds for the other helpers that push an event.
    ASSERT_TRUE(PushKeyEvent(Window(), SDL_KEYDOWN, scanCode, keyCode, modifiers));
    window_.ProcessEvents();
  }
  void Release(SDL_Scancode scanCode, SDL_Keycode keyCode) {
    ASSERT_TRUE(PushKeyEvent(Window(), SDL_KEYUP, scanCode, keyCode));
    window_.ProcessEvents();
  }
  // Sends text without any key event, the way SDL reports typed characters. Escape needs none:
  // Press alone leads to a key press of 27 in the tests below.
  void Type(const char* utf8) {
    ASSERT_TRUE(PushTextEvent(Window(), utf8));
    window_.ProcessEvents();
  }
  // The type chooses between down and up, and a count of 2 makes the click a double click.
  void Click(Uint32 type, Uint8 button, Sint32 x, Sint32 y, Uint8 clicks = 1) {
    ASSERT_TRUE(PushButtonEvent(Window(), type, button, clicks, x, y));
    window_.ProcessEvents();
  }
  // Carries an absolute position and a relative distance. While the mouse is captured the view
  // turns by the relative part, so a test of mouse look has to pass it.
  void Move(Sint32 x, Sint32 y, Sint32 xrel = 0, Sint32 yrel = 0) {
    ASSERT_TRUE(PushMotionEvent(Window(), x, y, xrel, yrel));
    window_.ProcessEvents();
  }
  // Positive turns go away from the user. One turn reaches the menus as a distance of 120 and the
  // game as key 251, or as -120 and key 252 for a negative turn.
  void Wheel(Sint32 turns) {
    ASSERT_TRUE(PushWheelEvent(Window(), turns));
    window_.ProcessEvents();
  }
  void Focus() {
    ASSERT_TRUE(PushWindowEvent(Window(), SDL_WINDOWEVENT_FOCUS_GAINED));
    window_.ProcessEvents();
  }
  // Reads the flag that scripts see, which is kept apart from KeyStates; a key can be set in one
  // and not in the other.
  uint8_t Pressed(int key) {
    return ScriptManager->Variables.GetBoolean("Player.ButtonsPressed." + std::to_string(key));
  }
  // Empties the record as it returns it, so the next check sees only later calls. Some tests call
  // it just to discard what came before.
  std::vector<std::string> TakeCalls() { return std::exchange(menus_.calls, {}); }

  // The members are built in this order and destroyed in reverse. The host needs the window, and
  // the input object refers to host, engine, window and menus, so it stands last and is the first
  // to go.
  ScopedEnvironment environment_;
  ScopedValues saved_;
  EngineFolders folders_;
  EngineSingletons singletons_;
  RecordingScriptTarget scripts_;
  TOpenGLRenderWindow window_{320, 240};
  InputHost host_{window_};
  InputMenus menus_;
  TQorvexEngine_MultiPlayerGame engine_;
  std::unique_ptr<TViewerInput> input_ =
      std::make_unique<TViewerInput>(host_, engine_, window_, menus_, false);
};

using Calls = std::vector<std::string>;

// --- keys by render mode -------------------------------------------------------------------

struct ModeCase {
  // The values 1 to 4 are those that RenderMode reports.
  int32_t mode;
  bool variable;      // "Player.ButtonsPressed.87" set
  bool keyState;      // KeyStates[87] held
  Calls menuCalls;
};

class KeyDownByMode : public ViewerInputTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(KeyDownByMode, WReachesWhatTheModeGivesItTo) {
  const ModeCase& c = GetParam();
  host_.renderMode = c.mode;
  Press(SDL_SCANCODE_W, SDLK_w);
  EXPECT_EQ(Pressed(87), c.variable ? 1 : 0);
  EXPECT_EQ(KeyStates[87], c.keyState ? 1 : 0);
  EXPECT_EQ(TakeCalls(), c.menuCalls);
}

// Mode 1 sets just the script variable, mode 2 passes the key to the menus and nowhere else, mode
// 3 drops it, and mode 4 sets the variable and holds the key. The empty list for mode 4 also shows
// that the roots get no key-down while neither GUI is open.
INSTANTIATE_TEST_SUITE_P(Modes, KeyDownByMode,
                         ::testing::Values(ModeCase{1, true, false, {}},
                                           ModeCase{2, false, false, {"KeyDown 87"}},
                                           ModeCase{3, false, false, {}},
                                           ModeCase{4, true, true, {}}));

// One open GUI is enough: the key-down then goes to all three roots, the invisible in-game menu
// included, and the key is not held, so the player does not walk while typing.
TEST_F(ViewerInputTest, WithTheLobbyOpenWReachesTheThreeRootsAndNotKeyStates) {
  menus_.lobbyVisible = true;
  Press(SDL_SCANCODE_W, SDLK_w);
  EXPECT_EQ(KeyStates[87], 0);
  EXPECT_EQ(TakeCalls(), (Calls{"ingame KeyDown 87", "lobby KeyDown 87", "dialogs KeyDown 87"}));
}

TEST_F(ViewerInputTest, EscapeInTheMenusRunsTheirRulesAndF7SwitchesVSync) {
  host_.renderMode = 2;
  Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  // The order is part of the check: the key-down comes first, then the rule for Escape, then the
  // character, all from one key event.
  EXPECT_EQ(TakeCalls(), (Calls{"KeyDown 27", "MenuEscape", "KeyPress 27"}));
  ASSERT_EQ(window_.VSyncMode(), TVSyncMode::vsmSync);
  Press(SDL_SCANCODE_F7, SDLK_F7);
  EXPECT_EQ(window_.VSyncMode(), TVSyncMode::vsmNoSync);
  host_.renderMode = 4;
  // F7 works in mode 4 as in mode 2, so the second press brings back the mode the test started
  // with.
  Press(SDL_SCANCODE_F7, SDLK_F7);
  EXPECT_EQ(window_.VSyncMode(), TVSyncMode::vsmSync);
}

TEST_F(ViewerInputTest, EscapeInGameTogglesTheMenuCaptureAndCentresTheMouse) {
  engine_.SetMouseCenter({160, 120});
  engine_.DoMouseCapture = true;
  // The cursor is placed away from the centre, so the check at the end can see that it was moved.
  window_.SetCursorPos(0, 0);
  Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  // Opening hides the lobby without asking whether it was open. By the time the character follows,
  // the menu is visible, which is why the in-game root gets it.
  EXPECT_EQ(TakeCalls(), (Calls{"IngameMenu shown", "HideLobby", "ingame KeyPress 27",
                                "dialogs KeyPress 27"}));
  EXPECT_FALSE(engine_.DoMouseCapture);

  Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  // With the menu open the key-down reaches the three roots first, so the toggle is the fourth
  // line.
  EXPECT_EQ(TakeCalls()[3], "IngameMenu hidden");
  EXPECT_TRUE(engine_.DoMouseCapture);
  // Taking the mouse again puts it in the centre; otherwise the distance it covered in the menu
  // would turn the view at once.
  EXPECT_EQ(host_.GetCursorPos(), (TPoint{160, 120}));
}

// The menu sound an Escape in game played last.
class MenuSoundTest : public ViewerInputTest {
 protected:
  void SetUp() override {
    UseCleanSoundEnvironment();
    // The flag is process-wide. Its old value is kept so that TearDown can give it back after
    // forcing it on here.
    libraryWasAvailable_ = SoundLibraryAvailable();
    SetSoundLibraryAvailable(true);
    ViewerInputTest::SetUp();
    auto sounds = std::make_unique<TQorSound_PlaylistManager>();
    ASSERT_TRUE(sounds->LoadFromFile(SystemPath(ShippedPath("Data/Sounds/MenuSounds.qPl"))));
    // Swaps the shipped menu sounds into the process-wide manager; the object that was there waits
    // in the fixture until TearDown.
    savedSounds_ = std::exchange(MenuSoundsPlaylists, std::move(sounds));
  }
  // Undoes SetUp in reverse: the sounds first, then the base fixture, then the library flag.
  void TearDown() override {
    MenuSoundsPlaylists = std::move(savedSounds_);
    ViewerInputTest::TearDown();
    SetSoundLibraryAvailable(libraryWasAvailable_);
  }
  // Looks up the menu stream by name and gives the name of its current playlist entry. An empty
  // string stands for no such stream or no current entry, so a missing sound shows up as a failed
  // comparison and not as a crash.
  std::string Played() {
    const TQorSound_StreamEntry* stream =
        engine_.SoundEngine().Streams->FindByName(default_playlists::kMenuSound);
    if (stream == nullptr) return "";
    const TQorSound_PlayList_Entry* entry = stream->Playlist->GetEntry(stream->CurrentEntry);
    return entry != nullptr ? entry->Name : "";
  }

  bool libraryWasAvailable_ = false;
  std::unique_ptr<TQorSound_PlaylistManager> savedSounds_;
};

TEST_F(MenuSoundTest, EscapeInGameOpensWithOneSoundAndClosesWithTheOther) {
  Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  EXPECT_EQ(Played(), default_playlists::kDefOpen);
  Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  EXPECT_EQ(Played(), default_playlists::kDefClose);
}

// F1 is the first key of OpenLobby. It is ignored without a connection, and with one it opens the
// lobby, hides the in-game menu and releases the mouse.
TEST_F(ViewerInputTest, OpenLobbyActsOnlyWhenConnected) {
  Press(SDL_SCANCODE_F1, SDLK_F1);
  EXPECT_EQ(TakeCalls(), Calls{});
  engine_.UseServerClient = true;
  Press(SDL_SCANCODE_F1, SDLK_F1);
  EXPECT_EQ(TakeCalls(), (Calls{"Lobby shown", "HideIngameMenu"}));
  EXPECT_FALSE(engine_.DoMouseCapture);
  // With the lobby open and connected, Escape closes the lobby.
  Press(SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  EXPECT_FALSE(menus_.lobbyVisible);
  // The Escape that closes the lobby must not also open the in-game menu, or the player would need
  // a second one to get back into the game.
  EXPECT_FALSE(menus_.ingameVisible);
  EXPECT_TRUE(engine_.DoMouseCapture);
}

struct DeveloperKeyCase {
  const char* name;
  bool developer;
  bool connected;
  // Collision starts switched off in the test, so this is also the value of DoCollisionCheck after
  // the key.
  bool expectToggled;
};

class CollisionKey : public ViewerInputTest,
                     public ::testing::WithParamInterface<DeveloperKeyCase> {};

// The switch is free when playing alone and needs the developer setting once connected. Switching
// also clears the z part of the movement: from {1, 2, 3} the 3 becomes 0 and the 1 stays, while a
// refused key leaves all of it.
TEST_P(CollisionKey, F2TogglesCollisionUnlessConnectedWithoutDeveloper) {
  const DeveloperKeyCase& c = GetParam();
  MakeInput(c.developer);
  engine_.UseServerClient = c.connected;
  engine_.DoCollisionCheck = false;
  engine_.PlayerActor().MoveVector = {1, 2, 3};
  Press(SDL_SCANCODE_F2, SDLK_F2);
  EXPECT_EQ(engine_.DoCollisionCheck, c.expectToggled);
  EXPECT_EQ(engine_.PlayerActor().MoveVector.z, c.expectToggled ? 0 : 3);
  EXPECT_EQ(engine_.PlayerActor().MoveVector.x, 1);
}

INSTANTIATE_TEST_SUITE_P(
    Switches, CollisionKey,
    ::testing::Values(DeveloperKeyCase{"Alone", false, false, true},
                      DeveloperKeyCase{"ConnectedDeveloper", true, true, true},
                      DeveloperKeyCase{"Connected", false, true, false}),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(ViewerInputTest, MTogglesTheEditorOnlyForDevelopers) {
  Press(SDL_SCANCODE_M, SDLK_m);
  EXPECT_FALSE(EngineOptions.bPathEditorMode);
  MakeInput(true);
  Press(SDL_SCANCODE_M, SDLK_m);
  EXPECT_TRUE(EngineOptions.bPathEditorMode);
  // The editor is on at this point, so a key that got through would switch it off and the last
  // check would see it.
  menus_.ingameVisible = true;
  Press(SDL_SCANCODE_M, SDLK_m);
  EXPECT_TRUE(EngineOptions.bPathEditorMode) << "not while a GUI is open";
}

// The connection is checked first and the toggle second, on the same input object, so the
// connection alone accounts for the difference. Taking the mouse also moves the cursor to the
// centre.
TEST_F(ViewerInputTest, F3WhileConnectedDoesNothingAloneItTogglesCapture) {
  engine_.UseServerClient = true;
  Press(SDL_SCANCODE_F3, SDLK_F3);
  EXPECT_FALSE(engine_.DoMouseCapture);
  engine_.UseServerClient = false;
  engine_.SetMouseCenter({50, 60});
  Press(SDL_SCANCODE_F3, SDLK_F3);
  EXPECT_TRUE(engine_.DoMouseCapture);
  EXPECT_EQ(host_.GetCursorPos(), (TPoint{50, 60}));
}

TEST_F(ViewerInputTest, F9TogglesTheDebugInfo) {
  Press(SDL_SCANCODE_F9, SDLK_F9);
  EXPECT_TRUE(EngineOptions.bShowDebugInfo);
  Press(SDL_SCANCODE_F9, SDLK_F9);
  EXPECT_FALSE(EngineOptions.bShowDebugInfo);
}

TEST_F(ViewerInputTest, F6Respawns) {
  saved_.Save(RandomGenerator);  // a respawn seeds it from the clock
  // Any place off the origin will do; it makes sure that the player really has to be moved.
  engine_.SetPlayerPosition({5, 6, 7}, {0, 30, 0}, true);
  Press(SDL_SCANCODE_F6, SDLK_F6);
  // No level, no start place: the origin.
  EXPECT_EQ(engine_.PlayerActor().Position, (TVec3d{0, 0, 0}));
}

TEST_F(ViewerInputTest, TheScreenshotKeyWorksInEveryMode) {
  for (int32_t mode : {1, 2, 3, 4}) {
    host_.renderMode = mode;
    Press(SDL_SCANCODE_F12, SDLK_F12);
  }
  // One screenshot for each of the four modes, including mode 3, which drops an ordinary key such
  // as W.
  EXPECT_EQ(host_.screenshots, 4);
}

TEST_F(ViewerInputTest, CtrlLTogglesTheLogWindowOnlyWithExactlyCtrlAndDeveloper) {
  // In this mode ordinary keys leave no lines, so each list shows the log window and nothing else.
  host_.renderMode = 3;
  Press(SDL_SCANCODE_L, SDLK_l, KMOD_LCTRL);
  EXPECT_EQ(TakeCalls(), Calls{});
  MakeInput(true);
  // An extra Shift or a missing Ctrl makes the combination a different one. The right Ctrl key
  // counts as much as the left.
  Press(SDL_SCANCODE_L, SDLK_l, KMOD_LCTRL | KMOD_LSHIFT);
  Press(SDL_SCANCODE_L, SDLK_l);
  EXPECT_EQ(TakeCalls(), Calls{});
  Press(SDL_SCANCODE_L, SDLK_l, KMOD_RCTRL);
  EXPECT_EQ(TakeCalls(), Calls{"LogWindow shown"});
}

TEST_F(ViewerInputTest, LevelKeysDoNothingWhileNoLevelIsLoaded) {
  MakeInput(true);
  // Fills the level with nodes but leaves LevelIsLoaded false. Developer input and editor mode are
  // on as well, so the flag is the one thing that holds the keys back.
  BuildWalkLevel(engine_.Level());
  ASSERT_FALSE(engine_.LevelIsLoaded);
  EngineOptions.bPathEditorMode = true;
  const int32_t nodes = engine_.Level().PathNodes->Children.Count();
  // Without any nodes the check on their number could not show whether U had removed them.
  ASSERT_GT(nodes, 0);
  const uint8_t mirrors = engine_.Level().MirrorsEnabled;
  for (auto [scanCode, keyCode] : {std::pair{SDL_SCANCODE_F4, SDLK_F4}, {SDL_SCANCODE_F5, SDLK_F5},
                                   {SDL_SCANCODE_F8, SDLK_F8}, {SDL_SCANCODE_U, SDLK_u},
                                   {SDL_SCANCODE_I, SDLK_i}})
    Press(scanCode, keyCode);
  EXPECT_EQ(engine_.Level().PathNodes->Children.Count(), nodes);
  EXPECT_EQ(engine_.Level().MirrorsEnabled, mirrors);
}

TEST_F(ViewerInputTest, UFreesEveryPathNodeAndClearsTheSelections) {
  BuildWalkLevel(engine_.Level());
  engine_.LevelIsLoaded = true;
  // The input object here has no developer setting. Only switching the editor on needs it; once
  // the mode is on, its keys act for anyone.
  EngineOptions.bPathEditorMode = true;
  TLevel_ObjectList& nodes = engine_.Level().PathNodes->Children;
  engine_.PathNodeA = dynamic_cast<TLevel_PathNode*>(nodes.ItemI(0));
  engine_.PathNodeB = dynamic_cast<TLevel_PathNode*>(nodes.ItemI(1));
  // The cast gives null for an object that is no path node, so this makes sure there was a
  // selection to clear.
  ASSERT_NE(engine_.PathNodeB.Get(), nullptr);
  Press(SDL_SCANCODE_U, SDLK_u);
  EXPECT_EQ(nodes.Count(), 0);
  // Both selections named nodes that no longer exist, so they have to be empty after the key.
  EXPECT_EQ(engine_.PathNodeA.Get(), nullptr);
  EXPECT_EQ(engine_.PathNodeB.Get(), nullptr);
  engine_.LevelIsLoaded = false;
}

TEST_F(ViewerInputTest, IAddsANodeAtTheFeetBesideTheLastWithTheViewAngles) {
  BuildWalkLevel(engine_.Level());
  engine_.LevelIsLoaded = true;
  EngineOptions.bPathEditorMode = true;
  MakePlayerBody(engine_.PlayerActor(), {1, 2, 3});
  engine_.Camera().SetRotation({10, 20, 0});
  TLevel_ObjectList& nodes = engine_.Level().PathNodes->Children;
  const int32_t before = nodes.Count();
  // Taken before the key is pressed, because afterwards the last place belongs to the new node.
  auto* last = dynamic_cast<TLevel_PathNode*>(nodes.ItemI(before - 1));
  Press(SDL_SCANCODE_I, SDLK_i);
  ASSERT_EQ(nodes.Count(), before + 1);
  auto* added = dynamic_cast<TLevel_PathNode*>(nodes.ItemI(before));
  ASSERT_NE(added, nullptr);
  EXPECT_EQ(added->Position.x, 1);
  // The player's position is the middle of the body, so the feet lie half the height below it: at
  // a height of 1.8, a y of 2 gives 1.1.
  EXPECT_DOUBLE_EQ(added->Position.y, 2 - engine_.PlayerActor().Height / 2);
  EXPECT_EQ(added->Position.z, 3);
  // The node remembers where the camera was looking, not how the player's body is turned.
  EXPECT_EQ(added->MetaData.DesiredRotation, (TVec3d{10, 20, 0}));
  // The new node shares the texture pool of the node before it, but starts without links to any
  // other.
  EXPECT_EQ(added->EditorTexturePool, last->EditorTexturePool);
  EXPECT_EQ(added->Links.Count(), 0);
  engine_.LevelIsLoaded = false;
}

TEST_F(ViewerInputTest, KeyUpClearsTheVariableInEveryModeAndKeyStatesLast) {
  for (int32_t mode : {1, 2, 3, 4}) {
    SCOPED_TRACE(mode);
    // Every round presses the key in mode 4, where both the variable and KeyStates are set, and
    // changes the mode only afterwards. The release thus has something to clear even in a mode
    // that would not have taken the press.
    host_.renderMode = 4;
    Press(SDL_SCANCODE_W, SDLK_w);
    ASSERT_EQ(Pressed(87), 1);
    // Held over a frame.
    input_->FrameDone();
    host_.renderMode = mode;
    menus_.lobbyVisible = mode == 4;
    // Throws away the lines of earlier rounds, so the list checked after the loop is that of mode
    // 4 with the lobby open. The in-game root is missing there, since its menu is closed.
    TakeCalls();
    Release(SDL_SCANCODE_W, SDLK_w);
    EXPECT_EQ(Pressed(87), 0);
    EXPECT_EQ(KeyStates[87], 0);
    menus_.lobbyVisible = false;
  }
  EXPECT_EQ(TakeCalls(), (Calls{"lobby KeyUp 87", "dialogs KeyUp 87"}));
}

// A tap between two frames is held until the next frame ends, whatever the mode.
TEST_F(ViewerInputTest, ATapBetweenFramesIsHeldForTheNextFrame) {
  // Two keys are tapped before a single frame ends, so a pending release must be remembered for
  // each key and not just for the last one.
  for (int32_t mode : {1, 4}) {
    SCOPED_TRACE(mode);
    host_.renderMode = mode;
    Press(SDL_SCANCODE_RETURN, SDLK_RETURN);
    Release(SDL_SCANCODE_RETURN, SDLK_RETURN);
    Press(SDL_SCANCODE_W, SDLK_w);
    Release(SDL_SCANCODE_W, SDLK_w);
    EXPECT_EQ(Pressed(13), 1);
    EXPECT_EQ(Pressed(87), 1);
    // The tap is held wherever the press was: mode 1 sets the variable only, so KeyStates stays
    // clear there.
    EXPECT_EQ(KeyStates[87], mode == 4 ? 1 : 0);
    // The releases put off earlier take effect here, once the frame has had its chance to see the
    // keys.
    input_->FrameDone();
    EXPECT_EQ(Pressed(13), 0);
    EXPECT_EQ(Pressed(87), 0);
    EXPECT_EQ(KeyStates[87], 0);
  }
}

TEST_F(ViewerInputTest, ATapPressedAgainBeforeTheFrameEndsStaysHeld) {
  host_.renderMode = 1;
  Press(SDL_SCANCODE_SPACE, SDLK_SPACE);
  Release(SDL_SCANCODE_SPACE, SDLK_SPACE);
  // The new press has to cancel the release still waiting from the tap, or the next line would let
  // go of a key that is down.
  Press(SDL_SCANCODE_SPACE, SDLK_SPACE);
  input_->FrameDone();
  EXPECT_EQ(Pressed(32), 1);
  // A second frame shows that the release was dropped and not merely delayed once more.
  input_->FrameDone();
  EXPECT_EQ(Pressed(32), 1);
  // Frames have passed since the press, so this release takes effect at once.
  Release(SDL_SCANCODE_SPACE, SDLK_SPACE);
  EXPECT_EQ(Pressed(32), 0);
}

TEST_F(ViewerInputTest, AKeyPressInGameSetsTheVariableAndRunsTheScript) {
  // The character takes two bytes in UTF-8 but arrives as the single byte 233, its code in
  // Latin-1, in the variable as well as at the dialogs.
  Type("\xC3\xA9");  // "é"
  EXPECT_EQ(uint8_t(ScriptManager->Variables.GetChar("Player.LastPressedKey")), 233);
  ASSERT_EQ(scripts_.calls.size(), 1u);
  // The script runs without an event object, so it has to find the character through the variable
  // set before it.
  EXPECT_EQ(scripts_.calls[0],
            (RecordingScriptTarget::Call{nullptr, "GeneralLevelScripts.Level_PlayerKeyPressed"}));
  EXPECT_EQ(TakeCalls(), Calls{"dialogs KeyPress 233"});
}

// --- mouse ---------------------------------------------------------------------------------

TEST_F(ViewerInputTest, AClickInGameSetsTheVariablesRunsTheScriptAndHoldsTheButton) {
  Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 120, 45);
  auto& variables = ScriptManager->Variables;
  EXPECT_EQ(variables.GetInteger("Player.MouseClick.PosX"), 120);
  EXPECT_EQ(variables.GetInteger("Player.MouseClick.PosY"), 45);
  // The script variable counts buttons from 0, while KeyStates holds the left button under 1 and
  // the right one under 2.
  EXPECT_EQ(variables.GetInteger("Player.MouseClick.Button"), 0);
  ASSERT_EQ(scripts_.calls.size(), 1u);
  EXPECT_EQ(scripts_.calls[0].script, "GeneralLevelScripts.Level_PlayerMousePressed");
  EXPECT_EQ(scripts_.calls[0].eventObject, nullptr);
  EXPECT_EQ(KeyStates[1], 1);
  // No root takes the click, so all three are asked in turn, and after that the button is held for
  // the game.
  EXPECT_EQ(TakeCalls(), (Calls{"ingame MouseDown 0 120,45", "lobby MouseDown 0 120,45",
                                "dialogs MouseDown 0 120,45"}));

  // Mouse up clears the button whatever is visible.
  menus_.ingameVisible = true;
  // A button held before a GUI opened would stay down for good if an open GUI could swallow its
  // release.
  Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 45);
  EXPECT_EQ(KeyStates[1], 0);

  // With a GUI open the button is not held; the in-game menu's root takes the click.
  menus_.takingRoot = TViewerMenuRoot::IngameMenu;
  TakeCalls();
  Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 7, 8);
  EXPECT_EQ(KeyStates[2], 0);
  EXPECT_EQ(ScriptManager->Variables.GetInteger("Player.MouseClick.Button"), 1);
  // The list ends with the root that took the click; the lobby and the dialogs are not asked any
  // more. The script variables are set all the same, as the line above shows.
  EXPECT_EQ(TakeCalls(), Calls{"ingame MouseDown 1 7,8"});
}

TEST_F(ViewerInputTest, ALookedAtMenuSurfaceGetsTheClickAtTheSurfacePoint) {
  LookedAtMenu surface;
  engine_.LookedAtMenu = &surface;
  // Differs from the mouse position on purpose: the surface must receive its own point, 33 and 44,
  // and not the 120 and 45 of the click.
  engine_.MenuPoint = {33, 44};
  Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 120, 45);
  Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 120, 45);
  EXPECT_EQ(surface.calls, (Calls{"down 33,44", "up 33,44"}));
  // The surface is local to this test and dies before the engine, which must not keep its address.
  engine_.LookedAtMenu = nullptr;
}

TEST_F(ViewerInputTest, AMoveSetsTheMenuCursorInEveryMode) {
  for (int32_t mode : {1, 2, 3, 4}) {
    host_.renderMode = mode;
    // The position depends on the mode, so a cursor left from the round before cannot pass the
    // check.
    Move(mode, 2 * mode);
    EXPECT_EQ(menus_.cursor, (TPoint{mode, 2 * mode}));
  }
  // The cursor follows in all four modes, but the move itself is delivered only in mode 2, to the
  // menus, and in mode 4, to the three roots.
  EXPECT_EQ(TakeCalls(), (Calls{"MouseMove 2,4", "ingame MouseMove 4,8", "lobby MouseMove 4,8",
                                "dialogs MouseMove 4,8"}));
}

TEST_F(ViewerInputTest, MenusGetTheirMouseAndDoubleClicks) {
  host_.renderMode = 2;
  Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 3, 4);
  Click(SDL_MOUSEBUTTONUP, SDL_BUTTON_MIDDLE, 3, 4);
  EXPECT_EQ(TakeCalls(), (Calls{"MouseDown 2 3,4", "MouseUp 2 3,4"}));
  Click(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 0, 0, 2);
  // A double click adds its own call in front and does not replace the ordinary button press.
  EXPECT_EQ(TakeCalls(), (Calls{"DblClick", "MouseDown 0 0,0"}));
}

TEST_F(ViewerInputTest, AWheelTurnTowardsTheUserHolds252ForOneInputStep) {
  Wheel(-1);
  EXPECT_EQ(KeyStates[252], 1);
  EXPECT_EQ(KeyStates[251], 0);
  // A wheel has no release event, so the input step itself lets go of the key. By default 252 is
  // the second key of NextWeapon, which therefore fires once per turn.
  engine_.ProcessInput(0.01, 0.01);
  EXPECT_EQ(KeyStates[252], 0);
}

TEST_F(ViewerInputTest, TheMenusWheelGoesToTheKeyCaptureFirst) {
  host_.renderMode = 2;
  menus_.capturing = true;
  Wheel(-1);
  Wheel(1);
  // While a key is being captured, a turn counts as the key itself, so the wheel can be assigned
  // like any other key and neither dialogs nor menus see it.
  EXPECT_EQ(TakeCalls(), (Calls{"Capture 252", "Capture 251"}));
  menus_.capturing = false;
  Wheel(1);
  menus_.dialogsTakeWheel = true;
  Wheel(-1);
  // The dialogs are asked first each time; the menus get the turn only when they decline, as in
  // the first of the two.
  EXPECT_EQ(TakeCalls(), (Calls{"DialogsWheel 120", "MenusWheel 120", "DialogsWheel -120"}));
}

// --- activation and mouse look ---------------------------------------------------------------

TEST_F(ViewerInputTest, ActivationCapturesInGameDeactivationReleasesInEveryMode) {
  engine_.SetMouseCenter({70, 80});
  host_.renderMode = 2;
  // Becoming active outside the game must leave the mouse free, because the menus need it.
  input_->AppEventsActivate();
  EXPECT_FALSE(engine_.DoMouseCapture);
  host_.renderMode = 4;
  input_->AppEventsActivate();
  EXPECT_TRUE(engine_.DoMouseCapture);
  EXPECT_EQ(host_.GetCursorPos(), (TPoint{70, 80}));
  for (int32_t mode : {1, 2, 3, 4}) {
    host_.renderMode = mode;
    // Set by hand in each round, since the deactivation of the round before has cleared it.
    engine_.DoMouseCapture = true;
    input_->AppEventsDeactivate();
    EXPECT_FALSE(engine_.DoMouseCapture);
  }
}

TEST_F(ViewerInputTest, RelativeMotionTurnsTheViewInTheNextFrame) {
  engine_.InteractiveMode = true;
  engine_.MouseSpeed = 0.1f;
  engine_.SetMouseCenter({160, 120});
  input_->AppEventsActivate();
  ASSERT_TRUE(window_.MouseCaptured());
  // The starting angle is subtracted later, so the check does not depend on where the camera looks
  // at first.
  const double yaw = engine_.PlayerCamera().Angle.y;
  // A distance of 10 at a speed of 0.1 turns the view by 1. Had the absolute position counted, 5
  // against a centre of 160 would give -15.5.
  Move(5, 5, 10, 0);
  engine_.UpdateMouseLook();
  EXPECT_NEAR(engine_.PlayerCamera().Angle.y - yaw, 1.0, 1e-6);
  // The cursor returns to the centre after each step, so the next distance is measured from there
  // again.
  EXPECT_EQ(host_.GetCursorPos(), (TPoint{160, 120})) << "the cursor is put back";
  input_->AppEventsDeactivate();
  EXPECT_FALSE(window_.MouseCaptured());
}

TEST_F(ViewerInputTest, MouseLookTakesTheWholeDistanceFromAnyCentre) {
  engine_.InteractiveMode = true;
  engine_.DoMouseCapture = true;
  engine_.MouseSpeed = 1e-9f;
  // The centre is the smallest 32-bit number and the cursor stands at 1, so the distance is
  // 2147483649. That does not fit into 32 bits, and the subtraction has to be done in a wider
  // type.
  engine_.SetMouseCenter({std::numeric_limits<int32_t>::min(), 0});
  host_.SetCursorPos({1, 0});
  const double yaw = engine_.PlayerCamera().Angle.y;
  engine_.UpdateMouseLook();
  // The tiny speed brings the turn down to about 2.147. The factor is written as a float widened
  // to double, because that is the value the engine holds and it is not exactly 1e-9.
  EXPECT_NEAR(engine_.PlayerCamera().Angle.y - yaw, 2147483649.0 * double(1e-9f), 1e-6);
}

}  // namespace
}  // namespace qorvex::test
