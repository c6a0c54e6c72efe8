// A gallery visit of the shipped demo map: the top engine class loads it from the build's
// "Data\Maps\" folder with the demo gallery, as the viewer does for a single-player visit, and
// the player walks it frame by frame (frames of 1/60 s, keys held in KeyStates).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <set>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/random_generator.h"
#include "core/script_event.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "engine/md3_model.h"
#include "engine/q3_game_player_model.h"
#include "engine/q3_player.h"
#include "level/level.h"
#include "level/light.h"
#include "level/node_walk.h"
#include "level/plane.h"
#include "net/game_client.h"
#include "platform/gl_bitmap_2d.h"
#include "platform/disk_path.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/quartered_set.h"
#include "support/recording_script_target.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"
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

  // The game layer's LoadMap, also with UseServerClient (which otherwise asks a server to join).
  void LoadDemoMap() { engine_->TQorvexEngine_Game::LoadMap(MapsFolder + "DemoMap.qMp"); }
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

TEST_F(DemoVisitGl, ASetTheBuilderSavedHangsEveryPictureWithOrWithoutComments) {
  // In a category of the picture-set folder, as the single-player page names it; two pictures
  // without a comment, one with blanks only, one with a text.
  test::SaveQuarteredSet(folders_.UserGalleries() / "Holiday" / "Quarters.qtp", "Quarters",
                         {{{64, 64}, ""}, {{128, 64}, " \r\n "}, {{48, 96}, ""}, {{100, 60}, "Sunset"}});
  engine_->GalleryFileName = "Holiday\\Quarters.qtp";
  test::ScopedValues Quality;
  Quality.Save(EngineOptions.sPicTextureScale);
  EngineOptions.sPicTextureScale = 1;  // the configuration's default: pictures at their size
  LoadDemoMap();
  ASSERT_TRUE(engine_->LevelIsLoaded);
  EXPECT_TRUE(errors_.empty());
  const std::vector<std::string> Names = Arrangement();
  EXPECT_EQ(std::set<std::string>(Names.begin(), Names.end()),
            (std::set<std::string>{"Image1", "Image2", "Image3", "Image4"}));
  for (const TNodeRef<TLevel_Plane>& Place : engine_->PicturePlaces) {
    const TglBitmap2D* Picture = engine_->Gallery().Textures.FindTexture(Place->Texture1Name);
    ASSERT_NE(Picture, nullptr) << Place->Texture1Name;
    EXPECT_TRUE(test::HoldsQuarters(test::ReadTexture(Picture->ID()), 24)) << Place->Texture1Name;
    EXPECT_EQ(Place->PictureDescription, Place->Texture1Name == "Image4" ? "Sunset" : "");
  }
}

TEST_F(DemoVisitGl, AMissingSkinIsReportedAndTheLevelStillLoads) {
  menus_.SetSkinName("Nobody");
  LoadDemoMap();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].Code, EngineErrorCode::kSkinFileNotFound);
  EXPECT_EQ(errors_[0].Value, (DiskPath(ModelsFolder) / "Nobody.qMd").string());
  EXPECT_TRUE(engine_->LevelIsLoaded);
  EXPECT_TRUE(engine_->PlayerModel().Lower->IsEmpty());
  EXPECT_EQ(host_.renderModes, std::vector<int32_t>{4});
}

// One bot of the demo visit in a whole frame, Distance ahead of the player at start place 0 and
// turned towards it. The engine is set up as the viewer's window sets it (render size, OpenGL
// check). The room's lights are made unattenuated and placed between the player and the bot, a
// little above, so that what the bot adds to the frame can be compared with its skins.
class DemoBotGl : public DemoVisitGl {
 protected:
  void SetUp() override {
    DemoVisitGl::SetUp();
    botSaved_.Save(EngineOptions.iNumberOfBots, EngineOptions.iUseShaders, iMultiTexCount);
    EngineOptions.iNumberOfBots = 1;
    // The mirror's pass puts the viewport back to the render size.
    engine_->SetRenderWidth(kWidth);
    engine_->SetRenderHeight(kHeight);
    engine_->CheckOpenGL();
    LoadDemoMap();
    ASSERT_EQ(engine_->Bots().Count(), 1);
    engine_->RespawnToPosition(0);
    ahead_ = FlatDirection(camera().Angle.y);
    room_ = engine_->Level().GetRoomOfPoint(actor().Position);
    ASSERT_NE(room_, nullptr);
    ForEachLight([&](TLevel_Light& Light) {
      Light.SetPosition(Vec3dAdd(actor().Position, Vec3dAdd(Vec3dScale(ahead_, kBotDistance / 2), {0, 0.5, 0})));
      Light.ConstantAttitution = 1;
      Light.LinearAttitution = 0;
      Light.ExponentAttitution = 0;
    });
  }

  template <class Visit>
  void ForEachLight(Visit&& VisitLight) {
    ForEachNode(*room_->Root, [&](TLevel_RootObject& Node) {
      if (auto* Light = dynamic_cast<TLevel_Light*>(&Node)) VisitLight(*Light);
    });
  }
  // One frame with the bot Distance ahead (turned towards the player) or, with a negative
  // Distance, behind the player; its pixels, bottom row first.
  std::vector<test::Rgba> FrameWithBotAt(double Distance) {
    TEngine_KI_Actor& Bot = *engine_->Bots().GetBot(0);
    Bot.Position = Vec3dAdd(actor().Position, Vec3dScale(ahead_, Distance));
    Bot.ViewDirection = {0, camera().Angle.y + 180, 0};
    Bot.CalculateBoundsCube();
    Frames(1);
    std::vector<test::Rgba> Pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) Pixels.push_back(test::ReadFramePixel(x, y));
    }
    return Pixels;
  }
  // The pixels the bot changes in the frame.
  std::vector<test::Rgba> BotPixels() {
    const std::vector<test::Rgba> Without = FrameWithBotAt(-kBotDistance);
    const std::vector<test::Rgba> With = FrameWithBotAt(kBotDistance);
    std::vector<test::Rgba> Changed;
    for (size_t i = 0; i < With.size(); ++i) {
      if (!test::NearRgba(With[i], Without[i], 8)) Changed.push_back(With[i]);
    }
    return Changed;
  }
  // The centre texel of every textured surface's skin: legs, torso, head.
  std::vector<test::Rgba> SkinColours() const {
    std::vector<test::Rgba> Colours;
    const TQ3Player& Model = *engine_->Bots().GetBot(0)->Model;
    for (const TMD3Model* Part : {Model.Lower.get(), Model.Upper.get(), Model.Head.get()}) {
      for (const TMD3Surface& Surface : Part->Surfaces) {
        if (!Surface.Textured) continue;
        const test::TextureImage Skin = test::ReadTexture(Surface.Texture->ID());
        Colours.push_back(Skin.At(Skin.width / 2, Skin.height / 2));
      }
    }
    return Colours;
  }

  static constexpr double kBotDistance = 3;
  test::ScopedValues botSaved_;
  TVec3d ahead_;
  TLevelRoom* room_ = nullptr;
};

// The share of each colour's pixels: a pixel counts for the colour whose hue (r, g, b divided by
// their sum) lies nearest to its own, within Tolerance; the last entry counts the pixels near no
// colour. Pixels too dark to have a hue count as near none.
std::vector<double> HueShares(const std::vector<test::Rgba>& Pixels, const std::vector<TVec3d>& Colours,
                              double Tolerance) {
  const auto Hue = [](double R, double G, double B) {
    const double Sum = R + G + B;
    return TVec3d{R / Sum, G / Sum, B / Sum};
  };
  std::vector<double> Shares(Colours.size() + 1, 0);
  for (const test::Rgba& P : Pixels) {
    size_t Best = Colours.size();
    double BestDistance = Tolerance;
    if (std::max({P.r, P.g, P.b}) >= 24) {
      for (size_t i = 0; i < Colours.size(); ++i) {
        const TVec3d& C = Colours[i];
        const double Distance = Vec3dDistance(Hue(P.r, P.g, P.b), Hue(C.x, C.y, C.z));
        if (Distance < BestDistance) {
          BestDistance = Distance;
          Best = i;
        }
      }
    }
    Shares[Best] += 1.0 / static_cast<double>(Pixels.size());
  }
  return Shares;
}

std::vector<TVec3d> AsColours(const std::vector<test::Rgba>& Texels) {
  std::vector<TVec3d> Colours;
  for (const test::Rgba& T : Texels) Colours.push_back({double(T.r), double(T.g), double(T.b)});
  return Colours;
}

// Legs, torso and head each show the hue of their skin; hardly a pixel has a hue of none.
void ExpectSkinHues(const std::vector<test::Rgba>& Pixels, const std::vector<test::Rgba>& Skins) {
  ASSERT_EQ(Skins.size(), 3u);
  ASSERT_GT(Pixels.size(), 100u) << "the bot covers too little of the frame";
  const std::vector<double> Shares = HueShares(Pixels, AsColours(Skins), 0.06);
  for (size_t Part = 0; Part < 3; ++Part) EXPECT_GT(Shares[Part], 0.05) << "part " << Part;
  EXPECT_LT(Shares[3], 0.1);
}

TEST_F(DemoBotGl, InAWhiteLightTheBotShowsTheColoursOfItsSkin) {
  ForEachLight([](TLevel_Light& Light) { Light.SetDiffuseColor({1, 1, 1, 1}); });
  ExpectSkinHues(BotPixels(), SkinColours());
}

TEST_F(DemoBotGl, TurnedFromTheLightTheBotStillShowsItsSkin) {
  // The light beyond the bot: the faces the player sees get the ambient light only.
  ForEachLight([&](TLevel_Light& Light) {
    Light.SetDiffuseColor({1, 1, 1, 1});
    Light.SetPosition(Vec3dAdd(actor().Position, Vec3dAdd(Vec3dScale(ahead_, kBotDistance * 2), {0, 0.5, 0})));
  });
  ExpectSkinHues(BotPixels(), SkinColours());
}

TEST_F(DemoBotGl, TheBotIsLitByTheLightsOfItsList) {
  // The brightest red and blue the bot shows in a white light and in a blue one: in the blue
  // light red comes only from the ambient term, while blue stays.
  const auto Brightest = [this](const TVec4d& Diffuse) {
    ForEachLight([&](TLevel_Light& Light) { Light.SetDiffuseColor(Diffuse); });
    const std::vector<test::Rgba> Pixels = BotPixels();
    EXPECT_GT(Pixels.size(), 100u);
    std::pair<int, int> RedBlue{0, 0};
    for (const test::Rgba& P : Pixels) {
      RedBlue = {std::max<int>(RedBlue.first, P.r), std::max<int>(RedBlue.second, P.b)};
    }
    return RedBlue;
  };
  const auto [WhiteRed, WhiteBlue] = Brightest({1, 1, 1, 1});
  const auto [BlueRed, BlueBlue] = Brightest({0, 0, 1, 1});
  EXPECT_GT(WhiteRed, 120);
  EXPECT_LT(BlueRed, WhiteRed / 3);
  EXPECT_GT(BlueBlue, WhiteBlue * 3 / 4);
}

// A visit on a server (not connected: nothing is sent) with Ann, a network player of the
// viewer's model, 3 units ahead of the player on the demo map.
class DemoNetworkPlayerGl : public DemoVisitGl {
 protected:
  void SetUp() override {
    DemoVisitGl::SetUp();
    InstallGamePlayerModelFactory();
    // The mirror's pass puts the viewport back to the render size.
    engine_->SetRenderWidth(kWidth);
    engine_->SetRenderHeight(kHeight);
    engine_->CheckOpenGL();
    engine_->UseServerClient = true;
    LoadDemoMap();
    ASSERT_TRUE(engine_->LevelIsLoaded);
    engine_->TQorvexEngine_Game::RespawnToPosition(0);
    ann_ = &engine_->Client().Players.Add();
    ann_->PlayerID = 5;
    ann_->Nick = "Ann";
    ann_->ModelName = "Monkey";
    ann_->LoadModel();
    ASSERT_NE(ann_->Model, nullptr);
    ann_->Color = {1, 1, 1};
    ann_->Position = Vec3dAdd(actor().Position, Vec3dScale(FlatDirection(camera().Angle.y), 3));
    ann_->ViewDirection = {0, camera().Angle.y + 180, 0};
  }
  void TearDown() override {
    SetGamePlayerModelFactory(nullptr);
    DemoVisitGl::TearDown();
  }
  // One frame with Ann in Mode; its pixels.
  std::vector<test::Rgba> FrameWithAnnIn(uint16_t Mode) {
    ann_->PlayerMode = Mode;
    Frames(1);
    std::vector<test::Rgba> Pixels;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) Pixels.push_back(test::ReadFramePixel(x, y));
    }
    return Pixels;
  }
  // RenderActors alone on black, seen from the front along -z with Ann at the origin: the pixels
  // it lit, and the culled face it left.
  std::pair<int, GLint> RenderActorsAlone(TLevelRoom* Room, bool Mirrored) {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-2, 2, -2, 2, -10, 10);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    ann_->Position = {0, actor().Height / 2, 0};
    // The own model of a mirrored reflection stays out of the picture.
    camera().SetPosition({100, 100, 100});
    ann_->ViewDirection = {0, 0, 0};
    engine_->RenderActors(nullptr, Room, 0, 1, Mirrored);
    GLint Culled = 0;
    glGetIntegerv(GL_CULL_FACE_MODE, &Culled);
    int Lit = 0;
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) Lit += test::ReadFramePixel(x, y).r > 40 ? 1 : 0;
    }
    return {Lit, Culled};
  }
  TQorvexGamePlayer* ann_ = nullptr;
};

TEST_F(DemoNetworkPlayerGl, APlayingPlayerIsDrawnInNormalPassesAndInReflectionsOnlyWhenAsked) {
  // In the frame: drawn while playing (mode 5), not in the lobby (1) nor dead (9).
  const std::vector<test::Rgba> Lobby = FrameWithAnnIn(kPlayerModeInLobby);
  const auto Changed = [&Lobby](const std::vector<test::Rgba>& Pixels) {
    int Count = 0;
    for (size_t i = 0; i < Pixels.size(); ++i) Count += test::NearRgba(Pixels[i], Lobby[i], 8) ? 0 : 1;
    return Count;
  };
  EXPECT_GT(Changed(FrameWithAnnIn(kPlayerModeTeam1)), 150);
  EXPECT_EQ(Changed(FrameWithAnnIn(kPlayerModeDead)), 0);
  EXPECT_EQ(Changed(FrameWithAnnIn(kPlayerModeInLobby)), 0);

  // RenderActors alone: normal and mirrored passes, reflections with and without bReflectPlayers.
  ann_->PlayerMode = kPlayerModeTeam1;
  TLevelRoom* Room = engine_->Level().GetRoomOfPoint(actor().Position);
  ASSERT_NE(Room, nullptr);
  struct Case {
    TLevelRoom* Room;
    bool Mirrored;
    bool ReflectPlayers;
    bool Drawn;
    GLint CulledAfter;
  };
  test::ScopedValues Saved;
  Saved.Save(EngineOptions.bReflectPlayers);
  for (const Case& C : {Case{nullptr, false, false, true, GL_BACK}, Case{nullptr, true, false, true, GL_FRONT},
                        Case{Room, false, false, false, GL_BACK}, Case{Room, true, false, false, GL_FRONT},
                        Case{Room, false, true, true, GL_BACK}, Case{Room, true, true, true, GL_FRONT}}) {
    EngineOptions.bReflectPlayers = C.ReflectPlayers;
    const auto [Lit, Culled] = RenderActorsAlone(C.Room, C.Mirrored);
    const std::string What = std::string(C.Room ? "reflection" : "normal") + (C.Mirrored ? " mirrored" : "") +
                             (C.ReflectPlayers ? " with players" : "");
    if (C.Drawn) {
      EXPECT_GT(Lit, 100) << What;
    } else {
      EXPECT_EQ(Lit, 0) << What;
    }
    EXPECT_EQ(Culled, C.CulledAfter) << What;
  }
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

}  // namespace
}  // namespace qorvex
