// TScriptBindingUnit: one binding unit of the script API (e.g. Qor_Script_inc_GUI, script unit
// "Qor_GUI"): its rows, the script classes it declares and, for "Classes" only, the declaration
// text it registers. The declarations of the others are generated from the rows
// (unit_declaration.h) and shipped in the global script package. A unit is defined once:
//
//   const TScriptBindingUnit& GuiBindingUnit() {
//     static const TScriptBindingUnit Unit("Qor_Script_inc_GUI", "Qor_GUI",
//         {Method<&...>("TQor_GUI_Label.SetCaption"), ...},
//         {&TDGL_Framework_GUIObject::StaticScriptClass, ...},
//         &RegisterBindingUnit<&GuiBindingUnit>);
//     return Unit;
//   }
#pragma once

#include <string>
#include <vector>

#include "script/unit_registry.h"
#include "scriptbindings/binding_rows.h"

namespace qorvex {

struct TScriptBindingUnit {
  TScriptBindingUnit(std::string BindingUnitName, std::string UnitName,
                     std::vector<TScriptBindingRow> UnitRows,
                     std::vector<TScriptClassRef> UnitClasses, TUnitRegisterProc Register,
                     std::string Source = {});

  std::string BindingName;     // the binding unit, "Qor_Script_inc_GUI"
  std::string ScriptUnitName;  // the script unit, "Qor_GUI"
  std::vector<TScriptBindingRow> Rows;
  std::vector<TScriptClassRef> Classes;  // the script classes this unit declares
  TUnitRegisterProc RegisterProc;
  // The registered declaration text; empty when the declaration comes from script data.
  std::string RegisteredSource;
  // The rows' names and routines, as the unit registry binds them.
  std::vector<TScriptHostRoutine> Routines;

  bool RegistersSource() const { return !RegisteredSource.empty(); }
  // The row of Name (exact), nil when none.
  const TScriptBindingRow* FindRow(std::string_view Name) const;
};

// The registration procedure of the unit that Unit() gives.
template <const TScriptBindingUnit& (*Unit)()>
bool RegisterBindingUnit(const TUnitRegisterTarget& Target, const std::string& UnitName,
                         bool RunMode) {
  const TScriptBindingUnit& Own = Unit();
  return RegisterUnitRoutines(Target, UnitName, RunMode, Own.ScriptUnitName, Own.Routines);
}

}  // namespace qorvex
