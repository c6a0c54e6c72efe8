#pragma once
// TUdpTestSocket: a plain IPv4 UDP socket for the LAN tests, playing the answerer or the prober on
// the other side of the listener and the advertiser. Header-only, so the thread-test programs
// (which link no support library) use it too. Waits for datagrams with poll(), never sleeps.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <optional>
#include <random>
#include <string>
#include <string_view>

namespace qorvex::test {

inline constexpr std::chrono::milliseconds kUdpTestTimeout{10000};

struct TUdpDatagram {
  std::string Bytes;
  std::string Address;  // dotted decimal
  uint16_t Port = 0;
  // When the kernel took it in (however late the test got round to reading it).
  std::chrono::system_clock::time_point Arrived;
};

class TUdpTestSocket {
 public:
  // Bound to Address (numeric; "0.0.0.0", the wildcard, also takes broadcasts) on Port (0: any
  // free port). BindError() tells whether that worked.
  explicit TUdpTestSocket(const char* Address = "0.0.0.0", uint16_t Port = 0)
      : socket_(::socket(AF_INET, SOCK_DGRAM, 0)) {
    const int On = 1;
    ::setsockopt(socket_, SOL_SOCKET, SO_TIMESTAMPNS, &On, sizeof(On));
    const sockaddr_in Local = Endpoint(Address, Port);
    if (socket_ < 0 || ::bind(socket_, reinterpret_cast<const sockaddr*>(&Local), sizeof(Local)) != 0) {
      bindError_ = errno;
    }
  }
  ~TUdpTestSocket() {
    if (socket_ >= 0) ::close(socket_);
  }
  TUdpTestSocket(const TUdpTestSocket&) = delete;
  TUdpTestSocket& operator=(const TUdpTestSocket&) = delete;

  int BindError() const { return bindError_; }
  uint16_t Port() const {
    sockaddr_in Local{};
    socklen_t Length = sizeof(Local);
    if (::getsockname(socket_, reinterpret_cast<sockaddr*>(&Local), &Length) != 0) return 0;
    return ntohs(Local.sin_port);
  }

  bool SendTo(std::string_view Bytes, uint16_t Port, const char* Address = "127.0.0.1") const {
    const sockaddr_in Remote = Endpoint(Address, Port);
    return ::sendto(socket_, Bytes.data(), Bytes.size(), 0, reinterpret_cast<const sockaddr*>(&Remote),
                    sizeof(Remote)) == static_cast<ssize_t>(Bytes.size());
  }

  // The next datagram within Timeout (whole, up to 64 KiB), or nothing.
  std::optional<TUdpDatagram> Receive(std::chrono::milliseconds Timeout = kUdpTestTimeout) const {
    pollfd Wait{socket_, POLLIN, 0};
    if (::poll(&Wait, 1, static_cast<int>(Timeout.count())) != 1) return std::nullopt;
    std::string Buffer(65536, '\0');
    sockaddr_in From{};
    iovec Part{Buffer.data(), Buffer.size()};
    alignas(cmsghdr) char Control[CMSG_SPACE(sizeof(timespec))] = {};
    msghdr Message{};
    Message.msg_name = &From;
    Message.msg_namelen = sizeof(From);
    Message.msg_iov = &Part;
    Message.msg_iovlen = 1;
    Message.msg_control = Control;
    Message.msg_controllen = sizeof(Control);
    const ssize_t Got = ::recvmsg(socket_, &Message, 0);
    if (Got < 0) return std::nullopt;
    Buffer.resize(static_cast<size_t>(Got));
    TUdpDatagram Datagram{std::move(Buffer), "", ntohs(From.sin_port), std::chrono::system_clock::now()};
    char Text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &From.sin_addr, Text, sizeof(Text));
    Datagram.Address = Text;
    for (cmsghdr* Item = CMSG_FIRSTHDR(&Message); Item != nullptr; Item = CMSG_NXTHDR(&Message, Item)) {
      if (Item->cmsg_level != SOL_SOCKET || Item->cmsg_type != SCM_TIMESTAMPNS) continue;
      timespec Stamp;
      std::memcpy(&Stamp, CMSG_DATA(Item), sizeof(Stamp));
      Datagram.Arrived = std::chrono::system_clock::time_point(
          std::chrono::duration_cast<std::chrono::system_clock::duration>(
              std::chrono::seconds(Stamp.tv_sec) + std::chrono::nanoseconds(Stamp.tv_nsec)));
    }
    return Datagram;
  }

 private:
  static sockaddr_in Endpoint(const char* Address, uint16_t Port) {
    sockaddr_in Result{};
    Result.sin_family = AF_INET;
    Result.sin_port = htons(Port);
    ::inet_pton(AF_INET, Address, &Result.sin_addr);
    return Result;
  }

  int socket_;
  int bindError_ = 0;
};

// A port free now and below Linux's default ephemeral range (32768 up), so no socket the kernel
// numbers by itself takes it while a test has it unbound between two binds. 0 if none was found.
inline uint16_t UnclaimedTestPort() {
  std::mt19937 Pick{std::random_device{}()};
  std::uniform_int_distribution<int> Below(20000, 32767);
  for (int Try = 0; Try < 200; ++Try) {
    const auto Port = static_cast<uint16_t>(Below(Pick));
    if (TUdpTestSocket("0.0.0.0", Port).BindError() == 0) return Port;
  }
  return 0;
}

}  // namespace qorvex::test
