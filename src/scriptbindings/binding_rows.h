// Binding rows: one row per script-visible name = {script name, host routine, signature}, made
// by templates from the C++ being bound, so that no unit handles cells by hand.
//
//   Method<&SetCaption>("TQor_GUI_Label.SetCaption")      // void SetCaption(TLabel&, TStoredText)
//   Free<&CreateLabel>("Qor_GUI_Create_Label", "Parent")  // TLabel* CreateLabel(TGUIObject*)
//   Getter<&TLabel::TextAlign, AsByte>("TQor_GUI_Label.GetTextAlign")
//   Setter<&TLabel::Color>("TQor_GUI_Label.SetColor")     // a TVec4f: four singles R, G, B, A
//
// Parameter and result types state the script types: T& (a live object of T's script class or a
// derived one; a method's first parameter is Self), T* (the same, nil allowed), TScriptObject*
// (any live object: "pointer"), TPointerTo<T> (a "pointer" that must be a live T), int32_t,
// TScriptByte and TScriptWord (integer, low 8 or 16 bits kept), float (single; NaN and
// infinities are refused), bool (True only for the byte 1), const std::string&, TStoredText (at
// most kMaxStoredScriptText bytes), TVar<float>&, TVar<int32_t>& and TVar<std::string>& (var
// parameters). An object result stores the object's own handle; TResultAs<T> declares T's class
// for an object of any class.
//
// Every routine checks the call's shape against its signature (cell count, result, no "of
// object" form), the result cell's kind and every argument before it calls the bound C++, so a
// spoofed declaration or a bad object is a run-time error that leaves the engine unchanged.
// Failure texts begin with the row's script name.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <utility>

#include "core/script_object.h"
#include "core/vector_math.h"
#include "script/host_routine.h"

namespace qorvex {

// Integer script values of which the engine keeps the low 8 or 16 bits.
struct TScriptByte {
  uint8_t Value = 0;
};
struct TScriptWord {
  uint16_t Value = 0;
};

// A string argument that the routine stores in an engine object.
struct TStoredText {
  const std::string& Text;
};

// An object result declared as T's script class that may hold a node of any class: a look-up
// that hands out whatever it found, as that object's own handle.
template <class T>
struct TResultAs {
  TScriptObject* Object = nullptr;
};

// An argument declared "pointer" that must be a live object of T's script class or a derived
// one: nil, a stale handle or an object of another class is a run-time error.
template <class T>
struct TPointerTo {
  T& Object;
};

// A var parameter: the caller's variable. Its kind is checked when the call is read.
template <class T>
class TVar {
 public:
  explicit TVar(const TScriptHostCell& Cell);
  // The variable's value, read as an argument of its kind is.
  T Get() const;
  void Set(const T& Value) const;

 private:
  TScriptHostCell Cell_;
};

// The script side of a parameter or result, for checks and declarations.
enum class TScriptKind : uint8_t { None, Integer, Single, Boolean, String, Pointer, Object };

using TScriptClassRef = const THandleClass& (*)();

// A type name that a unit's declaration defines over a script type ("Char = byte"), for values
// the script language has no type of.
struct TScriptTypeAlias {
  const char* Name;
  const char* Type;
};

struct TScriptParamShape {
  TScriptKind Kind = TScriptKind::None;
  bool IsVar = false;
  TScriptClassRef Class = nullptr;  // Object only
  // The declaration names the type so, and declares it in its type section; nil: the kind's type.
  const TScriptTypeAlias* Alias = nullptr;
};

struct TScriptRowSignature {
  bool IsMethod = false;
  TScriptClassRef SelfClass = nullptr;  // methods: the class whose method the row is
  std::span<const TScriptParamShape> Params;  // declared parameters after Self
  TScriptParamShape Result;  // Kind None for a procedure
};

struct TScriptBindingRow {
  const char* Name = nullptr;
  TScriptHostProc Proc = nullptr;
  const TScriptRowSignature* Signature = nullptr;
  // Parameter names for the declaration, separated by commas; nil gives plain names.
  const char* ParamNames = nullptr;
};

namespace binding_detail {

// Cell readers and writers shared by every row; failures raise EQorScriptError. The checks that
// every call makes are inline, their failures out of line.
[[noreturn]] void FailShape(const TScriptHostCall& Call, int32_t Cells, bool HasResult);
[[noreturn]] void FailKind(const TScriptHostCell& Cell, TScriptKind Kind);
[[noreturn]] void FailNotFinite(const TScriptHostCell& Cell);

[[gnu::always_inline]] inline bool KindFits(uint8_t Code, TScriptKind Kind) {
  switch (Kind) {
    case TScriptKind::Integer:
    case TScriptKind::Boolean: return IsIntegerType(Code);
    case TScriptKind::Single: return IsFloatType(Code);
    case TScriptKind::String: return Code == ScriptType::String || Code == ScriptType::StringLike;
    case TScriptKind::Pointer:
    case TScriptKind::Object: return IsAddressType(Code);
    case TScriptKind::None: break;
  }
  return false;
}
[[gnu::always_inline]] inline void CheckShape(const TScriptHostCall& Call, int32_t Cells,
                                              bool HasResult) {
  if (Call.IsMethod() || Call.Count() != Cells || Call.HasResult() != HasResult) {
    FailShape(Call, Cells, HasResult);
  }
}
[[gnu::always_inline]] inline void CheckKind(const TScriptHostCell& Cell, TScriptKind Kind) {
  // A copy for the failure: the cell itself then needs no place in memory.
  if (!KindFits(Cell.TypeCode(), Kind)) FailKind(TScriptHostCell(Cell), Kind);
}
inline int32_t ReadInteger(const TScriptHostCell& Cell) {
  return static_cast<int32_t>(static_cast<uint32_t>(Cell.Integer()));
}
inline float ReadSingle(const TScriptHostCell& Cell) {
  const auto Value = static_cast<float>(Cell.Float());
  if (!std::isfinite(Value)) FailNotFinite(Cell);
  return Value;
}
bool ReadBoolean(const TScriptHostCell& Cell);
const std::string& ReadStoredText(const TScriptHostCell& Cell);
// Rethrows Error as the run-time error of the row bound to Proc, its text led by the row's name.
[[noreturn]] void FailRow(TScriptHostProc Proc, const std::exception& Error);
// Remembers the script name of a row's routine for FailRow.
void NameRoutine(TScriptHostProc Proc, const char* Name);

template <class T>
struct TObjectClass {
  static constexpr TScriptClassRef Ref() {
    if constexpr (std::is_same_v<T, TScriptObject>) {
      return nullptr;
    } else {
      return &T::StaticScriptClass;
    }
  }
  static constexpr TScriptKind Kind =
      std::is_same_v<T, TScriptObject> ? TScriptKind::Pointer : TScriptKind::Object;
};

// How one C++ parameter type travels: its shape, and Read, giving what the call is passed.
template <class A>
struct TArg;
template <>
struct TArg<int32_t> {
  static constexpr TScriptParamShape Shape{TScriptKind::Integer};
  static int32_t Read(const TScriptHostCell& Cell) { return ReadInteger(Cell); }
};
template <>
struct TArg<TScriptByte> {
  static constexpr TScriptParamShape Shape{TScriptKind::Integer};
  static TScriptByte Read(const TScriptHostCell& Cell) {
    return {static_cast<uint8_t>(ReadInteger(Cell))};
  }
};
template <>
struct TArg<TScriptWord> {
  static constexpr TScriptParamShape Shape{TScriptKind::Integer};
  static TScriptWord Read(const TScriptHostCell& Cell) {
    return {static_cast<uint16_t>(ReadInteger(Cell))};
  }
};
template <>
struct TArg<float> {
  static constexpr TScriptParamShape Shape{TScriptKind::Single};
  static float Read(const TScriptHostCell& Cell) { return ReadSingle(Cell); }
};
template <>
struct TArg<bool> {
  static constexpr TScriptParamShape Shape{TScriptKind::Boolean};
  static bool Read(const TScriptHostCell& Cell) { return ReadBoolean(Cell); }
};
template <>
struct TArg<const std::string&> {
  static constexpr TScriptParamShape Shape{TScriptKind::String};
  static const std::string& Read(const TScriptHostCell& Cell) { return Cell.String(); }
};
template <>
struct TArg<TStoredText> {
  static constexpr TScriptParamShape Shape{TScriptKind::String};
  static TStoredText Read(const TScriptHostCell& Cell) { return {ReadStoredText(Cell)}; }
};
template <class T>
struct TArg<T&> {
  static constexpr TScriptParamShape Shape{TObjectClass<T>::Kind, false, TObjectClass<T>::Ref()};
  [[gnu::always_inline]] static T& Read(const TScriptHostCell& Cell) {
    return *Cell.ObjectAs<T>();
  }
};
template <class T>
struct TArg<T*> {
  static constexpr TScriptParamShape Shape{TObjectClass<T>::Kind, false, TObjectClass<T>::Ref()};
  [[gnu::always_inline]] static T* Read(const TScriptHostCell& Cell) {
    return Cell.ObjectOrNilAs<T>();
  }
};
template <class T>
struct TArg<TPointerTo<T>> {
  static constexpr TScriptParamShape Shape{TScriptKind::Pointer};
  static TPointerTo<T> Read(const TScriptHostCell& Cell) { return {*Cell.ObjectAs<T>()}; }
};
template <class T>
struct TArg<TVar<T>&> {
  static constexpr TScriptParamShape Shape{TArg<std::conditional_t<std::is_same_v<T, std::string>,
                                                                 const std::string&, T>>::Shape.Kind,
                                         true};
  static TVar<T> Read(const TScriptHostCell& Cell) { return TVar<T>(Cell); }
};

// How one C++ result type travels.
template <class R>
struct TResult {
  static constexpr TScriptParamShape Shape = TArg<R>::Shape;
};
template <>
struct TResult<void> {
  static constexpr TScriptParamShape Shape{};
};
template <>
struct TResult<std::string> {
  static constexpr TScriptParamShape Shape{TScriptKind::String};
};
template <class T>
struct TResult<TResultAs<T>> {
  static constexpr TScriptParamShape Shape{TScriptKind::Object, false, &T::StaticScriptClass};
};

inline void Write(const TScriptHostCell& Cell, int32_t Value) { Cell.SetInteger(Value); }
inline void Write(const TScriptHostCell& Cell, TScriptByte Value) { Cell.SetInteger(Value.Value); }
inline void Write(const TScriptHostCell& Cell, TScriptWord Value) { Cell.SetInteger(Value.Value); }
inline void Write(const TScriptHostCell& Cell, float Value) { Cell.SetFloat(Value); }
inline void Write(const TScriptHostCell& Cell, bool Value) { Cell.SetBoolean(Value); }
inline void Write(const TScriptHostCell& Cell, const std::string& Value) { Cell.SetString(Value); }
inline void Write(const TScriptHostCell& Cell, TScriptObject* Value) { Cell.SetObject(Value); }
template <class T>
void Write(const TScriptHostCell& Cell, TResultAs<T> Value) {
  Cell.SetObject(Value.Object);
}

template <class... A>
inline constexpr std::array<TScriptParamShape, sizeof...(A)> kParamSpecs{TArg<A>::Shape...};

template <bool IsMethod, TScriptClassRef SelfClass, class R, class... A>
inline constexpr TScriptRowSignature kSignature{IsMethod, SelfClass, std::span(kParamSpecs<A...>),
                                                TResult<R>::Shape};

// The host routine of Fn, whose parameters follow SelfCells unread cells (the object cell of a
// method that does not read it).
template <auto Fn, int32_t SelfCells>
struct TRoutine;
template <class R, class... A, R (*Fn)(A...), int32_t SelfCells>
struct TRoutine<Fn, SelfCells> {
  static void Run(TScriptHostCall& Call) {
    // The machine's calls on inline slots: once their shape is checked, every cell is a scalar
    // of the call, read without the general accessors' tests. Any other call takes the general
    // path, out of line there, so that the routine inlines on the scalars' path.
    if constexpr (kScalarCells) {
      TScriptHostScalar* const Scalars = Call.ScalarArgs();
      if (Scalars != nullptr && Call.Count() == kCells &&
          (Call.ScalarResult() != nullptr) == !std::is_void_v<R>) {
        RunOn(TScalarCells{Scalars, Call.ScalarResult()});
      } else {
        RunOnCall(Call);
      }
    } else {
      RunOn(Call);
    }
  }

 private:
  // Whether a call may hold every cell as a scalar: no string among them.
  static constexpr bool kScalarCells = ((TArg<A>::Shape.Kind != TScriptKind::String) && ...) &&
                                       TResult<R>::Shape.Kind != TScriptKind::String;
  // The cells of a call on scalars, as Arg and Result give them.
  struct TScalarCells {
    TScriptHostScalar* Args;
    TScriptHostScalar* ResultScalar;
    TScriptHostCell Arg(int32_t Index) const { return TScriptHostCell(Args + Index, Index); }
    TScriptHostCell Result() const {
      return TScriptHostCell(ResultScalar, TScriptHostCell::kResultIndex);
    }
  };
  static constexpr int32_t kCells = SelfCells + static_cast<int32_t>(sizeof...(A));
  // Cells: the call (its shape checked here), or its TScalarCells (checked by Run).
  template <class Cells>
  [[gnu::always_inline]] static void RunOn(const Cells& Call) {
    try {
      if constexpr (std::is_same_v<Cells, TScriptHostCall>) {
        CheckShape(Call, kCells, !std::is_void_v<R>);
      }
      if constexpr (!std::is_void_v<R>) CheckKind(Call.Result(), TResult<R>::Shape.Kind);
      Invoke(Call, std::index_sequence_for<A...>{});
    } catch (const std::exception& Error) {
      FailRow(&Run, Error);
    }
  }
  [[gnu::noinline]] static void RunOnCall(const TScriptHostCall& Call) { RunOn(Call); }
  template <class Cells, size_t... I>
  [[gnu::always_inline]] static void Invoke(const Cells& Call, std::index_sequence<I...>) {
    // Braced: every cell is read, in order, before Fn runs.
    std::tuple<decltype(TArg<A>::Read(Call.Arg(0)))...> Values{
        TArg<A>::Read(Call.Arg(SelfCells + static_cast<int32_t>(I)))...};
    if constexpr (std::is_void_v<R>) {
      Fn(std::get<I>(Values)...);
    } else {
      Write(Call.Result(), Fn(std::get<I>(Values)...));
    }
  }
};

template <class... A>
struct TFirst {
  using Type = void;
};
template <class F, class... Rest>
struct TFirst<F, Rest...> {
  using Type = F;
};

template <auto Fn>
struct TFunction;
template <class R, class... A, R (*Fn)(A...)>
struct TFunction<Fn> {
  using First = typename TFirst<A...>::Type;
  static constexpr size_t Arity = sizeof...(A);
  template <bool IsMethod, TScriptClassRef SelfClass, size_t Skip>
  static constexpr const TScriptRowSignature* Signature() {
    return SignatureFrom<IsMethod, SelfClass>(
        std::make_index_sequence<sizeof...(A) - Skip>{}, std::integral_constant<size_t, Skip>{});
  }

 private:
  template <bool IsMethod, TScriptClassRef SelfClass, size_t... I, size_t Skip>
  static constexpr const TScriptRowSignature* SignatureFrom(std::index_sequence<I...>,
                                                            std::integral_constant<size_t, Skip>) {
    return &kSignature<IsMethod, SelfClass, R,
                       std::tuple_element_t<I + Skip, std::tuple<A...>>...>;
  }
};

TScriptBindingRow MakeRow(const char* Name, TScriptHostProc Proc,
                          const TScriptRowSignature* Signature, const char* ParamNames);

// Field conversions: the script-side type (Script) and the two directions.
template <class Field>
struct TFieldOf;
template <class C, class F>
struct TFieldOf<F C::*> {
  using Class = C;
  using Type = F;
};

}  // namespace binding_detail

// A method: Fn's first parameter is Self (T& of the row's class).
template <auto Fn>
TScriptBindingRow Method(const char* Name, const char* ParamNames = nullptr) {
  using F = binding_detail::TFunction<Fn>;
  using Self = std::remove_reference_t<typename F::First>;
  static_assert(std::is_lvalue_reference_v<typename F::First> &&
                    std::is_base_of_v<TScriptObject, Self> && !std::is_same_v<Self, TScriptObject>,
                "a method's first parameter is Self, a reference to a script class");
  return binding_detail::MakeRow(Name, &binding_detail::TRoutine<Fn, 0>::Run,
                                 F::template Signature<true, &Self::StaticScriptClass, 1>(),
                                 ParamNames);
}

// A method of Class whose object cell is not read: Fn takes the declared parameters only.
template <class Class, auto Fn>
TScriptBindingRow SelfUnused(const char* Name, const char* ParamNames = nullptr) {
  using F = binding_detail::TFunction<Fn>;
  return binding_detail::MakeRow(Name, &binding_detail::TRoutine<Fn, 1>::Run,
                                 F::template Signature<true, &Class::StaticScriptClass, 0>(),
                                 ParamNames);
}

// A method of the script class Class whose Self is Fn's first parameter, an object of another
// class: a script type that names objects of that class (a node declared as a list).
template <class Class, auto Fn>
TScriptBindingRow MethodOf(const char* Name, const char* ParamNames = nullptr) {
  using F = binding_detail::TFunction<Fn>;
  static_assert(std::is_lvalue_reference_v<typename F::First>, "Self is a reference");
  return binding_detail::MakeRow(Name, &binding_detail::TRoutine<Fn, 0>::Run,
                                 F::template Signature<true, &Class::StaticScriptClass, 1>(),
                                 ParamNames);
}

// A free routine.
template <auto Fn>
TScriptBindingRow Free(const char* Name, const char* ParamNames = nullptr) {
  using F = binding_detail::TFunction<Fn>;
  return binding_detail::MakeRow(Name, &binding_detail::TRoutine<Fn, 0>::Run,
                                 F::template Signature<false, nullptr, 0>(), ParamNames);
}

// An empty row: registered, does nothing; Shape (a function type such as void(TLabel&, float))
// only states the declaration, a method's (name with a point) beginning with Self. A getter
// leaves the result cell as the machine prepared it.
template <class Shape>
TScriptBindingRow Empty(const char* Name, const char* ParamNames = nullptr);

// Field conversions naming the script side of a field: Script is the setter's argument type,
// Result the getter's.
template <class S>
struct TAsNumber {
  using Script = S;
  using Result = S;
  template <class F>
  static S ToScript(F Value) {
    if constexpr (std::is_class_v<S>) {
      return {static_cast<decltype(S::Value)>(Value)};
    } else {
      return static_cast<S>(Value);
    }
  }
  template <class F>
  static F FromScript(S Value) {
    if constexpr (std::is_class_v<S>) {
      return static_cast<F>(Value.Value);
    } else {
      return static_cast<F>(Value);
    }
  }
};
using AsSingle = TAsNumber<float>;
using AsInteger = TAsNumber<int32_t>;
using AsByte = TAsNumber<TScriptByte>;
using AsWord = TAsNumber<TScriptWord>;
struct AsBoolean {
  template <class F>
  static bool ToScript(F Value) { return Value != 0; }
  template <class F>
  static F FromScript(bool Value) { return static_cast<F>(Value ? 1 : 0); }
  using Script = bool;
  using Result = bool;
};
// The getter hands the stored text itself; the result cell copies it.
struct AsText {
  static const std::string& ToScript(const std::string& Value) { return Value; }
  template <class F>
  static F FromScript(TStoredText Value) { return Value.Text; }
  using Script = TStoredText;
  using Result = const std::string&;
};

// Writes Value into three var singles in the order X, Y, Z (engine doubles rounded to single).
template <class V>
void SetVarVector(TVar<float>& X, TVar<float>& Y, TVar<float>& Z, const V& Value) {
  X.Set(static_cast<float>(Value.x));
  Y.Set(static_cast<float>(Value.y));
  Z.Set(static_cast<float>(Value.z));
}

namespace binding_detail {

// Vectors and colours travel as three or four singles.
template <class V>
struct TVectorConv {
  static constexpr bool IsVec4 = std::is_same_v<V, TVec4f> || std::is_same_v<V, TVec4d>;
};
template <class Conv>
inline constexpr bool kIsVectorConv = false;
template <class V>
inline constexpr bool kIsVectorConv<TVectorConv<V>> = true;

// The conversion of a field type that names its script side itself.
template <class F>
auto DefaultConv() {
  if constexpr (std::is_same_v<F, float> || std::is_same_v<F, double>) {
    return AsSingle{};
  } else if constexpr (std::is_same_v<F, int32_t>) {
    return AsInteger{};
  } else if constexpr (std::is_same_v<F, bool>) {
    return AsBoolean{};
  } else if constexpr (std::is_same_v<F, std::string>) {
    return AsText{};
  } else {
    static_assert(std::is_same_v<F, TVec3f> || std::is_same_v<F, TVec3d> ||
                      std::is_same_v<F, TVec4f> || std::is_same_v<F, TVec4d>,
                  "name the script side of this field (AsByte, AsWord, AsBoolean, ...)");
    return TVectorConv<F>{};
  }
}

template <auto Field, class Conv>
struct TFieldRoutines {
  using C = typename TFieldOf<decltype(Field)>::Class;
  using F = typename TFieldOf<decltype(Field)>::Type;
  static typename Conv::Result Get(C& Self) {
    return Conv::ToScript(Self.*Field);
  }
  static void Set(C& Self, typename Conv::Script Value) {
    Self.*Field = Conv::template FromScript<F>(Value);
  }
};

template <auto Field, class V>
struct TFieldRoutines<Field, TVectorConv<V>> {
  using C = typename TFieldOf<decltype(Field)>::Class;
  using E = decltype(V{}.x);
  static void Get3(C& Self, TVar<float>& X, TVar<float>& Y, TVar<float>& Z) {
    SetVarVector(X, Y, Z, Self.*Field);
  }
  static void Set3(C& Self, float X, float Y, float Z) {
    V& Value = Self.*Field;
    Value.x = static_cast<E>(X);
    Value.y = static_cast<E>(Y);
    Value.z = static_cast<E>(Z);
  }
  static void Get4(C& Self, TVar<float>& R, TVar<float>& G, TVar<float>& B, TVar<float>& A) {
    Get3(Self, R, G, B);
    A.Set(static_cast<float>((Self.*Field).w));
  }
  static void Set4(C& Self, float R, float G, float B, float A) {
    Set3(Self, R, G, B);
    (Self.*Field).w = static_cast<E>(A);
  }
};

template <auto Field>
using TDefaultConvOf = decltype(DefaultConv<typename TFieldOf<decltype(Field)>::Type>());

}  // namespace binding_detail

// The getter of a field: a function of the field's script type, or for a vector or colour a
// procedure with three or four var singles (X, Y, Z or R, G, B, A).
template <auto Field, class Conv = binding_detail::TDefaultConvOf<Field>>
TScriptBindingRow Getter(const char* Name, const char* ParamNames = nullptr) {
  using R = binding_detail::TFieldRoutines<Field, Conv>;
  if constexpr (!binding_detail::kIsVectorConv<Conv>) {
    return Method<&R::Get>(Name, ParamNames);
  } else if constexpr (Conv::IsVec4) {
    return Method<&R::Get4>(Name, ParamNames != nullptr ? ParamNames : "R, G, B, A");
  } else {
    return Method<&R::Get3>(Name, ParamNames != nullptr ? ParamNames : "X, Y, Z");
  }
}

// The setter of a field: a procedure of one argument of the field's script type, or three or
// four singles for a vector or colour.
template <auto Field, class Conv = binding_detail::TDefaultConvOf<Field>>
TScriptBindingRow Setter(const char* Name, const char* ParamNames = nullptr) {
  using R = binding_detail::TFieldRoutines<Field, Conv>;
  if constexpr (!binding_detail::kIsVectorConv<Conv>) {
    return Method<&R::Set>(Name, ParamNames != nullptr ? ParamNames : "Value");
  } else if constexpr (Conv::IsVec4) {
    return Method<&R::Set4>(Name, ParamNames != nullptr ? ParamNames : "R, G, B, A");
  } else {
    return Method<&R::Set3>(Name, ParamNames != nullptr ? ParamNames : "X, Y, Z");
  }
}

// ---- implementation of the templates above ----

template <class T>
TVar<T>::TVar(const TScriptHostCell& Cell) : Cell_(Cell) {
  if constexpr (std::is_same_v<T, std::string>) {
    binding_detail::CheckKind(Cell, TScriptKind::String);
  } else if constexpr (std::is_same_v<T, float>) {
    binding_detail::CheckKind(Cell, TScriptKind::Single);
  } else {
    binding_detail::CheckKind(Cell, TScriptKind::Integer);
  }
}

template <class T>
T TVar<T>::Get() const {
  if constexpr (std::is_same_v<T, std::string>) {
    return Cell_.String();
  } else if constexpr (std::is_same_v<T, float>) {
    return binding_detail::ReadSingle(Cell_);
  } else {
    return binding_detail::ReadInteger(Cell_);
  }
}

template <class T>
void TVar<T>::Set(const T& Value) const {
  binding_detail::Write(Cell_, Value);
}

namespace binding_detail {

template <class Shape>
struct TEmpty;
template <class R, class... A>
struct TEmpty<R(A...)> {
  static void Run(TScriptHostCall&) {}
  static constexpr const TScriptRowSignature* FreeSignature() {
    return &kSignature<false, nullptr, R, A...>;
  }
  // The method form: the first parameter is Self; nil when it is no object.
  static constexpr const TScriptRowSignature* MethodSignature() {
    if constexpr (sizeof...(A) > 0) {
      return MethodSignatureOf<A...>();
    } else {
      return nullptr;
    }
  }

 private:
  template <class Self, class... P>
  static constexpr const TScriptRowSignature* MethodSignatureOf() {
    if constexpr (TArg<Self>::Shape.Kind == TScriptKind::Object) {
      return &kSignature<true, TArg<Self>::Shape.Class, R, P...>;
    } else {
      return nullptr;
    }
  }
};

}  // namespace binding_detail

template <class Shape>
TScriptBindingRow Empty(const char* Name, const char* ParamNames) {
  using E = binding_detail::TEmpty<Shape>;
  const bool IsMethod = std::string_view(Name).find('.') != std::string_view::npos;
  return binding_detail::MakeRow(Name, &E::Run,
                                 IsMethod ? E::MethodSignature() : E::FreeSignature(), ParamNames);
}

}  // namespace qorvex
