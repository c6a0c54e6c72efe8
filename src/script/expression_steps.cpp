#include "script/expression_steps.h"

#include <type_traits>

#include "script/fused_steps.h"

namespace qorvex::expression {

namespace {

bool IsSignedUpTo32(uint8_t Code) {
  return Code == ScriptType::ShortInt || Code == ScriptType::SmallInt ||
         Code == ScriptType::Integer;
}

long double FloatOf(TNumber Number) {
  return Number.Code() == ScriptType::Single ? static_cast<long double>(SingleOf(Number))
                                             : static_cast<long double>(IntegerOf(Number));
}

}  // namespace

void EmptySlots(TQorScript_Stack& Stack, int64_t From, int64_t To) {
  EmptyTemporaries(Stack, From, To);
}

int32_t EmptySlotsThen(TQorScript_Stack& Stack, int64_t From, int64_t To, int32_t Next) {
  EmptyTemporaries(Stack, From, To);
  return Next;
}

bool ReadDeclared(const TQorScript_Value& Value, TNumber& Number) {
  const uint8_t Code = EffectiveTypeCode(Value);
  if (!IsPlainKind(Code)) return false;
  Number = NumberOf(Code, Value.Get<uint32_t>());
  return true;
}

bool OperateSlowly(TNumber& Left, TNumber Right, uint8_t Operator) {
  const uint8_t LeftCode = Left.Code();
  if (LeftCode == ScriptType::Single) {
    // Negate is OperateQuickly's.
    const long double L = FloatOf(Left);
    const long double R = FloatOf(Right);
    switch (Operator) {
      case ScriptOperator::Add: Left = NumberOfSingle(static_cast<float>(L + R)); break;
      case ScriptOperator::Subtract: Left = NumberOfSingle(static_cast<float>(L - R)); break;
      case ScriptOperator::Multiply: Left = NumberOfSingle(static_cast<float>(L * R)); break;
      case ScriptOperator::Divide: Left = NumberOfSingle(static_cast<float>(L / R)); break;
      default: break;  // no rule: the left operand stays
    }
    return true;
  }
  // An integer kind on the left; a single on the right is left to the general path.
  const uint8_t RightCode = Right.Code();
  if (RightCode == ScriptType::Single) return false;
  const int64_t Dividend = IntegerOf(Left);
  const int64_t Divisor = IntegerOf(Right);
  const uint64_t L = static_cast<uint64_t>(Dividend);
  const uint64_t R = static_cast<uint64_t>(Divisor);
  uint64_t Bits;
  switch (Operator) {
    case ScriptOperator::Negate: Bits = 0 - L; break;
    case ScriptOperator::Add: Bits = L + R; break;
    case ScriptOperator::Subtract: Bits = L - R; break;
    case ScriptOperator::Multiply: Bits = L * R; break;
    case ScriptOperator::And: Bits = L & R; break;
    case ScriptOperator::Or: Bits = L | R; break;
    case ScriptOperator::Xor: Bits = L ^ R; break;
    case ScriptOperator::Divide:
    case ScriptOperator::Mod: {
      const bool WantRemainder = Operator == ScriptOperator::Mod;
      const bool LowestBySignedMinusOne =
          LeftCode == ScriptType::Integer && Dividend == std::numeric_limits<int32_t>::min() &&
          IsSignedUpTo32(RightCode) && Divisor == -1;
      if (Divisor == 0 || LowestBySignedMinusOne) return false;
      if (Divisor == -1) {
        Bits = WantRemainder ? 0 : 0 - L;
      } else {
        Bits = static_cast<uint64_t>(WantRemainder ? Dividend % Divisor : Dividend / Divisor);
      }
      break;
    }
    default: return false;
  }
  Left = NumberOf(LeftCode, static_cast<uint32_t>(Bits));
  return true;
}

bool CompareSlowly(TNumber Left, TNumber Right, uint8_t Relation) {
  return Relate(FloatOf(Left), FloatOf(Right), Relation);
}

namespace {

// What a tree's evaluation of form Form keeps of each value: a number, or for a typed form the
// float or the integer's bits.
template <uint8_t Form>
using TTreeValue =
    std::conditional_t<Form == TreeForm::Any, TNumber,
                       std::conditional_t<Form == TreeForm::Single, float, uint32_t>>;
// The type code of the numbers a typed form computes on.
template <uint8_t Form>
inline constexpr uint8_t kFormCode = Form == TreeForm::Logic ? ScriptType::Integer : Form;

// The integers a single holds exactly, which a single operator meets as the general path does
// (in extended, rounded once).
inline constexpr int32_t kExactInSingle = 1 << 24;

// Value := the float of the integer of Bits; false where a single does not hold it exactly.
template <class TValue>
[[gnu::always_inline]] inline bool Widen(uint32_t Bits, TValue& Value) {
  const auto Integer = static_cast<int32_t>(Bits);
  if (Integer < -kExactInSingle || Integer > kExactInSingle) return false;
  Value = static_cast<TValue>(Integer);
  return true;
}

// An operand of a typed tree's operator from its source, as Fetch; false for a read that does not
// hold a number of kind Code (the form's, or a byte for a logic tree's and, or and xor), inline or
// in a record without TypeRef. Widens (single only): an integer read stands here too, as its
// float, where a single holds it exactly, and so does an integer constant of an operation of part
// Role other than an operator.
template <uint8_t Form, uint8_t Role, uint8_t Source, bool Widens,
          uint8_t Code = kFormCode<Form>>
[[gnu::always_inline]] inline bool FetchTyped(const TQorScript_Slot* Slots,
                                              const TQorScript_Operand& Operand, int64_t Frame,
                                              TTreeValue<Form>*& Spill, TTreeValue<Form> Latest,
                                              TTreeValue<Form>& Value) {
  if constexpr (Source == TreeSource::Latest) {
    Value = Latest;
  } else if constexpr (Source == TreeSource::Earlier) {
    Value = *--Spill;
  } else if constexpr (Source == TreeSource::Constant) {
    // Of the form's kind, or an integer that widens: TypedForm saw to it. A constant widens for
    // a comparison or a Function alone, so an operator's constant is taken as it is.
    if (Widens && Role != Micro::Operator && Operand.Code == ScriptType::Integer) {
      Value = static_cast<float>(Operand.Value);
    } else {
      __builtin_memcpy(&Value, &Operand.Value, sizeof Value);
    }
  } else {
    const TQorScript_Slot& Slot =
        Slots[Operand.Value + (Operand.Kind == TQorScript_Operand::Global ? 0 : Frame)];
    if (Slot.Code == Code) [[likely]] {
      __builtin_memcpy(&Value, &Slot.Bits, sizeof Value);
      return true;
    }
    if (Widens && Slot.Code == ScriptType::Integer) return Widen(Slot.Bits, Value);
    // A variable's record (a global's, say) of the kind; an inline scalar has none.
    const TQorScript_Value* Record = Slot.Ref.Get();
    if (Record == nullptr || Record->TypeRef != nullptr) return false;
    if (Record->TypeCode == Code) {
      if constexpr (Code == ScriptType::Byte) {
        Value = Record->Get<uint8_t>();
      } else {
        Value = Record->Get<TTreeValue<Form>>();
      }
      return true;
    }
    return Widens && Record->TypeCode == ScriptType::Integer &&
           Widen(Record->Get<uint32_t>(), Value);
  }
  return true;
}

// Whether an operation of part Role and mode Mode gives a byte: a comparison, and in a single or
// a logic tree and, or and xor, which it takes on comparisons' bytes alone (a logic tree also on
// Boolean variables).
template <uint8_t Form, uint8_t Role, uint8_t Mode>
inline constexpr bool kGivesByte =
    Role == Micro::Compare ||
    ((Form == TreeForm::Single || Form == TreeForm::Logic) && Role == Micro::Operator &&
     Mode >= ScriptOperator::And && Mode <= ScriptOperator::Xor);

// Latest := the operator Step of part Role and mode Mode on its operands from their sources, for
// a typed form, as Branch (a byte, kGivesByte, as 0 or 1). False where a read holds another kind,
// the operator is not one of the form's (TypedForm leaves none such), an operand of a Function
// or a comparison is a NaN, or an integer division fails.
template <uint8_t Form, uint8_t Role, uint8_t Mode, uint8_t LeftSource, uint8_t RightSource>
[[gnu::always_inline]] inline bool TypedBranch(const TQorScript_Slot* Slots,
                                               const TQorScript_RunStep* Step, int64_t Frame,
                                               TTreeValue<Form>*& Spill, TTreeValue<Form>& Latest) {
  using TValue = TTreeValue<Form>;
  constexpr bool Single = Form == TreeForm::Single;
  // A logic tree's and, or and xor read bytes (Boolean variables).
  constexpr uint8_t Code = Form == TreeForm::Logic && Role == Micro::Operator &&
                                   kGivesByte<Form, Role, Mode>
                               ? ScriptType::Byte
                               : kFormCode<Form>;
  TValue Left;
  constexpr bool LeftWidens = Single && (Role == Micro::Compare || Role == Micro::Function);
  if (!FetchTyped<Form, Role, LeftSource, LeftWidens, Code>(Slots, Step->Operands[0], Frame,
                                                            Spill, Latest, Left)) {
    return false;
  }
  if constexpr (Role == Micro::Negate) {
    Left = Single ? -Left : 0 - Left;
  } else if constexpr (Role == Micro::Function) {
    if constexpr (Single) {
      const uint8_t Function = Step[Step->Operands[1].Value].SystemFunction;
      if (Function == 0 || Left != Left) return false;
      Left = SystemSingleFunction(Function, Left);
    } else {
      return false;
    }
  } else {
    TValue Right;
    // Not for and, or and xor, whose operands are bytes.
    constexpr bool RightWidens =
        Single && (Role == Micro::Compare || !kGivesByte<Form, Role, Mode>);
    if (!FetchTyped<Form, Role, RightSource, RightWidens, Code>(Slots, Step->Operands[1], Frame,
                                                                Spill, Latest, Right)) {
      return false;
    }
    const uint8_t Operation = Mode != 0 ? Mode : Step->Mode;
    if constexpr (Role == Micro::Compare) {
      if constexpr (Single) {
        if (__builtin_isunordered(Left, Right)) return false;
        Left = Relate(Left, Right, Operation) ? 1.0f : 0.0f;
      } else {
        Left = RelateIntegers(static_cast<int32_t>(Left), static_cast<int32_t>(Right), Operation);
      }
    } else if constexpr (Single) {
      // The result's NaN stays a NaN through the operators after it, so it is found at the end.
      const bool L = Left != 0;
      const bool R = Right != 0;
      switch (Operation) {
        case ScriptOperator::Add: Left = Left + Right; break;
        case ScriptOperator::Subtract: Left = Left - Right; break;
        case ScriptOperator::Multiply: Left = Left * Right; break;
        case ScriptOperator::Divide: Left = Left / Right; break;
        case ScriptOperator::And: Left = L && R; break;
        case ScriptOperator::Or: Left = L || R; break;
        case ScriptOperator::Xor: Left = L != R; break;
        default: return false;
      }
    } else {
      TNumber Number = NumberOf(ScriptType::Integer, Left);
      if (!OperateQuickly(Number, NumberOf(ScriptType::Integer, Right), Operation)) return false;
      Left = Number.Bits();
    }
  }
  Latest = Left;
  return true;
}

// The run's value from the latest value of a typed form, computed by an operation that gives a
// byte (Byte) or a number of the form's kind; code 0 for a NaN single.
template <uint8_t Form, bool Byte>
[[gnu::always_inline]] inline TNumber TypedResult(TTreeValue<Form> Latest) {
  if constexpr (Byte && Form == TreeForm::Single) {
    return NumberOf(ScriptType::Byte, Latest != 0);
  } else if constexpr (Byte) {
    // A comparison's 0 or 1, or the bits of and, or and xor on bytes.
    return NumberOf(ScriptType::Byte, Latest);
  } else if constexpr (Form == TreeForm::Single) {
    return Latest != Latest ? TNumber{0} : NumberOfSingle(Latest);
  } else {
    return NumberOf(ScriptType::Integer, Latest);
  }
}

// EvaluateTree (Form Any) or EvaluateTyped of a typed form: each operator's handler, chosen by
// its TreeOperation, jumps straight to the next one's.
template <uint8_t Form>
TNumber Walk(const TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Count,
             int64_t Top) {
  const int32_t Base = At->Level;
  const int64_t Frame = Top - Base;
  const TQorScript_Slot* const Slots = &Stack.KnownRawSlot(0);
  const TQorScript_RunStep* const End = At + Count;
  const TQorScript_RunStep* Step = At + At->NextOperator;
  // The first operator spills a Latest that is no value.
  TTreeValue<Form> Spilled[kMaxDepth + 1];
  TTreeValue<Form>* Spill = Spilled;
  TTreeValue<Form> Latest{};
  namespace S = TreeSource;
#define QORVEX_TREE_PAIRS(Name)                                                             \
  &&Name##LatestRead, &&Name##LatestConstant, &&Name##ReadLatest, &&Name##ConstantLatest,   \
      &&Name##EarlierLatest, &&Name##ReadRead, &&Name##ReadConstant, &&Name##ConstantRead, \
      &&Name##ConstantConstant
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#define QORVEX_TREE_HANDLERS(Name, Role, Mode) QORVEX_TREE_PAIRS(Name),
  static const void* const kHandlers[] = {
      QORVEX_EXPRESSION_OPERATIONS(QORVEX_TREE_HANDLERS) &&NegateLatestLatest,
      &&NegateReadLatest, &&NegateConstantLatest, &&FunctionLatestLatest,
      &&FunctionReadLatest, &&FunctionConstantLatest};
#undef QORVEX_TREE_HANDLERS
  static_assert(std::size(kHandlers) == kTreeHandlers);
#undef QORVEX_TREE_PAIRS
  goto* kHandlers[Step->TreeOperation];
#define QORVEX_TREE_PAIR(Name, Role, Mode, Left, Right)                                        \
  Name##Left##Right:                                                                           \
  if constexpr (kSpills<Role, S::Left, S::Right>) *Spill++ = Latest;                           \
  if constexpr (Form == TreeForm::Any) {                                                       \
    if (!Branch<Role, Mode, S::Left, S::Right>(Slots, Step, Frame, Spill, Latest)) {           \
      return TNumber{0};                                                                       \
    }                                                                                          \
  } else {                                                                                     \
    if (!TypedBranch<Form, Role, Mode, S::Left, S::Right>(Slots, Step, Frame, Spill,           \
                                                          Latest)) {                           \
      return TNumber{0};                                                                       \
    }                                                                                          \
  }                                                                                            \
  Step += Step->NextOperator;                                                                  \
  if (Step >= End) {                                                                           \
    if constexpr (Form == TreeForm::Any) {                                                     \
      return Latest;                                                                           \
    } else {                                                                                   \
      return TypedResult<Form, kGivesByte<Form, Role, Mode>>(Latest);                          \
    }                                                                                          \
  }                                                                                            \
  goto* kHandlers[Step->TreeOperation];
#define QORVEX_TREE(Name, Role, Mode)                      \
  QORVEX_TREE_PAIR(Name, Role, Mode, Latest, Read)         \
  QORVEX_TREE_PAIR(Name, Role, Mode, Latest, Constant)     \
  QORVEX_TREE_PAIR(Name, Role, Mode, Read, Latest)         \
  QORVEX_TREE_PAIR(Name, Role, Mode, Constant, Latest)     \
  QORVEX_TREE_PAIR(Name, Role, Mode, Earlier, Latest)      \
  QORVEX_TREE_PAIR(Name, Role, Mode, Read, Read)           \
  QORVEX_TREE_PAIR(Name, Role, Mode, Read, Constant)       \
  QORVEX_TREE_PAIR(Name, Role, Mode, Constant, Read)       \
  QORVEX_TREE_PAIR(Name, Role, Mode, Constant, Constant)
  QORVEX_EXPRESSION_OPERATIONS(QORVEX_TREE)
  // Negate has one operand; its Right is not read.
  QORVEX_TREE_PAIR(Negate, Micro::Negate, ScriptOperator::Negate, Latest, Latest)
  QORVEX_TREE_PAIR(Negate, Micro::Negate, ScriptOperator::Negate, Read, Latest)
  QORVEX_TREE_PAIR(Negate, Micro::Negate, ScriptOperator::Negate, Constant, Latest)
  // So has a Function.
  QORVEX_TREE_PAIR(Function, Micro::Function, 0, Latest, Latest)
  QORVEX_TREE_PAIR(Function, Micro::Function, 0, Read, Latest)
  QORVEX_TREE_PAIR(Function, Micro::Function, 0, Constant, Latest)
#undef QORVEX_TREE
#undef QORVEX_TREE_PAIR
#pragma GCC diagnostic pop
}

}  // namespace

TNumber EvaluateTree(const TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Count,
                     int64_t Top) {
  return Walk<TreeForm::Any>(Stack, At, Count, Top);
}

template <uint8_t Form>
TNumber EvaluateTyped(const TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Count,
                      int64_t Top) {
  if constexpr (Form == TreeForm::Scalar || Form == TreeForm::ScalarLogic) {
    // The first operator's left operand is a read or a constant.
    const TQorScript_Operand& First = At[At->NextOperator].Operands[0];
    uint8_t Code = First.Code;
    if (First.Kind != TQorScript_Operand::Constant) {
      const int64_t Slot =
          First.Value + (First.Kind == TQorScript_Operand::Global ? 0 : Top - At->Level);
      uint32_t Bits;
      if (!Stack.KnownRawSlot(Slot).CopyAsScalar(Code, Bits)) return TNumber{0};
    }
    switch (Code) {
      case ScriptType::Single: return Walk<TreeForm::Single>(Stack, At, Count, Top);
      case ScriptType::Integer:
        return Walk<(Form == TreeForm::Scalar ? TreeForm::Integer : TreeForm::Logic)>(Stack, At,
                                                                                    Count, Top);
      default: return TNumber{0};
    }
  } else {
    return Walk<Form>(Stack, At, Count, Top);
  }
}
template TNumber EvaluateTyped<TreeForm::Scalar>(const TQorScript_Stack&, const TQorScript_RunStep*,
                                                 int32_t, int64_t);
template TNumber EvaluateTyped<TreeForm::Integer>(const TQorScript_Stack&,
                                                  const TQorScript_RunStep*, int32_t, int64_t);
template TNumber EvaluateTyped<TreeForm::Single>(const TQorScript_Stack&, const TQorScript_RunStep*,
                                                 int32_t, int64_t);
template TNumber EvaluateTyped<TreeForm::Logic>(const TQorScript_Stack&, const TQorScript_RunStep*,
                                                int32_t, int64_t);
template TNumber EvaluateTyped<TreeForm::ScalarLogic>(const TQorScript_Stack&,
                                                      const TQorScript_RunStep*, int32_t, int64_t);

namespace {

using TOperand = TQorScript_Operand;

// Make(kind) with the operand kind Kind as a constant (std::integral_constant), so that Make can
// name the routine of that kind.
template <class TMake>
TExpressionRun WithOperandKind(uint8_t Kind, const TMake& Make) {
  switch (Kind) {
    case TOperand::Constant: return Make(std::integral_constant<uint8_t, TOperand::Constant>());
    case TOperand::Global: return Make(std::integral_constant<uint8_t, TOperand::Global>());
    default: return Make(std::integral_constant<uint8_t, TOperand::Relative>());
  }
}

// Make(operator) with the operator Mode as a constant (std::integral_constant) where it is one
// of the commonest, which its routines then know and take no turn through the others; else
// with 0 (any operator, as the step's Mode tells).
template <class TMake>
TExpressionRun WithOperator(uint8_t Mode, const TMake& Make) {
  switch (Mode) {
    case ScriptOperator::Add: return Make(std::integral_constant<uint8_t, ScriptOperator::Add>());
    case ScriptOperator::Subtract:
      return Make(std::integral_constant<uint8_t, ScriptOperator::Subtract>());
    case ScriptOperator::Mod: return Make(std::integral_constant<uint8_t, ScriptOperator::Mod>());
    default: return Make(std::integral_constant<uint8_t, 0>());
  }
}

// Make(relation) with the comparison's relation Mode as a constant, which its routines then
// compare by at once; else with 0 (any relation number, as the step's Mode tells).
template <class TMake>
TExpressionRun WithRelation(uint8_t Mode, const TMake& Make) {
  switch (Mode) {
#define QORVEX_RELATION_CASE(Name) \
  case ScriptRelation::Name: return Make(std::integral_constant<uint8_t, ScriptRelation::Name>());
    QORVEX_RELATION_CASE(Equal)
    QORVEX_RELATION_CASE(Less)
    QORVEX_RELATION_CASE(Greater)
    QORVEX_RELATION_CASE(GreaterOrEqual)
    QORVEX_RELATION_CASE(LessOrEqual)
    QORVEX_RELATION_CASE(NotEqual)
#undef QORVEX_RELATION_CASE
    default: return Make(std::integral_constant<uint8_t, 0>());
  }
}

template <uint8_t Kind, uint8_t Operation, uint8_t Operator = 0>
TExpressionRun SimpleRun(uint8_t Left, uint8_t Right) {
  return WithOperandKind(Left, [Right](auto L) {
    return WithOperandKind(Right, [](auto R) {
      return &RunSimple<Kind, Operation, decltype(L)::value, decltype(R)::value, Operator>;
    });
  });
}

// RunCondition for the steps that test (a jump) or keep (a store) a condition. A jump on a
// comparison with a constant knows its relation; a store's, or one compared with a read, is left
// to its Mode, which keeps the routines fewer.
template <uint8_t Kind, uint8_t Operator, uint8_t Relation>
TExpressionRun ConditionRun(uint8_t Left, uint8_t Right, uint8_t Compared) {
  if constexpr (Kind == RunStep::ExpressionStore && Relation != 0) {
    return ConditionRun<Kind, Operator, 0>(Left, Right, Compared);
  } else if constexpr (Kind == RunStep::ExpressionJump || Kind == RunStep::ExpressionStore) {
    return WithOperandKind(Left, [Right, Compared](auto L) {
      return WithOperandKind(Right, [Compared](auto R) {
        return WithOperandKind(Compared, [](auto C) {
          constexpr uint8_t Known = decltype(C)::value == TOperand::Constant ? Relation : 0;
          return &RunCondition<Kind, decltype(L)::value, decltype(R)::value, decltype(C)::value,
                               Operator, Known>;
        });
      });
    });
  }
  return &RunChain<Kind>;
}

// The form of the run of Count instructions from At (TreeForm): the kinds its values can all be
// of. Integer: operators on integer constants, a comparison only as the last one. Single: +, -,
// *, / and Functions on single constants, comparisons anywhere, and, or and xor on comparisons'
// bytes alone; an integer read widens as the right operand of +, -, * and / and as an operand of
// a comparison or a Function, and so does an integer constant a single holds exactly of the
// latter two. Logic: operators on integer constants, comparisons anywhere, and, or and xor on
// comparisons' bytes and variables' (Booleans) alone, no byte an operand of anything else. None:
// any other operator or constant.
uint8_t TypedForm(const TQorScript_RunStep* At, int32_t Count) {
  const int32_t Base = At->Level;
  bool Single = true;
  bool Integer = true;
  bool Logic = true;
  // Whether the value at each level from Base is a comparison's byte (of a single tree).
  bool Bytes[kMaxDepth] = {};
  const auto IsByte = [&](const TOperand& Operand) {
    return Operand.Kind == TOperand::Temporary && Bytes[Operand.Value - Base];
  };
  // Whether a single tree takes Operand (not a byte; a read of any kind, its handler checks it),
  // where an integer constant widens (Widens) or not.
  const auto SingleTakes = [&](const TOperand& Operand, bool Widens) {
    if (Operand.Kind != TOperand::Constant) return !IsByte(Operand);
    if (Operand.Code == ScriptType::Single) return true;
    return Widens && Operand.Code == ScriptType::Integer && Operand.Value >= -kExactInSingle &&
           Operand.Value <= kExactInSingle;
  };
  const auto IntegerTakes = [](const TOperand& Operand) {
    return Operand.Kind != TOperand::Constant || Operand.Code == ScriptType::Integer;
  };
  // Whether a logic tree takes Operand as a number, and as an operand of and, or and xor.
  const auto LogicTakes = [&](const TOperand& Operand) {
    return IntegerTakes(Operand) && !IsByte(Operand);
  };
  const auto LogicJoins = [&](const TOperand& Operand) {
    return IsByte(Operand) ||
           Operand.Kind == TOperand::Global || Operand.Kind == TOperand::Relative;
  };
  for (int32_t Offset = At->NextOperator; Offset < Count; Offset += At[Offset].NextOperator) {
    const TQorScript_RunStep& Step = At[Offset];
    const TOperand& Left = Step.Operands[0];
    const TOperand& Right = Step.Operands[1];
    // The steps after At do not hold their instructions yet: the operation is their handler's.
    const int Operation = Step.TreeOperation / kTreePairs;
    const bool Arithmetic = Operation <= ChainOperation(Micro::Operator, ScriptOperator::Divide);
    const bool Logical = Operation >= ChainOperation(Micro::Operator, ScriptOperator::And) &&
                         Operation <= ChainOperation(Micro::Operator, ScriptOperator::Xor);
    bool Byte = false;
    switch (Step.Role) {
      case Micro::Operator:
        Integer = Integer && IntegerTakes(Left) && IntegerTakes(Right);
        if (Logical) {
          Single = Single && IsByte(Left) && IsByte(Right);
          Byte = LogicJoins(Left) && LogicJoins(Right);
          Logic = Logic && Byte;
        } else {
          Single = Single && Arithmetic && SingleTakes(Left, false) && SingleTakes(Right, false);
          Logic = Logic && LogicTakes(Left) && LogicTakes(Right);
        }
        break;
      case Micro::Negate:
        Integer = Integer && IntegerTakes(Left);
        Single = Single && SingleTakes(Left, false);
        Logic = Logic && LogicTakes(Left);
        break;
      case Micro::Function:
        Integer = Logic = false;
        Single = Single && SingleTakes(Left, true);
        break;
      case Micro::Compare:
        if (Operation == ChainOperation(Micro::Compare, 0)) {
          Single = Integer = Logic = false;
        } else {
          Integer = Integer && Offset + Step.NextOperator >= Count && IntegerTakes(Left) &&
                    IntegerTakes(Right);
          Single = Single && SingleTakes(Left, true) && SingleTakes(Right, true);
          Logic = Logic && LogicTakes(Left) && LogicTakes(Right);
          Byte = true;
        }
        break;
      default: Single = Integer = Logic = false; break;
    }
    // The level of the result: its left operand's, or a Function's argument's two below.
    const int32_t Result =
        Step.Level - Base - (Step.Role == Micro::Negate ? 1 : Step.Role == Micro::Function ? 3 : 2);
    if (Result < 0 || Result >= kMaxDepth) return TreeForm::Any;
    Bytes[Result] = Byte;
  }
  return Single && Integer ? TreeForm::Scalar
         : Integer         ? TreeForm::Integer
         : Single && Logic ? TreeForm::ScalarLogic
         : Logic           ? TreeForm::Logic
         : Single          ? TreeForm::Single
                           : TreeForm::Any;
}

// Make(form) with the form of the run of Count instructions from At as a constant
// (std::integral_constant), so that Make can name the routine of that form.
template <class TMake>
TExpressionRun WithForm(const TQorScript_RunStep* At, int32_t Count, const TMake& Make) {
  switch (TypedForm(At, Count)) {
    case TreeForm::Scalar: return Make(std::integral_constant<uint8_t, TreeForm::Scalar>());
    case TreeForm::Single: return Make(std::integral_constant<uint8_t, TreeForm::Single>());
    case TreeForm::Integer: return Make(std::integral_constant<uint8_t, TreeForm::Integer>());
    case TreeForm::Logic: return Make(std::integral_constant<uint8_t, TreeForm::Logic>());
    case TreeForm::ScalarLogic:
      return Make(std::integral_constant<uint8_t, TreeForm::ScalarLogic>());
    default: return Make(std::integral_constant<uint8_t, TreeForm::Any>());
  }
}

// The shapes of the conditions the run of Count instructions from At, whose first operator is at
// First, joins by and, or or xor as RunJoined takes them, as First * 3 + Second (JoinedPart):
// each a comparison (of a relation of its own) of two leaves or of an arithmetic operator's
// result on two leaves with a leaf, or a Boolean variable's read (the second), at least one a
// comparison; -1 for any other run.
int JoinedShape(const TQorScript_RunStep* At, int32_t First, int32_t Count) {
  const auto IsLeaf = [](const TOperand& Operand) {
    return Operand.Kind != TOperand::Temporary;
  };
  uint8_t Parts[2];
  int Comparisons = 0;
  bool Pending = false;  // an arithmetic operator whose comparison is to come
  for (int32_t Offset = First; Offset < Count; Offset += At[Offset].NextOperator) {
    const TQorScript_RunStep& Step = At[Offset];
    const TOperand& Left = Step.Operands[0];
    const TOperand& Right = Step.Operands[1];
    // The steps after At do not hold their instructions yet: the operation is their handler's.
    const int Operation = Step.TreeOperation / kTreePairs;
    const bool Logical = Operation >= ChainOperation(Micro::Operator, ScriptOperator::And) &&
                         Operation <= ChainOperation(Micro::Operator, ScriptOperator::Xor);
    if (Offset + Step.NextOperator >= Count) {
      // The join: a read stands for a Boolean, a computed operand for a comparison's answer.
      const int Computed = (IsLeaf(Left) ? 0 : 1) + (IsLeaf(Right) ? 0 : 1);
      if (Step.Role != Micro::Operator || !Logical || Pending || Comparisons == 0 ||
          Computed != Comparisons || Left.Kind == TOperand::Constant ||
          Right.Kind == TOperand::Constant) {
        return -1;
      }
      return Parts[0] * 3 + (Comparisons == 2 ? Parts[1] : JoinedPart::Boolean);
    }
    if (Step.Role == Micro::Operator && !Logical && !Pending && IsLeaf(Left) && IsLeaf(Right)) {
      Pending = true;
    } else if (Step.Role == Micro::Compare && Operation != ChainOperation(Micro::Compare, 0) &&
               Comparisons < 2 && IsLeaf(Left) != Pending && IsLeaf(Right)) {
      Parts[Comparisons++] = Pending ? JoinedPart::OperatorCompare : JoinedPart::Compare;
      Pending = false;
    } else {
      return -1;
    }
  }
  return -1;
}

// Which condition of the run of Count instructions from At, of form Single, whose first operator
// is at First, is a single tree that RunJoined joins with a comparison of two leaves: 1 for the
// first, 2 for the second, 3 and 4 where it is one comparison of two leaves, 0 where the run is
// no such join. The join is and, or or xor, the last operator (JoinOffset), on the two conditions'
// values; the comparison (of a relation of its own, no constant of it other than an integer) is
// the first operator or the one right before the join, with one or more operators besides it.
// Where both are such comparisons, the first is taken as the comparison where it has an integer
// constant or the other does not qualify.
int SingleTreeJoined(const TQorScript_RunStep* At, int32_t First, int32_t Count) {
  const int32_t Base = At->Level;
  const auto IsLeaf = [](const TOperand& Operand) { return Operand.Kind != TOperand::Temporary; };
  const auto LeafComparison = [&](const TQorScript_RunStep& Step) {
    const auto Fits = [&](const TOperand& Operand) {
      return IsLeaf(Operand) &&
             (Operand.Kind != TOperand::Constant || Operand.Code == ScriptType::Integer);
    };
    // The steps after At do not hold their instructions yet: the operation is their handler's.
    return Step.Role == Micro::Compare &&
           Step.TreeOperation / kTreePairs != ChainOperation(Micro::Compare, 0) &&
           Fits(Step.Operands[0]) && Fits(Step.Operands[1]);
  };
  int32_t Operators = 0;
  int32_t Before = 0;
  int32_t Last = 0;
  for (int32_t Offset = First; Offset < Count; Offset += At[Offset].NextOperator) {
    ++Operators;
    Before = Last;
    Last = Offset;
  }
  const int32_t JoinAt = JoinOffset(At, Count);
  if (Operators < 3 || Last != JoinAt) return 0;
  const TQorScript_RunStep& Join = At[Last];
  const int Operation = Join.TreeOperation / kTreePairs;
  if (Join.Role != Micro::Operator ||
      Operation < ChainOperation(Micro::Operator, ScriptOperator::And) ||
      Operation > ChainOperation(Micro::Operator, ScriptOperator::Xor) ||
      IsLeaf(Join.Operands[0]) || IsLeaf(Join.Operands[1]) || Join.Operands[0].Value != Base ||
      Join.Operands[1].Value != Base + 1) {
    return 0;
  }
  const TQorScript_RunStep& Leading = At[First];
  const bool LeadingFits = LeafComparison(Leading) && Leading.Level - 2 == Base;
  const bool TrailingFits = Before == JoinAt - 1 && LeafComparison(At[Before]);
  const auto HasInteger = [](const TQorScript_RunStep& Step) {
    return Step.Operands[0].Kind == TOperand::Constant ||
           Step.Operands[1].Kind == TOperand::Constant;
  };
  // A tree of one comparison of two leaves of a relation of its own (one with a single constant,
  // as the run's form tells where the other has none).
  const auto OneComparison = [&](const TQorScript_RunStep& Step) {
    return Operators == 3 && Step.Role == Micro::Compare && IsLeaf(Step.Operands[0]) &&
           IsLeaf(Step.Operands[1]) &&
           Step.TreeOperation / kTreePairs != ChainOperation(Micro::Compare, 0);
  };
  if (LeadingFits && (!TrailingFits || HasInteger(Leading))) {
    return OneComparison(At[Before]) ? 4 : 2;
  }
  if (!TrailingFits) return 0;
  return OneComparison(Leading) ? 3 : 1;
}

// RunJoined for a jump or a store on a run of a logic form that joins conditions (JoinedShape),
// or of form Single that joins a single tree with a comparison (SingleTreeJoined), else
// Otherwise.
template <uint8_t Kind, uint8_t Form>
TExpressionRun JoinedOr(const TQorScript_RunStep* At, int32_t Count, TExpressionRun Otherwise) {
  if constexpr ((Form == TreeForm::Logic || Form == TreeForm::ScalarLogic) &&
                (Kind == RunStep::ExpressionJump || Kind == RunStep::ExpressionStore)) {
    constexpr uint8_t C = JoinedPart::Compare;
    constexpr uint8_t O = JoinedPart::OperatorCompare;
    constexpr uint8_t B = JoinedPart::Boolean;
    switch (JoinedShape(At, At->NextOperator, Count)) {
      case C * 3 + C: return &RunJoined<Kind, Form, C, C>;
      case C * 3 + O: return &RunJoined<Kind, Form, C, O>;
      case C * 3 + B: return &RunJoined<Kind, Form, C, B>;
      case O * 3 + C: return &RunJoined<Kind, Form, O, C>;
      case O * 3 + O: return &RunJoined<Kind, Form, O, O>;
      case O * 3 + B: return &RunJoined<Kind, Form, O, B>;
      default: break;
    }
  } else if constexpr (Form == TreeForm::Single && (Kind == RunStep::ExpressionJump ||
                                                    Kind == RunStep::ExpressionStore)) {
    constexpr uint8_t C = JoinedPart::Compare;
    constexpr uint8_t T = JoinedPart::SingleTree;
    constexpr uint8_t S = JoinedPart::SingleCompare;
    switch (SingleTreeJoined(At, At->NextOperator, Count)) {
      case 1: return &RunJoined<Kind, Form, T, C>;
      case 2: return &RunJoined<Kind, Form, C, T>;
      case 3: return &RunJoined<Kind, Form, S, C>;
      case 4: return &RunJoined<Kind, Form, C, S>;
      default: break;
    }
  }
  return Otherwise;
}

template <uint8_t Kind>
TExpressionRun TreeRun(const TQorScript_RunStep* At, int32_t Count) {
  return WithForm(At, Count, [At, Count](auto Form) {
    return JoinedOr<Kind, decltype(Form)::value>(At, Count, &RunTree<Kind, decltype(Form)::value>);
  });
}

template <uint8_t Kind>
TExpressionRun RunFor(std::span<const TQorScript_RunStep> Steps, size_t Index, int32_t Count,
                      const TOperand& Result, int Depth) {
  const TQorScript_RunStep* At = &Steps[Index];
  int32_t Operators = 0;
  int32_t First = 0;
  for (int32_t Offset = At->NextOperator; Offset < Count; Offset += At[Offset].NextOperator) {
    if (Operators++ == 0) First = Offset;
  }
  if (Operators == 0 && Result.Kind != TOperand::Temporary && Depth == 1) {
    return SimpleRun<Kind, Micro::None>(Result.Kind, TOperand::Constant);
  }
  if (Operators == 1 && Result.Kind == TOperand::Temporary && Depth == 2) {
    const TQorScript_RunStep& Step = At[First];
    const uint8_t Left = Step.Operands[0].Kind;
    const uint8_t Right = Step.Operands[1].Kind;
    if (Left != TOperand::Temporary && Right != TOperand::Temporary) {
      if (Step.Role == Micro::Compare) {
        return WithRelation(Step.Mode, [Left, Right](auto Relation) {
          return SimpleRun<Kind, Micro::Compare, decltype(Relation)::value>(Left, Right);
        });
      }
      if (Step.Role == Micro::Operator) {
        return WithOperator(Step.Mode, [Left, Right](auto Operator) {
          return SimpleRun<Kind, Micro::Operator, decltype(Operator)::value>(Left, Right);
        });
      }
    }
  }
  if (Operators >= 2 && Result.Kind == TOperand::Temporary && Depth == 2) {
    // A chain: the first operator on two reads, each further one on the result and a read.
    bool Chain = true;
    for (int32_t Offset = First; Chain && Offset < Count; Offset += At[Offset].NextOperator) {
      const TQorScript_RunStep& Step = At[Offset];
      const bool LeftFits = Offset == First ? Step.Operands[0].Kind != TOperand::Temporary
                                            : Step.Operands[0].Kind == TOperand::Temporary;
      Chain = (Step.Role == Micro::Operator || Step.Role == Micro::Compare) && LeftFits &&
              Step.Operands[1].Kind != TOperand::Temporary;
    }
    if (!Chain) return TreeRun<Kind>(At, Count);
    const TQorScript_RunStep& Operator = At[First];
    const TQorScript_RunStep& Comparison = At[First + Operator.NextOperator];
    if (Operators == 2 && Operator.Role == Micro::Operator && Comparison.Role == Micro::Compare) {
      return WithOperator(Operator.Mode, [&Operator, &Comparison](auto Known) {
        return WithRelation(Comparison.Mode, [&Operator, &Comparison](auto Relation) {
          return ConditionRun<Kind, decltype(Known)::value, decltype(Relation)::value>(
              Operator.Operands[0].Kind, Operator.Operands[1].Kind, Comparison.Operands[1].Kind);
        });
      });
    }
    return WithForm(At, Count, [At, Count](auto Form) {
      return JoinedOr<Kind, decltype(Form)::value>(At, Count,
                                                   &RunChain<Kind, decltype(Form)::value>);
    });
  }
  return Result.Kind == TOperand::Temporary ? TreeRun<Kind>(At, Count) : &RunExpression<Kind>;
}

}  // namespace

int32_t CaseArm(TQorScript_Stack& Stack, const TQorScript_RunStep* Head, int32_t HeadIndex,
                int32_t Target, int64_t Value) {
  return fused::RunFollowingTests(Stack, Head, HeadIndex, Target, Value);
}

TExpressionRun ChooseExpressionRun(uint8_t Kind, std::span<const TQorScript_RunStep> Steps,
                                   size_t Index, int32_t Count, const TOperand& Result,
                                   int Depth) {
  switch (Kind) {
    case RunStep::ExpressionStore:
      return RunFor<RunStep::ExpressionStore>(Steps, Index, Count, Result, Depth);
    case RunStep::ExpressionCopyStore:
      return RunFor<RunStep::ExpressionCopyStore>(Steps, Index, Count, Result, Depth);
    case RunStep::ExpressionFreshStore:
      return RunFor<RunStep::ExpressionFreshStore>(Steps, Index, Count, Result, Depth);
    case RunStep::ExpressionJump:
      return RunFor<RunStep::ExpressionJump>(Steps, Index, Count, Result, Depth);
    case RunStep::ExpressionCase:
      return RunFor<RunStep::ExpressionCase>(Steps, Index, Count, Result, Depth);
    default: return RunFor<RunStep::ExpressionPush>(Steps, Index, Count, Result, Depth);
  }
}

namespace {
template <int Taken>
TExpressionRun TakingRunOf(uint8_t Kind) {
  switch (Kind) {
    case RunStep::ExpressionStore: return &RunTaking<RunStep::ExpressionStore, Taken>;
    case RunStep::ExpressionCopyStore: return &RunTaking<RunStep::ExpressionCopyStore, Taken>;
    case RunStep::ExpressionFreshStore: return &RunTaking<RunStep::ExpressionFreshStore, Taken>;
    default: return &RunTaking<RunStep::ExpressionJump, Taken>;
  }
}
}  // namespace

TExpressionRun TakingRun(uint8_t Kind, int Taken) {
  static_assert(kMostTaken == 2);
  return Taken == 1 ? TakingRunOf<1>(Kind) : TakingRunOf<2>(Kind);
}

int TakenBy(TExpressionRun Run) {
  for (const uint8_t Kind : {RunStep::ExpressionStore, RunStep::ExpressionCopyStore,
                             RunStep::ExpressionFreshStore, RunStep::ExpressionJump}) {
    for (int Taken = 1; Taken <= kMostTaken; ++Taken) {
      if (Run == TakingRun(Kind, Taken)) return Taken;
    }
  }
  return 0;
}

}  // namespace qorvex::expression
