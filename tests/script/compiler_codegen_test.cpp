// Golden instruction sequences of the compiler, one per construct.
#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "script/value.h"

namespace qorvex::test {
namespace {

namespace op = Opcode;
using Code = std::vector<TQorScript_Instruction>;

constexpr std::uint8_t kInt = ScriptType::Integer;

// A unit text with CR line ends.
std::string Unit(const std::string& body) {
  std::string text = "unit T;\r" + body;
  return text;
}

// Compiles source and fails the test on a failed compile or on any message of kind mkError. The
// checks are EXPECT, since ASSERT cannot be used in a function that returns a value, so the result
// comes back even after a failure.
Compiled MustCompile(const std::string& source, const std::map<std::string, std::string>& units = {}) {
  Compiled compiled = CompileScript(source, units);
  EXPECT_TRUE(compiled.ok) << source;
  for (const auto& message : compiled.messages)
    EXPECT_NE(message.kind, mkError) << message.text << " line " << message.line;
  return compiled;
}

// Prints the actual instructions on a mismatch. The argument actual is expanded twice, so pass an
// expression without side effects. A braced list as expected needs parentheses around it, or the
// preprocessor splits it at its commas.
#define EXPECT_CODE(actual, expected) EXPECT_EQ(actual, expected) << Describe(actual)

// The caller pushes the result slot, then the return address, then the arguments. The address is
// that of the instruction after Call: statements start at 9, Call is at 13, so 14 is pushed.
TEST(CompilerCode, FunctionCallWithTwoValueParameters) {
  const Compiled c = MustCompile(Unit(
      "function Add(a, b: integer): integer;\r"
      "begin\r result := a + b;\rend;\r"
      "var x: integer;\r"
      "begin\r x := Add(1, 2);\rend."));
  // Offsets count down from the top of the stack, so they shift with each push. The same -2 reads
  // a first and then b, because the copy of a has raised the top by one. At Svar the sum is at 0,
  // b at -1, a at -2, the return address at -3 and the result slot at -4. Disc finds the return
  // address at -2 once the sum is gone.
  EXPECT_CODE(c.routines, (Code{I(op::Incm, 0, 1), I(op::Copys, 1, -2), I(op::Incm, 0, 1), I(op::Copys, 1, -2),
                                I(op::Opr, 2), I(op::Svar, 0, -4), I(op::Disc, 0, -2)}));
  // Main starts at 7 (routine), then x's slot and the noop: statements from 9.
  EXPECT_CODE(c.main, (Code{I(op::Pushs, kInt, 0), I(op::Pushs, 5, 14), I(op::Pushs, kInt, 1), I(op::Pushs, kInt, 2),
                            I(op::Call, 0, 0), I(op::Pops), I(op::Pops), I(op::Pops), I(op::Pops), I(op::Svar, 1, 0),
                            I(op::Jump)}));
}

TEST(CompilerCode, VarArgumentIsAnAliasRemovedWithDecm) {
  const Compiled c = MustCompile(Unit(
      "procedure Inc2(var v: integer);\rbegin\r v := v + 2;\rend;\r"
      "var x: integer;\r"
      "begin\r x := 1;\r Inc2(x);\rend."));
  // With the sum on top, v is one slot below: Copys writes the sum into v at -1 and Pops drops it.
  // A value result goes through Svar instead, as in Add.
  EXPECT_CODE(c.routines, (Code{I(op::Incm, 0, 1), I(op::Copys, 1, -1), I(op::Pushs, kInt, 2), I(op::Opr, 2),
                                I(op::Copys, 0, 0, -1), I(op::Pops), I(op::Disc, 0, -1)}));
  // Incm opens a slot and Moves makes it stand for global 0, which is x. That slot is taken away
  // with Decm, while the return address under it goes with Pops.
  EXPECT_CODE(c.main, (Code{I(op::Pushs, kInt, 1), I(op::Svar, 1, 0), I(op::Pushs, 5, 15), I(op::Incm, 0, 1),
                            I(op::Moves, 1, 0), I(op::Call, 0, 0), I(op::Pops), I(op::Decm, 0, 1), I(op::Pops),
                            I(op::Jump)}));
}

TEST(CompilerCode, IfElseIfChainsTheClosingJumps) {
  const Compiled c = MustCompile(Unit(
      "var x, y: integer;\r"
      "begin\r if x = 1 then y := 1 elseif x = 2 then y := 2 elseif x = 3 then y := 3 else y := 4;\rend."));
  // The condition is compared with 0 before Jumpc, which jumps when the outcome is false, so
  // target is the start of the next branch.
  auto test = [](std::int32_t value, std::int32_t target) {
    return Code{I(op::Gvar, 1, 0), I(op::Pushs, kInt, value), I(op::Comp, 1), I(op::Pushs, kInt, 0), I(op::Comp, 6),
                I(op::Jumpc, 0, target)};
  };
  Code expected;
  // Statements start at 3 and each branch takes nine instructions, so the first ends with its Goto
  // at 11. A closing Goto leads to the Goto of the next branch, not straight to the end: 11 goes
  // to 20, 20 to 29, and 29 to 32, the first instruction after the else part.
  for (const auto& [value, target, closing] : {std::tuple{1, 12, 20}, std::tuple{2, 21, 29}, std::tuple{3, 30, 32}}) {
    const Code part = test(value, target);
    expected.insert(expected.end(), part.begin(), part.end());
    expected.push_back(I(op::Pushs, kInt, value));
    expected.push_back(I(op::Svar, 1, 1));
    expected.push_back(I(op::Goto, 0, closing));
  }
  expected.push_back(I(op::Pushs, kInt, 4));
  expected.push_back(I(op::Svar, 1, 1));
  expected.push_back(I(op::Jump));
  EXPECT_CODE(c.main, expected);
}

TEST(CompilerCode, CaseWithTwoItemsAndElse) {
  const Compiled c = MustCompile(Unit(
      "var x, y: integer;\r"
      "begin\r case x of\r 1: y := 1;\r 2: y := 2;\r else y := 3;\r end;\rend."));
  // Five Noops come before the selector and five after its Pops. With statements from 3, the
  // selector is pushed at 8 and the first item starts at 9.
  Code expected(5, I(op::Noop));
  expected.push_back(I(op::Gvar, 1, 0));
  // Each item compares a copy of the selector, which stays on the stack throughout. Items are
  // seven instructions long, so a mismatch in the first goes to 16 and in the second to 23, the
  // else part. A matched item jumps to 25, the Pops that removes the selector, so all paths leave
  // the stack level.
  for (const auto& [value, next] : {std::pair{1, 16}, std::pair{2, 23}}) {
    for (const auto& instruction : {I(op::Gvar, 0, 0), I(op::Pushs, kInt, value), I(op::Comp, 1), I(op::Jumpc, 0, next),
                                    I(op::Pushs, kInt, value), I(op::Svar, 1, 1), I(op::Jump, 0, 25)})
      expected.push_back(instruction);
  }
  for (const auto& instruction : {I(op::Pushs, kInt, 3), I(op::Svar, 1, 1), I(op::Pops)}) expected.push_back(instruction);
  for (int i = 0; i < 5; ++i) expected.push_back(I(op::Noop));
  expected.push_back(I(op::Jump));
  EXPECT_CODE(c.main, expected);
}

TEST(CompilerCode, ExitInsideForLoopPopsTheEndValue) {
  const Compiled c = MustCompile(Unit(
      "procedure P;\rvar i: integer;\rbegin\r for i := 1 to 3 do exit;\rend;\r"
      "begin\r P;\rend."));
  // The normal way out is 18, which pops the end value, then 19, which pops i. Exit jumps to 19
  // and so must pop the end value itself; otherwise 19 would drop the end value instead of i, and
  // Disc would take i for the return address.
  EXPECT_CODE(c.routines,
              (Code{I(op::Pushs, kInt, 0),                                            // local i
                    I(op::Pushs, kInt, 1), I(op::Svar, 0, -1), I(op::Pushs, kInt, 3),  // i := 1; end value
                    I(op::Gvar, 0, -1), I(op::Gvar, 0, -1), I(op::Comp, 5), I(op::Jumpc, 0, 18),
                    I(op::Pops), I(op::Jump, 0, 19),  // exit
                    I(op::Gvar, 0, -1),                                                // i before the step
                    I(op::Gvar, 0, -2), I(op::Pushs, kInt, 1), I(op::Opr, 2), I(op::Svar, 0, -3),
                    I(op::Gvar, 0, -2), I(op::Comp, 3), I(op::Jumpc, 0, 4),  // wrapped (before > after)?
                    I(op::Pops),                                             // end value
                    I(op::Pops), I(op::Disc, 0, 0)}));
}

TEST(CompilerCode, ContinueGoesToTheInnermostForIncrement) {
  const Compiled c = MustCompile(Unit(
      "var i, j, n: integer;\r"
      "begin\r for i := 1 to 2 do\r begin\r"
      "  for j := 1 to 2 do\r  begin\r   if j = 1 then continue;\r   n := n + 1;\r  end;\r"
      "  continue;\r end;\rend."));
  std::vector<std::pair<std::int32_t, std::int32_t>> jumps;  // (position, target)
  // The final Jump has A = 0 and is skipped, and the closing of an if is a Goto, so only the two
  // continues are collected. Positions are indexes into main, while targets are program addresses.
  for (std::size_t k = 0; k < c.main.size(); ++k)
    if (c.main[k].Opcode == op::Jump && c.main[k].A != 0) jumps.emplace_back(static_cast<std::int32_t>(k), c.main[k].A);
  ASSERT_EQ(jumps.size(), 2u) << Describe(c.main);
  const std::int32_t first = c.globals + 1;  // main statements start after the slots and the noop
  // Both continues land on "gvar" of their own loop variable, the first step of the increment.
  EXPECT_EQ(c.main[static_cast<std::size_t>(jumps[0].second - first)], I(op::Gvar, 1, 1)) << Describe(c.main);
  // The test at the top of the outer loop reads i with the same Gvar, but it lies before the inner
  // loop, so the order check below tells the two places apart.
  EXPECT_EQ(c.main[static_cast<std::size_t>(jumps[1].second - first)], I(op::Gvar, 1, 0)) << Describe(c.main);
  EXPECT_LT(jumps[0].second, jumps[1].second);
}

TEST(CompilerCode, RoutineWithTwoParametersAndThreeLocals) {
  const Compiled c = MustCompile(Unit(
      "procedure P(a, b: integer);\rvar x, y, z: integer;\rbegin\rend;\r"
      "begin\r P(1, 2);\rend."));
  // Each local gets a zero slot, and all three are popped before Disc. That leaves b at 0, a at -1
  // and the return address at -2, the same offset as in a routine without locals.
  EXPECT_CODE(c.routines, (Code{I(op::Pushs, kInt, 0), I(op::Pushs, kInt, 0), I(op::Pushs, kInt, 0), I(op::Pops),
                                I(op::Pops), I(op::Pops), I(op::Disc, 0, -2)}));
}

TEST(CompilerCode, FunctionResultAsVarArgumentAndLoopVariable) {
  const Compiled c = MustCompile(Unit(
      "procedure SetTo(var v: integer);\rbegin\r v := 7;\rend;\r"
      "function F: integer;\rbegin\r SetTo(result);\r for result := 1 to 2 do ;\rend;\r"
      "begin\r F;\rend."));
  // SetTo is instructions 0..3; F's body starts at 4.
  const Code f(c.routines.begin() + 4, c.routines.begin() + 11);
  // Moves reaches the result at -3: below the new slot lie the return address for SetTo and then
  // F's own. The pushed address 8 is the instruction after the Call at 7.
  EXPECT_CODE(f, (Code{I(op::Pushs, 5, 8), I(op::Incm, 0, 1), I(op::Moves, 0, -3), I(op::Call, 0, 0), I(op::Pops),
                       I(op::Decm, 0, 1), I(op::Pops)}));
  EXPECT_EQ(c.routines[11], I(op::Pushs, kInt, 1));
  EXPECT_EQ(c.routines[12], I(op::Svar, 0, -2));  // the result slot, below the return address
}

TEST(CompilerCode, BreakAndContinueInsideCaseDropTheSelector) {
  const Compiled c = MustCompile(Unit(
      "var i, n: integer;\r"
      "begin\r for i := 1 to 5 do\r  case i of\r   2: continue;\r   4: break;\r  end;\rend."));
  // Picks the jumps that directly follow a Pops. The Jump that closes each case item comes after
  // the leave's own Jump, so it is not counted. The first instruction of main is no Jump, so k - 1
  // is not evaluated for k = 0.
  std::vector<std::size_t> jumps;
  for (std::size_t k = 0; k < c.main.size(); ++k)
    if (c.main[k].Opcode == op::Jump && c.main[k].A != 0 && c.main[k - 1].Opcode == op::Pops) jumps.push_back(k);
  // Each of the two leaves pops exactly the selector (the end value stays for the loop).
  ASSERT_EQ(jumps.size(), 2u) << Describe(c.main);
  for (std::size_t k : jumps) EXPECT_NE(c.main[k - 2].Opcode, op::Pops) << Describe(c.main);
}

TEST(CompilerCode, StringLiteralsOfAUsedUnitGetProgramNumbers) {
  const Compiled c = MustCompile(Unit("uses Lib;\rvar s: string;\rbegin\r s := 'world';\r s := Hello;\rend."),
                                 {{"Lib", "unit Lib;\rfunction Hello: string;\rbegin\r result := 'hello';\rend;\rvar t: string;\rbegin\r t := 'main';\rend."}});
  // Collects the literals in program order: Lib's function, Lib's main block, then T's. If each
  // unit kept numbers from 0, 'hello' and 'world' would share one, so the lookup goes through the
  // table of the whole program.
  std::vector<std::string> loaded;
  for (const auto& instruction : c.program)
    if (instruction.Opcode == op::Lst) {
      ASSERT_GE(instruction.A, 0);
      ASSERT_LT(instruction.A, static_cast<std::int32_t>(c.strings.size()));
      loaded.push_back(c.strings[static_cast<std::size_t>(instruction.A)]);
    }
  EXPECT_EQ(loaded, (std::vector<std::string>{"hello", "main", "world"}));
}

}  // namespace
}  // namespace qorvex::test

namespace qorvex::test {
namespace {

TEST(CompilerCode, ExternalStubs) {
  const Compiled c = MustCompile(Unit(
      "procedure Ext(a: integer); external;\r"
      "function ExtF(a, b: integer): integer; external of object;\r"
      "begin\rend."));
  // B of Calex is the number of parameters, 1 and 2. The stub of object pushes a Pointer slot and
  // pops it again before Disc, so the return address is still found just below the parameters.
  EXPECT_CODE(c.routines, (Code{I(op::Calex, 0, 0, 1), I(op::Disc, 0, -1), I(op::Pushs, ScriptType::Pointer, 0),
                                I(op::Calex, 3, 0, 2), I(op::Pops), I(op::Disc, 0, -2)}));
}

TEST(CompilerCode, SetExternalProcBindsByNameWithoutRegardToCase) {
  TQorScript_Parser parser;
  parser.OnGetUnitSource = [](TQorScript_Parser&, const std::string&, std::string& text) {
    text = "unit System;\rbegin\rend.";
    return true;
  };
  parser.SetSource(Unit("procedure Ext; external;\rfunction Obj: integer; external of object;\rbegin\rend."));
  ASSERT_TRUE(parser.Compile());
  // The two bodies differ, so the procs keep separate addresses even where a linker merges
  // identical functions. Neither is run here.
  const TScriptHostProc first = [](TScriptHostCall&) {};
  const TScriptHostProc second = [](TScriptHostCall& call) { call.Fail("second"); };
  EXPECT_EQ(parser.SetExternalProc(first, "EXT"), 1);
  EXPECT_EQ(parser.SetExternalProc(second, "obj"), 1);
  EXPECT_EQ(parser.SetExternalProc(first, "Missing"), 0);
  // The unit's own externals come last, after System's.
  const std::int32_t count = parser.ProgramExternals.Count();
  // Keeps count - 2 from going negative below.
  ASSERT_GE(count, 2);
  const TQorScript_ExternalMethodEntry* own = parser.ProgramExternals.Get(count - 2);
  std::vector<TScriptHostProc> bound;
  // An entry's Index is the position of its Calex in the code, and A of that instruction leads
  // back to the bound proc. Comparing both in order shows that neither name was bound to the
  // other's stub.
  for (std::int32_t k = count - 2; k < count; ++k) {
    const TQorScript_Instruction* calex = parser.Code.Get(parser.ProgramExternals.Get(k)->Index);
    ASSERT_EQ(calex->Opcode, op::Calex);
    bound.push_back(FindScriptHostProc(calex->A));
  }
  EXPECT_EQ(bound, (std::vector<TScriptHostProc>{first, second}));
  EXPECT_EQ(own->Name, "ext");
  EXPECT_EQ(own->UnitName, "T");
}

}  // namespace
}  // namespace qorvex::test

namespace qorvex::test {
namespace {

TEST(CompilerCode, TwoPrecedenceLevelsLeftToRight) {
  const Compiled c = MustCompile(Unit(
      "var a, b, c, d, i: integer;\r f: single;\r"
      "begin\r if a < b or c < d then i := -2 * 3;\r f := 1.5 + 2;\r i := 1.5;\rend."));
  // Comparison and "or" share one level, so the condition is ((a < b) or c) < d. Negation comes
  // after the product: -2 * 3 is -(2 * 3). A Single literal is stored as its bit pattern,
  // 0x3FC00000 for 1.5, and no conversion instruction is emitted for mixing it with an integer or
  // storing it in i. An if without else still ends with a Goto, here to the next instruction.
  EXPECT_CODE(c.main, (Code{I(op::Gvar, 1, 0), I(op::Gvar, 1, 1), I(op::Comp, 2), I(op::Gvar, 1, 2), I(op::Opr, 7),
                            I(op::Gvar, 1, 3), I(op::Comp, 2), I(op::Pushs, kInt, 0), I(op::Comp, 6),
                            I(op::Jumpc, 0, 23), I(op::Pushs, kInt, 2), I(op::Pushs, kInt, 3), I(op::Opr, 4),
                            I(op::Opr, 1), I(op::Svar, 1, 4), I(op::Goto, 0, 23),  // statements start at 7
                            I(op::Pushs, ScriptType::Single, 0x3FC00000), I(op::Pushs, kInt, 2), I(op::Opr, 2),
                            I(op::Svar, 1, 5), I(op::Pushs, ScriptType::Single, 0x3FC00000), I(op::Svar, 1, 4),
                            I(op::Jump)}));
}

TEST(CompilerCode, WhileAndRepeatLoops) {
  const Compiled c = MustCompile(Unit(
      "var i: integer;\r"
      "begin\r while i < 3 do begin i := i + 1; break; end;\r repeat i := i - 1 until i = 0;\rend."));
  // Statements start at 2 (one global slot and the noop).
  EXPECT_CODE(c.main, (Code{I(op::Gvar, 1, 0), I(op::Pushs, kInt, 3), I(op::Comp, 2), I(op::Pushs, kInt, 0),
                            I(op::Comp, 6), I(op::Jumpc, 0, 14), I(op::Gvar, 1, 0), I(op::Pushs, kInt, 1),
                            I(op::Opr, 2), I(op::Svar, 1, 0), I(op::Jump, 0, 14), I(op::Goto, 0, 2),
                            // repeat: top at 14
                            I(op::Gvar, 1, 0), I(op::Pushs, kInt, 1), I(op::Opr, 3), I(op::Svar, 1, 0),
                            I(op::Gvar, 1, 0), I(op::Pushs, kInt, 0), I(op::Comp, 1), I(op::Pushs, kInt, 0),
                            I(op::Comp, 6), I(op::Jumpc, 0, 14), I(op::Jump)}));
}

}  // namespace
}  // namespace qorvex::test
