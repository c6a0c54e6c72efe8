// The server load benchmark's simulator against a real server, briefly, so the benchmark cannot
// rot: every viewer plays, gets echoes and poll answers, and none is dropped. No timing is
// asserted.
#include <gtest/gtest.h>

#include "server/qorvex_server.h"
#include "support/map_fixture.h"
#include "support/temp_dir.h"
#include "support/viewer_crowd.h"

namespace qorvex::test {
namespace {

TEST(ViewerCrowd, EightViewersPlayForOneSecond) {
  constexpr int kViewers = 8;
  TempDir Folder;
  const std::string MapFile = Folder.file("Fixture.qMp");
  WriteFixtureMap(MapFile);
  TQorvexServer Server;
  SetCrowdServerSettings(Server, MapFile, "Pictures.qGl", kViewers);
  ASSERT_TRUE(Server.Start());

  TViewerCrowd Crowd(kViewers, 2, Server.BoundPort());
  TServerPump Pump(Server);
  Crowd.Start();
  ASSERT_TRUE(Pump.RunUntil([&] { return Crowd.Playing() == kViewers || Crowd.Dropped() > 0; },
                            std::chrono::seconds(10)));
  ASSERT_EQ(Crowd.Playing(), kViewers) << Crowd.Stop().FirstDrop;
  Crowd.SetMeasuring(true);
  Pump.RunUntil([] { return false; }, std::chrono::seconds(1));
  const TViewerCrowdCounters Counters = Crowd.Stop();
  Server.Stop();

  EXPECT_EQ(Counters.Dropped, 0) << Counters.FirstDrop;
  EXPECT_EQ(Counters.ViewersWithEchoes, kViewers);
  EXPECT_EQ(Counters.ViewersWithPollAnswers, kViewers);
  EXPECT_GT(Counters.OwnPositions.Count(), 0u);
  EXPECT_GT(Counters.Polls.Count(), 0u);
  EXPECT_GT(Counters.MessagesReceived, 0u);
}

}  // namespace
}  // namespace qorvex::test
