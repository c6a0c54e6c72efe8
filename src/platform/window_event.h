#pragma once
// What a render window's event pump hands to its listener. Moved carries the new position of the
// window, Resized the new client size; the other kinds carry nothing. Quit is the application's
// quit request (a signal, the last window closed), CloseRequest the window's close button.
#include <cstdint>

namespace qorvex {

enum class TWindowEventKind : uint8_t {
  Shown,
  Exposed,
  Moved,
  Resized,
  FocusGained,
  FocusLost,
  CloseRequest,
  Quit,
};

struct TWindowEvent {
  TWindowEventKind Kind = TWindowEventKind::Exposed;
  int32_t X = 0;  // Moved: left; Resized: client width
  int32_t Y = 0;  // Moved: top; Resized: client height
};

}  // namespace qorvex
