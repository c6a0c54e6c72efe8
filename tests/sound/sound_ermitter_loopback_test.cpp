// Sound emitters through the sound engine's link on the loopback device: the intro, main and
// outro sequence as samples and as a stream, 3D placement, and the emitter's volume.
#include "playlist_package_fixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "level/root_object.h"
#include "level/sound_ermitter.h"
#include "platform/disk_path.h"
#include "sound/playlist_manager_pool.h"
#include "sound/stream_entry.h"
#include "sound/volume_groups.h"
#include "support/recording_script_target.h"
#include "support/sound_loopback.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::kLoopbackRate;
constexpr double kToneSeconds = 0.5;
// Rendered between two frames of the level.
constexpr double kFrameSeconds = 0.05;

class SoundErmitterLoopbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetGroupVolumes();
    savedPool_ = std::move(PlaylistPool);
    PlaylistPool = std::make_unique<TQorSound_PlaylistManager_Pool>();
    const std::string package = SystemPath(dir_.path() / "Ambience.qPl");
    test::WritePlaylistPackage(package,
                               {{"Birds",
                                 {{"VFS:\\\\Level\\\\intro.wav", "intro"},
                                  {"VFS:\\\\Level\\\\main.wav", "main"},
                                  {"VFS:\\\\Level\\\\outro.wav", "outro"},
                                  {"VFS:\\\\Level\\\\long.wav", "long"}}}},
                               {{"intro.wav", test::ToneBytes(440, kToneSeconds)},
                                {"main.wav", test::ToneBytes(660, kToneSeconds)},
                                {"outro.wav", test::ToneBytes(880, kToneSeconds)},
                                {"long.wav", test::ToneBytes(440, 10)}});
    ASSERT_TRUE(PlaylistPool->AddFile(package));
    SetScriptEventTarget(&scripts_);
    engine_->SetListener({0, 0, 0}, {0, 0, 0});
    ermitter_ = TLevel_RootObject::Create<TLevel_SoundErmitter>(room_);
    ermitter_->Name = "birds";
    ermitter_->AfterExecScript = "Birds.Ended";
  }
  void TearDown() override {
    SetScriptEventTarget(nullptr);
    room_.Children.Clear(true);
    FlushFreedNodes();
    PlaylistPool = std::move(savedPool_);
    ResetGroupVolumes();
  }

  void Use(TLevel_SoundErmitter_Entry& entry, const std::string& name) {
    entry.ManagerName = "ambience";  // the pool's names ignore case
    entry.PlayListName = "Birds";
    entry.EntryName = name;
  }
  // As the level activation does.
  void Connect() {
    ermitter_->SetSoundEngine(&engine_->LevelLink());
    ermitter_->ResolvePlaylists();
    ermitter_->CreateStream();
    ASSERT_NE(ermitter_->Stream, nullptr);
  }
  // Intro and main as a stream, connected and playing.
  void PlayStreamedIntroAndMain() {
    Use(ermitter_->IntroEntry, "intro");
    Use(ermitter_->MainEntry, "main");
    ermitter_->Use3D = 0;
    ermitter_->IsStream = 1;
    Connect();
    ermitter_->Play();
  }
  // Renders seconds of output frame by frame, each frame followed by the emitter's Update and,
  // with drain, the main-thread queue before it, until a script frees the emitter.
  std::vector<float> Run(double seconds, bool drain) {
    std::vector<float> frames;
    for (double done = 0; done < seconds - 1e-9; done += kFrameSeconds) {
      const std::vector<float> span = engine_.Render(kFrameSeconds);
      frames.insert(frames.end(), span.begin(), span.end());
      if (drain) engine_->Queue().Drain();
      if (room_.Children.Count() == 0) break;  // a script freed the emitter
      ermitter_->Update();
    }
    return frames;
  }
  double Level(const std::vector<float>& frames) {
    return std::hypot(test::ChannelRms(frames, 0, kLoopbackRate / 20), test::ChannelRms(frames, 1, kLoopbackRate / 20));
  }

  test::TempDir dir_;
  std::unique_ptr<TQorSound_PlaylistManager_Pool> savedPool_;
  test::LoopbackSoundEngine engine_;
  test::RecordingScriptTarget scripts_;
  // Freed before the engine, as the engine frees its level before its sound engine.
  TLevel_RootObject room_;
  TLevel_SoundErmitter* ermitter_ = nullptr;
};

struct TSequenceCase {
  const char* name;
  uint8_t use3D;
  uint8_t isStream;
  // Drains the queue before each Update: stream ends then arrive through the stream's report.
  bool drain;
};

class SoundErmitterSequenceTest : public SoundErmitterLoopbackTest,
                                  public ::testing::WithParamInterface<TSequenceCase> {};

TEST_P(SoundErmitterSequenceTest, IntroMainAndOutroPlayInOrder) {
  const TSequenceCase& c = GetParam();
  Use(ermitter_->IntroEntry, "intro");
  Use(ermitter_->MainEntry, "main");
  Use(ermitter_->OutroEntry, "outro");
  ermitter_->Use3D = c.use3D;
  ermitter_->IsStream = c.isStream;
  ermitter_->SetPosition({0, 0, -1});
  Connect();
  ermitter_->Play();
  const double expected[] = {440, 660, 880};
  for (int phase = 1; phase <= 3; ++phase) {
    SCOPED_TRACE(phase);
    ASSERT_EQ(ermitter_->PlaybackState, phase);
    const std::vector<float> frames = Run(0.3, c.drain);
    EXPECT_NEAR(test::DominantFrequency(frames, 0, kLoopbackRate), expected[phase - 1], 6);
    Run(0.3, c.drain);
  }
  EXPECT_EQ(ermitter_->PlaybackState, 0);
  engine_->Queue().Drain();  // late reports of ends the emitter already handled change nothing
  EXPECT_EQ(scripts_.calls.size(), 4u);
  EXPECT_EQ(scripts_.calls.back().eventObject, ermitter_);
  EXPECT_LT(Level(engine_.Render(0.2)), 1e-4);
}

std::string SequenceCaseName(const ::testing::TestParamInfo<TSequenceCase>& info) {
  return info.param.name;
}

INSTANTIATE_TEST_SUITE_P(Kinds, SoundErmitterSequenceTest,
                         ::testing::Values(TSequenceCase{"Samples3D", 1, 0, false},
                                           TSequenceCase{"Samples2D", 0, 0, false},
                                           TSequenceCase{"StreamFoundByUpdate", 0, 1, false},
                                           TSequenceCase{"StreamReported", 0, 1, true}),
                         SequenceCaseName);

TEST_F(SoundErmitterLoopbackTest, A3DEmitterSoundsFromItsSideAndFollowsItsPosition) {
  Use(ermitter_->MainEntry, "long");
  ermitter_->SetPosition({5, 0, 0});
  Connect();
  ermitter_->Play();
  std::vector<float> frames = Run(0.3, true);
  EXPECT_GT(test::ChannelRms(frames, 1), 2 * test::ChannelRms(frames, 0));
  EXPECT_GT(test::ChannelRms(frames, 1), 0.01);
  ermitter_->SetPosition({-5, 0, 0});
  ermitter_->Update();
  frames = Run(0.3, true);
  EXPECT_GT(test::ChannelRms(frames, 0), 2 * test::ChannelRms(frames, 1));
}

TEST_F(SoundErmitterLoopbackTest, VolumeScalesFromTheNextPlayOrAtOnceWithApplySettings) {
  Use(ermitter_->MainEntry, "long");
  ermitter_->Use3D = 0;
  Connect();
  ermitter_->Play();
  const double full = Level(Run(0.3, true));
  ASSERT_GT(full, 0.05);
  ermitter_->Volume = 0.5f;
  EXPECT_NEAR(Level(Run(0.3, true)) / full, 1.0, 0.01);
  ermitter_->Play();
  // round(255 x 0.5) = 128 (ties to even).
  EXPECT_NEAR(Level(Run(0.3, true)) / full, 128.0 / 255, 0.01);
  ermitter_->Volume = 0.25f;
  ermitter_->ApplySettings();
  EXPECT_NEAR(Level(Run(0.3, true)) / full, 64.0 / 255, 0.01);
  // The game-sound volume scales the emitter: 102 x 0.25 = 25.5, 26.
  GameSoundVolume = 102;
  ermitter_->Play();
  EXPECT_NEAR(Level(Run(0.3, true)) / full, 26.0 / 255, 0.01);
}

TEST_F(SoundErmitterLoopbackTest, PlayAgainTakesChangedLoopAndKindSettings) {
  Use(ermitter_->MainEntry, "main");
  ermitter_->SetPosition({0, 0, -1});
  Connect();
  auto* stream = dynamic_cast<TQorSound_StreamEntry*>(ermitter_->Stream);
  ASSERT_NE(stream, nullptr);
  ermitter_->Play();
  ASSERT_NE(stream->SampleHandle, nullptr);
  ermitter_->DoLoop = 1;
  ermitter_->Play();
  const size_t runs = scripts_.calls.size();
  // Past the entry's length it loops in the voice: no end, no script.
  const std::vector<float> frames = Run(0.8, true);
  EXPECT_GT(test::ChannelRms(frames, 0, static_cast<size_t>(0.6 * kLoopbackRate)), 0.05);
  EXPECT_EQ(ermitter_->PlaybackState, 2);
  EXPECT_EQ(scripts_.calls.size(), runs);
  ermitter_->Use3D = 0;
  ermitter_->IsStream = 1;
  ermitter_->Play();
  EXPECT_NE(stream->StreamHandle, nullptr);
  EXPECT_GT(Level(Run(0.2, true)), 0.05);
}

TEST_F(SoundErmitterLoopbackTest, AScriptRestartingTheEmitterAtAnEndStartsTheIntroAgain) {
  PlayStreamedIntroAndMain();
  bool restarted = false;
  scripts_.onRun = [&](std::string_view) {
    if (restarted) return;  // the script manager runs no script that still runs
    restarted = true;
    ermitter_->Play();
  };
  Run(0.55, true);  // the intro's end restarts it
  ASSERT_TRUE(restarted);
  EXPECT_EQ(ermitter_->PlaybackState, 1);
  EXPECT_NEAR(test::DominantFrequency(Run(0.3, true), 0, kLoopbackRate), 440, 6);
  Run(0.3, true);
  EXPECT_EQ(ermitter_->PlaybackState, 2);
}

TEST_F(SoundErmitterLoopbackTest, FreeingAPlayingEmitterFromItsScriptRemovesItsStream) {
  PlayStreamedIntroAndMain();
  scripts_.onRun = [this](std::string_view) {
    room_.Children.Clear(true);
    FlushFreedNodes();
  };
  Run(0.6, true);
  EXPECT_EQ(room_.Children.Count(), 0);
  EXPECT_EQ(scripts_.calls.size(), 1u);
  EXPECT_EQ(engine_->Streams->Count(), 0);
  EXPECT_LT(Level(engine_.Render(0.2)), 1e-4);
}

}  // namespace
}  // namespace qorvex
