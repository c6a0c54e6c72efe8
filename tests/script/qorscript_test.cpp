// Runs tools/qorscript on the sample units and on generated ones.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::ToolResult;
using test::WriteFileBytes;

const fs::path kSamples = fs::path(__FILE__).parent_path() / "samples";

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
    {"swap.qsc", "right left\n"},
    {"branches.qsc", "one\ntwo\nmany\nnegative zero positive\n"},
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

TEST_F(Qorscript, RunTimeErrorGoesToStandardErrorWithExitCode2) {
  WriteFileBytes(dir.path() / "Fails.qsc",
                 "unit Fails;\ruses Console;\rprocedure Missing; external;\rbegin\r WriteLn('before');\r Missing;\r"
                 " WriteLn('after');\rend.");
  const ToolResult result = Run({dir.file("Fails.qsc")});
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.out, "before\n");
  EXPECT_EQ(result.err, "Error in opr: calex External method is not assigned\n");
}

TEST_F(Qorscript, UsedUnitsAreFilesBesideFoundWithoutRegardToCase) {
  WriteFileBytes(dir.path() / "Main.qsc", "unit Main;\ruses Console, mylib;\rbegin\r WriteLn(Greeting('you'));\rend.");
  WriteFileBytes(dir.path() / "MyLib.qsc",
                 "unit MyLib;\rfunction Greeting(name: string): string;\rbegin\r result := 'hello ' + name;\rend;\r"
                 "begin\rend.");
  const ToolResult result = Run({dir.file("Main.qsc")});
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.exitCode, 0);
  EXPECT_EQ(result.out, "hello you\n");
}

TEST_F(Qorscript, MissingUnitFileIsACompileError) {
  WriteFileBytes(dir.path() / "Main.qsc", "unit Main;\ruses Nowhere;\rbegin\rend.");
  const ToolResult result = Run({dir.file("Main.qsc")});
  EXPECT_EQ(result.exitCode, 1);
  EXPECT_EQ(result.err, "Main(2): Could not find unit Nowhere\n");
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
