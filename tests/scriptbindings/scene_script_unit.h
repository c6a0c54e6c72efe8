// The test unit "Test_Scene" of the scene-unit tests: it hands the nodes and lists a test names
// to scripts and records what scripts log.
//   Test_Scene_Node, _List, _Object, _Cube, _Smoke, _Room, _Surface (Name): the named object as that
//   class, nil when it is missing or of another class; Test_Scene_AsPolygon (Name): the named
//   object of any class, declared as TLevel_Polygon; Test_Scene_Log(Text); Test_Scene_Single(Value)
//   records a single; Test_Scene_EventPortal: the script manager's event object when it is a
//   portal (what "Qor_ScriptManager_GetEventObject" gives a portal's scripts), else nil.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "scriptbindings/binding_unit.h"

namespace qorvex::test {

std::map<std::string, TScriptObject*>& SceneObjects();
std::vector<std::string>& SceneLog();
std::vector<float>& SceneSingles();
const TScriptBindingUnit& SceneBindingUnit();

}  // namespace qorvex::test
