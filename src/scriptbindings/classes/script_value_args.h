// Argument and result types of the "Classes" rows beyond the binding mechanism's own: values
// that the unit's objects keep as scripts give them.
//
//   TScriptPointerValue  a pointer's 32 bits, carried as they are: never resolved, so a handle
//                        of a freed object or any other value travels unchanged (TList).
//   TScriptSingleValue   a single as it is, NaN and infinities included (TFloatList, streams).
//   TScriptBooleanByte   a boolean's byte as it is, 2 included (TStream.ReadBoolean).
//   TUnusedArgument<T>   an argument of class T's script type that the routine never reads.
#pragma once

#include <cstdint>

#include "scriptbindings/binding_rows.h"

namespace qorvex::script_classes {

struct TScriptPointerValue {
  uint32_t Value = 0;
};
struct TScriptSingleValue {
  float Value = 0;
};
struct TScriptBooleanByte {
  uint8_t Value = 0;
};
template <class T>
struct TUnusedArgument {};

inline void Write(const TScriptHostCell& Cell, TScriptPointerValue Value) {
  Cell.SetHandle(Value.Value);
}
inline void Write(const TScriptHostCell& Cell, TScriptSingleValue Value) {
  Cell.SetFloat(Value.Value);
}
inline void Write(const TScriptHostCell& Cell, TScriptBooleanByte Value) {
  Cell.SetInteger(Value.Value);
}

}  // namespace qorvex::script_classes

namespace qorvex::binding_detail {

template <>
struct TArg<script_classes::TScriptPointerValue> {
  static constexpr TScriptParamShape Shape{TScriptKind::Pointer};
  static script_classes::TScriptPointerValue Read(const TScriptHostCell& Cell) {
    CheckKind(Cell, TScriptKind::Pointer);
    return {Cell.Handle()};
  }
};
template <>
struct TArg<script_classes::TScriptSingleValue> {
  static constexpr TScriptParamShape Shape{TScriptKind::Single};
  static script_classes::TScriptSingleValue Read(const TScriptHostCell& Cell) {
    CheckKind(Cell, TScriptKind::Single);
    return {static_cast<float>(Cell.Float())};
  }
};
template <>
struct TArg<script_classes::TScriptBooleanByte> {
  static constexpr TScriptParamShape Shape{TScriptKind::Boolean};
  static script_classes::TScriptBooleanByte Read(const TScriptHostCell& Cell) {
    CheckKind(Cell, TScriptKind::Boolean);
    return {static_cast<uint8_t>(Cell.Integer())};
  }
};
template <class T>
struct TArg<script_classes::TUnusedArgument<T>> {
  static constexpr TScriptParamShape Shape{TScriptKind::Object, false, &T::StaticScriptClass};
  static script_classes::TUnusedArgument<T> Read(const TScriptHostCell&) { return {}; }
};

}  // namespace qorvex::binding_detail
