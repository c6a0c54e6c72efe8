/*
 * Brings the sound device up and down and passes play, listener and measuring calls on to it or to
 * a named stream. The constructor opens nothing; Init does, and the process-wide availability flag
 * it sets lets later calls through. Close and a failed Init clear that flag, and Init itself needs
 * it, so Init after Close does nothing until the flag is set again. Drivers and driverDevices_ run
 * in parallel: one index gives the name to show and the device to open.
 */
#include "sound/sound_engine.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>

#include "platform/text_encoding.h"
#include "sound/sound_settings.h"
#include "sound/volume_groups.h"

namespace qorvex {

namespace {

TQorSound_SoundEngine* processEngine = nullptr;
std::atomic<uint64_t> lastEngineId{0};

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
      Streams(std::make_unique<TQorSound_Streams>()),
      sleep_(platform.Sleep
                 ? std::move(platform.Sleep)
                 : [](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      queue_(platform.Queue ? platform.Queue : &MainThreadQueue::Process()),
      id_(++lastEngineId),
      device_(std::move(platform.Output)) {
  Random.Randomize();
  // The newest engine takes the place; the destructor empties it only if no later engine has taken
  // it.
  processEngine = this;
}

TQorSound_SoundEngine::~TQorSound_SoundEngine() {
  // Streams first (their voices leave the device), then the drivers, then the device.
  Streams.reset();
  Drivers.reset();
  Close();
  if (processEngine == this) processEngine = nullptr;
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
  // The list must be read before availability is cleared below, because RefreshDrivers does
  // nothing without it.
  if (Drivers->Count() == 0) RefreshDrivers();
  if (Driver == -1) Driver = 0;
  // With 3 entries, 7 becomes 2. With none, 0 becomes -1 and deviceName stays empty, as it does
  // for other negative numbers.
  if (Driver >= Drivers->Count()) Driver = Drivers->Count() - 1;
  std::string deviceName;
  if (Driver >= 0 && static_cast<size_t>(Driver) < driverDevices_.size()) {
    deviceName = driverDevices_[static_cast<size_t>(Driver)];
  }
  const int rate = UsableOutputRate(settings.OutputRate);
  const int voices = UsableSoftwareChannels(settings.SoftwareChannels);
  // Off during the tries, so that running out of them leaves sound off.
  SetSoundLibraryAvailable(false);
  for (int attempt = 1; attempt <= kInitTries; ++attempt) {
    if (device_.Open(rate, voices) && device_.OpenOutput(deviceName)) {
      SetSoundLibraryAvailable(true);
      return;
    }
    // Open may have worked and OpenOutput failed, so the device is closed before the next try. The
    // last failure is not followed by a pause: ten tries wait 9 x 100 ms at most.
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
    // Converted first, since the next line moves the UTF-8 name away.
    Drivers->Add(Utf8ToWindows1252(name));
    driverDevices_.push_back(std::move(name));
  }
}

void TQorSound_SoundEngine::SetListener(const TVec3d& Position, const TVec3d& Rotation) {
  if (!SoundLibraryAvailable()) return;
  // A vector holding NaN or infinity is dropped whole and the last good one stays in use.
  if (IsFinite(Position)) ListenerPosition = Position;
  if (IsFinite(Rotation)) ListenerRotation = Rotation;
  const TVec3d origin{};
  // Without rotation this stays (0, 0, 1) and reaches the device as (0, 0, -1).
  TVec3d facing = Vec3dRotateDeg({0, 0, 1}, origin, ListenerRotation.x, true, false, false);
  facing = Vec3dRotateDeg(facing, origin, ListenerRotation.y, false, true, false);
  const auto single = [](double value) { return static_cast<float>(value); };
  device_.SetListener(
      {single(ListenerPosition.x), single(ListenerPosition.y), single(ListenerPosition.z)},
      {single(facing.x), single(facing.y), single(-facing.z)}, {0, 1, 0});
}

void TQorSound_SoundEngine::PlayEntry(std::string_view StreamName, std::string_view EntryName) {
  TQorSound_StreamEntry* stream = Streams->FindByName(StreamName);
  if (!stream) return;
  // Opening fires events whose handlers may remove the stream; the guard keeps the object alive
  // for the call to Start.
  const TQorSound_StreamEntry::TKeepAlive keep(*stream);
  if (stream->OpenEntryByName(EntryName)) stream->Start();
}

void TQorSound_SoundEngine::PlayNext(std::string_view StreamName, bool RandomChoice) {
  TQorSound_StreamEntry* stream = Streams->FindByName(StreamName);
  if (!stream) return;
  if (stream->CurrentEntry < 0) {
    // RandomChoice has no say here: the stream's own order flag picks the entry.
    PlayEntry(StreamName, "");
    return;
  }
  // Handlers fired by Next may remove the stream; without the guard the flag would be restored on
  // a freed object.
  const TQorSound_StreamEntry::TKeepAlive keep(*stream);
  const bool randomOrder = stream->GetRandomOrder();
  stream->SetRandomOrder(RandomChoice);
  stream->Next(true, true);
  stream->SetRandomOrder(randomOrder);
}

void TQorSound_SoundEngine::StopStream(std::string_view StreamName) {
  if (TQorSound_StreamEntry* stream = Streams->FindByName(StreamName)) stream->Stop();
}

int32_t TQorSound_SoundEngine::GetChannelsPlaying() {
  if (!SoundLibraryAvailable()) return 0;
  return device_.VoicesPlaying();
}

float TQorSound_SoundEngine::GetCPUUsage() {
  if (!SoundLibraryAvailable()) return 0;
  return device_.CpuUsage();
}

void TQorSound_SoundEngine::SetSpectrumActive(bool Active) {
  if (SoundLibraryAvailable()) spectrum_.SetActive(Active);
}

void TQorSound_SoundEngine::GetSpectrum(TMixSpectrum::TBins& Bins) {
  if (SoundLibraryAvailable()) {
    spectrum_.GetSpectrum(Bins);
  } else {
    Bins.fill(0);
  }
}

void ApplyGroupVolume(int32_t Group) {
  TQorSound_SoundEngine* engine = ProcessSoundEngine();
  if (!engine || Group < 0 || Group >= kVolumeGroupCount) return;
  TQorSound_Streams& streams = *engine->Streams;
  for (int32_t i = 0; i < streams.Count(); ++i) {
    TQorSound_StreamEntry* stream = streams.Get(i);
    // A stream whose group number is too high counts as group 0, so a change of group 0 reaches it
    // and a change of another group does not.
    const int own =
        stream->Playlist->VolumeGroup < kVolumeGroupCount ? stream->Playlist->VolumeGroup : 0;
    if (Group == 0 || own == Group) stream->SetGroupVolume(VolumeGroups[static_cast<size_t>(own)]);
  }
}

}  // namespace qorvex
