/*
 * Implements the checked access of host routines to their arguments and result, and the table that
 * numbers the routines. A cell views either a record or an inline 32-bit scalar, so accessors
 * check the type code first and then pick the storage; a wrong kind, a bad index or a stale object
 * raises EQorScriptError. String writes go through Writable(), which detaches a borrowed argument
 * before it is changed.
 */
#include "script/host_routine.h"

#include <unordered_map>

#include "core/integer_rounding.h"
#include "script/script_error.h"
#include "script/stack.h"

namespace qorvex {

namespace {

// Routines by handle - 1, and the way back; routines are added once and never removed.
struct THostProcTable {
  std::vector<TScriptHostProc> ByHandle;
  std::unordered_map<TScriptHostProc, int32_t> Handles;
};

THostProcTable& HostProcTable() {
  // Built on the first call, so routines can be registered during static initialization whatever
  // the order of the source files.
  static THostProcTable Table;
  return Table;
}

}  // namespace

std::string TScriptHostCell::Description() const {
  return Index_ == kResultIndex ? "result" : "argument " + std::to_string(Index_);
}

void TScriptHostCell::FailKind(const char* Expected) const {
  throw EQorScriptError("Host call: " + Description() + " is not " + Expected + " (type code " +
                        std::to_string(TypeCode()) + ")");
}

int64_t TScriptHostCell::AnyInteger() const {
  const uint8_t Code = TypeCode();
  if (Scalar_ != nullptr) {
    switch (Code) {
      case ScriptType::Single: return RoundToInt64(ScalarNumber<long double>());
      // Cardinal bits are zero-extended and integer bits sign-extended: 0xFFFFFFFF reads as
      // 4294967295 here and as -1 in the next case.
      case ScriptType::Cardinal: return Scalar_->Bits;
      case ScriptType::Integer: return static_cast<int32_t>(Scalar_->Bits);
      default: FailKind("a number");
    }
  }
  if (IsIntegerType(Code)) return IntegerOf(*Value_);
  if (IsFloatType(Code)) return RoundToInt64(FloatOf(*Value_));
  FailKind("a number");
}

// A float is rounded by Integer() first, so 0.4 reads as false.
bool TScriptHostCell::Boolean() const { return Integer() != 0; }

const std::string& TScriptHostCell::String() const {
  const uint8_t Code = TypeCode();
  // Scalar cells have no record, so this check must stop them before Value_ is dereferenced.
  if (Code != ScriptType::String && Code != ScriptType::StringLike) FailKind("a string");
  return StringOf(*Value_);
}

TQorScript_Value& TScriptHostCell::CopyBorrowed() const {
  TQorScript_Value* const Shared = *Borrow_->Value;
  Borrow_->Own = CopyOfValue(*Shared);
  TQorScript_Slot* Slot = Borrow_->Stack->FindSlot(Borrow_->Slot);
  // The slot is switched only while it still holds the shared record; if it has been given another
  // value, it keeps that one.
  if (Slot != nullptr && Slot->Code == 0 && Slot->Ref.Get() == Shared) Slot->Ref = Borrow_->Own;
  // Marks the borrow as settled, so that Writable() does not copy a second time.
  Borrow_->Stack = nullptr;
  // The call's own pointer changes too, so that cells made later by Arg() see the copy.
  Value_ = *Borrow_->Value = Borrow_->Own.Get();
  return *Value_;
}

std::string& TScriptHostCell::VarString() const {
  const uint8_t Code = TypeCode();
  if (Code != ScriptType::String && Code != ScriptType::StringLike) FailKind("a string");
  // A borrowed argument is copied even if the routine then only reads, as writes through the
  // returned reference cannot be noticed here.
  return EnsureStringVar(Writable());
}

char TScriptHostCell::Char() const {
  if (TypeCode() != ScriptType::Char) FailKind("a character");
  return static_cast<char>(Value_->Get<uint8_t>());
}

uint32_t TScriptHostCell::AnyHandle() const {
  if (!IsAddressType(TypeCode())) FailKind("an object");
  return Value_->Get<uint32_t>();
}

void TScriptHostCell::FailNil() const {
  throw EQorScriptError("Host call: " + Description() + " is nil");
}

void TScriptHostCell::FailNotLive(const char* ClassName) const {
  throw EQorScriptError("Host call: " + Description() + " is not a live " + ClassName + " object");
}

TScriptObject* TScriptHostCell::AnyObjectOrNil() const {
  const uint32_t ObjectHandle = Handle();
  if (ObjectHandle == 0) return nullptr;
  TScriptObject* Found = ResolveAnyScriptObject(ObjectHandle);
  // Nil is a valid answer, but a non-zero handle that no longer resolves is an error.
  if (Found == nullptr) FailNotLive("script");
  return Found;
}

void TScriptHostCell::SetAnyInteger(int64_t Number) const {
  const uint8_t Code = TypeCode();
  if (IsIntegerType(Code)) {
    // Only the low bits that the type holds are kept: 4294967297 becomes 1 in a 32-bit integer.
    StoreIntegerBits(static_cast<uint64_t>(Number));
  } else if (IsFloatType(Code)) {
    SetFloat(static_cast<long double>(Number));
  } else {
    FailKind("a number");
  }
}

// SetFloat comes here once the float types are ruled out, so what is not an integer type now is an
// error.
void TScriptHostCell::SetFloatAsInteger(uint8_t Code, long double Number) const {
  if (IsIntegerType(Code)) {
    StoreIntegerBits(static_cast<uint64_t>(RoundToInt64(Number)));
  } else {
    FailKind("a number");
  }
}

void TScriptHostCell::StoreIntegerBits(uint64_t Bits) const {
  if (Scalar_ != nullptr) {
    Scalar_->Bits = static_cast<uint32_t>(Bits);  // integer or cardinal: 32 bits wide
  } else {
    SetIntegerBits(*Value_, Bits);
  }
}

void TScriptHostCell::SetString(const std::string& Text) const {
  const uint8_t Code = TypeCode();
  if (Code != ScriptType::String && Code != ScriptType::StringLike) FailKind("a string");
  EnsureStringVar(Writable()) = Text;
}

void TScriptHostCell::SetChar(char Character) const {
  if (TypeCode() != ScriptType::Char) FailKind("a character");
  Value_->Set(static_cast<uint8_t>(Character));
}

// Stores the number without looking it up; whether the object is live is checked when it is read
// as an object.
void TScriptHostCell::SetHandle(uint32_t ObjectHandle) const {
  if (!IsAddressType(TypeCode())) FailKind("an object");
  if (Scalar_ != nullptr) {
    Scalar_->Bits = ObjectHandle;
  } else {
    Value_->Set(ObjectHandle);
  }
}

void TScriptHostCell::SetObject(TScriptObject* ObjectToStore) const {
  SetHandle(ObjectToStore == nullptr ? 0 : ObjectToStore->ScriptHandle());
}

void TScriptHostCall::FailArgIndex(int32_t Index) const {
  Fail("Host call: argument " + std::to_string(Index) + " out of range (" +
       std::to_string(Count()) + " arguments)");
}

void TScriptHostCall::Fail(const std::string& Message) const {
  throw EQorScriptError(Message);
}

int32_t ScriptHostProcHandle(TScriptHostProc Proc) {
  if (Proc == nullptr) return 0;
  THostProcTable& Table = HostProcTable();
  // The 0 is a placeholder. The handle is the list's size after the append, so the first routine
  // gets 1 and 0 stays free for unbound; a known routine keeps its handle.
  auto [It, Added] = Table.Handles.try_emplace(Proc, 0);
  if (Added) {
    Table.ByHandle.push_back(Proc);
    It->second = static_cast<int32_t>(Table.ByHandle.size());
  }
  return It->second;
}

TScriptHostProc FindScriptHostProc(int32_t Handle) {
  const std::vector<TScriptHostProc>& Table = HostProcTable().ByHandle;
  // With 3 routines, handles 1 to 3 are valid. 0 must be refused before the subtraction below,
  // which would wrap around.
  if (Handle <= 0 || static_cast<size_t>(Handle) > Table.size()) return nullptr;
  return Table[static_cast<size_t>(Handle) - 1];
}

}  // namespace qorvex
