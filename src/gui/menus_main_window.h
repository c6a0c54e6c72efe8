#pragma once
// What the menu pages ask of the program's main window: its render window, centring it on the
// work area, and the settings the video and HUD pages show and change (TViewerSettings: the
// window options, whether the display mode was set, the language file in use). The viewer's main
// window implements TMenusMainWindow and is the running one while it exists; elsewhere (tests,
// tools) there is none and the pages store nothing. Main thread only.
#include <cstdint>
#include <string>

namespace qorvex {

class TOpenGLRenderWindow;

struct TWindowOptions {
  bool UseFullScreen = false;
  int32_t WindowWidth = 800;
  int32_t WindowHeight = 600;
  int32_t BPP = 32;
  int32_t RefreshRate = 60;
};

// The viewer's settings that the menu pages read and write; the configuration owns them, reads
// them from its files and writes them back.
struct TViewerSettings {
  static constexpr double kDefaultFieldOfView = 65.0;
  static constexpr int32_t kMaxWindowSide = 16384;
  // A window width or height the driver can make a frame buffer of.
  static constexpr bool ValidWindowSide(int32_t Value) { return Value >= 1 && Value <= kMaxWindowSide; }

  TWindowOptions WindowOptions;
  // The full-screen mode was set (the desktop mode comes back when the viewer ends).
  bool DisplayModeChanged = false;
  // The file name of the language file in use (languages folder); empty when none.
  std::string LanguageName;
};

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
