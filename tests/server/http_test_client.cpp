/*
 * Builds raw HTTP requests, cuts received bytes into answers and puts a settable time behind the
 * local clock. ReadAnswers polls and splits the whole buffer again on each round, so an answer may
 * arrive in pieces.
 */
#include "http_test_client.h"

#include "core/local_clock.h"
#include "support/net_poll.h"

namespace qorvex::test {

std::string THTTPTestAnswer::Header(std::string_view Name) const {
  const std::string Key = "\r\n" + std::string(Name) + ": ";
  // The leading CR LF lets the first line match like the others and keeps Name from matching
  // inside a line.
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
    // The "0" in front turns a missing header into 0 instead of an exception from stoul; "12"
    // becomes "012", still 12.
    const size_t Length = std::stoul("0" + Answer.Header("Content-Length"));
    const size_t BodyStart = HeadEnd + 4;
    // An incomplete body ends the split. The subtraction cannot wrap, as BodyStart is at most the
    // size.
    if (Bytes.size() - BodyStart < Length) break;
    Answer.Body = Bytes.substr(BodyStart, Length);
    Answers.push_back(std::move(Answer));
    At = BodyStart + Length;
  }
  return Answers;
}

std::vector<THTTPTestAnswer> THTTPTestClient::ReadAnswers(size_t Count) {
  PollNetworkUntil([&] {
    Pump();
    return Closed() || SplitHTTPAnswers(Received()).size() >= Count;
  });
  return SplitHTTPAnswers(Received());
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
  // Now is set before the clock is installed, so no reader sees the previous test's time.
  Now = Start;
  SetLocalClock([] { return TTestLocalClock::Now; });
}

TTestLocalClock::~TTestLocalClock() { SetLocalClock(nullptr); }

void TTestLocalClock::AdvanceSeconds(double Seconds) { Now += Seconds / 86400.0; }

}  // namespace qorvex::test
