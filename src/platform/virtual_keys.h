#pragma once
// Windows virtual-key codes, the shift-state set and the mouse buttons, as the system stores
// them (key assignments in "config.ini") and as scripts and the GUI toolkit see them. Letters and
// digits have no names: their codes are the upper-case ASCII codes ('V' is 86).
//
// The translation from SDL's key events: letters and digits by SDL key code, so that they follow
// the keyboard layout as the Windows codes do (the digit row gives the digits on every layout);
// every other key by scan code, its position (one table, virtual_keys.cpp). A key without a
// Windows code gives 0 and is not delivered.
#include <cstdint>
#include <optional>

struct SDL_Keysym;

namespace qorvex {

inline constexpr uint16_t VK_BACK = 8;
inline constexpr uint16_t VK_TAB = 9;
inline constexpr uint16_t VK_RETURN = 13;
inline constexpr uint16_t VK_SHIFT = 16;
inline constexpr uint16_t VK_CONTROL = 17;
inline constexpr uint16_t VK_MENU = 18;  // Alt
inline constexpr uint16_t VK_ESCAPE = 27;
inline constexpr uint16_t VK_SPACE = 32;
inline constexpr uint16_t VK_PRIOR = 33;  // Page Up
inline constexpr uint16_t VK_NEXT = 34;   // Page Down
inline constexpr uint16_t VK_END = 35;
inline constexpr uint16_t VK_HOME = 36;
inline constexpr uint16_t VK_LEFT = 37;
inline constexpr uint16_t VK_UP = 38;
inline constexpr uint16_t VK_RIGHT = 39;
inline constexpr uint16_t VK_DOWN = 40;
inline constexpr uint16_t VK_INSERT = 45;
inline constexpr uint16_t VK_DELETE = 46;

// The set of held modifier keys and mouse buttons that comes with a key or mouse event, with the
// platform's bit values (shift 1, alt 2, ctrl 4, left 8, right 16, middle 32, double click 64).
class TShiftState {
 public:
  constexpr TShiftState() = default;
  constexpr explicit TShiftState(uint8_t Bits) : Bits_(Bits) {}

  constexpr uint8_t Bits() const { return Bits_; }
  // True when every member of Items is in the set.
  constexpr bool Contains(TShiftState Items) const { return (Bits_ & Items.Bits_) == Items.Bits_; }
  constexpr bool Empty() const { return Bits_ == 0; }

  constexpr TShiftState operator|(TShiftState Other) const { return TShiftState(static_cast<uint8_t>(Bits_ | Other.Bits_)); }
  constexpr TShiftState operator&(TShiftState Other) const { return TShiftState(static_cast<uint8_t>(Bits_ & Other.Bits_)); }
  constexpr TShiftState& operator|=(TShiftState Other) {
    Bits_ = static_cast<uint8_t>(Bits_ | Other.Bits_);
    return *this;
  }
  constexpr bool operator==(const TShiftState&) const = default;

 private:
  uint8_t Bits_ = 0;
};

inline constexpr TShiftState ssShift{1};
inline constexpr TShiftState ssAlt{2};
inline constexpr TShiftState ssCtrl{4};
inline constexpr TShiftState ssLeft{8};
inline constexpr TShiftState ssRight{16};
inline constexpr TShiftState ssMiddle{32};
inline constexpr TShiftState ssDouble{64};

// Mouse buttons as the main window's mouse handlers receive them.
enum class TMouseButton : uint8_t { mbLeft = 0, mbRight = 1, mbMiddle = 2 };

// One notch of the mouse wheel, as Windows counts it.
inline constexpr int32_t kWheelDelta = 120;

// The Windows virtual-key code of an SDL key; 0 when it has none.
uint16_t VirtualKeyOf(const SDL_Keysym& Key);
// The key press (character) Windows sends after the key down of Backspace, Tab, Enter and Esc;
// nothing for other keys, whose characters come as typed text.
std::optional<char> ControlKeyPressOf(uint16_t VirtualKey);
// The shift state of SDL's modifier bits (SDL_Keymod) and mouse-button mask.
TShiftState ShiftStateOf(uint16_t Modifiers, uint32_t MouseButtons);
// Left, right and middle; the extra buttons have none.
std::optional<TMouseButton> MouseButtonOf(uint8_t SdlButton);

}  // namespace qorvex
