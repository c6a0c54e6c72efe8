// The now-playing display drawn: its timeline at an injected frame clock, the panel, dots and
// texts probed on the bottom right of a 640 x 480 render area, the vertex count, and the display
// fed by a hooked "PlayList_Game_Music" stream on the loopback sound engine.
#include "gui/ingame_playlist_display.h"

#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/engine_options.h"
#include "gui/progress_dots.h"
#include "gui/song_title.h"
#include "platform/disk_path.h"
#include "platform/gl_texture_support.h"
#include "platform/gl_window_font.h"
#include "sound/default_playlists.h"
#include "sound/playlist_manager.h"
#include "sound/playlist_package_fixture.h"
#include "sound/stream_entry.h"
#include "support/gl_pixels.h"
#include "support/gl_test_context.h"
#include "support/scoped_values.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

using test::Rgba;
using Panel = TQorIngame_PlayList;
using Title = TGLSongTitle;

constexpr double kFrameStep = 0.05;

// The frame clock: frame k is drawn at k x kFrameStep seconds.
double FrameTime(int Frame) { return Frame * kFrameStep; }
int FrameAt(double Time) { return static_cast<int>(Time / kFrameStep + 0.5); }

// A stream outside any sound engine whose first entry is current.
std::unique_ptr<TQorSound_StreamEntry> SongStream() {
  auto Stream = std::make_unique<TQorSound_StreamEntry>();
  Stream->Playlist->AddEntry("song.wav", "Song");
  Stream->CurrentEntry = 0;
  return Stream;
}

// A state change of the panel or the title, and when it came.
struct Change {
  bool panel;
  int32_t state;
  double time;
};

// The bottom right 320 x 96 of a 640 x 480 render area, cleared to white, drawn as the overlays
// draw (y down, texturing off, blending with source alpha, one minus source alpha).
class NowPlayingGlTest : public testing::Test {
 protected:
  static constexpr int kLeft = 320, kTop = 384, kWidth = 320, kHeight = 96;

  void SetUp() override {
    values.Save(iViewPortWidth, iViewPortHeight, RenderedVertexCount);
    iViewPortWidth = 640;
    iViewPortHeight = 480;
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(kLeft, kLeft + kWidth, kTop + kHeight, kTop, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    Clear(1);
  }
  static void Clear(float Level) {
    glClearColor(Level, Level, Level, 1);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // The colour at (X, Y) of the render area; the frame's alpha is left out.
  static Rgba At(int X, int Y) {
    Rgba Pixel = test::ReadFramePixel(X - kLeft, kHeight - 1 - (Y - kTop));
    Pixel.a = 255;
    return Pixel;
  }
  static bool IsWhite(const Rgba& Pixel) { return Pixel.r > 250 && Pixel.g > 250 && Pixel.b > 250; }
  // Whether some pixel of [X1, X2] x [Y1, Y2] is brighter than Level in every channel.
  static bool AnyBrighter(int Level, int X1, int Y1, int X2, int Y2) {
    for (int Y = Y1; Y <= Y2; ++Y) {
      for (int X = X1; X <= X2; ++X) {
        const Rgba Pixel = At(X, Y);
        if (Pixel.r > Level && Pixel.g > Level && Pixel.b > Level) return true;
      }
    }
    return false;
  }
  // The caption font of the menus: "Arial" 8 bold.
  static std::unique_ptr<TGLWindowFont> CaptionFont() {
    auto Font = std::make_unique<TGLWindowFont>(CurrentGLContext());
    Font->Canvas().Font.Name = "Arial";
    Font->Canvas().Font.Size = 8;
    Font->Canvas().Font.Bold = true;
    EXPECT_TRUE(Font->BuildFont());
    return Font;
  }
  // Draws frames From .. To (inclusive), calling Check after each.
  void RenderFrames(int From, int To, const std::function<void(double)>& Check = nullptr) {
    for (int Frame = From; Frame <= To; ++Frame) {
      display.Render(FrameTime(Frame));
      if (Check) Check(FrameTime(Frame));
    }
  }
  // Draws frames From .. To and records every change of the panel's or the title's state.
  std::vector<Change> Changes(int From, int To) {
    std::vector<Change> Seen;
    int32_t PanelState = display.PanelState, TitleState = display.SongTitle->State;
    RenderFrames(From, To, [&](double Time) {
      if (display.PanelState != PanelState) Seen.push_back({true, PanelState = display.PanelState, Time});
      if (display.SongTitle->State != TitleState) Seen.push_back({false, TitleState = display.SongTitle->State, Time});
    });
    return Seen;
  }
  // The elapsed time's box and the length's box (which ends at origin.x + 271) hold text pixels.
  bool TimeTextsLit() const {
    return AnyBrighter(200, 361, 450, 400, 462) && AnyBrighter(200, 600, 450, 631, 462);
  }

  test::ScopedValues values;
  test::GlTestContext context{kWidth, kHeight};
  TQorIngame_PlayList display;
};

TEST_F(NowPlayingGlTest, TheTimelineOfOneSong) {
  RenderFrames(0, FrameAt(10));
  const auto Stream = SongStream();
  display.SongStarted(*Stream);
  EXPECT_EQ(display.PanelOffset, 20);
  // State, offset and title state at frame times (an offset of -1 is not looked at).
  struct Expected {
    double time;
    int32_t panel;
    float offset;
    int32_t title;
  };
  const Expected Table[] = {
      {10.5, Panel::Opening, 10, Title::Waiting},    {10.8, Panel::Opening, 4, Title::Waiting},
      {11.3, Panel::Open, 0, Title::FadingIn},       {12.5, Panel::Open, 0, Title::Shown},
      {16.8, Panel::Open, 0, Title::Shown},          {17.5, Panel::Open, 0, Title::Dissolving},
      {18.8, Panel::Open, 0, Title::Dissolving},     {19.6, Panel::Closing, -1, Title::Done},
      {20.5, Panel::Closed, 20, Title::Done},        {30, Panel::Closed, 20, Title::Done},
  };
  int Frame = FrameAt(10) + 1;
  for (const Expected& Row : Table) {
    RenderFrames(Frame, FrameAt(Row.time));
    Frame = FrameAt(Row.time) + 1;
    EXPECT_EQ(display.PanelState, Row.panel) << Row.time;
    if (Row.offset >= 0) {
      EXPECT_NEAR(display.PanelOffset, Row.offset, 20 * kFrameStep + 1e-4) << Row.time;
    }
    EXPECT_EQ(display.SongTitle->State, Row.title) << Row.time;
  }
}

TEST_F(NowPlayingGlTest, EachChangeComesWithinOneFrameOfItsTime) {
  RenderFrames(0, FrameAt(10));
  const auto Stream = SongStream();
  display.SongStarted(*Stream);
  const std::vector<Change> Seen = Changes(FrameAt(10) + 1, FrameAt(22));
  // Each change after the one before it (the song's start at 10 for the first of each): the
  // panel opens for a second, waits for the title's end and closes for a second; the title waits
  // a second, fades in for one, shows for five and dissolves for two.
  struct Due {
    bool panel;
    int32_t state;
    double after;
    bool afterTitle;  // counted from the title's last change
  };
  const Due Order[] = {{true, Panel::Open, 1, false},         {false, Title::FadingIn, 1, true},
                       {false, Title::Shown, 1, true},        {false, Title::Dissolving, 5, true},
                       {false, Title::Done, 2, true},         {true, Panel::Closing, 0, true},
                       {true, Panel::Closed, 1, false}};
  ASSERT_EQ(Seen.size(), std::size(Order));
  double LastPanel = 10, LastTitle = 10;
  for (size_t Index = 0; Index < Seen.size(); ++Index) {
    const Due& Next = Order[Index];
    EXPECT_EQ(Seen[Index].panel, Next.panel) << Index;
    EXPECT_EQ(Seen[Index].state, Next.state) << Index;
    const double Previous = Next.afterTitle ? LastTitle : LastPanel;
    EXPECT_GE(Seen[Index].time, Previous + Next.after) << Index;
    EXPECT_LE(Seen[Index].time, Previous + Next.after + kFrameStep + 1e-9) << Index;
    (Next.panel ? LastPanel : LastTitle) = Seen[Index].time;
  }
}

TEST_F(NowPlayingGlTest, AStopEndsTheTitleAtOnceAndClosesThePanel) {
  RenderFrames(0, FrameAt(10));
  const auto Stream = SongStream();
  display.SongStarted(*Stream);
  RenderFrames(FrameAt(10) + 1, FrameAt(14));
  ASSERT_EQ(display.SongTitle->State, Title::Shown);
  display.SongStopped(*Stream);
  EXPECT_EQ(display.SongTitle->State, Title::Done);
  EXPECT_FALSE(display.SongShown);
  const std::vector<Change> Seen = Changes(FrameAt(14) + 1, FrameAt(16));
  ASSERT_EQ(Seen.size(), 2u);
  EXPECT_EQ(Seen[0].state, Panel::Closing);
  EXPECT_NEAR(Seen[0].time, 14 + kFrameStep, 1e-9);
  EXPECT_EQ(Seen[1].state, Panel::Closed);
  EXPECT_NEAR(Seen[1].time, 15 + kFrameStep, kFrameStep + 1e-9);
  EXPECT_EQ(display.PanelOffset, 20);
}

TEST_F(NowPlayingGlTest, ANewSongWhileClosingReopensFromTheCurrentOffset) {
  RenderFrames(0, FrameAt(10));
  const auto Stream = SongStream();
  display.SongStarted(*Stream);
  RenderFrames(FrameAt(10) + 1, FrameAt(19.5));
  ASSERT_EQ(display.PanelState, Panel::Closing);
  const float Before = display.PanelOffset;
  ASSERT_GT(Before, 1);
  ASSERT_LT(Before, 19);
  display.SongStarted(*Stream);
  EXPECT_EQ(display.PanelState, Panel::Opening);
  display.Render(FrameTime(FrameAt(19.5) + 1));
  // One frame of opening from where it was: no jump.
  EXPECT_NEAR(display.PanelOffset, Before - 20 * kFrameStep, 1e-3);
  RenderFrames(FrameAt(19.5) + 2, FrameAt(21));
  EXPECT_EQ(display.PanelState, Panel::Open);
  EXPECT_EQ(display.PanelOffset, 0);
}

TEST_F(NowPlayingGlTest, ANewSongWhileOpenRestartsTheTitleAndKeepsThePanelOpen) {
  RenderFrames(0, FrameAt(10));
  const auto Stream = SongStream();
  display.SongStarted(*Stream);
  RenderFrames(FrameAt(10) + 1, FrameAt(13));
  ASSERT_EQ(display.SongTitle->State, Title::Shown);
  display.SongStarted(*Stream);
  EXPECT_EQ(display.SongTitle->State, Title::Waiting);
  EXPECT_DOUBLE_EQ(display.SongTitle->StateTime, 14);
  const std::vector<Change> Seen = Changes(FrameAt(13) + 1, FrameAt(21.5));
  for (const Change& Each : Seen) EXPECT_FALSE(Each.panel) << "the panel moved at " << Each.time;
  EXPECT_EQ(display.PanelState, Panel::Open);
  EXPECT_EQ(display.PanelOffset, 0);
  EXPECT_EQ(display.SongTitle->State, Title::Dissolving);
}

TEST_F(NowPlayingGlTest, WithoutDrawingNothingAdvances) {
  display.Render(10);
  const auto Stream = SongStream();
  display.SongStarted(*Stream);
  // The events use the last drawn frame's time, however long ago it was.
  EXPECT_DOUBLE_EQ(display.PanelStateTime, 11);
  EXPECT_DOUBLE_EQ(display.SongTitle->StateTime, 11);
  display.SongStarted(*Stream);
  EXPECT_DOUBLE_EQ(display.SongTitle->StateTime, 11);
  EXPECT_EQ(display.PanelState, Panel::Opening);
  EXPECT_EQ(display.PanelOffset, 20);
  // One late frame takes one step of each.
  display.Render(50);
  EXPECT_EQ(display.PanelState, Panel::Open);
  EXPECT_EQ(display.SongTitle->State, Title::FadingIn);
  EXPECT_DOUBLE_EQ(display.SongTitle->StateTime, 51);
}

TEST_F(NowPlayingGlTest, ThePanelCoversTheBottomRightClosedAndOpen) {
  // Origin (360, 430): from x 344 to the right edge, from 430 + offset - 20 to 470.
  display.Render(1);
  ASSERT_EQ(display.PanelOffset, 20);
  EXPECT_TRUE(IsWhite(At(342, 450)));
  EXPECT_FALSE(IsWhite(At(346, 450)));
  EXPECT_FALSE(IsWhite(At(639, 450)));
  EXPECT_TRUE(IsWhite(At(600, 428)));
  EXPECT_FALSE(IsWhite(At(600, 432)));
  EXPECT_FALSE(IsWhite(At(600, 468)));
  EXPECT_TRUE(IsWhite(At(600, 472)));
  EXPECT_TRUE(IsWhite(At(600, 412)));

  const auto Stream = SongStream();
  display.SongStarted(*Stream);
  display.Render(2.5);
  display.Render(2.6);
  ASSERT_EQ(display.PanelOffset, 0);
  Clear(1);
  display.Render(2.7);
  EXPECT_TRUE(IsWhite(At(600, 408)));
  EXPECT_FALSE(IsWhite(At(600, 412)));
  EXPECT_FALSE(IsWhite(At(346, 440)));
  EXPECT_TRUE(IsWhite(At(342, 440)));
  EXPECT_TRUE(IsWhite(At(600, 472)));
}

// A name far wider than the panel is shortened: the title, and with it the dissolve's copies
// moved 20 pixels right, end inside the panel at the render area's right edge.
TEST_F(NowPlayingGlTest, ALongTitleEndsInsideThePanel) {
  const std::unique_ptr<TGLWindowFont> Font = CaptionFont();
  display.SetFont(Font.get());
  const auto Stream = std::make_unique<TQorSound_StreamEntry>();
  Stream->Playlist->AddEntry("song.wav", std::string(120, 'W'));
  Stream->CurrentEntry = 0;
  display.SongStarted(*Stream);
  RenderFrames(0, FrameAt(3));
  ASSERT_EQ(display.SongTitle->State, Title::Shown);
  ASSERT_EQ(display.PanelOffset, 0);
  Clear(0);
  display.Render(FrameTime(FrameAt(3) + 1));
  // The title's row: origin (360, 430) + (10, 1), the glyphs above their baseline.
  int Leftmost = kLeft + kWidth, Rightmost = -1;
  for (int Y = 414; Y <= 434; ++Y) {
    for (int X = kLeft; X < kLeft + kWidth; ++X) {
      const Rgba Pixel = At(X, Y);
      if (Pixel.r < 200 || Pixel.g < 200 || Pixel.b < 200) continue;
      Leftmost = std::min(Leftmost, X);
      Rightmost = std::max(Rightmost, X);
    }
  }
  EXPECT_GE(Leftmost, 370);
  EXPECT_GT(Rightmost, 600) << "the title fills the panel's width";
  EXPECT_LT(Rightmost + 20, kLeft + kWidth);
}

TEST_F(NowPlayingGlTest, ThePanelIsDarkerAndMoreOpaqueAtItsLeft) {
  // Over white and over black: the alpha of a pixel is 1 - (white - black) / 255.
  display.Render(1);
  const Rgba LeftOnWhite = At(350, 455), RightOnWhite = At(636, 455);
  Clear(0);
  display.Render(1);
  const Rgba LeftOnBlack = At(350, 455), RightOnBlack = At(636, 455);
  const auto Alpha = [](const Rgba& OnWhite, const Rgba& OnBlack) { return 1 - (OnWhite.g - OnBlack.g) / 255.0; };
  EXPECT_NEAR(Alpha(LeftOnWhite, LeftOnBlack), 0.9, 0.05);
  EXPECT_NEAR(Alpha(RightOnWhite, RightOnBlack), 0.5, 0.06);
  EXPECT_LT(LeftOnWhite.r, RightOnWhite.r);
  EXPECT_LT(LeftOnWhite.g, RightOnWhite.g);
  EXPECT_LT(LeftOnWhite.b, RightOnWhite.b);
  // Dark blue on the right.
  EXPECT_GT(RightOnBlack.b, RightOnBlack.r + 10);
}

TEST_F(NowPlayingGlTest, AtHalfTheLengthTheFirstDotIsWhiteAndTheLastDark) {
  display.ProgressBar->SetLength(30000);
  display.ProgressBar->SetPosition(15000);
  Clear(0);
  display.Render(1);
  // Dot i covers x 361 + 9 i .. 369 + 9 i, y 440 .. 448.
  EXPECT_TRUE(test::NearRgba(At(365, 444), Rgba{255, 255, 255, 255}, 2));
  EXPECT_TRUE(test::NearRgba(At(365 + 14 * 9, 444), Rgba{255, 255, 255, 255}, 2));
  EXPECT_TRUE(test::NearRgba(At(365 + 15 * 9, 444), Rgba{51, 51, 51, 255}, 2));
  EXPECT_TRUE(test::NearRgba(At(365 + 29 * 9, 444), Rgba{51, 51, 51, 255}, 2));
  // The gap between two dots and the rounded corners show the panel.
  EXPECT_FALSE(IsWhite(At(369, 444)));
  EXPECT_FALSE(IsWhite(At(361, 440)));
}

TEST_F(NowPlayingGlTest, EveryRenderCounts856Vertices) {
  RenderedVertexCount = 5;
  display.Render(1);
  EXPECT_EQ(RenderedVertexCount, 5 + 856);
  const auto Stream = SongStream();
  display.SongStarted(*Stream);
  display.Render(3);
  EXPECT_EQ(RenderedVertexCount, 5 + 2 * 856);
  EXPECT_EQ(Panel::kPanelVertexCount + 30 * TGLProgressBar_Element::kVertexCount, 856);
}

// The display fed by "PlayList_Game_Music" of a package on the loopback sound engine.
class NowPlayingSoundTest : public NowPlayingGlTest {
 protected:
  void SetUp() override {
    NowPlayingGlTest::SetUp();
    const std::string File = SystemPath(folder.path() / "GameMusic.qPl");
    test::WritePlaylistPackage(File, {{std::string(default_playlists::kGameMusic), {{"VFS:\\\\song.wav", "A Song"}}}},
                               {{"song.wav", test::ToneBytes(440, 2)}});
    manager.Sleep = [](int) {};
    ASSERT_TRUE(manager.LoadFromFile(File));
  }
  void TearDown() override {
    sound->Streams->Clear();
    manager.CloseAll();
  }
  TQorSound_StreamEntry* GameMusic() const { return sound->Streams->FindByName(default_playlists::kGameMusic); }
  // Sound and frames in steps of kFrameStep from frame From on, Count frames.
  void Play(int From, int Count, TQorIngame_PlayList* Display) {
    for (int Frame = From; Frame < From + Count; ++Frame) {
      sound.Render(kFrameStep);
      sound->Queue().Drain();
      if (Display != nullptr) Display->Render(FrameTime(Frame));
    }
  }

  test::TempDir folder;
  test::LoopbackSoundEngine sound;
  TQorSound_PlaylistManager manager;
  std::unique_ptr<TGLWindowFont> font = CaptionFont();
};

TEST_F(NowPlayingSoundTest, AHookedStreamShowsItsSongAndPosition) {
  ASSERT_TRUE(display.HookGameMusic(manager));
  display.SetFont(font.get());
  display.Render(FrameTime(0));
  manager.Play(sound.get(), default_playlists::kGameMusic, "");
  ASSERT_NE(GameMusic(), nullptr);
  EXPECT_EQ(display.ShownStream(), GameMusic());
  EXPECT_EQ(display.SongTitle->Text, "1. A Song");
  EXPECT_EQ(display.ProgressBar->Length(), 2000);
  Play(1, 20, &display);
  EXPECT_NEAR(display.ProgressBar->Position(), 1000, 50);
}

TEST_F(NowPlayingSoundTest, TheTitleShowsWhileItFadesInAndIsShown) {
  ASSERT_TRUE(display.HookGameMusic(manager));
  display.SetFont(font.get());
  display.Render(FrameTime(0));
  manager.Play(sound.get(), default_playlists::kGameMusic, "");
  // The title's baseline is at y 431 from x 370.
  const auto TitleLit = [] { return AnyBrighter(128, 368, 420, 470, 434); };
  struct Row {
    double time;
    int32_t state;
    bool lit;
  };
  // A change is drawn from the frame after it: the frame at 1.2 ends the wait, the one at 12 the
  // dissolve (whose last copies are fully faded).
  for (const Row& Case : {Row{0.6, Title::Waiting, false}, Row{1.2, Title::FadingIn, false},
                          Row{2.0, Title::FadingIn, true}, Row{4, Title::Shown, true}, Row{9.5, Title::Dissolving, true},
                          Row{12, Title::Done, false}}) {
    Clear(0);
    display.Render(Case.time);
    EXPECT_EQ(display.SongTitle->State, Case.state) << Case.time;
    EXPECT_EQ(TitleLit(), Case.lit) << Case.time;
  }
}

TEST_F(NowPlayingSoundTest, TimeTextsNeedASongAStreamAndAFont) {
  ASSERT_TRUE(display.HookGameMusic(manager));
  display.Render(FrameTime(0));
  manager.Play(sound.get(), default_playlists::kGameMusic, "");
  Clear(0);
  display.Render(FrameTime(1));
  EXPECT_FALSE(TimeTextsLit()) << "no font";
  display.SetFont(font.get());
  Clear(0);
  display.Render(FrameTime(2));
  EXPECT_TRUE(TimeTextsLit());
  // Stopped: no song shown.
  GameMusic()->Stop();
  EXPECT_FALSE(display.SongShown);
  Clear(0);
  display.Render(FrameTime(3));
  EXPECT_FALSE(TimeTextsLit()) << "stopped";
}

TEST_F(NowPlayingSoundTest, AStreamRemovedWhileShownReadsAsNone) {
  ASSERT_TRUE(display.HookGameMusic(manager));
  display.SetFont(font.get());
  display.Render(FrameTime(0));
  manager.Play(sound.get(), default_playlists::kGameMusic, "");
  Play(1, 4, &display);
  const float Position = display.ProgressBar->Position();
  ASSERT_TRUE(manager.RemoveStream(sound.get(), default_playlists::kGameMusic));
  EXPECT_EQ(display.ShownStream(), nullptr);
  for (int Frame = 5; Frame < 10; ++Frame) {
    Clear(0);
    display.Render(FrameTime(Frame));
    EXPECT_FALSE(TimeTextsLit()) << Frame;
  }
  EXPECT_EQ(display.ProgressBar->Position(), Position);
}

TEST_F(NowPlayingSoundTest, AFreedDisplayLeavesNoHandlerBehind) {
  auto Display = std::make_unique<TQorIngame_PlayList>();
  ASSERT_TRUE(Display->HookGameMusic(manager));
  const TQorSound_PlayList& Hooked = *manager.FindByName(default_playlists::kGameMusic);
  EXPECT_TRUE(Display->IsOwnHandler(Hooked.OnStart));
  EXPECT_TRUE(Display->IsOwnHandler(Hooked.OnStop));
  manager.Play(sound.get(), default_playlists::kGameMusic, "");
  ASSERT_NE(GameMusic(), nullptr);
  ASSERT_TRUE(Display->IsOwnHandler(GameMusic()->Playlist->OnStop));

  Display.reset();
  EXPECT_FALSE(Hooked.OnStart);
  EXPECT_FALSE(Hooked.OnStop);
  EXPECT_FALSE(GameMusic()->Playlist->OnStart);
  EXPECT_FALSE(GameMusic()->Playlist->OnStop);
  // The live stream ends, and a new one from the package plays to its end: no handler runs.
  Play(0, 50, nullptr);
  ASSERT_TRUE(manager.RemoveStream(sound.get(), default_playlists::kGameMusic));
  manager.Play(sound.get(), default_playlists::kGameMusic, "");
  ASSERT_NE(GameMusic(), nullptr);
  Play(0, 50, nullptr);
  EXPECT_FALSE(GameMusic()->Playing);
}

}  // namespace
}  // namespace qorvex
