#pragma once
// TLoopbackTestClient: a raw TCP client on loopback for tests of servers that run on the test's
// own thread. It connects blocking (the listener's backlog completes the connection without the
// server's loop), then works non-blocking: Send polls the network loop while the kernel's buffer
// is full, Pump takes what has arrived, and the waits poll the loop until their condition holds.
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvex::test {

class TLoopbackTestClient {
 public:
  // Connects to 127.0.0.1:Port from SourceAddress; ReceiveBytes > 0 shrinks the receive buffer.
  explicit TLoopbackTestClient(uint16_t Port, const char* SourceAddress = "127.0.0.1",
                               int ReceiveBytes = 0);
  ~TLoopbackTestClient();
  TLoopbackTestClient(const TLoopbackTestClient&) = delete;
  TLoopbackTestClient& operator=(const TLoopbackTestClient&) = delete;

  bool Connected() const { return connected_; }
  void Send(std::string_view Bytes);
  // Appends every byte that has arrived to Received; notes the peer's close.
  void Pump();
  // Polls until the server closes the connection; false on time-out.
  bool WaitClosed();
  // Closes the socket now (the server sees an orderly close).
  void Close();
  // Closes the socket with a reset (the server's read fails with ECONNRESET).
  void Reset();
  bool Closed() const { return closed_; }
  const std::string& Received() const { return received_; }

 private:
  std::string received_;
  int socket_ = -1;
  bool connected_ = false;
  bool closed_ = false;
};

}  // namespace qorvex::test
