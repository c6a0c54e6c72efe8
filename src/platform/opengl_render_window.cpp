/*
 * Runs an SDL window and its GL context, both made late: settings are stored first, Handle builds
 * the window from them and CreateContext adds the context. ProcessEvents drains SDL's one queue
 * for all windows and hands each window or input event to the object that owns the window, found
 * through a pointer kept in the SDL window data. From there an expose leads to Render, a size
 * change to SetupProjection and a focus change to the mouse mode, before the listener hears of it.
 * Window creation, context sharing and the mouse all touch SDL state that is global, so the order
 * of calls matters.
 */
#include "platform/opengl_render_window.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <optional>

#include "platform/gl_frame_hooks.h"
#include "platform/gl_projection.h"
#include "platform/processor_info.h"
#include "platform/text_encoding.h"
#include "platform/window_picture.h"

namespace qorvex {
namespace {

// Key of the SDL window data that leads from an SDL window back to its render window.
constexpr const char* kOwnerKey = "qorvex.TOpenGLRenderWindow";

// Read once per process, as the counter's frequency does not change.
int64_t CounterFrequency() {
  static const int64_t frequency = PerformanceCounterFrequency();
  return frequency;
}

// Null for an id SDL no longer knows, such as that of an event still queued for a destroyed
// window, and for a window without the key, so callers must check.
TOpenGLRenderWindow* OwnerOf(Uint32 windowId) {
  SDL_Window* window = SDL_GetWindowFromID(windowId);
  return window ? static_cast<TOpenGLRenderWindow*>(SDL_GetWindowData(window, kOwnerKey))
                : nullptr;
}

// The window an input event names; 0 (none) for other events.
Uint32 InputWindowOf(const SDL_Event& event) {
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return event.key.windowID;
    case SDL_TEXTINPUT:
      return event.text.windowID;
    case SDL_MOUSEMOTION:
      return event.motion.windowID;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return event.button.windowID;
    case SDL_MOUSEWHEEL:
      return event.wheel.windowID;
    default:
      return 0;
  }
}

// Keep in step with InputWindowOf: a type listed only here would get window 0 and go to whichever
// window runs ProcessEvents.
bool IsInputEvent(Uint32 type) {
  switch (type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEWHEEL:
      return true;
    default:
      return false;
  }
}

// The shift state with the mouse buttons held now.
TShiftState CurrentShiftState() {
  return ShiftStateOf(static_cast<uint16_t>(SDL_GetModState()), SDL_GetMouseState(nullptr, nullptr));
}

}  // namespace

// SDL reports success as 0, which the comparison turns into the true that Set promises. Both
// functions act on the context that is current when they are called.
TSwapIntervalControl SdlSwapIntervalControl() {
  return {[] { return SDL_GL_GetSwapInterval(); },
          [](int interval) { return SDL_GL_SetSwapInterval(interval) == 0; }};
}

// Starts only the video subsystem. If that fails, videoReady_ stays false, Handle gives null and
// the destructor has no reference to give back.
TOpenGLRenderWindow::TOpenGLRenderWindow(int32_t ClientWidth, int32_t ClientHeight)
    : videoReady_(SDL_InitSubSystem(SDL_INIT_VIDEO) == 0),
      width_(ClientWidth),
      height_(ClientHeight),
      counter_(PerformanceCounter),
      swapInterval_(SdlSwapIntervalControl()),
      displayModes_(ListDisplayModes) {}

TOpenGLRenderWindow::~TOpenGLRenderWindow() {
  // Relative mode belongs to SDL as a whole and would outlast this window. After it the order is
  // context, window, subsystem, each depending on the next.
  if (relativeMouse_) SDL_SetRelativeMouseMode(SDL_FALSE);
  ReleaseContext();
  if (window_) SDL_DestroyWindow(window_);
  if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// SDL's GL attributes are global and are read when a window or a context is made, so Handle and
// CreateContext both call this just before. The reset drops what another window has set.
void TOpenGLRenderWindow::ApplyPixelFormat() const {
  SDL_GL_ResetAttributes();
  // The matrix calls in Render and SetupProjection exist only in the compatibility profile.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  // ColorBits counts red, green and blue (32 includes the unused byte); 16 and less is 5-6-5.
  const bool highColor = ColorBits <= 16;
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, highColor ? 5 : 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, highColor ? 6 : 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, highColor ? 5 : 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, std::max(0, ZBits));
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, std::max(0, StencilBits));
  // AccumBits is the sum over four channels: 64 asks for 16 bits each, and anything below 4 asks
  // for none.
  const int accumulation = std::max(0, AccumBits) / 4;
  for (SDL_GLattr channel : {SDL_GL_ACCUM_RED_SIZE, SDL_GL_ACCUM_GREEN_SIZE,
                             SDL_GL_ACCUM_BLUE_SIZE, SDL_GL_ACCUM_ALPHA_SIZE})
    SDL_GL_SetAttribute(channel, accumulation);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, (Options & opDoubleBuffered) ? 1 : 0);
  SDL_GL_SetAttribute(SDL_GL_STEREO, (Options & opStereo) ? 1 : 0);
}

SDL_Window* TOpenGLRenderWindow::Handle() {
  // An existing window is returned as it is, so later changes to the pixel-format properties no
  // longer reach its visual.
  if (window_ || !videoReady_) return window_;
  ApplyPixelFormat();
  const Uint32 flags =
      SDL_WINDOW_HIDDEN | SDL_WINDOW_RESIZABLE | (bordered_ ? 0u : Uint32{SDL_WINDOW_BORDERLESS});
  const int x = position_ ? position_->x : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  const int y = position_ ? position_->y : static_cast<int>(SDL_WINDOWPOS_UNDEFINED);
  const std::string title = Windows1252ToUtf8(caption_);
  window_ = SDL_CreateWindow(title.c_str(), x, y, width_, height_, flags | SDL_WINDOW_OPENGL);
  // A driver without GL, or without the pixel format: the window exists, the context will not.
  if (!window_) window_ = SDL_CreateWindow(title.c_str(), x, y, width_, height_, flags);
  // The raw pointer stays right because the object can be neither copied nor moved and its
  // destructor destroys the window.
  if (window_) SDL_SetWindowData(window_, kOwnerKey, this);
  // A minimum set before the window existed was only stored, so it is handed to SDL now.
  if (window_ && minimumSize_) SetMinimumClientSize(minimumSize_->x, minimumSize_->y);
  return window_;
}

void TOpenGLRenderWindow::CreateContext(const std::string& /*GLLibrary*/,
                                        const std::string& /*GLULibrary*/) {
  if (context_) return;
  SDL_Window* window = Handle();
  // A window made by the fallback in Handle lacks the OpenGL flag and cannot carry a context.
  if (!window || !(SDL_GetWindowFlags(window) & SDL_WINDOW_OPENGL)) return;
  // Another window may have changed the global attributes since this one was made.
  ApplyPixelFormat();
  // SDL shares with the current context, so the first listed one is made current first.
  SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
  // Kept so that a failed creation can put back what was current, as the sharing step below may
  // change it.
  SDL_GLContext previousContext = SDL_GL_GetCurrentContext();
  TRenderContextList& contexts = RenderContextList();
  // If the listed context cannot be made current on this window, the new one is made without
  // shared objects.
  if (contexts.Count() > 0 && SDL_GL_MakeCurrent(window, contexts.GetContext(0)) == 0)
    SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  context_ = SDL_GL_CreateContext(window);  // current when made
  // The flag is global too; left at 1 it would still be set for the next context made by other
  // code.
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (!context_) {
    SDL_GL_MakeCurrent(previousWindow, previousContext);
    return;
  }
  contexts.Add(context_);

  glEnable(GL_DEPTH_TEST);
  // Lets a second pass at the same depth draw over the first, which GL's default GL_LESS would
  // reject.
  glDepthFunc(GL_LEQUAL);
  glClearColor(0, 0, 0, 1);
  glClearDepth(1.0);
  // Additive: the source colour times its alpha is added to what is there. Blending itself is not
  // enabled here.
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
  SetupProjection(-1, -1);
  ApplyVSyncMode();
  // Raised last, so the handler finds the context current and listed, with the projection and swap
  // interval set up.
  if (OnOpenGLCreated) OnOpenGLCreated(*this);
}

void TOpenGLRenderWindow::ReleaseContext() {
  if (!context_) return;
  // Unlisted first, so that no later CreateContext tries to share with a context being deleted.
  RenderContextList().Remove(context_);
  SDL_GL_MakeCurrent(window_, context_);
  // After this no context is current on the thread, whichever one was before the call.
  SDL_GL_MakeCurrent(window_, nullptr);
  SDL_GL_DeleteContext(context_);
  context_ = nullptr;
}

void TOpenGLRenderWindow::MakeCurrent() {
  if (context_) SDL_GL_MakeCurrent(window_, context_);
}

void TOpenGLRenderWindow::Render() {
  if (!context_) return;
  // Put back on every way out; a frame rendered inside a frame leaves the outer one rendering.
  struct TRenderingSpan {
    bool& Flag;
    const bool Outer;
    explicit TRenderingSpan(bool& Rendering) : Flag(Rendering), Outer(Rendering) { Flag = true; }
    ~TRenderingSpan() { Flag = Outer; }
  } Rendering(rendering_);
  TGLFrameScope Frame;
  if (OnBeforeRender) OnBeforeRender(*this);

  // The start counter is 0 before the first frame, which therefore reports 0.
  currentFrameCounter_ = counter_();
  if (frameStartCounter_ != 0) {
    // With a counter frequency of 1000000, a start of 5000000 and a reading of 5016000 give 0.016
    // seconds.
    deltaTime_ = static_cast<double>(currentFrameCounter_ - frameStartCounter_) /
                 static_cast<double>(CounterFrequency());
    totalTime_ += deltaTime_;
  }
  // A fresh reading, so the next frame time covers the rest of this frame too.
  frameStartCounter_ = counter_();

  // Without this option the frame draws into whatever context is current, so with several windows
  // either set it or call MakeCurrent first. OnBeforeRender has already run by now.
  if (UsewglMakeCurrent) MakeCurrent();
  if (DoLoadIdentity) glLoadIdentity();
  if (DoClearBuffers) glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  if (OnRender) OnRender(*this, totalTime_, deltaTime_);
  // Such a frame is not swapped or counted and raises no OnAfterRender; its picture requests stay
  // queued for a later frame.
  if (!context_) return;  // released by the render handler
  ServePictureRequests();
  Frame.End();
  SDL_GL_SwapWindow(window_);
  ++frameCount_;
  if (OnAfterRender) OnAfterRender(*this);
}

void TOpenGLRenderWindow::SetupProjection(int32_t Width, int32_t Height) {
  if (!context_) return;
  if (UsewglMakeCurrent) MakeCurrent();
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  if (Width == -1) Width = ClientWidth();
  if (Height == -1) Height = ClientHeight();
  // The viewport covers the full area either way, so a fixed ratio that differs from the window's
  // stretches the picture and adds no bars.
  const double ratio = FixedScreenRatio ? ScreenRatio : ViewportAspect(Width, Height);
  glViewport(0, 0, Width, Height);
  MultiplyPerspective(FieldOfView, ratio, MinDepthBuffer, MaxDepthBuffer);
  // Render relies on this: its glLoadIdentity would wipe the perspective if the projection matrix
  // were still selected.
  glMatrixMode(GL_MODELVIEW);
}

// Leaves the time since the last frame out of both deltaTime_ and totalTime_. Called before the
// first frame, it makes that frame report the time since this call instead of 0.
void TOpenGLRenderWindow::ResetTimer() { frameStartCounter_ = counter_(); }

void TOpenGLRenderWindow::SetVSyncMode(TVSyncMode Mode) {
  vsyncMode_ = Mode;
  // Without a context the mode is only stored, and CreateContext applies it later.
  if (context_) ApplyVSyncMode();
}

void TOpenGLRenderWindow::ApplyVSyncMode() {
  const int wanted = vsyncMode_ == TVSyncMode::vsmSync ? 1 : 0;
  // In vsmSync an interval of 0 leads to a request for 1, while an interval of 1 leads to no
  // request.
  if (swapInterval_.Get() != wanted) swapInterval_.Set(wanted);
}

bool TOpenGLRenderWindow::ChangeDisplayMode(int32_t Width, int32_t Height, int32_t BitsPerPixel,
                                            int32_t Frequency) {
  SDL_Window* window = Handle();
  if (!window) return false;
  // Four zeros name no mode, so they are caught before the search.
  if (Width == 0 && Height == 0 && BitsPerPixel == 0 && Frequency == 0) {
    // Leaving full screen makes SDL restore the desktop mode.
    SDL_SetWindowFullscreen(window, 0);
    return true;
  }
  const std::optional<SDL_DisplayMode> mode =
      FindDisplayMode(displayModes_(), Width, Height, BitsPerPixel, Frequency);
  // SDL switches to the mode stored in the window, so it is set before full screen is entered; if
  // that fails, the second call is not made.
  return mode && SDL_SetWindowDisplayMode(window, &*mode) == 0 &&
         SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) == 0;
}

void TOpenGLRenderWindow::EnumDisplayModes(const TDisplayModeCallback& Callback, void* Data) {
  for (const SDL_DisplayMode& mode : displayModes_()) {
    // The callback takes the frequency before the bits per pixel, the reverse of
    // ChangeDisplayMode.
    if (!Callback(Data, mode.w, mode.h, mode.refresh_rate, SystemBitsPerPixel(mode))) break;
  }
}

void TOpenGLRenderWindow::SaveWindowPicture(TOpenGLRenderWindow& Window,
                                            const std::string& FileName, int32_t Format) {
  // Only queues the request: a window that renders no further frame writes no file.
  Window.pictureRequests_.push_back({FileName, Format});
}

void TOpenGLRenderWindow::ServePictureRequests() {
  if (pictureRequests_.empty()) return;
  const std::vector<PictureRequest> requests = std::move(pictureRequests_);
  // A moved-from vector is valid but its content is unspecified, so it is emptied explicitly.
  pictureRequests_.clear();
  int width = 0;
  int height = 0;
  // Reading back needs the size in pixels, which can differ from the window size in screen units.
  SDL_GL_GetDrawableSize(window_, &width, &height);
  // One read of the buffer serves all the waiting requests.
  const Picture picture = ReadFramePicture(width, height);
  for (const PictureRequest& request : requests)
    SaveFramePicture(picture, request.FileName, request.Format);
}

void TOpenGLRenderWindow::SetCaption(const std::string& Caption) {
  caption_ = Caption;
  if (window_) SDL_SetWindowTitle(window_, Windows1252ToUtf8(caption_).c_str());
}

int32_t TOpenGLRenderWindow::ClientWidth() const {
  // Once the window exists SDL is asked, because a resize by the user is not written back to
  // width_.
  if (!window_) return width_;
  int width = 0;
  SDL_GetWindowSize(window_, &width, nullptr);
  return width;
}

int32_t TOpenGLRenderWindow::ClientHeight() const {
  if (!window_) return height_;
  int height = 0;
  SDL_GetWindowSize(window_, nullptr, &height);
  return height;
}

void TOpenGLRenderWindow::SetClientSize(int32_t Width, int32_t Height) {
  width_ = Width;
  height_ = Height;
  if (window_) SDL_SetWindowSize(window_, Width, Height);
}

void TOpenGLRenderWindow::SetMinimumClientSize(int32_t Width, int32_t Height) {
  minimumSize_ = SDL_Point{Width, Height};
  // SDL enlarges a smaller window at once and holds every later size to the minimum.
  if (window_) SDL_SetWindowMinimumSize(window_, Width, Height);
}

int32_t TOpenGLRenderWindow::Left() const {
  // Gives 0 when no position was set, although SDL will choose the place when the window is made.
  if (!window_) return position_ ? position_->x : 0;
  int x = 0;
  SDL_GetWindowPosition(window_, &x, nullptr);
  return x;
}

int32_t TOpenGLRenderWindow::Top() const {
  if (!window_) return position_ ? position_->y : 0;
  int y = 0;
  SDL_GetWindowPosition(window_, nullptr, &y);
  return y;
}

void TOpenGLRenderWindow::SetPosition(int32_t Left, int32_t Top) {
  position_ = SDL_Point{Left, Top};
  if (window_) SDL_SetWindowPosition(window_, Left, Top);
}

void TOpenGLRenderWindow::SetBordered(bool Bordered) {
  bordered_ = Bordered;
  if (window_) SDL_SetWindowBordered(window_, Bordered ? SDL_TRUE : SDL_FALSE);
}

bool TOpenGLRenderWindow::Visible() const {
  return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_SHOWN);
}

void TOpenGLRenderWindow::Show() {
  // Makes the window on first use. Hide does not, since a window not yet made is not visible
  // anyway.
  if (SDL_Window* window = Handle()) SDL_ShowWindow(window);
}

void TOpenGLRenderWindow::Hide() {
  if (window_) SDL_HideWindow(window_);
}

void TOpenGLRenderWindow::SetCursorVisible(bool Visible) {
  SDL_ShowCursor(Visible ? SDL_ENABLE : SDL_DISABLE);
}

TWindowRect TOpenGLRenderWindow::WorkArea() const {
  // SDL gives a negative index on failure; display 0 then serves, as it does before the window
  // exists.
  const int display = window_ ? std::max(0, SDL_GetWindowDisplayIndex(window_)) : 0;
  SDL_Rect area{};
  // A failure shows as a rectangle of zero size.
  if (SDL_GetDisplayUsableBounds(display, &area) != 0) return {};
  return {area.x, area.y, area.w, area.h};
}

void TOpenGLRenderWindow::ProcessEvents() {
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_WINDOWEVENT) {
      // A window event without an owner is dropped, whereas an input event without one goes to
      // this window.
      if (TOpenGLRenderWindow* owner = OwnerOf(event.window.windowID))
        owner->HandleWindowEvent(event.window);
    } else if (event.type == SDL_QUIT) {
      Notify({TWindowEventKind::Quit});
    } else if (IsInputEvent(event.type)) {
      TOpenGLRenderWindow* owner = OwnerOf(InputWindowOf(event));
      (owner != nullptr ? owner : this)->HandleInputEvent(event);
    }
  }
}

void TOpenGLRenderWindow::SetInputListener(TWindowInputListener* Listener) {
  inputListener_ = Listener;
  // Text input is one switch for the whole of SDL, so unhooking one window leaves it on for the
  // others.
  if (Listener != nullptr) SDL_StartTextInput();
}

void TOpenGLRenderWindow::HandleInputEvent(const SDL_Event& event) {
  // The virtual cursor follows every motion while captured, hooked or not.
  if (event.type == SDL_MOUSEMOTION && relativeMouse_) {
    // The sum is not held to the screen, so the virtual cursor may go negative or past its edge.
    virtualCursor_.x += event.motion.xrel;
    virtualCursor_.y += event.motion.yrel;
  }
  // The copy covers a listener that unhooks itself in FormKeyDown: the FormKeyPress after it still
  // has a valid pointer, provided the listener object lives until the event is done.
  TWindowInputListener* input = inputListener_;
  if (input == nullptr) return;
  switch (event.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
      const uint16_t key = VirtualKeyOf(event.key.keysym);
      if (key == 0) break;
      // The modifiers come from the event and so fit the moment of the key press even if it is
      // handled late. The event has no mouse buttons, so these are read from SDL.
      const TShiftState shift =
          ShiftStateOf(event.key.keysym.mod, SDL_GetMouseState(nullptr, nullptr));
      if (event.type == SDL_KEYUP) {
        input->FormKeyUp(key, shift);
        break;
      }
      input->FormKeyDown(key, shift);  // auto-repeats too, as Windows sends them
      // Typed text arrives as SDL_TEXTINPUT, so only the control keys get their press here; a key
      // served by both ways would be typed twice.
      if (const std::optional<char> press = ControlKeyPressOf(key)) input->FormKeyPress(*press);
      break;
    }
    case SDL_TEXTINPUT:
      // One event may carry several characters; each Windows-1252 byte becomes a key press of its
      // own.
      for (const char c : Utf8ToWindows1252(event.text.text)) input->FormKeyPress(c);
      break;
    case SDL_MOUSEMOTION:
      input->GLRenderMouseMove(
          ShiftStateOf(static_cast<uint16_t>(SDL_GetModState()), event.motion.state),
          event.motion.x, event.motion.y);
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
      const std::optional<TMouseButton> button = MouseButtonOf(event.button.button);
      if (!button) break;
      TShiftState shift = CurrentShiftState();
      if (event.type == SDL_MOUSEBUTTONUP) {
        input->GLRenderMouseUp(*button, shift, event.button.x, event.button.y);
        break;
      }
      // Every second click of a series is a double click (a third is a single one again).
      if (event.button.clicks >= 2 && event.button.clicks % 2 == 0) {
        // A double click thus reaches the listener as down, up, double click, down with ssDouble,
        // up.
        input->GLRenderDblClick();
        shift |= ssDouble;
      }
      input->GLRenderMouseDown(*button, shift, event.button.x, event.button.y);
      break;
    }
    case SDL_MOUSEWHEEL: {
      int32_t turns = event.wheel.y;
      // A flipped wheel reports the opposite sign: a flipped y of -1 becomes 1 and is sent as
      // +kWheelDelta.
      if (event.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) turns = -turns;
      if (turns == 0) break;  // a sideways turn
      int x = 0;
      int y = 0;
      SDL_GetMouseState(&x, &y);
      input->FormMouseWheel(CurrentShiftState(), turns * kWheelDelta, x, y);
      break;
    }
    default:
      break;
  }
}

void TOpenGLRenderWindow::SetMouseCapture(bool Capture) {
  mouseCapture_ = Capture;
  UpdateRelativeMouse();
}

void TOpenGLRenderWindow::UpdateRelativeMouse() {
  // Losing the focus frees the pointer but keeps mouseCapture_, so regaining the focus captures it
  // again without a new call.
  const bool relative = mouseCapture_ && hasFocus_;
  // A repeated call must not go on, or it would start relative mode again for nothing.
  if (relative == relativeMouse_) return;
  if (relative) virtualCursor_ = GetCursorPos();  // the real pointer's place, before it is held
  // Set only after the read above, as GetCursorPos answers with the virtual cursor once this is
  // true.
  relativeMouse_ = relative;
  // A driver without relative mode keeps the pointer free; the virtual cursor still follows
  // the motion events.
  SDL_SetRelativeMouseMode(relative ? SDL_TRUE : SDL_FALSE);
}

SDL_Point TOpenGLRenderWindow::GetCursorPos() const {
  if (relativeMouse_) return virtualCursor_;
  SDL_Point position{0, 0};
  SDL_GetGlobalMouseState(&position.x, &position.y);
  return position;
}

void TOpenGLRenderWindow::SetCursorPos(int32_t X, int32_t Y) {
  // No warp is needed here: a caller that puts the cursor back to 400 and next reads 412 sees a
  // motion of 12.
  if (relativeMouse_) {
    virtualCursor_ = {X, Y};
    return;
  }
  SDL_WarpMouseGlobal(X, Y);
}

void TOpenGLRenderWindow::HandleWindowEvent(const SDL_WindowEvent& event) {
  switch (event.event) {
    case SDL_WINDOWEVENT_SHOWN:
      Notify({TWindowEventKind::Shown});
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // When a render handler itself processes events, this nests one frame in another, the case
      // TRenderingSpan provides for.
      Render();  // nothing without a context
      Notify({TWindowEventKind::Exposed});
      break;
    case SDL_WINDOWEVENT_MOVED:
      Notify({TWindowEventKind::Moved, event.data1, event.data2});
      break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:  // follows every resize, by the user or by a call
      // Takes the new size from the window, not from the event, and runs before the listener is
      // told.
      SetupProjection(-1, -1);
      Notify({TWindowEventKind::Resized, event.data1, event.data2});
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      // Must change before UpdateRelativeMouse, which reads it. The listener comes last and finds
      // MouseCaptured up to date.
      hasFocus_ = true;
      UpdateRelativeMouse();
      Notify({TWindowEventKind::FocusGained});
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      hasFocus_ = false;
      UpdateRelativeMouse();
      Notify({TWindowEventKind::FocusLost});
      break;
    case SDL_WINDOWEVENT_CLOSE:
      // Nothing is closed here; what a close request leads to is up to the listener.
      Notify({TWindowEventKind::CloseRequest});
      break;
    default:
      break;
  }
}

void TOpenGLRenderWindow::Notify(const TWindowEvent& event) {
  // Without a listener the event is dropped, a quit request included.
  if (listener_) listener_(*this, event);
}

}  // namespace qorvex
