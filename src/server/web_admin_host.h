#pragma once
// TWebAdminHost: what the web administration reaches of the program hosting it (the server
// window's ServerHost implements it; tests use a fake). Beside the log, the pages read the game
// server, the log lines, the traffic texts and the connection rows; a host without them (a test
// fake) gives nil and no rows.
#include <string>
#include <vector>

#include "server/server_host_rows.h"

namespace qorvex {

class TQorvexServer;
class TServerLog;
struct TServerTraffic;

class TWebAdminHost {
 public:
  virtual ~TWebAdminHost() = default;
  // A line of the server log.
  virtual void Log(const std::string& Text) = 0;
  virtual TQorvexServer* GameServer() { return nullptr; }
  virtual const TServerLog* LogLines() const { return nullptr; }
  virtual void ClearLog() {}
  virtual const TServerTraffic* Traffic() const { return nullptr; }
  // One row per open client socket, in connection order, numbered among them.
  virtual std::vector<TServerConnectionRow> ConnectionRows() const { return {}; }
};

}  // namespace qorvex
