// The menu layer's cost per frame: the menu manager's Render of a 640 x 480 menu screen with the
// shipped skin, in render mode 3 (no animated background), against the same frame drawn bare
// from a list recorded once at set-up (gl_frame_recorder.h: every quad with its rectangle,
// texture, texture coordinates, colour and blending, the background picture and the cursor
// included, and every text with its position, colour and font), replayed with plain GL and the
// fonts' TextOut. So the ratio is what the tree walk, fades, binding by name, markup parsing and
// wrapping add to the drawing itself (goal: at most 1.5 on llvmpipe).
//
// At set-up each case prints how many pixels the bare replay draws differently from the menu
// frame (0 when the recording caught everything); with QORVEX_BENCH_DUMP=<prefix> both frames
// are written as <prefix>tree.ppm and <prefix>bare.ppm.
//
// Cases (each a scene of its own; later pages add theirs):
//  - "MainCreditsLogConfirm": the main menu, the credits page, the log window open with 200
//    markup lines and the quit question showing.
//  - "OptionsInput": the options window open on the Input page with "-developer" (30 key rows).
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/param_strings.h"
#include "gl_frame_recorder.h"
#include "gui/credits_page.h"
#include "gui/form.h"
#include "gui/main_menu.h"
#include "gui/menu_manager.h"
#include "gui/options_menu.h"
#include "gui/options_menu_input.h"
#include "gui/text_box.h"
#include "platform/disk_path.h"
#include "platform/heap_thresholds.h"
#include "support/gl_test_context.h"
#include "support/recording_viewer.h"
#include "support/tool_run.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr int kWidth = 640;
constexpr int kHeight = 480;
constexpr int kMenuOnlyMode = 3;
constexpr int kLogLines = 200;
constexpr double kFrameTime = 0.016;

test::GlTestContext& Context() {
  static test::GlTestContext context(kWidth, kHeight);
  return context;
}

// The menus on the shipped skin, started as the main window starts them, with Show applied.
class TMenuScene {
 public:
  explicit TMenuScene(const std::function<void(TQorvexMenuManager&)>& Show) {
    Context().MakeCurrent();
    iViewPortWidth = kWidth;
    iViewPortHeight = kHeight;
    const std::filesystem::path Textures = test::ShippedPath("Data/Textures");
    TexturesFolder = SystemPath(Textures) + "\\";
    host_.SetRenderMode(kMenuOnlyMode);
    manager_ = std::make_unique<TQorvexMenuManager>(CurrentGLContext(), host_);
    manager_->LoadSkin();
    manager_->BuildPages();
    manager_->SetSkin("skin2");
    manager_->UpdateLayout();
    manager_->CursorX = kWidth / 2;
    manager_->CursorY = kHeight / 2;
    Show(*manager_);
    // Fades and scroll positions settle over a few frames before the frame is recorded.
    for (int Frame = 0; Frame < 120; ++Frame) DrawTree();
    recorder_ = std::make_unique<bench::TGLFrameRecorder>(
        std::vector<const TGLWindowFont*>{manager_->CaptionFont.get(), manager_->TextFont.get(),
                                          manager_->EditFont.get()},
        kWidth, kHeight);
    recorder_->Record([this] { DrawTree(); });
    ComparePictures();
  }

  void DrawTree() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    manager_->Render(kFrameTime, totalTime_ += kFrameTime);
    glFinish();
  }

  void DrawBare() const {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    recorder_->Replay();
    glFinish();
  }

  size_t ItemCount() const { return recorder_->Items().size(); }

 private:
  static std::vector<uint8_t> ReadFrame() {
    std::vector<uint8_t> Pixels(static_cast<size_t>(kWidth) * kHeight * 4);
    glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    return Pixels;
  }

  // The bare replay must draw the frame the menus drew; says how far it is off.
  void ComparePictures() {
    const double Time = totalTime_;
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    manager_->Render(kFrameTime, Time);
    const std::vector<uint8_t> Tree = ReadFrame();
    DrawBare();
    const std::vector<uint8_t> Bare = ReadFrame();
    size_t Differing = 0;
    for (size_t Index = 0; Index < Tree.size(); Index += 4) {
      for (size_t Channel = 0; Channel < 3; ++Channel) {
        if (std::abs(Tree[Index + Channel] - Bare[Index + Channel]) > 2) {
          ++Differing;
          break;
        }
      }
    }
    if (const char* Dump = std::getenv("QORVEX_BENCH_DUMP")) {
      for (const auto& [Name, Pixels] : {std::pair{"tree", &Tree}, std::pair{"bare", &Bare}}) {
        FILE* F = std::fopen((std::string(Dump) + Name + ".ppm").c_str(), "wb");
        std::fprintf(F, "P6 %d %d 255\n", kWidth, kHeight);
        for (int Y = kHeight - 1; Y >= 0; --Y)
          for (int X = 0; X < kWidth; ++X) std::fwrite(&(*Pixels)[(Y * kWidth + X) * 4], 1, 3, F);
        std::fclose(F);
      }
    }
    std::printf("%zu recorded items (%zu texts); the bare replay differs from the menu frame in %zu of %d pixels\n",
                recorder_->Items().size(), recorder_->TextCount(), Differing, kWidth * kHeight);
  }

  test::RecordingHost host_{kWidth, kHeight, 65};
  std::unique_ptr<TQorvexMenuManager> manager_;
  std::unique_ptr<bench::TGLFrameRecorder> recorder_;
  double totalTime_ = 0;
};

// The main menu, the credits page, the log window with 200 markup lines and the quit question.
void ShowMainCreditsLogConfirm(TQorvexMenuManager& Manager) {
  Manager.ShowCredits(nullptr);
  for (int Line = 0; Line < kLogLines; ++Line) {
    char Time[16];
    std::snprintf(Time, sizeof Time, "[20:%02d:%02d]", Line / 60 % 60, Line % 60);
    Manager.LogBox->AddLine(std::string("[/COLOR=BLUE\\][/TEXT\\]") + Time +
                                "[/TEXT\\][/COLOR=RED\\][/TEXT\\]Script error " + std::to_string(Line) +
                                ": unknown identifier in the gallery's room script[/TEXT\\]",
                            true);
  }
  Manager.SetLogWindowVisible(true);
  Manager.MainMenu->ToggleQuitDialog();
}

TMenuScene& MainCreditsLogConfirm() {
  static TMenuScene scene(ShowMainCreditsLogConfirm);
  return scene;
}

// The options window on the Input page, its key list filled with "-developer".
void ShowOptionsInput(TQorvexMenuManager& Manager) {
  ParamStrings = std::make_unique<TParamStringsContainer>(std::vector<std::string>{"-developer"});
  Manager.FillKeyList();
  TMenuManager_OptionsMenu& Options = *Manager.OptionsMenu;
  Options.Form->Visible = true;
  Options.TabClick(Options.Tabs[TMenuManager_OptionsMenu::kInputTab]);
}

TMenuScene& OptionsInput() {
  static TMenuScene scene(ShowOptionsInput);
  return scene;
}

void BM_MenuFrame_MainCreditsLogConfirm(benchmark::State& state) {
  TMenuScene& Scene = MainCreditsLogConfirm();
  for (auto _ : state) Scene.DrawTree();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Scene.ItemCount()));
}

void BM_BareFrame_MainCreditsLogConfirm(benchmark::State& state) {
  TMenuScene& Scene = MainCreditsLogConfirm();
  for (auto _ : state) Scene.DrawBare();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Scene.ItemCount()));
}

void BM_MenuFrame_OptionsInput(benchmark::State& state) {
  TMenuScene& Scene = OptionsInput();
  for (auto _ : state) Scene.DrawTree();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Scene.ItemCount()));
}

void BM_BareFrame_OptionsInput(benchmark::State& state) {
  TMenuScene& Scene = OptionsInput();
  for (auto _ : state) Scene.DrawBare();
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(Scene.ItemCount()));
}

BENCHMARK(BM_BareFrame_MainCreditsLogConfirm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrame_MainCreditsLogConfirm)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareFrame_OptionsInput)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrame_OptionsInput)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  qorvex::KeepHeapAcrossFrames();
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  for (const char* Case : {"MainCreditsLogConfirm", "OptionsInput"}) {
    const std::string Name = Case;
    if (const auto ratio = reporter.Ratio("BM_MenuFrame_" + Name, "BM_BareFrame_" + Name)) {
      std::printf("Menu frame / bare frame time ratio, %s: %.2f (goal: at most 1.5)\n", Case, *ratio);
    }
  }
  benchmark::Shutdown();
  return 0;
}
