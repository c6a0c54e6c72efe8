// A room's display list on the headless context: textures uploaded before compiling, the render
// lists left out and shown again, a list closed on every path, rooms without a Geometry group.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <string_view>

#include "core/engine_options.h"
#include "core/frustum.h"
#include "core/script_event.h"
#include "level/level_room.h"
#include "level/plane.h"
#include "platform/gl_bitmap_2d.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/portal_rooms.h"
#include "support/recording_script_target.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

using test::Rgba;

const Rgba kWallColour{200, 180, 160, 255};

GLint Integer(GLenum Name) {
  GLint Value = 0;
  glGetIntegerv(Name, &Value);
  return Value;
}

class RoomDisplayList : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    UsePixelProjection();
    SetScriptEventTarget(&Scripts);
    test::OpenPoolFromFiles(
        Pool, {{"", "ENTRYNAME", "Walls", ccStored},
               test::TextureFile("wall", "DATA", test::SolidBmp(16, 16, 200, 180, 160)),
               test::TextureFile("broken", "DATA", "not a picture")});
  }
  void TearDown() override {
    SetScriptEventTarget(nullptr);
    FlushFreedNodes();
    test::GlTest::TearDown();
  }

  // A square from (8, 8) to (56, 56) under Parent, textured with Texture ("" for none).
  TLevel_Plane* AddSquare(TLevel_RootObject& Parent, const std::string& Texture) {
    TLevel_Plane* Plane = test::AddQuad(Parent, {{{8, 8, 0}, {56, 8, 0}, {56, 56, 0}, {8, 56, 0}}});
    Plane->DoTexture1 = !Texture.empty();
    Plane->Texture1Name = Texture;
    Plane->BindTexture1(&Pool);
    return Plane;
  }
  void Clear() { glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT); }
  // The frame's view narrowed to x from 0 to 20.
  static TFrustum LeftFrustum() {
    TMatrix4f Projection{}, ModelView{};
    glGetFloatv(GL_MODELVIEW_MATRIX, ModelView.data());
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 20, 0, kHeight, -1, 1);
    glGetFloatv(GL_PROJECTION_MATRIX, Projection.data());
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    TFrustum Left;
    Left.CalculateFromMatrices(Projection, ModelView);
    return Left;
  }
  static constexpr Rgba kRed{255, 0, 0, 255}, kGreen{0, 255, 0, 255}, kBlue{0, 0, 255, 255}, kClear{0, 0, 0, 0};

  TLevel_TexturePoolEntry Pool;
  test::RecordingScriptTarget Scripts;
};

TEST_F(RoomDisplayList, TexturesAreUploadedBeforeTheListIsCompiled) {
  TLevelRoom Room;
  AddSquare(*Room.Geometry, "wall");
  Room.BuildDisplayList(0, 0);
  ASSERT_NE(Room.DisplayList, 0u);
  EXPECT_EQ(Integer(GL_LIST_INDEX), 0);
  TglBitmap2D* Texture = nullptr;
  ASSERT_TRUE(Pool.BindTexture("wall", Texture, false, GL_TEXTURE_2D));
  EXPECT_EQ(test::TextureLevelParameter(Texture->ID(), GL_TEXTURE_WIDTH), 16);
  glDisable(GL_TEXTURE_2D);

  const int32_t Memory = iLoadedTextureMemory;
  Clear();
  Room.RenderGeometry(true, 0, 0);
  EXPECT_EQ(test::ReadFramePixel(32, 32), kWallColour);
  Clear();
  Room.RenderGeometry(true, 0, 0);
  EXPECT_EQ(test::ReadFramePixel(32, 32), kWallColour);
  EXPECT_EQ(iLoadedTextureMemory, Memory);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RoomDisplayList, ListedSurfacesAreLeftOutAndShownAfterwards) {
  TLevelRoom Room;
  TLevel_Plane* Shader = AddSquare(*Room.Geometry, "");
  Shader->Color = {0, 1, 0, 1};
  Shader->SetIsVisible(false);
  Room.ShaderElements->Children.Add(Shader);
  Room.BuildDisplayList(0, 0);
  EXPECT_TRUE(Shader->IsVisible);
  Clear();
  Room.RenderGeometry(true, 0, 0);
  EXPECT_EQ(test::ReadFramePixel(32, 32), (Rgba{0, 0, 0, 0}));
}

TEST_F(RoomDisplayList, UndecodableTextureStillGivesAClosedList) {
  TLevelRoom Room;
  AddSquare(*Room.Geometry, "broken")->Color = {0, 0, 1, 1};
  Room.BuildDisplayList(0, 0);
  ASSERT_NE(Room.DisplayList, 0u);
  EXPECT_EQ(Integer(GL_LIST_INDEX), 0);
  Clear();
  Room.RenderGeometry(true, 0, 0);
  EXPECT_EQ(test::ReadFramePixel(32, 32), (Rgba{0, 0, 255, 255}));
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RoomDisplayList, DrawingThatRaisesClosesTheListAndShowsTheSurfaces) {
  TLevelRoom Room;
  TLevel_Plane* Blended = AddSquare(*Room.Geometry, "");
  Blended->SetIsVisible(false);
  Room.BlendedElements->Children.Add(Blended);
  AddSquare(*Room.Geometry, "")->BeforeRenderScript = "Wall.Fails";
  Scripts.onRun = [](std::string_view) { throw std::runtime_error("script failed"); };
  EXPECT_THROW(Room.BuildDisplayList(0, 0), std::runtime_error);
  EXPECT_EQ(Integer(GL_LIST_INDEX), 0);
  EXPECT_TRUE(Blended->IsVisible);
  Scripts.onRun = nullptr;
  Room.RenderGeometry(true, 0, 0);
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A view that sees only part of the frame draws every piece of the list that reaches into it,
// whole, and leaves out the planes wholly outside; what is drawn on its own with children is
// drawn wherever it lies.
TEST_F(RoomDisplayList, ASeenDrawLeavesOutOnlyThePlanesOutsideTheView) {
  TLevelRoom Room;
  test::AddColouredQuad(*Room.Geometry, 4, 4, 24, 12, 0, {1, 0, 0, 1});    // reaches into the view
  test::AddColouredQuad(*Room.Geometry, 40, 40, 56, 56, 0, {0, 1, 0, 1});  // outside it
  TLevel_Plane* Parent = test::AddColouredQuad(*Room.Geometry, 40, 4, 56, 12, 0, {0, 0, 1, 1});
  test::AddColouredQuad(*Parent, 0, 0, 0, 0, 0, {0, 0, 1, 1});
  Room.BuildDisplayList(0, 0);
  ASSERT_EQ(Room.DisplayListParts.size(), 3u);
  EXPECT_TRUE(Room.DisplayListParts[0].Bounded);
  EXPECT_EQ(Room.DisplayListParts[0].Least.x, 4);
  EXPECT_EQ(Room.DisplayListParts[0].Most.y, 12);
  EXPECT_FALSE(Room.DisplayListParts[2].Bounded);

  TFrustum Whole;
  Whole.CalculateFromGL();
  const TFrustum Left = LeftFrustum();

  const struct {
    const TFrustum* View;
    bool Green;
  } Cases[] = {{&Whole, true}, {&Left, false}};
  for (const auto& Case : Cases) {
    Clear();
    Room.CallDisplayListSeen(*Case.View);
    EXPECT_EQ(test::ReadFramePixel(22, 8), kRed);
    EXPECT_EQ(test::ReadFramePixel(48, 8), kBlue);
    EXPECT_EQ(test::ReadFramePixel(48, 48), Case.Green ? kGreen : kClear);
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// Blended surfaces drawn for a view leave out the draw of a plane wholly outside it, and only
// the draw: its render scripts still run. A plane whose drawing runs a script is drawn wherever
// it lies; with no view everything is drawn.
TEST_F(RoomDisplayList, BlendedPlanesOutsideTheViewLeaveOutOnlyTheirDraw) {
  TLevelRoom Room;
  test::AddColouredQuad(*Room.BlendedElements, 4, 4, 24, 12, 0, {1, 0, 0, 1});  // reaches into the view
  TLevel_Plane* Outside = test::AddColouredQuad(*Room.BlendedElements, 40, 40, 56, 56, 0, {0, 1, 0, 1});
  Outside->BeforeRenderScript = "BeforeOutside";
  Outside->AfterRenderScript = "AfterOutside";
  TLevel_Plane* Scripted = test::AddColouredQuad(*Room.BlendedElements, 40, 4, 56, 12, 0, {0, 0, 1, 1});
  Scripted->Texture2Script = "Texture2";
  const TFrustum Left = LeftFrustum();

  const struct {
    const TFrustum* View;
    bool Green;
  } Cases[] = {{nullptr, true}, {&Left, false}};
  for (const auto& Case : Cases) {
    Clear();
    Scripts.calls.clear();
    Room.RenderBlendedSeen(Case.View, true, 0, 0);
    EXPECT_EQ(test::ReadFramePixel(22, 8), kRed);
    EXPECT_EQ(test::ReadFramePixel(48, 8), kBlue);
    EXPECT_EQ(test::ReadFramePixel(48, 48), Case.Green ? kGreen : kClear);
    EXPECT_EQ(Scripts.calls, (std::vector<test::RecordingScriptTarget::Call>{
                                 {Outside, "BeforeOutside"}, {Outside, "AfterOutside"}}));
  }
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

TEST_F(RoomDisplayList, RoomWithoutGeometryIsDrawnFromItsTree) {
  TLevelRoom Room;
  Room.Root->Children.Clear(true);
  ASSERT_FALSE(Room.Geometry);
  AddSquare(*Room.Root, "")->Color = {1, 0, 0, 1};
  Room.BuildDisplayList(0, 0);
  EXPECT_EQ(Room.DisplayList, 0u);
  Clear();
  Room.RenderGeometry(true, 0, 0);
  EXPECT_EQ(test::ReadFramePixel(32, 32), (Rgba{255, 0, 0, 255}));
}

}  // namespace
}  // namespace qorvex
