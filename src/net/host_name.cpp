#include "net/host_name.h"

#include <asio/ip/address.hpp>

#include <cstddef>
#include <string_view>

namespace qorvex {

namespace {

constexpr std::size_t kMaxHostNameBytes = 253;
constexpr std::size_t kMaxHostLabelBytes = 63;

bool IsHostLabel(std::string_view Label) {
  if (Label.empty() || Label.size() > kMaxHostLabelBytes) return false;
  if (Label.front() == '-' || Label.back() == '-') return false;
  for (const char Character : Label) {
    const bool Letter = (Character >= 'a' && Character <= 'z') ||
                        (Character >= 'A' && Character <= 'Z');
    const bool Digit = Character >= '0' && Character <= '9';
    if (!Letter && !Digit && Character != '-' && Character != '_') return false;
  }
  return true;
}

bool IsHostName(std::string_view Name) {
  if (!Name.empty() && Name.back() == '.') Name.remove_suffix(1);
  if (Name.empty() || Name.size() > kMaxHostNameBytes) return false;
  for (std::size_t Start = 0;;) {
    const std::size_t Dot = Name.find('.', Start);
    if (!IsHostLabel(Name.substr(Start, Dot - Start))) return false;
    if (Dot == std::string_view::npos) return true;
    Start = Dot + 1;
  }
}

}  // namespace

bool IsConnectableHost(const std::string& Host) {
  std::error_code NotNumeric;
  asio::ip::make_address(Host, NotNumeric);
  return !NotNumeric || IsHostName(Host);
}

}  // namespace qorvex
