// A light switched by a script reaches the fixed-function light the next time it is applied.
#include <gtest/gtest.h>

#include <array>

#include "level/level_room.h"
#include "level/light.h"
#include "support/binding_harness.h"
#include "support/gl_test_context.h"
#include "scene_script_unit.h"

namespace qorvex::test {
namespace {

// The fixture adds nothing to GlTest, so its whole state comes from that base class.
class MarkerUnitsGl : public GlTest {};

TEST_F(MarkerUnitsGl, ScriptColourReachesTheGLLight) {
  TBindingHarness Harness{{&SceneBindingUnit()}};
  TLevelRoom Room;
  auto* Light = TLevel_RootObject::Create<TLevel_Light>(*Room.Lights);
  Light->Name = "L1";
  SceneObjects() = {{"Room", &Room}};
  // This first apply puts the light's starting diffuse colour into GL_LIGHT0, so the read after
  // the script has known values to compare with.
  Light->ApplyGLLight(GL_LIGHT0);
  ASSERT_TRUE(Harness.Run(
      "unit Main;\r\nuses Qor_Level, Qor_Level_Light, Test_Scene;\r\nvar L: TLevel_Light;\r\n"
      "begin\r\n L := Qor_Level_Light_GetLightN(Test_Scene_Room('Room'), 'L1');\r\n"
      " L.SetDiffuseColor(1.0, 0.0, 0.0, 1.0);\r\nend.\r\n"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  std::array<GLfloat, 4> Diffuse{};
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, Diffuse.data());
  // The script's setter changed the light object, and GL still returns the values of the first
  // apply. The second apply carries red across.
  EXPECT_EQ(Diffuse, (std::array<GLfloat, 4>{0.5f, 0.6f, 0.9f, 1.0f}));  // not applied yet
  Light->ApplyGLLight(GL_LIGHT0);
  glGetLightfv(GL_LIGHT0, GL_DIFFUSE, Diffuse.data());
  EXPECT_EQ(Diffuse, (std::array<GLfloat, 4>{1, 0, 0, 1}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  // The scene table holds the address of the local Room, so it is emptied before Room is
  // destroyed.
  SceneObjects().clear();
}

}  // namespace
}  // namespace qorvex::test
