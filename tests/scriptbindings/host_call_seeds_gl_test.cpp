// The seeds of the host-call fuzz target and the inputs kept in its regressions folder, replayed
// against the demo level and the viewer's menus: every row of every registered binding unit is
// called by some seed, and no input crashes or raises anything but a routine's run-time error.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/gl_host_call_world.h"
#include "support/host_call_input.h"

namespace qorvex::test {
namespace {

const std::filesystem::path kRegressions =
    std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "fuzz" / "regressions" /
    "script_host_calls";

class HostCallReplay : public testing::Test {
 protected:
  static void SetUpTestSuite() { World = new HostCallWorld(); }
  static void TearDownTestSuite() {
    delete World;
    World = nullptr;
  }
  static HostCallWorld* World;
};

HostCallWorld* HostCallReplay::World = nullptr;

TEST_F(HostCallReplay, EveryRowIsCalledAndNoSeedFails) {
  World->Run(std::string());
  EXPECT_TRUE(World->LevelLoaded());
  for (const std::string& Seed : HostCallSeeds()) World->Run(Seed);
  std::vector<std::string> Missed;
  for (const TScriptBindingRow* Row : HostCallRows()) {
    if (World->CallsPerRow[Row] == 0) Missed.push_back(Row->Name);
  }
  EXPECT_EQ(Missed, std::vector<std::string>{});
}

TEST_F(HostCallReplay, KeptRegressionsReplay) {
  ASSERT_TRUE(std::filesystem::is_directory(kRegressions)) << kRegressions;
  for (const auto& Entry : std::filesystem::directory_iterator(kRegressions)) {
    if (Entry.path().extension() == ".md") continue;
    SCOPED_TRACE(Entry.path().filename().string());
    std::ifstream File(Entry.path(), std::ios::binary);
    World->Run(std::string(std::istreambuf_iterator<char>(File), {}));
  }
}

}  // namespace
}  // namespace qorvex::test
