/*
 * Runs the master server requests as chains of asynchronous steps: look up the host, connect,
 * write the request, read until the peer closes, then let the reply raise its events. A public
 * method ends the previous request, makes a new TRequest and starts it; the request reports back
 * through its Owner pointer. Since any event handler may start another request or free the client,
 * the code tests Running or Owner after raising an event before it uses the client again.
 * Registration also drives a timer that leads back to RegisterServer.
 */
#include "net/master_server.h"

#include <asio.hpp>

#include <array>
#include <cerrno>
#include <system_error>
#include <utility>
#include <vector>

#include "core/text_trim.h"
#include "net/master_server_reply.h"
#include "net/net_connection.h"
#include "net/net_io_context.h"
#include "net/server_settings.h"

namespace qorvex {

using asio::ip::tcp;

namespace {

// Raises an event through a copy of its handler: the handler may free the client, and with it
// the function it runs in.
template <typename TEvent, typename... TArgs>
void RaiseMasterServerEvent(const TEvent& Event, TArgs&&... Args) {
  if (!Event) return;
  const TEvent Handler = Event;
  Handler(std::forward<TArgs>(Args)...);
}

std::string MasterServerErrorText(int Code) { return std::system_category().message(Code); }

}  // namespace

// One request: its connection, its deadline and its reply. The client holds the current one and
// every pending handler holds it too; Owner is cleared when the request is ended without its
// events (a new request, the client's destruction), and every handler checks it first.
struct TQorvexMasterServer::TRequest final : TMasterServerReplyEvents,
                                             std::enable_shared_from_this<TRequest> {
  TRequest(TQorvexMasterServer* Client, TMasterServerMode RequestMode,
           TMasterServerAddress RequestAddress)
      : Owner(Client), Mode(RequestMode), Address(std::move(RequestAddress)), Reply(RequestMode) {}

  // What stops the request from starting; empty when it can.
  std::string StartProblem() const {
    // An unset address arrives here as a default one, whose empty host is reported by this test.
    if (Address.Host.empty()) return "No master server host is set";
    if (Address.Port < 1 || Address.Port > 65535) {
      return "Invalid master server port " + std::to_string(Address.Port);
    }
    return {};
  }

  // One deadline covers the whole request, from lookup to the last read. Each handler captures a
  // shared pointer to the request, which therefore outlives the client if handlers are still
  // pending.
  void Start(std::chrono::milliseconds Timeout) {
    Open = true;
    Deadline.expires_after(Timeout);
    Deadline.async_wait([Self = shared_from_this()](const std::error_code& Error) {
      // Cancelling sets Error, but a timer that had already expired still delivers success, so
      // Running is tested as well.
      if (!Error && Self->Running()) Self->Fail(ETIMEDOUT, MasterServerErrorText(ETIMEDOUT));
    });
    const auto Port = static_cast<uint16_t>(Address.Port);
    Lookup.Start(Address.Host, Port,
                 [Self = shared_from_this(), Port](TNetLookup Result, const std::string& ErrorText) {
                   if (!Self->Running()) return;
                   if (Result.Error != 0) return Self->Fail(Result.Error, ErrorText);
                   std::vector<tcp::endpoint> Endpoints;
                   for (const std::string& Found : Result.Addresses) {
                     std::error_code Invalid;
                     const asio::ip::address Parsed = asio::ip::make_address(Found, Invalid);
                     // Addresses that do not parse are skipped. If none remains, async_connect
                     // reports an error and the request fails there.
                     if (!Invalid) Endpoints.emplace_back(Parsed, Port);
                   }
                   Self->Connect(Endpoints);
                 });
  }

  void Connect(const std::vector<tcp::endpoint>& Endpoints) {
    asio::async_connect(
        Socket, Endpoints,
        [Self = shared_from_this()](const std::error_code& Error, const tcp::endpoint&) {
          if (!Self->Running()) return;
          if (Error) return Self->Fail(NetErrorNumber(Error), Error.message());
          Self->Connected();
        });
  }

  void Connected() {
    Owner->Log("Master Server: Connected - Executing: " + MasterServerConnectName(Mode));
    // The log handler may have ended this request or freed the client, and the next line reads
    // through Owner.
    if (!Running()) return;
    // The body is built only now, from the settings or shout texts as they stand once connected.
    // Outgoing is a member because async_write reads its bytes until the write completes.
    Outgoing = MasterServerRequest(Mode, Address, Owner->shoutBox_->Query, RequestBody());
    asio::async_write(Socket, asio::buffer(Outgoing),
                      [Self = shared_from_this()](const std::error_code& Error, std::size_t) {
                        if (Error && Self->Running()) {
                          Self->Fail(NetErrorNumber(Error), Error.message());
                        }
                      });
    // Reading starts while the write is still under way. A successful write has nothing to
    // continue: the read loop alone brings the request to its normal end.
    ReadNext();
  }

  std::string RequestBody() const {
    switch (Mode) {
      case TMasterServerMode::msmRegisterServer:
        return RegistrationForm(*Owner->serverSettings_);
      case TMasterServerMode::msmUnRegisterServer:
        return UnRegistrationForm(*Owner->serverSettings_);
      case TMasterServerMode::msmShouting:
        return ShoutForm(Owner->shoutBox_->UserName, Owner->shoutBox_->Message);
      default:
        return {};
    }
  }

  void ReadNext() {
    Socket.async_read_some(
        asio::buffer(ReadBuffer),
        [Self = shared_from_this()](const std::error_code& Error, std::size_t Bytes) {
          if (!Self->Running()) return;
          // The peer closing the connection marks the end of the reply, so eof is the normal
          // outcome and not a failure.
          if (Error == asio::error::eof) return Self->Disconnected();
          if (Error) return Self->Fail(NetErrorNumber(Error), Error.message());
          if (!Self->Reply.Received(std::string_view(Self->ReadBuffer.data(), Bytes), *Self)) {
            return Self->Fail(EMSGSIZE, MasterServerErrorText(EMSGSIZE));
          }
          // Events raised while the bytes were handled may have ended the request; without this
          // test it would go on reading a closed socket.
          if (Self->Running()) Self->ReadNext();
        });
  }

  // The request is closed before anything is raised, so Running is false from here on and Owner
  // alone tells whether the events may go on.
  void Disconnected() {
    Close();
    Owner->Log("Master Server: Disconnected - Executing: " + MasterServerDisconnectName(Mode));
    if (Owner) Reply.Closed(*this);
  }

  // Closing first makes the other pending handlers return early, so a failure is reported once
  // even when a read and a write both break.
  void Fail(int Code, const std::string& Message) {
    Close();
    Owner->SocketError(Mode, Code, Message, true);
  }

  // Closes the connection; the reply's events still go to the owner.
  void Close() {
    Open = false;
    std::error_code Ignored;
    Deadline.cancel();
    Lookup.Cancel();
    // Pending handlers run once more with "aborted" and find the request closed.
    Socket.close(Ignored);
  }

  bool Running() const { return Open && Owner != nullptr; }

  bool ReportsServers() const override { return Owner && Owner->OnServerReceived; }
  bool ReportsNews() const override { return Owner && Owner->OnNewsReceived; }
  // The result tells whether the client is still attached after its handler ran. SetShoutQuery and
  // Finished use Owner untested, so they must not be called once such a method has returned false.
  bool ServerReceived(const TMasterServerListEntry& Entry) override {
    RaiseMasterServerEvent(Owner->OnServerReceived, *Owner, Entry.Name, Entry.Address, Entry.Port,
                           Entry.Map, Entry.Gallery, Entry.HasPassword);
    return Owner != nullptr;
  }
  bool NewsReceived(const TMasterServerNewsEntry& Entry) override {
    RaiseMasterServerEvent(Owner->OnNewsReceived, *Owner, Entry.Date, Entry.Title, Entry.Text);
    return Owner != nullptr;
  }
  void SetShoutQuery(std::string Query) override { Owner->shoutBox_->Query = std::move(Query); }
  bool ShoutReceived(const TMasterServerShoutEntry& Entry) override {
    Owner->shoutBox_->ShoutReceived(Entry.ID, Entry.Date, Entry.User, Entry.Text);
    return Owner != nullptr;
  }
  bool Log(const std::string& Text) override {
    Owner->Log(Text);
    return Owner != nullptr;
  }
  void Finished() override { RaiseMasterServerEvent(Owner->OnFinished, *Owner); }

  TQorvexMasterServer* Owner;
  const TMasterServerMode Mode;
  // A copy, so changing the client's address does not affect a request under way.
  const TMasterServerAddress Address;
  TMasterServerReply Reply;
  bool Open = false;  // from the start until the connection is closed
  tcp::socket Socket{NetIoContext()};
  TNetHostLookup Lookup;
  asio::steady_timer Deadline{NetIoContext()};
  // Reused by each read, as only one is pending at a time; a reply of 10000 bytes takes at least
  // three reads.
  std::array<char, 4096> ReadBuffer{};
  std::string Outgoing;  // the request being written
};

TQorvexMasterServer::TQorvexMasterServer() : shoutBox_(std::make_unique<TQorvexShoutBox>()) {
  reRegisterTimer_.OnTimer = [this] { ReRegister(); };
}

// Pending handlers can keep the request alive beyond the client; clearing its Owner stops them
// from calling back.
TQorvexMasterServer::~TQorvexMasterServer() { EndRequest(); }

const std::string& TQorvexMasterServer::Reply() const {
  static const std::string kNoReply;
  return request_ ? request_->Reply.Text() : kNoReply;
}

int32_t TQorvexMasterServer::ItemCount() const {
  return request_ ? request_->Reply.ItemCount() : 0;
}

void TQorvexMasterServer::Log(const std::string& Text) { RaiseMasterServerEvent(OnLog, Text); }

// The ended request stays in request_, so its reply text can be read until the next request
// replaces it.
void TQorvexMasterServer::EndRequest() {
  if (!request_) return;
  request_->Owner = nullptr;
  request_->Close();
}

bool TQorvexMasterServer::StartRequest(TMasterServerMode Mode, const std::string& StartLog,
                                       const std::string& FailLog) {
  EndRequest();
  mode_ = Mode;
  request_ = std::make_shared<TRequest>(this, Mode, address_ ? *address_ : TMasterServerAddress{});
  // This local reference keeps the request alive while the log handlers run. They may replace
  // request_ or destroy the client, and both clear Request->Owner, which can be tested without
  // touching a member.
  const std::shared_ptr<TRequest> Request = request_;
  Log(StartLog);
  if (!Request->Owner) return false;
  const std::string Problem = Request->StartProblem();
  if (Problem.empty()) {
    Request->Start(requestTimeout_);
    return true;
  }
  Log(FailLog);
  if (!Request->Owner) return false;
  // Retry is false, so the timer stopped by RegisterServer stays off: after a failed start nothing
  // registers again until RegisterServer is called.
  SocketError(Mode, kMasterServerStartFailed, Problem, false);
  return false;
}

void TQorvexMasterServer::SocketError(TMasterServerMode Mode, int Code, const std::string& Message,
                                      bool Retry) {
  // Tests the mode the request began with, since Shout can change mode_ without starting a
  // request. The timer is set before OnError because that handler may free the client.
  if (Retry && Mode == TMasterServerMode::msmRegisterServer) {
    reRegisterTimer_.SetInterval(kReRegisterRetryInterval);
    reRegisterTimer_.SetEnabled(true);
  }
  RaiseMasterServerEvent(OnError, *this, Code, Message);
}

void TQorvexMasterServer::RegisterServer(const TQorvexServerSettings& Settings) {
  reRegisterTimer_.SetEnabled(false);
  // Undoes the five-second interval a failure may have left. A failed registration thus retries
  // after 5000 ms, and that tick comes back here and restores 600000 ms.
  reRegisterTimer_.SetInterval(kReRegisterInterval);
  serverSettings_ = &Settings;
  if (StartRequest(TMasterServerMode::msmRegisterServer, "Master Server: Registering server",
                   "Master Server: Registering failed")) {
    // Reached only when StartRequest returned true; after false the client may be gone, and no
    // member may be used.
    reRegisterTimer_.SetEnabled(true);
  }
}

void TQorvexMasterServer::UnRegisterServer(const TQorvexServerSettings& Settings) {
  // Stopped first, so that no later tick puts the server back on the list.
  reRegisterTimer_.SetEnabled(false);
  serverSettings_ = &Settings;
  StartRequest(TMasterServerMode::msmUnRegisterServer, "Master Server: UnRegistering server",
               "Master Server: UnRegistering failed");
}

void TQorvexMasterServer::RequestServers() {
  StartRequest(TMasterServerMode::msmReceiveServers, "Master Server: Requesting servers",
               "Master Server: Requesting servers failed");
}

void TQorvexMasterServer::RequestNews() {
  StartRequest(TMasterServerMode::msmGetNews, "Master Server: Requesting news",
               "Master Server: Requesting news failed");
}

void TQorvexMasterServer::RequestShouts() {
  StartRequest(TMasterServerMode::msmGetShoutBoxData, "Master Server: Querying shout",
               "Master Server: Querying shout failed");
}

void TQorvexMasterServer::Shout(const std::string& User, const std::string& Message) {
  mode_ = TMasterServerMode::msmShouting;
  // Trimming serves the test alone; the texts are stored as given, before the start, because
  // RequestBody reads them once connected.
  if (Trim(User).empty() || Trim(Message).empty()) return;
  shoutBox_->UserName = User;
  shoutBox_->Message = Message;
  StartRequest(TMasterServerMode::msmShouting, "Master Server: Sending shout data",
               "Master Server: Sending shout data failed");
}

void TQorvexMasterServer::ReRegister() {
  if (serverSettings_) RegisterServer(*serverSettings_);
}

}  // namespace qorvex
