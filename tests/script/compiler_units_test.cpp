// Used units: compiled once, cycles, names matched whole, globals numbered across units.
#include <gtest/gtest.h>

#include <algorithm>

#include "compiler_fixture.h"
#include "script/value.h"

namespace qorvex::test {
namespace {

namespace op = Opcode;

// Puts the unit's name before each error and drops warnings and hints, keeping the order of
// report, so that a test can compare the whole chain of errors at once.
std::vector<std::string> Errors(const Compiled& compiled) {
  std::vector<std::string> errors;
  for (const auto& message : compiled.messages)
    if (message.kind == mkError) errors.push_back(message.unitName + ": " + message.text);
  return errors;
}

// System is part of a program even when no uses clause names it, so naming it must not add a
// second copy. Equal program sizes show that it did not.
TEST(CompilerUnits, NamingSystemCompilesItOnce) {
  const Compiled plain = CompileScript("unit T;\rbegin\rend.");
  const Compiled named = CompileScript("unit T;\ruses System;\rbegin\rend.");
  ASSERT_TRUE(named.ok) << (named.messages.empty() ? "" : named.messages[0].text);
  EXPECT_EQ(named.program.size(), plain.program.size());
}

// Sets up its own parser because CompileScript gives no access to Options. With kIgnoreCase
// cleared, System's text must spell its own names the same way throughout, and the script must use
// System's spelling.
TEST(CompilerUnits, SystemCompilesWhenNamesAreCaseSensitive) {
  TQorScript_Parser parser;
  // The complement is computed as an int, so it is cast back to the width of Options.
  parser.Options &= static_cast<std::uint8_t>(~TQorScript_Parser::kIgnoreCase);
  std::vector<std::string> errors;
  parser.OnMessage = [&errors](TQorScript_Parser&, int kind, const std::string& text, const std::string& unit,
                               std::int32_t, std::int32_t) {
    if (kind == mkError) errors.push_back(unit + ": " + text);
  };
  parser.SetSource("unit T;\ruses System;\rvar s: string;\rbegin\r s := IntToStr(Trunc(IntPower(2.5, 3)));\rend.");
  EXPECT_TRUE(parser.Compile());
  // Comparing with an empty vector, instead of testing empty(), prints the errors when the test
  // fails.
  EXPECT_EQ(errors, std::vector<std::string>{});
}

// Both A and B use C. C's string literal occurs once in the string table only if C's main block
// was compiled once.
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
  // Each of the four units assigns one global, so its Svar marks that global's slot, in the order
  // in which the units' code was placed. The count of 4 also relies on System's own code
  // containing no Svar.
  for (const auto& instruction : c.program)
    if (instruction.Opcode == op::Svar) found.push_back(instruction);
  ASSERT_EQ(found.size(), 4u);
  EXPECT_EQ(found[0].A + 1, found[1].A);  // A's a follows C's c
  EXPECT_EQ(found[1].A + 1, found[2].A);  // then B's b
  EXPECT_EQ(found[2].A + 1, found[3].A);  // then T's t
}

// A uses B, and B asks for A while A is still being compiled. The error is raised in B, where the
// cycle closes, and A then fails because its used unit failed.
TEST(CompilerUnits, CycleReportsDependencyErrorThenCouldNotParse) {
  const Compiled c = CompileScript("unit A;\ruses B;\rbegin\rend.", {{"B", "unit B;\ruses A;\rbegin\rend."}});
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(Errors(c), (std::vector<std::string>{"B: Unit dependency error: A", "A: Could not parse unit B"}));
}

// Units already compiled are kept in one string such as "System|C|A|", and "MyLib|" contains
// "Lib|". A plain substring search would therefore take Lib for compiled as soon as MyLib was, and
// L would stay unknown.
TEST(CompilerUnits, NamesAreMatchedWhole) {
  const std::map<std::string, std::string> units{
      {"MyLib", "unit MyLib;\ruses B;\rbegin\rend."},
      {"B", "unit B;\ruses Lib;\rbegin\rend."},
      {"Lib", "unit Lib;\rfunction L: integer;\rbegin\r result := 2;\rend;\rbegin\rend."}};
  const Compiled direct = CompileScript("unit T;\ruses MyLib, Lib;\rvar i: integer;\rbegin\r i := L;\rend.", units);
  EXPECT_TRUE(direct.ok) << (direct.messages.empty() ? "" : direct.messages[0].text);
  // MyLib -> B -> Lib: Lib is not taken for MyLib in the chain, and what it declares
  // reaches the program.
  const Compiled nested = CompileScript("unit T;\ruses MyLib;\rvar i: integer;\rbegin\r i := L;\rend.", units);
  // T names only MyLib, so L arrives through two levels of use.
  EXPECT_TRUE(nested.ok) << (nested.messages.empty() ? "" : nested.messages[0].text);
  // MyLib compiled first does not make Lib count as compiled.
  const Compiled after = CompileScript("unit T;\ruses MyLib, Lib;\rvar i: integer;\rbegin\r i := L;\rend.",
                                       {{"MyLib", "unit MyLib;\rbegin\rend."}, {"Lib", units.at("Lib")}});
  EXPECT_TRUE(after.ok) << (after.messages.empty() ? "" : after.messages[0].text);
}

// Lib uses the type boolean without naming System, so System's declarations must be visible inside
// a used unit. Its external routine must then end up in the list of the whole program.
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
  // Must hold before the next line, which indexes with Count() - 1.
  ASSERT_GT(parser.ProgramExternals.Count(), 0);
  const auto& ext = *parser.ProgramExternals.Get(parser.ProgramExternals.Count() - 1);
  // Routine names are stored in lower case, while the unit's name keeps its spelling.
  EXPECT_EQ(ext.Name, "ext");
  EXPECT_EQ(ext.UnitName, "Lib");
  // Index is a position in the finished program, so it must still point at the Calex after Lib's
  // code has been merged.
  EXPECT_EQ(parser.Code.Get(ext.Index)->Opcode, op::Calex);
  // The per-unit list is empty at the end, as its entries have moved to ProgramExternals.
  EXPECT_EQ(parser.UnitExternals.Count(), 0);
}

}  // namespace
}  // namespace qorvex::test

namespace qorvex::test {
namespace {

// B names neither A nor anything from it in a uses clause, yet it sees shared and P because T
// merged A first. Only secret, a local of P, stays out of reach. It is used last, so the single
// error also proves that the two names before it were found.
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

namespace qorvex::test {
namespace {

// The errors come out from the inside: C finds A still open, then B fails on C, and A fails on B.
// Each unit adds exactly one error of its own.
TEST(CompilerUnits, CycleOfThreeIsReportedWhereItCloses) {
  const Compiled c = CompileScript("unit A;\ruses B;\rbegin\rend.", {{"B", "unit B;\ruses C;\rbegin\rend."},
                                                                        {"C", "unit C;\ruses A;\rbegin\rend."}});
  EXPECT_FALSE(c.ok);
  EXPECT_EQ(Errors(c), (std::vector<std::string>{"C: Unit dependency error: A", "B: Could not parse unit C",
                                                 "A: Could not parse unit B"}));
}

// The map's key is the name asked for, and the header in the text must agree with it; a differing
// header fails both the used unit and its user.
TEST(CompilerUnits, HeaderMustNameTheUsedUnit) {
  const Compiled wrong = CompileScript("unit T;\ruses Wrong;\rbegin\rend.", {{"Wrong", "unit Other;\rbegin\rend."}});
  EXPECT_FALSE(wrong.ok);
  // The used unit's name is not yet known when its header is rejected.
  EXPECT_EQ(wrong.messages,
            (std::vector<CompilerMessage>{{mkError, "Unexpected unit name: Other - expected Wrong instead", "", 1},
                                          {mkError, "Could not parse unit Wrong", "T", 2}}));
  // The names are compared under the case rule.
  EXPECT_TRUE(CompileScript("unit T;\ruses Lower;\rbegin\rend.", {{"Lower", "unit LOWER;\rbegin\rend."}}).ok);
}

// The handler must be asked again neither for C, when B uses it after A did, nor for System, which
// is missing from the expected list.
TEST(CompilerUnits, EachUnitSourceIsAskedForOnce) {
  std::vector<std::string> asked;
  TQorScript_Parser parser;
  parser.OnGetUnitSource = [&asked](TQorScript_Parser&, const std::string& name, std::string& text) {
    asked.push_back(name);
    // Only A and B use C; C and any other unit get a plain empty body.
    text = "unit " + name + ";\r" + (name == "A" || name == "B" ? "uses C;\r" : "") + "begin\rend.";
    return true;
  };
  parser.SetSource("unit T;\ruses A, B;\rbegin\rend.");
  ASSERT_TRUE(parser.Compile());
  // Requests go depth first: A's uses clause is worked through before T moves on to B.
  EXPECT_EQ(asked, (std::vector<std::string>{"A", "C", "B"}));
  // Units are listed in the order they finish, each followed by a bar, so C stands before A
  // although A was asked for first.
  EXPECT_EQ(parser.CompiledUnits, "System|C|A|B|T|");
}

// Three units, three states of the switches. Quiet turns both off and reports nothing. Loud comes
// after it and must start with both on again, and T's own WARNINGS OFF must not reach Loud either.
TEST(CompilerUnits, HintAndWarningSwitchesHoldForTheirOwnUnit) {
  const std::map<std::string, std::string> units{
      {"Quiet", "{$WARNINGS OFF}{$HINTS OFF}\runit Quiet;\rvar q: integer;\rbegin\rend.\rtrailing"},
      {"Loud", "unit Loud;\rvar l: integer;\rbegin\rend.\rtrailing"}};
  // The using unit's switches stop at its own text.
  const Compiled c = CompileScript("{$WARNINGS OFF}\runit T;\ruses Quiet, Loud;\rvar t: integer;\rbegin\rend.", units);
  EXPECT_TRUE(c.ok);
  EXPECT_EQ(c.messages, (std::vector<CompilerMessage>{{mkWarning, "Variable l is declared, but not used", "Loud", 2},
                                                      {mkHint, "Code after last end is ignored", "Loud", 5}}));
}

// The same parser compiles twice. The first source ends with warnings off, and if that state were
// kept, the unused b of the second source would go unreported.
TEST(CompilerUnits, SwitchesAreOnAgainAtTheNextCompile) {
  std::vector<std::string> warnings;
  TQorScript_Parser parser;
  parser.OnMessage = [&warnings](TQorScript_Parser&, int kind, const std::string& text, const std::string&,
                                 std::int32_t, std::int32_t) {
    if (kind == mkWarning) warnings.push_back(text);
  };
  parser.SetSource("{$WARNINGS OFF}\runit T;\rvar a: integer;\rbegin\rend.");
  ASSERT_TRUE(parser.Compile());
  // Checked between the two compiles, so that the list holds nothing from the first.
  EXPECT_TRUE(warnings.empty());
  parser.SetSource("unit T;\rvar b: integer;\rbegin\rend.");
  ASSERT_TRUE(parser.Compile());
  EXPECT_EQ(warnings, (std::vector<std::string>{"Variable b is declared, but not used"}));
}

// A used unit's public and external variables must be listed with positions valid in the whole
// program. The variable pad goes first in Lib so that shared is not the unit's first slot, where a
// wrong offset could go unnoticed.
TEST(CompilerUnits, ExternalAndPublicVariablesOfUsedUnitsReachTheProgramsLists) {
  TQorScript_Parser parser;
  parser.OnGetUnitSource = [](TQorScript_Parser&, const std::string& name, std::string& text) {
    // Returning false reports a unit as not found; only Lib exists here.
    if (name != "Lib") return false;
    text = "unit Lib;\rvar pad: integer;\r shared: integer public;\r hook: string external;\rbegin\rend.";
    return true;
  };
  parser.SetSource("unit T;\ruses Lib;\rvar own: integer public;\rbegin\r pad := 1;\r shared := 2;\r hook := '';\r"
                   " own := 3;\rend.");
  ASSERT_TRUE(parser.Compile());
  // Looked up by name after the compile, to compare the slot the parser itself uses with the one
  // in the public list.
  const TQorScript_Variable* shared = parser.FindVariable("shared", 0, false, -1, nullptr);
  const TQorScript_Variable* own = parser.FindVariable("own", 0, false, -1, nullptr);
  ASSERT_NE(shared, nullptr);
  ASSERT_NE(own, nullptr);
  ASSERT_EQ(parser.PublicVars.Count(), 2);
  // Lib finished before T, so its variable comes first, whatever the order of use in T's main
  // block.
  EXPECT_EQ(parser.PublicVars.Get(0)->Name, "shared");
  EXPECT_EQ(parser.PublicVars.Get(0)->UnitName, "Lib");
  EXPECT_EQ(parser.PublicVars.Get(0)->Index, shared->Index);
  EXPECT_EQ(parser.PublicVars.Get(1)->Name, "own");
  EXPECT_EQ(parser.PublicVars.Get(1)->Index, own->Index);
  // An external variable names the instruction of the run's global set-up that creates it.
  ASSERT_EQ(parser.ExternalVars.Count(), 1);
  EXPECT_EQ(parser.ExternalVars.Get(0)->Name, "hook");
  EXPECT_EQ(parser.ExternalVars.Get(0)->UnitName, "Lib");
  // Here Index is an instruction number, not a slot as in PublicVars, and it cannot lie before the
  // main block, whose start is the entry jump's target.
  EXPECT_GE(parser.ExternalVars.Get(0)->Index, parser.Code.Get(0)->A);
  // The instruction found there is the one that pushes hook's empty string slot.
  EXPECT_EQ(*parser.Code.Get(parser.ExternalVars.Get(0)->Index), (TQorScript_Instruction{op::Pushs, ScriptType::String, 0, 0}));
}

}  // namespace
}  // namespace qorvex::test

namespace qorvex::test {
namespace {

// A used unit sees what its user merged before it: with A using C and then B, B finds
// C's routine in A's tables (C is not yet part of T's).
TEST(CompilerUnits, UnitSeesUnitsMergedIntoItsUser) {
  // The two orders reach C by different ways. With "C, B", C is already compiled when B asks for
  // it, so B has to find Seven in what A merged. With "B, C", B's own uses clause brings C in
  // first. T then uses names from both units through A alone.
  for (const char* usesOfA : {"C, B", "B, C"}) {
    const std::map<std::string, std::string> units{
        {"A", "unit A;\ruses " + std::string(usesOfA) + ";\rbegin\rend."},
        {"B", "unit B;\ruses C;\rvar fromB: integer;\rbegin\r fromB := Seven;\rend."},
        {"C", "unit C;\rfunction Seven: integer;\rbegin\r result := 7;\rend;\rbegin\rend."}};
    const Compiled c = CompileScript("unit T;\ruses A;\rbegin\r fromB := Seven;\rend.", units);
    EXPECT_TRUE(c.ok) << usesOfA << ": " << (c.messages.empty() ? "" : c.messages[0].text);
  }
}

}  // namespace
}  // namespace qorvex::test

namespace qorvex::test {
namespace {

// Every unit has a new name, so neither the cycle check nor the list of compiled units ends the
// chain; only the nesting limit does.
TEST(CompilerUnits, UnitsNestedTooDeeplyAreAnErrorNotACrash) {
  // U0 uses U1, which uses U2, and so on without end.
  TQorScript_Parser parser;
  std::string firstError;
  parser.OnMessage = [&firstError](TQorScript_Parser&, int kind, const std::string& text, const std::string&,
                                   std::int32_t, std::int32_t) {
    // Keeps the first error only, because each level can add one of its own while the chain
    // unwinds.
    if (kind == mkError && firstError.empty()) firstError = text;
  };
  parser.OnGetUnitSource = [](TQorScript_Parser&, const std::string& name, std::string& text) {
    // Builds the next unit from the number in the name: for "U1", substr(1) is "1", so the text
    // uses U2. std::stoi throws when no digits follow the first letter, so this handler can serve
    // only names of that form.
    text = "unit " + name + ";\ruses U" + std::to_string(std::stoi(name.substr(1)) + 1) + ";\rbegin\rend.";
    return true;
  };
  parser.SetSource("unit T;\ruses U1;\rbegin\rend.");
  EXPECT_FALSE(parser.Compile());
  // Units U1 up to U<kMaxUnitNesting> are accepted, and the error names the first one beyond them.
  // Using the constant keeps the test right when the limit changes.
  EXPECT_EQ(firstError, "Units nested too deeply: U" + std::to_string(TQorScript_Parser::kMaxUnitNesting + 1));
}

}  // namespace
}  // namespace qorvex::test
