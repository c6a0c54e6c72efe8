// Smoke generators on a live context: billboards textured from a generated 4 x 4 atlas of sixteen
// colours, the vertex count, a missing texture, the Shown switch with the render scripts, the GL
// state a frame leaves, and frames that allocate nothing once running.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "core/engine_options.h"
#include "core/random_generator.h"
#include "level/smoke_generator.h"
#include "platform/picture_writer.h"
#include "platform/processor_info.h"
#include "support/allocation_tracker.h"
#include "support/polygon_render_fixture.h"
#include "support/still_smoke.h"

namespace qorvex {
namespace {

using test::Integer;
using test::ReadFramePixel;
using test::Rgba;

// Longer than a short-string buffer, so a per-frame copy of the name would allocate.
const std::string kAtlasName = "smoke_particles_atlas";
constexpr double kInterval = 1.0 / 128;
constexpr int kCellPixels = 4;

Rgba CellColour(int Cell) {
  return {static_cast<uint8_t>(255 - 60 * (Cell % 4)), static_cast<uint8_t>(255 - 60 * (Cell / 4)),
          200, 255};
}

// A 16 x 16 picture whose 4 x 4 blocks are the cells 0..15 row by row from the top.
std::string AtlasBmp() {
  Picture Atlas;
  Atlas.width = Atlas.height = 4 * kCellPixels;
  Atlas.format = PixelFormat::Rgb8;
  for (int Y = 0; Y < Atlas.height; ++Y) {
    for (int X = 0; X < Atlas.width; ++X) {
      const Rgba C = CellColour((Y / kCellPixels) * 4 + X / kCellPixels);
      Atlas.pixels.insert(Atlas.pixels.end(), {C.r, C.g, C.b});
    }
  }
  return test::AsString(WriteBmp(Atlas));
}

// A generator at the frame's centre whose particles stay there: no spread, no drift, no growth,
// each a quad 32 pixels across.
class SmokeRender : public test::PolygonRender {
 protected:
  void SetUp() override {
    PolygonRender::SetUp();
    SavedMirror_ = RenderingMirror;
    SavedScaled_ = ReflectionScaled;
    test::OpenPoolFromFiles(Effects, {{"", "ENTRYNAME", "Smoke", ccStored},
                                      test::TextureFile(kAtlasName, "DATA", AtlasBmp())});
    glTranslated(kWidth / 2.0, kHeight / 2.0, 0);
    Smoke.SetRandomGenerator(Random);
    Smoke.SetTexturePool(&Effects);
    Smoke.TextureName = kAtlasName;
    Smoke.CreateDTime = kInterval;
    test::HoldSmokeStill(Smoke, 16);
    Smoke.ParticleColor = {1, 0.5, 0.25};
  }
  void TearDown() override {
    Effects.Close(false, true);
    RenderingMirror = SavedMirror_;
    ReflectionScaled = SavedScaled_;
    PolygonRender::TearDown();
  }

  void PlaceParticle(double AgeShare, double StartAlpha) {
    test::PlaceSmokeParticle(Smoke, AgeShare, StartAlpha);
  }
  // The colour of atlas cell Cell in ParticleColor with shown alpha Alpha, blended onto black.
  Rgba Shown(int Cell, double Alpha) const {
    const Rgba C = CellColour(Cell);
    const auto Channel = [Alpha](uint8_t Texel, double Tint) {
      return static_cast<uint8_t>(Texel * Tint * Alpha + 0.5);
    };
    return {Channel(C.r, Smoke.ParticleColor.x), Channel(C.g, Smoke.ParticleColor.y),
            Channel(C.b, Smoke.ParticleColor.z), static_cast<uint8_t>(255 * Alpha * Alpha + 0.5)};
  }
  void ExpectCentreShows(const Rgba& Expected) {
    for (int Offset : {0, -6, 6}) {
      EXPECT_TRUE(test::NearRgba(ReadFramePixel(32 + Offset, 32), Expected, 3))
          << ReadFramePixel(32 + Offset, 32) << " at x offset " << Offset;
      EXPECT_TRUE(test::NearRgba(ReadFramePixel(32, 32 + Offset), Expected, 3))
          << ReadFramePixel(32, 32 + Offset) << " at y offset " << Offset;
    }
    for (int Outside : {12, 52}) {
      EXPECT_EQ(ReadFramePixel(Outside, 32), test::kCleared) << Outside;
      EXPECT_EQ(ReadFramePixel(32, Outside), test::kCleared) << Outside;
    }
  }

  TRandomGenerator Random{777};
  TLevel_TexturePoolEntry Effects;
  TSmokeGenerator Smoke;

 private:
  bool SavedMirror_ = false;
  bool SavedScaled_ = false;
};

// Age 1/32 of the life (cell 0) and start alpha 512/31 give the shown alpha
// (1/32) x (31/32) x 512/31 = 0.5.
constexpr double kYoung = 1.0 / 32;
constexpr double kHalfAlphaStart = 512.0 / 31;

// A counter that moves on 2 ms (at the nanosecond frequency) each time it is read.
int64_t SmokeStatisticCounter() {
  static int64_t Now = 0;
  return Now += 2'000'000;
}

// A shown generator adds the time of its drawing to the developer statistics; a hidden one
// adds none.
TEST_F(SmokeRender, DrawingAddsItsTimeToTheSmokeStatistic) {
  const double Saved = SmokeTimeMs;
  PlaceParticle(kYoung, kHalfAlphaStart);
  SetPerformanceCounterSource(&SmokeStatisticCounter);
  for (const uint8_t Shown : {uint8_t{1}, uint8_t{0}}) {
    SmokeTimeMs = 0;
    Smoke.Shown = Shown;
    Smoke.DoRender(0, 0);
    if (Shown != 0) {
      // At least the timer's own two reads; a texture look-up inside may read the clock too.
      EXPECT_GE(SmokeTimeMs, 2.0);
    } else {
      EXPECT_EQ(SmokeTimeMs, 0.0);
    }
  }
  SetPerformanceCounterSource(nullptr);
  SmokeTimeMs = Saved;
}

TEST_F(SmokeRender, ACentredParticleShowsCellZeroInTheParticleColour) {
  PlaceParticle(kYoung, kHalfAlphaStart);
  Smoke.DoRender(0, 0);
  ASSERT_EQ(TSmokeGenerator::ParticleAtlasCell(Smoke.Particles[0]), 0);
  ASSERT_NEAR(TSmokeGenerator::ParticleShownAlpha(Smoke.Particles[0]), 0.5, 1e-12);
  ExpectCentreShows(Shown(0, 0.5));
}

TEST_F(SmokeRender, ATurnedViewStillFacesTheParticle) {
  glRotated(150, 0, 1, 0);  // a quad in the model's x-y plane would face away and be culled
  glRotated(20, 1, 0, 0);
  PlaceParticle(kYoung, kHalfAlphaStart);
  Smoke.DoRender(0, 0);
  ExpectCentreShows(Shown(0, 0.5));
}

TEST_F(SmokeRender, AnOlderParticleShowsItsLaterCell) {
  PlaceParticle(0.5, 8);  // cell 8, shown alpha 8 / 4 = 2, drawn at full strength
  Smoke.DoRender(0, 0);
  ExpectCentreShows(Shown(8, 1));
}

TEST_F(SmokeRender, EveryLiveParticleAddsFourVertices) {
  Smoke.SetMaxParticles(3);
  Smoke.MaxStartAlpha = 20;
  Smoke.DoRender(0, 0);
  const int32_t Before = RenderedVertexCount;
  Smoke.DoRender(1, 1);  // a pause: three particles
  EXPECT_EQ(Smoke.LiveCount, 3);
  EXPECT_EQ(RenderedVertexCount, Before + 12);
  EXPECT_NE(ReadFramePixel(32, 32), test::kCleared);
}

TEST_F(SmokeRender, WithoutItsTextureNothingIsDrawnButParticlesLive) {
  for (TLevel_TexturePoolEntry* CasePool : {&Effects, static_cast<TLevel_TexturePoolEntry*>(nullptr)}) {
    SCOPED_TRACE(CasePool != nullptr);
    TSmokeGenerator Missing;
    Missing.SetTexturePool(CasePool);
    Missing.TextureName = "missing";
    Missing.SetDirection({0, 0, 0});
    Missing.SpreadModifiction = 0;
    Missing.StartSize = 16;
    Missing.CreateDTime = kInterval;
    Missing.DoRender(0, 0);
    const int32_t Before = RenderedVertexCount;
    Missing.DoRender(1, 1);
    EXPECT_EQ(Missing.LiveCount, 3);
    EXPECT_EQ(RenderedVertexCount, Before);
    for (int X : {20, 32, 44}) EXPECT_EQ(ReadFramePixel(X, 32), test::kCleared) << X;
  }
}

// A damaged texture in a map does not end the frame: the particles go on as with any other.
TEST_F(SmokeRender, AnUndecodableTextureThrowsNothing) {
  Smoke.SetTexturePool(&Pool);
  Smoke.TextureName = "broken";
  Smoke.SetMaxParticles(3);
  EXPECT_NO_THROW(Smoke.DoRender(0, 0));
  EXPECT_NO_THROW(Smoke.DoRender(1, 1));
  EXPECT_EQ(Smoke.LiveCount, 3);
}

TEST_F(SmokeRender, HiddenGeneratorFiresOnlyItsBeforeScriptAndStandsStill) {
  Smoke.BeforeRenderScript = "Smoke.Before";
  Smoke.AfterRenderScript = "Smoke.After";
  PlaceParticle(kYoung, kHalfAlphaStart);
  Smoke.LastEmitTime = -1;
  Smoke.Shown = 0;
  Smoke.DoRender(1, 1);
  using Call = test::RecordingScriptTarget::Call;
  TObject* Sender = &Smoke;
  EXPECT_EQ(Scripts.calls, (std::vector<Call>{{Sender, "Smoke.Before"}}));
  EXPECT_EQ(Smoke.Particles[0].LifeLeft, 4 * (1 - kYoung));
  EXPECT_EQ(Smoke.LastEmitTime, -1);
  EXPECT_EQ(Centre(), test::kCleared);

  Smoke.Shown = 1;
  Smoke.DoRender(1, 1);
  EXPECT_EQ(Scripts.calls, (std::vector<Call>{{Sender, "Smoke.Before"},
                                              {Sender, "Smoke.Before"},
                                              {Sender, "Smoke.After"}}));
  EXPECT_EQ(Smoke.Particles[0].LifeLeft, 4 * (1 - kYoung) - 1);
}

TEST_F(SmokeRender, TheFirstFrameStartsTheEmissionClock) {
  Smoke.DoRender(0.25, 10);
  EXPECT_EQ(Smoke.LastEmitTime, 10);
  EXPECT_EQ(Smoke.LiveCount, 0);
  Smoke.DoRender(kInterval, 10 + kInterval);
  EXPECT_EQ(Smoke.LiveCount, 1);
}

// The mirror flags of a pass and the cull mode it leaves.
struct TCullCase {
  bool Mirror;
  bool Scaled;
  GLint CullMode;
};

class SmokeRenderState : public SmokeRender, public ::testing::WithParamInterface<TCullCase> {};

TEST_P(SmokeRenderState, AFrameLeavesDepthWritesOnAndTheCullModeOfThePass) {
  RenderingMirror = GetParam().Mirror;
  ReflectionScaled = GetParam().Scaled;
  glDepthMask(GL_FALSE);
  glCullFace(GetParam().CullMode == GL_FRONT ? GL_BACK : GL_FRONT);
  bool DepthWritesWhileDrawing = true;
  Scripts.onRun = [&](std::string_view) {
    DepthWritesWhileDrawing = Integer(GL_DEPTH_WRITEMASK) != GL_FALSE;
  };
  Smoke.AfterRenderScript = "Smoke.After";
  PlaceParticle(kYoung, kHalfAlphaStart);
  Smoke.DoRender(0, 0);
  EXPECT_NE(ReadFramePixel(32, 32), test::kCleared);
  EXPECT_EQ(Integer(GL_DEPTH_WRITEMASK), GL_TRUE);
  EXPECT_EQ(Integer(GL_CULL_FACE_MODE), GetParam().CullMode);
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_TRUE(glIsEnabled(GL_BLEND));  // left on, as level rendering expects
  EXPECT_TRUE(DepthWritesWhileDrawing);  // the after-render script runs once they are back on
  EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

INSTANTIATE_TEST_SUITE_P(Passes, SmokeRenderState,
                         ::testing::Values(TCullCase{false, false, GL_BACK},
                                           TCullCase{true, false, GL_BACK},
                                           TCullCase{false, true, GL_BACK},
                                           TCullCase{true, true, GL_FRONT}));

// Particles live eight frames of 1/64 s and two are emitted per frame, so every frame emits,
// moves, kills and draws. The warm-up lets the driver compile its code for the batch sizes of
// the running state (llvmpipe compiles as the batch first grows; that is not the generator's).
TEST_F(SmokeRender, RunningFramesAllocateNothing) {
  Smoke.SetMaxParticles(15);
  Smoke.MaxStartAlpha = 8;
  Smoke.MaxLifeTime = 1.0 / 8;
  Smoke.LastEmitTime = 0;
  Smoke.DoRender(1.0 / 64, 1);  // the first frame already emits and draws
  ASSERT_EQ(Smoke.LiveCount, 3);
  int Frame = 1;
  for (; Frame <= 16; ++Frame) Smoke.DoRender(1.0 / 64, 1 + Frame / 64.0);
  const int32_t VerticesBefore = RenderedVertexCount;
  size_t Allocations = 0;
  {
    test::AllocationTracker Tracker;
    for (; Frame <= 48; ++Frame) Smoke.DoRender(1.0 / 64, 1 + Frame / 64.0);
    Allocations = Tracker.count();
  }
  EXPECT_EQ(Allocations, 0u);
  EXPECT_GT(Smoke.LiveCount, 0);
  EXPECT_GT(RenderedVertexCount, VerticesBefore);
  EXPECT_NE(Centre(), test::kCleared);
}

}  // namespace
}  // namespace qorvex
