// The viewer's main window with its input routing, in the test process on SDL's offscreen
// driver: SDL events pushed into its render window walk the player through the shipped demo map,
// frame by frame under an injected frame clock, and F12 writes a screenshot.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>
#include <numbers>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/vector_math.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "level/level.h"
#include "level/level_room.h"
#include "level/node_walk.h"
#include "level/root_object.h"
#include "level/simple_object.h"
#include "main_form_harness.h"
#include "platform/disk_path.h"
#include "platform/picture_reader.h"
#include "support/scoped_values.h"
#include "support/sdl_input_events.h"
#include "support/temp_dir.h"
#include "viewer/viewer_input.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;
using viewer::TMainForm;

// The way along the floor that yaw Yaw (degrees) looks.
TVec3d FlatDirection(double Yaw) {
  const double R = Yaw * std::numbers::pi / 180;
  return {std::sin(R), 0, -std::cos(R)};
}

// The main window after the start-up without the intro, on the demo map alone with the demo
// gallery and no bot, as the single-player page starts it, the player at start place 0.
class MainFormVisit : public testing::Test {
 protected:
  void SetUp() override {
    harness_.SetParameters({"-skipintro"});
    TMainForm& Form = harness_.Start();
    ASSERT_EQ(Form.RenderMode(), 2);
    saved_.Save(EngineOptions.iNumberOfBots, KeyStates);
    EngineOptions.iNumberOfBots = 0;
    KeyStates.fill(0);
    harness_.UseFrameClock();
    ASSERT_TRUE(harness_.LoadDemoMap());
    TQorvexEngine_MultiPlayerGame& Engine = engine();
    Engine.RespawnToPosition(0);
    ASSERT_TRUE(test::PushWindowEvent(window(), SDL_WINDOWEVENT_FOCUS_GAINED));
    Frames(1);
    ASSERT_TRUE(Engine.DoMouseCapture);
    ASSERT_TRUE(Form.GLRender().MouseCaptured());
  }

  TMainForm& form() { return harness_.Form(); }
  TQorvexEngine_MultiPlayerGame& engine() { return *form().Engine(); }
  TEngine_Actor& actor() { return engine().PlayerActor(); }
  SDL_Window* window() { return form().GLRender().Handle(); }

  void Frames(int Count) { harness_.Frames(Count); }
  void Key(Uint32 Type, SDL_Scancode ScanCode, SDL_Keycode KeyCode) {
    ASSERT_TRUE(test::PushKeyEvent(window(), Type, ScanCode, KeyCode));
  }
  // The way the player goes while the key is held for Count frames and then released.
  TVec3d Hold(SDL_Scancode ScanCode, SDL_Keycode KeyCode, int Count) {
    const TVec3d From = actor().Position;
    Key(SDL_KEYDOWN, ScanCode, KeyCode);
    Frames(Count);
    Key(SDL_KEYUP, ScanCode, KeyCode);
    Frames(1);
    return Vec3dSub(actor().Position, From);
  }
  // Simple objects with a lightmap bound, each to its room's.
  int LightmapsBound() {
    int Bound = 0;
    for (const auto& Room : engine().Level().Rooms) {
      ForEachNode(*Room->Root, [&](TLevel_RootObject& Node) {
        const auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Node);
        if (Surface == nullptr || Surface->LightmapPool == nullptr) return;
        EXPECT_EQ(Surface->LightmapPool, Room->LightmapPool.get()) << Surface->Name;
        ++Bound;
      });
    }
    return Bound;
  }

  MainFormHarness harness_;
  test::ScopedValues saved_;
};

TEST_F(MainFormVisit, KeysAndTheMouseWalkThePlayerUntilTheWallStopsIt) {
  Frames(60);
  const TVec3d Ahead = FlatDirection(engine().PlayerCamera().Angle.y);
  const TVec3d Right{-Ahead.z, 0, Ahead.x};

  // W walks forward until a wall stops the player.
  Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w);
  const TVec3d Start = actor().Position;
  int Walked = 0;
  for (; Walked < 600; ++Walked) {
    const TVec3d Before = actor().Position;
    Frames(1);
    if (Walked > 10 && Vec3dDistance(Before, actor().Position) < 1e-9) break;
  }
  EXPECT_LT(Walked, 600);
  EXPECT_GT(Vec3dDot(Vec3dSub(actor().Position, Start), Ahead), 1.0);
  Key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w);
  Frames(1);
  EXPECT_EQ(KeyStates[87], 0);

  // Back with S; released, the player stops.
  EXPECT_LT(Vec3dDot(Hold(SDL_SCANCODE_S, SDLK_s, 30), Ahead), -0.3);
  Frames(30);
  const TVec3d Rest = actor().Position;
  Frames(10);
  EXPECT_LT(Vec3dDistance(actor().Position, Rest), 1e-9);

  // A to the left of the view, D to the right.
  EXPECT_LT(Vec3dDot(Hold(SDL_SCANCODE_A, SDLK_a, 30), Right), -0.3);
  Frames(30);
  EXPECT_GT(Vec3dDot(Hold(SDL_SCANCODE_D, SDLK_d, 30), Right), 0.3);
  Frames(30);

  // Ten pixels of relative motion at MouseSpeed 0.1 turn the view by one degree in the next
  // frame.
  engine().MouseSpeed = 0.1f;
  const double Yaw = engine().PlayerCamera().Angle.y;
  ASSERT_TRUE(test::PushMotionEvent(window(), 10, 10, 10, 0));
  Frames(1);
  EXPECT_NEAR(engine().PlayerCamera().Angle.y - Yaw, 1.0, 1e-6);
}

TEST_F(MainFormVisit, TheLightingAndReflectionKeysRebuildTheLevel) {
  const int Lit = LightmapsBound();
  EXPECT_GT(Lit, 0);
  Key(SDL_KEYDOWN, SDL_SCANCODE_F5, SDLK_F5);
  Frames(1);
  EXPECT_EQ(LightmapsBound(), 0);
  Key(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4);
  Frames(1);
  EXPECT_GE(LightmapsBound(), Lit);
  const uint8_t Mirrors = engine().Level().MirrorsEnabled;
  Key(SDL_KEYDOWN, SDL_SCANCODE_F8, SDLK_F8);
  Frames(1);
  EXPECT_NE(engine().Level().MirrorsEnabled, Mirrors);
}

TEST_F(MainFormVisit, F12WritesAScreenshotOfTheRoomWithItsPictures) {
  Frames(30);
  Key(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12);
  Frames(1);  // written at the end of the next frame
  std::vector<std::filesystem::path> Shots;
  for (const std::string& Folder : {ScreenShotsFolder, ProgramFolder}) {
    std::error_code Ignored;
    for (const auto& Entry : std::filesystem::directory_iterator(DiskPath(Folder), Ignored))
      if (Entry.path().filename().string().rfind("Screen_", 0) == 0) Shots.push_back(Entry.path());
  }
  ASSERT_EQ(Shots.size(), 1u);
  EXPECT_EQ(Shots[0].extension(), ".jpg");
  const std::string Bytes = test::ReadFileBytes(Shots[0]);
  const Picture Shot =
      ReadPicture(std::span(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()));
  std::set<std::vector<uint8_t>> Colours;
  const size_t PixelBytes = Shot.pixels.size() / static_cast<size_t>(Shot.width * Shot.height);
  for (size_t At = 0; At + PixelBytes <= Shot.pixels.size(); At += PixelBytes)
    Colours.insert({Shot.pixels.begin() + At, Shot.pixels.begin() + At + PixelBytes});
  EXPECT_GT(Colours.size(), 100u);
}

// The server's map change ends the walk and shows the lobby: the mouse is free there, as when
// the lobby is opened for chat, until the visitor joins the new map.
TEST_F(MainFormVisit, TheLobbyAfterTheServersMapChangeFreesTheMouse) {
  TQorvexEngine_MultiPlayerGame& Engine = engine();
  Engine.UseServerClient = true;
  Engine.Client().SetSendSinkForTests([](std::string_view) {});
  TQorvexClient& Client = Engine.Client();
  Client.OnMapChangeNow(Client);
  harness_.Menus()->Lobby = true;  // what ShowLobby does to the real menus
  Frames(2);  // the overlay's frame lets go; the loop's next pass frees the pointer
  EXPECT_FALSE(form().GLRender().MouseCaptured());
  // The server then puts the visitor back into the lobby's mode: the menus are drawn alone.
  Client.OnModeChanged(Client, Client.Player.PlayerID, 0);
  Frames(2);
  EXPECT_EQ(form().RenderMode(), 2);
  EXPECT_FALSE(Engine.DoMouseCapture);
  EXPECT_FALSE(form().GLRender().MouseCaptured());
  // The pointer stays free while the menus are shown, whatever asks for it (the focus coming
  // back, a step of the game that takes the mouse).
  ASSERT_TRUE(test::PushWindowEvent(window(), SDL_WINDOWEVENT_FOCUS_GAINED));
  Engine.DoMouseCapture = true;
  Frames(1);
  EXPECT_FALSE(form().GLRender().MouseCaptured());
}

}  // namespace
}  // namespace qorvex::viewer
