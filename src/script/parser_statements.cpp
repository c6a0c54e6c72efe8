// TQorScript_Parser: statements, statement lists and routine declarations with
// their external stubs or bodies.
#include <algorithm>
#include <utility>

#include "script/operators.h"
#include "script/parser.h"
#include "script/type_groups.h"
#include "script/value.h"

namespace qorvex {
namespace {

// Whether stepping a for variable of this declared type can wrap around (a fixed-range integer).
bool StepCanWrap(std::uint8_t typeCode) {
  switch (typeCode) {
    case ScriptType::Byte:
    case ScriptType::ShortInt:
    case ScriptType::Word:
    case ScriptType::SmallInt:
    case ScriptType::Cardinal:
    case ScriptType::Integer: return true;
    default: return false;
  }
}

}  // namespace

// A maxCount of -1 means no limit. With 1 the loop does not run and the semicolon is left for the
// enclosing construct. Statements must leave depth_ as they found it; the closing check warns when
// they did not.
void TQorScript_Parser::StatementList(LoopState loop, int maxCount) {
  const int startDepth = depth_;
  Statement(loop);
  for (int count = 1; Reader.Kind == scsSemiColon && (maxCount == -1 || count < maxCount); ++count) {
    if (HasErrors) break;
    Advance();
    Statement(loop);
  }
  if (depth_ != startDepth && !HasErrors)
    AddMessage(mkWarning, "Internal compiler warning: vPos: " + std::to_string(startDepth) +
                              " - tPos: " + std::to_string(depth_));
}

void TQorScript_Parser::Branch(LoopState loop) {
  if (Reader.Kind != scsBegin) {
    StatementList(loop, 1);
    return;
  }
  Advance();
  StatementList(loop, -1);
  if (HasErrors || !Expect({scsEnd})) return;
  Advance();
}

// nesting_ is counted by hand here, so each case must leave through break: a return inside the
// switch would skip the decrement.
void TQorScript_Parser::Statement(LoopState loop) {
  if (HasErrors || !EnterNesting()) return;
  ++nesting_;
  switch (Reader.Kind) {
    case scsIdentifier: AssignmentOrCall(); break;
    case scsBegin:
      Advance();
      StatementList(loop, -1);
      if (!HasErrors && Expect({scsEnd})) Advance();
      break;
    case scsIf: IfStatement(loop); break;
    case scsCase: CaseStatement(loop); break;
    case scsWhile: WhileStatement(loop); break;
    case scsRepeat: RepeatStatement(loop); break;
    case scsFor: ForStatement(loop); break;
    case scsBreak:
      if (!loop.inLoop) {
        AddMessage(mkError, "No break allowed here! Break only allowed in loops");
        break;
      }
      LeaveLoop(*breakJumps_, loopBodyDepth_);
      break;
    // Targets the nearest for, even from a while or repeat inside it, so it unwinds to
    // forBodyDepth_ rather than loopBodyDepth_.
    case scsContiune:
      if (!loop.inFor) {
        AddMessage(mkError, "No continue allowed here! Continue only allowed in for - loops");
        break;
      }
      LeaveLoop(*continueJumps_, forBodyDepth_);
      break;
    case scsExit:
      // Unwinds what the statements pushed; a routine's locals stay, because the jump lands on the
      // code that pops them.
      LeaveLoop(*exitJumps_, 0);
      break;
    default:
      break;  // an empty statement
  }
  --nesting_;
}

// Jumps out of a loop or body: first drops what was pushed since its start (a case
// selector, a for loop's end value), then records the jump for patching.
void TQorScript_Parser::LeaveLoop(TQorScript_IntegerList& list, int bodyDepth) {
  // With depth_ 3 and a body that began at 1, two Pops are emitted. depth_ itself is not lowered,
  // since the code after the jump is compiled for the path that did not take it.
  for (int extra = depth_ - bodyDepth; extra > 0; --extra) Emit(Opcode::Pops, 0, 0, 0);
  list.Add(Emit(Opcode::Jump, 0, 0, 0));
  Advance();
}

void TQorScript_Parser::AssignmentOrCall() {
  const std::string name = Reader.Text;
  if (TQorScript_Procedure* routine = FindProcedure(name, level_, ProcScopeStart)) {
    const int group = CompileCall(routine, nullptr);
    if (HasErrors) return;
    Advance();
    if (group != 0 || routine->IsFunction) {
      Emit(Opcode::Pops, 0, 0, 0);
      --depth_;
    }
    return;
  }
  const TQorScript_Parameter* parameter = FindParameter(LookupName(name), current_);
  TQorScript_Variable* variable =
      parameter == nullptr ? FindVariable(name, level_, false, VarScopeStart, current_) : nullptr;
  const TQorScript_Type* targetType = parameter != nullptr ? parameter->ParamType
                                      : variable != nullptr ? variable->VarType
                                                            : nullptr;
  if (targetType != nullptr && targetType->TypeCode == ScriptType::Object && Peek() == scsDot) {
    if (variable != nullptr) variable->Used = 1;
    CompileMethodChain(Operand{variable, parameter, -1}, targetType, false);
    if (!HasErrors) Advance();
    return;
  }
  if (variable != nullptr) {
    variable->Used = 1;
    // Tells ForStatement which variable its start assignment sets. Assigning to a parameter does
    // not touch it, so a parameter cannot drive a for loop.
    lastAssigned_ = variable;
  } else if (parameter == nullptr) {
    AddMessage(mkError, FindConstant(name, level_, ConstScopeStart) != nullptr ? "No constant is allowed here"
                                                                                 : "Unkown identifer: " + name);
    return;
  }
  Advance();
  if (!Expect({scsBecomes})) return;
  Advance();
  const int group = Expression();
  if (HasErrors) return;
  if (!Compatible(group, GroupOf(targetType), scsNone, false)) {
    AddMessage(mkError, "Type dismatch!");
    return;
  }
  if (parameter != nullptr) {
    Emit(Opcode::Copys, parameter->IsVar ? 0 : 1, 0, ParameterOffset(*parameter) - depth_);
    Emit(Opcode::Pops, 0, 0, 0);
    --depth_;
  } else {
    EmitStoreVariable(*variable);
  }
}

// A failed test jumps past the Goto that ends its branch, to the next condition. That Goto is
// aimed at the Goto of the following branch, so with two elseif parts the first branch hops from
// Goto to Goto until the last one reaches the end. One pending position, closing, is therefore
// enough.
void TQorScript_Parser::IfStatement(LoopState loop) {
  Advance();
  Condition();
  if (HasErrors || !Expect({scsThen})) return;
  Advance();
  std::int32_t test = Emit(Opcode::Jumpc, 0, 0, 0);
  --depth_;
  Branch(loop);
  std::int32_t closing = Emit(Opcode::Goto, 0, 0, 0);
  PatchJump(test, NextInstruction());
  while (!HasErrors && Reader.Kind == scsElseIf) {
    Advance();
    Condition();
    if (HasErrors || !Expect({scsThen})) return;
    Advance();
    test = Emit(Opcode::Jumpc, 0, 0, 0);
    --depth_;
    Branch(loop);
    const std::int32_t next = Emit(Opcode::Goto, 0, 0, 0);
    PatchJump(test, NextInstruction());
    PatchJump(closing, next);
    closing = next;
  }
  if (!HasErrors && Reader.Kind == scsElse) {
    Advance();
    Branch(loop);
  }
  PatchJump(closing, NextInstruction());
}

// The selector stays on the stack for the whole statement. Labels are full expressions, one per
// item, tested in order; the first match runs and later ones are skipped. Each item must end with
// a semicolon, the last one included.
void TQorScript_Parser::CaseStatement(LoopState loop) {
  for (int i = 0; i < 5; ++i) Emit(Opcode::Noop, 0, 0, 0);
  Advance();
  const int selector = Expression();
  if (HasErrors) return;
  if (selector == 0) {
    AddMessage(mkError, "Expression must have a type");
    return;
  }
  if (!Expect({scsOf})) return;
  Advance();
  std::vector<std::int32_t> endJumps;
  std::int32_t test = -1;
  int items = 0;
  while (!HasErrors && Reader.Kind != scsEnd && Reader.Kind != scsElse) {
    if (test >= 0) PatchJump(test, NextInstruction());
    // Offset 0 is the top of the stack, the selector. Comp consumes this copy and the label, so
    // the original is still there for the next item.
    Emit(Opcode::Gvar, 0, 0, 0);
    ++depth_;
    const int label = Expression();
    if (HasErrors) return;
    if (!Compatible(label, selector, scsNone, false)) {
      AddMessage(mkError, "Incompatible types");
      return;
    }
    if (!Expect({scsDoublePoint})) return;
    Emit(Opcode::Comp, 1, 0, 0);
    --depth_;
    test = Emit(Opcode::Jumpc, 0, 0, 0);
    --depth_;
    Advance();
    Branch(loop);
    endJumps.push_back(Emit(Opcode::Jump, 0, 0, 0));
    if (HasErrors || !Expect({scsSemiColon})) return;
    Advance();
    ++items;
  }
  if (HasErrors) return;
  // Also guarantees that test holds a real position for the patch below.
  if (items == 0) {
    AddMessage(mkError, "Expression expected, but found end instead");
    return;
  }
  PatchJump(test, NextInstruction());
  if (Reader.Kind == scsElse) {
    Advance();
    Branch(loop);
    if (HasErrors || !Expect({scsSemiColon})) return;
    Advance();
  }
  // Patched after the else part, so a matched item skips it, and before the Pops, so matched and
  // unmatched routes alike drop the selector.
  for (std::int32_t jump : endJumps) PatchJump(jump, NextInstruction());
  if (!Expect({scsEnd})) return;
  Advance();
  Emit(Opcode::Pops, 0, 0, 0);
  --depth_;
  for (int i = 0; i < 5; ++i) Emit(Opcode::Noop, 0, 0, 0);
}

void TQorScript_Parser::WhileStatement(LoopState loop) {
  const std::int32_t top = NextInstruction();
  Advance();
  Condition();
  if (HasErrors || !Expect({scsDo})) return;
  Advance();
  const std::int32_t test = Emit(Opcode::Jumpc, 0, 0, 0);
  --depth_;
  const int savedBodyDepth = std::exchange(loopBodyDepth_, depth_);
  // Breaks recorded from this index on belong to this loop; earlier entries belong to enclosing
  // loops and are patched there.
  const std::int32_t breaks = breakJumps_->Count();
  Branch(LoopState{true, loop.inFor});
  loopBodyDepth_ = savedBodyDepth;
  Emit(Opcode::Goto, 0, top, 0);
  PatchRecorded(*breakJumps_, breaks, NextInstruction());
  PatchJump(test, NextInstruction());
}

void TQorScript_Parser::RepeatStatement(LoopState loop) {
  const std::int32_t top = NextInstruction();
  Advance();
  const int savedBodyDepth = std::exchange(loopBodyDepth_, depth_);
  const std::int32_t breaks = breakJumps_->Count();
  StatementList(LoopState{true, loop.inFor}, -1);
  loopBodyDepth_ = savedBodyDepth;
  if (HasErrors || !Expect({scsUntil})) return;
  Advance();
  Condition();
  if (HasErrors) return;
  // Jumpc jumps on false, so the body repeats until the condition holds; a break lands just behind
  // this jump.
  Emit(Opcode::Jumpc, 0, top, 0);
  --depth_;
  PatchRecorded(*breakJumps_, breaks, NextInstruction());
}

// The start assignment is compiled as an ordinary statement, and lastAssigned_ then names the loop
// variable. The end value is evaluated once and stays on the stack below whatever the body pushes,
// so later changes to what it was computed from have no effect. It is dropped after the loop.
void TQorScript_Parser::ForStatement(LoopState loop) {
  Advance();
  lastAssigned_ = nullptr;
  Statement(loop);
  if (HasErrors) return;
  // Kept locally because assignments in the body overwrite lastAssigned_.
  TQorScript_Variable* variable = lastAssigned_;
  if (variable == nullptr) {
    AddMessage(mkError, "You must use a variable in a for-loop");
    return;
  }
  if (!Compatible(GroupOf(variable->VarType), 7, scsNone, true)) {
    AddMessage(mkError, "Only ordinary types are allowed here");
    return;
  }
  if (!Expect({scsTo, scsDownTo})) return;
  const bool downTo = Reader.Kind == scsDownTo;
  Advance();
  const int end = Expression();
  if (HasErrors) return;
  if (!Compatible(end, GroupOf(variable->VarType), scsPlus, true)) {
    AddMessage(mkError, "Declarations are not compatible");
    return;
  }
  if (!Expect({scsDo})) return;
  Advance();
  const std::int32_t top = NextInstruction();
  EmitLoadVariable(*variable);
  Emit(Opcode::Gvar, 0, -1, 0);
  ++depth_;
  // Mode 4 is >= and 5 is <=, as in Expression. `for i := 5 to 3` compares 5 <= 3, which fails, so
  // the body never runs.
  Emit(Opcode::Comp, downTo ? 4 : 5, 0, 0);
  --depth_;
  const std::int32_t test = Emit(Opcode::Jumpc, 0, 0, 0);
  --depth_;
  // Taken with the end value still counted, so break and continue leave it in place: continue
  // needs it for the next test, and break lands on the Pops that drops it.
  const int savedBodyDepth = std::exchange(loopBodyDepth_, depth_);
  const int savedForDepth = std::exchange(forBodyDepth_, depth_);
  const std::int32_t breaks = breakJumps_->Count();
  const std::int32_t continues = continueJumps_->Count();
  Branch(LoopState{true, true});
  loopBodyDepth_ = savedBodyDepth;
  forBodyDepth_ = savedForDepth;
  // continue lands on the step, not on the test; otherwise the variable would not advance.
  PatchRecorded(*continueJumps_, continues, NextInstruction());
  // The loop also ends when the step wraps the variable around, which an end value at or
  // beyond its type's limit could never stop; the variable keeps the wrapped value. The wrap is
  // seen by comparing the values before and after the step, so a variable that holds a wider
  // value than its declared type (values hand their type over on assignment) steps on as usual.
  const bool canWrap = StepCanWrap(variable->VarType->TypeCode);
  if (canWrap) EmitLoadVariable(*variable);
  EmitLoadVariable(*variable);
  Emit(Opcode::Pushs, ScriptType::Integer, 1, 0);
  ++depth_;
  Emit(Opcode::Opr, downTo ? 3 : 2, 0, 0);
  --depth_;
  EmitStoreVariable(*variable);
  if (canWrap) {
    EmitLoadVariable(*variable);
    // For a Byte counting up, 255 steps to 0 and 255 > 0 holds, so Jumpc falls through and the
    // loop ends. From 250 to 251 the comparison fails and Jumpc returns to top.
    Emit(Opcode::Comp, downTo ? ScriptRelation::Less : ScriptRelation::Greater, 0, 0);
    --depth_;
    Emit(Opcode::Jumpc, 0, top, 0);  // on to the test unless the step wrapped
    --depth_;
  } else {
    Emit(Opcode::Goto, 0, top, 0);
  }
  PatchRecorded(*breakJumps_, breaks, NextInstruction());
  PatchJump(test, NextInstruction());
  Emit(Opcode::Pops, 0, 0, 0);
  --depth_;
}

void TQorScript_Parser::RoutineDeclaration(int level, const TQorScript_Type* classType) {
  // Each nesting level also copies the enclosing parameters, so bound it too.
  if (!EnterNesting()) return;
  ++nesting_;
  TQorScript_Procedure* routine = RoutineHeading(level, classType);
  if (routine != nullptr) {
    if (!HasErrors) {
      // A class method gets a stub with or without the word external; a plain routine gets one
      // only when external follows its heading.
      if (classType != nullptr || Reader.Kind == scsExternal) {
        ExternalStub(*routine, classType != nullptr);
      } else {
        RoutineBody(*routine);
      }
    }
    current_ = routine->Enclosing;
  }
  --nesting_;
}

// Reads the optional external part, then emits the whole routine: a Calex and a Disc that returns
// to the caller. The "of object" form also pushes a nil pointer above the arguments before Calex
// and pops it afterwards.
void TQorScript_Parser::ExternalStub(TQorScript_Procedure& routine, bool method) {
  if (Reader.Kind == scsExternal) {
    Advance();
    if (!Expect({scsSemiColon, scsOf})) return;
    if (Reader.Kind == scsOf) {
      if (method) {
        AddMessage(mkError, "Of delcaration not allowed here");
        return;
      }
      Advance();
      if (!Expect({scsObject})) return;
      Advance();
      routine.OfObject = 1;
    }
    if (!Expect({scsSemiColon})) return;
    Advance();
  }
  if (!GenerateCode) return;
  // The lists name the stub's calex, which binding fills; in the method form a nil
  // object is pushed before it.
  const std::int32_t calex = NextInstruction() + (routine.OfObject ? 1 : 0);
  // Recorded relative to CodeBase: position 120 with a base of 100 becomes 20. The callback or
  // ProgramExternals gets the full position instead.
  UnitExternals.Add(routine.Name, UnitName, calex - CodeBase);
  if (OnExternalMethod) {
    OnExternalMethod(*this, routine.Name, calex, UnitName);
  } else {
    ProgramExternals.Add(routine.Name, UnitName, calex);
  }
  routine.Index = NextInstruction();
  routine.HasCode = true;
  const std::int32_t count = routine.Parameters->Count();
  if (routine.OfObject) {
    Emit(Opcode::Pushs, ScriptType::Pointer, 0, 0);
    Emit(Opcode::Calex, routine.IsFunction ? 3 : 2, 0, count);
    Emit(Opcode::Pops, 0, 0, 0);
  } else {
    Emit(Opcode::Calex, routine.IsFunction ? 1 : 0, 0, count);
  }
  Emit(Opcode::Disc, 0, -count, 0);
}

// Compiles the declarations before the body, so the code of nested routines lies ahead of this
// routine's Index. A call from a nested routine to this one is compiled before Index is known and
// waits in PendingCalls.
void TQorScript_Parser::RoutineBody(TQorScript_Procedure& routine) {
  const std::int32_t savedConstStart = ConstScopeStart;
  const std::int32_t savedVarStart = VarScopeStart;
  // The routine's own declarations are appended from here on, so these marks separate them from
  // those of enclosing scopes. Both are restored at the end, also after an error.
  ConstScopeStart = static_cast<std::int32_t>(Constants.size());
  VarScopeStart = static_cast<std::int32_t>(Variables.size());
  while (!HasErrors && (Reader.Kind == scsVar || Reader.Kind == scsConst || Reader.Kind == scsProcedure ||
                        Reader.Kind == scsFunction)) {
    if (Reader.Kind == scsVar) {
      routine.LocalCount += VarSection(routine.Level, true);
    } else if (Reader.Kind == scsConst) {
      routine.LocalCount += ConstSection(routine.Level, true);
    } else {
      RoutineDeclaration(routine.Level + 1, nullptr);
    }
  }
  if (!HasErrors && Expect({scsBegin})) {
    Advance();
    routine.Index = NextInstruction();
    // Set before the statements are compiled, so a recursive call uses Index directly and is not
    // queued.
    routine.HasCode = true;
    for (std::int32_t call : routine.PendingCalls) PatchJump(call, routine.Index);
    routine.PendingCalls.clear();
    EmitLocalInit(routine);
    const int savedLevel = std::exchange(level_, routine.Level);
    const std::int32_t exits = exitJumps_->Count();
    exitDepths_->Add(0);
    StatementList(LoopState{}, -1);
    exitDepths_->Delete(exitDepths_->Count() - 1);
    PatchRecorded(*exitJumps_, exits, NextInstruction());
    level_ = savedLevel;
    if (!HasErrors && Expect({scsEnd})) {
      Advance();
      if (Expect({scsSemiColon})) Advance();
    }
    if (!HasErrors) {
      // Disc finds the return address by counting down over the arguments, so the locals above
      // them must go first. With two locals and three parameters this gives two Pops, then Disc
      // with -3.
      for (std::int32_t i = 0; i < routine.LocalCount; ++i) Emit(Opcode::Pops, 0, 0, 0);
      Emit(Opcode::Disc, 0, -routine.Parameters->Count(), 0);
    }
  }
  ConstScopeStart = savedConstStart;
  VarScopeStart = savedVarStart;
}

}  // namespace qorvex
