#include "web_admin_pages_fixture.h"

#include <variant>

#include "server/web_admin_frame.h"
#include "server/web_admin_pages.h"

namespace qorvex::test {

namespace {

constexpr const char* kPagesOperatorIP = "10.0.0.1";
// Fixed tokens, 43 characters like real ones.
const std::string kPagesCookie(43, 'S');
const std::string kPagesFormToken(43, 'F');

// Hashed once: a hash costs tens of milliseconds.
const std::string& PagesPasswordHash() {
  static const std::string Hash = HashWebAdminPassword("Pages-Password-3");
  return Hash;
}

}  // namespace

WebAdminPagesTest::WebAdminPagesTest() {
  Admin = std::make_unique<TWebAdminComponent>(Host, "/nonexistent/");
  RegisterWebAdminPages(*Admin, Host);
  TUserDataBase& Users = Admin->UserDataBase();
  Users.AddUser("admin", "admin", kAdministratorRights, PagesPasswordHash());
  TRegisteredIPListEntry& Session = Admin->HTTPServer().IPList().StartSession(kPagesOperatorIP);
  Session.SessionToken = kPagesCookie;
  Session.FormToken = kPagesFormToken;
  Session.UserName = "admin";
  Session.Rights = kAdministratorRights;
  Users.FindUser("admin")->Login(kPagesOperatorIP);
}

void WebAdminPagesTest::SetUp() {
  StartServer();
  Alice = LoggedInClient(1, "Alice");
  ReceivedOfId(TNetMessageId::nmPing);
  Lines.clear();
}

THTTPTestAnswer WebAdminPagesTest::Ask(const std::string& Raw) {
  THTTPParser Parser;
  Parser.Append(Raw);
  THTTPParseStep Step = Parser.Next();
  const THTTPRequest* Request = std::get_if<THTTPRequest>(&Step);
  EXPECT_NE(Request, nullptr) << Raw;
  std::string Response;
  if (Request) {
    Admin->HTTPServer().HandleRequest(*Request, kPagesOperatorIP,
                                      [&Response](std::string Answer) { Response = Answer; });
  }
  const std::vector<THTTPTestAnswer> Answers = SplitHTTPAnswers(Response);
  if (Answers.size() != 1) {
    ADD_FAILURE() << "no whole answer to " << Raw;
    return {};
  }
  return Answers[0];
}

THTTPTestAnswer WebAdminPagesTest::Get(const std::string& Page) {
  return Ask(HTTPGet("/" + Page, "Cookie: session=" + kPagesCookie + "\r\n"));
}

THTTPTestAnswer WebAdminPagesTest::Post(const std::string& Page, const std::string& Data,
                                        bool WithToken) {
  return Ask(HTTPPost("/" + Page,
                      WithToken ? std::string(kFormTokenField) + "=" + kPagesFormToken + "&" + Data
                                : Data,
                      "Cookie: session=" + kPagesCookie + "\r\n"));
}

std::vector<std::string> WebAdminPagesTest::ReceivedOfId(TNetMessageId Id) {
  Alice->Sync();
  const std::vector<std::string>& All = Alice->Messages();
  std::vector<std::string> Found;
  for (; seen_ < All.size(); ++seen_) {
    if (static_cast<uint8_t>(All[seen_][0]) == static_cast<uint8_t>(Id)) Found.push_back(All[seen_]);
  }
  return Found;
}

}  // namespace qorvex::test
