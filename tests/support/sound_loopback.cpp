/*
 * Renders a sound device by hand and measures what comes out, with no real audio output involved.
 * OpenManualDevice puts a device on an output that leaves rendering to the test, RenderSpan draws
 * stereo frames from it, and the measuring functions each read one channel of such frames.
 */
#include "support/sound_loopback.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "support/temp_dir.h"

namespace qorvex::test {

void UseCleanSoundEnvironment() {
  // Made on the first call and kept to the end of the process; later calls set the same folder
  // again.
  static const auto home = std::make_unique<TempDir>();
  setenv("HOME", home->path().c_str(), 1);
  setenv("XDG_CONFIG_HOME", home->path().c_str(), 1);
}

bool ManualSoundOutput::Open(const std::string& deviceName, int, TRender) {
  ++state_.opens;
  state_.lastDevice = deviceName;
  // Counts down: failOpens = 2 refuses two opens and accepts the third. Refused opens count in
  // state_.opens too.
  if (state_.failOpens > 0) {
    --state_.failOpens;
    return false;
  }
  return true;
}

std::unique_ptr<TSoundDevice> OpenManualDevice(int rate, int voices) {
  UseCleanSoundEnvironment();
  // Static because the output keeps a reference to its state, which must outlive the returned
  // device.
  static ManualSoundOutput::State unused;
  auto device = std::make_unique<TSoundDevice>(std::make_unique<ManualSoundOutput>(unused));
  if (!device->Open(rate, voices)) return nullptr;
  return device;
}

std::vector<float> RenderSpan(TSoundDevice& device, double seconds) {
  const auto frames = static_cast<int>(std::lround(seconds * device.OutputRate()));
  std::vector<float> out(static_cast<size_t>(frames) * 2);
  device.Render(out.data(), frames);
  return out;
}

double ChannelRms(const std::vector<float>& frames, int channel, size_t from, size_t to) {
  // Cuts the default end, the largest size_t, to the frame count. An empty range then gives 0
  // instead of a division by zero.
  to = std::min(to, frames.size() / 2);
  if (from >= to) return 0;
  double sum = 0;
  for (size_t i = from; i < to; ++i) {
    const double v = frames[2 * i + static_cast<size_t>(channel)];
    sum += v * v;
  }
  return std::sqrt(sum / static_cast<double>(to - from));
}

double ChannelPeak(const std::vector<float>& frames, int channel) {
  double peak = 0;
  for (size_t i = static_cast<size_t>(channel); i < frames.size(); i += 2) {
    peak = std::max(peak, std::abs(static_cast<double>(frames[i])));
  }
  return peak;
}

double DominantFrequency(const std::vector<float>& frames, int channel, int rate, size_t from) {
  constexpr size_t kBlock = 4096;
  // Needs a whole block after from; shorter input gives 0, as silence does.
  if (frames.size() / 2 < from + kBlock) return 0;
  size_t best = 0;
  double bestPower = 0;
  // Bin 0, the constant offset, is left out, and the search ends below half the sample rate.
  for (size_t bin = 1; bin < kBlock / 2; ++bin) {
    // Goertzel: one bin's power without a table of sines.
    const double coefficient = 2 * std::cos(2 * M_PI * static_cast<double>(bin) / kBlock);
    double previous = 0, beforePrevious = 0;
    for (size_t i = 0; i < kBlock; ++i) {
      const double v = frames[2 * (from + i) + static_cast<size_t>(channel)];
      const double current = v + coefficient * previous - beforePrevious;
      beforePrevious = previous;
      previous = current;
    }
    const double power = previous * previous + beforePrevious * beforePrevious -
                         coefficient * previous * beforePrevious;
    if (power > bestPower) {
      bestPower = power;
      best = bin;
    }
  }
  // At 22050 Hz a bin is about 5.38 Hz wide, so a 440 Hz tone peaks in bin 82 and reads as about
  // 441.4.
  return static_cast<double>(best) * rate / kBlock;
}

}  // namespace qorvex::test
