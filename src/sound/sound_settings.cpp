#include "sound/sound_settings.h"

#include "platform/sound_device.h"

namespace qorvex {

namespace {

bool& AvailableFlag() {
  static bool available = TSoundDevice::LoopbackAvailable();
  return available;
}

}  // namespace

TSoundHardwareSettings SoundHardwareSettings;

bool SoundLibraryAvailable() { return AvailableFlag(); }

void SetSoundLibraryAvailable(bool available) { AvailableFlag() = available; }

std::string SoundLibraryVersion() { return TSoundDevice::LibraryVersion(); }

int32_t OutputTypeFromSetting(int32_t value) {
  return value == 0 || value == 1 || value == 3 ? value : 2;
}

int32_t MixerTypeFromSetting(int32_t value) { return value >= 1 && value <= 7 ? value + 3 : 0; }

int32_t UsableOutputRate(int32_t value) { return value >= 8000 && value <= 192000 ? value : 22050; }

int32_t UsableSoftwareChannels(int32_t value) { return value >= 1 && value <= 256 ? value : 32; }

}  // namespace qorvex
