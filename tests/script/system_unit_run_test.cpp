// The System unit compiled and run end to end: tools/qorscript on samples/system_unit.qsc.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "script/number_conversion.h"
#include "support/source_tree.h"
#include "support/temp_dir.h"
#include "support/tool_run.h"

namespace qorvex {
namespace {

const std::filesystem::path kSample = test::SourceTreePath("tests/script/samples/system_unit.qsc");

TEST(SystemUnitRun, SamplePrintsWhatTheRoutinesPromise) {
  test::TempDir scratch;
  const test::ToolResult result = test::RunTool("qorscript", {kSample.string(), "--seed", "42"}, scratch);

  // The last four lines draw from the process-wide generator seeded with 42.
  uint32_t seed = 42;
  auto draw = [&seed] { return seed = seed * 134775813u + 1u; };
  const float random = static_cast<float>(draw() / 4294967296.0);
  const uint32_t firstRange = static_cast<uint32_t>((uint64_t{draw()} * 1000) >> 32);
  draw();  // RandomRange(0) prints 0 and still advances the sequence
  const uint32_t secondRange = static_cast<uint32_t>((uint64_t{draw()} * 1000) >> 32);

  const std::string expected =
      "0.959999978542328\n"
      "0.96 Qorvex Script Engine\n"
      "2 4 -2 0\n"                          // ties go to the even neighbour
      "-1 -1 -0.25\n"
      "31 31 31\n"
      "-1 -1\n"
      "0.100000001490116 INF NAN\n"         // singles show their binary value
      "1,234.50 ($1,234.50)\n"
      "0 1 1\n"                             // Sin(1e20), Power(0, 0), IntPower(0, 0)
      "0 1\n"
      "ab||abc|cba\n"
      "abc\n"                               // Delete at 0 changes nothing
      "abcX\n"                              // Insert beyond the end appends
      "a\n"
      "3 6 0 ABCdef\n"
      "[x]4\n"
      "delimiter\n"
      "0.96 Qorvex Script Engine\n"
      "2000-2-29 3\n"
      "18:29\n"                             // 18:30 is not exact in a single: 18:29:59.998
      "1/2/03 4:07:30 PM\n"                 // days past 32768 resolve 1/256 day in a single
      "2003-01-02 Thursday\n"
      "12:00:00 PM\n" +
      system_unit::FloatToStr(random, system_unit::TRegionalSettings{}) + "\n" +
      std::to_string(firstRange) + "\n0\n" + std::to_string(secondRange) + "\n";
  EXPECT_EQ(result.out, expected);
  // The failing EncodeDate ends the run before "never".
  EXPECT_EQ(result.exitCode, 2);
  EXPECT_EQ(result.err, "Error in opr: calex Ung\xFC" "ltiges Argument zum Codieren des Datums\n");
}

}  // namespace
}  // namespace qorvex
