// The test unit "Test_Probe": a probe class with a field of every kind, a derived and an
// unrelated class, creators, a routine that frees its object, and rows of every form, for the
// binding tests and the harness.
#pragma once

#include <cstdint>
#include <string>

#include "core/script_object.h"
#include "core/tobject.h"
#include "core/vector_math.h"
#include "scriptbindings/binding_unit.h"

namespace qorvex::test {

class TTestProbe : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TTestProbe", nullptr)

 public:
  bool Flag = false;
  uint8_t FlagByte = 0;  // a boolean kept as a byte
  uint8_t ByteValue = 0;
  uint16_t WordValue = 0;
  int32_t Number = 0;
  float Single = 0;
  double Double = 0;
  std::string Text;
  TVec3d Position;
  TVec4f Color;
};

class TTestProbeChild : public TTestProbe {
  QORVEX_SCRIPT_CLASS("TTestProbeChild", &TTestProbe::StaticScriptClass())
};

class TTestOther : public TObject, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TTestOther", nullptr)
};

const TScriptBindingUnit& ProbeBindingUnit();

// Probes that scripts created and did not free; destroyed by FreeMadeProbes().
size_t MadeProbeCount();
// The object that a script made last and did not free.
TScriptObject& LastMadeProbe();
void FreeMadeProbes();

}  // namespace qorvex::test
