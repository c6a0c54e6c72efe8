#include "net/udp_ad_user.h"

#include <asio/io_context.hpp>
#include <asio/ip/udp.hpp>
#include <asio/steady_timer.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

#include "net/lan_datagram.h"
#include "net/net_connection.h"

namespace qorvex {

int TDetectedAdvertisers::IndexOfIP(std::string_view Address) const {
  for (size_t Index = 0; Index < items_.size(); ++Index) {
    if (items_[Index].IPAddress == Address) return static_cast<int>(Index);
  }
  return -1;
}

TDetectedAdvertiser& TDetectedAdvertisers::Add() { return items_.emplace_back(); }

TUDPAdUser::TUDPAdUser(MainThreadQueue& Queue) : queue_(Queue), anchor_(std::make_shared<TAnchor>()) {
  anchor_->Owner = this;
}

TUDPAdUser::~TUDPAdUser() {
  Deactivate();
  anchor_->Owner = nullptr;
}

void TUDPAdUser::SetActive(bool Value) {
  if (Value == active_) return;
  if (Value) {
    Activate();
  } else {
    Deactivate();
  }
}

void TUDPAdUser::Activate() {
  Deactivate();
  detected_.Clear();
  lastErrorText_.clear();
  ++activation_;
  TUserThread::TSettings Settings{port_, broadCastInterval_, autoDeactivationDelay_, broadcastAddress_,
                                  startFailureForTests_};
  thread_ = std::make_unique<TUserThread>(
      std::move(Settings), TTicket{&queue_, anchor_, activation_, std::make_shared<std::atomic<int>>(0)});
  active_ = true;
}

void TUDPAdUser::Deactivate() {
  if (!active_) return;
  thread_.reset();
  // What the thread posted before it stopped is now of an earlier activation.
  ++activation_;
  active_ = false;
}

void TUDPAdUser::SetBroadCastInterval(int Milliseconds) {
  broadCastInterval_ = std::max(Milliseconds, kMinBroadCastInterval);
}

TUDPAdUser* TUDPAdUser::TTicket::CurrentOwner() const {
  TUDPAdUser* Owner = Anchor->Owner;
  return Owner != nullptr && Owner->activation_ == Activation ? Owner : nullptr;
}

void TUDPAdUser::ThreadEnded(const std::string& ErrorText) {
  // The end notice is the thread's last act, so this join returns at once.
  thread_.reset();
  active_ = false;
  lastErrorText_ = ErrorText;
  if (OnAdvertiserFinished) OnAdvertiserFinished(*this);
}

using asio::ip::udp;

struct TUserThread::TRun {
  TRun(TSettings InSettings, TUDPAdUser::TTicket InTicket)
      : Settings(std::move(InSettings)), Ticket(std::move(InTicket)) {}

  void Execute() {
    std::string ErrorText = Open();
    if (ErrorText.empty()) {
      asio::error_code Invalid;
      const asio::ip::address_v4 Broadcast = asio::ip::make_address_v4(Settings.BroadcastAddress, Invalid);
      ProbeTarget =
          Invalid ? std::nullopt : std::optional<udp::endpoint>(udp::endpoint(Broadcast, Settings.Port));
      const auto Now = std::chrono::steady_clock::now();
      NextProbe = Now;
      if (Settings.AutoDeactivationDelay > 0)
        End = Now + std::chrono::milliseconds(Settings.AutoDeactivationDelay);
      Tick();
      ReceiveNext();
      Context.run();
    }
    asio::error_code Ignored;
    Socket.close(Ignored);
    // Stopped from outside: the component has moved on and would drop the notice.
    if (ErrorText.empty() && !RanOut) return;
    const TUDPAdUser::TTicket& EndTicket = Ticket;
    Ticket.Queue->Post([EndTicket, ErrorText] {
      if (TUDPAdUser* Owner = EndTicket.CurrentOwner()) Owner->ThreadEnded(ErrorText);
    });
  }

  // The error text of a failed start, empty when the socket is ready.
  std::string Open() {
    if (Settings.StartFailure != 0)
      return "Failed to create a socket, Error #" + std::to_string(Settings.StartFailure);
    asio::error_code Error;
    Socket.open(udp::v4(), Error);
    if (Error) return "Failed to create a socket, Error #" + std::to_string(NetErrorNumber(Error));
    Socket.bind(udp::endpoint(asio::ip::address_v4::any(), 0), Error);
    if (Error) return "Failed to bind a socket, Error #" + std::to_string(NetErrorNumber(Error));
    Socket.set_option(asio::socket_base::broadcast(true), Error);
    return {};
  }

  // Step 7 of the loop on a timer: the probes keep to their times from the start (0, 1, 2
  // intervals ...), and those due before the end go out before the run ends, also when the thread
  // was held up for a while.
  void Tick() {
    const auto Now = std::chrono::steady_clock::now();
    const auto Interval = std::chrono::milliseconds(Settings.BroadCastInterval);
    // A run without end that was held up long resumes from now instead of sending a burst.
    if (!End && NextProbe + Interval < Now) NextProbe = Now;
    while (NextProbe <= Now && (!End || NextProbe < *End)) {
      SendProbe();
      NextProbe += Interval;
    }
    if (End && Now >= *End) {
      RanOut = true;
      Context.stop();
      return;
    }
    Timer.expires_at(End ? std::min(NextProbe, *End) : NextProbe);
    Timer.async_wait([this](const asio::error_code& Error) {
      if (!Error) Tick();
    });
  }

  void SendProbe() {
    // A probe that cannot go out (no route to the broadcast address) is simply not sent.
    asio::error_code Ignored;
    if (ProbeTarget)
      Socket.send_to(asio::buffer(kLanProbe.data(), kLanProbe.size()), *ProbeTarget, 0, Ignored);
  }

  void ReceiveNext() {
    Socket.async_receive_from(asio::buffer(Buffer), Sender,
                              [this](const asio::error_code& Error, size_t Bytes) {
                                if (Error == asio::error::operation_aborted) return;
                                if (!Error) Deliver(std::string_view(Buffer.data(), Bytes));
                                ReceiveNext();
                              });
  }

  void Deliver(std::string_view Datagram) {
    std::optional<std::string> Text = AcceptLanAnswer(Datagram);
    if (!Text) return;
    std::atomic<int>& Waiting = *Ticket.WaitingAnswers;
    if (Waiting.fetch_add(1) >= TUDPAdUser::kMaxWaitingAnswers) {
      Waiting.fetch_sub(1);
      return;
    }
    const TUDPAdUser::TTicket& AnswerTicket = Ticket;
    const bool Posted =
        Ticket.Queue->Post([AnswerTicket, Text = std::move(*Text), Address = Sender.address().to_string()] {
          AnswerTicket.WaitingAnswers->fetch_sub(1);
          if (TUDPAdUser* Owner = AnswerTicket.CurrentOwner())
            TUserThread::AdvertisementReceived(*Owner, Text, Address);
        });
    if (!Posted) Waiting.fetch_sub(1);
  }

  const TSettings Settings;
  const TUDPAdUser::TTicket Ticket;
  asio::io_context Context;
  udp::socket Socket{Context};
  asio::steady_timer Timer{Context};
  std::chrono::steady_clock::time_point NextProbe;
  std::optional<std::chrono::steady_clock::time_point> End;
  std::optional<udp::endpoint> ProbeTarget;
  // One byte more than an answer may have: a datagram that fills it was too long (Linux cuts a
  // datagram to the buffer without saying so).
  std::array<char, kMaxLanAnswerBytes + 1> Buffer{};
  udp::endpoint Sender;
  bool RanOut = false;  // the delay has passed
};

TUserThread::TUserThread(TSettings Settings, TUDPAdUser::TTicket Ticket)
    : run_(std::make_unique<TRun>(std::move(Settings), std::move(Ticket))),
      thread_([Run = run_.get()] { Run->Execute(); }) {}

TUserThread::~TUserThread() {
  // Stopping before the thread reaches run() is kept: run() then returns at once.
  run_->Context.stop();
  thread_.join();
}

void TUserThread::AdvertisementReceived(TUDPAdUser& Component, std::string_view Text,
                                        const std::string& Address) {
  TLanAnswerText Parts = SplitLanAnswerText(Text);
  TDetectedAdvertisers& Detected = Component.detected_;
  int Index = Detected.IndexOfIP(Address);
  const bool New = Index < 0;
  if (New) {
    if (Detected.Count() >= TUDPAdUser::kMaxDetectedAdvertisers) return;
    Index = Detected.Count();
    Detected.Add().IPAddress = Address;
  }
  TDetectedAdvertiser& Item = Detected.GetItem(Index);
  Item.ComputerName = Parts.ComputerName;
  Item.InfoString = Parts.InfoString;
  if (New && Component.OnNewAdvertiserDetected) Component.OnNewAdvertiserDetected(Component);
  if (Component.OnAdvertisementReceived) {
    Component.OnAdvertisementReceived(Component, Parts.InfoString, Address, Parts.ComputerName);
  }
}

}  // namespace qorvex
