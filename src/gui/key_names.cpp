/*
 * Turns a key code into the text shown for it. KeyName tries a table of named codes first, then
 * the function key range, then plain characters, and falls back to the number for codes outside
 * the byte range. The table holds pointers to the language texts, not copies, so each lookup reads
 * the text as it is at that moment.
 */
#include "gui/key_names.h"

#include <array>
#include <string_view>

#include "core/language_texts.h"

namespace qorvex {
namespace {

// A named code: a language text, or a fixed text when Text is nil.
struct TKeyNameEntry {
  int32_t Code;
  const std::string* Text;
  std::string_view Fixed;
};

// Keeps the address of Text, which must therefore outlive the table; a temporary string must not
// be passed.
constexpr TKeyNameEntry Named(int32_t Code, const std::string& Text) { return {Code, &Text, {}}; }
constexpr TKeyNameEntry Fixed(int32_t Code, std::string_view Text) { return {Code, nullptr, Text}; }

constexpr int32_t kFirstFunctionKey = 112;  // F1
constexpr int32_t kLastFunctionKey = 135;   // F24
constexpr int32_t kLastKeyCode = 255;

// Only addresses are taken from the language texts here, so the table does not depend on those
// strings being constructed before it. The search is linear and the first match wins, so a code
// should appear once; the order is otherwise free.
const std::array kKeyNames = {
    Named(1, Qor_Text_Menu_Options_Input_Keys_VK_LBUTTON),
    Named(2, Qor_Text_Menu_Options_Input_Keys_VK_RBUTTON),
    Named(4, Qor_Text_Menu_Options_Input_Keys_VK_MBUTTON),
    Named(8, Qor_Text_Menu_Options_Input_Keys_VK_BACK),
    Named(12, Qor_Text_Menu_Options_Input_Keys_VK_CLEAR),
    Named(13, Qor_Text_Menu_Options_Input_Keys_VK_RETURN),
    Named(16, Qor_Text_Menu_Options_Input_Keys_VK_SHIFT),
    Named(17, Qor_Text_Menu_Options_Input_Keys_VK_CONTROL),
    Named(18, Qor_Text_Menu_Options_Input_Keys_VK_MENU),
    Named(19, Qor_Text_Menu_Options_Input_Keys_VK_PAUSE),
    Named(20, Qor_Text_Menu_Options_Input_Keys_VK_CAPITAL),
    Named(27, Qor_Text_Menu_Options_Input_Keys_VK_ESCAPE),
    Named(32, Qor_Text_Menu_Options_Input_Keys_VK_SPACE),
    Named(33, Qor_Text_Menu_Options_Input_Keys_VK_PRIOR),
    Named(34, Qor_Text_Menu_Options_Input_Keys_VK_NEXT),
    Named(35, Qor_Text_Menu_Options_Input_Keys_VK_END),
    Named(36, Qor_Text_Menu_Options_Input_Keys_VK_HOME),
    Named(37, Qor_Text_Menu_Options_Input_Keys_VK_LEFT),
    Named(38, Qor_Text_Menu_Options_Input_Keys_VK_UP),
    Named(39, Qor_Text_Menu_Options_Input_Keys_VK_RIGHT),
    Named(40, Qor_Text_Menu_Options_Input_Keys_VK_DOWN),
    Named(41, Qor_Text_Menu_Options_Input_Keys_VK_SELECT),
    Named(43, Qor_Text_Menu_Options_Input_Keys_VK_EXECUTE),
    Named(44, Qor_Text_Menu_Options_Input_Keys_VK_SNAPSHOT),
    Named(45, Qor_Text_Menu_Options_Input_Keys_VK_INSERT),
    Named(46, Qor_Text_Menu_Options_Input_Keys_VK_DELETE),
    Named(47, Qor_Text_Menu_Options_Input_Keys_VK_HELP),
    Named(96, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD0),
    Named(97, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD1),
    Named(98, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD2),
    Named(99, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD3),
    Named(100, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD4),
    Named(101, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD5),
    Named(102, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD6),
    Named(103, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD7),
    Named(104, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD8),
    Named(105, Qor_Text_Menu_Options_Input_Keys_VK_NUMPAD9),
    Fixed(106, "*"),
    Fixed(107, "+"),
    Named(108, Qor_Text_Menu_Options_Input_Keys_VK_SEPARATOR),
    Fixed(109, "-"),
    Fixed(110, ","),
    Fixed(111, "/"),
    Named(144, Qor_Text_Menu_Options_Input_Keys_VK_NUMLOCK),
    Named(145, Qor_Text_Menu_Options_Input_Keys_VK_SCROLL),
    Named(160, Qor_Text_Menu_Options_Input_Keys_VK_LSHIFT),
    Named(161, Qor_Text_Menu_Options_Input_Keys_VK_RSHIFT),
    Named(162, Qor_Text_Menu_Options_Input_Keys_VK_LCONTROL),
    Named(163, Qor_Text_Menu_Options_Input_Keys_VK_RCONTROL),
    Named(164, Qor_Text_Menu_Options_Input_Keys_VK_LMENU),
    Named(165, Qor_Text_Menu_Options_Input_Keys_VK_RMENU),
    Named(251, Qor_Text_Menu_Options_Input_Keys_VK_MOUSEWHEEL_UP),
    Named(252, Qor_Text_Menu_Options_Input_Keys_VK_MOUSEWHEEL_DOWN),
};
// 48 language texts and the five fixed signs; F1..F24 follow their rule.
static_assert(kKeyNames.size() == 53);

}  // namespace

std::string KeyName(int32_t Code) {
  // Without this, 0 would reach the last line and give a string holding one zero character instead
  // of an empty one.
  if (Code == 0) return {};
  for (const TKeyNameEntry& Entry : kKeyNames) {
    // Returns a copy, so a name already handed out does not follow a later language change.
    if (Entry.Code == Code) return Entry.Text != nullptr ? *Entry.Text : std::string(Entry.Fixed);
  }
  // The + 1 makes the numbering start at 1: 112 gives "F1" and 123 gives "F12". This has to
  // precede the character rule, which would turn 112 into "p".
  if (Code >= kFirstFunctionKey && Code <= kLastFunctionKey) return "F" + std::to_string(Code - kFirstFunctionKey + 1);
  // Keeps values that do not fit one byte from being cut by the cast below: 300 gives "300" and -1
  // gives "-1".
  if (Code < 0 || Code > kLastKeyCode) return std::to_string(Code);
  // Letters and digits end here, as 65 gives "A" and 48 gives "0". The table must be searched
  // before this, or the left arrow, 37, would show as "%".
  return std::string(1, static_cast<char>(Code));
}

}  // namespace qorvex
