/*
 * Accepts connections on the network loop, takes one request at a time from each and writes back
 * what the page handlers put into their answers. A connection goes from Process to ReadMore until
 * a request is complete, then through HandleRequest to Write and back to Process. HandleRequest
 * finds the session by its cookie, runs the handler and sends the answer at once, or leaves that
 * to the routine Defer gave out. Pending callbacks hold shared or weak references, because a
 * connection or the server may go before they run. No locks are taken, so calls must come from the
 * network loop.
 */
#include "server/http_server.h"

#include <asio.hpp>

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

#include <fmt/format.h>

#include "net/net_io_context.h"
#include "server/log_text.h"

namespace qorvex {

using asio::ip::tcp;

namespace {

constexpr std::chrono::milliseconds kMaintenancePeriod{2000};
constexpr std::chrono::milliseconds kDefaultIdleTime{60000};
constexpr std::chrono::milliseconds kDefaultWriteTime{30000};
constexpr std::string_view kSessionCookieName = "session";
constexpr const char* kCookieAttributes = "; Path=/; Max-Age={}; HttpOnly; SameSite=Strict";
// One day. The cookie is sent when a session starts and not refreshed by later requests, while the
// session list applies its own, by default shorter, idle timeout.
constexpr int kSessionCookieSeconds = 86400;

// The "session" value of the request's "Cookie" line, or empty.
std::string SessionCookie(const THTTPRequest& Request) {
  // Splits the line at ";" and drops leading blanks, so "lang=de; session=abc" gives "abc". The
  // first match wins, and only the first "=" of a pair separates, so a value may itself contain
  // "=".
  const std::string Cookies = Request.Field("Cookie");
  std::string_view Rest(Cookies);
  while (!Rest.empty()) {
    const size_t End = Rest.find(';');
    std::string_view Pair = Rest.substr(0, End);
    Rest = End == std::string_view::npos ? std::string_view() : Rest.substr(End + 1);
    while (!Pair.empty() && Pair.front() == ' ') Pair.remove_prefix(1);
    const size_t Equals = Pair.find('=');
    if (Equals != std::string_view::npos && Pair.substr(0, Equals) == kSessionCookieName) {
      return std::string(Pair.substr(Equals + 1));
    }
  }
  return "";
}

std::string SessionCookieLine(const std::string& Token, int Seconds) {
  return std::string(kSessionCookieName) + "=" + Token +
         fmt::format(fmt::runtime(kCookieAttributes), Seconds);
}

}  // namespace

// The old session is ended before the pointer to it is replaced. The new one has no rights yet, so
// User is cleared too; a login has to set Rights and UserName on the returned entry.
TRegisteredIPListEntry& THTTPPageAnswer::StartSession() {
  if (Session) sessions_.EndSession(Session->SessionToken);
  Session = &sessions_.StartSession(IPText);
  User = nullptr;
  cookie_ = SessionCookieLine(Session->SessionToken, kSessionCookieSeconds);
  return *Session;
}

void THTTPPageAnswer::EndSession() {
  if (Session) sessions_.EndSession(Session->SessionToken);
  Session = nullptr;
  User = nullptr;
  // An empty value with Max-Age=0 makes the browser delete its cookie.
  cookie_ = SessionCookieLine("", 0);
}

THTTPFinish THTTPPageAnswer::Defer() {
  // The source is asked once, so repeated calls return the same routine. An answer without a
  // source, such as the late answer itself, gets an empty routine and does not count as deferred.
  if (!deferHook_ && deferSource_) deferHook_ = deferSource_(*this);
  return deferHook_;
}

struct THTTPConnection;

// Held by shared_ptr because the pending accept and maintenance handlers keep it alive, possibly
// longer than the THTTPServer. They must check Running and Server before using either loop's
// state.
struct THTTPServer::TImpl : std::enable_shared_from_this<TImpl> {
  explicit TImpl(THTTPServer& InServer) : Server(&InServer) {}

  void AcceptNext();
  void ArmMaintenance();
  void Remove(const THTTPConnection* Connection);
  void CloseAll();

  THTTPServer* Server;  // null once the server is gone
  tcp::acceptor Acceptor{NetIoContext()};
  asio::steady_timer Maintenance{NetIoContext()};
  std::vector<std::shared_ptr<THTTPConnection>> Connections;
  std::chrono::milliseconds IdleTime = kDefaultIdleTime;
  std::chrono::milliseconds WriteTime = kDefaultWriteTime;
  bool Running = false;
};

// One client connection: its parser, the answer in flight and its two timers. Its handlers keep
// it alive; the server's list holds it until it closes.
struct THTTPConnection : std::enable_shared_from_this<THTTPConnection> {
  THTTPConnection(THTTPServer::TImpl& InOwner, tcp::socket InSocket, std::string InIPText)
      : Owner(&InOwner), Socket(std::move(InSocket)), IPText(std::move(InIPText)) {}

  void Begin() {
    ArmTimer(IdleTimer, IdleGeneration, Owner->IdleTime);
    Process();
  }

  // Answers the buffered requests one at a time; reads when none is complete.
  void Process() {
    // Busy keeps a second request from being parsed while an answer is pending, which keeps
    // answers in request order.
    if (Closed || Busy) return;
    THTTPParseStep Step = Parser.Next();
    if (std::holds_alternative<std::monostate>(Step)) {
      ReadMore();
      return;
    }
    Busy = true;
    if (THTTPRefusal* Refusal = std::get_if<THTTPRefusal>(&Step)) {
      // Status 0 closes without an answer. Other refusals are sent as plain text and the
      // connection closes after them.
      if (Refusal->Status == 0) {
        Close();
      } else {
        Write(BuildResponse(Refusal->Body, rtText, Refusal->Status, true), true);
      }
      return;
    }
    // The request is complete, so the idle limit ends here; a deferred answer may take longer than
    // the idle time. Raising the generation also disarms a timer handler that is already queued.
    ++IdleGeneration;
    IdleTimer.cancel();
    const THTTPRequest& Request = std::get<THTTPRequest>(Step);
    const bool CloseAfter = Request.CloseAfter;
    // The callback holds the connection weakly: if the client leaves while an answer is deferred,
    // the connection is freed and the late response is dropped.
    std::weak_ptr<THTTPConnection> Weak = weak_from_this();
    Owner->Server->HandleRequest(Request, IPText, [Weak, CloseAfter](std::string Response) {
      if (const std::shared_ptr<THTTPConnection> Self = Weak.lock()) {
        Self->Write(std::move(Response), CloseAfter);
      }
    });
  }

  void ReadMore() {
    if (Reading || Closed) return;
    Reading = true;
    // The handler's shared reference keeps Chunk valid during the read. The idle timer is not
    // re-armed here, so the limit covers the whole request, however many reads it takes.
    Socket.async_read_some(asio::buffer(Chunk), [Self = shared_from_this()](
                                                    const std::error_code& Error, size_t Count) {
      Self->Reading = false;
      if (Error || Self->Closed) {
        Self->Close();
        return;
      }
      Self->Parser.Append(std::string_view(Self->Chunk.data(), Count));
      Self->Process();
    });
  }

  void Write(std::string Response, bool CloseAfter) {
    if (Closed) return;
    // async_write does not copy the data, so the response must stay in this member, unchanged,
    // until the handler has run.
    Outgoing = std::move(Response);
    ArmTimer(WriteTimer, WriteGeneration, Owner->WriteTime);
    asio::async_write(Socket, asio::buffer(Outgoing),
                      [Self = shared_from_this(), CloseAfter](const std::error_code& Error, size_t) {
                        ++Self->WriteGeneration;
                        Self->WriteTimer.cancel();
                        Self->Outgoing.clear();
                        if (Error || CloseAfter || Self->Closed) {
                          Self->Close();
                          return;
                        }
                        Self->Busy = false;
                        Self->ArmTimer(Self->IdleTimer, Self->IdleGeneration, Self->Owner->IdleTime);
                        // The parser may already hold the next request, so it is asked before the
                        // socket is read again.
                        Self->Process();
                      });
  }

  // Closes the connection when Timer runs out, unless it was re-armed or stopped meanwhile.
  void ArmTimer(asio::steady_timer& Timer, uint64_t& Generation, std::chrono::milliseconds Time) {
    // Cancelling a timer cannot recall a handler that is already queued with success. Each arming
    // takes a new number instead: if the handler was armed as 5 and the counter is now 6, it does
    // nothing. The reference to the counter stays valid because Self owns it.
    const uint64_t Armed = ++Generation;
    Timer.expires_after(Time);
    Timer.async_wait([Self = shared_from_this(), &Generation, Armed](const std::error_code& Error) {
      if (!Error && Generation == Armed) Self->Close();
    });
  }

  void Close() {
    if (Closed) return;
    // Set first, so that handlers ending later find the connection closed and return before they
    // use Owner. Remove comes last because it drops the list's reference; the caller must hold one
    // of its own.
    Closed = true;
    ++IdleGeneration;
    ++WriteGeneration;
    std::error_code Ignored;
    Socket.shutdown(tcp::socket::shutdown_both, Ignored);
    Socket.close(Ignored);
    IdleTimer.cancel();
    WriteTimer.cancel();
    Owner->Remove(this);
  }

  THTTPServer::TImpl* Owner;  // holds this connection until it closes
  tcp::socket Socket;
  const std::string IPText;
  THTTPParser Parser;
  std::array<char, 4096> Chunk{};
  std::string Outgoing;
  asio::steady_timer IdleTimer{NetIoContext()};
  asio::steady_timer WriteTimer{NetIoContext()};
  uint64_t IdleGeneration = 0;
  uint64_t WriteGeneration = 0;
  bool Reading = false;
  bool Busy = false;  // a request is being answered
  bool Closed = false;
};

void THTTPServer::TImpl::AcceptNext() {
  Acceptor.async_accept([Self = shared_from_this()](const std::error_code& Error,
                                                    tcp::socket Accepted) {
    // Closing the acceptor ends the loop through operation_aborted, even if Start has set Running
    // again by the time this handler runs. Other accept errors only skip this client.
    if (Error == asio::error::operation_aborted || !Self->Running || !Self->Server) return;
    if (!Error) {
      std::error_code AddressError;
      const std::string IPText = Accepted.remote_endpoint(AddressError).address().to_string();
      const size_t FromAddress = static_cast<size_t>(std::count_if(
          Self->Connections.begin(), Self->Connections.end(),
          [&IPText](const std::shared_ptr<THTTPConnection>& Open) { return Open->IPText == IPText; }));
      // The client may already have gone, which leaves no address to count, so the socket is
      // closed. With 16 connections open from one address, the seventeenth is closed here.
      if (!AddressError && Self->Connections.size() < kMaxHTTPConnections &&
          FromAddress < kMaxHTTPConnectionsPerAddress) {
        auto Connection = std::make_shared<THTTPConnection>(*Self, std::move(Accepted), IPText);
        Self->Connections.push_back(Connection);
        Connection->Begin();
      } else {
        std::error_code Ignored;
        Accepted.close(Ignored);
      }
    }
    Self->AcceptNext();
  });
}

void THTTPServer::TImpl::ArmMaintenance() {
  Maintenance.expires_after(kMaintenancePeriod);
  Maintenance.async_wait([Self = shared_from_this()](const std::error_code& Error) {
    if (Error || !Self->Running || !Self->Server) return;
    Self->Server->IPList().Maintain();
    Self->ArmMaintenance();
  });
}

void THTTPServer::TImpl::Remove(const THTTPConnection* Connection) {
  std::erase_if(Connections, [Connection](const std::shared_ptr<THTTPConnection>& Open) {
    return Open.get() == Connection;
  });
}

void THTTPServer::TImpl::CloseAll() {
  // Works on a copy, because Close removes the connection from Connections, which would invalidate
  // the iteration. The copy also keeps each connection alive until its Close returns.
  const std::vector<std::shared_ptr<THTTPConnection>> Open = Connections;
  for (const std::shared_ptr<THTTPConnection>& Connection : Open) Connection->Close();
}

THTTPServer::THTTPServer() : impl_(std::make_shared<TImpl>(*this)) {}

THTTPServer::~THTTPServer() {
  Stop();
  // Handlers still queued may hold the TImpl after this, and the null pointer tells them that the
  // server is gone.
  impl_->Server = nullptr;
}

void THTTPServer::Start(uint16_t Port, const std::string& Address) {
  if (impl_->Running) return;
  std::error_code Error;
  const asio::ip::address Bound =
      Address.empty() ? asio::ip::address(asio::ip::address_v4::any())
                      : asio::ip::make_address(Address, Error);
  const tcp::endpoint Endpoint(Bound, Port);
  tcp::acceptor& Acceptor = impl_->Acceptor;
  // Each step runs only if the ones before it succeeded, so Error keeps the first failure for the
  // message. The acceptor is closed on failure so that a later Start can open it again.
  if (!Error) Acceptor.open(Endpoint.protocol(), Error);
  if (!Error) Acceptor.set_option(tcp::acceptor::reuse_address(true), Error);
  if (!Error) Acceptor.bind(Endpoint, Error);
  if (!Error) Acceptor.listen(asio::socket_base::max_listen_connections, Error);
  if (Error) {
    std::error_code Ignored;
    Acceptor.close(Ignored);
    throw std::runtime_error("The web administration cannot listen on " +
                             ListenPlaceText("TCP", Port, Address) + ": " + Error.message());
  }
  impl_->Running = true;
  impl_->AcceptNext();
  impl_->ArmMaintenance();
}

void THTTPServer::Stop() {
  // Cleared before anything is closed, so handlers that still run do not arm the next accept or
  // maintenance round.
  impl_->Running = false;
  std::error_code Ignored;
  impl_->Acceptor.close(Ignored);
  impl_->Maintenance.cancel();
  impl_->CloseAll();
}

bool THTTPServer::Running() const { return impl_->Running; }

uint16_t THTTPServer::ServerPort() const {
  // Gives the port really bound, which matters after Start with port 0; without an open listener
  // the result is 0.
  std::error_code Error;
  const tcp::endpoint Local = impl_->Acceptor.local_endpoint(Error);
  return Error ? 0 : Local.port();
}

size_t THTTPServer::ConnectionCount() const { return impl_->Connections.size(); }

void THTTPServer::SetTimeouts(std::chrono::milliseconds Idle, std::chrono::milliseconds Write) {
  impl_->IdleTime = Idle;
  impl_->WriteTime = Write;
}

void THTTPServer::RunHandler(const THTTPRequest& Request, THTTPPageAnswer& Answer) {
  // Any method but GET is counted and handled as POST; HandleRequest has already answered HEAD.
  // Without a handler the answer keeps its defaults, an empty HTML page with status 200.
  const bool Get = Request.Method == "GET";
  (Get ? getCount_ : postCount_) += 1;
  const THTTPPageEvent& Handler = Get ? OnHTTPGetPage : OnHTTPPostPage;
  if (!Handler) return;
  try {
    Handler(Request, Answer);
  } catch (...) {
    // A failing page still answers with what it had set.
  }
}

TDataBaseEntry* THTTPServer::SessionUser(const TRegisteredIPListEntry* Session) {
  // The account is looked up by name for each request rather than kept as a pointer in the
  // session.
  return Session && Session->Rights > 0 ? users_.FindUser(Session->UserName) : nullptr;
}

std::string THTTPServer::FinishAnswer(const THTTPPageAnswer& Answer) {
  // Only HTML is converted. In an image the byte 0xFC is data, and replacing it with "&uuml;"
  // would corrupt the file.
  const std::string Body = Answer.ResponseType == rtHTML
                               ? EntitiesToUmlauts(Answer.ResponseData, TUmlautDirection::ToEntities)
                               : Answer.ResponseData;
  return BuildResponse(Body, Answer.ResponseType, Answer.ResponseStatus, Answer.DisableCache,
                       {Answer.CookieChange()});
}

void THTTPServer::HandleRequest(const THTTPRequest& Request, const std::string& IPText,
                                TSend Send) {
  log_.Add(IPText, Request.Head, true);
  if (Request.Method == "HEAD") {
    Send(BuildResponse("", rtHTML, 200, true));
    return;
  }
  TRegisteredIPListEntry* Session = sessions_.Touch(SessionCookie(Request), IPText);
  THTTPPageAnswer Answer(sessions_, IPText, SessionUser(Session), Session);
  Answer.deferSource_ = [Alive = std::weak_ptr<THTTPServer*>(alive_), IPText, Send](const THTTPPageAnswer& Early) -> THTTPFinish {
    // Token and cookie are copied when Defer is called, so a handler must start or end its session
    // before that. Other fields set on the early answer are not carried over; the late routine
    // fills a fresh one.
    const std::string Token = Early.Session ? Early.Session->SessionToken : "";
    const std::string EarlyCookie = Early.CookieChange();
    return [Alive, IPText, Send, Token, EarlyCookie](THTTPLateAnswer Late) {
      const std::shared_ptr<THTTPServer*> Server = Alive.lock();
      if (!Server) return;
      THTTPServer& Self = **Server;
      // Find, unlike Touch, does not renew the session, so finishing late work does not count as
      // use by the client.
      TRegisteredIPListEntry* Current = Self.sessions_.Find(Token);
      THTTPPageAnswer LateAnswer(Self.sessions_, IPText, Self.SessionUser(Current), Current);
      LateAnswer.cookie_ = EarlyCookie;
      try {
        if (Late) Late(LateAnswer);
      } catch (...) {
        // As for a page handler: the answer carries what was set.
      }
      Send(Self.FinishAnswer(LateAnswer));
    };
  };
  RunHandler(Request, Answer);
  // The handler has taken over the sending; answering here as well would send two responses for
  // one request.
  if (Answer.Deferred()) return;
  Send(FinishAnswer(Answer));
}

}  // namespace qorvex
