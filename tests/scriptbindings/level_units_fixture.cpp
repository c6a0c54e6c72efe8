/*
 * Builds a test world in which scripts reach an engine's level. The constructor installs the roots
 * that lead scripts to the engine and saves a fixture map, LoadFixtureMap reads it back, and
 * RunMain wraps a script body around that level.
 */
#include "level_units_fixture.h"

#include <gtest/gtest.h>

#include "core/engine_options.h"
#include "level/level.h"
#include "level/map_package_writer.h"
#include "level/root_object.h"
#include "platform/disk_path.h"
#include "scene_script_unit.h"
#include "support/map_fixture.h"

namespace qorvex::test {

LevelUnitsWorld::LevelUnitsWorld() : Harness({&SceneBindingUnit()}) {
  Saved_.Save(vCameraPosition);
  SetScriptBindingRoots(&Roots_);
  MapFile = SystemPath(Folders.Root() / "Fixture Hall.qmp");
  TLevel Written;
  BuildFixtureLevel(Written);
  EXPECT_TRUE(SaveMapPackage(Written, {}, DiskPath(MapFile).string()));
  SceneLog().clear();
}

LevelUnitsWorld::~LevelUnitsWorld() {
  // The roots are a member of this object, so the global pointer must be cleared before the
  // members are destroyed.
  SetScriptBindingRoots(nullptr);
  SceneObjects().clear();
  SceneLog().clear();
  FlushFreedNodes();
}

void LevelUnitsWorld::LoadFixtureMap() {
  ASSERT_TRUE(Engine.LoadLevel(MapFile));
  ASSERT_EQ(Level().Room_Count(), 2);
}

bool LevelUnitsWorld::RunMain(const std::string& Vars, const std::string& Body) {
  Harness.Reports.clear();
  SceneLog().clear();
  return Harness.Run(
      "unit Main;\r\nuses Qor_Level_Root, Qor_Level, Qor_Level_Portals, Test_Scene;\r\n"
      "var Lv: TQor_Level; " +
      Vars + "\r\nbegin\r\n Lv := Qor_Level_GetLevel;\r\n" + Body + "\r\nend.\r\n");
}

}  // namespace qorvex::test
