#pragma once
// TQorvex_HUDMessageBox: a message panel over the 3D view with a title bar and text lines. Shown,
// it builds itself up over about 1.5 seconds (title bar at once, edges within a fraction of a
// second, title after 1 s, lines from 1.5 s); hidden, it fades out over as long as the build-up
// had lasted, at most 2 seconds, its lines vanishing at once. Showing it during a fade-out
// continues from the level the fade had reached.
//
// It is the engine's message box (TMessageBoxOverlay), whose fields it draws: the owner places it
// (Left, Top, Right, Bottom), sets the fonts, Title, Lines and PanelAlpha directly, and calls
// Render once a frame with the render window's times. Drawing covers the
// render area (iViewPortWidth x iViewPortHeight) and sets its own state: lighting and depth test
// off, the GUI's y-down orthographic projection, identity model-view, no 2D texturing, and
// blending with (source alpha, one minus source alpha) left as its last step left it.
// Main thread only.
#include <string>
#include <vector>

#include "core/tobject.h"
#include "engine/message_box_overlay.h"

namespace qorvex {

class TGLWindowFont;

class TQorvex_HUDMessageBox : public TObject, public TMessageBoxOverlay {
 public:
  // The longest fade-out, which also ends at the auto-hide time; the row step of the lines.
  static constexpr double kFullFadeSeconds = 2;
  static constexpr float kLineStep = 14;

  void Show(double DeltaTime, double TotalTime) override;
  // As Show, and hidden again so that its fade-out ends Duration seconds after the (virtual) start.
  void ShowFor(double DeltaTime, double TotalTime, double Duration) override;
  // Starts the fade-out (Immediately: none) and clears the auto-hide time and Visible.
  void Hide(bool Immediately, double DeltaTime, double TotalTime) override;
  // Records TotalTime, runs the auto-hide and, with a font, draws.
  void Render(double DeltaTime, double TotalTime) override;

  // Title font; nothing is drawn without it. Not owned.
  TGLWindowFont* Font = nullptr;
  // Font of the lines; takes Font at the first drawing when none is set. Not owned.
  TGLWindowFont* TextFont = nullptr;
  float TitleHeight = 25;
  // Size of the cut corners of the title bar.
  float CornerX = 10;
  float CornerY = 7;
  // The (virtual) start of showing; -1 when not shown.
  double ShowTime = -1;
  // When the fade-out ends; -1 when none.
  double HideTime = -1;
  // When a timed message ends; -1 when none.
  double AutoHideTime = -1;
  // The total time of the last Render.
  double CurrentTime = 0;
  // Not used by the box; free for its owner.
  bool OwnerFlag = false;

 private:
  // The start time for showing at TotalTime, continuing a running fade-out.
  double StartTime(double TotalTime) const;
  void Draw() const;
  void DrawLines(float Alpha) const;
};

}  // namespace qorvex
