/*
 * Turns SDL key, modifier and mouse-button values into Windows key codes, shift sets and button
 * values. VirtualKeyOf tries the layout's letters and digits first, then the digit row, then a
 * table of positions, and the first match wins. Its result is what ControlKeyPressOf takes to tell
 * whether a character goes with the key. The functions keep no state and the table is constant, so
 * they can be called in any order.
 */
#include "platform/virtual_keys.h"

#include <SDL_keyboard.h>
#include <SDL_mouse.h>

#include <iterator>

namespace qorvex {
namespace {

// One row of the position table. Several scan codes may share a virtual key, as the left and right
// Shift do, so a code cannot be turned back into one scan code.
struct ScanCodeKey {
  SDL_Scancode ScanCode;
  uint16_t VirtualKey;
};

// Every key found by position. Looked up by a linear walk: a key event is rare.
constexpr ScanCodeKey kScanCodeKeys[] = {
    {SDL_SCANCODE_BACKSPACE, VK_BACK},
    {SDL_SCANCODE_TAB, VK_TAB},
    {SDL_SCANCODE_RETURN, VK_RETURN},
    {SDL_SCANCODE_KP_ENTER, VK_RETURN},
    {SDL_SCANCODE_LSHIFT, VK_SHIFT},
    {SDL_SCANCODE_RSHIFT, VK_SHIFT},
    {SDL_SCANCODE_LCTRL, VK_CONTROL},
    {SDL_SCANCODE_RCTRL, VK_CONTROL},
    {SDL_SCANCODE_LALT, VK_MENU},
    {SDL_SCANCODE_RALT, VK_MENU},
    {SDL_SCANCODE_PAUSE, 19},
    {SDL_SCANCODE_CAPSLOCK, 20},
    {SDL_SCANCODE_ESCAPE, VK_ESCAPE},
    {SDL_SCANCODE_SPACE, VK_SPACE},
    {SDL_SCANCODE_PAGEUP, VK_PRIOR},
    {SDL_SCANCODE_PAGEDOWN, VK_NEXT},
    {SDL_SCANCODE_END, VK_END},
    {SDL_SCANCODE_HOME, VK_HOME},
    {SDL_SCANCODE_LEFT, VK_LEFT},
    {SDL_SCANCODE_UP, VK_UP},
    {SDL_SCANCODE_RIGHT, VK_RIGHT},
    {SDL_SCANCODE_DOWN, VK_DOWN},
    {SDL_SCANCODE_PRINTSCREEN, 44},
    {SDL_SCANCODE_INSERT, VK_INSERT},
    {SDL_SCANCODE_DELETE, VK_DELETE},
    {SDL_SCANCODE_LGUI, 91},
    {SDL_SCANCODE_RGUI, 92},
    {SDL_SCANCODE_APPLICATION, 93},
    // Keypad: digits 96..105, then * + separator - . /
    {SDL_SCANCODE_KP_0, 96},
    {SDL_SCANCODE_KP_1, 97},
    {SDL_SCANCODE_KP_2, 98},
    {SDL_SCANCODE_KP_3, 99},
    {SDL_SCANCODE_KP_4, 100},
    {SDL_SCANCODE_KP_5, 101},
    {SDL_SCANCODE_KP_6, 102},
    {SDL_SCANCODE_KP_7, 103},
    {SDL_SCANCODE_KP_8, 104},
    {SDL_SCANCODE_KP_9, 105},
    {SDL_SCANCODE_KP_MULTIPLY, 106},
    {SDL_SCANCODE_KP_PLUS, 107},
    {SDL_SCANCODE_KP_COMMA, 108},
    {SDL_SCANCODE_KP_MINUS, 109},
    {SDL_SCANCODE_KP_PERIOD, 110},
    {SDL_SCANCODE_KP_DIVIDE, 111},
    // F1..F24 112..135; SDL numbers F13..F24 apart from F1..F12.
    {SDL_SCANCODE_F1, 112},
    {SDL_SCANCODE_F2, 113},
    {SDL_SCANCODE_F3, 114},
    {SDL_SCANCODE_F4, 115},
    {SDL_SCANCODE_F5, 116},
    {SDL_SCANCODE_F6, 117},
    {SDL_SCANCODE_F7, 118},
    {SDL_SCANCODE_F8, 119},
    {SDL_SCANCODE_F9, 120},
    {SDL_SCANCODE_F10, 121},
    {SDL_SCANCODE_F11, 122},
    {SDL_SCANCODE_F12, 123},
    {SDL_SCANCODE_F13, 124},
    {SDL_SCANCODE_F14, 125},
    {SDL_SCANCODE_F15, 126},
    {SDL_SCANCODE_F16, 127},
    {SDL_SCANCODE_F17, 128},
    {SDL_SCANCODE_F18, 129},
    {SDL_SCANCODE_F19, 130},
    {SDL_SCANCODE_F20, 131},
    {SDL_SCANCODE_F21, 132},
    {SDL_SCANCODE_F22, 133},
    {SDL_SCANCODE_F23, 134},
    {SDL_SCANCODE_F24, 135},
    {SDL_SCANCODE_NUMLOCKCLEAR, 144},
    {SDL_SCANCODE_SCROLLLOCK, 145},
    // The punctuation keys by their US-layout place.
    {SDL_SCANCODE_SEMICOLON, 186},
    {SDL_SCANCODE_EQUALS, 187},
    {SDL_SCANCODE_COMMA, 188},
    {SDL_SCANCODE_MINUS, 189},
    {SDL_SCANCODE_PERIOD, 190},
    {SDL_SCANCODE_SLASH, 191},
    {SDL_SCANCODE_GRAVE, 192},
    {SDL_SCANCODE_LEFTBRACKET, 219},
    {SDL_SCANCODE_BACKSLASH, 220},
    {SDL_SCANCODE_NONUSHASH, 220},  // the ISO keyboard's key beside Enter
    {SDL_SCANCODE_RIGHTBRACKET, 221},
    {SDL_SCANCODE_APOSTROPHE, 222},
    {SDL_SCANCODE_NONUSBACKSLASH, 226},  // the ISO keyboard's extra key beside the left Shift
};
// Editing, modifier and lock keys 29, keypad 16, F-keys 24, punctuation 14.
static_assert(std::size(kScanCodeKeys) == 83);

}  // namespace

// The symbol tests must stay ahead of the positions: on a French layout the key at the US Q place
// has the symbol SDLK_a and so gives 'A' (65).
uint16_t VirtualKeyOf(const SDL_Keysym& Key) {
  // SDL's letter symbols are the lower-case ASCII codes in one run: SDLK_v is 118, 118 - 97 = 21,
  // and 65 + 21 = 86.
  if (Key.sym >= SDLK_a && Key.sym <= SDLK_z) return static_cast<uint16_t>('A' + (Key.sym - SDLK_a));
  // Keypad digits have symbols outside this range, so they fall through to the table and keep
  // their own codes from 96.
  if (Key.sym >= SDLK_0 && Key.sym <= SDLK_9) return static_cast<uint16_t>('0' + (Key.sym - SDLK_0));
  // The digit row gives digits on layouts whose plain level holds other characters.
  if (Key.scancode >= SDL_SCANCODE_1 && Key.scancode <= SDL_SCANCODE_9)
    return static_cast<uint16_t>('1' + (Key.scancode - SDL_SCANCODE_1));
  // SDL numbers the 0 key after 9, so it needs its own test: counted from the 1 key it would be
  // '1' + 9, which is ':'.
  if (Key.scancode == SDL_SCANCODE_0) return '0';
  // No scan code stands in the table twice, so the order of its rows does not change the result.
  for (const ScanCodeKey& Entry : kScanCodeKeys)
    if (Entry.ScanCode == Key.scancode) return Entry.VirtualKey;
  return 0;
}

// Works on the virtual key, not the scan code, so the keypad's Enter gives character 13 just as
// the main one does.
std::optional<char> ControlKeyPressOf(uint16_t VirtualKey) {
  switch (VirtualKey) {
    case VK_BACK:
    case VK_TAB:
    case VK_RETURN:
    case VK_ESCAPE:
      return static_cast<char>(VirtualKey);  // the key's code is its character
    default:
      return std::nullopt;
  }
}

// Each KMOD mask covers the left and the right key, so either one sets the flag. Left Ctrl with
// the left button held gives 4 | 8 = 12. ssDouble is not set here, as neither argument tells of a
// double click.
TShiftState ShiftStateOf(uint16_t Modifiers, uint32_t MouseButtons) {
  TShiftState Shift;
  if (Modifiers & KMOD_SHIFT) Shift |= ssShift;
  if (Modifiers & KMOD_ALT) Shift |= ssAlt;
  if (Modifiers & KMOD_CTRL) Shift |= ssCtrl;
  // SDL's mask runs left, middle, right, while the set runs left, right, middle, so the bits are
  // mapped one by one and not shifted across.
  if (MouseButtons & SDL_BUTTON_LMASK) Shift |= ssLeft;
  if (MouseButtons & SDL_BUTTON_RMASK) Shift |= ssRight;
  if (MouseButtons & SDL_BUTTON_MMASK) Shift |= ssMiddle;
  return Shift;
}

// SDL counts left 1, middle 2, right 3, so subtracting 1 would swap the right and middle buttons.
std::optional<TMouseButton> MouseButtonOf(uint8_t SdlButton) {
  switch (SdlButton) {
    case SDL_BUTTON_LEFT:
      return TMouseButton::mbLeft;
    case SDL_BUTTON_RIGHT:
      return TMouseButton::mbRight;
    case SDL_BUTTON_MIDDLE:
      return TMouseButton::mbMiddle;
    default:
      return std::nullopt;
  }
}

}  // namespace qorvex
