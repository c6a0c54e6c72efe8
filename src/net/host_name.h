#pragma once
// IsConnectableHost: whether a host text that a peer or a list gave can be handed to a connect:
// a numeric IPv4 or IPv6 address, or a host name after RFC 1123 (at most 253 bytes besides one
// final "."; labels of 1 to 63 letters, digits, "-" or "_", neither starting nor ending with
// "-"). Anything else is refused before it reaches the resolver.
#include <string>

namespace qorvex {

bool IsConnectableHost(const std::string& Host);

}  // namespace qorvex
