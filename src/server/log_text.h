#pragma once
// Texts of the server's log lines: LogSafeText, a peer's text (nick, chat line, user name) made
// fit for one line, and ListenPlaceText, where a socket of the server listens.
//
// Every control byte (below 32) and DEL (127) becomes a blank, so a line break or an escape
// sequence in a peer's text can neither start a forged log line nor steer a terminal; every other
// byte (Windows-1252 letters above 127 included) is kept, and the length never changes.
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvex {

std::string LogSafeText(std::string_view Text);

// "TCP port 82 of every address (0.0.0.0)", "UDP port 23532 of 127.0.0.1": Address empty for
// every IPv4 address.
std::string ListenPlaceText(std::string_view Protocol, uint16_t Port, std::string_view Address);

}  // namespace qorvex
