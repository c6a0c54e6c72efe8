#pragma once
// Process-wide sound settings: whether the sound library may be used at all, its version for
// the error report, and the hardware settings that the configuration fills before the sound
// engine's Init.
//
// Availability starts true when OpenAL Soft offers ALC_SOFT_loopback (tested at first use, in
// place of the library's version test); Init clears it before its first try and sets it on a
// successful open, Close clears it. While it is false every sound operation does nothing and
// returns 0, false or nil; nothing is reported.
#include <cstdint>
#include <string>

namespace qorvex {

bool SoundLibraryAvailable();
void SetSoundLibraryAvailable(bool available);
// The error report's "Sound library" line: OpenAL's version and renderer strings.
std::string SoundLibraryVersion();

// The [Sound] settings of "config.ini".
struct TSoundHardwareSettings {
  // 0 no sound (SDL's dummy driver: time passes, nothing is heard), 1 to 3 the system's driver.
  int32_t OutputType = 2;
  // Voices playing at once.
  int32_t SoftwareChannels = 32;
  int32_t OutputRate = 22050;
  // Index into the engine's Drivers; -1 the first.
  int32_t Driver = -1;
  // The mapped "HW_MixerType"; kept, selects nothing: the mixer is fixed.
  int32_t MixerType = 0;
};

extern TSoundHardwareSettings SoundHardwareSettings;

// 0, 1 and 3 stay; every other value becomes 2.
int32_t OutputTypeFromSetting(int32_t value);
// 1..7 give 4..10; every other value 0.
int32_t MixerTypeFromSetting(int32_t value);
// Values the mixer can use: a rate outside 8000..192000 gives 22050, a channel count outside
// 1..256 gives 32 (a typo neither silences the program nor asks for an absurd mixer).
int32_t UsableOutputRate(int32_t value);
int32_t UsableSoftwareChannels(int32_t value);

}  // namespace qorvex
