// Symbols, types and scopes: hashing, compatibility, constants and visibility.
#include <gtest/gtest.h>

#include "compiler_fixture.h"
#include "script/symbols.h"
#include "script/type_groups.h"
#include "script/value.h"

namespace qorvex::test {
namespace {

namespace op = Opcode;

// Each step rotates the hash left by 7 bits and adds the next character, so "ab" gives 97 * 128 +
// 98 = 12514.
TEST(CompilerSymbols, NameHashRotatesBySevenBits) {
  EXPECT_EQ(NameHash("ab"), 97u * 128 + 98);
  EXPECT_EQ(NameHash(""), 0u);
  // Past four characters the first one wraps round the 32 bits.
  std::uint32_t expected = 0;
  // The right shift by 25 brings the 7 bits pushed out on the left back in at the bottom; a plain
  // shift would lose them from the fifth character on.
  for (int i = 0; i < 6; ++i) expected = ((expected << 7) | (expected >> 25)) + 'z';
  EXPECT_EQ(NameHash("zzzzzz"), expected);
}

struct CompatibleCase {
  int first;
  int second;
  // scsNone asks about the two types alone, with no operator between them.
  TQorScript_Symbol op;
  bool strict;
  bool expected;
};

// The order of the two types matters: 9 with 7 passes under scsPlus, while 7 with 9 fails, which
// is the "2 + 1.5" of the IntegerPlusFloat message case. The operator matters too: 13 with 13
// passes for scsUnEqual but not for scsMinus.
TEST(CompilerSymbols, CompatibilityTable) {
  const CompatibleCase cases[] = {
      {9, 7, scsPlus, false, true},    // float left, integer right
      {7, 9, scsPlus, false, false},   // integer left, float right
      {9, 7, scsNone, true, false},    // strict: floats take floats only
      {2, 8, scsMod, false, true},     {9, 9, scsMod, false, false},   {9, 9, scsSlash, false, true},
      {13, 14, scsPlus, false, true},  {13, 13, scsMinus, false, false}, {14, 13, scsNone, false, false},
      {13, 7, scsNone, false, false},  {15, 16, scsEqual, false, true}, {16, 15, scsSmaller, false, false},
      {1, 13, scsStar, false, true},   {0, 7, scsNone, false, false},   {7, 2, scsXor, false, true},
      {13, 13, scsUnEqual, false, true},
  };
  // The row's values are printed on failure, since all rows share one EXPECT and the loop carries
  // on after a mismatch.
  for (const CompatibleCase& c : cases)
    EXPECT_EQ(Compatible(c.first, c.second, c.op, c.strict), c.expected)
        << c.first << " " << c.second << " " << SymbolName(c.op);
}

// A code without a group gives 0. The row for 129 shows that the high bit is not masked off: code
// 1 gives group 2, but 128 + 1 gives 0.
TEST(CompilerSymbols, TypeGroups) {
  const std::pair<std::uint8_t, std::uint8_t> groups[] = {{1, 2},  {2, 3},   {3, 4},   {4, 5},  {5, 6},  {6, 7},
                                                          {17, 8}, {7, 9},   {8, 10},  {9, 11}, {24, 12}, {10, 13},
                                                          {19, 14}, {13, 15}, {25, 16}, {129, 0}, {0, 0}};
  for (const auto& [code, group] : groups) EXPECT_EQ(TypeGroup(code), group) << int(code);
}

// Out-of-range values are cut to the type's width without an error: 300 - 256 = 44 for the byte,
// and $12345 keeps its low 16 bits, $2345. A single constant takes an integer literal, although
// assigning 1 to a single variable is a type error.
TEST(CompilerSymbols, ConstantsHoldTheirTypesValues) {
  const Compiled c = CompileScript(
      "unit T;\rconst b: byte = 300;\r s: single = 2;\r w: word = $12345;\r t: string = 'x';\rbegin\rend.");
  ASSERT_TRUE(c.ok);
  // The main block creates the constants' slots after System's.
  const std::size_t first = static_cast<std::size_t>(c.program[0].A + c.systemGlobals + c.globals - 4);
  EXPECT_EQ(c.program[first], I(op::Pushs, ScriptType::Byte, 44));
  EXPECT_EQ(c.program[first + 1], I(op::Pushs, ScriptType::Single, 0x40000000));  // 2.0f
  EXPECT_EQ(c.program[first + 2], I(op::Pushs, ScriptType::Word, 0x2345));
  EXPECT_EQ(c.program[first + 3].Opcode, op::Pushs);
  EXPECT_EQ(c.program[first + 4].Opcode, op::Lst);
}

TEST(CompilerSymbols, LocalHidesGlobalAndVariableBeatsConstant) {
  const Compiled c = CompileScript(
      "unit T;\rvar x: integer;\rconst x: integer = 5;\r"
      "procedure P;\rvar x: integer;\rbegin\r x := 1;\rend;\r"
      "begin\r x := 2;\r P;\rend.");
  ASSERT_TRUE(c.ok) << (c.messages.empty() ? "" : c.messages[0].text);
  // Index 2 because the routine first creates x and pushes the 1.
  EXPECT_EQ(c.routines[2], I(op::Svar, 0, -1));  // the local, relative to the top
  // The variable is declared before the constant, so it holds slot 0 once System's globals are
  // taken off; slot 1 would mean that the constant was chosen.
  EXPECT_EQ(c.main[1], I(op::Svar, 1, 0));       // the global variable, not the constant
}

// A nested routine cannot reach the enclosing routine's local variables; its parameters are
// another matter, as the next test shows. The hiding must end with the nested routine, or Outer's
// own body could not assign a.
TEST(CompilerSymbols, EnclosingLocalsHiddenInNestedRoutineVisibleAfterIt) {
  const Compiled hidden = CompileScript(
      "unit T;\rprocedure Outer;\rvar a: integer;\r procedure B;\r begin\r  a := 1;\r end;\rbegin\rend;\rbegin\rend.");
  ASSERT_FALSE(hidden.messages.empty());
  EXPECT_EQ(hidden.messages[0].text, "Unkown identifer: a");
  const Compiled visible = CompileScript(
      "unit T;\rprocedure Outer;\rvar a: integer;\r procedure B;\r begin\r end;\rbegin\r a := 1;\r B;\rend;\rbegin\r Outer;\rend.");
  EXPECT_TRUE(visible.ok) << (visible.messages.empty() ? "" : visible.messages[0].text);
}

TEST(CompilerSymbols, NestedRoutinePassesEnclosingParametersAsHiddenVarArguments) {
  const Compiled c = CompileScript(
      "unit T;\rprocedure A(p: integer);\r procedure B(q: integer);\r begin\r  p := q;\r end;\rbegin\r B(3);\rend;\r"
      "begin\r A(1);\rend.");
  ASSERT_TRUE(c.ok) << (c.messages.empty() ? "" : c.messages[0].text);
  // B takes q and a hidden var p: assigning p stores through the alias in place.
  const std::vector<TQorScript_Instruction> b{I(op::Incm, 0, 1), I(op::Copys, 1, -2), I(op::Copys, 0, 0, -1),
                                              I(op::Pops), I(op::Disc, 0, -2)};
  EXPECT_EQ(std::vector<TQorScript_Instruction>(c.routines.begin(), c.routines.begin() + 5), b) << Describe(c.routines);
  // A calls B with 3 and an alias of its own p, removed with decm.
  const std::vector<TQorScript_Instruction> call{I(op::Pushs, 5, 10), I(op::Pushs, ScriptType::Integer, 3),
                                                 I(op::Incm, 0, 1), I(op::Moves, 0, -3), I(op::Call, 0, 0),
                                                 I(op::Pops), I(op::Decm, 0, 1), I(op::Pops), I(op::Pops),
                                                 I(op::Disc, 0, -1)};
  EXPECT_EQ(std::vector<TQorScript_Instruction>(c.routines.begin() + 5, c.routines.end()), call) << Describe(c.routines);
}

// B is compiled while A is known by its heading only, so the address in B's Call has to be filled
// in once A's body begins.
TEST(CompilerSymbols, NestedRoutineCallingItsEncloserBeforeItsBodyIsPatched) {
  const Compiled c = CompileScript(
      "unit T;\rprocedure A;\r procedure B;\r begin\r  A;\r end;\rbegin\r B;\rend;\rbegin\r A;\rend.");
  ASSERT_TRUE(c.ok) << (c.messages.empty() ? "" : c.messages[0].text);
  // B is first (0..4); A's body starts at 5, and B's call of A names it.
  EXPECT_EQ(c.routines[1], I(op::Call, 0, 5)) << Describe(c.routines);
}

// Both declarations of Base must end up as one type, or the Derived built on it would not find
// Get. Get is looked up on Derived and found in its base.
TEST(CompilerSymbols, ForwardClassCompletedIsOneTypeAndBaseMethodsAreFound) {
  const Compiled c = CompileScript(
      "unit T;\rtype Base = class;\r Base = class public function Get: integer; end;\r"
      " Derived = class(Base) end;\rvar d: Derived;\r i: integer;\rbegin\r i := d.Get;\rend.");
  ASSERT_TRUE(c.ok) << (c.messages.empty() ? "" : c.messages[0].text);
  // Get gets one stub of two instructions, and Derived adds none of its own.
  ASSERT_EQ(c.routines.size(), 2u);
  EXPECT_EQ(c.routines[0], I(op::Calex, 1, 0, 1));
  EXPECT_EQ(c.routines[1], I(op::Disc, 0, -1));
}

// The switch in force at the declaration decides, not the one at the end of the unit, where the
// warning would be due.
TEST(CompilerSymbols, WarningsOffBeforeASectionSilencesItsVariablesForGood) {
  const Compiled c = CompileScript("unit T;\r{$WARNINGS OFF}\rvar a: integer;\r{$WARNINGS ON}\rvar b: integer;\rbegin\rend.");
  ASSERT_EQ(c.messages.size(), 1u);
  EXPECT_EQ(c.messages[0].text, "Variable b is declared, but not used");
}

}  // namespace
}  // namespace qorvex::test
