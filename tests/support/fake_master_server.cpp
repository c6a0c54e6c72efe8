/*
 * Runs a small scripted HTTP server on the loopback address as a chain of asio callbacks. Accept
 * takes a connection and starts Read, which gathers bytes until one request is whole and then
 * starts SendPiece; that sends the reply piece by piece and finally calls End. One request is
 * answered per connection, though reading goes on to notice the client closing. The callbacks
 * share ownership of the state, so it outlives the fake until the last of them has run, and
 * Stopped keeps late ones from starting new work.
 */
#include "support/fake_master_server.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <utility>

#include "core/integer_text.h"
#include "core/tagged_text.h"
#include "net/net_io_context.h"

namespace qorvex::test {

using asio::ip::tcp;

namespace {

// The length of a whole request at the start of Bytes (headers, empty line, Content-Length bytes
// of body); 0 while it is incomplete.
std::size_t FakeMasterRequestLength(std::string_view Bytes) {
  const std::size_t HeaderEnd = Bytes.find("\r\n\r\n");
  if (HeaderEnd == std::string_view::npos) return 0;
  // The two extra characters keep the line end of the last header, so a Content-Length standing
  // last still has its closing "\r\n".
  const std::string_view Headers = Bytes.substr(0, HeaderEnd + 2);
  // A value that is no number counts as 0 and a negative one is raised to 0, so the cast below
  // cannot wrap.
  const int32_t Body =
      std::max(0, StrToIntDef(GetTaggedText(Headers, "Content-Length:", "\r\n"), 0));
  // With the empty line found at 34 and a body of 5, the request is 34 + 4 + 5 = 43 bytes long;
  // with 42 received the result is still 0.
  const std::size_t Length = HeaderEnd + 4 + static_cast<std::size_t>(Body);
  return Bytes.size() >= Length ? Length : 0;
}

}  // namespace

struct TFakeMasterServer::TState : std::enable_shared_from_this<TState> {
  struct TPeer {
    tcp::socket Socket{NetIoContext()};
    asio::steady_timer Pause{NetIoContext()};
    std::array<char, 4096> ReadBuffer{};
    std::string Received;
    bool Answering = false;
    std::size_t NextPiece = 0;
    std::size_t BytesSent = 0;
    bool PieceHeld = false;
  };

  tcp::acceptor Acceptor{NetIoContext()};
  std::vector<std::shared_ptr<TPeer>> Peers;
  std::vector<std::string> Pieces;
  TEnding Ending = TEnding::Close;
  std::chrono::milliseconds Pause{1};
  bool Hold = false;
  bool Stopped = false;
  std::vector<std::string> Requests;
  std::size_t ClosedByClient = 0;

  void Accept() {
    auto Peer = std::make_shared<TPeer>();
    // The peer joins Peers only once it is connected, so Connections does not count the one still
    // waited for. An error ends the accepting for good.
    Acceptor.async_accept(Peer->Socket,
                          [Self = shared_from_this(), Peer](const std::error_code& Error) {
                            if (Self->Stopped || Error) return;
                            Self->Peers.push_back(Peer);
                            Self->Read(Peer);
                            Self->Accept();
                          });
  }

  void Read(const std::shared_ptr<TPeer>& Peer) {
    Peer->Socket.async_read_some(
        asio::buffer(Peer->ReadBuffer),
        [Self = shared_from_this(), Peer](const std::error_code& Error, std::size_t Bytes) {
          // Closing the socket in End or Stop also ends its pending read with an error; leaving
          // here keeps that from counting as a close by the client.
          if (Self->Stopped || !Peer->Socket.is_open()) return;
          if (Error) {
            ++Self->ClosedByClient;
            std::error_code Ignored;
            Peer->Socket.close(Ignored);
            return;
          }
          if (!Peer->Answering) {
            Peer->Received.append(Peer->ReadBuffer.data(), Bytes);
            if (const std::size_t Length = FakeMasterRequestLength(Peer->Received)) {
              Self->Requests.push_back(Peer->Received.substr(0, Length));
              Peer->Answering = true;
              Self->SendPiece(Peer);
            }
          }
          Self->Read(Peer);
        });
  }

  void SendPiece(const std::shared_ptr<TPeer>& Peer) {
    if (!Peer->Socket.is_open()) return;
    // Checked before Hold, so a finished or empty reply ends at once and PieceHeld is set only
    // when there is a piece to send.
    if (Peer->NextPiece >= Pieces.size()) return End(Peer);
    if (Hold) {
      Peer->PieceHeld = true;
      return;
    }
    // The write reads straight from the string in Pieces, which must stay unchanged until the
    // write is done.
    const std::string& Piece = Pieces[Peer->NextPiece++];
    asio::async_write(
        Peer->Socket, asio::buffer(Piece),
        [Self = shared_from_this(), Peer](const std::error_code& Error, std::size_t Sent) {
          Peer->BytesSent += Sent;
          if (Self->Stopped || Error) return;
          // No pause under Hold: SendPiece marks the next piece as held or, after the last one,
          // ends the reply.
          if (Self->Hold) return Self->SendPiece(Peer);
          Peer->Pause.expires_after(Self->Pause);
          Peer->Pause.async_wait([Self, Peer](const std::error_code& Waited) {
            if (!Self->Stopped && !Waited) Self->SendPiece(Peer);
          });
        });
  }

  void End(const std::shared_ptr<TPeer>& Peer) {
    std::error_code Ignored;
    if (Ending == TEnding::StayOpen) return;
    // Lingering for zero seconds makes the close send a reset instead of the normal end of stream.
    if (Ending == TEnding::Reset) Peer->Socket.set_option(tcp::socket::linger(true, 0), Ignored);
    Peer->Socket.close(Ignored);
  }

  void Stop() {
    Stopped = true;
    std::error_code Ignored;
    Acceptor.close(Ignored);
    for (const std::shared_ptr<TPeer>& Peer : Peers) {
      Peer->Pause.cancel();
      Peer->Socket.close(Ignored);
    }
  }
};

TFakeMasterServer::TFakeMasterServer() : state_(std::make_shared<TState>()) {
  const tcp::endpoint Loopback(asio::ip::make_address("127.0.0.1"), 0);
  state_->Acceptor.open(Loopback.protocol());
  state_->Acceptor.bind(Loopback);
  state_->Acceptor.listen();
  // Accept calls shared_from_this, so it can start only now that a shared_ptr owns the state.
  state_->Accept();
}

TFakeMasterServer::~TFakeMasterServer() { state_->Stop(); }

uint16_t TFakeMasterServer::Port() const { return state_->Acceptor.local_endpoint().port(); }

void TFakeMasterServer::Answer(std::vector<std::string> Pieces, TEnding Ending) {
  state_->Pieces = std::move(Pieces);
  state_->Ending = Ending;
}

void TFakeMasterServer::SetPause(std::chrono::milliseconds Pause) { state_->Pause = Pause; }

void TFakeMasterServer::HoldPieces(bool Hold) { state_->Hold = Hold; }

bool TFakeMasterServer::ReleasePiece() {
  if (state_->Peers.empty()) return false;
  const std::shared_ptr<TState::TPeer>& Peer = state_->Peers.back();
  if (!Peer->PieceHeld) return false;
  Peer->PieceHeld = false;
  // Hold is lifted only while this write is started. It is set again before the write's callback
  // can run, so that callback holds the next piece instead of sending it.
  state_->Hold = false;
  state_->SendPiece(Peer);
  state_->Hold = true;
  return true;
}

const std::vector<std::string>& TFakeMasterServer::Requests() const { return state_->Requests; }

std::size_t TFakeMasterServer::Connections() const { return state_->Peers.size(); }

std::size_t TFakeMasterServer::ClosedByClient() const { return state_->ClosedByClient; }

std::size_t TFakeMasterServer::BytesSent() const {
  return state_->Peers.empty() ? 0 : state_->Peers.back()->BytesSent;
}

uint16_t ClosedLoopbackPort() {
  tcp::acceptor Acceptor(NetIoContext());
  const tcp::endpoint Loopback(asio::ip::make_address("127.0.0.1"), 0);
  Acceptor.open(Loopback.protocol());
  // Bound but never listening, and closed on return, so a connection to this port is refused as
  // long as no one else takes it.
  Acceptor.bind(Loopback);
  return Acceptor.local_endpoint().port();
}

}  // namespace qorvex::test
