/*
 * Runs the client side of a game session: it connects, logs in, mirrors the server's player list
 * and settings, and turns messages into events. Arriving messages are queued by NetMessage and
 * applied later by ApplyQueue, one at a time under a lock count, so an event handler never has a
 * second queued message applied beneath it. Disconnect and Connect called from a handler close the
 * socket at once but postpone the ending and the new attempt until the outermost lock goes.
 * Senders share SendBuffer, which SendStream empties whether or not the message went out.
 */
#include "net/game_client.h"

#include <algorithm>
#include <cerrno>
#include <utility>
#include <vector>

#include "core/engine_options.h"
#include "core/local_clock.h"
#include "core/stream_reader.h"
#include "net/game_player_model.h"
#include "net/net_error_code.h"
#include "net/net_loop.h"
#include "net/net_outbox.h"
#include "net/net_reader.h"
#include "net/net_rounding.h"
#include "net/net_string.h"
#include "platform/processor_info.h"

namespace qorvex {

namespace {

// Every client of the process, for ProcessNetwork (main thread only).
std::vector<TQorvexClient*>& GameClients() {
  // Built on first use, so a client constructed before main finds the list ready.
  static std::vector<TQorvexClient*> Clients;
  return Clients;
}

constexpr uint8_t ClientMessageByte(TNetMessageId Id) { return static_cast<uint8_t>(Id); }

// The bounds the server reads the clients' texts with; a text outside is never sent.
struct TTextBounds {
  // Both ends are inclusive and count bytes, not characters.
  std::size_t Min;
  std::size_t Max;
  bool Holds(std::string_view Text) const { return Text.size() >= Min && Text.size() <= Max; }
};
constexpr TTextBounds kNickBounds{kMinNickBytes, kMaxNickBytes};
constexpr TTextBounds kTypePasswordBounds{0, kMaxRemotePasswordBytes};
constexpr TTextBounds kChatBounds{0, 1024};
constexpr TTextBounds kAdminFileNameBounds{0, 256};
constexpr TTextBounds kGamePasswordBounds{0, kMaxGamePasswordBytes};
// The minimum of 1 is met for an empty name by SendServerSettings, which puts the default name in
// its place first.
constexpr TTextBounds kServerNameBounds{1, 128};
constexpr TTextBounds kNewsBounds{1, 128};

// Measured as the players' poll stamps are (TQorvexGamePlayer::PollDue).
double MillisecondsSince(int64_t Stamp) {
  // The fallback keeps the division defined when no frequency is known. With 1,000,000 ticks a
  // second, a difference of 50,000 gives 50 ms.
  const double Frequency = PerformanceFrequency > 0 ? double(PerformanceFrequency) : 1.0;
  return double(PerformanceCounter() - Stamp) / Frequency * 1000;
}

void WriteClientUniqueID(TStreamWriter& Writer, const TUniqueID& ID) {
  for (const uint32_t Word : ID.Words) Writer.WriteUInt32(Word);
}

// Read is carried through: once false, nothing more is read and the remaining components stay 0. A
// caller can chain several vectors and test once at the end.
TVec3d ReadSingleVector(TNetReader& Reader, bool& Read) {
  TVec3d Vector;
  float Components[3] = {};
  bool Finite = true;
  for (float& Component : Components) Read = Read && Reader.ReadF32(Component, Finite);
  Vector.x = Components[0];
  Vector.y = Components[1];
  Vector.z = Components[2];
  return Vector;
}

}  // namespace

// Holds Lock for one event or one applied message; the outermost one finishes a deferred
// ending and then a deferred Connect.
class TQorvexClient::TLockGuard {
 public:
  // Counts rather than flags, because an event raised while a message is applied takes a second
  // lock inside the first.
  explicit TLockGuard(TQorvexClient& Client) : client_(Client) { ++client_.Lock; }
  ~TLockGuard() {
    // The count drops to zero before RunDeferred, which would otherwise postpone the new
    // connection again.
    if (--client_.Lock == 0 && (client_.endingDeferred_ || client_.deferredConnect_)) {
      client_.RunDeferred();
    }
  }
  TLockGuard(const TLockGuard&) = delete;
  TLockGuard& operator=(const TLockGuard&) = delete;

 private:
  TQorvexClient& client_;
};

void ProcessNetwork(TNetworkStep Step) {
  PollNetwork();
  // A nested step still polls the sockets, but queued messages wait for the top level.
  if (Step != TNetworkStep::TopLevel) return;
  // A client may be destroyed by another's event: walk a copy and check membership.
  const std::vector<TQorvexClient*> Clients = GameClients();
  for (TQorvexClient* Client : Clients) {
    const std::vector<TQorvexClient*>& Live = GameClients();
    // Compared by address before use: the copied pointer may belong to a client that an earlier
    // one's event destroyed.
    if (std::find(Live.begin(), Live.end(), Client) != Live.end()) Client->ApplyQueue();
  }
}

TQorvexClient::TQorvexClient(MainThreadQueue& Queue) : LANListener(Queue) {
  // The settings received from the server also decide whether this client serves files. The
  // transfer keeps the address, so both must belong to the same client.
  FileTransfer.Settings = &Settings;
  FileTransfer.SetUseTempFile(true);
  FileTransfer.TempName = std::string(kDownloadTempName);
  // Bit 2, the value 4: requests for maps, textures, galleries and sounds are answered with access
  // denied.
  FileTransfer.SetServedTypes(1u << nftModel);
  LANListener.SetPort(kLANListenerPort);
  LANListener.SetBroadCastInterval(kLANProbeInterval);
  LANListener.OnAdvertisementReceived = [this](TUDPAdUser&, const std::string& InfoString,
                                               const std::string& Address,
                                               const std::string& ComputerName) {
    AdvertisementReceived(InfoString, Address, ComputerName);
  };
  LANListener.OnAdvertiserFinished = [this](TUDPAdUser&) {
    if (OnLANSearchFinished) OnLANSearchFinished(*this);
  };
  GameClients().push_back(this);
}

TQorvexClient::~TQorvexClient() {
  std::vector<TQorvexClient*>& Clients = GameClients();
  // Leaves the list first, so ProcessNetwork, working through its copy, no longer finds this
  // client.
  Clients.erase(std::remove(Clients.begin(), Clients.end(), this), Clients.end());
  if (Socket) Socket->Close();
}

// Connection -----------------------------------------------------------------------------------

bool TQorvexClient::Connected() const {
  // With a test sink set, the socket is not consulted at all.
  return sendSinkForTests_ ? sinkConnected_ : Socket != nullptr && Socket->Connected();
}

void TQorvexClient::SetSendSinkForTests(TSendSink Sink) {
  sendSinkForTests_ = std::move(Sink);
  // wasConnected_ follows along, so ending a sink session raises OnDisconnected as a real one
  // would.
  sinkConnected_ = wasConnected_ = sendSinkForTests_ != nullptr;
  PagingPlayers = sinkConnected_;  // as Connect sets it
}

void TQorvexClient::Connect(const std::string& InHost, uint16_t InPort) {
  // Also drops a Connect postponed earlier, so of several calls inside one event the last one
  // counts.
  Disconnect();
  if (Lock > 0) {
    // Inside an event: the ending runs first, when the outermost event returns.
    deferredConnect_ = std::make_pair(InHost, InPort);
    return;
  }
  StartConnect(InHost, InPort);
}

void TQorvexClient::StartConnect(const std::string& InHost, uint16_t InPort) {
  Host = InHost;
  Port = InPort;
  PagingPlayers = true;
  Players.Clear();
  // List entries are accepted only while their list is being paged, so leftovers of an earlier
  // session's request cannot pass.
  listPaging_.fill(false);
  // Stored before Connect is called because the callbacks ignore a connection that is not Socket.
  Socket = TNetConnection::Create(TNetDirection::ToClient, this);
  // Keeps the connection while its connecting event may replace it.
  const std::shared_ptr<TNetConnection> Attempt = Socket;
  Attempt->Connect(Host, Port);
}

void TQorvexClient::Disconnect() {
  if (Socket) Socket->Close();
  sinkConnected_ = false;
  SendBuffer.Clear();
  // What has arrived but not been applied is discarded here, unlike an end by the peer, where the
  // queue is applied first.
  queue_.clear();
  queuedBytes_ = 0;
  owedReplies_.clear();
  deferredConnect_.reset();
  // Forgotten, or the old peer's end would be carried out against the next connection.
  peerEnd_.reset();
  EndConnection();
}

void TQorvexClient::EndConnection() {
  if (Lock > 0) {
    // The player list and the transfer must stay in place until the running handler returns;
    // FinishEnding clears them after that.
    endingDeferred_ = true;
    return;
  }
  FinishEnding();
}

void TQorvexClient::FinishEnding() {
  endingDeferred_ = false;
  Players.Clear();
  // Read and cleared in one step, so OnDisconnected comes once for a connection that was made and
  // not for a failed attempt.
  const bool HadConnected = std::exchange(wasConnected_, false);
  // A Connect inside OnDisconnected starts when the guard goes, after the transfers closed.
  TLockGuard Guard(*this);
  if (HadConnected && OnDisconnected) OnDisconnected(*this);
  FileTransfer.ConnectionEnded();
}

void TQorvexClient::RunDeferred() {
  if (endingDeferred_) FinishEnding();
  // FinishEnding may already have started the new connection when its own guard went;
  // deferredConnect_ is then empty and nothing starts twice.
  if (Lock == 0 && deferredConnect_) {
    const std::pair<std::string, uint16_t> Target = std::move(*deferredConnect_);
    // Emptied before the attempt, so an event raised by StartConnect does not find it and connect
    // again.
    deferredConnect_.reset();
    StartConnect(Target.first, Target.second);
  }
}

void TQorvexClient::NetConnecting(TNetConnection& Connection) {
  // A replaced connection may still report; its callbacks must not touch the session that took its
  // place.
  if (&Connection != Socket.get()) return;
  TLockGuard Guard(*this);
  if (OnConnecting) OnConnecting(*this);
}

void TQorvexClient::NetConnected(TNetConnection& Connection) {
  if (&Connection != Socket.get()) return;
  TLockGuard Guard(*this);
  RemoteAddress = Connection.RemoteAddress();
  Player.Reset();
  SendBuffer.Clear();
  ConnectTime = LocalNow();
  wasConnected_ = true;
  if (OnConnected) OnConnected(*this);
  // The OnConnected handler may have disconnected, so the connection is tested again before the
  // handshake begins.
  if (&Connection != Socket.get() || !Connection.Connected()) return;
  SendAllowed = true;
  // The first position goes out no sooner than kSendIntervalMs after this moment.
  SendStamp = PerformanceCounter();
  SendConnectRequest();
}

void TQorvexClient::NetMessage(TNetConnection& Connection, uint8_t Id, TNetReader& Reader) {
  if (&Connection != Socket.get()) return;
  if (Id == ClientMessageByte(TNetMessageId::nmPing)) {
    // Answered at once, whatever waits: the server measures the round trip with it.
    const char Pong = static_cast<char>(ClientMessageByte(TNetMessageId::nmPong));
    Connection.Send(std::string_view(&Pong, 1));
    return;
  }
  std::string_view Rest;
  Reader.ReadBytes(Reader.BytesLeft(), Rest);
  // The extra 1 stands for the id byte, so messages with an empty body count towards the limit
  // too.
  if (queuedBytes_ + Rest.size() + 1 > kMaxQueuedMessageBytes) {
    // The queue itself is the fault: dropped with the connection.
    Connection.Close();
    // Emptied before PeerEnded, which then finishes at once instead of waiting for the queue to be
    // applied.
    queue_.clear();
    queuedBytes_ = 0;
    return PeerEnded(ENOBUFS);
  }
  queuedBytes_ += Rest.size() + 1;
  // The body is copied, as it must outlast this call. FrameReply has to run on arrival, not on
  // application, because the connection needs the next reply's type before it reads that reply.
  queue_.push_back({Id, std::string(Rest), FrameReply(Id)});
}

void TQorvexClient::NetError(TNetConnection& Connection, int Code) {
  if (&Connection != Socket.get()) return;
  PeerEnded(Code);
}

void TQorvexClient::NetDisconnected(TNetConnection& Connection) {
  if (&Connection != Socket.get()) return;
  // Code 0 stands for an ordinary close: FinishPeerEnd then raises no OnError.
  PeerEnded(0);
}

void TQorvexClient::PeerEnded(int Code) {
  // What arrived before the end is applied first: a server refuses a login or bans and then
  // closes at once.
  peerEnd_ = Code;
  // With messages still waiting, ApplyQueue finishes the end after the last of them.
  if (queue_.empty()) FinishPeerEnd();
}

void TQorvexClient::FinishPeerEnd() {
  const int Code = *peerEnd_;
  // Cleared before the event, so a handler that disconnects does not leave the same end to be
  // finished again.
  peerEnd_.reset();
  // A Connect made in OnError waits for this guard, so the old session ends before the new one
  // starts.
  TLockGuard Guard(*this);
  if (Code != 0 && OnError) OnError(*this, -1, Code);
  EndConnection();
}

std::optional<uint8_t> TQorvexClient::FrameReply(uint8_t Id) {
  // Other messages have the same layout whatever was requested, so they carry no type.
  if (Id != ClientMessageByte(TNetMessageId::nmFileReply) || owedReplies_.empty()) {
    return std::nullopt;
  }
  // The connection frames the next reply with the next owed request's type; this reply is
  // applied with the type it was framed with.
  const uint8_t Framed = owedReplies_.front();
  owedReplies_.pop_front();
  if (Socket) {
    TNetFrameContext Context = Socket->FrameContext();
    Context.PendingFileType = owedReplies_.empty()
                                  ? std::nullopt
                                  : std::optional<uint8_t>(owedReplies_.front());
    Socket->SetFrameContext(Context);
  }
  return Framed;
}

void TQorvexClient::ApplyQueue() {
  // Tested anew for each message, since applying one may disconnect and clear the queue. After the
  // peer has closed, Connected() is false and peerEnd_ lets the rest through.
  while (Lock == 0 && !queue_.empty() && (Connected() || peerEnd_)) {
    // Moved out before it is applied: a Disconnect in a handler clears the queue, and Reader still
    // needs the bytes.
    TQueuedMessage Message = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= Message.Bytes.size() + 1;
    TNetReader Reader(Message.Bytes);
    Apply(Message.Id, Reader, Message.ReplyFileType);
  }
  if (Lock == 0 && queue_.empty() && peerEnd_) FinishPeerEnd();
}

// Applies a message at once, past the queue, yet still takes the reply type in order through
// FrameReply.
void TQorvexClient::HandleMessage(uint8_t Id, TNetReader& Reader) {
  Apply(Id, Reader, FrameReply(Id));
}

// Sending --------------------------------------------------------------------------------------

bool TQorvexClient::SendStream() {
  bool Sent = false;
  if (sendSinkForTests_) {
    if (sinkConnected_) sendSinkForTests_(SendBuffer.Bytes());
    Sent = sinkConnected_;
  } else if (Socket && Socket->Connected()) {
    // A full outbox drops the connection (ENOBUFS) through the error event.
    const std::shared_ptr<TNetConnection> Connection = Socket;
    Sent = Connection->Send(SendBuffer);
  }
  // Cleared on failure too, so a message that could not go out is not sent on a later connection.
  SendBuffer.Clear();
  return Sent;
}

bool TQorvexClient::SendMessage(TNetMessageId Id) {
  // The body written so far is copied out because the id has to come before it.
  const std::string Payload(SendBuffer.Bytes());
  BeginNetMessage(SendBuffer, Id);
  SendBuffer.WriteBuffer(Payload.data(), static_cast<int64_t>(Payload.size()));
  return SendStream();
}

bool TQorvexClient::SendConnectRequest() {
  BeginNetMessage(SendBuffer, TNetMessageId::nmConnect);
  TStreamWriter Writer(SendBuffer);
  Writer.WriteUInt16(GetProtocolVersion());
  // The server's answer to this request leads to the login in HandleConnectAnswer.
  WriteClientUniqueID(Writer, Player.UniqueID);
  return SendStream();
}

bool TQorvexClient::SetMode(uint16_t Mode) {
  // Only a connected socket sends; while connecting nothing could go out either.
  TQorvexGamePlayer::WriteModeRequest(SendBuffer, Mode);
  return SendStream();
}

bool TQorvexClient::SendChat(std::string_view Text) {
  // The bounds admit an empty text, so that case is refused separately.
  if (Text.empty() || !kChatBounds.Holds(Text)) return false;
  BeginNetMessage(SendBuffer, TNetMessageId::nmChat);
  WriteString(SendBuffer, Text);
  return SendStream();
}

bool TQorvexClient::RequestServerSettings() {
  BeginNetMessage(SendBuffer, TNetMessageId::nmServerSettings);
  return SendStream();
}

bool TQorvexClient::SendPosition() {
  // Usually called more often than it sends: it returns false until the interval has passed and
  // the server has answered the previous position.
  if (!SendDue()) return false;
  ResetSendTimer();
  BeginNetMessage(SendBuffer, TNetMessageId::nmOwnPosition);
  Player.WritePosition(SendBuffer);
  return SendStream();
}

bool TQorvexClient::RequestRespawn() {
  // Holds back positions until the respawn answer sets SendAllowed, so the old place is not
  // reported meanwhile.
  ResetSendTimer();
  TQorvexGamePlayer::WriteRespawnRequest(SendBuffer, -2);
  return SendStream();
}

void TQorvexClient::PollPlayers() {
  for (int Index = 0; Index < Players.Count(); ++Index) {
    TQorvexGamePlayer& Other = *Players.GetPlayer(Index);
    Other.AllowPoll();
    // Each poll is a message of its own, as SendStream empties the buffer; a player whose poll is
    // not due writes nothing and is passed over.
    if (Other.WritePositionPoll(SendBuffer, false)) SendStream();
  }
}

bool TQorvexClient::SendAnimation() {
  BeginNetMessage(SendBuffer, TNetMessageId::nmPlayerAnimation);
  TStreamWriter(SendBuffer).WriteUInt16(Player.Animation);
  return SendStream();
}

bool TQorvexClient::SendFireWeapon(uint16_t Kind, const TVec3d& Position,
                                   const TVec3d& Direction, const TVec3d& Normal) {
  WriteFireWeapon(SendBuffer, Kind, Position, Direction, Normal);
  return SendStream();
}

// Static and given its stream, so the layout does not depend on a client: 2 bytes of kind, six
// 32-bit floats and three normal bytes, 29 after the id. The nmFireWeapon case in Dispatch reads
// the same order, so the two must change together.
void TQorvexClient::WriteFireWeapon(TMemoryStream& Stream, uint16_t Kind, const TVec3d& Position,
                                    const TVec3d& Direction, const TVec3d& Normal) {
  BeginNetMessage(Stream, TNetMessageId::nmFireWeapon);
  TStreamWriter Writer(Stream);
  Writer.WriteUInt16(Kind);
  for (const TVec3d* Vector : {&Position, &Direction}) {
    Writer.WriteSingle(NetSingle(Vector->x));
    Writer.WriteSingle(NetSingle(Vector->y));
    Writer.WriteSingle(NetSingle(Vector->z));
  }
  // The normal is packed into one byte per axis and so comes back slightly rounded, unlike
  // position and direction.
  Writer.WriteUInt8(NetUnitVectorByte(Normal.x));
  Writer.WriteUInt8(NetUnitVectorByte(Normal.y));
  Writer.WriteUInt8(NetUnitVectorByte(Normal.z));
}

bool TQorvexClient::SendWeapon(int16_t Weapon) {
  BeginNetMessage(SendBuffer, TNetMessageId::nmPlayerWeapon);
  TStreamWriter(SendBuffer).WriteInt16(Weapon);
  return SendStream();
}

bool TQorvexClient::SendNick(std::string_view Nick) {
  if (!kNickBounds.Holds(Nick)) return false;
  TQorvexGamePlayer::WriteNickRequest(SendBuffer, Nick);
  return SendStream();
}

bool TQorvexClient::RequestType(uint16_t Type, std::string_view Password) {
  if (Type == Player.PlayerType) return false;
  // Going back to the normal type needs no password, so its length is not checked there.
  if (Type != kPlayerTypeNormal && !kTypePasswordBounds.Holds(Password)) return false;
  TQorvexGamePlayer::WriteTypeRequest(SendBuffer, Type, Password);
  return SendStream();
}

bool TQorvexClient::RequestJoinMatch() {
  BeginNetMessage(SendBuffer, TNetMessageId::nmJoinMatch);
  return SendStream();
}

bool TQorvexClient::RequestFile(TNetFileType FileType, std::string_view Name) {
  if (!Connected()) return false;
  // A copy: the transfer may change it freely, and the connection keeps its old framing if the
  // request is refused.
  TNetFrameContext Context =
      Socket ? Socket->FrameContext() : TNetFrameContext(TNetDirection::ToClient);
  SendBuffer.Clear();
  if (!FileTransfer.RequestFile(FileType, Name, SendBuffer, Context)) return false;
  // Kept beside the transfer's own list because the two shrink at different times: this one when a
  // reply arrives, the transfer's when that reply is applied from the queue.
  owedReplies_.push_back(FileType);
  if (Socket) {
    // Framed by the replies owed on this connection (the transfer's Context names the same).
    Context.PendingFileType = owedReplies_.front();
    // Set before the request is sent, so the reply cannot arrive while the connection lacks its
    // type.
    Socket->SetFrameContext(Context);
  }
  return SendStream();
}

bool TQorvexClient::SendMenuState(int32_t MenuID, int32_t First, int32_t Second, int32_t Third) {
  BeginNetMessage(SendBuffer, TNetMessageId::nmMenuState);
  TStreamWriter Writer(SendBuffer);
  // MenuID goes first, the order in which Dispatch reads the four values back.
  for (const int32_t Value : {MenuID, First, Second, Third}) Writer.WriteInt32(Value);
  return SendStream();
}

bool TQorvexClient::RequestMenuState(int32_t MenuID) {
  BeginNetMessage(SendBuffer, TNetMessageId::nmMenuStateQuery);
  TStreamWriter(SendBuffer).WriteInt32(MenuID);
  return SendStream();
}

bool TQorvexClient::SendStringMessage(TNetMessageId Id, std::string_view Text) {
  BeginNetMessage(SendBuffer, Id);
  WriteString(SendBuffer, Text);
  return SendStream();
}

bool TQorvexClient::ChangeMap(std::string_view FileName) {
  // The length is tested first, so a name that is too long leaves SendBuffer untouched.
  return kAdminFileNameBounds.Holds(FileName) &&
         SendStringMessage(TNetMessageId::nmAdminChangeMap, FileName);
}

bool TQorvexClient::ChangeGallery(std::string_view FileName) {
  return kAdminFileNameBounds.Holds(FileName) &&
         SendStringMessage(TNetMessageId::nmAdminChangeGallery, FileName);
}

bool TQorvexClient::SendPlayerIDMessage(TNetMessageId Id, uint16_t PlayerID) {
  BeginNetMessage(SendBuffer, Id);
  TStreamWriter(SendBuffer).WriteUInt16(PlayerID);
  return SendStream();
}

bool TQorvexClient::KickPlayer(uint16_t PlayerID) {
  return SendPlayerIDMessage(TNetMessageId::nmAdminKick, PlayerID);
}

bool TQorvexClient::BanPlayer(uint16_t PlayerID) {
  return SendPlayerIDMessage(TNetMessageId::nmAdminBan, PlayerID);
}

bool TQorvexClient::UnbanID(const TUniqueID& ID) {
  BeginNetMessage(SendBuffer, TNetMessageId::nmAdminUnban);
  TStreamWriter Writer(SendBuffer);
  WriteClientUniqueID(Writer, ID);
  return SendStream();
}

bool TQorvexClient::SendGameSettings(double GroundForce, double GameSpeed,
                                     std::string_view Password) {
  // An empty password is within bounds and is sent as an empty string.
  if (!kGamePasswordBounds.Holds(Password)) return false;
  BeginNetMessage(SendBuffer, TNetMessageId::nmAdminGameSettings);
  TStreamWriter Writer(SendBuffer);
  Writer.WriteSingle(NetSingle(GroundForce));
  Writer.WriteSingle(NetSingle(GameSpeed));
  WriteString(SendBuffer, Password);
  return SendStream();
}

bool TQorvexClient::SendServerSettings(std::string_view Name, int32_t MaxPlayers,
                                       int32_t MaxConnections, std::string_view News,
                                       bool NickChangeable, bool FilesDownloadable) {
  // Replaced before the bounds are tested, so an empty name is accepted while an empty news text
  // is refused.
  const std::string_view SentName = Name.empty() ? kDefaultServerName : Name;
  if (!kServerNameBounds.Holds(SentName) || !kNewsBounds.Holds(News)) return false;
  BeginNetMessage(SendBuffer, TNetMessageId::nmAdminServerSettings);
  TStreamWriter Writer(SendBuffer);
  // WriteString and Writer append to the same buffer, so the order of these calls is the order on
  // the wire.
  WriteString(SendBuffer, SentName);
  Writer.WriteInt32(MaxPlayers);
  Writer.WriteInt32(MaxConnections);
  WriteString(SendBuffer, News);
  Writer.WriteUInt8(NickChangeable ? 1 : 0);
  Writer.WriteUInt8(FilesDownloadable ? 1 : 0);
  return SendStream();
}

bool TQorvexClient::ShutDownServer() {
  BeginNetMessage(SendBuffer, TNetMessageId::nmAdminShutDown);
  return SendStream();
}

bool TQorvexClient::RequestListPage(TListKind Kind, uint32_t Index) {
  // Indexed by Kind, so the entries must stay in the order of TListKind.
  static constexpr TNetMessageId kListMessages[lkCount] = {TNetMessageId::nmMapListEntry,
                                                          TNetMessageId::nmGalleryListEntry,
                                                          TNetMessageId::nmAdminBannedIDs};
  // Index 0 opens a new run: it lets HandleListEntry accept entries and restarts their count.
  // Later pages must not do this, or the limit on entries would never be reached.
  if (Index == 0) {
    listPaging_[Kind] = true;
    listEntries_[Kind] = 0;
  }
  BeginNetMessage(SendBuffer, kListMessages[Kind]);
  TStreamWriter(SendBuffer).WriteUInt32(Index);
  return SendStream();
}

bool TQorvexClient::RequestMapList() { return RequestListPage(lkMaps, 0); }
bool TQorvexClient::RequestGalleryList() { return RequestListPage(lkGalleries, 0); }
bool TQorvexClient::RequestBannedIDs() { return RequestListPage(lkBannedIDs, 0); }

void TQorvexClient::ResetSendTimer() {
  // Stays false until the server answers with the own position or a respawn, so no more than one
  // position is unanswered at a time.
  SendAllowed = false;
  SendStamp = PerformanceCounter();
}

bool TQorvexClient::SendDue() const {
  // Both conditions hold back the sender: the interval limits the rate on a fast link, the awaited
  // answer on a slow one.
  return SendAllowed && MillisecondsSince(SendStamp) >= kSendIntervalMs;
}

// LAN ------------------------------------------------------------------------------------------

void TQorvexClient::SearchLAN() { LANListener.SetActive(true); }

void TQorvexClient::AdvertisementReceived(const std::string& InfoString,
                                          const std::string& Address,
                                          const std::string& /*ComputerName*/) {
  constexpr std::string_view kPrefix = "QOR--";
  constexpr std::string_view kSeparator = "--";
  const std::string_view Info = InfoString;
  if (!Info.starts_with(kPrefix)) return;
  const std::string_view AfterPrefix = Info.substr(kPrefix.size());
  const std::size_t PortEnd = AfterPrefix.find(kSeparator);
  // Text without a separator after the port part is ignored and raises no event.
  if (PortEnd == std::string_view::npos) return;
  const std::string_view Rest = AfterPrefix.substr(PortEnd + kSeparator.size());
  if (Rest.find(kSeparator) == std::string_view::npos) return;
  // "QOR--1234--My Server--" gives port "1234" and Rest "My Server--", whose last two characters
  // are cut. The cut is made at the end, not at the first separator, so a name such as "A--B"
  // survives whole. The port is passed on as text, unchecked.
  const std::string Name(Rest.substr(0, Rest.size() - kSeparator.size()));
  if (OnLANServerFound) OnLANServerFound(*this, Name, Address, std::string(AfterPrefix.substr(0, PortEnd)));
}

// Message handling -----------------------------------------------------------------------------

void TQorvexClient::Apply(uint8_t Id, TNetReader& Reader, std::optional<uint8_t> ReplyFileType) {
  // Messages still queued when the peer closed are applied, though the socket is no longer
  // connected.
  if (!Connected() && !peerEnd_) return;
  // A Disconnect in a handler closes the socket but leaves the players in place until this guard
  // goes, so references to them stay valid for the rest of the handler.
  TLockGuard Guard(*this);
  // Positions are most of what a server sends: their handler stays out of the switch.
  if (Id == ClientMessageByte(TNetMessageId::nmPlayerPosition) ||
      Id == ClientMessageByte(TNetMessageId::nmOwnPosition)) {
    return ApplyPosition(Id, Reader);
  }
  Dispatch(Id, Reader, ReplyFileType);
}

void TQorvexClient::ApplyPosition(uint8_t Id, TNetReader& Reader) {
  uint16_t PlayerID = 0;
  if (!Reader.ReadU16(PlayerID)) return;
  // Set before the player is looked up: the answer allows the next position even when its id is
  // not known here.
  if (Id == ClientMessageByte(TNetMessageId::nmOwnPosition)) SendAllowed = true;
  TQorvexGamePlayer* Moved = PlayerOfID(PlayerID);
  if (Moved == nullptr) return;
  Moved->ReadPositionAnswer(Reader);
  if (OnPlayerMoved) OnPlayerMoved(*this, *Moved, false);
}


TQorvexGamePlayer* TQorvexClient::PlayerOfID(uint16_t PlayerID) {
  // The own player is kept outside Players, so a search of the list alone would miss it.
  if (PlayerID == Player.PlayerID) return &Player;
  return Players.FindID(PlayerID);
}

bool TQorvexClient::SendPlayerRequest(uint32_t Index) {
  TQorvexGamePlayerDataBase::WritePlayerRequest(SendBuffer, Index);
  return SendStream();
}

void TQorvexClient::Dispatch(uint8_t Id, TNetReader& Reader,
                             std::optional<uint8_t> ReplyFileType) {
  using enum TNetMessageId;
  switch (static_cast<TNetMessageId>(Id)) {
    // NetMessage answers pings before they reach the queue; this case serves messages handed
    // straight to HandleMessage.
    case nmPing: {
      const char Pong = static_cast<char>(ClientMessageByte(nmPong));
      SendBuffer.Clear();
      SendBuffer.WriteBuffer(&Pong, 1);
      SendStream();
      return;
    }
    case nmConnect:
      return HandleConnectAnswer(Reader);
    case nmLogin:
      return HandleLoginAnswer(Reader);
    case nmPlayerInfo:
      return HandlePlayerInfo(Reader);
    case nmChat: {
      uint16_t PlayerID = 0;
      std::string Text;
      if (!Reader.ReadU16(PlayerID) || !ReceiveString(Reader, 0, 1024, Text)) return;
      TQorvexGamePlayer* Speaker = Players.FindID(PlayerID);
      if (Speaker && OnChat) OnChat(*this, Text, *Speaker);
      return;
    }
    case nmNick:
      return HandleNick(Reader);
    case nmPlayerLeft: {
      uint16_t PlayerID = 0;
      if (!Reader.ReadU16(PlayerID)) return;
      const int Index = Players.IndexOfID(PlayerID);
      if (Index < 0) return;
      // Copied before Delete removes the record it belongs to, as the event still needs it.
      const std::string Nick = Players.GetPlayer(Index)->Nick;
      Players.Delete(Index);
      if (OnPlayerListChanged) OnPlayerListChanged(*this, PlayerID, Nick, false);
      return;
    }
    case nmPlayerJoined: {
      uint32_t Number = 0;
      // The message brings just a number; the record itself follows as the nmPlayerInfo answer to
      // this request.
      if (Reader.ReadU32(Number)) SendPlayerRequest(Number);
      return;
    }
    case nmPlayerType:
      Player.ReadMessage(Reader, Id, nullptr);
      if (OnTypeChanged) OnTypeChanged(*this, Player.PlayerType);
      return;
    case nmServerSettings:
      Settings.ReadFromSocket(Reader, Id);
      if (OnServerSettings) OnServerSettings(*this);
      return;
    case nmRespawn: {
      // A body that is too short is dropped before ReadMessage, so the own player is not left half
      // updated.
      if (Reader.BytesLeft() < 2 + kPositionBlockBytes) return;
      Player.ReadMessage(Reader, Id, nullptr);
      SendAllowed = true;
      if (OnPlayerMoved) OnPlayerMoved(*this, Player, true);
      return;
    }
    case nmPlayerAnimation:
    case nmPlayerWeapon: {
      uint16_t PlayerID = 0;
      // The 2 bytes of the new value must be there before the player is touched.
      if (!Reader.ReadU16(PlayerID) || Reader.BytesLeft() < 2) return;
      TQorvexGamePlayer* Changed = PlayerOfID(PlayerID);
      if (Changed == nullptr) return;
      Changed->ReadMessage(Reader, Id, nullptr);
      if (Id == ClientMessageByte(nmPlayerWeapon) && OnWeaponChanged) {
        OnWeaponChanged(*this, *Changed, Changed->Weapon);
      }
      return;
    }
    case nmFireWeapon: {
      uint16_t Kind = 0;
      bool Read = Reader.ReadU16(Kind);
      const TVec3d Position = ReadSingleVector(Reader, Read);
      const TVec3d Direction = ReadSingleVector(Reader, Read);
      TVec3b Bytes;
      Read = Read && Reader.ReadU8(Bytes.x) && Reader.ReadU8(Bytes.y) && Reader.ReadU8(Bytes.z);
      if (!Read) return;
      const TVec3d Normal{NetUnitVectorFromByte(Bytes.x), NetUnitVectorFromByte(Bytes.y),
                          NetUnitVectorFromByte(Bytes.z)};
      if (OnFireWeapon) OnFireWeapon(*this, Kind, Position, Direction, Normal);
      return;
    }
    case nmPlayerMode: {
      uint16_t PlayerID = 0;
      if (!Reader.ReadU16(PlayerID) || Reader.BytesLeft() < 2) return;
      TQorvexGamePlayer* Changed = PlayerOfID(PlayerID);
      if (Changed == nullptr) return;
      Changed->ReadMessage(Reader, Id, nullptr);
      if (OnModeChanged) OnModeChanged(*this, PlayerID, Changed->PlayerMode);
      return;
    }
    case nmJoinMatch: {
      uint8_t Granted = 0;
      // A join answer that cannot be read ends the session, whereas most malformed messages are
      // just dropped.
      if (!Reader.ReadU8(Granted)) return Disconnect();
      if (OnJoinReply) OnJoinReply(*this, Granted == 1);
      return;
    }
    case nmSettingsChanged:
      RequestServerSettings();
      return;
    case nmMapChangeAnnounced: {
      std::string Map;
      std::string Gallery;
      uint32_t Seed = 0;
      uint32_t Seconds = 0;
      // The strings are read in wire order before anything is tested; Settings changes once all
      // four values have been read.
      const bool MapRead = ReceiveString(Reader, 0, 255, Map);
      const bool GalleryRead = ReceiveString(Reader, 1, 255, Gallery);
      if (!Reader.ReadU32(Seed) || !Reader.ReadU32(Seconds) || !MapRead || !GalleryRead) return;
      Settings.CurrentPictures = Gallery;
      Settings.Seed = Seed;
      if (OnMapChangeAnnounced) OnMapChangeAnnounced(*this, Map, Seconds);
      return;
    }
    case nmMapChangeNow:
      for (int Index = 0; Index < Players.Count(); ++Index) {
        TQorvexGamePlayer& Other = *Players.GetPlayer(Index);
        // Only modes above the lobby are brought down, so players who have not yet reached it keep
        // their mode.
        if (Other.PlayerMode > kPlayerModeInLobby) Other.PlayerMode = kPlayerModeInLobby;
      }
      Player.PlayerMode = kPlayerModeInLobby;
      if (OnModeChanged) OnModeChanged(*this, Player.PlayerID, kPlayerModeInLobby);
      // The OnModeChanged handler may have disconnected, and the map change then concerns nobody.
      if (Connected() && OnMapChangeNow) OnMapChangeNow(*this);
      return;
    case nmNewMap: {
      std::string Map;
      uint32_t CRC = 0;
      const bool MapRead = ReceiveString(Reader, 1, 256, Map);
      if (!Reader.ReadU32(CRC) || !MapRead) return;
      Settings.MapCRC = CRC;
      Settings.CurrentMap = Map;
      if (OnNewMap) OnNewMap(*this);
      return;
    }
    case nmFileRequest:
    case nmFileReply:
    case nmFileDataRequest:
    case nmFileData:
    case nmFileLastData:
    case nmFileReceived:
    case nmFileDone: {
      // Built from the type saved on arrival, not from the connection, which may already expect a
      // later reply. What the transfer writes back into it is dropped, since FrameReply has
      // updated the connection.
      TNetFrameContext Context(TNetDirection::ToClient, ReplyFileType);
      bool Answered = false;
      SendBuffer.Clear();
      FileTransfer.HandleMessage(Context, Id, Reader, SendBuffer, Answered);
      if (Answered) {
        SendStream();
      } else {
        SendBuffer.Clear();
      }
      return;
    }
    case nmBanned: {
      uint32_t Seconds = 0;
      if (!Reader.ReadU32(Seconds)) return;
      if (OnError) OnError(*this, static_cast<int>(TNetErrorCode::neYouAreBanned),
                           static_cast<int>(std::min<uint32_t>(Seconds, INT32_MAX)));
      // The event comes first, while the session's data is still in place for the handler. The
      // seconds are capped at INT32_MAX because the event takes a signed number.
      return Disconnect();
    }
    case nmMenuState:
    case nmMenuStateQuery: {
      uint8_t Found = 0;
      // The query's answer has one byte more in front than nmMenuState; after it both carry the
      // same four values.
      if (Id == ClientMessageByte(nmMenuStateQuery) && !Reader.ReadU8(Found)) return;
      int32_t Values[4] = {};
      for (int32_t& Value : Values) {
        if (!Reader.ReadI32(Value)) return;
      }
      // 0 for nmMenuState, 1 for a query answered with a zero byte, 2 for a query answered with
      // another value.
      const int Kind = Id == ClientMessageByte(nmMenuState) ? 0 : (Found != 0 ? 2 : 1);
      if (OnMenuState) OnMenuState(*this, Kind, Values[0], Values[1], Values[2], Values[3]);
      return;
    }
    case nmMapListRefresh:
      // The refresh notice holds no entries, so the list is asked for again from its start.
      RequestListPage(lkMaps, 0);
      return;
    case nmGalleryListRefresh:
      RequestListPage(lkGalleries, 0);
      return;
    case nmMapListEntry:
    case nmGalleryListEntry:
    case nmAdminBannedIDs:
      return HandleListEntry(Id, Reader);
    default:
      return;  // unused ids, and the server-information answers
  }
}

void TQorvexClient::HandleConnectAnswer(TNetReader& Reader) {
  uint16_t Status = 0;
  if (!Reader.ReadU16(Status)) return Disconnect();
  if (Status != 0) {
    if (OnError) OnError(*this, Status, 0);
    return Disconnect();
  }
  uint16_t PlayerID = 0;
  if (!Reader.ReadU16(PlayerID)) return Disconnect();
  // Must be known before player messages arrive, as PlayerOfID and HandlePlayerInfo tell the own
  // player by it.
  Player.PlayerID = PlayerID;
  BeginNetMessage(SendBuffer, TNetMessageId::nmLogin);
  Player.WriteToStream(SendBuffer);
  // Follows the player's record in the same message; a refusal comes back as the login status.
  WriteString(SendBuffer, GamePassword);
  SendStream();
}

void TQorvexClient::HandleLoginAnswer(TNetReader& Reader) {
  uint16_t Status = 0;
  if (!Reader.ReadU16(Status)) return Disconnect();
  if (Status != 0) {
    // The server closes the connection itself.
    if (OnError) OnError(*this, Status, 0);
    return;
  }
  uint8_t NickChanged = 0;
  if (!Reader.ReadU8(NickChanged)) return Disconnect();
  if (NickChanged != 0) {
    std::string Nick;
    if (!ReceiveString(Reader, kMinNickBytes, 256, Nick)) return Disconnect();
    // The server may log the player in under another nick, which replaces the own one before
    // OnLoggedIn runs.
    Player.Nick = std::move(Nick);
  }
  if (OnLoggedIn) OnLoggedIn(*this);
  // Starts paging the player list at index 0; HandlePlayerInfo asks for the records that follow,
  // one by one.
  if (Connected()) SendPlayerRequest(0);
}

void TQorvexClient::HandlePlayerInfo(TNetReader& Reader) {
  int32_t Index = 0;
  if (!Reader.ReadI32(Index)) return;
  // Index -1 marks the end of the list. Records that come later, for players who join, then ask
  // for no successor.
  if (Index == -1) {
    PagingPlayers = false;
    return;
  }
  uint16_t PlayerID = 0;
  if (!Reader.ReadU16(PlayerID)) return;
  TQorvexGamePlayer* Listed = nullptr;
  bool IsNew = false;
  if (PlayerID == Player.PlayerID) {
    // The list never holds the own player: its record updates the own player.
    Listed = &Player;
  } else if (TQorvexGamePlayer* Found = Players.FindID(PlayerID)) {
    Listed = Found;
  } else if (Players.Count() < kMaxListedPlayers) {
    Listed = &Players.Add();
    Listed->PlayerID = PlayerID;
    IsNew = true;
  }
  if (Listed == nullptr) {
    // Beyond the bound: read into a scratch player and dropped.
    TQorvexGamePlayer Dropped;
    Dropped.ReadMessage(Reader, ClientMessageByte(TNetMessageId::nmPlayerJoined), nullptr);
  } else {
    if (!Listed->ReadMessage(Reader, ClientMessageByte(TNetMessageId::nmPlayerJoined), nullptr)) {
      // A record that cannot be read takes its new entry with it, while a player listed before
      // stays.
      if (IsNew) Players.Delete(Players.IndexOfID(PlayerID));
      return;
    }
    if (IsNew && FindModelPackage(Listed->ModelName).empty()) Listed->ModelName = "Monkey";
    if (OnPlayerListChanged) OnPlayerListChanged(*this, PlayerID, Listed->Nick, true);
  }
  // The index is the server's, not a position in Players, which may hold fewer entries.
  if (PagingPlayers && Connected()) SendPlayerRequest(static_cast<uint32_t>(Index) + 1);
}

void TQorvexClient::HandleNick(TNetReader& Reader) {
  uint16_t PlayerID = 0;
  std::string Nick;
  if (!Reader.ReadU16(PlayerID) || !ReceiveString(Reader, kMinNickBytes, kMaxNickBytes, Nick)) {
    return;
  }
  const bool Own = PlayerID == Player.PlayerID;
  TQorvexGamePlayer* Named = PlayerOfID(PlayerID);
  if (Named == nullptr) {
    // A nick for a player not listed here is not kept; the player's record is requested instead.
    SendPlayerRequest(static_cast<uint32_t>(Players.Count()));
    return;
  }
  const std::string Old = std::exchange(Named->Nick, Nick);
  // Both names are at hand after the exchange, and a repeated nick raises no event.
  if (Old != Nick && OnNickChanged) OnNickChanged(*this, Old, Nick, Own);
}

void TQorvexClient::HandleListEntry(uint8_t Id, TNetReader& Reader) {
  using enum TNetMessageId;
  const TListKind Kind = Id == ClientMessageByte(nmMapListEntry)       ? lkMaps
                         : Id == ClientMessageByte(nmGalleryListEntry) ? lkGalleries
                                                                       : lkBannedIDs;
  int32_t Index = 0;
  if (!Reader.ReadI32(Index)) return;
  if (Index == -1) {
    listPaging_[Kind] = false;
    return;
  }
  std::string FileName;
  std::string Name;
  TUniqueID ID;
  double Date = 0;
  bool Finite = true;
  if (Kind == lkBannedIDs) {
    // A banned entry holds an id and a date, the other two kinds a file name and a display name.
    if (!Reader.ReadUniqueID(ID) || !Reader.ReadF64(Date, Finite)) return;
  } else {
    const bool FileNameRead = ReceiveString(Reader, 0, 256, FileName);
    const bool NameRead = ReceiveString(Reader, 0, 256, Name);
    if (!FileNameRead || !NameRead) return;
  }
  // Only a list the client asked for, and only so many entries: a server could fill the
  // in-game menu's lists without end.
  if (!listPaging_[Kind]) return;
  // Counted before the test, so the entry that reaches the limit is still delivered and the next
  // one ends the run. RequestListPage sets the count back at index 0.
  if (++listEntries_[Kind] > kMaxListEntriesPerRun) {
    listPaging_[Kind] = false;
    return;
  }
  switch (Kind) {
    case lkMaps:
      if (OnMapListEntry) OnMapListEntry(*this, FileName, Name);
      break;
    case lkGalleries:
      if (OnGalleryListEntry) OnGalleryListEntry(*this, FileName, Name);
      break;
    default:
      if (OnBannedID) OnBannedID(*this, ID, Date);
      break;
  }
  // The handler above may have disconnected, so the connection is tested again before the next
  // page is requested.
  if (listPaging_[Kind] && Connected()) RequestListPage(Kind, static_cast<uint32_t>(Index) + 1);
}

}  // namespace qorvex
