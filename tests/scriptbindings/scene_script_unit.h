// The test unit "Test_Scene" of the scene-unit tests: it hands the nodes and lists a test names
// to scripts and records what scripts log.
//   Test_Scene_Node, _List, _Object, _Cube, _Smoke, _Room, _Surface (Name): the named object as
//   that class, nil when it is missing or of another class; Test_Scene_AsPolygon (Name): the
//   named object of any class, declared as TLevel_Polygon; Test_Scene_Log(Text);
//   Test_Scene_Single(Value) records a single.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "scriptbindings/binding_unit.h"
#include "support/binding_harness.h"

namespace qorvex::test {

std::map<std::string, TScriptObject*>& SceneObjects();
std::vector<std::string>& SceneLog();
std::vector<float>& SceneSingles();
const TScriptBindingUnit& SceneBindingUnit();

// A unit "Main" of the surface units and Test_Scene: S is the surface Name, P the object Name as
// a polygon, R, G, B and A singles for Body.
std::string SurfaceScript(const std::string& Name, const std::string& Body);

// A harness with Test_Scene for the surface-unit tests; the scene's objects, log and singles are
// emptied around each test.
class SurfaceScripts {
 protected:
  SurfaceScripts();
  ~SurfaceScripts();
  // Runs SurfaceScript(Name, Body), which must compile and end without a run-time error.
  void RunOn(const std::string& Name, const std::string& Body);

  TBindingHarness Harness{{&SceneBindingUnit()}};
};

}  // namespace qorvex::test
