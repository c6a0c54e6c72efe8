/*
 * Drives one end of a TCP connection with asynchronous operations on the shared network context.
 * Listen or Connect leads to Begin, which starts a chain of reads and a chain of writes; each
 * handler starts the next operation of its chain. The handlers share ownership of the state, so it
 * stays valid for those that run after the peer object is destroyed. Nothing advances by itself:
 * the waits pump the loop until a condition on the state holds.
 */
#include "support/scripted_peer.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <deque>

#include "net/game_client.h"
#include "net/net_io_context.h"
#include "support/net_poll.h"

namespace qorvex::test {

using asio::ip::tcp;

// Shared with the pending handlers, which find it closed once the peer is gone.
struct TScriptedPeer::TState : std::enable_shared_from_this<TState> {
  tcp::acceptor Acceptor{NetIoContext()};
  tcp::socket Socket{NetIoContext()};
  std::array<char, 64 * 1024> Buffer{};
  std::deque<std::string> Outgoing;
  std::string Received;
  std::size_t SentBytes = 0;
  bool Writing = false;
  bool Connected = false;
  bool ConnectFailed = false;
  bool PeerClosed = false;
  bool Reading = true;
  bool ReadPending = false;
  bool Open = true;

  void Accept() {
    Acceptor.async_accept([Self = shared_from_this()](const std::error_code& Error,
                                                      tcp::socket Accepted) {
      if (Error || !Self->Open) return;
      // Returning without storing Accepted destroys it, and that closes the connection.
      if (Self->Connected) return Self->Accept();  // later connections are closed at once
      Self->Socket = std::move(Accepted);
      Self->Begin();
      Self->Accept();
    });
  }

  void Begin() {
    Connected = true;
    std::error_code Ignored;
    Socket.set_option(tcp::no_delay(true), Ignored);
    Read();
    // Sends what was queued before the connection existed.
    WriteNext();
  }

  void Read() {
    // ReadPending keeps two reads from filling the one Buffer at the same time.
    if (!Reading || ReadPending || !Connected) return;
    ReadPending = true;
    Socket.async_read_some(asio::buffer(Buffer), [Self = shared_from_this()](
                                                     const std::error_code& Error,
                                                     std::size_t Bytes) {
      Self->ReadPending = false;
      if (!Self->Open) return;
      if (Error) {
        // An aborted operation comes from closing the socket at this end, so it does not count as
        // the peer's close.
        if (Error != asio::error::operation_aborted) Self->PeerClosed = true;
        return;
      }
      Self->Received.append(Self->Buffer.data(), Bytes);
      Self->Read();
    });
  }

  void WriteNext() {
    // One write at a time keeps the queued entries from interleaving on the wire.
    if (Writing || Outgoing.empty() || !Connected || !Open) return;
    Writing = true;
    // The write refers to the front string's own memory, so that entry stays in the queue until
    // the handler runs; appending to a deque does not move it.
    asio::async_write(Socket, asio::buffer(Outgoing.front()),
                      [Self = shared_from_this()](const std::error_code& Error,
                                                  std::size_t Bytes) {
                        Self->Writing = false;
                        // After an error the entry stays queued, so WaitSent does not take it for
                        // sent.
                        if (Error || !Self->Open) return;
                        // async_write succeeds only once the whole entry is written, so SentBytes
                        // grows by whole Send calls.
                        Self->SentBytes += Bytes;
                        Self->Outgoing.pop_front();
                        Self->WriteNext();
                      });
  }

  void Close() {
    // Cleared before the sockets close, so handlers that run afterwards return without starting
    // new work.
    Open = false;
    std::error_code Ignored;
    Acceptor.close(Ignored);
    Socket.close(Ignored);
  }
};

TScriptedPeer::TScriptedPeer()
    : Pump([] { ProcessNetwork(TNetworkStep::TopLevel); }), state_(std::make_shared<TState>()) {}

TScriptedPeer::~TScriptedPeer() { state_->Close(); }

uint16_t TScriptedPeer::Listen() {
  // Port 0 lets the system pick a free port, which is read back below once bound.
  const tcp::endpoint Loopback(asio::ip::make_address("127.0.0.1"), 0);
  state_->Acceptor.open(Loopback.protocol());
  state_->Acceptor.bind(Loopback);
  state_->Acceptor.listen();
  state_->Accept();
  return state_->Acceptor.local_endpoint().port();
}

bool TScriptedPeer::Connect(uint16_t Port, std::chrono::milliseconds Timeout) {
  const tcp::endpoint Target(asio::ip::make_address("127.0.0.1"), Port);
  state_->Socket.async_connect(Target, [Self = state_](const std::error_code& Error) {
    if (!Self->Open) return;
    if (Error) {
      Self->ConnectFailed = true;
      return;
    }
    Self->Begin();
  });
  // A refused connection ends the wait early through ConnectFailed; the second test then tells it
  // from success.
  return WaitUntil([this] { return state_->Connected || state_->ConnectFailed; }, Timeout) &&
         state_->Connected;
}

bool TScriptedPeer::WaitAccepted(std::chrono::milliseconds Timeout) {
  return WaitUntil([this] { return state_->Connected; }, Timeout);
}

void TScriptedPeer::Send(std::string_view Bytes) {
  if (Bytes.empty()) return;
  state_->Outgoing.emplace_back(Bytes);
  state_->WriteNext();
}

bool TScriptedPeer::WaitSent(std::chrono::milliseconds Timeout) {
  return WaitUntil([this] { return state_->Outgoing.empty(); }, Timeout);
}

bool TScriptedPeer::WaitForCount(std::size_t Count, std::chrono::milliseconds Timeout) {
  return WaitUntil([this, Count] { return state_->Received.size() >= Count; }, Timeout);
}

bool TScriptedPeer::WaitForBytes(std::string_view Expected, std::chrono::milliseconds Timeout) {
  // Compares everything held, so surplus bytes give false, while bytes removed by Take no longer
  // count.
  return WaitForCount(Expected.size(), Timeout) && state_->Received == Expected;
}

bool TScriptedPeer::WaitUntil(const std::function<bool()>& Condition,
                              std::chrono::milliseconds Timeout) {
  return PumpNetworkUntil(Pump, Condition, Timeout);
}

std::string TScriptedPeer::Take(std::size_t Count) {
  const std::size_t Taken = std::min(Count, state_->Received.size());
  std::string Front = state_->Received.substr(0, Taken);
  state_->Received.erase(0, Taken);
  return Front;
}

void TScriptedPeer::Close() {
  // Unlike the destructor, this leaves Open set and the acceptor listening, so a listening peer
  // can take a new connection afterwards.
  state_->Connected = false;
  std::error_code Ignored;
  state_->Socket.close(Ignored);
}

// A read already pending still completes and can add up to one Buffer (64 KiB) to Received; no
// further read follows it.
void TScriptedPeer::StopReading() { state_->Reading = false; }

const std::string& TScriptedPeer::Received() const { return state_->Received; }
std::size_t TScriptedPeer::SentBytes() const { return state_->SentBytes; }
bool TScriptedPeer::Connected() const { return state_->Connected; }
bool TScriptedPeer::PeerClosed() const { return state_->PeerClosed; }

}  // namespace qorvex::test
