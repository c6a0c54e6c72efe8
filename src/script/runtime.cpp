#include "script/runtime.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>

#include "platform/text_encoding.h"
#include "script/expression_steps.h"
#include "script/fused_steps.h"
#include "script/operators.h"
#include "script/script_error.h"
#include "script/system_unit_binding.h"
#include "script/unit_registry.h"

namespace qorvex {

namespace {

constexpr int32_t kInitialRoom = 1024;
constexpr const char* kNotAssignedText = "External method is not assigned";
constexpr const char* kNoReturnAddressText = "Runtime error: return address is not available";
constexpr const char* kBadReturnAddressText = "Runtime error: return address has the wrong format";
constexpr const char* kOutsideProgramText =
    "Runtime error: instruction pointer outside the program";

// A unit name as the used-unit list compares it: exact, or lower-cased in Windows-1252.
std::string NameKey(const std::string& Name, bool CaseSensitive) {
  return CaseSensitive ? Name : LowerCase1252(Name);
}

// Fixed notation with two decimals and 8 significant digits, switching to exponent form where
// fixed notation would need more digits; the decimal separator is always '.'.
std::string FixedFloatText(long double Number) {
  if (std::isnan(Number)) return "NAN";
  if (std::isinf(Number)) return Number < 0 ? "-INF" : "INF";
  char Buffer[64];
  if (std::fabs(Number) >= 1e8L) {
    std::snprintf(Buffer, sizeof Buffer, "%.7LE", Number);
  } else {
    std::snprintf(Buffer, sizeof Buffer, "%.2Lf", Number);
  }
  return Buffer;
}

std::string ValueText(const TQorScript_Value& Value) {
  const uint8_t Code = Value.TypeCode;
  if (IsIntegerType(Code)) return std::to_string(IntegerOf(Value));
  if (IsFloatType(Code)) return FixedFloatText(FloatOf(Value));
  if (Code == ScriptType::String) {
    return Value.StringVar == nullptr ? "[nil string]" : "\"" + *Value.StringVar + "\"";
  }
  if (IsAddressType(Code)) return std::to_string(Value.Get<int32_t>());
  if (Code == ScriptType::Char) return std::string(1, static_cast<char>(Value.Get<uint8_t>()));
  return {};
}

// Puts what a host call's scalar holds into Slot (nil: none) when that still holds a scalar of its
// code (cells keep a value's type code). A routine that reads the stack turns the slot into a
// record of the scalar as it was before the call (Before): what the routine then wrote goes into
// that record, as it would have gone had the slot held the record all along.
[[gnu::always_inline]] inline void WriteBackHostScalar(const TScriptHostScalar& Scalar,
                                                       uint32_t Before, TQorScript_Slot* Slot) {
  if (Slot == nullptr) return;
  if (Slot->Code == Scalar.Code) {
    Slot->Bits = Scalar.Bits;
  } else if (Scalar.Bits != Before && Slot->Code == 0) {
    TQorScript_Value* Record = Slot->Ref.Get();
    if (Record != nullptr && Record->TypeRef == nullptr && Record->TypeCode == Scalar.Code) {
      Record->Set(Scalar.Bits);
    }
  }
}

// The scalars of a host call, up to Capacity, with the slots they came from: the routine reads
// and writes them through its cells, and WriteBack puts them back.
template <size_t Capacity>
class THostCallScalars {
 public:
  size_t Count() const { return Count_; }
  // A scalar holding what slot Index holds inline.
  TScriptHostScalar* Add(int64_t Index, const TQorScript_Slot& Slot) {
    Indexes_[Count_] = Index;
    Before_[Count_] = Slot.Bits;
    Scalars_[Count_] = {Slot.Bits, Slot.Code};
    return &Scalars_[Count_++];
  }
  void WriteBack(const TQorScript_Stack& Stack) const {
    for (size_t I = 0; I < Count_; ++I) {
      WriteBackHostScalar(Scalars_[I], Before_[I], Stack.FindSlot(Indexes_[I]));
    }
  }

 private:
  std::array<TScriptHostScalar, Capacity> Scalars_;
  std::array<uint32_t, Capacity> Before_;
  std::array<int64_t, Capacity> Indexes_{};
  size_t Count_ = 0;
};

// A host routine's call on inline scalars, a function's result (HasResult) and Arguments
// arguments, made once and run as often as its caller likes, each time on the scalars set anew.
// The routine sees every scalar as a cell of the call; afterwards they go back into the slots
// they came from.
template <int32_t Arguments, bool HasResult = true>
class THostScalarCall {
 public:
  static constexpr size_t kScalars = Arguments + (HasResult ? 1 : 0);

  explicit THostScalarCall(TQorScript_RunTime& RunTime)
      : Call_(RunTime, &Scalars_[kScalars - Arguments], Arguments,
              HasResult ? &Scalars_[0] : nullptr) {}
  THostScalarCall(const THostScalarCall&) = delete;
  THostScalarCall& operator=(const THostScalarCall&) = delete;

  // The slot of scalar Index when the arguments start at slot FirstArgument: a function's result
  // (0) lies below the return address, the arguments follow in order.
  static int64_t SlotOf(size_t Index, int64_t FirstArgument) {
    return HasResult && Index == 0 ? FirstArgument - 2
                                   : FirstArgument + static_cast<int64_t>(Index + Arguments) -
                                         static_cast<int64_t>(kScalars);
  }
  // Scalar Index (as SlotOf numbers them), holding what a slot holds inline.
  void Set(size_t Index, uint32_t Bits, uint8_t Code) {
    Scalars_[Index] = {Bits, Code};
    Before_[Index] = Bits;
  }
  // How far scalar Index's slot lies above scalar 0's.
  static constexpr int64_t OffsetOf(size_t Index) { return SlotOf(Index, 0) - SlotOf(0, 0); }
  // Runs Routine, then writes the scalars back into their slots.
  void Run(TScriptHostProc Routine, const TQorScript_Stack& Stack, int64_t FirstArgument) {
    Routine(Call_);
    WriteBack(Stack, FirstArgument);
  }
  // Runs Routine alone: the caller writes the scalars back (WriteBack, WriteBackResult).
  void RunOnly(TScriptHostProc Routine) { Routine(Call_); }
  void WriteBack(const TQorScript_Stack& Stack, int64_t FirstArgument) const {
#pragma GCC unroll 4
    for (size_t I = 0; I < kScalars; ++I) {
      WriteBackHostScalar(Scalars_[I], Before_[I], Stack.FindSlot(SlotOf(I, FirstArgument)));
    }
  }
  // The result alone, into Slot: the arguments' slots are popped unread.
  [[gnu::always_inline]] void WriteBackResult(TQorScript_Slot& Slot) const
    requires HasResult
  {
    WriteBackHostScalar(Scalars_[0], Before_[0], &Slot);
  }

 private:
  std::array<TScriptHostScalar, kScalars> Scalars_;
  std::array<uint32_t, kScalars> Before_;
  TScriptHostCall Call_;
};

// Whether a host frame may pass Value, the record of a variable it copies, as its own
// (TScriptHostBorrow): a plain string, which a routine writes only through SetString and
// VarString.
[[gnu::always_inline]] inline bool IsBorrowable(const TQorScript_Value& Value) {
  return Value.TypeRef == nullptr && Value.TypeCode == ScriptType::String;
}

// What the first Slots pushs and copies of a HostFrame, from Part on, would push over Top into
// Codes and Bits: a constant of an inline kind, or the value of a global or (Locals) of a local
// below the frame, inline or in a record of an inline kind; false where one is none of these.
// Part ends after them.
template <int32_t Slots, bool Locals>
[[gnu::always_inline]] inline bool ReadHostFrame(TQorScript_Stack& Stack,
                                                 const TQorScript_RunStep*& Part, int64_t Top,
                                                 uint8_t* Codes, uint32_t* Bits) {
#pragma GCC unroll 4
  for (int32_t I = 0; I < Slots; ++I, ++Part) {
    if (Part->Opcode == Opcode::Pushs) {
      if (!fused::IsInlineKind(Part->Mode)) return false;
      Codes[I] = Part->Mode;
      Bits[I] = static_cast<uint32_t>(Part->A);
      continue;
    }
    int64_t Source = Part->A;
    if constexpr (Locals) {
      // A gvar reads its slot from the top before its push, the copys after an incm from the
      // top the incm leaves.
      if (Part->Opcode == Opcode::Incm) {
        ++Part;
        Source = Top + I + 1 + Part->A;
      } else {
        Source = SlotAddress(*Part, Top + I);
      }
      if (Source < 0) return false;
    }
    if (Source > Top || !Stack.KnownRawSlot(Source).CopyAsScalar(Codes[I], Bits[I])) {
      return false;
    }
  }
  return true;
}

}  // namespace

TQorScript_RunTime::TQorScript_RunTime() = default;

TQorScript_RunTime::~TQorScript_RunTime() { Reset(true); }

void TQorScript_RunTime::Reset(bool DropProgram) {
  if (DropProgram) {
    Instructions_.clear();
    Strings_.clear();
    Literals_.clear();
    Steps_.clear();
    ExternalMethods_.Clear();
    ExternalVars_.Clear();
    PublicVars_.Clear();
    UsedUnits_.clear();
    FreeKeptPublicValues();
  }
  Stack_.FillSlots();
  Stack_.EnsureRoom(kInitialRoom);
  InstructionPointer = 0;
  Stack_.Top = -1;
  Completed_ = false;
}

void TQorScript_RunTime::AssignProgram(const TQorScript_InstructionsList& Source) {
  AssignProgram(TQorScript_RunnableProgram(Source));
}

void TQorScript_RunTime::AssignProgram(const std::vector<TQorScript_Instruction>& Instructions,
                                       const std::vector<std::string>& Strings) {
  Instructions_ = Instructions;
  Strings_ = Strings;
  Steps_ = BuildRunSteps(Instructions_, Strings_.size());
  StartProgram();
}

void TQorScript_RunTime::AssignProgram(const TQorScript_RunnableProgram& Program) {
  Instructions_ = Program.Instructions();
  Strings_ = Program.Strings();
  Steps_ = Program.Steps();
  StartProgram();
}

void TQorScript_RunTime::ShareLiterals() {
  Literals_.clear();
  Literals_.reserve(Strings_.size());
  for (const std::string& Text : Strings_) Literals_.push_back(std::make_shared<std::string>(Text));
}

void TQorScript_RunTime::StartProgram() {
  ShareLiterals();
  Stack_.EnsureRoom(kInitialRoom);
  InstructionPointer = 0;
  Stack_.Top = -1;
  Stack_.CheckHeldAbove();
  Completed_ = false;
}

void TQorScript_RunTime::Run() {
  if (Running_ || Completed_) return;
  if (OnBeforeRun) OnBeforeRun(*this);
  if (Instructions_.empty()) return;
  Running_ = true;
  struct TRunningGuard {
    bool& Flag;
    ~TRunningGuard() { Flag = false; }
  } Guard{Running_};

  int64_t Steps = 0;
  bool Finished = false;  // halted or failed
  // The opcode being executed, for the error text. Outside the program there is none;
  // OpcodeName gives "?????" for 255.
  uint8_t Current = 255;
  // Program and Size are Instructions_'s data and size, read by the caller: only a calex can
  // replace the program, so the untraced loop below reads them once per run up to the next one.
  const auto Fetch = [this, &Current](const TQorScript_Instruction* Program, size_t Size) {
    const int32_t Index = InstructionPointer;
    if (Index < 0 || static_cast<size_t>(Index) >= Size) {
      Current = 255;
      throw EQorScriptError(kOutsideProgramText);
    }
    // Copied: a host routine may replace the program while its calex runs.
    const TQorScript_Instruction Instruction = Program[Index];
    Current = Instruction.Opcode;
    return Instruction;
  };
  const auto Advance = [this] {
    // A pointer already at the largest int32 is outside every program; the next fetch says so.
    if (InstructionPointer != std::numeric_limits<int32_t>::max()) ++InstructionPointer;
  };
  try {
    while (!Suspended) {
      std::string Text;  // the stack before the instruction, when traced
      if (!OnTrace && !GeneralPathOnly && Stack_.SlotCount() >= kVerifiedSlots &&
          Steps_.size() == Instructions_.size() + 1 && (StepLimit <= 0 || StepLimit - Steps > 1)) {
        // Nothing watches between instructions, and only code run by a calex (a host routine
        // and what it runs) can set Suspended, OnTrace or StepLimit or change the program: run
        // the verified steps up to the next calex, which then takes the full path below. Under
        // a step limit they stop one instruction short of it, so the limit suspends the run here.
        int64_t Budget =
            StepLimit > 0 ? StepLimit - Steps - 1 : std::numeric_limits<int64_t>::max();
        const int64_t Given = Budget;
        const TStepsEnd End =
            StepLimit > 0 ? RunSteps<true>(Current, Budget) : RunSteps<false>(Current, Budget);
        Steps += Given - Budget;
        if (End == TStepsEnd::Halted) {
          Finished = true;
          break;
        }
        if (End == TStepsEnd::OutOfBudget) continue;
      } else {
        const TQorScript_Instruction Instruction =
            Fetch(Instructions_.data(), Instructions_.size());
        if (OnTrace) Text = StackText();
        if (Execute(Instruction)) {
          Finished = true;
          break;
        }
      }
      if (OnTrace) {
        OnTrace(*this, InstructionPointer, 0, std::string(OpcodeName(Current)) + ": " + Text);
      }
      Advance();
      if (StepLimit > 0 && ++Steps >= StepLimit) Suspended = true;
    }
  } catch (const std::exception& Failure) {
    if (OnRuntimeError) {
      OnRuntimeError(*this, InstructionPointer,
                     "Error in opr: " + std::string(OpcodeName(Current)) + " " + Failure.what());
    }
    // Completes even when a host routine set Suspended before failing: resuming would only
    // repeat the failed instruction.
    Finished = true;
  }
  if (Finished) Complete();
}

void TQorScript_RunTime::Complete() {
  KeepPublicValues();
  Stack_.FillSlots();
  Stack_.Top = -1;
  Completed_ = true;
  if (OnAfterRun) OnAfterRun(*this);
}

void TQorScript_RunTime::KeepPublicValues() {
  FreeKeptPublicValues();
  for (int32_t I = 0; I < PublicVars_.Count(); ++I) {
    const int32_t Index = PublicVars_.Get(I)->Index;
    if (Index < 0 || Index > Stack_.Top || Index >= Stack_.SlotCount()) continue;
    TQorScript_ValueRef& Slot = Stack_.Slot(Index);
    if (Slot) KeptPublicValues_.push_back(std::move(Slot));
    Slot.Reset();
  }
}

int64_t TQorScript_RunTime::AddressOf(uint8_t Mode, int32_t A) const {
  return SlotAddress(Mode, A, Stack_.Top);
}

void TQorScript_RunTime::ContinueAt(int32_t Target) {
  // Target - 1 because every instruction is followed by an increment; the lowest int32 cannot
  // go lower and is outside every program anyway.
  InstructionPointer = Target == std::numeric_limits<int32_t>::min() ? Target : Target - 1;
}

void TQorScript_RunTime::LoadStringLiteral(uint8_t Mode, int32_t A, int32_t B) {
  if (A < 0 || static_cast<size_t>(A) >= Strings_.size()) {
    throw EQorScriptError("String index out of bounds (" + std::to_string(A) + ")");
  }
  if (B < 0) Stack_.MarkHeldAbove();
  RenewValue(Stack_.Slot(int64_t{Stack_.Top} - B), Mode).StringVar =
      Literals_[static_cast<size_t>(A)];
}

// Inlined into Run: the call and its register saves cost as much as a simple opcode.
[[gnu::always_inline]] inline bool TQorScript_RunTime::Execute(
    const TQorScript_Instruction& Instruction) {
  const uint8_t Mode = Instruction.Mode;
  const int32_t A = Instruction.A;
  const int32_t B = Instruction.B;
  TQorScript_Stack& Stack = Stack_;
  const int64_t Top = Stack.Top;
  switch (Instruction.Opcode) {
    case Opcode::Incm:
      if (A < 0) Stack.MarkHeldAbove();
      Stack.MoveTop(A);
      Stack.EnsureRoomForTop();
      break;
    case Opcode::Decm:
      if (A > 0) {
        // Emptying drops only these slots' references: an alias leaves its variable intact,
        // a value held nowhere else is released instead of leaking.
        Stack.Slot(Top - A + 1);
        for (int64_t Index = Top; Index > Top - A; --Index) Stack.Slot(Index).Reset();
      }
      Stack.MoveTop(-int64_t{A});
      break;
    case Opcode::Goto:
    case Opcode::Call: ContinueAt(A); break;
    case Opcode::Gvar: {
      const TQorScript_Value& Source = Stack.ValueAt(AddressOf(Mode, A));
      TQorScript_ValueRef Copy = CopyOfValue(Source);
      Stack.MoveTop(1);
      Stack.EnsureRoomForTop();
      if (B > 0) Stack.MarkHeldAbove();
      Stack.Slot(int64_t{Stack.Top} + B) = std::move(Copy);
      break;
    }
    case Opcode::Svar: {
      CopyValue(Stack.ValueAt(Top + B), Stack.ValueAt(AddressOf(Mode, A)));
      if (B == 0) {
        Stack.Slot(Top).Reset();
        Stack.MoveTop(-1);
      }
      break;
    }
    case Opcode::Pushs: {
      if (B == 0) {
        Stack.MoveTop(1);
        Stack.EnsureRoomForTop();
      }
      const int64_t Target = int64_t{Stack.Top} + B;
      TQorScript_ValueRef Constant(NewValue(Mode));
      if (B != 0) CopyValue(Stack.ValueAt(Target), *Constant);
      StoreOperand(*Constant, A, B, Mode);
      Stack.Slot(Target) = std::move(Constant);
      break;
    }
    case Opcode::Pops:
      Stack.Slot(Top).Reset();
      Stack.MoveTop(-1);
      break;
    case Opcode::Copys: {
      const TQorScript_Value& Source = Stack.ValueAt(Top + A);
      if (Mode == 1) {
        TQorScript_ValueRef Copy = CopyOfValue(Source);
        if (B > 0) Stack.MarkHeldAbove();
        Stack.Slot(Top + B) = std::move(Copy);
      } else {
        CopyValue(Source, Stack.ValueAt(Top + B));
      }
      break;
    }
    case Opcode::Moves: {
      TQorScript_ValueRef Shared = Stack.Slot(AddressOf(Mode, A));
      if (B > 0) Stack.MarkHeldAbove();
      Stack.Slot(Top + B) = std::move(Shared);
      break;
    }
    case Opcode::Calex: CallExternal(A, Mode, B); break;
    case Opcode::Jump:
      if (Mode == 0 && A == 0 && B == 0) return true;
      ContinueAt(A);
      break;
    case Opcode::Jumpc: {
      // Conditions are bytes (comparisons make them): tested here without a call.
      const TQorScript_Value& Condition = Stack.ValueAt(Top);
      const bool IsZero = Condition.TypeCode == ScriptType::Byte ? Condition.Get<uint8_t>() == 0
                                                                 : EqualsOperand(Condition, 0, 0);
      Stack.Slot(Top).Reset();
      Stack.MoveTop(-1);
      if (IsZero) ContinueAt(A);
      break;
    }
    case Opcode::Disc: {
      const int64_t Index = Top + A;
      const bool Exists = Index >= 0 && Index < Stack.SlotCount() && Stack.Slot(Index);
      if (!Exists) throw EQorScriptError(kNoReturnAddressText);
      const TQorScript_Value& Address = Stack.ValueAt(Index);
      if (Address.TypeCode != ScriptType::Cardinal) throw EQorScriptError(kBadReturnAddressText);
      InstructionPointer = Address.Get<int32_t>();
      break;
    }
    case Opcode::Opr:
      if (Mode == ScriptOperator::Negate) {
        TQorScript_Value& Operand = Stack.ValueAt(Top);
        ExecuteOperator(Operand, &Operand, Mode);
      } else if (Mode >= ScriptOperator::Add && Mode <= ScriptOperator::Mod) {
        TQorScript_Value& Left = Stack.ValueAt(Top - 1);
        TQorScript_Value& Right = Stack.ValueAt(Top);
        if (!TryIntegerOperator(Left, Right, Mode)) ExecuteOperator(Left, &Right, Mode);
        Stack.Slot(Top).Reset();
        Stack.MoveTop(-1);
      }
      break;
    case Opcode::Comp: {
      const TQorScript_Value& Left = Stack.ValueAt(Top - 1);
      const TQorScript_Value& Right = Stack.ValueAt(Top);
      bool Answer;
      if (!TryCompareIntegers(Left, Right, Mode, Answer)) {
        Answer = CompareValues(Left, &Right, Mode);
      }
      Stack.Slot(Top).Reset();
      RenewValue(Stack.Slot(Top - 1), ScriptType::Byte).Set(static_cast<uint8_t>(Answer ? 1 : 0));
      Stack.MoveTop(-1);
      break;
    }
    case Opcode::Lst: LoadStringLiteral(Mode, A, B); break;
    case Opcode::Ils: {
      Stack.MoveTop(1);
      Stack.EnsureRoomForTop();
      if (B > 0) Stack.MarkHeldAbove();
      TQorScript_ValueRef Placeholder(NewValue(Mode));
      StoreOperand(*Placeholder, A, B, Mode);
      Stack.Slot(int64_t{Stack.Top} + B) = std::move(Placeholder);
      LoadStringLiteral(Mode, A, B);
      break;
    }
    default: break;  // cvar, noop and opcodes above 19 do nothing
  }
  return false;
}

[[gnu::always_inline]] inline bool TQorScript_RunTime::StepsGoOnAfterCalex(
    const TQorScript_RunStep* Steps, size_t Size) const {
  return !(Suspended || OnTrace || GeneralPathOnly || StepLimit > 0 ||
           Instructions_.size() != Size || Steps_.data() != Steps ||
           Stack_.SlotCount() < kVerifiedSlots);
}

template <bool Counted>
TQorScript_RunTime::TStepsEnd TQorScript_RunTime::RunSteps(uint8_t& Current, int64_t& Budget) {
  // Kept in a register and handed back at every return (a failure ends the run, and with it the
  // count).
  int64_t Remaining = Budget;
  const auto Stop = [&Budget, &Remaining](TStepsEnd End) {
    Budget = Remaining;
    return End;
  };
  const TQorScript_RunStep* const Steps = Steps_.data();
  const size_t Size = Instructions_.size();
  TQorScript_Stack& Stack = Stack_;
  // Pushes an inline scalar; the caller made sure that the stack has room without growing.
  const auto PushInline = [&Stack](uint8_t Code, uint32_t Bits) __attribute__((always_inline)) {
    ++Stack.Top;
    TQorScript_Slot& Slot = Stack.KnownRawSlot(Stack.Top);
    Slot.Empty();
    Slot.SetInline(Code, Bits);
  };
  // Pushes a fresh copy of Source; the caller made sure that the stack has room without growing.
  const auto PushCopyOf = [&Stack](const TQorScript_Value& Source) __attribute__((always_inline)) {
    ++Stack.Top;
    TQorScript_Slot& Slot = Stack.KnownRawSlot(Stack.Top);
    Slot.Empty();
    const uint8_t Code = Source.TypeCode;
    if (Source.TypeRef == nullptr && IsInlineSlotKind(Code)) {
      // A fresh record would hold these bits and zeros: the slot holds them.
      Slot.SetInline(Code, Source.Get<uint32_t>());
    } else {
      Slot.Ref = CopyOfValue(Source);
    }
  };
  // Where the run goes on after the general path or a return: Target, which nothing verified.
  // Outside the program the run fails here, naming Target as the fetch would.
  const auto Verified = [this, &Current, Size](int64_t Target) {
    if (static_cast<uint64_t>(Target) >= Size) {  // also every negative index
      InstructionPointer = static_cast<int32_t>(Target);
      Current = 255;
      throw EQorScriptError(kOutsideProgramText);
    }
    return static_cast<int32_t>(Target);
  };
  // After the general path: the instruction pointer plus one, as Run advances it.
  const auto Following = [this, &Verified] {
    return Verified(InstructionPointer == std::numeric_limits<int32_t>::max()
                       ? InstructionPointer
                       : InstructionPointer + 1);
  };
  // Pushes the constants of Count plain pushs from First on; the caller made sure that the stack
  // has room without growing.
  const auto PushConstants = [&Stack](const TQorScript_RunStep* First, int32_t Count)
                                 __attribute__((always_inline)) {
    for (const TQorScript_RunStep* Push = First; Push != First + Count; ++Push) {
      ++Stack.Top;
      TQorScript_Slot& Slot = Stack.KnownRawSlot(Stack.Top);
      Slot.Empty();
      const uint8_t Code = Push->Mode;
      if (Code == ScriptType::Integer || Code == ScriptType::Cardinal ||
          Code == ScriptType::Single) {
        // The constants StoreOperand stores as A's bits live in the slot.
        Slot.SetInline(Code, static_cast<uint32_t>(Push->A));
      } else {
        TQorScript_ValueRef Constant(NewValue(Code));
        StoreOperand(*Constant, Push->A, 0, Code);
        Slot.Ref = std::move(Constant);
      }
    }
  };
  // Pushes the Length plain pushs and copies of verified globals from First on over a top of Top,
  // the globals read with the pushes before them done, as the instructions read them: slots below
  // the top, which the pushes do not touch. False, with nothing changed, where the stack lacks
  // room or a global's slot is above the top or holds nothing.
  const auto PushGlobalFrame = [&Stack, &PushConstants, &PushInline, &PushCopyOf](
                                   const TQorScript_RunStep* First, int32_t Length, int64_t Top)
                                   __attribute__((always_inline)) {
    if (!Stack.HasRoomFor(Length)) return false;
    for (const TQorScript_RunStep* Part = First; Part != First + Length; ++Part) {
      if (Part->Opcode != Opcode::Pushs &&
          (Part->A > Top || !Stack.KnownRawSlot(Part->A).Holds())) {
        return false;
      }
    }
    for (const TQorScript_RunStep* Part = First; Part != First + Length; ++Part) {
      if (Part->Opcode == Opcode::Pushs) {
        PushConstants(Part, 1);
        continue;
      }
      const TQorScript_Slot& Source = Stack.KnownRawSlot(Part->A);
      if (Source.Code != 0) {
        PushInline(Source.Code, Source.Bits);
      } else {
        PushCopyOf(*Source.Ref);
      }
    }
    return true;
  };
  // Pops Pop->Length slots when they are there to pop; false, with nothing changed, otherwise.
  const auto PopRun = [&Stack](const TQorScript_RunStep* Pop) __attribute__((always_inline)) {
    const int64_t Top = Stack.Top;
    const int64_t Count = Pop->Length;
    if (Top - Count + 1 < 0 || !Stack.Holds(Top)) return false;
    // Through a pointer: the bytes stored would make the compiler reload the stack's data.
    TQorScript_Slot* const Last = &Stack.KnownRawSlot(Top);
    for (TQorScript_Slot* Slot = Last; Slot != Last - Count; --Slot) Slot->Empty();
    Stack.Top = static_cast<int32_t>(Top - Count);
    return true;
  };
  // The disc at Return: Next becomes the instruction after the return address; false, with
  // nothing changed, when the address is missing or of the wrong kind (the general path fails).
  // Where nothing counts the steps, the pops that follow a call run at once.
  const auto ReturnFrom = [&Stack, &Verified, &PopRun, Steps, Size](
                              const TQorScript_RunStep* Return, int32_t& Next)
                              __attribute__((always_inline)) {
    const TQorScript_Slot* Address = Stack.FindSlot(int64_t{Stack.Top} + Return->A);
    if (Address == nullptr) return false;
    int32_t Target;
    if (Address->Code != 0) {
      if (Address->Code != ScriptType::Cardinal) return false;
      Target = static_cast<int32_t>(Address->Bits);
    } else {
      const TQorScript_Value* Record = Address->Ref.Get();
      if (Record == nullptr || Record->TypeCode != ScriptType::Cardinal) return false;
      Target = Record->Get<int32_t>();
    }
    const int64_t Resume =
        Target == std::numeric_limits<int32_t>::max() ? int64_t{Target} : int64_t{Target} + 1;
    // Inside the program nearly always: the check stays inline, the failure does not.
    Next = static_cast<uint64_t>(Resume) < Size ? static_cast<int32_t>(Resume) : Verified(Resume);
    if (!Counted) {
      const TQorScript_RunStep* After = Steps + Next;
      if (After->Kind == RunStep::Pops && PopRun(After)) Next += After->Length;
    }
    return true;
  };
  // The call of System routine Number (SystemSingleFunction) on the argument at the top, a scalar
  // of a number kind, into the function's single result below the return address, as the routine
  // reads and stores them; false, with nothing changed, where either is not such a scalar.
  const auto CallSystemFunction = [&Stack](uint8_t Number) __attribute__((always_inline)) {
    const int64_t Top = Stack.Top;
    if (Top < 2 || !Stack.Holds(Top)) return false;
    const TQorScript_Slot& Argument = Stack.KnownRawSlot(Top);
    TQorScript_Slot& Result = Stack.KnownRawSlot(Top - 2);
    if (Result.Code != ScriptType::Single) return false;
    float X;
    switch (Argument.Code) {
      case ScriptType::Single: X = std::bit_cast<float>(Argument.Bits); break;
      case ScriptType::Integer: X = static_cast<float>(static_cast<int32_t>(Argument.Bits)); break;
      case ScriptType::Cardinal: X = static_cast<float>(Argument.Bits); break;
      default: return false;
    }
    Result.Bits = std::bit_cast<uint32_t>(SystemSingleFunction(Number, X));
    return true;
  };
  // After a store that ends a routine: the return at Next, a disc or a jump to one, runs at
  // once, also after the pops of the routine's locals. One that cannot take its plain path is
  // left to its own step.
  const auto ReturnAfterStore = [&ReturnFrom, &PopRun, Steps](int32_t& Next)
                                    __attribute__((always_inline)) {
    const TQorScript_RunStep* Then = Steps + Next;
    // Nearly every store is followed by a step of another kind: one test finds it.
    constexpr uint64_t kReturns = uint64_t{1} << RunStep::JumpReturn |
                                  uint64_t{1} << RunStep::Disc | uint64_t{1} << RunStep::Pops;
    static_assert(RunStep::ExpressionFreshStore < 64 + RunStep::Pops,
                  "no kind of 64 or more stands for one of these in the mask");
    if (((kReturns >> (Then->Kind & 63)) & 1) == 0) return;
    if (Then->Kind == RunStep::JumpReturn) {
      Next = Then->A;
      ReturnFrom(Steps + Next, Next);
    } else if (Then->Kind == RunStep::Disc) {
      ReturnFrom(Then, Next);
    } else {
      const TQorScript_RunStep* After = Then + Then->Length;
      if (After->Kind == RunStep::Disc && PopRun(Then)) {
        Next += Then->Length;
        ReturnFrom(After, Next);
      } else if (After->Kind == RunStep::JumpReturn && PopRun(Then)) {
        Next = After->A;
        ReturnFrom(Steps + Next, Next);
      }
    }
  };
  // The handlers by step kind, for the threaded dispatch of the uncounted steps (a GNU extension
  // that g++ and clang share); kinds without a handler of their own take the general path.
#define QORVEX_RUN_STEP(Name) \
  case RunStep::Name:         \
  Step##Name:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
  [[maybe_unused]] static const void* const kHandlers[] = {
      &&Checked, &&StepNothing, &&StepHalt, &&StepJump, &&StepJumpc, &&StepGlobal, &&StepCalex,
      &&StepLiteral, &&StepPops, &&StepGvar, &&Checked, &&StepIncm, &&StepDecm, &&StepCopys,
      &&StepSvar, &&StepMoves, &&StepDisc, &&StepOpr, &&StepComp, &&StepPushCopy,
      &&StepCompareJump, &&StepTopCompareJump, &&StepConstantCompareJump, &&StepConstantCompare,
      &&StepConstantOperator, &&StepOperatorStore, &&StepCountStep, &&StepConstantTestJump,
      &&StepPushes, &&StepGlobalCountStep, &&StepGlobalOperatorStore, &&StepOutside,
      &&StepCopyCompareJump, &&StepCopyTestJump, &&StepCopyStore, &&StepCopyOperator,
      &&StepOperatorPopStore, &&StepHostCall, &&StepCallFrame, &&StepHostFrame,
      &&StepJumpReturn, &&StepHostCallLoop, &&StepExpressionStore, &&StepExpressionCopyStore,
      &&StepExpressionJump, &&StepExpressionPush, &&StepAliases, &&StepArgumentFrame,
      // 48 to 59: the steps of calls.
      &&StepGlobalFrame, &&StepSteppedFrame, &&Checked, &&Checked, &&Checked, &&Checked, &&Checked,
      &&Checked, &&Checked, &&Checked, &&Checked, &&Checked,
      // 60 on: the steps of routine bodies.
      &&StepReadTestJump,
      // 61 to 69: the steps of calls.
      &&Checked, &&Checked, &&Checked, &&Checked, &&Checked, &&Checked, &&Checked, &&Checked,
      &&Checked,
      // 70 on: the expression steps.
      &&StepExpressionFreshStore, &&StepExpressionCase};
  static_assert(std::size(kHandlers) == RunStep::ExpressionCase + 1);
  int32_t Index = Verified(InstructionPointer);
  for (;;) {
    // Index is inside the program or names the Outside step after it.
    const TQorScript_RunStep* At = Steps + Index;
    if (Counted && Remaining == 0 && At->Kind != RunStep::Outside) {
      InstructionPointer = Index;
      return Stop(TStepsEnd::OutOfBudget);
    }
    int64_t Top = Stack.Top;
    int32_t Next = Index + 1;
    // Instructions run: the step's length when it finishes (a fused step its whole sequence);
    // the general path runs 1.
    int64_t Ran = At->Length;
    // A sequence longer than the budget runs one instruction at a time.
    const uint8_t Kind = !Counted || At->Length <= Remaining || At->Kind == RunStep::Outside
                             ? At->Kind
                             : RunStep::Checked;
    // Each case either finishes its instruction (or sequence) without a failure, or leaves
    // everything as it was and goes to Checked.
    switch (Kind) {
      QORVEX_RUN_STEP(Outside) Verified(Index); break;  // fails
      QORVEX_RUN_STEP(Nothing) Next = Index + At->Length; break;
      QORVEX_RUN_STEP(Halt)
        InstructionPointer = Index;
        Current = Opcode::Jump;
        return Stop(TStepsEnd::Halted);
      QORVEX_RUN_STEP(Jump) Next = At->A; break;
      QORVEX_RUN_STEP(JumpReturn)
        Next = At->A;
        // A return that cannot take its plain path is left to the disc's own step.
        if (!Counted) ReturnFrom(Steps + Next, Next);
        break;
      QORVEX_RUN_STEP(Jumpc) {
        const TQorScript_Value* Condition = Stack.Find(Top);
        if (Condition == nullptr) goto Checked;
        const bool IsZero = Condition->TypeCode == ScriptType::Byte
                                ? Condition->Get<uint8_t>() == 0
                                : EqualsOperand(*Condition, 0, 0);
        Stack.EmptyKnownSlot(Top);
        --Stack.Top;
        if (IsZero) Next = At->A;
        break;
      }
      // A read of the slot the push empties (just above the top) is left to the general path,
      // which copies the value before the push frees its record.
      QORVEX_RUN_STEP(Global) {
        // Below kVerifiedSlots, which the stack holds while the steps run: no bounds check.
        const TQorScript_Value* Source = Stack.KnownSlot(At->A).Get();
        if (Source == nullptr || At->A == Top + 1 || !Stack.HasRoomFor(1)) goto Checked;
        PushCopyOf(*Source);
        break;
      }
      QORVEX_RUN_STEP(Gvar) {
        const int64_t Address = SlotAddress(*At, Top);
        const TQorScript_Value* Source = Stack.Find(Address);
        if (Source == nullptr || Address == Top + 1 || !Stack.HasRoomFor(1)) goto Checked;
        PushCopyOf(*Source);
        break;
      }
      QORVEX_RUN_STEP(Pushes) {
        const int32_t Count = At->Length;
        if (!Stack.HasRoomFor(Count)) goto Checked;
        PushConstants(At, Count);
        Next = Index + Count;
        break;
      }
      QORVEX_RUN_STEP(CallFrame) {
        int32_t Argument;
        if (TQorScript_Slot* Frame = fused::PushCallFrame(Stack, At, Argument)) {
          Next = At[6].A;
          if constexpr (!Counted) {
            if (fused::CallEntry(Frame, Steps, Argument, Next)) {
              if (!fused::ReturnToFrame(Stack, Frame, At, Steps, Size, Next)) ReturnAfterStore(Next);
            } else if (Steps[Next].Kind == RunStep::CallFrame) {
              // A recursive call at the callee's start goes on here, without the dispatch.
              Index = Next;
              At = Steps + Index;
              Top = Stack.Top;
              Next = Index + 1;
              goto StepCallFrame;
            }
          }
          break;
        }
      }
        if (!Stack.HasRoomFor(2)) goto Checked;
        PushConstants(At, 2);
        // The argument reads the stack with both pushes done, as the instructions do; when it
        // cannot take its plain path, the pushes stand as a step of their own.
        if (fused::CopyOperator(Stack, At + 2, Index + 2, Next)) {
          Next = At[6].A;
        } else {
          Next = Index + 2;
          Ran = 2;
        }
        break;
      QORVEX_RUN_STEP(SteppedFrame)
        Next = At->Run(Stack, At, Index);
        if (Next >= 0 && Next != At[At->Length - 1].A) {
          // Stopped at a piece that does not take its plain path, which the general path takes.
          if constexpr (Counted) {
            Ran = Next - Index;
            break;
          }
          Index = Next;
          At = Steps + Index;
          goto Checked;
        }
        goto FramePushed;
      QORVEX_RUN_STEP(ArgumentFrame) {
        // The pushs of the callee's locals that the frame may run too.
        if (Counted && At->Length + At->SystemFunction > Remaining) goto Checked;
        Next = At->Run(Stack, At, Index);
        if (Counted && Next >= 0) Ran += Next - At[At->Length - 1].A;
      FramePushed:
        if (Next >= 0) break;
        // The pushes before the arguments stand as a step of their own.
        const int32_t Count = 1 + (At->LowestTop & 1);
        if (!Stack.HasRoomFor(Count)) goto Checked;
        PushConstants(At, Count);
        Next = Index + Count;
        Ran = Count;
        break;
      }
      QORVEX_RUN_STEP(GlobalFrame)
        // Inline scalars and the callee's locals by its Run; records by the pieces' own path.
        if (At->Run != nullptr && (!Counted || At->Length + At->SystemFunction <= Remaining) &&
            (Next = At->Run(Stack, At, Index)) >= 0) {
          if (Counted) Ran += Next - At[At->Length - 1].A;
          break;
        }
        goto FramePieces;
      QORVEX_RUN_STEP(Incm)
        if (!Stack.HasRoomFor(At->A)) goto Checked;
        Stack.Top = static_cast<int32_t>(Top + At->A);
        break;
      QORVEX_RUN_STEP(Decm)
        if (At->A > 0) {
          if (Top - At->A + 1 < 0 || !Stack.Holds(Top)) goto Checked;
          for (int64_t Slot = Top; Slot > Top - At->A; --Slot) Stack.EmptyKnownSlot(Slot);
          Stack.Top = static_cast<int32_t>(Top - At->A);
        }
        break;
      QORVEX_RUN_STEP(Pops)
        if (!PopRun(At)) goto Checked;
        Next = Index + At->Length;
        // The pops of a routine's locals: its return runs with them.
        if (!Counted && Steps[Next].Kind == RunStep::Disc) ReturnFrom(Steps + Next, Next);
        break;
      QORVEX_RUN_STEP(Copys) {
        const TQorScript_Value* Source = Stack.Find(Top + At->A);
        if (Source == nullptr) goto Checked;
        if (At->Mode == 1) {
          if (!Stack.Holds(Top + At->B)) goto Checked;
          if (At->B > 0) Stack.MarkHeldAbove();
          Stack.KnownSlot(Top + At->B) = CopyOfValue(*Source);
        } else {
          TQorScript_Value* Dest = Stack.Find(Top + At->B);
          if (Dest == nullptr) goto Checked;
          CopyValue(*Source, *Dest);
        }
        break;
      }
      QORVEX_RUN_STEP(Svar)
        if (!fused::Store(Stack, At)) goto Checked;
        break;
      QORVEX_RUN_STEP(Moves) {
        const int64_t Source = SlotAddress(*At, Top);
        const int64_t Target = Top + At->B;
        if (!Stack.Holds(Source) || !Stack.Holds(Target)) goto Checked;
        if (At->B > 0) Stack.MarkHeldAbove();
        TQorScript_ValueRef Shared = Stack.KnownSlot(Source);
        Stack.KnownSlot(Target) = std::move(Shared);
        break;
      }
      QORVEX_RUN_STEP(Aliases) {
        const int32_t Pairs = At->Length / 2;
        // The slots aliased, verified absolute ones or at most the top after the pushes, lie in
        // the list from LowestTop on; each names its slot from the top the incm before it leaves.
        if (Top < At->LowestTop || !Stack.HasRoomFor(Pairs)) goto Checked;
        for (int32_t Pair = 0; Pair < Pairs; ++Pair) {
          const int64_t Target = Top + Pair + 1;
          TQorScript_ValueRef Shared = Stack.KnownSlot(SlotAddress(At[2 * Pair + 1], Target));
          Stack.KnownSlot(Target) = std::move(Shared);
        }
        Stack.Top = static_cast<int32_t>(Top + Pairs);
        Next = Index + At->Length;
        break;
      }
      QORVEX_RUN_STEP(Disc)
        if (!ReturnFrom(At, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(Opr) {
        // On values pushed before it (a call's result, say), by the expression steps' rules: the
        // result, of the left operand's kind, replaces the left operand in place (every alias
        // sees it), as the general path computes it.
        const bool Negates = At->Mode == ScriptOperator::Negate;
        const int64_t Operand = Negates ? Top : Top - 1;
        expression::TNumber Result;
        expression::TNumber Right;
        if (!expression::Read(Stack, Operand, Top, Result) ||
            !expression::Read(Stack, Top, Top, Right) ||
            !expression::Operate(Result, Right, At->Mode)) {
          goto Checked;
        }
        expression::Store(Stack.KnownRawSlot(Operand), Result);
        if (!Negates) {
          Stack.EmptyKnownSlot(Top);
          --Stack.Top;
        }
        break;
      }
      QORVEX_RUN_STEP(Comp) {
        const TQorScript_Value* Left = Stack.Find(Top - 1);
        const TQorScript_Value* Right = Stack.Find(Top);
        if (Left == nullptr || Right == nullptr) goto Checked;
        bool Answer;
        if (!TryCompareIntegers(*Left, *Right, At->Mode, Answer)) {
          Answer = CompareValues(*Left, Right, At->Mode);
        }
        Stack.EmptyKnownSlot(Top);
        RenewValue(Stack.KnownSlot(Top - 1), ScriptType::Byte)
            .Set(static_cast<uint8_t>(Answer ? 1 : 0));
        --Stack.Top;
        break;
      }
      QORVEX_RUN_STEP(Literal) {
        const int64_t Target = Top - At->B;
        if (!Stack.Holds(Target)) goto Checked;
        if (At->B < 0) Stack.MarkHeldAbove();
        RenewValue(Stack.KnownSlot(Target), At->Mode).StringVar =
            Literals_[static_cast<size_t>(At->A)];
        break;
      }
      QORVEX_RUN_STEP(Calex)
        InstructionPointer = Index;
        Current = Opcode::Calex;
        if (At->SystemFunction == 0 || !CallSystemFunction(At->SystemFunction)) {
          CallHost(At->Routine, At->Mode, At->B);
        }
        if (!StepsGoOnAfterCalex(Steps, Size)) return Stop(TStepsEnd::AfterCalex);
        Next = Following();
        break;
      QORVEX_RUN_STEP(HostCallLoop)
        if constexpr (!Counted) {
          bool Stopped = false;
          Next = RunHostCallLoop(Steps, Size, Index, Current, Stopped);
          if (Stopped) return Stop(TStepsEnd::AfterCalex);
          if (Next != Index) break;
          // Nothing ran: the frame takes HostFrame's path.
          Next = Index + 1;
        }
        goto StepHostFrame;
      QORVEX_RUN_STEP(HostFrame)
        if constexpr (!Counted) {
          // The frame, the routine and the return in one go, as HostCall runs them.
          const int32_t StubIndex = At[At->Length - 1].A;
          const TQorScript_RunStep* const Stub = Steps + StubIndex;
          if (Stub->Kind == RunStep::Calex && Stub[1].Kind == RunStep::Disc &&
              (Next = CallHostFrame(Steps, Size, At, *Stub, StubIndex, Current)) >= 0) {
            if (Next != StubIndex) break;  // the return ran with the call
            if (!StepsGoOnAfterCalex(Steps, Size)) return Stop(TStepsEnd::AfterCalex);
            if (!ReturnFrom(Stub + 1, Next)) ++Next;  // the disc fails on the general path
            break;
          }
        }
        if (At->LowestTop != 0) {
          // Copies of locals: the pushes before them stand as a step of their own.
          int32_t Count = 1;
          while (At[Count].Opcode == Opcode::Pushs) ++Count;
          if (!Stack.HasRoomFor(Count)) goto Checked;
          PushConstants(At, Count);
          Next = Index + Count;
          Ran = Count;
          break;
        }
      // Also a HostFrame of constants and globals whose routine did not run with its frame: the
      // frame, then the call.
      FramePieces: {
        const int32_t Frame = At->Length - 1;
        const bool Script = At->Kind == RunStep::GlobalFrame;
        if (!PushGlobalFrame(At, Frame, Top)) goto Checked;
        Index += Frame;
        At += Frame;
        if (Script) {
          Next = At->A;
          break;
        }
        Next = Index + 1;
        goto StepHostCall;
      }
      QORVEX_RUN_STEP(HostCall)
        Next = At->A;
        if constexpr (!Counted) {
          // A call of a host routine's stub (its calex and disc): the routine and the return
          // run here, saving two trips through the dispatch.
          const TQorScript_RunStep* Stub = Steps + Next;
          if (Stub->Kind == RunStep::Calex && Stub[1].Kind == RunStep::Disc) {
            InstructionPointer = Next;
            Current = Opcode::Calex;
            // A function of one argument, the common case, tries its plain path straight away
            // and otherwise takes the general one (CallHost would try the plain path again).
            if (Stub->Mode != 1 || Stub->B != 1) {
              CallHost(Stub->Routine, Stub->Mode, Stub->B);
            } else if ((Stub->SystemFunction == 0 || !CallSystemFunction(Stub->SystemFunction)) &&
                       !CallHostOnScalars<1, true>(Stub->Routine)) {
              CallHostHolding<1>(Stub->Routine, 1, 1);
            }
            if (!StepsGoOnAfterCalex(Steps, Size)) return Stop(TStepsEnd::AfterCalex);
            if (!ReturnFrom(Stub + 1, Next)) ++Next;  // the disc fails on the general path
          }
        }
        break;
      QORVEX_RUN_STEP(PushCopy)
        if (!fused::PushCopy(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(CopyCompareJump)
        if (!fused::CopyCompareJump<5>(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(CopyTestJump)
        if (!fused::CopyCompareJump<7>(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(CopyStore)
        if (!fused::CopyStore(Stack, At, Index, Next)) goto Checked;
        if (!Counted) ReturnAfterStore(Next);
        break;
      QORVEX_RUN_STEP(CopyOperator)
        if (!fused::CopyOperator(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(OperatorPopStore)
        if (!fused::OperatorPopStore(Stack, At, Index, Next)) goto Checked;
        if (!Counted) ReturnAfterStore(Next);
        break;
      QORVEX_RUN_STEP(CompareJump)
        if (!fused::CompareJump(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(TopCompareJump)
        if (!fused::TopCompareJump(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(ConstantCompareJump)
        if (!fused::ConstantCompareJump<3>(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(ConstantTestJump)
        if (!fused::ConstantCompareJump<5>(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(ConstantCompare)
        if (!fused::ConstantCompare(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(ConstantOperator)
        if (!fused::ConstantOperator(Stack, At, Index, Next)) goto Checked;
        break;
      QORVEX_RUN_STEP(OperatorStore)
        if (!fused::OperatorStore(Stack, At, Index, Next)) goto Checked;
        if (!Counted) fused::RunLoop(Stack, Steps, Index, Next);
        break;
      QORVEX_RUN_STEP(CountStep)
        if (!expression::Count(Stack, At, Index, Next) && !fused::CountStep(Stack, At, Index, Next)) {
          goto Checked;
        }
        if (!Counted) fused::LoopHead(Stack, Steps, Next);
        break;
      QORVEX_RUN_STEP(GlobalCountStep)
        if constexpr (Counted) {
          if (!fused::GlobalCountStep(Stack, At, Index, Next)) goto Checked;
        } else {
          if (!fused::GlobalCountAndHead(Stack, Steps, Index, Next)) goto Checked;
        }
        break;
      QORVEX_RUN_STEP(GlobalOperatorStore)
        if (!fused::GlobalOperatorStore(Stack, At, Index, Next)) goto Checked;
        if (!Counted) fused::RunLoop(Stack, Steps, Index, Next);
        break;
      QORVEX_RUN_STEP(ReadTestJump)
        if constexpr (Counted) {
          if (!fused::ReadTestJump(Stack, At, Index, Next)) goto Checked;
          break;
        }
        // Uncounted, its plain path (RunReadTests) goes on as an expression step's does.
        [[fallthrough]];
      QORVEX_RUN_STEP(ExpressionCase)
        // Counted, its instructions run one by one: its table leaves out the labels' tests.
        if constexpr (Counted) goto Checked;
        [[fallthrough]];
      QORVEX_RUN_STEP(ExpressionStore)
      QORVEX_RUN_STEP(ExpressionCopyStore)
      QORVEX_RUN_STEP(ExpressionFreshStore)
      QORVEX_RUN_STEP(ExpressionJump)
      QORVEX_RUN_STEP(ExpressionPush)
        if constexpr (Counted) {
          // Each System function's call of the run runs its stub's calex and disc, and not the
          // instruction after the call.
          if (At->Length + At->SystemFunction > Remaining) goto Checked;
          Ran += At->SystemFunction;
        }
        Next = At->Run(Stack, At, Index);
        if (Next < 0) goto Checked;
        if constexpr (!Counted) {
          // The expression steps and tests, the frames of copies pushed for calls, the jumps
          // between them, the pops that end a statement and for loops' count steps (with the
          // empty instructions after them) that follow run here, one after the other, until a
          // step of another kind or one whose plain path does not hold: nothing they do can call
          // a host routine or grow the stack.
          for (;;) {
            const TQorScript_RunStep* Then = Steps + Next;
            // The steps handled here have no Run: an expression step next is called at once.
            if (Then->Run == nullptr) {
              if (Then->Kind == RunStep::Jump) {
                // The end of a loop's body, or of an if's branch over the else.
                Next = Then->A;
                Then = Steps + Next;
              } else if (At->Kind == RunStep::ExpressionStore ||
                         At->Kind == RunStep::ExpressionCopyStore ||
                         At->Kind == RunStep::ExpressionFreshStore) {
                fused::RunLoop(Stack, Steps, Index, Next);
                ReturnAfterStore(Next);
                Then = Steps + Next;
                if (Then->Kind == RunStep::Jump) {
                  Next = Then->A;
                  Then = Steps + Next;
                }
              }
            }
            if (Then->Run == nullptr) {
              // A value the statement pushed (a case statement's selector) dropped.
              if (Then->Kind == RunStep::Pops && PopRun(Then)) {
                Next += Then->Length;
                Then = Steps + Next;
                if (Then->Kind == RunStep::Nothing) {
                  Next += Then->Length;
                  Then = Steps + Next;
                }
              }
              if (Then->Kind == RunStep::CountStep) {
                if (!fused::CountAndHead(Stack, Steps, Next, Next)) break;
                Then = Steps + Next;
              } else if (Then->Kind == RunStep::GlobalCountStep) {
                if (!fused::GlobalCountAndHead(Stack, Steps, Next, Next)) break;
                Then = Steps + Next;
              }
              if (Then->Kind == RunStep::Nothing) {
                Next += Then->Length;
                Then = Steps + Next;
              }
              if (Then->Run == nullptr) break;
            }
            const int32_t After = Then->Run(Stack, Then, Next);
            if (After < 0) break;
            At = Then;
            Index = Next;
            Next = After;
          }
        }
        break;
      default:
      Checked: {
        InstructionPointer = Index;
        Current = At->Opcode;
        // Copied: a host routine may replace the program while its calex runs.
        const TQorScript_Instruction Instruction = *At;
        if (Execute(Instruction)) return Stop(TStepsEnd::Halted);
        if (Instruction.Opcode == Opcode::Calex) return Stop(TStepsEnd::AfterCalex);
        Next = Following();
        Ran = 1;
        break;
      }
    }
    if constexpr (Counted) {
      Remaining -= Ran;
      Index = Next;
    } else {
      // Threaded dispatch: every handler that ends here jumps straight to the next one.
      Index = Next;
      At = Steps + Index;
      Top = Stack.Top;
      Next = Index + 1;
      goto* kHandlers[At->Kind];
    }
  }
#pragma GCC diagnostic pop
#undef QORVEX_RUN_STEP
}

void TQorScript_RunTime::CallExternal(int32_t Proc, uint8_t Mode, int32_t Count) {
  CallHost(FindScriptHostProc(Proc), Mode, Count);
}

// Inline in the steps: a host call on scalars then costs no call of the machine's besides the
// routine.
[[gnu::always_inline]] inline void TQorScript_RunTime::CallHost(TScriptHostProc Routine,
                                                                uint8_t Mode, int32_t Count) {
  // A plain procedure or function whose cells all sit inline in their slots runs on scalars of
  // the call, without the general path's records and lists.
  if ((Mode == 0 && CallHostOnScalars<false>(Routine, Count)) ||
      (Mode == 1 && CallHostOnScalars<true>(Routine, Count))) {
    return;
  }
  CallHostHeld(Routine, Mode, Count);
}

void TQorScript_RunTime::CallHostHeld(TScriptHostProc Routine, uint8_t Mode, int32_t Count) {
  // Most routines take a few arguments: their references are held in a fixed array of the exact
  // size, which costs neither the list's bookkeeping nor a loop.
  switch (Count) {
    case 0: CallHostHolding<0>(Routine, Mode, Count); break;
    case 1: CallHostHolding<1>(Routine, Mode, Count); break;
    case 2: CallHostHolding<2>(Routine, Mode, Count); break;
    case 3: CallHostHolding<3>(Routine, Mode, Count); break;
    default: CallHostHolding<kAnyArgumentCount>(Routine, Mode, Count); break;
  }
}

// Inline, in CallHost: a host call then costs one call of the machine's besides the routine.
template <bool HasResult>
[[gnu::always_inline]] inline bool TQorScript_RunTime::CallHostOnScalars(TScriptHostProc Routine,
                                                                         int32_t Count) {
  switch (Count) {
    case 1: return CallHostOnScalars<1, HasResult>(Routine);
    case 2: return CallHostOnScalars<2, HasResult>(Routine);
    case 3: return CallHostOnScalars<3, HasResult>(Routine);
    default: return false;
  }
}

template <int32_t Arguments, bool HasResult>
[[gnu::always_inline]] inline bool TQorScript_RunTime::CallHostOnScalars(TScriptHostProc Routine) {
  using TCall = THostScalarCall<Arguments, HasResult>;
  // The arguments end at Top (as the general path reads them).
  const int64_t FirstArgument = int64_t{Stack_.Top} - Arguments + 1;
  if (TCall::SlotOf(0, FirstArgument) < 0 || !Stack_.Holds(Stack_.Top) || Routine == nullptr) {
    return false;
  }
  // The counts are fixed, so the loops unroll. Every slot is read before a scalar is stored:
  // the bytes stored would make the compiler reload the stack's data.
  const TQorScript_Slot* const Lowest = &Stack_.KnownRawSlot(TCall::SlotOf(0, FirstArgument));
  std::array<uint32_t, TCall::kScalars> Bits;
  std::array<uint8_t, TCall::kScalars> Codes;
#pragma GCC unroll 4
  for (size_t I = 0; I < TCall::kScalars; ++I) {
    const TQorScript_Slot& Slot = Lowest[TCall::OffsetOf(I)];
    if (Slot.Code == 0) return false;
    Bits[I] = Slot.Bits;
    Codes[I] = Slot.Code;
  }
  TCall Call(*this);
#pragma GCC unroll 4
  for (size_t I = 0; I < TCall::kScalars; ++I) Call.Set(I, Bits[I], Codes[I]);
  Call.Run(Routine, Stack_, FirstArgument);
  return true;
}

// Inline in the steps: a frame then costs one call of the machine's (its form's) besides the
// routine.
[[gnu::always_inline]] inline int32_t TQorScript_RunTime::CallHostFrame(
    const TQorScript_RunStep* Steps, size_t Size, const TQorScript_RunStep* At,
    const TQorScript_RunStep& Stub, int32_t StubIndex, uint8_t& Current) {
  // The frame holds the result (a function's), the return address and the arguments, no more.
  // A System function of a single has a step of its own (HostCall's).
  if (Stub.SystemFunction != 0) return -1;
  // The form chosen at build (the last argument of a frame of LowestTop 2 is its expression
  // step's).
  const TScriptHostProc Routine = Stub.Routine;
  switch (At->SystemFunction & ~RunStep::kHostFrameReturns) {
    case 1: return CallHostFrame<1, false, false>(Steps, Size, At, Routine, StubIndex, Current);
    case 2: return CallHostFrame<1, false, true>(Steps, Size, At, Routine, StubIndex, Current);
    case 3: return CallHostFrame<1, true, false>(Steps, Size, At, Routine, StubIndex, Current);
    case 4: return CallHostFrame<1, true, true>(Steps, Size, At, Routine, StubIndex, Current);
    case 5: return CallHostFrame<2, false, false>(Steps, Size, At, Routine, StubIndex, Current);
    case 6: return CallHostFrame<2, false, true>(Steps, Size, At, Routine, StubIndex, Current);
    case 7: return CallHostFrame<2, true, false>(Steps, Size, At, Routine, StubIndex, Current);
    case 8: return CallHostFrame<2, true, true>(Steps, Size, At, Routine, StubIndex, Current);
    case 9: return CallHostFrame<3, false, false>(Steps, Size, At, Routine, StubIndex, Current);
    case 10: return CallHostFrame<3, false, true>(Steps, Size, At, Routine, StubIndex, Current);
    case 11: return CallHostFrame<3, true, false>(Steps, Size, At, Routine, StubIndex, Current);
    case 12: return CallHostFrame<3, true, true>(Steps, Size, At, Routine, StubIndex, Current);
    default: return -1;
  }
}

// Not inline: the dispatch above stays small, and so does the cost of a frame that does not fit.
// Computed: the frame's last argument is its expression step's (LowestTop 2).
template <int32_t Arguments, bool HasResult, bool Computed>
[[gnu::noinline]] int32_t TQorScript_RunTime::CallHostFrame(const TQorScript_RunStep* Steps,
                                                            size_t Size,
                                                            const TQorScript_RunStep* At,
                                                            TScriptHostProc Routine,
                                                            int32_t StubIndex, uint8_t& Current) {
  using TCall = THostScalarCall<Arguments, HasResult>;
  // The result, the return address, the arguments.
  constexpr int32_t kSlots = Arguments + (HasResult ? 2 : 1);
  constexpr int32_t kFirstArgument = kSlots - Arguments;
  TQorScript_Stack& Stack = Stack_;
  const int64_t Top = Stack.Top;
  // A computed frame's result of no inline kind (a string) takes the general path at once.
  if constexpr (Computed && HasResult) {
    if (!fused::IsInlineKind(At->Mode)) return -1;
  }
  if (!Stack.HasRoomFor(kSlots)) return -1;
  std::array<uint32_t, kSlots> Bits;
  std::array<uint8_t, kSlots> Codes;
  // The slots read from the frame's pushs and copies.
  constexpr int32_t kKnown = Computed ? kSlots - 1 : kSlots;
  const TQorScript_RunStep* Part = At;
  if (!(At->LowestTop == 0
            ? ReadHostFrame<kKnown, false>(Stack, Part, Top, Codes.data(), Bits.data())
            : ReadHostFrame<kKnown, true>(Stack, Part, Top, Codes.data(), Bits.data()))) {
    // A slot that needs a record (a string result's among them).
    return Computed ? -1
                    : CallHeldHostFrame<Arguments, HasResult>(Steps, Size, At, Routine,
                                                              StubIndex, Current);
  }
  // Through a pointer: the bytes stored would make the compiler reload the stack's data.
  TQorScript_Slot* const Pushed = &Stack.KnownRawSlot(Top + 1);
  if (Stack.MayHoldAbove()) [[unlikely]] {
    for (int32_t I = 0; I < kSlots; ++I) Pushed[I].Empty();
  }
#pragma GCC unroll 4
  for (int32_t I = 0; I < kKnown; ++I) Pushed[I].SetInline(Codes[I], Bits[I]);
  Stack.Top = static_cast<int32_t>(Top + kKnown);
  if constexpr (Computed) {
    // The expression pushes the last argument; where it does not take its plain path, or its
    // value is not held inline, the run goes on at its step or at the call's.
    const auto Computing = static_cast<int32_t>(Part - Steps);
    if (Part->Run(Stack, Part, Computing) < 0) return Computing;
    if (Pushed[kKnown].Code == 0) return Computing + Part->Length;
    Codes[kKnown] = Pushed[kKnown].Code;
    Bits[kKnown] = Pushed[kKnown].Bits;
  }
  InstructionPointer = StubIndex;
  Current = Opcode::Calex;
  TCall Call(*this);
  if constexpr (HasResult) Call.Set(0, Bits[0], Codes[0]);
#pragma GCC unroll 4
  for (int32_t I = 0; I < Arguments; ++I) {
    Call.Set(static_cast<size_t>(I + (HasResult ? 1 : 0)), Bits[kFirstArgument + I],
             Codes[kFirstArgument + I]);
  }
  Call.RunOnly(Routine);
  // The stub's disc and the pops of the return address and the arguments after it, as their
  // steps would run them, where the routine left the frame as it was pushed: the arguments'
  // scalars then need no write-back.
  constexpr int32_t kAddress = kFirstArgument - 1;
  constexpr int32_t kPopped = kSlots - kAddress;
  const uint32_t Address = Bits[kAddress];
  const size_t Resume = size_t{Address} + 1;
  if ((At->SystemFunction & RunStep::kHostFrameReturns) != 0 &&
      StepsGoOnAfterCalex(Steps, Size) && Stack.Top == Top + kSlots &&
      Stack.Holds(Top + kSlots)) {
    TQorScript_Slot* const Frame = &Stack.KnownRawSlot(Top + 1);
    if (Frame[kAddress].Code == ScriptType::Cardinal && Frame[kAddress].Bits == Address) {
      if constexpr (HasResult) Call.WriteBackResult(Frame[0]);
#pragma GCC unroll 4
      for (int32_t I = kAddress; I < kSlots; ++I) Frame[I].Empty();
      Stack.Top = static_cast<int32_t>(Top + kAddress);
      return static_cast<int32_t>(Resume) + kPopped;
    }
  }
  Call.WriteBack(Stack, Top + 1 + kFirstArgument);
  return StubIndex;
}

// Not inline, as CallHostFrame's forms.
template <int32_t Arguments, bool HasResult>
[[gnu::noinline]] int32_t TQorScript_RunTime::CallHeldHostFrame(const TQorScript_RunStep* Steps,
                                                                size_t Size,
                                                                const TQorScript_RunStep* At,
                                                                TScriptHostProc Routine,
                                                                int32_t StubIndex,
                                                                uint8_t& Current) {
  // The result, the return address, the arguments.
  constexpr int32_t kSlots = Arguments + (HasResult ? 2 : 1);
  constexpr int32_t kFirstArgument = kSlots - Arguments;
  constexpr int32_t kAddress = kFirstArgument - 1;
  TQorScript_Stack& Stack = Stack_;
  const int64_t Top = Stack.Top;
  if (!Stack.HasRoomFor(kSlots)) return -1;
  // The slot each copy reads, or nil for a constant (its pushs), checked before anything is
  // pushed: each lies below the frame, where the instructions read it.
  std::array<const TQorScript_Slot*, kSlots> Sources;
  std::array<const TQorScript_RunStep*, kSlots> Parts;
  const TQorScript_RunStep* Part = At;
#pragma GCC unroll 5
  for (int32_t I = 0; I < kSlots; ++I, ++Part) {
    Parts[I] = Part;
    Sources[I] = nullptr;
    if (Part->Opcode == Opcode::Pushs) continue;
    int64_t Source = Part->A;
    if (At->LowestTop != 0) {
      if (Part->Opcode == Opcode::Incm) {
        ++Part;
        Source = Top + I + 1 + Part->A;
      } else {
        Source = SlotAddress(*Part, Top + I);
      }
    }
    if (Source < 0 || Source > Top || !Stack.KnownRawSlot(Source).Holds()) return -1;
    Sources[I] = &Stack.KnownRawSlot(Source);
  }
  // The frame, as the pushs, gvar and copys make it, and the call's cells: scalars for inline
  // slots, the records held, as the general path holds them.
  TQorScript_Slot* Frame = &Stack.KnownRawSlot(Top + 1);
  std::array<TScriptHostScalar, kSlots> Scalars{};
  std::array<uint32_t, kSlots> Before{};
  std::array<TQorScript_ValueRef, kSlots> Held;
  std::array<TQorScript_Value*, Arguments> Values{};
  std::array<TScriptHostScalar*, Arguments> ScalarArgs{};
  std::array<TScriptHostBorrow, Arguments> Borrows{};
#pragma GCC unroll 5
  for (int32_t I = 0; I < kSlots; ++I) {
    TQorScript_Slot& Slot = Frame[I];
    Slot.Empty();
    uint8_t Code;
    uint32_t Bits;
    if (Sources[I] == nullptr) {
      const uint8_t Constant = Parts[I]->Mode;
      if (fused::IsInlineKind(Constant)) {
        Slot.SetInline(Constant, static_cast<uint32_t>(Parts[I]->A));
      } else {
        TQorScript_ValueRef Made(NewValue(Constant));
        StoreOperand(*Made, Parts[I]->A, 0, Constant);
        Slot.Ref = std::move(Made);
      }
    } else if (Sources[I]->CopyAsScalar(Code, Bits)) {
      Slot.SetInline(Code, Bits);
    } else if (IsBorrowable(*Sources[I]->Ref)) {
      // Shared with its variable while the routine only reads it (TScriptHostBorrow).
      Slot.Ref = Sources[I]->Ref;
    } else {
      Slot.Ref = CopyOfValue(*Sources[I]->Ref);
    }
    if (I == kAddress) continue;
    if (Slot.Code != 0) {
      Scalars[I] = {Slot.Bits, Slot.Code};
      Before[I] = Slot.Bits;
      if (I >= kFirstArgument) ScalarArgs[I - kFirstArgument] = &Scalars[I];
      continue;
    }
    Held[I] = Slot.Ref;
    if (I < kFirstArgument) {
      if (Slot.Ref->TypeCode == ScriptType::String) EnsureStringVar(*Slot.Ref);
      continue;
    }
    Values[I - kFirstArgument] = Slot.Ref.Get();
    if (Sources[I] != nullptr && Sources[I]->Ref.Get() == Slot.Ref.Get()) {
      TScriptHostBorrow& Borrow = Borrows[I - kFirstArgument];
      Borrow.Stack = &Stack;
      Borrow.Slot = Top + 1 + I;
      Borrow.Value = &Values[I - kFirstArgument];
    }
  }
  Stack.Top = static_cast<int32_t>(Top + kSlots);
  InstructionPointer = StubIndex;
  Current = Opcode::Calex;
  TScriptHostScalar* const ResultScalar =
      HasResult && Frame[0].Code != 0 ? &Scalars[0] : nullptr;
  TScriptHostCall Call(*this, std::span<TQorScript_Value* const>(Values), ScalarArgs.data(),
                       Held[0].Get(), ResultScalar, false, 0, Borrows.data());
  Routine(Call);
  // The scalars back into their slots, as the general path puts them.
  const auto WriteBack = [&](int32_t I) {
    if (Held[I] || (I == 0 && !HasResult)) return;
    WriteBackHostScalar(Scalars[I], Before[I], Stack.FindSlot(Top + 1 + I));
  };
  // The stub's disc and the pops of the return address and the arguments after it, where the
  // routine left the frame as it was pushed.
  const uint32_t ReturnTo = static_cast<uint32_t>(Parts[kAddress]->A);
  const size_t Resume = size_t{ReturnTo} + 1;
  if ((At->SystemFunction & RunStep::kHostFrameReturns) != 0 &&
      StepsGoOnAfterCalex(Steps, Size) && Stack.Top == Top + kSlots &&
      Stack.Holds(Top + kSlots)) {
    Frame = &Stack.KnownRawSlot(Top + 1);
    if (Frame[kAddress].Code == ScriptType::Cardinal && Frame[kAddress].Bits == ReturnTo) {
      if constexpr (HasResult) WriteBack(0);
#pragma GCC unroll 5
      for (int32_t I = kAddress; I < kSlots; ++I) Frame[I].Empty();
      Stack.Top = static_cast<int32_t>(Top + kAddress);
      return static_cast<int32_t>(Resume) + Arguments + 1;
    }
  }
  for (int32_t I = 0; I < kSlots; ++I) {
    if (I != kAddress) WriteBack(I);
  }
  // The frame stays: a borrowed argument's slot that still shares its variable's record gets
  // the copy the instructions would have pushed.
  for (int32_t I = 0; I < Arguments; ++I) {
    if (Borrows[static_cast<size_t>(I)].Stack == nullptr) continue;
    TQorScript_Slot* Slot = Stack.FindSlot(Top + 1 + kFirstArgument + I);
    const TQorScript_Value* Shared = Values[static_cast<size_t>(I)];
    if (Slot == nullptr || Slot->Code != 0 || Slot->Ref.Get() != Shared) continue;
    Slot->Ref = CopyOfValue(*Shared);
  }
  return StubIndex;
}

int32_t TQorScript_RunTime::RunHostCallLoop(const TQorScript_RunStep* Steps, size_t Size,
                                            int32_t Frame, uint8_t& Current, bool& Stopped) {
  TQorScript_Stack& Stack = Stack_;
  const TQorScript_RunStep* const At = Steps + Frame;
  const int32_t StubIndex = At[3].A;
  const TQorScript_RunStep* const Stub = Steps + StubIndex;
  const int32_t Address = At[1].A;
  const int32_t StoreIndex = Address + 3;
  const int32_t CountIndex = Address + 4;
  const TQorScript_RunStep* const Count = Steps + CountIndex;
  const bool GlobalCount = Count->Kind == RunStep::GlobalCountStep;
  // The top below the frame, where the store leaves it and the count and the head find it.
  const int64_t Top = Stack.Top;
  // The settled count and head below rely on what their first passes check: room for what
  // they would push, a global counter below the top, the slots above the top empty (after the
  // first frame, the return's pops and the store empty them).
  if (!Stack.HasRoomFor(3) || (GlobalCount && Count->A > Top)) return Frame;
  TQorScript_Slot* const First = &Stack.KnownRawSlot(Top + 1);
  if (fused::HeldAbove<3>(Stack, Top) != 0) {
    for (TQorScript_Slot* Slot = First; Slot != First + 3; ++Slot) Slot->Empty();
  }
  THostScalarCall<1> Call(*this);
  int32_t Next = Frame;
  for (;;) {
    // The frame, as HostFrame pushes it: the result constant, the return address and the
    // global's copy, all inline.
    uint8_t ArgumentCode;
    uint32_t ArgumentBits;
    const TScriptHostProc Routine = Stub->Routine;
    if (Stub->Kind != RunStep::Calex ||
        !fused::ReadPlain32(Stack, At[2].A, Top, ArgumentCode, ArgumentBits)) {
      return Next;
    }
    // Through a pointer: the bytes stored would make the compiler reload the stack's data.
    TQorScript_Slot* const Pushed = &Stack.KnownRawSlot(Top + 1);
    Pushed[0].SetInline(At[0].Mode, static_cast<uint32_t>(At[0].A));
    Pushed[1].SetInline(ScriptType::Cardinal, static_cast<uint32_t>(Address));
    Pushed[2].SetInline(ArgumentCode, ArgumentBits);
    Stack.Top = static_cast<int32_t>(Top + 3);
    // The stub's calex, as HostCall runs it.
    InstructionPointer = StubIndex;
    Current = Opcode::Calex;
    Call.Set(0, static_cast<uint32_t>(At[0].A), At[0].Mode);
    Call.Set(1, ArgumentBits, ArgumentCode);
    Call.Run(Routine, Stack, Top + 3);
    if (!StepsGoOnAfterCalex(Steps, Size)) {
      Stopped = true;
      return StubIndex;
    }
    // The stub's disc returns to the address's two pops when the routine left the frame as it
    // was; anything else is left to the disc's own step.
    if (Stack.Top != Top + 3 || !Stack.HasRoomFor(0)) return StubIndex + 1;
    TQorScript_Slot* const Called = &Stack.KnownRawSlot(Top + 1);
    if (Called[1].Code != ScriptType::Cardinal ||
        Called[1].Bits != static_cast<uint32_t>(Address)) {
      return StubIndex + 1;
    }
    Called[2].Empty();
    Called[1].Empty();
    Stack.Top = static_cast<int32_t>(Top + 1);
    if (!fused::Store(Stack, Steps + StoreIndex)) return StoreIndex;
    if (GlobalCount) {
      if (!fused::GlobalCountAndHead<true>(Stack, Steps, CountIndex, Next)) return CountIndex;
    } else {
      if (!fused::CountStep<true>(Stack, Count, CountIndex, Next)) return CountIndex;
      fused::LoopHead(Stack, Steps, Next);
    }
    if (Next != Frame) return Next;
  }
}

template <int32_t Fixed>
void TQorScript_RunTime::CallHostHolding(TScriptHostProc Routine, uint8_t Mode, int32_t Count) {
  constexpr bool IsFixed = Fixed != kAnyArgumentCount;
  const bool HasResult = Mode == 1 || Mode == 3;
  const bool IsMethod = Mode == 2 || Mode == 3;
  const int64_t Shift = IsMethod ? 1 : 0;
  const int64_t Top = Stack_.Top;
  const int64_t Arguments = IsFixed ? Fixed : std::max(Count, 0);
  // Checked before any argument list is built: a stream may ask for more than the stack holds.
  if (Top - Shift - Arguments - (HasResult ? 1 : 0) < -1) {
    throw EQorScriptError("Host call: " + std::to_string(Arguments) +
                          " arguments exceed the stack");
  }
  // An inline scalar in an argument or result slot is seen by the routine as a scalar of this
  // call, whose content goes back into the slot afterwards: no record is made for it. The call
  // holds a reference to every other argument, so a routine that changes the stack (or resets
  // the runtime) cannot free a record it still reads.
  THostCallScalars<(IsFixed ? Fixed : 0) + 1> Scalars;
  std::array<TQorScript_ValueRef, IsFixed ? Fixed : 0> Held;
  // Argument I of a fixed count: a held record Values[I], or where that is nil the scalar
  // ScalarArgs[I].
  std::array<TQorScript_Value*, IsFixed ? Fixed : 0> Values{};
  std::array<TScriptHostScalar*, IsFixed ? Fixed : 0> ScalarArgs{};
  // Taken out of the member, so a call nested in the routine gets storage of its own.
  std::vector<TQorScript_ValueRef> Listed;
  if constexpr (!IsFixed) {
    Listed = std::move(HostArgs_);
    Listed.clear();
    Listed.resize(static_cast<size_t>(Arguments));
  }
  for (int64_t I = 0; I < Arguments; ++I) {
    const int64_t Index = Top - Shift - (Arguments - 1 - I);
    const size_t At = static_cast<size_t>(I);
    if constexpr (IsFixed) {
      const TQorScript_Slot* Slot = Stack_.FindSlot(Index);
      if (Slot != nullptr && Slot->Code != 0) {
        ScalarArgs[At] = Scalars.Add(Index, *Slot);
        continue;
      }
    }
    const TQorScript_ValueRef& Argument = Stack_.Slot(Index);
    if (!Argument) Stack_.ValueAt(Index);  // fails: the slot is empty
    if constexpr (IsFixed) {
      Held[At] = Argument;
      Values[At] = Argument.Get();
    } else {
      Listed[At] = Argument;
    }
  }
  TQorScript_ValueRef Result;
  TScriptHostScalar* ResultScalar = nullptr;
  if (HasResult) {
    const int64_t Index = Top - Arguments - 1 - Shift;
    const TQorScript_Slot* Slot = Stack_.FindSlot(Index);
    if (Slot != nullptr && Slot->Code != 0) {
      ResultScalar = Scalars.Add(Index, *Slot);
    } else {
      TQorScript_Value& Record = Stack_.ValueAt(Index);
      if (Record.TypeCode == ScriptType::String) EnsureStringVar(Record);
      Result = Stack_.Slot(Index);
    }
  }
  uint32_t MethodObject = 0;
  if (IsMethod) {
    const TQorScript_Value& Self = Stack_.ValueAt(Top);
    if (IsAddressType(Self.TypeCode)) MethodObject = Self.Get<uint32_t>();
  }
  if (Routine == nullptr) throw EQorScriptError(kNotAssignedText);
  if constexpr (IsFixed) {
    TScriptHostCall Call(*this, std::span<TQorScript_Value* const>(Values), ScalarArgs.data(),
                         Result.Get(), ResultScalar, IsMethod, MethodObject);
    Routine(Call);
  } else {
    TScriptHostCall Call(*this, std::span<const TQorScript_ValueRef>(Listed), Result.Get(),
                         IsMethod, MethodObject, ResultScalar);
    Routine(Call);
    // The emptied list goes back to the member, its storage reused by the next call.
    Listed.clear();
    HostArgs_ = std::move(Listed);
  }
  // What the routine wrote goes to the slots that still hold their scalars.
  Scalars.WriteBack(Stack_);
}

int32_t TQorScript_RunTime::SetExternalProc(TScriptHostProc Proc, const std::string& Name,
                                            const std::string& UnitName, bool CaseSensitive) {
  const TQorScript_ExternalMethodEntry* Entry =
      ExternalMethods_.Get(ExternalMethods_.FindByNameAndUnit(Name, UnitName, CaseSensitive));
  if (Entry == nullptr) return 0;
  if (Entry->Index < 0 || static_cast<size_t>(Entry->Index) >= Instructions_.size()) return 0;
  TQorScript_Instruction& Stub = Instructions_[static_cast<size_t>(Entry->Index)];
  if (Stub.Opcode != Opcode::Calex) return 0;
  Stub.A = ScriptHostProcHandle(Proc);
  if (Steps_.size() == Instructions_.size() + 1) {
    Steps_[static_cast<size_t>(Entry->Index)] = CalexStep(Stub);
  }
  return 1;
}

bool TQorScript_RunTime::UsesUnit(const std::string& UnitName) const {
  return UsedUnits_.contains(NameKey(UnitName, UsedUnitsCaseSensitive_));
}

void TQorScript_RunTime::BuildUsedUnits(bool CaseSensitive) {
  UsedUnits_.clear();
  UsedUnitsCaseSensitive_ = CaseSensitive;
  for (int32_t I = 0; I < ExternalMethods_.Count(); ++I) {
    const std::string& UnitName = ExternalMethods_.Get(I)->UnitName;
    UsedUnits_.try_emplace(NameKey(UnitName, CaseSensitive), UnitName);
  }
}

void TQorScript_RunTime::BindHostUnits() {
  const TQorScript_UnitManager* Manager = ScriptUnitManager();
  if (Manager == nullptr) return;
  const TUnitRegisterTarget Target{nullptr, this};
  for (int32_t I = 0; I < Manager->Count(); ++I) {
    const TUnitEntry* Entry = Manager->GetItem(I);
    if (Entry->RegisterProc != nullptr) Entry->RegisterProc(Target, std::string(), true);
  }
}

void TQorScript_RunTime::BindDefaultFunctions(bool CaseSensitive) {
  for (const TScriptHostRoutine& Routine : SystemUnitHostRoutines()) {
    SetExternalProc(Routine.Proc, Routine.Name, "System", CaseSensitive);
  }
}

std::string TQorScript_RunTime::StackText() const {
  std::string Text;
  const int32_t Last = std::min(Stack_.Top, Stack_.SlotCount() - 1);
  for (int32_t Index = 0; Index <= Last; ++Index) {
    const TQorScript_ValueRef& Slot = Stack_.Slot(Index);
    if (!Slot) {
      Text += "[" + std::to_string(Index) + "]:nil - ";
    } else {
      Text += "[" + std::to_string(Index) + ":" + std::to_string(Slot->TypeCode) + "] " +
              ValueText(*Slot) + " - ";
    }
  }
  return Text;
}

}  // namespace qorvex
