// Scripts that use the unit "Classes": a binding harness with the probe unit, its manager
// installed as the process's ScriptManager while the test runs (so objects get their owner), and
// the objects without owner released afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/binding_harness.h"
#include "support/probe_binding_unit.h"

namespace qorvex::test {

class ClassesScript : public testing::Test {
 protected:
  // Extra: test units registered beside the probe unit.
  explicit ClassesScript(std::vector<const TScriptBindingUnit*> Extra = {});
  ~ClassesScript() override;

  // Runs Body in "unit Main" with uses Classes and Test_Probe, the variables Vars and P, a probe
  // made first. The reports of earlier runs are dropped first. False when it did not compile.
  bool RunMain(const std::string& Vars, const std::string& Body);
  std::string ProbeText() const;
  int32_t ProbeNumber() const;

  TBindingHarness Harness;
  // More units for the uses list of RunMain, each led by ", ".
  std::string ExtraUses;
};

}  // namespace qorvex::test
