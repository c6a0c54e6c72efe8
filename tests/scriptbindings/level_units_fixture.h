// The world of the "Qor_Level" and "Qor_Level_Portals" tests: a binding harness with the test
// unit "Test_Scene" whose manager is the process's ScriptManager, an engine built as the engine tests build it (folders of its own, no
// script manager of its own) installed as the roots' engine, and the map fixture's level
// written without lightmaps, so that loading it uploads no texture and needs no GL context.
#pragma once

#include <cstdint>
#include <string>

#include "engine/engine_base.h"
#include "level/level.h"
#include "scriptbindings/binding_roots.h"
#include "support/binding_harness.h"
#include "support/engine_folders.h"
#include "support/scoped_values.h"

namespace qorvex::test {

class LevelUnitsWorld {
 public:
  LevelUnitsWorld();
  ~LevelUnitsWorld();
  LevelUnitsWorld(const LevelUnitsWorld&) = delete;
  LevelUnitsWorld& operator=(const LevelUnitsWorld&) = delete;

  // Loads the fixture map into the engine's level (again).
  void LoadFixtureMap();
  // Runs Body in "unit Main" that uses both units, "Qor_Level_Root" and "Test_Scene", with Lv
  // the engine's level from Qor_Level_GetLevel. False when it did not compile.
  bool RunMain(const std::string& Vars, const std::string& Body);

  TLevel& Level() const { return Engine.Level(); }
  // The fixture's rooms once loaded: 0 "Hall", 1 "Gallery".
  TLevelRoom& Room(int Index) const { return *Level().Rooms.at(static_cast<size_t>(Index)); }
  static int64_t HandleOf(TScriptObject* Object) { return Object->ScriptHandle(); }

  TBindingHarness Harness;
  // Before the engine, so that the engine unloads its level's scripts from the manager while it is
  // still the process's.
  ProcessScriptManager Installed_{Harness.Manager};
  EngineFolders Folders;
  TQorvexEngine_Base Engine;
  std::string MapFile;  // system form

 private:
  struct EngineRoots : TScriptBindingRoots {
    explicit EngineRoots(TQorvexEngine_Base& Running) : Running_(Running) {}
    TQorvexEngine_Base* Engine() const override { return &Running_; }
    TQorvexEngine_Base& Running_;
  };
  EngineRoots Roots_{Engine};
  ScopedValues Saved_;
};

}  // namespace qorvex::test
