// One frame of the single-player page (the gallery tab shown) with 1,000 gallery rows against the
// same page with 10 rows (and with 100, which fill the list and show its scroll bar), side by side
// in one run. A list view draws only its visible rows, so
// the ratio 1,000 / 10 should stay near 1 (goal: at most 1.1). Both pages share one headless GL
// context and the same fonts; every frame ends with glFinish, so llvmpipe's rasterising counts.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>

#include "gl_bench_font.h"
#include "gui/gui_root_component.h"
#include "gui/list_threads.h"
#include "gui/single_player_menu.h"
#include "platform/gl_texture_support.h"
#include "platform/gl_window_font.h"
#include "platform/heap_thresholds.h"
#include "support/gl_test_context.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr int kWidth = 640;
constexpr int kHeight = 560;

test::GlTestContext& Context() {
  static test::GlTestContext context(kWidth, kHeight);
  return context;
}

std::unique_ptr<TGLWindowFont> Font(const char* Face, bool Bold) {
  return bench::BuiltFont(Context(), {.Name = Face, .Size = 8, .Bold = Bold});
}

class TPageScene {
 public:
  explicit TPageScene(int Rows) {
    Context().MakeCurrent();
    owner_.CaptionFont = caption_.get();
    owner_.TextFont = text_.get();
    owner_.EditFont = edit_.get();
    owner_.Root = root_.get();
    owner_.DeviceContext = CurrentGLContext();
    page_ = std::make_unique<TMenuManager_SinglePlayer>(&owner_);
    page_->BuildPage();
    page_->Form->Visible = true;
    page_->Form->Left = 10;
    page_->Form->Top = 5;
    for (int Row = 0; Row < Rows; ++Row) {
      page_->Galleries->AddRow({TGalleryRowKind::Gallery, "Gallery " + std::to_string(Row), std::to_string(Row % 97),
                                "C:\\Galleries\\G" + std::to_string(Row) + ".qtp"});
    }
    page_->Galleries->ListView->ItemIndex = 3;
    // Glyphs and textures are made by the first frames: warm up before timing.
    for (int Frame = 0; Frame < 10; ++Frame) Draw(Frame * 0.016);
  }
  ~TPageScene() {
    page_.reset();
    root_.reset();
    FlushFreedGuiObjects();
  }

  void Draw(double TotalTime) {
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(kWidth, kHeight);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    root_->Render(0.016, TotalTime);
    glFinish();
  }

 private:
  std::unique_ptr<TGLWindowFont> caption_ = Font("Arial", true);
  std::unique_ptr<TGLWindowFont> text_ = Font("Verdana", false);
  std::unique_ptr<TGLWindowFont> edit_ = Font("MS Sans Serif", false);
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root_ = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TMenuManager_Base owner_{nullptr};
  std::unique_ptr<TMenuManager_SinglePlayer> page_;
};

TPageScene& Scene(int Rows) {
  static TPageScene few(10);
  static TPageScene scrolled(100);
  static TPageScene many(1000);
  return Rows >= 1000 ? many : (Rows >= 100 ? scrolled : few);
}

void BM_PageFrame(benchmark::State& state) {
  TPageScene& scene = Scene(static_cast<int>(state.range(0)));
  double total = 0;
  for (auto _ : state) scene.Draw(total += 0.016);
  state.SetItemsProcessed(int64_t(state.iterations()));
}

BENCHMARK(BM_PageFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  bench::InitializeComparing(&argc, argv);
  for (int Rows : {10, 100, 1000}) Scene(Rows);
  bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const auto ratio = reporter.Ratio("BM_PageFrame/1000", "BM_PageFrame/10")) {
    std::printf("single-player page frame, 1000 rows / 10 rows: %.2f (goal: at most 1.1)\n", *ratio);
  }
  // 100 rows already fill the list and show its scroll bar: what 1,000 add beyond that.
  if (const auto ratio = reporter.Ratio("BM_PageFrame/1000", "BM_PageFrame/100")) {
    std::printf("single-player page frame, 1000 rows / 100 rows: %.2f\n", *ratio);
  }
  benchmark::Shutdown();
  return 0;
}
