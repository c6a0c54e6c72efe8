#pragma once
// The requests of the master-server client (master_server.h): each is one HTTP/1.1 request on a
// connection of its own, written whole when the connection is up. Form values go with every byte
// percent-encoded, letters and digits too; the shout request carries the shout box's query (its
// bytes already made safe for the request line by the reply handling).
#include <cstdint>
#include <string>
#include <string_view>

#include "net/master_server_address.h"

namespace qorvex {

struct TQorvexServerSettings;

enum class TMasterServerMode : int32_t {
  msmRegisterServer = 0,
  msmReceiveServers = 1,
  msmUnRegisterServer = 2,
  msmGetNews = 3,
  msmGetShoutBoxData = 4,
  msmShouting = 5,
};

inline constexpr std::string_view kMasterServerUserAgent =
    "Qorvex/1.0 (QueryVers:0.1; Qorvex Engine)";

// The mode's name in the log line of the connect and in that of the disconnect; "Unknown mode: "
// and the number for a value outside the enumeration.
std::string MasterServerConnectName(TMasterServerMode Mode);
std::string MasterServerDisconnectName(TMasterServerMode Mode);

// Every byte as "%" and two upper-case hexadecimal digits.
std::string PercentEncodeAll(std::string_view Text);

// The forms: registration (the map as its file name, without folder), unregistration, shout.
std::string RegistrationForm(const TQorvexServerSettings& Settings);
std::string UnRegistrationForm(const TQorvexServerSettings& Settings);
std::string ShoutForm(std::string_view User, std::string_view Message);

// The whole request of a mode: request line, headers, the empty line and, for the POST modes (0,
// 2 and 5), Body with its Content-Length. Query follows the path in modes 4 and 5. Empty for a
// value outside the enumeration.
std::string MasterServerRequest(TMasterServerMode Mode, const TMasterServerAddress& Address,
                                std::string_view Query, std::string_view Body);

}  // namespace qorvex
