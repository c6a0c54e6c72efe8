#pragma once
// TQorvexGamePlayer: one network player, built by the viewer (its own player and every other)
// and the server (every admitted connection) from this one code, so both read and write the
// same bytes.
//
// Wire forms (little-endian):
//   player record   [u16 PlayerID][str Nick][str ModelName][u16 PlayerType][u16 PlayerMode]
//                   [i16 Weapon]; readers take the nick with 3..128 bytes, the model name 0..256
//   position block  28 bytes: position (3 x f32), view angles in degrees (3 x f32), colour
//                   (3 x u8, net_rounding.h), flags (bits 0..6 the floor material type, bit 7
//                   running); read as a whole
//
// Received numbers are trusted only when finite: a NaN or infinite component of a position or
// view direction keeps its previous value (it would reach every viewer's drawing and sound).
// Position polling: a playing player (modes 5..8) is polled at most every 33 ms with at most one
// poll outstanding; the answer (message 16) allows the next. Times come from PerformanceCounter.
// Main thread only; the player owns its model.
#include <cstddef>
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/vector_math.h"
#include "net/game_player_model.h"
#include "net/unique_id.h"

namespace qorvex {

class TMemoryStream;
class TNetReader;
class TStream;

// Player types.
inline constexpr uint16_t kPlayerTypeNormal = 10;
inline constexpr uint16_t kPlayerTypeModerator = 11;
inline constexpr uint16_t kPlayerTypeAdmin = 12;

// Player modes; 4 has no name, 5..8 are the four teams.
inline constexpr uint16_t kPlayerModeConnecting = 0;
inline constexpr uint16_t kPlayerModeInLobby = 1;
inline constexpr uint16_t kPlayerModeSpectator = 2;
inline constexpr uint16_t kPlayerModeLoading = 3;
inline constexpr uint16_t kPlayerModeTeam1 = 5;
inline constexpr uint16_t kPlayerModeTeam2 = 6;
inline constexpr uint16_t kPlayerModeTeam3 = 7;
inline constexpr uint16_t kPlayerModeTeam4 = 8;
inline constexpr uint16_t kPlayerModeDead = 9;

// Modes 5..8: the player plays and its position is polled.
bool IsPlayingMode(uint16_t Mode);
// Modes above 2: the server counts the player as in the game.
bool IsInGameMode(uint16_t Mode);
// Type 12 or more: the administration messages are honoured.
bool MayAdminister(uint16_t Type);
// The server log's names: "Normal", ..., else "Player Type unknown: " + the number.
std::string PlayerTypeName(uint16_t Type);
// "Connecting", ..., "Team 1".."Team 4", "Dead", else "Player mode unknown: " + the number.
std::string PlayerModeName(uint16_t Mode);

inline constexpr std::size_t kPositionBlockBytes = 28;
inline constexpr std::size_t kMinNickBytes = 3;
inline constexpr std::size_t kMaxNickBytes = 128;
inline constexpr std::size_t kMaxModelNameBytes = 256;
inline constexpr std::size_t kMaxRemotePasswordBytes = 128;
// The least time between two position polls of one player.
inline constexpr double kPollIntervalMs = 33;

// The server's check of the remote password a player gives with message 13. The password is
// never logged.
class TPasswordCheck {
 public:
  virtual ~TPasswordCheck() = default;
  virtual bool Matches(std::string_view Given) const = 0;
};

// Compares with the expected password in constant time over equal lengths (case counts); a
// password of another length does not match.
class TConstantTimePasswordCheck final : public TPasswordCheck {
 public:
  explicit TConstantTimePasswordCheck(std::string_view Expected) : expected_(Expected) {}
  bool Matches(std::string_view Given) const override;

 private:
  std::string expected_;
};

// Aligned to a cache line, so that the fields a poll reads share the fewest lines.
class alignas(64) TQorvexGamePlayer {
 public:
  // Makes the model through the installed factory (none without one), then Reset.
  TQorvexGamePlayer();
  TQorvexGamePlayer(const TQorvexGamePlayer&) = delete;
  TQorvexGamePlayer& operator=(const TQorvexGamePlayer&) = delete;

  // PlayerID 0, poll stamp 0, PollAllowed, type, mode and weapon 0.
  void Reset();

  void WriteToStream(TStream& Stream) const;
  void WritePosition(TStream& Stream) const;
  // The position block as WritePosition writes it, for a message built without a stream.
  std::array<char, kPositionBlockBytes> PositionBlock() const;
  // Reads the fields of one per-player message (the id byte already read) into the player:
  // 9 nick, 11 player record after its PlayerID, 13 type, 16 position block, 17 mode and
  // position block, 18 animation, 19 weapon, 21 mode. A part that does not arrive whole ends
  // the reading; parts read before it stay. Check is the server's (nil on the client): with
  // it a type other than 10 is stored only when the password after it matches. False for
  // other ids (nothing read), for 9 and 11 when a field failed.
  bool ReadMessage(TNetReader& Reader, uint8_t Id, const TPasswordCheck* Check);
  // ReadMessage's 16: the position block with its flags; a whole one allows the next poll.
  // Called directly by the viewer's client, whose most frequent message it is.
  void ReadPositionAnswer(TNetReader& Reader) {
    if (ReadPositionBlock(Reader, true)) PollAllowed = true;
  }

  // Whole request messages for the caller to send (the stream is emptied first).
  static void WriteNickRequest(TMemoryStream& Stream, std::string_view Nick);
  static void WriteModeRequest(TMemoryStream& Stream, uint16_t Mode);
  // The password follows unless Type is 10.
  static void WriteTypeRequest(TMemoryStream& Stream, uint16_t Type, std::string_view Password);
  static void WriteRespawnRequest(TMemoryStream& Stream, int16_t StartPlace);

  // While playing: no poll may go out until the answer, and the interval starts now.
  void ResetPollTimer();
  // A poll may go out: allowed, and kPollIntervalMs past PollStamp.
  bool PollDue() const;
  // While not playing: the next poll may go out as soon as the player plays.
  void AllowPoll();
  // Writes [16][u16 PlayerID] when Force, or when the player plays and a poll is due; then
  // resets the poll timer. False when nothing was written.
  bool WritePositionPoll(TMemoryStream& Stream, bool Force);

  // A new model (without a factory none) loaded from FindModelPackage(ModelName) with skin
  // "default", on animation 22 and with nothing on "tag_weapon"; empty without a package.
  void LoadModel();

  // First, and beside the position block kept below: a poll's answer reads these and nothing
  // else of the player, three cache lines in all.
  uint16_t PlayerID = 0;
  uint8_t WalkOnMatType = 0;  // 7 bits used
  bool Running = false;
  TVec3d Position;
  TVec3d ViewDirection;  // angles in degrees
  TVec3d Color;          // components 0..1

 private:
  // The fields a position block is made of, bit for bit (so that neither a NaN nor a negative
  // zero is taken for another value): the nine vector components, then material and running.
  using TPositionSource = std::array<uint64_t, 10>;

  // PositionBlock's last block and what it was made of: the server sends a player's block for
  // every poll of it, many times between two of its moves.
  mutable std::array<char, kPositionBlockBytes> positionBlock_{};
  mutable bool positionBlockBuilt_ = false;
  mutable TPositionSource positionBlockSource_{};

 public:
  TUniqueID UniqueID;
  int64_t PollStamp = 0;  // performance-counter value of the last poll
  bool PollAllowed = true;
  std::string Nick;
  std::string ModelName;  // package ModelName + ".qMd"
  uint16_t Animation = 0;
  uint16_t PlayerType = 0;
  uint16_t PlayerMode = 0;
  int16_t Weapon = 0;
  std::unique_ptr<TGamePlayerModel> Model;
  double LastStepSoundTime = 0;  // seconds of the render window's time

 private:
  // The 28 bytes of a position block; the flags only when ApplyFlags. False when the block is
  // not whole (nothing stored).
  bool ReadPositionBlock(TNetReader& Reader, bool ApplyFlags);
  TPositionSource PositionSource() const;
};

}  // namespace qorvex
