// A gallery visit of the shipped demo map: the top engine class loads it from the build's
// "Data\Maps\" folder with the demo gallery, as the viewer does for a single-player visit, and
// the player walks it frame by frame (frames of 1/60 s, keys held in KeyStates).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/random_generator.h"
#include "core/script_event.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "engine/q3_player.h"
#include "engine/viewer_input.h"
#include "level/level.h"
#include "level/level_room.h"
#include "level/node_walk.h"
#include "level/plane.h"
#include "level/simple_object.h"
#include "platform/disk_path.h"
#include "platform/opengl_render_window.h"
#include "platform/picture_reader.h"
#include "platform/window_picture.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_test_context.h"
#include "support/recording_script_target.h"
#include "support/recording_viewer.h"
#include "support/scoped_environment.h"
#include "support/scoped_values.h"
#include "support/sdl_input_events.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

constexpr int kW = 87, kS = 83, kA = 65, kD = 68;
constexpr double kFrame = 1.0 / 60;
constexpr double kFieldOfView = 60;
constexpr int kPicturePlaces = 8;

// The build's program folder in the system's path form, with the closing separator.
std::string ShippedFolder(const std::string& Relative) {
  return SystemPath(test::ShippedPath(Relative)) + "\\";
}

// The way along the floor that yaw Yaw (degrees) looks.
TVec3d FlatDirection(double Yaw) {
  const double R = Yaw * std::numbers::pi / 180;
  return {std::sin(R), 0, -std::cos(R)};
}

TVec3d Minus(const TVec3d& A, const TVec3d& B) { return Vec3dSub(A, B); }

class DemoVisitGl : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    saved_.Save(KeyStates, RandomGenerator, vCameraPosition, vCameraView, CameraMatrix,
                dEngineDeltaTime, dEngineTotalTime, EngineOptions.dFieldOfView, TexturesFolder,
                ModelsFolder, SoundsFolder, GalleriesFolder, MapsFolder);
    KeyStates.fill(0);
    // The program folders are the build's; the user folders stay the empty temporary ones.
    TexturesFolder = ShippedFolder("Data/Textures");
    ModelsFolder = ShippedFolder("Data/Models");
    SoundsFolder = ShippedFolder("Data/Sounds");
    GalleriesFolder = ShippedFolder("Galleries");
    MapsFolder = ShippedFolder("Data/Maps");
    previousTarget_ = ScriptEventTarget();
    SetScriptEventTarget(&scripts_);
    EngineOptions.dFieldOfView = kFieldOfView;

    engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    engine_->SetHost(&host_);
    engine_->SetMenus(&menus_);
    engine_->OnError = [this](TObject*, int32_t Code, const std::string& Value,
                              const std::string&) { errors_.push_back({Code, Value}); };
    engine_->UseServerClient = false;
    engine_->GalleryFileName = "DemoGallery.qtp";
    engine_->ScanTexturePackages("", true);
  }
  void TearDown() override {
    engine_.reset();
    SetScriptEventTarget(previousTarget_);
    test::GlTest::TearDown();
  }

  void LoadDemoMap() { engine_->LoadMap(MapsFolder + "DemoMap.qMp"); }
  TEngine_Actor& actor() const { return engine_->Actor(); }
  TDGL_Framework_Camera& camera() const { return engine_->Camera(); }

  void Frames(int Count) {
    for (int i = 0; i < Count; ++i) {
      total_ += kFrame;
      engine_->ProcessFrame(kFrame, total_);
    }
  }
  // Frames with Key held until the eye stops moving (at most Seconds); the frames walked.
  int WalkUntilStopped(int Key, double Seconds) {
    KeyStates[Key] = 1;
    int Walked = 0;
    for (; Walked < Seconds / kFrame; ++Walked) {
      const TVec3d Before = actor().Position;
      Frames(1);
      if (Walked > 10 && Vec3dDistance(Before, actor().Position) < 1e-9) break;
    }
    KeyStates[Key] = 0;
    return Walked;
  }
  // The way the eye goes with Key held for Seconds (keys released before and after).
  TVec3d Walk(int Key, double Seconds) {
    const TVec3d Start = actor().Position;
    KeyStates[Key] = 1;
    Frames(static_cast<int>(std::lround(Seconds / kFrame)));
    KeyStates[Key] = 0;
    return Minus(actor().Position, Start);
  }
  // The texture names of the picture places, in place order.
  std::vector<std::string> Arrangement() const {
    std::vector<std::string> Names;
    for (const TNodeRef<TLevel_Plane>& Place : engine_->PicturePlaces)
      Names.push_back(Place ? Place->Texture1Name : "");
    return Names;
  }

  test::ScopedValues saved_;
  test::EngineFolders folders_;
  test::EngineSingletons singletons_;
  test::RecordingScriptTarget scripts_;
  TScriptEventTarget* previousTarget_ = nullptr;
  test::RecordingHost host_{kWidth, kFieldOfView};
  test::RecordingMenus menus_;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine_;
  struct Error {
    int32_t Code;
    std::string Value;
  };
  std::vector<Error> errors_;
  double total_ = 0;
};

TEST_F(DemoVisitGl, LoadingTheDemoMapHangsEightDifferentPicturesAndEntersPlay) {
  LoadDemoMap();
  ASSERT_TRUE(engine_->LevelIsLoaded);
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(host_.renderModes, std::vector<int32_t>{4});
  EXPECT_EQ(host_.timerResets, 1);
  EXPECT_TRUE(engine_->DoMouseCapture);
  // LoadLevel unloads once more before it reads the map.
  EXPECT_EQ(menus_.calls,
            (std::vector<std::string>{"SetText none", "SetProgress Loading level 0", "SetText none",
                                      "SetProgressCaption Compiling scripts",
                                      "SetProgressCaption Loading level", "HideProgress"}));
  EXPECT_FALSE(engine_->PlayerModel().Lower->IsEmpty());

  const std::vector<std::string> Names = Arrangement();
  ASSERT_EQ(Names.size(), static_cast<size_t>(kPicturePlaces));
  const std::set<std::string> Different(Names.begin(), Names.end());
  EXPECT_EQ(Different.size(), Names.size());
  const std::vector<std::string>& Gallery = engine_->Gallery().TextureNames;
  for (const std::string& Name : Names)
    EXPECT_NE(std::find(Gallery.begin(), Gallery.end(), Name), Gallery.end()) << Name;
  EXPECT_GE(engine_->GallerySeed, 0);
}

TEST_F(DemoVisitGl, SeedSevenHangsTheSameFittedArrangementOnEveryLoad) {
  engine_->UseServerClient = true;  // the seed is given, as by a server
  engine_->GallerySeed = 7;
  LoadDemoMap();
  const std::vector<std::string> First = Arrangement();
  ASSERT_EQ(First.size(), static_cast<size_t>(kPicturePlaces));
  EXPECT_EQ(std::set<std::string>(First.begin(), First.end()).size(), First.size());
  for (const TNodeRef<TLevel_Plane>& Place : engine_->PicturePlaces) {
    const TPoint Size = engine_->Gallery().GetImageDimension(Place->Texture1Name);
    // The places stand upright: one pair of edges is level, the other vertical.
    const TVec3d Edge1 = Minus(Place->GetCorner4(), Place->GetCorner1());
    const TVec3d Edge2 = Minus(Place->GetCorner2(), Place->GetCorner1());
    const bool FirstLevel = std::abs(Edge1.y) < 1e-9;
    const double Width = Vec3dLength(FirstLevel ? Edge1 : Edge2);
    const double Height = Vec3dLength(FirstLevel ? Edge2 : Edge1);
    EXPECT_NEAR(Width / Height, double(Size.X) / Size.Y, 1e-9) << Place->Name;
  }
  RandomGenerator.SetSeed(555);  // other draws between the visits change nothing
  LoadDemoMap();
  EXPECT_EQ(Arrangement(), First);
}

TEST_F(DemoVisitGl, AMissingSkinIsReportedAndTheLevelStillLoads) {
  menus_.SetSkinName("Nobody");
  LoadDemoMap();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].Code, EngineErrorCode::kSkinFileNotFound);
  EXPECT_EQ(errors_[0].Value, ModelsFolder + "Nobody.qMd");
  EXPECT_TRUE(engine_->LevelIsLoaded);
  EXPECT_TRUE(engine_->PlayerModel().Lower->IsEmpty());
  EXPECT_EQ(host_.renderModes, std::vector<int32_t>{4});
}

TEST_F(DemoVisitGl, ThePlayerWalksTheDemoMapUntilAWallStopsIt) {
  LoadDemoMap();
  ASSERT_TRUE(engine_->LevelIsLoaded);
  TVec3d Marker, Angles;
  ASSERT_TRUE(engine_->Level().GetStartPosition(0, Marker, 0, Angles));
  engine_->RespawnToPosition(0);
  Frames(90);
  EXPECT_NEAR(actor().Position.x, Marker.x, 1e-9);
  EXPECT_NEAR(actor().Position.z, Marker.z, 1e-9);
  EXPECT_NEAR(actor().Position.y, Marker.y + 1.95, 1e-6);
  EXPECT_EQ(engine_->PlayerModel().LegsAnimation, kAnimLegsIdle);

  // Forward at walking speed along the yaw.
  const TVec3d Ahead = FlatDirection(camera().Angle.y);
  Walk(kW, 0.5);
  EXPECT_EQ(engine_->PlayerModel().LegsAnimation, kAnimLegsWalk);
  TVec3d Colour;
  engine_->GatherLights(actor().Position, Colour);
  EXPECT_EQ(actor().Color, (TVec3f{float(Colour.x), float(Colour.y), float(Colour.z)}));
  const TVec3d Way = Walk(kW, 0.5);
  EXPECT_NEAR(Vec3dLength(Way), 1.0, 0.02);
  EXPECT_NEAR(Vec3dDot(Way, Ahead), Vec3dLength(Way), 1e-6);

  // On until a wall stops it.
  const int Walked = WalkUntilStopped(kW, 10);
  EXPECT_LT(Walked, 600);
  const TVec3d Stop = actor().Position;
  Frames(10);
  EXPECT_LT(Vec3dDistance(actor().Position, Stop), 1e-9);
  TLevelRoom* Room = engine_->Level().GetRoomOfPoint(Stop);
  ASSERT_NE(Room, nullptr);
  EXPECT_TRUE(engine_->SegmentBlocked(Stop, Vec3dAdd(Stop, Vec3dScale(Ahead, 0.5)), Room, false));

  // Back, then sideways: A to the left of the view, D to the right.
  const TVec3d Back = Walk(kS, 1);
  EXPECT_LT(Vec3dDot(Back, Ahead), -1.5);
  const TVec3d Right{-Ahead.z, 0, Ahead.x};
  const TVec3d Left = Walk(kA, 0.5);
  EXPECT_LT(Vec3dDot(Left, Right), -0.5);
  Frames(30);
  EXPECT_GT(Vec3dDot(Walk(kD, 0.5), Right), 0.5);
}

TEST_F(DemoVisitGl, PlacedInFrontOfAPictureThePlayerPicksIt) {
  LoadDemoMap();
  ASSERT_EQ(engine_->PicturePlaces.size(), static_cast<size_t>(kPicturePlaces));
  for (const TNodeRef<TLevel_Plane>& Place : engine_->PicturePlaces) {
    TVec3d Centre;
    for (int i = 0; i < 4; ++i) Centre = Vec3dAdd(Centre, Vec3dScale(Place->Vertices[i], 0.25));
    const TVec3d Normal = Vec3dNormalize(Place->Normal);
    const TVec3d Eye = Vec3dAdd(Centre, Vec3dScale(Normal, 2));
    const double Yaw = std::atan2(-Normal.x, Normal.z) * 180 / std::numbers::pi;
    engine_->SetPlayerPosition(Eye, {0, Yaw, 0}, true);
    engine_->PickPicture(0, 0);
    EXPECT_EQ(engine_->PickedPicture.Get(), Place.Get()) << Place->Name;
  }
}

// The main window's part of a visit through its render window: in game, the mouse is the
// window's, and a screenshot saves what was drawn last as a JPEG file.
class VisitWindowHost : public test::RecordingHost, public TViewerInputHost {
 public:
  // Side: of the square frame drawn.
  VisitWindowHost(int32_t Side, TOpenGLRenderWindow& Window, std::string ScreenshotFile)
      : RecordingHost(Side, kFieldOfView),
        side_(Side),
        window_(Window),
        screenshotFile_(std::move(ScreenshotFile)) {}
  int32_t RenderMode() override { return 4; }
  void TakeScreenshot() override {
    SaveFramePicture(ReadFramePicture(side_, side_), screenshotFile_, 1);
  }
  TPoint GetCursorPos() override {
    const SDL_Point Position = window_.GetCursorPos();
    return {Position.x, Position.y};
  }
  void SetCursorPos(const TPoint& Position) override {
    window_.SetCursorPos(Position.X, Position.Y);
  }

 private:
  int32_t side_;
  TOpenGLRenderWindow& window_;
  std::string screenshotFile_;
};

TEST_F(DemoVisitGl, KeysPressedInTheWindowWalkThePlayerThroughTheDemoMap) {
  test::ScopedEnvironment Environment;
  Environment.Set("SDL_VIDEODRIVER", "offscreen");
  TOpenGLRenderWindow Window(kWidth, kHeight);
  ASSERT_NE(Window.Handle(), nullptr);  // no context of its own: the test's stays current
  SDL_PumpEvents();
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  const std::string Screenshot = SystemPath(folders_.Root() / "Screen.jpg");
  VisitWindowHost Host(kWidth, Window, Screenshot);
  engine_->SetHost(&Host);
  TViewerInput Input(Host, *engine_, Window, menus_, false);
  Window.SetInputListener(&Input);
  ASSERT_TRUE(test::PushWindowEvent(Window.Handle(), SDL_WINDOWEVENT_FOCUS_GAINED));
  Window.ProcessEvents();
  // As the main window's frame: the pending events, then the engine's frame.
  const auto WindowFrames = [&](int Count) {
    for (int i = 0; i < Count; ++i) {
      Window.ProcessEvents();
      Input.UpdateMouseCapture();
      Frames(1);
    }
  };
  const auto Key = [&](Uint32 Type, SDL_Scancode ScanCode, SDL_Keycode KeyCode) {
    ASSERT_TRUE(test::PushKeyEvent(Window.Handle(), Type, ScanCode, KeyCode));
  };

  saved_.Save(EngineOptions.iNumberOfBots);
  EngineOptions.iNumberOfBots = 0;  // no bot in the way
  LoadDemoMap();
  ASSERT_TRUE(engine_->LevelIsLoaded);
  engine_->RespawnToPosition(0);
  engine_->SetMouseCenter({32, 32});
  Input.AppEventsActivate();
  ASSERT_TRUE(Window.MouseCaptured());
  WindowFrames(90);
  const TVec3d Ahead = FlatDirection(camera().Angle.y);

  // W walks forward until a wall stops the player.
  Key(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w);
  const TVec3d Start = actor().Position;
  TVec3d Before;
  int Walked = 0;
  for (; Walked < 600; ++Walked) {
    Before = actor().Position;
    WindowFrames(1);
    if (Walked > 10 && Vec3dDistance(Before, actor().Position) < 1e-9) break;
  }
  EXPECT_LT(Walked, 600);
  EXPECT_GT(Vec3dDot(Minus(actor().Position, Start), Ahead), 1.0);
  Key(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w);
  WindowFrames(1);
  EXPECT_EQ(KeyStates[87], 0);

  // S back for half a second; released, the player stops.
  Key(SDL_KEYDOWN, SDL_SCANCODE_S, SDLK_s);
  WindowFrames(30);
  Key(SDL_KEYUP, SDL_SCANCODE_S, SDLK_s);
  WindowFrames(30);
  const TVec3d Rest = actor().Position;
  WindowFrames(10);
  EXPECT_LT(Vec3dDistance(actor().Position, Rest), 1e-9);

  // A to the left of the view, D to the right.
  const TVec3d Right{-Ahead.z, 0, Ahead.x};
  const auto Strafe = [&](SDL_Scancode ScanCode, SDL_Keycode KeyCode) {
    const TVec3d From = actor().Position;
    Key(SDL_KEYDOWN, ScanCode, KeyCode);
    WindowFrames(30);
    Key(SDL_KEYUP, ScanCode, KeyCode);
    WindowFrames(30);
    return Vec3dDot(Minus(actor().Position, From), Right);
  };
  EXPECT_LT(Strafe(SDL_SCANCODE_A, SDLK_a), -0.5);
  EXPECT_GT(Strafe(SDL_SCANCODE_D, SDLK_d), 0.5);

  // Ten pixels of motion at MouseSpeed 0.1 turn the view by one degree in the next frame.
  engine_->MouseSpeed = 0.1f;
  const double Yaw = engine_->PlayerCamera().Angle.y;
  ASSERT_TRUE(test::PushMotionEvent(Window.Handle(), 40, 32, 10, 0));
  WindowFrames(1);
  EXPECT_NEAR(engine_->PlayerCamera().Angle.y - Yaw, 1.0, 1e-6);

  // F5 and F4 switch the rooms' lightmaps off and on again, F8 the reflections.
  const auto LightmapsBound = [&] {
    int Bound = 0;
    for (const auto& Room : engine_->Level().Rooms)
      ForEachNode(*Room->Root, [&](TLevel_RootObject& Node) {
        const auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Node);
        if (Surface != nullptr && Surface->LightmapPool != nullptr) {
          EXPECT_EQ(Surface->LightmapPool, Room->LightmapPool.get()) << Surface->Name;
          ++Bound;
        }
      });
    return Bound;
  };
  const int Lit = LightmapsBound();
  EXPECT_GT(Lit, 0);
  Key(SDL_KEYDOWN, SDL_SCANCODE_F5, SDLK_F5);
  WindowFrames(1);
  EXPECT_EQ(LightmapsBound(), 0);
  Key(SDL_KEYDOWN, SDL_SCANCODE_F4, SDLK_F4);
  WindowFrames(1);
  EXPECT_GE(LightmapsBound(), Lit);
  const uint8_t Mirrors = engine_->Level().MirrorsEnabled;
  Key(SDL_KEYDOWN, SDL_SCANCODE_F8, SDLK_F8);
  WindowFrames(1);
  EXPECT_NE(engine_->Level().MirrorsEnabled, Mirrors);

  // Turned away from the wall, F12 takes a screenshot of the room with its pictures.
  ASSERT_TRUE(test::PushMotionEvent(Window.Handle(), 40, 32, 1800, 0));
  WindowFrames(1);
  Key(SDL_KEYDOWN, SDL_SCANCODE_F12, SDLK_F12);
  Window.ProcessEvents();
  const std::string Bytes = test::ReadFileBytes(DiskPath(Screenshot));
  ASSERT_FALSE(Bytes.empty());
  const Picture Shot = ReadPicture(
      std::span(reinterpret_cast<const uint8_t*>(Bytes.data()), Bytes.size()));
  std::set<std::vector<uint8_t>> Colours;
  const size_t PixelBytes = Shot.pixels.size() / static_cast<size_t>(Shot.width * Shot.height);
  for (size_t At = 0; At + PixelBytes <= Shot.pixels.size(); At += PixelBytes)
    Colours.insert({Shot.pixels.begin() + At, Shot.pixels.begin() + At + PixelBytes});
  EXPECT_GT(Colours.size(), 10u);

  Window.SetInputListener(nullptr);
  engine_->SetHost(&host_);
}

}  // namespace
}  // namespace qorvex
