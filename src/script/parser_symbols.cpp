// TQorScript_Parser: the symbol lists, their lookups and visibility rules, and the
// built-in type names.
#include <array>

#include "platform/text_encoding.h"
#include "script/parser.h"

namespace qorvex {
namespace {

// A hit compares the hash first, then the lookup name.
template <typename Symbol>
bool Named(const Symbol& symbol, const std::string& name, std::uint32_t hash) {
  return symbol.Hash == hash && symbol.Name == name;
}

// Whether a local symbol of this level and list position is out of scope.
bool Hidden(int symbolLevel, std::size_t position, int level, int start) {
  // With start 5, a level-1 symbol at position 3 is hidden and one at position 5 is not. A level-0
  // symbol passes the position test wherever it stands, and a negative start turns that test off.
  return symbolLevel > level ||
         (symbolLevel > 0 && start >= 0 && static_cast<std::int64_t>(position) < start);
}

}  // namespace

// Lookup names have to be folded by the same case rule as the names they are compared with, so
// CompileUnit sets the reader's flag before it registers the built-in types.
std::string TQorScript_Parser::LookupName(std::string_view name) const {
  return Reader.CaseInsensitive ? LowerCase1252(name) : std::string(name);
}

// The first match in list order wins. On a miss the callback gets the name as written, not the
// folded one; UseUnit points that callback at the using parser, so a search climbs from unit to
// unit.
TQorScript_Type* TQorScript_Parser::FindType(const std::string& name) {
  const std::string lookup = LookupName(name);
  const std::uint32_t hash = NameHash(lookup);
  for (const auto& type : Types)
    if (Named(*type, lookup, hash)) return type.get();
  return OnFindType ? OnFindType(*this, name, -1) : nullptr;
}

// Unlike FindVariable, this takes the first visible match. A negative level skips the scope test;
// level 0 with start -1, as a used unit asks, passes over constants above level 0.
TQorScript_Constant* TQorScript_Parser::FindConstant(const std::string& name, int level, int start) {
  const std::string lookup = LookupName(name);
  const std::uint32_t hash = NameHash(lookup);
  for (std::size_t i = 0; i < Constants.size(); ++i) {
    const auto& constant = *Constants[i];
    if (!Named(constant, lookup, hash)) continue;
    if (level >= 0 && Hidden(constant.Level, i, level, start)) continue;
    return Constants[i].get();
  }
  return OnFindConstant ? OnFindConstant(*this, name, level) : nullptr;
}

TQorScript_Variable* TQorScript_Parser::FindVariable(const std::string& name, int level, bool localOnly,
                                                     int start, const TQorScript_Procedure* routine) {
  const std::string lookup = LookupName(name);
  // The result variable is tested before the list and whatever level and localOnly say, so within
  // its function it hides a listed variable of the same name.
  if (routine != nullptr && routine->IsFunction && routine->ResultVar && routine->ResultVar->Name == lookup)
    return routine->ResultVar.get();
  const std::uint32_t hash = NameHash(lookup);
  TQorScript_Variable* found = nullptr;
  for (std::size_t i = 0; i < Variables.size(); ++i) {
    TQorScript_Variable& variable = *Variables[i];
    if (!Named(variable, lookup, hash)) continue;
    if (localOnly && variable.Level == 0) continue;
    // Without a level there is no scope to judge by, so here the earliest match wins, not the
    // last.
    if (level == -1) return &variable;
    if (Hidden(variable.Level, i, level, start)) continue;
    found = &variable;  // the last one wins, so a local hides a global
  }
  if (found != nullptr) return found;
  return OnFindVariable ? OnFindVariable(*this, name, level) : nullptr;
}

TQorScript_Procedure* TQorScript_Parser::FindProcedure(const std::string& name, int level, int start) {
  const std::string lookup = LookupName(name);
  const std::uint32_t hash = NameHash(lookup);
  TQorScript_Procedure* outOfReach = nullptr;
  for (std::size_t i = 0; i < Procedures.size(); ++i) {
    TQorScript_Procedure& routine = *Procedures[i];
    if (!Named(routine, lookup, hash)) continue;
    // Routines may lie one level deeper than the calling code: a caller at level 0 reaches
    // routines of level 0 and 1, but not 2.
    if (level >= 0 && Hidden(routine.Level, i, level + 1, start)) continue;
    // Nested routines of the same name in different enclosing routines: take the
    // one this code can call; another one only makes the call an error.
    if (level >= 0 && !CallableHere(routine)) {
      if (outOfReach == nullptr) outOfReach = &routine;
      continue;
    }
    return &routine;
  }
  // A match that can't be called from here still ends the search, so the callback is not asked for
  // another routine of that name.
  if (outOfReach != nullptr) return outOfReach;
  return OnFindProcedure ? OnFindProcedure(*this, name, level) : nullptr;
}

// Methods are listed as procedures named "Type.Method". For a class TB based on TA, "TB.Run" is
// tried before "TA.Run", so the nearest declaration wins. A null class gives null.
TQorScript_Procedure* TQorScript_Parser::FindMethod(const TQorScript_Type* classType, const std::string& name,
                                                    int level, int start) {
  for (const TQorScript_Type* type = classType; type != nullptr; type = type->BaseClass) {
    if (TQorScript_Procedure* method = FindProcedure(type->DisplayName + "." + name, level, start))
      return method;
    // A type that is its own base would keep this loop running forever.
    if (type->BaseClass == type) break;
  }
  return nullptr;
}

// The name must arrive in lookup form, since nothing is folded here.
TQorScript_Parameter* TQorScript_Parser::FindParameter(const std::string& lookupName,
                                                       const TQorScript_Procedure* routine) {
  // A nested routine carries its enclosing routines' parameters as hidden ones, so
  // its own list answers for them too.
  return routine != nullptr ? routine->Parameters->Find(lookupName) : nullptr;
}

// The list owns the type. The returned pointer stays valid when the list grows or MergeUnit moves
// the entry, because only the owning pointer moves.
TQorScript_Type* TQorScript_Parser::AddType(std::unique_ptr<TQorScript_Type> type) {
  Types.push_back(std::move(type));
  return Types.back().get();
}

TQorScript_Variable* TQorScript_Parser::AddVariable(std::unique_ptr<TQorScript_Variable> variable) {
  // Global variables and constants share one numbering: with GlobalBase 10, two global variables
  // and one global constant, the next global gets 13. The index is taken before the push, or the
  // new entry would count itself.
  variable->Index = variable->Level == 0
                        ? CountGlobals(0) + GlobalBase
                        : static_cast<std::int32_t>(Variables.size() + Constants.size());
  Variables.push_back(std::move(variable));
  return Variables.back().get();
}

TQorScript_Constant* TQorScript_Parser::AddConstant(std::unique_ptr<TQorScript_Constant> constant) {
  // Uses the same count as AddVariable, so a global constant and a global variable of one unit
  // don't get the same number.
  constant->Index = constant->Level == 0
                        ? CountGlobals(0) + GlobalBase
                        : static_cast<std::int32_t>(Variables.size() + Constants.size());
  Constants.push_back(std::move(constant));
  return Constants.back().get();
}

TQorScript_Procedure* TQorScript_Parser::AddProcedure(std::unique_ptr<TQorScript_Procedure> routine) {
  routine->Index = static_cast<std::int32_t>(Procedures.size());
  Procedures.push_back(std::move(routine));
  return Procedures.back().get();
}

std::int32_t TQorScript_Parser::CountGlobals(int level) const {
  std::int32_t count = 0;
  for (const auto& variable : Variables) count += variable->Level == level ? 1 : 0;
  for (const auto& constant : Constants) count += constant->Level == level ? 1 : 0;
  return count;
}

// Runs for a parser whose RegisterBuiltinTypes is set. Used units have it off and find these types
// through OnFindType, so the merged lists hold them once.
void TQorScript_Parser::RegisterSystemTypes() {
  struct BuiltIn {
    const char* name;
    std::uint8_t code;
  };
  // The four floating-point names share code 7, so the type code alone can't tell them apart.
  static constexpr std::array<BuiltIn, 12> kBuiltIns{{{"string", 10}, {"float", 7}, {"single", 7},
                                                      {"double", 7}, {"extended", 7}, {"byte", 1},
                                                      {"shortint", 2}, {"word", 3}, {"smallint", 4},
                                                      {"cardinal", 5}, {"integer", 6}, {"pointer", 13}}};
  for (const BuiltIn& builtIn : kBuiltIns) {
    auto type = std::make_unique<TQorScript_Type>(this, 0, 0);
    type->SetNames(builtIn.name, LookupName(builtIn.name));
    type->SetTypeCode(builtIn.code);
    type->UnitName = "system";
    AddType(std::move(type));
  }
}

}  // namespace qorvex
