#pragma once
// TDGL_Framework_ScrollBar: two arrow buttons at its ends and a thumb between them that shows
// Position within 0..Max. The arrows step by Step, the wheel steps by Step against its turn, and
// the thumb is dragged with the left or right button held, or jumps where the bar is pressed.
//
// The handlers on UpButton, DownButton and Thumb belong to the bar; pages style those children
// (textures, Rotated, captions) and leave their handlers alone.
#include <cstdint>
#include <functional>

#include "gui/button.h"
#include "gui/gui_object.h"

namespace qorvex {

class TDGL_Framework_ScrollBar : public TDGL_Framework_GUIObject {
 public:
  // Height 16, Color (0.2, 0.2, 0.2, 0.8); 16 x 16 arrows and a 30 x 16 thumb.
  explicit TDGL_Framework_ScrollBar(TDGL_Framework_GUIObject* Parent);

  // On a change: horizontal gives the thumb its height as width, Height - 2 as height and
  // TextTop 10; vertical gives it its old width as height, Width - 2 as width and TextTop old
  // width / 2 + 3.
  virtual void SetVertical(bool Value);
  // Position + Delta clamped to 0..Max, the arrows enabled while there is room their way, then
  // OnChange (also without a change).
  virtual void ChangeBy(float Delta);
  // ChangeBy(-sign(WheelDelta) x Step).
  void ScrollByWheel(int32_t WheelDelta);
  // The wheel rule of the bar, its thumb and the text box: ScrollByWheel when the event is not
  // yet handled, then marks it handled.
  void HandleWheel(int32_t WheelDelta, bool& Handled);
  // With Enabled, Dragging and the left or right button held: Position := the thumb centred on
  // the point along the track (the bar less both arrows and the thumb) as a share of Max, then
  // ChangeBy(0). A result that is not finite (a track of 0) leaves Position and notifies nothing.
  void DragTo(TShiftState Shift, float X, float Y);

  // The base handler, then DragTo.
  void MouseMove(TShiftState Shift, float X, float Y) override;
  // The base handler; starts dragging and, with Enabled, jumps to the point.
  void MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  // The base handler; stops dragging.
  void MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y) override;
  // The base handler, then HandleWheel.
  void MouseWheel(TShiftState Shift, int32_t WheelDelta, float X, float Y, bool& Handled) override;
  // Places the arrows at the ends and the thumb at Position (at the start when Position / Max is
  // not finite), colours the thumb, then the base drawing.
  void DoRender(double DeltaTime, double TotalTime) override;

  // Children of the bar, made with it and never freed or moved apart from it.
  TDGL_Framework_Button* UpButton;
  TDGL_Framework_Button* DownButton;
  TDGL_Framework_Button* Thumb;
  float Position = 0;
  float Max = 100;
  float Step = 2;
  bool Vertical = false;
  bool Dragging = false;
  TVec4f ThumbColor{0.7f, 0.7f, 0.7f, 0.8f};
  TVec4f ThumbHoverColor{0.9f, 0.9f, 0.9f, 1};
  std::function<void()> OnChange;

 private:
  // An arrow's release: with Enabled, ChangeBy(Delta) and stop dragging.
  void ArrowReleased(float Delta);
};

}  // namespace qorvex
