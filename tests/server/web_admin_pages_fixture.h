#pragma once
// WebAdminPagesTest: the game server's bench (game_server_fixture.h: the fixture map hosted on
// 127.0.0.1, the four map and gallery folders, the test's clock) with the web administration
// over it: every inner page registered on the host the server window offers (its log and traffic
// texts), the local clock fixed, one session of the logged-in operator (web_admin_session.h),
// and requests handed straight to its HTTP server. The pages' log texts go to Lines with the
// server's, in order.
#include <memory>
#include <string>
#include <vector>

#include "game_server_fixture.h"
#include "script/date_time.h"
#include "http_test_client.h"
#include "server/web_admin_component.h"
#include "support/server_pages_host.h"
#include "web_admin_session.h"

namespace qorvex::test {

// The local clock of the page tests: Thursday 31 December 2026, noon.
inline double PagesTestNow() { return system_unit::EncodeDate(2026, 12, 31) + 0.5; }

class WebAdminPagesTest : public GameServerTest {
 protected:
  WebAdminPagesTest();

  THTTPTestAnswer Get(const std::string& Page) { return Session.Get(Page); }
  // Data after the session's form token ("csrf=<token>" + Data), unless WithToken is false.
  THTTPTestAnswer Post(const std::string& Page, const std::string& Data, bool WithToken = true);

  TTestLocalClock Clock{PagesTestNow()};
  TServerPagesHost Host{Server};
  TWebAdminComponent Admin{Host, "/nonexistent/",
                           [](const std::string&, const std::string&) { return false; }};
  TWebAdminSession Session{Admin, "10.0.0.1"};
};

// The pages that change the server, with a loopback game client "Alice" logged in first.
class WebAdminChangePagesTest : public WebAdminPagesTest {
 protected:
  void SetUp() override;

  // The messages with Id that Alice received since the last call (after a ping, so that all the
  // server sent before has arrived).
  std::vector<std::string> ReceivedOfId(TNetMessageId Id);

  std::unique_ptr<TGameTestClient> Alice;

 private:
  std::size_t seen_ = 0;
};

}  // namespace qorvex::test
