// Writes fog-record seeds: a new fog, and an enabled fog with every field set, a child and a
// byte pattern in its reserved block.
#include <cstdio>
#include <string>

#include "level/fog.h"
#include "../node_records.h"

namespace qorvex::fuzz_seeds::level_fog {

int Main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
    return 2;
  }
  const std::string Folder = argv[1];
  {
    qorvex::TLevel_Fog Fog;
    Fog.Name = "Fog";
    qorvex::fuzz::SaveNodeSeed(Fog, Folder + "/default");

    Fog.Enabled = 1;
    Fog.FogColor = {0.5f, 0.5f, 0.5f, 1.0f};
    Fog.FogMode = 0;
    Fog.FogStart = 1.0f;
    Fog.FogEnd = 64.0f;
    Fog.FogDensity = 0.05f;
    for (size_t Index = 0; Index < Fog.Reserved.size(); ++Index) {
      Fog.Reserved[Index] = static_cast<uint8_t>(Index * 7);
    }
    qorvex::TLevel_RootObject::Create(Fog)->Name = "child";
    qorvex::fuzz::SaveNodeSeed(Fog, Folder + "/enabled");
  }
  qorvex::FlushFreedNodes();
  return 0;
}

}  // namespace qorvex::fuzz_seeds::level_fog
