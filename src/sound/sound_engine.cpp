#include "sound/sound_engine.h"

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/text_encoding.h"
#include "sound/sound_settings.h"

namespace qorvex {

namespace {

TQorSound_SoundEngine* processEngine = nullptr;

constexpr const char* kDefaultDriverName = "Default";
constexpr const char* kSilentAudioDriver = "dummy";

bool IsFinite(const TVec3d& v) {
  return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

TQorSound_SoundEngine* ProcessSoundEngine() { return processEngine; }

TQorSound_SoundEngine::TQorSound_SoundEngine() : TQorSound_SoundEngine(TSoundEnginePlatform{}) {}

TQorSound_SoundEngine::TQorSound_SoundEngine(TSoundEnginePlatform platform)
    : Drivers(std::make_unique<TQorSound_Drivers>()),
      sleep_(platform.Sleep ? std::move(platform.Sleep)
                            : [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      queue_(platform.Queue ? platform.Queue : &MainThreadQueue::Process()),
      device_(std::move(platform.Output)) {
  processEngine = this;
}

TQorSound_SoundEngine::~TQorSound_SoundEngine() {
  if (processEngine == this) processEngine = nullptr;
  Drivers.reset();
  Close();
}

void TQorSound_SoundEngine::Init(int32_t Driver) {
  if (!SoundLibraryAvailable()) return;
  const TSoundHardwareSettings& settings = SoundHardwareSettings;
  // Output type: 0 is heard nowhere; the others let SDL choose.
  const bool silent = OutputTypeFromSetting(settings.OutputType) == 0;
  if (!device_.StartOutputDriver(silent ? kSilentAudioDriver : "")) {
    SetSoundLibraryAvailable(false);
    return;
  }
  if (Drivers->Count() == 0) RefreshDrivers();
  if (Driver == -1) Driver = 0;
  if (Driver >= Drivers->Count()) Driver = Drivers->Count() - 1;
  std::string deviceName;
  if (Driver >= 0 && static_cast<size_t>(Driver) < driverDevices_.size()) {
    deviceName = driverDevices_[static_cast<size_t>(Driver)];
  }
  const int rate = UsableOutputRate(settings.OutputRate);
  const int voices = UsableSoftwareChannels(settings.SoftwareChannels);
  SetSoundLibraryAvailable(false);
  for (int attempt = 1; attempt <= kInitTries; ++attempt) {
    if (device_.Open(rate, voices) && device_.OpenOutput(deviceName)) {
      SetSoundLibraryAvailable(true);
      return;
    }
    device_.Close();
    if (attempt < kInitTries) sleep_(kRetryPauseMs);
  }
  device_.StopOutputDriver();
}

void TQorSound_SoundEngine::Close() {
  if (!SoundLibraryAvailable()) return;
  device_.Close();
  device_.StopOutputDriver();
  SetSoundLibraryAvailable(false);
}

void TQorSound_SoundEngine::RefreshDrivers() {
  if (!SoundLibraryAvailable()) return;
  Drivers->Clear();
  driverDevices_.clear();
  std::vector<std::string> devices = device_.PlaybackDevices();
  // No devices reported: no drivers, and Init opens the default device.
  if (devices.empty()) return;
  Drivers->Add(kDefaultDriverName);
  driverDevices_.emplace_back();
  for (std::string& name : devices) {
    Drivers->Add(Utf8ToWindows1252(name));
    driverDevices_.push_back(std::move(name));
  }
}

void TQorSound_SoundEngine::SetListener(const TVec3d& Position, const TVec3d& Rotation) {
  if (!SoundLibraryAvailable()) return;
  if (IsFinite(Position)) ListenerPosition = Position;
  if (IsFinite(Rotation)) ListenerRotation = Rotation;
  const TVec3d origin{};
  TVec3d facing = Vec3dRotateDeg({0, 0, 1}, origin, ListenerRotation.x, true, false, false);
  facing = Vec3dRotateDeg(facing, origin, ListenerRotation.y, false, true, false);
  const auto single = [](double value) { return static_cast<float>(value); };
  device_.SetListener({single(ListenerPosition.x), single(ListenerPosition.y), single(ListenerPosition.z)},
                      {single(facing.x), single(facing.y), single(-facing.z)}, {0, 1, 0});
}

int32_t TQorSound_SoundEngine::GetChannelsPlaying() {
  if (!SoundLibraryAvailable()) return 0;
  return device_.VoicesPlaying();
}

float TQorSound_SoundEngine::GetCPUUsage() {
  if (!SoundLibraryAvailable()) return 0;
  return device_.CpuUsage();
}

}  // namespace qorvex
