// The scene-tree units on a live 64 x 64 context: a cube drawn by a script, its outline, a
// surface's script that frees its own group mid-frame, and script runs nested through cubes.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/frustum.h"
#include "level/cube.h"
#include "level/plane.h"
#include "level/root_object.h"
#include "level/smoke_generator.h"
#include "script/script_manager.h"
#include "support/binding_harness.h"
#include "support/polygon_render_fixture.h"
#include "support/still_smoke.h"
#include "scene_script_unit.h"

namespace qorvex::test {
namespace {

// Root: Group: Cube (front and back span 16.5 to 48.5 in x and y, green, untextured).
class SceneUnitsGl : public PolygonRender {
 protected:
  void SetUp() override {
    PolygonRender::SetUp();
    Group = TLevel_RootObject::Create(*Root);
    Cube = MakeCube(*Group, {32.5, 32.5, 0});
    SceneObjects() = {{"RootList", &Root->Children}, {"Group", Group}, {"Cube", Cube}};
    SceneLog().clear();
  }
  void TearDown() override {
    CurrentFrustum = nullptr;
    SceneObjects().clear();
    Root.reset();
    FlushFreedNodes();
    PolygonRender::TearDown();
  }

  static TLevel_Cube* MakeCube(TLevel_RootObject& Parent, const TVec3d& Position) {
    auto* Made = TLevel_RootObject::Create<TLevel_Cube>(Parent);
    Made->BeginUpdate();
    Made->SetPosition(Position);
    Made->SetWidth(16);
    Made->SetHeight(16);
    Made->SetDepth(0.5);
    Made->EndUpdate();
    Made->SetFacesColor({0, 1, 0, 1});
    for (int Index = 0; Index < Made->Children.Count(); ++Index) {
      auto* Face = dynamic_cast<TLevel_Plane*>(Made->Children.ItemI(Index));
      Face->DoTexture1 = false;
      Face->DoCullFace = false;
    }
    return Made;
  }

  bool RunMain(const std::string& Vars, const std::string& Body) {
    Harness.Reports.clear();
    return Harness.Run("unit Main;\r\nuses Qor_Level_Root, Qor_Level_Cube, Test_Scene;\r\nvar " +
                       Vars + "\r\nbegin\r\n" + Body + "\r\nend.\r\n");
  }

  TBindingHarness Harness{{&SceneBindingUnit()}};
  std::unique_ptr<TLevel_RootObject> Root = std::make_unique<TLevel_RootObject>();
  TLevel_RootObject* Group = nullptr;
  TLevel_Cube* Cube = nullptr;
};

TEST_F(SceneUnitsGl, DoRenderDrawsTheFacesBetweenItsScripts) {
  Cube->BeforeRenderScript = "Cube.Before";
  Cube->AfterRenderScript = "Cube.After";
  std::vector<Rgba> Seen;
  Scripts.onRun = [&](std::string_view) { Seen.push_back(ReadFramePixel(32, 32)); };
  const std::string Draw = " C := Test_Scene_Cube('Cube');\r\n C.DoRender(0.25, 4.0);";
  ASSERT_TRUE(RunMain("C: TLevel_Cube;", Draw)) << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  const std::vector<RecordingScriptTarget::Call> Expected{{Cube, "Cube.Before"},
                                                          {Cube, "Cube.After"}};
  EXPECT_EQ(Scripts.calls, Expected);
  EXPECT_EQ(Seen, (std::vector<Rgba>{kCleared, kGreen}));

  // Outside the view only the scripts run.
  glClear(GL_COLOR_BUFFER_BIT);
  Scripts.calls.clear();
  Seen.clear();
  TFrustum Away;
  Away.CalculateFromGL();
  CurrentFrustum = &Away;
  Cube->SetPosition({500, 32.5, 0});
  ASSERT_TRUE(RunMain("C: TLevel_Cube;", Draw));
  EXPECT_EQ(Scripts.calls, Expected);
  EXPECT_EQ(Seen, (std::vector<Rgba>{kCleared, kCleared}));
  Cube->SetPosition({32.5, 32.5, 0});
  ASSERT_TRUE(RunMain("C: TLevel_Cube;", Draw));
  EXPECT_EQ(ReadFramePixel(32, 32), kGreen);
}

TEST_F(SceneUnitsGl, DrawBoundingBoxDrawsRedLinesThreeWide) {
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  ASSERT_TRUE(RunMain("C: TLevel_Cube;", " C := Test_Scene_Cube('Cube');\r\n C.DrawBoundingBox;"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  for (int X : {15, 16, 17}) EXPECT_EQ(ReadFramePixel(X, 32), kRed) << X;
  EXPECT_EQ(ReadFramePixel(13, 32), kCleared);
  EXPECT_EQ(ReadFramePixel(20, 32), kCleared);
  EXPECT_EQ(ReadFramePixel(32, 32), kCleared);
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
}

// The back face's before-render script takes the group off the root's list with FreeIt and
// uses it again: that statement fails, the frame goes on, the flush destroys the group.
TEST_F(SceneUnitsGl, ASurfaceScriptThatFreesItsOwnGroupLetsTheFrameFinish) {
  SetScriptEventTarget(&Harness.Manager);
  static_cast<TLevel_Plane*>(Cube->GetBack())->BeforeRenderScript = "Units.FreeGroup";
  Harness.AddLevelUnit("FreeGroup",
                       "unit FreeGroup;\r\nuses Qor_Level_Root, Test_Scene;\r\n"
                       "var G: TLevel_RootObject; L: TLevel_Children;\r\nbegin\r\n"
                       " G := Test_Scene_Node('Group');\r\n L := Test_Scene_List('RootList');\r\n"
                       " if L.DeleteO(G, True) then Test_Scene_Log('freed');\r\n"
                       " Test_Scene_Log(G.GetName);\r\nend.\r\n");
  ASSERT_TRUE(RunMain("C: TLevel_Cube;",
                      " C := Test_Scene_Cube('Cube');\r\n C.DoRender(0.25, 4.0);\r\n"
                      " Test_Scene_Log('frame done');"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"freed", "frame done"}));
  EXPECT_NE(Harness.RunTimeError().find("TLevel_RootObject.GetName"), std::string::npos)
      << Harness.RunTimeError();
  EXPECT_TRUE(Group->Freed());
  EXPECT_EQ(Root->Children.Count(), 0);
  SceneObjects().clear();
  EXPECT_EQ(FlushFreedNodes(), 1u);
}

// 100 cubes, each with a 200-deep chain below its back face whose deepest surface's script
// draws the next cube: the runs stop at the nesting limit.
TEST_F(SceneUnitsGl, ScriptRunsNestedThroughCubesStopAtTheLimit) {
  SetScriptEventTarget(&Harness.Manager);
  constexpr int kCubes = 100;
  constexpr int kChain = 200;
  for (int Index = 1; Index <= kCubes; ++Index) {
    TLevel_Cube* Made = MakeCube(*Root, {32.5, 32.5, 0});
    SceneObjects()["Cube" + std::to_string(Index)] = Made;
    TLevel_RootObject* Deepest = Made->GetBack();
    for (int Level = 0; Level < kChain - 1; ++Level) Deepest = TLevel_RootObject::Create(*Deepest);
    // A script runs only when it is not running already: each cube has its own.
    const std::string Script = "Next" + std::to_string(Index);
    TLevel_RootObject::Create<TLevel_Plane>(*Deepest)->BeforeRenderScript = "Units." + Script;
    Harness.AddLevelUnit(Script, "unit " + Script +
                                     ";\r\nuses Qor_Level_Cube, Test_Scene;\r\nvar C: TLevel_Cube;\r\n"
                                     "begin\r\n C := Test_Scene_Cube('Cube" +
                                     std::to_string(Index + 1) +
                                     "');\r\n Test_Scene_Log('run');\r\n C.DoRender(0.25, 4.0);\r\nend.\r\n");
  }
  ASSERT_TRUE(RunMain("C: TLevel_Cube;",
                      " C := Test_Scene_Cube('Cube1');\r\n C.DoRender(0.25, 4.0);\r\n"
                      " Test_Scene_Log('done');"))
      << testing::PrintToString(Harness.CompileMessages());
  EXPECT_EQ(Harness.RunTimeError(), "");
  // Main is the first of the nested runs.
  std::vector<std::string> Expected(TQorScript_ScriptManager::kMaxNestedRuns - 1, "run");
  Expected.push_back("done");
  EXPECT_EQ(SceneLog(), Expected);
  EXPECT_EQ(Harness.Manager.NestedRuns(), 0);
}

// One particle at the frame's centre, 32 pixels across, white texture, shown alpha 0.5: the
// colour a script sets shows in the next frame.
TEST_F(SceneUnitsGl, ParticleColourSetByAScriptShowsInTheNextFrame) {
  TSmokeGenerator Smoke;
  Smoke.SetTexturePool(&Pool);
  Smoke.TextureName = "white";
  HoldSmokeStill(Smoke, 16);
  PlaceSmokeParticle(Smoke, 1.0 / 32, 512.0 / 31);
  glTranslated(kWidth / 2.0, kHeight / 2.0, 0);
  Smoke.DoRender(0, 0);
  EXPECT_TRUE(NearRgba(Centre(), {128, 128, 128, 64}, 3)) << Centre();
  ASSERT_FALSE(CallRoutine("TLevel_Smoke.SetParticleColor",
                           {int64_t{Smoke.ScriptHandle()}, 0.5f, 1.0f, 0.25f})
                   .Error);
  glClear(GL_COLOR_BUFFER_BIT);
  Smoke.DoRender(0, 0);
  EXPECT_TRUE(NearRgba(Centre(), {64, 128, 32, 64}, 3)) << Centre();
}

}  // namespace
}  // namespace qorvex::test
