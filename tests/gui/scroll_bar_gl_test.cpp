// The scroll bar on a live context: where a frame places its arrows and thumb, the thumb's
// colours, and the arrows and dragging driven through the root against that layout.
#include <epoxy/gl.h>
#include <gtest/gtest.h>

#include <cstdint>

#include "gui/gui_gl_fixture.h"
#include "gui/scroll_bar.h"

namespace qorvex {
namespace {

using test::PixelBox;
using test::Rgba;

TVec4f RectOf(const TDGL_Framework_GUIObject& Control) {
  return {Control.Left, Control.Top, Control.Width, Control.Height};
}

class ScrollBarGl : public test::GuiGlTest {
 protected:
  // A 16 x 64 vertical bar at (20, 0) or a 64 x 16 horizontal one at (0, 20), with a thumb 8 long
  // (a track of 24) unless said otherwise, Max 24 and Step 4.
  TDGL_Framework_ScrollBar* Bar(bool Vertical, float ThumbLength = 8) {
    auto* Made = Vertical ? test::PlaceControl<TDGL_Framework_ScrollBar>(*root, 20, 0, 16, 64)
                          : test::PlaceControl<TDGL_Framework_ScrollBar>(*root, 0, 20, 64, 16);
    Made->SetVertical(Vertical);
    (Vertical ? Made->Thumb->Height : Made->Thumb->Width) = ThumbLength;
    Made->Max = 24;
    Made->Step = 4;
    Made->OnChange = [this] { ++changes; };
    return Made;
  }
  void Draw() {
    glClear(GL_COLOR_BUFFER_BIT);
    root->Render(0, 1.0);
  }
  // Window coordinates of the point Offset along the bar, across its middle.
  static float AlongX(const TDGL_Framework_ScrollBar& Bar, float Offset) {
    return Bar.Vertical ? Bar.Left + 8 : Bar.Left + Offset;
  }
  static float AlongY(const TDGL_Framework_ScrollBar& Bar, float Offset) {
    return Bar.Vertical ? Bar.Top + Offset : Bar.Top + 8;
  }

  int changes = 0;
};

struct LayoutCase {
  bool vertical;
  float position, max;
  float thumbOffset;
};

TEST_F(ScrollBarGl, FrameLaysOutArrowsAndThumb) {
  // Bar length 64, arrows 16, thumb 16: offset 16 + Position / Max x 14 + 1 within 17..31.
  const LayoutCase Cases[] = {
      {true, 0, 100, 17},    {true, 50, 100, 24},  {true, 100, 100, 31},  {true, 300, 100, 31},
      {true, -100, 100, 17}, {true, 0, 0, 17},     {true, 5, 0, 17},      {false, 0, 100, 17},
      {false, 50, 100, 24},  {false, 100, 100, 31}, {false, 0, 0, 17},    {false, 300, 100, 31},
  };
  for (const LayoutCase& Case : Cases) {
    root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
    auto* Bar = this->Bar(Case.vertical, 16);
    Bar->Color = {0, 0, 1, 1};
    Bar->ThumbColor = {1, 0, 0, 1};
    Bar->ThumbHoverColor = {0, 1, 0, 1};
    Bar->Position = Case.position;
    Bar->Max = Case.max;
    Draw();
    const char* Name = Case.vertical ? "vertical" : "horizontal";
    if (Case.vertical) {
      EXPECT_EQ(RectOf(*Bar->UpButton), (TVec4f{0, 0, 16, 16})) << Name;
      EXPECT_EQ(RectOf(*Bar->DownButton), (TVec4f{0, 48, 16, 16})) << Name;
      EXPECT_EQ(RectOf(*Bar->Thumb), (TVec4f{2, Case.thumbOffset, 12, 16})) << Name << " " << Case.position;
    } else {
      EXPECT_EQ(RectOf(*Bar->UpButton), (TVec4f{0, 0, 16, 16})) << Name;
      EXPECT_EQ(RectOf(*Bar->DownButton), (TVec4f{48, 0, 16, 16})) << Name;
      EXPECT_EQ(RectOf(*Bar->Thumb), (TVec4f{Case.thumbOffset, 2, 16, 12})) << Name << " " << Case.position;
    }
    EXPECT_EQ(Bar->Thumb->NormalColor, Bar->ThumbColor);
    EXPECT_EQ(Bar->Thumb->HoverColor, Bar->ThumbHoverColor);
    EXPECT_EQ(Bar->Thumb->DownColor, (TVec4f{1, 1, 1, 1}));

    // The thumb shows in its colours where the layout put it.
    const TGuiRect Thumb = Bar->Thumb->GetAbsoluteRect();
    Bar->Thumb->FadeTime = 0;
    for (const bool Hovered : {false, true}) {
      Hovered ? Bar->Thumb->MouseEnter() : Bar->Thumb->MouseLeave();
      Draw();
      const PixelBox Drawn = BoxOf(Hovered ? Rgba{0, 255, 0, 255} : Rgba{255, 0, 0, 255});
      EXPECT_EQ(Drawn.left, static_cast<int>(Thumb.Left)) << Name << " " << Case.position;
      EXPECT_EQ(Drawn.top, static_cast<int>(Thumb.Top)) << Name << " " << Case.position;
      EXPECT_EQ(Drawn.right, static_cast<int>(Thumb.Right) - 1) << Name << " " << Case.position;
      EXPECT_EQ(Drawn.bottom, static_cast<int>(Thumb.Bottom) - 1) << Name << " " << Case.position;
    }
  }
}

TEST_F(ScrollBarGl, ArrowReleasesStepAndStopDragging) {
  for (const bool Vertical : {true, false}) {
    root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
    auto* Bar = this->Bar(Vertical);
    Bar->Position = 12;
    Draw();
    const float Up = 8, Down = 56;
    // A press alone does nothing.
    root->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, AlongX(*Bar, Down), AlongY(*Bar, Down));
    EXPECT_EQ(Bar->Position, 12);
    Bar->Dragging = true;
    root->DispatchMouseUp(TMouseButton::mbLeft, {}, AlongX(*Bar, Down), AlongY(*Bar, Down));
    EXPECT_EQ(Bar->Position, 16);
    EXPECT_FALSE(Bar->Dragging);
    Bar->Dragging = true;
    for (int Release = 0; Release < 2; ++Release) {
      root->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, AlongX(*Bar, Up), AlongY(*Bar, Up));
      root->DispatchMouseUp(TMouseButton::mbLeft, {}, AlongX(*Bar, Up), AlongY(*Bar, Up));
    }
    EXPECT_EQ(Bar->Position, 8);
    EXPECT_FALSE(Bar->Dragging);

    // At 0 the up arrow is disabled: its release changes and notifies nothing.
    Bar->ChangeBy(-100);
    EXPECT_FALSE(Bar->UpButton->ButtonEnabled);
    const int Before = changes;
    root->DispatchMouseDown(TMouseButton::mbLeft, ssLeft, AlongX(*Bar, Up), AlongY(*Bar, Up));
    root->DispatchMouseUp(TMouseButton::mbLeft, {}, AlongX(*Bar, Up), AlongY(*Bar, Up));
    EXPECT_EQ(Bar->Position, 0);
    EXPECT_EQ(changes, Before);
  }
}

struct DragCase {
  bool vertical;
  TMouseButton button;
  TShiftState held;
};

TEST_F(ScrollBarGl, DraggingFollowsTheHeldButton) {
  // Thumb 8 long at 17..25 for Position 0; Position = offset - 16 - 4 (track 24, Max 24).
  const DragCase Cases[] = {
      {true, TMouseButton::mbLeft, ssLeft},  {true, TMouseButton::mbRight, ssRight},
      {false, TMouseButton::mbLeft, ssLeft}, {false, TMouseButton::mbRight, ssRight},
  };
  for (const DragCase& Case : Cases) {
    root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
    auto* Bar = this->Bar(Case.vertical);
    Draw();
    const auto Press = [&](float Offset) {
      root->DispatchMouseDown(Case.button, Case.held, AlongX(*Bar, Offset), AlongY(*Bar, Offset));
    };
    const auto Move = [&](TShiftState Shift, float Offset) {
      root->DispatchMouseMove(Shift, AlongX(*Bar, Offset), AlongY(*Bar, Offset));
    };
    const char* Name = Case.vertical ? "vertical" : "horizontal";
    Press(20);  // on the thumb
    EXPECT_EQ(root->HoveredControl(), Bar->Thumb) << Name;
    EXPECT_TRUE(Bar->Dragging) << Name;
    EXPECT_EQ(Bar->Position, 0) << Name;
    Move(Case.held, 22);  // still over the thumb
    EXPECT_EQ(Bar->Position, 2) << Name;
    Move(Case.held, 33);  // over the bar
    EXPECT_EQ(Bar->Position, 13) << Name;
    Move(Case.held, 45);  // past the end of the track
    EXPECT_EQ(Bar->Position, 24) << Name;
    Move({}, 30);  // no button held
    EXPECT_EQ(Bar->Position, 24) << Name;
    root->DispatchMouseUp(Case.button, {}, AlongX(*Bar, 30), AlongY(*Bar, 30));
    EXPECT_FALSE(Bar->Dragging) << Name;
    Move(Case.held, 35);
    EXPECT_EQ(Bar->Position, 24) << Name;

    Press(30);  // on the bar: jumps there
    EXPECT_EQ(Bar->Position, 10) << Name;
    root->DispatchMouseUp(Case.button, {}, AlongX(*Bar, 30), AlongY(*Bar, 30));
    // A disabled bar takes no events from the root; pressed directly it drags but does not jump.
    Bar->Enabled = false;
    Bar->MouseDown(Case.button, Case.held, AlongX(*Bar, 40), AlongY(*Bar, 40));
    EXPECT_TRUE(Bar->Dragging) << Name;
    EXPECT_EQ(Bar->Position, 10) << Name;
  }
}

struct TrackCase {
  float length;
  float offset;
  float position;
};

TEST_F(ScrollBarGl, TrackOfZeroKeepsThePositionAndANegativeOneClamps) {
  // Arrows 16 each and a thumb of 8: length 40 leaves no track, 36 one of -4.
  const TrackCase Cases[] = {{40, 20, 7}, {40, 30, 7}, {40, 5, 7}, {36, 30, 0}, {36, 10, 24}};
  for (const bool Vertical : {true, false}) {
    for (const TrackCase& Case : Cases) {
      root = NewGuiObject<TDGL_Framework_GUIRootComponent>();
      auto* Bar = this->Bar(Vertical);
      (Vertical ? Bar->Height : Bar->Width) = Case.length;
      Bar->Position = 7;
      Draw();
      const int Before = changes;
      Bar->MouseDown(TMouseButton::mbLeft, {}, AlongX(*Bar, Case.offset), AlongY(*Bar, Case.offset));
      EXPECT_EQ(Bar->Position, Case.position) << Case.length << " at " << Case.offset;
      EXPECT_EQ(changes, Before + (Case.position == 7 ? 0 : 1)) << Case.length << " at " << Case.offset;
    }
  }
}

}  // namespace
}  // namespace qorvex
