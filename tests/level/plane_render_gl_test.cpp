// How polygons, planes and split planes reach their drawing on a live context: pixels of filled
// planes, outlines and openings, the state a split plane's pieces leave behind, the borrowed
// reflection texture, and a piece's script that rebuilds the plane while it draws.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "level/plane.h"
#include "level/polygon.h"
#include "level/split_plane.h"
#include "level/surface_shader.h"
#include "recording_shader.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/recording_script_target.h"

namespace qorvex {
namespace {

using test::Rgba;

using test::kCleared;
using test::kRed;
using test::kGreen;

GLint Integer(GLenum Name) {
  GLint Value = 0;
  glGetIntegerv(Name, &Value);
  return Value;
}

// A recording shader that makes a real (trivial) program current, so the test can see whether
// a program stays current.
class TProgramShader : public test::TRecordingShader {
 public:
  // Needs a current context. Only a fragment shader is attached, so the vertices still go through
  // the fixed-function transform and keep the fixture's pixel projection.
  TProgramShader() {
    const char* Source = "void main() { gl_FragColor = vec4(1.0); }";
    const GLuint Fragment = glCreateShader(GL_FRAGMENT_SHADER);
    glShaderSource(Fragment, 1, &Source, nullptr);
    glCompileShader(Fragment);
    Program = glCreateProgram();
    glAttachShader(Program, Fragment);
    glLinkProgram(Program);
    glDeleteShader(Fragment);
  }
  ~TProgramShader() override { glDeleteProgram(Program); }
  void Bind() override {
    TRecordingShader::Bind();
    glUseProgram(Program);
  }
  void Unbind() override {
    TRecordingShader::Unbind();
    glUseProgram(0);
  }
  GLuint Program = 0;
};

class PlaneRender : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    Shader = std::make_unique<TProgramShader>();
    UsePixelProjection();
    SavedOptions_ = EngineOptions;
    SetScriptEventTarget(&Scripts);
    SetSurfaceShaderSource(&Shaders);
    Shaders.Name = "Water";
    Shaders.Shader = Shader.get();
  }
  // Undoes SetUp while the context still exists. The global sources are cleared first because they
  // point at members of this fixture, and Shader is reset before the base tears down because its
  // destructor calls GL.
  void TearDown() override {
    SetSurfaceShaderSource(nullptr);
    SetScriptEventTarget(nullptr);
    EngineOptions = SavedOptions_;
    FlushFreedNodes();
    Shader.reset();
    test::GlTest::TearDown();
  }
  // A red, untextured, two-sided square from Low to High in x and y (V along y, U along x).
  static void SetSquare(TLevel_Plane& P, double Low, double High) {
    P.SetCorner1({Low, Low, 0});
    P.SetCorner2({Low, High, 0});
    P.SetCorner3({High, High, 0});
    P.SetCorner4({High, Low, 0});
    P.CalcHesseNormal();
    P.Color = {1, 0, 0, 1};
    P.DoTexture1 = false;
    P.DoCullFace = false;
  }
  // One whole frame of a node. A test that needs the state between the two calls makes them
  // itself. The values 0.25 and 4 come back as DeltaTime and TotalTime in OnRender.
  static void Frame(TLevel_RootObject& Node) {
    Node.DoRender(0.25, 4);
    Node.AfterRender();
  }
  static std::vector<Rgba> FramePixels() {
    std::vector<Rgba> Pixels;
    for (int Y = 0; Y < kHeight; ++Y) {
      for (int X = 0; X < kWidth; ++X) Pixels.push_back(test::ReadFramePixel(X, Y));
    }
    return Pixels;
  }
  // Edges of the square 8.5 to 55.5 in Colour, its inside clear.
  static void ExpectOutline(const Rgba& Colour) {
    // Corners at half coordinates put the lines through pixel centres: 8.5 is the centre of pixel
    // 8 and 55.5 that of pixel 55, so no rounding decides which pixel is lit.
    EXPECT_EQ(test::ReadFramePixel(8, 32), Colour);
    EXPECT_EQ(test::ReadFramePixel(32, 55), Colour);
    EXPECT_EQ(test::ReadFramePixel(32, 32), kCleared);
  }
  // The name has to match Shaders.Name from SetUp for the lookup to find Shader. iUseShaders is
  // global; TearDown puts the old options back.
  void LinkShader(TLevel_SimpleObject& S) {
    EngineOptions.iUseShaders = 1;
    S.ShaderActive = true;
    S.LinkedShader = "Water";
  }

  test::RecordingScriptTarget Scripts;
  std::unique_ptr<TProgramShader> Shader;  // made once the context exists
  test::TRecordingShaderSource Shaders;

 private:
  TEngineOptions SavedOptions_;
};

TEST_F(PlaneRender, FlatColouredPlaneCoversItsArea) {
  TLevel_Plane Plane;
  SetSquare(Plane, 16, 48);
  Frame(Plane);
  for (const auto& [X, Y] : {std::pair{17, 17}, {32, 32}, {46, 46}, {17, 46}}) {
    EXPECT_EQ(test::ReadFramePixel(X, Y), kRed) << X << "," << Y;
  }
  for (const auto& [X, Y] : {std::pair{8, 32}, {32, 8}, {56, 32}, {32, 56}}) {
    EXPECT_EQ(test::ReadFramePixel(X, Y), kCleared) << X << "," << Y;
  }
}

TEST_F(PlaneRender, UntexturedPlaneDrawsItsOutline) {
  TLevel_Plane Plane;
  SetSquare(Plane, 8.5, 55.5);
  Plane.Textured = false;
  Frame(Plane);
  ExpectOutline(kRed);
}

TEST_F(PlaneRender, SplitPlaneWithoutOpeningsDrawsLikeAPlane) {
  TLevel_Plane Plane;
  SetSquare(Plane, 10, 50);
  Frame(Plane);
  const std::vector<Rgba> Expected = FramePixels();
  // Without this clear the plane's pixels would still be there and the comparison would pass even
  // if Wall drew nothing.
  glClear(GL_COLOR_BUFFER_BIT);
  TLevel_SplitPlane Wall;
  SetSquare(Wall, 10, 50);
  Wall.Rebuild();
  Frame(Wall);
  EXPECT_EQ(FramePixels(), Expected);
}

TEST_F(PlaneRender, OpeningShowsTheClearColour) {
  TLevel_SplitPlane Wall;
  SetSquare(Wall, 8, 56);
  // The low corner 8 plus the offset 16 gives 24, and the size 16 more gives 40. Rebuild has to
  // follow, as it turns the opening into pieces.
  Wall.AddOpening() = {16, 16, 16, 16};  // 24 to 40 in x and y
  Wall.Rebuild();
  Frame(Wall);
  EXPECT_EQ(test::ReadFramePixel(32, 32), kCleared);
  EXPECT_EQ(test::ReadFramePixel(25, 38), kCleared);
  for (const auto& [X, Y] : {std::pair{12, 32}, {32, 12}, {52, 32}, {32, 52}, {12, 12}, {52, 52}}) {
    EXPECT_EQ(test::ReadFramePixel(X, Y), kRed) << X << "," << Y;
  }
  EXPECT_EQ(test::ReadFramePixel(4, 4), kCleared);
}

TEST_F(PlaneRender, PiecesTakeBackTheirShaderAndPolygonOffset) {
  TLevel_SplitPlane Wall;
  SetSquare(Wall, 8, 56);
  Wall.DoPolygonOffset = true;
  Wall.PolygonOffsetFactor = -1;
  LinkShader(Wall);
  Wall.AddOpening() = {16, 16, 16, 16};
  Wall.Rebuild();
  Wall.DoRender(0.25, 4);  // before the split plane's own AfterRender
  EXPECT_FALSE(glIsEnabled(GL_POLYGON_OFFSET_FILL));
  EXPECT_EQ(Integer(GL_CURRENT_PROGRAM), 0);
  int Binds = 0;
  // The comparison adds 1 for each recorded Bind. The opening touches no edge, so four pieces
  // surround it and each binds the shader once.
  for (const std::string& Call : Shader->Calls) Binds += Call == "Bind";
  EXPECT_EQ(Binds, 4);
  Wall.AfterRender();
}

TEST_F(PlaneRender, ReflectionTextureIsOnlyLentToThePieces) {
  GLuint Texture = 0;
  glGenTextures(1, &Texture);
  glBindTexture(GL_TEXTURE_2D, Texture);
  // A row is 4 * 3 = 12 bytes, a multiple of GL's default unpack alignment of 4, so the upload
  // needs no row padding.
  const std::vector<uint8_t> Texels(4 * 4 * 3, 128);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 4, 4, 0, GL_RGB, GL_UNSIGNED_BYTE, Texels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  const int32_t Memory = iLoadedTextureMemory;
  {
    // Wall lives in its own scope so that its destructor runs while Texture still exists, before
    // the test deletes it.
    TLevel_SplitPlane Wall;
    SetSquare(Wall, 8, 56);
    Wall.ReflectionTexture = Texture;
    Wall.BoundsVisible = 1;
    Wall.BeforeRenderScript = "Wall.Before";
    Wall.AddOpening() = {16, 16, 16, 16};
    Wall.Rebuild();
    // The pieces hold the texture only while they draw, so it is recorded from the script during
    // the frame; afterwards each piece is back at 0.
    std::vector<std::pair<uint32_t, uint8_t>> Seen;
    Scripts.onRun = [&](std::string_view) {
      const auto* Piece = dynamic_cast<const TLevel_Polygon*>(Scripts.eventObject);
      ASSERT_NE(Piece, nullptr);
      Seen.emplace_back(Piece->ReflectionTexture, Piece->BoundsVisible);
    };
    Frame(Wall);
    EXPECT_EQ(Seen, (std::vector<std::pair<uint32_t, uint8_t>>(4, {Texture, 1})));
    for (const auto& Piece : Wall.Pieces) EXPECT_EQ(Piece->ReflectionTexture, 0u);
    // Each Rebuild replaces the pieces and the flush destroys the old ones. Neither may delete the
    // lent texture or lower the memory count.
    Wall.Rebuild();
    Wall.Rebuild();
    FlushFreedNodes();
    EXPECT_TRUE(glIsTexture(Texture));
    EXPECT_EQ(iLoadedTextureMemory, Memory);
    EXPECT_EQ(Wall.ReflectionTexture, Texture);
    Wall.ReflectionTexture = 0;  // the test owns it
  }
  glDeleteTextures(1, &Texture);
}

TEST_F(PlaneRender, PieceScriptThatRebuildsThePlaneWhileItDraws) {
  TLevel_SplitPlane Wall;
  SetSquare(Wall, 8, 56);
  Wall.BeforeRenderScript = "Wall.Move";
  Wall.AddOpening() = {16, 16, 16, 16};
  Wall.Rebuild();
  // Empties the queue of freed nodes, so that the count at the end covers just the pieces dropped
  // during the frame.
  FlushFreedNodes();
  std::vector<TObject*> Senders;
  Scripts.onRun = [&](std::string_view) {
    Senders.push_back(Scripts.eventObject);
    // Only the second call goes on, so the rebuild happens while the second of four pieces is
    // drawing.
    if (Senders.size() != 2) return;
    Wall.SetCorner3({60, 56, 0});
    Wall.SetCorner4({60, 8, 0});
    Wall.Rebuild();
  };
  Frame(Wall);
  // The frame still draws four pieces: two of the old set and then the new set from index 2. The
  // old pieces live until the flush, so the addresses compared here cannot have been reused.
  ASSERT_EQ(Senders.size(), 4u);
  EXPECT_NE(Senders[0], Wall.Pieces[0].get());  // drawn before the rebuild
  EXPECT_EQ(Senders[2], Wall.Pieces[2].get());  // drawn after it
  EXPECT_EQ(Wall.Pieces[2]->GetCorner4(), (TVec3d{60, 8, 0}));
  EXPECT_EQ(FlushFreedNodes(), 4u);
}

TEST_F(PlaneRender, PolygonRunsOnRenderAndOutlineAlsoWhenInvisible) {
  TLevel_Polygon Polygon;
  Polygon.Vertices = {{8.5, 8.5, 0}, {55.5, 8.5, 0}, {55.5, 55.5, 0}, {8.5, 55.5, 0}};
  Polygon.SetIsVisible(false);
  Polygon.BoundsVisible = 1;
  int Calls = 0;
  Polygon.OnRender = [&](TLevel_Polygon& Sender, double DeltaTime, double TotalTime) {
    EXPECT_EQ(&Sender, &Polygon);
    EXPECT_EQ(DeltaTime, 0.25);
    EXPECT_EQ(TotalTime, 4);
    ++Calls;
  };
  Frame(Polygon);
  EXPECT_EQ(Calls, 1);
  ExpectOutline(kGreen);
}

TEST_F(PlaneRender, LinkedShaderGetsTheReflectionType) {
  TLevel_Plane Plane;
  SetSquare(Plane, 16, 48);
  Plane.SetReflectionType(4);
  LinkShader(Plane);
  Frame(Plane);
  const std::vector<std::string>& Calls = Shader->Calls;
  ASSERT_FALSE(Calls.empty());
  // The reflection type has to reach the shader while its program is bound, so the call must lie
  // between the first Bind and the last Unbind.
  EXPECT_EQ(Calls.front(), "Bind");
  EXPECT_NE(std::find(Calls.begin(), Calls.end(), "SetReflection 4"), Calls.end());
  EXPECT_EQ(Calls.back(), "Unbind");
}

}  // namespace
}  // namespace qorvex
