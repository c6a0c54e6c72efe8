/*
 * Builds LAN discovery answers and takes them apart again. On the advertiser's side BuildLanAnswer
 * joins the name from LanComputerName with the info string and has WithLanCheck put the check
 * value in front. On the listener's side AcceptLanAnswer checks and strips that value, leaving
 * text for SplitLanAnswerText.
 */
#include "net/lan_datagram.h"

#include <algorithm>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/net_reader.h"

namespace qorvex {

// For "ab" the sum is 97 + 98 = 195 and the exclusive or 3, giving 195 * 256 + 3 = 49923.
uint32_t LanCheckValue(std::string_view Text) {
  uint8_t Sum = 0;
  uint8_t Xor = 0;
  for (const char Byte : Text) {
    Sum = static_cast<uint8_t>(Sum + static_cast<unsigned char>(Byte));
    Xor = static_cast<uint8_t>(Xor ^ static_cast<unsigned char>(Byte));
  }
  return static_cast<uint32_t>(Sum) * 256 + Xor;
}

std::string WithLanCheck(std::string_view Text) {
  TMemoryStream Datagram;
  TStreamWriter(Datagram).WriteUInt32(LanCheckValue(Text));
  Datagram.Write(Text.data(), static_cast<int64_t>(Text.size()));
  return std::string(Datagram.Bytes());
}

std::string BuildLanAnswer(std::string_view ComputerName, std::string_view InfoString) {
  std::string Text;
  Text.reserve(ComputerName.size() + 1 + InfoString.size());
  Text.append(ComputerName).append(",").append(InfoString);
  return WithLanCheck(Text);
}

std::optional<std::string> AcceptLanAnswer(std::string_view Datagram) {
  // More than four bytes are assured from here on, so the result of ReadU32 needs no test.
  if (Datagram.size() <= kLanCheckBytes || Datagram.size() > kMaxLanAnswerBytes) return std::nullopt;
  TNetReader Reader(Datagram);
  uint32_t Check = 0;
  Reader.ReadU32(Check);
  const std::string_view Text = Datagram.substr(kLanCheckBytes);
  if (Check != LanCheckValue(Text)) return std::nullopt;
  return std::string(Text);
}

TLanAnswerText SplitLanAnswerText(std::string_view Text) {
  const size_t Comma = Text.find(',');
  if (Comma == std::string_view::npos) return {"", std::string(Text)};
  return {std::string(Text.substr(0, Comma)), std::string(Text.substr(Comma + 1))};
}

std::string LanComputerName(std::string_view HostName) {
  std::string Name;
  // Commas are dropped before the cut to 15 bytes and do not count towards it; without a dot the
  // whole name is used.
  for (const char Byte : HostName.substr(0, HostName.find('.'))) {
    if (Byte != ',') Name.push_back(Byte);
  }
  Name.resize(std::min(Name.size(), kMaxLanComputerNameBytes));
  return Name;
}

}  // namespace qorvex
