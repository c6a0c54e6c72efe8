/*
 * Keeps the process-wide list of script units and attaches their host routines to a compiler or a
 * runtime. RegisterScriptUnit creates the manager when needed and adds an entry; lookups scan the
 * entries in registration order. For binding, RegisterUnitRoutines picks the target by RunMode and
 * passes the table to the matching BindUnitRoutines, which checks the unit name before it binds
 * anything.
 */
#include "script/unit_registry.h"

#include "platform/text_encoding.h"
#include "script/parser.h"
#include "script/runtime.h"

namespace qorvex {

namespace {

// The static lives inside a function, so it is ready on first use, even during another file's
// static initialization.
std::unique_ptr<TQorScript_UnitManager>& ManagerHolder() {
  static std::unique_ptr<TQorScript_UnitManager> Manager;
  return Manager;
}

}  // namespace

// Duplicates are judged by the CaseSensitive setting at the time of the call, so set it before
// units are added.
void TQorScript_UnitManager::Add(const std::string& Name, TUnitRegisterProc RegisterProc,
                                 const std::string& Source) {
  if (!Contains(Name)) Entries_.push_back({Name, RegisterProc, Source});
}

int32_t TQorScript_UnitManager::IndexOf(std::string_view Name) const {
  for (size_t I = 0; I < Entries_.size(); ++I) {
    const std::string& Entry = Entries_[I].Name;
    if (CaseSensitive ? Entry == Name : SameTextAscii(Entry, Name)) return static_cast<int32_t>(I);
  }
  return -1;
}

// An unknown name gives index -1, which GetItem turns into nullptr.
const TUnitEntry* TQorScript_UnitManager::FindUnit(std::string_view Name) const {
  return GetItem(IndexOf(Name));
}

// The pointer refers into the vector, so a later Add or Clear can invalidate it; do not keep it
// across them.
const TUnitEntry* TQorScript_UnitManager::GetItem(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return &Entries_[static_cast<size_t>(Index)];
}

TQorScript_UnitManager* ScriptUnitManager() { return ManagerHolder().get(); }

void CreateScriptUnitManager() {
  if (!ManagerHolder()) ManagerHolder() = std::make_unique<TQorScript_UnitManager>();
}

void FreeScriptUnitManager() { ManagerHolder().reset(); }

void RegisterScriptUnit(const std::string& UnitName, TUnitRegisterProc RegisterProc,
                        const std::string& Source) {
  CreateScriptUnitManager();
  ScriptUnitManager()->Add(UnitName, RegisterProc, Source);
}

// UnitName is not used in run mode. A missing target for the chosen mode answers false.
bool RegisterUnitRoutines(const TUnitRegisterTarget& Target, const std::string& UnitName,
                          bool RunMode, const std::string& OwnUnitName,
                          std::span<const TScriptHostRoutine> Routines) {
  if (RunMode) {
    return Target.RunTime != nullptr && BindUnitRoutines(*Target.RunTime, OwnUnitName, Routines);
  }
  return Target.Parser != nullptr &&
         BindUnitRoutines(*Target.Parser, UnitName, OwnUnitName, Routines);
}

bool BindUnitRoutines(TQorScript_Parser& Parser, const std::string& UnitName,
                      const std::string& OwnUnitName,
                      std::span<const TScriptHostRoutine> Routines) {
  // Both names go through the parser's own lookup, so its case rule decides the match.
  if (Parser.LookupName(UnitName) != Parser.LookupName(OwnUnitName)) return false;
  for (const TScriptHostRoutine& Routine : Routines) {
    Parser.SetExternalProc(Routine.Proc, Routine.Name);
  }
  return true;
}

bool BindUnitRoutines(TQorScript_RunTime& RunTime, const std::string& OwnUnitName,
                      std::span<const TScriptHostRoutine> Routines) {
  // An empty table still answers true once the unit is in use; the answer tells that the unit
  // matched, not that routines were bound.
  if (!RunTime.UsesUnit(OwnUnitName)) return false;
  for (const TScriptHostRoutine& Routine : Routines) {
    RunTime.SetExternalProc(Routine.Proc, Routine.Name, OwnUnitName, false);
  }
  return true;
}

}  // namespace qorvex
