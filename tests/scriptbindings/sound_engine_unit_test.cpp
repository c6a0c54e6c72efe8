// The unit "Qor_SoundEngine" with the shipped playlist packages on a loopback sound engine: the
// top-level objects, playing, advancing, stopping and testing a playlist's entries, and the
// run-time errors for what is no sound engine or no package.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "gui/button.h"
#include "platform/disk_path.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/playlist_package_fixture.h"
#include "sound/sound_engine.h"
#include "sound/stream_entry.h"
#include "support/binding_harness.h"
#include "support/sound_loopback.h"
#include "support/tool_run.h"
#include "script_manager_world.h"

namespace qorvex::test {
namespace {

namespace names = default_playlists;

std::string Shipped(std::string_view Package) {
  return SystemPath(ShippedPath("Data/Sounds/" + std::string(Package)));
}

// Gives each test a freshly loaded menu package in the global MenuSoundsPlaylists and hands the
// earlier one back in the destructor. Direct calls pass the handle of Sound, while scripts run
// through World get the sound engine of World.Engine, which is a different object.
class SoundEngineUnit : public testing::Test {
 protected:
  SoundEngineUnit() : Previous_(std::move(MenuSoundsPlaylists)) {
    MenuSoundsPlaylists = std::make_unique<TQorSound_PlaylistManager>();
    // A constructor cannot hold ASSERT_TRUE, so a failed load is recorded and the test body still
    // runs.
    EXPECT_TRUE(MenuSoundsPlaylists->LoadFromFile(Shipped(names::kMenuSoundsPackage)));
  }
  ~SoundEngineUnit() override { MenuSoundsPlaylists = std::move(Previous_); }

  int64_t SoundHandle() { return Sound->ScriptHandle(); }
  int64_t MenuHandle() { return MenuSoundsPlaylists->ScriptHandle(); }

  // Calls Name with the loopback engine and the menu package before Rest; expects no error.
  TCallOutcome OnMenu(const std::string& Name, std::vector<TCallValue> Rest) {
    std::vector<TCallValue> Values{SoundHandle(), MenuHandle()};
    Values.insert(Values.end(), Rest.begin(), Rest.end());
    TCallOutcome Outcome = CallRoutine(Name, Values);
    // The message, and with it the dereference of Error, is evaluated only when the expectation
    // fails, when Error holds a text.
    EXPECT_FALSE(Outcome.Error) << Name << ": " << *Outcome.Error;
    return Outcome;
  }
  bool IsPlaying(const std::string& PlayList, const std::string& Entry) {
    return BooleanOf(OnMenu("Qor_Sound_IsFilePlaying", {PlayList, Entry}).Result);
  }
  // The playlist's stream in the loopback engine; nil when it has none.
  TQorSound_StreamEntry* Stream(std::string_view PlayList) {
    return Sound->Streams->FindByName(PlayList);
  }
  const std::string& EntryName(std::string_view PlayList, size_t Index) {
    // PlayList must be in the package and Index below its entry count, as neither is checked.
    return MenuSoundsPlaylists->FindByName(PlayList)->Entries[Index]->Name;
  }

  ScriptManagerWorld World;
  LoopbackSoundEngine Sound;

 private:
  std::unique_ptr<TQorSound_PlaylistManager> Previous_;
};

TEST_F(SoundEngineUnit, PlayFilePlaysTheNamedEntryAndStopKeepsItCurrent) {
  OnMenu("Qor_Sound_PlayFile", {std::string(names::kMenuSound), std::string(names::kBtnClick)});
  ASSERT_NE(Stream(names::kMenuSound), nullptr);
  EXPECT_TRUE(IsPlaying(std::string(names::kMenuSound), std::string(names::kBtnClick)));
  EXPECT_FALSE(IsPlaying(std::string(names::kMenuSound), std::string(names::kDefOpen)));
  // Entry names are compared with case, so this spelling does not count as the playing entry.
  EXPECT_FALSE(IsPlaying(std::string(names::kMenuSound), "menu_btn_click"));
  // Playing is also checked by level: the first channel of the rendered block must be above 0.001
  // here, and below 1e-4 where silence is expected.
  EXPECT_GT(ChannelRms(Sound.Render(0.05), 0), 0.001);

  OnMenu("Qor_Sound_StopFile", {std::string(names::kMenuSound)});
  // This block is thrown away, so the level is measured on the one after it and a remainder right
  // after the stop does not count.
  Sound.Render(0.05);
  EXPECT_LT(ChannelRms(Sound.Render(0.05), 0), 1e-4);
  // IsFilePlaying goes by the current entry and not by sound: it stays true after the stop.
  EXPECT_TRUE(IsPlaying(std::string(names::kMenuSound), std::string(names::kBtnClick)));
}

TEST_F(SoundEngineUnit, AnEmptyEntryPlaysTheFirstAndNextFileGoesOnInListOrder) {
  const std::string Music(names::kMenuMusic);
  OnMenu("Qor_Sound_PlayFile", {Music, std::string()});
  EXPECT_TRUE(IsPlaying(Music, EntryName(Music, 0)));
  OnMenu("Qor_Sound_NextFile", {Music});
  EXPECT_TRUE(IsPlaying(Music, EntryName(Music, 1)));
  EXPECT_GT(ChannelRms(Sound.Render(0.05), 0), 0.001);
}

TEST_F(SoundEngineUnit, UnknownPlaylistsAndPlaylistsWithoutStreamDoNothing) {
  OnMenu("Qor_Sound_PlayFile", {std::string("PlayList_Nobody"), std::string(names::kBtnClick)});
  OnMenu("Qor_Sound_StopFile", {std::string("PlayList_Nobody")});
  EXPECT_EQ(Stream("PlayList_Nobody"), nullptr);
  EXPECT_FALSE(IsPlaying("PlayList_Nobody", std::string(names::kBtnClick)));
  // NextFile makes no stream.
  OnMenu("Qor_Sound_NextFile", {std::string(names::kIntroMusic)});
  EXPECT_EQ(Stream(names::kIntroMusic), nullptr);
  EXPECT_LT(ChannelRms(Sound.Render(0.05), 0), 1e-4);
  // StopFile makes the stream it stops.
  OnMenu("Qor_Sound_StopFile", {std::string(names::kIntroMusic)});
  ASSERT_NE(Stream(names::kIntroMusic), nullptr);
  // A stream made just to be stopped has had no entry chosen, which CurrentEntry shows as -1.
  EXPECT_EQ(Stream(names::kIntroMusic)->CurrentEntry, -1);
}

TEST_F(SoundEngineUnit, WhatIsNoSoundEngineOrNoPackageIsARunTimeError) {
  // A live script object of an unrelated class, to tell a wrong type from a dead or nil handle.
  TDGL_Framework_Button Other(nullptr);
  const int64_t Nil = HandleOf(CallRoutine("Qor_Sound_GetLevelSounds", {}).Result);
  EXPECT_EQ(Nil, 0);
  // The manager dies when the lambda returns, so the number is a handle that was valid once and
  // now names nothing.
  const int64_t Stale = [] {
    TQorSound_PlaylistManager Gone;
    return int64_t{Gone.ScriptHandle()};
  }();
  struct Bad {
    int64_t Engine;
    int64_t Package;
  };
  const int64_t Good = SoundHandle(), Menu = MenuHandle(), Button = Other.ScriptHandle();
  for (const char* Row : {"Qor_Sound_PlayFile", "Qor_Sound_NextFile", "Qor_Sound_StopFile",
                          "Qor_Sound_IsFilePlaying"}) {
    // Four routines with six pairs make 24 calls; the pairs cover nil, a stale package, one object
    // given for both places and a button as the engine.
    for (const Bad& Case : {Bad{Nil, Menu}, Bad{Good, Nil}, Bad{Good, Stale}, Bad{Menu, Menu},
                            Bad{Good, Good}, Bad{Button, Menu}}) {
      std::vector<TCallValue> Values{Case.Engine, Case.Package, std::string(names::kMenuSound)};
      // Qor_Sound_PlayFile and Qor_Sound_IsFilePlaying take the entry name as a fourth argument;
      // the other two stop at the playlist.
      if (std::string(Row).ends_with("PlayFile") || std::string(Row).ends_with("Playing")) {
        Values.emplace_back(std::string(names::kBtnClick));
      }
      const TCallOutcome Outcome = CallRoutine(Row, Values);
      ASSERT_TRUE(Outcome.Error) << Row << " " << Case.Engine << " " << Case.Package;
      // Searching back from position 0 can match only at the start, so this requires the routine's
      // name and a colon as prefix.
      EXPECT_EQ(Outcome.Error->rfind(std::string(Row) + ": ", 0), 0u) << *Outcome.Error;
    }
  }
  // The cases named a real playlist, so a routine that acted before checking its arguments could
  // have left a stream here.
  EXPECT_EQ(Stream(names::kMenuSound), nullptr);

  // The same from a script: GetLevelSounds passed on.
  World.RunMain("",
                "Qor_Sound_PlayFile(Qor_Sound_GetSoundEngine, Qor_Sound_GetLevelSounds, "
                "'PlayList_Menu_Sound', 'Menu_Btn_Click');\r\n"
                "Qor_Debug_WriteString('after', '');");
  EXPECT_NE(World.Harness.RunTimeError().find("Qor_Sound_PlayFile"), std::string::npos)
      << World.Harness.RunTimeError();
  // The run-time error ends the script before its second statement, so 'after' is not written.
  EXPECT_TRUE(World.Log.empty());
}

TEST_F(SoundEngineUnit, TheTopLevelObjectsAreTheEnginesAndTheProcesss) {
  ASSERT_TRUE(World.Engine.PlayerSounds().LoadFromFile(Shipped(names::kPlayerSoundsPackage)));
  EXPECT_EQ(HandleOf(CallRoutine("Qor_Sound_GetSoundEngine", {}).Result),
            World.Engine.SoundEngine().ScriptHandle());
  EXPECT_EQ(HandleOf(CallRoutine("Qor_Sound_GetPlayerSounds", {}).Result),
            World.Engine.PlayerSounds().ScriptHandle());
  EXPECT_EQ(HandleOf(CallRoutine("Qor_Sound_GetMenuSounds", {}).Result), MenuHandle());
  EXPECT_EQ(HandleOf(CallRoutine("Qor_Sound_GetLevelSounds", {}).Result), 0u);
  EXPECT_NE(World.Engine.PlayerSounds().FindByName(names::kStepWood), nullptr);

  // A script plays a step of the player's package on the engine's sound engine.
  World.RunMain("",
                "Qor_Sound_PlayFile(Qor_Sound_GetSoundEngine, Qor_Sound_GetPlayerSounds, "
                "'Game_Step_Wood', '');\r\n"
                "Qor_Debug_WriteBool('menu', Qor_Sound_GetMenuSounds <> nil);");
  EXPECT_EQ(World.Harness.RunTimeError(), "");
  EXPECT_EQ(World.LogTexts(), std::vector<std::string>{"menu True"});
  // The stream is looked for in World.Engine's sound engine, the one the script was handed, and
  // not in the loopback engine.
  EXPECT_NE(World.Engine.SoundEngine().Streams->FindByName(names::kStepWood), nullptr);

  // Roots now gives a null engine and the global package is gone, so the getters have to answer 0;
  // the fixture's destructor can still move the earlier package in.
  World.Roots.HasEngine = false;
  MenuSoundsPlaylists.reset();
  for (const char* Row :
       {"Qor_Sound_GetSoundEngine", "Qor_Sound_GetPlayerSounds", "Qor_Sound_GetMenuSounds"}) {
    EXPECT_EQ(HandleOf(CallRoutine(Row, {}).Result), 0u) << Row;
  }
}

}  // namespace
}  // namespace qorvex::test
