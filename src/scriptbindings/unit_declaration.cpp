/*
 * Turns the routine table of a binding unit into Pascal source text. UnitDeclarationSource first
 * checks the names of the rows and gathers the classes they mention, then finds the unit declaring
 * each of them for the uses clause, and only then writes text, from the type section to the free
 * routines. The helpers put aliases and classes in order and build the headings. A row that does
 * not fit ends the work with an exception, so no partial text is returned.
 */
#include "scriptbindings/unit_declaration.h"

#include <algorithm>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace qorvex {

namespace {

constexpr const char* kLineEnd = "\r\n";

// The unit among Units (or Unit itself) that declares Class.
const TScriptBindingUnit& DeclaringUnit(const THandleClass& Class, const TScriptBindingUnit& Unit,
                                        std::span<const TScriptBindingUnit* const> Units) {
  // Classes are the same only if they are the same THandleClass object; equal names do not count.
  const auto Declares = [&Class](const TScriptBindingUnit& Candidate) {
    return std::any_of(Candidate.Classes.begin(), Candidate.Classes.end(),
                       [&Class](TScriptClassRef Ref) { return &Ref() == &Class; });
  };
  // Unit is tried first, so its own classes resolve to it even when Units does not contain it.
  if (Declares(Unit)) return Unit;
  for (const TScriptBindingUnit* Candidate : Units) {
    if (Declares(*Candidate)) return *Candidate;
  }
  throw std::logic_error(Unit.ScriptUnitName + ": no unit declares the class " + Class.Name);
}

std::string TypeName(const TScriptParamShape& Shape) {
  // An alias goes before the kind, so the heading shows the name that the type section declares.
  if (Shape.Alias != nullptr) return Shape.Alias->Name;
  switch (Shape.Kind) {
    case TScriptKind::Integer: return "integer";
    case TScriptKind::Single: return "single";
    case TScriptKind::Boolean: return "boolean";
    case TScriptKind::String: return "string";
    case TScriptKind::Pointer: return "pointer";
    case TScriptKind::Object: return Shape.Class().Name;
    case TScriptKind::None: break;
  }
  return "";
}

// Gives one name for each parameter of the row. Without a list the names are made up: "Value" for
// a single parameter, "Value1" and "Value2" for two.
std::vector<std::string> ParameterNames(const TScriptBindingRow& Row) {
  const size_t Count = Row.Signature->Params.size();
  std::vector<std::string> Names;
  if (Row.ParamNames == nullptr) {
    for (size_t Index = 0; Index < Count; ++Index) {
      Names.push_back(Count == 1 ? "Value" : "Value" + std::to_string(Index + 1));
    }
    return Names;
  }
  std::string_view Rest = Row.ParamNames;
  while (!Rest.empty()) {
    // The last name has no comma after it, so the position is cut to the length of the rest.
    // "Index, Name" gives "Index" and leaves " Name"; the blank is trimmed, and the next step
    // takes all that is left and ends the loop.
    const size_t Comma = std::min(Rest.find(','), Rest.size());
    std::string_view Name = Rest.substr(0, Comma);
    while (!Name.empty() && Name.front() == ' ') Name.remove_prefix(1);
    while (!Name.empty() && Name.back() == ' ') Name.remove_suffix(1);
    Names.emplace_back(Name);
    Rest.remove_prefix(std::min(Comma + 1, Rest.size()));
  }
  // Heading uses one index for names and parameters, so the two counts must agree.
  if (Names.size() != Count) {
    throw std::logic_error(std::string(Row.Name) + ": " + std::to_string(Names.size()) +
                           " parameter names for " + std::to_string(Count) + " parameters");
  }
  return Names;
}

// "function Name(A: integer; var B: single): string;" without the leading blanks.
std::string Heading(const TScriptBindingRow& Row, std::string_view Name) {
  const TScriptRowSignature& Signature = *Row.Signature;
  // A result of kind None makes a procedure, and no result type is written for it.
  const bool IsFunction = Signature.Result.Kind != TScriptKind::None;
  std::string Text = IsFunction ? "function " : "procedure ";
  Text += Name;
  const std::vector<std::string> Names = ParameterNames(Row);
  for (size_t Index = 0; Index < Names.size(); ++Index) {
    Text += Index == 0 ? "(" : "; ";
    if (Signature.Params[Index].IsVar) Text += "var ";
    Text += Names[Index] + ": " + TypeName(Signature.Params[Index]);
  }
  // Without parameters there are no parentheses at all: "function Count: integer;".
  if (!Names.empty()) Text += ")";
  if (IsFunction) Text += ": " + TypeName(Signature.Result);
  return Text + ";";
}

// The classes of Unit, each base before the classes derived from it.
std::vector<const THandleClass*> ClassesInOrder(const TScriptBindingUnit& Unit) {
  std::vector<const THandleClass*> Pending;
  for (TScriptClassRef Ref : Unit.Classes) Pending.push_back(&Ref());
  std::vector<const THandleClass*> Ordered;
  // Each pass takes the first class whose base is not waiting and starts over, as the erase ends
  // the iterator's use. With B derived from A and the list B, A, the first pass skips B and takes
  // A, the second takes B. A base from another unit, or none, is not in Pending and holds nothing
  // up. The loop ends only because a chain of bases has no cycle.
  while (!Pending.empty()) {
    for (auto It = Pending.begin(); It != Pending.end(); ++It) {
      const THandleClass* Base = (*It)->Parent;
      const bool BaseWaits = std::find(Pending.begin(), Pending.end(), Base) != Pending.end();
      if (!BaseWaits) {
        Ordered.push_back(*It);
        Pending.erase(It);
        break;
      }
    }
  }
  return Ordered;
}

// The type aliases the rows name, in the order of their first use.
std::vector<const TScriptTypeAlias*> AliasesInOrder(const TScriptBindingUnit& Unit) {
  std::vector<const TScriptTypeAlias*> Aliases;
  // The linear search keeps the order of first use, which a sorted set of pointers would lose.
  const auto Add = [&Aliases](const TScriptParamShape& Shape) {
    if (Shape.Alias != nullptr &&
        std::find(Aliases.begin(), Aliases.end(), Shape.Alias) == Aliases.end()) {
      Aliases.push_back(Shape.Alias);
    }
  };
  for (const TScriptBindingRow& Row : Unit.Rows) {
    for (const TScriptParamShape& Param : Row.Signature->Params) Add(Param);
    Add(Row.Signature->Result);
  }
  return Aliases;
}

}  // namespace

std::string UnitDeclarationSource(const TScriptBindingUnit& Unit,
                                  std::span<const TScriptBindingUnit* const> Units) {
  // The classes the declaration names, to find the units it uses.
  std::vector<const THandleClass*> Named;
  // Only the bases are gathered here, since the unit's own classes need no uses clause.
  for (TScriptClassRef Ref : Unit.Classes) {
    if (Ref().Parent != nullptr) Named.push_back(Ref().Parent);
  }
  for (const TScriptBindingRow& Row : Unit.Rows) {
    const TScriptRowSignature& Signature = *Row.Signature;
    const std::string_view Name = Row.Name;
    const size_t Point = Name.find('.');
    // A method's name must be its class, a point and the routine, as in "TQor_TexturePool.Count",
    // and this unit must declare the class. Otherwise the class loop below would find no place for
    // the method and drop it silently.
    if (Signature.IsMethod) {
      const THandleClass& Self = Signature.SelfClass();
      if (Point == std::string_view::npos || Name.substr(0, Point) != Self.Name ||
          &DeclaringUnit(Self, Unit, Units) != &Unit) {
        throw std::logic_error(Unit.ScriptUnitName + ": " + Row.Name +
                               " is no method of a class the unit declares");
      }
    } else if (Point != std::string_view::npos) {
      throw std::logic_error(Unit.ScriptUnitName + ": free routine " + Row.Name +
                             " is named like a method");
    }
    for (const TScriptParamShape& Param : Signature.Params) {
      if (Param.Kind == TScriptKind::Object) Named.push_back(&Param.Class());
    }
    if (Signature.Result.Kind == TScriptKind::Object) Named.push_back(&Signature.Result.Class());
  }
  // Each foreign unit is listed once, in the order in which its classes are first named; Unit
  // itself is left out.
  std::vector<const TScriptBindingUnit*> Used;
  for (const THandleClass* Class : Named) {
    const TScriptBindingUnit* Declaring = &DeclaringUnit(*Class, Unit, Units);
    if (Declaring != &Unit && std::find(Used.begin(), Used.end(), Declaring) == Used.end()) {
      Used.push_back(Declaring);
    }
  }

  std::string Text = "unit " + Unit.ScriptUnitName + ";" + kLineEnd + kLineEnd;
  Text += "// The host routines of " + Unit.ScriptUnitName +
          ", written from the program's routine table." + kLineEnd + kLineEnd;
  if (!Used.empty()) {
    Text += "uses ";
    for (size_t Index = 0; Index < Used.size(); ++Index) {
      Text += (Index == 0 ? "" : ", ") + Used[Index]->ScriptUnitName;
    }
    // The std::string is needed because a literal and kLineEnd are both plain character pointers,
    // which cannot be added.
    Text += std::string(";") + kLineEnd + kLineEnd;
  }
  const std::vector<const TScriptTypeAlias*> Aliases = AliasesInOrder(Unit);
  const std::vector<const THandleClass*> Classes = ClassesInOrder(Unit);
  if (!Aliases.empty() || !Classes.empty()) Text += std::string("type") + kLineEnd;
  for (const TScriptTypeAlias* Alias : Aliases) {
    Text += "  " + std::string(Alias->Name) + " = " + Alias->Type + ";" + kLineEnd;
  }
  // With classes present the blank line comes from the class part instead, so the forward
  // declarations follow the aliases directly.
  if (!Aliases.empty() && Classes.empty()) Text += kLineEnd;
  if (!Classes.empty()) {
    // All forward declarations come before the first body, so a method may name a class whose body
    // is written later.
    for (const THandleClass* Class : Classes) {
      Text += "  " + std::string(Class->Name) + " = class;" + kLineEnd;
    }
    for (const THandleClass* Class : Classes) {
      Text += kLineEnd;
      Text += "  " + std::string(Class->Name) + " = class";
      if (Class->Parent != nullptr) Text += "(" + std::string(Class->Parent->Name) + ")";
      Text += std::string(kLineEnd) + "  public" + kLineEnd;
      for (const TScriptBindingRow& Row : Unit.Rows) {
        if (!Row.Signature->IsMethod || &Row.Signature->SelfClass() != Class) continue;
        const std::string_view Name = Row.Name;
        // The check above has made sure that there is a point, so this leaves "Count" of
        // "TQor_TexturePool.Count".
        Text += "    " + Heading(Row, Name.substr(Name.find('.') + 1)) + kLineEnd;
      }
      Text += std::string("  end;") + kLineEnd;
    }
    Text += kLineEnd;
  }
  bool AnyFree = false;
  // Free routines keep their full name and are marked external, as they have no body in the script
  // source.
  for (const TScriptBindingRow& Row : Unit.Rows) {
    if (Row.Signature->IsMethod) continue;
    Text += Heading(Row, Row.Name) + " external;" + kLineEnd;
    AnyFree = true;
  }
  if (AnyFree) Text += kLineEnd;
  // The empty main block closes the unit, even when it has no rows.
  return Text + "begin" + kLineEnd + "end." + kLineEnd;
}

}  // namespace qorvex
