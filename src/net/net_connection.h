#pragma once
// TNetConnection: one TCP connection of the game protocol (or of the file transfer and the
// server-information query, which share it), run by the network loop (net_loop.h) on the main
// thread. It is made by Connect (look-up, then connect) or by the listener from an accepted
// socket, and it is shared-owned by its pending socket handlers: a handler keeps it alive while
// it runs, so an owner may release it inside any event.
//
// Events go to one owner (TNetConnectionOwner). Each connection ends with exactly one error or
// disconnected event, unless its owner closes it first: after Close no event reaches the owner
// (it is detached first), the message being handled finishes and the bytes received after it are
// dropped. Received bytes go into the inbox in reads of up to kNetReadBytes; after each read every
// whole message is handed over, one at a time, and the messages the connection is sent meanwhile
// (the replies) go out together once the last is handled. What a handler of the loop sends to
// other connections (a relay to every player) goes out once the handlers ready now have run, so
// the relays of one pass of the loop share one write per connection. Sent messages go out one
// write at a time, the rest wait in the outbox; a peer that does not read until the outbox is
// full is dropped with the error
// ENOBUFS, and a message larger than the protocol allows with EMSGSIZE: a peer never makes the
// loop wait or the buffers grow without bound. Every connection sets TCP_NODELAY, because each
// message is one send and a round trip must not wait for a delayed acknowledgement.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/memory_stream.h"
#include "net/net_inbox.h"
#include "net/net_message_layout.h"
#include "net/net_outbox.h"

namespace qorvex {

class TNetConnection;
class TNetListener;

// Error numbers of a failed look-up, above every Linux errno and above 0 (the multiplayer layer
// shows a text only for a value above 0): the resolver's own codes 1 to 4 (host not found, try
// again, no recovery, no data), and the magnitude of any other getaddrinfo (EAI_*) code.
inline constexpr int kResolverErrorBase = 20000;
inline constexpr int kAddrInfoErrorBase = 20100;

// A connect that has not completed by then fails with ETIMEDOUT (an unreachable host takes
// minutes to fail on Linux, and the server browser holds many queries open at once).
inline constexpr std::chrono::milliseconds kNetConnectTimeout{20000};

// The events of a connection. Each may close the connection or release its owner.
class TNetConnectionOwner {
 public:
  virtual ~TNetConnectionOwner() = default;
  // Connect has begun.
  virtual void NetConnecting(TNetConnection& /*Connection*/) {}
  // The connection is up: messages may be sent.
  virtual void NetConnected(TNetConnection& /*Connection*/) {}
  // Bytes arrived: the message events of the whole messages among them follow.
  virtual void NetReceived(TNetConnection& /*Connection*/) {}
  // One whole message; Reader holds the bytes after the id and is valid during the call only.
  virtual void NetMessage(TNetConnection& Connection, uint8_t Id, TNetReader& Reader) = 0;
  // The connection failed and is closed: Code is the system's errno value, or a look-up error.
  virtual void NetError(TNetConnection& /*Connection*/, int /*Code*/) {}
  // The peer closed the connection.
  virtual void NetDisconnected(TNetConnection& /*Connection*/) {}
};

// What a look-up gives: the numeric addresses, or the error number to report.
struct TNetLookup {
  std::vector<std::string> Addresses;
  int Error = 0;
};
using TNetResolver = std::function<TNetLookup(const std::string& Host, uint16_t Port)>;

// Replaces the system's resolver for host names (not for numeric addresses), so tests never ask a
// name server; an empty function restores the system's.
void SetNetResolverForTests(TNetResolver Resolver);
// The resolver installed for tests; empty while the system's is in use.
const TNetResolver& NetResolverForTests();

// The number reported for a socket or look-up error (see kResolverErrorBase).
int NetErrorNumber(const std::error_code& Code);

// The look-up of a host to connect to: a numeric address at once, a name through the resolver
// installed for tests or the system's, reported from the network loop. Done gets the numeric
// addresses, or the error number with the look-up's own text. After Cancel, Done may still come
// (callers check their own state); destroying the look-up cancels it.
class TNetHostLookup {
 public:
  using TDone = std::function<void(TNetLookup Result, const std::string& ErrorText)>;

  TNetHostLookup();
  ~TNetHostLookup();
  TNetHostLookup(const TNetHostLookup&) = delete;
  TNetHostLookup& operator=(const TNetHostLookup&) = delete;

  void Start(const std::string& Host, uint16_t Port, TDone Done);
  void Cancel();

 private:
  struct TResolver;
  std::unique_ptr<TResolver> resolver_;
};

class TNetConnection : public std::enable_shared_from_this<TNetConnection> {
 public:
  // Receives: the direction of the messages this end reads (ToClient for a client).
  static std::shared_ptr<TNetConnection> Create(TNetDirection Receives,
                                                TNetConnectionOwner* Owner);
  ~TNetConnection();
  TNetConnection(const TNetConnection&) = delete;
  TNetConnection& operator=(const TNetConnection&) = delete;

  // Owner must outlive its connection or close it (or set another owner) before it goes.
  void SetOwner(TNetConnectionOwner* Owner) { owner_ = Owner; }
  TNetConnectionOwner* Owner() const { return owner_; }

  // Looks Host up and connects to the first of its addresses that answers; the outcome arrives as
  // the connected or the error event. A connection connects once: false when it is not new.
  bool Connect(const std::string& Host, uint16_t Port);
  void SetConnectTimeout(std::chrono::milliseconds Timeout) { connectTimeout_ = Timeout; }

  // Queues one whole message. False, and nothing sent, when the connection is not connected;
  // false also when the outbox is full, and then the connection is dropped (ENOBUFS).
  bool Send(std::string_view Message);
  bool Send(const TMemoryStream& Message) { return Send(Message.Bytes()); }
  // The message of Id and Payload, joined in the outbox.
  bool Send(uint8_t Id, std::string_view Payload);

  // Ends the connection without any further event; queued messages are dropped.
  void Close();

  bool Connected() const { return state_ == TState::Connected; }
  // The peer's IP address as text, once connected.
  const std::string& RemoteAddress() const { return remoteAddress_; }
  // How received messages are framed. Its direction stays the one the connection was made with.
  const TNetFrameContext& FrameContext() const { return context_; }
  void SetFrameContext(const TNetFrameContext& Context);
  uint64_t BytesReceived() const { return bytesReceived_; }
  uint64_t BytesSent() const { return bytesSent_; }

 private:
  friend class TNetListener;
  struct TSocket;
  enum class TState { New, Connecting, Connected, Closed };

  TNetConnection(TNetDirection Receives, TNetConnectionOwner* Owner);
  // An accepted socket, handed over by the listener as its native handle.
  static std::shared_ptr<TNetConnection> Adopt(TNetDirection Receives, int NativeSocket,
                                               bool V6);
  void ConnectTo(std::vector<std::string> Addresses, uint16_t Port);
  void BeginConnected();
  void ReadNext();
  void Received(std::size_t Bytes);
  // After a push to the outbox: a refused one drops the peer (false); else the write starts,
  // unless a read's messages are being handled or a handler of the loop sent it.
  bool Queued(bool Pushed);
  void WriteNext();
  // Starts the writes that handlers deferred (a task posted to the loop by the first).
  static void StartDeferredWrites();
  // Closes, then reports Code to the owner (or the disconnect for 0).
  void Fail(int Code);

  std::unique_ptr<TSocket> socket_;
  TNetConnectionOwner* owner_;  // null once closed
  TState state_ = TState::New;
  bool handlingRead_ = false;  // a read's messages are being handed over
  bool writeDeferred_ = false;  // listed for StartDeferredWrites
  TNetFrameContext context_;
  TNetInbox inbox_;
  TNetOutbox outbox_;
  std::chrono::milliseconds connectTimeout_ = kNetConnectTimeout;
  std::string remoteAddress_;
  uint64_t bytesReceived_ = 0;
  uint64_t bytesSent_ = 0;
};

}  // namespace qorvex
