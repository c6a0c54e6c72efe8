#pragma once
// viewer::TMainForm: the viewer's main window, the top of the program. It owns the render window
// (GLRender), the menus (TViewerMenus: the menu manager, made through the installed factory),
// the one engine (TQorvexEngine_MultiPlayerGame, which sees the menus only as its TGameHud), the
// input routing (TViewerInput) and the configuration (TViewerConfig); it runs the ordered
// start-up, dispatches every frame by the render mode (1 intro, 2 menus, 3 menu only, 4 in game),
// handles the engine's errors and progress, unhandled exceptions, screenshots, the caption and
// the shutdown, and runs the message loop (Run).
//
// Life: the constructor is FormCreate (storage choice, folders, window options; the window is
// made hidden and shown at the end), so the start-up (FormShow) runs exactly once afterwards:
// at the first show event, or at the first pass of Run. The destructor is FormDestroy.
//
// Start-up, in order (each step ends it early when a close or termination arrived): the window
// events; the random seed; depth range, field of view 65 and 4:3 ratio; "Creating OpenGL render
// context" (and the status font); the storage folders; "Creating menu": the menus, their skin
// package, pages and skin texture (only with a context); "Creating main engine": the engine with
// this window as host and the menus as HUD, the configuration and the input routing attached,
// the error and progress events, the OpenGL check (error 3 without a context); the sound
// hardware keys and the sound engine; "Scanning texture packages"; "Loading necessary files";
// "Compiling scripts"; the spectrum on, the mouse centre, the timer, the layout, the cursor
// hidden (unless -hardwarecursor); "config.ini" read and the language texts; the events hooked;
// then the intro map (mode 1) or, without it or with -skipintro, the menus (mode 2).
//
// Message loop (Run): each pass pumps the window's events, updates the input routing's mouse
// capture, serves a pending close request, drains MainThreadQueue, applies the game client's
// messages (ProcessNetwork(TopLevel)), frees the freed scene nodes and controls (outside every
// walk), fires the one-second timer and renders a frame while rendering is enabled and the
// events are hooked (else waits up to 10 ms for an event); it ends when the application
// terminates and gives the exit code. A nested ProcessMessages only dispatches window events and
// keeps the connection alive (ProcessNetwork(KeepAlive): pings answered, messages kept for the
// top level). An exception that reaches the loop is reported (AppEventsException)
// and ends the program with exit code 100.
//
// One frame (GLRenderRender): the frame times, fog off, the clear colour; the spectrum display's
// pass (it draws into its texture, so the window's projection is set again after it); the
// waiting scripts; then by render mode:
//   1 intro:  the engine's frame (level, its debug overlay), then the menus' overlay with the
//             cursor;
//   2, 3:     the menus' frame (mode 2 also refreshes the lists);
//   4 game:   the engine's frame, then over it the menus' overlay: picture information, chat
//             overlay, lobby, in-game menu, dialogs, log window, now-playing display, cursor,
//             the path editor's cross.
// A short frame is followed by a 1 ms sleep; then the window sets its projection, the one set
// per frame that the next frame's level pass and everything drawn between frames start from.
// The loading screen is drawn over a frame while it is shown. Passes that change the projection
// for themselves set the window's again when they end: the engine after the level (before the
// after-rendered script event), in its post filter's steps, after the in-game menus' textures
// and after its debug overlay; the menus after their background and the player preview.
//
// Closing: the close button, the quit request (SIGTERM) and CloseMainWindow go through
// FormCloseQuery, which unhooks the events, disconnects and saves "config.ini" (only when it was
// loaded). A close during the start-up stops the start-up at its next step.
//
// While it exists the window is the running main window (RunningMainForm, and for the menu
// pages RunningMenusMainWindow), its script binding roots are the program's, and it installs
// EngineError as the engine error entry, the map-message entry, the log entry (notes of any
// thread go to the log window; those logged before the menus exist are kept for them), the error
// report's engine-parts source and the route build's progress hook; the destructor removes them. Only one exists at a time. Main thread only.
#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/point.h"
#include "core/script_object.h"
#include "core/tobject.h"
#include "engine/engine_host.h"
#include "gui/menus_main_window.h"
#include "platform/opengl_render_window.h"
#include "viewer/viewer_config.h"
#include "viewer/viewer_input.h"

namespace qorvex {

class TQorvexEngine_MultiPlayerGame;
class TViewerMenus;
class TGLWindowFont;

namespace viewer {

class TMainFormRoots;

class TMainForm final : public TEngineHost,
                        public TViewerInputHost,
                        public TMenusMainWindow,
                        public TScriptObject {
  QORVEX_SCRIPT_CLASS("TMainForm", nullptr)

 public:
  static constexpr char kCaption[] = "Qorvex Image Viewer - Version 1.3";
  static constexpr char kIntroMapName[] = "XIntro.qMp";
  static constexpr char kIntroSkin[] = "Monkey";
  static constexpr int32_t kMaxEffectCount = 1000;
  static constexpr double kIntroFieldOfView = 72.0;
  // The loading screen's status label.
  static constexpr int32_t kStatusWidth = 238;
  static constexpr int32_t kStatusHeight = 13;
  // Exit codes: closed, or a fatal error answered No; a fatal error nobody could answer; after
  // an unhandled exception.
  static constexpr int kExitNormal = 0;
  static constexpr int kExitUnanswered = 1;
  static constexpr int kExitUnhandledException = 100;

  // FormCreate. ProgramFolder: the program's folder in the system's path form (with "\");
  // empty: the running program's folder.
  explicit TMainForm(const std::string& ProgramFolder = {});
  // FormDestroy.
  ~TMainForm() override;
  TMainForm(const TMainForm&) = delete;
  TMainForm& operator=(const TMainForm&) = delete;

  // The message loop; the exit code.
  int Run();

  // The start-up; runs once (FormShow calls the same code).
  void FormActivate();
  void FormShow();
  // True: frames, idle rendering, the render window's and the focus events; false: none.
  void HookEvents(bool Enable);
  bool EventsHooked() const { return eventsHooked_; }

  // The engine's error entry and progress event.
  void EngineError(TObject* Sender, int32_t Code, const std::string& Value,
                   const std::string& Text);
  void EngineProgress(TObject* Sender, const std::string& PoolName, const std::string& ItemName,
                      int32_t Count, int32_t Total, bool& Continue);
  // An exception that reached the message loop: rendering stops, the report is shown, the
  // program ends with exit code 100.
  void AppEventsException(std::exception_ptr E);
  // Names the file now ("Screen_yyyy-mm-dd hh-nn-ss-zzz.jpg", screenshot folder, else the
  // program folder); the render window writes it at the end of the next frame.
  void TakeScreenshot() override;
  // The one-second timer: the frame-rate text and the caption.
  void Timer1Timer();
  void FormResize();
  void GLRenderResize();
  void CenterOnWorkArea() override;
  // (Left + Width div 2, Top + Height div 2) in screen pixels.
  TPoint GetWindowCenter() const;
  // Focus gained and lost: the input routing's mouse capture rules.
  void AppEventsActivate();
  void AppEventsDeactivate();
  // After the window moved or changed size: the engine's mouse centre.
  void WindowMovedOrSized();
  // Unhooks, disconnects and saves the configuration; closing is always allowed.
  bool FormCloseQuery();
  // The close query, then the application terminates with exit code 0.
  void Close();
  // Ends the message loop with ExitCode (the first call's code counts).
  void Terminate(int ExitCode);
  bool Terminated() const { return terminated_; }
  int ExitCode() const { return exitCode_; }

  // The frame of the render window, dispatched by the render mode.
  void GLRenderRender(TOpenGLRenderWindow& Sender, double ATotalTime, double ADeltaTime);
  void GLRenderAfterRender(TOpenGLRenderWindow& Sender);

  // Render mode: 1 intro, 2 menus, 3 menu only, 4 in game. Writes are ignored while
  // RenderModeLock is set; an equal value changes nothing.
  int32_t RenderMode() const override { return renderMode_; }
  bool RenderModeLock = false;

  // TEngineHost. The cursor is the render window's: a virtual one while the mouse is captured.
  void SetupProjection(int32_t Width, int32_t Height) override;
  double GetFieldOfView() override { return glRender_->FieldOfView; }
  void SetFieldOfView(double Value) override { glRender_->FieldOfView = Value; }
  std::optional<double> FixedProjectionRatio() override;
  void ResetTimer() override;
  // One frame now (nothing without a context).
  void RenderOneFrame() override;
  // Dispatches the pending window events.
  void ProcessMessages() override;
  void SetRenderMode(int32_t Mode) override;
  int32_t GetRenderMode() override { return renderMode_; }
  void CloseMainWindow() override { closeRequested_ = true; }
  TPoint GetCursorPos() override;
  void SetCursorPos(const TPoint& Position) override;
  std::string FrameRateText() override { return FPSText; }

  // The loading screen: shown during the start-up; each status is written to standard output
  // and, once the context exists, drawn in a frame.
  void ShowStatus(const std::string& Text);
  bool LoadingPanelVisible() const { return loadingPanelVisible_; }
  const std::string& LoadingStatus() const { return loadingStatus_; }

  // True while a frame of the render window runs.
  bool FrameInProgress() const { return glRender_->IsRendering(); }
  // The start-up ran to its end.
  bool StartupDone() const { return startupDone_; }

  TOpenGLRenderWindow& GLRender() override { return *glRender_; }
  // Nil until made at start-up (the menus stay nil without a render context).
  TQorvexEngine_MultiPlayerGame* Engine() const { return engine_.get(); }
  TViewerMenus* Menus() const { return menus_.get(); }
  TViewerConfig& Config() const override;
  // The routing of the render window's keyboard and mouse events (FormKeyDown and the other
  // handlers), hooked by HookEvents; made with the engine and the menus at start-up.
  TViewerInput* Input() const { return input_.get(); }

  // Rendering enabled: false until the context exists and after an unhandled exception.
  bool RenderingEnabled = false;
  // The engine's post-filter type saved before the intro.
  uint8_t SavedPostFilter = 0;
  // Frames of the last second + " FPS"; empty until the first tick.
  std::string FPSText;
  // Frames rendered since the last tick.
  int32_t FrameCounter = 0;
  // Date-time of the last network keep-alive while loading.
  double LastProgressTime = 0;
  // The caption without the frame-rate suffix.
  std::string CaptionBase = kCaption;

 private:
  void FormCreate(const std::string& ProgramFolder);
  void StartUp();
  // False when the start-up must stop (a close or a termination arrived).
  bool StartupGoesOn() const { return !terminated_ && !closed_ && !closeRequested_; }
  void CreateStorageFolders();
  void StartIntroOrMenus();
  void PlayGameMusic(bool Play);
  void AddLog(const std::string& Text, const std::string& Colour);
  void OnWindowEvent(const TWindowEvent& Event);
  void DispatchFrame(TOpenGLRenderWindow& Sender, double ATotalTime, double ADeltaTime);
  void RenderIngameOverlay(double ADeltaTime, double ATotalTime);
  // The looked-at player's nick in green in the menu font, centred, its baseline 100 pixels
  // below the middle of the view (y down); nothing for an empty name or without the font.
  void DrawLookedAtPlayerName(const std::string& Name);
  void DrawPathEditorCross();
  void DrawLoadingScreen();
  void SetCaptionWithRate();
  void ServeTimer();

  std::unique_ptr<TOpenGLRenderWindow> glRender_;
  std::unique_ptr<TViewerMenus> menus_;
  std::unique_ptr<TQorvexEngine_MultiPlayerGame> engine_;
  std::unique_ptr<TViewerInput> input_;  // borrows the engine, the menus and the window
  std::unique_ptr<TViewerConfig> config_;
  std::unique_ptr<TGLWindowFont> statusFont_;
  std::unique_ptr<TMainFormRoots> roots_;

  int32_t renderMode_ = 1;
  bool eventsHooked_ = false;
  bool activationSeen_ = false;
  bool startupDone_ = false;
  bool closeRequested_ = false;
  bool closed_ = false;
  bool terminated_ = false;
  int exitCode_ = kExitNormal;
  bool loadingPanelVisible_ = true;
  std::string loadingStatus_;
  int64_t lastTick_ = 0;
  // Log lines (text, colour) of the start-up before the menus were made; handed to them then.
  std::vector<std::pair<std::string, std::string>> earlyLog_;
  bool menusStepPassed_ = false;
};

// The running main window; nil outside the viewer.
TMainForm* RunningMainForm();

}  // namespace viewer
}  // namespace qorvex
