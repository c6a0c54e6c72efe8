// A room's display list with its static surfaces batched: the list draws the picture that the
// tree draws surface by surface, where batching reorders surfaces, where a depth tie would show
// the order and where scripts run.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "core/script_event.h"
#include "level/level_room.h"
#include "level/plane.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/portal_rooms.h"
#include "support/recording_script_target.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

using TFrame = std::vector<uint8_t>;

class SurfaceBatch : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    UsePixelProjection();
    SetScriptEventTarget(&Scripts);
    test::OpenPoolFromFiles(Pool, {{"", "ENTRYNAME", "Walls", ccStored},
                                   test::TextureFile("wall", "DATA", test::SolidBmp(8, 8, 200, 180, 160)),
                                   test::TextureFile("floor", "DATA", test::SolidBmp(8, 8, 60, 90, 120))});
  }
  void TearDown() override {
    SetScriptEventTarget(nullptr);
    FlushFreedNodes();
    test::GlTest::TearDown();
  }

  // A rectangle from (X0, Y0) to (X1, Y1) at depth Z, facing the viewer, textured with Texture.
  TLevel_Plane* AddRect(double X0, double Y0, double X1, double Y1, double Z, const std::string& Texture) {
    TLevel_Plane* Plane = test::AddQuad(*Room.Geometry, {{{X0, Y0, Z}, {X1, Y0, Z}, {X1, Y1, Z}, {X0, Y1, Z}}});
    Plane->DoTexture1 = true;
    Plane->Texture1Name = Texture;
    Plane->BindTexture1(&Pool);
    return Plane;
  }

  static TFrame DrawFrame(TLevelRoom& Room, bool WithList) {
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    Room.RenderGeometry(WithList, 0, 0);
    TFrame Pixels(size_t{kWidth} * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    glDisable(GL_DEPTH_TEST);
    return Pixels;
  }

  // The picture the tree draws surface by surface, then the one of the compiled list.
  void ExpectListDrawsTheTreesPicture() {
    const TFrame Tree = DrawFrame(Room, false);
    Room.BuildDisplayList(0, 0);
    ASSERT_NE(Room.DisplayList, 0u);
    EXPECT_EQ(DrawFrame(Room, true), Tree);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
  }

  TLevel_TexturePoolEntry Pool;
  test::RecordingScriptTarget Scripts;
  TLevelRoom Room;
};

TEST_F(SurfaceBatch, InterleavedTexturesColoursAndBlendingGiveTheSamePicture) {
  AddRect(0, 0, 40, 40, -0.5, "wall");
  AddRect(20, 20, 64, 64, 0.25, "floor");
  TLevel_Plane* Blended = AddRect(10, 30, 50, 50, 0.5, "");
  Blended->DoTexture1 = false;
  Blended->DoBlending = true;  // source alpha, one minus source alpha
  Blended->Color = {0, 1, 0, 0.5};
  AddRect(30, 0, 64, 30, 0.75, "wall");
  AddRect(0, 44, 30, 64, -0.25, "floor")->Color = {1, 0.5, 0.5, 1};
  AddRect(44, 44, 60, 60, 0.9, "floor");
  TLevel_Plane* Back = AddRect(8, 8, 24, 24, 0.8, "wall");
  Back->DoCullFace = true;
  std::swap(Back->Vertices[1], Back->Vertices[3]);  // facing away: culled in both drawings
  Back->CalcHesseNormal();
  ExpectListDrawsTheTreesPicture();
}

TEST_F(SurfaceBatch, CoplanarSurfacesOfOtherTexturesKeepTheirOrder) {
  // At equal depth the first drawn wins: batching "wall" with "wall" would draw the third
  // rectangle before the second.
  AddRect(0, 0, 40, 40, 0, "wall");
  AddRect(20, 20, 64, 64, 0, "floor");
  AddRect(30, 30, 50, 50, 0, "wall");
  ExpectListDrawsTheTreesPicture();
  EXPECT_EQ(test::ReadFramePixel(40, 40), (test::Rgba{60, 90, 120, 255}));
}

TEST_F(SurfaceBatch, CoplanarSurfacesApartFromEachOtherAreBatchedWithTheSamePicture) {
  // One plane holds all three: the two "wall" rectangles cover no point of the "floor" one, so
  // no pixel can tie, and the third is drawn with the first, before the second.
  AddRect(0, 0, 20, 20, 0, "wall");
  AddRect(30, 30, 50, 50, 0, "floor");
  AddRect(40, 0, 60, 20, 0, "wall");
  AddRect(10, 10, 45, 45, 0.5, "wall");  // in front of all three where they overlap
  ExpectListDrawsTheTreesPicture();
  EXPECT_EQ(test::ReadFramePixel(40, 40), (test::Rgba{200, 180, 160, 255}));
  EXPECT_EQ(test::ReadFramePixel(48, 48), (test::Rgba{60, 90, 120, 255}));
}

TEST_F(SurfaceBatch, CoplanarSurfacesSharingAnEdgeGiveTheSamePicture) {
  // Touching counts as overlapping: the three are drawn in their own order.
  AddRect(0, 0, 30, 30, 0, "wall");
  AddRect(30, 0, 64, 30, 0, "floor");
  AddRect(30, 30, 64, 64, 0, "wall");
  ExpectListDrawsTheTreesPicture();
}

TEST_F(SurfaceBatch, ScriptsRunAsWithoutBatching) {
  AddRect(0, 0, 40, 40, 0.1, "wall");
  AddRect(20, 20, 64, 64, 0.2, "floor")->BeforeRenderScript = "Floor.Before";
  AddRect(30, 0, 64, 30, 0.3, "wall")->BeforeTexture1Script = "Wall.Texture";
  const TFrame Tree = DrawFrame(Room, false);
  Scripts.calls.clear();
  Room.BuildDisplayList(0, 0);
  ASSERT_EQ(Scripts.calls.size(), 2u);
  EXPECT_EQ(Scripts.calls[0].script, "Floor.Before");
  EXPECT_EQ(Scripts.calls[1].script, "Wall.Texture");
  EXPECT_EQ(DrawFrame(Room, true), Tree);
}

TEST_F(SurfaceBatch, PolygonsOfManyCornersAreFannedLikeTheirOwnDrawing) {
  for (int i = 0; i < 3; ++i) {
    TLevel_Plane* Plane = AddRect(0, 0, 1, 1, 0.1 * i, i == 1 ? "floor" : "wall");
    const double X = 20.0 * i;
    Plane->Vertices = {{X + 2, 10, 0.1 * i}, {X + 18, 4, 0.1 * i}, {X + 20, 30, 0.1 * i},
                       {X + 12, 60, 0.1 * i}, {X + 1, 40, 0.1 * i}};
    Plane->TexCoords1.assign(5, TVec3f{});
    Plane->CalcHesseNormal();
  }
  ExpectListDrawsTheTreesPicture();
}

}  // namespace
}  // namespace qorvex
