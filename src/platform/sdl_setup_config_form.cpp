/*
 * Runs the setup dialog in an SDL window as a paint, wait, dispatch loop. ShowModal first makes
 * sure that a display and both font faces are there, then hands the dialog to
 * RunSetupConfigWindow, which feeds it clicks and keys and blits a fresh picture after each event
 * meant for its window. The answer itself lives in the dialog, and the loop runs until Result
 * holds one. An empty return means that nobody could be asked, which differs from a cancelled
 * dialog.
 */
#include "platform/sdl_setup_config_form.h"

#include <SDL.h>

#include "platform/disk_path.h"
#include "platform/font_canvas.h"
#include "platform/message_box.h"
#include "platform/setup_config_dialog.h"
#include "platform/text_encoding.h"
#include "platform/virtual_keys.h"

namespace qorvex {
namespace {

// The window and its blits, freed on every way out.
class TDialogWindow {
 public:
  TDialogWindow() {
    const std::string Caption = Windows1252ToUtf8(kSetupConfigCaption);
    window_ = SDL_CreateWindow(Caption.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               TSetupConfigDialog::kWidth, TSetupConfigDialog::kHeight, SDL_WINDOW_SHOWN);
  }
  ~TDialogWindow() {
    if (window_) SDL_DestroyWindow(window_);
  }
  TDialogWindow(const TDialogWindow&) = delete;
  TDialogWindow& operator=(const TDialogWindow&) = delete;

  SDL_Window* Handle() const { return window_; }
  Uint32 Id() const { return SDL_GetWindowID(window_); }

  // The source surface borrows Painted's pixels instead of copying them, so it is freed before the
  // picture can go away. Its rows are packed, three bytes a pixel: 446 pixels make a pitch of
  // 1338. The const_cast is there because SDL takes a mutable pointer; the blit only reads.
  void Show(const Picture& Painted) const {
    SDL_Surface* Target = SDL_GetWindowSurface(window_);
    SDL_Surface* Source = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<uint8_t*>(Painted.pixels.data()), Painted.width, Painted.height, 24, Painted.width * 3,
        SDL_PIXELFORMAT_RGB24);
    if (Target && Source) {
      SDL_BlitSurface(Source, nullptr, Target, nullptr);
      SDL_UpdateWindowSurface(window_);
    }
    SDL_FreeSurface(Source);
  }

 private:
  SDL_Window* window_ = nullptr;
};

// Events that fail this test, such as mouse motion or other mouse buttons, cause neither input nor
// a repaint.
bool ForWindow(const SDL_Event& Event, Uint32 Id) {
  switch (Event.type) {
    case SDL_WINDOWEVENT:
      return Event.window.windowID == Id;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return Event.button.windowID == Id && Event.button.button == SDL_BUTTON_LEFT;
    case SDL_KEYDOWN:
      return Event.key.windowID == Id;
    default:
      return false;
  }
}

}  // namespace

std::optional<uint8_t> TSdlSetupConfigForm::ShowModal(const std::string& configPath) {
  if (!MessageBoxDisplayUsable()) return std::nullopt;
  TFontCanvas Regular(nullptr), Bold(nullptr);
  Bold.Font.Bold = true;
  if (!Regular.HasFace() || !Bold.HasFace()) return std::nullopt;
  TSetupConfigDialog Dialog(*this, Utf8ToWindows1252(DiskPath(configPath).string()));
  return RunSetupConfigWindow(Dialog, Regular, Bold);
}

std::optional<uint8_t> RunSetupConfigWindow(TSetupConfigDialog& Dialog, TFontCanvas& Regular, TFontCanvas& Bold) {
  const TDialogWindow Window;
  if (!Window.Handle()) return std::nullopt;
  SDL_RaiseWindow(Window.Handle());
  Window.Show(Dialog.Paint(Regular, Bold));
  while (!Dialog.Result()) {
    SDL_Event Event;
    if (!SDL_WaitEvent(&Event)) return std::nullopt;
    // The quit event carries no window id, so it must be handled before ForWindow would drop it.
    // Close stores the cancelled result that the final return gives.
    if (Event.type == SDL_QUIT) {
      Dialog.Close();
      break;
    }
    if (!ForWindow(Event, Window.Id())) continue;
    switch (Event.type) {
      case SDL_WINDOWEVENT:
        if (Event.window.event == SDL_WINDOWEVENT_CLOSE) Dialog.Close();
        break;
      case SDL_MOUSEBUTTONDOWN:
        Dialog.MouseDown(Event.button.x, Event.button.y);
        break;
      case SDL_MOUSEBUTTONUP:
        Dialog.MouseUp(Event.button.x, Event.button.y);
        break;
      case SDL_KEYDOWN:
        Dialog.KeyDown(VirtualKeyOf(Event.key.keysym));
        break;
      default:
        break;
    }
    // Every handled event may have changed the state, and an exposed window needs its pixels.
    Window.Show(Dialog.Paint(Regular, Bold));
  }
  return Dialog.Result();
}

}  // namespace qorvex
