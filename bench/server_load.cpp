// The game server under N simulated viewers in one gallery at the full position rate (each
// viewer's own position on its echo, every other player polled every 33 ms): one server thread
// pumping the network loop as its window does, the viewers on threads of their own. After every
// viewer plays and 2 s of warm-up, 10 s are measured. Reports the p50, p99 and largest round trip
// (own positions to their echoes and polls to their answers), messages per second each way, the
// server thread's CPU share (and CPU time per received message) and the viewers dropped; prints
// the 128 case's p99 and CPU share as ratios to the 16 case's. Goal: p99 below 5 ms at 128
// viewers, none dropped. Late frames count simulator frames that began more than a frame late:
// then the simulator, not the server, lagged.
// The relay case adds, for every playing viewer, a shot (20) twice a second and an animation
// (18) once a second, each relayed to every viewer and read to its end; it reports the p99 from a
// shot to its own copy coming back, the p99 from a shot to the other viewers' copies of it and
// the viewers that heard every other's 20 and 18, and prints its 128 / 16 ratios too.
// The simulator's threads run the frames of all their viewers at once, so the server meets bursts
// (a fair worst case); the spread cases give each viewer's frame a phase of its own, spread over
// the frame as real viewers' are, and report the same figures.
// Before the viewers come, the server thread sleeps in the loop for 2 s with nobody connected:
// rest_wakeups/s counts how often it woke then (the one-second checks should be all).
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <utility>

#include "server/qorvex_server.h"
#include "support/tool_run.h"
#include "support/viewer_crowd.h"

namespace {

using namespace qorvex;
using Clock = std::chrono::steady_clock;

constexpr std::chrono::seconds kRest{2};
constexpr std::chrono::seconds kWarmUp{2};
constexpr std::chrono::seconds kMeasured{10};
constexpr int kViewersPerThread = 32;

struct TLoadResult {
  double P99Ms = 0;
  double CpuShare = 0;
};

using TCrowdCase = std::pair<test::TCrowdLoad, test::TCrowdPacing>;

// Per load and pacing, per viewer count.
std::map<int, TLoadResult>& LoadResults(TCrowdCase Case) {
  static std::map<TCrowdCase, std::map<int, TLoadResult>> Results;
  return Results[Case];
}

double ThreadCpuSeconds() {
  timespec Time{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Time);
  return static_cast<double>(Time.tv_sec) + static_cast<double>(Time.tv_nsec) / 1e9;
}

// The calling thread's context switches: each time it left a sleep, and each time it was
// preempted.
double ThreadSwitches() {
  rusage Usage{};
  getrusage(RUSAGE_THREAD, &Usage);
  return static_cast<double>(Usage.ru_nvcsw + Usage.ru_nivcsw);
}

void RunServerLoad(benchmark::State& State, test::TCrowdLoad Load,
                   test::TCrowdPacing Pacing = test::TCrowdPacing::Bursts) {
  const int Viewers = static_cast<int>(State.range(0));
  for (auto _ : State) {
    TQorvexServer Server;
    test::SetCrowdServerSettings(Server, test::ShippedPath("Data/Maps/DemoMap.qMp"),
                                 "Galleries/DemoGallery.qtp", Viewers);
    if (!Server.Start()) {
      State.SkipWithError("the server did not start");
      break;
    }
    test::TViewerCrowd Crowd(Viewers, std::max(1, Viewers / kViewersPerThread), Server.BoundPort(),
                             Load, Pacing);
    test::TServerPump Pump(Server);
    const double RestSwitches = ThreadSwitches();
    Pump.RunUntil([] { return false; }, kRest);
    const double RestWakeups = (ThreadSwitches() - RestSwitches) / static_cast<double>(kRest.count());
    Crowd.Start();
    if (!Pump.RunUntil([&] { return Crowd.Playing() + Crowd.Dropped() == Viewers; },
                       std::chrono::seconds(30))) {
      State.SkipWithError("the viewers did not all play");
      break;
    }
    Pump.RunUntil([] { return false; }, kWarmUp);
    Crowd.SetMeasuring(true);
    const Clock::time_point Begin = Clock::now();
    const double CpuBegin = ThreadCpuSeconds();
    Pump.RunUntil([] { return false; }, kMeasured);
    const double CpuSeconds = ThreadCpuSeconds() - CpuBegin;
    const double WallSeconds = std::chrono::duration<double>(Clock::now() - Begin).count();
    Crowd.SetMeasuring(false);
    const int Relayed = Crowd.Relayed();
    const test::TViewerCrowdCounters Counters = Crowd.Stop();
    Server.Stop();

    test::TRoundTripHistogram RoundTrips = Counters.OwnPositions;
    RoundTrips.Merge(Counters.Polls);
    const bool Relays = Load == test::TCrowdLoad::PositionsAndRelays;
    const TLoadResult Result{Relays ? Counters.Shots.QuantileMs(0.99) : RoundTrips.QuantileMs(0.99),
                             CpuSeconds / WallSeconds};
    LoadResults({Load, Pacing})[Viewers] = Result;
    State.counters["p50_ms"] = RoundTrips.QuantileMs(0.5);
    State.counters["p99_ms"] = RoundTrips.QuantileMs(0.99);
    State.counters["max_ms"] = RoundTrips.MaxMs();
    State.counters["echo_p99_ms"] = Counters.OwnPositions.QuantileMs(0.99);
    State.counters["to_server/s"] = static_cast<double>(Counters.MessagesSent) / WallSeconds;
    State.counters["to_viewers/s"] = static_cast<double>(Counters.MessagesReceived) / WallSeconds;
    State.counters["cpu_share"] = Result.CpuShare;
    // The server thread's CPU time per message it received: comparable across loaded machines.
    State.counters["cpu_us/msg"] =
        Counters.MessagesSent > 0 ? CpuSeconds * 1e6 / static_cast<double>(Counters.MessagesSent) : 0;
    State.counters["dropped"] = Counters.Dropped;
    State.counters["late_frames"] = static_cast<double>(Counters.LateFrames);
    State.counters["rest_wakeups/s"] = RestWakeups;
    if (Relays) {
      State.counters["shot_p50_ms"] = Counters.Shots.QuantileMs(0.5);
      State.counters["shot_p99_ms"] = Result.P99Ms;
      State.counters["shot_max_ms"] = Counters.Shots.MaxMs();
      // The copies the other viewers get: the same shot seen by those it is relayed to.
      State.counters["others_shot_p99_ms"] = Counters.OthersShots.QuantileMs(0.99);
      State.counters["relayed"] = Relayed;
    }
  }
}

void BM_ServerLoad(benchmark::State& State) { RunServerLoad(State, test::TCrowdLoad::Positions); }
void BM_ServerRelayLoad(benchmark::State& State) {
  RunServerLoad(State, test::TCrowdLoad::PositionsAndRelays);
}
void BM_ServerSpreadLoad(benchmark::State& State) {
  RunServerLoad(State, test::TCrowdLoad::Positions, test::TCrowdPacing::Spread);
}
void BM_ServerSpreadRelayLoad(benchmark::State& State) {
  RunServerLoad(State, test::TCrowdLoad::PositionsAndRelays, test::TCrowdPacing::Spread);
}
BENCHMARK(BM_ServerLoad)->Arg(16)->Arg(128)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ServerRelayLoad)->Arg(16)->Arg(128)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ServerSpreadLoad)->Arg(16)->Arg(128)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);
BENCHMARK(BM_ServerSpreadRelayLoad)->Arg(16)->Arg(128)->Unit(benchmark::kSecond)->UseRealTime()->Iterations(1);

// The 128 case's p99 and CPU share over the 16 case's, when both ran.
void PrintRatios(TCrowdCase Case, const char* What, const char* Goal) {
  const std::map<int, TLoadResult>& Results = LoadResults(Case);
  if (!Results.contains(16) || !Results.contains(128)) return;
  const TLoadResult& Small = Results.at(16);
  const TLoadResult& Large = Results.at(128);
  std::printf("128 / 16 viewers, %s ratio %.2f, server CPU share ratio %.2f%s\n", What,
              Small.P99Ms > 0 ? Large.P99Ms / Small.P99Ms : 0,
              Small.CpuShare > 0 ? Large.CpuShare / Small.CpuShare : 0, Goal);
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  using test::TCrowdLoad;
  using test::TCrowdPacing;
  PrintRatios({TCrowdLoad::Positions, TCrowdPacing::Bursts}, "positions: p99 round trip",
              " (goal: p99 below 5 ms at 128, none dropped)");
  PrintRatios({TCrowdLoad::PositionsAndRelays, TCrowdPacing::Bursts},
              "relays: p99 shot (20) to its own copy", " (goal: below 8 ms at 128)");
  PrintRatios({TCrowdLoad::Positions, TCrowdPacing::Spread}, "spread positions: p99 round trip",
              " (goal: p99 below 5 ms at 128, none dropped)");
  PrintRatios({TCrowdLoad::PositionsAndRelays, TCrowdPacing::Spread},
              "spread relays: p99 shot (20) to its own copy", " (goal: below 8 ms at 128)");
  benchmark::Shutdown();
  return 0;
}
