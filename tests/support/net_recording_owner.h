#pragma once
// TRecordingNetOwner: an owner of connections and of a listener that records every event as text
// ("connecting", "connected", "message 7", "error 111", "disconnected") and every message as its
// bytes (id included), keeps the connections it accepts (and closes them when it goes), and hands
// each message to OnMessage when set (to echo it, close, or release something inside the event).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "net/net_connection.h"
#include "net/net_listener.h"

namespace qorvex::test {

class TRecordingNetOwner : public TNetConnectionOwner, public TNetListenerOwner {
 public:
  ~TRecordingNetOwner() override {
    for (const std::shared_ptr<TNetConnection>& Connection : Accepted) Connection->Close();
  }

  void NetConnecting(TNetConnection&) override { Events.push_back("connecting"); }
  void NetConnected(TNetConnection&) override { Events.push_back("connected"); }
  void NetMessage(TNetConnection& Connection, uint8_t Id, TNetReader& Reader) override {
    Events.push_back("message " + std::to_string(Id));
    TNetReader Copy = Reader;
    std::string_view Rest;
    Copy.ReadBytes(Copy.BytesLeft(), Rest);
    Messages.push_back(static_cast<char>(Id) + std::string(Rest));
    if (OnMessage) OnMessage(Connection, Id, Reader);
  }
  void NetError(TNetConnection&, int Code) override {
    Events.push_back("error " + std::to_string(Code));
  }
  void NetDisconnected(TNetConnection&) override { Events.push_back("disconnected"); }
  void NetAccepted(const std::shared_ptr<TNetConnection>& Connection) override {
    Connection->SetOwner(this);
    Accepted.push_back(Connection);
  }

  std::vector<std::string> Events;
  std::vector<std::string> Messages;
  std::vector<std::shared_ptr<TNetConnection>> Accepted;
  std::function<void(TNetConnection&, uint8_t, TNetReader&)> OnMessage;
};

// Sends every message it receives back on the same connection.
inline void EchoNetMessage(TNetConnection& Connection, uint8_t Id, TNetReader& Reader) {
  std::string_view Rest;
  Reader.ReadBytes(Reader.BytesLeft(), Rest);
  Connection.Send(static_cast<char>(Id) + std::string(Rest));
}

}  // namespace qorvex::test
