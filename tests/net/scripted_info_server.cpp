/*
 * Plays a scripted server on the shared network loop, so nothing moves unless a test polls that
 * loop. The constructor starts accepting; each accepted session then reads bytes, reacts to each
 * one as a message id, and queues the scripted answer, which is written piece by piece. The state
 * owns the sessions, and they point back to it with a plain pointer that may be used only while
 * they are open. Handlers can still run after the server is gone, so they check Open or lock a
 * weak pointer first.
 */
#include "scripted_info_server.h"

#include <asio.hpp>

#include <array>
#include <deque>
#include <utility>
#include <vector>

#include "net/net_io_context.h"
#include "net/net_message_id.h"

namespace qorvex::test {

using asio::ip::tcp;

// Counters and received bytes are shared by all sessions, so they are totals over every
// connection.
struct TScriptedInfoServer::TState {
  TInfoServerScript Script;
  tcp::acceptor Acceptor{NetIoContext()};
  std::vector<std::shared_ptr<TSession>> Sessions;
  std::size_t Accepted = 0;
  std::string Received;
  std::size_t SentBytes = 0;
  bool ClientClosed = false;
  bool Released = false;

  // Handlers reach the state only while the server lives.
  std::weak_ptr<TState> WeakSelf;
  void Accept();
};

// One accepted connection. Its handlers hold it; State is valid while it is open (the server
// closes every session before it goes).
struct TScriptedInfoServer::TSession : std::enable_shared_from_this<TSession> {
  explicit TSession(TScriptedInfoServer::TState* InState) : State(InState) {}

  void Read() {
    Socket.async_read_some(asio::buffer(Buffer), [Self = shared_from_this()](
                                                     const std::error_code& Error,
                                                     std::size_t Bytes) {
      // This must come before any use of State: closing a session completes its pending read with
      // an error, possibly after the state has been freed.
      if (!Self->Open) return;
      if (Error) {
        if (Error == asio::error::eof || Error == asio::error::connection_reset) {
          Self->State->ClientClosed = true;
        }
        return Self->Close();
      }
      for (std::size_t Index = 0; Index < Bytes; ++Index) Self->Handle(Self->Buffer[Index]);
      // Handling a byte can close the session at once, for example with an empty answer and
      // CloseAfterRequest, so Open is checked again before the next read.
      if (Self->Open) Self->Read();
    });
  }

  // Each byte is taken as an id on its own; bytes that match none of the three ids are only
  // recorded.
  void Handle(char Byte) {
    State->Received += Byte;
    const TInfoServerScript& Script = State->Script;
    const auto Id = static_cast<TNetMessageId>(Byte);
    if (Id == TNetMessageId::nmPing) {
      After(Script.PingDelay, [Self = shared_from_this()] {
        const TInfoServerScript& Delayed = Self->State->Script;
        Self->Send(Delayed.AfterPing, Delayed.AfterPing.size(), Delayed.CloseAfterPing);
      });
    } else if (Id == TNetMessageId::nmShortServerInfo || Id == TNetMessageId::nmBigServerInfo) {
      // Set before the hold is checked, so that Release can find the sessions still owed an
      // answer.
      AnswerAsked = true;
      if (!Script.HoldAnswer || State->Released) SendAnswer();
    }
  }

  void SendAnswer() {
    AnswerAsked = false;
    const TInfoServerScript& Script = State->Script;
    Send(Script.AfterRequest, Script.PieceBytes, Script.CloseAfterRequest);
  }

  // Queues Bytes in pieces of PieceBytes (0: whole), PieceGap apart, then a close when asked.
  void Send(const std::string& Bytes, std::size_t PieceBytes, bool CloseAfter) {
    const std::size_t Piece = PieceBytes == 0 ? Bytes.size() : PieceBytes;
    // Five bytes with PieceBytes 2 go out as 2, 2 and 1. Empty Bytes queue nothing, so a step of 0
    // cannot loop forever, and a requested close still happens through WriteNext.
    for (std::size_t At = 0; At < Bytes.size(); At += Piece) {
      Queue.push_back({Bytes.substr(At, Piece), PieceBytes == 0 ? std::chrono::milliseconds(0)
                                                                 : State->Script.PieceGap});
    }
    CloseWhenSent = CloseWhenSent || CloseAfter;
    // Writing stays true during the gap between two pieces, so a Send made then only adds to the
    // queue.
    if (!Writing) WriteNext();
  }
  // One write at a time; the queue's front stays in place until its write is done.
  void WriteNext() {
    if (Queue.empty()) {
      Writing = false;
      if (CloseWhenSent) Close();
      return;
    }
    Writing = true;
    asio::async_write(Socket, asio::buffer(Queue.front().Bytes),
                      [Self = shared_from_this()](const std::error_code& Error,
                                                  std::size_t Bytes) {
                        if (!Self->Open || Error) return;
                        Self->State->SentBytes += Bytes;
                        const std::chrono::milliseconds Gap = Self->Queue.front().GapAfter;
                        Self->Queue.pop_front();
                        // No gap follows the last piece: WriteNext runs at once to clear Writing
                        // and close if asked.
                        if (Self->Queue.empty()) return Self->WriteNext();
                        Self->After(Gap, [Self] { Self->WriteNext(); });
                      });
  }

  template <typename TWork>
  void After(std::chrono::milliseconds Delay, TWork Work) {
    // Without a delay the work runs inside this call, before After returns, and not from the loop.
    if (Delay.count() == 0) return Work();
    Timer.expires_after(Delay);
    Timer.async_wait([Self = shared_from_this(), Work](const std::error_code& Error) {
      if (!Error && Self->Open) Work();
    });
  }

  void Close() {
    Open = false;
    std::error_code Ignored;
    Timer.cancel();
    Socket.close(Ignored);
  }

  TScriptedInfoServer::TState* State;
  tcp::socket Socket{NetIoContext()};
  asio::steady_timer Timer{NetIoContext()};
  std::array<char, 256> Buffer{};
  struct TPiece {
    std::string Bytes;
    std::chrono::milliseconds GapAfter;
  };
  std::deque<TPiece> Queue;
  bool Writing = false;
  bool CloseWhenSent = false;
  bool AnswerAsked = false;
  bool Open = true;
};

// The new session joins Sessions only once a client has connected; until then the pending handler
// alone keeps it alive. Each success starts the next accept, so one is pending at a time.
void TScriptedInfoServer::TState::Accept() {
  auto Session = std::make_shared<TSession>(this);
  Acceptor.async_accept(Session->Socket, [Weak = WeakSelf, Session](const std::error_code& Error) {
    const std::shared_ptr<TState> State = Weak.lock();
    if (Error || !State) return;  // closed with the server
    ++State->Accepted;
    State->Sessions.push_back(Session);
    std::error_code Ignored;
    Session->Socket.set_option(tcp::no_delay(true), Ignored);
    Session->Read();
    State->Accept();
  });
}

TScriptedInfoServer::TScriptedInfoServer(TInfoServerScript Script)
    : state_(std::make_shared<TState>()) {
  // WeakSelf must be set before Accept, which copies it into its handler; an empty one would make
  // the handler give up on the first client.
  state_->WeakSelf = state_;
  state_->Script = std::move(Script);
  // Port 0 lets the system choose a free port, which Port() reads back from the acceptor.
  const tcp::endpoint Loopback(asio::ip::make_address("127.0.0.1"), 0);
  state_->Acceptor.open(Loopback.protocol());
  state_->Acceptor.bind(Loopback);
  state_->Acceptor.listen();
  state_->Accept();
}

// Closing marks each session as not open before the state goes, which keeps late handlers away
// from it. Closed sessions stay in the list, so Close may run twice on one.
TScriptedInfoServer::~TScriptedInfoServer() {
  std::error_code Ignored;
  state_->Acceptor.close(Ignored);
  for (const std::shared_ptr<TSession>& Session : state_->Sessions) Session->Close();
}

uint16_t TScriptedInfoServer::Port() const { return state_->Acceptor.local_endpoint().port(); }

void TScriptedInfoServer::Release() {
  // Requests that arrive from now on are answered directly in Handle; the loop below serves those
  // already waiting.
  state_->Released = true;
  for (const std::shared_ptr<TSession>& Session : state_->Sessions) {
    if (Session->Open && Session->AnswerAsked) Session->SendAnswer();
  }
}

std::size_t TScriptedInfoServer::Accepted() const { return state_->Accepted; }
const std::string& TScriptedInfoServer::Received() const { return state_->Received; }
std::size_t TScriptedInfoServer::SentBytes() const { return state_->SentBytes; }
bool TScriptedInfoServer::ClientClosed() const { return state_->ClientClosed; }

}  // namespace qorvex::test
