#include "script/expression_steps.h"

#include <type_traits>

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

TNumber EvaluateTree(const TQorScript_Stack& Stack, const TQorScript_RunStep* At, int32_t Count,
                     int64_t Top) {
  const int32_t Base = At->Level;
  const int64_t Frame = Top - Base;
  const TQorScript_Slot* const Slots = &Stack.KnownRawSlot(0);
  const TQorScript_RunStep* const End = At + Count;
  const TQorScript_RunStep* Step = At + At->NextOperator;
  TNumber Values[kMaxDepth];
  TNumber Latest{0};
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
#define QORVEX_TREE_PAIR(Name, Role, Mode, Left, Right)                                      \
  Name##Left##Right:                                                                         \
  if (!Branch<Role, Mode, S::Left, S::Right>(Slots, Step, Frame, Base, Values, Latest)) {    \
    return TNumber{0};                                                                       \
  }                                                                                          \
  Step += Step->NextOperator;                                                                \
  if (Step >= End) return Latest;                                                            \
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

template <uint8_t Kind, uint8_t Operation>
TExpressionRun SimpleRun(uint8_t Left, uint8_t Right) {
  return WithOperandKind(Left, [Right](auto L) {
    return WithOperandKind(Right, [](auto R) {
      // A read alone has no integers' path of its own.
      if constexpr (Operation == Micro::None) {
        return &RunSimpleOnNumbers<Kind, Operation, decltype(L)::value, decltype(R)::value>;
      } else {
        return &RunSimple<Kind, Operation, decltype(L)::value, decltype(R)::value>;
      }
    });
  });
}

// RunCondition for the steps that test (a jump) or keep (a store) a condition.
template <uint8_t Kind>
TExpressionRun ConditionRun(uint8_t Left, uint8_t Right, uint8_t Compared) {
  if constexpr (Kind == RunStep::ExpressionJump || Kind == RunStep::ExpressionStore) {
    return WithOperandKind(Left, [Right, Compared](auto L) {
      return WithOperandKind(Right, [Compared](auto R) {
        return WithOperandKind(Compared, [](auto C) {
          return &RunCondition<Kind, decltype(L)::value, decltype(R)::value, decltype(C)::value>;
        });
      });
    });
  }
  return &RunChain<Kind>;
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
      if (Step.Role == Micro::Compare) return SimpleRun<Kind, Micro::Compare>(Left, Right);
      if (Step.Role == Micro::Operator) return SimpleRun<Kind, Micro::Operator>(Left, Right);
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
    if (!Chain) return &RunTree<Kind>;
    const TQorScript_RunStep& Operator = At[First];
    const TQorScript_RunStep& Comparison = At[First + Operator.NextOperator];
    if (Operators == 2 && Operator.Role == Micro::Operator && Comparison.Role == Micro::Compare) {
      return ConditionRun<Kind>(Operator.Operands[0].Kind, Operator.Operands[1].Kind,
                                Comparison.Operands[1].Kind);
    }
    return &RunChain<Kind>;
  }
  return Result.Kind == TOperand::Temporary ? &RunTree<Kind> : &RunExpression<Kind>;
}

}  // namespace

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
    default: return RunFor<RunStep::ExpressionPush>(Steps, Index, Count, Result, Depth);
  }
}

}  // namespace qorvex::expression
