// Messages 1 to 4: ping and pong, connect (admission of a unique ID) and login (the player
// record and the game password). Every message arrives whole, so a refused message leaves
// nothing of itself in the stream; answers to 3 and 4 are the same id with the status first.
#include <cstdint>
#include <string>

#include "core/local_clock.h"
#include "core/safe_names.h"
#include "core/stream_reader.h"
#include "net/game_player.h"
#include "net/game_player_model.h"
#include "net/net_error_code.h"
#include "net/net_string.h"
#include "platform/processor_info.h"
#include "server/qorvex_server.h"
#include "server/server_connection.h"

namespace qorvex {

namespace {

constexpr double kBannedIDIPBanSeconds = 30;
constexpr double kRefusedIDIPBanSeconds = 40;
constexpr double kUnreadablePasswordBanSeconds = 5;
constexpr double kWrongPasswordBanSeconds = 2;

// [Id][u16 Status], the whole answer of a refusal.
void AnswerAdmissionStatus(TQorvexServerConnection& Connection, TNetMessageId Id, TNetErrorCode Status) {
  Connection.Outgoing.Clear();
  TStreamWriter(Connection.Outgoing).WriteUInt16(static_cast<uint16_t>(Status));
  Connection.Send(Id);
}

void HandlePing(TQorvexServerConnection& Connection, TNetReader&) {
  Connection.Outgoing.Clear();
  Connection.Send(TNetMessageId::nmPong);
}

void HandlePong(TQorvexServerConnection& Connection, TNetReader&) {
  // A pong nobody asked for has no ping time to measure from.
  if (!Connection.PongAwaited) return;
  Connection.PongAwaited = false;
  Connection.PongCounter = PerformanceCounter();
  Connection.Ping = static_cast<double>(Connection.PongCounter - Connection.PingCounter) /
                    static_cast<double>(PerformanceCounterFrequency()) * 1000;
}

// Refuses the connect: the IP banned for Seconds, the status answered, the connection closing.
void RefuseConnect(TQorvexServerConnection& Connection, const std::string& Reason,
                   double Seconds, TNetErrorCode Status) {
  const std::string& IP = Connection.IPText();
  Connection.Log(Reason);
  Connection.Log("Log: Adding " + IP + " to black list for " +
                 std::to_string(static_cast<int>(Seconds)) + " seconds");
  Connection.Server.BlackList.AddIP(IP, Seconds);
  AnswerAdmissionStatus(Connection, TNetMessageId::nmConnect, Status);
  Connection.Closing = true;
}

void HandleConnect(TQorvexServerConnection& Connection, TNetReader& Reader) {
  TQorvexServer& Server = Connection.Server;
  const std::string& IP = Connection.IPText();
  // The framing hands over whole messages only: the ID follows the current version alone.
  uint16_t Version = 0;
  Reader.ReadU16(Version);
  Connection.Log("Log: Validating connection from " + IP);
  if (Connection.Admitted) {
    AnswerAdmissionStatus(Connection, TNetMessageId::nmConnect, TNetErrorCode::neAlreadyLoggedIn);
    return;
  }
  if (Version != kNetProtocolVersion) {
    AnswerAdmissionStatus(Connection, TNetMessageId::nmConnect,
                 Version > kNetProtocolVersion ? TNetErrorCode::neUnknownVersion
                                               : TNetErrorCode::neVersionTooOld);
    Connection.Log("Log: Protocol version of " + IP +
                   " is not compatible. Version: " + std::to_string(Version));
    Connection.Closing = true;
    return;
  }
  TUniqueID ID;
  Reader.ReadUniqueID(ID);
  const std::string IDText = UniqueIDToText(ID);
  const bool Reserved = SameUniqueID(ID, ReservedUniqueID());
  if (!Reserved && Server.IDLists.IsBanned(ID)) {
    return RefuseConnect(Connection, "Connect: Banned user tried to connect (" + IDText + ")",
                         kBannedIDIPBanSeconds, TNetErrorCode::neYourUniqueIDIsBanned);
  }
  if (!Reserved && Server.Players.IndexOfUniqueID(ID) >= 0) {
    return RefuseConnect(Connection, "Connect: Same unique ID detected (" + IDText + ")",
                         kRefusedIDIPBanSeconds, TNetErrorCode::neUniqueIDAlreadyInUse);
  }
  if (!IsValidUniqueID(ID)) {
    return RefuseConnect(Connection, "Connect: Invalid unique id detected from " + IP,
                         kRefusedIDIPBanSeconds, TNetErrorCode::neUniqueIDInvalid);
  }
  Server.IDLists.AddVisit(ID, "");
  Server.IDLists.DailyVisits.AddVisit(LocalNow());
  if (Server.OnVisit) Server.OnVisit(Connection);
  // The connection being admitted is counted with those admitted before: at most
  // MaxConnections - 2 clients at once. Sockets still waiting do not count, so that one address
  // holding its share of them takes no place from a visitor.
  uint16_t PlayerID = 0;
  if (int64_t{Server.AdmittedCount()} + 1 >= int64_t{Server.Settings.MaxConnections} - 1 ||
      !Server.DrawPlayerID(PlayerID)) {
    AnswerAdmissionStatus(Connection, TNetMessageId::nmConnect, TNetErrorCode::neServerIsFull);
    Connection.Closing = true;
    return;
  }
  TQorvexGamePlayer& Player = Server.Players.Add();
  Player.UniqueID = ID;
  Player.PlayerID = PlayerID;
  Connection.Player = &Player;
  Connection.Admitted = true;
  Connection.Outgoing.Clear();
  TStreamWriter Writer(Connection.Outgoing);
  Writer.WriteUInt16(0);
  Writer.WriteUInt16(PlayerID);
  Connection.Send(TNetMessageId::nmConnect);
  Connection.Log("Log: New connection accepted " + IDText);
}

// The player record of a login, as received (its player id is not used).
struct TLoginRecord {
  uint16_t PlayerID = 0;
  std::string Nick;
  std::string ModelName;
  uint16_t PlayerType = 0;
  uint16_t PlayerMode = 0;
  int16_t Weapon = 0;
};

// Why a visitor's model did not arrive (an OnError code of the file transfer), for the log.
std::string ModelUploadFailure(const TQorvex_NetworkFileTransfer& Transfer, int Code) {
  switch (Code) {
    case kFileTransferTooLarge:
      return "refused: " + std::to_string(Transfer.Size) + " bytes announced, at most " +
             std::to_string(MaxDownloadBytes(nftModel));
    case kFileTransferBadPeerData:
      return "failed: the data sent broke the transfer";
    case kFileTransferLocalFileFailed:
      return "failed: the file could not be written";
    default:
      return "failed: the visitor answered status " + std::to_string(Code + 360);
  }
}

// Asks the client for its model when neither model folder has it. The name must be a plain file
// name: it names the file the transfer writes. A refused or failed upload leaves no file (the
// transfer removes its temporary one) and is logged naming the visitor.
void RequestMissingModel(TQorvexServerConnection& Connection, const std::string& ModelName) {
  const std::string FileName = ModelName + kModelPackageExtension;
  if (ModelName.empty() || !IsBareFileName(FileName) || !FindModelPackage(ModelName).empty()) {
    return;
  }
  Connection.Log("Reg: Requesting model from " + Connection.NickAtIP());
  // The transfer is the connection's own, so the handler never outlives what it names.
  Connection.FileTransfer.OnError = [&Connection](TQorvex_NetworkFileTransfer& Transfer, int Code) {
    Connection.Log("Reg: Model upload from " + Connection.NickAtIP() + " " +
                   ModelUploadFailure(Transfer, Code));
  };
  Connection.FileTransfer.SetUseTempFile(true);
  Connection.FileTransfer.MakeTempFileName();
  Connection.Outgoing.Clear();
  if (Connection.FileTransfer.RequestFile(nftModel, FileName, Connection.Outgoing,
                                          Connection.FrameContext())) {
    Connection.FrameContextChanged();
    Connection.Flush();
  }
  Connection.Outgoing.Clear();
}

void HandleLogin(TQorvexServerConnection& Connection, TNetReader& Reader) {
  TQorvexServer& Server = Connection.Server;
  const std::string& IP = Connection.IPText();
  Connection.Log("Log: Validating user " +
                 UniqueIDToText(Connection.Player ? Connection.Player->UniqueID : TUniqueID{}) +
                 " - " + IP);
  if (!Connection.Admitted) {
    Connection.Log("Log: Validating user failed for " + IP + " - Connection not valid");
    return;
  }
  if (Connection.LoggedIn) {
    Connection.Log("Log: Validating user failed for " + IP + " - already valid");
    AnswerAdmissionStatus(Connection, TNetMessageId::nmLogin, TNetErrorCode::neAlreadyRegistered);
    return;
  }
  TQorvexGamePlayer& Player = *Connection.Player;
  const std::string IDText = UniqueIDToText(Player.UniqueID);

  TLoginRecord Record;
  Reader.ReadU16(Record.PlayerID);
  const bool NickRead = ReceiveString(Reader, kMinNickBytes, kMaxNickBytes, Record.Nick);
  const bool ModelRead = ReceiveString(Reader, 0, kMaxModelNameBytes, Record.ModelName);
  Reader.ReadU16(Record.PlayerType);
  Reader.ReadU16(Record.PlayerMode);
  Reader.ReadI16(Record.Weapon);
  if (Reader.Failed()) {
    AnswerAdmissionStatus(Connection, TNetMessageId::nmLogin, TNetErrorCode::neCouldNotConnect);
    Connection.Closing = true;
    return;
  }
  if (!NickRead || !ModelRead) {
    Connection.Log("Log: Validating user failed for " + IP + " - invalid data");
    AnswerAdmissionStatus(Connection, TNetMessageId::nmLogin, TNetErrorCode::neInvalidPlayerType);
    Connection.Closing = true;
    return;
  }
  std::string Password;
  if (!ReceiveString(Reader, 0, kMaxGamePasswordBytes, Password)) {
    Connection.Log("Reg: Invalid password received " + IDText);
    Connection.Log("Log: Adding " + IDText + " to black list for 5 seconds");
    Server.BlackList.AddID(Player.UniqueID, kUnreadablePasswordBanSeconds);
    AnswerAdmissionStatus(Connection, TNetMessageId::nmLogin, TNetErrorCode::neInvalidPassword);
    Connection.Closing = true;
    return;
  }
  if (!Server.Settings.Password.empty() &&
      !TConstantTimePasswordCheck(Server.Settings.Password).Matches(Password)) {
    Connection.Log("Reg: Wrong password received " + IDText);
    if (!Password.empty()) {
      Connection.Log("Log: Adding " + IDText + " to black list for 2 seconds");
      Server.BlackList.AddID(Player.UniqueID, kWrongPasswordBanSeconds);
    }
    AnswerAdmissionStatus(Connection, TNetMessageId::nmLogin, TNetErrorCode::neInvalidPassword);
    Connection.Closing = true;
    return;
  }

  Connection.LoggedIn = true;
  Player.ModelName = Record.ModelName;
  // Moderator and Admin are granted only with the remote password (message 13).
  Player.PlayerType = std::min(Record.PlayerType, kPlayerTypeNormal);
  Player.PlayerMode = Record.PlayerMode;
  Player.Weapon = Record.Weapon;
  Player.Nick = Server.UniqueNick(Record.Nick, Player.PlayerID);
  const bool NickChanged = Player.Nick != Record.Nick;
  Connection.Log("Reg: User validation successfull " + Connection.NickAtIP());
  Server.IDLists.AddVisit(Player.UniqueID, Player.Nick);
  Connection.Outgoing.Clear();
  TStreamWriter Writer(Connection.Outgoing);
  Writer.WriteUInt16(0);
  Writer.WriteUInt8(NickChanged ? 1 : 0);
  if (NickChanged) WriteString(Connection.Outgoing, Player.Nick);
  Connection.Send(TNetMessageId::nmLogin);

  // Clients ask message 5 with this index, which indexes the player list.
  Server.BroadcastBuffer.Clear();
  TStreamWriter(Server.BroadcastBuffer)
      .WriteUInt32(static_cast<uint32_t>(Server.PlayerIndex(&Player)));
  Server.Broadcast(TNetMessageId::nmPlayerJoined, Player.PlayerID);

  RequestMissingModel(Connection, Record.ModelName);
}

}  // namespace

void RegisterAdmissionMessages(TServerMessageTable& Table) {
  Table[static_cast<uint8_t>(TNetMessageId::nmPing)] = HandlePing;
  Table[static_cast<uint8_t>(TNetMessageId::nmPong)] = HandlePong;
  Table[static_cast<uint8_t>(TNetMessageId::nmConnect)] = HandleConnect;
  Table[static_cast<uint8_t>(TNetMessageId::nmLogin)] = HandleLogin;
}

}  // namespace qorvex
