/*
 * Turns arrow releases, wheel turns and drags into one clamped Position and places the arrows and
 * the thumb from it. These inputs end in ChangeBy, which clamps, sets which arrows are enabled and
 * raises OnChange. Mouse events on the thumb arrive through the lambdas set in the constructor,
 * those on the bar itself through the overrides, and both routes share Dragging. DoRender works
 * out the layout afresh from Position / Max, so changing Position needs no layout call.
 */
#include "gui/scroll_bar.h"

#include <cmath>

namespace qorvex {

namespace {

constexpr float kArrowSize = 16;

}  // namespace

TDGL_Framework_ScrollBar::TDGL_Framework_ScrollBar(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_GUIObject(Parent),
      UpButton(NewGuiChild<TDGL_Framework_Button>(*this)),
      DownButton(NewGuiChild<TDGL_Framework_Button>(*this)),
      Thumb(NewGuiChild<TDGL_Framework_Button>(*this)) {
  Height = 16;
  Color = {0.2f, 0.2f, 0.2f, 0.8f};
  for (TDGL_Framework_Button* Arrow : {UpButton, DownButton}) {
    Arrow->Width = kArrowSize;
    Arrow->Height = kArrowSize;
  }
  Thumb->Width = 30;
  Thumb->Height = 16;

  UpButton->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ArrowReleased(-Step); };
  DownButton->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { ArrowReleased(Step); };
  // A press on the thumb only arms dragging and leaves Position alone; a press on the bar itself
  // also jumps.
  Thumb->OnMouseDown = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { Dragging = true; };
  Thumb->OnMouseUp = [this](TObject*, TMouseButton, TShiftState, int32_t, int32_t) { Dragging = false; };
  Thumb->OnMouseMove = [this](TObject*, TShiftState Shift, int32_t X, int32_t Y) {
    DragTo(Shift, static_cast<float>(X), static_cast<float>(Y));
  };
  Thumb->OnMouseWheel = [this](TObject*, TShiftState, int32_t WheelDelta, TPoint, bool& Handled) {
    HandleWheel(WheelDelta, Handled);
  };
}

void TDGL_Framework_ScrollBar::ArrowReleased(float Delta) {
  if (!Enabled) return;
  ChangeBy(Delta);
  Dragging = false;
}

void TDGL_Framework_ScrollBar::SetVertical(bool Value) {
  if (Value == Vertical) return;
  Vertical = Value;
  if (!Vertical) {
    // Width must take the old height before the next line overwrites it.
    Thumb->Width = Thumb->Height;
    Thumb->Height = Height - 2;
    Thumb->TextTop = 10;
    return;
  }
  const float OldWidth = Thumb->Width;
  Thumb->Height = OldWidth;
  Thumb->Width = Width - 2;
  Thumb->TextTop = OldWidth / 2 + 3;
}

// The upper clamp comes first, so a negative Max still ends at 0. With Position 99, Max 100 and
// Delta 2, 101 becomes 100 and DownButton is disabled.
void TDGL_Framework_ScrollBar::ChangeBy(float Delta) {
  Position += Delta;
  if (Position > Max) Position = Max;
  if (Position < 0) Position = 0;
  UpButton->ButtonEnabled = Position > 0;
  DownButton->ButtonEnabled = Position < Max;
  if (OnChange) OnChange();
}

void TDGL_Framework_ScrollBar::ScrollByWheel(int32_t WheelDelta) {
  // Only the direction counts: a WheelDelta of 120 and one of 240 both move by a single Step.
  const float Sign = WheelDelta > 0 ? 1.0f : (WheelDelta < 0 ? -1.0f : 0.0f);
  ChangeBy(-Sign * Step);
}

void TDGL_Framework_ScrollBar::HandleWheel(int32_t WheelDelta, bool& Handled) {
  if (Handled) return;
  ScrollByWheel(WheelDelta);
  Handled = true;
}

void TDGL_Framework_ScrollBar::DragTo(TShiftState Shift, float X, float Y) {
  if (!Enabled || !Dragging || !(Shift.Contains(ssLeft) || Shift.Contains(ssRight))) return;
  float Target;
  if (Vertical) {
    // Example for the horizontal case: Width 200, arrows of 16 and a thumb of 30 leave a track of
    // 138. A point 100 from the left gives (100 - 16 - 15) / 138 = 0.5, half of Max.
    Target = ((Y - GetAbsoluteTop()) - UpButton->Height - Thumb->Height / 2) /
             (Height - UpButton->Height - DownButton->Height - Thumb->Height) * Max;
  } else {
    Target = ((X - GetAbsoluteLeft()) - UpButton->Width - Thumb->Width / 2) /
             (Width - UpButton->Width - DownButton->Width - Thumb->Width) * Max;
  }
  // NaN would pass through both comparisons in ChangeBy, so it has to be stopped here.
  if (!std::isfinite(Target)) return;
  Position = Target;
  // Points over the arrows give values below 0 or above Max; a zero Delta clamps them and
  // notifies.
  ChangeBy(0);
}

void TDGL_Framework_ScrollBar::MouseMove(TShiftState Shift, float X, float Y) {
  TDGL_Framework_GUIObject::MouseMove(Shift, X, Y);
  if (!Freed()) DragTo(Shift, X, Y);
}

void TDGL_Framework_ScrollBar::MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TDGL_Framework_GUIObject::MouseDown(Button, Shift, X, Y);
  if (Freed()) return;
  Dragging = true;
  // DragTo demands Dragging and a held button, so Dragging is set first and ssLeft is added
  // whichever button was pressed.
  if (Enabled) DragTo(Shift | ssLeft, X, Y);
}

void TDGL_Framework_ScrollBar::MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) {
  TDGL_Framework_GUIObject::MouseUp(Button, Shift, X, Y);
  if (!Freed()) Dragging = false;
}

void TDGL_Framework_ScrollBar::MouseWheel(TShiftState Shift, int32_t WheelDelta, float X, float Y,
                                          bool& Handled) {
  TDGL_Framework_GUIObject::MouseWheel(Shift, WheelDelta, X, Y, Handled);
  if (!Freed()) HandleWheel(WheelDelta, Handled);
}

void TDGL_Framework_ScrollBar::DoRender(double DeltaTime, double TotalTime) {
  float Fraction = Position / Max;
  if (!std::isfinite(Fraction)) Fraction = 0;
  // The thumb's offset along the bar, between the arrows.
  const auto ThumbOffset = [Fraction](float Length, float Up, float Down, float ThumbLength) {
    // Leaves a gap of 1 at both ends. With Length 200, arrows of 16 and a thumb of 30, Fraction 0
    // gives 17, 0.5 gives 85 and 1 gives 153. The clamps below catch a Position that was set
    // directly, outside 0..Max.
    float Offset = Up + Fraction * (Length - Up - Down - ThumbLength - 2) + 1;
    if (Offset < Up + 1) Offset = Up + 1;
    if (Offset > Length - ThumbLength - Down - 1) Offset = Length - ThumbLength - Down - 1;
    return Offset;
  };
  UpButton->Left = 0;
  UpButton->Top = 0;
  if (Vertical) {
    UpButton->Width = Width;
    DownButton->Width = Width;
    DownButton->Left = 0;
    DownButton->Top = Height - DownButton->Height;
    Thumb->Left = 2;
    Thumb->Width = Width - 4;
    Thumb->Top = ThumbOffset(Height, UpButton->Height, DownButton->Height, Thumb->Height);
  } else {
    UpButton->Height = Height;
    DownButton->Height = Height;
    DownButton->Left = Width - DownButton->Width;
    DownButton->Top = 0;
    Thumb->Top = 2;
    Thumb->Height = Height - 4;
    Thumb->Left = ThumbOffset(Width, UpButton->Width, DownButton->Width, Thumb->Width);
  }
  Thumb->NormalColor = ThumbColor;
  Thumb->HoverColor = ThumbHoverColor;
  Thumb->DownColor = {1, 1, 1, 1};
  // The base drawing comes last so that it sees this frame's placement and colours.
  TDGL_Framework_GUIObject::DoRender(DeltaTime, TotalTime);
}

}  // namespace qorvex
