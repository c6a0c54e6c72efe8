// The pictures of a visit as the engine's frame draws them, with shaders and without: a generated
// gallery of quartered pictures of several proportions hung on the shipped demo map, each place
// seen straight on and from a strafe aside, after the mirror pass and the in-game menu surfaces
// of the same frame and after frames through each post filter; and the texture state a frame
// leaves for the next.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/random_generator.h"
#include "core/script_event.h"
#include "core/texture_engine.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "engine/picture_hanging.h"
#include "engine/post_filter.h"
#include "gui/viewer_menus.h"
#include "level/level.h"
#include "level/mirror_render.h"
#include "level/plane.h"
#include "platform/disk_path.h"
#include "platform/gl_bitmap_2d.h"
#include "level/map_message_recorder.h"
#include "support/damaged_files.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/gl_pixels.h"
#include "support/gl_shipped_menus.h"
#include "support/gl_test_context.h"
#include "support/log_recorder.h"
#include "support/quartered_gallery.h"
#include "support/recording_script_target.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

constexpr int kWidth = 160, kHeight = 120;
constexpr double kFieldOfView = 60;
constexpr double kFrame = 1.0 / 60;
constexpr int kPicturePlaces = 8;
constexpr char kGalleryFile[] = "Quartered.qtp";
// Landscape, portrait, square and extreme proportions, one picture for each place (a visit
// draws the arrangement afresh: every check holds for any).
const std::vector<test::PictureSize> kSizes = {{400, 300}, {300, 400}, {320, 180}, {200, 200},
                                               {150, 450}, {512, 256}, {256, 512}, {480, 360}};
// Pixels a quarter's edge may lie from where the place's corners project (filtering blurs one).
constexpr double kEdgeTolerance = 2.5;

std::string ShippedFolder(const std::string& Relative) { return SystemPath(test::ShippedPath(Relative)) + "\\"; }

// The parameter is the engine's shader switch (iUseShaders): 1 with shaders, -1 without.
class HungPicturesGl : public testing::TestWithParam<int32_t> {
 protected:
  void SetUp() override {
    context_ = std::make_unique<test::GlTestContext>(kWidth, kHeight);
    saved_.Save(KeyStates, RandomGenerator, vCameraPosition, vCameraView, CameraMatrix, dEngineDeltaTime,
                dEngineTotalTime, EngineOptions.dFieldOfView, EngineOptions.sPicTextureScale, TexturesFolder, ModelsFolder, SoundsFolder,
                GalleriesFolder, MapsFolder, EngineOptions.iNumberOfBots, iViewPortWidth, iViewPortHeight,
                iMultiTexCount, EngineOptions.iUseShaders);
    KeyStates.fill(0);
    TexturesFolder = ShippedFolder("Data/Textures");
    ModelsFolder = ShippedFolder("Data/Models");
    SoundsFolder = ShippedFolder("Data/Sounds");
    MapsFolder = ShippedFolder("Data/Maps");
    test::WriteQuarteredGallery((folders_.UserGalleries() / kGalleryFile).string(), "Quarters", kSizes);
    previousTarget_ = ScriptEventTarget();
    SetScriptEventTarget(&scripts_);
    EngineOptions.dFieldOfView = kFieldOfView;
    EngineOptions.sPicTextureScale = 1;  // the viewer's default: pictures at their stored size
    EngineOptions.iNumberOfBots = 0;     // no visitor walks between the camera and a picture

    engine_ = std::make_unique<TQorvexEngine_MultiPlayerGame>();
    engine_->SetHost(&host_);
    engine_->SetMenus(&menus_);
    // As the viewer's start-up: the texture units the surfaces reset, and the shader switch.
    engine_->CheckOpenGL();
    EngineOptions.iUseShaders = GetParam();
    // As the viewer's window tells it: the mirror pass puts this viewport back.
    engine_->SetRenderWidth(kWidth);
    engine_->SetRenderHeight(kHeight);
    engine_->UseServerClient = false;
    engine_->GalleryFileName = kGalleryFile;
    engine_->ScanTexturePackages("", true);
    engine_->LoadMap(MapsFolder + "DemoMap.qMp");
    ASSERT_TRUE(engine_->LevelIsLoaded);
    ASSERT_EQ(engine_->PicturePlaces.size(), static_cast<size_t>(kPicturePlaces));
    // The view stays where the test puts it.
    engine_->InteractiveMode = false;
  }
  void TearDown() override {
    engine_.reset();
    SetScriptEventTarget(previousTarget_);
    context_.reset();
  }

  TLevel_Plane& place(int Index) const { return *engine_->PicturePlaces[static_cast<size_t>(Index)]; }

  // One frame of the engine seen from Eye turned by Angles, the frame buffer cleared first as the
  // render window clears it.
  void Frame(const TVec3d& Eye, const TVec3d& Angles) {
    engine_->SetPlayerPosition(Eye, Angles, true);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    total_ += kFrame;
    engine_->ProcessFrame(kFrame, total_);
    glFinish();
  }
  // Where place Index lies in the last frame.
  test::PixelBox PlaceOnScreen(int Index) const {
    return test::BoxOnScreen(place(Index).Vertices, CameraMatrix, kFieldOfView, kWidth, kHeight);
  }
  // The frame shows place Index's picture upright, unmirrored and whole where the place is.
  testing::AssertionResult ShowsPictureOf(int Index) const {
    return test::ShowsQuarteredPicture(test::FindQuartersInFrame(kWidth, kHeight), PlaceOnScreen(Index),
                                       kEdgeTolerance)
           << " (" << place(Index).Name << ", picture " << place(Index).Texture1Name << ")";
  }
  void FacePlace(int Index) {
    TVec3d Eye, Angles;
    ASSERT_TRUE(ViewFacingPlace(place(Index), kFieldOfView, Eye, Angles));
    Frame(Eye, Angles);
  }

  std::unique_ptr<test::GlTestContext> context_;
  test::ScopedValues saved_;
  test::EngineFolders folders_;
  test::EngineSingletons singletons_;
  test::RecordingScriptTarget scripts_;
  TScriptEventTarget* previousTarget_ = nullptr;
  test::RecordingHost host_{kWidth, kHeight, kFieldOfView};
  test::RecordingMenus menus_;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine_;
  double total_ = 0;
};

TEST_P(HungPicturesGl, FacingEachPlaceItsPictureShowsUprightWholeAndCentred) {
  for (int Index = 0; Index < kPicturePlaces; ++Index) {
    FacePlace(Index);
    EXPECT_TRUE(ShowsPictureOf(Index));
    // Straight on: centred, the place's height half the frame's, the picture's own proportions.
    const test::PixelBox Box = PlaceOnScreen(Index);
    EXPECT_NEAR((Box.left + Box.right) / 2, kWidth / 2.0, 0.5) << Index;
    EXPECT_NEAR((Box.top + Box.bottom) / 2, kHeight / 2.0, 0.5) << Index;
    EXPECT_NEAR(Box.bottom - Box.top, kHeight / 2.0, 0.5) << Index;
    const TPoint Size = engine_->Gallery().GetImageDimension(place(Index).Texture1Name);
    EXPECT_NEAR((Box.right - Box.left) / (Box.bottom - Box.top), double(Size.X) / Size.Y, 0.02) << Index;
  }
}

TEST_P(HungPicturesGl, APictureShowsAfterTheMirrorPassAndTheMenuSurfacesOfItsFrame) {
  // Room B's place beside the mirror, from far enough back that the mirror is in view too: its
  // reflection is drawn first in the frame.
  TVec3d Eye, Angles;
  ASSERT_TRUE(ViewFacingPlace(place(4), kFieldOfView, Eye, Angles));
  Frame(Vec3dAdd(Eye, Vec3dScale(place(4).GetPlaneNormal(true), 2.5)), Angles);
  EXPECT_EQ(ReflectionFrameCounter, 0) << "the mirror pass ran";
  EXPECT_TRUE(ShowsPictureOf(4));

  // Room A's places: its menu board is drawn into its menu texture before the level; the
  // texture, filled red here, holds that drawing afterwards.
  TglBitmap2D* Board = GlobalTextures->FindTexture("MENU_1");
  ASSERT_NE(Board, nullptr);
  for (const int Index : {0, 2}) {
    std::vector<uint8_t> Fill(static_cast<size_t>(Board->Width()) * Board->Height() * 4, 0);
    for (size_t i = 0; i < Fill.size(); i += 4) Fill[i] = Fill[i + 3] = 255;
    glBindTexture(GL_TEXTURE_2D, Board->ID());
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, Board->Width(), Board->Height(), GL_RGBA, GL_UNSIGNED_BYTE, Fill.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    FacePlace(Index);
    EXPECT_NE(test::ReadTexture(Board->ID()).At(0, 0), (test::Rgba{255, 0, 0, 255})) << "the menu pass ran";
    EXPECT_TRUE(ShowsPictureOf(Index));
  }
}

TEST_P(HungPicturesGl, AShortStrafeKeepsThePictureInItsFrame) {
  for (const int Index : {0, 6}) {
    TVec3d Eye, Angles;
    ASSERT_TRUE(ViewFacingPlace(place(Index), kFieldOfView, Eye, Angles));
    const TVec3d Right = Vec3dNormalize(Vec3dSub(place(Index).GetCorner4(), place(Index).GetCorner1()));
    std::vector<double> Lefts;
    // Within the view also for the widest picture (2 : 1 on a 4 : 3 place).
    for (const double Step : {-0.15, 0.15}) {
      Frame(Vec3dAdd(Eye, Vec3dScale(Right, Step)), Angles);
      EXPECT_TRUE(ShowsPictureOf(Index)) << "strafed by " << Step;
      Lefts.push_back(PlaceOnScreen(Index).left);
    }
    EXPECT_GT(Lefts[0] - Lefts[1], 10) << "the place moved across the view";
  }
}

TEST_P(HungPicturesGl, APictureShowsInTheFrameAfterEachPostFilter) {
  for (uint8_t Type = 1; Type <= TQorvexEngine_Render::kLastPostFilterType; ++Type) {
    engine_->SetPostFilter(Type);
    FacePlace(2);
    engine_->SetPostFilter(0);
    FacePlace(2);
    EXPECT_TRUE(ShowsPictureOf(2)) << "after post filter " << int(Type);
  }
}

// Texture state that a frame leaves on for the next pass to inherit: generated coordinates, a
// texture matrix, textures on units other than 0, another active unit.
std::vector<std::string> LeftTextureState() {
  std::vector<std::string> Left;
  GLint Units = 1;
  glGetIntegerv(GL_MAX_TEXTURE_COORDS, &Units);
  GLint Active = 0;
  glGetIntegerv(GL_ACTIVE_TEXTURE, &Active);
  if (Active != GL_TEXTURE0) Left.push_back("active unit " + std::to_string(Active - GL_TEXTURE0));
  for (GLint Unit = 0; Unit < Units; ++Unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(Unit));
    const std::string Where = " on unit " + std::to_string(Unit);
    for (const auto& [Gen, Name] : {std::pair{GL_TEXTURE_GEN_S, "S"}, {GL_TEXTURE_GEN_T, "T"},
                                    {GL_TEXTURE_GEN_R, "R"}, {GL_TEXTURE_GEN_Q, "Q"}}) {
      if (glIsEnabled(Gen)) Left.push_back(std::string("generated ") + Name + Where);
    }
    GLdouble Matrix[16];
    glGetDoublev(GL_TEXTURE_MATRIX, Matrix);
    for (int i = 0; i < 16; ++i) {
      if (Matrix[i] != (i % 5 == 0 ? 1 : 0)) {
        Left.push_back("texture matrix" + Where);
        break;
      }
    }
    if (Unit > 0 && glIsEnabled(GL_TEXTURE_2D)) Left.push_back("2D texturing" + Where);
  }
  glActiveTexture(static_cast<GLenum>(Active));
  return Left;
}

TEST_P(HungPicturesGl, NoFrameLeavesTextureStateForTheNext) {
  // Room A with the menu surfaces, room B with the mirror, and through the blur filter.
  for (const int Index : {0, 6}) {
    FacePlace(Index);
    EXPECT_EQ(LeftTextureState(), std::vector<std::string>{}) << place(Index).Name;
  }
  engine_->SetPostFilter(kPostFilterBlur);
  FacePlace(6);
  EXPECT_EQ(LeftTextureState(), std::vector<std::string>{}) << "after the blur filter";
}

TEST_P(HungPicturesGl, APictureShowsAfterTheMenusAndAfterAMapChange) {
  // The menus as the main window draws them: the menu screen (while a map loads), and over the
  // game the picture information, the in-game menu, the log window and the cursor; each time the
  // window's projection after them.
  test::ShippedMenus Menus(host_, kWidth, kHeight);
  TViewerMenus& Drawn = *Menus.Manager();
  for (const int Index : {1, 5}) {
    Menus.Frame(kFrame, total_);
    host_.SetupProjection(-1, -1);
    EXPECT_EQ(LeftTextureState(), std::vector<std::string>{}) << "after the menu screen";
    FacePlace(Index);
    Drawn.BeginOverlay(kFrame, total_);
    Drawn.SetText(std::string("A comment"));
    Drawn.RenderPictureInfo(kFrame, total_);
    Drawn.RenderIngameMenu();
    Drawn.RenderLogWindow();
    Drawn.DrawCursor(kWidth / 2, kHeight / 2);
    Drawn.EndOverlay();
    host_.SetupProjection(-1, -1);
    EXPECT_EQ(LeftTextureState(), std::vector<std::string>{}) << "after the overlay";
    FacePlace(Index);
    EXPECT_TRUE(ShowsPictureOf(Index)) << "after the menus";
  }
  engine_->LoadMap(MapsFolder + "DemoMap.qMp");
  ASSERT_EQ(engine_->PicturePlaces.size(), static_cast<size_t>(kPicturePlaces));
  for (int Index = 0; Index < kPicturePlaces; ++Index) {
    FacePlace(Index);
    EXPECT_TRUE(ShowsPictureOf(Index)) << "after a map change";
  }
}

// The frame's pixels inside Box (shrunk by a pixel for the filtered edges), row by row.
std::vector<test::Rgba> PixelsIn(const test::PixelBox& Box) {
  std::vector<test::Rgba> Pixels;
  for (int Row = int(std::ceil(Box.top)) + 1; Row < int(Box.bottom) - 1; ++Row) {
    for (int X = int(std::ceil(Box.left)) + 1; X < int(Box.right) - 1; ++X) {
      if (Row >= 0 && Row < kHeight && X >= 0 && X < kWidth) Pixels.push_back(test::ReadFramePixel(X, kHeight - 1 - Row));
    }
  }
  return Pixels;
}

// A picture whose stored bytes do not inflate: a log line names the gallery and the picture,
// its place is not listed and looks as the map made it, as a place that no picture reached
// (a visit without a gallery); every other place shows its picture.
TEST_P(HungPicturesGl, APictureThatDoesNotLoadLeavesItsPlaceAsTheMapMadeIt) {
  const std::string Sound = (folders_.UserGalleries() / kGalleryFile).string();
  const std::string Broken = engine_->Gallery().TextureNames.front();
  const std::string BrokenFile = (folders_.UserGalleries() / "Broken.qtp").string();
  for (const test::DamagedCopy& Copy :
       test::DamagedCopies(test::ReadFileBytes(Sound), "textures\\" + Broken + "\\DATA", "textures\\" + Broken + "\\DATA")) {
    if (Copy.name == "corruptCompressed") test::WriteFileBytes(BrokenFile, Copy.bytes);
  }
  test::LogRecorder Log;
  engine_->GalleryFileName = "Broken.qtp";
  engine_->LoadMap(MapsFolder + "DemoMap.qMp");
  ASSERT_TRUE(engine_->LevelIsLoaded);
  ASSERT_EQ(engine_->PicturePlaces.size(), static_cast<size_t>(kPicturePlaces - 1));
  EXPECT_TRUE(Log.Has({"Broken.qtp", "\"" + Broken + "\" could not be loaded"})) << testing::PrintToString(Log.Lines());
  int Empty = -1;
  const std::vector<TNodeRef<TLevel_Plane>> Places = ListPicturePlaces(engine_->Level());
  for (size_t Index = 0; Index < Places.size(); ++Index) {
    bool Hung = false;
    for (const TNodeRef<TLevel_Plane>& Place : engine_->PicturePlaces) Hung |= Place.Get() == Places[Index].Get();
    if (!Hung) Empty = static_cast<int>(Index);
  }
  ASSERT_GE(Empty, 0);
  for (int Index = 0; Index < kPicturePlaces - 1; ++Index) {
    FacePlace(Index);
    EXPECT_TRUE(ShowsPictureOf(Index)) << Index;
  }
  TVec3d Eye, Angles;
  ASSERT_TRUE(ViewFacingPlace(*Places[static_cast<size_t>(Empty)], kFieldOfView, Eye, Angles));
  Frame(Eye, Angles);
  const test::PixelBox Box = test::BoxOnScreen(Places[static_cast<size_t>(Empty)]->Vertices, CameraMatrix, kFieldOfView, kWidth, kHeight);
  const std::vector<test::Rgba> Seen = PixelsIn(Box);
  ASSERT_GT(Seen.size(), 100u);

  engine_->GalleryFileName.clear();
  engine_->LoadMap(MapsFolder + "DemoMap.qMp");
  ASSERT_TRUE(engine_->LevelIsLoaded);
  ASSERT_TRUE(engine_->PicturePlaces.empty());
  Frame(Eye, Angles);
  const std::vector<test::Rgba> Unhung = PixelsIn(Box);
  ASSERT_EQ(Unhung.size(), Seen.size());
  int Differing = 0;
  for (size_t Index = 0; Index < Seen.size(); ++Index) Differing += test::NearRgba(Seen[Index], Unhung[Index], 3) ? 0 : 1;
  EXPECT_EQ(Differing, 0);
}

// A damaged gallery is not hung: the visit does not start, and a message names the file.
TEST_P(HungPicturesGl, ADamagedGalleryIsRefusedNamingItsFile) {
  const std::string Sound = (folders_.UserGalleries() / kGalleryFile).string();
  const std::string Bytes = test::ReadFileBytes(Sound);
  const std::string Cut = (folders_.UserGalleries() / "Cut.qtp").string();
  test::WriteFileBytes(Cut, Bytes.substr(0, Bytes.size() - 100));
  test::MapMessageRecorder Messages;
  engine_->GalleryFileName = "Cut.qtp";
  engine_->LoadMap(MapsFolder + "DemoMap.qMp");
  EXPECT_FALSE(engine_->LevelIsLoaded);
  EXPECT_TRUE(engine_->PicturePlaces.empty());
  const std::vector<test::TMapMessage> Shown = Messages.Take();
  ASSERT_EQ(Shown.size(), 1u);
  EXPECT_NE(Shown[0].Text.find("The gallery can not be hung, it is damaged"), std::string::npos) << Shown[0].Text;
  EXPECT_NE(Shown[0].Text.find("\r\n" + Cut), std::string::npos) << Shown[0].Text;
}

INSTANTIATE_TEST_SUITE_P(Shaders, HungPicturesGl, testing::Values(1, -1),
                         [](const testing::TestParamInfo<int32_t>& Info) {
                           return Info.param == 1 ? std::string("WithShaders") : std::string("FixedFunction");
                         });

}  // namespace
}  // namespace qorvex

