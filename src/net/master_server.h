#pragma once
// TQorvexMasterServer: the client of the master server, the Internet service through which
// servers are found. The dedicated server registers itself (again every ten minutes, every five
// seconds after a failure) and unregisters when it stops; the viewer's browser asks for the
// server list and the news and reads and posts lines of the shout box. Each request is one HTTP
// request on a connection of its own, run by the network loop (net_loop.h) on the main thread;
// the reply is collected until the master server closes and handled by TMasterServerReply.
//
// One request runs at a time. A new request, and the client's destruction, end the running one
// without any further event of it. Every event may start a request or free the client. A request
// that has not ended after RequestTimeout is closed as a socket error ETIMEDOUT; a reply larger
// than kMaxMasterServerReplyBytes as a socket error EMSGSIZE (what was reported stays reported).
//
// The address and the server's settings are borrowed: the owner keeps them alive while the
// client lives. The address is read when each request starts, so a changed "lobbyserver.txt"
// counts from the next request; without an address (or with an empty host) no request starts.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "net/master_server_address.h"
#include "net/master_server_request.h"
#include "net/net_timer.h"
#include "net/shout_box.h"

namespace qorvex {

struct TQorvexServerSettings;

inline constexpr std::chrono::milliseconds kReRegisterInterval{600000};
inline constexpr std::chrono::milliseconds kReRegisterRetryInterval{5000};
inline constexpr std::chrono::milliseconds kMasterServerRequestTimeout{30000};
// The code of OnError when a request could not start (no host, no valid port).
inline constexpr int kMasterServerStartFailed = -1;

class TQorvexMasterServer {
 public:
  using TServerReceivedEvent =
      std::function<void(TQorvexMasterServer& Sender, const std::string& Name,
                         const std::string& Address, const std::string& Port,
                         const std::string& Map, const std::string& Gallery, bool HasPassword)>;
  using TNewsReceivedEvent =
      std::function<void(TQorvexMasterServer& Sender, const std::string& Date,
                         const std::string& Title, const std::string& Text)>;
  using TErrorEvent =
      std::function<void(TQorvexMasterServer& Sender, int Code, const std::string& Message)>;
  using TNotifyEvent = std::function<void(TQorvexMasterServer& Sender)>;
  using TLogEvent = std::function<void(const std::string& Text)>;

  TQorvexMasterServer();
  ~TQorvexMasterServer();
  TQorvexMasterServer(const TQorvexMasterServer&) = delete;
  TQorvexMasterServer& operator=(const TQorvexMasterServer&) = delete;

  void SetAddress(const TMasterServerAddress* Address) { address_ = Address; }
  void SetRequestTimeout(std::chrono::milliseconds Timeout) { requestTimeout_ = Timeout; }

  // Registers the server (Settings outlive the client) and runs the re-register timer.
  void RegisterServer(const TQorvexServerSettings& Settings);
  // Stops the re-register timer and removes the server from the list.
  void UnRegisterServer(const TQorvexServerSettings& Settings);
  void RequestServers();
  void RequestNews();
  void RequestShouts();
  // Posts a line to the shout box. The mode becomes msmShouting first; when either text is blank
  // nothing else happens (a running request goes on, handled by the mode it began with).
  void Shout(const std::string& User, const std::string& Message);
  // The timer's tick: registers again with the remembered settings (none: nothing).
  void ReRegister();
  void StopReRegister() { reRegisterTimer_.SetEnabled(false); }
  void Log(const std::string& Text);

  TMasterServerMode Mode() const { return mode_; }
  const TQorvexServerSettings* ServerSettings() const { return serverSettings_; }
  // The text received on the current (or last) request's connection.
  const std::string& Reply() const;
  int32_t ItemCount() const;
  const TNetTimer& ReRegisterTimer() const { return reRegisterTimer_; }
  TQorvexShoutBox& ShoutBox() { return *shoutBox_; }

  TServerReceivedEvent OnServerReceived;
  TNewsReceivedEvent OnNewsReceived;
  TErrorEvent OnError;
  TNotifyEvent OnFinished;
  TLogEvent OnLog;

 private:
  struct TRequest;

  // Ends the running request, starts one in Mode and logs StartLog; when it cannot start, logs
  // FailLog and reports the error. True when the request runs and the client is still there.
  bool StartRequest(TMasterServerMode Mode, const std::string& StartLog,
                    const std::string& FailLog);
  void EndRequest();
  // A socket error of the request: in mode 0 (unless the request could not start) the
  // registration is tried again after kReRegisterRetryInterval; then OnError.
  void SocketError(TMasterServerMode Mode, int Code, const std::string& Message, bool Retry);

  const TMasterServerAddress* address_ = nullptr;
  TMasterServerMode mode_ = TMasterServerMode::msmRegisterServer;
  const TQorvexServerSettings* serverSettings_ = nullptr;
  std::shared_ptr<TRequest> request_;  // the current or last request; shared with its handlers
  TNetTimer reRegisterTimer_{kReRegisterInterval};
  std::chrono::milliseconds requestTimeout_ = kMasterServerRequestTimeout;
  std::unique_ptr<TQorvexShoutBox> shoutBox_;
};

}  // namespace qorvex
