/*
 * Checks voices by what they sound like: a test opens a voice on a manually driven device, starts
 * it, renders a span of output and measures the level, balance or frequency of the frames. Time
 * passes for a voice only as the device renders, so positions and ends can be predicted without
 * waiting. Options choose between a sample and a stream, looping, and placement in space relative
 * to the device's listener. The same device limits how many voices play at once, and closing it
 * silences and detaches them. One final test renders on a second thread while voices are opened,
 * restarted and destroyed.
 */
#include "platform/sound_voice.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

#include "support/sound_fixtures.h"
#include "support/sound_loopback.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::SoundFileFormat;
using test::SoundSignal;

using test::kLoopbackRate;

// Combines both channels by power, so a sound keeps its level wherever it is panned: 0.3 on the
// left and 0.4 on the right give 0.5. Frames before from are left out.
double Level(const std::vector<float>& frames, size_t from = 0) {
  return std::hypot(test::ChannelRms(frames, 0, from), test::ChannelRms(frames, 1, from));
}

class SoundVoiceTest : public testing::Test {
 protected:
  void SetUp() override {
    // The second argument is the number of voices that may play at once; 32 is far more than the
    // tests on this device start.
    device_ = test::OpenManualDevice(kLoopbackRate, 32);
    ASSERT_NE(device_, nullptr);
  }

  // A fixture file in the test's folder.
  std::filesystem::path Write(const std::string& name, const SoundSignal& signal,
                              SoundFileFormat format = SoundFileFormat::Wav) {
    const auto path = dir_.path() / name;
    test::WriteSoundFile(path, format, signal);
    return path;
  }

  // Each call writes a new file name, so a voice opened earlier keeps its own file. A refused
  // sound comes back as null, which the caller has to check.
  std::unique_ptr<TSoundVoice> Open(const SoundSignal& signal, TSoundVoiceOptions options,
                                    SoundFileFormat format = SoundFileFormat::Wav) {
    return TSoundVoice::OpenFile(
        *device_, Write("sound" + std::to_string(files_++), signal, format), options);
  }

  // Moves the device forward by this much sound and returns it as interleaved left and right.
  // Voices advance only through such calls.
  std::vector<float> Render(double seconds) { return test::RenderSpan(*device_, seconds); }

  test::TempDir dir_;
  // Members are destroyed in reverse order, so the device goes before the folder that holds the
  // sound files.
  std::unique_ptr<TSoundDevice> device_;
  int files_ = 0;
};

TEST_F(SoundVoiceTest, VolumeIsTheLinearGainOfItsByte) {
  SoundSignal tone;
  tone.seconds = 2;
  double levels[3];
  const int volumes[3] = {255, 128, 0};
  for (int i = 0; i < 3; ++i) {
    // The voice is destroyed at the end of each pass, so every level is measured with one voice
    // alone.
    auto voice = Open(tone, {});
    ASSERT_NE(voice, nullptr);
    voice->SetVolume(volumes[i]);
    ASSERT_TRUE(voice->Play());
    // The first tenth of a second is left out, so that the start of the sound does not colour the
    // level.
    levels[i] = Level(Render(0.5), kLoopbackRate / 10);
  }
  ASSERT_GT(levels[0], 0.1);
  // 128 / 255 is about 0.502, and the ratio may differ from it by one percent. Dividing by the
  // level at 255 removes the loudness of the tone itself.
  EXPECT_NEAR(levels[1] / levels[0], 128.0 / 255, 0.01 * 128 / 255);
  EXPECT_LT(levels[2], 1e-6);
}

TEST_F(SoundVoiceTest, TwoDimensionalVoicesIgnoreTheListener) {
  SoundSignal tone;
  tone.seconds = 2;
  auto voice = Open(tone, {});
  ASSERT_TRUE(voice->Play());
  const auto before = Render(0.3);
  // Moves the listener far off and turns it as well, either of which would change a positional
  // voice. The second span needs no skipped start because the voice is already running.
  device_->SetListener({40, 3, -7}, {1, 0, 0}, {0, 1, 0});
  const auto after = Render(0.3);
  for (int channel = 0; channel < 2; ++channel) {
    EXPECT_NEAR(test::ChannelRms(after, channel), test::ChannelRms(before, channel, kLoopbackRate / 10),
                0.01 * test::ChannelRms(before, channel, kLoopbackRate / 10));
  }
}

TEST_F(SoundVoiceTest, AStereoFilePlaysItsChannelsStraightToLeftAndRight) {
  SoundSignal left;
  left.channels = 2;
  left.channelGains = {1.0, 0.0};
  auto voice = Open(left, {});
  ASSERT_EQ(voice->Channels(), 2);
  ASSERT_TRUE(voice->Play());
  const auto frames = Render(0.5);
  EXPECT_GT(test::ChannelRms(frames, 0), 0.2);
  EXPECT_LT(test::ChannelRms(frames, 1), 1e-5);
}

TEST_F(SoundVoiceTest, DistanceAttenuatesInverselyFromTheMinimumAndStopsAtTheMaximum) {
  SoundSignal tone;
  tone.seconds = 2;
  TSoundVoiceOptions options;
  options.Positional = true;
  // Opens a new voice for each distance and lets it go on return, so the levels do not add up.
  const auto levelAt = [&](float distance, float maxDistance) {
    auto voice = Open(tone, options);
    voice->SetMinMaxDistance(1, maxDistance);
    voice->SetPosition({0, 0, -distance});
    voice->Play();
    return Level(Render(0.4), kLoopbackRate / 10);
  };
  const double one = levelAt(1, 1000);
  ASSERT_GT(one, 0.05);
  // With a minimum of 1 the gain is 1 / distance: a half at 2 and a quarter at 4. Comparing with
  // the level at 1 leaves the tone's own strength out of it.
  EXPECT_NEAR(levelAt(2, 1000) / one, 0.5, 0.02 * 0.5);
  EXPECT_NEAR(levelAt(4, 1000) / one, 0.25, 0.02 * 0.25);
  // Past the maximum of 10 the sound gets no quieter, so 20 must be as loud as 10. The factor
  // 0.999 allows for rounding.
  EXPECT_GE(levelAt(20, 10), levelAt(10, 10) * 0.999);
}

TEST_F(SoundVoiceTest, TheListenerPlacesThreeDimensionalSources) {
  SoundSignal tone;
  tone.seconds = 3;
  tone.channels = 2;  // decoded to mono for 3D
  TSoundVoiceOptions options;
  options.Positional = true;
  // Returns the left and right levels separately, since their relation shows the direction that
  // Level would hide.
  const auto render = [&](TSoundVector position) {
    auto voice = Open(tone, options);
    voice->SetPosition(position);
    voice->Play();
    const auto frames = Render(0.3);
    return std::pair(test::ChannelRms(frames, 0, kLoopbackRate / 10),
                     test::ChannelRms(frames, 1, kLoopbackRate / 10));
  };
  // The arguments are position, forward and up. Facing -z with +y up puts +x on the right, so a
  // source at x = 5 must be clearly louder there.
  device_->SetListener({0, 0, 0}, {0, 0, -1}, {0, 1, 0});
  const auto [rightL, rightR] = render({5, 0, 0});
  EXPECT_GT(rightR, 2 * rightL);
  const auto [aheadL, aheadR] = render({0, 0, -5});
  EXPECT_NEAR(aheadL, aheadR, 0.01 * aheadR);
  // Facing +x (the engine's rotation (0, 90, 0)): -z is on the left.
  device_->SetListener({0, 0, 0}, {1, 0, 0}, {0, 1, 0});
  const auto [turnedL, turnedR] = render({0, 0, -5});
  EXPECT_GT(turnedL, 2 * turnedR);
  // Walking past the source moves its image to the other side.
  device_->SetListener({10, 0, 0}, {0, 0, -1}, {0, 1, 0});
  // The source stays at x = 5 while the listener stands at x = 10, so it lies at -5 relative to
  // the listener, on the left.
  const auto [pastL, pastR] = render({5, 0, 0});
  EXPECT_GT(pastL, 2 * pastR);
}

TEST_F(SoundVoiceTest, BadValuesNeverReachTheMixer) {
  SoundSignal tone;
  tone.seconds = 2;
  TSoundVoiceOptions options;
  options.Positional = true;
  auto voice = Open(tone, options);
  voice->SetPosition({0, 0, -2});
  // A position with a part that is not finite is dropped whole, so the voice stays at z = -2,
  // where the reference is placed too.
  voice->SetPosition({NAN, 0, 0});
  voice->SetPosition({0, INFINITY, 0});
  voice->SetMinMaxDistance(NAN, -5);  // back to 1 and 1e9
  // Too large a volume must not amplify: the level has to match the reference, whose volume is
  // never set.
  voice->SetVolume(100000);
  voice->Play();
  const double level = Level(Render(0.4), kLoopbackRate / 10);
  auto reference = Open(tone, options);
  reference->SetPosition({0, 0, -2});
  // Stopped before the reference is measured, or both would be heard in one span.
  voice->Stop();
  reference->Play();
  EXPECT_NEAR(level, Level(Render(0.4), kLoopbackRate / 10), 0.01 * level);
  voice->SetMinMaxDistance(5, 2);  // the maximum is raised to the minimum
  EXPECT_TRUE(std::isfinite(Level(Render(0.1))));
}

TEST_F(SoundVoiceTest, AStreamReportsItsEndOnceWithItsGenerationAndFallsSilent) {
  SoundSignal tone;
  tone.seconds = 0.5;
  TSoundVoiceOptions options;
  options.Stream = true;
  auto voice = Open(tone, options);
  std::vector<uint64_t> ends;
  voice->SetEndCallback([&](uint64_t generation) { ends.push_back(generation); });
  ASSERT_TRUE(voice->Play());
  const uint64_t generation = voice->Generation();
  const auto frames = Render(1.0);
  // Exactly one end, carrying the number that Generation gave for this start.
  ASSERT_EQ(ends, std::vector<uint64_t>{generation});
  EXPECT_TRUE(voice->HasEnded());
  EXPECT_FALSE(voice->IsPlaying());
  // The tone lasts 0.5 s. Sound is required up to 0.4 s and silence from 0.6 s, which leaves a
  // tenth of a second on either side of the end.
  EXPECT_GT(test::ChannelRms(frames, 0, 0, kLoopbackRate * 4 / 10), 0.1);
  EXPECT_LT(test::ChannelRms(frames, 0, kLoopbackRate * 6 / 10), 1e-6);
  // Rendering on after the end must not report it again.
  Render(0.5);
  EXPECT_EQ(ends.size(), 1u);
  // A new start takes a new generation.
  ASSERT_TRUE(voice->Play());
  // A differing number lets a listener tell a late end of the first start from one of the second.
  EXPECT_NE(voice->Generation(), generation);
  EXPECT_FALSE(voice->HasEnded());
}

TEST_F(SoundVoiceTest, ALoopedStreamKeepsSoundingWithoutEnds) {
  SoundSignal tone;
  tone.seconds = 0.3;
  TSoundVoiceOptions options;
  options.Stream = true;
  options.Loop = true;
  auto voice = Open(tone, options);
  int ends = 0;
  voice->SetEndCallback([&](uint64_t) { ++ends; });
  voice->Play();
  const auto frames = Render(1.5);
  EXPECT_EQ(ends, 0);
  EXPECT_TRUE(voice->IsPlaying());
  // From 1.2 s on, the 0.3 s tone has run through four times, so any sound here comes from
  // looping.
  EXPECT_GT(test::ChannelRms(frames, 0, kLoopbackRate * 12 / 10), 0.1);
}

TEST_F(SoundVoiceTest, ASampleReportsNoEndAndStopsPlaying) {
  SoundSignal tone;
  tone.seconds = 0.3;
  auto voice = Open(tone, {});
  int ends = 0;
  voice->SetEndCallback([&](uint64_t) { ++ends; });
  voice->Play();
  Render(0.6);
  // Only streams call back at their end. For a sample, the owner learns of it through IsPlaying.
  EXPECT_EQ(ends, 0);
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(device_->VoicesPlaying(), 0);
  // Ending inside the last rendered slice, before any render step noticed: Play starts again.
  voice->Play();
  // The device is called directly so that the span stops on a slice boundary just after the sample
  // runs out. Two floats are needed for each frame.
  std::vector<float> frames(2 * 26 * TSoundDevice::kRenderSlice);
  device_->Render(frames.data(), 26 * TSoundDevice::kRenderSlice);  // the sample ends at 6615
  ASSERT_TRUE(voice->Play());
  EXPECT_GT(Level(Render(0.1)), 0.1);
}

// The parameter is the Stream option, so samples and streams have to meet the same expectations.
class SoundVoiceKindTest : public SoundVoiceTest, public testing::WithParamInterface<bool> {};

TEST_P(SoundVoiceKindTest, PauseKeepsThePlaceAndStopRewinds) {
  SoundSignal tone;
  tone.seconds = 2;
  TSoundVoiceOptions options;
  options.Stream = GetParam();
  auto voice = Open(tone, options);
  voice->Play();
  Render(0.5);
  voice->Pause();
  // A paused voice still counts as playing; only Stop or the end of the sound changes that.
  EXPECT_TRUE(voice->IsPlaying());
  EXPECT_TRUE(voice->IsPaused());
  const auto paused = Render(0.3);
  // The first twentieth of a second may still carry sound while the pause takes effect.
  EXPECT_LT(test::ChannelRms(paused, 0, kLoopbackRate / 20), 1e-6);
  // The 0.3 s rendered during the pause do not count, so resuming for 0.2 s leads to 700 ms and
  // not 1000.
  EXPECT_NEAR(voice->TimeMs(), 500, 10);
  voice->Resume();
  Render(0.2);
  EXPECT_NEAR(voice->TimeMs(), 700, 10);
  voice->Stop();
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_EQ(voice->TimeMs(), 0);
  voice->Play();
  Render(0.1);
  // The time counts from zero again. A Stop that kept the place would give about 800 ms here.
  EXPECT_NEAR(voice->TimeMs(), 100, 10);
}

INSTANTIATE_TEST_SUITE_P(SampleAndStream, SoundVoiceKindTest, testing::Bool());

class SoundVoiceTimeTest : public SoundVoiceTest,
                           public testing::WithParamInterface<SoundFileFormat> {};

TEST_P(SoundVoiceTimeTest, LengthTimeAndSeekInMilliseconds) {
  SoundSignal tone;
  tone.rate = 44100;
  tone.seconds = 2;
  TSoundVoiceOptions options;
  options.Stream = true;
  auto voice = Open(tone, options, GetParam());
  ASSERT_NE(voice, nullptr);
  EXPECT_NEAR(voice->LengthMs(), 2000, 1);
  voice->Play();
  Render(0.5);
  EXPECT_NEAR(voice->TimeMs(), 500, 10);
  // The seek replaces the place instead of adding to it: 1000 ms plus 0.1 s rendered gives 1100.
  EXPECT_TRUE(voice->SeekMs(1000));
  Render(0.1);
  EXPECT_NEAR(voice->TimeMs(), 1100, 10);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundVoiceTimeTest,
                         testing::Values(SoundFileFormat::Wav, SoundFileFormat::Ogg,
                                         SoundFileFormat::Flac),
                         [](const auto& param) { return test::FormatName(param.param); });

class SoundVoiceFormatTest : public SoundVoiceTest,
                             public testing::WithParamInterface<SoundFileFormat> {};

TEST_P(SoundVoiceFormatTest, SoundsAtItsFrequencyFromFileAndFromBytes) {
  SoundSignal tone;
  tone.rate = 44100;
  tone.frequency = 1000;
  tone.seconds = 1;
  const auto path = Write("tone", tone, GetParam());
  std::string bytes = test::ReadFileBytes(path);
  for (bool stream : {false, true}) {
    TSoundVoiceOptions options;
    options.Stream = stream;
    auto fromFile = TSoundVoice::OpenFile(*device_, path, options);
    auto fromBytes = TSoundVoice::OpenBytes(*device_, bytes, options);
    ASSERT_NE(fromFile, nullptr);
    ASSERT_NE(fromBytes, nullptr);
    EXPECT_EQ(fromBytes->SampleRate(), 44100);
    EXPECT_NEAR(fromBytes->LengthMs(), 1000, GetParam() == SoundFileFormat::Mp3 ? 60 : 1);
    for (TSoundVoice* voice : {fromFile.get(), fromBytes.get()}) {
      voice->Play();
      const auto frames = Render(0.4);
      // Stopped before the next voice starts, so that each frequency is measured from one voice
      // alone.
      voice->Stop();
      // The tolerance is two steps of rate / 4096, the spacing of a spectrum taken over 4096
      // samples.
      EXPECT_NEAR(test::DominantFrequency(frames, 0, kLoopbackRate, kLoopbackRate / 10), 1000, 2 * kLoopbackRate / 4096.0);
    }
  }
  // The voice owns its copy: the caller's buffer may go.
  TSoundVoiceOptions options;
  // A stream still needs its encoded bytes while it plays, so it would suffer if they were only
  // borrowed.
  options.Stream = true;
  auto voice = TSoundVoice::OpenBytes(*device_, bytes, options);
  // Overwritten before being released, so a voice that still read this memory would find zeros
  // even if the memory stayed readable.
  bytes.assign(bytes.size(), '\0');
  bytes.clear();
  bytes.shrink_to_fit();
  voice->Play();
  EXPECT_GT(Level(Render(0.5), kLoopbackRate / 10), 0.1);
}

INSTANTIATE_TEST_SUITE_P(Formats, SoundVoiceFormatTest,
                         testing::Values(SoundFileFormat::Wav, SoundFileFormat::Ogg,
                                         SoundFileFormat::Flac, SoundFileFormat::Mp3),
                         [](const auto& param) { return test::FormatName(param.param); });

TEST_F(SoundVoiceTest, AThreeChannelFilePlaysAsStereo) {
  SoundSignal tone;
  tone.channels = 3;
  // Only the middle channel sounds, and the mix sends it to the right alone, as channels 0 and 2
  // make up the left.
  tone.channelGains = {0.0, 1.0, 0.0};
  auto voice = Open(tone, {});
  ASSERT_NE(voice, nullptr);
  EXPECT_EQ(voice->Channels(), 2);
  voice->Play();
  const auto frames = Render(0.5);
  EXPECT_LT(test::ChannelRms(frames, 0), 1e-5);
  EXPECT_GT(test::ChannelRms(frames, 1), 0.2);
}

TEST_F(SoundVoiceTest, RefusesFormatsOutsideItsListAndSamplesOverTheCap) {
  SoundSignal tone;
  tone.seconds = 0.1;
  EXPECT_EQ(TSoundVoice::OpenBytes(*device_, test::SoundFileBytes(SoundFileFormat::Au, tone), {}),
            nullptr);
  EXPECT_EQ(TSoundVoice::OpenBytes(*device_, test::SoundFileBytes(SoundFileFormat::Voc, tone), {}),
            nullptr);
  // 128 MiB of stereo PCM and a little more, as FLAC silence; its header claims no length, so
  // the cap must hold while decoding.
  SoundSignal silence;
  silence.kind = SoundSignal::Kind::Silence;
  silence.rate = 48000;
  silence.channels = 2;
  // At four bytes a frame, 128 MiB hold 33,554,432 frames, about 699 s at 48000. The 700 s here
  // come to 134,400,000 bytes, just over the limit.
  silence.seconds = 700;
  std::string flac = test::SoundFileBytes(SoundFileFormat::Flac, silence);
  TSoundVoiceOptions stream;
  stream.Stream = true;
  // The cap applies to samples, which are held decoded in full, so the same bytes open as a
  // stream.
  EXPECT_NE(TSoundVoice::OpenBytes(*device_, flac, stream), nullptr);
  EXPECT_EQ(TSoundVoice::OpenBytes(*device_, flac, {}), nullptr);
  // STREAMINFO's 36-bit total sample count (bytes 21 to 25 of the file) set to "unknown".
  flac[21] = static_cast<char>(flac[21] & 0xF0);
  // Byte 21 shares its upper half with another field, so only its lower four bits are cleared
  // above. These four bytes belong wholly to the count: 4 + 32 = 36 bits.
  for (int i = 22; i < 26; ++i) flac[static_cast<size_t>(i)] = 0;
  EXPECT_EQ(TSoundVoice::OpenBytes(*device_, flac, {}), nullptr);
  // Mono for 3D halves the PCM: under the cap.
  TSoundVoiceOptions positional;
  positional.Positional = true;
  // One channel takes two bytes a frame, so the same silence needs 67,200,000 bytes.
  EXPECT_NE(TSoundVoice::OpenBytes(*device_, flac, positional), nullptr);
}

TEST_F(SoundVoiceTest, TheCapOfVoicesPlayingRefusesOneStartMore) {
  // Takes the place of the fixture's device before any voice is opened, since a voice belongs to
  // the device it was opened on.
  device_ = test::OpenManualDevice(kLoopbackRate, 4);
  SoundSignal tone;
  tone.seconds = 2;
  std::vector<std::unique_ptr<TSoundVoice>> voices;
  for (int i = 0; i < 5; ++i) voices.push_back(Open(tone, {}));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(voices[static_cast<size_t>(i)]->Play());
  // Opening is not limited, only playing: the fifth voice exists, but its start is refused and
  // leaves it stopped.
  EXPECT_FALSE(voices[4]->Play());
  EXPECT_FALSE(voices[4]->IsPlaying());
  EXPECT_EQ(device_->VoicesPlaying(), 4);
  const auto frames = Render(0.3);
  EXPECT_GT(Level(frames, kLoopbackRate / 10), 0.2);
  EXPECT_GT(device_->CpuUsage(), 0.0f);
  voices[0]->Stop();
  // Stop frees the place at once, with no rendering needed in between.
  EXPECT_TRUE(voices[4]->Play());
}

TEST_F(SoundVoiceTest, ClosingTheDeviceDetachesItsVoices) {
  SoundSignal tone;
  auto voice = Open(tone, {});
  voice->Play();
  // The voice object outlives the close. It then reports nothing playing and time 0, and refuses
  // to start.
  device_->Close();
  EXPECT_FALSE(voice->IsPlaying());
  EXPECT_FALSE(voice->Play());
  EXPECT_EQ(voice->TimeMs(), 0);
  EXPECT_EQ(TSoundVoice::OpenFile(*device_, Write("again", tone), {}), nullptr);
  // Filled with ones, so the zero peak proves that a closed device writes silence instead of
  // leaving the buffer as it was.
  std::vector<float> frames(200, 1.0f);
  device_->Render(frames.data(), 100);
  EXPECT_EQ(test::ChannelPeak(frames, 0), 0.0);
}

TEST_F(SoundVoiceTest, TheRenderStepRunsBesideTheMainThread) {
  SoundSignal tone;
  tone.seconds = 0.2;
  const auto path = Write("tone", tone);
  std::atomic<bool> done{false};
  // Atomic because the render thread runs beside this one and the callback may be called while it
  // does.
  std::atomic<int> ends{0};
  std::thread audio([&] {
    std::vector<float> block(2 * 512);
    while (!done) device_->Render(block.data(), 512);
  });
  for (int round = 0; round < 60; ++round) {
    TSoundVoiceOptions options;
    // The three remainders mix the cases: round 0 is a positional stream that is stopped, round 1
    // a plain sample that is not, round 3 a positional sample.
    options.Stream = round % 2 == 0;
    options.Positional = round % 3 == 0;
    auto voice = TSoundVoice::OpenFile(*device_, path, options);
    ASSERT_NE(voice, nullptr);
    voice->SetEndCallback([&](uint64_t) { ++ends; });
    voice->Play();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (round % 4 == 0) voice->Stop();
    // Starts the voice again, whether it was just stopped or may still be playing. It is destroyed
    // at the end of the round while the other thread keeps rendering.
    voice->Play();
    voice->SetPosition({1, 2, 3});
    (void)voice->TimeMs();
  }
  // Must come before the join, as the render loop ends only when it sees this flag.
  done = true;
  audio.join();
}

}  // namespace
}  // namespace qorvex
