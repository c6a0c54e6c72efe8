#include "script/value.h"

#include <bit>

namespace qorvex {

namespace {

const std::string kEmptyString;

// Payload width of an integer code in bytes.
int IntegerWidth(uint8_t Code) {
  switch (Code) {
    case ScriptType::Byte:
    case ScriptType::ShortInt: return 1;
    case ScriptType::Word:
    case ScriptType::SmallInt: return 2;
    case ScriptType::Cardinal:
    case ScriptType::Integer: return 4;
    default: return 8;
  }
}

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

}  // namespace

bool IsIntegerType(uint8_t Code) {
  return (Code >= ScriptType::Byte && Code <= ScriptType::Integer) || Code == ScriptType::Int64;
}

bool IsFloatType(uint8_t Code) {
  return Code >= ScriptType::Single && Code <= ScriptType::Extended;
}

uint8_t EffectiveTypeCode(const TQorScript_Value& Value) {
  return Value.TypeRef != nullptr ? Value.TypeRef->DeclaredTypeCode() : Value.TypeCode;
}

TQorScript_Value* NewValue(uint8_t Code) {
  auto* Value = new TQorScript_Value;
  Value->TypeCode = Code;
  return Value;
}

void CopyValue(const TQorScript_Value& Source, TQorScript_Value& Dest) {
  const uint8_t Type = EffectiveTypeCode(Source);
  if (Type == ScriptType::String || Type == ScriptType::StringLike) {
    EnsureStringVar(Dest) = StringOf(Source);  // safe when Source and Dest are one record
  } else if (const size_t Width = CopyWidth(Type); Width != 0) {
    std::memmove(Dest.Payload, Source.Payload, Width);
  }
  if (Dest.TypeRef == nullptr) Dest.TypeCode = Type;
}

void FreeValue(TQorScript_Value* Value) {
  if (Value != nullptr && --Value->RefCount == 0) delete Value;
}

void RetainValue(TQorScript_Value* Value) {
  if (Value != nullptr) ++Value->RefCount;
}

void StoreOperand(TQorScript_Value& Value, int32_t A, int32_t B, uint8_t Code) {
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
    case ScriptType::String: Value.StringVar = std::make_unique<std::string>(); break;
    default: break;
  }
}

bool EqualsOperand(const TQorScript_Value& Value, int32_t A, int32_t B) {
  // A string equals no operand bits; it only counts as zero without its string variable.
  if (Value.TypeCode == ScriptType::String) return Value.StringVar == nullptr;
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
  if (Code == ScriptType::String) return Value.StringVar.get();
  return nullptr;
}

std::string& EnsureStringVar(TQorScript_Value& Value) {
  if (Value.StringVar == nullptr) Value.StringVar = std::make_unique<std::string>();
  return *Value.StringVar;
}

const std::string& StringOf(const TQorScript_Value& Value) {
  return Value.StringVar != nullptr ? *Value.StringVar : kEmptyString;
}

int64_t IntegerOf(const TQorScript_Value& Value) {
  switch (EffectiveTypeCode(Value)) {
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

long double FloatOf(const TQorScript_Value& Value) {
  switch (EffectiveTypeCode(Value)) {
    case ScriptType::Single: return Value.Get<float>();
    case ScriptType::Double: return Value.Get<double>();
    case ScriptType::Extended: return Value.Get<long double>();
    default: return static_cast<long double>(IntegerOf(Value));  // exact: 64-bit mantissa
  }
}

void SetIntegerBits(TQorScript_Value& Value, uint64_t Bits) {
  // Little-endian: the low bytes of Bits are the narrower integer.
  std::memcpy(Value.Payload, &Bits, IntegerWidth(EffectiveTypeCode(Value)));
}

void SetFloat(TQorScript_Value& Value, long double Number) {
  switch (EffectiveTypeCode(Value)) {
    case ScriptType::Single: Value.Set(static_cast<float>(Number)); break;
    case ScriptType::Double: Value.Set(static_cast<double>(Number)); break;
    case ScriptType::Extended: Value.Set(Number); break;
    default: break;
  }
}

}  // namespace qorvex
