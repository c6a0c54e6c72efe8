#pragma once
// Test helpers of the web administration's server: a raw loopback HTTP client that polls the
// network loop while it waits (the server runs on the same thread), the answers it splits, and
// a settable local clock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace qorvex::test {

struct THTTPTestAnswer {
  std::string StatusLine;
  std::string Head;  // header lines, each ending CR LF
  std::string Body;
  // The value of the first header line named Name (exact case), or empty.
  std::string Header(std::string_view Name) const;
};

// Splits every whole answer out of Bytes (bodies by "Content-Length"); a partial one is left.
std::vector<THTTPTestAnswer> SplitHTTPAnswers(const std::string& Bytes);

class THTTPTestClient {
 public:
  // Connects to 127.0.0.1:Port from SourceAddress; ReceiveBytes > 0 shrinks the receive buffer.
  explicit THTTPTestClient(uint16_t Port, const char* SourceAddress = "127.0.0.1",
                           int ReceiveBytes = 0);
  ~THTTPTestClient();
  THTTPTestClient(const THTTPTestClient&) = delete;
  THTTPTestClient& operator=(const THTTPTestClient&) = delete;

  bool Connected() const { return connected_; }
  void Send(std::string_view Bytes);
  // Polls until Count whole answers have arrived (or the peer closed); returns all received.
  std::vector<THTTPTestAnswer> ReadAnswers(size_t Count);
  // Polls until the server closes the connection; false on time-out.
  bool WaitClosed();
  const std::string& Received() const { return received_; }

 private:
  void Pump();

  int socket_ = -1;
  bool connected_ = false;
  bool closed_ = false;
  std::string received_;
};

// A GET of Page (with its "/") with extra header lines (each ending CR LF).
std::string HTTPGet(std::string_view Page, std::string_view Extra = "");
std::string HTTPPost(std::string_view Page, std::string_view Data, std::string_view Extra = "");

// Replaces the local clock for one test; Now is a TDateTime.
class TTestLocalClock {
 public:
  explicit TTestLocalClock(double Start);
  ~TTestLocalClock();
  void AdvanceSeconds(double Seconds);
  static double Now;
};

// Runs curl with Arguments on a thread while the network loop serves; its standard output.
std::string RunCurlWhileServing(const std::string& Arguments);

}  // namespace qorvex::test
