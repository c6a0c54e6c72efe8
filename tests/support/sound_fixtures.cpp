/*
 * Computes a signal as interleaved float samples and passes them to the encoder, which gives the
 * bytes of a sound file. Writing a file goes through the same bytes.
 */
#include "support/sound_fixtures.h"

#include <cmath>
#include <cstdint>

#include "support/temp_dir.h"

namespace qorvex::test {

namespace {

// The signal's interleaved samples.
std::vector<float> Samples(const SoundSignal& signal) {
  // Rounded to the nearest frame: 0.5 s at 22050 Hz gives 11025 frames, which is 22050 samples in
  // stereo.
  const auto frames = static_cast<size_t>(std::llround(signal.seconds * signal.rate));
  const auto channels = static_cast<size_t>(signal.channels);
  std::vector<float> samples(frames * channels);
  // Silence stays zeroed (long silent fixtures are made fast).
  if (signal.kind == SoundSignal::Kind::Silence) return samples;
  // The fixed seed gives the same noise on each call, so fixtures are repeatable.
  uint32_t noise = 12345;
  for (size_t f = 0; f < frames; ++f) {
    const double t = static_cast<double>(f) / signal.rate;
    for (size_t c = 0; c < channels; ++c) {
      // A channel past the end of channelGains keeps factor 1, so {0} on a stereo signal silences
      // the left channel only.
      const double gain = c < signal.channelGains.size() ? signal.channelGains[c] : 1.0;
      double value;
      if (signal.kind == SoundSignal::Kind::Sine) {
        value = std::sin(2 * M_PI * signal.frequency * t);
      } else {
        // Unsigned arithmetic wraps modulo 2^32. One step per sample and channel, so the channels
        // carry different noise.
        noise = noise * 134775813u + 1u;
        // Maps the 32-bit range onto [-1, 1): 0 gives -1 and 2147483648 gives 0.
        value = static_cast<double>(noise) / 2147483648.0 - 1.0;
      }
      samples[f * channels + c] = static_cast<float>(value * signal.amplitude * gain);
    }
  }
  return samples;
}

}  // namespace

std::string FormatName(SoundFileFormat format) {
  switch (format) {
    case SoundFileFormat::Wav:
      return "Wav";
    case SoundFileFormat::Ogg:
      return "Ogg";
    case SoundFileFormat::Flac:
      return "Flac";
    case SoundFileFormat::Mp3:
      return "Mp3";
    case SoundFileFormat::Aiff:
      return "Aiff";
    case SoundFileFormat::Au:
      return "Au";
    case SoundFileFormat::Voc:
      return "Voc";
  }
  return "";
}

void WriteSoundFile(const std::filesystem::path& path, SoundFileFormat format,
                    const SoundSignal& signal) {
  WriteFileBytes(path, SoundFileBytes(format, signal));
}

std::string SoundFileBytes(SoundFileFormat format, const SoundSignal& signal) {
  return EncodeSound(format, signal.rate, signal.channels, Samples(signal));
}

}  // namespace qorvex::test
