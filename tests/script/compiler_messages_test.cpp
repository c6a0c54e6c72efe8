// Compiler messages: the first error of each snippet, with its text and line.
#include <gtest/gtest.h>

#include "compiler_fixture.h"

namespace qorvex::test {
namespace {

struct MessageCase {
  // Becomes part of the test's name through CaseName, so it must be unique and hold only letters,
  // digits and underscores, as googletest demands.
  const char* name;
  std::string body;  // follows "unit T;" and a CR, so it starts on line 2
  // Compared as a whole string, so spelling, quotes and spacing must be exactly what the parser
  // emits.
  std::string message;
  // Counted from 1 by CR in the text where the error arises. For an error inside a used unit that
  // is the used unit's own text, which is why WrongUnitName expects 1.
  int line;
};

class CompilerErrors : public testing::TestWithParam<MessageCase> {};

// Looks only at the first message of kind mkError: warnings or hints before it and follow-up
// errors after it do not matter. A case that needs the whole message list belongs in a TEST of its
// own below.
TEST_P(CompilerErrors, ReportsTheFirstErrorWithItsLine) {
  const MessageCase& c = GetParam();
  // Every case gets the same unit map, but only WrongUnitName asks for the unit in it. The header
  // there says Other, so the lookup succeeds and the name check fails. Any other unit name, such
  // as Missing, is not found.
  const Compiled compiled = CompileScript("unit T;\r" + c.body, {{"Wrong", "unit Other;\rbegin\rend."}});
  EXPECT_FALSE(compiled.ok);
  const auto error = std::find_if(compiled.messages.begin(), compiled.messages.end(),
                                  [](const CompilerMessage& m) { return m.kind == mkError; });
  // Stops here when there is no error, since the next lines dereference the iterator.
  ASSERT_NE(error, compiled.messages.end());
  EXPECT_EQ(error->text, c.message);
  EXPECT_EQ(error->line, c.line);
}

const MessageCase kErrorCases[] = {
    {"UnknownName", "begin\r x := 1;\rend.", "Unkown identifer: x", 3},
    {"IntegerIntoSingle", "var s: single;\rbegin\r s := 1;\rend.", "Type dismatch!", 4},
    {"IntegerPlusFloat", "var i: integer;\rbegin\r i := 2 + 1.5;\rend.", "Type dismatch or operation not available for var type!", 4},
    {"StringTimesString", "var s: string;\rbegin\r s := 'a' * 'b';\rend.", "Type dismatch or operation not available for var type!", 4},
    {"CaseWithoutItems", "var i: integer;\rbegin\r case i of\r end;\rend.", "Expression expected, but found end instead", 5},
    {"CaseLabelType", "var i: integer;\rbegin\r case i of\r 'a': ;\r end;\rend.", "Incompatible types", 5},
    {"ContinueInWhile", "begin\r while 1 do continue;\rend.", "No continue allowed here! Continue only allowed in for - loops", 3},
    {"BreakOutsideLoop", "begin\r break;\rend.", "No break allowed here! Break only allowed in loops", 3},
    {"VariableRedefined", "var x: integer;\rvar x: integer;\rbegin\rend.", "Variable redefined: x", 3},
    {"LocalNamedLikeRoutine", "procedure P;\rvar P: integer;\rbegin\rend;\rbegin\rend.", "Variable name already used", 3},
    {"LocalNamedLikeParameter", "procedure P(a: integer);\rvar a: integer;\rbegin\rend;\rbegin\rend.", "Variable name already used", 3},
    {"LocalNamedLikeType", "procedure P;\rvar integer: byte;\rbegin\rend;\rbegin\rend.", "Variable name already used", 3},
    {"UnknownVariableType", "var x: foo;\rbegin\rend.", "Unknown variable type for x: foo", 2},
    {"UnknownConstantType", "const c: foo = 1;\rbegin\rend.", "Unknown constant type: foo", 2},
    {"PointerConstant", "const p: pointer = nil;\rbegin\rend.", "Value dismatches with type of p : nil", 2},
    {"NegativeConstant", "const c: integer = -1;\rbegin\rend.", "Value dismatches with type of c : -", 2},
    {"LocalConstantLikeGlobal", "const c: integer = 1;\rprocedure P;\rconst c: integer = 2;\rbegin\rend;\rbegin\rend.", "Constant redefined: c", 4},
    {"UnknownAliasedType", "type A = foo;\rbegin\rend.", "Unknown type: foo", 2},
    {"TypeRedefined", "type integer = byte;\rbegin\rend.", "Type decleration redefined: integer", 2},
    {"RoutineLikeVariable", "procedure P;\rvar v: integer;\rbegin\r v := 1;\rend;\rprocedure v;\rbegin\rend;\rbegin\rend.", "Procedure name redefined", 7},
    {"ProcedureRedefined", "procedure P;\rbegin\rend;\rprocedure P;\rbegin\rend;\rbegin\rend.", "Procedure redefined: p", 5},
    {"FunctionRedefined", "function F: integer;\rbegin\rend;\rfunction F: integer;\rbegin\rend;\rbegin\rend.", "Function redefined: f", 5},
    {"UnknownReturnType", "function F: foo;\rbegin\rend;\rbegin\rend.", "Unkown return type for function f: foo", 2},
    {"UnknownParameterType", "procedure P(a: foo);\rbegin\rend;\rbegin\rend.", "Unknown parameter type for a: foo", 2},
    {"ParameterTwice", "procedure P(a, a: integer);\rbegin\rend;\rbegin\rend.", "Parameter name already used", 2},
    {"LocalExternal", "procedure P;\rvar x: integer external;\rbegin\rend;\rbegin\rend.", "only global variables can be external", 3},
    {"LocalPublic", "procedure P;\rvar x: integer public;\rbegin\rend;\rbegin\rend.", "only global variables can be public", 3},
    {"ProcedureAsValue", "procedure P;\rbegin\rend;\rvar i: integer;\rbegin\r i := P;\rend.", "procedures do not have a return value", 7},
    {"AssignToConstant", "const c: integer = 1;\rbegin\r c := 2;\rend.", "No constant is allowed here", 4},
    {"ConstantAsVarArgument", "procedure P(var v: integer);\rbegin\rend;\rconst c: integer = 1;\rbegin\r P(c);\rend.", "Parameter \"v\" must be a variable", 7},
    {"RoutineAsVarArgument", "procedure P(var v: integer);\rbegin\rend;\rbegin\r P(P);\rend.", "Parameter \"v\" must be a variable", 6},
    {"UnknownVarArgument", "procedure P(var v: integer);\rbegin\rend;\rbegin\r P(q);\rend.", "unknown identifer for parameter v: q", 6},
    {"VarArgumentOtherType", "procedure P(var v: integer);\rbegin\rend;\rvar b: byte;\rbegin\r P(b);\rend.", "Types of actual and formal var parameters must be identical", 7},
    {"ValueArgumentType", "procedure P(v: integer);\rbegin\rend;\rbegin\r P('x');\rend.", "Type dismatch!", 6},
    {"FloatLoopVariable", "var f: single;\rbegin\r for f := 1.0 to 2 do ;\rend.", "Only ordinary types are allowed here", 4},
    {"FloatLoopEnd", "var i: integer;\rbegin\r for i := 1 to 2.5 do ;\rend.", "Declarations are not compatible", 4},
    {"LoopWithoutVariable", "procedure P;\rbegin\rend;\rbegin\r for P to 2 do ;\rend.", "You must use a variable in a for-loop", 6},
    {"ParameterAsLoopVariable", "procedure P(a: integer);\rbegin\r for a := 1 to 2 do ;\rend;\rbegin\rend.", "You must use a variable in a for-loop", 4},
    {"MissingDot", "begin\rend", "\".\" expected, but found scsIdentifier instead", 3},
    {"ExpectedEnd", "begin\r 1;\rend.", "\"end\" expected, but found scsIntegerValue instead", 3},
    {"ExpectedColon", "var x integer;\rbegin\rend.", "\":\" expected, but found scsIdentifier instead", 2},
    {"UnitUsesItself", "uses T;\rbegin\rend.", "Unit reused: T", 2},
    {"UnitListedTwice", "uses System, System;\rbegin\rend.", "Unit reused: System", 2},
    {"MissingUnit", "uses Missing;\rbegin\rend.", "Could not find unit Missing", 2},
    {"WrongUnitName", "uses Wrong;\rbegin\rend.", "Unexpected unit name: Other - expected Wrong instead", 1},
    {"NestedRoutineFromOutside", "procedure A;\r procedure Inner;\r begin\r end;\rbegin\rend;\rprocedure B;\rbegin\r Inner;\rend;\rbegin\rend.", "Unknown identifer: Inner", 10},
    {"UnknownDirective", "{$FOO}\rbegin\rend.", "Unknown compiler declaration: FOO", 2},
    {"BadSwitch", "{$WARNINGS maybe}\rbegin\rend.", "Declaration option invalid. Must be ON or OFF but found maybe instead", 2},
    {"MissingInclude", "{$INCLUDE Nope}\rbegin\rend.", "Could not find include source: Nope", 2},
    {"UnusableCharacter", "begin\r [\rend.", "Unexpected end of file", 3},
    {"NotOperator", "var b: byte;\rbegin\r b := not b;\rend.", "scsIdentifier, \"(\", scsStringValue expected, but found not instead", 4},
    {"ForwardClassIncomplete", "type C = class;\rbegin\rend.", "Class is not fully declared: C", 2},
    {"ForwardTwice", "type C = class;\r C = class;\rbegin\rend.", "Class declaration already forwarded: C", 3},
    {"ClassRedefined", "type C = class end;\r C = class end;\rbegin\rend.", "Class type redefined: \"C\"", 3},
    {"UnknownBaseClass", "type C = class(Foo) end;\rbegin\rend.", "Could not find base class \"Foo\"", 2},
    {"OfObjectInClass", "type C = class public procedure M; external of object; end;\rbegin\rend.", "Of delcaration not allowed here", 2},
    {"UnknownMethod", "type C = class public procedure M; end;\rvar obj: C;\rbegin\r obj.N;\rend.", "unknown class procedure \"N\"", 5},
};

std::string CaseName(const testing::TestParamInfo<MessageCase>& param) { return param.param.name; }

// The name function replaces googletest's running numbers, so one row can be run with a filter
// such as Messages/CompilerErrors.ReportsTheFirstErrorWithItsLine/UnknownName, and adding a row
// does not rename the others.
INSTANTIATE_TEST_SUITE_P(Messages, CompilerErrors, testing::ValuesIn(kErrorCases), CaseName);

// The table's MissingDot row checks the first message; this one fixes that exactly one closing
// message follows it. The size is asserted first so that index 1 exists.
TEST(CompilerMessages, MissingDotThenCannotCompile) {
  const Compiled compiled = CompileScript("unit T;\rbegin\rend");
  ASSERT_EQ(compiled.messages.size(), 2u);
  EXPECT_EQ(compiled.messages[1].text, "Can not compile code because it has errors");
}

// A hint does not fail the compile. Comparing the whole vector also proves that nothing else was
// reported. The hint carries the line of the ignored text: "unit T;" is 1, "begin" 2, "end." 3 and
// "more" 4.
TEST(CompilerMessages, CodeAfterLastEndIsAHint) {
  const Compiled compiled = CompileScript("unit T;\rbegin\rend.\rmore");
  EXPECT_TRUE(compiled.ok);
  EXPECT_EQ(compiled.messages, (std::vector<CompilerMessage>{{mkHint, "Code after last end is ignored", "T", 4}}));
  // With hints off the same trailing text gives no message at all.
  EXPECT_TRUE(CompileScript("unit T;\r{$HINTS OFF}begin\rend.\rmore").messages.empty());
}

// Three variables, three outcomes: a is never used and warns with the line of its declaration, b
// counts as used because it is assigned, and c stays silent because warnings were off where it was
// declared, even though they are on again by the end of the unit.
TEST(CompilerMessages, UnusedVariablesWarnUnlessSwitchedOff) {
  const Compiled compiled = CompileScript("unit T;\rvar a, b: integer;\r{$WARNINGS OFF}\rvar c: integer;\r{$WARNINGS ON}\rbegin\r b := 1;\rend.");
  EXPECT_TRUE(compiled.ok);
  EXPECT_EQ(compiled.messages, (std::vector<CompilerMessage>{{mkWarning, "Variable a is declared, but not used", "T", 2}}));
}

// The source holds only blanks and a comment, so the parser finds no token to complain about. The
// caller learns of the failure from ok alone.
TEST(CompilerMessages, EmptySourceFailsSilently) {
  const Compiled compiled = CompileScript(" (* nothing *) ");
  EXPECT_FALSE(compiled.ok);
  EXPECT_TRUE(compiled.messages.empty());
}

TEST(CompilerMessages, ErrorInUsedUnitNamesThatUnit) {
  const Compiled compiled = CompileScript("unit T;\ruses Lib;\rbegin\rend.", {{"Lib", "unit Lib;\rbegin\r x := 1;\rend."}});
  EXPECT_EQ(compiled.messages, (std::vector<CompilerMessage>{{mkError, "Unkown identifer: x", "Lib", 3},
                                                             {mkError, "Could not parse unit Lib", "T", 2}}));
}

// Each open bracket takes the parser one level deeper, so 5000 of them must hit its nesting limit
// before the call stack runs out. The brackets are balanced, which leaves the depth as the only
// thing wrong with the source.
TEST(CompilerMessages, DeepNestingIsAnErrorNotACrash) {
  const Compiled compiled = CompileScript("unit T;\rvar i: integer;\rbegin\r i := " + std::string(5000, '(') + "1" +
                                          std::string(5000, ')') + ";\rend.");
  EXPECT_FALSE(compiled.ok);
  // The parser has to give up at once here: an error repeated at each level on the way out would
  // fill the list. Unlike after a missing dot, no closing "Can not compile" message follows.
  ASSERT_EQ(compiled.messages.size(), 1u) << "one error, not one per open bracket";
  EXPECT_EQ(compiled.messages[0].text, "Expression or statement nested too deeply");
}

}  // namespace
}  // namespace qorvex::test

namespace qorvex::test {
namespace {

// Routine nesting is limited too, and it reports the same text as nested expressions.
TEST(CompilerMessages, DeeplyNestedRoutinesAreAnErrorNotACrash) {
  std::string source = "unit T;\r";
  // No heading is followed by a body, so each procedure is declared inside the one before it: P1
  // in P0, P2 in P1, and so on to 3000 levels.
  for (int i = 0; i < 3000; ++i) source += "procedure P" + std::to_string(i) + ";\r";
  const Compiled compiled = CompileScript(source + "begin\rend;\rbegin\rend.");
  EXPECT_FALSE(compiled.ok);
  // Only the first message is fixed. The source has a single routine body for 3000 headings, so
  // the number of later messages is left open, but there must be one to index.
  ASSERT_FALSE(compiled.messages.empty());
  EXPECT_EQ(compiled.messages[0].text, "Expression or statement nested too deeply");
}

}  // namespace
}  // namespace qorvex::test
