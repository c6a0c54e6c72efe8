/*
 * Runs the text parsers for system facts on fixed samples, so that their results do not depend on
 * the machine: system name, kilobyte fields, processor descriptions and process start. The last
 * test then calls the functions that read the live system and checks bounds and relations rather
 * than exact values. Where a number or field cannot be read from a sample, nullopt is expected,
 * not zero.
 */
#include "platform/system_information.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

TEST(SystemInformationTest, OperatingSystemTextFromOsReleaseAndKernel) {
  struct Case {
    const char* osRelease;
    const char* kernel;
    const char* text;
  };
  // The kernel part keeps only the major and minor number: "6.10.3-arch1-1" gives 6.10, and text
  // without a number, such as "unknown", adds nothing. Without a filled PRETTY_NAME the name is
  // "Linux", even if NAME is there.
  const Case cases[] = {
      {"NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n",
       "6.1.0-13-amd64", "Debian GNU/Linux 12 (bookworm) 6.1"},
      {"PRETTY_NAME='Arch Linux'", "6.10.3-arch1-1", "Arch Linux 6.10"},
      {"PRETTY_NAME=Plain\n", "5.15", "Plain 5.15"},
      {"", "6.1.0", "Linux 6.1"},
      {"NAME=Other\n", "", "Linux"},
      {"PRETTY_NAME=\"\"\n", "unknown", "Linux"},
  };
  for (const Case& c : cases) EXPECT_EQ(OperatingSystemText(c.osRelease, c.kernel), c.text);
}

TEST(SystemInformationTest, KilobyteFieldsInBytes) {
  const char* meminfo = "MemTotal:       16315460 kB\nMemFree:  100 kB\nMemAvailable:\t 2048 kB\n";
  EXPECT_EQ(KilobyteField(meminfo, "MemAvailable"), 2048u * 1024);
  EXPECT_EQ(KilobyteField(meminfo, "MemTotal"), 16315460ull * 1024);
  EXPECT_EQ(KilobyteField(meminfo, "SwapTotal"), std::nullopt);
  EXPECT_EQ(KilobyteField("VmSize: lots kB\n", "VmSize"), std::nullopt);
  // The number needs more than 64 bits, so it must be refused instead of wrapping to some smaller
  // size.
  EXPECT_EQ(KilobyteField("VmSize: 99999999999999999999 kB\n", "VmSize"), std::nullopt);
}

TEST(SystemInformationTest, CpuInfoGivesOneDescriptionPerProcessor) {
  const char* cpuInfo =
      "processor\t: 0\nvendor_id\t: GenuineIntel\ncpu family\t: 6\nmodel\t\t: 85\n"
      "model name\t: Intel(R) Xeon(R) CPU @ 2.00GHz\nstepping\t: 7\ncpu MHz\t\t: 1999.501\n\n"
      "processor\t: 1\nBogoMIPS\t: 50.00\nCPU implementer\t: 0x41\nmodel\t: 3\n\n";
  const std::vector<TProcessorDescription> processors = ParseCpuInfo(cpuInfo);
  ASSERT_EQ(processors.size(), 2u);
  EXPECT_EQ(processors[0].Name, "Intel(R) Xeon(R) CPU @ 2.00GHz");
  EXPECT_EQ(processors[0].Identifier, "family 6 model 85 stepping 7");
  // 1999.501 is rounded; cutting off the fraction would give 1999.
  EXPECT_EQ(processors[0].MHz, 2000);
  EXPECT_EQ(processors[0].Vendor, "GenuineIntel");
  // A processor without these fields (ARM) leaves them unknown.
  EXPECT_EQ(processors[1].Name, std::nullopt);
  // A model alone is not enough: family and stepping are missing, so no partial text is built.
  EXPECT_EQ(processors[1].Identifier, std::nullopt);
  EXPECT_EQ(processors[1].MHz, std::nullopt);
  EXPECT_EQ(processors[1].Vendor, std::nullopt);
}

TEST(SystemInformationTest, ProcessStartCountsFieldsFromTheLastParenthesis) {
  // Fields 3 to 21, then the start time 250 ticks (at 100 per second: 2.5 s after boot).
  const std::string rest = " S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 250 19 20\n";
  // The name itself holds a parenthesis, so splitting at the first one would shift the fields. 250
  // ticks * 1000 / 100 per second = 2500 ms.
  EXPECT_EQ(ProcessStartAfterBoot("1234 (odd) name)" + rest, 100), 2500u);
  EXPECT_EQ(ProcessStartAfterBoot("1234 (short) S 1 2", 100), std::nullopt);
  EXPECT_EQ(ProcessStartAfterBoot("no parenthesis", 100), std::nullopt);
  EXPECT_EQ(ProcessStartAfterBoot("1 (x)" + rest, 0), std::nullopt);
}

TEST(SystemInformationTest, ThisMachineAndProcess) {
  const TMemoryStatus memory = ReadMemoryStatus();
  EXPECT_GT(memory.PhysicalTotal, 0u);
  EXPECT_LE(memory.PhysicalFree, memory.PhysicalTotal);
  EXPECT_GT(memory.VirtualTotal, 0u);
  EXPECT_LT(memory.VirtualFree, memory.VirtualTotal);
  EXPECT_FALSE(ProcessProcessorMask().empty());
  EXPECT_GT(MillisecondsSinceBoot(), 0u);
  const std::optional<uint64_t> start = ProcessStartAfterBoot();
  ASSERT_TRUE(start.has_value());
  EXPECT_LE(*start, MillisecondsSinceBoot());
}

}  // namespace
}  // namespace qorvex
