/*
 * Renders tones and noise sample by sample into interleaved float frames. Both Add methods
 * multiply an envelope level by a wave or filtered noise and pass the result to Mix, which sums it
 * in, so sounds may overlap. The sum may pass 1 on the way; Normalize sets the final peak and
 * belongs last, since Fade and MakeSeamless change the levels.
 */
#include "synth.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qorvex {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The release starts from the level reached at length, even in mid-decay, so there is no jump.
// Stages of zero time are skipped by the comparisons before they could divide by zero.
double EnvelopeAt(const TEnvelope& envelope, double t, double length) {
  auto held = [&envelope](double time) {
    if (time < envelope.attack) return time / envelope.attack;
    const double d = time - envelope.attack;
    if (d < envelope.decay) return 1.0 - (1.0 - envelope.sustain) * d / envelope.decay;
    return envelope.sustain;
  };
  if (t < length) return held(t);
  const double r = t - length;
  return r < envelope.release ? held(length) * (1.0 - r / envelope.release) : 0.0;
}

double WaveAt(TWave wave, double phase) {
  switch (wave) {
    case TWave::Sine:
      return std::sin(phase);
    case TWave::Triangle:
      return 2.0 / std::numbers::pi * std::asin(std::sin(phase));
    case TWave::Soft:
      return 0.7 * std::sin(phase) + 0.2 * std::sin(2 * phase) + 0.1 * std::sin(3 * phase);
    case TWave::Bell:
      // Inharmonic partials of a struck bar.
      return 0.6 * std::sin(phase) + 0.25 * std::sin(2.76 * phase) + 0.15 * std::sin(5.4 * phase);
  }
  return 0;
}

double OnePoleFactor(double cutoff, int rate) { return 1.0 - std::exp(-kTwoPi * cutoff / rate); }

}  // namespace

TSynthBuffer::TSynthBuffer(int rate, int channels, double seconds)
    : rate_(rate),
      channels_(channels),
      samples_(static_cast<size_t>(std::lround(seconds * rate)) * static_cast<size_t>(channels)) {}

void TSynthBuffer::Mix(size_t frame, double value, double pan) {
  // Sounds running past the end of the buffer are cut here, which callers rely on.
  if (frame >= Frames()) return;
  float* out = &samples_[frame * static_cast<size_t>(channels_)];
  if (channels_ == 1) {
    out[0] += static_cast<float>(value);
    return;
  }
  // Constant-power panning.
  const double angle = (std::clamp(pan, -1.0, 1.0) + 1) * std::numbers::pi / 4;
  out[0] += static_cast<float>(value * std::cos(angle));
  out[1] += static_cast<float>(value * std::sin(angle));
}

void TSynthBuffer::Add(const TTone& tone) {
  const auto first = static_cast<size_t>(std::lround(tone.start * rate_));
  const auto frames = static_cast<size_t>(std::lround((tone.length + tone.envelope.release) * rate_));
  double phase = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double t = static_cast<double>(i) / rate_;
    const double progress = std::min(1.0, t / tone.length);
    // The glide is geometric: 110 Hz with a glide of 0.5 passes 77.8 Hz halfway, reaches 55 Hz at
    // the end of the length and stays there during the release.
    const double frequency = tone.frequency * std::pow(tone.glide, progress);
    Mix(first + i, tone.amplitude * EnvelopeAt(tone.envelope, t, tone.length) * WaveAt(tone.wave, phase),
        tone.pan);
    phase = std::fmod(phase + kTwoPi * frequency / rate_, kTwoPi);
  }
}

void TSynthBuffer::Add(const TNoise& noise, TRandomGenerator& random) {
  const auto first = static_cast<size_t>(std::lround(noise.start * rate_));
  const auto frames = static_cast<size_t>(std::lround((noise.length + noise.envelope.release) * rate_));
  const double high = OnePoleFactor(noise.lowCut, rate_);
  const double low = OnePoleFactor(noise.highCut, rate_);
  double belowLowCut = 0, filtered = 0;
  for (size_t i = 0; i < frames; ++i) {
    const double white = 2 * random.NextFraction() - 1;
    // belowLowCut follows the slow part of the noise; subtracting it leaves the part above lowCut,
    // which the next line smooths to remove what lies above highCut.
    belowLowCut += high * (white - belowLowCut);
    filtered += low * ((white - belowLowCut) - filtered);
    const double t = static_cast<double>(i) / rate_;
    Mix(first + i, noise.amplitude * EnvelopeAt(noise.envelope, t, noise.length) * filtered, noise.pan);
  }
}

void TSynthBuffer::Fade(double inSeconds, double outSeconds) {
  const size_t frames = Frames();
  const auto fadeIn = std::min(frames, static_cast<size_t>(inSeconds * rate_));
  const auto fadeOut = std::min(frames, static_cast<size_t>(outSeconds * rate_));
  for (size_t f = 0; f < frames; ++f) {
    double gain = 1;
    if (f < fadeIn) gain = static_cast<double>(f) / static_cast<double>(fadeIn);
    // frames - f is at least 1, so a fade of no frames never divides by zero. Where both fades
    // overlap, their gains multiply.
    if (frames - f <= fadeOut) gain *= static_cast<double>(frames - f) / static_cast<double>(fadeOut);
    for (int c = 0; c < channels_; ++c)
      samples_[f * static_cast<size_t>(channels_) + static_cast<size_t>(c)] *= static_cast<float>(gain);
  }
}

void TSynthBuffer::MakeSeamless(double seconds) {
  // Capped at half the frames, so the tail being read never overlaps the head being rewritten.
  const auto overlap = std::min(Frames() / 2, static_cast<size_t>(seconds * rate_));
  const size_t kept = Frames() - overlap;
  const auto channels = static_cast<size_t>(channels_);
  for (size_t f = 0; f < overlap; ++f) {
    // Frame 0 becomes the frame at kept, the natural successor of the last frame that remains, so
    // the jump back continues the sound.
    const double weight = static_cast<double>(f) / static_cast<double>(overlap);
    for (size_t c = 0; c < channels; ++c) {
      float& head = samples_[f * channels + c];
      const float tail = samples_[(kept + f) * channels + c];
      head = static_cast<float>(head * weight + tail * (1 - weight));
    }
  }
  samples_.resize(kept * channels);
}

void TSynthBuffer::Normalize(double peak) {
  float largest = 0;
  for (float s : samples_) largest = std::max(largest, std::abs(s));
  // Silence has no peak to scale and would divide by zero.
  if (largest == 0) return;
  const auto scale = static_cast<float>(peak / largest);
  for (float& s : samples_) s *= scale;
}

}  // namespace qorvex
