#pragma once
// The game server's handlers of the player messages: player information (5), chat (7), nick
// (9), the server information queries (14, 28, 29), positions (15, 16), respawn (17), animation,
// weapon, fire and mode relays (18 to 21), joining the match (23), the file transfer (30 to 36)
// and the in-game menu states (38, 39). 22 and every id without a handler consume their id byte
// only.
//
// Each handler gets one whole message (the connection's inbox framed it) and reads its fields in
// order; a field that fails its read or its bounds ends the handling, and the inbox skips the
// rest of the frame. All but 14, 28 and 29 act only for a logged-in connection; for another one
// the message is dropped without answer, effect or log line.
//
// Relays go through TQorvexServer::Broadcast: chat, nick, animation and menu state exclude the
// sender; weapon, fire, mode and respawn's mode reach it too. Peer text in log lines (nicks,
// chat) goes through LogSafeText. Main thread only.
#include "server/server_connection.h"

namespace qorvex {

// Fills ids 5 to 39 of this file.
void RegisterPlayerMessages(TServerMessageTable& Table);

}  // namespace qorvex
