/*
 * Translates SDL input into Windows terms: virtual key codes, the characters of control keys, the
 * set of held modifiers and buttons, and mouse buttons. Keys are run through a table that pairs a
 * scan code with a key code, since the layout decides for letters and the position for the digit
 * row. Input without a counterpart gives 0 for a key and nullopt for a character or a button.
 */
#include "platform/virtual_keys.h"

#include <gtest/gtest.h>

#include <SDL_keyboard.h>
#include <SDL_mouse.h>

namespace qorvex::test {
namespace {

SDL_Keysym KeyOf(SDL_Scancode scanCode, SDL_Keycode keyCode) {
  // The zeroed rest of the structure means that no modifier is held.
  SDL_Keysym key{};
  key.scancode = scanCode;
  key.sym = keyCode;
  return key;
}

struct KeyCase {
  // Becomes part of the test's name, where GoogleTest accepts only letters, digits and
  // underscores.
  const char* name;
  SDL_Scancode scanCode;
  SDL_Keycode keyCode;
  uint16_t virtualKey;
};

class VirtualKeyTest : public ::testing::TestWithParam<KeyCase> {};

TEST_P(VirtualKeyTest, TranslatesTheKey) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(VirtualKeyOf(KeyOf(c.scanCode, c.keyCode)), c.virtualKey);
}

// The function keys are tried at both ends of two runs, because SDL's scan codes jump between F12
// and F13 while the Windows codes go on from 123 to 124. Left and right modifiers share one code,
// and keypad digits have codes of their own: 96 + 5 = 101.
INSTANTIATE_TEST_SUITE_P(
    Keys, VirtualKeyTest,
    ::testing::Values(
        KeyCase{"W", SDL_SCANCODE_W, SDLK_w, 87},
        // Letters follow the layout: the US "Q" key types "a" on a French keyboard.
        KeyCase{"AzertyA", SDL_SCANCODE_Q, SDLK_a, 65},
        KeyCase{"Digit7", SDL_SCANCODE_7, SDLK_7, 55},
        // The French digit row types "&" unshifted; Windows still gives the digit.
        KeyCase{"AzertyDigit1", SDL_SCANCODE_1, SDLK_AMPERSAND, 49},
        KeyCase{"AzertyDigit0", SDL_SCANCODE_0, 0xE0 /* "à" */, 48},
        KeyCase{"LeftShift", SDL_SCANCODE_LSHIFT, SDLK_LSHIFT, 16},
        KeyCase{"RightShift", SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 16},
        KeyCase{"RightCtrl", SDL_SCANCODE_RCTRL, SDLK_RCTRL, 17},
        KeyCase{"LeftAlt", SDL_SCANCODE_LALT, SDLK_LALT, 18},
        KeyCase{"KeypadEnter", SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 13},
        KeyCase{"Keypad5", SDL_SCANCODE_KP_5, SDLK_KP_5, 101},
        KeyCase{"KeypadDivide", SDL_SCANCODE_KP_DIVIDE, SDLK_KP_DIVIDE, 111},
        KeyCase{"Semicolon", SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 186},
        KeyCase{"Apostrophe", SDL_SCANCODE_APOSTROPHE, SDLK_QUOTE, 222},
        KeyCase{"IsoExtraKey", SDL_SCANCODE_NONUSBACKSLASH, SDLK_LESS, 226},
        KeyCase{"F1", SDL_SCANCODE_F1, SDLK_F1, 112},
        KeyCase{"F12", SDL_SCANCODE_F12, SDLK_F12, 123},
        KeyCase{"F13", SDL_SCANCODE_F13, SDLK_F13, 124},
        KeyCase{"F24", SDL_SCANCODE_F24, SDLK_F24, 135},
        KeyCase{"Escape", SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 27},
        KeyCase{"PageDown", SDL_SCANCODE_PAGEDOWN, SDLK_PAGEDOWN, 34},
        KeyCase{"Up", SDL_SCANCODE_UP, SDLK_UP, 38},
        KeyCase{"Delete", SDL_SCANCODE_DELETE, SDLK_DELETE, 46},
        KeyCase{"LeftSystemKey", SDL_SCANCODE_LGUI, SDLK_LGUI, 91},
        KeyCase{"MenuKey", SDL_SCANCODE_APPLICATION, SDLK_APPLICATION, 93},
        KeyCase{"NumLock", SDL_SCANCODE_NUMLOCKCLEAR, SDLK_NUMLOCKCLEAR, 144},
        KeyCase{"ScrollLock", SDL_SCANCODE_SCROLLLOCK, SDLK_SCROLLLOCK, 145},
        // Keys Windows has no code for are not delivered.
        KeyCase{"Mute", SDL_SCANCODE_MUTE, SDLK_MUTE, 0},
        KeyCase{"Unknown", SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0}),
    [](const ::testing::TestParamInfo<KeyCase>& param) { return std::string(param.param.name); });

TEST(ControlKeyPress, BackspaceTabEnterAndEscapeTypeTheirCharacters) {
  EXPECT_EQ(ControlKeyPressOf(VK_BACK), '\b');
  EXPECT_EQ(ControlKeyPressOf(VK_TAB), '\t');
  // Enter types a carriage return, as on Windows, not a line feed.
  EXPECT_EQ(ControlKeyPressOf(VK_RETURN), '\r');
  EXPECT_EQ(ControlKeyPressOf(VK_ESCAPE), '\x1B');
  EXPECT_EQ(ControlKeyPressOf(VK_SPACE), std::nullopt) << "comes as typed text";
  // 87 is the W key: letters get no character from this function.
  EXPECT_EQ(ControlKeyPressOf(87), std::nullopt);
}

TEST(ShiftState, ModifiersAndButtonsBecomeTheSet) {
  EXPECT_EQ(ShiftStateOf(KMOD_NONE, 0), TShiftState{});
  EXPECT_EQ(ShiftStateOf(KMOD_RSHIFT, 0), ssShift);
  // Left Ctrl with right Alt: the side of a modifier is dropped, so either key sets the member.
  EXPECT_EQ(ShiftStateOf(KMOD_LCTRL | KMOD_RALT, 0), ssCtrl | ssAlt);
  EXPECT_EQ(ShiftStateOf(KMOD_NUM | KMOD_CAPS, 0), TShiftState{}) << "lock states are no members";
  EXPECT_EQ(ShiftStateOf(KMOD_NONE, SDL_BUTTON_LMASK | SDL_BUTTON_MMASK), ssLeft | ssMiddle);
  // The X1 button is held as well but adds nothing to the set, in line with MouseButtonOf, which
  // gives nullopt for it.
  EXPECT_EQ(ShiftStateOf(KMOD_NONE, SDL_BUTTON_RMASK | SDL_BUTTON_X1MASK), ssRight);
}

TEST(MouseButtons, OnlyTheThreeMainButtonsAreDelivered) {
  EXPECT_EQ(MouseButtonOf(SDL_BUTTON_LEFT), TMouseButton::mbLeft);
  EXPECT_EQ(MouseButtonOf(SDL_BUTTON_RIGHT), TMouseButton::mbRight);
  EXPECT_EQ(MouseButtonOf(SDL_BUTTON_MIDDLE), TMouseButton::mbMiddle);
  EXPECT_EQ(MouseButtonOf(SDL_BUTTON_X1), std::nullopt);
  EXPECT_EQ(MouseButtonOf(SDL_BUTTON_X2), std::nullopt);
}

}  // namespace
}  // namespace qorvex::test
