// 10,000 request-and-echo round trips of a 29-byte message (an own position, message 15) on
// loopback through two TNetConnections (the client's and the one the listener accepted), side by
// side with the same round trips through bare Asio sockets reading and writing exactly 29 bytes,
// both on the network loop; prints the ratio of the two times (goal: at most 1.2) and the p99
// round trip of each.
#include <benchmark/benchmark.h>

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "net/net_connection.h"
#include "net/net_io_context.h"
#include "net/net_listener.h"
#include "net/net_loop.h"
#include "support/net_recording_owner.h"
#include "time_reporter.h"

namespace {

using namespace qorvex;
using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kRoundTrips = 10000;
constexpr std::size_t kMessageBytes = 29;

std::string PositionMessage() {
  std::string Message(kMessageBytes, '\x01');
  Message[0] = static_cast<char>(TNetMessageId::nmOwnPosition);
  return Message;
}

// Every round trip's time in microseconds, per benchmark, over all its runs.
std::map<std::string, std::vector<double>>& RoundTripTimes() {
  static std::map<std::string, std::vector<double>> Times;
  return Times;
}

double Percentile99(std::vector<double> Times) {
  if (Times.empty()) return 0;
  std::sort(Times.begin(), Times.end());
  return Times[Times.size() * 99 / 100];
}

// Times the round trips of one run; Start sends the first request, Echoed is called by each echo.
class TRoundTripClock {
 public:
  explicit TRoundTripClock(const char* Name) : times_(RoundTripTimes()[Name]) {}
  void Sent() { sentAt_ = Clock::now(); }
  // True while more round trips are due.
  bool Echoed() {
    times_.push_back(std::chrono::duration<double, std::micro>(Clock::now() - sentAt_).count());
    return ++done_ < kRoundTrips;
  }

 private:
  std::vector<double>& times_;
  Clock::time_point sentAt_;
  int done_ = 0;
};

// The listener's side echoes; the client sends the next request when the echo is in. The client
// frames what it reads as the server does, so the echo of a message to the server frames alike.
class TEchoServer : public TNetConnectionOwner, public TNetListenerOwner {
 public:
  ~TEchoServer() override {
    for (const std::shared_ptr<TNetConnection>& Connection : accepted_) Connection->Close();
  }
  void NetAccepted(const std::shared_ptr<TNetConnection>& Connection) override {
    Connection->SetOwner(this);
    accepted_.push_back(Connection);
  }
  void NetMessage(TNetConnection& Connection, uint8_t Id, TNetReader& Reader) override {
    test::EchoNetMessage(Connection, Id, Reader);
  }
  bool Accepted() const { return !accepted_.empty(); }

 private:
  std::vector<std::shared_ptr<TNetConnection>> accepted_;
};

class TRequestingClient : public TNetConnectionOwner {
 public:
  explicit TRequestingClient(TRoundTripClock& RoundTrips) : roundTrips_(RoundTrips) {}
  void NetMessage(TNetConnection& Connection, uint8_t, TNetReader&) override {
    if (roundTrips_.Echoed()) {
      Request(Connection);
    } else {
      StopNetwork();
    }
  }
  void Request(TNetConnection& Connection) {
    roundTrips_.Sent();
    Connection.Send(message_);
  }

 private:
  TRoundTripClock& roundTrips_;
  const std::string message_ = PositionMessage();
};

void BM_ConnectionRoundTrips(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    TRoundTripClock RoundTrips("BM_ConnectionRoundTrips");
    TEchoServer Server;
    TNetListener Listener(TNetDirection::ToServer, &Server);
    TRequestingClient Client(RoundTrips);
    std::shared_ptr<TNetConnection> Connection =
        TNetConnection::Create(TNetDirection::ToServer, &Client);
    if (Listener.Listen(0, "127.0.0.1") != 0 ||
        !Connection->Connect("127.0.0.1", Listener.Port())) {
      State.SkipWithError("no loopback connection");
      break;
    }
    while (!Connection->Connected() || !Server.Accepted()) {
      WaitNetwork(std::chrono::milliseconds(10));
    }
    State.ResumeTiming();
    Client.Request(*Connection);
    RunNetwork();
    State.PauseTiming();
    Connection->Close();
    PollNetwork();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_ConnectionRoundTrips)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

// The same exchange through bare sockets: exactly one message read, then written back.
struct TBareEcho {
  void ServerRead() {
    asio::async_read(Accepted, asio::buffer(ServerBuffer), [this](const std::error_code& Error,
                                                                  std::size_t) {
      if (Error) return;
      asio::async_write(Accepted, asio::buffer(ServerBuffer),
                        [this](const std::error_code& Written, std::size_t) {
                          if (!Written) ServerRead();
                        });
    });
  }
  void ClientRequest() {
    RoundTrips.Sent();
    asio::async_write(Client, asio::buffer(Request), [](const std::error_code&, std::size_t) {});
    asio::async_read(Client, asio::buffer(ClientBuffer), [this](const std::error_code& Error,
                                                                std::size_t) {
      if (!Error && RoundTrips.Echoed()) {
        ClientRequest();
      } else {
        StopNetwork();
      }
    });
  }

  TRoundTripClock RoundTrips{"BM_BareAsioRoundTrips"};
  tcp::acceptor Acceptor{NetIoContext(), tcp::endpoint(asio::ip::make_address("127.0.0.1"), 0)};
  tcp::socket Accepted{NetIoContext()};
  tcp::socket Client{NetIoContext()};
  const std::string Request = PositionMessage();
  std::array<char, kMessageBytes> ServerBuffer{};
  std::array<char, kMessageBytes> ClientBuffer{};
};

void BM_BareAsioRoundTrips(benchmark::State& State) {
  for (auto _ : State) {
    State.PauseTiming();
    auto Echo = std::make_unique<TBareEcho>();
    Echo->Client.connect(Echo->Acceptor.local_endpoint());
    Echo->Acceptor.accept(Echo->Accepted);
    Echo->Client.set_option(tcp::no_delay(true));
    Echo->Accepted.set_option(tcp::no_delay(true));
    Echo->ServerRead();
    State.ResumeTiming();
    Echo->ClientRequest();
    RunNetwork();
    State.PauseTiming();
    Echo->Client.close();
    Echo->Accepted.close();
    // The aborted reads run before the sockets' buffers go.
    PollNetwork();
    Echo.reset();
    State.ResumeTiming();
  }
}
BENCHMARK(BM_BareAsioRoundTrips)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5);

}  // namespace

int main(int argc, char** argv) {
  // The benchmarks' own 5 repetitions, interleaved.
  bench::InitializeComparing(&argc, argv);
  bench::TimeReporter Reporter;
  benchmark::RunSpecifiedBenchmarks(&Reporter);
  if (const auto Ratio = Reporter.Ratio("BM_ConnectionRoundTrips/iterations:1/real_time",
                                        "BM_BareAsioRoundTrips/iterations:1/real_time")) {
    std::printf(
        "%d round trips of %zu bytes: connection / bare Asio time ratio %.2f (goal: at most "
        "1.2)\n",
        kRoundTrips, kMessageBytes, *Ratio);
  }
  for (const auto& [Name, Times] : RoundTripTimes()) {
    std::printf("%s: p99 round trip %.1f us over %zu round trips\n", Name.c_str(),
                Percentile99(Times), Times.size());
  }
  benchmark::Shutdown();
  return 0;
}
