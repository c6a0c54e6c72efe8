#pragma once
// TMixSpectrum: the frequency spectrum of what the sound device plays. While it is on, the
// device's mix tap keeps the last kFrames frames of the final mix (mono: the mean of the two
// channels, written on the audio thread under the device mutex); GetSpectrum (main thread)
// copies them under the same mutex, applies a Hann window and a real FFT (KISS FFT) and gives
// kBins magnitudes from 0 Hz up to half the output rate, bin i at i x rate / kFrames.
// Scale: a sine of amplitude a in the mix reads a at its bin (a full-scale sine reads 1.0).
// Switched off, or before any mix was rendered, it gives zeros.
#include <array>
#include <vector>

#include "platform/sound_device.h"

struct kiss_fftr_state;

namespace qorvex {

class TMixSpectrum {
 public:
  static constexpr int kFrames = 1024;
  static constexpr int kBins = kFrames / 2;
  using TBins = std::array<float, kBins>;

  // device must outlive the unit.
  explicit TMixSpectrum(TSoundDevice& device);
  ~TMixSpectrum();
  TMixSpectrum(const TMixSpectrum&) = delete;
  TMixSpectrum& operator=(const TMixSpectrum&) = delete;

  void SetActive(bool active);
  bool Active() const { return active_; }
  void GetSpectrum(TBins& bins);

 private:
  void Tap(const float* frames, int count);

  TSoundDevice& device_;
  bool active_ = false;
  // Ring of the last kFrames mono frames; next_ is the oldest. Guarded by the device mutex.
  std::array<float, kFrames> ring_{};
  int next_ = 0;
  std::array<float, kFrames> window_{};
  ::kiss_fftr_state* fft_ = nullptr;
};

}  // namespace qorvex
