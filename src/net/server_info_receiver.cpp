#include "net/server_info_receiver.h"

#include <asio.hpp>

#include <string_view>

#include "net/host_name.h"
#include "net/net_connection.h"
#include "net/net_io_context.h"
#include "net/net_message_id.h"
#include "platform/processor_info.h"

namespace qorvex {

// The running query's tie to its receiver: the connection's owner, the deadline timer, and what
// every pending handler holds. Detach cuts it, so handlers still queued do nothing.
class TQorvexServerInfoReceiver::TLink : public TNetConnectionOwner,
                                         public std::enable_shared_from_this<TLink> {
 public:
  explicit TLink(TQorvexServerInfoReceiver* Receiver) : receiver_(Receiver) {}

  void Detach() {
    receiver_ = nullptr;
    deadline_.cancel();
  }
  void StartDeadline(std::chrono::milliseconds Longest) {
    deadline_.expires_after(Longest);
    deadline_.async_wait([Self = shared_from_this()](const std::error_code& Error) {
      if (!Error) Self->Fail();
    });
  }
  // Ends the query unanswered from the network loop.
  void FailSoon() {
    asio::post(NetIoContext(), [Self = shared_from_this()] { Self->Fail(); });
  }

  void NetConnected(TNetConnection&) override {
    if (receiver_) receiver_->Connected();
  }
  void NetMessage(TNetConnection&, uint8_t Id, TNetReader& Reader) override {
    if (receiver_) receiver_->Message(Id, Reader);
  }
  void NetError(TNetConnection&, int) override { Fail(); }
  void NetDisconnected(TNetConnection&) override { Fail(); }

 private:
  void Fail() {
    if (receiver_) receiver_->Finish(false);
  }

  TQorvexServerInfoReceiver* receiver_;  // null once detached
  asio::steady_timer deadline_{NetIoContext()};
};

TQorvexServerInfoReceiver::TQorvexServerInfoReceiver() = default;

TQorvexServerInfoReceiver::~TQorvexServerInfoReceiver() { StopQuery(); }

void TQorvexServerInfoReceiver::Query(const std::string& Host, uint16_t Port, bool BigInfo) {
  StopQuery();
  host_ = Host;
  port_ = Port;
  bigInfo_ = BigInfo;
  info_ = {};
  connectStamp_ = 0;
  pongStamp_ = 0;
  pongSeen_ = false;
  link_ = std::make_shared<TLink>(this);
  link_->StartDeadline(Deadline);
  // Host texts come from peers (server lists): only an address or a host name reaches the
  // resolver, and no socket can be reached at port 0.
  if (Port == 0 || !IsConnectableHost(Host)) return link_->FailSoon();
  connection_ = TNetConnection::Create(TNetDirection::ToClient, link_.get());
  connection_->Connect(Host, Port);
}

void TQorvexServerInfoReceiver::Connected() {
  connectStamp_ = PerformanceCounter();
  SendRequest(static_cast<uint8_t>(TNetMessageId::nmPing));
}

void TQorvexServerInfoReceiver::Message(uint8_t Id, TNetReader& Reader) {
  switch (ReadServerInfoAnswer(Id, Reader, info_)) {
    case TServerInfoRead::Pong:
      if (pongSeen_) return;
      pongSeen_ = true;
      pongStamp_ = PerformanceCounter();
      info_.Ping = static_cast<double>(pongStamp_ - connectStamp_) /
                   static_cast<double>(PerformanceCounterFrequency()) * 1000.0;
      return SendRequest(static_cast<uint8_t>(bigInfo_ ? TNetMessageId::nmBigServerInfo
                                                       : TNetMessageId::nmShortServerInfo));
    case TServerInfoRead::Answered:
      return Finish(true);
    case TServerInfoRead::Failed:
      return Finish(false);
  }
}

void TQorvexServerInfoReceiver::SendRequest(uint8_t Id) {
  const char Byte = static_cast<char>(Id);
  connection_->Send(std::string_view(&Byte, 1));
}

void TQorvexServerInfoReceiver::StopQuery() {
  if (link_) link_->Detach();
  if (connection_) connection_->Close();
}

void TQorvexServerInfoReceiver::Finish(bool Answered) {
  StopQuery();
  if (!Answered) info_.Answered = false;
  // A copy: the handler may free this receiver, and with it OnFinished.
  const TFinishedEvent Event = OnFinished;
  if (Event) Event(*this);
}

}  // namespace qorvex
