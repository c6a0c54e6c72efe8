// Host routines: native routines that scripts call through the opcode calex.
//
// Writing one:
//
//   void Qor_Example(TScriptHostCall& Call) {
//     const int64_t Count = Call.Arg(0).Integer();       // numeric argument in any width
//     const std::string& Name = Call.Arg(1).String();    // must be a string value
//     auto* Node = Call.Arg(2).ObjectAs<TNode>();        // live handle of TNode's script class
//                                                         // or a derived one; nil/stale is an error
//     Call.Arg(3).SetString(Name);                       // var parameter: the caller's variable
//     if (Count < 0) Call.Fail("Count must not be negative");  // run-time error of the script
//     Call.Result().SetInteger(Count + 1);               // stored in the result's own type
//     Call.RunTime().Suspended = true;                   // stop the run after this calex
//   }
//
// Arguments are the declared parameters in order (for a script class method, Arg(0) is the
// object). Every accessor checks its index, the value's kind and, for objects, the handle's
// liveness and class, and raises EQorScriptError otherwise; the machine reports it as
// "Error in opr: calex <message>" and ends the run. A routine relies on its declared arity.
// High() keeps the classic meaning: the parameter count when there are parameters (the classic
// address array ends in a nil element), -1 when there are none. Writes to value parameters
// change only the callee's copy. Routines are reached through 32-bit handles
// (ScriptHostProcHandle), because a calex operand has no room for an address; 0 means unbound.
#pragma once

#include <bit>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <type_traits>
#include <typeinfo>

#include "core/script_object.h"
#include "script/value.h"

namespace qorvex {

class TQorScript_RunTime;
class TQorScript_Stack;

// What dynamic_cast<T*> did with the last dynamic type it accepted from ObjectOrNilAs<T>: the
// cast's offset is the same for every object of one dynamic type, so the check costs one
// comparison of type_info addresses while a routine sees one kind of object. Per thread, as
// routines run on the thread of their runtime.
struct TScriptCastMemo {
  const std::type_info* Type = nullptr;
  std::ptrdiff_t Offset = 0;
};
template <class T>
constinit inline thread_local TScriptCastMemo ScriptCastMemo{};

// The object ObjectOrNilAs<T> found last, by its handle: a routine called on one object again and
// again finds it without a look-up, for as long as no handle turned stale (the registry's
// Unregistered() unchanged). Per thread, as ScriptCastMemo.
template <class T>
struct TScriptObjectMemo {
  uint32_t Handle = 0;  // 0: none (nil is never looked up)
  uint64_t Unregistered = 0;
  T* Object = nullptr;
};
template <class T>
constinit inline thread_local TScriptObjectMemo<T> ScriptObjectMemo{};

// An inline scalar of a stack slot as a host call shows it to its routine: a copy that goes back
// into the slot after the call. Slots hold only 32-bit kinds inline (integer, single, cardinal,
// and the handles of pointer and object values), whose bits are the whole value.
struct TScriptHostScalar {
  uint32_t Bits = 0;
  uint8_t Code = 0;
};

// A string argument that the machine's call passes as its variable's own record (the frame's
// slot shares it) instead of a copy: the first write through the argument gives the slot and
// the call a copy of it, so that the routine changes only its own copy, as with any argument.
struct TScriptHostBorrow {
  // The stack whose slot Slot holds the shared record; nil once the argument has a copy of its
  // own (held by Own, the slot's too where it still held the shared record).
  TQorScript_Stack* Stack = nullptr;
  int64_t Slot = 0;
  // The call's pointer to the argument's record.
  TQorScript_Value** Value = nullptr;
  TQorScript_ValueRef Own;
};

// One argument or the result of a host call: a checked view of a script value, held in a record
// or, for the machine's calls, in a scalar of the call.
class TScriptHostCell {
 public:
  // Index is the argument number, or kResultIndex for the function result.
  static constexpr int32_t kResultIndex = -1;
  TScriptHostCell(TQorScript_Value* Value, int32_t Index, TScriptHostBorrow* Borrow = nullptr)
      : Value_(Value), Borrow_(Borrow), Index_(Index) {}
  TScriptHostCell(TScriptHostScalar* Scalar, int32_t Index) : Scalar_(Scalar), Index_(Index) {}

  uint8_t TypeCode() const {
    return Scalar_ != nullptr ? Scalar_->Code : EffectiveTypeCode(*Value_);
  }
  // Numeric values; floats are rounded to even for Integer, integers exact for Float. The
  // machine's inline integers are read without a call.
  [[gnu::always_inline]] int64_t Integer() const {
    if (Scalar_ != nullptr && Scalar_->Code == ScriptType::Integer) {
      return static_cast<int32_t>(Scalar_->Bits);
    }
    return OutOfLine().AnyInteger();
  }
  long double Float() const {
    const uint8_t Code = TypeCode();
    if (!IsNumericType(Code)) FailKind("a number");
    return Scalar_ != nullptr ? ScalarNumber<long double>() : FloatOf(*Value_, Code);
  }
  // Float() rounded to double, read without the extended round trip where none is needed: every
  // kind but extended and int64 is exact in double, and those two are rounded once either way.
  double Double() const {
    if (Scalar_ != nullptr && IsNumericType(Scalar_->Code)) return ScalarNumber<double>();
    switch (TypeCode()) {
      case ScriptType::Single: return Value_->Get<float>();
      case ScriptType::Double: return Value_->Get<double>();
      case ScriptType::Integer: return Value_->Get<int32_t>();
      default: return static_cast<double>(Float());
    }
  }
  // A boolean is a byte; any non-zero number reads as true.
  bool Boolean() const;
  const std::string& String() const;
  // The string variable itself (created when missing), for routines that edit it in place.
  std::string& VarString() const;
  char Char() const;
  // The raw handle of a pointer or object value (0 = nil), for values that are only carried.
  uint32_t Handle() const {
    if (Scalar_ != nullptr && IsAddressType(Scalar_->Code)) return Scalar_->Bits;
    return OutOfLine().AnyHandle();
  }
  // The live script object of the handle, of T's script class or a derived one (T =
  // TScriptObject: of any class); nil is an error.
  template <class T>
  [[gnu::always_inline]] T* ObjectAs() const {
    T* Found = ObjectOrNilAs<T>();
    if (Found == nullptr) OutOfLine().FailNil();
    return Found;
  }
  // Like ObjectAs, but nil gives nullptr. Inline up to the memo, the look-up out of line.
  template <class T>
  [[gnu::always_inline]] T* ObjectOrNilAs() const {
    static_assert(std::is_base_of_v<TScriptObject, T>, "script objects derive from TScriptObject");
    if constexpr (std::is_same_v<T, TScriptObject>) {
      return AnyObjectOrNil();
    } else {
      const uint32_t ObjectHandle = Handle();
      if (ObjectHandle == 0) return nullptr;
      const TScriptObjectMemo<T>& Last = ScriptObjectMemo<T>;
      if (Last.Handle == ObjectHandle &&
          Last.Unregistered == ScriptObjectHandles().Unregistered()) {
        return Last.Object;
      }
      return OutOfLine().LookUpObjectAs<T>(ObjectHandle);
    }
  }

  // Writes keep the value's own type code: integers into an integer value (low bits), numbers
  // into a float value (rounded to its format), floats into an integer value (rounded to even).
  void SetInteger(int64_t Number) const {
    // The machine's inline integers are written without a call.
    if (Scalar_ != nullptr && Scalar_->Code == ScriptType::Integer) {
      Scalar_->Bits = static_cast<uint32_t>(Number);
    } else {
      OutOfLine().SetAnyInteger(Number);
    }
  }
  void SetFloat(long double Number) const {
    const uint8_t Code = TypeCode();
    if (Code == ScriptType::Single) {
      SetSingle(static_cast<float>(Number));
    } else if (IsFloatType(Code)) {
      qorvex::SetFloat(*Value_, Code, Number);
    } else {
      SetFloatAsInteger(Code, Number);
    }
  }
  // The same for a single or a double, without the extended round trip: the number is exact in
  // extended, so rounding it once into a single gives what rounding its extended form gives.
  template <class T>
    requires std::same_as<T, double> || std::same_as<T, float>
  void SetFloat(T Number) const {
    if (TypeCode() == ScriptType::Single) {
      SetSingle(static_cast<float>(Number));
    } else {
      SetFloat(static_cast<long double>(Number));
    }
  }
  void SetBoolean(bool Flag) const { SetInteger(Flag ? 1 : 0); }
  void SetString(const std::string& Text) const;
  void SetChar(char Character) const;
  void SetHandle(uint32_t Handle) const;
  // Stores the object's own handle (ScriptHandle()); nullptr and a closed object store nil.
  void SetObject(TScriptObject* Object) const;

  // "argument 2" or "result", for error texts.
  std::string Description() const;

 private:
  // A copy for the calls out of line of the inline paths above (none changes Value_): the cell
  // itself then needs no place in memory, and a routine's cells stay in registers.
  TScriptHostCell OutOfLine() const { return *this; }
  // LiveObjectAs, remembered in ScriptObjectMemo<T>.
  template <class T>
  [[gnu::noinline]] T* LookUpObjectAs(uint32_t ObjectHandle) const {
    const THandleRegistry& Registry = ScriptObjectHandles();
    T* Found = LiveObjectAs<T>(Registry, ObjectHandle);
    ScriptObjectMemo<T> = {ObjectHandle, Registry.Unregistered(), Found};
    return Found;
  }
  // The live object of a handle other than nil, of T's script class or a derived one; anything
  // else is an error.
  template <class T>
  T* LiveObjectAs(const THandleRegistry& Registry, uint32_t ObjectHandle) const {
    const THandleRegistry::TTarget Target =
        Registry.ResolveTarget(ObjectHandle, T::StaticScriptClass());
    if (Target.Object == nullptr) FailNotLive(T::StaticScriptClass().Name);
    auto* Found = static_cast<TScriptObject*>(Target.Object);
    // An object registered under the script class T declares itself is a T.
    constexpr bool DeclaresOwnClass =
        std::is_same_v<decltype(&T::ScriptClass), const THandleClass& (T::*)() const>;
    if constexpr (DeclaresOwnClass) {
      if (Target.Class == &T::StaticScriptClass()) return static_cast<T*>(Found);
    }
    // An object of the dynamic type the last cast accepted converts as that one did.
    const std::type_info& Type = typeid(*Found);
    TScriptCastMemo& Memo = ScriptCastMemo<T>;
    if (Memo.Type == &Type) {
      return reinterpret_cast<T*>(reinterpret_cast<char*>(Found) + Memo.Offset);
    }
    T* Typed = dynamic_cast<T*>(Found);
    if (Typed == nullptr) FailNotLive(T::StaticScriptClass().Name);
    Memo = {&Type, reinterpret_cast<char*>(Typed) - reinterpret_cast<char*>(Found)};
    return Typed;
  }
  TScriptObject* AnyObjectOrNil() const;
  // Handle() of every kind but the inline handle.
  uint32_t AnyHandle() const;
  // Integer() of every kind but the inline integer.
  int64_t AnyInteger() const;
  // SetInteger of every kind but the inline integer.
  void SetAnyInteger(int64_t Number) const;
  // SetFloat of a value that is not a float: rounded into an integer, else a failure.
  void SetFloatAsInteger(uint8_t Code, long double Number) const;
  // The number of a scalar cell, exact in T (double or extended).
  template <class T>
  T ScalarNumber() const {
    switch (Scalar_->Code) {
      case ScriptType::Single: return std::bit_cast<float>(Scalar_->Bits);
      case ScriptType::Cardinal: return static_cast<T>(Scalar_->Bits);
      default: return static_cast<T>(static_cast<int32_t>(Scalar_->Bits));
    }
  }
  // Stores the low bits of Bits that an integer cell holds.
  void StoreIntegerBits(uint64_t Bits) const;
  // Stores a single into a single cell.
  void SetSingle(float Number) const {
    if (Scalar_ != nullptr) {
      Scalar_->Bits = std::bit_cast<uint32_t>(Number);
    } else {
      Value_->Set(Number);
    }
  }
  [[noreturn]] void FailKind(const char* Expected) const;
  [[noreturn]] void FailNil() const;
  [[noreturn]] void FailNotLive(const char* ClassName) const;
  // The record a string is written into: a borrowed argument's copy, made first.
  [[gnu::always_inline]] TQorScript_Value& Writable() const {
    return Borrow_ == nullptr || Borrow_->Stack == nullptr ? *Value_ : CopyBorrowed();
  }
  TQorScript_Value& CopyBorrowed() const;

  // The record viewed, or nil for a scalar cell (a borrowed argument's copy once written).
  mutable TQorScript_Value* Value_ = nullptr;
  TScriptHostBorrow* Borrow_ = nullptr;
  TScriptHostScalar* Scalar_ = nullptr;
  int32_t Index_ = 0;
};

// The checked argument object a host routine receives.
class TScriptHostCall {
 public:
  // Args and Result (nil for a procedure) are the caller's: it holds their references, which
  // keep the records alive, for as long as the call runs. The machine may give the result as a
  // scalar of the call instead (see below).
  TScriptHostCall(TQorScript_RunTime& RunTime, std::span<const TQorScript_ValueRef> Args,
                  TQorScript_Value* Result, bool IsMethod, uint32_t MethodObject,
                  TScriptHostScalar* ResultScalar = nullptr)
      : RunTime_(RunTime),
        HeldArgs_(Args.data()),
        Count_(static_cast<int32_t>(Args.size())),
        Result_(Result),
        ResultScalar_(ResultScalar),
        IsMethod_(IsMethod),
        MethodObject_(MethodObject) {}
  // The machine's fixed-count calls: argument I is the record ArgValues[I] or, where that is nil,
  // the scalar of the call ArgScalars[I] (the copy of an inline slot); the result likewise.
  // Pointers, not cells, so that a routine reads each one as it was written.
  // Borrows (nil: none), for each argument: whether it is a borrowed string (TScriptHostBorrow).
  TScriptHostCall(TQorScript_RunTime& RunTime, std::span<TQorScript_Value* const> ArgValues,
                  TScriptHostScalar* const* ArgScalars, TQorScript_Value* Result,
                  TScriptHostScalar* ResultScalar, bool IsMethod, uint32_t MethodObject,
                  TScriptHostBorrow* Borrows = nullptr)
      : RunTime_(RunTime),
        ArgValues_(ArgValues.data()),
        ArgScalars_(ArgScalars),
        Borrows_(Borrows),
        Count_(static_cast<int32_t>(ArgValues.size())),
        Result_(Result),
        ResultScalar_(ResultScalar),
        IsMethod_(IsMethod),
        MethodObject_(MethodObject) {}
  // The machine's calls on inline slots alone: argument I is Args[I], the result ResultScalar
  // (nil for a procedure).
  TScriptHostCall(TQorScript_RunTime& RunTime, TScriptHostScalar* Args, int32_t Count,
                  TScriptHostScalar* ResultScalar)
      : RunTime_(RunTime),
        Scalars_(Args),
        Count_(Count),
        Result_(nullptr),
        ResultScalar_(ResultScalar),
        IsMethod_(false),
        MethodObject_(0) {}

  int32_t Count() const { return Count_; }
  int32_t High() const { return Count() > 0 ? Count() : -1; }
  // Argument Index; an index outside 0..High() is a run-time error.
  [[gnu::always_inline]] TScriptHostCell Arg(int32_t Index) const {
    if (Index < 0 || Index >= Count()) FailArgIndex(Index);
    if (Scalars_ != nullptr) return TScriptHostCell(Scalars_ + Index, Index);
    if (HeldArgs_ != nullptr) return TScriptHostCell(HeldArgs_[Index].Get(), Index);
    if (TQorScript_Value* Value = ArgValues_[Index]) {
      return TScriptHostCell(Value, Index, Borrows_ != nullptr ? Borrows_ + Index : nullptr);
    }
    return TScriptHostCell(ArgScalars_[Index], Index);
  }
  bool HasResult() const { return Result_ != nullptr || ResultScalar_ != nullptr; }
  // The function result; calling it in a procedure is a run-time error.
  [[gnu::always_inline]] TScriptHostCell Result() const {
    if (Result_ != nullptr) return TScriptHostCell(Result_, TScriptHostCell::kResultIndex);
    if (ResultScalar_ == nullptr) Fail("Host call: the routine has no result");
    return TScriptHostCell(ResultScalar_, TScriptHostCell::kResultIndex);
  }
  // The machine's calls on inline slots alone (the constructor of scalars): argument I is
  // ScalarArgs()[I], the result ScalarResult() (nil for a procedure), as Arg and Result give
  // them. ScalarArgs() is nil for every other call.
  TScriptHostScalar* ScalarArgs() const { return Scalars_; }
  TScriptHostScalar* ScalarResult() const { return ResultScalar_; }
  // Method form (calex Mode 2 or 3): the handle held by the top stack slot.
  bool IsMethod() const { return IsMethod_; }
  uint32_t MethodObject() const { return MethodObject_; }
  // The runtime that is running this call; set Suspended on it to pause the script.
  TQorScript_RunTime& RunTime() const { return RunTime_; }
  // Raises a run-time error with Message.
  [[noreturn]] void Fail(const std::string& Message) const;

 private:
  [[noreturn]] void FailArgIndex(int32_t Index) const;

  TQorScript_RunTime& RunTime_;
  // One of the three argument lists, by the constructor used.
  TScriptHostScalar* Scalars_ = nullptr;
  const TQorScript_ValueRef* HeldArgs_ = nullptr;
  TQorScript_Value* const* ArgValues_ = nullptr;
  TScriptHostScalar* const* ArgScalars_ = nullptr;
  TScriptHostBorrow* Borrows_ = nullptr;
  int32_t Count_;
  TQorScript_Value* Result_;
  TScriptHostScalar* ResultScalar_ = nullptr;
  bool IsMethod_;
  uint32_t MethodObject_;
};

using TScriptHostProc = void (*)(TScriptHostCall& Call);

// A host routine with the script name it is bound to.
struct TScriptHostRoutine {
  const char* Name;
  TScriptHostProc Proc;
};

// The handle of Proc in the process-wide routine table, added on first use; nil gives 0.
int32_t ScriptHostProcHandle(TScriptHostProc Proc);
// The routine behind Handle; nil for 0 and for handles that name no routine.
TScriptHostProc FindScriptHostProc(int32_t Handle);

}  // namespace qorvex
