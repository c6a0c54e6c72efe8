/*
 * Chooses the roots afresh on each call from two unowned pointers, so whoever installs roots must
 * remove them before freeing them.
 */
#include "scriptbindings/binding_roots.h"

namespace qorvex {

namespace {

TScriptBindingRoots* InstalledRoots = nullptr;
TScriptBindingRoots* ProgramRoots = nullptr;

}  // namespace

TScriptBindingRoots& ScriptBindingRoots() {
  static TScriptBindingRoots Defaults;
  if (InstalledRoots != nullptr) return *InstalledRoots;
  return ProgramRoots != nullptr ? *ProgramRoots : Defaults;
}

void SetScriptBindingRoots(TScriptBindingRoots* Roots) { InstalledRoots = Roots; }

void SetProgramBindingRoots(TScriptBindingRoots* Roots) { ProgramRoots = Roots; }

}  // namespace qorvex
