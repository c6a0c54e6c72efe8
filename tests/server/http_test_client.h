#pragma once
// Test helpers of the web administration's server: a raw loopback HTTP client that polls the
// network loop while it waits (the server runs on the same thread), the answers it splits, and
// a settable local clock.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/loopback_test_client.h"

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

// An HTTP client over a raw loopback connection.
class THTTPTestClient : public TLoopbackTestClient {
 public:
  using TLoopbackTestClient::TLoopbackTestClient;

  // Polls until Count whole answers have arrived (or the peer closed); returns all received.
  std::vector<THTTPTestAnswer> ReadAnswers(size_t Count);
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

}  // namespace qorvex::test
