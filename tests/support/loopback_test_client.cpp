/*
 * Drives one IPv4 stream socket from the thread that also runs the server under test. Send and
 * WaitClosed therefore give the network loop turns while they wait. Pump and Close share closed_:
 * it is set by the peer's end, a read error or a local close, and from then on Pump reads nothing,
 * while the bytes already received stay readable.
 */
#include "support/loopback_test_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "net/net_loop.h"
#include "support/net_poll.h"

namespace qorvex::test {

TLoopbackTestClient::TLoopbackTestClient(uint16_t Port, const char* SourceAddress,
                                         int ReceiveBytes)
    : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
  // Set before connect, because TCP agrees on window scaling during the handshake.
  if (ReceiveBytes > 0) {
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &ReceiveBytes, sizeof(ReceiveBytes));
  }
  // The port stays 0, so the system picks a free one at SourceAddress.
  sockaddr_in Source{};
  Source.sin_family = AF_INET;
  ::inet_pton(AF_INET, SourceAddress, &Source.sin_addr);
  ::bind(socket_, reinterpret_cast<const sockaddr*>(&Source), sizeof(Source));
  sockaddr_in Address{};
  Address.sin_family = AF_INET;
  Address.sin_port = htons(Port);
  Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The listener's backlog completes the connection without the server's loop running.
  connected_ = ::connect(socket_, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)) == 0;
  ::fcntl(socket_, F_SETFL, ::fcntl(socket_, F_GETFL) | O_NONBLOCK);
}

TLoopbackTestClient::~TLoopbackTestClient() { Close(); }

void TLoopbackTestClient::Close() {
  if (socket_ < 0) return;
  ::close(socket_);
  socket_ = -1;
  closed_ = true;
}

void TLoopbackTestClient::Reset() {
  if (socket_ < 0) return;
  // Linger on with zero seconds makes close drop unsent data and send a reset, so it must be set
  // before Close.
  const linger Abort{1, 0};
  ::setsockopt(socket_, SOL_SOCKET, SO_LINGER, &Abort, sizeof(Abort));
  Close();
}

void TLoopbackTestClient::Send(std::string_view Bytes) {
  while (!Bytes.empty() && socket_ >= 0) {
    const ssize_t Sent = ::send(socket_, Bytes.data(), Bytes.size(), MSG_NOSIGNAL);
    if (Sent > 0) {
      Bytes.remove_prefix(static_cast<size_t>(Sent));
    } else if (Sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      PollNetwork();
    } else {
      return;
    }
  }
}

void TLoopbackTestClient::Pump() {
  char Chunk[65536];
  while (!closed_) {
    const ssize_t Count = ::recv(socket_, Chunk, sizeof(Chunk), 0);
    if (Count > 0) {
      received_.append(Chunk, static_cast<size_t>(Count));
    } else if (Count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      // A count of 0 is the peer's orderly end; errors such as ECONNRESET end here too. socket_
      // stays open until Close.
      closed_ = true;
    }
  }
}

bool TLoopbackTestClient::WaitClosed() {
  return PollNetworkUntil([&] {
    Pump();
    return closed_;
  });
}

}  // namespace qorvex::test
