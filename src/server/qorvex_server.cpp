/*
 * Runs the game server: it loads the level, listens for sockets, keeps the list of connections and
 * sends messages to the admitted ones. Start loads the map before it opens the listener, then
 * builds the lists and announces the server; Stop takes the network side down. Kicks and bans only
 * mark a connection as Closing, and CheckConnections removes it later. Messages for several
 * clients are written into the shared BroadcastBuffer, which Broadcast sends and empties. A map
 * change takes two steps: ChangeMap announces it, and MapChangeTimer then calls DoMapChange.
 */
#include "server/qorvex_server.h"

#include <algorithm>
#include <cerrno>
#include <exception>
#include <system_error>

#include "core/integer_rounding.h"
#include "core/local_clock.h"
#include "core/stream_reader.h"
#include "level/level.h"
#include "net/net_connection.h"
#include "net/net_string.h"
#include "platform/processor_info.h"
#include "platform/text_encoding.h"
#include "server/log_text.h"

namespace qorvex {

namespace {

constexpr std::size_t kMaxServerNameBytes = 128;
// Seeds are drawn from 0 to 2147483646.
constexpr uint32_t kSeedRange = 2147483647u;
// Width of the window above the socket count from which DrawPlayerID draws its ids.
constexpr uint32_t kPlayerIDDrawRange = 4000;

}  // namespace

// The callbacks set here capture this, so the server must stay at one address for as long as the
// timer or the master server client can call them.
TQorvexServer::TQorvexServer() : Level(std::make_unique<TLevel>()) {
  Level->QuietHeader = true;
  Advertiser.SetPort(kServerAdvertiserPort);
  Random.Randomize();
  MapChangeTimer.OnTimer = [this] { DoMapChange(); };
  MasterServer.OnLog = [this](const std::string& Text) { Log(Text); };
  MasterServer.OnError = [this](TQorvexMasterServer&, int, const std::string& Message) {
    Log("Log: Master Server is not reachable");
    Log("Log: Master Server Error: " + Message);
  };
}

TQorvexServer::~TQorvexServer() {
  // The connections close their sockets before the listener goes.
  connections_.clear();
  listener_.reset();
}

uint16_t TQorvexServer::BoundPort() const { return listener_ ? listener_->Port() : 0; }

// Gives the settings the map's CRC and the level its content. The level is reset before loading
// and again after a failure, so a half-read map does not stay behind. An exception leaves its text
// in startFailure_.Reason, while a plain false leaves the reason empty. The menu states go in
// either case, as they belong to the level before.
bool TQorvexServer::LoadLevel() {
  Level->Reset();
  Settings.MapCRC = TLevel::GetFileCRC(Settings.CurrentMap);
  bool Loaded = false;
  startFailure_.Reason.clear();
  try {
    Loaded = Level->LoadWithoutTextures(Settings.CurrentMap);
  } catch (const std::exception& Failure) {
    startFailure_.Reason = Failure.what();
  }
  if (!Loaded) {
    Level->Reset();
    Log("Log: Could not load map " + Settings.CurrentMap);
  }
  MenuStates.Clear();
  return Loaded;
}

bool TQorvexServer::Start() {
  // Calling Start on a running server restarts it; the old listener has to give up the port before
  // the new one binds.
  if (active_) Stop();
  ShutDown = false;
  if (Settings.ServerName.size() > kMaxServerNameBytes) {
    // Shortens the setting itself, by bytes: a name of 200 bytes is 128 long from here on, for the
    // LAN answer and the master server too.
    Settings.ServerName.resize(kMaxServerNameBytes);
  }
  Settings.Seed = Random.NextBelow(kSeedRange);
  // Cleared before LoadLevel, which fills in the reason; clearing it afterwards would lose that
  // text.
  startFailure_ = {};
  if (!LoadLevel()) {
    startFailure_.Kind = TServerStartFailure::TKind::Map;
    return false;
  }

  const std::string PortText = std::to_string(Settings.ServerPort);
  Log("Log: Binding server to socket");
  try {
    listener_ = std::make_unique<TNetListener>(TNetDirection::ToServer, this);
    // Checked before the cast to 16 bits, which would turn 65537 into port 1. Port 0 passes and
    // lets the system choose one.
    const bool PortValid = Settings.ServerPort >= 0 && Settings.ServerPort <= 65535;
    const int ListenError =
        PortValid ? listener_->Listen(static_cast<uint16_t>(Settings.ServerPort), listenAddress_)
                  : EINVAL;
    if (ListenError != 0) {
      // Without a listener BoundPort reports 0, so a failed start does not look bound.
      listener_.reset();
      startFailure_ = {TServerStartFailure::TKind::Bind,
                       std::system_category().message(ListenError)};
      Log("Log: Binding server to socket failed. Port: " + PortText);
      return false;
    }
    // The port the system chose is the one clients, the LAN and the master server are told.
    Settings.ServerPort = listener_->Port();
    Log("Log: Binding server to socket successfull");
    Log("Log: Listening for visitors on " +
        ListenPlaceText("TCP", listener_->Port(), listenAddress_));
    Log("Log: creating gallery list");
    BuildGalleryList();
    Log("Log: creating map list");
    BuildMapList();
    if (Settings.BroadcastServer) {
      Log("Log: Activating UDP-Broadcaster");
      Advertiser.SetDefaultInfoString(AdvertisedInfoString());
      Advertiser.SetActive(true);
      // A port of 0 means the LAN responder did not bind. That is only logged, and the server
      // starts without it.
      Log(Advertiser.BoundPort() != 0
              ? "Log: Answering LAN searches on " +
                    ListenPlaceText("UDP", Advertiser.BoundPort(), "")
              : "Log: LAN searches cannot be answered: " + Advertiser.LastErrorText());
    }
    if (Settings.InternetServer) {
      Log("Log: Registering to master server");
      MasterServer.RegisterServer(Settings);
    } else {
      // The setting may have been on in an earlier run, so registering again is called off here
      // explicitly.
      MasterServer.StopReRegister();
    }
  } catch (const std::exception& Failure) {
    // Also reached when something after the binding throws, such as building the lists. active_ is
    // still false then and Stop would do nothing, so the connections, the listener and the LAN
    // responder are taken down here.
    connections_.clear();
    listener_.reset();
    Advertiser.SetActive(false);
    startFailure_ = {TServerStartFailure::TKind::Bind, Failure.what()};
    Log("Log: Binding server to socket failed. Port: " + PortText);
    return false;
  }
  active_ = true;
  return true;
}

bool TQorvexServer::Stop() {
  if (!active_) return false;
  Log("Log: Stopping UDP-Broadcaster");
  Advertiser.SetActive(false);
  if (Settings.InternetServer) {
    MasterServer.StopReRegister();
    Log("Log: Unregister server from master server");
    MasterServer.UnRegisterServer(Settings);
  }
  // Connections point to their players without owning them, so they go before the players do. They
  // are dropped directly, not through RemoveConnection, so no client is sent a message about each
  // one leaving.
  connections_.clear();
  Players.Clear();
  Log("Log: Unbind server from socket");
  listener_.reset();
  active_ = false;
  return true;
}

void TQorvexServer::NetAccepted(const std::shared_ptr<TNetConnection>& Connection) {
  // Left untaken, the listener closes it at once.
  std::string IPText = Connection->RemoteAddress();
  if (!SocketAllowed(IPText)) return;
  connections_.push_back(
      std::make_unique<TQorvexServerConnection>(*this, Connection, std::move(IPText)));
}

bool TQorvexServer::SocketAllowed(const std::string& IPText) {
  // Widened before the addition, so that a very large MaxConnections cannot overflow.
  const int64_t MostSockets = int64_t{Settings.MaxConnections} + kExtraClientSockets;
  const bool Room = static_cast<int64_t>(connections_.size()) < MostSockets;
  // Only sockets not yet admitted count against an address, so many players can share one address
  // once they are admitted.
  const auto Waiting = std::count_if(
      connections_.begin(), connections_.end(),
      [&IPText](const std::unique_ptr<TQorvexServerConnection>& C) {
        return !C->Admitted && C->IPText() == IPText;
      });
  if (Room && Waiting < kMaxWaitingSocketsPerAddress) return true;
  // An address is logged once for as long as refusalLogged_ holds it, so repeated attempts do not
  // fill the log.
  if (!refusalLogged_.Holds(IPText)) {
    refusalLogged_.Hold(IPText);
    Log("Log: Refusing connections from " + IPText +
        (Room ? ": " + std::to_string(Waiting) + " of its connections wait for admission"
              : ": all " + std::to_string(MostSockets) + " sockets are in use"));
  }
  return false;
}

// Adds a connection with a null socket, without asking SocketAllowed. The reference outlives
// growth of the list, because the list holds pointers to the objects, but it ends when the
// connection is removed.
TQorvexServerConnection& TQorvexServer::AddSocketFreeConnection(const std::string& IPText) {
  connections_.push_back(std::make_unique<TQorvexServerConnection>(*this, nullptr, IPText));
  return *connections_.back();
}

TQorvexServerConnection* TQorvexServer::GetConnection(int Index) const {
  if (Index < 0 || Index >= ConnectionListCount()) return nullptr;
  return connections_[static_cast<std::size_t>(Index)].get();
}

// Connections without a player are passed over, so a result has a Player; KickPlayer and BanPlayer
// use it without testing.
TQorvexServerConnection* TQorvexServer::FindConnection(uint16_t PlayerID) const {
  for (const std::unique_ptr<TQorvexServerConnection>& Connection : connections_) {
    if (Connection->Player && Connection->Player->PlayerID == PlayerID) return Connection.get();
  }
  return nullptr;
}

int TQorvexServer::PlayerIndex(const TQorvexGamePlayer* Player) const {
  for (int Index = 0; Index < Players.Count(); ++Index) {
    if (Players.GetPlayer(Index) == Player) return Index;
  }
  return -1;
}

void TQorvexServer::Log(const std::string& Text) {
  if (OnLog) OnLog(*this, Text);
}

void TQorvexServer::Broadcast(TNetMessageId Id, uint16_t ExceptPlayerID) {
  // The payload is joined to the id in each connection's outbox, straight from the buffer. A send
  // only marks a connection closing (no event frees one here), so the list holds still meanwhile.
  const std::string_view Payload = BroadcastBuffer.Bytes();
  for (const std::unique_ptr<TQorvexServerConnection>& Connection : connections_) {
    if (!Connection->Admitted) continue;
    // 0 leaves nobody out. It can serve as that mark because DrawPlayerID never hands it out.
    if (ExceptPlayerID != 0 && Connection->Player &&
        Connection->Player->PlayerID == ExceptPlayerID) {
      continue;
    }
    Connection->SendMessage(Id, Payload);
  }
  // Emptied, its memory kept for the next.
  BroadcastBuffer.SetSize(0);
}

int TQorvexServer::ConnectionCount(bool LoggedInOnly) const {
  if (!LoggedInOnly) return ConnectionListCount();
  return static_cast<int>(std::count_if(
      connections_.begin(), connections_.end(),
      [](const std::unique_ptr<TQorvexServerConnection>& C) { return C->LoggedIn; }));
}

int TQorvexServer::AdmittedCount() const {
  return static_cast<int>(std::count_if(
      connections_.begin(), connections_.end(),
      [](const std::unique_ptr<TQorvexServerConnection>& C) { return C->Admitted; }));
}

int TQorvexServer::InGameCount() const {
  int Count = 0;
  for (int Index = 0; Index < Players.Count(); ++Index) {
    if (IsInGameMode(Players.GetPlayer(Index)->PlayerMode)) ++Count;
  }
  return Count;
}

void TQorvexServer::PingAll() {
  for (const std::unique_ptr<TQorvexServerConnection>& Connection : connections_) {
    // One ping at a time for each connection: a second one before the answer would overwrite the
    // PingCounter that the first is measured from.
    if (!Connection->Admitted || Connection->PongAwaited || Connection->Closing) continue;
    Connection->PongAwaited = true;
    Connection->PingCounter = PerformanceCounter();
    Connection->SendBytes(std::string(1, static_cast<char>(TNetMessageId::nmPing)));
  }
}

void TQorvexServer::CheckConnections() {
  const int64_t Now = PerformanceCounter();
  const double Frequency = static_cast<double>(PerformanceCounterFrequency());
  // Index moves on only past a connection that stays. Removing one broadcasts to the others, and a
  // connection before Index that gets marked during that send waits for the next call.
  for (std::size_t Index = 0; Index < connections_.size();) {
    TQorvexServerConnection& Connection = *connections_[Index];
    Connection.CountReceivedBytes();
    // The counters are subtracted as integers and only then converted, so large values lose no
    // precision; 5,000,000 ticks at 1,000,000 a second give 5.0.
    const bool Idle =
        static_cast<double>(Now - Connection.LastActivity) / Frequency > kIdleCloseSeconds;
    if (!Connection.Closing && !Idle) {
      ++Index;
      continue;
    }
    const std::string Who = Connection.Player ? Connection.NickAtIP() + ":" : std::string();
    // Closing is tested first, so a connection that is both marked and idle is logged as forced to
    // close.
    if (Connection.Closing) {
      Log(Connection.Player ? "Log: " + Who + " Connection was forced to close"
                            : "Log: Connection was forced to close [nobody logged in]");
    } else {
      Log(Connection.Player ? "Log: " + Who + " Closing inactive connection"
                            : "Log: Closing inactive connection [nobody logged in]");
    }
    // Removing it moves the next connection into this place.
    RemoveConnection(Connection);
  }
}

void TQorvexServer::Disconnected(TQorvexServerConnection& Connection) {
  // The search compares addresses only. A connection that has already left the list is ignored, so
  // its departure is not announced twice.
  const bool Listed = std::any_of(
      connections_.begin(), connections_.end(),
      [&Connection](const std::unique_ptr<TQorvexServerConnection>& C) { return C.get() == &Connection; });
  if (Listed) RemoveConnection(Connection);
}

// Takes out the player, then the socket, then the connection, and tells the remaining clients. The
// connection is destroyed here, so a caller must not touch its reference afterwards.
void TQorvexServer::RemoveConnection(TQorvexServerConnection& Connection) {
  uint16_t PlayerID = 0;
  if (Connection.Player) {
    Log("Log: " + Connection.NickAtIP() + ": connection closed");
    // Copied now, since the player is deleted on the next line and the id is still needed for the
    // message.
    PlayerID = Connection.Player->PlayerID;
    Players.Delete(PlayerIndex(Connection.Player));
    Connection.Player = nullptr;
  }
  Connection.CloseSocket();
  std::erase_if(connections_, [&Connection](const std::unique_ptr<TQorvexServerConnection>& C) {
    return C.get() == &Connection;
  });
  // Written after the removal, so the leaving client is not among the receivers. A connection that
  // had no player is announced with id 0.
  BroadcastBuffer.Clear();
  TStreamWriter(BroadcastBuffer).WriteUInt16(PlayerID);
  Broadcast(TNetMessageId::nmPlayerLeft, 0);
}

std::string TQorvexServer::AdvertisedInfoString() const {
  // For port 23532 and the name "Arena" this gives "QOR--23532--Arena--".
  return "QOR--" + std::to_string(BoundPort()) + "--" + Settings.ServerName + "--";
}

void TQorvexServer::SettingsChanged() {
  // The message goes out without a payload, so anything left in the buffer has to be dropped
  // first.
  BroadcastBuffer.Clear();
  Broadcast(TNetMessageId::nmSettingsChanged, 0);
  // A renamed server is found under its new name (the thread reads the text under a lock).
  if (Advertiser.Active()) Advertiser.SetDefaultInfoString(AdvertisedInfoString());
  if (OnSettingsChanged) OnSettingsChanged(*this, TServerSettingsChange::Settings);
}

// Announces the map change and starts the wait; the level itself stays loaded until the timer
// calls DoMapChange.
void TQorvexServer::ChangeMap() {
  Log("Log: Apply change map");
  // A change still waiting is called off, so it cannot fire between the new settings and their
  // announcement.
  MapChangeTimer.SetEnabled(false);
  // Drawn before the message is written, since the clients are sent the new seed in it.
  Settings.Seed = Random.NextBelow(kSeedRange);
  BroadcastBuffer.Clear();
  // The order is part of the message: map file name, pictures, seed, then the delay in seconds.
  WriteString(BroadcastBuffer, Settings.CurrentMapFileName());
  WriteString(BroadcastBuffer, Settings.CurrentPictures);
  TStreamWriter Writer(BroadcastBuffer);
  Writer.WriteUInt32(Settings.Seed);
  Writer.WriteUInt32(MapChangeDelaySeconds());
  Broadcast(TNetMessageId::nmMapChangeAnnounced, 0);
  MapChangeTimer.SetEnabled(true);
  if (OnSettingsChanged) OnSettingsChanged(*this, TServerSettingsChange::MapAndGallery);
}

uint32_t TQorvexServer::MapChangeDelaySeconds() const {
  // The interval is in milliseconds: 5000 is sent as 5.
  return static_cast<uint32_t>(
      RoundToInt64(static_cast<long double>(MapChangeTimer.Interval().count()) / 1000));
}

void TQorvexServer::DoMapChange() {
  // Switched off first, so that one announcement leads to one change.
  MapChangeTimer.SetEnabled(false);
  Log("Log: Do Map Change");
  BroadcastBuffer.Clear();
  // Sent before the loading, so that clients hear of the change without waiting for the server to
  // read the map.
  Broadcast(TNetMessageId::nmMapChangeNow, 0);
  LoadLevel();
  // Broadcast has emptied the buffer, so writing can begin at once. This must follow LoadLevel,
  // which computes the MapCRC sent here.
  WriteString(BroadcastBuffer, Settings.CurrentMapFileName());
  TStreamWriter(BroadcastBuffer).WriteUInt32(Settings.MapCRC);
  Broadcast(TNetMessageId::nmNewMap, 0);
}

bool TQorvexServer::KickPlayer(uint16_t PlayerID) {
  TQorvexServerConnection* Connection = FindConnection(PlayerID);
  if (!Connection) return false;
  Log("Log: Closing connection " + Connection->NickAtIP() + "; reason: kick");
  // Only marked: the object stays valid for whoever is using it until CheckConnections removes it.
  Connection->Closing = true;
  return true;
}

bool TQorvexServer::BanPlayer(uint16_t PlayerID) {
  TQorvexServerConnection* Connection = FindConnection(PlayerID);
  if (!Connection) return false;
  Log("Log: Adding \"" + UniqueIDToText(Connection->Player->UniqueID) + "\" to bann list");
  // The ban is entered while the player still exists, as its id and nick are read from there. It
  // reaches a file only through SaveIDLists.
  IDLists.Banned.AddOrTouch(Connection->Player->UniqueID, Connection->Player->Nick);
  Log("Log: Closing connection " + Connection->NickAtIP() + "; reason: bann");
  Connection->Closing = true;
  return true;
}

void TQorvexServer::BuildMapList() {
  MapList.Build();
  MapList.Sort();
}

void TQorvexServer::BuildGalleryList() {
  // True includes the sub-folders, which the names in the list then carry.
  GalleryList.Build(true);
  GalleryList.Sort();
}

void TQorvexServer::LoadIDLists(const std::string& FileName) { IDLists.LoadFromFile(FileName); }

bool TQorvexServer::SaveIDLists(const std::string& FileName) {
  return IDLists.SaveToFile(FileName);
}

TQorvexGamePlayer* TQorvexServer::FindNick(std::string_view Nick, uint16_t OwnPlayerID) const {
  for (const std::unique_ptr<TQorvexServerConnection>& Connection : connections_) {
    TQorvexGamePlayer* Player = Connection->Player;
    // An OwnPlayerID of 0 excludes nobody; otherwise a player's own nick does not count as taken.
    if (!Player || (OwnPlayerID != 0 && Player->PlayerID == OwnPlayerID)) continue;
    if (SameTextAscii(Player->Nick, Nick)) return Player;
  }
  return nullptr;
}

std::string TQorvexServer::UniqueNick(const std::string& Nick, uint16_t OwnPlayerID) const {
  if (!FindNick(Nick, OwnPlayerID)) return Nick;
  // Each other player takes one number at most, so this ends.
  for (int Number = 1;; ++Number) {
    const std::string Suffix = " (" + std::to_string(Number) + ")";
    // The nick gives way, not the number: a long one is cut so that the suffix still fits into
    // kMaxNickBytes. With "Bob" and "Bob (1)" taken, the result is "Bob (2)".
    const std::size_t Kept = std::min(Nick.size(), kMaxNickBytes - Suffix.size());
    std::string Candidate = Nick.substr(0, Kept) + Suffix;
    if (!FindNick(Candidate, OwnPlayerID)) return Candidate;
  }
}

bool TQorvexServer::DrawPlayerID(uint16_t& PlayerID) {
  // One pass over the players, so that neither the draws nor the search scan the list per id.
  std::vector<bool> Taken(65536, false);
  // 0 stands for no player in Broadcast, FindNick and RemoveConnection, so it must not be given
  // out.
  Taken[0] = true;
  for (int Index = 0; Index < Players.Count(); ++Index) Taken[Players.GetPlayer(Index)->PlayerID] = true;
  const uint32_t Sockets = static_cast<uint32_t>(connections_.size());
  for (int Draw = 0; Draw < kMaxPlayerIDDraws; ++Draw) {
    // With 10 sockets the ids drawn run from 11 to 4010.
    const uint32_t ID = Sockets + Random.NextBelow(kPlayerIDDrawRange) + 1;
    // The range test comes first, since with more than 61535 sockets a draw can pass 65535, the
    // end of the table.
    if (ID < Taken.size() && !Taken[ID]) {
      PlayerID = static_cast<uint16_t>(ID);
      return true;
    }
  }
  // After too many unlucky draws the lowest free id is taken, so false is returned only when all
  // ids from 1 to 65535 are in use.
  const auto Free = std::find(Taken.begin(), Taken.end(), false);
  if (Free == Taken.end()) return false;
  PlayerID = static_cast<uint16_t>(Free - Taken.begin());
  return true;
}

}  // namespace qorvex
