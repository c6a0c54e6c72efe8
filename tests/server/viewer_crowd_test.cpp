// The server load benchmark's simulator against a real server, briefly, so the benchmark cannot
// rot: under the relay load every viewer plays, gets echoes and poll answers, hears every other
// viewer's shot (20) and animation (18) and its own shots' copies, and none is dropped. No timing
// is asserted.
#include <gtest/gtest.h>

#include "server/qorvex_server.h"
#include "support/map_fixture.h"
#include "support/temp_dir.h"
#include "support/viewer_crowd.h"

namespace qorvex::test {
namespace {

// Quantiles are the upper edge of their bucket: within 1/8 above the exact value, never above
// the maximum; merging adds the counts.
TEST(RoundTripHistogram, QuantilesMaximumAndMerge) {
  using std::chrono::microseconds;
  TRoundTripHistogram Low;
  TRoundTripHistogram High;
  for (int Micros = 1; Micros <= 500; ++Micros) Low.Add(microseconds(Micros));
  for (int Micros = 501; Micros <= 1000; ++Micros) High.Add(microseconds(Micros));
  EXPECT_EQ(TRoundTripHistogram().QuantileMs(0.99), 0);
  Low.Merge(High);
  EXPECT_EQ(Low.Count(), 1000u);
  EXPECT_DOUBLE_EQ(Low.MaxMs(), 1.0);
  const struct {
    double Fraction;
    double ExactMs;
  } Cases[] = {{0.0, 0.001}, {0.5, 0.500}, {0.99, 0.990}, {1.0, 1.0}};
  for (const auto& Case : Cases) {
    const double Quantile = Low.QuantileMs(Case.Fraction);
    EXPECT_GE(Quantile, Case.ExactMs) << Case.Fraction;
    EXPECT_LE(Quantile, Case.ExactMs * 1.125 + 0.001) << Case.Fraction;
  }
}

TEST(ViewerCrowd, EightViewersPlayAndRelayForOneSecond) {
  constexpr int kViewers = 8;
  TempDir Folder;
  const std::string MapFile = Folder.file("Fixture.qMp");
  WriteFixtureMap(MapFile);
  TQorvexServer Server;
  SetCrowdServerSettings(Server, MapFile, "Pictures.qGl", kViewers);
  ASSERT_TRUE(Server.Start());

  TViewerCrowd Crowd(kViewers, 2, Server.BoundPort(), TCrowdLoad::PositionsAndRelays);
  TServerPump Pump(Server);
  Crowd.Start();
  ASSERT_TRUE(Pump.RunUntil([&] { return Crowd.Playing() == kViewers || Crowd.Dropped() > 0; },
                            std::chrono::seconds(10)));
  ASSERT_EQ(Crowd.Playing(), kViewers) << Crowd.Stop().FirstDrop;
  Crowd.SetMeasuring(true);
  Pump.RunUntil([] { return false; }, std::chrono::seconds(1));
  // A viewer not yet admitted missed the first relays of those that played before it; the next
  // come within a second.
  EXPECT_TRUE(Pump.RunUntil([&] { return Crowd.Relayed() == kViewers || Crowd.Dropped() > 0; },
                            std::chrono::seconds(5)));
  EXPECT_EQ(Crowd.Relayed(), kViewers);
  const TViewerCrowdCounters Counters = Crowd.Stop();
  Server.Stop();

  EXPECT_EQ(Counters.Dropped, 0) << Counters.FirstDrop;
  EXPECT_EQ(Counters.ViewersWithEchoes, kViewers);
  EXPECT_EQ(Counters.ViewersWithPollAnswers, kViewers);
  EXPECT_GT(Counters.OwnPositions.Count(), 0u);
  EXPECT_GT(Counters.Polls.Count(), 0u);
  EXPECT_GT(Counters.Shots.Count(), 0u);
  EXPECT_GT(Counters.MessagesReceived, 0u);
}

}  // namespace
}  // namespace qorvex::test
