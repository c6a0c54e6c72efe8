// The traffic figures and the elapsed-time text.
#include "server/server_host_traffic.h"

#include <gtest/gtest.h>

namespace qorvex {
namespace {

// Hours appear only when they are not zero or a day count stands before them: 61'500 ms gives
// 01:01.500, a day and five minutes 1d, 00:05:00.000. A negative time reads as zero.
TEST(ServerHostTraffic, ElapsedTimeTexts) {
  const struct {
    int64_t Milliseconds;
    const char* Text;
  } Cases[] = {
      {0, "00:00.000"},
      {61'500, "01:01.500"},
      {3'723'004, "01:02:03.004"},
      {26 * 3'600'000LL, "1d, 02:00:00.000"},
      {86'400'000LL + 300'000, "1d, 00:05:00.000"},
      {59'999, "00:59.999"},
      {-5, "00:00.000"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(ElapsedTimeText(Case.Milliseconds), Case.Text) << Case.Milliseconds;
  }
}

// A kilobyte is 1024 bytes here, so 1536 gives 1.50.
TEST(ServerHostTraffic, TextsInKilobytesAndMaximaFromMinusOne) {
  EXPECT_EQ(TrafficText(0), "0.00 KB/sec");
  EXPECT_EQ(TrafficText(1536), "1.50 KB/sec");
  EXPECT_EQ(TrafficText(int64_t{5} << 40), "5368709120.00 KB/sec");

  TServerTraffic Traffic;
  // Starting below zero lets a first sample of 0 count as a maximum and fill its text.
  EXPECT_EQ(Traffic.MaxReceived, -1);
  EXPECT_EQ(Traffic.MaxSent, -1);
  Traffic.Update(0, 2048);
  EXPECT_EQ(Traffic.MaxReceived, 0);
  EXPECT_EQ(Traffic.MaxReceivedText, "0.00 KB/sec");
  EXPECT_EQ(Traffic.MaxSentText, "2.00 KB/sec");
  // Sent falls from 2048 to 1024: the current text follows, the maximum stays.
  Traffic.Update(1024, 1024);
  EXPECT_EQ(Traffic.ReceivedText, "1.00 KB/sec");
  EXPECT_EQ(Traffic.SentText, "1.00 KB/sec");
  EXPECT_EQ(Traffic.MaxReceivedText, "1.00 KB/sec");
  EXPECT_EQ(Traffic.MaxSent, 2048);
  EXPECT_EQ(Traffic.MaxSentText, "2.00 KB/sec");
}

}  // namespace
}  // namespace qorvex
