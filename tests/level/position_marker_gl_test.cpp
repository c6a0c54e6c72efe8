// Markers and lights on a live context: the fixed-function light a light sets up, the light
// slot check, and the marker icon drawn only under the path-node overlay.
#include <gtest/gtest.h>

#include <array>

#include "level/light.h"
#include "level/position_marker.h"
#include "support/polygon_render_fixture.h"

namespace qorvex {
namespace {

using test::Integer;
using test::ReadFramePixel;
using test::Rgba;

// Drives lights and markers through real GL calls, then reads the outcome back as light state,
// error codes or frame pixels. The light tests apply a light to a slot and query that slot or draw
// a lit quad with it. The marker tests share a fixture that builds an icon pool, a pixel-scaled
// transform and a marker; each test then attaches the pool or not and renders through Draw. The
// overlay switch is global state, so the fixture saves it and puts it back.
std::array<GLfloat, 4> LightValue(GLenum Light, GLenum Name) {
  std::array<GLfloat, 4> Value{};
  glGetLightfv(Light, Name, Value.data());
  return Value;
}

class LightGl : public test::GlTest {};

TEST_F(LightGl, ApplySetsColoursPositionAndAttenuations) {
  TLevel_Light Light;
  Light.SetAmbientColor({0.25f, 0.5f, 0.75f, 1});
  Light.SetDiffuseColor({1, 0.5f, 0, 1});
  Light.SpecularColor = {0.5f, 0.5f, 0.5f, 0.5f};
  Light.SetPosition({1, 2, 3});
  Light.ConstantAttitution = 2;
  Light.LinearAttitution = 0.25;
  Light.ExponentAttitution = 0.125;
  const GLenum Slot = GL_LIGHT0 + 2;
  Light.ApplyGLLight(Slot);
  EXPECT_TRUE(glIsEnabled(Slot));
  EXPECT_EQ(LightValue(Slot, GL_AMBIENT), (std::array<GLfloat, 4>{0.25f, 0.5f, 0.75f, 1}));
  EXPECT_EQ(LightValue(Slot, GL_DIFFUSE), (std::array<GLfloat, 4>{1, 0.5f, 0, 1}));
  EXPECT_EQ(LightValue(Slot, GL_SPECULAR), (std::array<GLfloat, 4>{0.5f, 0.5f, 0.5f, 0.5f}));
  // GL transforms a light position by the current modelview matrix when it is set, so reading back
  // 1, 2, 3 relies on an identity matrix; w 1 makes the light positional.
  EXPECT_EQ(LightValue(Slot, GL_POSITION), (std::array<GLfloat, 4>{1, 2, 3, 1}));
  EXPECT_EQ(LightValue(Slot, GL_CONSTANT_ATTENUATION)[0], 2.0f);
  EXPECT_EQ(LightValue(Slot, GL_LINEAR_ATTENUATION)[0], 0.25f);
  EXPECT_EQ(LightValue(Slot, GL_QUADRATIC_ATTENUATION)[0], 0.125f);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(LightGl, SlotPastTheContextsLightsIsLeftAlone) {
  const GLint MaxLights = Integer(GL_MAX_LIGHTS);
  TLevel_Light Light;
  // With 8 lights these are GL_LIGHT0 + 8 and GL_LIGHT0 - 1. Passing either to glLight or glEnable
  // would raise GL_INVALID_ENUM, which the error check would catch.
  for (GLenum Slot : {static_cast<GLenum>(GL_LIGHT0 + MaxLights), static_cast<GLenum>(GL_LIGHT0 - 1)}) {
    Light.ApplyGLLight(Slot);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }
  for (GLint Index = 0; Index < MaxLights; ++Index) EXPECT_FALSE(glIsEnabled(GL_LIGHT0 + Index));
}

TEST_F(LightGl, LitQuadTakesTheDiffuseColour) {
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, kWidth, 0, kHeight, -20, 20);
  glMatrixMode(GL_MODELVIEW);
  TLevel_Light Light;
  Light.SetDiffuseColor({1, 0, 0, 1});
  Light.SetPosition({32, 32, 1000});  // far: every vertex lit head-on
  // Each vertex is about 1000 units away, so a linear term would divide the colour by a large
  // factor.
  Light.LinearAttitution = 0;
  Light.ApplyGLLight(GL_LIGHT0);
  glEnable(GL_LIGHTING);
  glBegin(GL_QUADS);
  glNormal3f(0, 0, 1);
  glVertex3f(0, 0, 0);
  glVertex3f(kWidth, 0, 0);
  glVertex3f(kWidth, kHeight, 0);
  glVertex3f(0, kHeight, 0);
  glEnd();
  glDisable(GL_LIGHTING);
  const Rgba Centre = ReadFramePixel(kWidth / 2, kHeight / 2);
  // GL's default material reflects 0.8 of the diffuse light, about 204 of 255, and the default
  // scene ambient adds roughly 10 to each channel, hence limits instead of exact values.
  EXPECT_GT(Centre.r, 150);
  EXPECT_LT(Centre.g, 30);
  EXPECT_LT(Centre.b, 30);
}

// A marker at the frame's centre, its icon scaled to 20 pixels across, the direction line
// running right from x 32 to the edge.
class MarkerIcon : public test::PolygonRender {
 protected:
  void SetUp() override {
    PolygonRender::SetUp();
    SavedOverlay_ = DrawingPathNodeOverlay;
    test::OpenPoolFromFiles(Icons, {{"", "ENTRYNAME", "EditorTextures", ccStored},
                                    test::TextureFile("positionmarker", "DATA",
                                                      test::SolidBmp(4, 4, 0, 255, 0))});
    // Vertices are scaled first and then moved, so the marker's origin lands on the centre and the
    // icon covers x 22 to 42.
    glTranslated(kWidth / 2.0, kHeight / 2.0, 0);
    glScaled(100, 100, 1);
    Marker.SetDirection({1, 0, 0});
    Marker.SetEditorTextureName("positionmarker");
    Marker.MarkerColor = {0, 0, 1, 1};
  }
  void TearDown() override {
    // Icons is declared after Marker and so destroyed before it; the marker must drop its pointer
    // first.
    Marker.SetEditorTexturePool(nullptr);
    Icons.Close(false, true);
    DrawingPathNodeOverlay = SavedOverlay_;
    PolygonRender::TearDown();
  }
  void Draw(bool Overlay) {
    DrawingPathNodeOverlay = Overlay;
    Marker.DoRender(0, 0);
  }

  TLevel_PositionMarker Marker;
  TLevel_TexturePoolEntry Icons;

 private:
  bool SavedOverlay_ = false;
};

TEST_F(MarkerIcon, NothingWithoutTheOverlay) {
  Marker.SetEditorTexturePool(&Icons);
  Draw(false);
  // In turn: the icon's centre, a point inside the icon, and a point only the direction line
  // reaches.
  for (int X : {32, 40, 55}) EXPECT_EQ(ReadFramePixel(X, 32), test::kCleared) << X;
}

TEST_F(MarkerIcon, NothingWithoutAPool) {
  Draw(true);
  for (int X : {32, 40, 55}) EXPECT_EQ(ReadFramePixel(X, 32), test::kCleared) << X;
}

TEST_F(MarkerIcon, OverlayDrawsTheIconAndTheDirectionLine) {
  Marker.SetEditorTexturePool(&Icons);
  // Five pixels wide, the line covers y 32 but not 36, so the two heights tell the line from the
  // icon.
  glLineWidth(5.0f);
  Draw(true);
  EXPECT_EQ(ReadFramePixel(32, 36), test::kGreen);
  EXPECT_EQ(ReadFramePixel(55, 32), test::kBlue);
  EXPECT_EQ(ReadFramePixel(55, 36), test::kCleared);
  EXPECT_EQ(ReadFramePixel(18, 32), test::kCleared);
  GLfloat Width = 0;
  glGetFloatv(GL_LINE_WIDTH, &Width);
  EXPECT_EQ(Width, 1.0f);
}

TEST_F(MarkerIcon, BoundsVisibleAddsTheOutline) {
  Marker.SetEditorTexturePool(&Icons);
  Draw(true);
  EXPECT_EQ(ReadFramePixel(21, 32), test::kCleared);
  // Wipes the first drawing, so the red read below can only come from the second.
  glClear(GL_COLOR_BUFFER_BIT);
  Marker.BoundsVisible = 1;
  Draw(true);
  EXPECT_EQ(ReadFramePixel(21, 36), test::kRed);
}

}  // namespace
}  // namespace qorvex
