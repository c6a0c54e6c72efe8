#pragma once
// TQorvexServerConnection: the server's side of one client, from the accepted socket to its
// close. Received messages arrive whole (the socket's inbox frames them by the message table,
// so a message is handled only once all its bytes are there) and go through one dispatch table
// indexed by the message id; ids without a handler are ignored. Each file that handles messages
// fills its ids through a registration function that MessageTable (server_connection.cpp)
// calls: server_admission.cpp ids 1 to 4.
//
// Lifetime: the server owns its connections and frees one only in CheckConnections, the
// disconnect handling and Stop, after closing its socket (which detaches the socket, so no event
// reaches a freed connection). A failed send or a socket error only marks the connection
// closing. A connection without a socket (tests, the fuzzer) is fed bytes by ReceiveBytes and
// collects what it sends, bounded like a socket's outbox.
//
// Times (last activity, ping) are PerformanceCounter values: a monotonic clock, so a jump of
// the wall clock neither closes every connection nor keeps dead ones. Main thread only.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/memory_stream.h"
#include "net/file_transfer.h"
#include "net/net_connection.h"
#include "net/net_inbox.h"
#include "net/net_message_id.h"
#include "net/net_message_layout.h"
#include "net/net_outbox.h"

namespace qorvex {

class TQorvexGamePlayer;
class TQorvexServer;
class TQorvexServerConnection;

// The handler of one message id. Reader holds the bytes after the id of one whole message.
using TServerMessageHandler = void (*)(TQorvexServerConnection& Connection, TNetReader& Reader);
using TServerMessageTable = std::array<TServerMessageHandler, 256>;

// Fills ids 1 to 4 (ping, pong, connect, login); server_admission.cpp.
void RegisterAdmissionMessages(TServerMessageTable& Table);
// The table every connection dispatches through, filled once by the registration functions.
const TServerMessageTable& MessageTable();

class TQorvexServerConnection final : public TNetConnectionOwner {
 public:
  using TLogEvent = std::function<void(const std::string& Text)>;

  // Socket: the accepted connection, taken over (its events come here); null for a connection
  // without a socket, whose peer's IP text is then RemoteAddress.
  TQorvexServerConnection(TQorvexServer& Owner, std::shared_ptr<TNetConnection> ClientSocket,
                          std::string RemoteAddress);
  // Closes the socket without any further event.
  ~TQorvexServerConnection() override;
  TQorvexServerConnection(const TQorvexServerConnection&) = delete;
  TQorvexServerConnection& operator=(const TQorvexServerConnection&) = delete;

  // Outgoing holds the payload: the id byte is put in front and Flush sends the whole.
  void Send(TNetMessageId Id);
  // Sends Outgoing as it stands (whole messages) while connected, counts its bytes as sent and
  // empties it. A send the socket refuses (its outbox full) marks the connection closing.
  void Flush();
  // Queues Bytes (whole messages) as they stand; as Flush.
  void SendBytes(std::string_view Bytes);
  // Queues the message of Id and Payload, joined in the socket's outbox; as Flush.
  void SendMessage(TNetMessageId Id, std::string_view Payload);
  // Renews the last activity (the time its bytes arrived) and dispatches one whole message,
  // unless a temporary ban holds (then the message is dropped and 37 answers at most once a
  // second): of its player's ID, or of the peer's IP for a connection not admitted that was
  // accepted since the ban began or is closing (the one that earned it).
  void HandleMessage(uint8_t Id, TNetReader& Reader);

  // Without a socket: appends Bytes to the inbox and handles every whole message. Bytes beyond
  // the inbox's bound mark the connection closing.
  void ReceiveBytes(std::string_view Bytes);
  // Without a socket: what was sent since the last call, whole messages in order.
  std::string TakeSentBytes();

  // Closes the socket at once, without events (the server then removes the connection).
  void CloseSocket();
  // The socket is open (a connection without a socket until CloseSocket).
  bool Connected() const;
  // The peer's IP as dotted IPv4 text.
  const std::string& IPText() const { return ipText_; }
  // nick@IP of the player for log lines (the nick through LogSafeText); "@" + IP without one.
  std::string NickAtIP() const;
  // Through OnLog when set.
  void Log(const std::string& Text) const;

  // The framing of received messages (the file transfer keeps its pending type here); call
  // FrameContextChanged after the file transfer changed it.
  TNetFrameContext& FrameContext() { return frameContext_; }
  void FrameContextChanged();
  // The bytes received on the socket that the server has not counted yet are added to its
  // received count.
  void CountReceivedBytes();

  TQorvexServer& Server;
  std::shared_ptr<TNetConnection> Socket;  // null without a socket
  TQorvexGamePlayer* Player = nullptr;     // one of the server's players, nil until admitted
  bool Closing = false;                    // closed at the next check
  bool Admitted = false;                   // message 3 succeeded
  bool LoggedIn = false;                   // message 4 succeeded
  int64_t LastActivity = 0;                // PerformanceCounter value
  int64_t PingCounter = 0;                 // PerformanceCounter at the ping
  int64_t PongCounter = 0;                 // PerformanceCounter at the pong
  double Ping = 0;                         // milliseconds, from the last pong
  bool PongAwaited = false;
  TMemoryStream Outgoing;
  TQorvex_NetworkFileTransfer FileTransfer;
  TLogEvent OnLog;
  bool MenuStatesFullLogged = false;  // a refused new menu id was logged (once per connection)

 private:
  // The socket's events.
  void NetReceived(TNetConnection& Connection) override;
  void NetMessage(TNetConnection& Connection, uint8_t Id, TNetReader& Reader) override;
  void NetError(TNetConnection& Connection, int Code) override;
  void NetDisconnected(TNetConnection& Connection) override;

  // True while a temporary ban of this connection holds (see HandleMessage); answers 37 when
  // one is due.
  bool AnswerBan();
  // Queues the message of Id and Payload, or without Id Payload as it stands; as Flush.
  void Queue(std::optional<uint8_t> Id, std::string_view Payload);

  std::string ipText_;
  TNetFrameContext frameContext_{TNetDirection::ToServer};
  bool open_ = true;
  bool handling_ = false;  // the lock: a message being handled is not entered again
  uint64_t receivedCounted_ = 0;
  int64_t acceptedAt_ = 0;  // PerformanceCounter value
  int64_t receivedAt_ = 0;  // PerformanceCounter when the bytes being handled arrived
  int64_t lastBanAnswer_ = 0;
  bool banAnswered_ = false;
  // Without a socket: the received bytes and the sent ones.
  std::unique_ptr<TNetInbox> inbox_;
  std::unique_ptr<TNetOutbox> sent_;
};

}  // namespace qorvex
