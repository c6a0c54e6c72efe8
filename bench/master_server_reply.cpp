// Handling server-list replies of 256 KiB and of 1 MiB from the master server, each arriving in
// reads of 64 bytes with every server reported as soon as it is complete, then the final parse;
// prints the ratio of the two times. Work in step with the reply's size gives 4 (goal: at most
// 5); searching the whole reply again on every read would give 16.
#include "net/master_server_reply.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "support/master_server_replies.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr std::size_t kReadBytes = 64;

class TCountingReplyEvents : public TMasterServerReplyEvents {
 public:
  bool ReportsServers() const override { return true; }
  bool ReportsNews() const override { return true; }
  bool ServerReceived(const TMasterServerListEntry& Entry) override {
    ValueBytes += Entry.Name.size() + Entry.Address.size();
    return true;
  }
  bool NewsReceived(const TMasterServerNewsEntry&) override { return true; }
  void SetShoutQuery(std::string) override {}
  bool ShoutReceived(const TMasterServerShoutEntry&) override { return true; }
  bool Log(const std::string&) override { return true; }
  void Finished() override { ++FinishedCount; }

  std::size_t ValueBytes = 0;
  int FinishedCount = 0;
};

void HandleInReads(benchmark::State& State, const std::string& Reply) {
  for (auto _ : State) {
    TCountingReplyEvents Events;
    TMasterServerReply Handled(TMasterServerMode::msmReceiveServers);
    for (std::size_t At = 0; At < Reply.size(); At += kReadBytes) {
      Handled.Received(std::string_view(Reply).substr(At, kReadBytes), Events);
    }
    Handled.Closed(Events);
    if (Events.FinishedCount != 1) State.SkipWithError("the reply was not finished");
    benchmark::DoNotOptimize(Events.ValueBytes);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Reply.size()));
}

void BM_ServerList256KiB(benchmark::State& State) {
  static const std::string Reply = test::MasterServerListOfSize(256u << 10);
  HandleInReads(State, Reply);
}

void BM_ServerList1MiB(benchmark::State& State) {
  static const std::string Reply = test::MasterServerListOfSize(1u << 20);
  HandleInReads(State, Reply);
}

BENCHMARK(BM_ServerList256KiB)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ServerList1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_ServerList1MiB", "BM_ServerList256KiB")) {
    std::printf(
        "Server list in 64-byte reads: 1 MiB / 256 KiB time ratio %.2f (goal: at most 5; "
        "quadratic work gives 16)\n",
        *Ratio);
  }
  benchmark::Shutdown();
  return 0;
}
