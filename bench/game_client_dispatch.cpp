// The game client's message handling: applying 100,000 position answers (16) for 127 listed
// players through HandleMessage, side by side with decoding the same bytes into plain structs in
// a bare loop; prints the ratio of the two times (goal: at most 3).
#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "net/game_client.h"
#include "net/net_reader.h"
#include "support/record_bytes.h"
#include "time_reporter.h"

namespace qorvex {
namespace {

constexpr int kAnswers = 100000;
constexpr uint16_t kPlayers = 127;

// The bytes after the id of each answer: [u16 PlayerID][position block].
std::vector<std::string> PositionAnswers() {
  std::vector<std::string> Answers;
  Answers.reserve(kAnswers);
  for (int Index = 0; Index < kAnswers; ++Index) {
    test::RecordBytes Bytes;
    Bytes.Int16(static_cast<int16_t>(1 + Index % kPlayers));
    for (int Component = 0; Component < 6; ++Component) {
      Bytes.Single(static_cast<float>(Index % 1000) + Component);
    }
    Bytes.Raw(std::string("\xFF\x80\x00\x85", 4));
    Answers.push_back(Bytes.Bytes());
  }
  return Answers;
}

const std::vector<std::string>& Answers() {
  static const std::vector<std::string> Built = PositionAnswers();
  return Built;
}

void BM_ClientAppliesPositionAnswers(benchmark::State& State) {
  TQorvexClient Client;
  Client.SetSendSinkForTests([](std::string_view) {});
  Client.Player.PlayerID = 500;
  for (uint16_t PlayerID = 1; PlayerID <= kPlayers; ++PlayerID) {
    Client.Players.Add().PlayerID = PlayerID;
  }
  int Moved = 0;
  Client.OnPlayerMoved = [&](TQorvexClient&, TQorvexGamePlayer&, bool) { ++Moved; };
  for (auto _ : State) {
    for (const std::string& Answer : Answers()) {
      TNetReader Reader(Answer);
      Client.HandleMessage(16, Reader);
    }
  }
  benchmark::DoNotOptimize(Moved);
}
BENCHMARK(BM_ClientAppliesPositionAnswers)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the client stores of an answer, decoded as plainly as it goes: finite floats kept,
// colour bytes scaled, the flags split.
struct TPlainPosition {
  std::array<double, 6> Values{};
  std::array<double, 3> Colour{};
  uint8_t Floor = 0;
  bool Running = false;
};

void BM_BareDecodeIntoStructs(benchmark::State& State) {
  std::vector<TPlainPosition> Players(kPlayers + 1);
  for (auto _ : State) {
    for (const std::string& Answer : Answers()) {
      if (Answer.size() < 30) continue;
      uint16_t PlayerID = 0;
      std::memcpy(&PlayerID, Answer.data(), 2);
      if (PlayerID > kPlayers) continue;
      TPlainPosition& Target = Players[PlayerID];
      for (int Component = 0; Component < 6; ++Component) {
        float Value = 0;
        std::memcpy(&Value, Answer.data() + 2 + 4 * Component, 4);
        if (std::isfinite(Value)) Target.Values[Component] = Value;
      }
      for (int Component = 0; Component < 3; ++Component) {
        Target.Colour[Component] = static_cast<uint8_t>(Answer[26 + Component]) / 255.0;
      }
      const auto Flags = static_cast<uint8_t>(Answer[29]);
      Target.Floor = Flags & 0x7F;
      Target.Running = (Flags & 0x80) != 0;
    }
    benchmark::DoNotOptimize(Players.data());
  }
}
BENCHMARK(BM_BareDecodeIntoStructs)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace qorvex

int main(int argc, char** argv) {
  qorvex::bench::InitializeComparing(&argc, argv);
  qorvex::bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_ClientAppliesPositionAnswers/real_time",
                                        "BM_BareDecodeIntoStructs/real_time")) {
    std::printf("100,000 position answers: client / bare decode time ratio %.2f (goal: at most 3)\n",
                *Ratio);
  }
  benchmark::Shutdown();
  return 0;
}
