// TMD3Model drawing on the headless context: skins, frame blending, models on tags and the
// vertex counter. The projection is the identity (orthographic, -1..1); a model unit is 32
// pixels, and pixel p covers x = (p + 0.5) / 32 - 1 at its centre.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "core/engine_options.h"
// Before the texture list's header: g++ 12 takes the enumerator TProcessSingleton::GlobalTextureEngine
// for a shadow of the variable GlobalTextures when the variable comes first.
#include "core/memory_stream.h"
#include "core/process_startup.h"
#include "engine/md3_model.h"
#include "engine/md3_writer.h"
#include "engine/shader_list.h"
#include "model_fixture.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"

namespace qorvex {
namespace {

using test::Rect;
using test::kCleared;
using test::kWhite;
using test::Rgba;

// The skins' colours: not pure, so a channel swap or a blend shows.
constexpr Rgba kSkinRed{200, 30, 40, 255};
constexpr Rgba kSkinGreen{30, 190, 60, 255};
constexpr Rgba kSkinBlue{40, 50, 210, 255};

// The column or row of the pixel that holds a coordinate: 0 gives 32, and 0.7 gives floor(54.4) =
// 54. Only coordinates from -1 to just below 1 fall into the picture.
int Pixel(float coordinate) { return static_cast<int>(std::floor((coordinate + 1.0f) * 32.0f)); }

void ExpectPixel(float x, float y, const Rgba& expected) {
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(Pixel(x), Pixel(y)), expected, 8))
      << "at (" << x << ", " << y << "): " << test::ReadFramePixel(Pixel(x), Pixel(y)) << ", expected " << expected;
}

// A one-frame mesh of rectangles, one surface each, and tags of one frame.
TMD3Mesh RectMesh(const std::vector<std::pair<std::string, Rect>>& rects, const std::vector<TMD3Tag>& tags = {}) {
  // NumTags has to agree with the tag list, as it is set apart from it; the frame count keeps its
  // default.
  TMD3Mesh mesh;
  mesh.NumTags = static_cast<int>(tags.size());
  mesh.Tags = tags;
  for (const auto& [name, rect] : rects) mesh.Surfaces.push_back(test::RectSurface(name, {rect}));
  return mesh;
}

class MD3ModelGl : public test::GlTest {
 protected:
  // Loads mesh into model and skins the named surfaces with solid colours from a package.
  void Load(TMD3Model& model, const TMD3Mesh& mesh, const std::vector<std::pair<std::string, Rgba>>& colours = {}) {
    // The mesh goes through the writer and the loader, so the tests draw what a model file would
    // give.
    TMemoryStream bytes(WriteMD3(mesh));
    ASSERT_TRUE(model.LoadFromStream(bytes));
    // Without colours no skin is loaded and the surfaces stay untextured; the tests expect them in
    // white.
    if (colours.empty()) return;
    std::vector<std::pair<std::string, std::string>> lines;
    std::vector<TModelPackageFile> files;
    for (const auto& [surface, colour] : colours) {
      // The path in the skin file differs from the package folder "skins" on purpose: the texture
      // is found by its file name in the folder given to LoadSkin.
      lines.push_back({surface, "models/test/" + surface + ".tga"});
      files.push_back({"skins", surface + ".tga", test::SolidTga(colour.r, colour.g, colour.b)});
    }
    files.push_back({"skins", "test.skin", WriteSkinFile(lines)});
    packages_.push_back(std::make_unique<TFileEngine>());
    test::OpenPackageBytes(*packages_.back(), WriteModelPackage(files));
    model.LoadSkin(*packages_.back(), packages_.back()->FindFolderByPath("skins"), "test.skin");
  }

  void TearDown() override {
    // Catches a GL error left by any draw call of the test, even when the pixels came out right.
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    test::GlTest::TearDown();
  }

 private:
  std::vector<std::unique_ptr<TFileEngine>> packages_;
};

TEST_F(MD3ModelGl, TexturedQuadShowsItsTexture) {
  TMD3Model model;
  // The skin names the surface in capitals and the mesh in small letters, so this also needs
  // surface names to match without regard to case.
  Load(model, RectMesh({{"quad", {-0.5f, -0.5f, 0.5f, 0.5f}}}), {{"QUAD", kSkinRed}});
  ASSERT_TRUE(model.Surfaces[0].Textured);
  EXPECT_EQ(model.Textures.Count(), 1);
  EXPECT_NE(model.Textures.FindTexture("MODEL-0"), nullptr);
  model.Draw();
  ExpectPixel(0, 0, kSkinRed);
  ExpectPixel(0.7f, 0, kCleared);
}

TEST_F(MD3ModelGl, SkinTexturesAreFoundWithoutCaseAndWithTheOtherExtension) {
  TMD3Model model;
  TMemoryStream bytes(WriteMD3(RectMesh({{"a", {-1, -1, 0, 1}}, {"b", {0, -1, 1, 1}}})));
  ASSERT_TRUE(model.LoadFromStream(bytes));
  TFileEngine package;
  // Surface a asks for x\A.JPG and gets a.tga: the folder is dropped, case is ignored and the
  // other extension is tried. Surface b asks for path/B.tga and gets b.TGA, with the other kind of
  // slash.
  test::OpenPackageBytes(package, WriteModelPackage({
                                      {"skins", "s.skin", WriteSkinFile({{"a", "x\\A.JPG"}, {"b", "path/B.tga"}})},
                                      {"skins", "a.tga", test::SolidTga(kSkinGreen.r, kSkinGreen.g, kSkinGreen.b)},
                                      {"skins", "b.TGA", test::SolidTga(kSkinBlue.r, kSkinBlue.g, kSkinBlue.b)},
                                  }));
  TFolderListEntry* skins = package.FindFolderByPath("skins");
  model.LoadSkin(package, skins, "S.skin");  // the skin file itself needs its exact name
  EXPECT_FALSE(model.Surfaces[0].Textured);
  model.LoadSkin(package, skins, "s.skin");
  ASSERT_TRUE(model.Surfaces[0].Textured);
  ASSERT_TRUE(model.Surfaces[1].Textured);
  model.Draw();
  ExpectPixel(-0.5f, 0, kSkinGreen);
  ExpectPixel(0.5f, 0, kSkinBlue);
}

TEST_F(MD3ModelGl, BrokenSkinTextureLeavesTheSurfaceUntextured) {
  TMD3Model model;
  TMemoryStream bytes(WriteMD3(RectMesh({{"quad", {-0.5f, -0.5f, 0.5f, 0.5f}}})));
  ASSERT_TRUE(model.LoadFromStream(bytes));
  TFileEngine package;
  test::OpenPackageBytes(package, WriteModelPackage({{"skins", "s.skin", WriteSkinFile({{"quad", "bad.jpg"}})},
                                                     {"skins", "bad.jpg", "not a picture"}}));
  model.LoadSkin(package, package.FindFolderByPath("skins"), "s.skin");
  // A picture that can not be decoded costs only the texture; the surface is still drawn, in
  // white.
  EXPECT_FALSE(model.Surfaces[0].Textured);
  model.Draw();
  ExpectPixel(0, 0, kWhite);
}

TEST_F(MD3ModelGl, HalfwayThroughTheFrameTheQuadLiesBetweenItsFrames) {
  TMD3Mesh mesh;
  mesh.NumFrames = 2;
  mesh.Surfaces = {test::RectSurface("quad", {{-0.75f, -0.5f, -0.25f, 0.5f}, {0.25f, -0.5f, 0.75f, 0.5f}})};
  TMD3Model model;
  Load(model, mesh);
  model.Fps = 10;
  model.CurrentFrame = 0;
  model.NextFrame = 1;
  // 0.05 s at 10 frames a second is half a frame. The left edge lies halfway between -0.75 and
  // 0.25, at -0.25, and the right edge at 0.25, so 0.2 is inside and 0.3 outside.
  model.Elapsed = 0.05f;
  model.Draw();
  for (float x : {-0.2f, 0.2f}) ExpectPixel(x, 0, kWhite);
  for (float x : {-0.3f, 0.3f, -0.6f, 0.6f}) ExpectPixel(x, 0, kCleared);

  glClear(GL_COLOR_BUFFER_BIT);
  // With no time elapsed only CurrentFrame counts, and the quad is back at -0.75 to -0.25.
  model.Elapsed = 0;
  model.Draw();
  ExpectPixel(-0.6f, 0, kWhite);
  ExpectPixel(0, 0, kCleared);
}

TEST_F(MD3ModelGl, ModelOnATagIsDrawnAtItsOriginTurnedByItsAxes) {
  TMD3Mesh parentMesh = RectMesh({}, test::IdentityTags({{0.5f, 0, 0}}));
  parentMesh.Tags[0].Axis = {TVec3f{0, 1, 0}, TVec3f{-1, 0, 0}, TVec3f{0, 0, 1}};  // a quarter turn
  TMD3Model parent, child;
  Load(parent, parentMesh);
  Load(child, RectMesh({{"arm", {0, -0.06f, 0.4f, 0.06f}}}));
  parent.AttachModel("tag_0", &child);
  parent.DrawWithChildren(true, false, 0);
  // The arm's x axis becomes the tag's y axis, so it runs from y = 0 to 0.4 at x = 0.5. Unturned
  // it would cover (0.7, 0), and turned the other way (0.5, -0.2).
  ExpectPixel(0.5f, 0.3f, kWhite);
  ExpectPixel(0.7f, 0, kCleared);
  ExpectPixel(0.5f, -0.2f, kCleared);

  glClear(GL_COLOR_BUFFER_BIT);
  // Attaching null takes the child off the tag.
  parent.AttachModel("tag_0", nullptr);
  parent.DrawWithChildren(true, false, 0);
  ExpectPixel(0.5f, 0.3f, kCleared);
}

// Three models in a row, to tell a transform applied to one level from one passed down. Unturned,
// green covers x from 0.5 to 0.8 and blue starts at 0.8 and runs out of the picture at 1.
class MD3ModelChain : public MD3ModelGl {
 protected:
  // root -> child (green, along +x from the root's tag at 0.5) -> grandchild (blue, along +x
  // from the child's tag at 0.3).
  void SetUp() override {
    MD3ModelGl::SetUp();
    Load(root, RectMesh({}, test::IdentityTags({{0.5f, 0, 0}})));
    Load(child, RectMesh({{"child", {0, -0.06f, 0.3f, 0.06f}}}, test::IdentityTags({{0.3f, 0, 0}})), {{"child", kSkinGreen}});
    Load(grandchild, RectMesh({{"grand", {0, -0.06f, 0.3f, 0.06f}}}), {{"grand", kSkinBlue}});
    root.AttachModel("tag_0", &child);
    child.AttachModel("tag_0", &grandchild);
  }
  TMD3Model root, child, grandchild;
};

TEST_F(MD3ModelChain, WithoutRotationChildrenFollowTheirTags) {
  // The angle is a half turn, but with the second argument false it must have no effect.
  root.DrawWithChildren(true, false, static_cast<float>(std::numbers::pi));
  ExpectPixel(0.65f, 0, kSkinGreen);
  ExpectPixel(0.95f, 0, kSkinBlue);
  ExpectPixel(0.35f, 0, kCleared);
}

TEST_F(MD3ModelChain, RotateFirstLevelTurnsTheFirstLevelOnly) {
  // A half turn about the middle axis points the child back along -x; the grandchild keeps its
  // tag's axes and so continues in the child's direction.
  root.DrawWithChildren(true, true, static_cast<float>(std::numbers::pi));
  // Green now runs from 0.5 back to 0.2 and blue from 0.2 to -0.1. Were the turn applied again to
  // the grandchild, blue would point along +x and leave 0.05 empty.
  ExpectPixel(0.35f, 0, kSkinGreen);
  ExpectPixel(0.05f, 0, kSkinBlue);
  ExpectPixel(0.65f, 0, kCleared);

  // Not the root: no turn.
  glClear(GL_COLOR_BUFFER_BIT);
  root.DrawWithChildren(false, true, static_cast<float>(std::numbers::pi));
  ExpectPixel(0.65f, 0, kSkinGreen);
}

TEST_F(MD3ModelGl, UntexturedSurfaceAfterATexturedOneShowsItsOwnColour) {
  TMD3Model model;
  Load(model, RectMesh({{"painted", {-0.9f, -0.5f, -0.1f, 0.5f}}, {"plain", {0.1f, -0.5f, 0.9f, 0.5f}}}),
       {{"painted", kSkinRed}});
  // The plain surface takes the current colour, so it is set to white here; a texture still in use
  // from the painted surface would show as red.
  glColor4ub(255, 255, 255, 255);
  model.Draw();
  ExpectPixel(-0.5f, 0, kSkinRed);
  ExpectPixel(0.5f, 0, kWhite);
  // Texturing left on would carry over into whatever is drawn next.
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(MD3ModelGl, RenderedVertexCountGrowsByThreePerTriangle) {
  TMD3Model model, empty;
  Load(model, test::SampleMesh());  // 2 + 5 triangles
  // The counter is global and adds up over draws, so it has to start from zero here.
  RenderedVertexCount = 0;
  model.Draw();
  // 7 triangles of 3 vertices.
  EXPECT_EQ(RenderedVertexCount, 21);
  model.CurrentFrame = 99;  // clamped to the last frame
  model.Draw();
  EXPECT_EQ(RenderedVertexCount, 42);
  // A model with nothing loaded can be drawn and adds nothing.
  empty.Draw();
  EXPECT_EQ(RenderedVertexCount, 42);
  RenderedVertexCount = 0;
}

TEST_F(MD3ModelGl, WithAShaderDrawSetsTheTextureUniforms) {
  TEngine_Shader shader;
  shader.Name = "Model";
  shader.VertexSource = {"#version 110", "void main() { gl_Position = ftransform(); }"};
  shader.FragmentSource = {
      "#version 110", "uniform int HasTexture; uniform sampler2D Skin;",
      "void main() { gl_FragColor = HasTexture == 1 ? texture2D(Skin, vec2(0.5)) : vec4(1.0); }"};
  // Has to come before glUniform1i below, which writes to the program in use.
  shader.Bind();
  ASSERT_TRUE(shader.IsLinked()) << shader.BuildLog;
  const GLint hasTexture = shader.Variables->GetLocation("HasTexture");
  const GLint skin = shader.Variables->GetLocation("Skin");
  // A sampler uniform starts as 0 after linking, so it is set to 3 first; reading 0 after the draw
  // then proves that Draw wrote it.
  glUniform1i(skin, 3);

  TMD3Model textured, plain;
  Load(textured, RectMesh({{"quad", {-1, -1, 1, 1}}}), {{"quad", kSkinGreen}});
  Load(plain, RectMesh({{"quad", {-1, -1, 1, 1}}}));
  textured.Shader = plain.Shader = &shader;
  textured.TextureUniform = "Skin";
  GLint value = -1;
  textured.Draw();
  glGetUniformiv(shader.Program, hasTexture, &value);
  EXPECT_EQ(value, 1);
  glGetUniformiv(shader.Program, skin, &value);
  EXPECT_EQ(value, 0);
  ExpectPixel(0, 0, kSkinGreen);
  // HasTexture is still 1 from the textured model, as uniforms keep their value between draws; an
  // untextured model must set it back to 0.
  plain.Draw();
  glGetUniformiv(shader.Program, hasTexture, &value);
  EXPECT_EQ(value, 0);
  shader.Unbind();
}

}  // namespace
}  // namespace qorvex
