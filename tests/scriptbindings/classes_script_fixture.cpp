/*
 * Runs test scripts against the harness's manager and reads their results from the last probe
 * made. The constructor lends the manager to the global ScriptManager, RunMain wraps a body into a
 * unit that creates its probe first, and the destructor unloads the level before it takes the
 * manager back.
 */
#include "classes_script_fixture.h"

#include <utility>

#include "script/script_manager.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex::test {

namespace {

std::vector<const TScriptBindingUnit*> WithProbe(std::vector<const TScriptBindingUnit*> Units) {
  Units.insert(Units.begin(), &ProbeBindingUnit());
  return Units;
}

}  // namespace

ClassesScript::ClassesScript(std::vector<const TScriptBindingUnit*> Extra)
    : Harness(WithProbe(std::move(Extra))) {
  ScriptManager.reset(&Harness.Manager);
}

ClassesScript::~ClassesScript() {
  Harness.Manager.UnloadLevelScripts();
  // The harness owns the manager, so the pointer is only let go; a reset would delete it.
  static_cast<void>(ScriptManager.release());
  ScriptOwnedObjects().ReleaseUnowned();
  FreeMadeProbes();
}

bool ClassesScript::RunMain(const std::string& Vars, const std::string& Body) {
  // Old probes go first, so a script that does not compile yields "" and 0 instead of an earlier
  // result.
  FreeMadeProbes();
  Harness.Reports.clear();
  return Harness.Run("unit Main;\r\nuses Classes, Test_Probe" + ExtraUses + ";\r\nvar P: TTestProbe;\r\n" + Vars +
                     "\r\nbegin\r\n P := Test_Probe_Create;\r\n" + Body + "\r\nend.\r\n");
}

std::string ClassesScript::ProbeText() const {
  return MadeProbeCount() == 0 ? "" : static_cast<TTestProbe&>(LastMadeProbe()).Text;
}

int32_t ClassesScript::ProbeNumber() const {
  return MadeProbeCount() == 0 ? 0 : static_cast<TTestProbe&>(LastMadeProbe()).Number;
}

}  // namespace qorvex::test
