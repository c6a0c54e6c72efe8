#pragma once
// Sound fixtures written with libsndfile: tones, noise and silence in each format the viewer
// plays, plus formats it refuses (AU, VOC), as files or as bytes.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/sound_encoder.h"

namespace qorvex::test {

using SoundFileFormat = TSoundEncoding;

struct SoundSignal {
  enum class Kind { Sine, Noise, Silence };
  Kind kind = Kind::Sine;
  int rate = 22050;
  int channels = 1;
  double seconds = 1.0;
  double frequency = 440.0;
  double amplitude = 0.5;
  // Per-channel factors on the amplitude; empty: 1 for every channel.
  std::vector<double> channelGains;
};

// Writes the signal as a file of that format; raises std::runtime_error when libsndfile cannot.
void WriteSoundFile(const std::filesystem::path& path, SoundFileFormat format,
                    const SoundSignal& signal);
// The same file's bytes.
std::string SoundFileBytes(SoundFileFormat format, const SoundSignal& signal);
// Short name of a format for test names ("Wav", "Ogg"...).
std::string FormatName(SoundFileFormat format);

}  // namespace qorvex::test
