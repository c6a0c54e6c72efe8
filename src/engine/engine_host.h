#pragma once
// TEngineHost: what the engine asks of the viewer's main window, which implements it. The engine
// holds a non-owning pointer that the window sets after creating the engine and clears before
// freeing it; without a host the engine skips these steps (tests, tools). Main thread only.
#include <cstdint>
#include <optional>
#include <string>

#include "core/point.h"

namespace qorvex {

class TEngineHost {
 public:
  virtual ~TEngineHost() = default;

  // Viewport and perspective of the render panel for Width x Height; -1 for either means the
  // panel's client size. The model-view matrix is current afterwards.
  virtual void SetupProjection(int32_t Width, int32_t Height) = 0;
  // The render panel's vertical field of view in degrees, which SetupProjection uses: the one
  // way pages reach it.
  virtual double GetFieldOfView() = 0;
  virtual void SetFieldOfView(double Value) = 0;
  // The width : height ratio SetupProjection keeps whatever the viewport (the menus' 4 : 3), or
  // none when the projection follows the viewport's ratio.
  virtual std::optional<double> FixedProjectionRatio() { return std::nullopt; }
  // The next frame time counts from now (after loading).
  virtual void ResetTimer() = 0;
  // Draws one frame of the render panel at once.
  virtual void RenderOneFrame() = 0;
  // Handles the pending window messages.
  virtual void ProcessMessages() = 0;
  // The main window's render mode: 1 intro, 2 menus, 3 menu only, 4 in game.
  virtual void SetRenderMode(int32_t Mode) = 0;
  virtual int32_t GetRenderMode() = 0;
  // Asks the main window to close: served at the message loop's next top-level pass (never
  // inside a nested ProcessMessages), through the close query as for the close button.
  virtual void CloseMainWindow() = 0;
  // The mouse cursor in screen pixels (mouse look).
  virtual TPoint GetCursorPos() = 0;
  virtual void SetCursorPos(const TPoint& Position) = 0;
  // The frame-rate text the window shows; empty here.
  virtual std::string FrameRateText() { return {}; }

 protected:
  TEngineHost() = default;
  TEngineHost(const TEngineHost&) = default;
  TEngineHost& operator=(const TEngineHost&) = default;
};

}  // namespace qorvex
