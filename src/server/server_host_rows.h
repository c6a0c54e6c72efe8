#pragma once
// The rows of the server window's lists, as the window and the web pages show them: the active
// connections (with their pings) and the visited and banned IDs.
//
// A connection row is keyed by a serial number that ServerHost gives each connection once, never
// by the connection's address: a freed connection's address can be reused by the next one, which
// would then show in the old player's row (and its selection).
#include <cstdint>
#include <string>
#include <vector>

namespace qorvex {

class TQorvexServer;
class TQorvexUniqueIDList;
class TQorvexServerConnection;

struct TServerConnectionRow {
  uint64_t Serial = 0;
  std::string Position;  // from 1
  std::string UniqueID;  // empty cells without a player
  std::string PlayerID;
  std::string Nickname;
  std::string PlayerMode;
  std::string Ping;  // whole milliseconds + " ms"
  bool Selected = false;
};

// How a visited row is drawn: red and struck through when banned, lime when connected.
enum class TVisitedRowMark { None, Banned, Connected };

struct TServerIDRow {
  std::string Number;  // from 1
  std::string LastNick;
  std::string UniqueID;
  std::string Date;
  TVisitedRowMark Mark = TVisitedRowMark::None;
  bool Selected = false;
};

// One row per entry of List: number from 1, last nick, ID text, the date added.
std::vector<TServerIDRow> IDRowsOf(const TQorvexUniqueIDList& List);

// The window's mode names (they differ from the viewer's PlayerModeName): "Connecting", "in Lobby", "Spectator", "Loading", "Team1" ... "Team4", "Dead" for modes 0 to
// 3 and 5 to 9; any other mode as its number.
std::string ConnectionListModeName(uint16_t Mode);

// The row of Connection at list index Index (shown as Index + 1). The ping is the time since
// the ping was sent while a pong is awaited, else the last measured one; Now is a
// PerformanceCounter value.
TServerConnectionRow ConnectionRowOf(const TQorvexServerConnection& Connection, int Index,
                                     int64_t Now);

// One row per open client socket of Server, in connection order, numbered among them (what the
// web pages show; the window's list keeps rows of its own for their selection).
std::vector<TServerConnectionRow> ConnectionRowsOf(const TQorvexServer& Server);

}  // namespace qorvex
