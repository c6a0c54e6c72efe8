/*
 * Keeps one network player's state, turns it into wire bytes and back, and decides when its
 * position may be polled. Writers and ReadMessage must agree on field order, since the messages
 * handled here carry no field names. WritePositionPoll closes the poll gate for a playing player,
 * and a whole position answer or respawn opens it again. PositionBlock keeps its last result and
 * rebuilds it only after a source field changes.
 */
#include "net/game_player.h"

#include <sodium.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <string_view>

#include "core/engine_options.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/net_message_id.h"
#include "net/net_outbox.h"
#include "net/net_reader.h"
#include "net/net_rounding.h"
#include "net/net_string.h"
#include "platform/processor_info.h"

namespace qorvex {

namespace {

constexpr uint8_t kRunningFlag = 0x80;
// The two masks split one byte: 0x85 means running on material 5.
constexpr uint8_t kMaterialTypeMask = 0x7F;
constexpr int kModelIdleAnimation = 22;  // legs idle

// Indexed by the mode's number, so the empty entry must stay to keep "Team 1" at 5.
constexpr std::array<std::string_view, 10> kPlayerModeNames = {
    "Connecting", "In lobby", "Spectator", "Loading", "", "Team 1", "Team 2", "Team 3", "Team 4",
    "Dead"};

// Three f32 (little-endian) at Bytes into the finite components of Vector; the others keep
// their values.
void ReadFiniteVector(const char* Bytes, TVec3d& Vector) {
  // Copied out first because the received bytes need not be aligned for float. Each component is
  // judged alone: (NaN, 2, 3) read over (1, 1, 1) leaves (1, 2, 3).
  std::array<float, 3> Values;
  std::memcpy(Values.data(), Bytes, sizeof(Values));
  if (std::isfinite(Values[0])) Vector.x = Values[0];
  if (std::isfinite(Values[1])) Vector.y = Values[1];
  if (std::isfinite(Values[2])) Vector.z = Values[2];
}

// Vector as three f32, little-endian, at Bytes.
void StoreSingleVector(char* Bytes, const TVec3d& Vector) {
  for (const double Component : {Vector.x, Vector.y, Vector.z}) {
    const auto Bits = std::bit_cast<uint32_t>(NetSingle(Component));
    // Shifting sends the lowest byte first on any host: the bits 0x3F800000 go out as 00 00 80 3F.
    for (int Shift = 0; Shift < 32; Shift += 8) *Bytes++ = static_cast<char>(Bits >> Shift);
  }
}

}  // namespace

bool IsPlayingMode(uint16_t Mode) { return Mode >= kPlayerModeTeam1 && Mode <= kPlayerModeTeam4; }
// Wider than IsPlayingMode: loading (3) and dead (9) count as in the game, yet neither is polled
// by the timer.
bool IsInGameMode(uint16_t Mode) { return Mode > kPlayerModeSpectator; }
bool MayAdminister(uint16_t Type) { return Type >= kPlayerTypeAdmin; }

std::string PlayerTypeName(uint16_t Type) {
  switch (Type) {
    case kPlayerTypeNormal:
      return "Normal";
    case kPlayerTypeModerator:
      return "Moderator";
    case kPlayerTypeAdmin:
      return "Admin";
    default:
      return "Player Type unknown: " + std::to_string(Type);
  }
}

std::string PlayerModeName(uint16_t Mode) {
  // The size test must come first, as it guards the lookup. Mode 4 has an empty name and so falls
  // through to "Player mode unknown: 4".
  if (Mode < kPlayerModeNames.size() && !kPlayerModeNames[Mode].empty()) {
    return std::string(kPlayerModeNames[Mode]);
  }
  return "Player mode unknown: " + std::to_string(Mode);
}

bool TConstantTimePasswordCheck::Matches(std::string_view Given) const {
  // sodium_memcmp takes a single length for both buffers, so unequal sizes must be turned away
  // before it.
  if (Given.size() != expected_.size()) return false;
  return sodium_memcmp(Given.data(), expected_.data(), Given.size()) == 0;
}

TQorvexGamePlayer::TQorvexGamePlayer() : Model(MakeGamePlayerModel()) { Reset(); }

// Leaves the nick, model, position, animation and unique ID as they were; a caller reusing a
// player must set those itself.
void TQorvexGamePlayer::Reset() {
  PlayerID = 0;
  PollStamp = 0;
  PollAllowed = true;
  PlayerType = 0;
  PlayerMode = 0;
  Weapon = 0;
}

// nmPlayerJoined in ReadMessage takes these fields in this order, but starts after PlayerID, which
// its caller must already have read.
void TQorvexGamePlayer::WriteToStream(TStream& Stream) const {
  TStreamWriter Writer(Stream);
  Writer.WriteUInt16(PlayerID);
  WriteString(Stream, Nick);
  WriteString(Stream, ModelName);
  Writer.WriteUInt16(PlayerType);
  Writer.WriteUInt16(PlayerMode);
  Writer.WriteInt16(Weapon);
}

void TQorvexGamePlayer::WritePosition(TStream& Stream) const {
  const std::array<char, kPositionBlockBytes> Block = PositionBlock();
  Stream.WriteBuffer(Block.data(), static_cast<int64_t>(Block.size()));
}

TQorvexGamePlayer::TPositionSource TQorvexGamePlayer::PositionSource() const {
  const auto Bits = [](double Component) { return std::bit_cast<uint64_t>(Component); };
  // Running sits in bit 8, above the eight material bits, so the two cannot mix: material 5 while
  // running gives 0x105.
  return {Bits(Position.x),      Bits(Position.y),      Bits(Position.z),
          Bits(ViewDirection.x), Bits(ViewDirection.y), Bits(ViewDirection.z),
          Bits(Color.x),         Bits(Color.y),         Bits(Color.z),
          WalkOnMatType | (Running ? 0x100u : 0u)};
}

// Const, yet it updates the mutable cache; callers get a copy, so a later rebuild does not alter a
// block they hold.
std::array<char, kPositionBlockBytes> TQorvexGamePlayer::PositionBlock() const {
  // [f32 x3 position][f32 x3 view direction][u8 x3 colour][u8 flags], written in place and built
  // again only when a field it is made of changed.
  const TPositionSource Source = PositionSource();
  // Compared word by word without a branch (each poll of the player comes here).
  uint64_t Changed = 0;
  for (std::size_t At = 0; At < Source.size(); ++At) Changed |= Source[At] ^ positionBlockSource_[At];
  // The built flag covers the first call, when the stored source is still all zeros and could
  // match a player although no block was made.
  if (positionBlockBuilt_ && Changed == 0) return positionBlock_;
  std::array<char, kPositionBlockBytes>& Block = positionBlock_;
  StoreSingleVector(Block.data(), Position);
  StoreSingleVector(Block.data() + 12, ViewDirection);
  const TVec3b Colour = NetColorBytes(Color);
  Block[24] = static_cast<char>(Colour.x);
  Block[25] = static_cast<char>(Colour.y);
  Block[26] = static_cast<char>(Colour.z);
  // The mask keeps a material above 127 from setting the running bit.
  Block[27] = static_cast<char>((WalkOnMatType & kMaterialTypeMask) | (Running ? kRunningFlag : 0));
  positionBlockSource_ = Source;
  positionBlockBuilt_ = true;
  return Block;
}

bool TQorvexGamePlayer::ReadPositionBlock(TNetReader& Reader, bool ApplyFlags) {
  // [f32 x3 position][f32 x3 view direction][u8 x3 colour][u8 flags], read in place.
  std::string_view Bytes;
  if (!Reader.ReadBytes(kPositionBlockBytes, Bytes)) return false;
  ReadFiniteVector(Bytes.data(), Position);
  ReadFiniteVector(Bytes.data() + 12, ViewDirection);
  // Unsigned, so that a byte of 0xFF reads as 255 even where char is signed.
  const auto* Tail = reinterpret_cast<const uint8_t*>(Bytes.data() + 24);
  Color = NetColorFromBytes({Tail[0], Tail[1], Tail[2]});
  if (ApplyFlags) {
    WalkOnMatType = Tail[3] & kMaterialTypeMask;
    Running = (Tail[3] & kRunningFlag) != 0;
  }
  return true;
}

bool TQorvexGamePlayer::ReadMessage(TNetReader& Reader, uint8_t Id, const TPasswordCheck* Check) {
  switch (static_cast<TNetMessageId>(Id)) {
    case TNetMessageId::nmNick:
      return ReceiveString(Reader, kMinNickBytes, kMaxNickBytes, Nick);
    case TNetMessageId::nmPlayerJoined:
      // The chain stops at the first field that fails, and those before it stay stored.
      return ReceiveString(Reader, kMinNickBytes, kMaxNickBytes, Nick) &&
             ReceiveString(Reader, 0, kMaxModelNameBytes, ModelName) &&
             Reader.ReadU16(PlayerType) && Reader.ReadU16(PlayerMode) && Reader.ReadI16(Weapon);
    case TNetMessageId::nmPlayerType: {
      uint16_t Type = 0;
      if (!Reader.ReadU16(Type)) return true;
      // Without a Check the type is taken as received; with one, only a change to 10 needs no
      // password.
      if (Check == nullptr || Type == kPlayerTypeNormal) {
        PlayerType = Type;
        return true;
      }
      std::string_view Password;
      // A missing or wrong password leaves the type alone but still returns true, because the
      // message id was handled.
      if (ReceiveStringView(Reader, 0, kMaxRemotePasswordBytes, Password) &&
          Check->Matches(Password)) {
        PlayerType = Type;
      }
      return true;
    }
    case TNetMessageId::nmPlayerPosition:
      ReadPositionAnswer(Reader);
      return true;
    case TNetMessageId::nmRespawn:
      // The mode stays stored even if the block is cut short. A whole block reopens polling
      // without waiting for an outstanding answer, and the flags keep their values.
      if (Reader.ReadU16(PlayerMode) && ReadPositionBlock(Reader, false)) PollAllowed = true;
      return true;
    case TNetMessageId::nmPlayerAnimation:
      if (Reader.ReadU16(Animation) && Model != nullptr) Model->SetAnimation(Animation, false);
      return true;
    case TNetMessageId::nmPlayerWeapon:
      Reader.ReadI16(Weapon);
      return true;
    case TNetMessageId::nmPlayerMode:
      Reader.ReadU16(PlayerMode);
      return true;
    default:
      return false;
  }
}

void TQorvexGamePlayer::WriteNickRequest(TMemoryStream& Stream, std::string_view Nick) {
  BeginNetMessage(Stream, TNetMessageId::nmNick);
  WriteString(Stream, Nick);
}

void TQorvexGamePlayer::WriteModeRequest(TMemoryStream& Stream, uint16_t Mode) {
  BeginNetMessage(Stream, TNetMessageId::nmPlayerMode);
  TStreamWriter(Stream).WriteUInt16(Mode);
}

void TQorvexGamePlayer::WriteTypeRequest(TMemoryStream& Stream, uint16_t Type,
                                         std::string_view Password) {
  BeginNetMessage(Stream, TNetMessageId::nmPlayerType);
  TStreamWriter(Stream).WriteUInt16(Type);
  if (Type != kPlayerTypeNormal) WriteString(Stream, Password);
}

// Carries a start place, whereas ReadMessage expects a mode and position block under the same id,
// so the two directions differ.
void TQorvexGamePlayer::WriteRespawnRequest(TMemoryStream& Stream, int16_t StartPlace) {
  BeginNetMessage(Stream, TNetMessageId::nmRespawn);
  TStreamWriter(Stream).WriteInt16(StartPlace);
}

void TQorvexGamePlayer::ResetPollTimer() {
  // A forced poll of a player who is not playing therefore leaves the gate open for its first
  // timed poll.
  if (!IsPlayingMode(PlayerMode)) return;
  PollAllowed = false;
  PollStamp = PerformanceCounter();
}

bool TQorvexGamePlayer::PollDue() const {
  if (!PollAllowed) return false;
  // Without a high-resolution counter the frequency counts as 1.
  const double Frequency = PerformanceFrequency > 0 ? double(PerformanceFrequency) : 1.0;
  // With 10,000,000 ticks a second, 300,000 ticks are 30 ms and too early, while 400,000 are 40 ms
  // and due.
  const double ElapsedMs = double(PerformanceCounter() - PollStamp) / Frequency * 1000;
  return ElapsedMs >= kPollIntervalMs;
}

void TQorvexGamePlayer::AllowPoll() {
  // During play this must change nothing, or a second poll could go out before the first is
  // answered.
  if (IsPlayingMode(PlayerMode)) return;
  PollAllowed = true;
  PollStamp = 0;
}

bool TQorvexGamePlayer::WritePositionPoll(TMemoryStream& Stream, bool Force) {
  // Force skips the mode, the gate and the interval alike.
  if (!Force && !(IsPlayingMode(PlayerMode) && PollDue())) return false;
  ResetPollTimer();
  BeginNetMessage(Stream, TNetMessageId::nmPlayerPosition);
  TStreamWriter(Stream).WriteUInt16(PlayerID);
  return true;
}

void TQorvexGamePlayer::LoadModel() {
  // Replacing the pointer destroys the previous model, so pointers to it end here, even when no
  // package is found.
  Model = MakeGamePlayerModel();
  if (Model == nullptr) return;
  const std::string Package = FindModelPackage(ModelName);
  if (Package.empty()) return;
  Model->LoadFromPackage(Package, kModelSkinName);
  Model->SetAnimation(kModelIdleAnimation, false);
  Model->ClearWeapon();
}

}  // namespace qorvex
