/*
 * Builds the HTTP requests to the master server as text, driven by one table indexed by mode. A
 * caller makes the body with a form function and hands it to MasterServerRequest, which takes the
 * method, the path and the use of the query from the mode's row. The same row supplies the names
 * for the log lines. Nothing is kept between calls, and a mode outside the table gives a fallback
 * name or an empty request.
 */
#include "net/master_server_request.h"

#include <array>
#include <cstddef>

#include "net/server_settings.h"

namespace qorvex {
namespace {

struct TMasterServerModeInfo {
  std::string_view ConnectName;
  std::string_view DisconnectName;
  std::string_view Method;
  std::string_view Path;
  // Where this is false, MasterServerRequest leaves out the Query it was given.
  bool TakesQuery;
};

// ORDER TMasterServerMode.
constexpr std::array<TMasterServerModeInfo, 6> kMasterServerModes = {{
    {"Register Server", "Interpretate Register Server", "POST", "/server/registerserver.php",
     false},
    {"Receive Servers", "Interpretate Receive Servers", "GET", "/server/receiveservers.php", false},
    {"UnRegister Server", "Interpretate UnRegister Server", "POST", "/server/registerserver.php",
     false},
    {"Get news", "Interpretate Get news", "GET", "/server/receivesnews.php", false},
    {"Get shout box data", "Interpretate Get shout data", "GET", "/server/shoutbox.php", true},
    {"Shouting", "Interpretate Shout", "POST", "/server/shoutbox.php", true},
}};

const TMasterServerModeInfo* MasterServerModeInfo(TMasterServerMode Mode) {
  // A negative mode turns into a huge unsigned index, so the single comparison rejects values on
  // both sides of the table. Callers must expect null.
  const auto Index = static_cast<std::size_t>(Mode);
  return Index < kMasterServerModes.size() ? &kMasterServerModes[Index] : nullptr;
}

std::string UnknownMasterServerMode(TMasterServerMode Mode) {
  return "Unknown mode: " + std::to_string(static_cast<int32_t>(Mode));
}

}  // namespace

std::string MasterServerConnectName(TMasterServerMode Mode) {
  const TMasterServerModeInfo* Info = MasterServerModeInfo(Mode);
  return Info ? std::string(Info->ConnectName) : UnknownMasterServerMode(Mode);
}

std::string MasterServerDisconnectName(TMasterServerMode Mode) {
  const TMasterServerModeInfo* Info = MasterServerModeInfo(Mode);
  return Info ? std::string(Info->DisconnectName) : "Interpretate " + UnknownMasterServerMode(Mode);
}

std::string PercentEncodeAll(std::string_view Text) {
  static constexpr char kHexDigits[] = "0123456789ABCDEF";
  std::string Encoded;
  Encoded.reserve(Text.size() * 3);
  for (const char Byte : Text) {
    // Indexing needs the unsigned value: 0x41 gives the digits 4 and 1, and a byte such as 0xC3
    // could otherwise be negative and index outside the digits.
    const auto Value = static_cast<unsigned char>(Byte);
    Encoded += '%';
    Encoded += kHexDigits[Value >> 4];
    Encoded += kHexDigits[Value & 15];
  }
  return Encoded;
}

std::string RegistrationForm(const TQorvexServerSettings& Settings) {
  // Encoding each byte of the text values keeps an "&" or "=" inside a name from starting a new
  // field. The password itself is not sent, just whether one is set: "-1" with a password, "0"
  // without.
  return "ServerName=" + PercentEncodeAll(Settings.ServerName) +
         "&ServerPort=" + std::to_string(Settings.ServerPort) +
         "&CurrentMap=" + PercentEncodeAll(Settings.CurrentMapFileName()) +
         "&CurrentGallery=" + PercentEncodeAll(Settings.CurrentPictures) +
         "&Password=" + (Settings.Password.empty() ? "0" : "-1") +
         "&MaxConnections=" + std::to_string(Settings.MaxConnections) +
         "&MaxPlayers=" + std::to_string(Settings.MaxPlayers);
}

std::string UnRegistrationForm(const TQorvexServerSettings& Settings) {
  // Registration and unregistration share method and path in the table; the DeleteServer field is
  // what tells this request apart.
  return "ServerName=" + PercentEncodeAll(Settings.ServerName) +
         "&ServerPort=" + std::to_string(Settings.ServerPort) + "&DeleteServer=1";
}

std::string ShoutForm(std::string_view User, std::string_view Message) {
  // User and message are free text, so both are encoded, while the field names and separators stay
  // plain.
  return "username=" + PercentEncodeAll(User) + "&message=" + PercentEncodeAll(Message) +
         "&doshout=1";
}

std::string MasterServerRequest(TMasterServerMode Mode, const TMasterServerAddress& Address,
                                std::string_view Query, std::string_view Body) {
  const TMasterServerModeInfo* Info = MasterServerModeInfo(Mode);
  if (!Info) return {};
  // One flag decides on the content type, the length and the body together, so a GET request
  // ignores Body entirely.
  const bool Post = Info->Method == "POST";
  // Query is inserted as it stands and must already be encoded for the request line, as
  // ShoutQueryOfReply returns it.
  std::string Request = std::string(Info->Method) + " " + std::string(Info->Path) +
                        std::string(Info->TakesQuery ? Query : std::string_view{}) +
                        " HTTP/1.1\r\n";
  Request += "Accept: */*\r\nAccept-Language: en\r\n";
  if (Post) Request += "Content-Type: application/x-www-form-urlencoded\r\n";
  Request += "User-Agent: " + std::string(kMasterServerUserAgent) + "\r\n";
  Request += "Host: " + Address.Host + ":" + std::to_string(Address.Port) + "\r\n";
  // The length counts the encoded body: "message=%41" is 11 bytes, although the message is one
  // letter.
  if (Post) Request += "Content-Length: " + std::to_string(Body.size()) + "\r\n";
  // The doubled line end closes the headers, so the body must follow directly and no header may be
  // added after this. "Connection: Close" asks the server to close after replying, which is the
  // event that TMasterServerReply::Closed waits for.
  Request += "Connection: Close\r\nCache-Control: no-cache\r\n\r\n";
  if (Post) Request += Body;
  return Request;
}

}  // namespace qorvex
