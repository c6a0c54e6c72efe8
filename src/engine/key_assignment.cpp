/*
 * Keeps two process-wide tables, the held state of each key code and the two codes bound to each
 * action, and answers whether an action is held by looking its codes up in the first. Loading
 * overwrites both codes of every action, and saving writes them under the names that loading looks
 * for.
 */
#include "engine/key_assignment.h"

#include <optional>
#include <string>

#include "core/integer_text.h"
#include "platform/ini_file.h"

namespace qorvex {

namespace {

std::array<TKeyAssign, kKeyActionCount> DefaultAssignment() {
  std::array<TKeyAssign, kKeyActionCount> Keys{};
  for (size_t i = 0; i < kKeyActionCount; ++i) Keys[i] = KeyActions[i].Default;
  return Keys;
}

bool IsHeld(int32_t Key) {
  // Code 0 is within range and reads entry 0, so an unassigned slot counts as not held only while
  // nothing sets that entry.
  return Key >= 0 && static_cast<size_t>(Key) < kKeyStateCount &&
         KeyStates[static_cast<size_t>(Key)] != 0;
}

std::string KeyName(std::string_view Action, int Slot) {
  return std::string(Action) + (Slot == 1 ? "_Key1" : "_Key2");
}

int32_t ReadKey(const IniFile& Ini, std::string_view Section, const std::string& Name,
                int32_t Default) {
  const std::optional<std::string> Value = Ini.Find(Section, Name);
  return Value ? StrToIntDef(*Value, Default) : Default;
}

}  // namespace

std::array<uint8_t, kKeyStateCount> KeyStates{};
// KeyActions is a compile-time constant, so this copy does not depend on the order in which source
// files initialise their globals.
std::array<TKeyAssign, kKeyActionCount> KeyAssignment = DefaultAssignment();

bool IsKeyPressed(int32_t Key1, int32_t Key2) { return IsHeld(Key1) || IsHeld(Key2); }

bool IsKeyPressed(TKeyAction Action) {
  const TKeyAssign& Keys = KeysOf(Action);
  return IsKeyPressed(Keys.Key1, Keys.Key2);
}

void ReleaseKey(int32_t Key) {
  if (Key >= 0 && static_cast<size_t>(Key) < kKeyStateCount) KeyStates[static_cast<size_t>(Key)] = 0;
}

void LoadKeyAssignment(const IniFile& Ini, std::string_view Section) {
  for (size_t i = 0; i < kKeyActionCount; ++i) {
    const TKeyActionInfo& Action = KeyActions[i];
    // The fallback is the action's default, not its current key, so loading an empty section
    // resets every earlier change.
    KeyAssignment[i].Key1 = ReadKey(Ini, Section, KeyName(Action.Name, 1), Action.Default.Key1);
    KeyAssignment[i].Key2 = ReadKey(Ini, Section, KeyName(Action.Name, 2), Action.Default.Key2);
  }
}

void SaveKeyAssignment(IniFile& Ini, std::string_view Section) {
  for (size_t i = 0; i < kKeyActionCount; ++i) {
    Ini.WriteString(Section, KeyName(KeyActions[i].Name, 1), std::to_string(KeyAssignment[i].Key1));
    Ini.WriteString(Section, KeyName(KeyActions[i].Name, 2), std::to_string(KeyAssignment[i].Key2));
  }
}

}  // namespace qorvex
