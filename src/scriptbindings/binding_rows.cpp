/*
 * Holds the out-of-line part of the binding rows: failure texts, two cell readers and the table
 * from routine to script name. Making a row enters its name in the table; when a call fails, the
 * routine's catch block passes the error to FailRow, which looks the name up and throws a new
 * error led by it.
 */
#include "scriptbindings/binding_rows.h"

#include <stdexcept>
#include <unordered_map>

#include "script/script_error.h"
#include "scriptbindings/binding_limits.h"

namespace qorvex::binding_detail {

namespace {

// The script name of each row routine; a routine bound under several names keeps the first.
std::unordered_map<TScriptHostProc, const char*>& RoutineNames() {
  // Built on first use, so rows made during static initialisation find it ready. It keeps the name
  // pointers without copying the text, so names must outlive it.
  static std::unordered_map<TScriptHostProc, const char*> Names;
  return Names;
}

}  // namespace

void FailShape(const TScriptHostCall& Call, int32_t Cells, bool HasResult) {
  if (Call.IsMethod()) throw EQorScriptError("declared \"of object\"");
  if (Call.Count() != Cells) {
    throw EQorScriptError("declared with " + std::to_string(Call.Count()) + " arguments, takes " +
                          std::to_string(Cells));
  }
  // The form and the count matched, so only the result can differ.
  throw EQorScriptError(HasResult ? "declared as a procedure, is a function"
                                  : "declared as a function, is a procedure");
}

void FailKind(const TScriptHostCell& Cell, TScriptKind Kind) {
  // Indexed by TScriptKind, so the order must follow that enum, with None first.
  static constexpr const char* kKindNames[] = {"nothing", "an integer", "a single", "a boolean",
                                               "a string", "a pointer", "an object"};
  throw EQorScriptError("Host call: " + Cell.Description() + " is not " +
                        kKindNames[static_cast<size_t>(Kind)] + " (type code " +
                        std::to_string(Cell.TypeCode()) + ")");
}

void FailNotFinite(const TScriptHostCell& Cell) {
  throw EQorScriptError("Host call: " + Cell.Description() + " is not a finite number");
}

// Looks at the low byte alone: 257 (0x101) reads as True, 2 and 256 as False.
bool ReadBoolean(const TScriptHostCell& Cell) { return (Cell.Integer() & 0xFF) == 1; }

const std::string& ReadStoredText(const TScriptHostCell& Cell) {
  const std::string& Text = Cell.String();
  if (Text.size() > kMaxStoredScriptText) {
    throw EQorScriptError("Host call: " + Cell.Description() + " holds " +
                          std::to_string(Text.size()) +
                          " bytes, at most " + std::to_string(kMaxStoredScriptText) + " allowed");
  }
  return Text;
}

void FailRow(TScriptHostProc Proc, const std::exception& Error) {
  static constexpr std::string_view kCellPrefix = "Host call: ";
  std::string_view Text = Error.what();
  // Swaps the general prefix for the row's name; texts without it, such as those of FailShape, are
  // kept whole.
  if (Text.starts_with(kCellPrefix)) Text.remove_prefix(kCellPrefix.size());
  const auto Found = RoutineNames().find(Proc);
  const char* Name = Found == RoutineNames().end() ? "Host routine" : Found->second;
  throw EQorScriptError(std::string(Name) + ": " + std::string(Text));
}

void NameRoutine(TScriptHostProc Proc, const char* Name) { RoutineNames().try_emplace(Proc, Name); }

TScriptBindingRow MakeRow(const char* Name, TScriptHostProc Proc,
                          const TScriptRowSignature* Signature, const char* ParamNames) {
  // Empty passes nil when a name with a point has no object as its first parameter; this fails
  // while the row is made, before any script calls it.
  if (Signature == nullptr) {
    throw std::logic_error(std::string(Name) + ": a method's first parameter is its object");
  }
  NameRoutine(Proc, Name);
  return {Name, Proc, Signature, ParamNames};
}

}  // namespace qorvex::binding_detail
