/*
 * Runs a web administration component in process and checks its page dispatch, static files, form
 * tokens, login, logout, throttling and password hashes. The fixture writes a small package,
 * starts the component on a loopback port and registers two pages. A test passes raw HTTP text to
 * Ask, which parses it, hands it to the server and polls the network until the callback has filled
 * a shared string. A TAdminClient plays one browser: Took stores the cookie and form token of an
 * answer in it, and later requests send them back, so a page must be fetched before a valid form
 * can be posted.
 */
#include "server/web_admin_component.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <system_error>
#include <vector>

#include "http_test_client.h"
#include "support/net_poll.h"
#include "support/package_fixture.h"
#include "support/temp_dir.h"

namespace qorvex {
namespace {

// Two tests try this text with a small first letter and expect a refusal, so it has to keep its
// capital.
constexpr const char* kWebAdminTestPassword = "Secret-7";
// StaticFiles compares the served body with this text as a whole, so it has to pass through the
// package and the server unchanged.
constexpr const char* kWebAdminTestStyleSheet = ".tab-row { color: red; }";

// Collects the component's log lines in order, so that a test can compare whole lists. Starting
// the listener and logging in add lines too, which is why tests clear Lines just before the step
// they check.
class TFakeWebAdminHost : public TWebAdminHost {
 public:
  void Log(const std::string& Text) override { Lines.push_back(Text); }
  std::vector<std::string> Lines;
};

// Hashed once: a hash costs tens of milliseconds.
const std::string& TestPasswordHash() {
  // Built on the first call and kept until the program ends, so the returned reference stays valid
  // for later callers.
  static const std::string Hash = HashWebAdminPassword(kWebAdminTestPassword);
  return Hash;
}

// A program folder holding "Data/WebAdmin/WebAdmin.qWa" with the style sheet.
void WriteWebAdminPackage(const test::TempDir& Folder) {
  std::filesystem::create_directories(Folder.path() / "Data/WebAdmin");
  // The package names its folders with backslashes while the tests ask for /data/css/luna/tab.css,
  // so StaticFiles also covers the way from a URL path to a package entry.
  test::WriteFileBytes(Folder.path() / "Data/WebAdmin/WebAdmin.qWa",
                       test::BuildPackage({{"data\\css\\luna", "tab.css", kWebAdminTestStyleSheet, 0},
                                           {"data\\js", "tabpane.js", "function setupAllTabs() {}", 0}}));
}

// Returns the text between the first Start and the next End. In "session=AB; Path=/" with
// "session=" and ';', At is 0, From is 8 and the result is "AB". Without Start the result is
// empty, which Took reads as nothing new. Without End the length is npos - From, which substr cuts
// to the rest of the text.
std::string TokenAfter(const std::string& Text, const std::string& Start, char End) {
  const size_t At = Text.find(Start);
  if (At == std::string::npos) return "";
  const size_t From = At + Start.size();
  return Text.substr(From, Text.find(End, From) - From);
}

// A client of the administration in process: its cookie and the form token of its last page.
struct TAdminClient {
  // Handed to HandleRequest as the peer's address, which the login log lines name and the throttle
  // counts by. AskOverSocket does not use it: there the server sees the address of the real
  // connection.
  std::string IP = "10.0.0.1";
  // Empty until an answer sets one; WithCookie then leaves the request as it is.
  std::string Cookie;
  // LogIn takes an empty token as the sign that the login page has to be fetched first.
  std::string FormToken;
};

// The component on a free loopback port with the fake host, answering requests handed straight
// to its server. The verifier counts its checks and can be held.
class WebAdminTest : public ::testing::Test {
 protected:
  // The package must be on disk before the component is made, because the component is asked
  // straight afterwards whether it opened it. A constructor cannot use the ASSERT macros, which
  // return from the function, so the checks here are EXPECTs and the test body still runs after
  // one has failed.
  WebAdminTest() {
    WriteWebAdminPackage(Folder);
    Admin = std::make_unique<TWebAdminComponent>(
        Host, Folder.path().string() + "/", [this](const std::string& Hash, const std::string& Clear) {
          // Counted before the wait, so a test that sees the count rise knows that the worker has
          // arrived at the hold.
          ++Checks;
          // Held checks wait on one shared future, so a single set_value lets them all go on, and
          // later checks pass without waiting.
          if (Hold) Released.wait();
          // By default the clear text is compared directly, which spares the cost of a hash at
          // each login.
          return RealCheck ? VerifyWebAdminPassword(Hash, Clear) : Clear == kWebAdminTestPassword;
        });
    EXPECT_TRUE(Admin->PackageOpened());
    // Port 0 lets the system pick a free port; AskOverSocket asks the server for the number it
    // got.
    EXPECT_TRUE(Admin->Start(0, "admin", TestPasswordHash(), "127.0.0.1"));
    // Echoes the page name with its query and the posted text, so the body shows what the handler
    // was given: a GET of /main.html?anything gives "MAIN main.html?anything".
    Admin->RegisterPage("main.html", [](const TWebAdminPage& Page) {
      Page.Answer.ResponseData = "MAIN " + Page.PageName +
                                 (Page.PostedData ? " posted " + *Page.PostedData : "");
    });
    // The status marks the answer as complete, so no page end is added to it, unlike the answer of
    // main.html. The placeholder still has to be replaced by the server.
    Admin->RegisterPage("statistics.html", [](const TWebAdminPage& Page) {
      Page.Answer.ResponseData = "took %REPLACE:CREATIONTIME%.";
      Page.Answer.ResponseStatus = kStatusCompleteWithTime;
    });
  }

  ~WebAdminTest() override {
    // A failed test may leave the worker held; it is joined when the component goes.
    if (Hold) {
      // A test that has released the hold itself has used up the promise. A second set_value then
      // throws future_error, which is expected here and dropped.
      try {
        Release.set_value();
      } catch (const std::future_error&) {
      }
    }
  }

  // Puts the Cookie line right after the request line. For "GET / HTTP/1.1\r\n" the line end is
  // found at 14 and the cookie goes in at 16, before the other headers. Raw therefore needs at
  // least its first line end.
  static std::string WithCookie(const std::string& Raw, const TAdminClient& Client) {
    std::string Request = Raw;
    if (!Client.Cookie.empty()) {
      Request.insert(Raw.find("\r\n") + 2, "Cookie: session=" + Client.Cookie + "\r\n");
    }
    return Request;
  }

  // Hands Raw to the server as from Client; the answer arrives later when deferred.
  std::shared_ptr<std::string> Submit(const std::string& Raw, const TAdminClient& Client) {
    THTTPParser Parser;
    Parser.Append(WithCookie(Raw, Client));
    THTTPParseStep Step = Parser.Next();
    // Shared with the callback, since a login is answered only after its password check. The
    // callback's own pointer keeps the string alive even if the caller has let go of it.
    auto Answer = std::make_shared<std::string>();
    // get_if gives null when the step is anything but a whole request, so a malformed Raw is
    // reported with its text instead of throwing.
    const THTTPRequest* Request = std::get_if<THTTPRequest>(&Step);
    EXPECT_NE(Request, nullptr) << Raw;
    if (Request) {
      Admin->HTTPServer().HandleRequest(*Request, Client.IP,
                                        [Answer](std::string Response) { *Answer = Response; });
    }
    return Answer;
  }

  // For a request answered at once the condition already holds, and a deferred one needs the
  // polling to arrive. Anything but exactly one HTTP answer is recorded as a failure and gives an
  // empty answer, so the test goes on to its own checks.
  test::THTTPTestAnswer Await(const std::shared_ptr<std::string>& Answer, TAdminClient& Client) {
    EXPECT_TRUE(test::PollNetworkUntil([&] { return !Answer->empty(); }));
    std::vector<test::THTTPTestAnswer> Answers = test::SplitHTTPAnswers(*Answer);
    if (Answers.size() != 1) {
      ADD_FAILURE() << "no whole answer";
      return {};
    }
    return Took(Answers[0], Client);
  }

  // Client keeps the cookie and form token that Answer gives.
  test::THTTPTestAnswer Took(const test::THTTPTestAnswer& Answer, TAdminClient& Client) {
    // LoginCases searches these bodies for the password, so pages that a test does not look at
    // itself are covered as well.
    Bodies.push_back(Answer.Body);
    const std::string Cookie = Answer.Header("Set-Cookie");
    // An answer that sets no cookie leaves the old one in place, as in a browser. Tests rely on
    // this to tell a renewed session from a kept one.
    if (!Cookie.empty()) Client.Cookie = TokenAfter(Cookie, "session=", ';');
    // The token is cut out of the form field's markup, so the order of the name and value
    // attributes in the pages matters: with another order the old token would silently stay.
    const std::string FormToken = TokenAfter(Answer.Body, "name=\"csrf\" value=\"", '"');
    if (!FormToken.empty()) Client.FormToken = FormToken;
    return Answer;
  }

  // Raw over a new loopback connection to the running server.
  test::THTTPTestAnswer AskOverSocket(const std::string& Raw, TAdminClient& Client) {
    // Each request has a connection of its own, so nothing but the cookie ties it to a session.
    test::THTTPTestClient Connection(Admin->HTTPServer().ServerPort());
    Connection.Send(WithCookie(Raw, Client));
    const std::vector<test::THTTPTestAnswer> Answers = Connection.ReadAnswers(1);
    if (Answers.size() != 1) {
      ADD_FAILURE() << "no whole answer";
      return {};
    }
    return Took(Answers[0], Client);
  }

  // Client is read before the answer and updated after it: the request carries the old cookie, and
  // the next one carries whatever this answer has set.
  test::THTTPTestAnswer Ask(const std::string& Raw, TAdminClient& Client) {
    return Await(Submit(Raw, Client), Client);
  }

  // The values go in without URL encoding, so a '+' in User reaches the server as a blank.
  // LoginCases uses this for a name made of a blank alone and for one with blanks around it.
  std::string LoginData(const TAdminClient& Client, const std::string& User,
                        const std::string& Password) {
    return "csrf=" + Client.FormToken + "&username=" + User + "&password=" + Password;
  }

  // Opens the login page, then logs in.
  test::THTTPTestAnswer LogIn(TAdminClient& Client, const std::string& User = "admin",
                              const std::string& Password = kWebAdminTestPassword) {
    // Only an empty token leads to a page request. A client that holds one, even a forged one,
    // posts it as it is.
    if (Client.FormToken.empty()) Ask(test::HTTPGet("/"), Client);
    return Ask(test::HTTPPost("/login.html", LoginData(Client, User, Password)), Client);
  }

  test::TempDir Folder;
  TFakeWebAdminHost Host;
  // Raised on the worker and read by the test, hence atomic, as are the two switches below.
  std::atomic<int> Checks{0};
  std::atomic<bool> Hold{false};
  std::atomic<bool> RealCheck{false};
  // Can be set once. Hold stays true after the release, but the ready future no longer stops
  // anyone.
  std::promise<void> Release;
  std::shared_future<void> Released = Release.get_future().share();
  // Members are destroyed in reverse order, so the component and its worker go before the host,
  // the counters and the future that the verifier uses. Keep it below them.
  std::unique_ptr<TWebAdminComponent> Admin;
  std::vector<std::string> Bodies;
};

constexpr const char* kWebAdminLoginMark = "Enter the login data";
constexpr const char* kWebAdminIndexMark = "tabPane1";
constexpr const char* kWebAdminErrorMark = "Error 404 - Page not found";

// Asks for each page once as a visitor and once logged in. A known name shows a visitor the login
// page even if nothing can build the page yet, while an unknown name shows both clients the error
// page. A query is accepted after main.html but not after index.html.
TEST_F(WebAdminTest, GetDispatch) {
  struct Case {
    const char* Page;
    const char* LoggedOut;  // a text of the answer when not logged in
    const char* LoggedIn;   // ... and when logged in
  };
  const Case kCases[] = {
      {"/", kWebAdminLoginMark, kWebAdminIndexMark},
      {"/index.html", kWebAdminLoginMark, kWebAdminIndexMark},
      {"/login.html", kWebAdminLoginMark, kWebAdminIndexMark},
      // Logging out is a POST: a GET changes nothing.
      {"/logout.html", kWebAdminLoginMark, kWebAdminIndexMark},
      {"/index.htmlx", kWebAdminErrorMark, kWebAdminErrorMark},
      {"/index.html?x", kWebAdminErrorMark, kWebAdminErrorMark},
      {"/main.html?anything", kWebAdminLoginMark, "MAIN main.html?anything<script type=\"text/javascript\">setupAllTabs();"},
      {"/map.html", kWebAdminLoginMark, kWebAdminErrorMark},  // no builder yet
      {"/dynamicImage.jpg?PerDay", kWebAdminLoginMark, kWebAdminErrorMark},
      {"/other.html", kWebAdminErrorMark, kWebAdminErrorMark},
      {"/data/x.css", kWebAdminErrorMark, kWebAdminErrorMark},
      {"/data/../x", kWebAdminErrorMark, kWebAdminErrorMark},
      {"/data/%2e%2e/x", kWebAdminErrorMark, kWebAdminErrorMark},
      {"/data/css//luna/tab.css", kWebAdminErrorMark, kWebAdminErrorMark},
  };
  TAdminClient Visitor;
  TAdminClient Operator{"10.0.0.2", "", ""};
  LogIn(Operator);
  for (const Case& Each : kCases) {
    for (TAdminClient* Client : {&Visitor, &Operator}) {
      const test::THTTPTestAnswer Answer = Ask(test::HTTPGet(Each.Page), *Client);
      // The status check below compares pointers, not texts, so a case that expects the error page
      // has to name kWebAdminErrorMark itself.
      const char* Expected = Client == &Visitor ? Each.LoggedOut : Each.LoggedIn;
      // The error page is sent with the status it names.
      EXPECT_EQ(Answer.StatusLine, Expected == kWebAdminErrorMark ? "HTTP/1.1 404 Not Found"
                                                                  : "HTTP/1.1 200 OK")
          << Each.Page;
      EXPECT_NE(Answer.Body.find(Expected), std::string::npos) << Each.Page << " " << Expected;
      // The page end closes every HTML page once.
      if (Answer.Header("Content-Type") == "text/html") {
        // The closing tag has 7 characters and the line end 2, which makes 9. Error pages for
        // missing style sheets are left out here, because they are sent as text/css.
        EXPECT_EQ(Answer.Body.substr(Answer.Body.size() - 9), "</html>\r\n") << Each.Page;
      }
    }
  }
}

// The visitor never logs in, so static files must be served without a session. A missing file
// keeps the content type of its extension although its body is the HTML error page.
TEST_F(WebAdminTest, StaticFiles) {
  TAdminClient Visitor;
  test::THTTPTestAnswer Answer = Ask(test::HTTPGet("/data/css/luna/tab.css"), Visitor);
  EXPECT_EQ(Answer.StatusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(Answer.Header("Content-Type"), "text/css");
  EXPECT_EQ(Answer.Header("Cache-Control"), "");
  EXPECT_EQ(Answer.Body, kWebAdminTestStyleSheet);
  Answer = Ask(test::HTTPGet("/data/js/tabpane.js"), Visitor);
  EXPECT_EQ(Answer.Header("Content-Type"), "text/javascript");

  Answer = Ask(test::HTTPGet("/data/x.css"), Visitor);
  EXPECT_EQ(Answer.StatusLine, "HTTP/1.1 404 Not Found");
  EXPECT_EQ(Answer.Header("Content-Type"), "text/css");
  EXPECT_NE(Answer.Body.find("<b>data/x.css</b>"), std::string::npos);
  // Paths of a page one folder down reach the root.
  EXPECT_NE(Answer.Body.find("src=\"../data/img/MenuBackground4_Small.jpg\""), std::string::npos);
}

TEST_F(WebAdminTest, WithoutPackageEveryStaticFileIsTheErrorPage) {
  test::TempDir Empty;
  // Never started, so it has no listening socket; requests can be handed to its server all the
  // same.
  TWebAdminComponent Bare(Host, Empty.path().string() + "/");
  EXPECT_FALSE(Bare.PackageOpened());
  THTTPParser Parser;
  Parser.Append(test::HTTPGet("/data/css/luna/tab.css"));
  THTTPParseStep Step = Parser.Next();
  std::string Got;
  // Got can be captured by reference because the answer has to be there when HandleRequest
  // returns: nothing is polled afterwards.
  Bare.HTTPServer().HandleRequest(std::get<THTTPRequest>(Step), "10.0.0.1",
                                  [&Got](std::string Response) { Got = Response; });
  const std::vector<test::THTTPTestAnswer> Answers = test::SplitHTTPAnswers(Got);
  ASSERT_EQ(Answers.size(), 1u);
  EXPECT_EQ(Answers[0].Header("Content-Type"), "text/css");
  EXPECT_NE(Answers[0].Body.find(kWebAdminErrorMark), std::string::npos);
}

TEST_F(WebAdminTest, ErrorPageEscapesThePageName) {
  TAdminClient Visitor;
  const test::THTTPTestAnswer Answer =
      Ask("GET /x\"><script>alert(1)</script> HTTP/1.1\r\n\r\n", Visitor);
  // The quote and the angle brackets of the path must come back as entities, so that the browser
  // shows the name as text and runs no script from it.
  EXPECT_NE(Answer.Body.find("<b>x&quot;&gt;&lt;script&gt;alert(1)&lt;/script&gt;</b>"),
            std::string::npos);
  EXPECT_EQ(Answer.Body.find("<script>alert"), std::string::npos);
}

TEST_F(WebAdminTest, CreationTimeReplacedWithoutPageEnd) {
  TAdminClient Operator;
  LogIn(Operator);
  const test::THTTPTestAnswer Answer = Ask(test::HTTPGet("/statistics.html"), Operator);
  // regex_match has to cover the whole body, so a page end after the text would fail it. "took
  // Created in 0.42 ms." matches, the last full stop being the page's own.
  EXPECT_TRUE(std::regex_match(Answer.Body, std::regex("took Created in [0-9]+\\.[0-9]{2} ms\\.")))
      << Answer.Body;
  EXPECT_EQ(Answer.StatusLine, "HTTP/1.1 200 OK");
}

TEST_F(WebAdminTest, PostsNeedTheFormToken) {
  TAdminClient Operator;
  LogIn(Operator);
  test::THTTPTestAnswer Answer = Ask(test::HTTPPost("/main.html", "a=1"), Operator);
  EXPECT_EQ(Answer.StatusLine, "HTTP/1.1 403 Access Denied");
  EXPECT_EQ(Answer.Body, "TownSquare: form token missing or wrong");
  // The token is accepted as the second field too, and the handler gets the posted text with the
  // token still in it.
  Answer = Ask(test::HTTPPost("/main.html", "a=1&csrf=" + Operator.FormToken), Operator);
  EXPECT_NE(Answer.Body.find("MAIN main.html posted a=1&csrf="), std::string::npos);
  // Not logged in: the login page; an unknown page: the error page.
  TAdminClient Visitor;
  // The login is checked before the token: a visitor who sends no token gets the login page and
  // not the 403 answer.
  EXPECT_NE(Ask(test::HTTPPost("/main.html", "a=1"), Visitor).Body.find(kWebAdminLoginMark),
            std::string::npos);
  // This post has no token either, yet it ends at the error page, so the page name is looked up
  // before the token is checked.
  EXPECT_NE(Ask(test::HTTPPost("/dynamicImage.jpg", ""), Operator).Body.find(kWebAdminErrorMark),
            std::string::npos);
}

TEST_F(WebAdminTest, LogoutIsAPostOfTheTokenAndEndsTheSession) {
  TAdminClient Operator;
  LogIn(Operator);
  const std::string LoggedInCookie = Operator.Cookie;
  Host.Lines.clear();
  EXPECT_EQ(Ask(test::HTTPPost("/logout.html", "csrf=wrong"), Operator).StatusLine,
            "HTTP/1.1 403 Access Denied");
  EXPECT_EQ(Host.Lines, std::vector<std::string>{"WebAdmin: \"10.0.0.1\" sent \"logout.html\" "
                                                 "without a valid form token"});
  // A GET with the token in its URL (an old link, a browser's history) changes nothing.
  EXPECT_NE(Ask(test::HTTPGet("/logout.html?csrf=" + Operator.FormToken), Operator)
                .Body.find(kWebAdminIndexMark),
            std::string::npos);
  // A kept cookie shows that the session was neither ended nor renewed by the GET.
  EXPECT_EQ(Operator.Cookie, LoggedInCookie);
  EXPECT_TRUE(Admin->UserDataBase().FindUser("admin")->LoggedIn);
  const test::THTTPTestAnswer Answer =
      Ask(test::HTTPPost("/logout.html", "csrf=" + Operator.FormToken), Operator);
  EXPECT_NE(Answer.Body.find(kWebAdminLoginMark), std::string::npos);
  EXPECT_NE(Operator.Cookie, LoggedInCookie);
  EXPECT_FALSE(Admin->UserDataBase().FindUser("admin")->LoggedIn);
  EXPECT_EQ(Host.Lines.back(), "WebAdmin: User \"admin\" has logged out!");
  // Putting the old cookie back plays a browser that kept it. The login page shows that the
  // session has ended on the server and not just in the client.
  Operator.Cookie = LoggedInCookie;
  EXPECT_NE(Ask(test::HTTPGet("/"), Operator).Body.find(kWebAdminLoginMark), std::string::npos);
}

// The cases run in order with one client, and each posts the token that the previous answer left
// in it. The successful login comes last, since the checks after the loop use its session. The
// three refusals before it stay below the four after which ThrottlePerAddress finds the address
// refused.
TEST_F(WebAdminTest, LoginCases) {
  struct Case {
    const char* User;
    const char* Password;
    const char* Message;  // on the page
    const char* LogLine;  // empty: none
  };
  const Case kCases[] = {
      {"+", "x", "Please enter the right username",
       "WebAdmin: \"10.0.0.1\" tried to login without a user name"},
      {"bob", "x", "Please enter the right username",
       "WebAdmin: \"10.0.0.1\" tried to login with unkown user \"bob\""},
      {"admin", "wrong", "The password is wrong",
       "WebAdmin: \"10.0.0.1\" tried to login with \"admin\" with invalid password"},
      {"+admin+", kWebAdminTestPassword, kWebAdminIndexMark, "WebAdmin: \"10.0.0.1\" is logged in as \"admin\""},
  };
  TAdminClient Client;
  for (const Case& Each : kCases) {
    Host.Lines.clear();
    const test::THTTPTestAnswer Answer = LogIn(Client, Each.User, Each.Password);
    EXPECT_NE(Answer.Body.find(Each.Message), std::string::npos) << Each.User;
    if (std::string(Each.Message) != kWebAdminIndexMark) {
      EXPECT_NE(Answer.Body.find("<font color=\"#FF4F4F\"><b>" + std::string(Each.Message)),
                std::string::npos);
    }
    EXPECT_EQ(Host.Lines, std::string(Each.LogLine).empty() ? std::vector<std::string>()
                                                            : std::vector<std::string>{Each.LogLine})
        << Each.User;
  }
  // A reference into the user data base, so the checks after the second login see the changed
  // entry.
  TDataBaseEntry& User = *Admin->UserDataBase().FindUser("admin");
  EXPECT_TRUE(User.LoggedIn);
  // Four tries leave one entry, so refused logins do not enter the history.
  ASSERT_EQ(User.LoginHistory.size(), 1u);
  EXPECT_EQ(User.LoginHistory[0].IPText, "10.0.0.1");
  // The session list is searched by cookie value, so this is the session behind the cookie that
  // the successful login left in Client.
  const TRegisteredIPListEntry* Session = Admin->HTTPServer().IPList().Find(Client.Cookie);
  ASSERT_NE(Session, nullptr);
  EXPECT_EQ(Session->UserName, "admin");
  EXPECT_EQ(Session->Rights, 40);

  // The account is logged in: another client's correct login starts a working session and ends
  // the earlier one, which then gets the login page.
  TAdminClient Other{"10.0.0.2", "", ""};
  Host.Lines.clear();
  const test::THTTPTestAnswer Again = LogIn(Other);
  EXPECT_NE(Again.Body.find(kWebAdminIndexMark), std::string::npos);
  EXPECT_EQ(Host.Lines,
            (std::vector<std::string>{
                "WebAdmin: The session of \"admin\" from \"10.0.0.1\" was ended by a new login",
                "WebAdmin: \"10.0.0.2\" is logged in as \"admin\""}));
  EXPECT_EQ(Admin->HTTPServer().IPList().Find(Other.Cookie)->Rights, 40);
  EXPECT_NE(Ask(test::HTTPGet("/main.html"), Other).Body.find("MAIN main.html"), std::string::npos);
  // Null means that the earlier session has left the list altogether, not that it merely lost its
  // rights.
  EXPECT_EQ(Admin->HTTPServer().IPList().Find(Client.Cookie), nullptr);
  EXPECT_NE(Ask(test::HTTPGet("/main.html"), Client).Body.find(kWebAdminLoginMark),
            std::string::npos);
  ASSERT_EQ(User.LoginHistory.size(), 2u);
  // -1 stands for a login that is still open: the new login has closed the first entry and opened
  // the second.
  EXPECT_NE(User.LoginHistory[0].LogoutTime, -1);
  EXPECT_EQ(User.LoginHistory[1].IPText, "10.0.0.2");
  EXPECT_EQ(User.LoginHistory[1].LogoutTime, -1);
  EXPECT_TRUE(User.LoggedIn);

  // The password shows nowhere.
  for (const std::string& Line : Host.Lines) EXPECT_EQ(Line.find(kWebAdminTestPassword), std::string::npos);
  for (const std::string& Body : Bodies) EXPECT_EQ(Body.find(kWebAdminTestPassword), std::string::npos);
  // The server keeps a log of its own beside the host's lines; the posted form must not turn up in
  // its headers or paths.
  for (const THTTPServerLogEntry& Entry : Admin->HTTPServer().HTTPServerLog().Entries()) {
    EXPECT_EQ(Entry.Header.find(kWebAdminTestPassword), std::string::npos);
    EXPECT_EQ(Entry.Path.find(kWebAdminTestPassword), std::string::npos);
  }
}

TEST_F(WebAdminTest, LoginRenewsTheSessionAndNeedsTheFormToken) {
  TAdminClient Client;
  Ask(test::HTTPGet("/"), Client);
  const std::string Before = Client.Cookie;
  // Without the token: the login page again, saying why, with a fresh session, unverified.
  Client.FormToken = "forged";
  Host.Lines.clear();
  // The forged token is not empty, so LogIn fetches no page and posts it together with the right
  // password.
  test::THTTPTestAnswer Answer = LogIn(Client);
  EXPECT_NE(Answer.Body.find(kWebAdminLoginMark), std::string::npos);
  EXPECT_NE(Answer.Body.find(kExpiredLoginFormText), std::string::npos);
  EXPECT_EQ(Host.Lines,
            std::vector<std::string>{"WebAdmin: \"10.0.0.1\" sent a login form that has expired"});
  EXPECT_NE(Client.Cookie, Before);
  // The token is checked before the password, so the verifier was never called.
  EXPECT_EQ(Checks, 0);
  const std::string Fresh = Client.Cookie;
  // The refused answer carried a new cookie and token, so this try works without opening the login
  // page again.
  Answer = LogIn(Client);
  EXPECT_NE(Answer.Body.find(kWebAdminIndexMark), std::string::npos);
  EXPECT_NE(Client.Cookie, Fresh);
  // The session from before the login is gone and has not been raised to a logged-in one, so a
  // cookie known beforehand is of no use afterwards.
  EXPECT_EQ(Admin->HTTPServer().IPList().Find(Fresh), nullptr);
}

// Over real sockets, as a browser that lost its cookie and a second browser meet the server.
TEST_F(WebAdminTest, OverSocketsASecondLoginReachesThePagesAndOnlyAPostLogsOut) {
  const auto LogInOverSocket = [this](TAdminClient& Client) {
    AskOverSocket(test::HTTPGet("/"), Client);
    return AskOverSocket(test::HTTPPost("/login.html", LoginData(Client, "admin",
                                                                 kWebAdminTestPassword)),
                         Client);
  };
  TAdminClient First{"127.0.0.1", "", ""};
  EXPECT_NE(LogInOverSocket(First).Body.find(kWebAdminIndexMark), std::string::npos);
  EXPECT_NE(AskOverSocket(test::HTTPGet("/main.html"), First).Body.find("MAIN main.html"),
            std::string::npos);

  // A fresh cookie (closed browser, second browser) logs in and reaches the pages.
  TAdminClient Second{"127.0.0.1", "", ""};
  EXPECT_NE(LogInOverSocket(Second).Body.find(kWebAdminIndexMark), std::string::npos);
  EXPECT_NE(Second.Cookie, First.Cookie);
  EXPECT_NE(AskOverSocket(test::HTTPGet("/main.html"), Second).Body.find("MAIN main.html"),
            std::string::npos);
  // Both logins use the one account, so the second has ended the first one's session.
  EXPECT_NE(AskOverSocket(test::HTTPGet("/main.html"), First).Body.find(kWebAdminLoginMark),
            std::string::npos);

  // Logout by GET, with the token in the URL, changes nothing.
  const std::string Cookie = Second.Cookie;
  const test::THTTPTestAnswer ByGet =
      AskOverSocket(test::HTTPGet("/logout.html?csrf=" + Second.FormToken), Second);
  EXPECT_EQ(ByGet.StatusLine, "HTTP/1.1 200 OK");
  // No new cookie is given, so the request for main.html below still goes out with the session
  // that logged in.
  EXPECT_EQ(ByGet.Header("Set-Cookie"), "");
  EXPECT_NE(AskOverSocket(test::HTTPGet("/main.html"), Second).Body.find("MAIN main.html"),
            std::string::npos);
  EXPECT_TRUE(Admin->UserDataBase().FindUser("admin")->LoggedIn);

  // A missing page answers 404 with the error page.
  const test::THTTPTestAnswer Missing = AskOverSocket(test::HTTPGet("/missing.html"), Second);
  EXPECT_EQ(Missing.StatusLine, "HTTP/1.1 404 Not Found");
  EXPECT_NE(Missing.Body.find(kWebAdminErrorMark), std::string::npos);

  // The POST logs out; the old cookie no longer reaches the pages.
  EXPECT_NE(AskOverSocket(test::HTTPPost("/logout.html", "csrf=" + Second.FormToken), Second)
                .Body.find(kWebAdminLoginMark),
            std::string::npos);
  EXPECT_FALSE(Admin->UserDataBase().FindUser("admin")->LoggedIn);
  Second.Cookie = Cookie;
  EXPECT_NE(AskOverSocket(test::HTTPGet("/main.html"), Second).Body.find(kWebAdminLoginMark),
            std::string::npos);
}

// Here the verifier checks against the real hash. The first password differs in the case of one
// letter only, and the second login posts the token that the refusal returned.
TEST_F(WebAdminTest, RealPasswordVerification) {
  RealCheck = true;
  TAdminClient Client;
  EXPECT_NE(LogIn(Client, "admin", "secret-7").Body.find("The password is wrong"), std::string::npos);
  EXPECT_NE(LogIn(Client).Body.find(kWebAdminIndexMark), std::string::npos);
}

// Works without the fixture because Start itself is tested. A refused start must leave the
// component usable: after three refusals the same object still starts on a free port.
TEST(WebAdminStart, RefusesMissingHashAndTakenPort) {
  TFakeWebAdminHost Host;
  test::TempDir Folder;
  TWebAdminComponent Admin(Host, Folder.path().string() + "/");
  EXPECT_FALSE(Admin.Start(0, "admin", ""));
  // A text that is no hash counts like an empty one, so both calls log the same line.
  EXPECT_FALSE(Admin.Start(0, "admin", "clear text"));
  EXPECT_EQ(Host.Lines, std::vector<std::string>(2, "WebAdmin: no password set"));
  EXPECT_FALSE(Admin.HTTPServer().Running());
  // Another server takes a port first, which makes sure that the number tried below is in use.
  THTTPServer Taken;
  Taken.Start(0, "127.0.0.1");
  EXPECT_FALSE(Admin.Start(Taken.ServerPort(), "admin", TestPasswordHash(), "127.0.0.1"));
  // The address, the port and the system's reason.
  EXPECT_EQ(Host.Lines.back(), "WebAdmin: The web administration cannot listen on TCP port " +
                                   std::to_string(Taken.ServerPort()) + " of 127.0.0.1: " +
                                   std::system_category().message(EADDRINUSE));
  EXPECT_TRUE(Admin.Start(0, "admin", TestPasswordHash(), "127.0.0.1"));
  // Start was given port 0, and the line has to name the port that the system chose.
  EXPECT_EQ(Host.Lines.back(), "WebAdmin: Listening on TCP port " +
                                   std::to_string(Admin.HTTPServer().ServerPort()) + " of 127.0.0.1");
}

TEST(WebAdminPassword, HashesVerifyOnlyTheirPassword) {
  const std::string& Hash = TestPasswordHash();
  EXPECT_EQ(Hash.find(kWebAdminTestPassword), std::string::npos);
  EXPECT_TRUE(IsWebAdminPasswordHash(Hash));
  EXPECT_TRUE(VerifyWebAdminPassword(Hash, kWebAdminTestPassword));
  EXPECT_FALSE(VerifyWebAdminPassword(Hash, "secret-7"));
  // An empty hash must match no password, not even the right one.
  EXPECT_FALSE(VerifyWebAdminPassword("", kWebAdminTestPassword));
}

TEST_F(WebAdminTest, ThrottlePerAddress) {
  // Time stands under the test's control, so the waiting period can be skipped instead of slept
  // through.
  test::TTestLocalClock Clock(46372.5);
  TAdminClient Client;
  // Four wrong passwords from one address use up its attempts; the fifth login is refused although
  // its password is right.
  for (int Failure = 0; Failure < 4; ++Failure) {
    EXPECT_NE(LogIn(Client, "admin", "wrong").Body.find("The password is wrong"), std::string::npos);
  }
  EXPECT_EQ(Checks, 4);
  Host.Lines.clear();
  EXPECT_NE(LogIn(Client).Body.find("Too many failed logins. Please try again later"),
            std::string::npos);
  EXPECT_EQ(Checks, 4);  // refused unverified
  EXPECT_EQ(Host.Lines, std::vector<std::string>{"WebAdmin: \"10.0.0.1\" tried to login too often"});

  // The same account is still open to another address, so the count belongs to the address and not
  // to the user.
  TAdminClient Elsewhere{"10.0.0.2", "", ""};
  EXPECT_NE(LogIn(Elsewhere).Body.find(kWebAdminIndexMark), std::string::npos);
  EXPECT_EQ(Checks, 5);
  Ask(test::HTTPPost("/logout.html", "csrf=" + Elsewhere.FormToken), Elsewhere);

  // After 61 seconds the address may try again, and the successful login puts its attempts back to
  // the full number.
  Clock.AdvanceSeconds(61);
  EXPECT_NE(LogIn(Client).Body.find(kWebAdminIndexMark), std::string::npos);
  EXPECT_EQ(Admin->HTTPServer().IPList().Attempts("10.0.0.1").AttemptsLeft, kLoginAttempts);
}

TEST_F(WebAdminTest, HeldVerificationLetsOtherRequestsThrough) {
  TAdminClient Client;
  Ask(test::HTTPGet("/"), Client);
  Hold = true;
  const std::shared_ptr<std::string> Pending =
      Submit(test::HTTPPost("/login.html", LoginData(Client, "admin", kWebAdminTestPassword)), Client);
  // Once the count is 1 the worker stands in the verifier, so the login cannot have been answered
  // when Pending is checked below.
  ASSERT_TRUE(test::PollNetworkUntil([&] { return Checks == 1; }));
  TAdminClient Other{"10.0.0.2", "", ""};
  // A static file is answered while the password check waits, which shows that the check does not
  // block the serving of requests.
  EXPECT_NE(Ask(test::HTTPGet("/data/css/luna/tab.css"), Other).Body, "");
  EXPECT_TRUE(Pending->empty());
  Release.set_value();
  EXPECT_NE(Await(Pending, Client).Body.find(kWebAdminIndexMark), std::string::npos);
}

TEST_F(WebAdminTest, WaitingLoginsAreCapped) {
  Hold = true;
  // One client more than may wait, each with its own address, so that the throttle per address
  // does not refuse any of them first.
  std::vector<TAdminClient> Clients(kMaxWaitingLogins + 1);
  std::vector<std::shared_ptr<std::string>> Pending;
  for (size_t Index = 0; Index < Clients.size(); ++Index) {
    Clients[Index].IP = "10.0.1." + std::to_string(Index);
    Ask(test::HTTPGet("/"), Clients[Index]);
    Pending.push_back(Submit(
        test::HTTPPost("/login.html", LoginData(Clients[Index], "admin", "wrong")), Clients[Index]));
  }
  // The login over the limit is answered straight away, without any polling. Its client has index
  // 8, which is why its address ends in .8 in the log line below.
  const std::vector<test::THTTPTestAnswer> Last = test::SplitHTTPAnswers(*Pending.back());
  ASSERT_EQ(Last.size(), 1u);
  EXPECT_EQ(Last[0].StatusLine, "HTTP/1.1 503 Service Unavailable");
  EXPECT_EQ(Host.Lines.back(), "WebAdmin: \"10.0.1.8\" could not login: too many logins waiting");
  // One release frees the held check and those behind it, and each waiting login must then get an
  // answer of its own.
  Release.set_value();
  for (size_t Index = 0; Index < kMaxWaitingLogins; ++Index) {
    EXPECT_NE(Await(Pending[Index], Clients[Index]).Body.find("The password is wrong"),
              std::string::npos);
  }
}

}  // namespace
}  // namespace qorvex
