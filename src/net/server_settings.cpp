/*
 * Fills the server's settings with defaults and carries part of them as one network message.
 * WriteToStream and ReadFromSocket go through the fields in the same order, and nothing in the
 * block marks where a field begins, so a change of order or width on one side needs the same on
 * the other. The port, both passwords and the broadcast and internet flags stay out of the
 * message.
 */
#include "net/server_settings.h"

#include <algorithm>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/net_message_id.h"
#include "net/net_outbox.h"
#include "net/net_reader.h"
#include "net/net_rounding.h"
#include "net/net_string.h"
#include "net/secure_random.h"

namespace qorvex {

namespace {

constexpr std::size_t kMaxServerNameBytes = 128;
constexpr std::size_t kMaxNewsBytes = 140;
constexpr std::array<double, 5> kDefaultPhysicsValues = {1.8, 0.3, 0.3, 4.5, -4.0};

// A finite f64 into Value; a NaN or infinity keeps Value (it would make every movement NaN).
void ReadFiniteDouble(TNetReader& Reader, double& Value) {
  double Read = 0;
  bool Finite = false;
  if (Reader.ReadF64(Read, Finite) && Finite) Value = Read;
}

void ReadU16Into(TNetReader& Reader, int32_t& Value) {
  uint16_t Read = 0;
  if (Reader.ReadU16(Read)) Value = Read;
}

// The result points into Text and is valid only as long as that is. The limit counts bytes: of a
// 130-byte name the first 128 remain, even if that splits a multi-byte character.
std::string_view Cut(std::string_view Text, std::size_t MaxBytes) {
  return Text.substr(0, std::min(Text.size(), MaxBytes));
}

}  // namespace

std::string MakeRandomPassword() {
  std::string Password(kRemotePasswordLetters, 'A');
  for (char& Letter : Password) Letter = static_cast<char>('A' + SecureRandomBelow(25));
  return Password;
}

std::string_view TQorvexServerSettings::SentServerName() const {
  return Cut(ServerName, kMaxServerNameBytes);
}

// With "maps/old\a.map" the last separator is the backslash, which leaves "a.map"; a path ending
// in a separator gives an empty name. The view is into CurrentMap, so changing that string
// invalidates it.
std::string_view TQorvexServerSettings::CurrentMapFileName() const {
  const std::string_view Path = CurrentMap;
  const std::size_t Separator = Path.find_last_of("\\/");
  return Separator == std::string_view::npos ? Path : Path.substr(Separator + 1);
}

void TQorvexServerSettings::SetDefaults() {
  ServerName = kDefaultServerName;
  ServerPort = kDefaultGamePort;
  PhysicsValues = kDefaultPhysicsValues;
  MaxPlayers = 8;
  MaxConnections = 32;
  GroundForce = 9.81;
  GameSpeed = 100;
  UserCanChangeNick = true;
  Password.clear();
  CurrentMap.clear();
  MapCRC = 0;
  CurrentPictures.clear();
  Seed = 0;
  News.clear();
  ExtraText.clear();
  BroadcastServer = true;
  InternetServer = true;
  FilesDownloadable = true;
  // Each call replaces the remote password, so one chosen by the owner has to be set after the
  // defaults.
  RemotePassword = MakeRandomPassword();
}

// True says only that the id matched: fields that could not be read keep their old values beside
// the new ones.
bool TQorvexServerSettings::ReadFromSocket(TNetReader& Reader, uint8_t Id) {
  if (Id != static_cast<uint8_t>(TNetMessageId::nmServerSettings)) return false;
  ReceiveString(Reader, 1, kMaxServerNameBytes, ServerName);
  ReadFiniteDouble(Reader, GroundForce);
  ReadFiniteDouble(Reader, GameSpeed);
  Reader.ReadFlag(UserCanChangeNick);
  Reader.ReadFlag(FilesDownloadable);
  // The array's size fixes how many doubles the message holds, here and in WriteToStream.
  for (double& Value : PhysicsValues) ReadFiniteDouble(Reader, Value);
  ReadU16Into(Reader, MaxPlayers);
  ReadU16Into(Reader, MaxConnections);
  ReceiveString(Reader, 1, kMaxMapNameBytes, CurrentMap);
  Reader.ReadU32(MapCRC);
  ReceiveString(Reader, 1, kMaxGalleryNameBytes, CurrentPictures);
  Reader.ReadU32(Seed);
  // A minimum of 0 lets an empty text clear the previous news.
  ReceiveString(Reader, 0, kMaxNewsBytes, News);
  ReceiveString(Reader, 0, kMaxNewsBytes, ExtraText);
  return true;
}

void TQorvexServerSettings::WriteToStream(TMemoryStream& Stream) const {
  BeginNetMessage(Stream, TNetMessageId::nmServerSettings);
  TStreamWriter Writer(Stream);
  WriteString(Stream, SentServerName());
  Writer.WriteDouble(GroundForce);
  Writer.WriteDouble(GameSpeed);
  Writer.WriteUInt8(UserCanChangeNick ? 1 : 0);
  Writer.WriteUInt8(FilesDownloadable ? 1 : 0);
  for (const double Value : PhysicsValues) Writer.WriteDouble(Value);
  Writer.WriteUInt16(NetCountU16(MaxPlayers));
  Writer.WriteUInt16(NetCountU16(MaxConnections));
  WriteString(Stream, CurrentMapFileName());
  Writer.WriteUInt32(MapCRC);
  WriteString(Stream, CurrentPictures);
  Writer.WriteUInt32(Seed);
  WriteString(Stream, Cut(News, kMaxNewsBytes));
  WriteString(Stream, Cut(ExtraText, kMaxNewsBytes));
}

}  // namespace qorvex
