#include "sound/sound_settings.h"

#include "platform/sound_device.h"

namespace qorvex {

namespace {

// Tested once, at the first sound call (program start): the version string needs a context
// of its own, which must not be made current while a device renders.
struct TLibrary {
  bool available = TSoundDevice::LoopbackAvailable();
  std::string version = available ? TSoundDevice::LibraryVersion() : std::string();
};

TLibrary& Library() {
  static TLibrary library;
  return library;
}

}  // namespace

TSoundHardwareSettings SoundHardwareSettings;

bool SoundLibraryAvailable() { return Library().available; }

void SetSoundLibraryAvailable(bool available) { Library().available = available; }

std::string SoundLibraryVersion() { return Library().version; }

int32_t OutputTypeFromSetting(int32_t value) {
  return value == 0 || value == 1 || value == 3 ? value : 2;
}

int32_t MixerTypeFromSetting(int32_t value) { return value >= 1 && value <= 7 ? value + 3 : 0; }

int32_t UsableOutputRate(int32_t value) { return value >= 8000 && value <= 192000 ? value : 22050; }

int32_t UsableSoftwareChannels(int32_t value) { return value >= 1 && value <= 256 ? value : 32; }

}  // namespace qorvex
