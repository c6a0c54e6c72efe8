/*
 * Sets up a logged-in operator without a login page and runs requests without a socket. The
 * constructor writes the tokens and rights into the component's own lists; Get and Post build raw
 * requests on them, and Send parses one, waits for the answer and returns it.
 */
#include "web_admin_session.h"

#include <gtest/gtest.h>

#include <variant>
#include <vector>

#include "server/http_parser.h"
#include "server/web_admin_component.h"
#include "support/net_poll.h"

namespace qorvex::test {

TWebAdminSession::TWebAdminSession(TWebAdminComponent& Admin, std::string IPText)
    : admin_(Admin), ipText_(std::move(IPText)) {
  TUserDataBase& Users = Admin.UserDataBase();
  // Added only if absent, so a second session on the same component can share the user.
  if (!Users.FindUser("admin")) Users.AddUser("admin", "admin", kAdministratorRights, "");
  TRegisteredIPListEntry& Session = Admin.HTTPServer().IPList().StartSession(ipText_);
  Session.SessionToken = Cookie;
  Session.FormToken = FormToken;
  Session.UserName = "admin";
  Session.Rights = kAdministratorRights;
  Users.FindUser("admin")->Login(ipText_);
}

std::string TWebAdminSession::CookieLine() const { return "Cookie: session=" + Cookie + "\r\n"; }

THTTPTestAnswer TWebAdminSession::Send(const std::string& Raw) {
  THTTPParser Parser;
  Parser.Append(Raw);
  THTTPParseStep Step = Parser.Next();
  const THTTPRequest* Request = std::get_if<THTTPRequest>(&Step);
  if (!Request) {
    ADD_FAILURE() << "no request in " << Raw;
    return {};
  }
  std::string Response;
  admin_.HTTPServer().HandleRequest(*Request, ipText_,
                                    [&Response](std::string Answer) { Response = Answer; });
  // The answer comes through the callback, possibly after HandleRequest has returned, so the
  // network is polled until Response is filled.
  EXPECT_TRUE(PollNetworkUntil([&] { return !Response.empty(); }));
  std::vector<THTTPTestAnswer> Answers = SplitHTTPAnswers(Response);
  if (Answers.size() != 1) {
    ADD_FAILURE() << "no whole answer to " << Raw;
    return {};
  }
  return Answers[0];
}

THTTPTestAnswer TWebAdminSession::Get(const std::string& Page) {
  return Send(HTTPGet("/" + Page, CookieLine()));
}

THTTPTestAnswer TWebAdminSession::Post(const std::string& Page, const std::string& Data) {
  // Data follows the token directly, so further fields need a leading "&".
  return Send(HTTPPost("/" + Page, "csrf=" + FormToken + Data, CookieLine()));
}

}  // namespace qorvex::test
