// A script manager for binding tests: its global tree holds, under "Units", the generated
// declarations of the registered binding units and of the test units; scripts are compiled
// in a level tree of their own (which may also carry declaring units of its own) and run; the
// code 51 and 52 reports are recorded. CallRoutine calls a row's routine directly with cells
// built from the row's signature.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "script/script_manager.h"
#include "scriptbindings/binding_unit.h"
#include "support/script_tree_entries.h"

namespace qorvex::test {

struct TBindingReport {
  int32_t Code = 0;
  std::string Value;
  std::string Text;
};

class TBindingHarness {
 public:
  // Registers the program's binding units and TestUnits.
  explicit TBindingHarness(std::vector<const TScriptBindingUnit*> TestUnits);
  ~TBindingHarness();
  TBindingHarness(const TBindingHarness&) = delete;
  TBindingHarness& operator=(const TBindingHarness&) = delete;

  // The program's units and the test units, program's first.
  const std::vector<const TScriptBindingUnit*>& Units() const { return Units_; }
  // A declaring unit in the level tree, searched before the global one; kept until cleared.
  void AddLevelUnit(const std::string& Name, const std::string& Source);
  void ClearLevelUnits() { LevelUnits_.clear(); }
  // Compiles Source (a unit "Main") in a fresh level tree and runs it. False when it did not
  // compile (the messages are in Reports).
  bool Run(const std::string& Source);
  // Compiles Source like Run, but with a parser of ParserOptions of its own, and runs the
  // program once in a runtime of its own. The first run-time error; empty when none. Compile
  // messages go to Reports.
  std::string CompileAndRun(const std::string& Source, uint8_t ParserOptions);
  // The value of the first code 52 report; empty when none.
  std::string RunTimeError() const;
  // The texts of every code 51 report.
  std::vector<std::string> CompileMessages() const;

  TQorScript_ScriptManager Manager;
  std::vector<TBindingReport> Reports;

 private:
  // A fresh level tree with the level units and Main (Source), attached to the manager.
  void AttachLevel(const std::string& Source);

  std::vector<const TScriptBindingUnit*> Units_;
  std::vector<std::pair<std::string, std::string>> LevelUnits_;
  std::unique_ptr<TQorScript_Tree_Root> Level_;
};

// Makes Manager the process's ScriptManager while it lives, as the program's is, so that the
// units' routines that ask the process's manager (the event object, waits) reach it. Manager
// is borrowed: it is released before the previous one is put back.
class ProcessScriptManager {
 public:
  explicit ProcessScriptManager(TQorScript_ScriptManager& Manager);
  ~ProcessScriptManager();
  ProcessScriptManager(const ProcessScriptManager&) = delete;
  ProcessScriptManager& operator=(const ProcessScriptManager&) = delete;

 private:
  std::unique_ptr<TQorScript_ScriptManager> Previous_;
};

// An argument of CallRoutine: integers (also booleans and handles), singles or strings.
using TCallValue = std::variant<int64_t, float, std::string>;

struct TCallOutcome {
  std::optional<std::string> Error;   // the routine's run-time error
  std::vector<TQorScript_ValueRef> Args;  // the cells after the call (var parameters)
  TQorScript_ValueRef Result;
};

// Builds one cell per value, of the kind the row's signature gives it (Self first for a
// method), and a result cell when the row has a result, and calls the routine.
TCallOutcome CallRoutine(const std::string& Name, const std::vector<TCallValue>& Values);
// Calls the routine of Name with the cells as given, for calls that no signature describes.
TCallOutcome CallRoutineWith(const std::string& Name, std::vector<TQorScript_ValueRef> Args,
                             TQorScript_ValueRef Result, bool IsMethod = false);
// The same for Row; a run-time error of the routine is the outcome's Error, any other
// exception leaves the call.
TCallOutcome CallRowWith(const TScriptBindingRow& Row, std::vector<TQorScript_ValueRef> Args,
                         TQorScript_ValueRef Result, bool IsMethod = false);
// The cell type a value of Kind takes (Boolean: a byte; None: an integer).
uint8_t CellCode(TScriptKind Kind);
// Values for a call of Row with Bad in the object's place (Self, or a free routine's first
// parameter) and for the other declared parameters: Object where an object goes, Text for a
// string, 1 or 1.0 elsewhere. For the failure tables of the units.
std::vector<TCallValue> ArgumentsFor(const TScriptBindingRow& Row, int64_t Bad, int64_t Object,
                                     const std::string& Text);
// A fresh cell of type Code holding Value.
TQorScript_ValueRef MakeCell(uint8_t Code, const TCallValue& Value);
// The row of Name among the program's units and the test units that harnesses registered.
const TScriptBindingRow* FindBindingRow(const std::string& Name);
// The row as a unit's table names it: "TLevel_Light.GetPosition(var single, var single, var
// single)", "TLevel_Cube.GetBack(): TLevel_RootObject" (objects by their script class).
std::string RowSignature(const TScriptBindingRow& Row);

}  // namespace qorvex::test
