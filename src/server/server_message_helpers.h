#pragma once
// What the handlers of the game messages share (server_messages.cpp, server_admin_commands.cpp):
// the player's log line L(X), the payload writers of an answer and of a broadcast, and the
// logged-in condition as a wrapper of a handler.
#include <string>
#include <string_view>

#include "core/stream_reader.h"
#include "net/game_player.h"
#include "server/qorvex_server.h"
#include "server/server_connection.h"

namespace qorvex {

// "Log: " + nick@IP + Text.
inline void LogPlayer(const TQorvexServerConnection& Connection, std::string_view Text) {
  Connection.Log("Log: " + Connection.NickAtIP() + std::string(Text));
}

// The connection's outgoing buffer, emptied, for an answer that Send completes. Its memory is
// kept: one buffer serves answer after answer, with no allocation per message.
inline TStreamWriter Payload(TQorvexServerConnection& Connection) {
  Connection.Outgoing.SetSize(0);
  return TStreamWriter(Connection.Outgoing);
}

// The server's broadcast buffer, emptied (its memory kept), for a message that Broadcast
// completes.
inline TStreamWriter BroadcastPayload(TQorvexServer& Server) {
  Server.BroadcastBuffer.SetSize(0);
  return TStreamWriter(Server.BroadcastBuffer);
}

inline bool IsLoggedIn(const TQorvexServerConnection& Connection) {
  return Connection.LoggedIn && Connection.Player != nullptr;
}

// Logged in with type 12 or more.
inline bool IsAdmin(const TQorvexServerConnection& Connection) {
  return IsLoggedIn(Connection) && MayAdminister(Connection.Player->PlayerType);
}

// The handler runs only for a logged-in connection; any other drops the message.
template <TServerMessageHandler Handle>
void LoggedInOnly(TQorvexServerConnection& Connection, TNetReader& Reader) {
  if (IsLoggedIn(Connection)) Handle(Connection, Reader);
}

}  // namespace qorvex
