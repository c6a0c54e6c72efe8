// One frame of the now-playing display with a song shown (its panel, 30 dots and the two time
// texts; the title still waiting) against the same 31 polygons and two texts drawn bare from
// vertex lists made beforehand. Both end with glFinish. Prints the ratio display / bare (goal:
// at most 1.5).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "gl_bench_font.h"
#include "gui/ingame_playlist_display.h"
#include "gui/progress_dots.h"
#include "gui/song_title.h"
#include "platform/gl_window_font.h"
#include "platform/heap_thresholds.h"
#include "sound/sound_engine.h"
#include "support/gl_test_context.h"
#include "support/sound_loopback.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr int kWidth = 320, kHeight = 96;
// The viewport size the display lays itself out for. It is larger than the context, which covers
// just the bottom right 320 x 96 of it, where the panel sits.
constexpr int kRenderWidth = 640, kRenderHeight = 480;

struct TBareVertex {
  float X, Y;
  TVec4f Color;
};

// Point Step of the corner walk around Centre (see gui/corner_arcs.h).
TBareVertex ArcPoint(float CentreX, float CentreY, float Radius, int Step, const TVec4f& Color) {
  // Seven steps make a quarter turn, with y pointing down: step 0 is the top, 7 the left, 14 the
  // bottom and 21 the right. With radius 16, step 7 gives (CentreX - 16, CentreY).
  const float Angle = static_cast<float>(Step) * std::numbers::pi_v<float> / 2 / 7;
  return {CentreX - Radius * std::sin(Angle), CentreY - Radius * std::cos(Angle), Color};
}

// Holds one display and its bare copy on the same context and font, so that the two draws differ
// just in how the vertices and texts are come by.
class TDisplayScene {
 public:
  TDisplayScene() {
    iViewPortWidth = kRenderWidth;
    iViewPortHeight = kRenderHeight;
    TSoundEnginePlatform platform;
    platform.Output = std::make_unique<test::ManualSoundOutput>(output_);
    sound_ = std::make_unique<TQorSound_SoundEngine>(std::move(platform));
    stream_ = sound_->Streams->Add("PlayList_Game_Music");
    stream_->Playlist->AddEntry("song.wav", "A Song");
    stream_->CurrentEntry = 0;
    display_.SetFont(font_.get());
    display_.Render(0);
    display_.SongStarted(*stream_);
    // The same length CollectBare formats; the two must stay equal or the bare frame draws another
    // text.
    display_.ProgressBar->SetLength(205000);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // One unit per pixel: x runs from 320 to 640 and y from 384 at the top to 480 at the bottom.
    // Neither draw method sets the matrices or blending, so both rely on this state.
    glOrtho(kRenderWidth - kWidth, kRenderWidth, kRenderHeight, kRenderHeight - kHeight, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    CollectBare();
  }

  void DrawDisplay() {
    // The same argument as in CollectBare; another value would draw a frame the stored polygons
    // don't match.
    display_.Render(0.5);
    glFinish();
  }

  void DrawBare() {
    for (const std::vector<TBareVertex>& Polygon : polygons_) {
      glBegin(GL_POLYGON);
      for (const TBareVertex& V : Polygon) {
        glColor4f(V.Color.x, V.Color.y, V.Color.z, V.Color.w);
        glVertex2f(V.X, V.Y);
      }
      glEnd();
    }
    // The display draws with this font object too, so its colour is set anew each frame.
    font_->Color = {1, 1, 1, 1};
    font_->TextOut(elapsed_, origin_.x + 1, origin_.y + 30);
    // Right-aligned: a text 20 wide starts at 251 and ends at 271 from the origin.
    font_->TextOut(length_, origin_.x + 271 - static_cast<float>(font_->GetTextWidth(length_)), origin_.y + 30);
    glFinish();
  }

  size_t PolygonCount() const { return polygons_.size(); }

 private:
  // The polygons and texts the display draws at 0.5 s: the panel half open, the dots of its bar.
  void CollectBare() {
    // Must come first: the panel offset and the dots' colours read below are those this call
    // leaves behind.
    display_.Render(0.5);
    origin_ = TQorIngame_PlayList::PanelOrigin();
    const float Offset = display_.PanelOffset;
    const TVec4f Shade{0.02f, 0.02f, 0.02f, 0.9f}, Edge{0.0196f, 0.0078f, 0.1922f, 0.5f};
    std::vector<TBareVertex> Panel;
    // The left side from top to bottom. The arcs reach up to Offset - 20 and down to 24 + 16 = 40,
    // the heights of the two right corners added after them, which close the outline with 16
    // vertices.
    for (int Step = 1; Step <= 7; ++Step) Panel.push_back(ArcPoint(origin_.x, origin_.y + Offset - 4, 16, Step, Shade));
    for (int Step = 8; Step <= 14; ++Step) Panel.push_back(ArcPoint(origin_.x, origin_.y + 24, 16, Step, Shade));
    Panel.push_back({origin_.x + 280, origin_.y + 40, Edge});
    Panel.push_back({origin_.x + 280, origin_.y + Offset - 20, Edge});
    polygons_.push_back(std::move(Panel));
    for (const auto& Element : display_.ProgressBar->Elements()) {
      const float Left = origin_.x + Element->Position.x, Top = origin_.y + Element->Position.y;
      // Corner centres in the order of the walk: top left, bottom left, bottom right, top right.
      // With radius 3 around 3 and 5, the dot fills 8 x 8 units and has 28 vertices.
      const float Centres[4][2] = {{Left + 3, Top + 3}, {Left + 3, Top + 5}, {Left + 5, Top + 5}, {Left + 5, Top + 3}};
      std::vector<TBareVertex> Dot;
      for (int Corner = 0; Corner < 4; ++Corner) {
        for (int Step = 7 * Corner + 1; Step <= 7 * Corner + 7; ++Step)
          Dot.push_back(ArcPoint(Centres[Corner][0], Centres[Corner][1], 3, Step, Element->Color));
      }
      polygons_.push_back(std::move(Dot));
    }
    // Formatted once here, so the bare frame pays for drawing the texts but not for making them.
    elapsed_ = FormatSongTime(0);
    length_ = FormatSongTime(205000);
  }

  // Member order matters: the font is built from the context, and the sound output's state and the
  // font are destroyed after the engine and the display that were given them.
  test::GlTestContext context_{kWidth, kHeight};
  std::unique_ptr<TGLWindowFont> font_ = bench::BuiltFont(context_, {.Name = "Arial", .Size = 8, .Bold = true});
  test::ManualSoundOutput::State output_;
  std::unique_ptr<TQorSound_SoundEngine> sound_;
  TQorSound_StreamEntry* stream_ = nullptr;
  TQorIngame_PlayList display_;
  std::vector<std::vector<TBareVertex>> polygons_;
  TVec2f origin_;
  std::string elapsed_, length_;
};

// Built on the first call, which each benchmark makes before its timed loop, so set-up stays out
// of the times.
TDisplayScene& Scene() {
  static TDisplayScene scene;
  return scene;
}

void BM_NowPlayingDisplay(benchmark::State& state) {
  TDisplayScene& scene = Scene();
  for (auto _ : state) scene.DrawDisplay();
  // Items are polygons; the two texts are not counted.
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.PolygonCount()));
}

void BM_BareNowPlaying(benchmark::State& state) {
  TDisplayScene& scene = Scene();
  for (auto _ : state) scene.DrawBare();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.PolygonCount()));
}

BENCHMARK(BM_BareNowPlaying)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_NowPlayingDisplay)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  qorvex::bench::InitializeComparing(&argc, argv);
  qorvex::bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  // The names must match the registered functions, display first as the numerator: 30 against 20
  // microseconds gives 1.50. Without a ratio nothing is printed, and the exit code is 0 even when
  // the goal is missed.
  if (const auto ratio = reporter.Ratio("BM_NowPlayingDisplay", "BM_BareNowPlaying")) {
    std::printf("Now-playing display / bare polygons and texts time ratio %.2f (goal: at most 1.5)\n", *ratio);
  }
  benchmark::Shutdown();
  return 0;
}
