#pragma once
// TMessageBoxOverlay: a message panel over the game view as the engine sees it (the multiplayer
// layer's server- and player-message boxes). The owner sets the rectangle, Title, Lines and
// PanelAlpha directly and calls Render once a frame with the render window's times; Visible is
// true after Show or ShowFor and false after Hide or once a timed message ran out. This base only
// keeps the fields (a timed message stays visible): the engine runs without menus. The menus
// make one that draws (TGameHud::CreateHudMessageBox: the GUI's TQorvex_HUDMessageBox). Main
// thread only.
#include <algorithm>
#include <string>
#include <vector>

namespace qorvex {

class TMessageBoxOverlay {
 public:
  TMessageBoxOverlay() = default;
  virtual ~TMessageBoxOverlay() = default;
  TMessageBoxOverlay(const TMessageBoxOverlay&) = delete;
  TMessageBoxOverlay& operator=(const TMessageBoxOverlay&) = delete;

  virtual void Show(double /*DeltaTime*/, double /*TotalTime*/) { Visible = true; }
  // Shown now and faded out so that it is gone Duration seconds later.
  virtual void ShowFor(double /*DeltaTime*/, double /*TotalTime*/, double /*Duration*/) {
    Visible = true;
  }
  // Fades out (Immediately: gone at once).
  virtual void Hide(bool /*Immediately*/, double /*DeltaTime*/, double /*TotalTime*/) {
    Visible = false;
  }
  virtual void Render(double /*DeltaTime*/, double /*TotalTime*/) {}
  // TextAlpha := Value, at most 1.
  void SetTextAlpha(float Value) { TextAlpha = std::min(Value, 1.0f); }

  // In render-area pixels, y down.
  float Left = 0;
  float Top = 0;
  float Right = 0;
  float Bottom = 0;
  std::string Title;
  std::vector<std::string> Lines;
  // Upper limits of the panels' and of the texts' opacity.
  float PanelAlpha = 1;
  float TextAlpha = 1;
  bool Visible = false;
};

}  // namespace qorvex
