#pragma once
// TGLSongTitle: the now-playing display's song number and name, drawn with the display's font at
// the panel origin + Offset. Its states, advanced while it is drawn at a frame's total time t:
//   0 waiting (nothing drawn) until StateTime, then 1 for a second;
//   1 fading in (alpha 1 - (StateTime - t)), then 2 for five seconds;
//   2 shown, then 3 for two seconds;
//   3 dissolving: eleven faint copies moved ever further left and right, then 4;
//   4 nothing drawn (the display's panel may close).
// A title wider than MaxWidth loses characters from its end and gets ".." (as list cells do), so
// it and the dissolve's outermost copies end at the panel's right edge, the render area's. The
// caller sets the drawing state (blending with source alpha, one minus source alpha). Main
// thread only.
#include <cstdint>
#include <string>

#include "core/vector_math.h"

namespace qorvex {

class TGLWindowFont;

class TGLSongTitle {
 public:
  enum TState : int32_t { Waiting = 0, FadingIn = 1, Shown = 2, Dissolving = 3, Done = 4 };

  // Waiting until Time + 1.
  void Restart(double Time);
  // Draws the title for the frame whose total time is Time and advances its state.
  void Render(double Time);

  // The display's font; nothing is drawn without it. Not owned.
  TGLWindowFont* Font = nullptr;
  std::string Text;
  int32_t State = Done;
  double StateTime = 0;
  TVec2f Offset{10, 1};
  TVec2f PanelOrigin;
  // Pixels the title may take from PanelOrigin + Offset rightwards: the panel's 280 less the
  // offset and the dissolve's spread.
  float MaxWidth = 250;

 private:
  void Draw(float Alpha, float Shift) const;
};

}  // namespace qorvex
