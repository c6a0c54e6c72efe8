/*
 * Mixes the attached voices into float stereo blocks in an OpenAL context that never touches the
 * hardware itself. Open builds the context from fixed attributes; an output or a direct caller
 * then asks Render for blocks, which cuts them into slices, and each slice services the voices
 * before OpenAL mixes them. The mutex is taken anew for each slice, so calls from other threads
 * can get in during a long block. Voices are held by plain pointer and are not owned: they attach
 * when opened and must detach before they die.
 */
#include "platform/sound_device.h"

#define AL_ALEXT_PROTOTYPES
#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "platform/sound_voice.h"

namespace qorvex {

namespace {

// Sources OpenAL may create: open voices hold one each, playing or not.
constexpr ALCint kMonoSources = 512;
constexpr ALCint kStereoSources = 512;
// Weight of the newest render call in the averaged CPU share.
constexpr float kCpuSmoothing = 0.25f;

}  // namespace

TSoundDevice::TSoundDevice(std::unique_ptr<TSoundOutput> output)
    : output_(output ? std::move(output) : MakeSdlSoundOutput()) {}

// Close comes first, so no render call is running when the context goes. The driver stops last,
// because the output's device lives inside it.
TSoundDevice::~TSoundDevice() {
  Close();
  StopOutputDriver();
}

bool TSoundDevice::LoopbackAvailable() {
  return alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") == ALC_TRUE;
}

std::string TSoundDevice::LibraryVersion() {
  // AL strings need a current context; a short-lived loopback one is enough.
  if (!LoopbackAvailable()) return {};
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) return {};
  std::string text;
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, 22050,
                               0};
  if (ALCcontext* context = alcCreateContext(device, attributes)) {
    // The current context is shared by the whole process, so the one found here is put back, and
    // that must happen before the short-lived context is destroyed.
    ALCcontext* previous = alcGetCurrentContext();
    alcMakeContextCurrent(context);
    const char* version = alGetString(AL_VERSION);
    const char* renderer = alGetString(AL_RENDERER);
    // The strings belong to OpenAL; they are copied while the context still exists.
    text = std::string(version ? version : "") + " (" + (renderer ? renderer : "") + ")";
    alcMakeContextCurrent(previous);
    alcDestroyContext(context);
  }
  alcCloseDevice(device);
  return text;
}

bool TSoundDevice::Open(int outputRate, int maxVoices) {
  // Opening again starts from nothing: voices of the earlier device are detached and have to be
  // opened anew.
  Close();
  if (!LoopbackAvailable()) return false;
  ALCdevice* device = alcLoopbackOpenDeviceSOFT(nullptr);
  if (!device) return false;
  if (!alcIsRenderFormatSupportedSOFT(device, outputRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
    alcCloseDevice(device);
    return false;
  }
  const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT,
                               ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                               ALC_FREQUENCY, outputRate,
                               ALC_HRTF_SOFT, ALC_FALSE,
                               ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE,
                               ALC_MONO_SOURCES, kMonoSources,
                               ALC_STEREO_SOURCES, kStereoSources,
                               0};
  ALCcontext* context = alcCreateContext(device, attributes);
  if (!context) {
    alcCloseDevice(device);
    return false;
  }
  // The members change only after each step that can fail has succeeded, so a failed Open leaves
  // the device closed.
  const std::lock_guard lock(mutex_);
  device_ = device;
  context_ = context;
  outputRate_ = outputRate;
  maxVoices_ = maxVoices;
  MakeCurrent();
  // Gain is min / (min + rolloff * (distance - min)), with the distance first clamped to min..max.
  // With min 10 and rolloff 1, a voice at 20 plays at 10 / (10 + 10) = 0.5, one at 5 at full gain,
  // and beyond max it gets no quieter.
  alDistanceModel(AL_INVERSE_DISTANCE_CLAMPED);
  alDopplerFactor(0.0f);
  return true;
}

void TSoundDevice::Close() {
  // The output's thread takes the mutex in Render: stop it before taking it here.
  CloseOutput();
  const std::lock_guard lock(mutex_);
  if (!device_) return;
  // ReleaseAl deletes objects in whichever context is current, so it has to be this one.
  MakeCurrent();
  for (TSoundVoice* voice : voices_) {
    voice->ReleaseAl();
    // With the pointer cleared, the voice's later calls find no device and its destructor leaves
    // the list alone.
    voice->device_ = nullptr;
  }
  voices_.clear();
  alcMakeContextCurrent(nullptr);
  alcDestroyContext(context_);
  alcCloseDevice(device_);
  context_ = nullptr;
  device_ = nullptr;
  outputRate_ = 0;
  maxVoices_ = 0;
  cpuUsage_ = 0;
}

bool TSoundDevice::StartOutputDriver(const std::string& driver) {
  return output_->StartDriver(driver);
}

void TSoundDevice::StopOutputDriver() {
  CloseOutput();
  output_->StopDriver();
}

std::vector<std::string> TSoundDevice::PlaybackDevices() { return output_->DeviceNames(); }

bool TSoundDevice::OpenOutput(const std::string& deviceName) {
  if (!IsOpen()) return false;
  // The lambda holds this, so the output must be closed before the device object dies; the
  // destructor sees to that.
  return output_->Open(deviceName, outputRate_,
                       [this](float* frames, int count) { Render(frames, count); });
}

void TSoundDevice::CloseOutput() { output_->Close(); }

void TSoundDevice::Render(float* frames, int count) {
  const auto start = std::chrono::steady_clock::now();
  // A block of 600 frames is rendered as 256, 256 and 88. The offset is doubled because each frame
  // is two floats.
  for (int done = 0; done < count;) {
    const int n = std::min(kRenderSlice, count - done);
    RenderSlice(frames + 2 * done, n);
    done += n;
  }
  const int rate = outputRate_;
  if (rate <= 0 || count <= 0) return;
  const double spent =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // 1024 frames at 44100 Hz last 23.2 ms, so 2.32 ms of work is 10 percent. Waiting for the mutex
  // counts as work. An old value of 0 means no history and takes the share whole; otherwise 10
  // followed by 30 gives 10 + 0.25 * 20 = 15.
  const auto share = static_cast<float>(100.0 * spent * rate / count);
  const float old = cpuUsage_.load();
  cpuUsage_ = old == 0 ? share : old + kCpuSmoothing * (share - old);
}

void TSoundDevice::RenderSlice(float* frames, int count) {
  const std::lock_guard lock(mutex_);
  if (!device_) {
    std::memset(frames, 0, sizeof(float) * 2 * static_cast<size_t>(count));
    return;
  }
  MakeCurrent();
  // Servicing comes before the mix so that refilled queues are there for OpenAL to consume. The
  // loop walks voices_ with a non-recursive mutex held, so an end callback must not call back into
  // a voice or the device.
  for (TSoundVoice* voice : voices_) voice->Service();
  alcRenderSamplesSOFT(device_, frames, count);
  if (mixTap_) mixTap_(frames, count);
}

// The tap runs under the same mutex, so once this returns the old tap is not running and will not
// be called again. An empty one turns tapping off.
void TSoundDevice::SetMixTap(TMixTap tap) {
  const std::lock_guard lock(mutex_);
  mixTap_ = std::move(tap);
}

void TSoundDevice::SetListener(const TSoundVector& position, const TSoundVector& at,
                               const TSoundVector& up) {
  const std::lock_guard lock(mutex_);
  if (!device_) return;
  MakeCurrent();
  alListener3f(AL_POSITION, position.x, position.y, position.z);
  // OpenAL takes both vectors as one array, facing first; ListenerAt reads back the first three
  // values.
  const ALfloat orientation[] = {at.x, at.y, at.z, up.x, up.y, up.z};
  alListenerfv(AL_ORIENTATION, orientation);
}

TSoundVector TSoundDevice::ListenerAt() {
  const std::lock_guard lock(mutex_);
  if (!device_) return {};
  MakeCurrent();
  ALfloat orientation[6] = {};
  alGetListenerfv(AL_ORIENTATION, orientation);
  return {orientation[0], orientation[1], orientation[2]};
}

// Counts the voices' own flags, so a sample that has just run out may still count until the next
// slice services it.
int TSoundDevice::VoicesPlaying() {
  const std::lock_guard lock(mutex_);
  return static_cast<int>(std::count_if(voices_.begin(), voices_.end(),
                                        [](const TSoundVoice* voice) { return voice->playing_; }));
}

void TSoundDevice::MakeCurrent() {
  if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
}

void TSoundDevice::Attach(TSoundVoice* voice) { voices_.push_back(voice); }

void TSoundDevice::Detach(TSoundVoice* voice) { std::erase(voices_, voice); }

// With maxVoices_ at 32, a voice may start beside 31 others but not beside 32. Paused voices keep
// their place.
bool TSoundDevice::HasFreeVoice(const TSoundVoice* voice) const {
  const auto others = std::count_if(voices_.begin(), voices_.end(), [voice](const TSoundVoice* v) {
    return v != voice && v->playing_;
  });
  return others < maxVoices_;
}

}  // namespace qorvex
