#pragma once
// The now-playing display's progress bar: a row of rounded dots that light up as the song plays.
// TGLProgressBar owns its elements; they are rebuilt (element i at the first position + (9 i, 0),
// grey 0.2) when the element count or the first position changes, and re-coloured by every
// setter from the position and length values (milliseconds). Positions are relative to the panel
// origin, which the display hands over each frame. Drawing adds every vertex to
// RenderedVertexCount; the caller sets the drawing state (texturing off, blending). Main thread.
#include <cstdint>
#include <memory>
#include <vector>

#include "core/vector_math.h"

namespace qorvex {

// The grey level of dot Index of Count for Position and Length: with w = Length / Count and the
// dot's threshold x = (Index + 1) w, 1 when x < Position, 1 - 0.8 (x - Position) / w while
// Position <= x <= Position + w, 0.2 above. A Length of 0 or less (a sample, or a stream whose
// length is unknown) gives 0.2.
float ProgressDotGrey(int32_t Index, float Position, float Length, int32_t Count);

class TGLProgressBar_Element {
 public:
  static constexpr float kCornerRadius = 3;
  static constexpr float kSize = 8;
  static constexpr float kDarkGrey = 0.2f;
  // Four corners of kCornerArcPoints each.
  static constexpr int kVertexCount = 28;

  // A filled square of kSize at PanelOrigin + Position, corners rounded by kCornerRadius.
  void Render() const;

  TVec4f Color{kDarkGrey, kDarkGrey, kDarkGrey, 1};
  TVec2f Position;
  TVec2f PanelOrigin;
};

class TGLProgressBar {
 public:
  static constexpr int32_t kDefaultElementCount = 30;
  static constexpr float kElementStep = 9;
  static constexpr float kDefaultLength = 345;

  TGLProgressBar();

  // Each rebuilds the elements when the value changes, then re-colours them; a negative count
  // counts as 0.
  void SetElementCount(int32_t Count);
  void SetFirstPosition(const TVec2f& Position);
  // Re-colour the elements.
  void SetPosition(float Value);
  void SetLength(float Value);
  void SetPanelOrigin(const TVec2f& Origin);
  void Render() const;

  int32_t ElementCount() const { return count_; }
  const TVec2f& FirstPosition() const { return first_; }
  float Position() const { return position_; }
  float Length() const { return length_; }
  const TVec2f& PanelOrigin() const { return origin_; }
  const std::vector<std::unique_ptr<TGLProgressBar_Element>>& Elements() const { return elements_; }

 private:
  void Rebuild();
  void Recolor();

  std::vector<std::unique_ptr<TGLProgressBar_Element>> elements_;
  int32_t count_ = kDefaultElementCount;
  TVec2f first_{1, 10};
  TVec2f origin_;
  float position_ = 0;
  float length_ = kDefaultLength;
};

}  // namespace qorvex
