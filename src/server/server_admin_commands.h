#pragma once
// The game server's handlers of the player type (13) and the administration messages: the map
// and gallery lists (40 to 43), map and gallery changes (50, 51), kick, ban and unban (52 to
// 54), game and server settings (55, 56), shutdown (57) and the banned list (58).
//
// Rights are checked on every message: 13 needs a logged-in sender; 40 to 43 and 58 an admin
// (logged in, type 12 or more), otherwise nothing happens; 50 to 57 write their first log line
// for any logged-in sender and act only for an admin. A refused command gets no answer.
//
// The remote password of 13 is compared in constant time and never logged; an empty stored one
// grants nothing but type 10, and for kRemotePasswordHoldSeconds after a refusal the sender's
// IP is refused unchecked (TAddressHold). Peer names of 50 and 51 are checked as bare
// or confined relative file names (and the lengths every viewer reads) before any folder is
// searched, and found without regard to case in the program folder, then the user folder; a
// found map is stored as a disk path, as the window stores its choice, since the level is read
// through it.
// Main thread only.
#include "server/server_connection.h"

namespace qorvex {

// Fills ids 13, 40 to 43 and 50 to 58.
void RegisterAdminCommands(TServerMessageTable& Table);

}  // namespace qorvex
