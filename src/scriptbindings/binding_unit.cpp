/*
 * Builds a unit's tables once, at construction, and looks rows up by name. The constructor derives
 * Routines from Rows, pairing names with procedures in row order.
 */
#include "scriptbindings/binding_unit.h"

#include <utility>

namespace qorvex {

TScriptBindingUnit::TScriptBindingUnit(std::string BindingUnitName, std::string UnitName,
                                       std::vector<TScriptBindingRow> UnitRows,
                                       std::vector<TScriptClassRef> UnitClasses,
                                       TUnitRegisterProc Register, std::string Source)
    : BindingName(std::move(BindingUnitName)),
      ScriptUnitName(std::move(UnitName)),
      Rows(std::move(UnitRows)),
      Classes(std::move(UnitClasses)),
      RegisterProc(Register),
      RegisteredSource(std::move(Source)) {
  Routines.reserve(Rows.size());
  // Reads the member Rows, since the parameter UnitRows has already been moved from.
  for (const TScriptBindingRow& Row : Rows) Routines.push_back({Row.Name, Row.Proc});
}

const TScriptBindingRow* TScriptBindingUnit::FindRow(std::string_view Name) const {
  for (const TScriptBindingRow& Row : Rows) {
    // The pointer refers into Rows; with duplicate names the first row wins.
    if (Name == Row.Name) return &Row;
  }
  return nullptr;
}

}  // namespace qorvex
