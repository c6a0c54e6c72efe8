#pragma once
// TViewerInput: the viewer's input routing. The main window hooks it into its render window
// (TOpenGLRenderWindow::SetInputListener) and forwards its activation events to it; by the render
// mode (1 intro, 2 menus, 3 menu only, 4 in game) each event goes to the menus, to the GUI roots
// of the in-game menu, the lobby and the dialogs, or into KeyStates, which the engine reads each
// frame. It also writes the global script variables "Player.ButtonsPressed.<code>",
// "Player.LastPressedKey" and "Player.MouseClick.*", fires the level script events of a key press
// and a click, and acts on the fixed developer keys.
//
// "Connected" is the engine's UseServerClient. The keys that rebuild or edit the level (F4, F5,
// F8 and the path-node editor's U and I) act only while a level is loaded: the error and progress
// handlers process input in the middle of a map load, when the level is half read.
//
// A key pressed and released between two frames stays held (its variable and KeyStates) until
// the next frame ends (FrameDone), so scripts and the engine that poll once a frame see every
// tap; a key held over a frame is released at once.
//
// Borrows the engine, the render window, the host and the menus; all outlive it. Main thread.
#include <cstdint>
#include <set>
#include <string_view>

#include "platform/window_input_listener.h"

namespace qorvex {
class TOpenGLRenderWindow;
class TQorvexEngine_MultiPlayerGame;
class TViewerMenus;
}  // namespace qorvex

namespace qorvex::viewer {

// What the input routing asks of the main window.
class TViewerInputHost {
 public:
  virtual ~TViewerInputHost() = default;
  virtual int32_t RenderMode() const = 0;
  // A screenshot of the next frame.
  virtual void TakeScreenshot() = 0;

 protected:
  TViewerInputHost() = default;
  TViewerInputHost(const TViewerInputHost&) = default;
  TViewerInputHost& operator=(const TViewerInputHost&) = default;
};

class TViewerInput : public TWindowInputListener {
 public:
  // Fixed keys (virtual-key codes).
  static constexpr uint16_t kKeyPathEditor = 77;  // M
  static constexpr uint16_t kKeyFreePathNodes = 85;  // U
  static constexpr uint16_t kKeyAddPathNode = 73;  // I
  static constexpr uint16_t kKeyRouteBot = 71;  // G
  static constexpr uint16_t kKeyLogWindow = 76;  // L, with Ctrl only
  static constexpr uint16_t kKeyCollision = 113;  // F2
  static constexpr uint16_t kKeyMouseCapture = 114;  // F3
  static constexpr uint16_t kKeyLightingOn = 115;  // F4
  static constexpr uint16_t kKeyLightingOff = 116;  // F5
  static constexpr uint16_t kKeyRespawn = 117;  // F6
  static constexpr uint16_t kKeyVSync = 118;  // F7
  static constexpr uint16_t kKeyReflections = 119;  // F8
  static constexpr uint16_t kKeyDebugInfo = 120;  // F9
  static constexpr char kButtonsPressedVariable[] = "Player.ButtonsPressed.";
  static constexpr char kLastPressedKeyVariable[] = "Player.LastPressedKey";
  static constexpr char kClickPosXVariable[] = "Player.MouseClick.PosX";
  static constexpr char kClickPosYVariable[] = "Player.MouseClick.PosY";
  static constexpr char kClickButtonVariable[] = "Player.MouseClick.Button";
  static constexpr char kKeyPressedScript[] = "GeneralLevelScripts.Level_PlayerKeyPressed";
  static constexpr char kMousePressedScript[] = "GeneralLevelScripts.Level_PlayerMousePressed";

  // Developer: the switch "-developer" was given.
  TViewerInput(TViewerInputHost& Host, TQorvexEngine_MultiPlayerGame& Engine,
               TOpenGLRenderWindow& GLRender, TViewerMenus& Menus, bool Developer);

  void FormKeyDown(uint16_t Key, TShiftState Shift) override;
  void FormKeyUp(uint16_t Key, TShiftState Shift) override;
  void FormKeyPress(char Key) override;
  bool FormMouseWheel(TShiftState Shift, int32_t WheelDelta, int32_t X, int32_t Y) override;
  void GLRenderMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void GLRenderMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override;
  void GLRenderMouseMove(TShiftState Shift, int32_t X, int32_t Y) override;
  void GLRenderDblClick() override;

  // The application gained the focus: in game, mouse capture on and the mouse centred.
  void AppEventsActivate();
  // The application lost the focus: mouse capture off, in every mode.
  void AppEventsDeactivate();
  // The render window's relative mouse mode follows the engine's DoMouseCapture: at once for the
  // changes made here, once per frame by the main window for the others (scripts, start-up).
  void UpdateMouseCapture();
  // A frame has ended: the taps it has shown are released.
  void FrameDone();

 private:
  void InGameKeyDown(uint16_t Key, TShiftState Shift);
  // The rules of the fixed keys in game (only the first matching one acts).
  void DeveloperKeyDown(uint16_t Key, bool Open);
  // Each hides the other GUI when it opens.
  void ToggleIngameMenu();
  void ToggleLobby();
  // The menu sound of a GUI that opened or closed; the mouse is free while it is open, captured
  // and centred when it closed.
  void GuiToggled(bool Visible);
  void AddPathNode();
  void ToggleVSync();
  // DoMouseCapture := Capture, the render window following.
  void CaptureMouse(bool Capture);
  void PlayMenuSound(std::string_view Entry);
  bool Connected() const;
  bool GuiOpen() const;

  TViewerInputHost& host_;
  TQorvexEngine_MultiPlayerGame& engine_;
  TOpenGLRenderWindow& glRender_;
  TViewerMenus& menus_;
  bool developer_;
  // Keys pressed since the last frame ended, and those of them already released again.
  std::set<uint16_t> pressedInFrame_;
  std::set<uint16_t> releaseAfterFrame_;
};

}  // namespace qorvex::viewer
