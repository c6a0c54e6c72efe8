#pragma once
// TQorvexServerInfoReceiver: one server-information query over a TCP connection of its own,
// outside the game session: connect, ping [1], pong [2], ask for the short [28] or the big [29]
// answer, read it (server_info_answer.h), close.
//
// Every query ends exactly once with OnFinished: answered, or unanswered on any failure (a host
// text that is neither an address nor a host name, no connection, an error, the peer closing, a
// wrong id or answer, or the deadline, at the latest Deadline after Query). The connection is
// closed before OnFinished is raised; an unanswered query keeps the fields read before the
// failure (nothing of an answer that never arrived whole). The first pong alone is acted on: a
// server repeating pongs cannot make the viewer write without bound. OnFinished is never raised
// inside Query: a start that fails at once ends from the network loop.
//
// The receiver may be freed at any time, also inside OnFinished: its pending connect, read and
// timer handlers then do nothing.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/server_info_answer.h"

namespace qorvex {

class TNetConnection;

// How long a query may take at most: a server that accepts and never answers, or a connect that
// Linux would give up only after minutes, must not hold its place in the browser's list.
inline constexpr std::chrono::milliseconds kServerInfoDeadline{10000};

class TQorvexServerInfoReceiver {
 public:
  using TFinishedEvent = std::function<void(TQorvexServerInfoReceiver& Sender)>;

  TQorvexServerInfoReceiver();
  ~TQorvexServerInfoReceiver();
  TQorvexServerInfoReceiver(const TQorvexServerInfoReceiver&) = delete;
  TQorvexServerInfoReceiver& operator=(const TQorvexServerInfoReceiver&) = delete;

  // Starts a query of Host (a numeric address or a host name) at Port, asking for the big answer
  // when BigInfo is set. A query still running is dropped without an event.
  void Query(const std::string& Host, uint16_t Port, bool BigInfo);

  const std::string& Host() const { return host_; }
  uint16_t Port() const { return port_; }
  bool BigInfo() const { return bigInfo_; }
  const TShortServerSettingsRec& Info() const { return info_; }
  // Performance-counter values at the connect and at the pong (0 until then).
  int64_t ConnectStamp() const { return connectStamp_; }
  int64_t PongStamp() const { return pongStamp_; }

  // Set by the list once it has handled the end of this query.
  bool Done = false;
  TFinishedEvent OnFinished;
  // Applies to the next Query.
  std::chrono::milliseconds Deadline = kServerInfoDeadline;

 private:
  class TLink;
  friend class TLink;

  void Connected();
  void Message(uint8_t Id, TNetReader& Reader);
  // Sends a message that is its id alone.
  void SendRequest(uint8_t Id);
  // Detaches the running query's handlers and closes its connection, without an event.
  void StopQuery();
  // Stops the query, clears Answered unless answered, and raises OnFinished; after it the
  // receiver may be gone.
  void Finish(bool Answered);

  std::shared_ptr<TLink> link_;  // what the running query's handlers reach this receiver by
  std::shared_ptr<TNetConnection> connection_;
  std::string host_;
  uint16_t port_ = 0;
  bool bigInfo_ = false;
  TShortServerSettingsRec info_;
  int64_t connectStamp_ = 0;
  int64_t pongStamp_ = 0;
  bool pongSeen_ = false;
};

}  // namespace qorvex
