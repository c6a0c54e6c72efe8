// The now-playing display in the running viewer: in game (render mode 4) the frame draws it only
// while the video option ShowPlayBackStatus (EngineOptions bShowPlayListStatus) is set; its song
// title over a turning view.
#include "main_form_harness.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "engine/engine_actor.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "engine/post_filter.h"
#include "gui/gui_root_component.h"
#include "gui/ingame_playlist_display.h"
#include "gui/menu_manager.h"
#include "gui/song_title.h"
#include "platform/gl_window_font.h"
#include "platform/opengl_render_window.h"
#include "support/scoped_values.h"
#include "viewer/main_form.h"

namespace qorvex::viewer {
namespace {

TEST(NowPlayingWindow, InGameTheDisplayDrawsOnlyWithItsOption) {
  test::MainFormHarness Harness;
  InstallMenuManagerFactory();
  Harness.SetParameters({"-skipintro"});
  viewer::TMainForm& Form = Harness.Start();
  auto* Manager = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
  ASSERT_NE(Manager, nullptr);
  test::ScopedValues Values;
  Values.Save(EngineOptions.bShowPlayListStatus);
  Form.SetRenderMode(4);
  for (const bool Show : {false, true, false}) {
    EngineOptions.bShowPlayListStatus = Show;
    // Render sets the display's time to the frame's: a mark it cannot reach tells whether it ran.
    Manager->IngamePlayList->CurrentTime = -1;
    Form.GLRender().Render();
    EXPECT_EQ(Manager->IngamePlayList->CurrentTime != -1, Show) << Show;
    if (Show) {
      EXPECT_EQ(Manager->IngamePlayList->CurrentTime, Form.GLRender().TotalTime());
    }
  }
  Harness.Destroy();
}

// The song title over a turning view: HUD glyphs are bitmaps put at whole pixels after the level
// and its post filter are drawn, so while the title is shown its pixels are those of the text
// drawn once, whatever the view does between frames; only its dissolve spreads it left and right.
class NowPlayingTitleOverTheView : public testing::Test {
 protected:
  static constexpr const char* kTitle = "1. Sharp Title";

  void SetUp() override {
    InstallMenuManagerFactory();
    harness_.SetParameters({"-skipintro"});
    viewer::TMainForm& Form = harness_.Start();
    manager_ = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
    ASSERT_NE(manager_, nullptr);
    saved_.Save(EngineOptions.iNumberOfBots, EngineOptions.bShowPictureComment, EngineOptions.bShowDebugInfo,
                EngineOptions.bShowPlayListStatus, KeyStates);
    EngineOptions.iNumberOfBots = 0;
    EngineOptions.bShowPictureComment = false;
    EngineOptions.bShowDebugInfo = false;
    EngineOptions.bShowPlayListStatus = true;
    KeyStates.fill(0);
    harness_.UseFrameClock();
    // The title's state is set before each frame (the game music's own songs would restart it)
    // and the title's rows are read before the swap.
    auto Render = Form.GLRender().OnRender;
    Form.GLRender().OnRender = [this, Render](TOpenGLRenderWindow& Sender, double Total, double Delta) {
      ShowTitle(Total);
      Render(Sender, Total, Delta);
      rows_ = ReadTitleRows();
    };
    ASSERT_TRUE(harness_.LoadDemoMap());
  }

  // The panel open and the title in state titleState_; a dissolve half done.
  void ShowTitle(double Total) const {
    TQorIngame_PlayList& Display = *manager_->IngamePlayList;
    Display.PanelState = TQorIngame_PlayList::Open;
    Display.PanelOffset = 0;
    TGLSongTitle& Title = *Display.SongTitle;
    Title.Text = kTitle;
    Title.State = titleState_;
    Title.StateTime = titleState_ == TGLSongTitle::Dissolving ? Total + 1 : Total + 100;
  }

  // The rows of the panel around the title's baseline (GL window coordinates, bottom up), between
  // the progress dots below and the panel's top edge above, as RGBA.
  static std::vector<uint8_t> ReadTitleRows() {
    std::vector<uint8_t> Pixels(static_cast<size_t>(kRowsWidth) * kRowsHeight * 4);
    glReadPixels(RowsLeft(), kRowsBottom, kRowsWidth, kRowsHeight, GL_RGBA, GL_UNSIGNED_BYTE, Pixels.data());
    return Pixels;
  }
  static int RowsLeft() { return static_cast<int>(TQorIngame_PlayList::PanelOrigin().x); }
  static constexpr int kRowsWidth = 200;
  static constexpr int kRowsBottom = 42;
  static constexpr int kRowsHeight = 26;

  // The title's rows of the next frame, the player turned to Yaw degrees before it.
  std::vector<uint8_t> FrameTurnedTo(double Yaw) {
    TQorvexEngine_MultiPlayerGame& Engine = *harness_.Form().Engine();
    Engine.SetPlayerPosition(Engine.Actor().Position, {0, Yaw, 0}, false);
    harness_.Frames(1);
    return rows_;
  }

  // The same rows with only the title drawn once, white on black, where the display draws it.
  std::vector<uint8_t> TitleDrawnOnce() const {
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    TDGL_Framework_GUIRootComponent::SetupOrtho2D(iViewPortWidth, iViewPortHeight);
    const TGLSongTitle& Title = *manager_->IngamePlayList->SongTitle;
    TGLWindowFont& Font = *Title.Font;
    Font.Color = {1, 1, 1, 1};
    Font.TextOut(kTitle, Title.PanelOrigin.x + Title.Offset.x, Title.PanelOrigin.y + Title.Offset.y);
    return ReadTitleRows();
  }

  // Which pixels are at least Level in every colour channel, row by row.
  static std::vector<bool> Lit(const std::vector<uint8_t>& Pixels, int Level) {
    std::vector<bool> Mask(Pixels.size() / 4);
    for (size_t Index = 0; Index < Mask.size(); ++Index)
      Mask[Index] = Pixels[Index * 4] >= Level && Pixels[Index * 4 + 1] >= Level && Pixels[Index * 4 + 2] >= Level;
    return Mask;
  }
  // The first and last column with a lit pixel.
  static std::pair<int, int> LitColumns(const std::vector<bool>& Mask) {
    int First = kRowsWidth, Last = -1;
    for (size_t Index = 0; Index < Mask.size(); ++Index) {
      if (!Mask[Index]) continue;
      const int Column = static_cast<int>(Index % static_cast<size_t>(kRowsWidth));
      First = std::min(First, Column);
      Last = std::max(Last, Column);
    }
    return {First, Last};
  }

  test::MainFormHarness harness_;
  test::ScopedValues saved_;
  TQorvexMenuManager* manager_ = nullptr;
  int32_t titleState_ = TGLSongTitle::Shown;
  std::vector<uint8_t> rows_;
};

// The dark panel lets little of the scene through where the title is: a pixel this bright in
// every channel is the white title's.
constexpr int kTitleLevel = 160;
// A half-done dissolve draws its nearest copies at half opacity ten pixels to either side.
constexpr int kDissolveLevel = 100;
constexpr int kDissolveShift = 10;

TEST_F(NowPlayingTitleOverTheView, ShownTheTitleIsTheTextDrawnOnceWhileTheViewTurns) {
  // Still, then turning fast each frame, once through the blur filter, which keeps a frame.
  const struct {
    uint8_t PostFilter;
    std::vector<double> Yaws;
  } Cases[] = {{0, {0, 0}}, {0, {0, 35, 95, 180}}, {kPostFilterBlur, {0, 60, 150}}};
  std::vector<std::vector<bool>> Frames;
  for (const auto& Case : Cases) {
    harness_.Form().Engine()->SetPostFilter(Case.PostFilter);
    std::optional<double> AskedBefore, SeenBefore;
    for (const double Yaw : Case.Yaws) {
      Frames.push_back(Lit(FrameTurnedTo(Yaw), kTitleLevel));
      // The frame was drawn turned (the mouse look may add a turn of its own).
      if (AskedBefore && *AskedBefore != Yaw) {
        EXPECT_NE(vCameraView.y, *SeenBefore) << Yaw;
      }
      AskedBefore = Yaw;
      SeenBefore = vCameraView.y;
    }
  }
  const std::vector<bool> Once = Lit(TitleDrawnOnce(), kTitleLevel);
  ASSERT_GT(std::count(Once.begin(), Once.end(), true), 50) << "the title is in the rows read";
  for (size_t Frame = 0; Frame < Frames.size(); ++Frame) EXPECT_EQ(Frames[Frame], Once) << Frame;
}

TEST_F(NowPlayingTitleOverTheView, DissolvingTheTitleSpreadsLeftAndRight) {
  titleState_ = TGLSongTitle::Dissolving;
  const std::pair<int, int> Spread = LitColumns(Lit(FrameTurnedTo(0), kDissolveLevel));
  const std::pair<int, int> Once = LitColumns(Lit(TitleDrawnOnce(), kTitleLevel));
  EXPECT_LE(Spread.first, Once.first - kDissolveShift + 1);
  EXPECT_GE(Spread.second, Once.second + kDissolveShift - 1);
}

}  // namespace
}  // namespace qorvex::viewer
