/*
 * Registers the admin pages on a host whose log texts land in Lines, and reads Alice's messages
 * through a position that only moves forward.
 */
#include "web_admin_pages_fixture.h"

#include "server/web_admin_pages.h"

namespace qorvex::test {

WebAdminPagesTest::WebAdminPagesTest() {
  Host.Logged = [this](const std::string& Text) { Lines.push_back(Text); };
  RegisterWebAdminPages(Admin, Host);
}

THTTPTestAnswer WebAdminPagesTest::Post(const std::string& Page, const std::string& Data,
                                        bool WithToken) {
  if (WithToken) return Session.Post(Page, "&" + Data);
  return Session.Send(HTTPPost("/" + Page, Data, Session.CookieLine()));
}

void WebAdminChangePagesTest::SetUp() {
  StartServer();
  Alice = LoggedInClient(1, "Alice");
  // Called for its side effect: it moves the position past the login's messages.
  ReceivedOfId(TNetMessageId::nmPing);
  Lines.clear();
}

std::vector<std::string> WebAdminChangePagesTest::ReceivedOfId(TNetMessageId Id) {
  Alice->Sync();
  const std::vector<std::string>& All = Alice->Messages();
  std::vector<std::string> Found;
  // Messages with other ids are passed over for good, so a second call for another id finds only
  // newer ones.
  for (; seen_ < All.size(); ++seen_) {
    if (static_cast<uint8_t>(All[seen_][0]) == static_cast<uint8_t>(Id)) Found.push_back(All[seen_]);
  }
  return Found;
}

}  // namespace qorvex::test
