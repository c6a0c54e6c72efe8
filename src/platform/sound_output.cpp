/*
 * Plays the mix through an SDL audio device whose callback thread asks the stored render function
 * for each block. StartDriver has to succeed before DeviceNames or Open can give anything, and
 * StopDriver closes the device before it leaves the audio subsystem.
 */
#include "platform/sound_output.h"

#include <SDL.h>

namespace qorvex {

namespace {

// SDL2 audio: the subsystem is reference counted, so the viewer's video init is not disturbed.
class TSdlSoundOutput final : public TSoundOutput {
 public:
  ~TSdlSoundOutput() override {
    Close();
    StopDriver();
  }

  bool StartDriver(const std::string& driver) override {
    StopDriver();
    // A named driver overrides SDL_AUDIODRIVER; without one the variable decides.
    if (!driver.empty()) {
      SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver.c_str(), SDL_HINT_OVERRIDE);
    }
    started_ = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    // SDL reads the hint during the init above; left in place, it would also decide a later start
    // that names no driver.
    SDL_ResetHint(SDL_HINT_AUDIODRIVER);
    return started_;
  }

  void StopDriver() override {
    if (!started_) return;
    Close();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    started_ = false;
  }

  std::vector<std::string> DeviceNames() override {
    std::vector<std::string> names;
    if (!started_) return names;
    // SDL gives -1 when it cannot list the devices; the loop then does not run and the list stays
    // empty.
    const int count = SDL_GetNumAudioDevices(0);
    for (int i = 0; i < count; ++i) {
      const char* name = SDL_GetAudioDeviceName(i, 0);
      names.emplace_back(name ? name : "");
    }
    return names;
  }

  bool Open(const std::string& deviceName, int rate, TRender render) override {
    Close();
    if (!started_) return false;
    // The callback reads render_ without a lock, so it is replaced only while no device is open.
    render_ = std::move(render);
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &TSdlSoundOutput::Callback;
    want.userdata = this;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to what the hardware wants.
    device_ =
        SDL_OpenAudioDevice(deviceName.empty() ? nullptr : deviceName.c_str(), 0, &want, &have, 0);
    if (device_ == 0) return false;
    // SDL opens a device paused; the callback starts with this call.
    SDL_PauseAudioDevice(device_, 0);
    return true;
  }

  void Close() override {
    // SDL waits for a running callback here, so afterwards render_ is no longer in use.
    if (device_ != 0) SDL_CloseAudioDevice(device_);
    device_ = 0;
  }

 private:
  static void Callback(void* user, Uint8* stream, int length) {
    auto* self = static_cast<TSdlSoundOutput*>(user);
    // The length is in bytes and a stereo float frame takes 8: 8192 bytes are 1024 frames.
    self->render_(reinterpret_cast<float*>(stream), length / static_cast<int>(2 * sizeof(float)));
  }

  bool started_ = false;
  SDL_AudioDeviceID device_ = 0;
  TRender render_;
};

}  // namespace

std::unique_ptr<TSoundOutput> MakeSdlSoundOutput() { return std::make_unique<TSdlSoundOutput>(); }

}  // namespace qorvex
