// Runs tools/qorscript on the sample units and on generated ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/source_tree.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::ToolResult;
using test::WriteFileBytes;

const fs::path kSamples = test::SourceTreePath("tests/script/samples");

class Qorscript : public testing::Test {
 protected:
  ToolResult Run(const std::vector<std::string>& args) { return test::RunTool("qorscript", args, scratch); }

  TempDir scratch;
  TempDir dir;
};

struct SampleCase {
  const char* file;
  std::string output;
};

class QorscriptSamples : public Qorscript, public testing::WithParamInterface<SampleCase> {};

TEST_P(QorscriptSamples, PrintsTheExpectedLines) {
  const ToolResult result = Run({(kSamples / GetParam().file).string()});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, GetParam().output);
}

const SampleCase kSampleCases[] = {
    {"fib.qsc", "6765\n"},
    {"for_end_values.qsc", "1\n1\n2\n3\n4\n0\n"},
    {"swap.qsc", "right left\n"},
    {"branches.qsc", "one\ntwo\nmany\nnegative zero positive\n"},
    {"break_continue.qsc", "4 8\n"},
    // two precedence levels, exit from a for loop in a function and from the main block,
    // continue in a while loop going to the enclosing for loop's step
    {"expressions.qsc", "-6\nno\n8\n3.5\n3 4\n"},
    // break and continue in case branches; byte loops that end at the type's limit with the
    // variable wrapped; a nested routine reading, assigning and passing on its encloser's
    // parameters.
    {"mended.qsc", "8 25\n6 0\n256 0\n6 255\n17\n22\n"},
    // fib(20), a product that wraps at 32 bits, recursion 1000 calls deep.
    {"recursion.qsc", "6765\n3628800\n1932053504\n1000\n"},
    // integer loops ending at the type's limits, shortint and word loop variables (typed
    // constants keep their type) wrapping at theirs.
    {"for_limits.qsc", "3 -2147483648\n2 2147483647\n8 -128\n3 65535\n"},
    // a byte and a word variable holding integer values step past their declared limits: only
    // a real wrap ends a loop early.
    {"for_wider_value.qsc", "301 301\n70001 70001\n"},
    // break and continue of an inner for loop inside case branches, an outer loop left by
    // break with its variable kept, break in while and repeat, continue in a while loop
    // going to the enclosing for loop's step.
    {"loop_exits.qsc", "16 9 9\n15\n3 3\n3\n"},
    // exit inside a case branch inside a for loop, in a function and in the main block.
    {"exit_in_case.qsc", "4 -1\nexit at 3\n"},
    // the function result passed as a var argument and used as the for variable.
    {"result_as_variable.qsc", "10\n"},
    // a routine nested two deep reads a value parameter and assigns a var parameter of its
    // outermost encloser; the middle one passes both on as var arguments.
    {"nested_routines.qsc", "a=213 b=212\n319332\ng=212\n"},
    // three unit files: Tally is used by Main and by Greetings and compiled once, inside
    // Greetings, so both count into its one global and it finds Console through Greetings;
    // each unit's strings print from the one table.
    {"units/Main.qsc", "units: hello Ada #1\nhello Bob #2\n7 tally\n"},
};

std::string SampleName(const testing::TestParamInfo<SampleCase>& param) {
  return fs::path(param.param.file).stem().string();
}

INSTANTIATE_TEST_SUITE_P(Samples, QorscriptSamples, testing::ValuesIn(kSampleCases), SampleName);

TEST_F(Qorscript, CompileErrorsGoToStandardErrorWithExitCode1) {
  WriteFileBytes(dir.path() / "Bad.qsc", "unit Bad;\ruses Console;\rbegin\r x := 1;\rend.");
  const ToolResult result = Run({dir.file("Bad.qsc")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Bad(4): Unkown identifer: x\n");
}

TEST_F(Qorscript, ErrorBeforeTheUnitNameIsKnownNamesTheFile) {
  WriteFileBytes(dir.path() / "Keyword.qsc", "unit Var;\rbegin\rend.");
  const ToolResult result = Run({dir.file("Keyword.qsc")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Keyword(1): scsIdentifier expected, but found var instead\n");
  // In a used unit file the name it was used by stands in.
  WriteFileBytes(dir.path() / "User.qsc", "unit User;\ruses Lib;\rbegin\rend.");
  WriteFileBytes(dir.path() / "Lib.qsc", "\runit;\rbegin\rend.");
  const ToolResult used = Run({dir.file("User.qsc")});
  EXPECT_EQ(used.exitCode, 1);
  EXPECT_EQ(used.err, "Lib(2): scsIdentifier expected, but found ; instead\nUser(2): Could not parse unit Lib\n");
}

TEST_F(Qorscript, RunTimeErrorGoesToStandardErrorWithExitCode2) {
  WriteFileBytes(dir.path() / "Fails.qsc",
                 "unit Fails;\ruses Console;\rprocedure Missing; external;\rbegin\r WriteLn('before');\r Missing;\r"
                 " WriteLn('after');\rend.");
  const ToolResult result = Run({dir.file("Fails.qsc")});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "before\n");
  EXPECT_EQ(result.err, "Error in opr: calex External method is not assigned\n");
}

struct FailingSample {
  const char* file;
  std::string output;
  std::string error;
};

class QorscriptFailingSamples : public Qorscript, public testing::WithParamInterface<FailingSample> {};

TEST_P(QorscriptFailingSamples, StopWithTheRunTimeError) {
  const ToolResult result = Run({(kSamples / GetParam().file).string()});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, GetParam().output);
  EXPECT_EQ(result.err, GetParam().error);
}

const FailingSample kFailingSamples[] = {
    // A failure six calls deep, each call holding two var parameters: the shared records are
    // freed once (the ASan build checks it).
    {"var_parameters_fail.qsc", "", "Error in opr: opr   Division by zero\n"},
    // Recursion without end stops at the stack limit.
    {"deep_recursion.qsc", "start\n", "Error in opr: pushs Stack overflow\n"},
};

std::string FailingSampleName(const testing::TestParamInfo<FailingSample>& param) {
  return fs::path(param.param.file).stem().string();
}

INSTANTIATE_TEST_SUITE_P(Samples, QorscriptFailingSamples, testing::ValuesIn(kFailingSamples), FailingSampleName);

TEST_F(Qorscript, UsedUnitsAreFilesBesideFoundWithoutRegardToCase) {
  WriteFileBytes(dir.path() / "Main.qsc", "unit Main;\ruses Console, mylib;\rbegin\r WriteLn(Greeting('you'));\rend.");
  // The used unit's main block is compiled but never runs.
  WriteFileBytes(dir.path() / "MyLib.qsc",
                 "unit MyLib;\ruses Console;\rfunction Greeting(name: string): string;\rbegin\r"
                 " result := 'hello ' + name;\rend;\rbegin\r WriteLn('never');\rend.");
  const ToolResult result = Run({dir.file("Main.qsc")});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "hello you\n");
}

TEST_F(Qorscript, UnitFilesUsingEachOtherAreACompileError) {
  WriteFileBytes(dir.path() / "Main.qsc", "unit Main;\ruses Ping;\rbegin\rend.");
  WriteFileBytes(dir.path() / "Ping.qsc", "unit Ping;\ruses Pong;\rbegin\rend.");
  WriteFileBytes(dir.path() / "Pong.qsc", "unit Pong;\r\ruses Console, Ping;\rbegin\rend.");
  const ToolResult result = Run({dir.file("Main.qsc")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err, "Pong(3): Unit dependency error: Ping\nPing(2): Could not parse unit Pong\n"
                        "Main(2): Could not parse unit Ping\n");
}

TEST_F(Qorscript, MissingUnitFileIsACompileError) {
  WriteFileBytes(dir.path() / "Main.qsc", "unit Main;\ruses Nowhere;\rbegin\rend.");
  const ToolResult result = Run({dir.file("Main.qsc")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Main(2): Could not find unit Nowhere\n");
}

TEST_F(Qorscript, SeedStartsTheProcessWideGenerator) {
  WriteFileBytes(dir.path() / "Dice.qsc",
                 "unit Dice;\ruses Console;\rbegin\r WriteLn(IntToStr(RandomRange(1000)));\r"
                 " WriteLn(IntToStr(RandomRange(1000)));\rend.");
  std::uint32_t seed = 42;
  std::string expected;
  for (int i = 0; i < 2; ++i) {
    seed = seed * 134775813u + 1u;
    expected += std::to_string((std::uint64_t{seed} * 1000u) >> 32) + "\n";
  }
  const ToolResult result = Run({dir.file("Dice.qsc"), "--seed", "42"});
  EXPECT_EQ(result.exitCode, 0) << result.err;
  EXPECT_EQ(result.out, expected);
}

TEST_F(Qorscript, BadArgumentsAndUnreadableFiles) {
  EXPECT_EQ(Run({}).exitCode, 1);
  EXPECT_EQ(Run({dir.file("Absent.qsc")}).exitCode, 1);
  WriteFileBytes(dir.path() / "Ok.qsc", "unit Ok;\rbegin\rend.");
  EXPECT_EQ(Run({dir.file("Ok.qsc"), "--seed"}).exitCode, 1);
  EXPECT_EQ(Run({dir.file("Ok.qsc"), "--seed", "x"}).exitCode, 1);
  EXPECT_EQ(Run({dir.file("Ok.qsc"), "--seed", "42"}).exitCode, 0);
}

}  // namespace
}  // namespace qorvex
