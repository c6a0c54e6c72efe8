#pragma once
// The datagrams of LAN discovery. A listener sends the probe "blah" to the broadcast address on
// the advertisers' port; an advertiser answers any datagram, probe or not, to its sender with
//   [u32 check value, little-endian][text: computer name "," info string]
// The check value of a text is (sum of its bytes mod 256) * 256 + (exclusive or of its bytes), so
// its upper two bytes are 0. It guards against damaged and unrelated datagrams; it proves nothing
// about the sender. A listener takes answers of 5 to kMaxLanAnswerBytes bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qorvex {

inline constexpr std::string_view kLanProbe = "blah";
inline constexpr std::size_t kLanCheckBytes = 4;
inline constexpr std::size_t kMaxLanAnswerBytes = 512;
// A computer name is at most this long (the advertiser's name of its host).
inline constexpr std::size_t kMaxLanComputerNameBytes = 15;

uint32_t LanCheckValue(std::string_view Text);
// Text behind its check bytes.
std::string WithLanCheck(std::string_view Text);
// The answer carrying ComputerName "," InfoString.
std::string BuildLanAnswer(std::string_view ComputerName, std::string_view InfoString);
// The text of an answer, or nothing when it is at most 4 or more than kMaxLanAnswerBytes bytes
// long or its check bytes differ from the check value of the rest.
std::optional<std::string> AcceptLanAnswer(std::string_view Datagram);

struct TLanAnswerText {
  std::string ComputerName;
  std::string InfoString;
};
// Splits at the first ","; a text without one is all info string, with an empty computer name.
TLanAnswerText SplitLanAnswerText(std::string_view Text);

// The computer name an advertiser sends for HostName: the host name up to its first ".", without
// any "," (a listener splits at the first one), at most kMaxLanComputerNameBytes bytes.
std::string LanComputerName(std::string_view HostName);

}  // namespace qorvex
