/*
 * Feeds synthetic SDL events to a TOpenGLRenderWindow and checks which listener calls come out.
 * The Push helpers queue events for the fixture's window; the listener hears of them when Pump
 * runs ProcessEvents, which turns the queue into calls on RecordingInput. Most tests compare the
 * whole list of recorded lines, so order, extra calls and dropped events are checked together. The
 * capture test reads the window's cursor and capture state instead.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "offscreen_window.h"
#include "platform/opengl_render_window.h"
#include "platform/window_input_listener.h"
#include "support/sdl_input_events.h"

namespace qorvex::test {
namespace {

// Writes every call as one line, e.g. "down 87 1" (key, shift bits) or "press 233".
class RecordingInput : public TWindowInputListener {
 public:
  void FormKeyDown(uint16_t Key, TShiftState Shift) override {
    Add("down " + std::to_string(Key) + " " + std::to_string(Shift.Bits()));
  }
  void FormKeyUp(uint16_t Key, TShiftState Shift) override {
    Add("up " + std::to_string(Key) + " " + std::to_string(Shift.Bits()));
  }
  void FormKeyPress(char Key) override {
    // The cast keeps codes above 127 positive: where char is signed, 233 would be written as -23.
    Add("press " + std::to_string(static_cast<unsigned char>(Key)));
  }
  bool FormMouseWheel(TShiftState, int32_t WheelDelta, int32_t, int32_t) override {
    Add("wheel " + std::to_string(WheelDelta));
    return true;
  }
  void GLRenderMouseDown(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
    Add("mousedown " + Point(Button, Shift, X, Y));
  }
  void GLRenderMouseUp(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) override {
    Add("mouseup " + Point(Button, Shift, X, Y));
  }
  void GLRenderMouseMove(TShiftState, int32_t X, int32_t Y) override {
    Add("move " + std::to_string(X) + "," + std::to_string(Y));
  }
  void GLRenderDblClick() override { Add("dblclick"); }

  std::vector<std::string> calls;

 private:
  static std::string Point(TMouseButton Button, TShiftState Shift, int32_t X, int32_t Y) {
    return std::to_string(static_cast<int>(Button)) + " " + std::to_string(Shift.Bits()) + " " +
           std::to_string(X) + "," + std::to_string(Y);
  }
  void Add(std::string call) { calls.push_back(std::move(call)); }
};

class RenderWindowInputTest : public OffscreenWindowTest {
 protected:
  void SetUp() override {
    ASSERT_NE(window.Handle(), nullptr);
    // Creating the window can queue events of its own. They are pumped and dropped before the
    // listener is set, so a test sees only what it pushed.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    window.SetInputListener(&input);
  }
  // input is declared after window and so is destroyed first; unhooking here keeps the window from
  // holding a dead listener while it is torn down.
  void TearDown() override { window.SetInputListener(nullptr); }

  void PushKey(Uint32 type, SDL_Scancode scanCode, SDL_Keycode keyCode, Uint16 modifiers = 0,
               Uint8 repeat = 0) {
    ASSERT_TRUE(PushKeyEvent(window.Handle(), type, scanCode, keyCode, modifiers, repeat));
  }
  void PushText(const char* utf8) { ASSERT_TRUE(PushTextEvent(window.Handle(), utf8)); }
  void PushButton(Uint32 type, Uint8 button, Uint8 clicks, Sint32 x, Sint32 y) {
    ASSERT_TRUE(PushButtonEvent(window.Handle(), type, button, clicks, x, y));
  }
  void PushMotion(Sint32 x, Sint32 y, Sint32 xrel, Sint32 yrel) {
    ASSERT_TRUE(PushMotionEvent(window.Handle(), x, y, xrel, yrel));
  }
  void PushWheel(Sint32 turns, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
    ASSERT_TRUE(PushWheelEvent(window.Handle(), turns, direction));
  }
  void PushFocus(Uint8 kind) { ASSERT_TRUE(PushWindowEvent(window.Handle(), kind)); }
  std::vector<std::string> Pump() {
    input.calls.clear();
    window.ProcessEvents();
    return input.calls;
  }

  TOpenGLRenderWindow window{64, 48};
  RecordingInput input;
};

using Calls = std::vector<std::string>;

// The virtual key for W is 87, the upper-case letter, though SDLK_w is 119. Each event's own
// modifiers decide the shift bits: left Shift gives 1, right Ctrl gives 4.
TEST_F(RenderWindowInputTest, KeysArriveAsVirtualKeysWithTheirShiftState) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, KMOD_LSHIFT);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w, KMOD_LSHIFT, 1);  // auto-repeat
  PushKey(SDL_KEYUP, SDL_SCANCODE_W, SDLK_w, KMOD_RCTRL);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_MUTE, SDLK_MUTE);  // no Windows code: dropped
  EXPECT_EQ(Pump(), (Calls{"down 87 1", "down 87 1", "up 87 4"}));
}

// No text events are pushed, so the presses are made from the key-down events themselves. Keypad
// Enter arrives as 13, and a key-up types nothing.
TEST_F(RenderWindowInputTest, ControlKeysAlsoTypeTheirCharacters) {
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_BACKSPACE, SDLK_BACKSPACE);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_TAB, SDLK_TAB);
  PushKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE);
  EXPECT_EQ(Pump(), (Calls{"down 27 0", "press 27", "down 13 0", "press 13", "down 8 0", "press 8",
                           "down 9 0", "press 9", "up 27 0"}));
}

TEST_F(RenderWindowInputTest, TypedTextBecomesWindows1252KeyPresses) {
  // One event can hold several characters: the three bytes here give two presses, 97 and 233. A
  // character with no match arrives as 63, the question mark.
  PushText("a\xC3\xA9");      // "aé"
  PushText("\xE2\x82\xAC");   // the euro sign, 128 in Windows-1252
  PushText("\xE2\x98\x83");   // a snowman, which Windows-1252 lacks
  EXPECT_EQ(Pump(), (Calls{"press 97", "press 233", "press 128", "press 63"}));
}

TEST_F(RenderWindowInputTest, MouseButtonsClicksAndDoubleClicks) {
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 120, 45);
  PushButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 1, 120, 45);
  // A click count of 2 gives dblclick first and then a mousedown with bit 64 set.
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 2, 121, 46);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 3, 5, 6);  // a third click is single again
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_MIDDLE, 1, 7, 8);
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_X1, 1, 7, 8);  // extra buttons are not delivered
  PushMotion(30, 20, 3, 2);
  EXPECT_EQ(Pump(), (Calls{"mousedown 0 0 120,45", "mouseup 0 0 120,45", "dblclick",
                           "mousedown 0 64 121,46", "mousedown 1 0 5,6", "mousedown 2 0 7,8",
                           "move 30,20"}));
}

// One step counts 120, and the flipped direction turns the sign around, so +1 arrives as -120.
TEST_F(RenderWindowInputTest, WheelTurnsComeInMultiplesOf120) {
  PushWheel(1);
  PushWheel(-2);
  PushWheel(1, SDL_MOUSEWHEEL_FLIPPED);
  PushWheel(0);  // sideways only
  EXPECT_EQ(Pump(), (Calls{"wheel 120", "wheel -240", "wheel -120"}));
}

TEST_F(RenderWindowInputTest, NothingIsDeliveredWhileUnhooked) {
  window.SetInputListener(nullptr);
  PushKey(SDL_KEYDOWN, SDL_SCANCODE_W, SDLK_w);
  PushText("x");
  PushButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 1, 1, 1);
  EXPECT_EQ(Pump(), Calls{});
}

TEST_F(RenderWindowInputTest, CapturedMotionMovesTheVirtualCursor) {
  window.SetMouseCapture(true);
  EXPECT_FALSE(window.MouseCaptured()) << "only while the window has the focus";
  PushFocus(SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  ASSERT_TRUE(window.MouseCaptured());

  // Captured motion adds up the relative steps and ignores the event's own position 10,10: 400 +
  // 10 + 5 gives 415 and 300 - 4 gives 296. The result may lie outside the 64 x 48 window.
  window.SetCursorPos(400, 300);
  PushMotion(10, 10, 10, -4);
  PushMotion(10, 10, 5, 0);
  Pump();
  const SDL_Point cursor = window.GetCursorPos();
  EXPECT_EQ(cursor.x, 415);
  EXPECT_EQ(cursor.y, 296);

  // Losing the focus suspends the capture but not the request, so regaining it captures again
  // without another SetMouseCapture.
  PushFocus(SDL_WINDOWEVENT_FOCUS_LOST);
  Pump();
  EXPECT_FALSE(window.MouseCaptured());
  PushFocus(SDL_WINDOWEVENT_FOCUS_GAINED);
  Pump();
  EXPECT_TRUE(window.MouseCaptured());
  window.SetMouseCapture(false);
  EXPECT_FALSE(window.MouseCaptured());
}

}  // namespace
}  // namespace qorvex::test
