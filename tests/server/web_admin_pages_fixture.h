#pragma once
// WebAdminPagesTest: the game server's bench (game_server_fixture.h: the fixture map hosted on
// 127.0.0.1, the four map and gallery folders, the test's clock) with the web administration
// over it: every inner page registered, one session of the logged-in operator
// (web_admin_session.h), and requests handed straight to its HTTP server. The pages' log lines go
// to Lines with the server's, in order; a loopback game client "Alice" is logged in.
#include <memory>
#include <string>

#include "game_server_fixture.h"
#include "http_test_client.h"
#include "web_admin_session.h"
#include "server/web_admin_component.h"

namespace qorvex::test {

class WebAdminPagesTest : public GameServerTest {
 protected:
  WebAdminPagesTest();
  void SetUp() override;

  THTTPTestAnswer Get(const std::string& Page);
  // Data with the session's form token in front, unless WithToken is false.
  THTTPTestAnswer Post(const std::string& Page, const std::string& Data, bool WithToken = true);
  // The messages with Id that Alice received since the last call (after a ping, so that all the
  // server sent before has arrived).
  std::vector<std::string> ReceivedOfId(TNetMessageId Id);

  class TPagesHost : public TWebAdminHost {
   public:
    explicit TPagesHost(WebAdminPagesTest& Test) : test_(Test) {}
    void Log(const std::string& Text) override { test_.Lines.push_back(Text); }
    TQorvexServer* GameServer() override { return &test_.Server; }

   private:
    WebAdminPagesTest& test_;
  };

  TPagesHost Host{*this};
  std::unique_ptr<TWebAdminComponent> Admin;
  std::unique_ptr<TWebAdminSession> Session;
  std::unique_ptr<TGameTestClient> Alice;

 private:
  std::size_t seen_ = 0;
};

}  // namespace qorvex::test
