/*
 * Formats the numbers the server window and web pages show. Update checks both counts of a second
 * against their maxima and then renews the current texts, with TrafficText as the one format for
 * all four.
 */
#include "server/server_host_traffic.h"

#include <fmt/format.h>

#include "script/number_conversion.h"
#include "script/regional_settings.h"

namespace qorvex {

namespace {

// A count equal to the maximum changes nothing. As the maxima start at -1, a first count of 0
// already passes and fills the text.
void RenewTrafficMaximum(int64_t Count, int64_t& Maximum, std::string& Text) {
  if (Count <= Maximum) return;
  Maximum = Count;
  Text = TrafficText(Count);
}

}  // namespace

std::string TrafficText(int64_t Bytes) {
  return system_unit::FloatToStrF(static_cast<long double>(Bytes) / 1024, system_unit::ffFixed,
                                  18, 2, system_unit::RegionalSettings()) +
         " KB/sec";
}

std::string ElapsedTimeText(int64_t Milliseconds) {
  if (Milliseconds < 0) Milliseconds = 0;
  const int64_t Days = Milliseconds / 86'400'000;
  // For 90,061,001 ms: 1 day, 25 % 24 = 1 hour, 1501 % 60 = 1 minute, 90061 % 60 = 1 second,
  // giving "1d, 01:01:01.001".
  const int64_t Hours = Milliseconds / 3'600'000 % 24;
  const int64_t Minutes = Milliseconds / 60'000 % 60;
  const int64_t Seconds = Milliseconds / 1000 % 60;
  std::string Text;
  if (Days > 0) Text += fmt::format("{}d, ", Days);
  // With days the hours stay, so "1d, 05:00.000" cannot be read as minutes.
  if (Hours > 0 || Days > 0) Text += fmt::format("{:02}:", Hours);
  Text += fmt::format("{:02}:{:02}.{:03}", Minutes, Seconds, Milliseconds % 1000);
  return Text;
}

void TServerTraffic::Update(int64_t Received, int64_t Sent) {
  RenewTrafficMaximum(Received, MaxReceived, MaxReceivedText);
  RenewTrafficMaximum(Sent, MaxSent, MaxSentText);
  ReceivedText = TrafficText(Received);
  SentText = TrafficText(Sent);
}

}  // namespace qorvex
