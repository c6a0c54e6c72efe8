// The polygon drawing fixture: a square over the whole frame under an orthographic projection,
// a pool of solid-colour textures, a recording script target and the engine values that drawing
// reads, saved and restored around each test.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "core/engine_options.h"
#include "core/texture_engine.h"
#include "level/polygon.h"
#include "platform/processor_info.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/picture_patterns.h"
#include "support/recording_script_target.h"
#include "support/texture_pool_fixture.h"

namespace qorvex::test {


// Value starts at 0 because glGetIntegerv leaves it untouched when GL rejects Name.
inline GLint Integer(GLenum Name) {
  GLint Value = 0;
  glGetIntegerv(Name, &Value);
  return Value;
}

// The binding query answers for the active unit, so the unit has to be selected first. Unit 0 is
// active afterwards, whichever was active before.
inline GLuint BoundOnUnit(int Unit) {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(Unit));
  const GLint Bound = Integer(GL_TEXTURE_BINDING_2D);
  glActiveTexture(GL_TEXTURE0);
  return static_cast<GLuint>(Bound);
}

// SetUp puts known values into the engine's globals and fills Pool. A test then switches on layers
// of Quad with the With helpers, calls Draw, and checks the frame's centre, the recorded script
// calls or GL state. Every global saved in SetUp needs its counterpart in TearDown, or one test's
// values leak into the next.
class PolygonRender : public GlTest {
 protected:
  void SetUp() override {
    // The base set-up runs first and its tear-down last, so the fixture's own GL work falls
    // between the two.
    GlTest::SetUp();
    UsePixelProjection();
    SavedOptions_ = EngineOptions;
    SavedMultiTexCount_ = iMultiTexCount;
    SavedFrequency_ = PerformanceFrequency;
    SavedVertexCount_ = RenderedVertexCount;
    SavedRenderTime_ = PolygonRenderTimeMs;
    iMultiTexCount = 4;
    PerformanceFrequency = PerformanceCounterFrequency();
    // The previous texture engine is set aside, not destroyed, and the test gets an empty one.
    // Menu textures added by a test therefore never mix with textures that were there before.
    SavedGlobalTextures_ = std::move(GlobalTextures);
    GlobalTextures = std::make_unique<TDGL_Framework_TextureEngine>();
    // The target is registered by address and is a member of this fixture, so TearDown has to
    // unregister it before the fixture is destroyed.
    SetScriptEventTarget(&Scripts);
    // The entry "broken" holds plain text in place of bitmap data, for drawing with a texture that
    // cannot be decoded.
    OpenPoolFromFiles(Pool, {{"", "ENTRYNAME", "Walls", ccStored},
                                   TextureFile("red", "DATA", SolidBmp(4, 4, 255, 0, 0)),
                                   TextureFile("green", "DATA", SolidBmp(4, 4, 0, 255, 0)),
                                   TextureFile("white", "DATA", SolidBmp(4, 4, 255, 255, 255)),
                                   TextureFile("yellow", "DATA", SolidBmp(4, 4, 255, 255, 0)),
                                   TextureFile("cyan", "DATA", SolidBmp(4, 4, 0, 255, 255)),
                                   TextureFile("broken", "DATA", "this is no picture")});
    // A square over the whole frame, counter-clockwise, facing the viewer.
    Quad.Vertices = {{0, 0, 0}, {kWidth, 0, 0}, {kWidth, kHeight, 0}, {0, kHeight, 0}};
    // Coordinate i belongs to vertex i. All three layers share one mapping from 0 to 1, so each
    // texture covers the square exactly once.
    Quad.TexCoords1 = Quad.TexCoords2 = Quad.LightmapCoords = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}};
    Quad.CalcHesseNormal();
    // The bare square is untextured; a test turns layers on through the helpers below.
    Quad.DoTexture1 = false;
  }
  void TearDown() override {
    SetScriptEventTarget(nullptr);
    Pool.Close(false, true);
    // The assignment destroys the test's texture engine, along with its menu textures, and has to
    // come before the base tear-down.
    GlobalTextures = std::move(SavedGlobalTextures_);
    EngineOptions = SavedOptions_;
    iMultiTexCount = SavedMultiTexCount_;
    PerformanceFrequency = SavedFrequency_;
    RenderedVertexCount = SavedVertexCount_;
    PolygonRenderTimeMs = SavedRenderTime_;
    GlTest::TearDown();
  }

  void Draw() { Quad.Render(GL_TRIANGLE_FAN, true, -1, -1); }
  Rgba Centre() const { return ReadFramePixel(kWidth / 2, kHeight / 2); }
  // Adds a solid 4 x 4 texture to GlobalTextures, not to Pool. The picture must be set before
  // Upload, which sends it to GL.
  void AddMenuTexture(const std::string& Name, uint8_t R, uint8_t G, uint8_t B) {
    TglBitmap2D* Menu = GlobalTextures->AddTexture(Name);
    Menu->SetPicture(SolidPicture(4, 4, PixelFormat::Rgb8, R, G, B));
    Menu->Upload();
  }
  // Texture 1, the lightmap or texture 2 of P: Name from the fixture's pool, switched on.
  void WithTexture1(TLevel_Polygon& P, const std::string& Name) {
    // The polygon keeps a pointer to the fixture's Pool, so P must not be drawn after the fixture
    // is gone.
    P.DoTexture1 = true;
    P.Texture1Pool = &Pool;
    P.Texture1Name = Name;
  }
  void WithLightmap(TLevel_Polygon& P, const std::string& Name) {
    P.DoLightmap = true;
    P.LightmapPool = &Pool;
    P.LightmapName = Name;
  }
  void WithTexture2(TLevel_Polygon& P, const std::string& Name) {
    P.DoTexture2 = true;
    P.Texture2Pool = &Pool;
    P.Texture2Name = Name;
  }
  TglBitmap2D* PoolTexture(const std::string& Name) const { return Pool.Textures.FindTexture(Name); }
  int ScriptCount(const std::string& Name) const {
    int Count = 0;
    // The comparison adds 1 for an exact name match and 0 otherwise.
    for (const auto& Call : Scripts.calls) Count += Call.script == Name;
    return Count;
  }

  TLevel_Polygon Quad;
  TLevel_TexturePoolEntry Pool;
  RecordingScriptTarget Scripts;

 private:
  // These hold the values from before SetUp and mean something only until TearDown has put them
  // back.
  TEngineOptions SavedOptions_;
  int32_t SavedMultiTexCount_ = 0;
  int64_t SavedFrequency_ = 0;
  int32_t SavedVertexCount_ = 0;
  double SavedRenderTime_ = 0;
  std::unique_ptr<TDGL_Framework_TextureEngine> SavedGlobalTextures_;
};

}  // namespace qorvex::test
