/*
 * Holds the group volumes and turns them into effective ones, always scaled by group 0.
 */
#include "sound/volume_groups.h"

#include <algorithm>

#include "core/integer_rounding.h"

namespace qorvex {

std::array<int32_t, kVolumeGroupCount> VolumeGroups = {255, 255, 255, 255, 255, 255};
int32_t& GameSoundVolume = VolumeGroups[4];

const std::array<std::string_view, kVolumeGroupCount> VolumeGroupNames = {
    "Default", "MenuSound", "MenuMusic", "PlayerSound", "GameSound", "GameMusic"};

void ResetGroupVolumes() { VolumeGroups.fill(255); }

int32_t MasterScaledVolume(int32_t volume, double factor) {
  const long double scaled = static_cast<long double>(volume) * VolumeGroups[0] / 255 * factor;
  return static_cast<int32_t>(std::clamp<int64_t>(RoundToInt64(scaled), 0, 255));
}

int32_t EffectiveGroupVolume(int group, double factor) {
  // Group 0 is scaled by itself as well: at 128 it gives 128 x 128 / 255 = 64.25, so 64, while
  // another group at 255 gives 128.
  if (group < 0 || group >= kVolumeGroupCount) group = 0;
  return MasterScaledVolume(VolumeGroups[static_cast<size_t>(group)], factor);
}

}  // namespace qorvex
