#pragma once
// TQorvex_HUDMessageBoxOverlay: the engine's message box (TMessageBoxOverlay) drawn by a
// TQorvex_HUDMessageBox. The engine sets the overlay's fields; every operation hands them to the
// box first and takes its visibility back afterwards (a timed message ends in Render). Fonts are
// borrowed from the menus, which outlive the box (the engine frees its boxes before the menus).
// Main thread only; Render needs the render context current.
#include "engine/message_box_overlay.h"
#include "gui/hud_message_box.h"

namespace qorvex {

class TGLWindowFont;

class TQorvex_HUDMessageBoxOverlay : public TMessageBoxOverlay {
 public:
  TQorvex_HUDMessageBoxOverlay(TGLWindowFont* Font, TGLWindowFont* TextFont);

  void Show(double DeltaTime, double TotalTime) override;
  void ShowFor(double DeltaTime, double TotalTime, double Duration) override;
  void Hide(bool Immediately, double DeltaTime, double TotalTime) override;
  void Render(double DeltaTime, double TotalTime) override;

  const TQorvex_HUDMessageBox& Box() const { return box_; }

 private:
  // The overlay's fields into the box.
  void PassFields();

  TQorvex_HUDMessageBox box_;
};

}  // namespace qorvex
