#pragma once
// TOpenGLRenderWindow: one SDL window with a GL compatibility-profile context (entry points
// through libepoxy), owning both, that renders one frame on request.
//
// A frame (Render) raises OnBeforeRender, measures the frame time with the performance counter
// (the first frame reports 0), loads the identity and clears the buffers when asked, raises
// OnRender with the total and the frame time, writes the screenshots asked for since the last
// frame, swaps and raises OnAfterRender.
//
// The SDL window is made on first need (Handle, Show, CreateContext, ...), hidden and with the
// size, position, caption and border set so far, so that pixel-format properties set after
// construction still choose the window's visual (X11 fixes it when the window is made). When
// the video driver has no GL the window is made without it; CreateContext then gives no context,
// as does a pixel format the driver cannot give, and Render and SetupProjection do nothing.
//
// Contexts share their objects through the process-wide TRenderContextList. Texts cross to SDL
// as UTF-8 and are kept here in Windows-1252. Main thread only.
#include <SDL.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/display_modes.h"
#include "platform/render_context_list.h"
#include "platform/window_event.h"
#include "platform/window_input_listener.h"

namespace qorvex {

enum class TVSyncMode : uint8_t { vsmSync, vsmNoSync };

// Rendering-context options (a set: or-ed together).
enum TRenderContextOption : uint32_t {
  opDoubleBuffered = 1u << 0,
  opStereo = 1u << 1,
};
using TRenderContextOptions = uint32_t;

// The swap interval of the current context. Get gives the current interval, Set asks for one and
// is false when the driver has no swap control (its own setting then stays).
struct TSwapIntervalControl {
  std::function<int()> Get;
  std::function<bool(int)> Set;
};
TSwapIntervalControl SdlSwapIntervalControl();

struct TWindowRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Width = 0;
  int32_t Height = 0;
};

class TOpenGLRenderWindow {
 public:
  using TNotifyEvent = std::function<void(TOpenGLRenderWindow& Sender)>;
  using TOpenGlWindowOnRenderEvent =
      std::function<void(TOpenGLRenderWindow& Sender, double ATotalTime, double ADeltaTime)>;
  using TWindowEventListener =
      std::function<void(TOpenGLRenderWindow& Sender, const TWindowEvent& Event)>;
  // Returns false to end the enumeration.
  using TDisplayModeCallback = std::function<bool(void* Data, int32_t Width, int32_t Height,
                                                  int32_t Frequency, int32_t BitsPerPixel)>;
  using TPerformanceCounterFunction = std::function<int64_t()>;

  explicit TOpenGLRenderWindow(int32_t ClientWidth = 800, int32_t ClientHeight = 600);
  ~TOpenGLRenderWindow();
  TOpenGLRenderWindow(const TOpenGLRenderWindow&) = delete;
  TOpenGLRenderWindow& operator=(const TOpenGLRenderWindow&) = delete;

  // Pixel format, read when the window and the context are made. AuxBuffers has no SDL
  // counterpart and Layer other than 0 (overlay planes) is not offered: both are kept only.
  TRenderContextOptions Options = opDoubleBuffered;
  int32_t ColorBits = 32;
  int32_t ZBits = 24;
  int32_t StencilBits = 0;
  int32_t AccumBits = 0;
  int32_t AuxBuffers = 0;
  int32_t Layer = 0;
  // Per frame.
  bool DoLoadIdentity = true;
  bool DoClearBuffers = true;
  // Projection.
  double MinDepthBuffer = 0.001;
  double MaxDepthBuffer = 128.0;
  double FieldOfView = 45.0;  // vertical, degrees
  bool FixedScreenRatio = false;
  float ScreenRatio = 0;
  bool UsewglMakeCurrent = false;  // make the context current before each frame and projection

  TNotifyEvent OnOpenGLCreated;
  TNotifyEvent OnBeforeRender;
  TOpenGlWindowOnRenderEvent OnRender;
  TNotifyEvent OnAfterRender;

  TVSyncMode VSyncMode() const { return vsyncMode_; }
  // Stores the mode and, with a context, applies it to the current context at once.
  void SetVSyncMode(TVSyncMode Mode);

  // Seconds: the sum of all measured frame times and the last one.
  double TotalTime() const { return totalTime_; }
  double DeltaTime() const { return deltaTime_; }
  int64_t FrameCount() const { return frameCount_; }
  // Performance-counter readings: the start of the last frame (0 before the first frame) and the
  // current frame.
  int64_t FrameStartCounter() const { return frameStartCounter_; }
  int64_t CurrentFrameCounter() const { return currentFrameCounter_; }

  // The two library names are kept for callers and ignored: SDL and libepoxy find GL. Does
  // nothing when a context exists; gives no context (and no exception) when none can be had.
  void CreateContext(const std::string& GLLibrary, const std::string& GLULibrary);
  void ReleaseContext();
  bool HasContext() const { return context_ != nullptr; }
  TRenderContextHandle Context() const { return context_; }
  void MakeCurrent();

  void Render();
  // True while Render runs (from before OnBeforeRender to after OnAfterRender, the frame hooks
  // inside); false again when it returns or raises.
  bool IsRendering() const { return rendering_; }
  // -1 for either means the client size. Width / Height of 0 gives the ratio 1.
  void SetupProjection(int32_t Width = -1, int32_t Height = -1);
  // The next frame time counts from now (after loading, at start-up).
  void ResetTimer();

  // Full screen in a mode of display 0 equal to all four values (24 and 32 bits count as equal),
  // else in the closest listed mode of that width and height; false (display unchanged) when
  // there is none or the switch fails. All four 0 leave full screen, which restores the desktop
  // mode, and give true. A hidden window switches when it is shown.
  bool ChangeDisplayMode(int32_t Width, int32_t Height, int32_t BitsPerPixel, int32_t Frequency);
  // Calls Callback for each mode of display 0 until it returns false.
  void EnumDisplayModes(const TDisplayModeCallback& Callback, void* Data);

  // Asks Window for a picture of its next frame, taken after OnRender from the buffer it drew
  // (after a swap the back buffer is undefined, and a front buffer cannot be read on offscreen or
  // composited systems). Format 0 writes a BMP, 1 a JPEG of quality 100, to FileName (system
  // path form) through a temporary file; every failure is ignored.
  static void SaveWindowPicture(TOpenGLRenderWindow& Window, const std::string& FileName,
                                int32_t Format);

  // Seams for tests; the defaults are PerformanceCounter, SDL's swap interval and
  // ListDisplayModes.
  void SetPerformanceCounter(TPerformanceCounterFunction Counter) { counter_ = std::move(Counter); }
  void SetSwapIntervalControl(TSwapIntervalControl Control) { swapInterval_ = std::move(Control); }
  void SetDisplayModeSource(TDisplayModeSource Source) { displayModes_ = std::move(Source); }

  // Window glue. Handle makes the window when it does not exist yet; nullptr when SDL has no
  // video.
  SDL_Window* Handle();
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& Caption);
  int32_t ClientWidth() const;
  int32_t ClientHeight() const;
  void SetClientSize(int32_t Width, int32_t Height);
  // The smallest client size a resize (the user's or SetClientSize) may give.
  void SetMinimumClientSize(int32_t Width, int32_t Height);
  int32_t Left() const;
  int32_t Top() const;
  void SetPosition(int32_t Left, int32_t Top);
  bool Bordered() const { return bordered_; }
  void SetBordered(bool Bordered);
  bool Visible() const;
  void Show();
  void Hide();
  // The mouse cursor over every window of the program.
  static void SetCursorVisible(bool Visible);
  // The usable area (without task bars) of the display that holds the window.
  TWindowRect WorkArea() const;

  // Takes every pending SDL event: window events go to the render window they belong to (an
  // expose renders a frame when it has a context, a size change sets up the projection), then to
  // its listener; a quit request goes to this window's listener. Keyboard, text and mouse events
  // go, translated, to the input listener of the window they belong to (of this window when they
  // name none); keys without a virtual-key code and the extra mouse buttons are dropped.
  void ProcessEvents();
  void SetEventListener(TWindowEventListener Listener) { listener_ = std::move(Listener); }
  // Not owned; nil unhooks. Also starts SDL's text input, which typed characters need.
  void SetInputListener(TWindowInputListener* Listener);

  // Mouse capture for mouse look. While Capture is set and the window has the focus, SDL's
  // relative mouse mode: the pointer is hidden and held, and motion moves a virtual cursor that
  // GetCursorPos reads and SetCursorPos puts back (this works where the system refuses to warp
  // the pointer). Otherwise both use the real pointer, SetCursorPos by a warp.
  void SetMouseCapture(bool Capture);
  bool MouseCaptured() const { return relativeMouse_; }
  // Screen pixels.
  SDL_Point GetCursorPos() const;
  void SetCursorPos(int32_t X, int32_t Y);

 private:
  struct PictureRequest {
    std::string FileName;
    int32_t Format = 0;
  };

  void ApplyPixelFormat() const;
  void ApplyVSyncMode();
  void HandleWindowEvent(const SDL_WindowEvent& event);
  void HandleInputEvent(const SDL_Event& event);
  void UpdateRelativeMouse();
  void Notify(const TWindowEvent& event);
  void ServePictureRequests();

  bool videoReady_ = false;  // holds a reference on SDL's video subsystem
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;

  std::string caption_;
  int32_t width_;
  int32_t height_;
  std::optional<SDL_Point> position_;
  std::optional<SDL_Point> minimumSize_;
  bool bordered_ = true;

  TVSyncMode vsyncMode_ = TVSyncMode::vsmSync;
  double totalTime_ = 0;
  double deltaTime_ = 0;
  int64_t frameStartCounter_ = 0;
  int64_t currentFrameCounter_ = 0;
  int64_t frameCount_ = 0;
  bool rendering_ = false;

  std::vector<PictureRequest> pictureRequests_;
  TPerformanceCounterFunction counter_;
  TSwapIntervalControl swapInterval_;
  TDisplayModeSource displayModes_;
  TWindowEventListener listener_;
  TWindowInputListener* inputListener_ = nullptr;

  bool hasFocus_ = false;
  bool mouseCapture_ = false;
  bool relativeMouse_ = false;
  SDL_Point virtualCursor_{0, 0};
};

}  // namespace qorvex
