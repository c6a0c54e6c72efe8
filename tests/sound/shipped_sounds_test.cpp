// The playlist packages that the build generates into the program's sound folder: every default
// name is there, plays as intended and decodes.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/folders.h"
#include "platform/disk_path.h"
#include "platform/sound_decoder.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "playlist_package_fixture.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

namespace names = default_playlists;

// The program's sound folder in the build, with its final "\".
std::string ShippedFolder() {
  // The folder is found from the place of the qpack tool, so the tests do not depend on the
  // directory they are started from.
  return SystemPath(std::filesystem::path(test::ToolPath("qpack")).parent_path() / "Data" / "Sounds") + "\\";
}

// Simply joins the two texts, which works because the folder already ends in a backslash.
std::string ShippedPackage(std::string_view name) { return ShippedFolder() + std::string(name); }

// The entry's sound as a stream would load it; empty when it cannot.
std::string EntrySound(TQorSound_PlaylistManager& manager, const TQorSound_PlayList_Entry& entry) {
  // Serves only for its Buffer, into which the manager loads the sound. The bytes are copied into
  // the result because the playlist ends with this function.
  TQorSound_PlayList scratch;
  return manager.LoadEntryToMemory(scratch, entry) ? std::string(scratch.Buffer.Bytes()) : "";
}

// The rows below fill the fields by position, so a new field or another order means changing each
// row.
struct ShippedPlayList {
  std::string_view package;
  std::string_view name;
  int32_t entries;
  uint8_t endAction, mode3D, kind;
  bool randomOrder;
  uint8_t volumeGroup;
};

// Read a row in the order of the fields: the menu music has 2 entries, EndAction 1, Mode3D 0, Kind
// 0, plays in list order and belongs to volume group 2.
const ShippedPlayList kShipped[] = {
    {names::kMenuSoundsPackage, names::kMenuSound, 13, 0, 0, 1, false, 1},
    {names::kMenuSoundsPackage, names::kMenuMusic, 2, 1, 0, 0, false, 2},
    {names::kMenuSoundsPackage, names::kIntroMusic, 1, 0, 0, 0, false, 2},
    {names::kMenuSoundsPackage, names::kGameMusic, 2, 1, 0, 0, true, 5},
    {names::kPlayerSoundsPackage, names::kStepDefault, 3, 0, 1, 1, true, 3},
    {names::kPlayerSoundsPackage, names::kStepGras, 3, 0, 1, 1, true, 3},
    {names::kPlayerSoundsPackage, names::kStepMetal, 3, 0, 1, 1, true, 3},
    {names::kPlayerSoundsPackage, names::kStepWater, 3, 0, 1, 1, true, 3},
    {names::kPlayerSoundsPackage, names::kStepWood, 3, 0, 1, 1, true, 3},
    {names::kAmbientSoundsPackage, names::kAmbient, 3, 0, 1, 1, false, 4},
};

class ShippedSoundsTest : public testing::TestWithParam<ShippedPlayList> {};

TEST_P(ShippedSoundsTest, PlayListIsThereAndEveryEntryDecodes) {
  const ShippedPlayList& shipped = GetParam();
  TQorSound_PlaylistManager manager;
  ASSERT_TRUE(manager.LoadFromFile(ShippedPackage(shipped.package)));
  const TQorSound_PlayList* playList = manager.FindByName(shipped.name);
  // Has to stop the test on null, since the checks below use the pointer.
  ASSERT_NE(playList, nullptr);
  EXPECT_EQ(playList->Count(), shipped.entries);
  EXPECT_EQ(playList->EndAction, shipped.endAction);
  EXPECT_EQ(playList->Mode3D, shipped.mode3D);
  EXPECT_EQ(playList->Kind, shipped.kind);
  EXPECT_EQ(playList->RandomOrder, shipped.randomOrder);
  EXPECT_EQ(playList->VolumeGroup, shipped.volumeGroup);
  for (const auto& entry : playList->Entries) {
    SCOPED_TRACE(entry->Name);
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix without scanning the rest of the name.
    ASSERT_EQ(entry->FileName.rfind("VFS:\\\\", 0), 0u);
    const auto decoder = TSoundDecoder::OpenBytes(EntrySound(manager, *entry), false);
    ASSERT_NE(decoder, nullptr);
    // Room for 256 frames of two interleaved channels; a mono sound fills just half of it.
    int16_t frames[256 * 2];
    // Opening proves only that the format was recognised. Reading a first block shows that samples
    // really come out.
    EXPECT_GT(decoder->Read(frames, 256), 0);
    // A sample for 3D sound must be mono.
    if (shipped.mode3D == 1) {
      EXPECT_EQ(decoder->Channels(), 1);
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shipped, ShippedSoundsTest, testing::ValuesIn(kShipped),
                         [](const testing::TestParamInfo<ShippedPlayList>& param) {
                           // The playlist name becomes part of the test name, so it must be unique
                           // in the table and consist of letters, digits and underscores, as gtest
                           // demands.
                           return std::string(param.param.name);
                         });

TEST(ShippedSounds, MenuSoundsHoldEveryDefaultEntryInOrder) {
  TQorSound_PlaylistManager manager;
  ASSERT_TRUE(manager.LoadFromFile(ShippedPackage(names::kMenuSoundsPackage)));
  const TQorSound_PlayList* sounds = manager.FindByName(names::kMenuSound);
  ASSERT_NE(sounds, nullptr);
  // Must stop on a difference, or the loop below could index past the end of Entries.
  ASSERT_EQ(sounds->Count(), static_cast<int32_t>(names::kMenuSoundEntries.size()));
  for (size_t i = 0; i < names::kMenuSoundEntries.size(); ++i)
    EXPECT_EQ(sounds->Entries[i]->Name, names::kMenuSoundEntries[i]);
}

TEST(ShippedSounds, MusicIsAsLongAsPlanned) {
  TQorSound_PlaylistManager manager;
  ASSERT_TRUE(manager.LoadFromFile(ShippedPackage(names::kMenuSoundsPackage)));
  const std::pair<std::string_view, double> lengths[] = {
      {names::kMenuMusic, 30}, {names::kIntroMusic, 15}, {names::kGameMusic, 30}};
  for (const auto& [name, seconds] : lengths) {
    for (const auto& entry : manager.FindByName(name)->Entries) {
      const auto decoder = TSoundDecoder::OpenBytes(EntrySound(manager, *entry), false);
      ASSERT_NE(decoder, nullptr);
      // Frames divided by the rate give seconds; the cast keeps the division from cutting off the
      // fraction. At a rate of 22050, for example, 30 seconds are 661500 frames, and anything from
      // 29.5 to 30.5 seconds passes.
      EXPECT_NEAR(static_cast<double>(decoder->Frames()) / decoder->SampleRate(), seconds, 0.5)
          << entry->Name;
    }
  }
}

TEST(ShippedSounds, TheMenuLoaderFindsThemAndAClickSounds) {
  // SoundsFolder is global, so it is changed only around the load and put back before the first
  // check, leaving other tests unaffected.
  const std::string saved = SoundsFolder;
  SoundsFolder = ShippedFolder();
  TQorSound_PlaylistManager manager;
  LoadMenuSoundsPlaylists(manager);
  SoundsFolder = saved;
  EXPECT_EQ(manager.Name, "MenuSounds");
  test::LoopbackSoundEngine engine;
  manager.Play(engine.get(), default_playlists::kMenuSound, default_playlists::kBtnClick);
  // Asked before anything is rendered. Output advances only through Render, so even a very short
  // click cannot have ended yet.
  EXPECT_TRUE(manager.IsPlaying(engine.get(), default_playlists::kMenuSound, default_playlists::kBtnClick));
  // A peak above 0.05 on the first channel within a tenth of a second shows that the click reached
  // the output and was not just marked as playing.
  EXPECT_GT(test::ChannelPeak(engine.Render(0.1), 0), 0.05);
}

}  // namespace
}  // namespace qorvex
