/*
 * Draws a row of rounded dots that light up one after another as a position moves along a length.
 * The setters store their value and then rebuild or recolour the dots, so Render only draws what
 * is already prepared.
 */
#include "gui/progress_dots.h"

#include <epoxy/gl.h>

#include <algorithm>

#include "core/engine_options.h"
#include "gui/corner_arcs.h"

namespace qorvex {

// Full white for dots passed, a fade for the next one, dark grey beyond. With Length 100, Count 10
// and Position 35 the step is 10: dot 2 (threshold 30) gives 1, dot 3 (40) gives 1 - 0.8 x 5 / 10
// = 0.6, and dot 4 (50) lies past 45 and stays dark.
float ProgressDotGrey(int32_t Index, float Position, float Length, int32_t Count) {
  // The step divides by the length: 0 would make NaN colours.
  if (!(Length > 0) || Count <= 0) return TGLProgressBar_Element::kDarkGrey;
  const double Step = static_cast<double>(Length) / Count;
  const double Threshold = (Index + 1) * Step;
  if (Threshold < Position) return 1;
  if (Threshold <= Position + Step) return static_cast<float>(1 - 0.8 * (Threshold - Position) / Step);
  return TGLProgressBar_Element::kDarkGrey;
}

void TGLProgressBar_Element::Render() const {
  const float Left = PanelOrigin.x + Position.x, Top = PanelOrigin.y + Position.y;
  const float Near = kCornerRadius, Far = kSize - kCornerRadius;
  glColor4f(Color.x, Color.y, Color.z, Color.w);
  glBegin(GL_POLYGON);
  // The four arcs follow the outline in one direction, each starting a quarter further on; the
  // polygon joins them with straight edges. Another order would make the outline cross itself.
  int Vertices = CornerArcVertices({Left + Near, Top + Near}, kCornerRadius, 0);
  Vertices += CornerArcVertices({Left + Near, Top + Far}, kCornerRadius, kCornerArcPoints);
  Vertices += CornerArcVertices({Left + Far, Top + Far}, kCornerRadius, 2 * kCornerArcPoints);
  Vertices += CornerArcVertices({Left + Far, Top + Near}, kCornerRadius, 3 * kCornerArcPoints);
  glEnd();
  RenderedVertexCount += Vertices;
}

TGLProgressBar::TGLProgressBar() { Rebuild(); }

// A negative count becomes 0. Recolouring is needed even for the dots kept in place by index,
// because the step depends on the count.
void TGLProgressBar::SetElementCount(int32_t Count) {
  Count = std::max(Count, 0);
  if (Count != count_) {
    count_ = Count;
    Rebuild();
  }
  Recolor();
}

void TGLProgressBar::SetFirstPosition(const TVec2f& Position) {
  if (!(Position == first_)) {
    first_ = Position;
    Rebuild();
  }
  Recolor();
}

void TGLProgressBar::SetPosition(float Value) {
  position_ = Value;
  Recolor();
}

void TGLProgressBar::SetLength(float Value) {
  length_ = Value;
  Recolor();
}

// Also stored in origin_, so that dots made by a later Rebuild get the same origin.
void TGLProgressBar::SetPanelOrigin(const TVec2f& Origin) {
  origin_ = Origin;
  for (const auto& Element : elements_) Element->PanelOrigin = Origin;
}

void TGLProgressBar::Render() const {
  for (const auto& Element : elements_) Element->Render();
}

// New dots have their default colour; the setters that call this run Recolor afterwards.
void TGLProgressBar::Rebuild() {
  elements_.clear();
  elements_.reserve(static_cast<size_t>(count_));
  for (int32_t Index = 0; Index < count_; ++Index) {
    auto Element = std::make_unique<TGLProgressBar_Element>();
    Element->Position = {first_.x + kElementStep * static_cast<float>(Index), first_.y};
    Element->PanelOrigin = origin_;
    elements_.push_back(std::move(Element));
  }
}

// Relies on elements_ holding exactly count_ dots, so a change of count_ must be followed by
// Rebuild first.
void TGLProgressBar::Recolor() {
  for (int32_t Index = 0; Index < count_; ++Index) {
    const float Grey = ProgressDotGrey(Index, position_, length_, count_);
    elements_[static_cast<size_t>(Index)]->Color = {Grey, Grey, Grey, 1};
  }
}

}  // namespace qorvex
