#include "server/server_connection.h"

#include <cerrno>
#include <cstring>

#include "core/integer_rounding.h"
#include "core/stream_reader.h"
#include "level/level.h"
#include "net/game_player.h"
#include "platform/processor_info.h"
#include "server/log_text.h"
#include "server/qorvex_server.h"
#include "server/server_admin_commands.h"
#include "server/server_messages.h"

namespace qorvex {

const TServerMessageTable& MessageTable() {
  // One line per file that handles messages.
  static const TServerMessageTable Table = [] {
    TServerMessageTable Filled{};
    RegisterAdmissionMessages(Filled);
    RegisterPlayerMessages(Filled);
    RegisterAdminCommands(Filled);
    return Filled;
  }();
  return Table;
}

TQorvexServerConnection::TQorvexServerConnection(TQorvexServer& Owner,
                                                 std::shared_ptr<TNetConnection> ClientSocket,
                                                 std::string RemoteAddress)
    : Server(Owner), Socket(std::move(ClientSocket)), ipText_(std::move(RemoteAddress)) {
  LastActivity = acceptedAt_ = PerformanceCounter();
  FileTransfer.Settings = &Server.Settings;
  FileTransfer.Level = Server.Level->PackageIndex.get();
  OnLog = [&Owner](const std::string& Text) { Owner.Log(Text); };
  if (Socket) {
    Socket->SetOwner(this);
    Socket->SetFrameContext(frameContext_);
  } else {
    inbox_ = std::make_unique<TNetInbox>(TNetDirection::ToServer);
    sent_ = std::make_unique<TNetOutbox>();
  }
}

TQorvexServerConnection::~TQorvexServerConnection() { CloseSocket(); }

void TQorvexServerConnection::Send(TNetMessageId Id) {
  // Written from Outgoing into the outbox at once: a failed send's error event logs and writes
  // nothing here, and the buffer is emptied whatever happens, its memory kept for the next.
  SendMessage(Id, Outgoing.Bytes());
  Outgoing.SetSize(0);
}

void TQorvexServerConnection::Flush() {
  Queue(std::nullopt, Outgoing.Bytes());
  Outgoing.Clear();
}

void TQorvexServerConnection::SendBytes(std::string_view Bytes) { Queue(std::nullopt, Bytes); }

void TQorvexServerConnection::SendMessage(TNetMessageId Id, std::string_view Payload) {
  Queue(static_cast<uint8_t>(Id), Payload);
}

void TQorvexServerConnection::Queue(std::optional<uint8_t> Id, std::string_view Payload) {
  if ((!Id && Payload.empty()) || !Connected()) return;
  bool Queued = false;
  if (Id) {
    Queued = Socket ? Socket->Send(*Id, Payload) : sent_->Push(*Id, Payload);
  } else {
    Queued = Socket ? Socket->Send(Payload) : sent_->Push(Payload);
  }
  if (Queued) {
    Server.BytesSent += Payload.size() + (Id ? 1 : 0);
    return;
  }
  // A socket that refuses has already failed with its error event (ENOBUFS, EMSGSIZE).
  if (!Socket) {
    Log("Error: Socket: " + std::string(std::strerror(ENOBUFS)) +
        " Code: " + std::to_string(ENOBUFS));
  }
  Closing = true;
}

void TQorvexServerConnection::HandleMessage(uint8_t Id, TNetReader& Reader) {
  if (handling_) return;
  CountReceivedBytes();
  // A banned peer is answered even while its connection waits to be closed.
  if (AnswerBan() || Closing) return;
  LastActivity = receivedAt_;
  const TServerMessageHandler Handler = MessageTable()[Id];
  if (!Handler) return;
  handling_ = true;
  Handler(*this, Reader);
  handling_ = false;
}

bool TQorvexServerConnection::AnswerBan() {
  const TBlackListEntry* Ban = nullptr;
  // A ban of the address keeps out the connection that earned it (closing, as every refused
  // one) and those accepted since: the others behind that address (a household, a NAT), admitted
  // with IDs of their own or on their way, go on.
  if (!Admitted && Server.BlackList.IsIPBanned(ipText_)) {
    const TBlackListEntry* AddressBan = Server.BlackList.FindIP(ipText_);
    if (Closing || acceptedAt_ >= AddressBan->Start) Ban = AddressBan;
  }
  if (!Ban && Player && Server.BlackList.IsIDBanned(Player->UniqueID)) {
    Ban = Server.BlackList.FindID(Player->UniqueID);
  }
  if (!Ban) return false;
  // One answer a second at most: a peer may send one-byte messages without end.
  const int64_t Now = PerformanceCounter();
  if (banAnswered_ && Now - lastBanAnswer_ < PerformanceCounterFrequency()) return true;
  banAnswered_ = true;
  lastBanAnswer_ = Now;
  const int64_t Seconds = RoundToInt64(Ban->RemainingMs() / 1000);
  TMemoryStream Answer;
  TStreamWriter(Answer).WriteUInt32(static_cast<uint32_t>(Seconds));
  std::string Message(1, static_cast<char>(TNetMessageId::nmBanned));
  Message += Answer.Bytes();
  SendBytes(Message);
  return true;
}

void TQorvexServerConnection::ReceiveBytes(std::string_view Bytes) {
  if (!inbox_ || !Connected()) return;
  receivedAt_ = PerformanceCounter();
  Server.BytesReceived += Bytes.size();
  if (!inbox_->Append(Bytes)) {
    Log("Error: Socket: " + std::string(std::strerror(EMSGSIZE)) +
        " Code: " + std::to_string(EMSGSIZE));
    Closing = true;
    return;
  }
  while (true) {
    std::optional<TNetMessage> Message = inbox_->NextMessage(frameContext_);
    if (!Message) break;
    HandleMessage(Message->Id, Message->Reader);
  }
}

std::string TQorvexServerConnection::TakeSentBytes() {
  if (!sent_) return {};
  std::string Bytes(sent_->StartWrite());
  sent_->WriteDone();
  return Bytes;
}

void TQorvexServerConnection::CloseSocket() {
  if (!open_) return;
  open_ = false;
  if (Socket) {
    CountReceivedBytes();
    Socket->Close();
  }
}

bool TQorvexServerConnection::Connected() const {
  return open_ && (!Socket || Socket->Connected());
}

std::string TQorvexServerConnection::NickAtIP() const {
  return LogSafeText(Player ? Player->Nick : std::string()) + "@" + ipText_;
}

void TQorvexServerConnection::Log(const std::string& Text) const {
  if (OnLog) OnLog(Text);
}

void TQorvexServerConnection::FrameContextChanged() {
  if (Socket) Socket->SetFrameContext(frameContext_);
}

void TQorvexServerConnection::CountReceivedBytes() {
  if (!Socket) return;
  const uint64_t Received = Socket->BytesReceived();
  Server.BytesReceived += Received - receivedCounted_;
  receivedCounted_ = Received;
}

void TQorvexServerConnection::NetReceived(TNetConnection&) {
  // Read once for all the messages of a read.
  receivedAt_ = PerformanceCounter();
}

void TQorvexServerConnection::NetMessage(TNetConnection&, uint8_t Id, TNetReader& Reader) {
  HandleMessage(Id, Reader);
}

void TQorvexServerConnection::NetError(TNetConnection&, int Code) {
  CountReceivedBytes();
  // A reset is the peer going away, like an orderly close. It arrives from the network loop
  // only: the errors a Send raises at once (ENOBUFS, EMSGSIZE) land below, so no scan of the
  // server's connections loses one under its feet.
  if (Code == ECONNRESET) return Server.Disconnected(*this);
  Log("Error: Socket: " + std::string(std::strerror(Code)) + " Code: " + std::to_string(Code));
  Closing = true;
}

void TQorvexServerConnection::NetDisconnected(TNetConnection&) {
  CountReceivedBytes();
  Server.Disconnected(*this);
}

}  // namespace qorvex
