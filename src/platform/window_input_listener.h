#pragma once
// TWindowInputListener: the receiver of a render window's keyboard and mouse events, already in
// the platform's terms (virtual-key codes, Windows-1252 characters, shift states, wheel deltas in
// multiples of kWheelDelta). The main window implements it; the render window's event pump calls
// it while it is hooked (TOpenGLRenderWindow::SetInputListener).
//
// Order, as Windows delivers it: a key down (also each auto-repeat), then for Backspace, Tab,
// Enter and Esc the key press of their character; typed text as one key press per character; a
// double click as GLRenderDblClick followed by GLRenderMouseDown with ssDouble. Positions are
// client pixels of the render window. Main thread only.
#include <cstdint>

#include "platform/virtual_keys.h"

namespace qorvex {

class TWindowInputListener {
 public:
  virtual ~TWindowInputListener() = default;

  virtual void FormKeyDown(uint16_t Key, TShiftState Shift) = 0;
  virtual void FormKeyUp(uint16_t Key, TShiftState Shift) = 0;
  virtual void FormKeyPress(char Key) = 0;
  // WheelDelta above 0: turned away from the user. True when the event was handled.
  virtual bool FormMouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) = 0;
  virtual void GLRenderMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) = 0;
  virtual void GLRenderMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) = 0;
  virtual void GLRenderMouseMove(TShiftState Shift, int32_t X, int32_t Y) = 0;
  virtual void GLRenderDblClick() = 0;

 protected:
  TWindowInputListener() = default;
  TWindowInputListener(const TWindowInputListener&) = default;
  TWindowInputListener& operator=(const TWindowInputListener&) = default;
};

}  // namespace qorvex
