/*
 * Runs TCP connections as chains of asio handlers on the loop of NetIoContext. Connect starts a
 * timer and a host look-up, ConnectTo tries the addresses found, and BeginConnected starts the
 * reading; each read passes its messages to the owner before the next one begins. Sends go through
 * the outbox, and the end of one write starts the next. Handlers hold a shared pointer to the
 * connection and check state_ before going on, because an owner event or Close may have changed
 * it. Failures go through Fail, which closes first and then tells the owner.
 */
#include "net/net_connection.h"

#include <asio.hpp>

#include <cerrno>
#include <cstdlib>
#include <unistd.h>
#include <utility>

#include "net/net_io_context.h"

namespace qorvex {

using asio::ip::tcp;

// Defined here so that the header needs no asio types. An asynchronous read fills ReadBuffer after
// ReadNext has returned; the handler's shared pointer to the connection keeps the buffer alive
// until then. The parentheses give the vector a size, where braces would mean a list of elements.
struct TNetConnection::TSocket {
  tcp::socket Stream{NetIoContext()};
  TNetHostLookup Lookup;
  asio::steady_timer ConnectTimer{NetIoContext()};
  std::vector<char> ReadBuffer = std::vector<char>(kNetReadBytes);
};

namespace {

TNetResolver& InstalledNetResolver() {
  // Made on first use, so it does not depend on the order in which static objects are initialised.
  // An empty function means that the system's resolver is used.
  static TNetResolver Resolver;
  return Resolver;
}

// The connections whose writes wait for StartDeferredWrites (main thread only).
std::vector<std::shared_ptr<TNetConnection>>& DeferredWriters() {
  static std::vector<std::shared_ptr<TNetConnection>> Writers;
  return Writers;
}

}  // namespace

void SetNetResolverForTests(TNetResolver Resolver) { InstalledNetResolver() = std::move(Resolver); }

const TNetResolver& NetResolverForTests() { return InstalledNetResolver(); }

// Maps the separate asio error categories onto one range of numbers without overlap. Netdb code 1
// becomes 20001. The getaddrinfo codes are negative on Linux, hence the abs: -8 becomes 20108.
// System errors keep their errno value.
int NetErrorNumber(const std::error_code& Code) {
  if (Code.category() == asio::error::get_netdb_category()) {
    return kResolverErrorBase + Code.value();
  }
  if (Code.category() == asio::error::get_addrinfo_category()) {
    return kAddrInfoErrorBase + std::abs(Code.value());
  }
  // Asio's own codes (already open, end of file, not found, fd set failure) have no errno; a
  // connect over an empty address list ends with "not found".
  if (Code.category() == asio::error::get_misc_category()) {
    return Code == asio::error::not_found ? kResolverErrorBase + asio::error::host_not_found : EIO;
  }
  return Code.value();
}

struct TNetHostLookup::TResolver {
  tcp::resolver System{NetIoContext()};
};

TNetHostLookup::TNetHostLookup() : resolver_(std::make_unique<TResolver>()) {}

// Defaulted here rather than in the header, because unique_ptr can delete TResolver only where the
// type is complete.
TNetHostLookup::~TNetHostLookup() = default;

void TNetHostLookup::Start(const std::string& Host, uint16_t Port, TDone Done) {
  std::error_code NotNumeric;
  asio::ip::make_address(Host, NotNumeric);
  // For a numeric address Done runs before Start returns, so the caller must have its own state
  // ready before the call.
  if (!NotNumeric) return Done(TNetLookup{{Host}, 0}, {});
  // The installed resolver is called right away; just the delivery of its answer is posted.
  if (const TNetResolver& Replaced = NetResolverForTests()) {
    // Reported from the loop, as the system's look-up is.
    asio::post(NetIoContext(), [Lookup = Replaced(Host, Port), Done = std::move(Done)] {
      // The text of a number in the netdb range is the resolver's, as the system's look-up gives.
      const bool Netdb = Lookup.Error > kResolverErrorBase && Lookup.Error < kAddrInfoErrorBase;
      // Reverses NetErrorNumber for the netdb range: 20001 becomes netdb code 1 again, so that
      // message() yields the resolver's wording.
      const std::error_code Code =
          Netdb ? std::error_code(Lookup.Error - kResolverErrorBase, asio::error::get_netdb_category())
                : std::error_code(Lookup.Error, std::system_category());
      Done(Lookup, Lookup.Error != 0 ? Code.message() : std::string());
    });
    return;
  }
  // The handler captures Done and not this, so it can still run after the look-up object is gone.
  // The numeric_service flag makes the port a plain number and avoids a search for a service name.
  resolver_->System.async_resolve(
      Host, std::to_string(Port), tcp::resolver::numeric_service,
      [Done = std::move(Done)](const std::error_code& Error,
                               const tcp::resolver::results_type& Results) {
        if (Error) return Done(TNetLookup{{}, NetErrorNumber(Error)}, Error.message());
        TNetLookup Found;
        for (const auto& Entry : Results) {
          Found.Addresses.push_back(Entry.endpoint().address().to_string());
        }
        Done(std::move(Found), {});
      });
}

void TNetHostLookup::Cancel() { resolver_->System.cancel(); }

TNetConnection::TNetConnection(TNetDirection Receives, TNetConnectionOwner* Owner)
    : socket_(std::make_unique<TSocket>()),
      owner_(Owner),
      context_(Receives),
      inbox_(Receives) {}

TNetConnection::~TNetConnection() = default;

std::shared_ptr<TNetConnection> TNetConnection::Create(TNetDirection Receives,
                                                       TNetConnectionOwner* Owner) {
  // The constructor is private: make_shared cannot reach it.
  return std::shared_ptr<TNetConnection>(new TNetConnection(Receives, Owner));
}

// Takes over NativeSocket whatever the outcome: on success the stream owns it, on failure it is
// closed here and null is returned. The connection starts out connected but without an owner, and
// no read is begun, so no event can come before an owner is set.
std::shared_ptr<TNetConnection> TNetConnection::Adopt(TNetDirection Receives, int NativeSocket,
                                                      bool V6) {
  std::shared_ptr<TNetConnection> Connection = Create(Receives, nullptr);
  std::error_code Error;
  Connection->socket_->Stream.assign(V6 ? tcp::v6() : tcp::v4(), NativeSocket, Error);
  if (Error) {
    ::close(NativeSocket);
    return nullptr;
  }
  Connection->state_ = TState::Connected;
  const tcp::endpoint Peer = Connection->socket_->Stream.remote_endpoint(Error);
  // A peer that is already gone is found by the first read.
  if (!Error) Connection->remoteAddress_ = Peer.address().to_string();
  Connection->socket_->Stream.set_option(tcp::no_delay(true), Error);
  return Connection;
}

void TNetConnection::SetFrameContext(const TNetFrameContext& Context) {
  // The direction is left alone because inbox_ was built with the same one, and the two must
  // agree.
  context_.PendingFileType = Context.PendingFileType;
}

bool TNetConnection::Connect(const std::string& Host, uint16_t Port) {
  if (state_ != TState::New) return false;
  state_ = TState::Connecting;
  // One time limit covers the look-up and the attempts on all addresses together.
  socket_->ConnectTimer.expires_after(connectTimeout_);
  socket_->ConnectTimer.async_wait([Self = shared_from_this()](const std::error_code& Error) {
    // Both checks are needed: a cancelled wait brings an error, but a timer that had already
    // expired when it was cancelled may still deliver success after the connection is up.
    if (!Error && Self->state_ == TState::Connecting) Self->Fail(ETIMEDOUT);
  });
  if (owner_) owner_->NetConnecting(*this);
  // The owner may have closed the connection inside NetConnecting. The result is still true, since
  // the connection is used up and cannot connect again.
  if (state_ != TState::Connecting) return true;

  socket_->Lookup.Start(Host, Port,
                        [Self = shared_from_this(), Port](TNetLookup Result, const std::string&) {
                          if (Self->state_ != TState::Connecting) return;
                          if (Result.Error != 0) return Self->Fail(Result.Error);
                          Self->ConnectTo(std::move(Result.Addresses), Port);
                        });
  return true;
}

void TNetConnection::ConnectTo(std::vector<std::string> Addresses, uint16_t Port) {
  std::vector<tcp::endpoint> Endpoints;
  for (const std::string& Address : Addresses) {
    std::error_code Error;
    const asio::ip::address Parsed = asio::ip::make_address(Address, Error);
    // Addresses that do not parse are skipped. If none is left, the connect ends with "not found",
    // which is reported as 20001.
    if (!Error) Endpoints.emplace_back(Parsed, Port);
  }
  asio::async_connect(socket_->Stream, Endpoints,
                      [Self = shared_from_this()](const std::error_code& Error,
                                                  const tcp::endpoint& Peer) {
                        if (Self->state_ != TState::Connecting) return;
                        if (Error) return Self->Fail(NetErrorNumber(Error));
                        Self->remoteAddress_ = Peer.address().to_string();
                        Self->BeginConnected();
                      });
}

void TNetConnection::BeginConnected() {
  socket_->ConnectTimer.cancel();
  std::error_code Ignored;
  socket_->Stream.set_option(tcp::no_delay(true), Ignored);
  // Set before the event so that the owner can already send inside NetConnected. The check
  // afterwards covers an owner that closes there, for whom no read may start.
  state_ = TState::Connected;
  if (owner_) owner_->NetConnected(*this);
  if (state_ == TState::Connected) ReadNext();
}

void TNetConnection::ReadNext() {
  socket_->Stream.async_read_some(
      asio::buffer(socket_->ReadBuffer),
      [Self = shared_from_this()](const std::error_code& Error, std::size_t Bytes) {
        if (Self->state_ != TState::Connected) return;
        // An orderly end of the stream is passed on as code 0, which Fail turns into the
        // disconnected event instead of an error.
        if (Error == asio::error::eof) return Self->Fail(0);
        if (Error) return Self->Fail(NetErrorNumber(Error));
        Self->Received(Bytes);
      });
}

void TNetConnection::Received(std::size_t Bytes) {
  bytesReceived_ += Bytes;
  if (!inbox_.Append(std::string_view(socket_->ReadBuffer.data(), Bytes))) return Fail(EMSGSIZE);
  if (owner_) owner_->NetReceived(*this);
  // While this is set, Queued leaves replies in the outbox, and WriteNext below sends them after
  // the loop. NetReceived may already have closed the connection; the loop condition then skips
  // the messages.
  handlingRead_ = true;
  // The context is read again for every message: a handler may change it for the next.
  while (state_ == TState::Connected) {
    std::optional<TNetMessage> Message = inbox_.NextMessage(context_);
    if (!Message) break;
    if (owner_) owner_->NetMessage(*this, Message->Id, Message->Reader);
  }
  handlingRead_ = false;
  if (state_ != TState::Connected) return;
  WriteNext();
  // The next read starts only now because it reuses the same buffer, and this also keeps two reads
  // from being under way at once.
  ReadNext();
}

bool TNetConnection::Send(std::string_view Message) {
  return state_ == TState::Connected && Queued(outbox_.Push(Message));
}

bool TNetConnection::Send(uint8_t Id, std::string_view Payload) {
  return state_ == TState::Connected && Queued(outbox_.Push(Id, Payload));
}

bool TNetConnection::Queued(bool Pushed) {
  if (!Pushed) {
    // Fail raises NetError from inside Send, before Send returns false, so a sender must expect
    // its owner's error handling to have run by then.
    Fail(ENOBUFS);
    return false;
  }
  // The replies to a read's messages go out in one write after the last of them.
  if (handlingRead_) return true;
  // Outside a loop handler there is no pass to wait for, so the write starts at once.
  if (!NetIoContext().get_executor().running_in_this_thread()) {
    WriteNext();
    return true;
  }
  // Sent by a handler of another connection, or a timer: once the handlers ready now have run,
  // with whatever else they send it.
  if (!writeDeferred_) {
    // The flag lists a connection once however often it sends, and only the first one listed posts
    // the task. Three messages to each of two connections make two entries and one post.
    writeDeferred_ = true;
    std::vector<std::shared_ptr<TNetConnection>>& Writers = DeferredWriters();
    Writers.push_back(shared_from_this());
    if (Writers.size() == 1) asio::post(NetIoContext(), &TNetConnection::StartDeferredWrites);
  }
  return true;
}

void TNetConnection::StartDeferredWrites() {
  std::vector<std::shared_ptr<TNetConnection>> Writers;
  // Emptying the shared list first lets a later send begin a new list and post its own task. The
  // local shared pointers keep the connections alive during the loop.
  Writers.swap(DeferredWriters());
  for (const std::shared_ptr<TNetConnection>& Writer : Writers) {
    Writer->writeDeferred_ = false;
    if (Writer->state_ == TState::Connected) Writer->WriteNext();
  }
}

void TNetConnection::WriteNext() {
  // Callers do not check whether a write is under way; they rely on StartWrite giving an empty
  // view when there is nothing to start. The bytes stay in the outbox and must remain in place
  // until WriteDone.
  const std::string_view Bytes = outbox_.StartWrite();
  if (Bytes.empty()) return;
  asio::async_write(socket_->Stream, asio::buffer(Bytes.data(), Bytes.size()),
                    [Self = shared_from_this()](const std::error_code& Error, std::size_t Sent) {
                      // Counting and WriteDone come before the state check, so they also happen
                      // when the connection was closed during the write.
                      Self->bytesSent_ += Sent;
                      Self->outbox_.WriteDone();
                      if (Self->state_ != TState::Connected) return;
                      if (Error) return Self->Fail(NetErrorNumber(Error));
                      Self->WriteNext();
                    });
}

void TNetConnection::Close() {
  // Detaching the owner comes before the early return, so a repeated Close is harmless and still
  // drops an owner set in the meantime.
  owner_ = nullptr;
  if (state_ == TState::Closed) return;
  state_ = TState::Closed;
  std::error_code Ignored;
  socket_->ConnectTimer.cancel();
  socket_->Lookup.Cancel();
  // Pending handlers run once more with "aborted" and find the connection closed.
  socket_->Stream.close(Ignored);
}

void TNetConnection::Fail(int Code) {
  // Close clears owner_, so the pointer is saved first. A second Fail then finds no owner and
  // reports nothing, which keeps the end of a connection to one event.
  TNetConnectionOwner* Owner = owner_;
  Close();
  if (!Owner) return;
  if (Code == 0) {
    Owner->NetDisconnected(*this);
  } else {
    Owner->NetError(*this, Code);
  }
}

}  // namespace qorvex
