/*
 * Answers datagrams from a background thread and lets the owning object start, stop and re-bind
 * it. Start builds a TAdvertisingThread, whose constructor waits until TRun::Open has bound the
 * socket or failed, and then copies the port and error text out. After a successful bind,
 * ReceiveNext keeps one receive pending, asks the gate about the sender and sends the reply before
 * receiving again. The info text is shared between the threads under its mutex.
 */
#include "server/udp_advertiser.h"

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <unistd.h>

#include <array>
#include <climits>
#include <future>
#include <optional>

#include "net/lan_datagram.h"
#include "net/net_connection.h"

namespace qorvex {

bool TAdvertiserAnswerGate::Admit(uint32_t SourceAddress, uint16_t SourcePort, TClock::time_point Now) {
  if (SourcePort == ownPort_) return false;
  // The window is fixed, not sliding: opened at 10.0 s, it still counts a datagram at 10.9 s,
  // while one at 11.0 s resets the counts and opens the next.
  if (!windowOpen_ || Now - windowStart_ >= std::chrono::seconds(1)) {
    windowOpen_ = true;
    windowStart_ = Now;
    answers_ = 0;
    answersTo_.clear();
  }
  // The total is checked before the map is touched, so a new address refused here adds no entry
  // and the map stays bounded within a window.
  if (answers_ >= kMaxAnswers) return false;
  int& AnswersToSource = answersTo_[SourceAddress];
  if (AnswersToSource >= kMaxAnswersPerAddress) return false;
  ++AnswersToSource;
  ++answers_;
  return true;
}

TUDPAdvertiser::TUDPAdvertiser() = default;

TUDPAdvertiser::~TUDPAdvertiser() { Stop(); }

void TUDPAdvertiser::SetActive(bool Value) {
  if (Value == active_) return;
  if (Value) {
    Start();
  } else {
    Stop();
  }
}

void TUDPAdvertiser::Start() {
  // The old thread has to be gone first: make_unique would otherwise try to bind while the old
  // socket still holds the port.
  thread_.reset();
  thread_ = std::make_unique<TAdvertisingThread>(*this, port_);
  boundPort_ = thread_->BoundPort();
  lastErrorText_ = thread_->ErrorText();
  active_ = true;
}

void TUDPAdvertiser::Stop() {
  if (!active_) return;
  thread_.reset();
  boundPort_ = 0;
  active_ = false;
}

void TUDPAdvertiser::SetPort(uint16_t Value) {
  const bool WasActive = active_;
  Stop();
  port_ = Value;
  if (WasActive) Start();
}

std::string TUDPAdvertiser::DefaultInfoString() const {
  const std::lock_guard Lock(infoMutex_);
  return defaultInfoString_;
}

void TUDPAdvertiser::SetDefaultInfoString(std::string Value) {
  const std::lock_guard Lock(infoMutex_);
  defaultInfoString_ = std::move(Value);
}

namespace {

// The host name as an advertiser sends it (lan_datagram.h).
std::string AdvertisedComputerName() {
  char HostName[HOST_NAME_MAX + 1] = {};
  if (::gethostname(HostName, sizeof(HostName) - 1) != 0) return {};
  return LanComputerName(HostName);
}

}  // namespace

using asio::ip::udp;

struct TAdvertisingThread::TRun {
  TRun(const TUDPAdvertiser& InAdvertiser, uint16_t InPort) : Advertiser(InAdvertiser), Port(InPort) {}

  void Execute() {
    if (Open()) {
      ComputerName = AdvertisedComputerName();
      // The gate needs the real port, known only after binding; with Port 0 the system picks it.
      Gate.emplace(BoundPort);
      Started.set_value();
      ReceiveNext();
      Context.run();
    } else {
      Started.set_value();
    }
    asio::error_code Ignored;
    Socket.close(Ignored);
  }

  // True once the socket is bound; else ErrorText says why.
  bool Open() {
    asio::error_code Error;
    Socket.open(udp::v4(), Error);
    if (Error) {
      ErrorText = "Failed to create a socket, Error #" + std::to_string(NetErrorNumber(Error));
      return false;
    }
    // No address reuse: a port that another program holds is a bind failure.
    Socket.bind(udp::endpoint(asio::ip::address_v4::any(), Port), Error);
    if (Error) {
      ErrorText = "Failed to bind a socket, Error #" + std::to_string(NetErrorNumber(Error));
      return false;
    }
    BoundPort = Socket.local_endpoint(Error).port();
    return true;
  }

  // Buffer and Sender serve every receive, which works because the next one is armed only after
  // the reply has been handed to send_to. An error other than an abort still re-arms, so a single
  // failed receive does not end the service.
  void ReceiveNext() {
    Socket.async_receive_from(asio::buffer(Buffer), Sender, [this](const asio::error_code& Error, size_t) {
      if (Error == asio::error::operation_aborted) return;
      // The content is never looked at; a longer datagram was cut to the buffer.
      if (!Error && Gate->Admit(Sender.address().to_v4().to_uint(), Sender.port(),
                                TAdvertiserAnswerGate::TClock::now())) {
        const std::string Answer = BuildLanAnswer(ComputerName, Advertiser.DefaultInfoString());
        asio::error_code Ignored;
        Socket.send_to(asio::buffer(Answer), Sender, 0, Ignored);
      }
      ReceiveNext();
    });
  }

  const TUDPAdvertiser& Advertiser;
  const uint16_t Port;
  std::promise<void> Started;
  // Set before Started, read by the advertiser after it.
  uint16_t BoundPort = 0;
  std::string ErrorText;

  // Declared before Socket, which is built from it and must be destroyed first.
  asio::io_context Context;
  udp::socket Socket{Context};
  std::string ComputerName;
  std::optional<TAdvertiserAnswerGate> Gate;
  std::array<char, 64> Buffer{};
  udp::endpoint Sender;
};

TAdvertisingThread::TAdvertisingThread(const TUDPAdvertiser& Advertiser, uint16_t Port)
    : run_(std::make_unique<TRun>(Advertiser, Port)) {
  std::future<void> Started = run_->Started.get_future();
  thread_ = std::thread([Run = run_.get()] { Run->Execute(); });
  Started.wait();
}

TAdvertisingThread::~TAdvertisingThread() {
  // A stop that arrives before run() is not lost: the context stays stopped, so run() returns at
  // once and the join completes.
  run_->Context.stop();
  thread_.join();
}

uint16_t TAdvertisingThread::BoundPort() const { return run_->BoundPort; }

const std::string& TAdvertisingThread::ErrorText() const { return run_->ErrorText; }

}  // namespace qorvex
