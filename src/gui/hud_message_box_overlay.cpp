/*
 * Runs each operation in the same three steps: the public fields are copied into box_, box_ does
 * the work with its own timing, and its Visible is copied back.
 */
#include "gui/hud_message_box_overlay.h"

namespace qorvex {

TQorvex_HUDMessageBoxOverlay::TQorvex_HUDMessageBoxOverlay(TGLWindowFont* Font,
                                                           TGLWindowFont* TextFont) {
  box_.Font = Font;
  // Set only here, so the Font that box_ puts in for a null TextFont stays.
  box_.TextFont = TextFont;
}

// Visible is not passed in, because box_ decides it; a value set on the overlay is overwritten by
// the next operation.
void TQorvex_HUDMessageBoxOverlay::PassFields() {
  box_.Left = Left;
  box_.Top = Top;
  box_.Right = Right;
  box_.Bottom = Bottom;
  box_.Title = Title;
  box_.Lines = Lines;
  box_.PanelAlpha = PanelAlpha;
  box_.SetTextAlpha(TextAlpha);
}

void TQorvex_HUDMessageBoxOverlay::Show(double DeltaTime, double TotalTime) {
  PassFields();
  box_.Show(DeltaTime, TotalTime);
  Visible = box_.Visible;
}

void TQorvex_HUDMessageBoxOverlay::ShowFor(double DeltaTime, double TotalTime, double Duration) {
  PassFields();
  box_.ShowFor(DeltaTime, TotalTime, Duration);
  Visible = box_.Visible;
}

void TQorvex_HUDMessageBoxOverlay::Hide(bool Immediately, double DeltaTime, double TotalTime) {
  PassFields();
  box_.Hide(Immediately, DeltaTime, TotalTime);
  Visible = box_.Visible;
}

void TQorvex_HUDMessageBoxOverlay::Render(double DeltaTime, double TotalTime) {
  PassFields();
  box_.Render(DeltaTime, TotalTime);
  Visible = box_.Visible;
}

}  // namespace qorvex
