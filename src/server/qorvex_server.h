#pragma once
// TQorvexServer: hosts one map with one gallery for the viewers over the game protocol. It owns
// the listening socket, one TQorvexServerConnection per client socket (in accept order), the
// player list, the settings, the level read without textures (the start places and the files
// clients may download), the ID lists and temporary bans, the map and gallery lists, the in-game
// menu states, the LAN advertiser and the master-server client. The window drives it: Start and
// Stop, PingAll and CheckConnections once a second, kick, ban and map change.
//
// Bounds: at most MaxConnections + kExtraClientSockets client sockets are open, and at most
// kMaxWaitingSocketsPerAddress of them from one address wait for admission, so one address
// cannot keep others out (a socket beyond either is closed at once, logged once per address
// and kSocketRefusalLogSeconds); admission counts the admitted connections only. Each
// connection's buffers are bounded (TNetConnection), and
// connections leave the list only in CheckConnections, the disconnect handling and Stop, so no
// scan or event frees an object in use.
//
// Settings change while hosting through the window, the web administration and admin clients;
// every such change ends in SettingsChanged or ChangeMap, which tell OnSettingsChanged, so the
// window can show the values in effect. SettingsChanged also renews the advertised name.
//
// Injectable for tests: the monotonic clock (PerformanceCounter's source), the random generator
// (player ids, seeds), the map-change delay, the advertiser's port and the listen address.
// Main thread only (the advertiser's thread reads only its own info text, under its lock).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/memory_stream.h"
#include "core/random_generator.h"
#include "net/game_player_database.h"
#include "net/master_server.h"
#include "net/net_listener.h"
#include "net/net_message_id.h"
#include "net/net_timer.h"
#include "net/server_settings.h"
#include "server/address_hold.h"
#include "server/menu_state.h"
#include "server/multiplayer_lists.h"
#include "server/server_black_list.h"
#include "server/server_connection.h"
#include "server/server_unique_id_list.h"
#include "server/udp_advertiser.h"

namespace qorvex {

class TLevel;
struct TMasterServerAddress;

inline constexpr uint16_t kServerAdvertiserPort = 23532;
inline constexpr std::chrono::milliseconds kMapChangeDelay{20000};
// Client sockets beyond MaxConnections that may be open (waiting for message 3 or for the
// server-full answer to go out).
inline constexpr int kExtraClientSockets = 16;
// Sockets of one address not yet admitted (a household connecting at once, a few server-browser
// queries); one beyond is closed at once.
inline constexpr int kMaxWaitingSocketsPerAddress = 8;
// A refused socket is logged once per address within this time.
inline constexpr int64_t kSocketRefusalLogSeconds = 60;
// After a refused remote password (message 13) the sender's address is refused unchecked.
inline constexpr int64_t kRemotePasswordHoldSeconds = 2;
// A connection silent this long is closed.
inline constexpr double kIdleCloseSeconds = 30;
// Player ids drawn at random before the lowest free one is taken.
inline constexpr int kMaxPlayerIDDraws = 4000;

// What OnSettingsChanged reports: the settings SettingsChanged announces (everything but map and
// gallery), or the map and gallery ChangeMap announces.
enum class TServerSettingsChange { Settings, MapAndGallery };

// Why the last Start failed: the map could not be loaded, or the game port could not be bound;
// Reason is the loader's or the system's text (may be empty).
struct TServerStartFailure {
  enum class TKind { None, Map, Bind } Kind = TKind::None;
  std::string Reason;
};

class TQorvexServer final : public TNetListenerOwner {
 public:
  using TLogEvent = std::function<void(TQorvexServer& Sender, const std::string& Text)>;
  using TVisitEvent = std::function<void(TQorvexServerConnection& Connection)>;
  using TSettingsChangedEvent =
      std::function<void(TQorvexServer& Sender, TServerSettingsChange Change)>;

  TQorvexServer();
  ~TQorvexServer() override;
  TQorvexServer(const TQorvexServer&) = delete;
  TQorvexServer& operator=(const TQorvexServer&) = delete;

  // Loads the map, binds the socket on ServerPort, builds the lists and starts the advertiser
  // and the registration as the settings ask; logs the ports it opened. False, with its log line
  // and StartFailure, when the map cannot be read or the socket cannot be bound.
  bool Start();
  const TServerStartFailure& StartFailure() const { return startFailure_; }
  // Closes every client socket (no messages), stops advertising and registration; false when
  // not hosting.
  bool Stop();
  bool Active() const { return active_; }
  // The port bound while hosting (the system's choice for ServerPort 0); 0 otherwise.
  uint16_t BoundPort() const;

  // BroadcastBuffer holds the payload: the id byte in front, the whole to every admitted
  // connection except the one whose player has ExceptPlayerID (0 excludes none); then emptied.
  void Broadcast(TNetMessageId Id, uint16_t ExceptPlayerID);
  // Open client sockets (not yet admitted included), or with LoggedInOnly the logged-in ones.
  int ConnectionCount(bool LoggedInOnly) const;
  // Admitted connections (message 3 succeeded), those marked closing included.
  int AdmittedCount() const;
  // Players whose mode is above 2.
  int InGameCount() const;
  // Pings every admitted connection that has no pong outstanding and is not closing.
  void PingAll();
  // Closes and removes the connections marked closing or silent for kIdleCloseSeconds.
  void CheckConnections();
  // Broadcasts message 24, renews the advertised name while advertising, then OnSettingsChanged.
  void SettingsChanged();
  // Announces the map and gallery of the settings (message 25) and (re)starts the change timer,
  // then OnSettingsChanged.
  void ChangeMap();
  // The change timer's interval in whole seconds, as message 25 announces it.
  uint32_t MapChangeDelaySeconds() const;
  // The change timer's end: 26, the level reloaded, 27.
  void DoMapChange();
  bool KickPlayer(uint16_t PlayerID);
  bool BanPlayer(uint16_t PlayerID);
  void BuildMapList();
  void BuildGalleryList();
  void LoadIDLists(const std::string& FileName);
  bool SaveIDLists(const std::string& FileName);
  // The player of another connection whose nick equals Nick without regard to ASCII case (the
  // connection of OwnPlayerID is skipped unless it is 0); nil when none.
  TQorvexGamePlayer* FindNick(std::string_view Nick, uint16_t OwnPlayerID) const;
  // Nick made unique among the other players: Nick itself, or Nick (cut so that the whole fits
  // kMaxNickBytes) + " (" n ")" with the least n = 1, 2, ... that no other player has.
  std::string UniqueNick(const std::string& Nick, uint16_t OwnPlayerID) const;
  // A player id no player has: random draws, then the lowest free one; false when none is free.
  bool DrawPlayerID(uint16_t& PlayerID);

  // A connection without a socket (tests, the fuzzer), appended like an accepted one.
  TQorvexServerConnection& AddSocketFreeConnection(const std::string& IPText);
  int ConnectionListCount() const { return static_cast<int>(connections_.size()); }
  // Nil out of range.
  TQorvexServerConnection* GetConnection(int Index) const;
  // The connection whose player has PlayerID; nil when none.
  TQorvexServerConnection* FindConnection(uint16_t PlayerID) const;
  // The index of Player in the player list; -1 when absent.
  int PlayerIndex(const TQorvexGamePlayer* Player) const;

  // Through OnLog when set.
  void Log(const std::string& Text);

  // Seams.
  void SetListenAddress(std::string Address) { listenAddress_ = std::move(Address); }
  void SetMapChangeDelay(std::chrono::milliseconds Delay) { MapChangeTimer.SetInterval(Delay); }
  void SetAdvertiserPort(uint16_t Port) { Advertiser.SetPort(Port); }
  // The master server's address; borrowed, the owner keeps it alive while the server lives.
  void SetMasterServerAddress(const TMasterServerAddress* Address) {
    MasterServer.SetAddress(Address);
  }

  TQorvexGamePlayerDataBase Players;
  TQorvexServerSettings Settings;
  TQorvexServerUniqueIDList IDLists;
  std::unique_ptr<TLevel> Level;  // loaded without textures
  TQorvexMenuState MenuStates;
  TMemoryStream BroadcastBuffer;
  TQorvexServerBlackList BlackList;
  TMultiplayer_MapList MapList;
  TMultiplayer_GalleryList GalleryList;
  TLogEvent OnLog;
  TVisitEvent OnVisit;
  TSettingsChangedEvent OnSettingsChanged;
  TNetTimer MapChangeTimer{kMapChangeDelay};
  TUDPAdvertiser Advertiser;
  TQorvexMasterServer MasterServer;
  TRandomGenerator Random;
  TAddressHold PasswordThrottle{kRemotePasswordHoldSeconds};  // message 13
  bool ShutDown = false;  // set by the admin command
  // Since the window last reset them; each byte counted once.
  uint64_t BytesReceived = 0;
  uint64_t BytesSent = 0;

 private:
  friend class TQorvexServerConnection;
  void NetAccepted(const std::shared_ptr<TNetConnection>& Connection) override;
  // The socket of Connection was closed by the peer: the player leaves, the connection goes,
  // 10 is broadcast.
  void Disconnected(TQorvexServerConnection& Connection);
  // Removes Connection (its socket closed) and its player; broadcasts 10 with the player's id.
  void RemoveConnection(TQorvexServerConnection& Connection);
  // Whether a socket accepted from IPText may stay: within the bounds above; a refusal is
  // logged (once per address and kSocketRefusalLogSeconds).
  bool SocketAllowed(const std::string& IPText);
  // Resets the level, computes MapCRC and loads the map; false when it cannot be read.
  bool LoadLevel();
  // "QOR--" + the bound port + "--" + the server name + "--".
  std::string AdvertisedInfoString() const;

  bool active_ = false;
  TServerStartFailure startFailure_;
  std::string listenAddress_;
  std::unique_ptr<TNetListener> listener_;
  TAddressHold refusalLogged_{kSocketRefusalLogSeconds};
  std::vector<std::unique_ptr<TQorvexServerConnection>> connections_;
};

}  // namespace qorvex
