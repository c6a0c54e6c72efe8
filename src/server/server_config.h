#pragma once
// "server_config.ini" in the configuration folder: the server's settings (ServerSettings,
// GameSettings) and the web administration's fields (WebAdmin). Reading happens only when the
// file exists and keeps each default whose key is missing or unusable: an integer that is no
// number or lies outside 0..65535 (u16 on the wire), a real that is not finite. Writing updates
// the file in place (other keys kept), making the folder first.
//
// Secrets: the game and remote passwords are written in the protected form of protected_value.h
// under "server.key" (made at the first save; see TServerConfigUnsaved for a key that cannot be
// made); the web administration's password only as its
// crypto_pwhash_str string. A clear value found in the file is taken and written protected at the
// next save. A protected value that cannot be decrypted becomes a new MakeRandomPassword value
// with a log line naming the key file, so an unreadable game password closes the server instead
// of opening it. No password text reaches the log.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/server_settings.h"

namespace qorvex {

inline constexpr std::string_view kServerConfigFileName = "server_config.ini";
inline constexpr std::string_view kDefaultWebAdminUser = "admin";
inline constexpr std::string_view kDefaultWebAdminPort = "82";

// The WebAdmin section as the window's fields hold it.
struct TWebAdminConfig {
  std::string UserName{kDefaultWebAdminUser};
  std::string PasswordHash;  // a crypto_pwhash_str string; empty for none
  std::string Port{kDefaultWebAdminPort};  // the field's text
  bool Enabled = false;
  // "HTTPAddress": the numeric address it listens on; empty (the default) for every IPv4
  // address, "127.0.0.1" to keep it on this machine.
  std::string Address;
};

using TServerConfigLog = std::function<void(const std::string& Line)>;

// The number of a port, player or connection count text (StrToIntDef syntax) when it fits the
// u16 the settings travel as; nothing otherwise, so the port cannot wrap.
std::optional<int32_t> ParseWireNumber(std::string_view Text);

// Folder is a system path ending with "\" (ConfigFolder). False, everything unchanged, when the
// file is missing or unreadable.
bool LoadServerConfig(std::string_view Folder, TQorvexServerSettings& Settings,
                      TWebAdminConfig& WebAdmin, const TServerConfigLog& Log);
// What a save left out: when "server.key" cannot be made, the passwords it would protect are not
// written (never in the clear): each keeps the value the file held, or, without one, gets a value
// that never decrypts, so the next start draws a random password instead of opening the server.
struct TServerConfigUnsaved {
  std::string KeyPath;
  std::string KeyError;                // the system's reason; empty when nothing was left out
  std::vector<std::string> Passwords;  // "the remote password", "the game password"
};

// False when the folder or the file cannot be written; the old file then stays. Everything else
// is saved when only the key cannot be made; Unsaved (when given) says what was left out.
bool SaveServerConfig(std::string_view Folder, const TQorvexServerSettings& Settings,
                      const TWebAdminConfig& WebAdmin, TServerConfigUnsaved* Unsaved = nullptr);

}  // namespace qorvex
