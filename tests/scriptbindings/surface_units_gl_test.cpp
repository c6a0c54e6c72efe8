// The surface units on a live 64 x 64 context: what a script's settings change in the next
// frame (blend codes, visibility of a plane, its children and a split plane's pieces, the linked
// shader, texture names), and a mirror's reflection size and render lists as the pass meets them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "level/level_snapshot.h"
#include "level/mirror_render.h"
#include "level/plane.h"
#include "level/recording_shader.h"
#include "level/split_plane.h"
#include "support/binding_harness.h"
#include "support/gl_pixels.h"
#include "support/polygon_render_fixture.h"
#include "support/portal_rooms.h"
#include "scene_script_unit.h"

namespace qorvex::test {
namespace {

// An untextured two-sided plane from Low to High in x and y under Parent, in Colour.
TLevel_Plane* AddSquare(TLevel_RootObject& Parent, double X0, double X1, double Y0, double Y1,
                        const TVec4d& Colour) {
  auto* Made = TLevel_RootObject::Create<TLevel_Plane>(Parent);
  Made->SetCorner1({X0, Y0, 0});
  Made->SetCorner2({X0, Y1, 0});
  Made->SetCorner3({X1, Y1, 0});
  Made->SetCorner4({X1, Y0, 0});
  Made->CalcHesseNormal();
  Made->Color = Colour;
  Made->DoTexture1 = false;
  Made->DoCullFace = false;
  return Made;
}

class SurfaceUnitsGl : public PolygonRender, public SurfaceScripts {
 protected:
  void SetUp() override {
    PolygonRender::SetUp();
    SetSurfaceShaderSource(&Shaders);
  }
  void TearDown() override {
    SetSurfaceShaderSource(nullptr);
    SceneObjects().clear();
    Root.reset();
    FlushFreedNodes();
    PolygonRender::TearDown();
  }
  static void Frame(TLevel_RootObject& Node) {
    glClear(GL_COLOR_BUFFER_BIT);
    Node.DoRender(0.25, 4);
    Node.AfterRender();
  }
  static int Binds(const TRecordingShader& Shader) {
    int Count = 0;
    for (const std::string& Call : Shader.Calls) Count += Call == "Bind";
    return Count;
  }

  std::unique_ptr<TLevel_RootObject> Root = std::make_unique<TLevel_RootObject>();
  TRecordingShader ShaderA, ShaderB;
  TRecordingShaderSource Shaders;
};

// Code 11 is no blend factor of its own: it draws exactly as code 1 (GL_ONE) does.
TEST_F(SurfaceUnitsGl, BlendCodeAboveTenDrawsAsOne) {
  TLevel_Plane* Plane = AddSquare(*Root, 0, kWidth, 0, kHeight, {0.2, 0.6, 0, 0.5});
  Plane->DoBlending = true;
  Plane->BlendFunc2 = 0;
  SceneObjects() = {{"Plane", Plane}};
  glClearColor(0.25f, 0, 0, 1);
  const auto Drawn = [&](const char* Code) {
    RunOn("Plane", std::string(" S.SetBlendFunc1(") + Code + ");\r\n"
                   " Test_Scene_Log(IntToStr(S.GetBlendFunc1));");
    Frame(*Plane);
    return Centre();
  };
  const Rgba AsOne = Drawn("1");
  const Rgba Eleven = Drawn("11");
  const Rgba SourceAlpha = Drawn("4");
  glClearColor(0, 0, 0, 0);
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"1", "11", "4"}));
  EXPECT_EQ(Eleven, AsOne);
  EXPECT_EQ(AsOne.g, 153);
  EXPECT_NE(SourceAlpha, AsOne);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A hidden plane draws neither itself nor its children.
TEST_F(SurfaceUnitsGl, HiddenPlaneHidesItsChildren) {
  TLevel_Plane* Parent = AddSquare(*Root, 0, 32, 0, kHeight, {1, 0, 0, 1});
  AddSquare(*Parent, 32, kWidth, 0, kHeight, {0, 1, 0, 1});
  SceneObjects() = {{"Parent", Parent}};
  Frame(*Parent);
  EXPECT_NE(ReadFramePixel(16, 32), kCleared);
  EXPECT_EQ(ReadFramePixel(48, 32), kGreen);
  RunOn("Parent", " S.SetIsVisible(False);");
  Frame(*Parent);
  EXPECT_EQ(ReadFramePixel(16, 32), kCleared);
  EXPECT_EQ(ReadFramePixel(48, 32), kCleared);
  RunOn("Parent", " S.SetIsVisible(True);");
  Frame(*Parent);
  EXPECT_EQ(ReadFramePixel(48, 32), kGreen);
}

TEST_F(SurfaceUnitsGl, HiddenSplitPlaneHidesEveryPiece) {
  auto* Wall = TLevel_RootObject::Create<TLevel_SplitPlane>(*Root);
  Wall->SetCorner1({8, 8, 0});
  Wall->SetCorner2({8, 56, 0});
  Wall->SetCorner3({56, 56, 0});
  Wall->SetCorner4({56, 8, 0});
  Wall->CalcHesseNormal();
  Wall->Color = {1, 0, 0, 1};
  Wall->DoTexture1 = false;
  Wall->DoCullFace = false;
  Wall->AddOpening() = {16, 16, 16, 16};  // 24 to 40 in x and y
  Wall->Rebuild();
  ASSERT_EQ(Wall->Pieces.size(), 4u);
  SceneObjects() = {{"Wall", Wall}};
  const std::vector<std::pair<int, int>> OnPieces{{12, 32}, {32, 12}, {52, 32}, {32, 52}};
  Frame(*Wall);
  for (const auto& [X, Y] : OnPieces) EXPECT_EQ(ReadFramePixel(X, Y), kRed) << X << "," << Y;
  RunOn("Wall", " S.SetIsVisible(False);");
  Frame(*Wall);
  for (const auto& [X, Y] : OnPieces) EXPECT_EQ(ReadFramePixel(X, Y), kCleared) << X << "," << Y;
  for (const auto& Piece : Wall->Pieces) EXPECT_FALSE(Piece->IsVisible);
}

// A new shader name takes effect only after the surface let its shader go for a frame.
TEST_F(SurfaceUnitsGl, LinkedShaderChangesAfterAFrameWithoutShading) {
  EngineOptions.iUseShaders = 1;
  TLevel_Plane* Plane = AddSquare(*Root, 0, kWidth, 0, kHeight, {1, 1, 1, 1});
  Plane->LinkedShader = "A";
  Plane->ShaderActive = true;
  SceneObjects() = {{"Plane", Plane}};
  Shaders.Name = "A";
  Shaders.Shader = &ShaderA;
  Frame(*Plane);
  ASSERT_EQ(Binds(ShaderA), 1);

  // From now on the source would give "B".
  Shaders.Name = "B";
  Shaders.Shader = &ShaderB;
  const int Lookups = Shaders.Lookups;
  RunOn("Plane", " S.SetLinkedShader('B');\r\n Test_Scene_Log(S.GetLinkedShader);");
  Frame(*Plane);
  EXPECT_EQ(Binds(ShaderA), 2);
  EXPECT_EQ(Binds(ShaderB), 0);
  EXPECT_EQ(Shaders.Lookups, Lookups);

  RunOn("Plane", " S.SetShaderActive(False);");
  Frame(*Plane);
  RunOn("Plane", " S.SetShaderActive(True);");
  Frame(*Plane);
  EXPECT_EQ(Binds(ShaderA), 2);
  EXPECT_EQ(Binds(ShaderB), 1);
  EXPECT_EQ(SceneLog(), std::vector<std::string>{"B"});
}

// A texture name is looked up in the surface's pool at the next frame; an absent one leaves
// the surface untextured.
TEST_F(SurfaceUnitsGl, TextureNameShowsInTheNextFrame) {
  TLevel_Plane* Plane = AddSquare(*Root, 0, kWidth, 0, kHeight, {1, 1, 1, 1});
  Plane->DoTexture1 = true;
  Plane->Texture1Pool = &Pool;
  Plane->Texture1Name = "red";
  SceneObjects() = {{"Plane", Plane}};
  Frame(*Plane);
  EXPECT_EQ(Centre(), kRed);
  RunOn("Plane", " S.SetTexture1Name('green');");
  EXPECT_EQ(Plane->Texture1Pool, &Pool);
  Frame(*Plane);
  EXPECT_EQ(Centre(), kGreen);
  RunOn("Plane", " S.SetTexture1Name('absent');");
  Frame(*Plane);
  EXPECT_EQ(Centre(), kWhite);
  // The package name is only stored: the pool stays.
  RunOn("Plane", " S.SetTexture1Package('Floors');\r\n S.SetTexture1Name('green');");
  Frame(*Plane);
  EXPECT_EQ(Plane->Texture1Pool, &Pool);
  EXPECT_EQ(Centre(), kGreen);
}

// ---- a mirror in a level ----

// One room (the camera's at the origin, looking along -z) with a mirror in z = -5, a red wall
// behind the camera and an opaque green wall beside the mirror.
class SurfaceUnitsMirror : public GlTest, public SurfaceScripts {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    SavedOptions_ = EngineOptions;
    ResetReflectionFrameCounter();
    Level.UseRenderLists = 1;
    Room = AddPortalRoom(Level, "Hall", {0, 0, 0}, 20);
    AddColouredQuad(*Room->Geometry, -4, -3, 4, 3, 5, {1, 0, 0, 1});
    Opaque = AddColouredQuad(*Room->Geometry, 3, -3, 6, 3, -5, {0, 1, 0, 1});
    Mirror = AddColouredQuad(*Room->Geometry, -3, -3, 3, 3, -5, {1, 1, 1, 1});
    Mirror->ReflectionType = 2;
    SceneObjects() = {{"Mirror", Mirror}, {"Opaque", Opaque}};
    PrepareLevelSnapshot(Level, kWidth, kHeight);
  }
  void TearDown() override {
    SceneObjects().clear();
    Owned.reset();  // its textures go while the context lives
    FlushFreedNodes();
    EngineOptions = SavedOptions_;
    ResetReflectionFrameCounter();
    GlTest::TearDown();
  }
  void Frame() { RenderLevelSnapshot(Level, {0, 0, 0}, {0, 0, 0}, kWidth, kHeight); }
  // The lists of the room that hold Node.
  std::vector<const TLevel_RootObject*> ListsOf(const TLevel_RootObject* Node) const {
    std::vector<const TLevel_RootObject*> Lists;
    for (const TLevel_RootObject* List :
         {Room->ShaderElements.get(), Room->ReflectElements.get(), Room->BlendedElements.get(),
          Room->PostSceneElements.get(), Room->MenuElements.get()}) {
      if (List->Children.IndexOf(const_cast<TLevel_RootObject*>(Node)) >= 0) Lists.push_back(List);
    }
    return Lists;
  }

  std::unique_ptr<TLevel> Owned = std::make_unique<TLevel>();
  TLevel& Level = *Owned;
  TLevelRoom* Room = nullptr;
  TLevel_Plane* Mirror = nullptr;
  TLevel_Plane* Opaque = nullptr;

 private:
  TEngineOptions SavedOptions_;
};

TEST_F(SurfaceUnitsMirror, ScriptSizeRecreatesTheTextures) {
  Frame();
  ASSERT_NE(Mirror->ReflectionTexture, 0u);
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{kWidth, kHeight}));

  RunOn("Mirror", " P.SetReflectionTexWidth(32);\r\n P.SetReflectionTexHeight(32);");
  Frame();
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{32, 32}));
  EXPECT_EQ(TextureLevelParameter(Mirror->ReflectionTexture, GL_TEXTURE_WIDTH), 32);
  EXPECT_EQ(TextureLevelParameter(Mirror->ReflectionTexture, GL_TEXTURE_HEIGHT), 32);
  RunOn("Mirror", " Test_Scene_Log(IntToStr(P.GetReflectionTexture));");
  EXPECT_EQ(SceneLog(), std::vector<std::string>{std::to_string(Mirror->ReflectionTexture)});
  EXPECT_TRUE(glIsTexture(Mirror->ReflectionTexture));

  // 40000 is the int16 -25536 to the pass, which raises the field to 2.
  SceneLog().clear();
  RunOn("Mirror", " P.SetReflectionTexWidth(40000);\r\n"
                  " Test_Scene_Log(IntToStr(P.GetReflectionTexWidth));");
  Frame();
  RunOn("Mirror", " Test_Scene_Log(IntToStr(P.GetReflectionTexWidth));");
  EXPECT_EQ(SceneLog(), (std::vector<std::string>{"40000", "2"}));
  EXPECT_EQ(Mirror->ReflectionTexSize, (TReflectionTextureSize{2, 32}));
  EXPECT_EQ(TextureLevelParameter(Mirror->ReflectionTexture, GL_TEXTURE_WIDTH), 2);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(SurfaceUnitsMirror, ListsBuiltAtLoadStayAsTheyAre) {
  const std::vector<const TLevel_RootObject*> OpaqueLists = ListsOf(Opaque);
  const std::vector<const TLevel_RootObject*> MirrorLists = ListsOf(Mirror);
  ASSERT_EQ(MirrorLists, std::vector<const TLevel_RootObject*>{Room->ReflectElements.get()});
  RunOn("Opaque", " S.SetDoBlending(True);\r\n P.SetReflectionType(2);");
  RunOn("Mirror", " P.SetReflectionType(0);");
  Frame();
  EXPECT_EQ(ListsOf(Opaque), OpaqueLists);
  EXPECT_EQ(Room->BlendedElements->Children.IndexOf(Opaque), -1);
  EXPECT_EQ(ListsOf(Mirror), MirrorLists);
  // The wall is no mirror: the pass never makes it a texture.
  EXPECT_EQ(Opaque->ReflectionType, 2);
  EXPECT_EQ(Opaque->ReflectionTexture, 0u);
}

}  // namespace
}  // namespace qorvex::test
