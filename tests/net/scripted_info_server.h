#pragma once
// TScriptedInfoServer: a fake game server on 127.0.0.1 (a free port) for the server-information
// query. Every connection it accepts follows one script: what it sends when the ping [1] arrives
// and when the request [28] or [29] arrives, how long it waits first, in what pieces, whether it
// holds the answer until released and whether it closes afterwards. It records every byte the
// clients send and whether a client closed its end. Runs on the network loop; everything is
// closed when it goes.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace qorvex::test {

struct TInfoServerScript {
  std::string AfterPing;                    // e.g. the pong; nothing when empty
  std::chrono::milliseconds PingDelay{0};   // waited before AfterPing is sent
  bool CloseAfterPing = false;              // closes once AfterPing is sent
  std::string AfterRequest;                 // the answer
  bool HoldAnswer = false;                  // AfterRequest waits for Release
  std::size_t PieceBytes = 0;               // AfterRequest in pieces of this size; 0: whole
  std::chrono::milliseconds PieceGap{0};    // between two pieces
  bool CloseAfterRequest = false;           // closes once AfterRequest is sent
};

// The empty script (sends nothing) changed by Change(Script).
template <typename TChange>
TInfoServerScript InfoServerScriptWith(TChange Change) {
  TInfoServerScript Script;
  Change(Script);
  return Script;
}

class TScriptedInfoServer {
 public:
  explicit TScriptedInfoServer(TInfoServerScript Script);
  ~TScriptedInfoServer();
  TScriptedInfoServer(const TScriptedInfoServer&) = delete;
  TScriptedInfoServer& operator=(const TScriptedInfoServer&) = delete;

  uint16_t Port() const;
  // Sends the answers held so far, and every later one at once.
  void Release();
  std::size_t Accepted() const;
  // Every byte the clients sent, in order of arrival.
  const std::string& Received() const;
  // The bytes whose writes have completed, over all connections.
  std::size_t SentBytes() const;
  // A client closed its end (the server read the end of its stream).
  bool ClientClosed() const;

 private:
  struct TState;
  struct TSession;
  std::shared_ptr<TState> state_;
};

}  // namespace qorvex::test
