#pragma once
// TDGL_Framework_ImageBox: shows the textures of its image list as a slide show. Each picture
// stays Interval seconds; during the last second before a change it fades out while the next one
// fades in (with Zoom growing from a corner). Mode 0 stretches the picture inside the border,
// Mode 1 keeps its aspect ratio, centred; other modes stretch. ScrollTexture scrolls the texture
// sideways by ScrollSpeed texture widths per second.
//
// The show starts at the first frame after Reset (NextSwitch -1) and is timed by the frames'
// TotalTime. The pictures are drawn in (1, 1, 1, alpha) with whatever blending the caller set.
#include <cstdint>

#include "gui/gui_object.h"
#include "gui/image_list.h"

namespace qorvex {

class TDGL_Framework_ImageBox : public TDGL_Framework_GUIObject {
 public:
  explicit TDGL_Framework_ImageBox(TDGL_Framework_GUIObject* Parent);

  // CurrentImage 0, Images cleared, NextSwitch -1.
  void Reset();
  // The base drawing, then (with images) the scroll offset and the show's pictures.
  void DoRender(double DeltaTime, double TotalTime) override;

  TDGL_Framework_ImageList Images;
  uint8_t Mode = 0;
  // The TotalTime of the next picture change; -1 until the show starts.
  double NextSwitch = -1;
  double Interval = 5;
  int32_t CurrentImage = 0;
  float Border = 3;
  bool Zoom = false;
  bool ScrollTexture = false;
  float ScrollSpeed = 0;
  double ScrollOffset = 0;

 private:
  // Entry Index at Alpha (clamped to 0..1; nothing at 0). A picture that is not Primary zooms in
  // with Zoom.
  void DrawImage(int32_t Index, bool Primary, double Alpha);
};

}  // namespace qorvex
