#pragma once
// Loopback measuring for sound tests: a TSoundOutput that never pulls (the test renders by
// hand) and can be told to fail, a clean OpenAL environment, and measurements of rendered
// interleaved stereo frames.
#include <string>
#include <vector>

#include "platform/sound_device.h"
#include "platform/sound_output.h"

namespace qorvex::test {

// Points HOME and XDG_CONFIG_HOME at an empty folder for the rest of the process, so no user
// OpenAL configuration applies. Call before the first OpenAL call.
void UseCleanSoundEnvironment();

// An output for hand rendering: starts and opens (after failing the first failOpens opens),
// never calls render.
class ManualSoundOutput : public TSoundOutput {
 public:
  struct State {
    int failOpens = 0;
    bool failStart = false;
    std::vector<std::string> devices;
    int opens = 0;
    std::string lastDriver;
    std::string lastDevice;
  };
  // state must outlive the output.
  explicit ManualSoundOutput(State& state) : state_(state) {}
  bool StartDriver(const std::string& driver) override {
    state_.lastDriver = driver;
    return !state_.failStart;
  }
  void StopDriver() override {}
  std::vector<std::string> DeviceNames() override { return state_.devices; }
  bool Open(const std::string& deviceName, int, TRender) override;
  void Close() override {}

 private:
  State& state_;
};

// The output rate the loopback tests render at.
inline constexpr int kLoopbackRate = 22050;

// An open device (rate, voices) rendered by hand.
std::unique_ptr<TSoundDevice> OpenManualDevice(int rate = kLoopbackRate, int voices = 32);

// seconds of output rendered by hand.
std::vector<float> RenderSpan(TSoundDevice& device, double seconds);
// Root mean square of one channel (0 left, 1 right) of frames [from, to).
double ChannelRms(const std::vector<float>& frames, int channel, size_t from = 0,
                  size_t to = static_cast<size_t>(-1));
// Peak absolute value of one channel.
double ChannelPeak(const std::vector<float>& frames, int channel);
// The frequency of the strongest DFT bin of one channel over the first 4096 frames from
// `from` (resolution rate / 4096).
double DominantFrequency(const std::vector<float>& frames, int channel, int rate, size_t from = 0);

}  // namespace qorvex::test
