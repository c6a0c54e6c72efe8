/*
 * Checks lookups in TParamStringsContainer, filled from a list or from the process command line.
 * Lookups compare whole strings and ignore case until CaseSensitive is set. ReadCommandLine takes
 * what SetCommandLine stored, so that call must come first.
 */
#include "core/param_strings.h"

#include <gtest/gtest.h>

#include "platform/command_line.h"

namespace qorvex {
namespace {

TEST(ParamStringsTest, HasParamIgnoresCase) {
  const TParamStringsContainer params({"-SKIPINTRO", "-Developer"});
  EXPECT_TRUE(params.HasParam(kSwitchSkipIntro));
  EXPECT_TRUE(params.HasParam(kSwitchDeveloper));
  EXPECT_FALSE(params.HasParam(kSwitchSaveLanguage));
  EXPECT_FALSE(params.HasParam("-skip"));
}

TEST(ParamStringsTest, CaseSensitiveComparesExactly) {
  TParamStringsContainer params({"-SKIPINTRO"});
  params.CaseSensitive = true;
  EXPECT_FALSE(params.HasParam("-skipintro"));
  EXPECT_TRUE(params.HasParam("-SKIPINTRO"));
}

TEST(ParamStringsTest, RecordsKeepPositionsFromOneAndFirstMatchWins) {
  const TParamStringsContainer params({"map.qMp", "-developer", "-DEVELOPER"});
  ASSERT_EQ(params.Entries().size(), 3u);
  EXPECT_EQ(params.Entries()[0].Index, 1);
  EXPECT_EQ(params.Entries()[2].Index, 3);
  EXPECT_EQ(params.Entries()[1].Text, "-developer");
  // IndexOfParam gives the zero-based place in Entries, not the record's Index, which counts from
  // one. Entries 1 and 2 both match here, and the first wins.
  EXPECT_EQ(params.IndexOfParam("-Developer"), 1);
  EXPECT_EQ(params.IndexOfParam("-hardwarecursor"), -1);
}

TEST(ParamStringsTest, ReadCommandLineReplacesTheRecords) {
  const char* argv[] = {"/opt/QorvexViewer", "-DisableFullScreen"};
  SetCommandLine(2, argv);
  TParamStringsContainer params({"-developer"});
  params.ReadCommandLine();
  // Two arguments give one record: the program path in argv[0] is left out, and the earlier
  // "-developer" is gone.
  ASSERT_EQ(params.Entries().size(), 1u);
  EXPECT_TRUE(params.HasParam(kSwitchDisableFullscreen));
  EXPECT_FALSE(params.HasParam(kSwitchDeveloper));
  params.Clear();
  EXPECT_TRUE(params.Entries().empty());
}

}  // namespace
}  // namespace qorvex
