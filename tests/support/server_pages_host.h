#pragma once
// TServerPagesHost: the web administration's host seam over a game server, with a log and traffic
// texts of its own, as the server window offers them; for the page tests and the browser tests'
// test host.
#include <functional>
#include <string>
#include <vector>

#include "server/server_host_rows.h"
#include "server/server_host_traffic.h"
#include "server/server_log.h"
#include "server/web_admin_host.h"

namespace qorvex::test {

class TServerPagesHost : public TWebAdminHost {
 public:
  // Server outlives the host.
  explicit TServerPagesHost(TQorvexServer& Server) : server_(Server) {}

  void Log(const std::string& Text) override {
    if (Logged) Logged(Text);
    log_.Add(Text);
  }
  TQorvexServer* GameServer() override { return &server_; }
  const TServerLog* LogLines() const override { return &log_; }
  void ClearLog() override { log_.Clear(); }
  const TServerTraffic* Traffic() const override { return &TrafficTexts; }
  std::vector<TServerConnectionRow> ConnectionRows() const override {
    return ConnectionRowsOf(server_);
  }

  TServerTraffic TrafficTexts;
  // Each text as logged, before it becomes a line.
  std::function<void(const std::string& Text)> Logged;

 private:
  TQorvexServer& server_;
  TServerLog log_;
};

}  // namespace qorvex::test
