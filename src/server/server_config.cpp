/*
 * Moves the server's settings and web administration fields between memory and one INI file, with
 * the key for its passwords in a second file beside it. Loading finds the file and key first, then
 * overwrites the caller's fields one by one, each falling back to the value it already had. Saving
 * obtains a key first, loads the old file, changes its values and writes it out last. Both game
 * passwords pass through the protect helpers, while the web password is only ever kept as a hash.
 */
#include "server/server_config.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "core/integer_text.h"
#include "core/text_trim.h"
#include "platform/disk_path.h"
#include "platform/ini_file.h"
#include "script/ini_values.h"
#include "server/protected_value.h"
#include "server/web_admin_password.h"

namespace qorvex {

namespace {

constexpr std::string_view kConfigServerSection = "ServerSettings";
constexpr std::string_view kConfigGameSection = "GameSettings";
constexpr std::string_view kConfigWebAdminSection = "WebAdmin";
constexpr int32_t kMaxConfigWireNumber = 65535;

void ReadConfigWireNumber(const IniFile& Ini, std::string_view Key, int32_t& Value) {
  const std::optional<std::string> Text = Ini.Find(kConfigServerSection, Key);
  if (!Text) return;
  // Text that ParseWireNumber refuses counts as missing: "70000" leaves Value as the caller set
  // it.
  Value = ParseWireNumber(*Text).value_or(Value);
}

// A protected password of the file: kept when absent, the clear text when it decrypts (or is
// stored clear), else a new random password and a log line naming the key file.
void ReadProtectedPassword(const IniFile& Ini, std::string_view Section, std::string_view Key,
                           const TServerKey* ServerKey, const std::string& KeyPath,
                           const TServerConfigLog& Log, std::string& Value) {
  const std::optional<std::string> Stored = Ini.Find(Section, Key);
  if (!Stored) return;
  if (std::optional<std::string> Clear = UnprotectValue(*Stored, ServerKey)) {
    Value = std::move(*Clear);
    return;
  }
  Value = MakeRandomPassword();
  if (Log) {
    Log("Log: " + std::string(Section) + " " + std::string(Key) +
        " cannot be decrypted with the key in \"" + KeyPath + "\"; a new random password is set");
  }
}

// An empty text or an existing hash passes through unchanged. Anything else is taken as a clear
// password and hashed, so from here on only the hash is held in the settings.
std::string StoredWebAdminHash(std::string Stored) {
  if (Stored.empty() || IsWebAdminPasswordHash(Stored)) return Stored;
  std::string Hash = HashWebAdminPassword(Stored);
  // Wiping has to follow the hashing, which still reads the clear text.
  WipeText(Stored);
  return Hash;
}

// Without a key a password is not written: a stored value stays, else one that never decrypts.
// True when Clear was saved (or is empty: nothing secret to save).
bool WriteProtectedPassword(IniFile& Ini, std::string_view Section, std::string_view Key,
                            const std::string& Clear, const TServerKey* ServerKey) {
  // An empty password is written even without a key, so clearing a password takes effect and is
  // not reported as unsaved.
  if (Clear.empty()) {
    Ini.WriteString(Section, Key, "");
    return true;
  }
  if (ServerKey) {
    Ini.WriteString(Section, Key, ProtectValue(Clear, *ServerKey));
    return true;
  }
  // A missing key and an empty value both read as "" here, and both get the bare prefix with no
  // protected data behind it. A value that is already there is left alone, since it may decrypt
  // again once its key is readable.
  if (Ini.ReadString(Section, Key, "").empty()) {
    Ini.WriteString(Section, Key, std::string(kProtectedValuePrefix));
  }
  return false;
}

// Value should lie in 0..65535: the range is not checked here, and the next load ignores a number
// outside it.
void WriteConfigWireNumber(IniFile& Ini, std::string_view Key, int32_t Value) {
  WriteInteger(Ini, kConfigServerSection, Key, Value);
}

}  // namespace

// Parsing to a signed 32-bit number first lets the range test see the real value. Both ends are
// included: "0" and "65535" pass, "-1" and "65536" give nothing.
std::optional<int32_t> ParseWireNumber(std::string_view Text) {
  const std::optional<int32_t> Number = TryStrToInt(Text);
  if (!Number || *Number < 0 || *Number > kMaxConfigWireNumber) return std::nullopt;
  return Number;
}

bool LoadServerConfig(std::string_view Folder, TQorvexServerSettings& Settings,
                      TWebAdminConfig& WebAdmin, const TServerConfigLog& Log) {
  const std::filesystem::path Path = DiskPath(std::string(Folder) + std::string(kServerConfigFileName));
  std::error_code Error;
  // The overload with an error code reports a failed lookup as false instead of throwing.
  if (!std::filesystem::is_regular_file(Path, Error)) return false;
  IniFile Ini;
  if (!Ini.Load(Path)) return false;
  const std::string KeyPath = DiskPath(std::string(Folder) + std::string(kServerKeyFileName)).string();
  const std::optional<TServerKey> Key = ReadServerKey(KeyPath);
  // Null when no key could be read. It points into Key, which must outlive both password reads
  // below.
  const TServerKey* ServerKey = Key ? &*Key : nullptr;

  // The returns that give false all lie above this line, which is what leaves the caller's
  // settings untouched on failure. Keep new checks that can fail above it too.
  TQorvexServerSettings& S = Settings;
  S.ServerName = Ini.ReadString(kConfigServerSection, "ServerName", S.ServerName);
  ReadConfigWireNumber(Ini, "ServerPort", S.ServerPort);
  ReadConfigWireNumber(Ini, "MaxPlayers", S.MaxPlayers);
  ReadConfigWireNumber(Ini, "MaxConnections", S.MaxConnections);
  S.News = Ini.ReadString(kConfigServerSection, "MOTD1", S.News);
  ReadProtectedPassword(Ini, kConfigServerSection, "RemotePassword", ServerKey, KeyPath, Log,
                        S.RemotePassword);
  // An empty remote password would let anyone raise their type; the random one stays.
  if (S.RemotePassword.empty()) S.RemotePassword = MakeRandomPassword();
  S.InternetServer = ReadBool(Ini, kConfigServerSection, "InternetServer", S.InternetServer);
  S.BroadcastServer = ReadBool(Ini, kConfigServerSection, "BroadcastServer", S.BroadcastServer);
  S.FilesDownloadable = ReadBool(Ini, kConfigServerSection, "FilesDownloadable", S.FilesDownloadable);
  S.UserCanChangeNick = ReadBool(Ini, kConfigServerSection, "UserCanChangeNick", S.UserCanChangeNick);

  S.GroundForce = ReadFloat(Ini, kConfigGameSection, "GroundForce", S.GroundForce);
  S.GameSpeed = ReadFloat(Ini, kConfigGameSection, "GameSpeed", S.GameSpeed);
  // Unlike the remote password, an empty game password is accepted and stays empty.
  ReadProtectedPassword(Ini, kConfigGameSection, "Password", ServerKey, KeyPath, Log, S.Password);
  S.CurrentMap = Ini.ReadString(kConfigGameSection, "CurrentMap", S.CurrentMap);
  S.CurrentPictures = Ini.ReadString(kConfigGameSection, "CurrentPictures", S.CurrentPictures);

  WebAdmin.UserName = Ini.ReadString(kConfigWebAdminSection, "Username", WebAdmin.UserName);
  // Find tells a missing key, which keeps the current hash, from an empty value, which clears it.
  if (std::optional<std::string> Stored = Ini.Find(kConfigWebAdminSection, "Password")) {
    WebAdmin.PasswordHash = StoredWebAdminHash(std::move(*Stored));
  }
  WebAdmin.Port = Ini.ReadString(kConfigWebAdminSection, "HTTPPort", WebAdmin.Port);
  WebAdmin.Enabled = ReadBool(Ini, kConfigWebAdminSection, "Enabled", WebAdmin.Enabled);
  // Trimmed so that a value of blanks becomes empty and means every IPv4 address.
  WebAdmin.Address = Trim(Ini.ReadString(kConfigWebAdminSection, "HTTPAddress", WebAdmin.Address));
  return true;
}

bool SaveServerConfig(std::string_view Folder, const TQorvexServerSettings& Settings,
                      const TWebAdminConfig& WebAdmin, TServerConfigUnsaved* Unsaved) {
  const std::filesystem::path FolderPath = DiskPath(Folder);
  std::error_code Error;
  // The error is not checked here: a folder that could not be made shows up as a failed Ini.Save
  // at the end.
  std::filesystem::create_directories(FolderPath, Error);
  const std::filesystem::path KeyPath = DiskPath(std::string(Folder) + std::string(kServerKeyFileName));
  std::optional<TServerKey> Key = ReadServerKey(KeyPath);
  std::string KeyError;
  // A readable key is kept, because values protected under it would not decrypt with a new one.
  if (!Key) {
    Key = MakeServerKey();
    // A key that could not be stored is dropped: passwords protected under it would be unreadable
    // after a restart.
    if (!WriteServerKey(KeyPath, *Key, &KeyError)) Key.reset();
  }
  const TServerKey* ServerKey = Key ? &*Key : nullptr;
  std::vector<std::string> UnsavedPasswords;
  const std::filesystem::path Path =
      DiskPath(std::string(Folder) + std::string(kServerConfigFileName));
  // The old file is loaded before anything is written, both to keep its other keys and because
  // WriteProtectedPassword looks for the stored password in it when there is no key.
  IniFile Ini;
  // An unreadable old file is replaced whole.
  if (std::filesystem::exists(Path, Error)) Ini.Load(Path);

  const TQorvexServerSettings& S = Settings;
  Ini.WriteString(kConfigServerSection, "ServerName", S.ServerName);
  WriteConfigWireNumber(Ini, "ServerPort", S.ServerPort);
  WriteConfigWireNumber(Ini, "MaxPlayers", S.MaxPlayers);
  WriteConfigWireNumber(Ini, "MaxConnections", S.MaxConnections);
  Ini.WriteString(kConfigServerSection, "MOTD1", S.News);
  // A refusal only records the name for Unsaved; the rest of the save goes on.
  if (!WriteProtectedPassword(Ini, kConfigServerSection, "RemotePassword", S.RemotePassword,
                              ServerKey)) {
    UnsavedPasswords.push_back("the remote password");
  }
  WriteBool(Ini, kConfigServerSection, "InternetServer", S.InternetServer);
  WriteBool(Ini, kConfigServerSection, "BroadcastServer", S.BroadcastServer);
  WriteBool(Ini, kConfigServerSection, "FilesDownloadable", S.FilesDownloadable);
  WriteBool(Ini, kConfigServerSection, "UserCanChangeNick", S.UserCanChangeNick);

  WriteFloat(Ini, kConfigGameSection, "GroundForce", S.GroundForce);
  WriteFloat(Ini, kConfigGameSection, "GameSpeed", S.GameSpeed);
  if (!WriteProtectedPassword(Ini, kConfigGameSection, "Password", S.Password, ServerKey)) {
    UnsavedPasswords.push_back("the game password");
  }
  Ini.WriteString(kConfigGameSection, "CurrentMap", S.CurrentMapFileName());
  Ini.WriteString(kConfigGameSection, "CurrentPictures", S.CurrentPictures);

  Ini.WriteString(kConfigWebAdminSection, "Username", WebAdmin.UserName);
  // Already a hash, so it needs no server key and is never among the unsaved passwords.
  Ini.WriteString(kConfigWebAdminSection, "Password", WebAdmin.PasswordHash);
  Ini.WriteString(kConfigWebAdminSection, "HTTPPort", WebAdmin.Port);
  WriteBool(Ini, kConfigWebAdminSection, "Enabled", WebAdmin.Enabled);
  Ini.WriteString(kConfigWebAdminSection, "HTTPAddress", WebAdmin.Address);
  // Filled before the write, so the caller gets it even when Save fails. The key's error is passed
  // on only if a password was left out: with both passwords empty, a failed key costs nothing and
  // KeyError stays empty.
  if (Unsaved) {
    *Unsaved = {KeyPath.string(), UnsavedPasswords.empty() ? std::string() : KeyError,
                UnsavedPasswords};
  }
  // The changes above were made in Ini only; this is the step that puts them on disk, and its
  // result is the function's.
  return Ini.Save(Path);
}

}  // namespace qorvex
