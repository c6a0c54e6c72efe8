// Scripts that use the unit "Classes": a binding harness with the probe unit, its manager
// installed as the process's ScriptManager while the test runs (so objects get their owner), and
// the objects without owner released afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "support/binding_harness.h"
#include "support/probe_binding_unit.h"

namespace qorvex::test {

class ClassesScript : public testing::Test {
 protected:
  ClassesScript();
  ~ClassesScript() override;

  // Runs Body in "unit Main" with uses Classes and Test_Probe, the variables Vars and P, a probe
  // made first; the probe's Text afterwards (what the script put there). False when it did not
  // compile.
  bool RunMain(const std::string& Vars, const std::string& Body);
  std::string ProbeText() const;
  int32_t ProbeNumber() const;

  TBindingHarness Harness{{&ProbeBindingUnit()}};
};

}  // namespace qorvex::test
