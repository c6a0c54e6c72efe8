#pragma once
// The server window's traffic figures and the elapsed-time text of "Log: Server started in ".
//
// Traffic: each second the game server's byte counts of that second arrive; a count above its
// highest seen so far (64-bit, starting at -1) becomes the highest. The four texts are kilobytes
// (bytes / 1024) with two decimals in the fixed number format, followed by " KB/sec"; the web
// administration's main page shows them as they stand.
#include <cstdint>
#include <string>

namespace qorvex {

// Bytes as "<kilobytes with two decimals> KB/sec".
std::string TrafficText(int64_t Bytes);

// Days followed by "d, " when there are any; hours with two digits and ":" when there are any
// (or days); then "mm:ss.zzz". Negative times count as 0.
std::string ElapsedTimeText(int64_t Milliseconds);

struct TServerTraffic {
  int64_t MaxReceived = -1;
  int64_t MaxSent = -1;
  std::string ReceivedText;
  std::string SentText;
  std::string MaxReceivedText;
  std::string MaxSentText;

  // One second's counts: renews the texts of this second and the maxima that were passed.
  void Update(int64_t Received, int64_t Sent);
};

}  // namespace qorvex
