// The viewer's first-start dialog in its SDL window on the offscreen driver: the window's caption
// and size, and the answers that clicks, keys, closing and SDL's quit give, with events for other
// windows left alone. The events are pushed as SDL shows the window.
#include <SDL.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "offscreen_window.h"
#include "platform/font_canvas.h"
#include "platform/sdl_setup_config_form.h"
#include "platform/setup_config_dialog.h"

namespace qorvex::test {
namespace {

// An input event for the dialog's window (or, with Elsewhere, for another one).
struct Input {
  // X and Y matter only to Click and Code only to Key; Close and Quit need neither.
  enum Kind { Click, Key, Close, Quit } What;
  int X = 0, Y = 0;
  SDL_Scancode Code = SDL_SCANCODE_UNKNOWN;
  bool Elsewhere = false;
};
// Aims at the middle of the control with whole-number halves: Left 10 and Width 21 give x = 10 +
// 10 = 20.
Input ClickOn(const TDialogRect& Rect, bool Elsewhere = false) {
  return {Input::Click, Rect.Left + Rect.Width / 2, Rect.Top + Rect.Height / 2, SDL_SCANCODE_UNKNOWN, Elsewhere};
}
Input Press(SDL_Scancode Code) { return {Input::Key, 0, 0, Code}; }

// Pushes the inputs when SDL shows a window, and notes that window's caption and size.
class ScriptedWindowInput {
 public:
  // SDL keeps the pointer to this object and calls Watch as events are added, so the object must
  // exist before the window is shown and must stay at its address. That is why copying is deleted.
  explicit ScriptedWindowInput(std::vector<Input> Inputs) : inputs_(std::move(Inputs)) { SDL_AddEventWatch(Watch, this); }
  // SDL finds the entry by the same pair of function and pointer. Left in place, it would call
  // Watch with a destroyed object.
  ~ScriptedWindowInput() { SDL_DelEventWatch(Watch, this); }
  ScriptedWindowInput(const ScriptedWindowInput&) = delete;
  ScriptedWindowInput& operator=(const ScriptedWindowInput&) = delete;

  Uint32 WindowId = 0;
  std::string Caption;
  int Width = 0, Height = 0;

 private:
  static int Watch(void* Data, SDL_Event* Event) {
    auto& Self = *static_cast<ScriptedWindowInput*>(Data);
    // A zero WindowId means that no window has been seen yet. Setting it first also keeps the
    // pushes below from starting the script again, since SDL passes pushed events through this
    // same watch.
    if (Self.WindowId != 0 || Event->type != SDL_WINDOWEVENT || Event->window.event != SDL_WINDOWEVENT_SHOWN) return 0;
    Self.WindowId = Event->window.windowID;
    // The caption and size are read now because the window no longer exists once
    // RunSetupConfigWindow returns.
    SDL_Window* Window = SDL_GetWindowFromID(Self.WindowId);
    Self.Caption = SDL_GetWindowTitle(Window);
    SDL_GetWindowSize(Window, &Self.Width, &Self.Height);
    for (const Input& Step : Self.inputs_) Self.Push(Step);
    return 0;
  }
  void Push(const Input& Step) const {
    const Uint32 Id = Step.Elsewhere ? WindowId + 100 : WindowId;
    SDL_Event Event{};
    switch (Step.What) {
      case Input::Click:
        // A click is a press followed by a release. SDL copies each pushed event, so one variable
        // can be cleared and used for both.
        for (const Uint32 Type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
          Event = {};
          Event.type = Type;
          Event.button.windowID = Id;
          Event.button.button = SDL_BUTTON_LEFT;
          Event.button.x = Step.X;
          Event.button.y = Step.Y;
          SDL_PushEvent(&Event);
        }
        // Returning here skips the shared push below, which would otherwise send the release a
        // second time.
        return;
      case Input::Key:
        Event.type = SDL_KEYDOWN;
        Event.key.windowID = Id;
        Event.key.keysym.scancode = Step.Code;
        // Both the scancode and the key symbol are filled in, so the dialog sees the same key
        // whichever of them it reads.
        Event.key.keysym.sym = SDL_GetKeyFromScancode(Step.Code);
        break;
      case Input::Close:
        Event.type = SDL_WINDOWEVENT;
        Event.window.windowID = Id;
        Event.window.event = SDL_WINDOWEVENT_CLOSE;
        break;
      case Input::Quit:
        // SDL's quit names no window, so Elsewhere has no effect on it.
        Event.type = SDL_QUIT;
        break;
    }
    SDL_PushEvent(&Event);
  }

  std::vector<Input> inputs_;
};

// Supplies just the checked state that the dialog works on. The test runs the dialog itself, so
// ShowModal has nothing to show.
class PlainForm : public TSetupConfigForm {
 public:
  std::optional<uint8_t> ShowModal(const std::string&) override { return std::nullopt; }
};

class SetupConfigWindowTest : public OffscreenWindowTest {
 protected:
  void SetUp() override {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO), 0) << SDL_GetError();
    bold.Font.Bold = true;
  }
  void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

  TFontCanvas regular{nullptr}, bold{nullptr};
};

TEST_F(SetupConfigWindowTest, TheWindowAnswersAsItsControlsAreUsed) {
  using D = TSetupConfigDialog;
  // Every script ends with an input that closes the dialog, or the run would not return. In the
  // second case Ok does nothing without a choice, so Cancel decides. In the last, the choice and
  // Ok would give kFolderChoiceMyDocuments if the other window's clicks counted; only Escape
  // reaches the dialog.
  const struct {
    const char* Name;
    std::vector<Input> Inputs;
    std::optional<uint8_t> Answer;
  } Cases[] = {
      {"choice and Ok", {ClickOn(D::kApplicationFolderChoice), ClickOn(D::kOkButton)}, kFolderChoiceApplicationFolder},
      {"Ok disabled, then Cancel", {ClickOn(D::kOkButton), ClickOn(D::kCancelButton)}, kFolderChoiceCancelled},
      {"keys", {Press(SDL_SCANCODE_UP), Press(SDL_SCANCODE_RETURN)}, kFolderChoiceMyDocuments},
      {"Escape", {Press(SDL_SCANCODE_DOWN), Press(SDL_SCANCODE_ESCAPE)}, kFolderChoiceCancelled},
      {"closed", {ClickOn(D::kMyDocumentsChoice), {Input::Close}}, kFolderChoiceCancelled},
      {"quit", {ClickOn(D::kMyDocumentsChoice), {Input::Quit}}, kFolderChoiceCancelled},
      {"another window's clicks",
       {ClickOn(D::kMyDocumentsChoice, true), ClickOn(D::kOkButton, true), Press(SDL_SCANCODE_ESCAPE)},
       kFolderChoiceCancelled},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // A new form for each case starts without a choice, so one checked in an earlier case cannot
    // enable Ok in the next.
    PlainForm Form;
    TSetupConfigDialog Dialog(Form, "/cfg");
    const ScriptedWindowInput Input(Case.Inputs);
    EXPECT_EQ(RunSetupConfigWindow(Dialog, regular, bold), Case.Answer);
    // A zero id means that no window was shown, which would leave the checks below with nothing to
    // compare.
    ASSERT_NE(Input.WindowId, 0u);
    EXPECT_EQ(Input.Caption, "Qorvex Image Viewer");
    EXPECT_EQ(Input.Width, TSetupConfigDialog::kWidth);
    EXPECT_EQ(Input.Height, TSetupConfigDialog::kHeight);
    EXPECT_EQ(SDL_GetWindowFromID(Input.WindowId), nullptr) << "the window is gone";
  }
}

}  // namespace
}  // namespace qorvex::test
