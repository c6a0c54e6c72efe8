#include "net/server_info_receiver_list.h"

#include <asio/io_context.hpp>
#include <asio/post.hpp>

#include <algorithm>
#include <string>

#include "net/net_io_context.h"

namespace qorvex {

std::shared_ptr<TQorvexServerInfoReceiverList> TQorvexServerInfoReceiverList::Create() {
  // The constructor is private: make_shared cannot reach it.
  return std::shared_ptr<TQorvexServerInfoReceiverList>(new TQorvexServerInfoReceiverList());
}

TQorvexServerInfoReceiverList::~TQorvexServerInfoReceiverList() = default;

std::size_t TQorvexServerInfoReceiverList::RunningCount() const {
  return static_cast<std::size_t>(
      std::count_if(receivers_.begin(), receivers_.end(),
                    [](const std::unique_ptr<TQorvexServerInfoReceiver>& Receiver) {
                      return !Receiver->Done;
                    }));
}

void TQorvexServerInfoReceiverList::Start() {
  const auto Hold = shared_from_this();
  for (std::size_t Started = 0; Started < MaxParallel && StartNext(); ++Started) {
  }
}

bool TQorvexServerInfoReceiverList::StartNext() {
  const auto Hold = shared_from_this();
  // Done receivers wait only for their clean-up: their places are free.
  if (RunningCount() >= MaxParallel) return true;
  std::string Host;
  uint16_t Port = 0;
  if (OnNeedAddress) OnNeedAddress(*this, Host, Port);
  if (!Host.empty() && Port != 0) {
    QueryServer(Host, Port);
    return true;
  }
  if (receivers_.empty()) RaiseAllDone();
  return false;
}

void TQorvexServerInfoReceiverList::QueryServer(const std::string& Host, uint16_t Port) {
  if (Host == lastHost_ && Port == lastPort_) return;
  lastHost_ = Host;
  lastPort_ = Port;
  // The receiver never outlives the list, which owns it.
  auto Receiver = std::make_unique<TQorvexServerInfoReceiver>();
  Receiver->OnFinished = [this](TQorvexServerInfoReceiver& Sender) { ReceiverFinished(Sender); };
  TQorvexServerInfoReceiver& Started = *Receiver;
  receivers_.push_back(std::move(Receiver));
  if (AutoFree) keepAlive_ = shared_from_this();
  Started.Query(Host, Port, false);
}

void TQorvexServerInfoReceiverList::RemoveFinished(bool ReportWhenEmpty) {
  const auto Hold = shared_from_this();
  std::erase_if(receivers_, [](const std::unique_ptr<TQorvexServerInfoReceiver>& Receiver) {
    return Receiver->Done;
  });
  if (ReportWhenEmpty && receivers_.empty()) RaiseAllDone();
}

void TQorvexServerInfoReceiverList::ReceiverFinished(TQorvexServerInfoReceiver& Receiver) {
  const auto Hold = shared_from_this();
  if (OnServerInfo) {
    OnServerInfo(*this, Receiver.Host(), Receiver.Info(), std::to_string(Receiver.Port()));
  }
  // Receiver is not Done yet, so it stays.
  RemoveFinished(false);
  Receiver.Done = true;
  const std::size_t Running = RunningCount();
  const std::size_t FreePlaces = MaxParallel > Running ? MaxParallel - Running : 0;
  for (std::size_t Calls = 0; Calls <= FreePlaces && StartNext(); ++Calls) {
  }
  // Nobody is left to call RemoveFinished(true): the list ends itself once its last query has,
  // from the loop, since Receiver's own call is still running.
  if (AutoFree && RunningCount() == 0 && !OnServerInfo && !OnAllDone && !OnNeedAddress) {
    asio::post(NetIoContext(), [Self = shared_from_this()] { Self->RemoveFinished(true); });
  }
}

void TQorvexServerInfoReceiverList::RaiseAllDone() {
  // Let go before the event, which may start the list again; the caller holds it until it
  // returns.
  keepAlive_.reset();
  if (OnAllDone) OnAllDone(*this);
}

}  // namespace qorvex
