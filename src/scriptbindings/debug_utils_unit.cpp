#include <fmt/format.h>

#include <string>
#include <array>
#include <string_view>

#include "script/number_conversion.h"
#include "script/regional_settings.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/classes/script_value_args.h"
#include "scriptbindings/service_binding_units.h"

namespace qorvex {

namespace {

using script_classes::TScriptBooleanByte;
using script_classes::TScriptPointerValue;
using script_classes::TScriptSingleValue;

// The log window keeps 200 lines and wraps each of them every frame: longer lines are cut.
constexpr size_t kMaxDebugLine = 4096;

// Caption, a blank and Value as one white line of the log window, cut to kMaxDebugLine bytes.
void AddLine(std::string_view Caption, std::string_view Value) {
  std::string Line(Caption.substr(0, kMaxDebugLine));
  if (Line.size() < kMaxDebugLine) Line += ' ';
  Line += Value.substr(0, kMaxDebugLine - Line.size());
  ScriptBindingRoots().AddLog(Line, "WHITE");
}

void WriteString(const std::string& Caption, const std::string& Value) { AddLine(Caption, Value); }
void WriteInt(const std::string& Caption, int32_t Value) {
  AddLine(Caption, std::to_string(Value));
}
// Any byte but 0 is True here, unlike the Boolean rule of the setters.
void WriteBool(const std::string& Caption, TScriptBooleanByte Value) {
  AddLine(Caption, Value.Value != 0 ? "True" : "False");
}
// Two decimals with thousands separators, as the System unit's FloatToStrF prints them ("NAN"
// and "INF" for the special values).
void WriteFloat(const std::string& Caption, TScriptSingleValue Value) {
  using namespace system_unit;
  AddLine(Caption, FloatToStrF(Value.Value, ffNumber, 10, 2, RegionalSettings()));
}
void WritePointer(const std::string& Caption, TScriptPointerValue Value) {
  AddLine(Caption, Value.Value == 0 ? "nil" : fmt::format("0x{:08X}", Value.Value));
}

std::vector<TScriptBindingRow> DebugUtilsRows() {
  const std::array Rows{
      Free<&WriteString>("Qor_Debug_WriteString", "Caption, Value"),
      Free<&WriteInt>("Qor_Debug_WriteInt", "Caption, Value"),
      Free<&WriteBool>("Qor_Debug_WriteBool", "Caption, Value"),
      Free<&WriteFloat>("Qor_Debug_WriteFloat", "Caption, Value"),
      Free<&WritePointer>("Qor_Debug_WritePointer", "Caption, Value"),
  };
  static_assert(std::tuple_size_v<decltype(Rows)> == 5);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& DebugUtilsBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_DebugUtils", "Qor_DebugUtils",
                                       DebugUtilsRows(), {},
                                       &RegisterBindingUnit<&DebugUtilsBindingUnit>);
  return Unit;
}

}  // namespace qorvex
