#pragma once
// TNetListener: a listening TCP socket on the network loop (net_loop.h). Each accepted connection
// goes to the owner, which takes it (sets itself or a session as the connection's owner) or leaves
// it, and then it is closed. A failed accept is retried after a short pause, so a process out of
// file handles does not spin the loop.
#include <cstdint>
#include <memory>
#include <string>

#include "net/net_message_id.h"

namespace qorvex {

class TNetConnection;

class TNetListenerOwner {
 public:
  virtual ~TNetListenerOwner() = default;
  // Connection is connected and reads nothing until this returns.
  virtual void NetAccepted(const std::shared_ptr<TNetConnection>& Connection) = 0;
};

class TNetListener {
 public:
  // Receives: the direction of the messages its connections read (ToServer for a server).
  TNetListener(TNetDirection Receives, TNetListenerOwner* Owner);
  ~TNetListener();
  TNetListener(const TNetListener&) = delete;
  TNetListener& operator=(const TNetListener&) = delete;

  // Listens on Port (0: a free port, then given by Port()) at Address (numeric; empty: every
  // IPv4 address). Returns 0 or the system's error number; a listener already listening stops
  // first.
  int Listen(uint16_t Port, const std::string& Address = "");
  uint16_t Port() const;
  // Stops accepting; the connections accepted stay.
  void Stop();

 private:
  struct TAcceptor;
  std::shared_ptr<TAcceptor> acceptor_;
};

}  // namespace qorvex
