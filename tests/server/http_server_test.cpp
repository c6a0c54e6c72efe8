/*
 * Drives the HTTP server over real loopback connections, from raw bytes sent to answers split back
 * into status line, headers and body. The fixture's handlers record what reached them, so a test
 * can tell a request refused by the server itself from one that was handled. Tests cover framing
 * of requests, refusals, connection limits, time-outs, sessions and logging. Answers are counted
 * from the start of a connection, so a client that reads twice must ask for the running total.
 */
#include "server/http_server.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "http_test_client.h"
#include "support/net_poll.h"

namespace qorvex {
namespace {

using test::HTTPGet;
using test::HTTPPost;
using test::THTTPTestAnswer;
using test::THTTPTestClient;

// A server on a free loopback port whose handlers record each page and answer with its name;
// "login.html" starts a session and "big.html" answers 4 MiB.
class HttpServerTest : public ::testing::Test {
 protected:
  HttpServerTest() {
    Server.OnHTTPGetPage = [this](const THTTPRequest& Request, THTTPPageAnswer& Answer) {
      Pages.push_back("GET " + Request.Page);
      // Recorded before the handler starts or ends a session, so a login request itself shows
      // "none".
      Sessions.push_back(Answer.Session ? Answer.Session->SessionToken : "none");
      if (Request.Page == "login.html") Answer.StartSession();
      if (Request.Page == "logout.html") Answer.EndSession();
      Answer.ResponseData =
          Request.Page == "big.html" ? std::string(4 << 20, 'x') : "page " + Request.Page;
    };
    Server.OnHTTPPostPage = [this](const THTTPRequest& Request, THTTPPageAnswer& Answer) {
      Pages.push_back("POST " + Request.Page + " " + Request.PostedData);
      Answer.ResponseData = "posted " + Request.PostedData;
    };
    // Port 0 lets the system choose a free port, which Port() then reports.
    Server.Start(0, "127.0.0.1");
  }

  uint16_t Port() const { return Server.ServerPort(); }

  THTTPServer Server;
  std::vector<std::string> Pages;
  std::vector<std::string> Sessions;
};

// Bytes left over after the first head must be kept and read as the next request.
TEST_F(HttpServerTest, TwoRequestsInOneWriteAreAnsweredInOrder) {
  THTTPTestClient Client(Port());
  Client.Send(HTTPGet("/one.html") + HTTPGet("/two.html"));
  const std::vector<THTTPTestAnswer> Answers = Client.ReadAnswers(2);
  ASSERT_EQ(Answers.size(), 2u);
  EXPECT_EQ(Answers[0].Body, "page one.html");
  EXPECT_EQ(Answers[1].Body, "page two.html");
  EXPECT_EQ(Answers[0].StatusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(Answers[0].Header("X-Frame-Options"), "SAMEORIGIN");
  EXPECT_EQ(Server.HTTPGetRequestCount(), 2u);
}

TEST_F(HttpServerTest, PostBodyInSecondWriteIsAnsweredWhenItArrives) {
  THTTPTestClient Client(Port());
  const std::string Post = HTTPPost("/form.html", "a=1&b=2");
  // Holds back the last three of the seven body bytes, so the server has the whole head but only
  // "a=1&" of the body.
  Client.Send(Post.substr(0, Post.size() - 3));
  // Here the time-out is the expected result: the handler must not run while the body is
  // incomplete.
  EXPECT_FALSE(test::PollNetworkUntil([&] { return !Pages.empty(); },
                                      std::chrono::milliseconds(50)));
  Client.Send(Post.substr(Post.size() - 3));
  const std::vector<THTTPTestAnswer> Answers = Client.ReadAnswers(1);
  ASSERT_EQ(Answers.size(), 1u);
  EXPECT_EQ(Answers[0].Body, "posted a=1&b=2");
  EXPECT_EQ(Pages, std::vector<std::string>{"POST form.html a=1&b=2"});
  EXPECT_EQ(Server.HTTPPostRequestCount(), 1u);
}

// Each case gets its own connection, which the server must close whether or not it answers first.
TEST_F(HttpServerTest, RefusedRequestsAnswerAndClose) {
  struct Case {
    std::string Request;
    std::string StatusLine;  // empty: closed without answer
    std::string Body;
  };
  const std::string NoLength = "POST /x.html HTTP/1.1\r\nHost: h\r\n\r\n";
  // Transfer-Encoding is refused even beside a valid Content-Length. The answer quotes just the
  // head, so the expected body drops the last three bytes.
  const std::string Chunked =
      "POST /x.html HTTP/1.1\r\nTransfer-Encoding: chunked\r\nContent-Length: 3\r\n\r\nabc";
  // Two different lengths would leave the end of the body ambiguous, so neither is used.
  const std::string Twice = "POST /x.html HTTP/1.1\r\nContent-Length: 3\r\nContent-Length: 4\r\n\r\n";
  const std::string NotHttp = "GET /x.html\r\n\r\n";
  // HTTP in the Host line gets this past the check that NotHttp fails, and the incomplete request
  // line is then refused with another message.
  const std::string OneWord = "GET\r\nHost: HTTP\r\n\r\n";
  // 5 + 5980 + 13 makes 5998 bytes. The head is complete but longer than 5000, so finding its end
  // must not excuse its length.
  const std::string LongHead = "GET /" + std::string(6000 - 20, 'a') + " HTTP/1.1\r\n\r\n";
  const Case kCases[] = {
      {NoLength, "HTTP/1.1 400 Bad Request",
       "TownSquare: invalid or missing Content-Length:\r\n" + NoLength},
      {Chunked, "HTTP/1.1 400 Bad Request",
       "TownSquare: invalid or missing Content-Length:\r\n" + Chunked.substr(0, Chunked.size() - 3)},
      {Twice, "HTTP/1.1 400 Bad Request", "TownSquare: invalid or missing Content-Length:\r\n" + Twice},
      {"PUT /x.html HTTP/1.1\r\n\r\n", "HTTP/1.1 501 Not Implemented",
       "TownSquare: method PUT unsupported"},
      {NotHttp, "HTTP/1.1 400 Bad Request", "TownSquare: not a HTTP request:\r\n" + NotHttp},
      {OneWord, "HTTP/1.1 400 Bad Request", "TownSquare: invalid HTTP request:\r\n" + OneWord},
      {"POST /x.html HTTP/1.1\r\nContent-Length: 1000000000\r\n\r\n",
       "HTTP/1.1 413 Payload Too Large", "TownSquare: request body too large"},
      {"POST /x.html HTTP/1.1\r\nContent-Length: 65537\r\n\r\n", "HTTP/1.1 413 Payload Too Large",
       "TownSquare: request body too large"},
      {"GET /" + std::string(5001, 'a'), "", ""},  // no head end within 5000 bytes
      {LongHead, "", ""},                          // 6000 bytes with their end in one write
  };
  for (const Case& Each : kCases) {
    THTTPTestClient Client(Port());
    Client.Send(Each.Request);
    EXPECT_TRUE(Client.WaitClosed()) << Each.Request.substr(0, 60);
    const std::vector<THTTPTestAnswer> Answers = test::SplitHTTPAnswers(Client.Received());
    if (Each.StatusLine.empty()) {
      EXPECT_EQ(Client.Received(), "") << Each.Request.substr(0, 60);
      continue;
    }
    ASSERT_EQ(Answers.size(), 1u) << Each.Request;
    EXPECT_EQ(Answers[0].StatusLine, Each.StatusLine) << Each.Request;
    EXPECT_EQ(Answers[0].Body, Each.Body) << Each.Request;
    EXPECT_EQ(Answers[0].Header("Content-Type"), "text/plain");
  }
  // No refused request may reach a handler.
  EXPECT_TRUE(Pages.empty());
}

TEST_F(HttpServerTest, AcceptedHeadersAnyCaseAndBlanks) {
  // Header names match in any case and blanks around the number are ignored. A Content-Length
  // inside another header's value does not count, so the third body has 2 bytes, not 9. Empty
  // lines before a request are skipped.
  const std::pair<std::string, std::string> kCases[] = {
      {"POST /f.html HTTP/1.1\r\ncontent-length: 3\r\n\r\nabc", "posted abc"},
      {"POST /f.html HTTP/1.1\r\nCONTENT-LENGTH:   3  \r\n\r\nabc", "posted abc"},
      {"POST /f.html HTTP/1.1\r\nX-Note: Content-Length: 9\r\nContent-Length: 2\r\n\r\nab",
       "posted ab"},
      {"\r\n\r\nGET /a%20b.html HTTP/1.1\r\n\r\n", "page a b.html"},
  };
  for (const auto& [Request, Body] : kCases) {
    THTTPTestClient Client(Port());
    Client.Send(Request);
    const std::vector<THTTPTestAnswer> Answers = Client.ReadAnswers(1);
    ASSERT_EQ(Answers.size(), 1u) << Request;
    EXPECT_EQ(Answers[0].Body, Body);
  }
}

// A HEAD request is not counted as a GET either.
TEST_F(HttpServerTest, HeadAnswersEmptyWithoutHandler) {
  THTTPTestClient Client(Port());
  Client.Send("HEAD /index.html HTTP/1.1\r\n\r\n");
  const std::vector<THTTPTestAnswer> Answers = Client.ReadAnswers(1);
  ASSERT_EQ(Answers.size(), 1u);
  EXPECT_EQ(Answers[0].StatusLine, "HTTP/1.1 200 OK");
  EXPECT_EQ(Answers[0].Header("Content-Length"), "0");
  EXPECT_TRUE(Pages.empty());
  EXPECT_EQ(Server.HTTPGetRequestCount(), 0u);
}

TEST_F(HttpServerTest, ConnectionCloseClosesAfterTheAnswer) {
  THTTPTestClient Client(Port());
  // Both requests arrive in one write, so the second is already there when the first asks to
  // close; it must stay unanswered.
  Client.Send(HTTPGet("/a.html", "Connection: Close\r\n") + HTTPGet("/b.html"));
  EXPECT_TRUE(Client.WaitClosed());
  const std::vector<THTTPTestAnswer> Answers = test::SplitHTTPAnswers(Client.Received());
  ASSERT_EQ(Answers.size(), 1u);
  EXPECT_EQ(Answers[0].Body, "page a.html");
}

// Four addresses with 16 connections each reach the total of 64, so both limits can be tested
// apart.
TEST_F(HttpServerTest, ConnectionLimits) {
  std::vector<std::unique_ptr<THTTPTestClient>> Clients;
  for (const char* Source : {"127.0.0.1", "127.0.0.2", "127.0.0.3", "127.0.0.4"}) {
    for (size_t Index = 0; Index < kMaxHTTPConnectionsPerAddress; ++Index) {
      Clients.push_back(std::make_unique<THTTPTestClient>(Port(), Source));
    }
  }
  ASSERT_TRUE(test::PollNetworkUntil([&] { return Server.ConnectionCount() == 64; }));
  // This address has no connection yet, so only the total can refuse it.
  THTTPTestClient Extra(Port(), "127.0.0.5");
  EXPECT_TRUE(Extra.WaitClosed());
  Clients.pop_back();  // one of 127.0.0.4 leaves
  ASSERT_TRUE(test::PollNetworkUntil([&] { return Server.ConnectionCount() == 63; }));
  THTTPTestClient SeventeenthFromOne(Port(), "127.0.0.1");
  EXPECT_TRUE(SeventeenthFromOne.WaitClosed());
  THTTPTestClient Other(Port(), "127.0.0.5");
  Other.Send(HTTPGet("/ok.html"));
  EXPECT_EQ(Other.ReadAnswers(1).size(), 1u);
}

TEST_F(HttpServerTest, IdleConnectionClosesAfterIdleTime) {
  Server.SetTimeouts(std::chrono::milliseconds(100), std::chrono::seconds(30));
  THTTPTestClient Client(Port());
  // The blank line that ends the head is left out, so the request stays incomplete until the idle
  // time of 100 ms closes the connection without an answer.
  Client.Send("GET /half.html HTTP/1.1\r\n");
  EXPECT_TRUE(Client.WaitClosed());
  EXPECT_EQ(Client.Received(), "");
  EXPECT_TRUE(Pages.empty());
}

TEST_F(HttpServerTest, ReaderThatNeverReadsIsDroppedWhileOthersAreAnswered) {
  // The idle time is set long, so that the drop can only come from the 300 ms allowed for an
  // answer that makes no progress.
  Server.SetTimeouts(std::chrono::seconds(60), std::chrono::milliseconds(300));
  THTTPTestClient Stalled(Port(), "127.0.0.1", 4096);
  Stalled.Send(HTTPGet("/big.html") + HTTPGet("/big.html") + HTTPGet("/big.html"));
  // Waits until the first big page has been handled, so the other client is served while that
  // answer is pending.
  ASSERT_TRUE(test::PollNetworkUntil([&] { return !Pages.empty(); }));
  THTTPTestClient Other(Port());
  Other.Send(HTTPGet("/small.html"));
  const std::vector<THTTPTestAnswer> Answers = Other.ReadAnswers(1);
  ASSERT_EQ(Answers.size(), 1u);
  EXPECT_EQ(Answers[0].Body, "page small.html");
  // Only the other client's connection stays.
  EXPECT_TRUE(test::PollNetworkUntil([&] { return Server.ConnectionCount() == 1; }));
  // The second and third big requests never reach the handler, because the first answer was not
  // yet sent.
  EXPECT_EQ(Pages, (std::vector<std::string>{"GET big.html", "GET small.html"}));
}

TEST_F(HttpServerTest, SessionsAreCookies) {
  THTTPTestClient First(Port());
  First.Send(HTTPGet("/login.html"));
  std::vector<THTTPTestAnswer> Answers = First.ReadAnswers(1);
  ASSERT_EQ(Answers.size(), 1u);
  const std::string Cookie = Answers[0].Header("Set-Cookie");
  ASSERT_EQ(Cookie.rfind("session=", 0), 0u) << Cookie;
  // 8 is the length of "session=", so the token runs from there to the first semicolon.
  const std::string Token = Cookie.substr(8, Cookie.find(';') - 8);
  EXPECT_EQ(Token.size(), 43u);
  // 86400 seconds are one day.
  EXPECT_EQ(Cookie.substr(Cookie.find(';')), "; Path=/; Max-Age=86400; HttpOnly; SameSite=Strict");
  ASSERT_EQ(Server.IPList().Count(), 1u);

  // The cookie finds the session; no cookie and an invented token find none, and start none.
  THTTPTestClient Second(Port());
  // The session stands second here, so the whole Cookie header has to be searched.
  First.Send(HTTPGet("/a.html", "Cookie: other=1; session=" + Token + "\r\n"));
  Second.Send(HTTPGet("/b.html", "Cookie: session=" + std::string(43, 'A') + "\r\n") +
              HTTPGet("/c.html"));
  // The login answer is still counted, so 2 means one new answer.
  EXPECT_EQ(First.ReadAnswers(2).size(), 2u);
  EXPECT_EQ(Second.ReadAnswers(2).size(), 2u);
  EXPECT_EQ(Sessions, (std::vector<std::string>{"none", Token, "none", "none"}));
  EXPECT_EQ(Server.IPList().Count(), 1u);
  // An unknown token is neither adopted nor replaced by a new session.
  EXPECT_EQ(test::SplitHTTPAnswers(Second.Received())[0].Header("Set-Cookie"), "");

  // Logging out clears the cookie.
  First.Send(HTTPGet("/logout.html", "Cookie: session=" + Token + "\r\n"));
  Answers = First.ReadAnswers(3);
  ASSERT_EQ(Answers.size(), 3u);
  EXPECT_EQ(Answers[2].Header("Set-Cookie"),
            "session=; Path=/; Max-Age=0; HttpOnly; SameSite=Strict");
  // The session is removed on the server as well, so the old token would no longer find it.
  EXPECT_EQ(Server.IPList().Count(), 0u);
}

TEST_F(HttpServerTest, RequestLogLeavesOutTheCookie) {
  THTTPTestClient Client(Port());
  Client.Send(HTTPGet("/a.html", "Cookie: session=secret\r\nUser-Agent: T\r\n"));
  ASSERT_EQ(Client.ReadAnswers(1).size(), 1u);
  const std::vector<THTTPServerLogEntry>& Log = Server.HTTPServerLog().Entries();
  ASSERT_EQ(Log.size(), 1u);
  EXPECT_EQ(Log[0].Path, "/a.html");
  EXPECT_EQ(Log[0].UserAgent, "T");
  // The cookie must not slip into the collected remaining headers either.
  EXPECT_EQ(Log[0].Header.find("secret"), std::string::npos);
}

TEST_F(HttpServerTest, HtmlBodiesGetEntitiesOthersStay) {
  // Replaces the fixture's handler with one that sends the same byte as HTML and as plain text;
  // the conversion to entities depends on the response type.
  Server.OnHTTPGetPage = [](const THTTPRequest& Request, THTTPPageAnswer& Answer) {
    Answer.ResponseData = "\xFC";
    Answer.ResponseType = Request.Page == "t.txt" ? rtText : rtHTML;
  };
  THTTPTestClient Client(Port());
  Client.Send(HTTPGet("/t.html") + HTTPGet("/t.txt"));
  const std::vector<THTTPTestAnswer> Answers = Client.ReadAnswers(2);
  ASSERT_EQ(Answers.size(), 2u);
  EXPECT_EQ(Answers[0].Body, "&uuml;");
  EXPECT_EQ(Answers[1].Body, "\xFC");
}

// Repeats the main paths with an independent client. The path reaches the handler decoded, while
// posted data arrives as sent, with + and %2B intact.
TEST_F(HttpServerTest, CurlGetPostAndCookie) {
  const std::string Base = "http://127.0.0.1:" + std::to_string(Port());
  EXPECT_EQ(test::RunCurlWhileServing(Base + "/a%20b.html"), "page a b.html");
  EXPECT_EQ(test::RunCurlWhileServing("--data 'x=1+2&y=%2B' " + Base + "/form.html"), "posted x=1+2&y=%2B");
  const std::string Head = test::RunCurlWhileServing("-i " + Base + "/login.html");
  EXPECT_NE(Head.find("HTTP/1.1 200 OK\r\n"), std::string::npos);
  // Takes the 43 token characters after "session=" out of the printed head, to be sent back by a
  // separate curl run.
  const std::string Token = Head.substr(Head.find("session=") + 8, 43);
  test::RunCurlWhileServing("-H 'Cookie: session=" + Token + "' " + Base + "/again.html");
  EXPECT_EQ(Sessions.back(), Token);
}

TEST(HttpServerStart, BindErrorNamesThePort) {
  THTTPServer First;
  First.Start(0, "127.0.0.1");
  THTTPServer Second;
  try {
    // The first server still holds this port, so Start must throw, with the port number in the
    // error text.
    Second.Start(First.ServerPort(), "127.0.0.1");
    FAIL() << "bound a taken port";
  } catch (const std::runtime_error& Error) {
    EXPECT_NE(std::string(Error.what()).find(std::to_string(First.ServerPort())),
              std::string::npos);
  }
  // A failed start must not leave the server marked as running.
  EXPECT_FALSE(Second.Running());
  First.Stop();
  EXPECT_FALSE(First.Running());
}

}  // namespace
}  // namespace qorvex
