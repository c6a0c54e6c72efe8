/*
 * Runs TQorvexMasterServer against a fake master server on the loopback address and checks the
 * requests it sends, the events it raises and the lines it logs. A test tells the fake what to
 * answer and how to end, starts a request and polls the network until the awaited state is
 * reached. The fixture keeps events and log lines in separate lists, so order is checked within
 * each but not between them. A request ends with "finished" or an error, except for a list that
 * stays incomplete, which ends with neither.
 */
#include "net/master_server.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <functional>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include "net/net_connection.h"
#include "net/server_settings.h"
#include "support/fake_master_server.h"
#include "support/master_server_replies.h"
#include "support/net_poll.h"

namespace qorvex {
namespace {

using test::MasterReply;
using test::MasterServerEntry;
using test::MasterServerEntryEvent;
using test::PollNetworkUntil;
using test::TFakeMasterServer;
using TEvents = std::vector<std::string>;
using TEnding = TFakeMasterServer::TEnding;

// The system's own message is looked up, since its wording differs between platforms.
std::string MasterErrorEvent(int Code) {
  return "error " + std::to_string(Code) + " " + std::system_category().message(Code);
}

// A server "A B" on port 16784 with a game password, its map in a folder.
TQorvexServerSettings RegisteredServerSettings() {
  TQorvexServerSettings Settings;
  Settings.ServerName = "A B";
  Settings.ServerPort = 16784;
  Settings.CurrentMap = "Maps\\M.q";
  Settings.CurrentPictures = "G";
  Settings.Password = "pw";
  Settings.MaxConnections = 32;
  Settings.MaxPlayers = 8;
  return Settings;
}

// A client of the fake master server whose events are recorded as text ("server ...", "news
// Date|Title|Text", "shout ID|Date|User|Text", "error Code Message", "finished"), its log lines
// apart.
class MasterServerTest : public ::testing::Test {
 protected:
  MasterServerTest() { MakeClient(); }
  // The resolver is not part of the client, so one set by a test would still be there for the next
  // test if it were not cleared.
  ~MasterServerTest() override { SetNetResolverForTests({}); }

  void MakeClient() {
    Client = std::make_unique<TQorvexMasterServer>();
    // The client keeps the pointer and reads through it when a request starts, so tests can change
    // Address in place. Whatever is set here must live as long as requests can start.
    Client->SetAddress(&Address);
    Client->OnServerReceived = [this](TQorvexMasterServer&, const std::string& Name,
                                      const std::string& Host, const std::string& Port,
                                      const std::string& Map, const std::string& Gallery,
                                      bool HasPassword) {
      Events.push_back(test::MasterServerEvent(Name, Host, Port, Map, Gallery, HasPassword));
      // OnEvent may free the client that holds this handler, so the event is recorded first and
      // nothing follows the call.
      if (OnEvent) OnEvent();
    };
    Client->OnNewsReceived = [this](TQorvexMasterServer&, const std::string& Date,
                                    const std::string& Title, const std::string& Text) {
      Events.push_back("news " + Date + "|" + Title + "|" + Text);
    };
    Client->OnError = [this](TQorvexMasterServer&, int Code, const std::string& Message) {
      Events.push_back("error " + std::to_string(Code) + " " + Message);
    };
    Client->OnFinished = [this](TQorvexMasterServer&) { Events.push_back("finished"); };
    Client->OnLog = [this](const std::string& Text) { Logs.push_back(Text); };
    Client->ShoutBox().OnShoutAdded = [this](TQorvexShoutBox&, const std::string& ID,
                                             const std::string& Date, const std::string& User,
                                             const std::string& Text) {
      Events.push_back("shout " + ID + "|" + Date + "|" + User + "|" + Text);
    };
  }

  // Looks at the last event only. Events must be cleared before a second request is awaited, or
  // the end of the first one counts for it. An incomplete list never makes this true, so such
  // tests wait for something else.
  bool Ended() const {
    return !Events.empty() && (Events.back() == "finished" || Events.back().starts_with("error"));
  }
  // Polls until the request in progress has ended; then forgets the events and logs seen.
  void FinishRequest() {
    // A failed ASSERT leaves just this helper: the lists then keep their contents and the calling
    // test runs on.
    ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
    Events.clear();
    Logs.clear();
  }

  TFakeMasterServer Fake;
  // Takes the fake's port, so Fake must be declared, and thereby built, before it.
  TMasterServerAddress Address{"127.0.0.1", Fake.Port()};
  TQorvexServerSettings Settings = RegisteredServerSettings();
  std::unique_ptr<TQorvexMasterServer> Client;
  TEvents Events;
  TEvents Logs;
  std::function<void()> OnEvent;
};

// How a test starts a request of each mode.
void StartRegisterServer(TQorvexMasterServer& Master, const TQorvexServerSettings& Server) {
  // These starters share one signature, needed or not, so that a plain function pointer in
  // MasterModeCase can hold each of them.
  Master.RegisterServer(Server);
}
void StartRequestServers(TQorvexMasterServer& Master, const TQorvexServerSettings&) {
  Master.RequestServers();
}
void StartUnRegisterServer(TQorvexMasterServer& Master, const TQorvexServerSettings& Server) {
  Master.UnRegisterServer(Server);
}
void StartRequestNews(TQorvexMasterServer& Master, const TQorvexServerSettings&) {
  Master.RequestNews();
}
void StartRequestShouts(TQorvexMasterServer& Master, const TQorvexServerSettings&) {
  Master.RequestShouts();
}
void StartShout(TQorvexMasterServer& Master, const TQorvexServerSettings&) {
  // The texts are fixed because the expected body and its length of 40 are written out in
  // MasterModeCases.
  Master.Shout("Me", "Hi");
}

// Each mode's request, exactly, the log lines of one request from its start to its end, and the
// line logged when it cannot start.
struct MasterModeCase {
  const char* Name;
  void (*Start)(TQorvexMasterServer&, const TQorvexServerSettings&);
  // The Host line between the two parts is put in by the test, since it holds the fake's port,
  // which is known only at run time.
  std::string RequestHead;  // up to the Host header
  std::string RequestTail;  // after it
  TEvents Logs;
  // Logged right after the first line of Logs when no host is set.
  std::string FailLog;
};

const std::string kMasterGetHeaders =
    "Accept: */*\r\nAccept-Language: en\r\n"
    "User-Agent: Qorvex/1.0 (QueryVers:0.1; Qorvex Engine)\r\n";
const std::string kMasterPostHeaders =
    "Accept: */*\r\nAccept-Language: en\r\nContent-Type: application/x-www-form-urlencoded\r\n"
    "User-Agent: Qorvex/1.0 (QueryVers:0.1; Qorvex Engine)\r\n";
const std::string kMasterRequestEnd = "Connection: Close\r\nCache-Control: no-cache\r\n\r\n";

// Serves both the parameterized test and the test without a host, which needs the first log line
// and the failure line of each mode.
std::vector<MasterModeCase> MasterModeCases() {
  // The lengths count the encoded body. For the registration the fields, each with its leading &,
  // take 20 + 17 + 21 + 19 + 12 + 18 + 13 = 120 bytes. The map is sent without its folder, as M.q,
  // and the password only as -1. A change in RegisteredServerSettings therefore changes the body
  // and its length here. Only the server and news requests log a final parse.
  return {
      MasterModeCase{"RegisterServer",
                     StartRegisterServer,
                     "POST /server/registerserver.php HTTP/1.1\r\n" + kMasterPostHeaders,
                     "Content-Length: 120\r\n" + kMasterRequestEnd +
                         "ServerName=%41%20%42&ServerPort=16784&CurrentMap=%4D%2E%71&"
                         "CurrentGallery=%47&Password=-1&MaxConnections=32&MaxPlayers=8",
                     {"Master Server: Registering server",
                      "Master Server: Connected - Executing: Register Server",
                      "Master Server: Disconnected - Executing: Interpretate Register Server"},
                     "Master Server: Registering failed"},
      MasterModeCase{"RequestServers",
                     StartRequestServers,
                     "GET /server/receiveservers.php HTTP/1.1\r\n" + kMasterGetHeaders,
                     kMasterRequestEnd,
                     {"Master Server: Requesting servers",
                      "Master Server: Connected - Executing: Receive Servers",
                      "Master Server: Disconnected - Executing: Interpretate Receive Servers",
                      "Master Server: Interpretating received servers",
                      "Master Server: Interpretating received servers done"},
                     "Master Server: Requesting servers failed"},
      MasterModeCase{"UnRegisterServer",
                     StartUnRegisterServer,
                     "POST /server/registerserver.php HTTP/1.1\r\n" + kMasterPostHeaders,
                     "Content-Length: 52\r\n" + kMasterRequestEnd +
                         "ServerName=%41%20%42&ServerPort=16784&DeleteServer=1",
                     {"Master Server: UnRegistering server",
                      "Master Server: Connected - Executing: UnRegister Server",
                      "Master Server: Disconnected - Executing: Interpretate UnRegister Server"},
                     "Master Server: UnRegistering failed"},
      MasterModeCase{
          "RequestNews",
          StartRequestNews,
          "GET /server/receivesnews.php HTTP/1.1\r\n" + kMasterGetHeaders,
          kMasterRequestEnd,
          {"Master Server: Requesting news", "Master Server: Connected - Executing: Get news",
           "Master Server: Disconnected - Executing: Interpretate Get news",
           "Master Server: Interpretating received news",
           "Master Server: Interpretating received news done"},
          "Master Server: Requesting news failed"},
      MasterModeCase{"RequestShouts",
                     StartRequestShouts,
                     "GET /server/shoutbox.php HTTP/1.1\r\n" + kMasterGetHeaders,
                     kMasterRequestEnd,
                     {"Master Server: Querying shout",
                      "Master Server: Connected - Executing: Get shout box data",
                      "Master Server: Disconnected - Executing: Interpretate Get shout data"},
                     "Master Server: Querying shout failed"},
      MasterModeCase{
          "Shout",
          StartShout,
          "POST /server/shoutbox.php HTTP/1.1\r\n" + kMasterPostHeaders,
          "Content-Length: 40\r\n" + kMasterRequestEnd + "username=%4D%65&message=%48%69&doshout=1",
          {"Master Server: Sending shout data", "Master Server: Connected - Executing: Shouting",
           "Master Server: Disconnected - Executing: Interpretate Shout"},
          "Master Server: Sending shout data failed"}};
}

// WithParamInterface adds the parameter alone; TestWithParam would bring in a second Test base
// beside the fixture's.
class MasterServerModeTest : public MasterServerTest,
                             public ::testing::WithParamInterface<MasterModeCase> {};

TEST_P(MasterServerModeTest, SendsTheRequestAndLogsEachStep) {
  const MasterModeCase& Case = GetParam();
  // One answer serves all modes: it announces one entry and holds one of each kind, so whichever
  // kind a mode looks for, its list is complete.
  Fake.Answer({MasterReply(
      "1", {MasterServerEntry(0), test::MasterNewsEntry(0), test::MasterShoutEntry(0, "5")},
      "<UpdateAfter>u</UpdateAfter>")});
  Case.Start(*Client, Settings);
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  ASSERT_EQ(Fake.Requests().size(), 1u);
  // The whole request is compared, so the order of the headers counts and nothing may follow the
  // body.
  EXPECT_EQ(Fake.Requests()[0], Case.RequestHead + "Host: 127.0.0.1:" +
                                    std::to_string(Fake.Port()) + "\r\n" + Case.RequestTail);
  EXPECT_EQ(Logs, Case.Logs);
  // The events before the last differ by mode and are left to other tests.
  EXPECT_EQ(Events.back(), "finished");
}

INSTANTIATE_TEST_SUITE_P(Modes, MasterServerModeTest, ::testing::ValuesIn(MasterModeCases()),
                         [](const ::testing::TestParamInfo<MasterModeCase>& Info) {
                           return std::string(Info.param.Name);
                         });

// Held back piece by piece, a server is reported in the read that completes its closing tag;
// the entry still open when the master closes comes with the final parse.
TEST_F(MasterServerTest, ReportsEachServerAsSoonAsItArrives) {
  const std::string Last = MasterServerEntry(3);
  // Entry 3 without its closing tag, so that only the close of the connection can complete it.
  const std::string Unclosed = Last.substr(0, Last.rfind("</ServerData"));
  const std::string Second = MasterServerEntry(1);
  const std::vector<std::string> Pieces = {MasterReply("4", {}), MasterServerEntry(0),
                                           Second.substr(0, 20), Second.substr(20),
                                           MasterServerEntry(2), Unclosed};
  // The count stays at 1 after the first 20 bytes of entry 1 and rises to 2 with the rest of it.
  // There is one value fewer than pieces, since the last piece is handled after the loop.
  const std::vector<std::size_t> ReportedAfter = {0, 1, 1, 2, 3};
  Fake.HoldPieces(true);
  Fake.Answer(Pieces);
  Client->RequestServers();
  std::size_t Sent = 0;
  for (std::size_t Piece = 0; Piece < ReportedAfter.size(); ++Piece) {
    ASSERT_TRUE(PollNetworkUntil([this] { return Fake.ReleasePiece(); }));
    Sent += Pieces[Piece].size();
    // Waits until the client holds exactly the bytes released so far. Without this the counts
    // below could be checked before the piece had arrived.
    ASSERT_TRUE(PollNetworkUntil([&] { return Client->Reply().size() == Sent; }));
    EXPECT_EQ(Events.size(), ReportedAfter[Piece]) << "after piece " << Piece;
    EXPECT_EQ(Client->ItemCount(), static_cast<int32_t>(ReportedAfter[Piece]));
  }
  // The last piece, and the close right after it.
  ASSERT_TRUE(PollNetworkUntil([this] { return Fake.ReleasePiece(); }));
  // Waits for the end and not for a size, because the final parse may follow the last piece within
  // the same poll.
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  EXPECT_EQ(Events, (TEvents{MasterServerEntryEvent(0), MasterServerEntryEvent(1),
                             MasterServerEntryEvent(2), MasterServerEntryEvent(3), "finished"}));
}

TEST_F(MasterServerTest, RegistrationRunsTheTimerAndRetriesAfterAFailure) {
  // The timer runs from the start of the request, before any answer has come.
  Client->RegisterServer(Settings);
  EXPECT_TRUE(Client->ReRegisterTimer().Enabled());
  EXPECT_EQ(Client->ReRegisterTimer().Interval(), kReRegisterInterval);
  // The client keeps a pointer to the caller's settings, which must therefore outlive the
  // registration.
  EXPECT_EQ(Client->ServerSettings(), &Settings);
  FinishRequest();
  EXPECT_TRUE(Client->ReRegisterTimer().Enabled());

  // Nothing listens on this port, so the connection is refused and the failure comes through
  // polling, not from the call itself.
  TMasterServerAddress Closed{"127.0.0.1", test::ClosedLoopbackPort()};
  Client->SetAddress(&Closed);
  Client->RegisterServer(Settings);
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  EXPECT_EQ(Events, TEvents{MasterErrorEvent(ECONNREFUSED)});
  EXPECT_TRUE(Client->ReRegisterTimer().Enabled());
  // A failed connection leaves the timer running but changes its interval, so registration is
  // tried again without the caller's help.
  EXPECT_EQ(Client->ReRegisterTimer().Interval(), kReRegisterRetryInterval);

  Client->SetAddress(&Address);
  // Takes no settings: it uses those kept from RegisterServer, and it sets the normal interval
  // again when it starts, not when it succeeds.
  Client->ReRegister();
  EXPECT_TRUE(Client->ReRegisterTimer().Enabled());
  EXPECT_EQ(Client->ReRegisterTimer().Interval(), kReRegisterInterval);
  Client->UnRegisterServer(Settings);
  // Unregistering stops the timer at once, before the answer; otherwise the next tick would put
  // the server back on the list.
  EXPECT_FALSE(Client->ReRegisterTimer().Enabled());
  FinishRequest();

  Client->RegisterServer(Settings);
  Client->StopReRegister();
  EXPECT_FALSE(Client->ReRegisterTimer().Enabled());
  // Stopping the timer leaves the mode as the registration set it.
  EXPECT_EQ(Client->Mode(), TMasterServerMode::msmRegisterServer);
}

TEST_F(MasterServerTest, WithoutAHostNoRequestStarts) {
  const TMasterServerAddress NoHost{"", 80};
  // An empty host and no address at all must behave alike. The cast gives both list elements one
  // type, which the loop needs.
  for (const TMasterServerAddress* Set :
       {&NoHost, static_cast<const TMasterServerAddress*>(nullptr)}) {
    Client->SetAddress(Set);
    for (const MasterModeCase& Case : MasterModeCases()) {
      Events.clear();
      Logs.clear();
      Case.Start(*Client, Settings);
      // No polling lies between the start and this check: the failure is reported inside the call,
      // with the usual first line before it.
      EXPECT_EQ(Logs, (TEvents{Case.Logs.front(), Case.FailLog}));
      ASSERT_EQ(Events.size(), 1u);
      EXPECT_TRUE(Events[0].starts_with("error -1 ")) << Events[0];
      // Holds for RegisterServer too. Unlike a refused connection, a missing host leaves no timer
      // running to try again.
      EXPECT_FALSE(Client->ReRegisterTimer().Enabled());
    }
  }
  EXPECT_EQ(Fake.Connections(), 0u);
}

// The second request ends the first: the fake sees the first connection closed and no event of
// the first request comes, not even its disconnect.
TEST_F(MasterServerTest, ANewRequestEndsTheRunningOneSilently) {
  // The list is incomplete and its entry open, so a final parse of this reply would report server
  // A. Its absence below shows that none was run.
  Fake.Answer({MasterReply("2", {}) + "<ServerData 0><ServerName>A"}, TEnding::StayOpen);
  Client->RequestServers();
  // Makes sure the first request is really under way; otherwise the second could replace it before
  // any reply had come.
  ASSERT_TRUE(PollNetworkUntil([this] { return !Client->Reply().empty(); }));
  Fake.Answer({MasterReply("1", {test::MasterNewsEntry(0)})});
  Client->RequestNews();
  // The old text is dropped when the new request starts, so the two replies cannot mix.
  EXPECT_TRUE(Client->Reply().empty());
  // The end of the second request and the close seen by the fake can come in either order, so both
  // are awaited together.
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended() && Fake.ClosedByClient() == 1; }));
  EXPECT_EQ(Events, (TEvents{"news 2008-01-00|Title 0|Text 0", "finished"}));
  // The logs are not cleared in between, so the first request's start line is still there while
  // its disconnect line must be absent.
  EXPECT_EQ(Logs.front(), "Master Server: Requesting servers");
  EXPECT_EQ(std::count(Logs.begin(), Logs.end(),
                       "Master Server: Disconnected - Executing: Interpretate Receive Servers"),
            0);
}

TEST_F(MasterServerTest, DestroyedMidReplyRaisesNothing) {
  Fake.Answer({MasterReply("2", {MasterServerEntry(0)}) + "<ServerData 1>"}, TEnding::StayOpen);
  Client->RequestServers();
  // The first entry has been reported and the second is still open, so the client is destroyed in
  // the middle of a list.
  ASSERT_TRUE(PollNetworkUntil([this] { return Client->ItemCount() == 1; }));
  Client.reset();
  ASSERT_TRUE(PollNetworkUntil([this] { return Fake.ClosedByClient() == 1; }));
  // The one event dates from before the destruction; the close that followed added neither an
  // error nor "finished".
  EXPECT_EQ(Events, TEvents{MasterServerEntryEvent(0)});
}

// A page may free its client inside an event: the reply's handling stops there.
TEST_F(MasterServerTest, FreedInsideAnEventRaisesNothingMore) {
  Fake.Answer(
      {MasterReply("3", {MasterServerEntry(0), MasterServerEntry(1), MasterServerEntry(2)})});
  // Runs inside the first server event, while two more whole entries wait in the same reply.
  OnEvent = [this] { Client.reset(); };
  Client->RequestServers();
  // Neither "finished" nor an error will come, so the wait is for the freed client.
  ASSERT_TRUE(PollNetworkUntil([this] { return !Client; }));
  // One more round gives a late event the chance to show up before the list is compared.
  PollNetwork();
  EXPECT_EQ(Events, TEvents{MasterServerEntryEvent(0)});
}

TEST_F(MasterServerTest, ARequestThatNeverEndsTimesOut) {
  Fake.Answer({MasterReply("2", {MasterServerEntry(0)})}, TEnding::StayOpen);
  // Set before the start. The fake keeps the connection open, so nothing but the timeout can end
  // this request.
  Client->SetRequestTimeout(std::chrono::milliseconds(200));
  Client->RequestServers();
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  // The entry that came in time stays reported; the incomplete list then ends in the error.
  EXPECT_EQ(Events, (TEvents{MasterServerEntryEvent(0), MasterErrorEvent(ETIMEDOUT)}));
  // The client itself closes the connection after a timeout.
  ASSERT_TRUE(PollNetworkUntil([this] { return Fake.ClosedByClient() == 1; }));
}

TEST_F(MasterServerTest, AnOversizedReplyEndsWithEMSGSIZE) {
  // 3 MiB, which must stay above kMaxMasterServerReplyBytes if that is ever raised. The connection
  // stays open, so the error can come only from the size.
  const std::string Reply = test::MasterServerListOfSize(3u << 20);
  Fake.Answer({Reply}, TEnding::StayOpen);
  Client->RequestServers();
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  EXPECT_EQ(Events.back(), MasterErrorEvent(EMSGSIZE));
  // Makes the loop below meaningful: many servers were reported before the cap was reached.
  ASSERT_GT(Events.size(), 1000u);
  // Leaves out the last event, which is the error.
  for (std::size_t Index = 0; Index + 1 < Events.size(); ++Index) {
    ASSERT_EQ(Events[Index], MasterServerEntryEvent(Index));
  }
  EXPECT_LE(Client->Reply().size(), kMaxMasterServerReplyBytes);
}

TEST_F(MasterServerTest, AResetIsASocketError) {
  // No bytes and a reset give an error, in contrast to the orderly close in
  // AnEmptyReplyReportsNothing.
  Fake.Answer({}, TEnding::Reset);
  Client->RequestServers();
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  EXPECT_EQ(Events, TEvents{MasterErrorEvent(ECONNRESET)});
}

// A master server that closes without answering: the disconnect is handled, nothing found.
TEST_F(MasterServerTest, AnEmptyReplyReportsNothing) {
  Client->RequestServers();
  // Request, connect, disconnect and the start of the parse make four lines. With no statistics
  // there is no done line and no "finished", so Ended would wait in vain.
  ASSERT_TRUE(PollNetworkUntil([this] { return Logs.size() == 4; }));
  EXPECT_EQ(Logs.back(), "Master Server: Interpretating received servers");
  EXPECT_EQ(Events, TEvents{});
}

TEST_F(MasterServerTest, ShoutRepliesSetTheNextQueryAndSkipKnownLines) {
  Fake.Answer({MasterReply("3",
                           {test::MasterShoutEntry(0, "7"), test::MasterShoutEntry(1, "x"),
                            test::MasterShoutEntry(2, "8")},
                           "<UpdateAfter>2008-01-02 10:11:12</UpdateAfter>")});
  Client->RequestShouts();
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  // The reply hands over all three shouts, but the one with the ID "x" raises no event from the
  // shout box.
  EXPECT_EQ(Events, (TEvents{"shout 7|2008-01-02|User 7|Line 7", "shout 8|2008-01-02|User 8|Line 8",
                             "finished"}));
  EXPECT_EQ(Client->ShoutBox().Query, "?getid=2008-01-02%2010:11:12");
  // Needed before the second wait, since the old "finished" would end it at once.
  Events.clear();
  Client->RequestShouts();
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  // The fake answers as before. IDs 7 and 8 are already in the box, so they are not added twice.
  EXPECT_EQ(Events, TEvents{"finished"});
  EXPECT_EQ(Client->ShoutBox().Count(), 2);
  ASSERT_EQ(Fake.Requests().size(), 2u);
  const std::string& Second = Fake.Requests()[1];
  // The query taken from the first reply goes out with the second request, blanks already encoded.
  EXPECT_EQ(Second.substr(0, Second.find("\r\n")),
            "GET /server/shoutbox.php?getid=2008-01-02%2010:11:12 HTTP/1.1");
}

TEST_F(MasterServerTest, ABlankShoutOpensNoConnection) {
  Fake.Answer({MasterReply("0", {})});
  // A blank user and a blank message are each enough to stop the shout, and a tab counts as blank.
  Client->Shout("  ", "Hello");
  Client->Shout("Me", " \t ");
  EXPECT_EQ(Client->Mode(), TMasterServerMode::msmShouting);
  EXPECT_EQ(Logs, TEvents{});
  // The name "Me" from the second call is not kept either, since that shout was not sent.
  EXPECT_EQ(Client->ShoutBox().UserName, "");
  // The next request is the fake's first connection.
  Client->RequestNews();
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  EXPECT_EQ(Fake.Connections(), 1u);
  ASSERT_EQ(Fake.Requests().size(), 1u);
  EXPECT_TRUE(Fake.Requests()[0].starts_with("GET /server/receivesnews.php "));
}

// A blank shout sets the mode but leaves the running request to end by the mode it began with.
TEST_F(MasterServerTest, ABlankShoutLeavesTheRunningRequest) {
  Fake.Answer({MasterReply("1", {MasterServerEntry(0)})});
  Client->RequestServers();
  Client->Shout("", "Hello");
  EXPECT_EQ(Client->Mode(), TMasterServerMode::msmShouting);
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  EXPECT_EQ(Events, (TEvents{MasterServerEntryEvent(0), "finished"}));
  // The done line shows that the reply was read as a server list although Mode now says shouting.
  EXPECT_EQ(Logs.back(), "Master Server: Interpretating received servers done");
}

// A host name goes through the resolver (here the tests' own) and into the Host header.
TEST_F(MasterServerTest, ResolvesAHostName) {
  // Knows one name and answers any other with an error code and no address.
  SetNetResolverForTests([](const std::string& Host, uint16_t) {
    return Host == "master.test" ? TNetLookup{{"127.0.0.1"}, 0}
                                 : TNetLookup{{}, kResolverErrorBase + 1};
  });
  Fake.Answer({MasterReply("0", {})});
  // Only the host changes; the port is still the fake's, so the resolved address leads to it.
  Address.Host = "master.test";
  Client->RequestNews();
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  EXPECT_EQ(Events, TEvents{"finished"});
  ASSERT_EQ(Fake.Requests().size(), 1u);
  // The header carries the name as it was set, not the address it resolved to.
  EXPECT_NE(
      Fake.Requests()[0].find("\r\nHost: master.test:" + std::to_string(Fake.Port()) + "\r\n"),
      std::string::npos);
  Events.clear();
  Address.Host = "unknown.test";
  Client->RequestNews();
  ASSERT_TRUE(PollNetworkUntil([this] { return Ended(); }));
  ASSERT_EQ(Events.size(), 1u);
  // A resolver error reaches OnError with its code unchanged, offset by kResolverErrorBase; only
  // the start of the message is compared.
  EXPECT_TRUE(
      Events[0].starts_with("error " + std::to_string(kResolverErrorBase + 1) + " Host not found"))
      << Events[0];
}

// The address is read when each request starts.
TEST_F(MasterServerTest, AChangedAddressCountsFromTheNextRequest) {
  TFakeMasterServer Other;
  for (TFakeMasterServer* Master : {&Fake, &Other}) Master->Answer({MasterReply("0", {})});
  Client->RequestNews();
  // Changed while the first request is running, which must still go to the first fake and end
  // there.
  Address.Port = Other.Port();
  FinishRequest();
  Client->RequestNews();
  FinishRequest();
  // Each fake saw one request; a client that took the new port too early or too late would shift
  // both counts.
  EXPECT_EQ(Fake.Requests().size(), 1u);
  ASSERT_EQ(Other.Requests().size(), 1u);
  EXPECT_NE(Other.Requests()[0].find("Host: 127.0.0.1:" + std::to_string(Other.Port()) + "\r\n"),
            std::string::npos);
}

}  // namespace
}  // namespace qorvex
