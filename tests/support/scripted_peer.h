#pragma once
// TScriptedPeer: one end of a loopback TCP connection for tests, run on the network loop. It
// listens on 127.0.0.1 (a free port; the first connection accepted is its peer, later ones are
// closed) or connects to a port there; it sends what it is told, records every byte it reads,
// can stop reading (its peer's sends then pile up) and close. Waits pump the loop through Pump
// (ProcessNetwork(TopLevel) by default, so game clients apply what they receive) until the
// condition holds or the time limit passes, waiting for socket events rather than sleeping.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "support/net_poll.h"

namespace qorvex::test {


class TScriptedPeer {
 public:
  TScriptedPeer();
  // Closes the connection and the listening socket.
  ~TScriptedPeer();
  TScriptedPeer(const TScriptedPeer&) = delete;
  TScriptedPeer& operator=(const TScriptedPeer&) = delete;

  // Starts listening; the port.
  uint16_t Listen();
  // Connects to 127.0.0.1:Port and waits for the outcome; true when connected.
  bool Connect(uint16_t Port, std::chrono::milliseconds Timeout = kNetTestTimeout);
  // Waits for the peer's connection (after Listen).
  bool WaitAccepted(std::chrono::milliseconds Timeout = kNetTestTimeout);

  // Queues Bytes; they go out in order, one write at a time.
  void Send(std::string_view Bytes);
  // Waits until everything queued is written.
  bool WaitSent(std::chrono::milliseconds Timeout = kNetTestTimeout);
  // Waits until at least Count bytes were received.
  bool WaitForCount(std::size_t Count, std::chrono::milliseconds Timeout = kNetTestTimeout);
  // Waits until as many bytes as Expected holds were received; true when they are Expected.
  bool WaitForBytes(std::string_view Expected, std::chrono::milliseconds Timeout = kNetTestTimeout);
  // Waits until Condition holds.
  bool WaitUntil(const std::function<bool()>& Condition,
                 std::chrono::milliseconds Timeout = kNetTestTimeout);
  // Removes the first Count received bytes (all when fewer) and returns them.
  std::string Take(std::size_t Count);

  // Closes this end.
  void Close();
  // Reads nothing more: the peer's sends fill the socket buffers.
  void StopReading();

  const std::string& Received() const;
  std::size_t SentBytes() const;
  bool Connected() const;
  // The other end closed (this end read the end of its stream or a reset).
  bool PeerClosed() const;

  // One pass of the loop while waiting.
  std::function<void()> Pump;

 private:
  struct TState;
  std::shared_ptr<TState> state_;
};

}  // namespace qorvex::test
