/*
 * Turns the last 1024 stereo frames of the mix into 512 magnitudes. SetActive installs or removes
 * the tap, Tap fills the ring, and GetSpectrum copies the ring under the device mutex, then
 * windows and transforms the copy with the lock released.
 */
#include "platform/mix_spectrum.h"

#include <kiss_fftr.h>

#include <cmath>
#include <mutex>

namespace qorvex {

TMixSpectrum::TMixSpectrum(TSoundDevice& device)
    : device_(device), fft_(kiss_fftr_alloc(kFrames, 0, nullptr, nullptr)) {
  // The periodic Hann window: 0 at i = 0, 0.5 at 256 and 1 at 512.
  for (int i = 0; i < kFrames; ++i) {
    window_[static_cast<size_t>(i)] =
        static_cast<float>(0.5 - 0.5 * std::cos(2 * M_PI * i / kFrames));
  }
}

TMixSpectrum::~TMixSpectrum() {
  // The tap goes first, as its lambda holds this.
  SetActive(false);
  kiss_fftr_free(fft_);
}

void TMixSpectrum::SetActive(bool active) {
  if (active == active_) return;
  active_ = active;
  {
    const std::lock_guard lock(device_.Mutex());
    ring_.fill(0);
    next_ = 0;
  }
  if (active) {
    device_.SetMixTap([this](const float* frames, int count) { Tap(frames, count); });
  } else {
    device_.SetMixTap(nullptr);
  }
}

void TMixSpectrum::Tap(const float* frames, int count) {
  for (int i = 0; i < count; ++i) {
    ring_[static_cast<size_t>(next_)] = 0.5f * (frames[2 * i] + frames[2 * i + 1]);
    next_ = (next_ + 1) % kFrames;
  }
}

void TMixSpectrum::GetSpectrum(TBins& bins) {
  bins.fill(0);
  if (!active_) return;
  std::array<float, kFrames> samples;
  {
    const std::lock_guard lock(device_.Mutex());
    // next_ is the oldest slot: with next_ = 3 the copy takes 3 to 1023, then 0 to 2.
    for (int i = 0; i < kFrames; ++i)
      samples[static_cast<size_t>(i)] = ring_[static_cast<size_t>((next_ + i) % kFrames)];
  }
  for (int i = 0; i < kFrames; ++i)
    samples[static_cast<size_t>(i)] *= window_[static_cast<size_t>(i)];
  std::array<kiss_fft_cpx, kBins + 1> spectrum;
  kiss_fftr(fft_, samples.data(), spectrum.data());
  // The Hann window's coherent gain is 1/2 and a real sine splits between +f and -f: a sine of
  // amplitude a gives a x kFrames / 4 at its bin.
  constexpr float kScale = 4.0f / kFrames;
  for (int i = 0; i < kBins; ++i) {
    const kiss_fft_cpx& c = spectrum[static_cast<size_t>(i)];
    bins[static_cast<size_t>(i)] = std::hypot(c.r, c.i) * kScale;
  }
}

}  // namespace qorvex
