#include <array>
#include <optional>

#include "script/global_variables.h"
#include "script/script_error.h"
#include "script/script_manager.h"
#include "scriptbindings/binding_limits.h"
#include "scriptbindings/classes/script_value_args.h"
#include "scriptbindings/service_binding_units.h"

namespace qorvex {

namespace {

using script_classes::TScriptBooleanByte;
using script_classes::TScriptPointerValue;
using script_classes::TScriptSingleValue;

// The character slot travels as a byte: the script language has no character type, so the
// declaration names it "Char", a byte.
constexpr TScriptTypeAlias kCharType{"Char", "byte"};

struct TScriptChar {
  char Value = '\0';
};

void Write(const TScriptHostCell& Cell, TScriptChar Value) {
  Cell.SetInteger(static_cast<uint8_t>(Value.Value));
}

}  // namespace

namespace binding_detail {

template <>
struct TArg<TScriptChar> {
  static constexpr TScriptParamShape Shape{TScriptKind::Integer, false, nullptr, &kCharType};
  static TScriptChar Read(const TScriptHostCell& Cell) {
    return {static_cast<char>(ReadInteger(Cell) & 0xFF)};
  }
};

}  // namespace binding_detail

namespace {

constexpr TGlobalVariableLimits kScriptLimits{kMaxScriptGlobalVariables, kMaxStoredScriptText,
                                              kMaxScriptGlobalVariableBytes};

TQorScript_GlobalVariables* Variables() {
  return ScriptManager == nullptr ? nullptr : &ScriptManager->Variables;
}

// The table a script setter of Name writes to; nil without a script manager. A setter that would
// pass the script limits (a new name too many or too long, the byte total) is a run-time error.
TQorScript_GlobalVariables* ForSetter(const std::string& Name,
                                      std::optional<size_t> StringBytes = std::nullopt) {
  TQorScript_GlobalVariables* Table = Variables();
  if (Table != nullptr && !Table->Fits(Name, kScriptLimits, StringBytes)) {
    throw EQorScriptError("Global variable limit reached");
  }
  return Table;
}

// A getter: the slot as the script type S; S's zero value without a script manager.
template <class S, auto Get>
S Read(const std::string& Name) {
  const TQorScript_GlobalVariables* Table = Variables();
  return Table == nullptr ? S{} : S{(Table->*Get)(Name)};
}

using V = TQorScript_GlobalVariables;

void SetI(const std::string& Name, int32_t Value) {
  if (V* Table = ForSetter(Name)) Table->SetInteger(Name, Value);
}
void SetF(const std::string& Name, TScriptSingleValue Value) {
  if (V* Table = ForSetter(Name)) Table->SetFloat(Name, Value.Value);
}
void SetS(const std::string& Name, const std::string& Value) {
  if (V* Table = ForSetter(Name, Value.size())) Table->SetString(Name, Value);
}
void SetP(const std::string& Name, TScriptPointerValue Value) {
  if (V* Table = ForSetter(Name)) Table->SetPointer(Name, Value.Value);
}
void SetB(const std::string& Name, bool Value) {
  if (V* Table = ForSetter(Name)) Table->SetBoolean(Name, Value ? 1 : 0);
}
void SetC(const std::string& Name, TScriptChar Value) {
  if (V* Table = ForSetter(Name)) Table->SetChar(Name, Value.Value);
}

std::vector<TScriptBindingRow> GlobalVariablesRows() {
  const std::array Rows{
      Free<&Read<int32_t, &V::GetInteger>>("GetGlobalVarI", "Name"),
      Free<&Read<TScriptSingleValue, &V::GetFloat>>("GetGlobalVarF", "Name"),
      Free<&Read<std::string, &V::GetString>>("GetGlobalVarS", "Name"),
      Free<&Read<TScriptPointerValue, &V::GetPointer>>("GetGlobalVarP", "Name"),
      Free<&Read<TScriptBooleanByte, &V::GetBoolean>>("GetGlobalVarB", "Name"),
      Free<&Read<TScriptChar, &V::GetChar>>("GetGlobalVarC", "Name"),
      Free<&SetI>("SetGlobalVarI", "Name, Value"),
      Free<&SetF>("SetGlobalVarF", "Name, Value"),
      Free<&SetS>("SetGlobalVarS", "Name, Value"),
      Free<&SetP>("SetGlobalVarP", "Name, Value"),
      Free<&SetB>("SetGlobalVarB", "Name, Value"),
      Free<&SetC>("SetGlobalVarC", "Name, Value"),
  };
  static_assert(std::tuple_size_v<decltype(Rows)> == 12);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& GlobalVariablesBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_GlobalVariables", "Qor_GlobalVariables",
                                       GlobalVariablesRows(), {},
                                       &RegisterBindingUnit<&GlobalVariablesBindingUnit>);
  return Unit;
}

}  // namespace qorvex
