#include "net/socket_error_text.h"

#include <netdb.h>

#include <cstring>

#include "net/net_connection.h"

namespace qorvex {

std::string SocketErrorText(int Value) {
  // The resolver ranges lie above every errno value, the getaddrinfo range above the netdb one.
  if (Value >= kAddrInfoErrorBase) return gai_strerror(-(Value - kAddrInfoErrorBase));
  if (Value >= kResolverErrorBase) return hstrerror(Value - kResolverErrorBase);
  // strerror names unknown numbers itself ("Unknown error 12345").
  return std::strerror(Value);
}

}  // namespace qorvex
