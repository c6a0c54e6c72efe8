#pragma once
// The held-key table and the key assignment of the viewer.
//
// KeyStates: one byte per Windows virtual-key code 0..255, 1 while the key is held. The mouse
// buttons use the codes 1 (left), 2 (right) and 4 (middle); the wheel uses two pseudo keys,
// 251 (turned away from the user) and 252 (towards the user), which the player layer clears
// after each frame's input step.
//
// KeyAssignment: the two keys (Key1, Key2) of each of the 17 configurable actions, starting at
// the defaults of KeyActions. 0 means no key. Codes come from "config.ini" and may be any
// integer: IsKeyPressed treats a code outside 0..255 as not held.
//
// The section of "config.ini" holds the 34 integers as action name + "_Key1" / "_Key2", in
// the order of KeyActions. Process-wide; main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace qorvex {

class IniFile;

inline constexpr size_t kKeyStateCount = 256;
// Mouse buttons and wheel pseudo keys in KeyStates.
inline constexpr int32_t kKeyMouseLeft = 1;
inline constexpr int32_t kKeyMouseRight = 2;
inline constexpr int32_t kKeyMouseMiddle = 4;
inline constexpr int32_t kKeyWheelAway = 251;
inline constexpr int32_t kKeyWheelTowards = 252;

extern std::array<uint8_t, kKeyStateCount> KeyStates;

// The actions in the stored order ("config.ini" lists ScreenShot before NextSong).
enum class TKeyAction : uint8_t {
  MoveForward,
  MoveBackward,
  StrafeLeft,
  StrafeRight,
  Run,
  RunToggle,
  TurnLeft,
  TurnRight,
  Jump,
  NextWeapon,
  PrevWeapon,
  Fireweapon,
  Say,
  OpenLobby,
  Escape,
  ScreenShot,
  NextSong,
};
inline constexpr size_t kKeyActionCount = 17;

struct TKeyAssign {
  int32_t Key1 = 0;
  int32_t Key2 = 0;
  bool operator==(const TKeyAssign&) const = default;
};

// An action's name (the stem of its INI keys) and its default keys.
struct TKeyActionInfo {
  std::string_view Name;
  TKeyAssign Default;
};

// Indexed by TKeyAction.
inline constexpr std::array<TKeyActionInfo, kKeyActionCount> KeyActions{{
    {"MoveForward", {87, 38}},    // W, Up
    {"MoveBackward", {83, 40}},   // S, Down
    {"StrafeLeft", {65, 37}},     // A, Left
    {"StrafeRight", {68, 39}},    // D, Right
    {"Run", {16, 0}},             // Shift
    {"RunToggle", {20, 0}},       // Caps Lock
    {"TurnLeft", {81, 46}},       // Q, Delete
    {"TurnRight", {69, 34}},      // E, Page Down
    {"Jump", {32, kKeyMouseRight}},          // Space
    {"NextWeapon", {81, kKeyWheelTowards}},  // Q
    {"PrevWeapon", {69, kKeyWheelAway}},     // E
    {"Fireweapon", {kKeyMouseLeft, 17}},     // Ctrl
    {"Say", {84, 90}},            // T, Z
    {"OpenLobby", {112, 0}},      // F1
    {"Escape", {27, 0}},          // Esc
    {"ScreenShot", {123, 0}},     // F12
    {"NextSong", {78, 0}},        // N
}};
static_assert(KeyActions.size() == static_cast<size_t>(TKeyAction::NextSong) + 1);

extern std::array<TKeyAssign, kKeyActionCount> KeyAssignment;

inline TKeyAssign& KeysOf(TKeyAction Action) { return KeyAssignment[static_cast<size_t>(Action)]; }

// The held state of Key1; when that is not held, of Key2. Codes outside 0..255 are never held.
bool IsKeyPressed(int32_t Key1, int32_t Key2);
bool IsKeyPressed(TKeyAction Action);
// KeyStates[Key] := 0 for a code within 0..255; nothing otherwise.
void ReleaseKey(int32_t Key);

// Every action's keys from Section (a missing or unreadable value gives the default).
void LoadKeyAssignment(const IniFile& Ini, std::string_view Section);
// Writes the 34 values into Section in the stored order.
void SaveKeyAssignment(IniFile& Ini, std::string_view Section);

// The fixed keys of the developer functions, with their labels on the input options page. They
// are not configurable and never stored.
struct TDebugKey {
  int32_t Key;
  std::string_view Label;
};
inline constexpr std::array<TDebugKey, 9> DebugKeys{{
    {113, "Collision check"},   // F2
    {114, "Mouse capture"},     // F3
    {115, "Enable lighting"},   // F4
    {116, "Disable lighting"},  // F5
    {117, "Respawn"},           // F6
    {118, "Change vSync"},      // F7
    {119, "Reflections"},       // F8
    {120, "Show debug info"},   // F9
    {122, "Switch Bloom"},      // F11: listed, no effect
}};

}  // namespace qorvex
