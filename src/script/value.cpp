#include "script/value.h"

#include <algorithm>
#include <bit>

namespace qorvex {

namespace {

const std::string kEmptyString;

// The pool is trivially destructible; a separate object, set up on the first put of a thread,
// drains it when the thread ends.
struct TValuePoolDrain {
  ~TValuePoolDrain() {
    while (TQorScript_Value* Value = TakePooledValue()) delete Value;
    ScriptValuePool.Room = 0;  // records freed later in this thread's exit are deleted
  }
};

// Whether this thread's pool has its drain; the pool takes records only from then on.
constinit thread_local bool DrainArranged = false;

// Bytes CopyValue moves for the plain (non-string) codes; 0 means nothing is copied.
size_t CopyWidth(uint8_t Code) {
  switch (Code) {
    case ScriptType::Byte:
    case ScriptType::ShortInt:
    case ScriptType::Char: return 1;
    case ScriptType::Word:
    case ScriptType::SmallInt: return 2;
    case ScriptType::Cardinal:
    case ScriptType::Integer:
    case ScriptType::Single:
    case ScriptType::Raw32:
    case ScriptType::Pointer:
    case ScriptType::Object: return 4;  // object cells are 32-bit handles
    case ScriptType::Double:
    case ScriptType::Int64: return 8;
    case ScriptType::Extended: return sizeof(long double);
    default: return 0;
  }
}

// Most records never had a string variable; testing first skips the reset's swap and release.
void DropStringVar(TQorScript_Value& Value) {
  if (Value.StringVar != nullptr) Value.StringVar.reset();
}

}  // namespace

constinit thread_local TQorScript_ValuePool ScriptValuePool;

TQorScript_Value* AllocateValue(uint8_t Code) {
  auto* Value = new TQorScript_Value;
  Value->TypeCode = Code;
  return Value;
}

TQorScript_Value& RenewValue(TQorScript_ValueRef& Slot, uint8_t Code) {
  TQorScript_Value* Value = Slot.Get();
  if (Value != nullptr && Value->RefCount == 1) {
    DropStringVar(*Value);
    ClearValueRecord(*Value, Code);
    return *Value;
  }
  Slot = TQorScript_ValueRef(NewValue(Code));
  return *Slot;
}

void CopyAnyValue(const TQorScript_Value& Source, TQorScript_Value& Dest) {
  const uint8_t Type = EffectiveTypeCode(Source);
  if (Type == ScriptType::String || Type == ScriptType::StringLike) {
    if (Source.StringVar != nullptr) {
      Dest.StringVar = Source.StringVar;  // shared until either side writes; safe on itself
    } else {
      Dest.StringVar = std::make_shared<std::string>();
    }
  } else {
    // Fixed-size loads and stores: no library call, and Source may be Dest.
    switch (CopyWidth(Type)) {
      case 1: Dest.Set(Source.Get<uint8_t>()); break;
      case 2: Dest.Set(Source.Get<uint16_t>()); break;
      case 4: Dest.Set(Source.Get<uint32_t>()); break;
      case 8: Dest.Set(Source.Get<uint64_t>()); break;
      case sizeof(long double): {
        // Raw bytes: an x87 load would quiet a signalling NaN.
        struct TExtendedBytes {
          unsigned char Bytes[sizeof(long double)];
        };
        Dest.Set(Source.Get<TExtendedBytes>());
        break;
      }
      default: break;
    }
  }
  if (Dest.TypeRef == nullptr) Dest.TypeCode = Type;
}

void RecycleValueSlowly(TQorScript_Value* Value) {
  DropStringVar(*Value);
  TQorScript_ValuePool& Pool = ScriptValuePool;
  if (!DrainArranged) {
    static thread_local TValuePoolDrain Drain;
    DrainArranged = true;
    Pool.Room += kValuePoolCapacity;
  }
  if (Pool.Room <= 0) {
    delete Value;
  } else {
    PutPooledValue(Value);
  }
}

void StoreAnyOperand(TQorScript_Value& Value, int32_t A, int32_t B, uint8_t Code) {
  if (Code != 0) Value.TypeCode = Code;
  switch (Value.TypeCode) {
    case ScriptType::Byte:
    case ScriptType::ShortInt:
    case ScriptType::Char: Value.Set(static_cast<uint8_t>(A)); break;
    case ScriptType::Word:
    case ScriptType::SmallInt: Value.Set(static_cast<uint16_t>(A)); break;
    case ScriptType::Cardinal:
    case ScriptType::Integer: Value.Set(A); break;
    case ScriptType::Pointer:
    case ScriptType::Object: Value.Set(uint32_t{0}); break;  // never a handle from an operand
    case ScriptType::Single: Value.Set(A); break;            // A's bits are the single
    case ScriptType::Double: Value.Set(static_cast<double>(std::bit_cast<float>(A))); break;
    case ScriptType::Extended:
      Value.Set(static_cast<long double>(std::bit_cast<float>(A)));
      break;
    case ScriptType::Int64:
      Value.Set(static_cast<uint64_t>(static_cast<uint32_t>(A)) |
                (static_cast<uint64_t>(static_cast<uint32_t>(B)) << 32));
      break;
    case ScriptType::String: Value.StringVar = std::make_shared<std::string>(); break;
    default: break;
  }
}

bool EqualsOperand(const TQorScript_Value& Value, int32_t A, int32_t B) {
  // A string equals no operand bits; it only counts as zero without its string variable.
  if (Value.TypeCode == ScriptType::String) return Value.StringVar == nullptr;
  // Every condition is a byte (comparisons make them): answered without building the operand.
  if (Value.TypeCode == ScriptType::Byte) return Value.Get<uint8_t>() == static_cast<uint8_t>(A);
  TQorScript_Value Operand;
  StoreOperand(Operand, A, B, Value.TypeCode);
  switch (Value.TypeCode) {
    case ScriptType::Byte:
    case ScriptType::ShortInt:
    case ScriptType::Char: return Value.Get<uint8_t>() == Operand.Get<uint8_t>();
    case ScriptType::Word:
    case ScriptType::SmallInt: return Value.Get<uint16_t>() == Operand.Get<uint16_t>();
    case ScriptType::Cardinal:
    case ScriptType::Integer:
    case ScriptType::Pointer:
    case ScriptType::Object: return Value.Get<uint32_t>() == Operand.Get<uint32_t>();
    case ScriptType::Int64: return Value.Get<uint64_t>() == Operand.Get<uint64_t>();
    case ScriptType::Single:
    case ScriptType::Double:
    case ScriptType::Extended: {
      const long double Left = FloatOf(Value);
      const long double Right = FloatOf(Operand);
      return !(Left < Right || Left > Right);  // x87 unordered sets the zero flag too
    }
    default: return false;
  }
}

void* ValueDataPointer(TQorScript_Value& Value) {
  const uint8_t Code = Value.TypeCode;
  if (IsNumericType(Code) || IsAddressType(Code) || Code == ScriptType::Char) return Value.Payload;
  if (Code == ScriptType::String && Value.StringVar != nullptr) return &EnsureStringVar(Value);
  return nullptr;
}

std::string& EnsureStringVar(TQorScript_Value& Value, size_t Capacity) {
  if (Value.StringVar == nullptr) {
    Value.StringVar = std::make_shared<std::string>();
  } else if (Value.StringVar.use_count() > 1) {
    auto Private = std::make_shared<std::string>();
    Private->reserve(std::max(Capacity, Value.StringVar->size()));
    Private->assign(*Value.StringVar);
    Value.StringVar = std::move(Private);
  }
  return *Value.StringVar;
}

const std::string& StringOf(const TQorScript_Value& Value) {
  return Value.StringVar != nullptr ? *Value.StringVar : kEmptyString;
}

}  // namespace qorvex
