/*
 * Advances the slide show once per frame in DoRender and draws its pictures as textured quads
 * through DrawImage. The time left until NextSwitch serves directly as the current picture's
 * alpha, and one minus it as the next one's. Rectangles are worked out in the control's own
 * coordinates, zoomed there, and moved to absolute ones just before drawing.
 */
#include "gui/image_box.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>

namespace qorvex {

TDGL_Framework_ImageBox::TDGL_Framework_ImageBox(TDGL_Framework_GUIObject* Parent)
    : TDGL_Framework_GUIObject(Parent) {
  Reset();
}

void TDGL_Framework_ImageBox::Reset() {
  CurrentImage = 0;
  Images.Clear();
  NextSwitch = -1;
}

void TDGL_Framework_ImageBox::DoRender(double DeltaTime, double TotalTime) {
  if (!Visible) return;
  TDGL_Framework_GUIObject::DoRender(DeltaTime, TotalTime);
  if (Freed() || Images.Count() == 0) return;
  if (ScrollTexture) {
    ScrollOffset += DeltaTime * ScrollSpeed;
    if (ScrollOffset > 1) ScrollOffset -= 1;
  } else {
    // An offset of 1 gives texture coordinates 0 to 1, so scrolling switched on later starts from
    // the unshifted picture.
    ScrollOffset = 1;
  }
  if (Images.Count() == 1) {
    DrawImage(0, false, 1);
    return;
  }
  if (NextSwitch == -1) NextSwitch = TotalTime + Interval;
  // CurrentImage and Images are public and may have changed since the last frame.
  if (CurrentImage < 0 || CurrentImage >= Images.Count()) CurrentImage = 0;
  const int32_t Next = CurrentImage + 1 < Images.Count() ? CurrentImage + 1 : 0;
  // The current picture fades out and the next one in during the last second.
  DrawImage(CurrentImage, true, NextSwitch - TotalTime);
  if (TotalTime - NextSwitch < 1) DrawImage(Next, false, 1 - (NextSwitch - TotalTime));
  if (TotalTime > NextSwitch) {
    // Counted from this frame, not from the missed time, so a long pause moves the show on by one
    // picture only.
    NextSwitch = TotalTime + Interval;
    CurrentImage = Next;
  }
}

void TDGL_Framework_ImageBox::DrawImage(int32_t Index, bool Primary, double Alpha) {
  const TDGL_Framework_ImageListEntry* Entry = Images.GetEntry(Index);
  if (Entry == nullptr) return;
  Alpha = std::min(Alpha, 1.0);
  // With 3 seconds left the current picture gets 3, cut to 1, and the next one gets -2 and is
  // skipped; with 0.25 left they get 0.25 and 0.75. The negated test also skips NaN.
  if (!(Alpha > 0)) return;
  const float W = Width - 2 * Border;
  const float H = Height - 2 * Border;
  float X0 = Border, Y0 = Border, X1 = W, Y1 = H;
  if (Mode == 1) {
    const auto EntryWidth = static_cast<float>(Entry->Width);
    const auto EntryHeight = static_cast<float>(Entry->Height);
    float PictureWidth, PictureHeight;
    if (EntryWidth <= W && EntryHeight <= H) {
      PictureWidth = EntryWidth - 2 * Border;
      PictureHeight = EntryHeight - 2 * Border;
    } else if (W < H) {
      PictureWidth = W;
      PictureHeight = W * EntryHeight / EntryWidth;
      if (PictureHeight > H) {
        PictureHeight = H;
        PictureWidth = H * EntryWidth / EntryHeight;
      }
    } else {
      // A 400 x 100 picture in a 200 x 100 area: height 100 asks for width 400, which is too wide,
      // so width becomes 200 and height 50.
      PictureHeight = H;
      PictureWidth = H * EntryWidth / EntryHeight;
      if (PictureWidth > W) {
        PictureWidth = W;
        PictureHeight = W * EntryHeight / EntryWidth;
      }
    }
    X0 = (Width - PictureWidth) / 2;
    Y0 = (Height - PictureHeight) / 2;
    X1 = X0 + PictureWidth;
    Y1 = Y0 + PictureHeight;
  }
  if (Zoom && !Primary) {
    // The eighth root makes the picture start large: alpha 0.01 already gives a scale of about
    // 0.56, and 0.5 about 0.92.
    const auto Scale = static_cast<float>(std::pow(Alpha, 1.0 / 8));
    if (Index % 2 != 0) {
      // Grows from the top-left corner.
      X0 *= Scale, Y0 *= Scale, X1 *= Scale, Y1 *= Scale;
    } else {
      // Grows from the bottom-right corner.
      const float ZoomedX0 = Width - Scale * X1, ZoomedX1 = Width - Scale * X0;
      const float ZoomedY0 = Height - Scale * Y1, ZoomedY1 = Height - Scale * Y0;
      X0 = ZoomedX0, X1 = ZoomedX1, Y0 = ZoomedY0, Y1 = ZoomedY1;
    }
  }
  const float AbsoluteLeft = GetAbsoluteLeft();
  const float AbsoluteTop = GetAbsoluteTop();
  X0 += AbsoluteLeft, X1 += AbsoluteLeft, Y0 += AbsoluteTop, Y1 += AbsoluteTop;
  // The span is one texture width: an offset of 0.25 shows -0.75 to 0.25.
  const auto S1 = static_cast<float>(ScrollTexture ? ScrollOffset - 1 : 0);
  const auto S2 = static_cast<float>(ScrollTexture ? ScrollOffset : 1);
  Entry->Texture->Bind();
  glColor4f(1, 1, 1, static_cast<float>(Alpha));
  glBegin(GL_QUADS);
  glTexCoord2f(S1, 0), glVertex3f(X0, Y0, 0);
  glTexCoord2f(S1, 1), glVertex3f(X0, Y1, 0);
  glTexCoord2f(S2, 1), glVertex3f(X1, Y1, 0);
  glTexCoord2f(S2, 0), glVertex3f(X1, Y0, 0);
  glEnd();
}

}  // namespace qorvex
