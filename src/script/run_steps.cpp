#include "script/run_steps.h"

#include <algorithm>
#include <iterator>
#include <limits>
#include <map>

#include "script/expression_steps.h"
#include "script/fused_steps.h"
#include "script/host_routine.h"
#include "script/operators.h"
#include "script/system_unit_binding.h"
#include "script/value.h"

namespace qorvex {

namespace {

using TProgram = std::span<const TQorScript_Instruction>;

bool IsTarget(TProgram Program, int32_t Target) {
  return Target >= 0 && static_cast<size_t>(Target) < Program.size();
}

// The opcodes of a fused sequence with the operand rules that make its plain path possible.
bool IsPush(const TQorScript_Instruction& I) { return I.Opcode == Opcode::Gvar && I.B == 0; }
bool IsStore(const TQorScript_Instruction& I) { return I.Opcode == Opcode::Svar && I.B == 0; }
bool IsConstant(const TQorScript_Instruction& I) {
  return I.Opcode == Opcode::Pushs && I.B == 0 && I.Mode == ScriptType::Integer;
}
bool IsAddOrSubtract(const TQorScript_Instruction& I) {
  return I.Opcode == Opcode::Opr &&
         (I.Mode == ScriptOperator::Add || I.Mode == ScriptOperator::Subtract);
}
bool IsCompare(const TQorScript_Instruction& I) { return I.Opcode == Opcode::Comp; }
bool IsZero(const TQorScript_Instruction& I) { return IsConstant(I) && I.A == 0; }
bool IsNotEqual(const TQorScript_Instruction& I) {
  return I.Opcode == Opcode::Comp && I.Mode == ScriptRelation::NotEqual;
}
bool IsIncrementByOne(const TQorScript_Instruction& I) {
  return I.Opcode == Opcode::Incm && I.A == 1;
}
bool IsFreshCopy(const TQorScript_Instruction& I) {
  return I.Opcode == Opcode::Copys && I.Mode == 1 && I.B == 0;
}

// Whether a call to Target reaches a host routine's stub: a calex and the disc after it.
bool IsHostStub(TProgram Program, int32_t Target) {
  const size_t At = static_cast<size_t>(Target);
  return At + 1 < Program.size() && Program[At].Opcode == Opcode::Calex &&
         Program[At + 1].Opcode == Opcode::Disc;
}

// An address operand naming absolute slot Slot; a verified one is below kVerifiedSlots.
bool IsGlobalSlot(const TQorScript_Instruction& I, int32_t Slot) {
  return I.Mode == 1 && I.A == Slot;
}
bool IsVerifiedGlobal(const TQorScript_Instruction& I) {
  return I.Mode == 1 && I.A >= 0 && I.A < kVerifiedSlots;
}

using TShape = bool (*)(const TQorScript_Instruction&);

// Whether the instructions from Index on have the given shapes, followed, when JumpsLast, by a
// jumpc to a target inside the program.
template <size_t N>
bool Matches(TProgram Program, size_t Index, const TShape (&Shapes)[N], bool JumpsLast) {
  if (Program.size() - Index < N + (JumpsLast ? 1 : 0)) return false;
  for (size_t I = 0; I < N; ++I) {
    if (!Shapes[I](Program[Index + I])) return false;
  }
  if (!JumpsLast) return true;
  const TQorScript_Instruction& Last = Program[Index + N];
  return Last.Opcode == Opcode::Jumpc && IsTarget(Program, Last.A);
}

constexpr TShape kCountStep[] = {IsPush,  IsPush, IsConstant, IsAddOrSubtract,
                                 IsStore, IsPush, IsCompare};
constexpr TShape kConstantTest[] = {IsConstant, IsCompare, IsZero, IsNotEqual};
constexpr TShape kReadTest[] = {IsPush, IsConstant, IsCompare, IsZero, IsNotEqual};
constexpr TShape kReadCompare[] = {IsPush, IsConstant, IsCompare};
constexpr TShape kCompareJump[] = {IsPush, IsPush, IsCompare};
constexpr TShape kOperatorStore[] = {IsPush, IsPush, IsAddOrSubtract, IsStore};
constexpr TShape kTopCompareJump[] = {IsPush, IsCompare};
constexpr TShape kConstantCompare[] = {IsConstant, IsCompare};
constexpr TShape kConstantOperator[] = {IsConstant, IsAddOrSubtract};
constexpr TShape kPushCopy[] = {IsIncrementByOne, IsFreshCopy};
constexpr TShape kCopyTest[] = {IsIncrementByOne, IsFreshCopy, IsConstant, IsCompare, IsZero,
                                IsNotEqual};
constexpr TShape kCopyCompare[] = {IsIncrementByOne, IsFreshCopy, IsConstant, IsCompare};
constexpr TShape kCopyStore[] = {IsIncrementByOne, IsFreshCopy, IsStore};
constexpr TShape kCopyOperator[] = {IsIncrementByOne, IsFreshCopy, IsConstant, IsAddOrSubtract};
constexpr TShape kOperatorPopStore[] = {IsAddOrSubtract, IsStore};
bool IsPlainPush(const TQorScript_Instruction& I) { return I.Opcode == Opcode::Pushs && I.B == 0; }
constexpr TShape kCallFrame[] = {IsPlainPush,      IsPlainPush, IsIncrementByOne,
                                 IsFreshCopy,      IsConstant,  IsAddOrSubtract};
bool IsGlobalCopy(const TQorScript_Instruction& I) {
  return I.Opcode == Opcode::Gvar && I.B == 0 && IsVerifiedGlobal(I);
}

// pops, or decm 1, which does the same.
bool IsPop(const TQorScript_Instruction& I) {
  return I.Opcode == Opcode::Pops || (I.Opcode == Opcode::Decm && I.A == 1);
}
// incm 1; moves, B = 0 from Index on, each of a verified absolute slot or of a slot at most the
// one its incm pushes: how many such pairs follow one another, at most 127.
size_t AliasPairs(TProgram Program, size_t Index) {
  size_t Pairs = 0;
  while (Pairs < 127 && Index + 2 * Pairs + 1 < Program.size()) {
    const TQorScript_Instruction& Grow = Program[Index + 2 * Pairs];
    const TQorScript_Instruction& Alias = Program[Index + 2 * Pairs + 1];
    if (Grow.Opcode != Opcode::Incm || Grow.A != 1 || Alias.Opcode != Opcode::Moves ||
        Alias.B != 0 || !(IsVerifiedGlobal(Alias) || (Alias.Mode != 1 && Alias.A <= 0))) {
      break;
    }
    ++Pairs;
  }
  return Pairs;
}

// Whether the instruction at Index calls a routine of the program that is not a host routine's
// stub (those calls have a step of their own).
bool IsScriptCall(TProgram Program, size_t Index) {
  if (Index >= Program.size()) return false;
  const TQorScript_Instruction& I = Program[Index];
  return I.Opcode == Opcode::Call && IsTarget(Program, I.A) && !IsHostStub(Program, I.A);
}
// Whether the instruction at Index calls a host routine's stub.
bool IsHostCall(TProgram Program, size_t Index) {
  if (Index >= Program.size()) return false;
  const TQorScript_Instruction& I = Program[Index];
  return I.Opcode == Opcode::Call && IsTarget(Program, I.A) && IsHostStub(Program, I.A);
}

// How many instructions of the shape follow one another from Index, at most 255.
size_t RunFrom(TProgram Program, size_t Index, TShape Shape) {
  size_t Count = 0;
  while (Index + Count < Program.size() && Count < 255 && Shape(Program[Index + Count])) ++Count;
  return Count;
}

// The length of the GlobalFrame at Index, or 0 when none starts there.
size_t GlobalFrameLength(TProgram Program, size_t Index) {
  size_t Length = 0;
  bool Reads = false;
  while (Length + 1 < RunStep::kHostFrameLongest && Index + Length < Program.size()) {
    const TQorScript_Instruction& I = Program[Index + Length];
    if (IsGlobalCopy(I)) {
      Reads = true;
    } else if (!IsPlainPush(I)) {
      break;
    }
    ++Length;
  }
  return Reads && IsScriptCall(Program, Index + Length) ? Length + 1 : 0;
}

TQorScript_RunStep Fused(uint8_t Kind, size_t Length) {
  TQorScript_RunStep Step;
  Step.Kind = Kind;
  Step.Length = static_cast<uint8_t>(Length);
  return Step;
}

// The length of the copy a HostFrame reads at Index: a global's (1), or a local's or
// parameter's below the frame (gvar mode 0, 1; incm; copys, 2, setting Locals); 0 for none.
size_t HostFrameReadLength(TProgram Program, size_t Index, bool& Locals) {
  const TQorScript_Instruction& Read = Program[Index];
  if (IsGlobalCopy(Read)) return 1;
  size_t Length = 0;
  if (Read.Opcode == Opcode::Gvar && Read.B == 0 && Read.Mode != 1 && Read.A <= 0) {
    Length = 1;
  } else if (Matches(Program, Index, kPushCopy, false) && Program[Index + 1].A < 0) {
    Length = 2;
  }
  Locals = Locals || Length > 0;
  return Length;
}

// The HostFrame at Index (plain pushs, then copies of globals and of slots below and plain pushs
// in any order, then the call of a host routine's stub); Checked when none starts there.
TQorScript_RunStep HostFrameStep(TProgram Program, size_t Index) {
  const size_t Pushes = RunFrom(Program, Index, IsPlainPush);
  if (Pushes == 0) return {};
  size_t At = Index + Pushes;
  size_t Pieces = Pushes;
  bool Reads = false;
  bool PushesAfterReads = false;
  bool Locals = false;
  while (At - Index < RunStep::kHostFrameLongest && At < Program.size()) {
    size_t Length = 1;
    if (IsPlainPush(Program[At])) {
      PushesAfterReads = true;
    } else {
      Length = HostFrameReadLength(Program, At, Locals);
      if (Length == 0) break;
      Reads = true;
    }
    At += Length;
    ++Pieces;
  }
  if (!Reads || At - Index >= RunStep::kHostFrameLongest || !IsHostCall(Program, At)) {
    return {};
  }
  // Pushes after the reads only where they are the call's own frame and no more (pushes of an
  // outer call's frame leave the reads to it).
  const TQorScript_Instruction& Stub = Program[static_cast<size_t>(Program[At].A)];
  if (PushesAfterReads &&
      (Stub.Mode > 1 || Pieces != static_cast<size_t>(Stub.B) + Stub.Mode + 1)) {
    return {};
  }
  TQorScript_RunStep Step = Fused(RunStep::HostFrame, At + 1 - Index);
  Step.Depth = static_cast<uint8_t>(Pieces);
  Step.LowestTop = Locals ? 1 : 0;
  return Step;
}

// The Aliases step of Pairs pairs at Index, with the lowest top at which every slot they alias
// is at least slot 0.
TQorScript_RunStep AliasesStep(TProgram Program, size_t Index, size_t Pairs) {
  TQorScript_RunStep Step = Fused(RunStep::Aliases, 2 * Pairs);
  Step.LowestTop = std::numeric_limits<int32_t>::min();
  for (size_t Pair = 0; Pair < Pairs; ++Pair) {
    const TQorScript_Instruction& Alias = Program[Index + 2 * Pair + 1];
    // Pushed over a top of T, the pair's slot is T + Pair + 1 + A.
    if (Alias.Mode != 1) {
      Step.LowestTop = std::max(Step.LowestTop, -(static_cast<int32_t>(Pair) + 1 + Alias.A));
    }
  }
  return Step;
}

bool IsInlinePush(const TQorScript_Instruction& I) {
  return IsPlainPush(I) && fused::IsInlineKind(I.Mode);
}

// The ArgumentPiece at Index and its length; false for none.
bool FindArgumentPiece(TProgram Program, size_t Index, uint32_t& Piece, size_t& Length) {
  if (AliasPairs(Program, Index) > 0) {
    Piece = ArgumentPiece::Alias;
    Length = 2;
  } else if (IsInlinePush(Program[Index])) {
    Piece = ArgumentPiece::Constant;
    Length = 1;
  } else if (Matches(Program, Index, kCopyOperator, false)) {
    Piece = ArgumentPiece::Changed;
    Length = 4;
  } else if (Matches(Program, Index, kPushCopy, false)) {
    Piece = ArgumentPiece::Copy;
    Length = 2;
  } else {
    return false;
  }
  return true;
}

// The plain paths of ArgumentFrames by their arguments, from one on, for their pieces, with or
// without their callee's locals (as fused::RunArgumentFrame takes them).
template <uint8_t Pieces, bool WithLocals>
constexpr TExpressionRun kArgumentFrameRuns[] = {
    fused::RunArgumentFrame<1, Pieces, WithLocals>, fused::RunArgumentFrame<2, Pieces, WithLocals>,
    fused::RunArgumentFrame<3, Pieces, WithLocals>, fused::RunArgumentFrame<4, Pieces, WithLocals>,
    fused::RunArgumentFrame<5, Pieces, WithLocals>, fused::RunArgumentFrame<6, Pieces, WithLocals>,
    fused::RunArgumentFrame<7, Pieces, WithLocals>, fused::RunArgumentFrame<8, Pieces, WithLocals>};
static_assert(std::size(kArgumentFrameRuns<ArgumentPiece::Copy, false>) == ArgumentPiece::Most);
TExpressionRun ArgumentFrameRun(uint8_t Pieces, int32_t Arguments, bool WithLocals) {
  const size_t At = static_cast<size_t>(Arguments - 1);
  switch (Pieces) {
    case ArgumentPiece::Constant:
      return WithLocals ? kArgumentFrameRuns<ArgumentPiece::Constant, true>[At]
                        : kArgumentFrameRuns<ArgumentPiece::Constant, false>[At];
    case ArgumentPiece::Alias:
      return WithLocals ? kArgumentFrameRuns<ArgumentPiece::Alias, true>[At]
                        : kArgumentFrameRuns<ArgumentPiece::Alias, false>[At];
    default:
      return WithLocals ? kArgumentFrameRuns<ArgumentPiece::Copy, true>[At]
                        : kArgumentFrameRuns<ArgumentPiece::Copy, false>[At];
  }
}

// Whether the head of an ArgumentFrame starts at Index: with Results 1 a pushs of an inline kind
// (the result), then a pushs of a cardinal R, the return address after the call at Call, R - 1.
bool IsFrameHead(TProgram Program, size_t Index, int32_t Results, size_t& Call) {
  const size_t Address = Index + static_cast<size_t>(Results);
  if (Address >= Program.size() || (Results == 1 && !IsInlinePush(Program[Index])) ||
      !IsPlainPush(Program[Address]) || Program[Address].Mode != ScriptType::Cardinal) {
    return false;
  }
  Call = static_cast<size_t>(Program[Address].A) - 1;
  return true;
}

// The ArgumentFrame at Index (run_steps.h); Checked when none starts there.
TQorScript_RunStep ArgumentFrameStep(TProgram Program, size_t Index) {
  for (const int32_t Results : {1, 0}) {
    const size_t Address = Index + static_cast<size_t>(Results);
    size_t Call;
    if (!IsFrameHead(Program, Index, Results, Call)) continue;
    uint32_t Changed = 0;
    int32_t Arguments = 0;
    int32_t Aliases = 0;
    int32_t Constants = 0;
    size_t At = Address + 1;
    uint32_t Piece;
    size_t Length;
    while (At < Call && Arguments < ArgumentPiece::Most && At < Program.size() &&
           FindArgumentPiece(Program, At, Piece, Length)) {
      Changed |= (Piece == ArgumentPiece::Changed ? 1u : 0u) << Arguments;
      Aliases += Piece == ArgumentPiece::Alias ? 1 : 0;
      Constants += Piece == ArgumentPiece::Constant ? 1 : 0;
      ++Arguments;
      At += Length;
    }
    // Aliases and constants, or copies alone.
    if (Arguments == 0 || At != Call || !IsScriptCall(Program, Call) ||
        (Aliases == 0 ? Constants != 0 : Aliases + Constants != Arguments)) {
      continue;
    }
    TQorScript_RunStep Step = Fused(RunStep::ArgumentFrame, Call + 1 - Index);
    Step.Depth = static_cast<uint8_t>(Arguments);
    Step.Run = ArgumentFrameRun(Constants != 0 ? ArgumentPiece::Constant
                                : Aliases != 0 ? ArgumentPiece::Alias
                                               : ArgumentPiece::Copy,
                                Arguments, false);
    Step.LowestTop = static_cast<int32_t>(static_cast<uint32_t>(Results) | Changed << 1);
    return Step;
  }
  return {};
}

// The length of the argument at Index of a frame of stepped pieces (fused::RunSteppedFrame),
// found by its step; 0 for none.
size_t SteppedPieceLength(TProgram Program, std::span<const TQorScript_RunStep> Steps,
                          size_t Index) {
  const TQorScript_RunStep& Piece = Steps[Index];
  switch (Piece.Kind) {
    case RunStep::PushCopy: return 2;
    case RunStep::CopyOperator: return 4;
    // A pushs or gvar, B = 0, alone or where a GlobalFrame starts.
    case RunStep::Pushes:
    case RunStep::Global:
    case RunStep::Gvar:
    case RunStep::GlobalFrame:
      return IsPush(Program[Index]) || IsInlinePush(Program[Index]) ? 1 : 0;
    case RunStep::Aliases: return 2;
    // Its System functions' calls would count more instructions than it spans.
    case RunStep::ExpressionPush: return Piece.SystemFunction == 0 ? Piece.Length : 0;
    default: return 0;
  }
}

// The frame of stepped pieces whose head, a Pushes step no other frame took, is at Index: its
// step, or Checked.
TQorScript_RunStep SteppedFrameStep(TProgram Program, std::span<const TQorScript_RunStep> Steps,
                                    size_t Index) {
  for (const int32_t Results : {1, 0}) {
    size_t Call;
    // The return address is the program's own constant: the call it names may lie anywhere.
    if (!IsFrameHead(Program, Index, Results, Call) || Call <= Index ||
        !IsScriptCall(Program, Call) ||
        Call - Index >= size_t{std::numeric_limits<uint8_t>::max()}) {
      continue;
    }
    size_t At = Index + static_cast<size_t>(Results) + 1;
    size_t Arguments = 0;
    while (At < Call) {
      const size_t Length = SteppedPieceLength(Program, Steps, At);
      if (Length == 0) break;
      At += Length;
      ++Arguments;
    }
    // A call into the frame's own pieces would leave a stop inside it ambiguous.
    const size_t Target = static_cast<size_t>(Program[Call].A);
    if (Arguments == 0 || At != Call || (Target > Index && Target <= Call)) {
      continue;
    }
    TQorScript_RunStep Step = Fused(RunStep::SteppedFrame, Call + 1 - Index);
    Step.Depth = static_cast<uint8_t>(std::min<size_t>(Arguments, 255));
    Step.Run = fused::RunSteppedFrame<false>;
    Step.LowestTop = Results;
    return Step;
  }
  return {};
}

// Every frame of stepped pieces made a SteppedFrame.
void SetSteppedFrames(TProgram Program, std::span<TQorScript_RunStep> Steps) {
  for (size_t Index = 0; Index < Program.size(); ++Index) {
    if (Steps[Index].Kind != RunStep::Pushes) continue;
    const TQorScript_RunStep Frame = SteppedFrameStep(Program, Steps, Index);
    if (Frame.Kind == RunStep::Checked) continue;
    TQorScript_RunStep& Head = Steps[Index];
    Head.Kind = Frame.Kind;
    Head.Length = Frame.Length;
    Head.Depth = Frame.Depth;
    Head.Run = Frame.Run;
    Head.LowestTop = Frame.LowestTop;
  }
}

// Whether a call's frame that its own step pushes starts at Index.
bool StartsFrame(TProgram Program, size_t Index) {
  return (Matches(Program, Index, kCallFrame, false) && IsScriptCall(Program, Index + 6)) ||
         ArgumentFrameStep(Program, Index).Kind != RunStep::Checked ||
         GlobalFrameLength(Program, Index) > 0;
}

// Whether A, read with Above slots pushed over a top, and B, read with BAbove, name one slot.
bool SameSlot(const TQorScript_Instruction& A, int32_t Above, const TQorScript_Instruction& B,
              int32_t BAbove) {
  if ((A.Mode == 1) != (B.Mode == 1)) return false;
  return A.Mode == 1 ? A.A == B.A : int64_t{A.A} + Above == int64_t{B.A} + BAbove;
}

// The fused step at Index, longest sequence first; Checked when none starts there.
TQorScript_RunStep FusedStep(TProgram Program, size_t Index) {
  if (Matches(Program, Index, kCallFrame, false) && IsScriptCall(Program, Index + 6)) {
    return Fused(RunStep::CallFrame, 7);
  }
  if (TQorScript_RunStep Frame = HostFrameStep(Program, Index); Frame.Kind != RunStep::Checked) {
    return Frame;
  }
  if (TQorScript_RunStep Frame = ArgumentFrameStep(Program, Index);
      Frame.Kind != RunStep::Checked) {
    return Frame;
  }
  if (const size_t Length = GlobalFrameLength(Program, Index); Length > 0) {
    TQorScript_RunStep Frame = Fused(RunStep::GlobalFrame, Length);
    // Constants of other kinds are records: the machine's own path pushes them.
    if (std::all_of(&Program[Index], &Program[Index + Length - 1],
                    [](const TQorScript_Instruction& Part) {
                      return Part.Opcode != Opcode::Pushs || fused::IsInlineKind(Part.Mode);
                    })) {
      Frame.Run = fused::RunGlobalFrame<false>;
    }
    return Frame;
  }
  if (Matches(Program, Index, kCopyTest, true)) return Fused(RunStep::CopyTestJump, 7);
  if (Matches(Program, Index, kCopyCompare, true)) return Fused(RunStep::CopyCompareJump, 5);
  if (Matches(Program, Index, kCopyStore, false)) return Fused(RunStep::CopyStore, 3);
  if (Matches(Program, Index, kCopyOperator, false)) return Fused(RunStep::CopyOperator, 4);
  if (Matches(Program, Index, kCountStep, true)) {
    const TQorScript_Instruction* At = &Program[Index];
    const bool OneGlobal = IsVerifiedGlobal(At[0]) && At[1] == At[0] &&
                           IsGlobalSlot(At[4], At[0].A) && At[5] == At[0];
    TQorScript_RunStep Count = Fused(OneGlobal ? RunStep::GlobalCountStep : RunStep::CountStep, 8);
    // One slot of the frame (a local or parameter): Depth 1.
    Count.Depth = !OneGlobal && At[0].Mode != 1 && At[0].A <= 0 && SameSlot(At[0], 0, At[1], 1) &&
                  SameSlot(At[1], 1, At[4], 2) && SameSlot(At[1], 1, At[5], 1);
    return Count;
  }
  if (Matches(Program, Index, kConstantTest, true)) return Fused(RunStep::ConstantTestJump, 5);
  if (Matches(Program, Index, kCompareJump, true)) return Fused(RunStep::CompareJump, 4);
  if (Matches(Program, Index, kOperatorStore, false)) {
    const TQorScript_Instruction* At = &Program[Index];
    const bool Globals =
        IsVerifiedGlobal(At[0]) && IsVerifiedGlobal(At[1]) && IsGlobalSlot(At[3], At[0].A);
    return Fused(Globals ? RunStep::GlobalOperatorStore : RunStep::OperatorStore, 4);
  }
  if (Matches(Program, Index, kTopCompareJump, true)) return Fused(RunStep::TopCompareJump, 3);
  if (Matches(Program, Index, kConstantCompare, true)) {
    return Fused(RunStep::ConstantCompareJump, 3);
  }
  if (Matches(Program, Index, kConstantCompare, false)) return Fused(RunStep::ConstantCompare, 2);
  if (Matches(Program, Index, kConstantOperator, false)) {
    return Fused(RunStep::ConstantOperator, 2);
  }
  if (Matches(Program, Index, kPushCopy, false)) return Fused(RunStep::PushCopy, 2);
  if (Matches(Program, Index, kOperatorPopStore, false)) {
    return Fused(RunStep::OperatorPopStore, 2);
  }
  return {};
}

// The ReadTestJump at Index; Checked when none starts there.
TQorScript_RunStep ReadTestStep(TProgram Program, size_t Index) {
  TQorScript_RunStep Step;
  if (Matches(Program, Index, kReadTest, true)) {
    Step = Fused(RunStep::ReadTestJump, 6);
  } else if (Matches(Program, Index, kReadCompare, true)) {
    Step = Fused(RunStep::ReadTestJump, 4);
  } else {
    return Step;
  }
  Step.Run = fused::RunReadTests<false>;
  return Step;
}

// Whether a constant operand is zero.
bool IsZero(const TQorScript_Operand& Operand) {
  return expression::IntegerOf(
             expression::NumberOf(Operand.Code, static_cast<uint32_t>(Operand.Value))) == 0;
}

// Whether A, a slot's distance from the top, is one a run can name: far from the limits of
// int32, so that adding levels to it stays inside them.
bool IsNearOffset(int32_t A) { return A > -(1 << 24) && A < (1 << 24); }

// Whether the call at Index may be a Function (Micro): its stub calls a System routine of a
// single with a single result and returns past the instruction after the call to two pops.
bool IsSystemFunctionCall(TProgram Program, size_t Index) {
  const int32_t Target = Program[Index].A;
  if (!IsTarget(Program, Target) || !IsHostStub(Program, Target) || Index + 3 >= Program.size()) {
    return false;
  }
  const TQorScript_Instruction& Stub = Program[static_cast<size_t>(Target)];
  return Stub.Mode == 1 && Stub.B == 1 && Program[static_cast<size_t>(Target) + 1].A == -1 &&
         IsPop(Program[Index + 1]) && IsPop(Program[Index + 2]) && IsPop(Program[Index + 3]) &&
         CalexStep(Stub).SystemFunction != 0;
}

// Whether the pushs at Result and Address are the frame of a Function at Index: a single result
// and the return address Index + 1.
bool IsFunctionFrame(TProgram Program, size_t Result, size_t Address, size_t Index) {
  const TQorScript_Instruction& R = Program[Result];
  const TQorScript_Instruction& A = Program[Address];
  return R.Opcode == Opcode::Pushs && R.Mode == ScriptType::Single && A.Opcode == Opcode::Pushs &&
         A.Mode == ScriptType::Cardinal && static_cast<size_t>(A.A) == Index + 1;
}

// The part the instruction at Index plays in an expression step (Micro).
uint8_t PartOf(TProgram Program, size_t Index) {
  const TQorScript_Instruction& I = Program[Index];
  switch (I.Opcode) {
    case Opcode::Gvar:
      return I.B == 0 && (I.Mode == 1 || IsNearOffset(I.A)) ? Micro::Read : Micro::None;
    case Opcode::Incm:
      return I.A == 1 && Index + 1 < Program.size() && IsFreshCopy(Program[Index + 1]) &&
                     IsNearOffset(Program[Index + 1].A)
                 ? Micro::ReadLocal
                 : Micro::None;
    case Opcode::Pushs:
      return I.B == 0 && I.Mode >= ScriptType::Byte && I.Mode <= ScriptType::Single
                 ? Micro::Constant
                 : Micro::None;
    case Opcode::Opr:
      if (I.Mode == ScriptOperator::Negate) return Micro::Negate;
      return I.Mode >= ScriptOperator::Add && I.Mode <= ScriptOperator::Mod ? Micro::Operator
                                                                            : Micro::None;
    case Opcode::Comp: return Micro::Compare;
    case Opcode::Call:
      return IsSystemFunctionCall(Program, Index) ? Micro::Function : Micro::None;
    default: return Micro::None;
  }
}

// Whether the value of an instruction with the part is a comparison's byte.
bool IsTest(uint8_t Role) { return Role == Micro::Compare || Role == Micro::Same; }

// Whether a jumpc to a target inside the program takes the value the instruction at Index leaves.
bool IsJumpedOn(TProgram Program, size_t Index) {
  return Index + 1 < Program.size() && Program[Index + 1].Opcode == Opcode::Jumpc &&
         IsTarget(Program, Program[Index + 1].A);
}

bool IsLeaf(uint8_t Role) {
  return Role == Micro::Read || Role == Micro::ReadLocal || Role == Micro::Constant;
}

// The values an instruction with the part takes.
size_t OperandsOf(uint8_t Role) {
  return Role == Micro::Negate ? 1 : Role == Micro::Function ? 3 : IsLeaf(Role) ? 0 : 2;
}

// The instructions the part spans.
size_t SpanOf(uint8_t Role) {
  return Role == Micro::ReadLocal ? 2 : Role == Micro::Function ? 4 : 1;
}

// Where the value that the instruction at Index (a part) leaves is found by an operator after it.
TQorScript_Operand OperandOf(TProgram Program, std::span<const TQorScript_RunStep> Steps,
                             size_t Index) {
  const TQorScript_Instruction& I = Program[Index];
  const TQorScript_RunStep& Step = Steps[Index];
  TQorScript_Operand Operand;
  switch (Step.Role) {
    case Micro::Read:
      Operand.Kind = I.Mode == 1 ? TQorScript_Operand::Global : TQorScript_Operand::Relative;
      Operand.Value = I.Mode == 1 ? I.A : Step.Level + I.A;
      break;
    case Micro::ReadLocal:
      // The copy is made after incm 1, so its operand counts from one slot higher.
      Operand.Kind = TQorScript_Operand::Relative;
      Operand.Value = Step.Level + 1 + Program[Index + 1].A;
      break;
    case Micro::Constant:
      Operand.Kind = TQorScript_Operand::Constant;
      Operand.Value = I.A;
      Operand.Code = I.Mode;
      break;
    case Micro::Negate: Operand.Value = Step.Level - 1; break;
    case Micro::Function: Operand.Value = Step.Level - 3; break;  // the level of its result
    default: Operand.Value = Step.Level - 2; break;  // the level of its left operand
  }
  return Operand;
}

// The producer of a value pushed before its stretch (a call's result, say), which an operator of
// the stretch takes: the slot where it is, read as a variable's.
constexpr size_t kPushedBefore = std::numeric_limits<size_t>::max();

// Sets the parts of the program's instructions with their levels, operands and links: each
// consecutive stretch of instructions with a part is followed as a stack of the instructions
// that left its values. Where its operators take values pushed before it, up to kMaxDepth, the
// stretch is followed again with them at the bottom of the stack (kPushedBefore), so its levels
// count from the lowest of them; its first part's Depth holds how many there are.
void SetParts(TProgram Program, std::span<TQorScript_RunStep> Steps) {
  const size_t Size = Program.size();
  // Each part holds its instruction from the start: a run's routine is chosen by its operators.
  for (size_t Index = 0; Index < Size; ++Index) {
    static_cast<TQorScript_Instruction&>(Steps[Index]) = Program[Index];
    Steps[Index].Role = PartOf(Program, Index);
  }
  std::vector<size_t> Producers;
  size_t Start = 0;
  size_t Before = 0;
  const auto OperandAt = [&](size_t Position) {
    if (Producers[Position] != kPushedBefore) return OperandOf(Program, Steps, Producers[Position]);
    TQorScript_Operand Operand;
    Operand.Kind = TQorScript_Operand::Relative;
    Operand.Value = static_cast<int32_t>(Position) + 1;
    return Operand;
  };
  for (size_t Index = 0; Index < Size;) {
    TQorScript_RunStep& Step = Steps[Index];
    const size_t Operands = OperandsOf(Step.Role);
    if (Step.Role == Micro::Function &&
        (Producers.size() < Operands || Producers[Producers.size() - 3] == kPushedBefore ||
         !IsFunctionFrame(Program, Producers[Producers.size() - 3],
                          Producers[Producers.size() - 2], Index))) {
      Step.Role = Micro::None;
    }
    if (Step.Role == Micro::None) {
      Producers.clear();
      Start = ++Index;
      Before = 0;
      continue;
    }
    if (Producers.size() < Operands) {
      if (Before + Operands - Producers.size() <= expression::kMaxDepth) {
        // Its operands were pushed before the stretch: the stretch is followed again from its
        // start with them below.
        Before += Operands - Producers.size();
        Index = Start;
        Producers.assign(Before, kPushedBefore);
        Steps[Start].Depth = static_cast<uint8_t>(Before);
        continue;
      }
      // No run holds it, and its value starts none.
      Producers.clear();
      Start = ++Index;
      Before = 0;
      continue;
    }
    Step.Level = static_cast<int32_t>(Producers.size());
    if (Step.Role == Micro::Function) {
      Step.Operands[0] = OperandAt(Producers.size() - 1);
      Step.Operands[1].Kind = TQorScript_Operand::Constant;
      Step.Operands[1].Value = static_cast<int32_t>(Program[Index].A - static_cast<int64_t>(Index));
      Step.TreeOperation =
          expression::TreeHandler(Step.Role, 0, Step.Operands[0], Step.Operands[1]);
      Producers.resize(Producers.size() - Operands);
    } else if (Operands > 0) {
      for (size_t Operand = 0; Operand < Operands; ++Operand) {
        Step.Operands[Operand] = OperandAt(Producers.size() - Operands + Operand);
      }
      const TQorScript_Operand& Right = Step.Operands[1];
      // A comparison's byte tested against zero, or any computed value whose test against zero
      // a jumpc takes at once: the jumpc tests the value itself (expression::Jumps).
      if (Step.Role == Micro::Compare && Program[Index].Mode == ScriptRelation::NotEqual &&
          Step.Operands[0].Kind == TQorScript_Operand::Temporary &&
          (IsTest(Steps[Producers[Producers.size() - 2]].Role) || IsJumpedOn(Program, Index)) &&
          Right.Kind == TQorScript_Operand::Constant && Right.Code <= ScriptType::Integer &&
          IsZero(Right)) {
        Step.Role = Micro::Same;
      }
      if ((Step.Role == Micro::Operator || Step.Role == Micro::Compare) &&
          Right.Kind != TQorScript_Operand::Temporary) {
        Step.Operation = expression::ChainHandler(Step.Role, Program[Index].Mode, Right.Kind);
      }
      if (Step.Role != Micro::Same) {
        Step.TreeOperation = expression::TreeHandler(Step.Role, Program[Index].Mode,
                                                     Step.Operands[0], Right);
      }
      Producers.resize(Producers.size() - Operands);
    }
    Producers.push_back(Index);
    const size_t Span = SpanOf(Step.Role);
    for (size_t Part = 1; Part < Span; ++Part) Steps[Index + Part].Role = Micro::Copied;
    Index += Span;
  }
  // The links to the next operator that computes, from the end of each stretch back.
  size_t Following = Size;
  for (size_t Index = Size; Index-- > 0;) {
    TQorScript_RunStep& Step = Steps[Index];
    if (Step.Role == Micro::Copied) continue;
    if (Step.Role == Micro::None) {
      Following = Index;
      continue;
    }
    Step.NextOperator = static_cast<uint8_t>(std::min<size_t>(Following - Index, 255));
    if (!IsLeaf(Step.Role) && Step.Role != Micro::Same) Following = Index;
  }
}

// The lowest top at which the slots of an expression step's run of Count instructions from
// Index, which takes Taken values pushed before it, and the slot Dest its ending stores into (if
// any), lie inside the stack's frame: a slot Top + Offset at least slot 0, an absolute slot at
// most the top (none below slot 0 ever is).
int32_t LowestTopOf(TProgram Program, std::span<const TQorScript_RunStep> Steps, size_t Index,
                    size_t Count, const TQorScript_Instruction* Dest, int Taken) {
  static constexpr int64_t kNever = std::numeric_limits<int32_t>::max();
  int64_t Lowest = -1;
  const auto Absolute = [&Lowest](int64_t Slot) {
    Lowest = std::max(Lowest, Slot < 0 ? kNever : Slot);
  };
  const auto Relative = [&Lowest](int64_t Offset) { Lowest = std::max(Lowest, -Offset); };
  const int32_t Base = Steps[Index].Level;
  for (size_t At = Index; At < Index + Count; ++At) {
    const uint8_t Role = Steps[At].Role;
    if (Role != Micro::Read && Role != Micro::ReadLocal) continue;
    const TQorScript_Operand Operand = OperandOf(Program, Steps, At);
    if (Operand.Kind == TQorScript_Operand::Global) {
      Absolute(Operand.Value);
    } else {
      Relative(int64_t{Operand.Value} - Base);
    }
  }
  if (Dest != nullptr) {
    // svar (Mode, A), B = 0, or copys into Top + B, both from a top one above the run's once it
    // took its values.
    if (Dest->Opcode == Opcode::Svar && Dest->Mode == 1) {
      Absolute(Dest->A);
    } else {
      Relative(int64_t{1} - Taken + (Dest->Opcode == Opcode::Svar ? Dest->A : Dest->B));
    }
  }
  return static_cast<int32_t>(Lowest);
}

// The expression step at Index: the longest run of instructions with a part whose values are
// all its own (no operator takes one pushed before it, but those pushed before the stretch it
// starts) and what follows it; Checked when none starts there.
TQorScript_RunStep ExpressionStep(TProgram Program, std::span<const TQorScript_RunStep> Steps,
                                  size_t Index) {
  // Leaves room for the two instructions of an ending in a step's length.
  constexpr size_t kLongest = 250;
  // The values pushed before the stretch that the run may take (SetParts).
  // The values pushed before the stretch that the run may take (SetParts), where it starts it with
  // a read or a constant (RunTaking).
  const int Before = (Index == 0 || Steps[Index - 1].Role == Micro::None) && IsLeaf(Steps[Index].Role)
                         ? Steps[Index].Depth
                         : 0;
  // The values above the run's start (below it where negative) and the fewest there were after
  // an operator took its operands: the run takes -Lowest values pushed before it.
  int Depth = 0;
  int Lowest = 0;
  int Deepest = 0;
  // The run up to the last place where it had computed one value, and that value's producer.
  size_t Single = 0;
  size_t SingleProducer = 0;
  int SingleDeepest = 0;
  size_t LastProducer = Index;
  size_t At = Index;
  while (At < Program.size() && At - Index < kLongest) {
    const uint8_t Role = Steps[At].Role;
    if (Role == Micro::None || Role == Micro::Copied) break;
    if (IsLeaf(Role)) {
      // The values it takes count in its depth too (RunTaking).
      if (Depth + std::min(Before, expression::kMostTaken) == expression::kMaxDepth) break;
      // A read of a slot the run pushed itself, or of one it took, is left to the general path.
      const TQorScript_Operand Operand = OperandOf(Program, Steps, At);
      if (Operand.Kind == TQorScript_Operand::Relative &&
          Operand.Value - Steps[Index].Level > Lowest) {
        break;
      }
      ++Depth;
    } else {
      const int Operands = static_cast<int>(OperandsOf(Role));
      if (Depth + Before < Operands || Depth - Operands < -expression::kMostTaken) break;
      Lowest = std::min(Lowest, Depth - Operands);
      Depth -= Operands - 1;
    }
    Deepest = std::max(Deepest, Depth);
    LastProducer = At;
    At += SpanOf(Role);
    // A value pushed for what follows is the run's own.
    if (Depth == 1 && Lowest == 0 && !IsLeaf(Role)) {
      Single = At - Index;
      SingleProducer = LastProducer;
      SingleDeepest = Deepest;
    }
  }
  const size_t Run = At - Index;
  TQorScript_RunStep Step;
  Step.Depth = static_cast<uint8_t>(Deepest);
  const auto Ending = [&Step, &Program, &Steps, Index, Lowest](uint8_t Kind, size_t Count,
                                                               size_t Extra, size_t Producer) {
    Step.Kind = Kind;
    Step.Length = static_cast<uint8_t>(Count + Extra);
    const bool Stores = Kind != RunStep::ExpressionJump && Kind != RunStep::ExpressionPush;
    // A value pushed for what follows takes none pushed before the run (Single).
    const int Taken = Kind == RunStep::ExpressionPush ? 0 : -Lowest;
    Step.LowestTop = LowestTopOf(Program, Steps, Index, Count,
                                 Stores ? &Program[Index + Count] : nullptr, Taken);
    Step.Operands[0] = OperandOf(Program, Steps, Producer);
    Step.SystemFunction = static_cast<uint8_t>(std::count_if(
        &Steps[Index], &Steps[Index + Count],
        [](const TQorScript_RunStep& Part) { return Part.Role == Micro::Function; }));
    if (Taken == 0) {
      Step.Run = expression::ChooseExpressionRun(Kind, Steps, Index, static_cast<int32_t>(Count),
                                                 Step.Operands[0], Step.Depth);
      return Step;
    }
    // The run reads the values it takes above the top they leave, as if it had pushed them: its
    // first part's level, the lowest top and its depth count from there.
    std::vector<TQorScript_RunStep> Parts(&Steps[Index], &Steps[Index + Count + Extra]);
    Parts[0].Level -= Taken;
    Step.LowestTop = std::max(Step.LowestTop - Taken, -1);
    Step.Depth = static_cast<uint8_t>(Step.Depth + Taken);
    Step.TakenRun = expression::ChooseExpressionRun(Kind, Parts, 0, static_cast<int32_t>(Count),
                                                    Step.Operands[0], Step.Depth);
    Step.Run = expression::TakingRun(Kind, Taken);
    return Step;
  };
  if (Run == 0) return Step;
  if (Depth - Lowest == 1 && At < Program.size()) {
    const TQorScript_Instruction& End = Program[At];
    if (IsStore(End) && (End.Mode == 1 || End.A < 0)) {
      return Ending(RunStep::ExpressionStore, Run, 1, LastProducer);
    }
    if (End.Opcode == Opcode::Copys && End.A == 0 && End.B < 0 && At + 1 < Program.size() &&
        IsPop(Program[At + 1])) {
      return Ending(End.Mode == 1 ? RunStep::ExpressionFreshStore : RunStep::ExpressionCopyStore,
                    Run, 2, LastProducer);
    }
    if (End.Opcode == Opcode::Jumpc && IsTarget(Program, End.A)) {
      return Ending(RunStep::ExpressionJump, Run, 1, LastProducer);
    }
  }
  // A value computed for what follows (the next argument of a call, say), which holds no more
  // values at once than its own part of the run does.
  if (Single == 0) return Step;
  Step.Depth = static_cast<uint8_t>(SingleDeepest);
  return Ending(RunStep::ExpressionPush, Single, 0, SingleProducer);
}

// The fused steps of calls and counting loops, which the machine follows from one to the next
// (a call into the callee's entry and its result, a loop's count step to its head): they come
// before an expression step at the same place.
bool IsFrameOrLoopStep(uint8_t Kind) {
  switch (Kind) {
    case RunStep::CallFrame:
    case RunStep::ArgumentFrame:
    case RunStep::GlobalFrame:
    case RunStep::HostFrame:
    case RunStep::CopyTestJump:
    case RunStep::CopyCompareJump:
    case RunStep::CopyStore:
    case RunStep::OperatorPopStore:
    case RunStep::CountStep:
    case RunStep::GlobalCountStep:
    case RunStep::CompareJump: return true;
    default: return false;
  }
}

// cvar, noop and opcodes above 19.
bool DoesNothing(const TQorScript_Instruction& I) {
  return I.Opcode == Opcode::Cvar || I.Opcode == Opcode::Noop || I.Opcode >= Opcode::Count;
}

TQorScript_RunStep Step(uint8_t Kind) { return Fused(Kind, 1); }
TQorScript_RunStep StepIf(bool Verified, uint8_t Kind) {
  return Verified ? Step(Kind) : Step(RunStep::Checked);
}

// The step of a goto or jump to Target.
TQorScript_RunStep JumpStep(TProgram Program, int32_t Target) {
  if (!IsTarget(Program, Target)) return Step(RunStep::Checked);
  return Step(Program[static_cast<size_t>(Target)].Opcode == Opcode::Disc ? RunStep::JumpReturn
                                                                          : RunStep::Jump);
}

TQorScript_RunStep SingleStep(TProgram Program, size_t Index, size_t StringCount) {
  const TQorScript_Instruction& I = Program[Index];
  switch (I.Opcode) {
    case Opcode::Incm:
      if (const size_t Pairs = AliasPairs(Program, Index); Pairs > 0) {
        return AliasesStep(Program, Index, Pairs);
      }
      return StepIf(I.A >= 0, RunStep::Incm);
    case Opcode::Decm:
      if (I.A == 1) return Fused(RunStep::Pops, RunFrom(Program, Index, IsPop));
      return StepIf(I.A >= 0, RunStep::Decm);
    case Opcode::Goto: return JumpStep(Program, I.A);
    case Opcode::Call:
      if (!IsTarget(Program, I.A)) return Step(RunStep::Checked);
      return Step(IsHostStub(Program, I.A) ? RunStep::HostCall : RunStep::Jump);
    case Opcode::Gvar:
      if (I.B != 0) return Step(RunStep::Checked);
      return Step(I.Mode == 1 && I.A >= 0 && I.A < kVerifiedSlots ? RunStep::Global
                                                                  : RunStep::Gvar);
    case Opcode::Svar: return Step(RunStep::Svar);
    case Opcode::Pushs: {
      if (I.B != 0) return Step(RunStep::Checked);
      // Up to a frame that its own step pushes (the frame of a call made for an argument).
      const size_t Count = RunFrom(Program, Index, IsPlainPush);
      size_t Pushes = 1;
      while (Pushes < Count && !StartsFrame(Program, Index + Pushes)) ++Pushes;
      return Fused(RunStep::Pushes, Pushes);
    }
    case Opcode::Pops: return Fused(RunStep::Pops, RunFrom(Program, Index, IsPop));
    case Opcode::Copys: return Step(RunStep::Copys);
    case Opcode::Moves: return Step(RunStep::Moves);
    case Opcode::Calex: return CalexStep(I);
    case Opcode::Jump:
      if (I.Mode == 0 && I.A == 0 && I.B == 0) return Step(RunStep::Halt);
      return JumpStep(Program, I.A);
    case Opcode::Jumpc: return StepIf(IsTarget(Program, I.A), RunStep::Jumpc);
    case Opcode::Disc: return Step(RunStep::Disc);
    case Opcode::Opr:
      return StepIf(I.Mode >= ScriptOperator::Negate && I.Mode <= ScriptOperator::Mod,
                    RunStep::Opr);
    case Opcode::Comp: return Step(RunStep::Comp);
    case Opcode::Lst:
      return StepIf(I.A >= 0 && static_cast<size_t>(I.A) < StringCount, RunStep::Literal);
    case Opcode::Ils: return Step(RunStep::Checked);
    default: return Fused(RunStep::Nothing, RunFrom(Program, Index, DoesNothing));
  }
}

// Where the step at Index, a Pushes, starts the frame of a host routine's call whose last
// argument an expression step computes: plain pushs and copies of globals and of slots below, in
// any order, then an ExpressionPush that ends at the call, the frame holding the stub's result
// (a function's), return address and arguments, no more. That Pushes becomes the frame's
// HostFrame (LowestTop 2), which keeps the expression step for the last argument.
void SetComputedHostFrame(TProgram Program, std::span<TQorScript_RunStep> Steps, size_t Index) {
  size_t At = Index;
  int32_t Slots = 0;
  while (At - Index < RunStep::kHostFrameLongest && At < Program.size()) {
    const TQorScript_RunStep& Computing = Steps[At];
    if (Computing.Kind == RunStep::ExpressionPush) {
      const size_t Call = At + Computing.Length;
      if (Slots == 0 || Call - Index >= RunStep::kHostFrameLongest || !IsHostCall(Program, Call)) {
        return;
      }
      // As CallHostFrame takes it: a function's result of an inline kind, no System function.
      const TQorScript_RunStep& Stub = Steps[static_cast<size_t>(Program[Call].A)];
      if (Stub.Mode > 1 || Slots != Stub.B + Stub.Mode || Stub.SystemFunction != 0 ||
          (Stub.Mode == 1 && !fused::IsInlineKind(Program[Index].Mode))) {
        return;
      }
      TQorScript_RunStep& Frame = Steps[Index];
      Frame.Kind = RunStep::HostFrame;
      Frame.Length = static_cast<uint8_t>(Call + 1 - Index);
      Frame.Depth = static_cast<uint8_t>(Slots + 1);
      Frame.LowestTop = 2;
      return;
    }
    bool Locals = false;
    const size_t Length = IsPlainPush(Program[At]) ? 1 : HostFrameReadLength(Program, At, Locals);
    if (Length == 0) return;
    At += Length;
    ++Slots;
  }
}

// The HostFrames whose last argument an expression step computes (SetComputedHostFrame); a run of
// pushes that reaches into one ends before it.
void SetComputedHostFrames(TProgram Program, std::span<TQorScript_RunStep> Steps) {
  for (size_t Index = 0; Index < Program.size(); ++Index) {
    if (Steps[Index].Kind == RunStep::Pushes) SetComputedHostFrame(Program, Steps, Index);
  }
  for (size_t Index = 0; Index < Program.size(); ++Index) {
    TQorScript_RunStep& Pushes = Steps[Index];
    if (Pushes.Kind != RunStep::Pushes) continue;
    for (size_t Inside = 1; Inside < Pushes.Length; ++Inside) {
      const TQorScript_RunStep& Frame = Steps[Index + Inside];
      if (Frame.Kind == RunStep::HostFrame && Frame.LowestTop == 2) {
        Pushes.Length = static_cast<uint8_t>(Inside);
        break;
      }
    }
  }
}

// Whether the HostFrame step at Frame is the whole body of a for loop, as HostCallLoop describes
// it. Steps holds the steps of the program's Size instructions (and the Outside step).
bool IsHostCallLoop(std::span<const TQorScript_RunStep> Steps, size_t Frame) {
  const size_t Size = Steps.size() - 1;
  const TQorScript_RunStep* At = &Steps[Frame];
  if (At->Length != 4 || At[1].Opcode != Opcode::Pushs || At->LowestTop != 0) return false;
  const TQorScript_RunStep& Stub = Steps[static_cast<size_t>(At[3].A)];
  if (!fused::IsInlineKind(At[0].Mode) || At[1].Mode != ScriptType::Cardinal || At[1].A < 0 ||
      Stub.Mode != 1 || Stub.B != 1 || (&Stub)[1].A != -1) {
    return false;
  }
  // The return resumes after the address: two pops, the store, and the count step's eight.
  const size_t Resume = static_cast<size_t>(At[1].A) + 1;
  if (Resume + 11 > Size) return false;
  const TQorScript_RunStep* Return = &Steps[Resume];
  if (Return[0].Kind != RunStep::Pops || Return[0].Length != 2 || Return[2].Kind != RunStep::Svar ||
      Return[2].B != 0) {
    return false;
  }
  const TQorScript_RunStep* Count = Return + 3;
  if (Count->Kind != RunStep::CountStep && Count->Kind != RunStep::GlobalCountStep) return false;
  const int32_t Head = Count[7].A;
  return Steps[static_cast<size_t>(Head)].Kind == RunStep::CompareJump &&
         static_cast<size_t>(Head) + 4 == Frame;
}

// Whether the CountStep or GlobalCountStep at Count goes back to a head (CompareJump) that
// compares its counter first: the head's X is Z, which is Y.
bool HeadReadsCounter(std::span<const TQorScript_RunStep> Steps, size_t Count) {
  const TQorScript_RunStep* At = &Steps[Count];
  const size_t Head = static_cast<size_t>(At[7].A);
  if (Head >= Steps.size() - 1 || Steps[Head].Kind != RunStep::CompareJump) return false;
  return SameSlot(At[1], 1, At[4], 2) && SameSlot(At[4], 2, Steps[Head], 0);
}

// Whether the step at Test is a test for equality (ReadTestJump) of the variable the one at Head
// reads, with its own constant. Steps holds the steps of the program's instructions.
bool IsLabelOf(std::span<const TQorScript_RunStep> Steps, size_t Head, size_t Test) {
  const TQorScript_RunStep& First = Steps[Head];
  const TQorScript_RunStep& Label = Steps[Test];
  return Label.Kind == RunStep::ReadTestJump && Label.Mode == First.Mode && Label.A == First.A &&
         Steps[Test + 2].Mode == ScriptRelation::Equal;
}

// Whether no step from Head to End (inside the program) is a test for equality but Labels, so
// that a table there takes no other chain's place.
bool HoldsNoOtherTest(std::span<const TQorScript_RunStep> Steps, size_t Head, size_t End,
                      const std::vector<size_t>& Labels) {
  for (size_t Inside = Head; Inside < End; ++Inside) {
    if (IsLabelOf(Steps, Inside, Inside) &&
        std::find(Labels.begin(), Labels.end(), Inside) == Labels.end()) {
      return false;
    }
  }
  return true;
}

// The tables of the case statements among Steps (the program's Size steps and the Outside step),
// as CaseTable describes them. A table covers at most four values per label, or up to
// kCaseTableSpan where its steps hold no other test for equality (labels far apart, as
// characters' codes are); it lies inside the program after its head; a chain that leads back
// into itself, or whose table would share a step with another's, keeps its tests.
void SetCaseTables(std::span<TQorScript_RunStep> Steps) {
  const size_t Size = Steps.size() - 1;
  // The steps a table or a chain of labels already holds.
  std::vector<bool> Taken(Size, false);
  for (size_t Head = 0; Head < Size; ++Head) {
    if (Taken[Head] || !IsLabelOf(Steps, Head, Head)) continue;
    std::vector<size_t> Labels;
    // Each label's value and where it goes on, the first of equal labels winning.
    std::map<int32_t, int32_t> Targets;
    size_t Test = Head;
    bool Loops = false;
    while (IsLabelOf(Steps, Head, Test) && !Loops) {
      Loops = std::find(Labels.begin(), Labels.end(), Test) != Labels.end();
      Labels.push_back(Test);
      const TQorScript_RunStep& Label = Steps[Test];
      Targets.emplace(Steps[Test + 1].A, static_cast<int32_t>(Test + Label.Length));
      Test = static_cast<size_t>(Steps[Test + Label.Length - 1].A);
    }
    if (Loops || Labels.size() < kCaseTableLabels) continue;
    const int32_t Lowest = Targets.begin()->first;
    const int64_t Count = int64_t{Targets.rbegin()->first} - Lowest + 1;
    const size_t End = Head + CaseTable::Targets + static_cast<size_t>(Count);
    if (End > Size ||
        (Count > 4 * static_cast<int64_t>(Targets.size()) &&
         (Count > kCaseTableSpan || !HoldsNoOtherTest(Steps, Head, End, Labels))) ||
        std::find(Taken.begin() + static_cast<ptrdiff_t>(Head),
                  Taken.begin() + static_cast<ptrdiff_t>(End), true) !=
            Taken.begin() + static_cast<ptrdiff_t>(End)) {
      continue;
    }
    Steps[Head].Table = static_cast<int32_t>(Count);
    Steps[Head].Run = fused::RunReadTests<true>;
    Steps[Head + CaseTable::Lowest].Table = Lowest;
    Steps[Head + CaseTable::Unmatched].Table = static_cast<int32_t>(Test);
    for (int64_t Value = 0; Value < Count; ++Value) {
      const auto Found = Targets.find(static_cast<int32_t>(Lowest + Value));
      Steps[Head + CaseTable::Targets + static_cast<size_t>(Value)].Table =
          Found != Targets.end() ? Found->second : static_cast<int32_t>(Test);
    }
    std::fill(Taken.begin() + static_cast<ptrdiff_t>(Head),
              Taken.begin() + static_cast<ptrdiff_t>(End), true);
    for (const size_t Label : Labels) Taken[Label] = true;
  }
}

// Whether the step at Index is a read alone (not the start of a longer step) of a slot the run
// did not push itself: the value a case statement on a variable pushes.
bool IsReadAlone(TProgram Program, std::span<const TQorScript_RunStep> Steps, size_t Index) {
  const TQorScript_RunStep& Step = Steps[Index];
  if ((Step.Role != Micro::Read && Step.Role != Micro::ReadLocal) ||
      Step.Length > SpanOf(Step.Role)) {
    return false;
  }
  const TQorScript_Operand Operand = OperandOf(Program, Steps, Index);
  return Operand.Kind != TQorScript_Operand::Relative || Operand.Value - Step.Level <= 0;
}

// The steps among Steps (the program's steps and the Outside step) whose value the head of a case
// statement's table reads next become ExpressionCase steps: ExpressionPush steps, and reads alone.
void SetCaseSelectors(TProgram Program, std::span<TQorScript_RunStep> Steps) {
  for (size_t Index = 0; Index < Program.size(); ++Index) {
    TQorScript_RunStep& Push = Steps[Index];
    const bool ReadsAlone =
        Push.Kind != RunStep::ExpressionPush && IsReadAlone(Program, Steps, Index);
    const size_t Length = ReadsAlone ? SpanOf(Push.Role) : Push.Length;
    const size_t Head = Index + Length;
    if ((Push.Kind != RunStep::ExpressionPush && !ReadsAlone) || Head >= Program.size() ||
        Length + expression::kCaseHeadLength > std::numeric_limits<uint8_t>::max()) {
      continue;
    }
    const TQorScript_RunStep& Test = Steps[Head];
    if (Test.Run != &fused::RunReadTests<true> || Test.Length != expression::kCaseHeadLength ||
        Test.Mode != 0 || Test.A != 0) {
      continue;
    }
    if (ReadsAlone) {
      Push.Depth = 1;
      Push.SystemFunction = 0;
      Push.Operands[0] = OperandOf(Program, Steps, Index);
      Push.LowestTop = LowestTopOf(Program, Steps, Index, Length, nullptr, 0);
    }
    Push.Run = expression::ChooseExpressionRun(RunStep::ExpressionCase, Steps, Index,
                                               static_cast<int32_t>(Length), Push.Operands[0],
                                               Push.Depth);
    Push.Kind = RunStep::ExpressionCase;
    Push.Length = static_cast<uint8_t>(Length + expression::kCaseHeadLength);
  }
}

// An ArgumentFrame, a SteppedFrame (which becomes an ArgumentFrame), or a GlobalFrame with a Run,
// whose routine starts with a Pushes step of inline kinds alone (its locals) runs it too: its
// length in the frame's SystemFunction, and the Run for its pieces that pushes them.
void SetFrameLocals(std::vector<TQorScript_RunStep>& Steps) {
  for (TQorScript_RunStep& Frame : Steps) {
    if (Frame.Kind != RunStep::ArgumentFrame && Frame.Kind != RunStep::SteppedFrame &&
        (Frame.Kind != RunStep::GlobalFrame || Frame.Run == nullptr)) {
      continue;
    }
    const TQorScript_RunStep& Entry = Steps[static_cast<size_t>((&Frame)[Frame.Length - 1].A)];
    if (Entry.Kind != RunStep::Pushes ||
        !std::all_of(&Entry, &Entry + Entry.Length, [](const TQorScript_RunStep& Push) {
          return fused::IsInlineKind(Push.Mode);
        })) {
      continue;
    }
    Frame.SystemFunction = Entry.Length;
    if (Frame.Kind == RunStep::GlobalFrame) {
      Frame.Run = fused::RunGlobalFrame<true>;
      continue;
    }
    if (Frame.Kind == RunStep::SteppedFrame) {
      Frame.Kind = RunStep::ArgumentFrame;
      Frame.Run = fused::RunSteppedFrame<true>;
      continue;
    }
    for (const uint8_t Pieces :
         {ArgumentPiece::Copy, ArgumentPiece::Alias, ArgumentPiece::Constant}) {
      if (Frame.Run == ArgumentFrameRun(Pieces, Frame.Depth, false)) {
        Frame.Run = ArgumentFrameRun(Pieces, Frame.Depth, true);
        break;
      }
    }
  }
}

// Whether the call of the HostFrame step at Frame returns to the pops of its frame: its stub's
// disc pops the arguments, and at its return address a Pops of the address and the arguments
// follows. Steps holds the steps of the program's instructions (and the Outside step).
bool ReturnsToFramePops(std::span<const TQorScript_RunStep> Steps, size_t Frame) {
  const TQorScript_RunStep* At = &Steps[Frame];
  const size_t StubIndex = static_cast<size_t>(At[At->Length - 1].A);
  const TQorScript_RunStep& Stub = Steps[StubIndex];
  // The frame's address follows the result (a function's), both plain pushs.
  const TQorScript_RunStep& Address = At[Stub.Mode];
  if (Stub.Mode > 1 || Stub.B < 0 || Address.Opcode != Opcode::Pushs || Address.A < 0 ||
      Steps[StubIndex + 1].Opcode != Opcode::Disc || Steps[StubIndex + 1].A != -Stub.B) {
    return false;
  }
  const size_t Resume = size_t{static_cast<uint32_t>(Address.A)} + 1;
  return Resume + 1 < Steps.size() && Steps[Resume].Kind == RunStep::Pops &&
         Steps[Resume].Length == Stub.B + 1;
}

// The form of the machine's call that runs the HostFrame step at Frame on scalars, by its stub's
// arguments (one to three) and result and whether an expression step computes its last argument
// (LowestTop 2): 1 to 12; 0 where the frame holds more than the result, the return address and
// the arguments, or none fits.
uint8_t HostFrameForm(std::span<const TQorScript_RunStep> Steps, size_t Frame) {
  const TQorScript_RunStep* At = &Steps[Frame];
  const TQorScript_RunStep& Stub = Steps[static_cast<size_t>(At[At->Length - 1].A)];
  if (Stub.Mode > 1 || Stub.B < 1 || Stub.B > 3 || At->Depth != Stub.B + Stub.Mode + 1) return 0;
  return static_cast<uint8_t>((Stub.B * 2 + Stub.Mode) * 2 + (At->LowestTop == 2 ? 1 : 0) - 3);
}

// Every pushs of a kind that needs a record (a function's result) that starts a Pushes step, or a
// GlobalFrame without a Run, right before the head of an ArgumentFrame or GlobalFrame with a Run
// (not one of stepped pieces, whose pieces run faster as steps of their own where the pushs
// before them is one): a step of the frame's kind that pushes the record too
// (fused::RunAfterRecordPush). Its pushes before the arguments, where it does not take its
// plain path, are the record's and the return address.
void SetRecordPushFrames(TProgram Program, std::span<TQorScript_RunStep> Steps) {
  for (size_t Index = 0; Index + 1 < Program.size(); ++Index) {
    TQorScript_RunStep& Step = Steps[Index];
    const TQorScript_RunStep& Frame = Steps[Index + 1];
    size_t Call;
    if ((Step.Kind != RunStep::Pushes &&
         (Step.Kind != RunStep::GlobalFrame || Step.Run != nullptr)) ||
        IsInlinePush(Program[Index]) || !IsPlainPush(Program[Index]) ||
        !IsFrameHead(Program, Index + 1, 0, Call) || Frame.Run == nullptr ||
        Frame.Run == fused::RunSteppedFrame<true> ||
        (Frame.Kind != RunStep::ArgumentFrame && Frame.Kind != RunStep::GlobalFrame)) {
      continue;
    }
    Step.Kind = Frame.Kind;
    Step.Length = Frame.Length + 1;
    Step.Depth = Frame.Depth;
    Step.SystemFunction = Frame.SystemFunction;
    Step.LowestTop = 1;
    Step.Run = fused::RunAfterRecordPush;
  }
}

}  // namespace

std::vector<TQorScript_RunStep> BuildRunSteps(TProgram Program, size_t StringCount) {
  std::vector<TQorScript_RunStep> Steps(Program.size() + 1);
  SetParts(Program, Steps);
  for (size_t Index = 0; Index < Program.size(); ++Index) {
    TQorScript_RunStep Step = FusedStep(Program, Index);
    // The frame of a System function's call on a global is an operator of the run it starts.
    if (!IsFrameOrLoopStep(Step.Kind) ||
        (Step.Kind == RunStep::HostFrame &&
         Steps[Index + Step.Length - 1].Role == Micro::Function)) {
      TQorScript_RunStep Expression = ReadTestStep(Program, Index);
      if (Expression.Kind == RunStep::Checked) Expression = ExpressionStep(Program, Steps, Index);
      if (Expression.Kind != RunStep::Checked) Step = Expression;
    }
    if (Step.Kind == RunStep::Checked) Step = SingleStep(Program, Index, StringCount);
    const TQorScript_RunStep& Parts = Steps[Index];
    Step.Role = Parts.Role;
    Step.NextOperator = Parts.NextOperator;
    Step.Operation = Parts.Operation;
    Step.TreeOperation = Parts.TreeOperation;
    Step.Level = Parts.Level - expression::TakenBy(Step.Run);
    if (!IsLeaf(Parts.Role)) std::copy_n(Parts.Operands, 2, Step.Operands);
    // A comp starts no step of its own that has a depth.
    if (Program[Index].Opcode == Opcode::Comp) Step.Depth = RelationAnswers(Program[Index].Mode);
    Steps[Index] = Step;
    static_cast<TQorScript_Instruction&>(Steps[Index]) = Program[Index];
  }
  Steps.back().Kind = RunStep::Outside;
  SetComputedHostFrames(Program, Steps);
  SetSteppedFrames(Program, Steps);
  // Loops are told by the steps of their parts, so they are found once every step is known.
  for (size_t Index = 0; Index < Program.size(); ++Index) {
    if (Steps[Index].Kind == RunStep::HostFrame) {
      Steps[Index].SystemFunction = static_cast<uint8_t>(
          HostFrameForm(Steps, Index) |
          (ReturnsToFramePops(Steps, Index) ? RunStep::kHostFrameReturns : 0));
      if (IsHostCallLoop(Steps, Index)) Steps[Index].Kind = RunStep::HostCallLoop;
    }
    if ((Steps[Index].Kind == RunStep::CountStep || Steps[Index].Kind == RunStep::GlobalCountStep) &&
        HeadReadsCounter(Steps, Index)) {
      Steps[Index].LowestTop = 1;
    }
  }
  SetFrameLocals(Steps);
  SetRecordPushFrames(Program, Steps);
  SetCaseTables(Steps);
  SetCaseSelectors(Program, Steps);
  return Steps;
}

TQorScript_RunStep CalexStep(const TQorScript_Instruction& Instruction) {
  const TScriptHostProc Routine = FindScriptHostProc(Instruction.A);
  const bool IsBound = Routine != nullptr && Instruction.B >= 0;
  TQorScript_RunStep Result = Step(IsBound ? RunStep::Calex : RunStep::Checked);
  static_cast<TQorScript_Instruction&>(Result) = Instruction;
  if (IsBound) {
    Result.Routine = Routine;
    // A function's call of one argument: its result lies below the return address.
    if (Instruction.Mode == 1 && Instruction.B == 1) {
      Result.SystemFunction = SystemSingleFunctionNumber(Routine);
    }
  }
  return Result;
}

namespace {

std::vector<TQorScript_Instruction> InstructionsOf(const TQorScript_InstructionsList& Code) {
  std::vector<TQorScript_Instruction> Instructions;
  Instructions.reserve(static_cast<size_t>(Code.Count()));
  for (int32_t I = 0; I < Code.Count(); ++I) Instructions.push_back(*Code.Get(I));
  return Instructions;
}

std::vector<std::string> StringsOf(const TQorScript_StringTable& Table) {
  std::vector<std::string> Strings;
  Strings.reserve(static_cast<size_t>(Table.Count()));
  for (int32_t I = 0; I < Table.Count(); ++I) Strings.push_back(*Table.Get(I));
  return Strings;
}

}  // namespace

TQorScript_RunnableProgram::TQorScript_RunnableProgram(const TQorScript_InstructionsList& Code)
    : TQorScript_RunnableProgram(InstructionsOf(Code), StringsOf(Code.Strings)) {}

}  // namespace qorvex
