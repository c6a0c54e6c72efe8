// 16 MiB downloaded between two file-transfer objects on loopback through one io_context, side
// by side with the same bytes sent as 1025-byte messages (id, u16 count, block) over a bare
// socket pair; prints the ratio of the two times (goal: at most 3). A third run polls the network
// only once per 16 ms frame, as the viewer does, and prints its rate (goal: at least 2 MiB/s).
#include <benchmark/benchmark.h>

#include <asio.hpp>

#include <array>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "core/folders.h"
#include "net/file_transfer.h"
#include "net/net_connection.h"
#include "net/net_io_context.h"
#include "net/net_listener.h"
#include "net/net_loop.h"
#include "platform/disk_path.h"
#include "support/file_transfer_peer.h"
#include "support/temp_dir.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 16 * 1024 * 1024;
constexpr std::size_t kMessageBytes = 3 + kFileTransferBlockBytes;
constexpr std::size_t kMessages =
    (kFileBytes + kFileTransferBlockBytes - 1) / kFileTransferBlockBytes;

// The map folders below one temporary folder, the served file written once.
struct TBenchFolders {
  TBenchFolders() {
    std::filesystem::create_directories(Dir.path() / "maps");
    std::filesystem::create_directories(Dir.path() / "user");
    MapsFolder = SystemPath(Dir.path() / "maps") + "\\";
    UserMapsFolder = SystemPath(Dir.path() / "user") + "\\";
    UseApplicationFolder = false;
    std::string Bytes(kFileBytes, '\0');
    for (std::size_t Index = 0; Index < Bytes.size(); ++Index)
      Bytes[Index] = static_cast<char>(Index * 131 >> 3);
    test::WriteFileBytes(Dir.path() / "maps" / "Big.qMp", Bytes);
  }
  test::TempDir Dir;
};

TBenchFolders& Folders() {
  static TBenchFolders Instance;
  return Instance;
}

// One download; Frame > 0 polls the network once per Frame instead of running it.
bool Download(std::chrono::milliseconds Frame) {
  Folders();
  test::TTransferConnectionOwner Server;
  test::TTransferConnectionOwner Viewer;
  TNetListener Listener(TNetDirection::ToServer, &Server);
  Viewer.Connection = TNetConnection::Create(TNetDirection::ToClient, &Viewer);
  if (Listener.Listen(0, "127.0.0.1") != 0 ||
      !Viewer.Connection->Connect("127.0.0.1", Listener.Port())) {
    return false;
  }
  while (!Viewer.Connection->Connected() || !Server.Connection)
    WaitNetwork(std::chrono::milliseconds(10));
  bool Finished = false;
  Viewer.Transfer.OnFinished = [&](TQorvex_NetworkFileTransfer&) {
    Finished = true;
    StopNetwork();
  };
  Viewer.Transfer.OnError = [&](TQorvex_NetworkFileTransfer&, int) { StopNetwork(); };
  if (!Viewer.Request(nftMap, "Big.qMp")) return false;
  if (Frame.count() == 0) {
    RunNetwork();
  } else {
    while (!Finished && !Viewer.Ended) {
      const Clock::time_point Next = Clock::now() + Frame;
      PollNetwork();
      std::this_thread::sleep_until(Next);
    }
  }
  return Finished;
}

void BM_TransferDownload(benchmark::State& State) {
  for (auto _ : State) {
    if (!Download(std::chrono::milliseconds(0))) State.SkipWithError("download failed");
  }
}
BENCHMARK(BM_TransferDownload)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_TransferDownloadPolledPerFrame(benchmark::State& State) {
  for (auto _ : State) {
    if (!Download(std::chrono::milliseconds(16))) State.SkipWithError("download failed");
  }
}
BENCHMARK(BM_TransferDownloadPolledPerFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(1);

// The same bytes as whole block messages through bare sockets: one write, read message by
// message.
struct TBareBlocks {
  void ReadNext() {
    asio::async_read(Accepted, asio::buffer(Buffer),
                     [this](const std::error_code& Error, std::size_t) {
                       if (Error || ++Read == kMessages) return StopNetwork();
                       ReadNext();
                     });
  }

  tcp::acceptor Acceptor{NetIoContext(), tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  tcp::socket Accepted{NetIoContext()};
  tcp::socket Client{NetIoContext()};
  std::string Bytes = std::string(kMessages * kMessageBytes, '\x21');
  std::array<char, kMessageBytes> Buffer{};
  std::size_t Read = 0;
};

void BM_BareSocketBlocks(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto Bare = std::make_unique<TBareBlocks>();
    Bare->Client.connect(Bare->Acceptor.local_endpoint());
    Bare->Acceptor.accept(Bare->Accepted);
    Bare->Client.set_option(tcp::no_delay(true));
    State.ResumeTiming();
    Bare->ReadNext();
    asio::async_write(Bare->Client, asio::buffer(Bare->Bytes),
                      [](const std::error_code&, std::size_t) {});
    RunNetwork();
    State.PauseTiming();
    Bare->Client.close();
    Bare->Accepted.close();
    PollNetwork();
    Bare.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_BareSocketBlocks)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_TransferDownload/iterations:1/real_time",
                                        "BM_BareSocketBlocks/iterations:1/real_time")) {
    std::printf("16 MiB: transfer / bare socket time ratio %.2f (goal: at most 3)\n", *Ratio);
  }
  if (const auto Time = Reporter.Time("BM_TransferDownloadPolledPerFrame/iterations:1/real_time")) {
    std::printf("16 MiB polled every 16 ms: %.2f MiB/s (goal: at least 2)\n",
                16.0 / (*Time / 1000.0));
  }
  benchmark::Shutdown();
  return 0;
}
