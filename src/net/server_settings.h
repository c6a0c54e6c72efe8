#pragma once
// TQorvexServerSettings: the server's settings; the viewer keeps a copy filled from the
// settings block (message 14) and the map-change messages.
//
// Settings block, after the id 14 (str: network string; bounds as the reader takes them):
//   str ServerName 1..128, f64 GroundForce, f64 GameSpeed, u8 UserCanChangeNick,
//   u8 FilesDownloadable, 5 x f64 PhysicsValues, u16 MaxPlayers, u16 MaxConnections,
//   str CurrentMap 1..140 (file name without folder), u32 MapCRC, str CurrentPictures 1..255,
//   u32 Seed, str News 0..140, str ExtraText 0..140
// A string outside its bounds, and a number that is NaN or infinite, leaves its field unchanged
// and the reading goes on with the next field. The writer cuts the server name to 128 bytes and
// the news and extra text to 140, so the reader takes them; the map and gallery names go
// unchanged, since a cut name would name another file.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace qorvex {

class TMemoryStream;
class TNetReader;

inline constexpr std::string_view kDefaultServerName = "Another Qorvex Server";
// The longest map and gallery names every viewer reads (the settings block, message 25).
inline constexpr std::size_t kMaxMapNameBytes = 140;
inline constexpr std::size_t kMaxGalleryNameBytes = 255;
// The longest game password a viewer sends at login.
inline constexpr std::size_t kMaxGamePasswordBytes = 128;
inline constexpr std::size_t kRemotePasswordLetters = 7;

// Seven letters "A".."Y" (25 letters) from the secure random source: the remote password
// grants Admin, so it must not be guessable.
std::string MakeRandomPassword();

struct TQorvexServerSettings {
  // The defaults with a new random remote password.
  TQorvexServerSettings() { SetDefaults(); }
  void SetDefaults();

  // Reads the settings block when Id is 14; false, and nothing read, for any other id.
  bool ReadFromSocket(TNetReader& Reader, uint8_t Id);
  // The whole message: [14] and the settings block (the stream is emptied first).
  void WriteToStream(TMemoryStream& Stream) const;
  // The server name as messages carry it: cut to 128 bytes, as every reader takes it.
  std::string_view SentServerName() const;
  // The map's file name: what follows its last "\" or "/", as the settings block and the master
  // server carry it.
  std::string_view CurrentMapFileName() const;

  std::string ServerName;
  int32_t ServerPort = 0;
  // The first is the height above a start marker at which a respawning player is placed; the
  // others are carried unchanged.
  std::array<double, 5> PhysicsValues{};
  int32_t MaxPlayers = 0;
  int32_t MaxConnections = 0;
  double GroundForce = 0;
  double GameSpeed = 0;  // percent
  bool UserCanChangeNick = false;
  std::string Password;    // the game password; empty for none
  std::string CurrentMap;  // the map file; the server's with its folder
  uint32_t MapCRC = 0;
  std::string CurrentPictures;  // the gallery package
  uint32_t Seed = 0;            // the gallery's layout seed
  std::string News;             // message of the day
  std::string ExtraText;        // carried unchanged
  bool BroadcastServer = false;
  bool InternetServer = false;
  bool FilesDownloadable = false;
  std::string RemotePassword;  // raises a player's type to 11 or 12
};

}  // namespace qorvex
