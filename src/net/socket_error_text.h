#pragma once
// SocketErrorText: the text shown for the value of a connection's error event (the client's
// OnError(-1, Value)): the system's message for an errno value, the resolver's message for a
// failed look-up (net_connection.h: kResolverErrorBase + the netdb code, kAddrInfoErrorBase +
// the magnitude of the getaddrinfo code).
#include <string>

namespace qorvex {

std::string SocketErrorText(int Value);

}  // namespace qorvex
