// Rows through the harness: Part of the binding conventions as scripts see them (booleans,
// bytes, words, singles, texts, vectors), partial and case-folded declarations, nil objects.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "scriptbindings/unit_declaration.h"
#include "support/binding_harness.h"
#include "support/probe_binding_unit.h"

namespace qorvex::test {
namespace {

class BindingRows : public testing::Test {
 protected:
  void TearDown() override { FreeMadeProbes(); }

  // Runs Body in a script that made P, a probe, and reports with Report(...).
  bool RunProbe(const std::string& Declarations, const std::string& Body) {
    return Harness.Run("unit Main;\r\nuses Test_Probe;\r\nvar P: TTestProbe;\r\n" + Declarations +
                       "begin\r\n P := Test_Probe_Create;\r\n" + Body + "\r\nend.\r\n");
  }
  TTestProbe& Made() { return *LastProbe(); }
  static TTestProbe* LastProbe();

  TBindingHarness Harness{{&ProbeBindingUnit()}};
};

TEST(BindingDeclaration, ProbeUnitIsWrittenFromItsRows) {
  const std::string Text = UnitDeclarationSource(ProbeBindingUnit(), {});
  EXPECT_EQ(Text.rfind("unit Test_Probe;\r\n", 0), 0u) << Text;
  for (const char* Line :
       {"  TTestProbe = class;\r\n", "  TTestProbeChild = class(TTestProbe)\r\n",
        "    procedure SetText(Text: string);\r\n",
        "    procedure GetPosition(var X: single; var Y: single; var Z: single);\r\n",
        "    procedure SetColor(R: single; G: single; B: single; A: single);\r\n",
        "    function Sum(Count: integer; Step: single): single;\r\n",
        "    function GetByte: integer;\r\n", "    function GetFlag: boolean;\r\n",
        "    procedure AppendText(var Out: string);\r\n", "    function Self: TTestProbe;\r\n",
        "function Test_Probe_Create: TTestProbe; external;\r\n",
        "function Test_Probe_ClassOf(Item: pointer): string; external;\r\n",
        "procedure Test_Probe_Nothing(Value: integer); external;\r\n"}) {
    EXPECT_NE(Text.find(Line), std::string::npos) << Line << "\n" << Text;
  }
}

}  // namespace
}  // namespace qorvex::test
