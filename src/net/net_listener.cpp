/*
 * Accepts TCP connections in a chain of asynchronous accepts and offers each one to the owner.
 * Listen opens the socket and starts the chain; a completed accept hands its connection over and
 * then starts the next. The state sits in a shared TAcceptor that the pending handlers keep alive,
 * so a handler can still run after the listener is destroyed, and then finds the socket closed and
 * Owner null.
 */
#include "net/net_listener.h"

#include <asio.hpp>

#include <cerrno>

#include "net/net_connection.h"
#include "net/net_io_context.h"

namespace qorvex {

using asio::ip::tcp;

namespace {

constexpr std::chrono::milliseconds kAcceptRetryPause{100};

}  // namespace

// Shared by the listener and its pending accept, so a listener may go while an accept waits.
struct TNetListener::TAcceptor : std::enable_shared_from_this<TAcceptor> {
  TAcceptor(TNetDirection InReceives, TNetListenerOwner* InOwner)
      : Receives(InReceives), Owner(InOwner) {}

  void AcceptNext() {
    Socket.async_accept([Self = shared_from_this()](const std::error_code& Error,
                                                    tcp::socket Accepted) {
      // Aborted: stopped (and perhaps listening again with an accept of its own).
      if (Error == asio::error::operation_aborted || !Self->Socket.is_open()) return;
      if (Error) {
        Self->RetryTimer.expires_after(kAcceptRetryPause);
        Self->RetryTimer.async_wait([Self](const std::error_code& Waited) {
          // A wait that had already expired when Stop cancelled the timer reports no error, so the
          // socket is checked as well.
          if (!Waited && Self->Socket.is_open()) Self->AcceptNext();
        });
        return;
      }
      Self->HandOver(std::move(Accepted));
      Self->AcceptNext();
    });
  }

  void HandOver(tcp::socket Accepted) {
    std::error_code Error;
    // Read before release() takes the descriptor out of Accepted. If the query fails, the endpoint
    // is a default one, which is IPv4, and V6 is false.
    const bool V6 = Accepted.local_endpoint(Error).protocol() == tcp::v6();
    std::shared_ptr<TNetConnection> Connection =
        TNetConnection::Adopt(Receives, Accepted.release(), V6);
    if (!Connection || !Owner) return;
    Owner->NetAccepted(Connection);
    // No owner means the connection was declined. An owner that took it may have closed it again
    // inside NetAccepted, so reading starts only if it is still connected.
    if (!Connection->Owner()) {
      Connection->Close();
    } else if (Connection->Connected()) {
      Connection->ReadNext();
    }
  }

  TNetDirection Receives;
  TNetListenerOwner* Owner;  // null once the listener is gone
  tcp::acceptor Socket{NetIoContext()};
  asio::steady_timer RetryTimer{NetIoContext()};
};

TNetListener::TNetListener(TNetDirection Receives, TNetListenerOwner* Owner)
    : acceptor_(std::make_shared<TAcceptor>(Receives, Owner)) {}

TNetListener::~TNetListener() {
  Stop();
  acceptor_->Owner = nullptr;
}

int TNetListener::Listen(uint16_t Port, const std::string& Address) {
  Stop();
  std::error_code Error;
  const asio::ip::address Bound =
      Address.empty() ? asio::ip::address(asio::ip::address_v4::any())
                      : asio::ip::make_address(Address, Error);
  if (Error) return EINVAL;
  const tcp::endpoint Endpoint(Bound, Port);
  tcp::acceptor& Socket = acceptor_->Socket;
  Socket.open(Endpoint.protocol(), Error);
  // A restarted server takes its port back at once, though old connections linger in TIME_WAIT.
  if (!Error) Socket.set_option(tcp::acceptor::reuse_address(true), Error);
  if (!Error) Socket.bind(Endpoint, Error);
  if (!Error) Socket.listen(asio::socket_base::max_listen_connections, Error);
  if (Error) {
    // Closes a socket that was opened but could not be bound or set to listen. Stop has its own
    // error variable, so Error still holds the cause.
    Stop();
    return NetErrorNumber(Error);
  }
  acceptor_->AcceptNext();
  return 0;
}

uint16_t TNetListener::Port() const {
  std::error_code Error;
  const tcp::endpoint Local = acceptor_->Socket.local_endpoint(Error);
  return Error ? 0 : Local.port();
}

void TNetListener::Stop() {
  std::error_code Ignored;
  acceptor_->RetryTimer.cancel();
  acceptor_->Socket.close(Ignored);
}

}  // namespace qorvex
