#pragma once
// LogSafeText: a peer's text (nick, chat line, user name) made fit for one server log line.
//
// Every control byte (below 32) and DEL (127) becomes a blank, so a line break or an escape
// sequence in a peer's text can neither start a forged log line nor steer a terminal; every other
// byte (Windows-1252 letters above 127 included) is kept, and the length never changes.
#include <string>
#include <string_view>

namespace qorvex {

std::string LogSafeText(std::string_view Text);

}  // namespace qorvex
