// The world of the "Qor_PathNodes" and "Qor_Bots" tests: a binding harness with the test unit
// "Test_Scene", a game engine (folders of its own) installed as the roots' engine, and a level
// built in code whose "PathNodes" root holds a stray position marker "Marker" first, then five
// path nodes with ids 1 to 5 two metres apart on the x axis, each linked both ways to its
// neighbours. The engine's bots draw from the process generator, seeded with 7.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "engine/engine_game.h"
#include "level/level.h"
#include "level/path_node.h"
#include "scriptbindings/binding_roots.h"
#include "support/binding_harness.h"
#include "support/engine_folders.h"
#include "support/scoped_values.h"

namespace qorvex::test {

class PathBotsWorld {
 public:
  PathBotsWorld();
  ~PathBotsWorld();
  PathBotsWorld(const PathBotsWorld&) = delete;
  PathBotsWorld& operator=(const PathBotsWorld&) = delete;

  // Runs Body in "unit Main" that uses Qor_Level_Root, Qor_PathNodes, Qor_Bots and Test_Scene,
  // with L the level's path-node list and Bots the bot list. False when it did not compile.
  bool RunMain(const std::string& Vars, const std::string& Body);
  // RunMain that must compile and end without a run-time error.
  void RunClean(const std::string& Vars, const std::string& Body);

  TLevel& Level() const { return Engine.Level(); }
  TLevel_RootObject& Root() const { return *Level().PathNodes; }
  // The path node with UniqueID ID (1 to 5).
  TLevel_PathNode* Node(int ID) const { return Nodes.at(static_cast<size_t>(ID - 1)); }
  static int64_t HandleOf(TScriptObject* Object) { return Object->ScriptHandle(); }

  TBindingHarness Harness;
  EngineFolders Folders;
  TQorvexEngine_Game Engine;
  TLevel_RootObject* Marker = nullptr;
  std::vector<TLevel_PathNode*> Nodes;

 private:
  struct TRoots : TScriptBindingRoots {
    explicit TRoots(TQorvexEngine_Game& Running) : Running_(Running) {}
    TQorvexEngine_Base* Engine() const override { return &Running_; }
    TQorvexEngine_Game& Running_;
  };
  ScopedValues Saved_;
  TRoots Roots_{Engine};
};

// The object a routine's result names; nil for nil or a stale handle.
TScriptObject* ResultObject(const TCallOutcome& Outcome);
// A routine's integer (or Boolean) and single results.
int64_t IntegerResult(const TCallOutcome& Outcome);
float SingleResult(const TCallOutcome& Outcome);
// Unit registers under its two names without declaration text and its rows are Expected
// (RowSignature), in order.
void ExpectUnitRows(const TScriptBindingUnit& Unit, const std::string& BindingName,
                    const std::string& ScriptUnitName, const std::vector<std::string>& Expected);

}  // namespace qorvex::test
