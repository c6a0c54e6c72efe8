// One frame of a menu-sized GUI tree against the same quads drawn bare. The tree: a root with 12
// forms of 20 textured child quads each. Bare: for each of the same 252 quads, bind its texture
// by name from the same texture list, set its colour and draw one immediate-mode quad. Both end
// with glFinish, so llvmpipe's rasterising counts. Prints the ratio tree / bare (goal: at most
// 1.5).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "core/texture_engine.h"
#include "gui/gui_root_component.h"
#include "support/gl_test_context.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr int kSize = 128;
constexpr int kForms = 12;
constexpr int kQuadsPerForm = 20;
constexpr int kTextures = 4;

struct TBareQuad {
  std::string TextureName;
  TVec4f Color;
  TGuiRect Rect;
};

class TFrameScene {
 public:
  TFrameScene() : context_(kSize, kSize) {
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

  test::GlTestContext context_;
  TDGL_Framework_TextureEngine skin_;
  TGuiObjectPtr<TDGL_Framework_GUIRootComponent> root_ = NewGuiObject<TDGL_Framework_GUIRootComponent>();
  std::vector<TBareQuad> bare_;
};

TFrameScene& Scene() {
  static TFrameScene scene;
  return scene;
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

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  if (const auto ratio = reporter.Ratio("BM_GuiFrame", "BM_BareQuads")) {
    std::printf("GUI frame / bare quads time ratio %.2f (goal: at most 1.5)\n", *ratio);
  }
  benchmark::Shutdown();
  return 0;
}
