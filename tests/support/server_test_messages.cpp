/*
 * Composes client messages as raw bytes for tests: each builder begins a stream with the message's
 * id, appends the fields in order and returns a copy that outlives the stream.
 */
#include "support/server_test_messages.h"

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/net_outbox.h"
#include "net/net_string.h"

namespace qorvex::test {

TUniqueID ClientID(uint32_t Number) {
  TUniqueID ID;
  // For 5 the words passed are 5, 6 and 7.
  MakeUniqueID(Number, Number + 1, Number + 2, ID);
  return ID;
}

std::string ConnectMessage(uint16_t Version, const TUniqueID& ID) {
  TMemoryStream Stream;
  BeginNetMessage(Stream, TNetMessageId::nmConnect);
  TStreamWriter Writer(Stream);
  Writer.WriteUInt16(Version);
  // The ID follows only the current protocol version; with another one the message ends after the
  // version number.
  if (Version == kNetProtocolVersion) {
    for (uint32_t Word : ID.Words) Writer.WriteUInt32(Word);
  }
  return std::string(Stream.Bytes());
}

std::string LoginMessage(std::string_view Nick, std::string_view Model, uint16_t Type,
                         std::string_view Password) {
  TQorvexGamePlayer Player;
  Player.Nick = Nick;
  Player.ModelName = Model;
  Player.PlayerType = Type;
  // Fields not set here go out with the player's defaults.
  Player.PlayerMode = kPlayerModeInLobby;
  TMemoryStream Stream;
  BeginNetMessage(Stream, TNetMessageId::nmLogin);
  Player.WriteToStream(Stream);
  // The password is not part of the player record but follows it.
  WriteString(Stream, Password);
  return std::string(Stream.Bytes());
}

std::string MessageU16(TNetMessageId Id, uint16_t Value) {
  TMemoryStream Stream;
  BeginNetMessage(Stream, Id);
  TStreamWriter(Stream).WriteUInt16(Value);
  return std::string(Stream.Bytes());
}

std::string MessageU32(TNetMessageId Id, uint32_t Value) {
  TMemoryStream Stream;
  BeginNetMessage(Stream, Id);
  TStreamWriter(Stream).WriteUInt32(Value);
  return std::string(Stream.Bytes());
}

}  // namespace qorvex::test
