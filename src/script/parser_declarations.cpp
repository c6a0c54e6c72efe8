// TQorScript_Parser: var, const and type sections, classes, parameter lists and
// routine headings, with the checks they make.
#include "script/parser.h"
#include "script/type_groups.h"
#include "script/value.h"

namespace qorvex {

// Appends the names of a list such as "a, b: Integer" and leaves the reader on the token after the
// last one. After a single name that token is not checked here, so callers must still expect the
// colon themselves. On false, names may already hold part of the list.
bool TQorScript_Parser::CollectNames(std::vector<std::string>& names) {
  if (!Expect({scsIdentifier})) return false;
  names.push_back(Reader.Text);
  Advance();
  while (!HasErrors && Reader.Kind == scsComma) {
    Advance();
    if (!Expect({scsIdentifier})) return false;
    names.push_back(Reader.Text);
    Advance();
    if (!Expect({scsComma, scsDoublePoint})) return false;
  }
  return !HasErrors;
}

// Reads declarations until one is not followed by another identifier, and returns how many
// variables were added. After an error the count covers those added before it, so the caller must
// look at HasErrors to tell failure from a short section.
std::int32_t TQorScript_Parser::VarSection(int level, bool local) {
  std::int32_t count = 0;
  if (!Expect({scsVar})) return count;
  Advance();
  do {
    std::vector<std::string> names;
    if (!CollectNames(names) || !Expect({scsDoublePoint})) return count;
    Advance();
    if (!Expect({scsIdentifier})) return count;
    const std::string typeName = Reader.Text;
    Advance();
    bool external = false;
    bool isPublic = false;
    // The two modifiers have a fixed order: "external public" is read, while "public external"
    // fails at the semicolon check. Both apply to every name of the list.
    if (Reader.Kind == scsExternal) {
      if (local) {
        AddMessage(mkError, "only global variables can be external");
        return count;
      }
      external = true;
      Advance();
    }
    if (Reader.Kind == scsPublic) {
      if (local) {
        AddMessage(mkError, "only global variables can be public");
        return count;
      }
      isPublic = true;
      Advance();
    }
    if (!Expect({scsSemiColon})) return count;
    for (const std::string& name : names) {
      // Names are checked and added one at a time, so a name repeated within one list meets the
      // variable just added for its first occurrence.
      if (FindVariable(name, level, local, VarScopeStart, nullptr) != nullptr) {
        AddMessage(mkError, "Variable redefined: " + name);
        return count;
      }
      // A local name must not hide a parameter of the current routine either. FindParameter is
      // static and cannot see the parser's case option, so the name goes through LookupName first.
      if (FindType(name) != nullptr || FindProcedure(name, -1, -1) != nullptr ||
          (local && FindParameter(LookupName(name), current_) != nullptr)) {
        AddMessage(mkError, "Variable name already used");
        return count;
      }
      auto variable = std::make_unique<TQorScript_Variable>(this, Reader.Line, Reader.Position);
      variable->UnitName = UnitName;
      variable->VarType = FindType(typeName);
      variable->SetNames(name, LookupName(name));
      variable->Level = level;
      // Starting as used while warnings are off keeps WarnUnusedVariables silent about this
      // variable, even if warnings are on again when it runs.
      variable->Used = Reader.WarningsOn ? 0 : 1;
      if (variable->VarType == nullptr) {
        AddMessage(mkError, "Unknown variable type for " + name + ": " + typeName);
        return count;
      }
      variable->IsExternal = external;
      variable->IsPublic = isPublic;
      variable->IsGlobal = !local;
      // Ownership passes to the parser here, so the code below works with the returned pointer;
      // variable is null after the move.
      TQorScript_Variable* added = AddVariable(std::move(variable));
      if (local && current_ != nullptr) current_->Locals.push_back(added);
      ++count;
    }
    Advance();
  } while (!HasErrors && Reader.Kind == scsIdentifier);
  return count;
}

namespace {

// Stores number as the constant's type would hold it, cutting it to the type's width: 300 as Byte
// becomes 44 and 200 as ShortInt becomes -56. ConstType must be set before the call. Floating
// types fill Float instead of Integer, and other type codes leave the value alone.
void SetIntValue(TQorScript_Constant& constant, std::int64_t number) {
  auto& value = constant.Value;
  switch (constant.ConstType->TypeCode) {
    case ScriptType::Byte: value.Integer = static_cast<std::uint8_t>(number); break;
    case ScriptType::ShortInt: value.Integer = static_cast<std::int8_t>(number); break;
    case ScriptType::Word: value.Integer = static_cast<std::uint16_t>(number); break;
    case ScriptType::SmallInt: value.Integer = static_cast<std::int16_t>(number); break;
    case ScriptType::Cardinal: value.Integer = static_cast<std::uint32_t>(number); break;
    case ScriptType::Integer:
    case ScriptType::Raw32: value.Integer = static_cast<std::int32_t>(number); break;
    case ScriptType::Int64: value.Integer = number; break;
    case ScriptType::Single:
    case ScriptType::Double:
    case ScriptType::Extended: value.Float = static_cast<double>(number); break;
    default: break;
  }
}

}  // namespace

// Reads entries of the form name: type = literal; where the type is mandatory and the value is a
// single token. Returns the number of constants added, which after an error is the number that
// came before it.
std::int32_t TQorScript_Parser::ConstSection(int level, bool local) {
  std::int32_t count = 0;
  if (!Expect({scsConst})) return count;
  Advance();
  do {
    if (!Expect({scsIdentifier})) return count;
    const std::string name = Reader.Text;
    Advance();
    if (!Expect({scsDoublePoint})) return count;
    Advance();
    if (!Expect({scsIdentifier})) return count;
    const std::string typeName = Reader.Text;
    Advance();
    if (!Expect({scsEqual})) return count;
    Advance();
    TQorScript_Type* type = FindType(typeName);
    if (type == nullptr) {
      AddMessage(mkError, "Unknown constant type: " + typeName);
      return count;
    }
    auto constant = std::make_unique<TQorScript_Constant>(this, Reader.Line, Reader.Position);
    constant->SetNames(name, LookupName(name));
    constant->Level = level;
    constant->ConstType = type;
    // Must come before the value is stored, because below the token kind alone decides which field
    // of Value is filled.
    if (!LiteralFits(type, Reader.Kind)) {
      AddMessage(mkError, "Value dismatches with type of " + name + " : " + Reader.Text);
      return count;
    }
    if (Reader.Kind == scsIntegerValue) {
      // The declared type, not the literal, picks the field here: the integer literal 3 given to a
      // Double constant is stored as 3.0 in Float.
      SetIntValue(*constant, IntegerLiteralValue(Reader.Text).value_or(0));
    } else if (Reader.Kind == scsFloatValue) {
      constant->Value.Float = FloatLiteralValue(Reader.Text).value_or(0.0);
    } else {
      // A Char constant keeps the first character of the text. For an empty text substr(0, 1)
      // gives an empty string and does not throw.
      constant->Value.Text = type->TypeCode == ScriptType::Char ? Reader.Text.substr(0, 1) : Reader.Text;
    }
    // Has to run before AddConstant, or the new constant would be found as its own duplicate.
    if (FindConstant(name, level, ConstScopeStart) != nullptr) {
      AddMessage(mkError, "Constant redefined: " + name);
      return count;
    }
    constant->IsGlobal = !local;
    TQorScript_Constant* added = AddConstant(std::move(constant));
    if (local && current_ != nullptr) current_->Locals.push_back(added);
    ++count;
    Advance();
    if (!Expect({scsSemiColon})) return count;
    Advance();
  } while (!HasErrors && Reader.Kind == scsIdentifier);
  return count;
}

// Handles both forms, "name = class ..." and "name = othertype;". The second makes a separate type
// that takes over the type code of the named one and keeps no link to it.
void TQorScript_Parser::TypeSection() {
  if (!Expect({scsType})) return;
  Advance();
  do {
    if (!Expect({scsIdentifier})) return;
    const std::string name = Reader.Text;
    Advance();
    if (!Expect({scsEqual})) return;
    Advance();
    if (!Expect({scsIdentifier, scsClass})) return;
    if (Reader.Kind == scsClass) {
      ClassDeclaration(name);
      // Jumps to the loop condition, past the semicolon handling below, so ClassDeclaration has to
      // consume its own closing semicolon.
      continue;
    }
    const TQorScript_Type* named = FindType(Reader.Text);
    if (named == nullptr) {
      AddMessage(mkError, "Unknown type: " + Reader.Text);
      return;
    }
    if (FindType(name) != nullptr) {
      AddMessage(mkError, "Type decleration redefined: " + name);
      return;
    }
    auto type = std::make_unique<TQorScript_Type>(this, Reader.Line, Reader.Position);
    type->UnitName = UnitName;
    type->SetTypeCode(named->TypeCode);
    type->SetNames(name, LookupName(name));
    AddType(std::move(type));
    Advance();
    if (!Expect({scsSemiColon})) return;
    Advance();
  } while (!HasErrors && Reader.Kind == scsIdentifier);
}

// Covers three cases: a forward declaration ("class;"), a full declaration of a new name, and a
// full declaration that completes an earlier forward one. The reader stands on the class keyword
// at entry and behind the final semicolon on success. Line and position are saved first because
// the reader moves on before the type is created.
void TQorScript_Parser::ClassDeclaration(const std::string& name) {
  const std::int32_t line = Reader.Line;
  const std::int32_t pos = Reader.Position;
  TQorScript_Type* type = FindType(name);
  if (type != nullptr && !type->Forward) {
    AddMessage(mkError, "Class type redefined: \"" + name + "\"");
    return;
  }
  const bool completing = type != nullptr;
  // Clearing the mark keeps CheckForwardClasses from reporting this class, and makes a further
  // declaration of the name fail as redefined.
  if (completing) type->Forward = false;
  if (!Expect({scsClass})) return;
  Advance();
  if (Reader.Kind == scsSemiColon) {
    if (completing) {
      AddMessage(mkError, "Class declaration already forwarded: " + name);
      return;
    }
    Advance();
    auto forward = std::make_unique<TQorScript_Type>(this, line, pos);
    forward->UnitName = UnitName;
    forward->SetTypeCode(ScriptType::Object);
    forward->SetNames(name, LookupName(name));
    // The mark permits one later full declaration of this name; if none follows,
    // CheckForwardClasses reports the class.
    forward->Forward = true;
    AddType(std::move(forward));
    return;
  }
  TQorScript_Type* baseClass = nullptr;
  if (Reader.Kind == scsOpenBracket) {
    Advance();
    if (!Expect({scsIdentifier})) return;
    baseClass = FindType(Reader.Text);
    if (baseClass == nullptr) {
      AddMessage(mkError, "Could not find base class \"" + Reader.Text + "\"");
      return;
    }
    Advance();
    if (!Expect({scsCloseBracket})) return;
    Advance();
  }
  // Completion fills in the object that the forward declaration created instead of adding another,
  // so type pointers already held by variables, parameters or results stay valid and see the full
  // class. Either way the type is listed and named before its methods are read, which lets a
  // method heading mention its own class.
  if (!completing) type = AddType(std::make_unique<TQorScript_Type>(this, line, pos));
  type->UnitName = UnitName;
  type->SetTypeCode(ScriptType::Object);
  type->SetNames(name, LookupName(name));
  type->BaseClass = baseClass;
  type->Line = line;
  type->Pos = pos;
  // No member can stand in the private part: the keyword must be followed directly by public or
  // end.
  if (!Expect({scsPrivate, scsEnd, scsPublic})) return;
  if (Reader.Kind == scsPrivate) {
    Advance();
    if (!Expect({scsEnd, scsPublic})) return;
  }
  // The public part consists of routines, each read with this type as its class and at level 0, up
  // to the end keyword or the first error.
  if (Reader.Kind == scsPublic) {
    Advance();
    while (!HasErrors && Reader.Kind != scsEnd) RoutineDeclaration(0, type);
  }
  if (!Expect({scsEnd})) return;
  Advance();
  if (!Expect({scsSemiColon})) return;
  Advance();
}

// Reports the first class that was forwarded but never completed, at the place of its forward
// declaration and not at the reader's position. Meaningful once the declarations that could
// complete it have been read.
void TQorScript_Parser::CheckForwardClasses() {
  for (const auto& type : Types) {
    if (type->TypeCode == ScriptType::Object && type->Forward) {
      AddMessage(mkError, "Class is not fully declared: " + type->DisplayName, type->Pos, type->Line);
      return;
    }
  }
}

// Expects the reader on the opening bracket and leaves it behind the closing one. An empty pair of
// brackets is accepted.
void TQorScript_Parser::ParameterList(TQorScript_Procedure& routine) {
  Advance();
  if (!Expect({scsIdentifier, scsCloseBracket, scsVar})) return;
  while (!HasErrors && (Reader.Kind == scsIdentifier || Reader.Kind == scsVar)) {
    // The var keyword covers its whole group of names: in "(var a, b: Integer; c: Byte)" a and b
    // are passed by reference and c by value.
    const bool byReference = Reader.Kind == scsVar;
    if (byReference) Advance();
    std::vector<std::string> names;
    if (!CollectNames(names) || !Expect({scsDoublePoint})) return;
    Advance();
    if (!Expect({scsIdentifier})) return;
    const std::string typeName = Reader.Text;
    for (const std::string& name : names) {
      // Each parameter is added before the next name is checked, so this also finds a name
      // repeated in the same group.
      if (routine.Parameters->Find(LookupName(name)) != nullptr) {
        AddMessage(mkError, "Parameter name already used");
        return;
      }
      auto parameter = std::make_unique<TQorScript_Parameter>(this, Reader.Line, Reader.Position);
      parameter->SetNames(name, LookupName(name));
      parameter->ParamType = FindType(typeName);
      parameter->IsVar = byReference;
      // Has to be read before the move below, after which parameter is null.
      const bool typed = parameter->ParamType != nullptr;
      routine.Parameters->Add(std::move(parameter));
      if (!typed) {
        AddMessage(mkError, "Unknown parameter type for " + name + ": " + typeName);
        return;
      }
    }
    Advance();
    // At the end of the text the loop stops as well, and the check after it reports the missing
    // bracket.
    if (Reader.Kind == scsCloseBracket || Reader.Kind == scsNone) break;
    if (!Expect({scsSemiColon})) return;
    Advance();
  }
  if (!Expect({scsCloseBracket})) return;
  Advance();
}

// Reads a heading up to and including its semicolon and registers the routine. The result is null
// if it fails before registration; later errors still return the routine, so callers must check
// HasErrors too. On return current_ is the new routine, so the caller has to put the enclosing one
// back when the routine is finished.
TQorScript_Procedure* TQorScript_Parser::RoutineHeading(int level, const TQorScript_Type* classType) {
  auto created = std::make_unique<TQorScript_Procedure>(this, Reader.Line, Reader.Position);
  TQorScript_Procedure* enclosing = current_;
  created->UnitName = UnitName;
  created->Level = level;
  created->Enclosing = enclosing;
  if (!Expect({scsProcedure, scsFunction})) return nullptr;
  created->IsFunction = Reader.Kind == scsFunction;
  Advance();
  if (!Expect({scsIdentifier})) return nullptr;
  const std::string written = Reader.Text;
  created->SetNames(written, LookupName(written));
  // A method is looked up under its qualified name, so Run in class TJob is checked as TJob.Run
  // and does not clash with a plain routine Run.
  const std::string full = classType != nullptr ? LookupName(classType->DisplayName + "." + written) : created->Name;
  if (FindProcedure(full, 0, -1) != nullptr) {
    AddMessage(mkError, std::string(created->IsFunction ? "Function redefined: " : "Procedure redefined: ") +
                            created->Name);
    return nullptr;
  }
  if (FindVariable(full, -1, false, -1, nullptr) != nullptr || FindType(full) != nullptr ||
      FindParameter(full, enclosing) != nullptr) {
    AddMessage(mkError, "Procedure name redefined");
    return nullptr;
  }
  TQorScript_Procedure* routine = AddProcedure(std::move(created));
  // Set after enclosing was saved and the name checks passed, so a null return leaves current_
  // unchanged.
  current_ = routine;
  Advance();
  if (routine->IsFunction ? !Expect({scsOpenBracket, scsDoublePoint}) : !Expect({scsOpenBracket, scsSemiColon}))
    return routine;
  if (Reader.Kind == scsOpenBracket) ParameterList(*routine);
  if (HasErrors) return routine;
  if (classType != nullptr) {
    auto self = std::make_unique<TQorScript_Parameter>(this, Reader.Line, Reader.Position);
    self->SetNames("Self", LookupName("Self"));
    self->ParamType = FindType("pointer");
    // Self goes in front of the declared parameters, so a method declared with (a, b) has the list
    // Self, a, b.
    routine->Parameters->Insert(0, std::move(self));
    routine->ClassName = classType->DisplayName;
    // The routine was registered under its short name; from here on it is listed under the
    // qualified one that the redefinition check uses.
    routine->SetNames(classType->DisplayName + "." + written, full);
  }
  // A nested routine reaches its enclosing routines' parameters through hidden
  // var parameters after its own: the enclosing routine's whole list, hidden ones
  // included, so every level passes them on.
  if (enclosing != nullptr) {
    // With P(a), Q(b) inside P and R(c) inside Q, the lists become a for P, b, a for Q and c, b, a
    // for R. This relies on the enclosing heading being complete, hidden entries included, before
    // a nested one is read.
    for (const auto& outer : enclosing->Parameters->Items) {
      auto hidden = std::make_unique<TQorScript_Parameter>(this, outer->Line, outer->Pos);
      hidden->SetNames(outer->DisplayName, outer->Name);
      hidden->ParamType = outer->ParamType;
      // By reference even if the outer parameter is a value one, so an assignment in the nested
      // routine reaches the enclosing routine's parameter.
      hidden->IsVar = 1;
      hidden->Hidden = true;
      // Points one level out, to the entry in the enclosing routine's list, which may be hidden
      // itself; following Source repeatedly leads to the declared parameter. The enclosing routine
      // owns that entry.
      hidden->Source = outer.get();
      routine->Parameters->Add(std::move(hidden));
    }
  }
  if (routine->IsFunction) {
    if (!Expect({scsDoublePoint})) return routine;
    Advance();
    if (!Expect({scsIdentifier})) return routine;
    routine->ReturnType = FindType(Reader.Text);
    if (routine->ReturnType == nullptr) {
      AddMessage(mkError, "Unkown return type for function " + routine->Name + ": " + Reader.Text);
      return routine;
    }
    auto result = std::make_unique<TQorScript_Variable>(this, Reader.Line, Reader.Position);
    result->UnitName = UnitName;
    result->VarType = routine->ReturnType;
    result->SetNames("result", "result");
    result->Level = level;
    result->Used = 1;
    // The routine owns its result variable. It is not put into Variables, so WarnUnusedVariables
    // does not visit it.
    routine->ResultVar = std::move(result);
    Advance();
  }
  if (!Expect({scsSemiColon})) return routine;
  Advance();
  return routine;
}

void TQorScript_Parser::WarnUnusedVariables() {
  for (const auto& variable : Variables)
    if (!variable->Used)
      AddMessage(mkWarning, "Variable " + variable->DisplayName + " is declared, but not used", variable->Pos,
                 variable->Line);
  // Marking everything as used makes a repeated call silent about variables already reported.
  for (const auto& variable : Variables) variable->Used = 1;
}

}  // namespace qorvex
