/*
 * Drives TProcessStartup through Start and End and checks which process singletons are created and
 * freed, and in what order. Most tests swap the factories for recorders that append to the
 * fixture's log, so the order can be compared as text. The last test keeps the built-in factories
 * and looks at the global pointers instead. Start also sets processor and option globals, and End
 * also empties the folder globals.
 */
#include "core/process_startup.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "core/engine_options.h"
#include "core/folders.h"
#include "core/param_strings.h"
#include "core/texture_engine.h"
#include "platform/command_line.h"
#include "platform/processor_info.h"

namespace qorvex {
namespace {

std::vector<std::string> Events(std::initializer_list<const char*> names, const char* verb) {
  std::vector<std::string> events;
  for (const char* name : names) events.push_back(std::string(verb) + " " + name);
  return events;
}

std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// Installs factories that record what is created and freed, in order.
class ProcessStartupTest : public ::testing::Test {
 protected:
  void InstallRecorders(TProcessStartup& startup) {
    for (std::size_t i = 0; i < kProcessSingletonCount; ++i) {
      const auto singleton = static_cast<TProcessSingleton>(i);
      const std::string name(SingletonName(singleton));
      // The name is captured by value because the local one ends with each pass of the loop. The
      // recorders write through this, so the fixture must outlive the startup's use of them.
      startup.SetFactory(singleton, {[this, name] { log.push_back("create " + name); },
                                     [this, name] { log.push_back("free " + name); }});
    }
  }

  std::vector<std::string> log;
};

const std::vector<std::string> kAllCreated =
    Events({"ParamStrings", "ShaderList", "ScriptManager", "GlobalTextures", "PlaylistPool",
            "MenuSoundsPlaylists", "GameMusicPlaylists"},
           "create");
// Release order is not creation order reversed: ScriptManager is made third but goes first, while
// ParamStrings is made first and goes last.
const std::vector<std::string> kAllFreed =
    Events({"ScriptManager", "GlobalTextures", "ShaderList", "PlaylistPool",
            "MenuSoundsPlaylists", "GameMusicPlaylists", "ParamStrings"},
           "free");

class ProgramKindTable : public ProcessStartupTest,
                         public ::testing::WithParamInterface<TProgramKind> {};

TEST_P(ProgramKindTable, CreatesInTableOrderAndFreesInReleaseOrderOnce) {
  TProcessStartup startup;
  InstallRecorders(startup);
  startup.Start(GetParam());
  // The second Start and the second End must add nothing to the log. The Start after End must not
  // create anything again either, so one run of creates and one of frees remain.
  startup.Start(GetParam());
  startup.End();
  startup.End();
  startup.Start(GetParam());
  if (GetParam() == TProgramKind::GalleryBuilder) {
    EXPECT_EQ(log, Concat(Events({"ParamStrings", "GlobalTextures"}, "create"),
                          Events({"GlobalTextures", "ParamStrings"}, "free")));
  } else {
    EXPECT_EQ(log, Concat(kAllCreated, kAllFreed));
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, ProgramKindTable,
                         ::testing::Values(TProgramKind::Viewer, TProgramKind::Server,
                                           TProgramKind::GalleryBuilder));

TEST_F(ProcessStartupTest, EndWithoutStartDoesNothing) {
  TProcessStartup startup;
  InstallRecorders(startup);
  startup.End();
  // The early End must not count as the one release: this Start still creates everything.
  startup.Start(TProgramKind::Viewer);
  EXPECT_EQ(log, kAllCreated);
}

TEST_F(ProcessStartupTest, MissingFactoryFailsBeforeCreatingAnything) {
  TProcessStartup startup;
  InstallRecorders(startup);
  startup.SetFactory(TProcessSingleton::ScriptManager, {});
  // ParamStrings comes first in creation order and has a recorder, so an empty log proves that the
  // factories are checked before the first one runs.
  EXPECT_THROW(startup.Start(TProgramKind::Server), std::logic_error);
  EXPECT_TRUE(log.empty());
  // The gallery builder has no script manager, so it starts.
  startup.Start(TProgramKind::GalleryBuilder);
  EXPECT_EQ(log, Events({"ParamStrings", "GlobalTextures"}, "create"));
}

TEST_F(ProcessStartupTest, SetsProcessorCountFrequencyAndOptionStartValues) {
  TProcessStartup startup;
  InstallRecorders(startup);
  // These start values differ from the expected ones, so a Start that leaves them alone fails the
  // test.
  iNumberOfCPUs = 0;
  PerformanceFrequency = 0;
  EngineOptions.sModelTextureScale = 5.0f;
  EngineOptions.iNumberOfBots = 9;
  startup.Start(TProgramKind::GalleryBuilder);
  EXPECT_EQ(iNumberOfCPUs, GetProcessorCount());
  EXPECT_EQ(PerformanceFrequency, PerformanceCounterFrequency());
  EXPECT_EQ(EngineOptions.sModelTextureScale, 1.0f);
  EXPECT_EQ(EngineOptions.iNumberOfBots, 0);
}

TEST_F(ProcessStartupTest, EndReleasesTheFolders) {
  TProcessStartup startup;
  InstallRecorders(startup);
  startup.Start(TProgramKind::Viewer);
  InitFolders("\\opt\\qorvex\\");
  // Without this check the test would also pass if the folders had never been filled.
  ASSERT_FALSE(MapsFolder.empty());
  startup.End();
  EXPECT_TRUE(MapsFolder.empty());
  EXPECT_TRUE(ProgramFolder.empty());
}

// The gallery builder needs no factory of a higher layer: the core makes both of its singletons.
TEST_F(ProcessStartupTest, GalleryBuilderStartsWithTheCoreFactories) {
  const char* argv[] = {"/opt/PicturePacker", "-SkipIntro"};
  SetCommandLine(2, argv);
  TProcessStartup startup;
  startup.Start(TProgramKind::GalleryBuilder);
  ASSERT_NE(ParamStrings, nullptr);
  EXPECT_TRUE(ParamStrings->HasParam(kSwitchSkipIntro));
  ASSERT_NE(GlobalTextures, nullptr);
  EXPECT_EQ(GlobalTextures->Count(), 0);
  startup.End();
  EXPECT_EQ(ParamStrings, nullptr);
  EXPECT_EQ(GlobalTextures, nullptr);
}

}  // namespace
}  // namespace qorvex
