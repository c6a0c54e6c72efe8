// The picture information and the debug window in the viewer: the main window in process on SDL's
// offscreen driver with its real menus, the demo map in render mode 4, frames under an injected
// frame clock. Each frame's pixels are read right after the frame loop drew them.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

#include "core/engine_options.h"
#include "core/vector_math.h"
#include "engine/engine_multiplayer_game.h"
#include "engine/key_assignment.h"
#include "gui/debug_window.h"
#include "gui/form.h"
#include "gui/menu_manager.h"
#include "gui/picture_info.h"
#include "level/plane.h"
#include "main_form_harness.h"
#include "support/scoped_values.h"
#include "support/sdl_input_events.h"
#include "viewer/main_form.h"
#include "viewer/viewer_input.h"

namespace qorvex::viewer {
namespace {

using test::MainFormHarness;
using viewer::TMainForm;

constexpr int kFramesPerSecond = MainFormHarness::kFramesPerSecond;
constexpr double kDistance = 2;

// A rectangle of the render area in GL's window coordinates (origin bottom-left), RGBA.
struct TPixels {
  int X = 0, Y = 0, Width = 0, Height = 0;
  std::vector<uint8_t> Data;

  const uint8_t* At(int PX, int PY) const {
    return &Data[(static_cast<size_t>(PY - Y) * static_cast<size_t>(Width) + static_cast<size_t>(PX - X)) * 4];
  }
};

// Pixels of A that differ from B's by more than a rounding step in some channel.
int ChangedPixels(const TPixels& A, const TPixels& B) {
  int Changed = 0;
  for (size_t Index = 0; Index < A.Data.size(); Index += 4) {
    for (size_t Channel = 0; Channel < 3; ++Channel) {
      if (std::abs(A.Data[Index + Channel] - B.Data[Index + Channel]) > 8) {
        ++Changed;
        break;
      }
    }
  }
  return Changed;
}

// The view angles (degrees) that look along the floor in direction D.
TVec3d FacingAngles(const TVec3d& D) { return {0, std::atan2(D.x, -D.z) * 180 / std::numbers::pi, 0}; }

class PictureInfoInTheViewer : public testing::Test {
 protected:
  void SetUp() override {
    InstallMenuManagerFactory();
    harness_.SetParameters({"-skipintro"});
    TMainForm& Form = harness_.Start();
    Manager = dynamic_cast<TQorvexMenuManager*>(Form.Menus());
    ASSERT_NE(Manager, nullptr);
    saved_.Save(EngineOptions.iNumberOfBots, EngineOptions.bShowPictureComment, EngineOptions.bShowDebugInfo,
                EngineOptions.bShowPlayListStatus, KeyStates);
    EngineOptions.iNumberOfBots = 0;
    EngineOptions.bShowPictureComment = true;
    EngineOptions.bShowDebugInfo = false;
    EngineOptions.bShowPlayListStatus = false;
    KeyStates.fill(0);
    harness_.UseFrameClock();
    // The frame's pixels, read before the swap.
    auto Render = Form.GLRender().OnRender;
    Form.GLRender().OnRender = [this, Render](TOpenGLRenderWindow& Sender, double Total, double Delta) {
      Render(Sender, Total, Delta);
      glReadPixels(area_.X, area_.Y, area_.Width, area_.Height, GL_RGBA, GL_UNSIGNED_BYTE, area_.Data.data());
    };
    ASSERT_TRUE(harness_.LoadDemoMap());
    TQorvexEngine_MultiPlayerGame& Engine = engine();
    ASSERT_FALSE(Engine.PicturePlaces.empty());
    Place = Engine.PicturePlaces[0].Get();
    ASSERT_NE(Place, nullptr);
    ASSERT_TRUE(test::PushWindowEvent(window(), SDL_WINDOWEVENT_FOCUS_GAINED));
  }

  TMainForm& form() { return harness_.Form(); }
  TQorvexEngine_MultiPlayerGame& engine() { return *form().Engine(); }
  SDL_Window* window() { return form().GLRender().Handle(); }

  void Frames(int Count) { harness_.Frames(Count); }
  // The pixels of the rectangle (X, Y, Width, Height) of the next frame.
  TPixels Frame(int X, int Y, int Width, int Height) {
    area_ = {X, Y, Width, Height, std::vector<uint8_t>(static_cast<size_t>(Width) * static_cast<size_t>(Height) * 4)};
    Frames(1);
    return area_;
  }
  // The bottom-left corner where the picture information shows.
  TPixels Corner() { return Frame(0, 0, 200, 80); }
  // The same corner in the next frame drawn without the picture information.
  TPixels CornerWithoutComment() {
    EngineOptions.bShowPictureComment = false;
    TPixels Pixels = Corner();
    EngineOptions.bShowPictureComment = true;
    return Pixels;
  }

  // The player 2 units in front of the picture place, facing it or turned away.
  void StandBeforeThePicture(bool Facing) {
    TVec3d Centre{};
    for (const TVec3d& Corner : Place->Vertices) Centre = Vec3dAdd(Centre, Corner);
    Centre = Vec3dScale(Centre, 1.0 / static_cast<double>(Place->Vertices.size()));
    const TVec3d Front = Vec3dNormalize(Place->Normal);
    const TVec3d Flat = Vec3dNormalize(TVec3d{Front.x, 0, Front.z});
    engine().SetPlayerPosition(Vec3dAdd(Centre, Vec3dScale(Front, kDistance)),
                               FacingAngles(Facing ? Vec3dScale(Flat, -1) : Flat), true);
  }

  // The gallery's pictures are drawn at random and each place shrinks to its picture's shape, so
  // the view at eye height may pass a low picture by: the places are faced in turn until one is
  // picked, which becomes Place.
  bool FaceAPickedPicture() {
    for (const TNodeRef<TLevel_Plane>& Candidate : engine().PicturePlaces) {
      if (!Candidate) continue;
      Place = Candidate.Get();
      StandBeforeThePicture(true);
      Frames(kFramesPerSecond / 2);
      if (engine().PickedPicture.Get() == Place) return true;
    }
    return false;
  }

  MainFormHarness harness_;
  test::ScopedValues saved_;
  TPixels area_;
  TQorvexMenuManager* Manager = nullptr;
  TLevel_Plane* Place = nullptr;
};

TEST_F(PictureInfoInTheViewer, TheCommentFadesInWhileThePictureIsLookedAtAndOutWhenTurnedAway) {
  TQorIngame_PictureInfo& Info = *Manager->PictureInfo;

  // Before any picture was looked at the corner shows the scene alone.
  StandBeforeThePicture(false);
  Frames(kFramesPerSecond);
  EXPECT_EQ(engine().PickedPicture.Get(), nullptr);
  EXPECT_EQ(ChangedPixels(Corner(), CornerWithoutComment()), 0);

  // Facing the picture, after one second the panel and the comment's text.
  ASSERT_TRUE(FaceAPickedPicture());
  Frames(kFramesPerSecond);
  ASSERT_EQ(engine().PickedPicture.Get(), Place);
  const TPixels Shown = Corner();
  const TPixels Scene = CornerWithoutComment();
  EXPECT_EQ(Info.Alpha, 1);
  ASSERT_FALSE(Info.Lines.empty());
  // The panel from the left edge to its right edge and up to its top (GL rows from the bottom).
  const int PanelTop = static_cast<int>(std::lround(70 - Info.TextOffset));
  const int PanelRight = std::min(static_cast<int>(Info.PanelWidth), Shown.Width);
  ASSERT_GT(PanelTop, 20);
  ASSERT_LT(PanelTop, Shown.Height);
  ASSERT_GT(PanelRight, 20);
  const TVec3f& Colour = Info.TextColor;
  const float Want[3] = {Colour.x, Colour.y, Colour.z};
  int Shaded = 0, Text = 0, Panel = 0;
  for (int Y = 12; Y < PanelTop - 2; ++Y) {
    for (int X = 1; X < PanelRight; ++X) {
      const uint8_t* P = Shown.At(X, Y);
      const uint8_t* Under = Scene.At(X, Y);
      ++Panel;
      // The shade lets at most half of the scene through.
      Shaded += P[0] + P[1] + P[2] <= (Under[0] + Under[1] + Under[2]) / 2 + 30;
      // A text pixel: bright in the text colour's channels, dark in the others.
      bool Lit = true;
      for (int Channel = 0; Channel < 3; ++Channel)
        Lit = Lit && (Want[Channel] > 0.5f ? P[Channel] >= 150 : P[Channel] <= 110);
      Text += Lit;
    }
  }
  EXPECT_GT(Shaded, Panel * 3 / 4) << "the panel's shade";
  EXPECT_GT(Text, 20) << "the comment's text";
  // At x 1 the panel's dark green tint over half of the scene.
  const uint8_t* Edge = Shown.At(1, 14);
  const uint8_t* EdgeUnder = Scene.At(1, 14);
  EXPECT_GT(Edge[1] - EdgeUnder[1] / 2, Edge[0] - EdgeUnder[0] / 2 + 10)
      << int(Edge[0]) << " " << int(Edge[1]) << " " << int(Edge[2]) << " over " << int(EdgeUnder[0]) << " "
      << int(EdgeUnder[1]) << " " << int(EdgeUnder[2]);

  // Turned away it fades out within a second.
  StandBeforeThePicture(false);
  Frames(1);
  EXPECT_EQ(engine().PickedPicture.Get(), nullptr);
  EXPECT_TRUE(Info.Hiding);
  EXPECT_GT(Info.Alpha, 0.9f);
  Frames(kFramesPerSecond - 1);
  const TPixels Faded = Corner();  // one second after the first frame turned away
  EXPECT_LT(Info.Alpha, 1.0f / 255);  // the frame clock's rounding
  EXPECT_EQ(ChangedPixels(Faded, CornerWithoutComment()), 0);
}

TEST_F(PictureInfoInTheViewer, F9DrawsTheStatisticsWindowOverTheScene) {
  StandBeforeThePicture(false);
  Frames(10);
  const int Height = iViewPortHeight;
  ASSERT_GE(Height, 330);
  ASSERT_GE(iViewPortWidth, 450);
  // The debug window's place: (0, 0) to (450, 330), top-left.
  const auto Window = [&] { return Frame(0, Height - 330, 450, 330); };
  const TPixels Before = Window();
  ASSERT_TRUE(test::PushKeyEvent(window(), SDL_KEYDOWN, SDL_SCANCODE_F9, SDLK_F9));
  const TPixels Shown = Window();
  EXPECT_TRUE(EngineOptions.bShowDebugInfo);
  EXPECT_FALSE(Manager->DebugWindow->Form->Visible);  // shown only while it draws
  EXPECT_GT(ChangedPixels(Shown, Before), 450 * 330 / 2);
  // The rows' text: bright pixels inside the list.
  int Bright = 0;
  for (int Y = Shown.Y; Y < Shown.Y + 330 - 35; ++Y)
    for (int X = 20; X < 430; ++X) Bright += Shown.At(X, Y)[0] > 180 && Shown.At(X, Y)[1] > 180;
  EXPECT_GT(Bright, 100);

  // F9 again: the scene alone.
  ASSERT_TRUE(test::PushKeyEvent(window(), SDL_KEYDOWN, SDL_SCANCODE_F9, SDLK_F9));
  const TPixels Hidden = Window();
  EXPECT_FALSE(EngineOptions.bShowDebugInfo);
  EXPECT_LT(ChangedPixels(Hidden, Before), 450 * 330 / 100);
}

}  // namespace
}  // namespace qorvex::viewer
