// TQorScript_Value: the one data record of the script machine.
//
// Every variable, parameter, temporary, return address and result is a heap value carrying its
// own type code (ScriptType below) and up to 16 payload bytes (the widest kind is the 80-bit
// extended, which occupies 16 bytes in memory on x86-64). Payload bytes beyond a kind's width
// are zero or left over from an earlier kind; readers go through the typed helpers here, which
// use memcpy and therefore never type-pun.
//
// Ownership: a value is reference-counted. NewValue hands out one reference; every stack slot,
// alias and kept-values entry that refers to the record holds one more (TQorScript_ValueRef);
// FreeValue drops one and frees the record with the last. Freed records go to a per-thread pool
// that NewValue takes from, so pushing and popping allocate nothing in the steady state; a taken
// record is indistinguishable from a new one (zero payload, no TypeRef, no string variable).
//
// A string value's string variable lives outside the payload (StringVar) and goes with the record
// whatever its final type code, so a value retyped by CopyValue never leaks it. Copies share the
// variable's holder and only EnsureStringVar (the one way to get a writable string) gives a
// record a private copy first, so copying a string costs nothing until one side changes it and
// every copy still behaves as an independent string.
//
// Object values (pointer 13, class 25) hold 32-bit handles of ScriptObjectHandles(), 0 = nil,
// never addresses; nothing in a compiled program can forge one.
#pragma once

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <string>
#include <type_traits>

// Its poisoning macros do nothing in a build without AddressSanitizer.
#include <sanitizer/asan_interface.h>

namespace qorvex {

static_assert(std::numeric_limits<long double>::digits == 64,
              "script floats need the 80-bit extended format of x86-64 long double");

// Type codes of script values. Names follow the script types that produce them; the others
// appear only through value operations.
namespace ScriptType {
inline constexpr uint8_t Byte = 1;  // also boolean: 1 true, 0 false
inline constexpr uint8_t ShortInt = 2;
inline constexpr uint8_t Word = 3;
inline constexpr uint8_t SmallInt = 4;
inline constexpr uint8_t Cardinal = 5;  // also return addresses
inline constexpr uint8_t Integer = 6;
inline constexpr uint8_t Single = 7;  // single, float, double, extended all declare this
inline constexpr uint8_t Double = 8;
inline constexpr uint8_t Extended = 9;
inline constexpr uint8_t String = 10;
inline constexpr uint8_t Pointer = 13;
inline constexpr uint8_t Int64 = 17;
inline constexpr uint8_t Char = 19;
inline constexpr uint8_t StringLike = 23;  // copied like a string, nothing else
inline constexpr uint8_t FloatCheck = 24;  // a compiler-only floating kind; no operation
inline constexpr uint8_t Object = 25;
inline constexpr uint8_t Raw32 = 129;  // copied like an integer, nothing else
}  // namespace ScriptType

// 1 to 6, 17
inline bool IsIntegerType(uint8_t Code) {
  return (Code >= ScriptType::Byte && Code <= ScriptType::Integer) || Code == ScriptType::Int64;
}
// 7 to 9
inline bool IsFloatType(uint8_t Code) {
  return Code >= ScriptType::Single && Code <= ScriptType::Extended;
}
inline bool IsNumericType(uint8_t Code) { return IsIntegerType(Code) || IsFloatType(Code); }
inline bool IsAddressType(uint8_t Code) {
  return Code == ScriptType::Pointer || Code == ScriptType::Object;
}

// What a value needs of a type the compiler declared: its type code. Compiler constants carry
// one as TypeRef; values that the machine makes never do.
class TQorScript_DeclaredType {
 public:
  virtual ~TQorScript_DeclaredType() = default;
  virtual uint8_t DeclaredTypeCode() const = 0;
};

class TQorScript_ValueRef;

struct TQorScript_Value {
  const TQorScript_DeclaredType* TypeRef = nullptr;
  uint8_t TypeCode = 0;
  alignas(16) unsigned char Payload[16] = {};
  // The string variable, nil until first needed; shared with copies until one of them writes.
  std::shared_ptr<std::string> StringVar;
  int32_t RefCount = 1;

  template <class T>
  T Get() const {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(Payload));
    T Result;
    std::memcpy(&Result, Payload, sizeof(T));
    return Result;
  }
  template <class T>
  void Set(T Data) {
    static_assert(std::is_trivially_copyable_v<T> && sizeof(T) <= sizeof(Payload));
    std::memcpy(Payload, &Data, sizeof(T));
  }
};

// The type code of TypeRef when present, else TypeCode.
inline uint8_t EffectiveTypeCode(const TQorScript_Value& Value) {
  return Value.TypeRef != nullptr ? Value.TypeRef->DeclaredTypeCode() : Value.TypeCode;
}

// Freed records waiting for reuse, linked through their payloads. Values never cross threads
// (every runtime runs on one), so each thread keeps its own pool without locking. The cap bounds
// what a burst of values (a deep recursion, a large stack) keeps after it is gone. Under
// AddressSanitizer pooled records are poisoned, so a use after FreeValue is still caught.
// Taking and putting are inline, as the machine does both at nearly every step; value.cpp makes
// new records, drops string variables and drains the pool when the thread ends.
struct TQorScript_ValuePool {
  TQorScript_Value* Head = nullptr;
  // Records the pool may still take. 0 until the first put of a thread sets up the drain, and
  // again once the drain ran, so both cases take the slow path.
  int32_t Room = 0;
};
inline constexpr int32_t kValuePoolCapacity = 4096;
// Trivially destructible and constant-initialised: reaching it costs no initialisation check.
extern constinit thread_local TQorScript_ValuePool ScriptValuePool;

// Gives a used record without a string variable the state of a new one.
[[gnu::always_inline]] inline void ClearValueRecord(TQorScript_Value& Value, uint8_t Code) {
  Value.TypeRef = nullptr;
  Value.TypeCode = Code;
  std::memset(Value.Payload, 0, sizeof Value.Payload);
  Value.RefCount = 1;
}
// Takes the first pooled record; nullptr when the pool is empty.
[[gnu::always_inline]] inline TQorScript_Value* TakePooledValue() {
  TQorScript_ValuePool& Pool = ScriptValuePool;
  TQorScript_Value* Value = Pool.Head;
  if (Value == nullptr) return nullptr;
  ASAN_UNPOISON_MEMORY_REGION(Value, sizeof *Value);
  std::memcpy(&Pool.Head, Value->Payload, sizeof Pool.Head);
  ++Pool.Room;
  return Value;
}
// Puts a record without a string variable into a pool that has room.
[[gnu::always_inline]] inline void PutPooledValue(TQorScript_Value* Value) {
  TQorScript_ValuePool& Pool = ScriptValuePool;
  std::memcpy(Value->Payload, &Pool.Head, sizeof Pool.Head);
  Pool.Head = Value;
  --Pool.Room;
  ASAN_POISON_MEMORY_REGION(Value, sizeof *Value);
}

// NewValue when the pool is empty.
TQorScript_Value* AllocateValue(uint8_t Code);
[[gnu::always_inline]] inline TQorScript_Value* NewValue(uint8_t Code) {
  TQorScript_Value* Value = TakePooledValue();
  if (Value == nullptr) return AllocateValue(Code);
  ClearValueRecord(*Value, Code);
  return Value;
}
// Makes Slot hold a value as NewValue(Code) makes it, and returns that value. A record that Slot
// alone refers to is reset in place instead of being freed and replaced: nothing can tell the
// difference, and the machine saves a trip through the pool.
TQorScript_Value& RenewValue(TQorScript_ValueRef& Slot, uint8_t Code);
// Copies Source's effective type and content into Dest in place (every alias sees it); Dest
// takes Source's type code unless it has a TypeRef.
void CopyAnyValue(const TQorScript_Value& Source, TQorScript_Value& Dest);
// What CopyValue does with a plain 32-bit integer source holding Bits.
inline void CopyInteger(uint32_t Bits, TQorScript_Value& Dest) {
  Dest.Set(Bits);
  if (Dest.TypeRef == nullptr) Dest.TypeCode = ScriptType::Integer;
}
// CopyAnyValue, with the plain 32-bit kinds (most copies a loop makes) copied inline.
[[gnu::always_inline]] inline void CopyValue(const TQorScript_Value& Source,
                                              TQorScript_Value& Dest) {
  const uint8_t Code = Source.TypeCode;
  if (Source.TypeRef == nullptr &&
      (Code == ScriptType::Integer || Code == ScriptType::Single || Code == ScriptType::Cardinal)) {
    Dest.Set(Source.Get<uint32_t>());
    if (Dest.TypeRef == nullptr) Dest.TypeCode = Code;
    return;
  }
  CopyAnyValue(Source, Dest);
}
// RecycleValue for a record with a string variable, a pool that is full or a thread's first put.
void RecycleValueSlowly(TQorScript_Value* Value);
// Releases a record whose last reference is gone, with its string variable; only FreeValue calls
// it.
[[gnu::always_inline]] inline void RecycleValue(TQorScript_Value* Value) {
  const TQorScript_ValuePool& Pool = ScriptValuePool;
  if (Value->StringVar != nullptr || Pool.Room <= 0) {
    RecycleValueSlowly(Value);
  } else {
    PutPooledValue(Value);
  }
}
// Drops one reference; the last frees the record and its string variable. Nil does nothing.
[[gnu::always_inline]] inline void FreeValue(TQorScript_Value* Value) {
  if (Value != nullptr && --Value->RefCount == 0) RecycleValue(Value);
}
// Adds one reference.
inline void RetainValue(TQorScript_Value* Value) {
  if (Value != nullptr) ++Value->RefCount;
}
// Fills Value from an instruction's operands. Object codes always store nil.
void StoreAnyOperand(TQorScript_Value& Value, int32_t A, int32_t B, uint8_t Code);
// StoreAnyOperand, with the 32-bit constants of loops, counters, return addresses and singles
// (whose bits A is) stored inline.
inline void StoreOperand(TQorScript_Value& Value, int32_t A, int32_t B, uint8_t Code) {
  if (Code == ScriptType::Integer || Code == ScriptType::Cardinal || Code == ScriptType::Single) {
    Value.TypeCode = Code;
    Value.Set(A);
    return;
  }
  StoreAnyOperand(Value, A, B, Code);
}
// Whether Value equals the operand bits (A, B) as StoreOperand would read them for its code;
// the machine asks only with zero. Floats compare like the x87: unordered counts as equal.
bool EqualsOperand(const TQorScript_Value& Value, int32_t A, int32_t B);
// The cell a host routine sees: the payload for numeric, char and object codes, the string
// variable for strings (nil when there is none; made private first, as the host may write it),
// nil for every other code.
void* ValueDataPointer(TQorScript_Value& Value);

// The string variable for writing: created empty when missing, made private to this record when
// it is shared with copies. Capacity is the size the caller is about to grow it to, reserved
// when a private copy has to be made.
std::string& EnsureStringVar(TQorScript_Value& Value, size_t Capacity = 0);
// The string of a value, empty when it has no string variable.
const std::string& StringOf(const TQorScript_Value& Value);

// Numbers as their kind means them. IntegerOf needs an integer code: every integer kind fits in
// int64 because the unsigned ones are at most 32 bits wide. FloatOf converts any numeric kind to
// extended exactly.
// The two-argument forms take Value's effective code from a caller that already has it; the
// operators run them for every instruction.
inline int64_t IntegerOf(const TQorScript_Value& Value, uint8_t Code) {
  switch (Code) {
    case ScriptType::Byte: return Value.Get<uint8_t>();
    case ScriptType::ShortInt: return Value.Get<int8_t>();
    case ScriptType::Word: return Value.Get<uint16_t>();
    case ScriptType::SmallInt: return Value.Get<int16_t>();
    case ScriptType::Cardinal: return Value.Get<uint32_t>();
    case ScriptType::Integer: return Value.Get<int32_t>();
    case ScriptType::Int64: return Value.Get<int64_t>();
    default: return 0;
  }
}
inline int64_t IntegerOf(const TQorScript_Value& Value) {
  return IntegerOf(Value, EffectiveTypeCode(Value));
}
// The two-argument forms take Value's effective code from a caller that already has it.
inline long double FloatOf(const TQorScript_Value& Value, uint8_t Code) {
  switch (Code) {
    case ScriptType::Single: return Value.Get<float>();
    case ScriptType::Double: return Value.Get<double>();
    case ScriptType::Extended: return Value.Get<long double>();
    default: return static_cast<long double>(IntegerOf(Value, Code));  // exact: 64-bit mantissa
  }
}
inline long double FloatOf(const TQorScript_Value& Value) {
  return FloatOf(Value, EffectiveTypeCode(Value));
}
// Stores the low bits of Bits that the integer code of Value holds (little-endian: the low bytes
// of Bits are the narrower integer).
inline void SetIntegerBits(TQorScript_Value& Value, uint8_t Code, uint64_t Bits) {
  switch (Code) {
    case ScriptType::Byte:
    case ScriptType::ShortInt: Value.Set(static_cast<uint8_t>(Bits)); break;
    case ScriptType::Word:
    case ScriptType::SmallInt: Value.Set(static_cast<uint16_t>(Bits)); break;
    case ScriptType::Cardinal:
    case ScriptType::Integer: Value.Set(static_cast<uint32_t>(Bits)); break;
    default: Value.Set(Bits); break;
  }
}
inline void SetIntegerBits(TQorScript_Value& Value, uint64_t Bits) {
  SetIntegerBits(Value, EffectiveTypeCode(Value), Bits);
}
// Stores Number rounded to the floating format of Value's code; nothing for other codes.
inline void SetFloat(TQorScript_Value& Value, uint8_t Code, long double Number) {
  switch (Code) {
    case ScriptType::Single: Value.Set(static_cast<float>(Number)); break;
    case ScriptType::Double: Value.Set(static_cast<double>(Number)); break;
    case ScriptType::Extended: Value.Set(Number); break;
    default: break;
  }
}
inline void SetFloat(TQorScript_Value& Value, long double Number) {
  SetFloat(Value, EffectiveTypeCode(Value), Number);
}

// Shared ownership of a value record: holds one reference; copying retains, destruction frees.
class TQorScript_ValueRef {
 public:
  TQorScript_ValueRef() = default;
  // Takes over one reference that the caller holds (for instance from NewValue).
  explicit TQorScript_ValueRef(TQorScript_Value* Adopted) : Value_(Adopted) {}
  TQorScript_ValueRef(const TQorScript_ValueRef& Other) : Value_(Other.Value_) {
    RetainValue(Value_);
  }
  TQorScript_ValueRef(TQorScript_ValueRef&& Other) noexcept : Value_(Other.Value_) {
    Other.Value_ = nullptr;
  }
  [[gnu::always_inline]] TQorScript_ValueRef& operator=(TQorScript_ValueRef Other) noexcept {
    std::swap(Value_, Other.Value_);
    return *this;
  }
  [[gnu::always_inline]] ~TQorScript_ValueRef() { FreeValue(Value_); }

  TQorScript_Value* Get() const { return Value_; }
  TQorScript_Value* operator->() const { return Value_; }
  TQorScript_Value& operator*() const { return *Value_; }
  explicit operator bool() const { return Value_ != nullptr; }
  [[gnu::always_inline]] void Reset() { *this = TQorScript_ValueRef(); }

 private:
  TQorScript_Value* Value_ = nullptr;
};

// A fresh record holding a copy of Source.
[[gnu::always_inline]] inline TQorScript_ValueRef CopyOfValue(const TQorScript_Value& Source) {
  TQorScript_ValueRef Copy(NewValue(Source.TypeCode));
  CopyValue(Source, *Copy);
  return Copy;
}

}  // namespace qorvex
