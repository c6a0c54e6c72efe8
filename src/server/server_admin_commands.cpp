/*
 * Turns administration messages from viewers into changes of the server's settings, lists and
 * connections. RegisterAdminCommands places the handlers in the message table, each behind a
 * wrapper that checks the sender before the handler reads anything. A handler first reads its
 * fields and returns on malformed data, then logs and checks rights where its wrapper has not,
 * then changes the state and answers through the connection's Outgoing stream. Settings are stored
 * before SettingsChanged or ChangeMap is called, since those announce what the settings hold.
 * Kicks, bans and shutdown only set flags here, so no connection is destroyed while its message is
 * being handled.
 */
#include "server/server_admin_commands.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "core/stream_reader.h"
#include "net/game_player.h"
#include "net/net_message_id.h"
#include "net/net_reader.h"
#include "net/net_rounding.h"
#include "net/net_string.h"
#include "net/unique_id.h"
#include "server/multiplayer_lists.h"
#include "server/qorvex_server.h"
#include "server/server_message_helpers.h"

namespace qorvex {

namespace {


// A longer name makes the read fail, which drops the message before its first log line.
constexpr std::size_t kMaxAdminFileNameBytes = 256;
constexpr std::size_t kMaxSettingTextBytes = 128;

// The handler runs only for an admin; any other sender's message is dropped.
template <TServerMessageHandler Handle>
void AdminOnly(TQorvexServerConnection& Connection, TNetReader& Reader) {
  // The check runs before any field is read. As a template over the handler it yields a plain
  // function for each one, which is what the message table stores.
  if (IsAdmin(Connection)) Handle(Connection, Reader);
}

// Type kPlayerTypeNormal needs no password and is granted even while the address is held, so a
// player can always step down. Any other type must bring a password, and a message without a
// readable one is dropped unanswered.
void HandlePlayerType(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint16_t Type = 0;
  if (!Reader.ReadU16(Type)) return;
  std::string_view Password;
  if (Type != kPlayerTypeNormal &&
      !ReceiveStringView(Reader, 0, kMaxRemotePasswordBytes, Password)) {
    return;
  }
  LogPlayer(Connection, ": Query new use type");
  TQorvexServer& Server = Connection.Server;
  TQorvexGamePlayer& Player = *Connection.Player;
  bool Granted = Type == kPlayerTypeNormal;
  // Attempts made during a hold are neither compared nor do they renew it. With the hold of 2
  // seconds, a wrong password at 0 s and another try at 1 s still leave a try at 3 s to be
  // checked.
  const bool Held = !Granted && Server.PasswordThrottle.Holds(Connection.IPText());
  if (!Granted && !Held) {
    // An empty stored password would match every empty request.
    const std::string& Expected = Server.Settings.RemotePassword;
    Granted = !Expected.empty() && TConstantTimePasswordCheck(Expected).Matches(Password);
    if (!Granted) Server.PasswordThrottle.Hold(Connection.IPText());
  }
  if (Granted) Player.PlayerType = Type;
  // The answer carries the type now in force, granted or not, so a refused client gets its old
  // type back.
  Payload(Connection).WriteUInt16(Player.PlayerType);
  Connection.Send(TNetMessageId::nmPlayerType);
  // A refusal is logged as one (the unchanged type, often a viewer's first type 0, would read
  // as a new one); the password never is.
  LogPlayer(Connection, Granted ? ": New use type: " + PlayerTypeName(Player.PlayerType)
                        : Held  ? std::string(": Query new use type denied: a wrong remote password "
                                              "came from this address moments ago")
                                : std::string(": Query new use type denied: wrong remote password"));
}

// Entries are requested by position, so the list is rebuilt before the answer goes out; a client
// that waits for the answer then reads positions of the new list. The answer has no body.
void HandleMapListRefresh(TQorvexServerConnection& Connection, TNetReader&) {
  Connection.Server.BuildMapList();
  Connection.Outgoing.Clear();
  Connection.Send(TNetMessageId::nmMapListRefresh);
}

void HandleGalleryListRefresh(TQorvexServerConnection& Connection, TNetReader&) {
  Connection.Server.BuildGalleryList();
  Connection.Outgoing.Clear();
  Connection.Send(TNetMessageId::nmGalleryListRefresh);
}

// [MessageId][u32 index] and the fields Write adds, or [MessageId][i32 -1] without an entry.
template <typename TEntry, typename TWrite>
void SendListEntry(TQorvexServerConnection& Connection, TNetMessageId MessageId, uint32_t Index,
                   const TEntry* Entry, TWrite&& Write) {
  TStreamWriter Writer = Payload(Connection);
  if (Entry == nullptr) {
    // The four bytes of -1 equal those of the u32 4294967295, which no list position can reach
    // because counts are ints, so the marker cannot be mistaken for an entry.
    Writer.WriteInt32(-1);
  } else {
    // The index must be written before Write runs, because the callbacks append their fields to
    // the same Outgoing stream.
    Writer.WriteUInt32(Index);
    Write(*Entry);
  }
  Connection.Send(MessageId);
}

// The entry Index of a list whose GetEntry takes an int; nil beyond it.
template <typename TList>
auto ListEntry(const TList& List, uint32_t Index) -> decltype(List.GetEntry(0)) {
  // The comparison is made unsigned, before the cast. With 3 entries, index 2 gives the last one
  // and 3 gives nil; 4294967295 also gives nil instead of turning into -1 as an int.
  return Index < static_cast<uint32_t>(List.Count()) ? List.GetEntry(static_cast<int>(Index))
                                                      : nullptr;
}

// One request fetches one entry. An index past the end is still answered, with -1, while an
// unreadable index is dropped.
void HandleMapListEntry(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint32_t Index = 0;
  if (!Reader.ReadU32(Index)) return;
  SendListEntry(Connection, TNetMessageId::nmMapListEntry, Index,
                ListEntry(Connection.Server.MapList, Index),
                [&Connection](const TMultiplayer_MapList_Entry& Entry) {
                  WriteString(Connection.Outgoing, Entry.FileName);
                  WriteString(Connection.Outgoing, Entry.MapName);
                });
}

void HandleGalleryListEntry(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint32_t Index = 0;
  if (!Reader.ReadU32(Index)) return;
  SendListEntry(Connection, TNetMessageId::nmGalleryListEntry, Index,
                ListEntry(Connection.Server.GalleryList, Index),
                [&Connection](const TMultiplayer_GalleryList_Entry& Entry) {
                  WriteString(Connection.Outgoing, Entry.FileName);
                  WriteString(Connection.Outgoing, Entry.GalleryName);
                });
}

void HandleBannedIDs(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint32_t Index = 0;
  if (!Reader.ReadU32(Index)) return;
  SendListEntry(Connection, TNetMessageId::nmAdminBannedIDs, Index,
                ListEntry(Connection.Server.IDLists.Banned, Index),
                [&Connection](const TUniqueIDListEntry& Entry) {
                  // This second writer works on the stream that already holds the index, so the ID
                  // words and the date follow it.
                  TStreamWriter Writer(Connection.Outgoing);
                  for (const uint32_t Word : Entry.ID.Words) Writer.WriteUInt32(Word);
                  Writer.WriteDouble(Entry.Date);
                });
}

// The log line comes before the rights check, so an attempt by a logged-in player without rights
// is recorded too. A name that is not found leaves the settings as they were and sends nothing.
void HandleChangeMap(TQorvexServerConnection& Connection, TNetReader& Reader) {
  std::string_view Name;
  if (!ReceiveStringView(Reader, 0, kMaxAdminFileNameBytes, Name)) return;
  LogPlayer(Connection, ": Admin - Change Map");
  if (!IsAdmin(Connection)) return;
  const std::optional<std::string> Found = FindServerMapFile(Name);
  if (!Found) return;
  LogPlayer(Connection, ": Admin - Change Map ok");
  Connection.Outgoing.Clear();
  // The acknowledgement is sent before ChangeMap makes its announcement, so the sender gets its
  // own answer first.
  Connection.Send(TNetMessageId::nmAdminChangeMap);
  Connection.Server.Settings.CurrentMap = *Found;
  Connection.Server.ChangeMap();
}

// Follows the same steps as the map change and restarts the same timer. With the default delay of
// 20 seconds, a new map at 0 s and a new gallery at 5 s lead to one reload at 25 s, with both in
// effect.
void HandleChangeGallery(TQorvexServerConnection& Connection, TNetReader& Reader) {
  std::string_view Name;
  if (!ReceiveStringView(Reader, 0, kMaxAdminFileNameBytes, Name)) return;
  LogPlayer(Connection, ": Admin - Change Gallery");
  if (!IsAdmin(Connection)) return;
  const std::optional<std::string> Found = FindServerGalleryName(Name);
  if (!Found) return;
  LogPlayer(Connection, ": Admin - Change Gallery ok");
  Connection.Outgoing.Clear();
  Connection.Send(TNetMessageId::nmAdminChangeGallery);
  Connection.Server.Settings.CurrentPictures = *Found;
  Connection.Server.ChangeMap();
}

// Calls Act for every connection whose player has PlayerID (the sender's own included).
template <typename TAct>
void ForEachConnectionOf(TQorvexServer& Server, uint16_t PlayerID, TAct&& Act) {
  // Act must not remove connections, as that would shift the indexes being walked; the callers
  // here just set Closing and leave removal to CheckConnections.
  for (int Index = 0; Index < Server.ConnectionListCount(); ++Index) {
    TQorvexServerConnection* Target = Server.GetConnection(Index);
    // A connection that has not been admitted has no player yet and is skipped. An id nobody has
    // means Act is not called.
    if (Target->Player != nullptr && Target->Player->PlayerID == PlayerID) Act(*Target);
  }
}

void HandleKick(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint16_t PlayerID = 0;
  if (!Reader.ReadU16(PlayerID)) return;
  LogPlayer(Connection, ": Admin - Kick Player");
  if (!IsAdmin(Connection)) return;
  ForEachConnectionOf(Connection.Server, PlayerID, [&](TQorvexServerConnection& Target) {
    Target.Closing = true;
    LogPlayer(Connection, ": Admin - Kick Player " + std::to_string(PlayerID) + " started");
  });
}

// The ban is stored by unique ID, because the player id is drawn anew at each connect.
// HandleConnect looks the unique ID up and refuses the next attempt.
void HandleBan(TQorvexServerConnection& Connection, TNetReader& Reader) {
  uint16_t PlayerID = 0;
  if (!Reader.ReadU16(PlayerID)) return;
  LogPlayer(Connection, ": Admin - Bann Player");
  if (!IsAdmin(Connection)) return;
  TQorvexServer& Server = Connection.Server;
  ForEachConnectionOf(Server, PlayerID, [&](TQorvexServerConnection& Target) {
    Server.IDLists.Banned.AddOrTouch(Target.Player->UniqueID, Target.Player->Nick);
    Target.Closing = true;
    LogPlayer(Connection, ": Admin - Banned Player " + UniqueIDToText(Target.Player->UniqueID));
  });
  // Sent once after the loop, also when no connection had the id.
  Connection.Outgoing.Clear();
  Connection.Send(TNetMessageId::nmAdminBan);
}

// Takes the unique ID, as HandleBannedIDs lists it, since a banned player need not be connected
// and so may have no player id.
void HandleUnban(TQorvexServerConnection& Connection, TNetReader& Reader) {
  TUniqueID ID;
  if (!Reader.ReadUniqueID(ID)) return;
  LogPlayer(Connection, ": Admin - Un-Bann Player");
  if (!IsAdmin(Connection)) return;
  TQorvexUniqueIDList& Banned = Connection.Server.IDLists.Banned;
  Banned.Delete(Banned.IndexOf(ID));
  Connection.Outgoing.Clear();
  Connection.Send(TNetMessageId::nmAdminBan);
  LogPlayer(Connection, ": Admin - Un-Bann Player done");
}

// A finite value replaces Field; NaN or an infinity would reach every viewer's physics.
void StoreFinite(float Value, bool Finite, double& Field) {
  if (Finite) Field = Value;
}

void HandleAdminGameSettings(TQorvexServerConnection& Connection, TNetReader& Reader) {
  float GroundForce = 0;
  float GameSpeed = 0;
  bool GroundForceFinite = false;
  bool GameSpeedFinite = false;
  std::string Password;
  // All fields are read before any is stored, so a truncated message changes nothing.
  if (!Reader.ReadF32(GroundForce, GroundForceFinite) ||
      !Reader.ReadF32(GameSpeed, GameSpeedFinite) ||
      !ReceiveString(Reader, 0, kMaxSettingTextBytes, Password)) {
    return;
  }
  LogPlayer(Connection, ": Admin - Change game settings");
  if (!IsAdmin(Connection)) return;
  TQorvexServer& Server = Connection.Server;
  // Each number is judged on its own: a NaN ground force keeps the old force, while a finite game
  // speed in the same message is still taken.
  StoreFinite(GroundForce, GroundForceFinite, Server.Settings.GroundForce);
  StoreFinite(GameSpeed, GameSpeedFinite, Server.Settings.GameSpeed);
  // An empty password is accepted and switches off the password check in HandleLogin.
  Server.Settings.Password = std::move(Password);
  Server.SettingsChanged();
  LogPlayer(Connection, ": Admin - Change game settings done");
}

void HandleAdminServerSettings(TQorvexServerConnection& Connection, TNetReader& Reader) {
  std::string Name;
  uint32_t MaxPlayers = 0;
  uint32_t MaxConnections = 0;
  std::string News;
  bool NickChangeable = false;
  bool FilesDownloadable = false;
  // Name and news need at least one byte; an empty one drops the whole message, the other fields
  // included.
  if (!ReceiveString(Reader, 1, kMaxSettingTextBytes, Name) || !Reader.ReadU32(MaxPlayers) ||
      !Reader.ReadU32(MaxConnections) || !ReceiveString(Reader, 1, kMaxSettingTextBytes, News) ||
      !Reader.ReadFlag(NickChangeable) || !Reader.ReadFlag(FilesDownloadable)) {
    return;
  }
  LogPlayer(Connection, ": Admin - Change server settings");
  if (!IsAdmin(Connection)) return;
  TQorvexServer& Server = Connection.Server;
  TQorvexServerSettings& Settings = Server.Settings;
  Settings.ServerName = std::move(Name);
  // They travel as u16: a larger value would arrive wrapped.
  Settings.MaxPlayers = NetCountU16(MaxPlayers);
  // Unlimited, 70000 would reach viewers as 4464. HandleConnect admits at most two fewer clients
  // than this value, so 10 lets in 8.
  Settings.MaxConnections = NetCountU16(MaxConnections);
  Settings.News = std::move(News);
  Settings.UserCanChangeNick = NickChangeable;
  Settings.FilesDownloadable = FilesDownloadable;
  Server.SettingsChanged();
  LogPlayer(Connection, ": Admin - Change server settings done");
}

void HandleShutDown(TQorvexServerConnection& Connection, TNetReader&) {
  LogPlayer(Connection, ": Admin - Show down server");
  if (!IsAdmin(Connection)) return;
  LogPlayer(Connection, ": Admin - Shut down server initiated");
  // Only the flag is set: Stop closes every client socket, including the one whose message is
  // being handled here.
  Connection.Server.ShutDown = true;
}

struct TAdminCommandEntry {
  TNetMessageId MessageId;
  TServerMessageHandler Handler;
};

// A handler under LoggedInOnly that needs admin rights must call IsAdmin itself, after its first
// log line; without that call any logged-in player could use it. nmPlayerType has to stay there,
// because it is how a player gains those rights.
constexpr TAdminCommandEntry kAdminCommands[] = {
    {TNetMessageId::nmPlayerType, LoggedInOnly<HandlePlayerType>},
    {TNetMessageId::nmMapListRefresh, AdminOnly<HandleMapListRefresh>},
    {TNetMessageId::nmMapListEntry, AdminOnly<HandleMapListEntry>},
    {TNetMessageId::nmGalleryListRefresh, AdminOnly<HandleGalleryListRefresh>},
    {TNetMessageId::nmGalleryListEntry, AdminOnly<HandleGalleryListEntry>},
    {TNetMessageId::nmAdminChangeMap, LoggedInOnly<HandleChangeMap>},
    {TNetMessageId::nmAdminChangeGallery, LoggedInOnly<HandleChangeGallery>},
    {TNetMessageId::nmAdminKick, LoggedInOnly<HandleKick>},
    {TNetMessageId::nmAdminBan, LoggedInOnly<HandleBan>},
    {TNetMessageId::nmAdminUnban, LoggedInOnly<HandleUnban>},
    {TNetMessageId::nmAdminGameSettings, LoggedInOnly<HandleAdminGameSettings>},
    {TNetMessageId::nmAdminServerSettings, LoggedInOnly<HandleAdminServerSettings>},
    {TNetMessageId::nmAdminShutDown, LoggedInOnly<HandleShutDown>},
    {TNetMessageId::nmAdminBannedIDs, AdminOnly<HandleBannedIDs>},
};

}  // namespace

// Writes just the slots of the ids listed above and leaves the rest of the table as it was.
void RegisterAdminCommands(TServerMessageTable& Table) {
  for (const TAdminCommandEntry& Entry : kAdminCommands) {
    Table[static_cast<uint8_t>(Entry.MessageId)] = Entry.Handler;
  }
}

}  // namespace qorvex
