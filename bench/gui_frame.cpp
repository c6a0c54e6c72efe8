// One frame of a menu-sized GUI tree against the same quads drawn bare. The tree: a root with 12
// forms of 20 textured child quads each. Bare: for each of the same 252 quads, bind its texture
// by name from the same texture list, set its colour and draw one immediate-mode quad. Both end
// with glFinish, so llvmpipe's rasterising counts. Prints the ratio tree / bare (goal: at most
// 1.5).
//
// The log window's case: a markup, word-wrapping, fading scroll box of 200 log lines (blue time
// in brackets, red text) scrolled to its end, one frame, against the same visible pieces drawn
// bare with the font's TextOut in the same colours (goal: at most 1.5).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/texture_engine.h"
#include "gl_bench_font.h"
#include "gui/gui_root_component.h"
#include "gui/scroll_box.h"
#include "platform/gl_texture_support.h"
#include "platform/gl_window_font.h"
#include "platform/heap_thresholds.h"
#include "support/gl_test_context.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr int kSize = 128;
constexpr int kForms = 12;
constexpr int kQuadsPerForm = 20;
constexpr int kTextures = 4;

// One context for both scenes, made before and freed after them.
test::GlTestContext& Context() {
  static test::GlTestContext context(kSize, kSize);
  return context;
}

struct TBareQuad {
  std::string TextureName;
  TVec4f Color;
  TGuiRect Rect;
};

class TFrameScene {
 public:
  TFrameScene() {
    Context().MakeCurrent();
    for (int t = 0; t < kTextures; ++t) {
      TglBitmap2D* texture = skin_.AddTexture("Skin" + std::to_string(t));
      std::vector<uint8_t> pixels(8 * 8 * 4, static_cast<uint8_t>(60 * t + 40));
      texture->SetPicture(Picture{8, 8, PixelFormat::Rgba8, std::move(pixels)});
      texture->Upload();
    }
    root_->TextureEngine = &skin_;
    for (int f = 0; f < kForms; ++f) {
      auto* form = NewGuiChild<TDGL_Framework_GUIObject>(*root_);
      form->Left = static_cast<float>((f % 4) * 32);
      form->Top = static_cast<float>((f / 4) * 42);
      form->Width = 30;
      form->Height = 40;
      form->TextureName = "Skin0";
      for (int q = 0; q < kQuadsPerForm; ++q) {
        auto* quad = NewGuiChild<TDGL_Framework_GUIObject>(*form);
        quad->Left = static_cast<float>((q % 4) * 7 + 1);
        quad->Top = static_cast<float>((q / 4) * 8 + 1);
        quad->Width = 6;
        quad->Height = 7;
        quad->TextureName = "Skin" + std::to_string(q % kTextures);
        quad->Color = {1, 1 - q / 40.0f, 1, 1};
      }
    }
    CollectBare(*root_);
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(kSize, kSize);
  }

  void DrawTree(double TotalTime) {
    root_->Render(0.016, TotalTime);
    glFinish();
  }

  void DrawBare() {
    for (const TBareQuad& Quad : bare_) {
      if (!skin_.BindTexture(Quad.TextureName, GL_TEXTURE_2D)) glDisable(GL_TEXTURE_2D);
      glColor4f(Quad.Color.x, Quad.Color.y, Quad.Color.z, Quad.Color.w);
      glBegin(GL_QUADS);
      glTexCoord2f(0, 0), glVertex3f(Quad.Rect.Left, Quad.Rect.Top, 0);
      glTexCoord2f(0, 1), glVertex3f(Quad.Rect.Left, Quad.Rect.Bottom, 0);
      glTexCoord2f(1, 1), glVertex3f(Quad.Rect.Right, Quad.Rect.Bottom, 0);
      glTexCoord2f(1, 0), glVertex3f(Quad.Rect.Right, Quad.Rect.Top, 0);
      glEnd();
    }
    glFinish();
  }

  size_t QuadCount() const { return bare_.size(); }

 private:
  void CollectBare(const TDGL_Framework_GUIObject& Control) {
    for (int i = 0; i < Control.Children.Count(); ++i) {
      const TDGL_Framework_GUIObject* Child = Control.Children.GetItem(i);
      bare_.push_back({Child->TextureName, Child->Color, Child->GetAbsoluteRect()});
      CollectBare(*Child);
    }
  }

  TDGL_Framework_TextureEngine skin_;
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root_ = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  std::vector<TBareQuad> bare_;
};

TFrameScene& Scene() {
  static TFrameScene scene;
  return scene;
}

constexpr int kLogLines = 200;

struct TBareText {
  std::string Text;
  float X, Y;
  TFontColor Color;
};

class TLogScene {
 public:
  TLogScene() {
    Context().MakeCurrent();
    box_ = NewGuiChild<TDGL_Framework_ScrollBox>(*root_);
    box_->Left = 4;
    box_->Top = 4;
    box_->Width = 120;
    box_->Height = 120;
    box_->Color = {0, 0, 0, 1};
    box_->Font = font_.get();
    box_->AutoScroll = false;
    box_->UseMarkup = true;
    box_->SetWordWrap(true);
    for (int i = 0; i < kLogLines; ++i) {
      char Time[16];
      std::snprintf(Time, sizeof Time, "[20:%02d:%02d]", i / 60 % 60, i % 60);
      box_->AddLine(std::string("[/COLOR=BLUE\\][/TEXT\\]") + Time + "[/TEXT\\][/COLOR=RED\\][/TEXT\\] Script error " +
                    std::to_string(i) + ": unknown identifier in the gallery's room script[/TEXT\\]");
    }
    // Scrolled to the end as the text box scrolls its newest line into view.
    const float Max = box_->LineCount * box_->LineHeight - box_->Height + 3 * box_->LineHeight;
    box_->ScrollPos = 2 * box_->LineHeight - std::max(Max, 1.0f);
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(kSize, kSize);
    DrawTree();
    CollectBare();
  }

  void DrawTree() {
    root_->Render(0.016, 1);
    glFinish();
  }

  void DrawBare() {
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 1);
    glBegin(GL_QUADS);
    glVertex3f(4, 4, 0);
    glVertex3f(4, 124, 0);
    glVertex3f(124, 124, 0);
    glVertex3f(124, 4, 0);
    glEnd();
    glEnable(GL_BLEND);
    for (const TBareText& Piece : bare_) {
      font_->Color = Piece.Color;
      font_->TextOut(Piece.Text, Piece.X, Piece.Y);
    }
    glDisable(GL_BLEND);
    glFinish();
  }

  size_t PieceCount() const { return bare_.size(); }

 private:
  // The pieces the box drew: the lines whose baseline lies in its drawn range, faded alike.
  void CollectBare() {
    const float Height = box_->Height, Step = box_->LineHeight;
    float Y = box_->ScrollPos - Step;
    for (size_t i = 0; i < box_->Lines.Count(); ++i) {
      Y += (i > 0 ? static_cast<float>(box_->Lines.Layout(i - 1).WrapCount) : 1.0f) * Step;
      if (!(Step <= Y && Y <= Height - Step)) continue;
      for (const TMarkupPiece& Piece : box_->Lines.Layout(i).Pieces) {
        const float PieceY = Y + static_cast<float>(Piece.Row) * Step;
        float Scale = 1;
        if (PieceY < 2 * Step) Scale = (PieceY - Step) / Step;
        if (PieceY > Height - 2 * Step) Scale = (Height - Step - PieceY) / Step;
        const TVec4f C = Piece.HasColor ? Piece.Color : box_->TextColor;
        bare_.push_back({Piece.Text, 4 + Piece.X, 4 + PieceY, {C.x * Scale, C.y * Scale, C.z * Scale, C.w * Scale}});
      }
    }
  }

  std::unique_ptr<TGLWindowFont> font_ = bench::BuiltFont(Context(), {.Name = "Verdana", .Size = 8});
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root_ = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  TDGL_Framework_ScrollBox* box_ = nullptr;
  std::vector<TBareText> bare_;
};

TLogScene& LogScene() {
  static TLogScene scene;
  return scene;
}

void BM_LogWindowFrame(benchmark::State& state) {
  TLogScene& scene = LogScene();
  for (auto _ : state) scene.DrawTree();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.PieceCount()));
}

void BM_BareLogText(benchmark::State& state) {
  TLogScene& scene = LogScene();
  for (auto _ : state) scene.DrawBare();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.PieceCount()));
}

void BM_GuiFrame(benchmark::State& state) {
  TFrameScene& scene = Scene();
  double total = 0;
  for (auto _ : state) scene.DrawTree(total += 0.016);
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.QuadCount()));
}

void BM_BareQuads(benchmark::State& state) {
  TFrameScene& scene = Scene();
  for (auto _ : state) scene.DrawBare();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(scene.QuadCount()));
}

BENCHMARK(BM_BareQuads)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GuiFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareLogText)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LogWindowFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  // Both scenes are built before any row runs, so that a scene that cannot be built (a font
  // without glyph lists) stops the program before it prints a table; their order does not matter.
  LogScene();
  Scene();
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const auto ratio = reporter.Ratio("BM_GuiFrame", "BM_BareQuads")) {
    std::printf("GUI frame / bare quads time ratio %.2f (goal: at most 1.5)\n", *ratio);
  }
  if (const auto ratio = reporter.Ratio("BM_LogWindowFrame", "BM_BareLogText")) {
    std::printf("Log window frame / bare text time ratio %.2f (goal: at most 1.5)\n", *ratio);
  }
  benchmark::Shutdown();
  return 0;
}
