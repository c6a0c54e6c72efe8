// The script-unit registry: binding units announce their script unit once at start-up and are
// asked to bind their host routines whenever a program that uses the unit is compiled (compile
// mode, Target.Parser) or loaded from a compiled-code stream (run mode, Target.RunTime).
//
// Static libraries drop object files that nothing references, so binding units register from
// an explicit start-up call, not from static initializers. A second registration of a name is
// ignored. Names match without regard to ASCII case unless CaseSensitive is set.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "script/host_routine.h"

namespace qorvex {

class TQorScript_Parser;
class TQorScript_RunTime;

// Who asks for binding: the compiler in compile mode, a runtime in run mode.
struct TUnitRegisterTarget {
  TQorScript_Parser* Parser = nullptr;
  TQorScript_RunTime* RunTime = nullptr;
};

// A binding unit's registration procedure. Compile mode: bind through
// Target.Parser->SetExternalProc when UnitName is this unit's name (by the compiler's case rule)
// and answer true. Run mode (UnitName empty): when Target.RunTime->UsesUnit(own name), bind
// every routine through Target.RunTime->SetExternalProc(Proc, Name, own name, false) and answer
// true. The answer is not used. RegisterUnitRoutines does all of this for a routine table:
//
//   bool RegisterLightUnit(const TUnitRegisterTarget& Target, const std::string& UnitName,
//                          bool RunMode) {
//     return RegisterUnitRoutines(Target, UnitName, RunMode, "Qor_Level_Light", kRoutines);
//   }
using TUnitRegisterProc = bool (*)(const TUnitRegisterTarget& Target, const std::string& UnitName,
                                   bool RunMode);

struct TUnitEntry {
  std::string Name;
  TUnitRegisterProc RegisterProc = nullptr;
  std::string Source;  // the unit's declaration text; empty when it comes from script data
};

class TQorScript_UnitManager {
 public:
  void Add(const std::string& Name, TUnitRegisterProc RegisterProc, const std::string& Source);
  int32_t IndexOf(std::string_view Name) const;
  bool Contains(std::string_view Name) const { return IndexOf(Name) >= 0; }
  const TUnitEntry* FindUnit(std::string_view Name) const;
  // Nil outside 0..Count() - 1.
  const TUnitEntry* GetItem(int32_t Index) const;
  int32_t Count() const { return static_cast<int32_t>(Entries_.size()); }
  void Clear() { Entries_.clear(); }

  bool CaseSensitive = false;

 private:
  std::vector<TUnitEntry> Entries_;
};

// The process-wide manager; nil until created.
TQorScript_UnitManager* ScriptUnitManager();
void CreateScriptUnitManager();
void FreeScriptUnitManager();
void RegisterScriptUnit(const std::string& UnitName, TUnitRegisterProc RegisterProc,
                        const std::string& Source);

// The registration procedure of a binding unit that offers Routines under OwnUnitName, for
// either mode.
bool RegisterUnitRoutines(const TUnitRegisterTarget& Target, const std::string& UnitName,
                          bool RunMode, const std::string& OwnUnitName,
                          std::span<const TScriptHostRoutine> Routines);
// Run mode: when RunTime uses OwnUnitName, binds each of Routines (names matched without regard
// to letter case) and answers true; otherwise false.
bool BindUnitRoutines(TQorScript_RunTime& RunTime, const std::string& OwnUnitName,
                      std::span<const TScriptHostRoutine> Routines);
// Compile mode: when UnitName is OwnUnitName by the compiler's case rule, binds each of
// Routines in the unit being compiled and answers true; otherwise false.
bool BindUnitRoutines(TQorScript_Parser& Parser, const std::string& UnitName,
                      const std::string& OwnUnitName,
                      std::span<const TScriptHostRoutine> Routines);

}  // namespace qorvex
