/*
 * Checks how settings become usable output values, how volume groups combine, and how the engine
 * opens, retries, fails and closes. Most engine tests run on a hand-rendered output whose State
 * both steers the opening, through failures and device names, and records what was asked for. The
 * last two choose an SDL driver through the environment instead. Availability of the library and
 * the hardware settings are global, so the fixture resets them around each test.
 */
#include "sound/sound_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/sound_voice.h"
#include "sound/sound_settings.h"
#include "sound/volume_groups.h"
#include "support/scoped_environment.h"
#include "support/sound_fixtures.h"
#include "support/sound_loopback.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

class SoundEngineTest : public testing::Test {
 protected:
  void SetUp() override {
    test::UseCleanSoundEnvironment();
    SetSoundLibraryAvailable(true);
    SoundHardwareSettings = {};
  }
  // Several tests end with the library marked unavailable or with changed settings, which would
  // otherwise carry over into later tests of the same process.
  void TearDown() override {
    SetSoundLibraryAvailable(true);
    SoundHardwareSettings = {};
  }

  // An engine on a hand-rendered output; its sleeps are recorded.
  std::unique_ptr<TQorSound_SoundEngine> MakeEngine() {
    // The engine is returned before Init, so a test can look at it unopened and choose the driver
    // index itself. Output state, sleeps and queue belong to the fixture and therefore outlive an
    // engine held by the test body.
    TSoundEnginePlatform platform;
    platform.Output = std::make_unique<test::ManualSoundOutput>(output_);
    platform.Sleep = [this](int ms) { sleeps_.push_back(ms); };
    platform.Queue = &queue_;
    return std::make_unique<TQorSound_SoundEngine>(std::move(platform));
  }

  test::ManualSoundOutput::State output_;
  std::vector<int> sleeps_;
  MainThreadQueue queue_;
};

TEST(SoundSettingsTest, OutputAndMixerTypesFromTheirSettings) {
  // Settings 0 to 3 stand for themselves, and the others tried here fall back to 2.
  const std::pair<int32_t, int32_t> outputs[] = {{0, 0}, {1, 1},  {2, 2}, {3, 3},
                                                 {5, 2}, {-1, 2}, {4, 2}};
  for (const auto& [setting, type] : outputs)
    EXPECT_EQ(OutputTypeFromSetting(setting), type) << setting;
  for (int32_t setting = -2; setting <= 9; ++setting) {
    // Settings 1 to 7 move up by three, to 4 to 10, and everything else gives 0. So 7 becomes 10,
    // but 8 becomes 0.
    EXPECT_EQ(MixerTypeFromSetting(setting), setting >= 1 && setting <= 7 ? setting + 3 : 0)
        << setting;
  }
}

TEST(SoundSettingsTest, UnusableRatesAndChannelCountsFallBack) {
  // Both limits, 8000 and 192000, are still usable. A rate outside is not moved to the nearest
  // limit: 7999 becomes 22050 and not 8000.
  const std::pair<int32_t, int32_t> rates[] = {{22050, 22050}, {8000, 8000},    {192000, 192000},
                                               {7999, 22050},  {192001, 22050}, {0, 22050},
                                               {-44100, 22050}};
  for (const auto& [setting, rate] : rates) EXPECT_EQ(UsableOutputRate(setting), rate) << setting;
  // The same rule for channels: 1 to 256 are taken as they are, anything else becomes 32.
  const std::pair<int32_t, int32_t> channels[] = {{1, 1}, {256, 256}, {0, 32}, {257, 32}, {-3, 32}};
  for (const auto& [setting, count] : channels)
    EXPECT_EQ(UsableSoftwareChannels(setting), count) << setting;
  // The defaults agree with the fallback values checked in these tests, so an unusable setting
  // acts like one that was never changed.
  const TSoundHardwareSettings defaults;
  EXPECT_EQ(defaults.OutputType, 2);
  EXPECT_EQ(defaults.SoftwareChannels, 32);
  EXPECT_EQ(defaults.OutputRate, 22050);
  EXPECT_EQ(defaults.Driver, -1);
}

TEST(SoundSettingsTest, TheLibraryVersionNamesOpenAlSoft) {
  test::UseCleanSoundEnvironment();
  // No engine exists here, so the version must be available without opening a device.
  const std::string version = SoundLibraryVersion();
  EXPECT_NE(version.find("ALSOFT"), std::string::npos) << version;
  EXPECT_NE(version.find("(OpenAL Soft)"), std::string::npos) << version;
}

TEST(VolumeGroupsTest, GroupZeroScalesEveryGroupAndGameSoundIsGroupFour) {
  // The volumes are global, so the test sets them back both before its first check and at its end.
  ResetGroupVolumes();
  EXPECT_EQ(VolumeGroupNames[0], "Default");
  EXPECT_EQ(VolumeGroupNames[5], "GameMusic");
  VolumeGroups[0] = 128;
  // Group 1 is at its full 255 here, so 255 x 128 / 255 leaves 128.
  EXPECT_EQ(EffectiveGroupVolume(1), 128);
  EXPECT_EQ(EffectiveGroupVolume(0), 64);  // 128 x 128 / 255 = 64.25
  EXPECT_EQ(EffectiveGroupVolume(9), 64);  // a stored byte past the table: group 0
  EXPECT_EQ(EffectiveGroupVolume(-1), 64);
  // The factor comes on top of the scaling by group 0: 128 x 0.5 = 64.
  EXPECT_EQ(EffectiveGroupVolume(1, 0.5), 64);
  // 128 x 3 would be 384, so the result is held at 255.
  EXPECT_EQ(EffectiveGroupVolume(1, 3.0), 255);
  // Writing this name must change entry 4 of the table, and resetting the table must show through
  // the name again.
  GameSoundVolume = 102;
  EXPECT_EQ(VolumeGroups[4], 102);
  ResetGroupVolumes();
  EXPECT_EQ(GameSoundVolume, 255);
}

TEST_F(SoundEngineTest, InitOpensOnTheThirdTryAfterTwoPauses) {
  // The first two tries fail and the third succeeds, with one pause of 100 after each failure.
  output_.failOpens = 2;
  auto engine = MakeEngine();
  // The engine is the one of the process from construction on, even before Init, and destroying it
  // clears the pointer again.
  EXPECT_EQ(ProcessSoundEngine(), engine.get());
  engine->Init(-1);
  EXPECT_TRUE(SoundLibraryAvailable());
  EXPECT_EQ(output_.opens, 3);
  EXPECT_EQ(sleeps_, (std::vector<int>{100, 100}));
  EXPECT_TRUE(engine->Device().IsOpen());
  EXPECT_EQ(engine->Device().OutputRate(), 22050);
  EXPECT_EQ(engine->Device().MaxVoices(), 32);
  engine.reset();
  EXPECT_EQ(ProcessSoundEngine(), nullptr);
}

TEST_F(SoundEngineTest, TenFailuresLeaveTheEngineUnavailableAndEveryCallEmpty) {
  output_.failOpens = 100;
  auto engine = MakeEngine();
  engine->Init(-1);
  EXPECT_FALSE(SoundLibraryAvailable());
  EXPECT_EQ(output_.opens, 10);
  // Ten tries need nine pauses; after the last failure there is nothing left to wait for.
  EXPECT_EQ(sleeps_.size(), 9u);
  EXPECT_FALSE(engine->Device().IsOpen());
  EXPECT_EQ(engine->GetChannelsPlaying(), 0);
  EXPECT_EQ(engine->GetCPUUsage(), 0.0f);
  engine->SetListener({1, 2, 3}, {0, 90, 0});
  // Still zero: without an open device the listener is not even remembered.
  EXPECT_EQ(engine->ListenerPosition, TVec3d{});
  // Once the library is marked unavailable, a further Init does not try at all, so the number of
  // opens stays at ten.
  engine->Init(-1);
  EXPECT_EQ(output_.opens, 10);
  EXPECT_EQ(TSoundVoice::OpenBytes(engine->Device(), "RIFF", {}), nullptr);
}

TEST_F(SoundEngineTest, OutputTypeZeroOpensTheSilentDriverAndTheOthersTheSystems) {
  const std::pair<int32_t, std::string> cases[] = {
      {0, "dummy"}, {1, ""}, {2, ""}, {3, ""}, {7, ""}};
  for (const auto& [type, driver] : cases) {
    // Init opens nothing while the library is marked unavailable, so each round sets the flag
    // before it makes its engine.
    SetSoundLibraryAvailable(true);
    SoundHardwareSettings.OutputType = type;
    auto engine = MakeEngine();
    engine->Init(-1);
    EXPECT_TRUE(SoundLibraryAvailable());
    // An empty driver name leaves the choice to the system. Only type 0 asks for a certain driver,
    // and 7, which is outside the known types, acts like the others.
    EXPECT_EQ(output_.lastDriver, driver) << type;
  }
}

TEST_F(SoundEngineTest, SettingsOutOfRangeFallBackWhenOpening) {
  // Goes through the opening itself, so it also shows that Init applies the fallbacks and does not
  // hand the raw settings to the device.
  SoundHardwareSettings.OutputRate = 5;
  SoundHardwareSettings.SoftwareChannels = 100000;
  auto engine = MakeEngine();
  engine->Init(-1);
  EXPECT_EQ(engine->Device().OutputRate(), 22050);
  EXPECT_EQ(engine->Device().MaxVoices(), 32);
}

TEST_F(SoundEngineTest, DriverIndexRules) {
  output_.devices = {"Speakers", "Caf\xC3\xA9 Headset"};
  // Index 0 is the added "Default" entry and opens the device with an empty name, as negative
  // indexes do. The devices follow from 1, and 9 is brought down to the last one, 2.
  const std::pair<int32_t, std::string> cases[] = {
      {-1, ""}, {0, ""}, {1, "Speakers"}, {2, "Caf\xC3\xA9 Headset"}, {9, "Caf\xC3\xA9 Headset"},
      {-5, ""}};
  for (const auto& [index, device] : cases) {
    SetSoundLibraryAvailable(true);
    auto engine = MakeEngine();
    engine->Init(index);
    EXPECT_EQ(output_.lastDevice, device) << index;
    // The list shows the accented letter as the single byte \xE9, while the device must be opened
    // with the original two UTF-8 bytes.
    EXPECT_EQ(engine->Drivers->Names,
              (std::vector<std::string>{"Default", "Speakers", "Caf\xE9 Headset"}));
  }
}

TEST_F(SoundEngineTest, NoDriversReportedSelectsNoneAndStillInitialises) {
  auto engine = MakeEngine();
  engine->Init(3);
  // With no device reported even the "Default" entry is missing, so index 3 must not be brought
  // down to an entry that does not exist.
  EXPECT_EQ(engine->Drivers->Count(), 0);
  EXPECT_TRUE(SoundLibraryAvailable());
  EXPECT_EQ(output_.lastDevice, "");
}

TEST_F(SoundEngineTest, SetListenerHandsOpenAlTheFacingVector) {
  auto engine = MakeEngine();
  engine->Init(-1);
  // The angles are in degrees. A y rotation of 90 turns the view from -z to +x, and an x rotation
  // of 30 tilts it down: y = -sin 30 = -0.5 and z = -cos 30 = -0.866.
  const struct {
    TVec3d rotation;
    TSoundVector at;
  } cases[] = {{{0, 0, 0}, {0, 0, -1}},
               {{0, 90, 0}, {1, 0, 0}},
               {{30, 0, 0}, {0, -0.5f, -0.8660254f}},
               {{0, 180, 0}, {0, 0, 1}}};
  for (const auto& c : cases) {
    engine->SetListener({1, 2, 3}, c.rotation);
    const TSoundVector at = engine->Device().ListenerAt();
    EXPECT_NEAR(at.x, c.at.x, 1e-5);
    EXPECT_NEAR(at.y, c.at.y, 1e-5);
    EXPECT_NEAR(at.z, c.at.z, 1e-5);
    EXPECT_EQ(engine->ListenerRotation, c.rotation);
  }
  EXPECT_EQ(engine->ListenerPosition, (TVec3d{1, 2, 3}));
  // Values that are not finite must not reach the device. Position and rotation both stay as the
  // last good call left them.
  engine->SetListener({NAN, 0, 0}, {0, INFINITY, 0});
  EXPECT_EQ(engine->ListenerPosition, (TVec3d{1, 2, 3}));
  EXPECT_EQ(engine->ListenerRotation, (TVec3d{0, 180, 0}));
}

TEST_F(SoundEngineTest, CloseMakesTheEngineUnavailable) {
  auto engine = MakeEngine();
  engine->Init(-1);
  engine->Close();
  EXPECT_FALSE(SoundLibraryAvailable());
  EXPECT_FALSE(engine->Device().IsOpen());
}

TEST_F(SoundEngineTest, CpuUsageIsMeasuredWhileVoicesRender) {
  auto engine = MakeEngine();
  engine->Init(-1);
  // Nothing has been rendered yet, so there is no time to report.
  EXPECT_EQ(engine->GetCPUUsage(), 0.0f);
  test::SoundSignal tone;
  auto voice = TSoundVoice::OpenBytes(engine->Device(),
                                      test::SoundFileBytes(test::SoundFileFormat::Ogg, tone),
                                      {true, false, false});
  voice->Play();
  EXPECT_EQ(engine->GetChannelsPlaying(), 1);
  // Rendering happens only in this call, so the usage read afterwards comes from these 0.2
  // seconds.
  test::RenderSpan(engine->Device(), 0.2);
  EXPECT_GT(engine->GetCPUUsage(), 0.0f);
}

TEST_F(SoundEngineTest, AnUnknownSdlDriverLeavesTheEngineUnavailable) {
  test::ScopedEnvironment environment;
  // SDL refuses a driver name it does not know, so opening fails on every machine, with or without
  // sound hardware.
  environment.Set("SDL_AUDIODRIVER", "no-such-driver");
  TQorSound_SoundEngine engine;
  engine.Init(-1);
  EXPECT_FALSE(SoundLibraryAvailable());
  EXPECT_EQ(engine.GetChannelsPlaying(), 0);
}

TEST_F(SoundEngineTest, TheSdlCallbackRendersAndAStreamEndReachesTheMainThreadQueue) {
  test::ScopedEnvironment environment;
  // SDL's dummy driver needs no hardware and discards the sound, yet it still keeps calling for
  // samples, which is what drives the voice to its end.
  environment.Set("SDL_AUDIODRIVER", "dummy");
  TSoundEnginePlatform platform;
  platform.Queue = &queue_;
  TQorSound_SoundEngine engine(std::move(platform));
  engine.Init(-1);
  ASSERT_TRUE(SoundLibraryAvailable());
  test::SoundSignal tone;
  tone.seconds = 0.2;
  auto voice = TSoundVoice::OpenBytes(engine.Device(),
                                      test::SoundFileBytes(test::SoundFileFormat::Wav, tone),
                                      {true, false, false});
  ASSERT_NE(voice, nullptr);
  int ends = 0;
  // The end may be reported from the audio thread, so the callback only posts. The counter itself
  // changes inside Drain on the test's own thread and needs no lock.
  voice->SetEndCallback([&](uint64_t) { queue_.Post([&] { ++ends; }); });
  ASSERT_TRUE(voice->Play());
  // The tone lasts 0.2 seconds, so two seconds leave room for a slow machine, and a lost callback
  // ends in a failed check instead of a hang.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (ends == 0 && std::chrono::steady_clock::now() < deadline) {
    queue_.Drain();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(ends, 1);
  EXPECT_GT(engine.GetCPUUsage(), 0.0f);
}

}  // namespace
}  // namespace qorvex
