#pragma once
// TSoundOutput: where the rendered mix goes. The viewer's output is an SDL audio device whose
// callback (SDL's audio thread) pulls float stereo blocks from the render step; tests inject
// outputs of their own (one that never pulls, so the test renders by hand, or one that fails).
// OpenAL never opens a playback device of its own: a machine without a sound card fails at SDL.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qorvex {

class TSoundOutput {
 public:
  // Fills frames interleaved stereo frames; called on the output's own thread.
  using TRender = std::function<void(float* frames, int count)>;

  virtual ~TSoundOutput() = default;
  // Starts the audio system with a driver ("dummy", "alsa"...; empty: the system's choice,
  // where SDL_AUDIODRIVER is honoured); false when it cannot start.
  virtual bool StartDriver(const std::string& driver) = 0;
  virtual void StopDriver() = 0;
  // The playback devices of the started driver, UTF-8, in the system's order.
  virtual std::vector<std::string> DeviceNames() = 0;
  // Opens a device (empty: the default one) for float stereo at rate and starts pulling from
  // render; false when it cannot.
  virtual bool Open(const std::string& deviceName, int rate, TRender render) = 0;
  // Stops pulling: when it returns, render is not running and will not run again.
  virtual void Close() = 0;
};

std::unique_ptr<TSoundOutput> MakeSdlSoundOutput();

}  // namespace qorvex
