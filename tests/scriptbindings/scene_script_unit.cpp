/*
 * Gives scripts a way to reach the objects of a C++ test and to report back. A test puts its
 * objects under names in SceneObjects, the unit's routines look them up there, and what a script
 * logs lands in SceneLog and SceneSingles for the test to compare. All three are shared by the
 * whole test program, so they have to be emptied between tests; the map holds plain pointers and
 * owns nothing.
 */
#include "scene_script_unit.h"

#include <gtest/gtest.h>

#include "level/cube.h"
#include "level/level_room.h"
#include "level/object_list.h"
#include "level/polygon.h"
#include "level/root_object.h"
#include "level/smoke_generator.h"

namespace qorvex::test {

namespace {

template <class T>
T* SceneObject(const std::string& Name) {
  const auto Found = SceneObjects().find(Name);
  return Found == SceneObjects().end() ? nullptr : dynamic_cast<T*>(Found->second);
}
// Returns the object without a cast to TLevel_Polygon, so a script can hold an object of the wrong
// class under that type and a test can see how the routines take it.
TResultAs<TLevel_Polygon> AsPolygon(const std::string& Name) {
  return {SceneObject<TScriptObject>(Name)};
}
void Log(const std::string& Text) { SceneLog().push_back(Text); }
void Single(float Value) { SceneSingles().push_back(Value); }

}  // namespace

std::map<std::string, TScriptObject*>& SceneObjects() {
  static std::map<std::string, TScriptObject*> Objects;
  return Objects;
}

std::vector<std::string>& SceneLog() {
  static std::vector<std::string> Lines;
  return Lines;
}

std::vector<float>& SceneSingles() {
  static std::vector<float> Values;
  return Values;
}

const TScriptBindingUnit& SceneBindingUnit() {
  static const TScriptBindingUnit Unit(
      "Test_Script_inc_Scene", "Test_Scene",
      {Free<&SceneObject<TLevel_RootObject>>("Test_Scene_Node", "Name"),
       Free<&SceneObject<TLevel_ObjectList>>("Test_Scene_List", "Name"),
       Free<&SceneObject<TLevel_Object>>("Test_Scene_Object", "Name"),
       Free<&SceneObject<TLevel_Cube>>("Test_Scene_Cube", "Name"),
       Free<&SceneObject<TSmokeGenerator>>("Test_Scene_Smoke", "Name"),
       Free<&SceneObject<TLevelRoom>>("Test_Scene_Room", "Name"),
       Free<&SceneObject<TLevel_SimpleObject>>("Test_Scene_Surface", "Name"),
       Free<&AsPolygon>("Test_Scene_AsPolygon", "Name"),
       Free<&Log>("Test_Scene_Log", "Text"),
       Free<&Single>("Test_Scene_Single", "Value")},
      {}, &RegisterBindingUnit<&SceneBindingUnit>);
  return Unit;
}

std::string SurfaceScript(const std::string& Name, const std::string& Body) {
  return "unit Main;\r\nuses Qor_Level_SimpleObject, Qor_Level_Polygon, Test_Scene;\r\n"
         "var S: TLevel_SimpleObject; P: TLevel_Polygon; R, G, B, A: single;\r\nbegin\r\n"
         " S := Test_Scene_Surface('" + Name + "');\r\n P := Test_Scene_AsPolygon('" + Name +
         "');\r\n" + Body + "\r\nend.\r\n";
}

// Log and singles are emptied at the start, while the object map is emptied at the end, before its
// pointers can outlive the scene.
SurfaceScripts::SurfaceScripts() {
  SceneLog().clear();
  SceneSingles().clear();
}

SurfaceScripts::~SurfaceScripts() { SceneObjects().clear(); }

void SurfaceScripts::RunOn(const std::string& Name, const std::string& Body) {
  Harness.Reports.clear();
  // A failed ASSERT leaves only RunOn, so the calling test goes on after a script that didn't
  // compile.
  ASSERT_TRUE(Harness.Run(SurfaceScript(Name, Body)))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
}

}  // namespace qorvex::test
