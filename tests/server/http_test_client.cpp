#include "http_test_client.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <future>

#include "core/local_clock.h"
#include "support/net_poll.h"

namespace qorvex::test {

std::string THTTPTestAnswer::Header(std::string_view Name) const {
  const std::string Key = "\r\n" + std::string(Name) + ": ";
  const std::string Lines = "\r\n" + Head;
  const size_t At = Lines.find(Key);
  if (At == std::string::npos) return "";
  const size_t Start = At + Key.size();
  return Lines.substr(Start, Lines.find("\r\n", Start) - Start);
}

std::vector<THTTPTestAnswer> SplitHTTPAnswers(const std::string& Bytes) {
  std::vector<THTTPTestAnswer> Answers;
  size_t At = 0;
  while (true) {
    const size_t HeadEnd = Bytes.find("\r\n\r\n", At);
    if (HeadEnd == std::string::npos) break;
    THTTPTestAnswer Answer;
    const size_t LineEnd = Bytes.find("\r\n", At);
    Answer.StatusLine = Bytes.substr(At, LineEnd - At);
    Answer.Head = Bytes.substr(LineEnd + 2, HeadEnd + 2 - (LineEnd + 2));
    const size_t Length = std::stoul("0" + Answer.Header("Content-Length"));
    const size_t BodyStart = HeadEnd + 4;
    if (Bytes.size() - BodyStart < Length) break;
    Answer.Body = Bytes.substr(BodyStart, Length);
    Answers.push_back(std::move(Answer));
    At = BodyStart + Length;
  }
  return Answers;
}

THTTPTestClient::THTTPTestClient(uint16_t Port, const char* SourceAddress, int ReceiveBytes)
    : socket_(::socket(AF_INET, SOCK_STREAM, 0)) {
  if (ReceiveBytes > 0) {
    ::setsockopt(socket_, SOL_SOCKET, SO_RCVBUF, &ReceiveBytes, sizeof(ReceiveBytes));
  }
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

THTTPTestClient::~THTTPTestClient() { ::close(socket_); }

void THTTPTestClient::Send(std::string_view Bytes) {
  while (!Bytes.empty()) {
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

void THTTPTestClient::Pump() {
  char Chunk[65536];
  while (!closed_) {
    const ssize_t Count = ::recv(socket_, Chunk, sizeof(Chunk), 0);
    if (Count > 0) {
      received_.append(Chunk, static_cast<size_t>(Count));
    } else if (Count < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return;
    } else {
      closed_ = true;
    }
  }
}

std::vector<THTTPTestAnswer> THTTPTestClient::ReadAnswers(size_t Count) {
  PollNetworkUntil([&] {
    Pump();
    return closed_ || SplitHTTPAnswers(received_).size() >= Count;
  });
  return SplitHTTPAnswers(received_);
}

bool THTTPTestClient::WaitClosed() {
  return PollNetworkUntil([&] {
    Pump();
    return closed_;
  });
}

std::string HTTPGet(std::string_view Page, std::string_view Extra) {
  return "GET " + std::string(Page) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" + std::string(Extra) +
         "\r\n";
}

std::string HTTPPost(std::string_view Page, std::string_view Data, std::string_view Extra) {
  return "POST " + std::string(Page) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Length: " +
         std::to_string(Data.size()) + "\r\n" + std::string(Extra) + "\r\n" + std::string(Data);
}

double TTestLocalClock::Now = 0;

TTestLocalClock::TTestLocalClock(double Start) {
  Now = Start;
  SetLocalClock([] { return TTestLocalClock::Now; });
}

TTestLocalClock::~TTestLocalClock() { SetLocalClock(nullptr); }

void TTestLocalClock::AdvanceSeconds(double Seconds) { Now += Seconds / 86400.0; }

std::string RunCurlWhileServing(const std::string& Arguments) {
  std::future<std::string> Output = std::async(std::launch::async, [Arguments] {
    std::string Text;
    if (std::FILE* Pipe = ::popen(("curl -s --max-time 10 " + Arguments).c_str(), "r")) {
      char Chunk[4096];
      for (size_t Count; (Count = std::fread(Chunk, 1, sizeof(Chunk), Pipe)) > 0;) {
        Text.append(Chunk, Count);
      }
      ::pclose(Pipe);
    }
    return Text;
  });
  PollNetworkUntil([&] {
    return Output.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
  });
  return Output.get();
}

}  // namespace qorvex::test
