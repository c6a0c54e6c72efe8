#pragma once
// A small additive synthesizer for the shipped sounds: tones with envelopes and filtered noise
// mixed into a float buffer. Noise draws from the caller's TRandomGenerator, so a fixed seed
// gives the same samples on every build.
#include <cstddef>
#include <vector>

#include "core/random_generator.h"

namespace qorvex {

enum class TWave { Sine, Triangle, Soft, Bell };

// Attack and decay times (s) to the sustain level (0..1), held until the note's length ends,
// then released over release seconds.
struct TEnvelope {
  double attack = 0.005;
  double decay = 0.1;
  double sustain = 0.0;
  double release = 0.05;
};

struct TTone {
  double start = 0;      // s
  double length = 0.1;   // s, the release follows
  double frequency = 440;
  double amplitude = 0.5;
  TWave wave = TWave::Sine;
  TEnvelope envelope;
  double pan = 0;        // -1 left .. 1 right (stereo buffers)
  double glide = 1;      // frequency factor reached at the end of the length
};

struct TNoise {
  double start = 0;
  double length = 0.1;
  double amplitude = 0.5;
  TEnvelope envelope;
  double lowCut = 20;     // Hz, one-pole high-pass
  double highCut = 8000;  // Hz, one-pole low-pass
  double pan = 0;
};

class TSynthBuffer {
 public:
  TSynthBuffer(int rate, int channels, double seconds);

  void Add(const TTone& tone);
  void Add(const TNoise& noise, TRandomGenerator& random);
  // Fades the first and last seconds in and out.
  void Fade(double inSeconds, double outSeconds);
  // Blends the last seconds into the first ones and drops them, so the sound loops without a
  // seam.
  void MakeSeamless(double seconds);
  // Scales to that peak (nothing for silence).
  void Normalize(double peak);

  int Rate() const { return rate_; }
  int Channels() const { return channels_; }
  const std::vector<float>& Samples() const { return samples_; }

 private:
  size_t Frames() const { return samples_.size() / static_cast<size_t>(channels_); }
  void Mix(size_t frame, double value, double pan);

  int rate_;
  int channels_;
  std::vector<float> samples_;
};

}  // namespace qorvex
