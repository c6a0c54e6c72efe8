// TQorScript_Parser: factors, terms and expressions, routine calls and method
// chains. Every routine here keeps depth_ equal to the values its code leaves.
#include <bit>

#include "script/parser.h"
#include "script/type_groups.h"
#include "script/value.h"

namespace qorvex {
namespace {

// Counts one level of expression or statement nesting while it lives.
class NestingGuard {
 public:
  explicit NestingGuard(int& nesting) : nesting_(nesting) { ++nesting_; }
  ~NestingGuard() { --nesting_; }
  NestingGuard(const NestingGuard&) = delete;
  NestingGuard& operator=(const NestingGuard&) = delete;

 private:
  int& nesting_;
};

constexpr std::string_view kTypeMismatch = "Type dismatch or operation not available for var type!";

}  // namespace

// Tests the limit without counting; callers raise nesting_ themselves. Once an error stands, a
// further refusal adds no message.
bool TQorScript_Parser::EnterNesting() {
  if (nesting_ < kMaxNesting) return true;
  if (!HasErrors) AddMessage(mkError, "Expression or statement nested too deeply");
  return false;
}

// A nested routine is callable only where its enclosing routine is current_ or lies around it:
// from that parent, from itself, from its siblings and from routines deeper inside the parent.
bool TQorScript_Parser::CallableHere(const TQorScript_Procedure& routine) const {
  if (routine.Enclosing == nullptr) return true;
  for (const TQorScript_Procedure* code = current_; code != nullptr; code = code->Enclosing)
    if (code == routine.Enclosing) return true;
  return false;
}

// Finds the form in which a routine sees a parameter: its own, or the hidden copy passed in from
// outside. The recursion first asks what the enclosing routine sees, then looks for the copy made
// from that. With C inside B inside A, A's parameter resolves to itself in A, to B's copy of it in
// B, and to C's copy of B's copy in C.
const TQorScript_Parameter* TQorScript_Parser::LocateParameter(const TQorScript_Parameter& parameter,
                                                               const TQorScript_Procedure* routine) const {
  if (routine == nullptr) return nullptr;
  if (parameter.Owner == routine->Parameters.get()) return &parameter;
  const TQorScript_Parameter* outer = LocateParameter(parameter, routine->Enclosing);
  for (const auto& hidden : routine->Parameters->Items)
    if (hidden->Hidden && hidden->Source == outer) return hidden.get();
  return nullptr;
}

// Compiles one operand, raising depth_ by one, and returns its type group, or 0 where no operand
// could be compiled. The name branches leave Reader on their last token, which the shared Advance
// at the end steps over.
int TQorScript_Parser::Factor() {
  NestingGuard guard(nesting_);
  if (!EnterNesting()) return 0;
  switch (Reader.Kind) {
    case scsIntegerValue:
      Emit(Opcode::Pushs, ScriptType::Integer, IntegerLiteralValue(Reader.Text).value_or(0), 0);
      ++depth_;
      Advance();
      return TypeGroup(ScriptType::Integer);
    case scsFloatValue: {
      const auto single = static_cast<float>(FloatLiteralValue(Reader.Text).value_or(0.0));
      Emit(Opcode::Pushs, ScriptType::Single, std::bit_cast<std::int32_t>(single), 0);
      ++depth_;
      Advance();
      return TypeGroup(ScriptType::Single);
    }
    case scsStringValue:
      Emit(Opcode::Pushs, ScriptType::String, 0, 0);
      Emit(Opcode::Lst, ScriptType::String, AddString(Reader.Text), 0);
      ++depth_;
      Advance();
      return TypeGroup(ScriptType::String);
    case scsNil:
      Emit(Opcode::Pushs, ScriptType::Pointer, 0, 0);
      ++depth_;
      Advance();
      return TypeGroup(ScriptType::Pointer);
    case scsOpenBracket: {
      Advance();
      const int group = Expression();
      // After an error inside (a nesting limit, say) each open bracket would add one more
      // '")" expected' while unwinding: report the first only.
      if (!HasErrors && Expect({scsCloseBracket})) Advance();
      return group;
    }
    case scsIdentifier:
      break;
    default:
      Expect({scsIdentifier, scsOpenBracket, scsStringValue});
      return 0;
  }
  const std::string name = Reader.Text;
  int group = 0;
  // The first match wins in this order: routine, parameter, variable, constant. AssignmentOrCall
  // searches in the same order, so a name means the same on both sides of an assignment.
  if (TQorScript_Procedure* routine = FindProcedure(name, level_, ProcScopeStart)) {
    group = CompileCall(routine, nullptr);
    if (group == 0 && !HasErrors) AddMessage(mkError, "procedures do not have a return value");
  } else if (const TQorScript_Parameter* parameter = FindParameter(LookupName(name), current_)) {
    if (parameter->ParamType->TypeCode == ScriptType::Object && Peek() == scsDot) {
      group = CompileMethodChain(Operand{nullptr, parameter, -1}, parameter->ParamType, true);
    } else {
      EmitLoadParameter(*parameter);
      group = GroupOf(parameter->ParamType);
    }
  } else if (TQorScript_Variable* variable = FindVariable(name, level_, false, VarScopeStart, current_)) {
    variable->Used = 1;
    if (variable->VarType->TypeCode == ScriptType::Object && Peek() == scsDot) {
      group = CompileMethodChain(Operand{variable, nullptr, -1}, variable->VarType, true);
    } else {
      EmitLoadVariable(*variable);
      group = GroupOf(variable->VarType);
    }
  } else if (const TQorScript_Constant* constant = FindConstant(name, level_, ConstScopeStart)) {
    // A local constant is addressed from the top of the stack: Index 2 at depth_ 5 gives -3, three
    // values below the top. The offset needs depth_ as it was before this push.
    Emit(Opcode::Gvar, constant->IsGlobal, constant->IsGlobal ? constant->Index : constant->Index - depth_, 0);
    ++depth_;
    group = GroupOf(constant->ConstType);
  } else {
    AddMessage(mkError, "Unkown identifer: " + name);
    return 0;
  }
  Advance();
  return group;
}

// Binds tighter than Expression and groups from the left. `and` belongs to this level, so in `a =
// b and c` it is applied before the comparison. The result keeps the left factor's group.
int TQorScript_Parser::Term() {
  int group = Factor();
  while (!HasErrors && (Reader.Kind == scsStar || Reader.Kind == scsSlash || Reader.Kind == scsAnd ||
                        Reader.Kind == scsMod)) {
    const TQorScript_Symbol op = Reader.Kind;
    Advance();
    const int right = Factor();
    if (HasErrors) break;
    if (!Compatible(group, right, op, false)) {
      AddMessage(mkError, std::string(kTypeMismatch));
      break;
    }
    const std::uint8_t mode = op == scsStar ? 4 : op == scsSlash ? 5 : op == scsAnd ? 6 : 9;
    Emit(Opcode::Opr, mode, 0, 0);
    --depth_;
  }
  return group;
}

// A leading sign covers the whole first term and nothing after it: `-a * b + c` negates the
// product, then adds c. Sums and comparisons share one loop and apply from left to right, so `1 +
// 2 = 3` adds before it compares.
int TQorScript_Parser::Expression() {
  NestingGuard guard(nesting_);
  if (!EnterNesting()) return 0;
  const TQorScript_Symbol sign = Reader.Kind;
  if (sign == scsPlus || sign == scsMinus) Advance();
  int group = Term();
  if (sign == scsMinus && !HasErrors) Emit(Opcode::Opr, 1, 0, 0);
  for (;;) {
    const TQorScript_Symbol op = Reader.Kind;
    std::uint8_t opcode = Opcode::Opr;
    std::uint8_t mode = 0;
    switch (op) {
      case scsPlus: mode = 2; break;
      case scsMinus: mode = 3; break;
      case scsOr: mode = 7; break;
      case scsXor: mode = 8; break;
      case scsEqual: opcode = Opcode::Comp; mode = 1; break;
      case scsSmaller: opcode = Opcode::Comp; mode = 2; break;
      case scsBigger: opcode = Opcode::Comp; mode = 3; break;
      case scsBiggerEqual: opcode = Opcode::Comp; mode = 4; break;
      case scsSmallerEqual: opcode = Opcode::Comp; mode = 5; break;
      case scsUnEqual: opcode = Opcode::Comp; mode = 6; break;
      default: return group;
    }
    if (HasErrors) return group;
    Advance();
    const int right = Term();
    if (HasErrors) return group;
    if (!Compatible(group, right, op, false)) {
      AddMessage(mkError, std::string(kTypeMismatch));
      return group;
    }
    Emit(opcode, mode, 0, 0);
    --depth_;
    if (opcode == Opcode::Comp) group = TypeGroup(ScriptType::Byte);
  }
}

// Reduces the expression to a comparison with 0, so a nonzero number counts as true. The pushed 0
// and the comparison cancel out in depth_, leaving the one value that the caller's Jumpc consumes.
void TQorScript_Parser::Condition() {
  Expression();
  if (HasErrors) return;
  Emit(Opcode::Pushs, ScriptType::Integer, 0, 0);
  Emit(Opcode::Comp, 6, 0, 0);
}

// Lays out a call as result slot (functions only), return address, then arguments in parameter
// order. The routine returns with the arguments still stacked; the code after the call removes
// them and the address, which leaves a function's result on top. Reader starts on the name and
// stops on the call's last token, the name or the closing bracket, and callers advance past it.
// Returns 0 for a procedure.
int TQorScript_Parser::CompileCall(TQorScript_Procedure* routine, const Operand* self) {
  const std::string name = Reader.Text;
  if (routine == nullptr || !CallableHere(*routine)) {
    AddMessage(mkError, "Unknown identifer: " + name);
    return 0;
  }
  const int savedDepth = depth_;
  if (routine->IsFunction) {
    Emit(Opcode::Pushs, routine->ReturnType->TypeCode, 0, 0);
    depth_ += 2;
  } else {
    depth_ += 1;
  }
  // The position of the call is unknown until the arguments are compiled, so this address is
  // patched later. With the call at 40 it becomes 41, and execution resumes at 42.
  const std::int32_t returnAddress = Emit(Opcode::Pushs, ScriptType::Cardinal, 0, 0);
  const auto& parameters = routine->Parameters->Items;
  const bool method = !routine->ClassName.empty();
  const std::int32_t declared = routine->Parameters->DeclaredCount();
  // A method counts its object as a declared parameter, hence the test for more than one; an empty
  // pair of brackets is accepted for it. A plain routine without declared parameters takes no
  // brackets.
  bool parentheses = method ? (declared > 1 || Peek() == scsOpenBracket) : declared > 0;
  if (parentheses) {
    Advance();
    if (Expect({scsOpenBracket})) Advance();
  }
  for (std::size_t i = 0; i < parameters.size() && !HasErrors; ++i) {
    const TQorScript_Parameter& parameter = *parameters[i];
    int group = 0;
    if (parameter.Hidden) {
      // A hidden parameter has no text in the source: the nested routine gets the enclosing
      // parameter in the form the calling routine sees it.
      const TQorScript_Parameter* actual = parameter.Source != nullptr ? LocateParameter(*parameter.Source, current_) : nullptr;
      if (actual == nullptr) {
        AddMessage(mkError, "Unknown identifer: " + name);
        break;
      }
      Emit(Opcode::Incm, 0, 1, 0);
      // Incm has already opened the new slot but depth_ still has the old value, hence the extra
      // 1.
      Emit(Opcode::Moves, 0, ParameterOffset(*actual) - 1 - depth_, 0);
      ++depth_;
      continue;
    }
    if (method && i == 0) {
      if (self != nullptr && self->variable != nullptr) {
        EmitLoadVariable(*self->variable);
      } else if (self != nullptr && self->parameter != nullptr) {
        EmitLoadParameter(*self->parameter);
      } else if (self != nullptr) {
        // The object is an earlier result in the chain. At chainDepth 3 a function call has pushed
        // its result slot and return address, so depth_ is 5 and the offset is -2.
        Emit(Opcode::Gvar, 0, self->chainDepth - depth_, 0);
        ++depth_;
      }
      group = GroupOf(parameter.ParamType);
    } else if (parameter.IsVar) {
      if (!Expect({scsIdentifier})) break;
      const std::string actualName = Reader.Text;
      const TQorScript_Type* actualType = nullptr;
      if (FindProcedure(actualName, level_, ProcScopeStart) != nullptr) {
        AddMessage(mkError, "Parameter \"" + parameter.Name + "\" must be a variable");
        break;
      }
      if (const TQorScript_Parameter* own = FindParameter(LookupName(actualName), current_)) {
        Emit(Opcode::Incm, 0, 1, 0);
        Emit(Opcode::Moves, 0, ParameterOffset(*own) - 1 - depth_, 0);
        ++depth_;
        actualType = own->ParamType;
      } else if (TQorScript_Variable* variable = FindVariable(actualName, level_, false, VarScopeStart, current_)) {
        variable->Used = 1;
        Emit(Opcode::Incm, 0, 1, 0);
        ++depth_;
        Emit(Opcode::Moves, variable->IsGlobal, VariableAddress(*variable), 0);
        actualType = variable->VarType;
      } else if (FindConstant(actualName, level_, ConstScopeStart) != nullptr) {
        AddMessage(mkError, "Parameter \"" + parameter.Name + "\" must be a variable");
        break;
      } else {
        AddMessage(mkError, "unknown identifer for parameter " + parameter.Name + ": " + actualName);
        break;
      }
      if (!SameTypeCode(actualType, parameter.ParamType)) {
        AddMessage(mkError, "Types of actual and formal var parameters must be identical");
        break;
      }
      Advance();
      group = GroupOf(actualType);
    } else {
      group = Expression();
    }
    if (HasErrors) break;
    if (!Compatible(group, GroupOf(parameter.ParamType), scsNone, false)) {
      AddMessage(mkError, "Type dismatch!");
      break;
    }
    // Hidden parameters follow the written ones, so with a, b and a hidden h the closing bracket
    // is expected after b.
    const bool lastWritten = i + 1 == parameters.size() || parameters[i + 1]->Hidden;
    if (!parentheses) continue;
    // Self is not written, so no separator follows it: the first argument does.
    if (method && i == 0 && !lastWritten) continue;
    if (!lastWritten) {
      if (!Expect({scsComma})) break;
      Advance();
    } else {
      Expect({scsCloseBracket});
    }
  }
  const std::int32_t call = NextInstruction();
  PatchJump(returnAddress, call + 1);
  Emit(Opcode::Call, 0, routine->HasCode ? routine->Index : 0, 0);
  // The body has not been reached yet; RoutineBody fills in these calls once it knows where the
  // body starts.
  if (!routine->HasCode) routine->PendingCalls.push_back(call);
  depth_ = savedDepth;
  Emit(Opcode::Pops, 0, 0, 0);  // skipped: a return continues after the instruction it names
  // Undoes the pushes in reverse: Decm drops a reference slot, Pops a value. The Pops after the
  // loop drops the return address.
  for (auto parameter = parameters.rbegin(); parameter != parameters.rend(); ++parameter)
    Emit((*parameter)->IsVar ? Opcode::Decm : Opcode::Pops, 0, (*parameter)->IsVar ? 1 : 0, 0);
  Emit(Opcode::Pops, 0, 0, 0);
  if (!routine->IsFunction) return 0;
  ++depth_;
  return GroupOf(routine->ReturnType);
}

// Starts with Reader on the object's name and leaves it on the last token of the last call. Each
// function result serves as the object of the next link, whose method is looked up in that
// function's return type. Used as a factor, the chain must end in a function, whose result stays
// on the stack; as a statement the result is dropped.
int TQorScript_Parser::CompileMethodChain(Operand object, const TQorScript_Type* classType, bool inFactor) {
  const TQorScript_Procedure* previous = nullptr;
  do {
    Advance();  // the "."
    Advance();
    if (!Expect({scsIdentifier})) return 0;
    TQorScript_Procedure* method = FindMethod(classType, Reader.Text, level_, ProcScopeStart);
    if (method == nullptr) {
      AddMessage(mkError, "unknown class procedure \"" + Reader.Text + "\"");
      return 0;
    }
    const bool link = previous != nullptr;
    CompileCall(method, &object);
    if (HasErrors) return 0;
    if (link) {
      Emit(Opcode::Svar, 0, -1, 0);  // the new result replaces the previous one
      --depth_;
    }
    previous = method;
    classType = method->ReturnType;
    object = Operand{nullptr, nullptr, depth_};
  } while (previous->IsFunction && Peek() == scsDot);
  if (!previous->IsFunction) {
    if (inFactor) AddMessage(mkError, "procedures do not have a return value");
    return 0;
  }
  if (!inFactor) {
    Emit(Opcode::Pops, 0, 0, 0);
    --depth_;
  }
  return GroupOf(previous->ReturnType);
}

}  // namespace qorvex
