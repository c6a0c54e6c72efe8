// Lens flare seeds of the node-record fuzzer: a group of a default flare and one with every
// field changed, and a flare whose segment, ray and ghost counts are the largest int32.
#pragma once

#include <string>

#include "level/lens_flare.h"
#include "level/root_object.h"
#include "../node_records.h"

namespace qorvex::fuzz {

inline void SaveLensFlareSeeds(const std::string& Folder) {
  TLevel_RootObject Group;
  Group.Name = "Flares";
  TLevel_RootObject::Create<TLevel_LensFlare>(Group)->SetPosition({0, 3, 0});
  auto* Changed = TLevel_RootObject::Create<TLevel_LensFlare>(Group);
  Changed->SetPosition({4, 3, -2});
  Changed->FlareSize = 0.8f;
  Changed->FlareYScale = 0.5f;
  Changed->FlareSeed = -42;
  Changed->FadeStartDistance = 10;
  Changed->MaxDistance = 30;
  Changed->FadeSpeed = 6;
  Changed->RayCount = 7;
  Changed->RayWidth = 1;
  Changed->GhostCount = 3;
  Changed->Segments = 12;
  Changed->FlareParts = TLevel_LensFlare::kGlow | TLevel_LensFlare::kHaloAndGhosts;
  Changed->RingColors = {TVec4f{0, 1, 0, 0.5f}, TVec4f{0, 0, 1, 0.25f}};
  SaveNodeSeed(Group, Folder + "/flares");

  TLevel_LensFlare Huge;
  Huge.Segments = Huge.RayCount = Huge.GhostCount = 2147483647;
  SaveNodeSeed(Huge, Folder + "/flare_huge_counts");
}

}  // namespace qorvex::fuzz
