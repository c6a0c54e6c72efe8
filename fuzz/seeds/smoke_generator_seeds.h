// Smoke generator seeds of the node-record fuzzer, each under a group: record version 2 as
// written, and a version-1 part (no scripts, no later tags).
#pragma once

#include <string>

#include "core/memory_stream.h"
#include "core/stream.h"
#include "core/stream_reader.h"
#include "level/root_object.h"
#include "level/smoke_generator.h"
#include "../node_records.h"

namespace qorvex::fuzz {

inline void SaveSmokeGeneratorSeeds(const std::string& Folder) {
  TLevel_RootObject Group;
  Group.Name = "Positions";
  auto* Smoke = TLevel_RootObject::Create<TSmokeGenerator>(Group);
  Smoke->Name = "chimney";
  Smoke->SetPosition({2, 0.5, -1});
  Smoke->TexturePackage = "Effects";
  Smoke->TextureName = "smoke";
  Smoke->SetMaxParticles(64);
  Smoke->ParticleColor = {0.8, 0.8, 0.9};
  Smoke->BeforeRenderScript = "Smoke.Before";
  Smoke->AfterRenderScript = "Smoke.After";
  Smoke->TagInt = 3;
  Smoke->TagVec = {1, 2, 3};
  Smoke->TagBool = true;
  SaveNodeSeed(Group, Folder + "/smoke_v2");

  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Group.WriteHeader(Writer);
  Writer.WriteInt32(2);  // child list version
  Writer.WriteInt32(1);
  Smoke->WriteHeader(Writer);
  Smoke->TLevel_PositionMarker::WriteData(Writer);
  Writer.WriteInt32(1);
  for (double Component : {1.0, 1.0, 1.0, 0.0, -0.01, 0.0}) Writer.WriteDouble(Component);
  Writer.WriteString("Effects");
  Writer.WriteString("smoke");
  for (double Setting : {0.05, 0.1, 0.2, 5.0, 0.19, 0.2}) Writer.WriteDouble(Setting);
  Writer.WriteInt32(200);  // MaxParticles
  Writer.WriteInt32(7);    // LiveCount, dropped on reading
  Writer.WriteDouble(0.01);
  Writer.WriteUInt8(1);
  Writer.WriteDouble(0.5);
  Smoke->WriteChildren(Writer);
  Stream.SaveToFile(Folder + "/smoke_v1");
}

}  // namespace qorvex::fuzz
