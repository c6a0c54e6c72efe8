// Receiving 1 MB of in-game traffic (the echoes of the own position and the polled positions of
// others, messages 15 and 16, mixed with chat lines) through the receive buffer in pieces of one
// TCP segment (1460 bytes), each message framed by the message table and then read field by
// field, side by side with reading the same fields from one memory stream with TStreamReader
// without any framing or bounds per message; prints the ratio of the two times (goal: at most 2).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/net_inbox.h"
#include "net/net_outbox.h"
#include "net/net_string.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;

constexpr std::size_t kTrafficBytes = 1000 * 1000;
constexpr std::size_t kSegmentBytes = 1460;

std::string Traffic() {
  TMemoryStream All;
  TMemoryStream Message;
  for (uint32_t Count = 0; All.Bytes().size() < kTrafficBytes; ++Count) {
    if (Count % 8 == 7) {
      BeginNetMessage(Message, TNetMessageId::nmChat);
      TStreamWriter(Message).WriteUInt16(static_cast<uint16_t>(Count % 16));
      WriteString(Message, "a chat line of some length " + std::to_string(Count));
    } else {
      BeginNetMessage(Message,
                      Count % 2 ? TNetMessageId::nmPlayerPosition : TNetMessageId::nmOwnPosition);
      TStreamWriter Writer(Message);
      Writer.WriteUInt16(static_cast<uint16_t>(Count % 16));
      for (int Axis = 0; Axis < 6; ++Axis) Writer.WriteSingle(static_cast<float>(Count + Axis));
      for (int Byte = 0; Byte < 4; ++Byte) Writer.WriteUInt8(static_cast<uint8_t>(Count + Byte));
    }
    All.Write(Message.Memory(), static_cast<int64_t>(Message.Bytes().size()));
  }
  return std::string(All.Bytes());
}

const std::string& TrafficBytes() {
  static const std::string Cached = Traffic();
  return Cached;
}

// What the handlers keep of the fields, so that no read is optimised away.
struct TReadSums {
  uint64_t Integers = 0;
  double Numbers = 0;
  std::size_t TextBytes = 0;
  std::size_t Messages = 0;
};

void BM_InboxFieldReads(benchmark::State& State) {
  const std::string_view Bytes = TrafficBytes();
  const TNetFrameContext Context{TNetDirection::ToClient};
  std::string Text;
  for (auto _ : State) {
    TNetInbox Inbox(TNetDirection::ToClient);
    TReadSums Sums;
    for (std::size_t At = 0; At < Bytes.size(); At += kSegmentBytes) {
      if (!Inbox.Append(Bytes.substr(At, kSegmentBytes))) State.SkipWithError("inbox full");
      while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context)) {
        TNetReader& Reader = Message->Reader;
        uint16_t PlayerID = 0;
        Reader.ReadU16(PlayerID);
        Sums.Integers += PlayerID;
        if (Message->Id == static_cast<uint8_t>(TNetMessageId::nmChat)) {
          if (ReceiveString(Reader, 0, 1024, Text)) Sums.TextBytes += Text.size();
        } else {
          for (int Axis = 0; Axis < 6; ++Axis) {
            float Value = 0;
            bool Finite = false;
            if (Reader.ReadF32(Value, Finite) && Finite) Sums.Numbers += Value;
          }
          for (int Byte = 0; Byte < 4; ++Byte) {
            uint8_t Value = 0;
            Reader.ReadU8(Value);
            Sums.Integers += Value;
          }
        }
        ++Sums.Messages;
      }
    }
    benchmark::DoNotOptimize(Sums);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(Bytes.size()));
}

void BM_StreamFieldReads(benchmark::State& State) {
  TMemoryStream Stream(TrafficBytes());
  for (auto _ : State) {
    Stream.SetPosition(0);
    TStreamReader Reader(Stream);
    TReadSums Sums;
    while (Reader.BytesLeft() > 0) {
      const uint8_t Id = Reader.ReadUInt8();
      Sums.Integers += Reader.ReadUInt16();
      if (Id == static_cast<uint8_t>(TNetMessageId::nmChat)) {
        Sums.TextBytes += Reader.ReadString16().size();
      } else {
        for (int Axis = 0; Axis < 6; ++Axis) Sums.Numbers += Reader.ReadSingle();
        for (int Byte = 0; Byte < 4; ++Byte) Sums.Integers += Reader.ReadUInt8();
      }
      ++Sums.Messages;
    }
    benchmark::DoNotOptimize(Sums);
  }
  State.SetBytesProcessed(int64_t(State.iterations()) * int64_t(TrafficBytes().size()));
}

BENCHMARK(BM_InboxFieldReads)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamFieldReads)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_InboxFieldReads", "BM_StreamFieldReads")) {
    std::printf(
        "1 MB of position traffic: inbox / plain stream read time ratio %.2f (goal: at "
        "most 2)\n",
        *Ratio);
  }
  benchmark::Shutdown();
  return 0;
}
