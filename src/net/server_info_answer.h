#pragma once
// TShortServerSettingsRec: what one server-information query learns of a server; and
// ReadServerInfoAnswer, the socket-free handler of one whole message that a server sends on a
// query connection (framed by the connection's inbox, so a message split across TCP segments is
// handled once it is whole).
//
// After the pong (2) the viewer asks for the short (28) or the big (29) answer; it is read by the
// id that arrives, whichever was asked for. After the id, with the message table's bounds:
//   28: u16 protocol version (must be 10), str name 1..128, str map 1..256, str gallery 1..256,
//       u16 connections, u16 max connections, u16 players in the game, u16 max players,
//       u8 password flag
//   29: the fields of 28, then f32 ground force, f32 game speed, u8 files downloadable,
//       u8 nick changeable
// Fields are stored in order until one fails: a string outside its bounds (its bytes are never
// copied), a version other than 10, or a float that is NaN or infinite. Then the answer is
// failed and the later fields keep their values.
#include <cstdint>
#include <string>

namespace qorvex {

class TNetReader;

struct TShortServerSettingsRec {
  std::string ServerName;
  std::string CurrentMap;      // map file name
  std::string CurrentGallery;  // gallery file name
  uint16_t Connections = 0;    // logged-in connections
  uint16_t MaxConnections = 0;
  uint16_t PlayersInGame = 0;  // players whose mode is above 2
  uint16_t MaxPlayers = 0;
  double Ping = 0;           // milliseconds from the connect to the pong
  bool Answered = false;     // the answer was read completely
  bool HasPassword = false;  // the server has a game password
  // Only in the big answer (29).
  double GroundForce = 0;
  double GameSpeed = 0;  // percent
  bool FilesDownloadable = false;
  bool NickChangeable = false;
};

enum class TServerInfoRead : uint8_t {
  Pong,      // message 2
  Answered,  // a whole valid 28 or 29: Info.Answered is set
  Failed,    // any other id, or an answer with a failed field: Info.Answered is cleared
};

// Handles one whole message of a query connection; Reader holds the bytes after the id.
TServerInfoRead ReadServerInfoAnswer(uint8_t Id, TNetReader& Reader, TShortServerSettingsRec& Info);

}  // namespace qorvex
