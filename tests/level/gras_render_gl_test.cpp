// Grass on a live context: blades coloured by the ground and blended over the frame, each blade's
// stripe of a variant texture, the state left behind, and the grass object's bounds quad.
#include <gtest/gtest.h>

#include <string>

#include "core/render_view.h"
#include "core/texture_pool_entry.h"
#include "gras_fixtures.h"
#include "level/gras.h"
#include "level/gras_object.h"
#include "level/plane.h"
#include "platform/picture_writer.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/picture_patterns.h"
#include "support/recording_script_target.h"
#include "support/texture_pool_fixture.h"

namespace qorvex {
namespace {

using test::Rgba;

const Rgba kBackground{0, 0, 255, 255};

// Three 16-pixel stripes side by side: red, green, blue.
std::string StripesBmp() {
  Picture Stripes = test::SolidPicture(48, 4, PixelFormat::Rgb8, 0, 0, 0);
  for (size_t Pixel = 0; Pixel < 48 * 4; ++Pixel) Stripes.pixels[Pixel * 3 + (Pixel % 48) / 16] = 255;
  return test::AsString(WriteBmp(Stripes));
}

// The camera at the origin looking down -Z through a 90 degree frustum; the field's origin 5 in
// front of it and 1 below, so a blade of the default size covers the frame's centre.
class GrasRender : public test::GlTest {
 protected:
  void SetUp() override {
    test::GlTest::SetUp();
    glMatrixMode(GL_PROJECTION);
    glFrustum(-1, 1, -1, 1, 1, 100);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    SetScriptEventTarget(&Scripts);
    test::OpenPoolFromFiles(Pool, {{"", "ENTRYNAME", "Grass", ccStored},
                                   test::TextureFile("ground", "DATA", test::SolidBmp(4, 4, 200, 160, 80)),
                                   test::TextureFile("stripes", "DATA", StripesBmp())});
    Room.Name = "Room1";
    auto* Floor = TLevel_RootObject::Create<TLevel_Plane>(Room);
    Floor->Name = "Floor";
    test::MakeFloor(*Floor, 4, -1, &Pool, "ground");
    Gras.Origin = {0, -1, -5};
    Gras.DoTexture1 = false;
  }
  void TearDown() override {
    SetScriptEventTarget(nullptr);
    Pool.Close(false, true);
    FlushFreedNodes();
    test::GlTest::TearDown();
  }

  static GLboolean Enabled(GLenum Capability) { return glIsEnabled(Capability); }

  test::GrasEngineState State;
  // The camera at the origin looking along -z.
  const TRenderView Camera{};
  const TDrawingViewScope DrawingFromCamera{Camera};
  test::RecordingScriptTarget Scripts;
  TLevel_TexturePoolEntry Pool;
  TLevel_RootObject Room;
  TLevel_Gras Gras;
};

TEST_F(GrasRender, BladeBlendsItsColourTimesTheGroundOverTheFrame) {
  test::MakeSingleBladeField(Gras, 0, 0);
  Gras.Color = {1, 0.5, 0.25, 0.5};
  TLevel_RootObject* const Rooms[] = {&Room};
  Gras.Generate(Rooms, "Room1->Floor", "->");
  ASSERT_EQ(Gras.Blades.size(), 1u);
  Gras.DoRender(0, 0);
  // Ground (200, 160, 80) times the colour, at half alpha over opaque blue.
  const Rgba Centre = test::ReadFramePixel(32, 30);
  EXPECT_TRUE(test::NearRgba(Centre, Rgba{100, 40, 138, 191}, 2)) << Centre;
  EXPECT_EQ(test::ReadFramePixel(5, 5), kBackground);
  EXPECT_EQ(test::ReadFramePixel(32, 50), kBackground);  // above the blade's top
}

TEST_F(GrasRender, EachBladeShowsTheStripeOfItsVariantAndTheStateIsRestored) {
  Gras.DoTexture1 = true;
  Gras.Texture1Pool = &Pool;
  Gras.Texture1Name = "stripes";
  Gras.WindStrength = 0;
  Gras.Blades = {TGrasBlade{-2.5f, 0, 0, 0, 1, 1, 1, 1}, TGrasBlade{0, 0, 0, 1 / 3.0f, 1, 1, 1, 1},
                 TGrasBlade{2.5f, 0, 0, 2 / 3.0f, 1, 1, 1, 1}};
  Gras.DoRender(0, 0);
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(16, 30), Rgba{255, 0, 0, 255}, 3)) << test::ReadFramePixel(16, 30);
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(32, 30), Rgba{0, 255, 0, 255}, 3)) << test::ReadFramePixel(32, 30);
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(48, 30), Rgba{0, 0, 255, 255}, 3)) << test::ReadFramePixel(48, 30);

  EXPECT_TRUE(Enabled(GL_CULL_FACE));
  EXPECT_FALSE(Enabled(GL_BLEND));
  EXPECT_FALSE(Enabled(GL_TEXTURE_2D));
  GLboolean DepthWrites = GL_FALSE;
  glGetBooleanv(GL_DEPTH_WRITEMASK, &DepthWrites);
  EXPECT_TRUE(DepthWrites);
}

TEST_F(GrasRender, WithGrassRenderingOffOnlyTheBoundsQuadOfTheObjectDraws) {
  TLevel_GrasObject Object;
  Object.SetPosition({0, -1, -5});
  TLevel_Gras* Field = Object.GetGras();
  ASSERT_NE(Field, nullptr);
  Field->DoTexture1 = false;
  Field->BeforeRenderScript = "Gras.Before";
  Field->Blades = {TGrasBlade{0, 0, 0, 0, 1, 1, 0, 0}};
  EngineOptions.bRenderGras = false;
  Object.BoundsVisible = 1;
  Object.DoRender(0, 0);
  // The quad lies flat at y = -1 from z = -6 to -4: rows 24 to 26 seen from the origin.
  EXPECT_EQ(test::ReadFramePixel(32, 25), (Rgba{0, 255, 0, 255}));
  EXPECT_EQ(test::ReadFramePixel(32, 30), kBackground);
  EXPECT_TRUE(Scripts.calls.empty());

  glClear(GL_COLOR_BUFFER_BIT);
  Object.BoundsVisible = 0;
  EngineOptions.bRenderGras = true;
  Object.DoRender(0, 0);
  EXPECT_EQ(test::ReadFramePixel(32, 30), (Rgba{255, 0, 0, 255}));  // now the red blade
  EXPECT_EQ(Scripts.calls.size(), 1u);
}

}  // namespace
}  // namespace qorvex
