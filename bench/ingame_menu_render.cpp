// One frame of a script-built in-game menu against the same pieces drawn bare. The menu: 512 x 512
// with 32 factory-made buttons and 32 unskinned factory-made labels, each with a caption, drawn by
// the menu's Render (Render script event, GL state, the root's tree walk with the buttons' fades
// and the labels' captions). Bare: the same 64 quads in their colours and the same captions with
// the same font's TextOut at the same places. Both end with glFinish, so llvmpipe's rasterising
// counts. Prints the ratio menu / bare (goal: at most 1.3).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "gl_bench_font.h"
#include "gui/ingame_menu_entry.h"
#include "gui/ingame_menu_list.h"
#include "platform/gl_window_font.h"
#include "platform/heap_thresholds.h"
#include "support/gl_test_context.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr int kSide = 512;
constexpr int kRows = 16;
constexpr float kTextTop = 14;

test::GlTestContext& Context() {
  static test::GlTestContext context(kSide, kSide);
  return context;
}

struct TBarePiece {
  TGuiRect Rect;
  TVec4f Color;
  std::string Caption;
};

class TMenuScene {
 public:
  TMenuScene() {
    Context().MakeCurrent();
    page_.TextFont = font_.get();
    page_.CaptionFont = font_.get();
    page_.EditFont = font_.get();
    TMemoryStream Entry(IngameMenuEntry({{2, 1, kSide, kSide, "", "", "", {0, 0, 0.2f, 1}}}));
    list_.LoadFromStream(Entry);
    menu_ = list_.Item(0, false);
    TDGL_Framework_GUIObject& Root = *menu_->MenuRoot();
    for (int Row = 0; Row < kRows; ++Row) {
      for (int Column = 0; Column < 4; ++Column) {
        const float Left = 8 + 126.0f * static_cast<float>(Column);
        const float Top = 8 + 31.0f * static_cast<float>(Row);
        const std::string Caption = "Item " + std::to_string(Row * 4 + Column);
        TDGL_Framework_GUIObject* Control =
            Column % 2 == 0 ? static_cast<TDGL_Framework_GUIObject*>(
                                  menu_->CreateButton(Caption, Root, Left, Top, 120, 26, nullptr))
                            : menu_->CreateLabel(Caption, Root, Left, Top, 120, 26, nullptr, false);
        bare_.push_back({Control->GetAbsoluteRect(), Control->Color, Caption});
      }
    }
  }

  void DrawMenu() {
    Prepare();
    menu_->Render(0.016, 1);
    glFinish();
  }

  void DrawBare() {
    Prepare();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    for (const TBarePiece& Piece : bare_) {
      glColor4f(Piece.Color.x, Piece.Color.y, Piece.Color.z, Piece.Color.w);
      glBegin(GL_QUADS);
      glVertex3f(Piece.Rect.Left, Piece.Rect.Top, 0);
      glVertex3f(Piece.Rect.Left, Piece.Rect.Bottom, 0);
      glVertex3f(Piece.Rect.Right, Piece.Rect.Bottom, 0);
      glVertex3f(Piece.Rect.Right, Piece.Rect.Top, 0);
      glEnd();
      font_->Color = {1, 1, 1, 1};
      font_->TextOut(Piece.Caption, Piece.Rect.Left + 4, Piece.Rect.Top + kTextTop);
    }
    glFinish();
  }

  size_t PieceCount() const { return bare_.size(); }

 private:
  void Prepare() const {
    const TVec4f Clear = menu_->BackgroundColor();
    glClearColor(Clear.x, Clear.y, Clear.z, Clear.w);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glViewport(0, 0, kSide, kSide);
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(kSide, kSide);
  }

  std::unique_ptr<TGLWindowFont> font_ = bench::BuiltFont(Context(), {.Name = "Verdana", .Size = 8});
  TMenuManager_Base page_{nullptr};
  TQorvex_IngameMenuList list_{&page_, nullptr};
  TQorvex_CustomIngameMenu* menu_ = nullptr;
  std::vector<TBarePiece> bare_;
};

TMenuScene& Scene() {
  static TMenuScene scene;
  return scene;
}

void BM_IngameMenuFrame(benchmark::State& state) {
  TMenuScene& scene = Scene();
  for (auto _ : state) scene.DrawMenu();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.PieceCount()));
}

void BM_BareMenuPieces(benchmark::State& state) {
  TMenuScene& scene = Scene();
  for (auto _ : state) scene.DrawBare();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.PieceCount()));
}

BENCHMARK(BM_BareMenuPieces)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_IngameMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const auto ratio = reporter.Ratio("BM_IngameMenuFrame", "BM_BareMenuPieces")) {
    std::printf("In-game menu frame / bare pieces time ratio %.2f (goal: at most 1.3)\n", *ratio);
  }
  benchmark::Shutdown();
  return 0;
}
