#include "scriptbindings/binding_roots.h"

namespace qorvex {

namespace {

TScriptBindingRoots* InstalledRoots = nullptr;

}  // namespace

TScriptBindingRoots& ScriptBindingRoots() {
  static TScriptBindingRoots Defaults;
  return InstalledRoots != nullptr ? *InstalledRoots : Defaults;
}

void SetScriptBindingRoots(TScriptBindingRoots* Roots) { InstalledRoots = Roots; }

}  // namespace qorvex
