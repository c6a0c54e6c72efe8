#include "support/sound_fixtures.h"

#include <sndfile.h>

#include <cmath>
#include <cstdint>
#include <stdexcept>

#include "support/temp_dir.h"

namespace qorvex::test {

namespace {

int SndfileFormat(SoundFileFormat format) {
  switch (format) {
    case SoundFileFormat::Wav:
      return SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    case SoundFileFormat::Ogg:
      return SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    case SoundFileFormat::Flac:
      return SF_FORMAT_FLAC | SF_FORMAT_PCM_16;
    case SoundFileFormat::Mp3:
      return SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III;
    case SoundFileFormat::Aiff:
      return SF_FORMAT_AIFF | SF_FORMAT_PCM_16;
    case SoundFileFormat::Au:
      return SF_FORMAT_AU | SF_FORMAT_PCM_16;
    case SoundFileFormat::Voc:
      return SF_FORMAT_VOC | SF_FORMAT_PCM_16;
  }
  return 0;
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
  SF_INFO info{};
  info.samplerate = signal.rate;
  info.channels = signal.channels;
  info.format = SndfileFormat(format);
  SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
  if (!file)
    throw std::runtime_error("cannot write " + path.string() + ": " + sf_strerror(nullptr));
  const auto frames = static_cast<int64_t>(std::llround(signal.seconds * signal.rate));
  constexpr int64_t kChunk = 8192;
  std::vector<float> block(static_cast<size_t>(kChunk * signal.channels));
  uint32_t noise = 12345;
  for (int64_t start = 0; start < frames; start += kChunk) {
    const int64_t n = std::min(kChunk, frames - start);
    // Silence stays the zeroed block (long silent fixtures are written fast).
    for (int64_t f = 0; signal.kind != SoundSignal::Kind::Silence && f < n; ++f) {
      const double t = static_cast<double>(start + f) / signal.rate;
      for (int c = 0; c < signal.channels; ++c) {
        const double gain = c < static_cast<int>(signal.channelGains.size())
                                ? signal.channelGains[static_cast<size_t>(c)]
                                : 1.0;
        double value = 0;
        if (signal.kind == SoundSignal::Kind::Sine) {
          value = std::sin(2 * M_PI * signal.frequency * t);
        } else if (signal.kind == SoundSignal::Kind::Noise) {
          noise = noise * 134775813u + 1u;
          value = static_cast<double>(noise) / 2147483648.0 - 1.0;
        }
        block[static_cast<size_t>(f * signal.channels + c)] =
            static_cast<float>(value * signal.amplitude * gain);
      }
    }
    if (sf_writef_float(file, block.data(), n) != n) {
      sf_close(file);
      throw std::runtime_error("short write to " + path.string());
    }
  }
  sf_close(file);
}

std::string SoundFileBytes(SoundFileFormat format, const SoundSignal& signal) {
  const TempDir dir;
  const auto path = dir.path() / "sound";
  WriteSoundFile(path, format, signal);
  return ReadFileBytes(path);
}

}  // namespace qorvex::test
