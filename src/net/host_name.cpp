/*
 * Passes a host text that the address parser reads as numeric, and otherwise one whose
 * dot-separated labels all satisfy a purely textual check, so nothing is looked up here.
 */
#include "net/host_name.h"

#include <asio/ip/address.hpp>

#include <cstddef>
#include <string_view>

namespace qorvex {

namespace {

constexpr std::size_t kMaxConnectableHostBytes = 253;
constexpr std::size_t kMaxConnectableLabelBytes = 63;

bool IsConnectableHostLabel(std::string_view Label) {
  if (Label.empty() || Label.size() > kMaxConnectableLabelBytes) return false;
  if (Label.front() == '-' || Label.back() == '-') return false;
  for (const char Character : Label) {
    const bool Letter = (Character >= 'a' && Character <= 'z') ||
                        (Character >= 'A' && Character <= 'Z');
    const bool Digit = Character >= '0' && Character <= '9';
    if (!Letter && !Digit && Character != '-' && Character != '_') return false;
  }
  return true;
}

bool IsConnectableHostName(std::string_view Name) {
  // Just one final dot is dropped: "a.." keeps the other and fails on the empty label behind it.
  if (!Name.empty() && Name.back() == '.') Name.remove_suffix(1);
  if (Name.empty() || Name.size() > kMaxConnectableHostBytes) return false;
  for (std::size_t Start = 0;;) {
    const std::size_t Dot = Name.find('.', Start);
    // For the last label Dot is npos, so the length exceeds what is left and substr takes the
    // rest.
    if (!IsConnectableHostLabel(Name.substr(Start, Dot - Start))) return false;
    if (Dot == std::string_view::npos) return true;
    Start = Dot + 1;
  }
}

}  // namespace

bool IsConnectableHost(const std::string& Host) {
  std::error_code NotNumeric;
  asio::ip::make_address(Host, NotNumeric);
  return !NotNumeric || IsConnectableHostName(Host);
}

}  // namespace qorvex
