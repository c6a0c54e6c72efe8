#pragma once
// Encodes float samples as a sound file's bytes through libsndfile: WAV and AIFF as 16-bit PCM,
// Ogg Vorbis, FLAC, MP3 (layer III), and AU and VOC (formats the viewer refuses, for tests).
// Used by the content builder for the shipped sounds and by the test fixtures.
#include <string>
#include <vector>

namespace qorvex {

enum class TSoundEncoding { Wav, Ogg, Flac, Mp3, Aiff, Au, Voc };

// Interleaved samples in -1..1 (frames x channels) as the file's bytes. Raises
// std::runtime_error when libsndfile cannot encode them.
std::string EncodeSound(TSoundEncoding encoding, int rate, int channels,
                        const std::vector<float>& samples);

}  // namespace qorvex
