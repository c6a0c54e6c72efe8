// The world of the "Qor_TexturePool", "Qor_GlobalVariables" and "Qor_DebugUtils" tests: a
// binding harness whose manager is the process's ScriptManager while the world lives, recording
// roots (the log lines, and an engine once a test made one) and the test unit "Test_Service":
//   Test_Service_FillGlobals(Count)             Count new names, by the engine's setters
//   Test_Service_SetLongString(Name, Length)    a string slot of Length bytes, by the engine
//   Test_Service_FreePools                      frees every pool of the engine's level
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/engine_base.h"
#include "scriptbindings/binding_roots.h"
#include "support/binding_harness.h"

namespace qorvex::test {

struct TLogLine {
  std::string Line;
  std::string Color;
  bool operator==(const TLogLine&) const = default;
};

class ServiceUnitsWorld {
 public:
  ServiceUnitsWorld();
  ~ServiceUnitsWorld();
  ServiceUnitsWorld(const ServiceUnitsWorld&) = delete;
  ServiceUnitsWorld& operator=(const ServiceUnitsWorld&) = delete;

  // An engine for the roots, its level holding two pools: "Walls" (textures "wall" red,
  // "floor" green, "broken" with undecodable data; before-bind script "Units.BeforeBind") and
  // "Doors" (texture "door" blue).
  void MakeEngineWithPools();
  // Runs Body in "unit Main" that uses the three units and Test_Service, with the variables
  // Vars. The log and the reports of earlier runs are dropped first. False when it did not
  // compile.
  bool RunMain(const std::string& Vars, const std::string& Body);
  // The texts of the log lines.
  std::vector<std::string> LogTexts() const;
  TQorScript_GlobalVariables& Variables() { return Harness.Manager.Variables; }

  TBindingHarness Harness;
  std::vector<TLogLine> Log;
  std::unique_ptr<TQorvexEngine_Base> Engine;

 private:
  struct TRoots : TScriptBindingRoots {
    explicit TRoots(ServiceUnitsWorld& Owner) : World(Owner) {}
    TQorvexEngine_Base* Engine() const override { return World.Engine.get(); }
    void AddLog(const std::string& Line, const std::string& Color) override {
      World.Log.push_back({Line, Color});
    }
    ServiceUnitsWorld& World;
  };
  TRoots Roots_{*this};
  ProcessScriptManager Installed_{Harness.Manager};
};

}  // namespace qorvex::test
