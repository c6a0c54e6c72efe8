// Writes seed sound files for fuzz_sound_decoder into the folder given as argv[1]: a tenth of
// a second of tone as WAV, Ogg Vorbis, FLAC and MP3, mono and stereo, written by libsndfile.
#include <sndfile.h>

#include <cmath>
#include <iostream>
#include <string>
#include <vector>

namespace qorvex::fuzz_seeds::sound_decoder {

int Main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: fuzz_seeds sound_decoder FOLDER\n";
    return 1;
  }
  const std::pair<const char*, int> formats[] = {
      {"wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16},
      {"ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS},
      {"flac", SF_FORMAT_FLAC | SF_FORMAT_PCM_16},
      {"mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III}};
  constexpr int kRate = 8000;
  constexpr int kFrames = kRate / 10;
  for (const auto& [name, format] : formats) {
    for (int channels = 1; channels <= 2; ++channels) {
      const std::string path =
          std::string(argv[1]) + "/seed_" + name + "_" + std::to_string(channels) + "." + name;
      SF_INFO info{};
      info.samplerate = kRate;
      info.channels = channels;
      info.format = format;
      SNDFILE* file = sf_open(path.c_str(), SFM_WRITE, &info);
      if (!file) {
        std::cerr << "cannot write " << path << ": " << sf_strerror(nullptr) << "\n";
        return 1;
      }
      std::vector<float> samples(static_cast<size_t>(kFrames * channels));
      for (int f = 0; f < kFrames; ++f) {
        for (int c = 0; c < channels; ++c) {
          samples[static_cast<size_t>(f * channels + c)] =
              0.5f * static_cast<float>(std::sin(2 * M_PI * 440 * (c + 1) * f / kRate));
        }
      }
      sf_writef_float(file, samples.data(), kFrames);
      sf_close(file);
    }
  }
  return 0;
}

}  // namespace qorvex::fuzz_seeds::sound_decoder
