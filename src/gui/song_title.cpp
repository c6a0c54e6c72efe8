/*
 * Runs the title through a timed sequence, stepped by at most one state per Render call. StateTime
 * is the moment the current state ends, and each change counts the next end from the frame's Time,
 * so a late frame delays the rest instead of shortening it. Done lasts until Restart.
 */
#include "gui/song_title.h"

#include "gui/list_cell_text.h"
#include "platform/gl_window_font.h"

namespace qorvex {
namespace {

constexpr double kWaitTime = 1;
constexpr double kFadeInTime = 1;
constexpr double kShownTime = 5;
constexpr double kDissolveTime = 2;
constexpr double kDoneTime = 0.5;
// The dissolve draws copies 0 to 10 to each side; copy 0 moves this far by its end.
constexpr int kDissolveCopies = 10;
constexpr float kDissolveSpread = 20;

}  // namespace

void TGLSongTitle::Restart(double Time) {
  State = Waiting;
  StateTime = Time + kWaitTime;
}

void TGLSongTitle::Render(double Time) {
  switch (State) {
    case Waiting:
      if (Time > StateTime) {
        StateTime = Time + kFadeInTime;
        State = FadingIn;
      }
      break;
    case FadingIn:
      // Without a division this ramp fits only a kFadeInTime of 1; the dissolve divides by its
      // length.
      Draw(static_cast<float>(1 - (StateTime - Time)), 0);
      if (Time > StateTime) {
        StateTime = Time + kShownTime;
        State = Shown;
      }
      break;
    case Shown:
      Draw(1, 0);
      if (Time > StateTime) {
        StateTime = Time + kDissolveTime;
        State = Dissolving;
      }
      break;
    case Dissolving: {
      const auto Progress = static_cast<float>(1 - (StateTime - Time) / kDissolveTime);
      // Halfway through, copy 0 has alpha 0.5 and shift 10, copy 5 has 0.25 and 5, and copy 10 has
      // zero for both.
      for (int Copy = 0; Copy <= kDissolveCopies; ++Copy) {
        const float Weight = static_cast<float>(kDissolveCopies - Copy) / kDissolveCopies;
        const float Alpha = (1 - Progress) * Weight;
        const float Shift = Progress * Weight * kDissolveSpread;
        Draw(Alpha, -Shift);
        Draw(Alpha, Shift);
      }
      if (Time > StateTime) {
        StateTime = Time + kDoneTime;
        State = Done;
      }
      break;
    }
    default:
      break;
  }
}

void TGLSongTitle::Draw(float Alpha, float Shift) const {
  // Render does not test the font, so the states advance even when nothing can be drawn.
  if (Font == nullptr) return;
  const TFontRangeList& Widths = Font->Widths();
  const TListCellText Fitted =
      ShortenListCell(Text, MaxWidth, [&Widths](uint8_t Code) { return Widths.CharWidth(Code); });
  const float X = PanelOrigin.x + Offset.x + Shift;
  const float Y = PanelOrigin.y + Offset.y;
  Font->Color = {1, 1, 1, Alpha};
  Font->TextOut(Fitted.Kept, X, Y);
  if (Fitted.Dotted) Font->TextOut("..", X + static_cast<float>(Font->GetTextWidth(Fitted.Kept)), Y);
}

}  // namespace qorvex
