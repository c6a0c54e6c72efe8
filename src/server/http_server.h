#pragma once
// THTTPServer: the web administration's HTTP/1.1 server on the network loop (net_loop.h). It
// serves nothing itself: each GET and POST goes to OnHTTPGetPage / OnHTTPPostPage, which fill an
// answer record; HEAD gets an empty 200.
//
// Each connection parses its own bytes (THTTPParser) and has one answer in flight: its next
// request is parsed only after the answer is written, so a browser's parallel connections never
// mix. Limits: kMaxHTTPConnections connections, kMaxHTTPConnectionsPerAddress per client address
// (more are closed at accept); a connection without a complete request for the idle time, or
// whose answer is not written within the write time, is closed.
//
// Sessions are cookies ("session=<token>"): the request's session is looked up by token and
// renewed; only a handler starts or ends one. Every 2000 ms the session list is maintained.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/http_parser.h"
#include "server/http_response.h"
#include "server/http_server_log.h"
#include "server/ip_list.h"
#include "server/user_database.h"

namespace qorvex {

inline constexpr size_t kMaxHTTPConnections = 64;
inline constexpr size_t kMaxHTTPConnectionsPerAddress = 16;

class THTTPPageAnswer;

// Fills a deferred answer (see THTTPPageAnswer::Defer).
using THTTPLateAnswer = std::function<void(THTTPPageAnswer& Answer)>;
// Finishes a deferred answer; call it once, on the network loop.
using THTTPFinish = std::function<void(THTTPLateAnswer Late)>;

// What a page handler receives besides the request, and fills.
class THTTPPageAnswer {
 public:
  THTTPPageAnswer(TIPList& Sessions, std::string ClientIPText, TDataBaseEntry* ClientUser,
                  TRegisteredIPListEntry* ClientSession)
      : IPText(std::move(ClientIPText)), User(ClientUser), Session(ClientSession),
        sessions_(Sessions) {}

  // A new session for this client (an earlier one is ended), sent with the answer's cookie.
  TRegisteredIPListEntry& StartSession();
  // Ends the client's session; the answer clears the cookie.
  void EndSession();

  // In: the client.
  const std::string IPText;
  TDataBaseEntry* User;              // the logged-in account, or nullptr
  TRegisteredIPListEntry* Session;   // the client's session, or nullptr
  // Out.
  std::string ResponseData;
  TResponseType ResponseType = rtHTML;
  int ResponseStatus = 200;
  bool DisableCache = true;

  // Answers later (work on another thread): the handler keeps the returned routine and calls it
  // once with what fills the answer then; the session and user are looked up again first, so a
  // session dropped meanwhile is gone. The connection sends nothing until then; when the server
  // is gone by then, nothing happens.
  THTTPFinish Defer();
  bool Deferred() const { return static_cast<bool>(deferHook_); }

  // The "Set-Cookie" value when the session changed, else empty.
  const std::string& CookieChange() const { return cookie_; }

 private:
  friend class THTTPServer;
  TIPList& sessions_;
  std::string cookie_;
  std::function<THTTPFinish(const THTTPPageAnswer&)> deferSource_;  // set by the server
  THTTPFinish deferHook_;
};

using THTTPPageEvent = std::function<void(const THTTPRequest& Request, THTTPPageAnswer& Answer)>;

class THTTPServer {
 public:
  THTTPServer();
  ~THTTPServer();
  THTTPServer(const THTTPServer&) = delete;
  THTTPServer& operator=(const THTTPServer&) = delete;

  // Listens on Port (0: a free one) at Address (numeric; empty: every IPv4 address). Does
  // nothing when running; raises std::runtime_error naming the port and the reason when the
  // socket cannot be bound.
  void Start(uint16_t Port, const std::string& Address = "");
  // Closes the listener and every connection.
  void Stop();
  bool Running() const;
  uint16_t ServerPort() const;

  TUserDataBase& UserDataBase() { return users_; }
  TIPList& IPList() { return sessions_; }
  THTTPServerLog& HTTPServerLog() { return log_; }
  uint64_t HTTPGetRequestCount() const { return getCount_; }
  uint64_t HTTPPostRequestCount() const { return postCount_; }
  size_t ConnectionCount() const;

  THTTPPageEvent OnHTTPGetPage;
  THTTPPageEvent OnHTTPPostPage;

  // Idle: longest wait for a complete request; Write: longest time to write an answer.
  void SetTimeouts(std::chrono::milliseconds Idle, std::chrono::milliseconds Write);

  // Answers one parsed request from IPText: the session of its cookie renewed, the handler run
  // (HEAD: none), umlauts of HTML bodies as entities, the cookie when the session changed. Send
  // gets the whole answer, at once or, when the handler deferred it, later.
  using TSend = std::function<void(std::string Response)>;
  void HandleRequest(const THTTPRequest& Request, const std::string& IPText, TSend Send);

 private:
  struct TImpl;
  friend struct THTTPConnection;
  std::string FinishAnswer(const THTTPPageAnswer& Answer);
  TDataBaseEntry* SessionUser(const TRegisteredIPListEntry* Session);
  void RunHandler(const THTTPRequest& Request, THTTPPageAnswer& Answer);

  TUserDataBase users_;
  TIPList sessions_{users_};
  THTTPServerLog log_;
  uint64_t getCount_ = 0;
  uint64_t postCount_ = 0;
  std::shared_ptr<TImpl> impl_;  // shared with its pending handlers
  // Deferred answers hold a weak reference: they do nothing once the server is gone.
  std::shared_ptr<THTTPServer*> alive_ = std::make_shared<THTTPServer*>(this);
};

}  // namespace qorvex
