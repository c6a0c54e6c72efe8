/*
 * Handles the messages a player's client sends. RegisterPlayerMessages enters the handlers in the
 * server's table by message id; LoggedInOnly wraps those that use Connection.Player, so they
 * dereference it without a check. A handler that parses fields returns without an answer when they
 * are incomplete. Otherwise it updates the player or server state and builds a reply in
 * Connection.Outgoing, a broadcast in the server's single BroadcastBuffer, or both. These buffers
 * are reused, so one message must be sent before the next is built in the same buffer.
 */
#include "server/server_messages.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/level.h"
#include "net/game_player.h"
#include "net/net_message_id.h"
#include "net/net_reader.h"
#include "net/net_rounding.h"
#include "net/net_string.h"
#include "server/log_text.h"
#include "server/qorvex_server.h"
#include "server/server_message_helpers.h"

namespace qorvex {

namespace {


constexpr std::size_t kMaxChatBytes = 1024;
// Message 20 after its id: u16 kind, 3 x f32 position, 3 x f32 direction, 3 bytes.
constexpr std::size_t kFireWeaponBytes = 29;
// Both vectors together: 2 + 6 * 4 + 3 = 29 bytes. HandleFireWeapon checks these six floats; the 3
// bytes after them pass unchecked.
constexpr int kFireWeaponFloats = 6;
// The start place that asks for a random start marker.
constexpr int kRandomStartPlace = -2;

// Reads the player's field of a message as the records read it (RecordId's fields on the
// viewer's side: 16 the position block, 18, 19 and 21 a u16); false when it is not whole.
bool ReadPlayerField(TQorvexGamePlayer& Player, TNetReader& Reader, TNetMessageId RecordId,
                     std::size_t Bytes) {
  // Checked before ReadMessage, so that a message that is too short leaves the player's field as
  // it was.
  if (Reader.BytesLeft() < Bytes) return false;
  Player.ReadMessage(Reader, static_cast<uint8_t>(RecordId), nullptr);
  return true;
}

// [u16 player id][u16 Value] to all but ExceptPlayerID (0 excludes none).
void BroadcastPlayerValue(TQorvexServer& Server, TNetMessageId MessageId, uint16_t PlayerID, uint16_t Value,
                          uint16_t ExceptPlayerID) {
  // Built in the shared broadcast buffer, so a caller must not have a broadcast of its own half
  // written there.
  TStreamWriter Writer = BroadcastPayload(Server);
  Writer.WriteUInt16(PlayerID);
  Writer.WriteUInt16(Value);
  Server.Broadcast(MessageId, ExceptPlayerID);
}

// 5: [i32 index][player record] of the player at the asked index, skipping the sender's own
// player; [i32 -1] past the end.
void HandlePlayerInfo(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint32_t Asked = 0;
  if (!Reader.ReadU32(Asked)) return;
  const TQorvexGamePlayerDataBase& Players = Connection.Server.Players;
  // The asked index is unsigned and widened to 64 bits: an index sent as -1 becomes 4294967295,
  // which lies past the end and is answered with -1. The casts to int below happen only after the
  // check against Count.
  int64_t Index = Asked;
  if (Index < Players.Count() && Players.GetPlayer(static_cast<int>(Index)) == Connection.Player) {
    // With three players and the sender at index 1, asking for 1 gives the player at 2, and the
    // answer carries that 2 so the client can go on from there. A sender at the last index 2 moves
    // to 3, past the end, and gets -1.
    ++Index;
  }
  TStreamWriter Writer = Payload(Connection);
  const TQorvexGamePlayer* Player =
      Index < Players.Count() ? Players.GetPlayer(static_cast<int>(Index)) : nullptr;
  if (Player == nullptr) {
    Writer.WriteInt32(-1);
  } else {
    Writer.WriteInt32(static_cast<int32_t>(Index));
    Player->WriteToStream(Connection.Outgoing);
  }
  Connection.Send(TNetMessageId::nmPlayerInfo);
}

// An empty text, or one that ReceiveStringView refuses, is dropped without a log line. The log
// gets the text through LogSafeText while the broadcast carries it unaltered; the sender is left
// out and gets no echo.
void HandleChat(TQorvexServerConnection& Connection, TNetReader& Reader) {
  std::string_view Text;
  if (!ReceiveStringView(Reader, 0, kMaxChatBytes, Text) || Text.empty()) return;
  const TQorvexGamePlayer& Player = *Connection.Player;
  Connection.Log("Chat: " + LogSafeText(Player.Nick) + ": " + LogSafeText(Text));
  TQorvexServer& Server = Connection.Server;
  // BroadcastPayload empties the buffer, so it must come first; WriteString then appends the text
  // behind the id.
  BroadcastPayload(Server).WriteUInt16(Player.PlayerID);
  WriteString(Server.BroadcastBuffer, Text);
  Server.Broadcast(TNetMessageId::nmChat, Player.PlayerID);
}

// The nick is checked for length first, so a refused one leaves no trace in the log. When the
// settings forbid changes the query is logged as denied, and the client gets no message about it.
void HandleNick(TQorvexServerConnection& Connection, TNetReader& Reader) {
  std::string Nick;
  if (!ReceiveString(Reader, kMinNickBytes, kMaxNickBytes, Nick)) return;
  LogPlayer(Connection, ": Query new nick name");
  TQorvexServer& Server = Connection.Server;
  if (!Server.Settings.UserCanChangeNick) {
    LogPlayer(Connection, ": Query new nick name denied");
    return;
  }
  TQorvexGamePlayer& Player = *Connection.Player;
  // Taken before the nick changes, as NickAtIP contains the nick; the log line below then shows
  // the old name beside the new one.
  const std::string OldNickAtIP = Connection.NickAtIP();
  Player.Nick = Server.UniqueNick(Nick, Player.PlayerID);
  Server.IDLists.AddVisit(Player.UniqueID, Player.Nick);
  Connection.Log("Log: " + OldNickAtIP + ": changed nick to " + LogSafeText(Player.Nick));
  BroadcastPayload(Server).WriteUInt16(Player.PlayerID);
  WriteString(Server.BroadcastBuffer, Player.Nick);
  // The final nick comes from UniqueNick and can differ from the one asked for, so the sender is
  // not excluded: this broadcast is how it learns its name.
  Server.Broadcast(TNetMessageId::nmNick, 0);
}

// Runs before login too, so it logs the IP text and must not touch Connection.Player, which may be
// null.
void HandleServerSettings(TQorvexServerConnection& Connection, TNetReader&) {
  Connection.Log("Log: " + Connection.IPText() + ": Query server info");
  Connection.Server.Settings.WriteToStream(Connection.Outgoing);
  Connection.Flush();
}

// 28 and 29: the short answer, and for 29 the game values after it.
void SendServerInfo(TQorvexServerConnection& Connection, bool Big) {
  const TQorvexServer& Server = Connection.Server;
  const TQorvexServerSettings& Settings = Server.Settings;
  Connection.Log("Log: " + Connection.IPText() +
                 (Big ? ": Query big server info" : ": Query short server info"));
  // Writer and the WriteString calls append to the same Outgoing buffer, so the order of these
  // statements is the order of the fields in the message.
  TStreamWriter Writer = Payload(Connection);
  Writer.WriteUInt16(kNetProtocolVersion);
  WriteString(Connection.Outgoing, Settings.SentServerName());
  WriteString(Connection.Outgoing, Settings.CurrentMapFileName());
  WriteString(Connection.Outgoing, Settings.CurrentPictures);
  Writer.WriteUInt16(NetCountU16(Server.ConnectionCount(true)));
  Writer.WriteUInt16(NetCountU16(Settings.MaxConnections));
  Writer.WriteUInt16(NetCountU16(Server.InGameCount()));
  Writer.WriteUInt16(NetCountU16(Settings.MaxPlayers));
  // Tells only whether a password is needed, never the password itself, as this answer also goes
  // to connections that are not logged in.
  Writer.WriteUInt8(Settings.Password.empty() ? 0 : 1);
  // Appended after the common part, so the big answer begins with the same fields as the short
  // one.
  if (Big) {
    Writer.WriteSingle(NetSingle(Settings.GroundForce));
    Writer.WriteSingle(NetSingle(Settings.GameSpeed));
    Writer.WriteUInt8(Settings.FilesDownloadable ? 1 : 0);
    Writer.WriteUInt8(Settings.UserCanChangeNick ? 1 : 0);
  }
  Connection.Send(Big ? TNetMessageId::nmBigServerInfo : TNetMessageId::nmShortServerInfo);
}

void HandleShortServerInfo(TQorvexServerConnection& Connection, TNetReader&) {
  SendServerInfo(Connection, false);
}

void HandleBigServerInfo(TQorvexServerConnection& Connection, TNetReader&) {
  SendServerInfo(Connection, true);
}

// [u16 player id][position block] of Player, as 15 and 16 answer: built in place and joined to
// the id in the outbox, since every poll and every own position is answered with one.
void SendPosition(TQorvexServerConnection& Connection, TNetMessageId MessageId,
                  const TQorvexGamePlayer& Player) {
  std::array<char, 2 + kPositionBlockBytes> Answer{};
  // Low byte first: player id 258 (0x0102) is stored as 2, then 1.
  Answer[0] = static_cast<char>(Player.PlayerID & 0xFF);
  Answer[1] = static_cast<char>(Player.PlayerID >> 8);
  const std::array<char, kPositionBlockBytes> Block = Player.PositionBlock();
  std::copy(Block.begin(), Block.end(), Answer.begin() + 2);
  Connection.SendMessage(MessageId, std::string_view(Answer.data(), Answer.size()));
}

// The position block is read as the viewer reads another player's (16): a non-finite component
// keeps its value. The echo always goes out, as the viewer sends its next position only after it.
void HandleOwnPosition(TQorvexServerConnection& Connection, TNetReader& Reader) {
  TQorvexGamePlayer& Player = *Connection.Player;
  // The message arrives as nmOwnPosition but is read under the id nmPlayerPosition, because the
  // record id selects the field that ReadMessage fills. The echo goes out under nmOwnPosition
  // again.
  if (!ReadPlayerField(Player, Reader, TNetMessageId::nmPlayerPosition, kPositionBlockBytes)) return;
  SendPosition(Connection, TNetMessageId::nmOwnPosition, Player);
}

// HandleOwnPosition stores a position without broadcasting it; other viewers ask for it here,
// player by player. An id that is not found, such as that of a player who has left, gets no
// answer.
void HandlePlayerPosition(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint16_t PlayerID = 0;
  if (!Reader.ReadU16(PlayerID)) return;
  const TQorvexGamePlayer* Player = Connection.Server.Players.FindID(PlayerID);
  if (Player != nullptr) SendPosition(Connection, TNetMessageId::nmPlayerPosition, *Player);
}

void HandleRespawn(TQorvexServerConnection& Connection, TNetReader& Reader) {
  int16_t StartPlace = 0;
  if (!Reader.ReadI16(StartPlace)) return;
  LogPlayer(Connection, ": Query respawn");
  TQorvexServer& Server = Connection.Server;
  TQorvexGamePlayer& Player = *Connection.Player;
  // A player outside the playing modes joins Team1 by respawning; one already playing keeps its
  // mode. This comes before the reply and the broadcast, which both carry the resulting mode.
  if (!IsPlayingMode(Player.PlayerMode)) {
    Player.PlayerMode = kPlayerModeTeam1;
    LogPlayer(Connection, ": Respawn - user mode changed to " + PlayerModeName(Player.PlayerMode));
  }
  TVec3d Position;
  TVec3d Rotation;
  const bool Found =
      Server.Level != nullptr &&
      Server.Level->GetStartPosition(StartPlace, Position, Server.Settings.PhysicsValues[0],
                                     Rotation, StartPlace == kRandomStartPlace ? &Server.Random
                                                                               : nullptr);
  // Without a level or a matching start place, position and view direction are both reset to a
  // default TVec3d instead of keeping the values from before the respawn.
  Player.Position = Found ? Position : TVec3d{};
  Player.ViewDirection = Found ? Rotation : TVec3d{};
  Payload(Connection).WriteUInt16(Player.PlayerMode);
  Player.WritePosition(Connection.Outgoing);
  Connection.Send(TNetMessageId::nmRespawn);
  // Excludes nobody, so the respawned player gets its mode twice: in the reply above and in this
  // broadcast.
  BroadcastPlayerValue(Server, TNetMessageId::nmPlayerMode, Player.PlayerID, Player.PlayerMode, 0);
  LogPlayer(Connection, ": Respawn successfull");
}

void HandlePlayerAnimation(TQorvexServerConnection& Connection, TNetReader& Reader) {
  TQorvexGamePlayer& Player = *Connection.Player;
  if (!ReadPlayerField(Player, Reader, TNetMessageId::nmPlayerAnimation, sizeof(uint16_t))) return;
  // Sends the value now stored in the player, not the raw bytes. The sender is left out here,
  // whereas the weapon and mode broadcasts below include it.
  BroadcastPlayerValue(Connection.Server, TNetMessageId::nmPlayerAnimation, Player.PlayerID,
                       Player.Animation, Player.PlayerID);
}

void HandlePlayerWeapon(TQorvexServerConnection& Connection, TNetReader& Reader) {
  TQorvexGamePlayer& Player = *Connection.Player;
  if (!ReadPlayerField(Player, Reader, TNetMessageId::nmPlayerWeapon, sizeof(uint16_t))) return;
  BroadcastPlayerValue(Connection.Server, TNetMessageId::nmPlayerWeapon, Player.PlayerID,
                       static_cast<uint16_t>(Player.Weapon), 0);
}

// Dropped from a player who does not play (modes 0 to 3 and 9) and when a float is not finite:
// a NaN shot would reach every viewer's drawing, collision and sound.
void HandleFireWeapon(TQorvexServerConnection& Connection, TNetReader& Reader) {
  std::string_view Bytes;
  if (!Reader.ReadBytes(kFireWeaponBytes, Bytes)) return;
  // A second reader over the same bytes serves only to check the floats. Bytes itself stays whole
  // for the broadcast.
  TNetReader Fields(Bytes);
  uint16_t Kind = 0;
  Fields.ReadU16(Kind);
  for (int Index = 0; Index < kFireWeaponFloats; ++Index) {
    float Value = 0;
    bool Finite = false;
    if (!Fields.ReadF32(Value, Finite) || !Finite) return;
  }
  const uint16_t Mode = Connection.Player->PlayerMode;
  if (Mode <= kPlayerModeLoading || Mode == kPlayerModeDead) return;
  TQorvexServer& Server = Connection.Server;
  BroadcastPayload(Server);
  // The shot goes on as the 29 bytes received, with no player id added, and the shooter gets it
  // too.
  Server.BroadcastBuffer.Write(Bytes.data(), static_cast<int64_t>(Bytes.size()));
  Server.Broadcast(TNetMessageId::nmFireWeapon, 0);
}

// The new mode is already stored when the first log line is written. The broadcast includes the
// sender, so it sees its own change come back.
void HandlePlayerMode(TQorvexServerConnection& Connection, TNetReader& Reader) {
  TQorvexGamePlayer& Player = *Connection.Player;
  if (!ReadPlayerField(Player, Reader, TNetMessageId::nmPlayerMode, sizeof(uint16_t))) return;
  LogPlayer(Connection, ": Query new use mode");
  BroadcastPlayerValue(Connection.Server, TNetMessageId::nmPlayerMode, Player.PlayerID, Player.PlayerMode, 0);
  LogPlayer(Connection, ": New use mode: " + PlayerModeName(Player.PlayerMode));
}

void HandleJoinMatch(TQorvexServerConnection& Connection, TNetReader&) {
  const TQorvexServer& Server = Connection.Server;
  // A player still in a game mode (a map change keeps modes) already holds its place.
  const int Others = Server.InGameCount() - (IsInGameMode(Connection.Player->PlayerMode) ? 1 : 0);
  // With MaxPlayers 8 and eight in game, a newcomer counts 8 others and is denied, while one of
  // the eight counts 7 and is granted. While the map change timer runs everyone is denied. A grant
  // reserves nothing here: the player's mode stays as it is.
  const bool Granted = Others < Server.Settings.MaxPlayers && !Server.MapChangeTimer.Enabled();
  LogPlayer(Connection, Granted ? ": Query join match granted" : ": Query join match denied");
  Payload(Connection).WriteUInt8(Granted ? 1 : 0);
  Connection.Send(TNetMessageId::nmJoinMatch);
}

void HandleFileTransfer(TQorvexServerConnection& Connection, TNetReader& Reader,
                        uint8_t MessageId) {
  // Emptied first, because HandleMessage writes its answer into this buffer. Answered starts as
  // false, so a message without an answer sends nothing.
  Connection.Outgoing.Clear();
  bool Answered = false;
  Connection.FileTransfer.HandleMessage(Connection.FrameContext(), MessageId, Reader,
                                        Connection.Outgoing, Answered);
  Connection.FrameContextChanged();
  if (Answered) Connection.Flush();
}

// A table handler is not told the message id, so each file message gets its own instantiation with
// the id built in; all of them end in HandleFileTransfer.
template <TNetMessageId MessageId>
void HandleFileTransferMessage(TQorvexServerConnection& Connection, TNetReader& Reader) {
  HandleFileTransfer(Connection, Reader, static_cast<uint8_t>(MessageId));
}

void HandleMenuState(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint32_t MenuID = 0;
  uint32_t First = 0;
  uint32_t Second = 0;
  std::string_view Third;
  // All 16 bytes must be there before anything is stored, so a short message cannot leave a partly
  // changed state.
  if (!Reader.ReadU32(MenuID) || !Reader.ReadU32(First) || !Reader.ReadU32(Second) ||
      !Reader.ReadBytes(4, Third)) {
    return;
  }
  std::array<uint8_t, 4> ThirdBytes{};
  for (std::size_t Index = 0; Index < ThirdBytes.size(); ++Index) {
    ThirdBytes[Index] = static_cast<uint8_t>(Third[Index]);
  }
  TQorvexServer& Server = Connection.Server;
  if (!Server.MenuStates.SetState(MenuID, First, Second, ThirdBytes)) {
    // The flag belongs to the connection, so a client that keeps sending new ids to a full store
    // adds one log line and not one per message.
    if (!Connection.MenuStatesFullLogged) {
      Connection.MenuStatesFullLogged = true;
      LogPlayer(Connection, ": Menu states full; new menu ids are dropped");
    }
    return;
  }
  // Reached only when SetState accepted the state, so viewers are not told of one that a later
  // HandleMenuStateQuery could not return.
  TStreamWriter Writer = BroadcastPayload(Server);
  Writer.WriteUInt32(MenuID);
  Writer.WriteUInt32(First);
  Writer.WriteUInt32(Second);
  Server.BroadcastBuffer.Write(Third.data(), static_cast<int64_t>(Third.size()));
  Server.Broadcast(TNetMessageId::nmMenuState, Connection.Player->PlayerID);
}

void HandleMenuStateQuery(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint32_t MenuID = 0;
  if (!Reader.ReadU32(MenuID)) return;
  LogPlayer(Connection, ": Query Menu State for id " + std::to_string(MenuID));
  uint32_t First = 0;
  uint32_t Second = 0;
  std::array<uint8_t, 4> Third{};
  const bool Found = Connection.Server.MenuStates.GetState(MenuID, First, Second, Third);
  TStreamWriter Writer = Payload(Connection);
  // The answer is 1 + 4 * 4 = 17 bytes whether or not the id was found; the first byte tells the
  // client if the values come from a stored state.
  Writer.WriteUInt8(Found ? 1 : 0);
  Writer.WriteUInt32(MenuID);
  Writer.WriteUInt32(First);
  Writer.WriteUInt32(Second);
  Connection.Outgoing.Write(Third.data(), static_cast<int64_t>(Third.size()));
  Connection.Send(TNetMessageId::nmMenuStateQuery);
}

struct TPlayerMessageEntry {
  TNetMessageId MessageId;
  TServerMessageHandler Handler;
};

// A handler listed without LoggedInOnly can run before login and must do without
// Connection.Player. Rows may stand in any sequence; if an id appeared twice, the later row would
// win.
constexpr TPlayerMessageEntry kPlayerMessages[] = {
    {TNetMessageId::nmPlayerInfo, LoggedInOnly<HandlePlayerInfo>},
    {TNetMessageId::nmChat, LoggedInOnly<HandleChat>},
    {TNetMessageId::nmNick, LoggedInOnly<HandleNick>},
    {TNetMessageId::nmServerSettings, HandleServerSettings},
    {TNetMessageId::nmOwnPosition, LoggedInOnly<HandleOwnPosition>},
    {TNetMessageId::nmPlayerPosition, LoggedInOnly<HandlePlayerPosition>},
    {TNetMessageId::nmRespawn, LoggedInOnly<HandleRespawn>},
    {TNetMessageId::nmPlayerAnimation, LoggedInOnly<HandlePlayerAnimation>},
    {TNetMessageId::nmPlayerWeapon, LoggedInOnly<HandlePlayerWeapon>},
    {TNetMessageId::nmFireWeapon, LoggedInOnly<HandleFireWeapon>},
    {TNetMessageId::nmPlayerMode, LoggedInOnly<HandlePlayerMode>},
    {TNetMessageId::nmJoinMatch, LoggedInOnly<HandleJoinMatch>},
    {TNetMessageId::nmShortServerInfo, HandleShortServerInfo},
    {TNetMessageId::nmBigServerInfo, HandleBigServerInfo},
    {TNetMessageId::nmFileRequest, LoggedInOnly<HandleFileTransferMessage<TNetMessageId::nmFileRequest>>},
    {TNetMessageId::nmFileReply, LoggedInOnly<HandleFileTransferMessage<TNetMessageId::nmFileReply>>},
    {TNetMessageId::nmFileDataRequest, LoggedInOnly<HandleFileTransferMessage<TNetMessageId::nmFileDataRequest>>},
    {TNetMessageId::nmFileData, LoggedInOnly<HandleFileTransferMessage<TNetMessageId::nmFileData>>},
    {TNetMessageId::nmFileLastData, LoggedInOnly<HandleFileTransferMessage<TNetMessageId::nmFileLastData>>},
    {TNetMessageId::nmFileReceived, LoggedInOnly<HandleFileTransferMessage<TNetMessageId::nmFileReceived>>},
    {TNetMessageId::nmFileDone, LoggedInOnly<HandleFileTransferMessage<TNetMessageId::nmFileDone>>},
    {TNetMessageId::nmMenuState, LoggedInOnly<HandleMenuState>},
    {TNetMessageId::nmMenuStateQuery, LoggedInOnly<HandleMenuStateQuery>},
};

}  // namespace

// Writes only the slots of the ids listed above and leaves the rest of Table alone, so other
// handlers can be registered in the same table. A slot already filled for one of these ids is
// replaced.
void RegisterPlayerMessages(TServerMessageTable& Table) {
  for (const TPlayerMessageEntry& Entry : kPlayerMessages) {
    Table[static_cast<uint8_t>(Entry.MessageId)] = Entry.Handler;
  }
}

}  // namespace qorvex
