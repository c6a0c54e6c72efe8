#pragma once
// TQorvexClient: the viewer's end of the game protocol. It connects, performs the handshake and
// the login, keeps the list of the other players, sends the own player's state, polls the other
// players' positions and turns every server message into an event; it carries the file
// transfer, the LAN listener and the master-server client. Every byte it reads comes from a
// machine the visitor does not control.
//
// Reading happens in two steps. Inside PollNetwork the connection hands over whole messages: a
// ping is answered at once, every other message is queued (id and bytes, in order, at most
// kMaxQueuedMessageBytes). ProcessNetwork(TopLevel) then applies the queue after PollNetwork
// returns, one message at a time, re-checking between two (a handler may disconnect); when the
// server closed, what it sent before is applied first, then the connection ends. While a
// message is applied (Lock above 0), nested steps poll and send but apply nothing: a map change
// applied inside a map load or a script would unload the level under it. KeepAlive steps (the
// viewer's nested message rounds) only poll.
//
// Events: OnConnecting when the attempt starts, then OnConnected or OnError(-1, value).
// OnDisconnected comes exactly once for each connection that reached OnConnected, whoever closed
// it; a failed attempt raises only OnError. A Disconnect inside an event closes at once and drops
// the queue; the rest of the ending (Players cleared, OnDisconnected, transfers closed) runs when
// the outermost event returns, so no handler finds its player freed. The destructor raises no
// event.
//
// Senders build one whole message in SendBuffer and send it at once; they return false, and
// send nothing, when a text lies outside the bounds the server reads (a server taking those bytes
// as further messages could be made to run admin commands) or when not connected.
//
// Main thread only.
#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/memory_stream.h"
#include "core/vector_math.h"
#include "net/file_transfer.h"
#include "net/game_player.h"
#include "net/game_player_database.h"
#include "net/master_server.h"
#include "net/net_connection.h"
#include "net/net_message_id.h"
#include "net/server_settings.h"
#include "net/udp_ad_user.h"
#include "net/unique_id.h"
#include "platform/main_thread_queue.h"

namespace qorvex {

class TNetReader;

// Where ProcessNetwork is called from: the viewer's main loop (TopLevel), or a nested round
// inside a load, a script or an engine call (KeepAlive), which only answers pings.
enum class TNetworkStep { TopLevel, KeepAlive };

// Polls the network loop, then (TopLevel) lets every client apply its queued messages.
void ProcessNetwork(TNetworkStep Step);

inline constexpr uint16_t kLANListenerPort = 23532;
inline constexpr int kLANProbeInterval = 1000;
inline constexpr std::string_view kDownloadTempName = "DWNTEMP.~DAT";
// Received and not yet applied: beyond it the client drops the server (ENOBUFS).
inline constexpr std::size_t kMaxQueuedMessageBytes = 16 * 1024 * 1024;
// Other players listed at most; records of further ids are read and dropped.
inline constexpr int kMaxListedPlayers = 1024;
// Entries of one list run (maps, galleries, banned IDs) that raise events at most.
inline constexpr int kMaxListEntriesPerRun = 100000;
// The least time between two own position sends.
inline constexpr double kSendIntervalMs = 5;

class TQorvexClient final : private TNetConnectionOwner {
 public:
  using TNotifyEvent = std::function<void(TQorvexClient& Sender)>;
  using TErrorEvent = std::function<void(TQorvexClient& Sender, int Code, int Value)>;
  using TPlayerListChangedEvent = std::function<void(TQorvexClient& Sender, uint16_t PlayerID,
                                                     const std::string& Nick, bool Joined)>;
  using TChatEvent = std::function<void(TQorvexClient& Sender, const std::string& Text,
                                        TQorvexGamePlayer& Player)>;
  using TNickChangedEvent = std::function<void(TQorvexClient& Sender, const std::string& OldNick,
                                               const std::string& NewNick, bool Own)>;
  using TTypeChangedEvent = std::function<void(TQorvexClient& Sender, uint16_t Type)>;
  using TModeChangedEvent =
      std::function<void(TQorvexClient& Sender, uint16_t PlayerID, uint16_t Mode)>;
  using TPlayerMovedEvent =
      std::function<void(TQorvexClient& Sender, TQorvexGamePlayer& Player, bool Respawned)>;
  using TFireWeaponEvent =
      std::function<void(TQorvexClient& Sender, uint16_t Kind, const TVec3d& Position,
                         const TVec3d& Direction, const TVec3d& Normal)>;
  using TWeaponChangedEvent =
      std::function<void(TQorvexClient& Sender, TQorvexGamePlayer& Player, int16_t Weapon)>;
  using TJoinReplyEvent = std::function<void(TQorvexClient& Sender, bool Granted)>;
  using TMapChangeAnnouncedEvent =
      std::function<void(TQorvexClient& Sender, const std::string& Map, uint32_t Seconds)>;
  using TLANServerFoundEvent =
      std::function<void(TQorvexClient& Sender, const std::string& Name,
                         const std::string& Address, const std::string& Port)>;
  // Kind 0: pushed by another player; 1: a query answer without a stored state; 2: with one.
  using TMenuStateEvent = std::function<void(TQorvexClient& Sender, int Kind, int32_t MenuID,
                                             int32_t First, int32_t Second, int32_t Third)>;
  using TListEntryEvent = std::function<void(TQorvexClient& Sender, const std::string& FileName,
                                             const std::string& Name)>;
  using TBannedIDEvent =
      std::function<void(TQorvexClient& Sender, const TUniqueID& ID, double Date)>;

  explicit TQorvexClient(MainThreadQueue& Queue = MainThreadQueue::Process());
  // Closes the connection without any event.
  ~TQorvexClient() override;
  TQorvexClient(const TQorvexClient&) = delete;
  TQorvexClient& operator=(const TQorvexClient&) = delete;

  // Connection -------------------------------------------------------------------------------
  // Ends a running connection first (OnDisconnected when it had connected), then connects.
  void Connect(const std::string& InHost, uint16_t InPort);
  // Closes the connection, empties SendBuffer and the queue, clears Players; OnDisconnected
  // (for a connection that reached OnConnected) before it returns, or, inside an event, when
  // the outermost event returns.
  void Disconnect();
  static constexpr uint16_t GetProtocolVersion() { return kNetProtocolVersion; }
  // The connection is up (from OnConnected to its end).
  bool Connected() const;
  // Received messages waiting to be applied.
  std::size_t QueuedMessages() const { return queue_.size(); }

  // Sending ----------------------------------------------------------------------------------
  // Sends SendBuffer's bytes when connected; empties it in any case. True when sent.
  bool SendStream();
  // SendBuffer holds the payload: the id is put in front and the whole is sent.
  bool SendMessage(TNetMessageId Id);

  bool SendConnectRequest();
  bool SetMode(uint16_t Mode);
  // Nothing for an empty text.
  bool SendChat(std::string_view Text);
  bool RequestServerSettings();
  // Only when SendDue; resets the send timer first.
  bool SendPosition();
  bool RequestRespawn();
  // Every listed player that is due is polled, each poll its own send.
  void PollPlayers();
  bool SendAnimation();
  bool SendFireWeapon(uint16_t Kind, const TVec3d& Position, const TVec3d& Direction,
                      const TVec3d& Normal);
  // The whole message 20 of SendFireWeapon, for a caller to send (the stream is emptied first).
  static void WriteFireWeapon(TMemoryStream& Stream, uint16_t Kind, const TVec3d& Position,
                              const TVec3d& Direction, const TVec3d& Normal);
  bool SendWeapon(int16_t Weapon);
  bool SendNick(std::string_view Nick);
  // Nothing when Type is the own player's; no password for type 10.
  bool RequestType(uint16_t Type, std::string_view Password);
  bool RequestJoinMatch();
  // Through FileTransfer.RequestFile; sent only when that accepts the request.
  bool RequestFile(TNetFileType FileType, std::string_view Name);
  bool SendMenuState(int32_t MenuID, int32_t First, int32_t Second, int32_t Third);
  bool RequestMenuState(int32_t MenuID);
  bool ChangeMap(std::string_view FileName);
  bool ChangeGallery(std::string_view FileName);
  bool KickPlayer(uint16_t PlayerID);
  bool BanPlayer(uint16_t PlayerID);
  bool UnbanID(const TUniqueID& ID);
  bool SendGameSettings(double GroundForce, double GameSpeed, std::string_view Password);
  // An empty Name sends kDefaultServerName.
  bool SendServerSettings(std::string_view Name, int32_t MaxPlayers, int32_t MaxConnections,
                          std::string_view News, bool NickChangeable, bool FilesDownloadable);
  bool ShutDownServer();
  bool RequestMapList();
  bool RequestGalleryList();
  bool RequestBannedIDs();

  // Position pacing: at most one own position on its way, two sends kSendIntervalMs apart.
  void ResetSendTimer();
  bool SendDue() const;

  // LAN --------------------------------------------------------------------------------------
  void SearchLAN();
  // "QOR--" port "--" name "--": OnLANServerFound(name, Address, port); anything else ignored.
  void AdvertisementReceived(const std::string& InfoString, const std::string& Address,
                             const std::string& ComputerName);

  // Applies one whole received message (Reader holds the bytes after the id), as the queue
  // does; only while connected.
  void HandleMessage(uint8_t Id, TNetReader& Reader);

  // Socket-free tests: the client counts as connected (Connect and OnConnected passed) until
  // it disconnects, and every message it sends meanwhile goes to Sink instead of a socket.
  using TSendSink = std::function<void(std::string_view Message)>;
  void SetSendSinkForTests(TSendSink Sink);

  // Fields -----------------------------------------------------------------------------------
  // The current connection (null before the first Connect); its events go to the client.
  std::shared_ptr<TNetConnection> Socket;
  TQorvexGamePlayerDataBase Players;  // the other players
  TQorvexGamePlayer Player;           // the own player: the engine sets nick, model, UniqueID
  TQorvexServerSettings Settings;     // the copy of the server's settings
  // Depth of message application (not a mutex: everything runs on the main thread).
  int Lock = 0;
  TMemoryStream SendBuffer;
  std::string GamePassword;
  // Linked to Settings, temporary-file mode with kDownloadTempName, serves models only.
  TQorvex_NetworkFileTransfer FileTransfer;
  bool PagingPlayers = false;
  bool SendAllowed = false;
  int64_t SendStamp = 0;  // PerformanceCounter value

  TNotifyEvent OnConnected;
  TNotifyEvent OnLoggedIn;
  TNotifyEvent OnConnecting;
  TErrorEvent OnError;
  TNotifyEvent OnDisconnected;
  TPlayerListChangedEvent OnPlayerListChanged;
  TChatEvent OnChat;
  TNickChangedEvent OnNickChanged;
  TTypeChangedEvent OnTypeChanged;
  TModeChangedEvent OnModeChanged;
  TNotifyEvent OnServerSettings;
  TPlayerMovedEvent OnPlayerMoved;
  TFireWeaponEvent OnFireWeapon;
  TWeaponChangedEvent OnWeaponChanged;
  TJoinReplyEvent OnJoinReply;
  TNotifyEvent OnMapChangeNow;
  TNotifyEvent OnNewMap;
  TMapChangeAnnouncedEvent OnMapChangeAnnounced;
  TLANServerFoundEvent OnLANServerFound;
  TMenuStateEvent OnMenuState;
  TListEntryEvent OnMapListEntry;
  TListEntryEvent OnGalleryListEntry;
  TBannedIDEvent OnBannedID;
  TNotifyEvent OnLANSearchFinished;

  std::string RemoteAddress;
  std::string Host;
  uint16_t Port = 0;
  double ConnectTime = 0;  // LocalNow() when the connection came up
  TUDPAdUser LANListener;
  // Reads a borrowed address (MasterServer.SetAddress), which the multiplayer layer sets.
  TQorvexMasterServer MasterServer;

 private:
  friend void ProcessNetwork(TNetworkStep Step);
  // One received message waiting to be applied, with the pending file type its framing used.
  struct TQueuedMessage {
    uint8_t Id = 0;
    std::string Bytes;
    std::optional<uint8_t> ReplyFileType;
  };
  class TLockGuard;
  // The list a run of entries (41, 43, 58) belongs to.
  enum TListKind { lkMaps, lkGalleries, lkBannedIDs, lkCount };

  // TNetConnectionOwner
  void NetConnecting(TNetConnection& Connection) override;
  void NetConnected(TNetConnection& Connection) override;
  void NetMessage(TNetConnection& Connection, uint8_t Id, TNetReader& Reader) override;
  void NetError(TNetConnection& Connection, int Code) override;
  void NetDisconnected(TNetConnection& Connection) override;

  void StartConnect(const std::string& InHost, uint16_t InPort);
  // The peer closed (Code 0) or the socket failed: ends once the messages received before are
  // applied.
  void PeerEnded(int Code);
  // OnError(-1, Code) for a socket error, then the ending.
  void FinishPeerEnd();
  // The ending of the current connection: now, or when the outermost event returns.
  void EndConnection();
  // Players cleared, OnDisconnected (once per connection that reached OnConnected), transfers
  // closed.
  void FinishEnding();
  // Runs what an event deferred: the ending, then a Connect.
  void RunDeferred();
  // For a file reply (31): the owed request's type it is framed with; the connection then frames
  // the next reply with the next owed type.
  std::optional<uint8_t> FrameReply(uint8_t Id);
  // Applies the queued messages unless a message is being applied.
  void ApplyQueue();
  void Apply(uint8_t Id, TNetReader& Reader, std::optional<uint8_t> ReplyFileType);
  // Every message but the positions (15, 16), which ApplyPosition takes.
  void Dispatch(uint8_t Id, TNetReader& Reader, std::optional<uint8_t> ReplyFileType);
  void ApplyPosition(uint8_t Id, TNetReader& Reader);
  void HandleConnectAnswer(TNetReader& Reader);
  void HandleLoginAnswer(TNetReader& Reader);
  void HandlePlayerInfo(TNetReader& Reader);
  void HandleNick(TNetReader& Reader);
  void HandleListEntry(uint8_t Id, TNetReader& Reader);
  // The own player or the listed player with PlayerID; null for any other id.
  TQorvexGamePlayer* PlayerOfID(uint16_t PlayerID);
  bool SendPlayerRequest(uint32_t Index);
  bool SendStringMessage(TNetMessageId Id, std::string_view Text);
  bool SendPlayerIDMessage(TNetMessageId Id, uint16_t PlayerID);
  // [id][u32 Index] of a list; index 0 starts a new run of that list.
  bool RequestListPage(TListKind Kind, uint32_t Index);

  std::deque<TQueuedMessage> queue_;
  std::size_t queuedBytes_ = 0;
  // The types of the file requests sent whose replies have not been framed yet, oldest first.
  std::deque<uint8_t> owedReplies_;
  std::optional<int> peerEnd_;   // the connection ended, its queued messages not yet applied
  bool wasConnected_ = false;    // the current connection reached OnConnected
  bool endingDeferred_ = false;  // an ending waits for the outermost event
  std::optional<std::pair<std::string, uint16_t>> deferredConnect_;
  std::array<bool, lkCount> listPaging_{};
  std::array<int, lkCount> listEntries_{};
  TSendSink sendSinkForTests_;
  bool sinkConnected_ = false;
};

}  // namespace qorvex
