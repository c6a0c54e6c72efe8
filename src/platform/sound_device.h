#pragma once
// TSoundDevice: the one mixer, an OpenAL Soft loopback device rendering float stereo at the
// output rate. HRTF and the output limiter are switched off by context attribute, whatever the
// user's OpenAL configuration says, so the same voices render the same mix everywhere.
//
// Two ways to drive it: an output (TSoundOutput, the viewer's SDL audio device) whose thread
// pulls blocks through Render, or the caller calling Render itself (tests: deterministic).
// Render is the render step: in slices of kRenderSlice frames it services the voices (streams
// decode ahead, ends are detected) and lets OpenAL mix; the mix tap sees every slice.
//
// Threads: the audio thread runs the render step and nothing else. One mutex (Mutex()) guards
// the voices and every OpenAL call between it and the main thread; TSoundVoice takes it for
// each call. Callbacks that run inside the render step (end reports, the mix tap) hold it and
// must only hand their data on.
//
// Voices register themselves while open. Close detaches them (their OpenAL objects freed), so
// a voice that outlives an open device only fails.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/sound_output.h"

// OpenAL's ALCdevice and ALCcontext.
struct ALCdevice_struct;
struct ALCcontext_struct;

namespace qorvex {

class TSoundVoice;

// A point or direction in OpenAL's (right-handed) space.
struct TSoundVector {
  float x = 0, y = 0, z = 0;
};

class TSoundDevice {
 public:
  static constexpr int kRenderSlice = 256;
  // Called inside the render step with each rendered slice (interleaved stereo).
  using TMixTap = std::function<void(const float* frames, int count)>;

  // output nil: SDL's.
  explicit TSoundDevice(std::unique_ptr<TSoundOutput> output = nullptr);
  ~TSoundDevice();
  TSoundDevice(const TSoundDevice&) = delete;
  TSoundDevice& operator=(const TSoundDevice&) = delete;

  // Whether this OpenAL offers ALC_SOFT_loopback.
  static bool LoopbackAvailable();
  // OpenAL's version and renderer, "1.1 ALSOFT 1.19.1 (OpenAL Soft)".
  static std::string LibraryVersion();

  // Opens the loopback device at outputRate with at most maxVoices playing at once.
  bool Open(int outputRate, int maxVoices);
  // Closes the output and the device; open voices are detached.
  void Close();
  bool IsOpen() const { return device_ != nullptr; }
  int OutputRate() const { return outputRate_; }
  int MaxVoices() const { return maxVoices_; }

  // The output (see TSoundOutput). OpenOutput needs an open device.
  bool StartOutputDriver(const std::string& driver);
  void StopOutputDriver();
  std::vector<std::string> PlaybackDevices();
  bool OpenOutput(const std::string& deviceName);
  void CloseOutput();

  // The render step: fills count interleaved stereo frames (silence while closed).
  void Render(float* frames, int count);
  void SetMixTap(TMixTap tap);

  // The listener: position, facing ("at") and up vectors.
  void SetListener(const TSoundVector& position, const TSoundVector& at, const TSoundVector& up);
  TSoundVector ListenerAt();

  // Voices started and not yet stopped or ended (paused ones count).
  int VoicesPlaying();
  // The share of time spent in the render step, in percent of the time rendered (averaged).
  float CpuUsage() const { return cpuUsage_.load(); }

  std::mutex& Mutex() { return mutex_; }

 private:
  friend class TSoundVoice;
  // Under Mutex(): makes this device's context current for the calling thread's AL calls.
  void MakeCurrent();
  void Attach(TSoundVoice* voice);
  void Detach(TSoundVoice* voice);
  // Under Mutex(): whether one more voice may start (voice itself not counted).
  bool HasFreeVoice(const TSoundVoice* voice) const;
  void RenderSlice(float* frames, int count);

  std::unique_ptr<TSoundOutput> output_;
  std::mutex mutex_;
  ::ALCdevice_struct* device_ = nullptr;
  ::ALCcontext_struct* context_ = nullptr;
  int outputRate_ = 0;
  int maxVoices_ = 0;
  std::vector<TSoundVoice*> voices_;
  TMixTap mixTap_;
  std::atomic<float> cpuUsage_{0};
};

}  // namespace qorvex
