// The render step over 10 s of output at 44.1 kHz with 32 voices playing (8 looped Ogg streams
// decoded ahead inside the step, 24 looped samples), beside plain OpenAL Soft rendering the same
// 32 sources from pre-decoded buffers. Prints the ratio of the two (the cost of our decoding and
// servicing) and the render step's real-time factor (the audio callback's headroom).
#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "platform/sound_decoder.h"
#include "platform/sound_voice.h"
#include "support/sound_fixtures.h"
#include "support/sound_loopback.h"
#include "support/temp_dir.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

// Both benchmarks render at this rate, so the 22,050 Hz step sound is resampled during the mix
// while the music already matches it.
constexpr int kRate = 44100;
constexpr int kSeconds = 10;
constexpr int kStreams = 8;
constexpr int kSamples = 24;
// Frames per render call, not samples: a stereo block holds 2 * 1024 floats. Ten seconds are
// 441,000 frames, which 1024 does not divide, so the loop makes 431 calls and renders 441,344
// frames, a little over 10 s. Both benchmarks overrun alike, so their ratio is unaffected.
constexpr int kBlock = 1024;

// The two sound files that both benchmarks play. The folder must stay declared before the paths:
// members are initialised in declaration order and both paths are built from it.
struct Fixture {
  test::TempDir dir;
  std::filesystem::path ogg = dir.path() / "music.ogg";
  std::filesystem::path wav = dir.path() / "step.wav";
  Fixture() {
    test::SoundSignal music;
    music.rate = 44100;
    music.channels = 2;
    music.seconds = 3;
    test::WriteSoundFile(ogg, test::SoundFileFormat::Ogg, music);
    test::SoundSignal step;
    step.kind = test::SoundSignal::Kind::Noise;
    step.rate = 22050;
    step.seconds = 0.7;
    test::WriteSoundFile(wav, test::SoundFileFormat::Wav, step);
  }
};

// Built on the first call and kept until the program ends, so the files are written once and both
// benchmarks read the same ones.
Fixture& Shared() {
  static Fixture fixture;
  return fixture;
}

// One iteration: 10 s of output, timed by hand so that the setup stays out of the figures.
void RenderTenSeconds(benchmark::State& state, const std::function<void(float*, int)>& render) {
  // Sums the hand-measured times of all iterations for the real-time factor: three iterations
  // taking 0.6 s together give 10 * 3 / 0.6 = 50.
  double total = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    std::vector<float> block(2 * kBlock);
    for (int done = 0; done < kRate * kSeconds; done += kBlock) render(block.data(), kBlock);
    benchmark::DoNotOptimize(block.data());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    state.SetIterationTime(seconds);
    total += seconds;
  }
  state.counters["realtime_factor"] = kSeconds * static_cast<double>(state.iterations()) / total;
}

// The device and the voices are set up once, before the timed loop, and the voices loop, so later
// iterations carry on from where the previous one stopped. The voices are declared after the
// device and are therefore destroyed before it.
void BM_RenderStep(benchmark::State& state) {
  Fixture& fixture = Shared();
  auto device = test::OpenManualDevice(kRate, 64);
  std::vector<std::unique_ptr<TSoundVoice>> voices;
  for (int i = 0; i < kStreams + kSamples; ++i) {
    TSoundVoiceOptions options;
    // Voices 0 to 7 stream the Ogg file and 8 to 31 play the WAV file; every odd one is
    // positional, which makes 4 of the streams and 12 of the samples.
    options.Stream = i < kStreams;
    options.Loop = true;
    options.Positional = i % 2 == 1;
    voices.push_back(
        TSoundVoice::OpenFile(*device, options.Stream ? fixture.ogg : fixture.wav, options));
    if (!voices.back() || !voices.back()->Play()) state.SkipWithError("voice did not start");
    voices.back()->SetPosition({static_cast<float>(i), 0, -3});
  }
  RenderTenSeconds(state, [&](float* out, int n) { device->Render(out, n); });
}

// The baseline: the same two files are decoded completely before timing starts, so the timed part
// holds only OpenAL Soft's own mixing.
void BM_PlainOpenAl(benchmark::State& state) {
  Fixture& fixture = Shared();
  test::UseCleanSoundEnvironment();
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  // The channel and sample type must match the float stereo block that RenderTenSeconds allocates.
  // A loopback device has no output of its own and mixes only when asked for samples.
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, kRate,
                               ALC_HRTF_SOFT, ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  alcMakeContextCurrent(context);
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  std::vector<ALuint> buffers(2), sources(kStreams + kSamples);
  alGenBuffers(2, buffers.data());
  for (int b = 0; b < 2; ++b) {
    const bool music = b == 0;
    // Buffer 0 gets the music and buffer 1 the step sound; the sources below rely on that order.
    auto decoder = TSoundDecoder::OpenFile(music ? fixture.ogg : fixture.wav, false);
    std::vector<int16_t> pcm(static_cast<size_t>(decoder->Frames() * decoder->Channels()));
    const int64_t frames = decoder->Read(pcm.data(), decoder->Frames());
    // The size is in bytes, from the frames really read: 132,300 stereo frames of 16 bits would be
    // 529,200 bytes. OpenAL copies the data, so the vector may go at the end of the pass.
    alBufferData(buffers[static_cast<size_t>(b)],
                 decoder->Channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                 static_cast<ALsizei>(frames * decoder->Channels() * 2), decoder->SampleRate());
  }
  alGenSources(static_cast<ALsizei>(sources.size()), sources.data());
  for (size_t i = 0; i < sources.size(); ++i) {
    alSourcei(sources[i], AL_BUFFER, static_cast<ALint>(buffers[i < kStreams ? 0 : 1]));
    alSourcei(sources[i], AL_LOOPING, AL_TRUE);
    // OpenAL places only mono buffers in space, so the position does not move the stereo music.
    alSource3f(sources[i], AL_POSITION, static_cast<float>(i), 0, -3);
    alSourcePlay(sources[i]);
  }
  RenderTenSeconds(state, [&](float* out, int n) { alcRenderSamplesSOFT(device, out, n); });
  // Sources go first, because a buffer still attached to a source cannot be deleted; likewise the
  // context is released and destroyed before its device is closed.
  alDeleteSources(static_cast<ALsizei>(sources.size()), sources.data());
  alDeleteBuffers(2, buffers.data());
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context);
  alcCloseDevice(device);
}

BENCHMARK(BM_RenderStep)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();
BENCHMARK(BM_PlainOpenAl)->Unit(benchmark::kMillisecond)->Iterations(3)->UseManualTime();

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // Google Benchmark appends these parts to the name for Iterations(3) and UseManualTime(); change
  // them together with the registrations, or the lookups below find nothing.
  const std::string suffix = "/iterations:3/manual_time";
  if (const auto ratio = reporter.Ratio("BM_RenderStep" + suffix, "BM_PlainOpenAl" + suffix))
    std::printf("render step / plain OpenAL time ratio: %.3f\n", *ratio);
  // The time is for one iteration in milliseconds, the unit set at registration: 200 ms for 10 s
  // of sound prints 50.0.
  if (const auto milliseconds = reporter.Time("BM_RenderStep" + suffix))
    std::printf("render step real-time factor (10 s of 44.1 kHz with 32 voices): %.1f\n",
                kSeconds * 1000 / *milliseconds);
  benchmark::Shutdown();
  return 0;
}
