#pragma once
// The six volume groups, process-wide, each 0..255 and 255 at program start. Group 0
// ("Default") is the master volume and also the group of playlists that name no other; a
// stream's effective volume is round(group x group 0 / 255), so group 0 scales every group,
// itself included. GameSoundVolume (the level sounds' volume of "config.ini") is group 4
// itself, not a second value.
#include <array>
#include <cstdint>
#include <string_view>

namespace qorvex {

inline constexpr int kVolumeGroupCount = 6;

extern std::array<int32_t, kVolumeGroupCount> VolumeGroups;
extern int32_t& GameSoundVolume;

// "Default", "MenuSound", "MenuMusic", "PlayerSound", "GameSound", "GameMusic".
extern const std::array<std::string_view, kVolumeGroupCount> VolumeGroupNames;

void ResetGroupVolumes();
// round(volume x group 0 / 255 x factor) with ties to even, limited to 0..255.
int32_t MasterScaledVolume(int32_t volume, double factor = 1.0);
// MasterScaledVolume of a group's volume. A group outside 0..5 (a byte from a file) counts as
// group 0.
int32_t EffectiveGroupVolume(int group, double factor = 1.0);

}  // namespace qorvex
