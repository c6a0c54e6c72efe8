// Used units: compiled once, cycles, names matched whole, globals numbered across units.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler_fixture.h"

namespace qorvex::test {
namespace {

namespace op = Opcode;

std::vector<std::string> Errors(const Compiled& compiled) {
  std::vector<std::string> errors;
  for (const auto& message : compiled.messages)
    if (message.kind == mkError) errors.push_back(message.unitName + ": " + message.text);
  return errors;
}

TEST(CompilerUnits, NamingSystemCompilesItOnce) {
  const Compiled plain = CompileScript("unit T;\rbegin\rend.");
  const Compiled named = CompileScript("unit T;\ruses System;\rbegin\rend.");
  ASSERT_TRUE(named.ok) << (named.messages.empty() ? "" : named.messages[0].text);
  EXPECT_EQ(named.program.size(), plain.program.size());
}

TEST(CompilerUnits, UnitUsedByTwoUnitsIsCompiledOnce) {
  const std::map<std::string, std::string> units{
      {"A", "unit A;\ruses C;\rvar a: integer;\rbegin\r a := 1;\rend."},
      {"B", "unit B;\ruses C;\rvar b: integer;\rbegin\r b := 1;\rend."},
      {"C", "unit C;\rvar c: string;\rbegin\r c := 'from C';\rend."}};
  const Compiled c = CompileScript("unit T;\ruses A, B;\rvar t: integer;\rbegin\r t := 1;\rend.", units);
  ASSERT_TRUE(c.ok) << (c.messages.empty() ? "" : c.messages[0].text);
  EXPECT_EQ(std::count(c.strings.begin(), c.strings.end(), "from C"), 1);
  // C's global comes first (it finished first), then A's, B's and T's own.
  std::vector<TQorScript_Instruction> found;
  for (const auto& instruction : c.program)
    if (instruction.Opcode == op::Svar) found.push_back(instruction);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].A + 1, found[1].A);  // A's a follows C's c
  EXPECT_EQ(found[1].A + 1, found[2].A);  // then B's b
  EXPECT_EQ(found[2].A + 1, found[3].A);  // then T's t
}

TEST(CompilerUnits, CycleReportsDependencyErrorThenCouldNotParse) {
  const Compiled c = CompileScript("unit A;\ruses B;\rbegin\rend.", {{"B", "unit B;\ruses A;\rbegin\rend."}});
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(Errors(c), (std::vector<std::string>{"B: Unit dependency error: A", "A: Could not parse unit B"}));
}

TEST(CompilerUnits, NamesAreMatchedWhole) {
  const std::map<std::string, std::string> units{
      {"MyLib", "unit MyLib;\ruses B;\rbegin\rend."},
      {"B", "unit B;\ruses Lib;\rbegin\rend."},
      {"Lib", "unit Lib;\rfunction L: integer;\rbegin\r result := 2;\rend;\rbegin\rend."}};
  const Compiled direct = CompileScript("unit T;\ruses MyLib, Lib;\rvar i: integer;\rbegin\r i := L;\rend.", units);
  EXPECT_TRUE(direct.ok) << (direct.messages.empty() ? "" : direct.messages[0].text);
  const Compiled nested = CompileScript("unit T;\ruses MyLib;\rbegin\rend.", units);
  EXPECT_TRUE(nested.ok) << (nested.messages.empty() ? "" : nested.messages[0].text);
}

TEST(CompilerUnits, UsedUnitSeesSystemAndHandsItsExternalsToTheProgram) {
  TQorScript_Parser parser;
  parser.OnGetUnitSource = [](TQorScript_Parser&, const std::string& name, std::string& text) {
    if (name == "Lib") {
      text = "unit Lib;\rprocedure Ext(b: boolean); external;\rbegin\rend.";
    } else {
      text = "unit System;\rtype boolean = byte;\rbegin\rend.";
    }
    return true;
  };
  parser.SetSource("unit T;\ruses Lib;\rbegin\r Ext(1);\rend.");
  ASSERT_TRUE(parser.Compile());
  ASSERT_GT(parser.ProgramExternals.Count(), 0);
  const auto& ext = *parser.ProgramExternals.Get(parser.ProgramExternals.Count() - 1);
  EXPECT_EQ(ext.Name, "ext");
  EXPECT_EQ(ext.UnitName, "Lib");
  EXPECT_EQ(parser.Code.Get(ext.Index)->Opcode, op::Calex);
  EXPECT_EQ(parser.UnitExternals.Count(), 0);
}

}  // namespace
}  // namespace qorvex::test

namespace qorvex::test {
namespace {

TEST(CompilerUnits, AnotherUnitsLocalsStayHidden) {
  const std::map<std::string, std::string> units{
      {"A", "unit A;\rprocedure P;\rvar secret: integer;\rbegin\r secret := 1;\rend;\rvar shared: integer;\rbegin\rend."},
      {"B", "unit B;\rprocedure Q;\rbegin\r shared := 2;\r P;\r secret := 2;\rend;\rbegin\rend."}};
  const Compiled c = CompileScript("unit T;\ruses A, B;\rbegin\rend.", units);
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(Errors(c), (std::vector<std::string>{"B: Unkown identifer: secret", "T: Could not parse unit B"}));
}

}  // namespace
}  // namespace qorvex::test
