/*
 * Checks the spectrum display by reading pixels back from its texture and from the frame. The
 * fixture feeds hand-made bins through Source, Update turns them into Bands and draws the bars
 * into the texture, and Render blends that texture over the frame. The last test clears Source and
 * lets a sine rendered by a sound engine reach the bars instead. The tests pass the time to Update
 * themselves, so the refresh interval needs no waiting. The sound flag, the viewport size and the
 * texture memory counter are globals shared with other code, so the memory checks compare with a
 * value taken at the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>

#include "core/engine_options.h"
#include "platform/sound_voice.h"
#include "sound/sound_engine.h"
#include "sound/sound_settings.h"
#include "sound/spectrum_display.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/sound_fixtures.h"
#include "support/sound_loopback.h"

namespace qorvex {
namespace {

using test::Rgba;

constexpr int kFrameWidth = 256;
constexpr int kFrameHeight = 128;
// One column for each of the 128 bands; a bar spans the four columns of its group, so the first
// group covers x 0 to 3.
constexpr int kTextureWidth = 128;
constexpr int kTextureHeight = 64;

class SpectrumDisplayTest : public testing::Test {
 protected:
  void SetUp() override {
    test::UseCleanSoundEnvironment();
    SetSoundLibraryAvailable(true);
    context_ = std::make_unique<test::GlTestContext>(kFrameWidth, kFrameHeight);
    display_ = std::make_unique<TQorSound_Specturm>(kTextureWidth, kTextureHeight);
    // Reads bins_ when the display asks for it, so a test changes the input by writing bins_ and
    // sees it at the next Update that redraws.
    display_->Source = [this](TMixSpectrum::TBins& bins) { bins = bins_; };
  }
  void TearDown() override {
    // The display goes first, as freeing its texture needs the GL context.
    display_.reset();
    context_.reset();
    // One test switches the flag off, and an engine closes the sound when it is destroyed.
    SetSoundLibraryAvailable(true);
  }

  // Texture pixel (x, row from the bottom of the bars).
  Rgba TexturePixel(int x, int row) { return test::ReadTexture(display_->Texture).At(x, row); }
  // Alpha is left out, and small rounding errors still count as black.
  static bool IsBlack(const Rgba& c) { return c.r < 8 && c.g < 8 && c.b < 8; }

  std::unique_ptr<test::GlTestContext> context_;
  std::unique_ptr<TQorSound_Specturm> display_;
  TMixSpectrum::TBins bins_{};
};

TEST_F(SpectrumDisplayTest, ALoudLowBandDrawsOneTallBarInTheFirstGroup) {
  // Four bins make a band, so bin 1 belongs to band 0 and bin 508 to band 127.
  bins_[1] = 1.0f;
  display_->Update(1.0);
  ASSERT_NE(display_->Texture, 0u);
  // The blue share at the foot of a bar follows the last band of its group: 3 / 127 gives green
  // 248 and blue 6, while 127 / 127 in the last group gives pure blue.
  const float a = 3.0f / 127;
  EXPECT_TRUE(test::NearRgba(
      TexturePixel(1, 0),
      Rgba{0, static_cast<uint8_t>(255 * (1 - a)), static_cast<uint8_t>(255 * a), 255}, 4))
      << TexturePixel(1, 0);
  // Towards the top row the bar's colour turns to red.
  EXPECT_TRUE(test::NearRgba(TexturePixel(1, kTextureHeight - 1), Rgba{255, 0, 0, 255}, 6))
      << TexturePixel(1, kTextureHeight - 1);
  for (int x : {5, 40, 126}) EXPECT_TRUE(IsBlack(TexturePixel(x, 0))) << x;
}

TEST_F(SpectrumDisplayTest, HighBandsTendToBlueAndAreBoostedUpToTheLimit) {
  bins_[508] = 0.04f;  // band 127: 0.04 x 4 x 5.5 = 0.88
  display_->Update(1.0);
  EXPECT_TRUE(test::NearRgba(TexturePixel(126, 0), Rgba{0, 0, 255, 255}, 4))
      << TexturePixel(126, 0);
  // 0.88 of 64 rows is 56.3, so row 55 is lit and row 57 is black.
  EXPECT_FALSE(IsBlack(TexturePixel(126, 55)));
  EXPECT_TRUE(IsBlack(TexturePixel(126, 57)));
  EXPECT_NEAR(display_->Bands[127], 0.88f, 1e-5f);
  // 0.3 x 4 x 5.5 = 6.6 is cut to 1, which fills the full height.
  bins_[508] = 0.3f;
  display_->Update(2.0);
  EXPECT_FLOAT_EQ(display_->Bands[127], 1.0f);
  EXPECT_FALSE(IsBlack(TexturePixel(126, kTextureHeight - 1)));
}

TEST_F(SpectrumDisplayTest, RedrawsAtMostEveryRefreshInterval) {
  bins_[1] = 1.0f;
  display_->Update(1.0);
  bins_ = {};
  bins_[508] = 0.3f;
  // Only 0.01 after the last redraw, so the old bar stays and the new bins wait.
  display_->Update(1.01);
  EXPECT_FALSE(IsBlack(TexturePixel(1, 0)));
  EXPECT_TRUE(IsBlack(TexturePixel(126, 0)));
  display_->Update(1.02);  // 1.02 - 1.0 is not below 0.02 in doubles
  EXPECT_TRUE(IsBlack(TexturePixel(1, 0)));
  EXPECT_FALSE(IsBlack(TexturePixel(126, 0)));
}

TEST_F(SpectrumDisplayTest, NothingIsDrawnWithoutSoundOrWhileNotActive) {
  bins_[1] = 1.0f;
  const int32_t memory = iLoadedTextureMemory;
  display_->Active = false;
  display_->Update(1.0);
  EXPECT_EQ(display_->Texture, 0u);
  display_->Active = true;
  SetSoundLibraryAvailable(false);
  display_->Update(2.0);
  EXPECT_EQ(display_->Texture, 0u);
  display_->Render();
  EXPECT_EQ(test::ReadFramePixel(1, 1), (Rgba{0, 0, 0, 0}));
  display_.reset();
  EXPECT_EQ(iLoadedTextureMemory, memory);
}

TEST_F(SpectrumDisplayTest, TextureMemoryGrowsAtTheFirstUpdateAndReturnsAtDestroy) {
  const int32_t memory = iLoadedTextureMemory;
  display_->Update(1.0);
  // 128 x 64 pixels at 3 bytes each are 24576 bytes; the second Update reuses the texture and adds
  // nothing.
  EXPECT_EQ(iLoadedTextureMemory, memory + kTextureWidth * kTextureHeight * 3);
  display_->Update(2.0);
  EXPECT_EQ(iLoadedTextureMemory, memory + kTextureWidth * kTextureHeight * 3);
  display_.reset();
  EXPECT_EQ(iLoadedTextureMemory, memory);
}

TEST_F(SpectrumDisplayTest, RenderDrawsHalfTransparentTopEdgeUpAndRestoresTheState) {
  bins_[1] = 1.0f;
  display_->Update(1.0);
  display_->QuadX = 10;
  display_->QuadY = 20;
  display_->UseScreenSize = false;
  display_->AreaWidth = kFrameWidth;
  display_->AreaHeight = kFrameHeight;
  glClearColor(0, 0, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  // The two enabled tests and the colour below differ from the GL defaults, so a Render that reset
  // the state instead of restoring it would fail.
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);  // Update leaves it on
  glColor4f(0.2f, 0.3f, 0.4f, 0.5f);
  display_->Render();
  // The quad covers x 10..138 and, counted from the bottom, rows 44..108; the texture's alpha
  // 1 x 0.5 blends it half over the blue (the frame's alpha gets 0.75).
  EXPECT_EQ(test::ReadFramePixel(5, 5), (Rgba{0, 0, 255, 255}));
  // No bar here: black at half alpha over blue 255 leaves 128.
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(60, 80), Rgba{0, 0, 128, 191}, 3))
      << test::ReadFramePixel(60, 80);
  // One pixel in from the quad's lower left corner is the bar's green foot; (11, 107) is its red
  // top row, which shows that the texture is upright.
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(11, 45), Rgba{0, 124, 130, 191}, 4))
      << test::ReadFramePixel(11, 45);
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(11, 107), Rgba{127, 1, 128, 191}, 4))
      << test::ReadFramePixel(11, 107);
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  GLfloat color[4];
  glGetFloatv(GL_CURRENT_COLOR, color);
  EXPECT_FLOAT_EQ(color[1], 0.3f);
  GLint binding = -1, mode = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &binding);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(mode, GL_MODELVIEW);
  EXPECT_EQ(binding, static_cast<GLint>(display_->Texture));  // as Update left it
  std::array<GLfloat, 16> projection;
  glGetFloatv(GL_PROJECTION_MATRIX, projection.data());
  // The scale entries of an identity matrix, as they were before Render.
  EXPECT_EQ(projection[0], 1.0f);
  EXPECT_EQ(projection[5], 1.0f);

  // Over the render area the window publishes: twice the frame, so half the size on it.
  iViewPortWidth = 2 * kFrameWidth;
  iViewPortHeight = 2 * kFrameHeight;
  display_->UseScreenSize = true;
  glClear(GL_COLOR_BUFFER_BIT);
  display_->Render();
  // The quad shrinks to x 5..69 and rows 86..118, so (40, 100) lies inside it and (100, 100)
  // outside.
  EXPECT_TRUE(test::NearRgba(test::ReadFramePixel(40, 100), Rgba{0, 0, 128, 191}, 3));
  EXPECT_EQ(test::ReadFramePixel(100, 100), (Rgba{0, 0, 255, 255}));
}

TEST_F(SpectrumDisplayTest, AThousandHertzSineThroughTheEngineRaisesBandsEightToEleven) {
  test::ManualSoundOutput::State output;
  TSoundEnginePlatform platform;
  platform.Output = std::make_unique<test::ManualSoundOutput>(output);
  TQorSound_SoundEngine engine(std::move(platform));
  engine.Init(-1);
  ASSERT_TRUE(SoundLibraryAvailable());
  // With no Source the display takes the spectrum of the running engine.
  display_->Source = nullptr;
  display_->SetActive(true);
  test::SoundSignal tone;
  tone.frequency = 1000;
  tone.channels = 2;
  auto voice = TSoundVoice::OpenBytes(engine.Device(),
                                      test::SoundFileBytes(test::SoundFileFormat::Wav, tone), {});
  voice->Play();
  test::RenderSpan(engine.Device(), 0.2);
  display_->Update(1.0);
  // The highest band of each group of four; index 2 stands for bands 8 to 11.
  std::array<float, 32> groups{};
  for (int i = 0; i < TQorSound_Specturm::kBands; ++i) {
    groups[static_cast<size_t>(i / 4)] =
        std::max(groups[static_cast<size_t>(i / 4)], display_->Bands[static_cast<size_t>(i)]);
  }
  EXPECT_EQ(std::max_element(groups.begin(), groups.end()) - groups.begin(), 2);
  // Both go while the engine lives. The display is a fixture member and would otherwise be freed
  // in TearDown, after this local engine.
  voice.reset();
  display_.reset();
}

}  // namespace
}  // namespace qorvex
