#include "platform/processor_info.h"

#include <gtest/gtest.h>

#include "platform/program_folder.h"

namespace qorvex {
namespace {

TEST(ProcessorInfoTest, CountsAndCounterAreUsable) {
  EXPECT_GE(GetProcessorCount(), 1);
  EXPECT_EQ(PerformanceCounterFrequency(), 1'000'000'000);
  const int64_t first = PerformanceCounter();
  EXPECT_GE(PerformanceCounter(), first);
}

TEST(ProgramFolderTest, IsTheFolderOfThisExecutable) {
  const std::filesystem::path folder = ProgramFolderPath();
  ASSERT_FALSE(folder.empty());
  EXPECT_TRUE(std::filesystem::exists(folder / "platform_tests"));
}

}  // namespace
}  // namespace qorvex
