// The game layer and the top engine class without a render context: hanging pictures on places
// built in code, picking, placing the player, step sounds, the script settings, the error texts
// and map loading that ends before the level.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/gallery_texture_pool_entry.h"
#include "core/random_generator.h"
#include "core/texture_pool_layout.h"
#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_ki_actor.h"
#include "engine/engine_ki_list.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "engine/picture_hanging.h"
#include "engine/q3_game_player_model.h"
#include "engine/q3_player.h"
#include "engine/walk_level.h"
#include "level/level.h"
#include "level/plane.h"
#include "net/game_client.h"
#include "platform/disk_path.h"
#include "platform/sound_device.h"
#include "script/script_manager.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/stream_entry.h"
#include "sound/streams.h"
#include "support/engine_folders.h"
#include "support/engine_singletons.h"
#include "support/record_bytes.h"
#include "support/recording_viewer.h"
#include "support/scoped_values.h"
#include "support/shipped_game_music.h"
#include "support/sound_loopback.h"
#include "support/texture_pool_fixture.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

using test::PackedFile;

// A gallery picture: its folder with a size (none when Width is negative) and a comment.
struct Picture {
  std::string Name;
  // A negative Width makes OpenGallery leave out the dimension file altogether. That differs from
  // a stored size of 0 by 0, or of 800 by -5, which is written and has to be judged when the
  // picture is hung.
  int32_t Width = -1;
  int32_t Height = -1;
  std::string Comment;
};

// Builds the gallery in memory: each picture gets a description file, even for an empty comment,
// and a dimension file only when Width is 0 or more. No picture data is written, so a gallery made
// here can name, measure and describe its pictures but not load them.
void OpenGallery(TLevel_GalleryTexturePoolEntry& Gallery, const std::vector<Picture>& Pictures) {
  std::vector<PackedFile> Files;
  for (const Picture& P : Pictures) {
    Files.push_back(test::TextureFile(P.Name, kDescriptionFile, P.Comment));
    if (P.Width >= 0) {
      Files.push_back(test::TextureFile(
          P.Name, kImageDimensionFile, test::RecordBytes().Int32(P.Width).Int32(P.Height).Bytes()));
    }
  }
  test::OpenPoolFromFiles(Gallery, Files);
}

// HangGallery's arrangement with a generator of seed Seed, every picture taken as loaded (the
// galleries here hold no picture data, which HangGallery would not hang); how many were hung.
template <class TEngine>
int HangAsLoaded(TEngine& Engine, uint32_t Seed) {
  // The draws come from a local generator, so the process generator is untouched and the same Seed
  // over the same places and names repeats the arrangement.
  TRandomGenerator Draws(Seed);
  int Hung = 0;
  ArrangePictures(ListPicturePlaces(Engine.Level()), Engine.Gallery().TextureNames, Draws,
                  [&Engine, &Hung](TLevel_Plane& Place, const std::string& Name) {
                    // HangPicture is called directly for each pair that ArrangePictures chooses,
                    // which bypasses the loading that would turn these pictures away in
                    // HangGallery.
                    Engine.HangPicture(Place, Name);
                    ++Hung;
                  });
  return Hung;
}

// Pictures "P0" .. "P<Count - 1>", square.
std::vector<Picture> SquarePictures(int Count) {
  std::vector<Picture> Pictures;
  for (int i = 0; i < Count; ++i) Pictures.push_back({"P" + std::to_string(i), 10, 10, ""});
  return Pictures;
}

// Base fixture for the engine tests. The member order matters: members are built from top to
// bottom and destroyed in reverse, so folders, singletons and menus exist before the engine and
// outlive it, and the saved globals are put back last.
class GameLayerTest : public testing::Test {
 protected:
  void SetUp() override {
    // The globals are saved before anything below changes them. A test may then set keys, seeds or
    // options freely without carrying them into the next test of the same process.
    saved_.Save(KeyStates, RandomGenerator, EngineOptions.bUseCustomPlayList,
                EngineOptions.iUseShaders);
    KeyStates.fill(0);
    // Errors are collected with code and value only, in the order they are raised, so a test can
    // check both how many came and which came first.
    engine_.OnError = [this](TObject*, int32_t Code, const std::string& Value,
                             const std::string&) { errors_.push_back({Code, Value}); };
    engine_.SetMenus(&menus_);
  }

  TEngine_Actor& actor() { return engine_.Actor(); }
  TDGL_Framework_Camera& camera() { return engine_.Camera(); }

  // A room of the engine's level with Count picture places, each 4 wide (x, C1-C4 from right to
  // left) and 2 high (y, C1-C2 upwards) in the plane z = -2, facing +z, with TagOneV (X, Y).
  std::vector<TLevel_Plane*> AddPlaces(int Count, double X = 2, double Y = 1) {
    // Each call adds a room of its own, so places from an earlier call stay in the level until
    // Reset. A test that calls this twice and wants a fresh set has to reset the level in between.
    TLevelRoom& Room = *engine_.Level().AddRoom();
    std::vector<TLevel_Plane*> Places;
    for (int i = 0; i < Count; ++i) {
      // Places are 10 apart and 4 wide: place 0 spans x from -2 to 2, place 1 from 8 to 12. Their
      // centres are therefore at x = 0 and x = 10, which the picking tests use as camera
      // positions.
      const double Left = 10.0 * i - 2;
      TLevel_Plane* Place = test::AddPlane(*Room.Geometry, "Place" + std::to_string(i),
                                           {Left + 4, 0, -2}, {Left + 4, 2, -2}, {Left, 2, -2},
                                           {Left, 0, -2});
      Place->TagOneI = kPicturePlaceTag;
      // TagOneV carries the proportions that hanging goes by, separately from the real corners.
      // The default of 2 to 1 matches the 4 by 2 geometry, while other values leave the geometry
      // as it is.
      Place->TagOneV = {X, Y, 0};
      Place->Texture1Name = "MapTexture";
      Places.push_back(Place);
    }
    return Places;
  }

  test::ScopedValues saved_;
  test::EngineFolders folders_;
  test::EngineSingletons singletons_;
  test::RecordingMenus menus_;
  TQorvexEngine_MultiPlayerGame engine_;
  struct Error {
    int32_t Code;
    std::string Value;
  };
  // Filled by the OnError handler from SetUp; an empty list means that the engine raised no error
  // during the test.
  std::vector<Error> errors_;
};

// --- hanging the gallery -----------------------------------------------------------------------

TEST_F(GameLayerTest, ASeedGivesItsOwnArrangementAndLeavesTheProcessGeneratorAlone) {
  OpenGallery(engine_.Gallery(), SquarePictures(5));
  // A known seed in the process generator, read again at the end: if an explicit gallery seed drew
  // from this generator, its state would have moved on from 12345.
  RandomGenerator.SetSeed(12345);
  // A total other than zero, so that the value passed to the progress event can be recognised; the
  // event is expected to carry it negated, as -40.
  engine_.ProgressTotal = 40;
  std::vector<int32_t> Totals;
  std::vector<std::string> Arranged;
  engine_.OnProgress = [&Totals, &Arranged](TObject*, const std::string&, const std::string& Name, int32_t,
                                            int32_t Total, bool&) {
    Totals.push_back(Total);
    Arranged.push_back(Name);
  };

  // The reference: draws among 5, 4 and 3 names of a generator seeded with 7.
  std::vector<std::string> Names = engine_.Gallery().TextureNames;
  std::vector<std::string> Expected;
  TRandomGenerator Reference(7);
  // Three draws for three places, from 5, then 4, then 3 names. Drawing without replacement is
  // what keeps one picture from hanging twice.
  for (uint32_t Left = 5; Left > 2; --Left) {
    const uint32_t Drawn = Reference.NextBelow(Left);
    Expected.push_back(Names[Drawn]);
    // Erasing keeps the order of the remaining names, and the next index counts in the shortened
    // list. Swapping the last name into the gap instead would give another arrangement for the
    // same seed.
    Names.erase(Names.begin() + Drawn);
  }

  // The second run repeats seed 7 on new places and must name the same pictures in the same order,
  // so nothing of the first run may influence the draws.
  for (int Run = 0; Run < 2; ++Run) {
    const std::vector<TLevel_Plane*> Places = AddPlaces(3);
    Arranged.clear();
    engine_.PicturePlaces.clear();
    engine_.HangGallery(7);
    EXPECT_EQ(Arranged, Expected);
    // The pictures hold no picture data: none loads, so every place stays as the map made it,
    // listed, its description naming the picture it lacks.
    ASSERT_EQ(engine_.PicturePlaces.size(), Places.size());
    for (size_t Index = 0; Index < Places.size(); ++Index) {
      EXPECT_EQ(Places[Index]->Texture1Name, "MapTexture");
      // The list of places follows the order of the map, so entry Index belongs to place Index and
      // to draw Index.
      EXPECT_EQ(engine_.PicturePlaces[Index].Get(), Places[Index]);
      EXPECT_NE(Places[Index]->PictureDescription.find("the picture \"" + Expected[Index] + "\" could not be loaded"),
                std::string::npos)
          << Places[Index]->PictureDescription;
    }
    // Frees the first run's places. Otherwise the second run would find six places, three of them
    // with a changed description, and draw more than three names.
    engine_.Level().Reset();
  }
  EXPECT_EQ(RandomGenerator.Seed(), 12345u);
  // Six events are three places in each of two runs: progress is reported for a picture even when
  // it then fails to load.
  EXPECT_EQ(Totals, std::vector<int32_t>(6, -40));
}

TEST_F(GameLayerTest, SeedMinusOneDrawsFromTheProcessGenerator) {
  OpenGallery(engine_.Gallery(), SquarePictures(5));
  const std::vector<TLevel_Plane*> Places = AddPlaces(1);
  RandomGenerator.SetSeed(99);
  // A twin with the same seed as the process generator. Its first draw below 5 predicts which of
  // the five names the single place receives.
  TRandomGenerator Reference(99);
  const std::string Expected = engine_.Gallery().TextureNames[Reference.NextBelow(5)];
  // The pictures hold no picture data, so none is shown: the draw is what the progress names.
  std::string Arranged;
  engine_.OnProgress = [&Arranged](TObject*, const std::string&, const std::string& Name, int32_t, int32_t,
                                   bool&) { Arranged = Name; };
  engine_.HangGallery(-1);
  EXPECT_EQ(Arranged, Expected);
  EXPECT_EQ(Places[0]->Texture1Name, "MapTexture");
  // Equal states afterwards show that the process generator really advanced, and by the same
  // amount as the one draw of the twin.
  EXPECT_EQ(RandomGenerator.Seed(), Reference.Seed());
}

TEST_F(GameLayerTest, MorePlacesThanPicturesChangesOnlyTheFirstPlaces) {
  OpenGallery(engine_.Gallery(), SquarePictures(2));
  const std::vector<TLevel_Plane*> Places = AddPlaces(5);
  // Taken before hanging. A square picture would narrow a 2 to 1 place and move this corner, so an
  // unchanged corner proves that the place was not touched.
  const TVec3d Corner = Places[2]->GetCorner1();
  HangAsLoaded(engine_, 3);
  EXPECT_NE(Places[0]->Texture1Name, "MapTexture");
  EXPECT_NE(Places[1]->Texture1Name, "MapTexture");
  EXPECT_NE(Places[0]->Texture1Name, Places[1]->Texture1Name);
  // With two pictures for five places, places 2 to 4 are left over and keep the map's texture and
  // its clamp setting.
  for (size_t i = 2; i < Places.size(); ++i) {
    EXPECT_EQ(Places[i]->Texture1Name, "MapTexture");
    EXPECT_FALSE(Places[i]->ClampTexture1);
  }
  EXPECT_EQ(Places[2]->GetCorner1(), Corner);
  // Only the places that received a picture are listed, not all five tagged ones.
  EXPECT_EQ(engine_.PicturePlaces.size(), 2u);
}

TEST_F(GameLayerTest, NoPlacesOrNoPicturesHangNothingAndReportNoProgress) {
  int Events = 0;
  engine_.OnProgress = [&Events](TObject*, const std::string&, const std::string&, int32_t,
                                 int32_t, bool&) { ++Events; };
  OpenGallery(engine_.Gallery(), SquarePictures(3));
  engine_.HangGallery(7);  // no places
  // Closing empties the gallery, so the second call meets the opposite shortage: places to fill
  // but no names to draw from.
  engine_.Gallery().Close(false, true);
  const std::vector<TLevel_Plane*> Places = AddPlaces(2);
  engine_.HangGallery(7);  // no pictures
  // Both calls must end before the first progress event; the count stays 0 as well, so a progress
  // display is not moved by an empty hanging.
  EXPECT_EQ(Events, 0);
  EXPECT_EQ(engine_.ProgressCount, 0);
  EXPECT_TRUE(engine_.PicturePlaces.empty());
  EXPECT_EQ(Places[0]->Texture1Name, "MapTexture");
}

// --- hanging one picture -----------------------------------------------------------------------

struct HangCase {
  // Used as the name of the generated test, so it has to be unique within the list and made of
  // letters, digits and underscores.
  const char* Label;
  int32_t Width, Height;  // -1: no size stored
  double X, Y;            // the place's TagOneV
  // With p as the picture's width divided by its height and q as X divided by Y, A is p / q and L
  // is q / p, each limited to 1. At most one of the two edges is therefore shortened, and the
  // picture fits inside the place.
  double A, L;            // fractions kept of the C1-C4 and of the C1-C2 edges
};

class HangPictureTest : public GameLayerTest, public testing::WithParamInterface<HangCase> {};

// Comparisons with NaN are false, so a check such as "X is zero or less" does not catch it. The
// NaN case makes sure that such a place still keeps finite corners.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Worked cases: 600 by 800 on a 2 to 1 place gives 0.75 / 2 = 0.375 of the width at full height,
// and 800 by 600 on a 1 to 1 place gives 1 / 1.333 = 0.75 of the height at full width. A size that
// is absent, zero or negative counts as square, hence 1 / 2 = 0.5, and a place without usable
// proportions is not cut at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, HangPictureTest,
    testing::Values(HangCase{"LandscapeOnSquare", 800, 600, 1, 1, 1, 0.75},
                    HangCase{"PortraitOnWide", 600, 800, 2, 1, 0.375, 1},
                    HangCase{"LandscapeOnWide", 800, 600, 2, 1, 800.0 / 600 / 2, 1},
                    HangCase{"PortraitOnTall", 600, 800, 1, 2, 1, 800.0 / 600 / 2},
                    HangCase{"NoSizeIsSquare", -1, -1, 2, 1, 0.5, 1},
                    HangCase{"ZeroSizeIsSquare", 0, 0, 2, 1, 0.5, 1},
                    HangCase{"NegativeSideIsSquare", 800, -5, 2, 1, 0.5, 1},
                    HangCase{"ZeroWidthPlaceKeepsItsSize", 800, 600, 0, 1, 1, 1},
                    HangCase{"NaNPlaceKeepsItsSize", 800, 600, kNaN, 1, 1, 1}),
    [](const testing::TestParamInfo<HangCase>& Info) { return std::string(Info.param.Label); });

TEST_P(HangPictureTest, ThePlaceShrinksToThePicturesProportions) {
  const HangCase& Case = GetParam();
  // The blanks around the comment are deliberate: the description read back below must have lost
  // them.
  OpenGallery(engine_.Gallery(), {{"Pic", Case.Width, Case.Height, "  A comment  "}});
  TLevel_Plane& Place = *AddPlaces(1, Case.X, Case.Y)[0];
  engine_.HangPicture(Place, "Pic");

  // The place spans x 2..-2 (C1-C4, fraction A) and y 0..2 (C1-C2, fraction L).
  const double XCut = 4 * (1 - Case.A) / 2;
  const double YCut = 2 * (1 - Case.L) / 2;
  // Listed in corner order C1 to C4: right bottom, right top, left top, left bottom. The loop
  // below compares by index, so a correct rectangle with rotated corners would fail.
  const std::vector<TVec3d> Expected = {{2 - XCut, YCut, -2},
                                        {2 - XCut, 2 - YCut, -2},
                                        {-2 + XCut, 2 - YCut, -2},
                                        {-2 + XCut, YCut, -2}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(Place.Vertices[i].x, Expected[i].x, 1e-9) << "corner " << i + 1;
    EXPECT_NEAR(Place.Vertices[i].y, Expected[i].y, 1e-9) << "corner " << i + 1;
    EXPECT_NEAR(Place.Vertices[i].z, -2, 1e-9) << "corner " << i + 1;
  }
  // The lightmap square (0,0) (0,1) (1,1) (1,0) narrowed the same way.
  const float V = static_cast<float>((1 - Case.A) / 2);
  const float U = static_cast<float>((1 - Case.L) / 2);
  const std::vector<TVec3f> Coords = {{V, U, 0}, {V, 1 - U, 0}, {1 - V, 1 - U, 0}, {1 - V, U, 0}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(Place.LightmapCoords[i].x, Coords[i].x, 1e-6) << "coordinate " << i;
    EXPECT_NEAR(Place.LightmapCoords[i].y, Coords[i].y, 1e-6) << "coordinate " << i;
  }
  EXPECT_EQ(Place.PictureDescription, "A comment");
  EXPECT_EQ(Place.Texture1Name, "Pic");
  // The texture name alone is not enough: the place must also point to the gallery's pool, since
  // the map's own textures are named through the same field.
  EXPECT_EQ(Place.Texture1Pool, &engine_.Gallery());
  EXPECT_TRUE(Place.DoTexture1);
  // The picture is clamped at the place's edges and keeps the place's own coordinates.
  EXPECT_TRUE(Place.ClampTexture1);
  // No generated coordinates: they would replace the place's own, and the picture would no longer
  // follow the corners that were just moved.
  EXPECT_EQ(Place.Tex1GenFlags, 0);
  ASSERT_EQ(engine_.PicturePlaces.size(), 1u);
  EXPECT_EQ(engine_.PicturePlaces[0].Get(), &Place);
}

// --- picking -----------------------------------------------------------------------------------

TEST_F(GameLayerTest, APictureIsPickedFromTheFrontWithinThreeUnits) {
  OpenGallery(engine_.Gallery(), SquarePictures(1));
  TLevel_Plane& Place = *AddPlaces(1)[0];
  engine_.HangPicture(Place, "P0");
  // A precondition for the table below. If the corners were wound the other way, the front and
  // back cases would change places and fail for a misleading reason.
  ASSERT_GT(Place.DistanceFromPlane({0, 1, 0}), 0);  // the front faces +z

  // The square picture on a 2 to 1 place is narrowed to x from -1 to 1 with y from 0 to 2 at z =
  // -2, so an eye at (0, 1, z) looks at its centre from a distance of z + 2.
  struct Look {
    TVec3d Eye;
    double Yaw;
    bool Picked;
  };
  // The reach is exclusive: 2.9 units still pick and exactly 3 do not. The other rows fail for one
  // reason each, namely the back of the picture, the view direction or the height.
  const Look Looks[] = {
      {{0, 1, 0}, 0, true},        // 2 in front, looking at it
      {{0, 1, 0.9}, 0, true},      // 2.9 in front
      {{0, 1, 1}, 0, false},       // 3 in front
      {{0, 1, -4}, 180, false},    // 2 behind, looking at its back
      {{0, 1, 0}, 180, false},     // 2 in front, looking away
      {{0, 5, 0}, 0, false},       // above it
  };
  for (const Look& L : Looks) {
    camera().SetPosition(L.Eye);
    camera().SetRotation({0, L.Yaw, 0});
    engine_.PickPicture(0, 0);
    EXPECT_EQ(engine_.PickedPicture.Get() != nullptr, L.Picked)
        << L.Eye.x << " " << L.Eye.y << " " << L.Eye.z << " yaw " << L.Yaw;
  }

  camera().SetPosition({0, 1, 0});
  camera().SetRotation({});
  // PickPicture returns whether the pick changed, not whether something is picked. The last row of
  // the table picked nothing, so finding the picture now counts as a change.
  EXPECT_TRUE(engine_.PickPicture(0, 0));
  EXPECT_TRUE(engine_.PictureChanged);
  EXPECT_EQ(engine_.PickedPicture.Get(), &Place);
  // The same view again leaves the pick as it was, so both the result and PictureChanged go back
  // to false.
  EXPECT_FALSE(engine_.PickPicture(0, 0));
  EXPECT_FALSE(engine_.PictureChanged);
  camera().SetRotation({0, 180, 0});
  // Turning away is a change too: the result is true although nothing is picked any more.
  EXPECT_TRUE(engine_.PickPicture(0, 0));
  EXPECT_EQ(engine_.PickedPicture.Get(), nullptr);
}

TEST_F(GameLayerTest, APickedPlaceFreedWithItsLevelReadsNil) {
  OpenGallery(engine_.Gallery(), SquarePictures(1));
  TLevel_Plane& Place = *AddPlaces(1)[0];
  engine_.HangPicture(Place, "P0");
  camera().SetPosition({0, 1, 0});
  ASSERT_TRUE(engine_.PickPicture(0, 0));
  engine_.Level().Reset();
  // The reference clears itself when the place is freed, so no pick is needed in between before it
  // can be read.
  EXPECT_EQ(engine_.PickedPicture.Get(), nullptr);
  // Reference and new pick are both nil here, so comparing the two pointers alone would miss the
  // loss. It has to be reported once, and the following call must be quiet again.
  EXPECT_TRUE(engine_.PickPicture(0, 0));  // the loss, once
  EXPECT_FALSE(engine_.PickPicture(0, 0));
}

TEST_F(GameLayerTest, APickedPlaceFreedByAScriptIsDroppedByPickingAndSkippedByHanging) {
  OpenGallery(engine_.Gallery(), SquarePictures(3));
  const std::vector<TLevel_Plane*> Places = AddPlaces(2);
  HangAsLoaded(engine_, 7);
  camera().SetPosition({0, 1, 0});
  ASSERT_TRUE(engine_.PickPicture(0, 0));
  ASSERT_EQ(engine_.PickedPicture.Get(), Places[0]);
  // Cleared by hand so that the later check proves the loss set the flag anew, and does not just
  // see the value left by the first pick.
  engine_.PictureChanged = false;  // consumed by the picture information

  // A script frees the place through its parent's list (DeleteO with freeing).
  TLevelRoom& Room = *engine_.Level().Rooms.back();
  ASSERT_TRUE(Room.Geometry->Children.DeleteO(Places[0], true));
  EXPECT_EQ(engine_.PickedPicture.Get(), nullptr);
  // The entry stays in the list but reads as empty, so code that walks PicturePlaces has to test
  // each reference before using it.
  EXPECT_FALSE(engine_.PicturePlaces[0]);
  // Carries out the pending release of freed nodes, so that the picks and the second hanging below
  // run with the place really gone.
  FlushFreedNodes();

  // The loss is a change, so the picture information drops the freed picture's comment; later
  // picks from the same spot change nothing.
  EXPECT_TRUE(engine_.PickPicture(0, 0));
  EXPECT_TRUE(engine_.PictureChanged);
  EXPECT_EQ(engine_.PickedPicture.Get(), nullptr);
  EXPECT_FALSE(engine_.PickPicture(0, 0));

  // A second hanging finds only the live place: one draw among the three names.
  const std::vector<std::string> Names = engine_.Gallery().TextureNames;
  // Only one live place is left, so a single draw below 3 decides its picture. If the freed place
  // were still counted, it would take this first draw and the live one would get the second.
  TRandomGenerator Reference(7);
  const std::string Expected = Names[Reference.NextBelow(3)];
  EXPECT_EQ(HangAsLoaded(engine_, 7), 1);
  EXPECT_EQ(Places[1]->Texture1Name, Expected);
  for (const TNodeRef<TLevel_Plane>& Place : engine_.PicturePlaces) {
    if (Place) {
      EXPECT_EQ(Place.Get(), Places[1]);
    }
  }
  // x = 10 is the centre of the second place. Hanging cuts both sides equally, so the centre is
  // covered however narrow the picture has become.
  camera().SetPosition({10, 1, 0});
  EXPECT_TRUE(engine_.PickPicture(0, 0));
  EXPECT_EQ(engine_.PickedPicture.Get(), Places[1]);
}

// --- the player ------------------------------------------------------------------------------

TEST_F(GameLayerTest, ChooseAnimationFollowsTheMotion) {
  struct Case {
    bool InAir, Run;
    double Forward, Sideways;
    int16_t Animation;
  };
  // The rows show the order of precedence: in the air gives 18 whatever the motion, a negative
  // forward value gives 14 walking or 15 running, a positive one gives 16 with or without Run, a
  // sideways motion alone gives 14 or 15, and standing still gives 22 even with Run set.
  const Case Cases[] = {
      {true, false, -2, 0, 18}, {false, false, -2, 0, 14}, {false, true, -4, 0, 15},
      {false, false, 2, 0, 16}, {false, true, 2, 0, 16},   {false, false, 0, 1, 14},
      {false, true, 0, -1, 15}, {false, false, 0, 0, 22},  {false, true, 0, 0, 22},
  };
  for (const Case& C : Cases) {
    actor().InAir = C.InAir;
    actor().Run = C.Run;
    actor().MoveVector = {C.Forward, C.Sideways, 0};
    EXPECT_EQ(TQorvexEngine_Game::ChooseAnimation(actor()), C.Animation)
        << C.InAir << C.Run << " " << C.Forward << " " << C.Sideways;
  }
}

TEST_F(GameLayerTest, SetPlayerPositionJumpsTheCameraAndStopsTheVerticalSpeed) {
  // Both settings are tried because the jump must work with collision checks on or off and leave
  // the setting as it found it.
  for (const bool Collision : {true, false}) {
    engine_.DoCollisionCheck = Collision;
    // The third component is the vertical speed. The first two must survive the jump, so a walking
    // player goes on walking while a falling one stops falling.
    actor().MoveVector = {-2, 1, -5};
    // A stale calculated position far from the target: unless it is overwritten together with
    // Position, the camera would still hold the old place after the jump.
    camera().CalcPosition = {9, 9, 9};
    engine_.SetPlayerPosition({1, 2, 3}, {10, 20, 0}, true);
    EXPECT_EQ(actor().Position, (TVec3d{1, 2, 3}));
    EXPECT_EQ(actor().ViewDirection, (TVec3d{10, 20, 0}));
    EXPECT_EQ(camera().Position, (TVec3d{1, 2, 3}));
    EXPECT_EQ(camera().Angle, (TVec3d{10, 20, 0}));
    EXPECT_EQ(camera().CalcPosition, (TVec3d{1, 2, 3}));
    EXPECT_EQ(actor().MoveVector, (TVec3d{-2, 1, 0}));
    EXPECT_EQ(engine_.DoCollisionCheck, Collision);
  }
  actor().MoveVector = {0, 0, -5};
  // With false as the last argument and interactive mode on, the vertical speed is kept; the same
  // call after interactive mode is switched off clears it.
  engine_.SetPlayerPosition({0, 0, 0}, {}, false);
  EXPECT_EQ(actor().MoveVector.z, -5);
  engine_.InteractiveMode = false;
  engine_.SetPlayerPosition({0, 0, 0}, {}, false);
  EXPECT_EQ(actor().MoveVector.z, 0);
}

TEST_F(GameLayerTest, RespawnWithoutStartMarkersPlacesAtTheOrigin) {
  engine_.UseServerClient = false;  // on a server the server places the player
  actor().Position = {5, 5, 5};
  // A turned camera beforehand, so that the zero angle checked below has to come from the respawn
  // and is not just the initial state.
  camera().SetRotation({1, 2, 3});
  engine_.RespawnToPosition(0);
  EXPECT_EQ(actor().Position, (TVec3d{}));
  EXPECT_EQ(camera().Angle, (TVec3d{}));
}

TEST_F(GameLayerTest, BelowTheFallHeightTheFrameRespawns) {
  engine_.RenderIsEnabled = false;
  engine_.InteractiveMode = false;  // nothing moves after the respawn
  engine_.UseServerClient = false;  // on a server the server places the player
  struct Case {
    int32_t FallHeight;
    double Y;
    bool Respawned;
  };
  // At a fall height of -10, y = -20 is below it and respawns while y = -5 is not. A height of 0
  // switches the check off, so even y = -2000 stays where it is.
  for (const Case& C : {Case{-10, -20, true}, Case{-10, -5, false}, Case{0, -2000, false}}) {
    engine_.Level().LevelParams[3] = C.FallHeight;
    // x and z are 3, so the position can equal the origin only through the respawn.
    actor().Position = {3, C.Y, 3};
    engine_.ProcessFrame(0.02, 1);
    EXPECT_EQ(actor().Position == (TVec3d{}), C.Respawned) << C.FallHeight << " " << C.Y;
  }
}

TEST_F(GameLayerTest, NextSongKeysActOncePerPress) {
  const TKeyAssign Keys = KeysOf(TKeyAction::NextSong);
  KeyStates[Keys.Key1] = 1;
  engine_.ProcessInput(0, 0);
  // Handling the key also releases it, which is what limits a held press to one song. Outside
  // interactive mode the key is not read, so it stays pressed.
  EXPECT_EQ(KeyStates[Keys.Key1], 0);
  engine_.InteractiveMode = false;
  KeyStates[Keys.Key1] = 1;
  engine_.ProcessInput(0, 0);
  EXPECT_EQ(KeyStates[Keys.Key1], 1);
}

// --- step sounds -----------------------------------------------------------------------------

class StepSoundTest : public GameLayerTest {
 protected:
  // Prepares a sound environment for the tests and loads the shipped step sounds. A failed
  // assertion in SetUp makes the framework skip the test body, so no test runs without the
  // playlists.
  void SetUp() override {
    test::UseCleanSoundEnvironment();
    // The availability flag is process-wide; the old value is kept here and put back in TearDown.
    libraryWasAvailable_ = SoundLibraryAvailable();
    SetSoundLibraryAvailable(true);
    GameLayerTest::SetUp();
    ASSERT_TRUE(engine_.PlayerSounds().LoadFromFile(
        SystemPath(test::ShippedPath("Data/Sounds/PlayerSounds.qPl"))));
    actor().WalkOnMaterial = std::string(default_playlists::kStepWood);
  }
  // The render-window times of the steps while walking frames of 10 ms for Seconds.
  std::vector<double> StepTimes(double Seconds) {
    // A step is recognised by a change of LastStepTime. The clock starts again at 0.01 on each
    // call, so a caller that has already had steps must set LastStepTime back to 0, or the new
    // times would lie before the last step.
    std::vector<double> Times;
    for (int i = 1; i * 0.01 <= Seconds; ++i) {
      const double Before = engine_.LastStepTime;
      engine_.UpdateSounds(0.01, i * 0.01);
      if (engine_.LastStepTime != Before) Times.push_back(engine_.LastStepTime);
    }
    return Times;
  }
  void TearDown() override { SetSoundLibraryAvailable(libraryWasAvailable_); }
  bool HasStream(std::string_view Name) {
    return engine_.SoundEngine().Streams->FindByName(Name) != nullptr;
  }

  bool libraryWasAvailable_ = false;
};

TEST_F(StepSoundTest, StepsComeAtIntervalsScaledByTheGameSpeed) {
  struct Case {
    float GameSpeed;
    bool Run;
    double Interval;
  };
  // The interval is 0.6 s * 100 / GameSpeed, halved when running: at 200 it is 0.3 walking and
  // 0.15 running. A speed of 0 counts as 100, which avoids a division by zero and gives 0.6.
  for (const Case& C : {Case{200, false, 0.3}, Case{200, true, 0.15}, Case{0, false, 0.6},
                        Case{100, true, 0.3}, Case{100, false, 0.6}}) {
    engine_.GameSpeed = C.GameSpeed;
    actor().MoveForward = true;
    actor().Run = C.Run;
    engine_.LastStepTime = 0;
    const std::vector<double> Times = StepTimes(3);
    ASSERT_GE(Times.size(), 3u) << C.GameSpeed;
    // A step can only fall on a frame, so it may come up to one frame of 0.01 s late; the small
    // rest of the tolerance absorbs rounding.
    EXPECT_NEAR(Times[0], C.Interval, 0.0101) << C.GameSpeed;
    for (size_t i = 1; i < Times.size(); ++i)
      EXPECT_NEAR(Times[i] - Times[i - 1], C.Interval, 0.0101) << C.GameSpeed << " " << C.Run;
  }
}

TEST_F(StepSoundTest, NoStepsStandingOrInTheAir) {
  // No movement flag is set yet. The two quiet phases leave LastStepTime at its start value, so
  // the last call needs no reset before it expects steps.
  EXPECT_TRUE(StepTimes(2).empty());
  actor().StrafeLeft = true;
  actor().InAir = true;
  EXPECT_TRUE(StepTimes(2).empty());
  actor().InAir = false;
  EXPECT_FALSE(StepTimes(2).empty());
}

TEST_F(StepSoundTest, TheFloorsStreamIsMadeAndTheOthersRemoved) {
  TQorSound_PlaylistManager& Sounds = engine_.PlayerSounds();
  // All the step streams exist beforehand, so the update has to remove the ones of other floors
  // and not merely refrain from making them.
  for (const std::string_view Name : default_playlists::kStepPlaylists)
    Sounds.CreateStream(&engine_.SoundEngine(), Name);
  actor().MoveBackward = true;
  actor().WalkOnMaterial = std::string(default_playlists::kStepMetal);
  // At time 1 more than the walking interval of 0.6 has passed since the start, so this single
  // call is certain to take a step.
  engine_.UpdateSounds(0.01, 1);
  for (const std::string_view Name : default_playlists::kStepPlaylists)
    EXPECT_EQ(HasStream(Name), Name == default_playlists::kStepMetal) << Name;
  // The player's own steps are not placed in space, unlike those of bots and network players,
  // whose streams carry a position.
  EXPECT_EQ(engine_.SoundEngine().Streams->FindByName(default_playlists::kStepMetal)
                ->Playlist->Mode3D,
            0);
}

TEST_F(StepSoundTest, TheListenerFollowsTheCameraEveryFrame) {
  // Two different places in turn, with the actor standing: the listener must be updated on each
  // call and not only at the first one or with a step.
  for (const TVec3d& Where : {TVec3d{1, 2, 3}, TVec3d{-4, 0.5, 7}}) {
    camera().SetPosition(Where);
    camera().SetRotation({5, 30, 0});
    engine_.UpdateSounds(0.01, 0.01);
    EXPECT_EQ(engine_.SoundEngine().ListenerPosition, Where);
    EXPECT_EQ(engine_.SoundEngine().ListenerRotation, (TVec3d{5, 30, 0}));
  }
}

TEST_F(StepSoundTest, NextSongAdvancesTheGameMusicOfTheChosenManagerOncePerPress) {
  const test::ShippedGameMusic Shipped(engine_.SoundEngine());
  const TQorSound_StreamEntry* Music = Shipped.Music;
  ASSERT_NE(Music, nullptr);
  const int Key = KeysOf(TKeyAction::NextSong).Key1;

  // The user's custom manager is missing: with it chosen, the key does nothing but is released.
  EngineOptions.bUseCustomPlayList = true;
  KeyStates[Key] = 1;
  engine_.ProcessInput(0, 0);
  // -1 means that no entry has been chosen yet, so the shipped manager was not advanced in place
  // of the absent custom one.
  EXPECT_EQ(Music->CurrentEntry, -1);
  EXPECT_EQ(KeyStates[Key], 0);

  EngineOptions.bUseCustomPlayList = false;
  std::vector<int32_t> Entries;
  for (int Press = 0; Press < 2; ++Press) {
    KeyStates[Key] = 1;
    engine_.ProcessInput(0, 0);
    Entries.push_back(Music->CurrentEntry);
    // The first call has released the key, so this one must leave the song alone; without that
    // release a held key would race through the list.
    engine_.ProcessInput(0, 0);  // still released: no second step
    EXPECT_EQ(Music->CurrentEntry, Entries.back());
  }
  EXPECT_GE(Entries[0], 0);
  // The first press leads from -1 to a valid entry and the second to another one, so a press
  // always moves on from the current song.
  EXPECT_NE(Entries[1], Entries[0]);
}

TEST_F(StepSoundTest, EveryErrorTextPlaysTheMenuErrorSound) {
  auto Menu = std::make_unique<TQorSound_PlaylistManager>();
  ASSERT_TRUE(Menu->LoadFromFile(SystemPath(test::ShippedPath("Data/Sounds/MenuSounds.qPl"))));
  // Puts the former menu playlists back in its destructor, which also runs when a failed assertion
  // leaves the test early.
  struct TManager {
    ~TManager() { MenuSoundsPlaylists = std::move(Saved); }
    std::unique_ptr<TQorSound_PlaylistManager> Saved;
  } Restore{std::exchange(MenuSoundsPlaylists, std::move(Menu))};
  std::string Text;
  // Asking for the text is itself what plays the sound, so a caller that only wants the wording
  // still triggers it.
  engine_.GetErrorText(17, "", Text);
  const TQorSound_StreamEntry* Sounds =
      engine_.SoundEngine().Streams->FindByName(default_playlists::kMenuSound);
  ASSERT_NE(Sounds, nullptr);
  const TQorSound_PlayList_Entry* Played = Sounds->Playlist->GetEntry(Sounds->CurrentEntry);
  ASSERT_NE(Played, nullptr);
  EXPECT_EQ(Played->Name, default_playlists::kDefError);
}

// Bots' steps in a single-player visit: bot 3 walking on wood at (1, 2, 3).
class BotStepSoundTest : public StepSoundTest {
 protected:
  void SetUp() override {
    StepSoundTest::SetUp();
    // Switched off so that the visit counts as single-player, the situation in which these tests
    // have bots walking.
    engine_.UseServerClient = false;
    bot_ = engine_.Bots().AddBot();
    bot_->BotNumber = 3;
    // Bots name their floor by number where the player uses a playlist name: here 6 leads to the
    // wood stream and 2 to the metal one.
    bot_->WalkOnMatType = 6;
    bot_->Position = {1, 2, 3};
    // For a bot, the leg animation decides whether it is walking; no movement flags are set.
    bot_->Model->LegsAnimation = kAnimLegsWalk;
  }
  std::vector<double> BotStepTimes(double Seconds) {
    std::vector<double> Times;
    for (int i = 1; i * 0.01 <= Seconds; ++i) {
      const double Before = bot_->LastStepTime;
      engine_.UpdateSounds(0.01, i * 0.01);
      if (bot_->LastStepTime != Before) Times.push_back(bot_->LastStepTime);
    }
    return Times;
  }
  // Belongs to the engine's bot list and is gone once the level is unloaded, so it must not be
  // used after that.
  TEngine_KI_Actor* bot_ = nullptr;
};

TEST_F(BotStepSoundTest, AWalkingBotStepsEveryHalfAndATenthSecondWhateverTheGameSpeed) {
  for (const float Speed : {50.0f, 100.0f, 200.0f}) {
    engine_.GameSpeed = Speed;
    bot_->LastStepTime = 0;
    const std::vector<double> Times = BotStepTimes(2);
    // Steps at about 0.6, 1.2 and 1.8 s make three in 2 s at each game speed. If the speed counted
    // as it does for the player, 200 would give about six.
    ASSERT_EQ(Times.size(), 3u) << Speed;
    for (size_t i = 1; i < Times.size(); ++i) EXPECT_NEAR(Times[i] - Times[i - 1], 0.6, 0.0101);
  }
  bot_->Run = true;
  bot_->LastStepTime = 0;
  // Running halves the interval to 0.3 s, so one second holds three steps, at about 0.3, 0.6 and
  // 0.9 s.
  EXPECT_EQ(BotStepTimes(1).size(), 3u);
}

TEST_F(BotStepSoundTest, AStandingBotMakesNoSteps) {
  bot_->Model->LegsAnimation = kAnimLegsIdle;
  EXPECT_TRUE(BotStepTimes(2).empty());
  EXPECT_FALSE(HasStream("Game_Step_Wood_3"));
}

TEST_F(BotStepSoundTest, TheBotsStreamIsNamedForItHeardWhereItWalksAndRemovedOnUnload) {
  // The stream name is the playlist name followed by the bot's number, which keeps the steps of
  // several bots, and those of the player, apart.
  engine_.UpdateSounds(0.01, 1);
  const TQorSound_StreamEntry* Wood = engine_.SoundEngine().Streams->FindByName("Game_Step_Wood_3");
  ASSERT_NE(Wood, nullptr);
  EXPECT_EQ(Wood->Position, (TVec3d{1, 2, 3}));
  EXPECT_FALSE(HasStream(default_playlists::kStepWood));  // not the player's stream
  bot_->WalkOnMatType = 2;
  // One second later the next step is due. Only with that step does the new floor take effect,
  // replacing the wood stream by the metal one.
  engine_.UpdateSounds(0.01, 2);
  EXPECT_FALSE(HasStream("Game_Step_Wood_3"));
  EXPECT_TRUE(HasStream("Game_Step_Metal_3"));

  // Unloading has to remove the streams as well as the bots, or a stream named for bot 3 would
  // remain without its owner.
  engine_.UnloadLevel(true);
  for (const std::string_view Name : default_playlists::kStepPlaylists)
    EXPECT_FALSE(HasStream(std::string(Name) + "_3")) << Name;
  EXPECT_EQ(engine_.Bots().Count(), 0);
}

// Network players' steps on a server: player 12 walking on metal at (4, 5, 6).
class NetworkPlayerStepSoundTest : public StepSoundTest {
 protected:
  void SetUp() override {
    StepSoundTest::SetUp();
    // The factory must be in place before the player is added, so that the new player receives the
    // model type that legs() relies on.
    InstallGamePlayerModelFactory();
    walker_ = &engine_.Client().Players.Add();
    walker_->PlayerID = 12;
    walker_->PlayerMode = kPlayerModeTeam2;
    walker_->WalkOnMatType = 2;
    walker_->Position = {4, 5, 6};
    legs() = kAnimLegsWalk;
  }
  void TearDown() override {
    // The factory is shared by the whole process, so it is taken out again before other tests add
    // players.
    SetGamePlayerModelFactory(nullptr);
    StepSoundTest::TearDown();
  }
  int& legs() const {
    // The cast is not checked at run time; it holds because SetUp installs the factory before it
    // adds the walker.
    return static_cast<TQ3GamePlayerModel&>(*walker_->Model).Player().LegsAnimation;
  }
  std::vector<double> WalkerStepTimes(double Seconds) {
    std::vector<double> Times;
    for (int i = 1; i * 0.01 <= Seconds; ++i) {
      const double Before = walker_->LastStepSoundTime;
      engine_.UpdateSounds(0.01, i * 0.01);
      if (walker_->LastStepSoundTime != Before) Times.push_back(walker_->LastStepSoundTime);
    }
    return Times;
  }
  TQorvexGamePlayer* walker_ = nullptr;
};

TEST_F(NetworkPlayerStepSoundTest, StepsComeEverySixOrThreeTenthsWhateverTheGameSpeed) {
  struct Case {
    float GameSpeed;
    bool Running;
    size_t Steps;  // in 2 s
    double Interval;
  };
  // In 2 s an interval of 0.6 gives three steps and 0.3 gives six, the last at about 1.8 s. Even
  // if every step came a frame late, the sixth would fall at 1.86 s, so the counts are exact.
  for (const Case& C : {Case{50, false, 3, 0.6}, Case{200, false, 3, 0.6}, Case{100, true, 6, 0.3},
                        Case{200, true, 6, 0.3}}) {
    engine_.GameSpeed = C.GameSpeed;
    walker_->Running = C.Running;
    walker_->LastStepSoundTime = 0;
    const std::vector<double> Times = WalkerStepTimes(2);
    ASSERT_EQ(Times.size(), C.Steps) << C.GameSpeed << " " << C.Running;
    for (size_t i = 1; i < Times.size(); ++i)
      EXPECT_NEAR(Times[i] - Times[i - 1], C.Interval, 0.0101) << C.GameSpeed << " " << C.Running;
  }
}

TEST_F(NetworkPlayerStepSoundTest, StandingOrNotPlayingOrAloneMakesNoSteps) {
  legs() = kAnimLegsIdle;
  EXPECT_TRUE(WalkerStepTimes(1).empty());
  legs() = kAnimLegsWalk;
  walker_->PlayerMode = kPlayerModeInLobby;
  EXPECT_TRUE(WalkerStepTimes(1).empty());
  // The walker is back in a team and walking, so the missing server mode is the only thing left
  // that can silence it.
  walker_->PlayerMode = kPlayerModeTeam1;
  engine_.UseServerClient = false;
  EXPECT_TRUE(WalkerStepTimes(1).empty());
  // No stream may be made either: checking the step times alone would miss one that was created
  // but not played.
  EXPECT_FALSE(HasStream("Game_Step_Metal_12"));
}

TEST_F(NetworkPlayerStepSoundTest, TheFloorsStreamIsNamedForThePlayerAndHeardWhereItWalks) {
  for (const std::string_view Name : default_playlists::kStepPlaylists)
    engine_.PlayerSounds().CreateNamedStream(&engine_.SoundEngine(), Name, std::string(Name) + "_12");
  // One step has to sort out all the streams prepared for player 12: the metal one stays, and
  // those of the other floors go.
  engine_.UpdateSounds(0.01, 1);
  for (const std::string_view Name : default_playlists::kStepPlaylists)
    EXPECT_EQ(HasStream(std::string(Name) + "_12"), Name == default_playlists::kStepMetal) << Name;
  const TQorSound_StreamEntry* Metal =
      engine_.SoundEngine().Streams->FindByName("Game_Step_Metal_12");
  ASSERT_NE(Metal, nullptr);
  EXPECT_EQ(Metal->Position, (TVec3d{4, 5, 6}));
}

// The engine's own sound engine on a loopback device rendered by hand: the shipped metal step
// (a positioned sample) sounds from the walker's side of the listener at the camera.
TEST_F(NetworkPlayerStepSoundTest, TheStepSoundsFromThePlayersSideOnTheDevice) {
  TSoundDevice& Device = engine_.SoundEngine().Device();
  ASSERT_TRUE(Device.Open(test::kLoopbackRate, 32));
  camera().SetPosition({0, 0, 0});
  struct Case {
    const char* Name;
    TVec3d Position;
    double CameraTurn;  // degrees about Y
    int LouderChannel;  // 0 left, 1 right
  };
  // The third row keeps the walker at x = 3 and turns the camera by 180 degrees, which moves the
  // sound to the left channel. A position taken in world axes without the listener's rotation
  // would fail here.
  for (const Case& C : {Case{"left", {-3, 0, 0}, 0, 0}, Case{"right", {3, 0, 0}, 0, 1},
                        Case{"right, camera turned round", {3, 0, 0}, 180, 0}}) {
    SCOPED_TRACE(C.Name);
    camera().SetRotation({0, C.CameraTurn, 0});
    walker_->Position = C.Position;
    // Each pass uses the same time 1, so without the reset no step would be due after the first
    // row.
    walker_->LastStepSoundTime = 0;
    engine_.UpdateSounds(0.01, 1);
    ASSERT_EQ(walker_->LastStepSoundTime, 1);
    const std::vector<float> Frames = test::RenderSpan(Device, 0.25);
    const double Louder = test::ChannelRms(Frames, C.LouderChannel);
    // A minimum level first: with both channels nearly silent, the ratio below could be met by
    // noise alone.
    EXPECT_GT(Louder, 0.005);
    EXPECT_GT(Louder, 2 * test::ChannelRms(Frames, 1 - C.LouderChannel));
  }
}

// --- level settings --------------------------------------------------------------------------

class GallerySettingsTest : public GameLayerTest {
 protected:
  void CopyGalleryTo(const std::filesystem::path& Folder, const std::string& Name) {
    // copy_file throws if the target already exists, so each folder can receive a given name only
    // once per test.
    std::filesystem::copy_file(test::ShippedPath("Galleries/DemoGallery.qtp"), Folder / Name);
  }
  TQorScript_GlobalVariables& variables() { return ScriptManager->Variables; }
};

TEST_F(GallerySettingsTest, WithoutAGalleryFileTheSettingsSayNoPictures) {
  EngineOptions.iUseShaders = 1;
  engine_.GallerySeed = 4711;
  engine_.UseServerClient = false;
  engine_.ApplyLevelSettings();
  EXPECT_FALSE(engine_.Gallery().IsOpen);
  EXPECT_EQ(variables().GetBoolean("Game.Settings.UseShaders"), 1);
  // HasGallery is 1 even though no gallery is open; here it is the picture count of 0 that tells a
  // script there is nothing to show.
  EXPECT_EQ(variables().GetBoolean("Game.Settings.HasGallery"), 1);
  EXPECT_EQ(variables().GetInteger("Game.Settings.NumGalleryPictures"), 0);
  EXPECT_EQ(variables().GetInteger("Game.Settings.GalleryRandSeed"), 4711);
  // The file name set by default, passed on to scripts although no such file was found.
  EXPECT_EQ(variables().GetString("Game.Settings.GalleryFileName"), "test.qtp");
  EXPECT_EQ(variables().GetBoolean("Game.Settings.IsInMultiplayer"), 0);

  // The shader option is not a plain flag: -1 must reach the scripts as 0, not as true for being
  // other than zero.
  EngineOptions.iUseShaders = -1;
  engine_.UseServerClient = true;
  engine_.ApplyLevelSettings();
  EXPECT_EQ(variables().GetBoolean("Game.Settings.UseShaders"), 0);
  EXPECT_EQ(variables().GetBoolean("Game.Settings.IsInMultiplayer"), 1);

  // Without a gallery the places keep the map's textures.
  const std::vector<TLevel_Plane*> Places = AddPlaces(2);
  // A closed gallery has no names to draw, so hanging returns without touching the places.
  engine_.HangGallery(engine_.GallerySeed);
  EXPECT_EQ(Places[0]->Texture1Name, "MapTexture");
}

TEST_F(GallerySettingsTest, TheProgramsGalleryFolderComesBeforeTheUsers) {
  engine_.GalleryFileName = "Mine.qtp";
  CopyGalleryTo(folders_.UserGalleries(), "Mine.qtp");
  // Only the user's folder has the file at this point, so the search has to go on after finding
  // nothing in the program's folder.
  engine_.ApplyLevelSettings();
  ASSERT_TRUE(engine_.Gallery().IsOpen);
  EXPECT_EQ(std::filesystem::path(engine_.Gallery().FileName), folders_.UserGalleries() / "Mine.qtp");
  const int32_t Count = engine_.Gallery().TextureCount();
  EXPECT_GT(Count, 0);
  EXPECT_EQ(variables().GetInteger("Game.Settings.NumGalleryPictures"), Count);
  EXPECT_EQ(variables().GetString("Game.Settings.GalleryFileName"), "Mine.qtp");

  CopyGalleryTo(folders_.Galleries(), "Mine.qtp");
  // Now both folders have the file. The settings are applied again without an unload, so the open
  // gallery has to give way to the one in the program's folder.
  engine_.ApplyLevelSettings();
  EXPECT_EQ(std::filesystem::path(engine_.Gallery().FileName), folders_.Galleries() / "Mine.qtp");
  engine_.UnloadLevel(true);
  EXPECT_FALSE(engine_.Gallery().IsOpen);
  EXPECT_TRUE(engine_.Gallery().TextureNames.empty());
}

TEST_F(GallerySettingsTest, AGalleryOfACategoryOpensAndANameLeadingOutOpensNothing) {
  // The single-player page names a gallery of a category by its path below the folder.
  std::filesystem::create_directories(folders_.UserGalleries() / "Holiday" / "Rome");
  CopyGalleryTo(folders_.UserGalleries() / "Holiday" / "Rome", "D.qtp");
  // Backslashes separate the parts of a gallery name, and the name must resolve to the nested path
  // below the gallery folder.
  engine_.GalleryFileName = "Holiday\\Rome\\D.qtp";
  engine_.ApplyLevelSettings();
  ASSERT_TRUE(engine_.Gallery().IsOpen);
  EXPECT_EQ(std::filesystem::path(engine_.Gallery().FileName), folders_.UserGalleries() / "Holiday" / "Rome" / "D.qtp");
  EXPECT_GT(engine_.Gallery().TextureCount(), 0);
  // Closes the gallery, so that a false IsOpen in the loop below starts from a closed state.
  engine_.UnloadLevel(true);

  // A server or a script names the gallery too: nothing outside the two folders counts.
  CopyGalleryTo(folders_.Root(), "Outside.qtp");
  // Outside.qtp really exists one level up, so a name that got through would open it. The list
  // covers parent steps with either separator, a climb hidden behind a valid folder, a bare
  // parent, drive and root forms, an empty name and a name that is a folder.
  for (const char* Name : {"..\\Outside.qtp", "../Outside.qtp", "Holiday\\..\\..\\Outside.qtp", "..",
                           "C:Outside.qtp", "\\Outside.qtp", "", "Holiday"}) {
    engine_.GalleryFileName = Name;
    engine_.ApplyLevelSettings();
    EXPECT_FALSE(engine_.Gallery().IsOpen) << Name;
  }
}

// --- map loading -----------------------------------------------------------------------------

TEST_F(GameLayerTest, AMissingMapUnloadsAndStaysInTheMenus) {
  engine_.UseServerClient = false;  // on a server LoadMap asks to join instead
  test::RecordingHost Host(64, 60);
  engine_.SetHost(&Host);
  OpenGallery(engine_.Gallery(), SquarePictures(1));
  TLevel_Plane& Place = *AddPlaces(1)[0];
  // Leaves a hung picture and an open gallery behind, so that the checks below can show that the
  // old level is unloaded even when the new map is not found.
  engine_.HangPicture(Place, "P0");
  actor().Position = {7, 7, 7};
  engine_.LoadMap(SystemPath(folders_.Root() / "Missing.qMp"));

  // The skin "Monkey" is not in the test's models folder: error 17 before the map's 13.
  ASSERT_EQ(errors_.size(), 2u);
  EXPECT_EQ(errors_[0].Code, EngineErrorCode::kSkinFileNotFound);
  EXPECT_EQ(errors_[1].Code, EngineErrorCode::kLevelFileNotFound);
  EXPECT_TRUE(engine_.PicturePlaces.empty());
  EXPECT_FALSE(engine_.Gallery().IsOpen);
  EXPECT_FALSE(engine_.LevelIsLoaded);
  // The complete sequence: the progress display appears once and is hidden again after the
  // failure, so the user does not stay on a loading screen.
  EXPECT_EQ(menus_.calls, (std::vector<std::string>{
                              "SetText none", "SetProgress Loading level 0", "HideProgress"}));
  EXPECT_EQ(actor().Position, (TVec3d{7, 7, 7}));
  // Loading ends before the level is entered, so the host is asked neither to change the render
  // mode nor to reset its timer; the one frame and one message round go with the single progress
  // step.
  EXPECT_TRUE(Host.renderModes.empty());
  EXPECT_EQ(Host.timerResets, 0);
  EXPECT_EQ(Host.framesRendered, 1);
  EXPECT_EQ(Host.messageRounds, 1);
  // Host is local to the test and is destroyed before the engine, which must not keep a pointer to
  // it.
  engine_.SetHost(nullptr);
}

TEST_F(GameLayerTest, AnEmptyMapNameOnlyUnloads) {
  engine_.UseServerClient = false;
  menus_.SetSkinName("Chosen");
  // An empty name is no error: the old level goes and no progress is shown. The skin chosen in the
  // menus is still taken over, but it is not loaded, as no skin error appears.
  engine_.LoadMap("");
  EXPECT_TRUE(errors_.empty());
  EXPECT_EQ(menus_.calls, std::vector<std::string>{"SetText none"});
  EXPECT_EQ(actor().SkinName, "Chosen");
}

TEST_F(GameLayerTest, AMissingSkinReportsItsPathInTheProgramsModelsFolder) {
  actor().SetSkinName("Nobody");
  engine_.LoadPlayerModel();
  ASSERT_EQ(errors_.size(), 1u);
  EXPECT_EQ(errors_[0].Code, EngineErrorCode::kSkinFileNotFound);
  // Named as the user reads paths.
  EXPECT_EQ(errors_[0].Value, (DiskPath(ModelsFolder) / "Nobody.qMd").string());
  // A failed load must leave an empty model, not parts of an earlier one.
  EXPECT_TRUE(engine_.PlayerModel().Lower->IsEmpty());
}

// --- error texts and the top class -----------------------------------------------------------

TEST_F(GameLayerTest, ErrorTextsOfTheGameAndTheClientCodes) {
  struct Case {
    int32_t Code;
    const char* Text;
  };
  const Case Cases[] = {
      {15, "weapon"}, {16, "weapon"}, {17, "Could not find the requested skin file."},
      {13, "Could not find the requested level file."}, {22, "You are already logged in"},
      {32, "Your player type is invalid"}, {34, "Your are already registered"},
  };
  for (const Case& C : Cases) {
    std::string Text;
    // Only a part of each text is searched for, so the surrounding wording may change without
    // breaking the test.
    engine_.GetErrorText(C.Code, "", Text);
    EXPECT_NE(Text.find(C.Text), std::string::npos) << C.Code << ": " << Text;
  }
  std::string Unknown;
  // 99 stands for a code without a text of its own. Its answer serves as a yardstick: codes 21 to
  // 35 must each differ from it, which shows that none falls through to the general text.
  engine_.GetErrorText(99, "", Unknown);
  for (int32_t Code = 21; Code <= 35; ++Code) {
    std::string Text;
    engine_.GetErrorText(Code, "", Text);
    EXPECT_FALSE(Text.empty()) << Code;
    EXPECT_NE(Text, Unknown) << Code;
  }
  std::string Banned;
  // Code 36 builds its text from the value, here a number of seconds passed as a string.
  engine_.GetErrorText(36, "120", Banned);
  EXPECT_EQ(Banned, "You are banned for 120 seconds");
}

TEST_F(GameLayerTest, ASinglePlayerVisitDrawsANewSeed) {
  engine_.UseServerClient = false;
  engine_.ActivateLevel();
  // The seed must not be negative, because HangGallery takes -1 as the order to draw from the
  // process generator, and such an arrangement could not be repeated from the seed.
  EXPECT_GE(engine_.GallerySeed, 0);
  EXPECT_LE(engine_.GallerySeed, 2147483644);
  engine_.UseServerClient = true;
  engine_.GallerySeed = 33;
  engine_.ActivateLevel();
  // In server mode activating the level keeps the seed already set, so the arrangement belongs to
  // that seed and not to a local draw.
  EXPECT_EQ(engine_.GallerySeed, 33);
}

TEST_F(GameLayerTest, DisconnectClearsTheRequest) {
  engine_.ConnectionRequested = true;
  // Called without a connection ever having been made, which must be harmless and still withdraw
  // the pending request.
  engine_.Disconnect();
  EXPECT_FALSE(engine_.ConnectionRequested);
  EXPECT_TRUE(engine_.CountdownText().empty());
  EXPECT_TRUE(engine_.LookedAtPlayerName().empty());
}

TEST_F(GameLayerTest, TheFrameHandsTheCameraAnglesToTheActorAndClearsServerPriority) {
  engine_.RenderIsEnabled = false;
  engine_.InteractiveMode = false;
  actor().ServerPriority = true;
  camera().SetRotation({12, 34, 0});
  // The angles are handed over and ServerPriority is cleared even with rendering and interaction
  // off, so neither may depend on a drawn frame.
  engine_.ProcessFrame(0.02, 1);
  EXPECT_FALSE(actor().ServerPriority);
  EXPECT_EQ(actor().ViewDirection, (TVec3d{12, 34, 0}));
}

TEST_F(GameLayerTest, RemoveStepStreamsRemovesThePlayersFiveStreams) {
  ASSERT_TRUE(engine_.PlayerSounds().LoadFromFile(
      SystemPath(test::ShippedPath("Data/Sounds/PlayerSounds.qPl"))));
  TQorSound_SoundEngine& Sound = engine_.SoundEngine();
  for (const std::string_view Name : default_playlists::kStepPlaylists) {
    engine_.PlayerSounds().CreateNamedStream(&Sound, Name, std::string(Name) + "_7");
    // A second player's streams, so that removal by number can be told apart from removing every
    // step stream.
    engine_.PlayerSounds().CreateNamedStream(&Sound, Name, std::string(Name) + "_8");
  }
  engine_.RemoveStepStreams(7);
  for (const std::string_view Name : default_playlists::kStepPlaylists) {
    EXPECT_EQ(Sound.Streams->FindByName(std::string(Name) + "_7"), nullptr);
    EXPECT_NE(Sound.Streams->FindByName(std::string(Name) + "_8"), nullptr);
  }
}

}  // namespace
}  // namespace qorvex
