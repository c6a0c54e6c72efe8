#pragma once
// What the menu pages ask of the program's main window: its render window, centring it on the
// work area, and the settings the video and HUD pages change at once (TViewerSettings: the
// window options, whether the display mode was set, the language file in use). The viewer's main
// window implements TMenusMainWindow and is the running one while it exists; elsewhere (tests,
// tools) there is none and the pages store nothing. Main thread only.
#include "gui/viewer_settings.h"

namespace qorvex {

class TOpenGLRenderWindow;

class TMenusMainWindow {
 public:
  virtual ~TMenusMainWindow() = default;
  virtual TOpenGLRenderWindow& GLRender() = 0;
  virtual TViewerSettings& Config() const = 0;
  virtual void CenterOnWorkArea() = 0;

 protected:
  TMenusMainWindow() = default;
  TMenusMainWindow(const TMenusMainWindow&) = default;
  TMenusMainWindow& operator=(const TMenusMainWindow&) = default;
};

// The running main window (not owned); nil outside the viewer. The main window sets itself
// while it exists.
TMenusMainWindow* RunningMenusMainWindow();
void SetRunningMenusMainWindow(TMenusMainWindow* Window);

}  // namespace qorvex
