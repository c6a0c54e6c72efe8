/*
 * Drives single server-info queries against scripted servers on the loopback address. A query
 * connects, sends a ping, waits for the pong, asks for the short or the big answer and ends with
 * one OnFinished call, whether it was answered, refused, cut off or timed out. The table of cases
 * fixes the record, the bytes the server received and which side closed first. The remaining tests
 * cover the ping time, bad host texts, and queries dropped by freeing the receiver or by a second
 * Query. All progress, including the end of a failed query, comes from polling the loop.
 */
#include "net/server_info_receiver.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "net/net_loop.h"
#include "platform/processor_info.h"
#include "scripted_info_server.h"
#include "server_info_answer_bytes.h"
#include "support/net_poll.h"

namespace qorvex {
namespace {

using namespace std::chrono_literals;
using test::InfoServerScriptWith;
using test::PollNetworkUntil;
using test::ServerInfoAnswerBytes;
using test::ServerInfoAnswerWith;
using test::StoredServerInfo;
using test::TInfoServerScript;
using test::TScriptedInfoServer;
using test::TServerInfoAnswer;
using Clock = std::chrono::steady_clock;

const std::string kInfoPong = "\x02";
// The receiver's two messages back to back: ping 1, then the request, whose id is that of the
// wanted answer (0x1c is 28, 0x1d is 29).
const std::string kInfoPingAndShort = "\x01\x1c";
const std::string kInfoPingAndBig = "\x01\x1d";

// The answer with its bytes up to and including the first byte of the gallery's text.
std::string CutInGallery(const TServerInfoAnswer& Whole) {
  // Id, version, then a two-byte length before each text. For the default answer that is 1 + 2 + 2
  // + 11 + 2 + 8 + 2 + 1 = 29 bytes, so name and map are whole and the gallery has one letter of
  // ten.
  const std::string Bytes = ServerInfoAnswerBytes(Whole);
  return Bytes.substr(0, 1 + 2 + 2 + Whole.Name.size() + 2 + Whole.Map.size() + 2 + 1);
}

// A fake that pongs, then sends Answer.
TInfoServerScript PongThen(const std::string& Answer) {
  return InfoServerScriptWith([&](TInfoServerScript& Script) {
    Script.AfterPing = kInfoPong;
    Script.AfterRequest = Answer;
  });
}

// The defaults describe a short query to a server that accepts and stays silent, with an untouched
// record as the result. Each case changes just what differs from that.
struct TQueryCase {
  const char* Name;
  TInfoServerScript Script;
  bool BigInfo = false;
  TShortServerSettingsRec Expected;
  // What the fake receives (not checked when empty: a race with the fake's close).
  std::string Received;
  bool ClientCloses = true;  // the fake sees the viewer close its end
  bool ClosedPort = false;   // no server at all
  std::chrono::milliseconds Deadline = kServerInfoDeadline;
};

template <typename TChange>
TQueryCase CaseWith(const char* Name, TChange Change) {
  TQueryCase Case;
  Case.Name = Name;
  Change(Case);
  return Case;
}

// A fake that pongs (once, or as Script says) and sends the whole of Sent.
TQueryCase AnsweredQuery(const char* Name, const TServerInfoAnswer& Sent, bool BigInfo,
                         TInfoServerScript Script = {}) {
  return CaseWith(Name, [&](TQueryCase& Case) {
    Case.Script = std::move(Script);
    // Fills in the single pong only when the script has none, which lets PongThreeTimes keep its
    // own.
    if (Case.Script.AfterPing.empty()) Case.Script.AfterPing = kInfoPong;
    Case.Script.AfterRequest = ServerInfoAnswerBytes(Sent);
    Case.BigInfo = BigInfo;
    // The number of stored fields follows the id that was sent, not the one asked for: a big
    // answer to a short request still fills all 12.
    Case.Expected = StoredServerInfo(Sent, Sent.Id == 29 ? 12 : 8, true);
    Case.Received = BigInfo ? kInfoPingAndBig : kInfoPingAndShort;
  });
}
// A fake that pongs and sends the whole of Sent, which the receiver refuses.
TQueryCase RefusedQuery(const char* Name, const TServerInfoAnswer& Sent, std::size_t StoredFields) {
  return CaseWith(Name, [&](TQueryCase& Case) {
    Case.Script = PongThen(ServerInfoAnswerBytes(Sent));
    Case.Expected = StoredServerInfo(Sent, StoredFields, false);
    Case.Received = kInfoPingAndShort;
  });
}

std::vector<TQueryCase> QueryCases() {
  const TServerInfoAnswer Short;
  const TServerInfoAnswer Big = test::BigServerInfoAnswer();
  return {
      AnsweredQuery("Short", Short, false),
      AnsweredQuery("ShortWithPassword", ServerInfoAnswerWith([](auto& A) { A.Password = 1; }),
                    false),
      AnsweredQuery("Big", Big, true),
      AnsweredQuery("BigInPieces", Big, true, InfoServerScriptWith([](auto& Script) {
                      // The 57 bytes of the big answer come one at a time, so the receiver has to
                      // wait for more in the middle of numbers and texts.
                      Script.PieceBytes = 1;
                      Script.PieceGap = 2ms;
                    })),
      AnsweredQuery("PongThreeTimes", Short, false, InfoServerScriptWith([](auto& Script) {
                      // The extra pongs must not cause a second request; the expected bytes are
                      // still one ping and one request.
                      Script.AfterPing = kInfoPong + kInfoPong + kInfoPong;
                    })),
      // The id that arrives decides how the answer is read.
      AnsweredQuery("BigAnswerToShortRequest", Big, false),
      RefusedQuery("Version9", ServerInfoAnswerWith([](auto& A) { A.Version = 9; }), 0),
      RefusedQuery("EmptyName", ServerInfoAnswerWith([](auto& A) { A.Name.clear(); }), 0),
      RefusedQuery("NameOf129", ServerInfoAnswerWith([](auto& A) { A.Name.assign(129, 'n'); }), 0),
      RefusedQuery("MapOf257", ServerInfoAnswerWith([](auto& A) { A.Map.assign(257, 'm'); }), 1),
      CaseWith("Id37InsteadOfPong",
               [](TQueryCase& Case) {
                 // The length is given because the text holds zero bytes, and a plain literal
                 // would end at the first of them. 0x25 is id 37.
                 Case.Script.AfterPing = std::string("\x25\x00\x00\x00\x00", 5);
                 Case.Received = "\x01";
               }),
      CaseWith("CloseAfterPong",
               [](TQueryCase& Case) {
                 // Received stays empty here, since the request may or may not arrive before the
                 // fake closes.
                 Case.Script.AfterPing = kInfoPong;
                 Case.Script.CloseAfterPing = true;
                 Case.ClientCloses = false;
               }),
      CaseWith("CloseInGallery",
               [&](TQueryCase& Case) {
                 // Expected is left at its defaults although name and map arrived whole: an answer
                 // cut off by the close leaves nothing in the record, unlike a refused one, which
                 // keeps the fields before the bad one.
                 Case.Script = PongThen(CutInGallery(Short));
                 Case.Script.CloseAfterRequest = true;
                 Case.Received = kInfoPingAndShort;
                 Case.ClientCloses = false;
               }),
      CaseWith("ClosedPort",
               [](TQueryCase& Case) {
                 Case.ClosedPort = true;
                 Case.ClientCloses = false;
               }),
      CaseWith("SilentUntilDeadline",
               [](TQueryCase& Case) {
                 // The script has no pong, so the ping is all the fake ever gets and only the
                 // deadline ends the query.
                 Case.Received = "\x01";
                 Case.Deadline = 200ms;
               }),
  };
}

class ServerInfoReceiverTest : public ::testing::TestWithParam<TQueryCase> {};

TEST_P(ServerInfoReceiverTest, ReportsWhatTheServerSent) {
  const TQueryCase& Case = GetParam();
  std::optional<TScriptedInfoServer> Server;
  uint16_t Port = 0;
  if (Case.ClosedPort) {
    // The temporary server lives to the end of this statement, which leaves a port number that was
    // free a moment ago and has no listener.
    Port = TScriptedInfoServer(TInfoServerScript{}).Port();  // closed again when it goes
  } else {
    Port = Server.emplace(Case.Script).Port();
  }

  TQorvexServerInfoReceiver Receiver;
  // Set ahead of Query, so that the query about to start runs under it.
  Receiver.Deadline = Case.Deadline;
  int Finished = 0;
  Receiver.OnFinished = [&](TQorvexServerInfoReceiver& Sender) {
    EXPECT_EQ(&Sender, &Receiver);
    ++Finished;
  };
  const Clock::time_point Started = Clock::now();
  Receiver.Query("127.0.0.1", Port, Case.BigInfo);
  EXPECT_EQ(Receiver.Host(), "127.0.0.1");
  EXPECT_EQ(Receiver.Port(), Port);
  EXPECT_EQ(Receiver.BigInfo(), Case.BigInfo);
  ASSERT_TRUE(PollNetworkUntil([&] { return Finished > 0; }));
  const Clock::duration Took = Clock::now() - Started;
  test::ExpectSameServerInfo(Receiver.Info(), Case.Expected);

  if (Case.Deadline < kServerInfoDeadline) {
    // The lower bound shows that the query did not give up early, the upper one that the shortened
    // deadline was used and not the standard one.
    EXPECT_GE(Took, Case.Deadline);
    EXPECT_LT(Took, kServerInfoDeadline);
  }
  if (Server) {
    if (Case.ClientCloses) {
      EXPECT_TRUE(PollNetworkUntil([&] { return Server->ClientClosed(); }));
    }
    // Another pass after the result, in which a late close, a second connection or a second
    // OnFinished would show in the checks below.
    PollNetwork();
    EXPECT_EQ(Server->ClientClosed(), Case.ClientCloses);
    if (!Case.Received.empty()) {
      EXPECT_EQ(Server->Received(), Case.Received);
    }
    EXPECT_EQ(Server->Accepted(), 1u);
  }
  EXPECT_EQ(Finished, 1);
}

INSTANTIATE_TEST_SUITE_P(Queries, ServerInfoReceiverTest, ::testing::ValuesIn(QueryCases()),
                         [](const ::testing::TestParamInfo<TQueryCase>& Info) {
                           return std::string(Info.param.Name);
                         });

TEST(ServerInfoReceiver, PingIsTheTimeFromConnectToPong) {
  TInfoServerScript Script = PongThen(ServerInfoAnswerBytes(TServerInfoAnswer{}));
  Script.PingDelay = 50ms;
  TScriptedInfoServer Server(Script);
  TQorvexServerInfoReceiver Receiver;
  bool Finished = false;
  Receiver.OnFinished = [&](TQorvexServerInfoReceiver&) { Finished = true; };
  Receiver.Query("127.0.0.1", Server.Port(), false);
  ASSERT_TRUE(PollNetworkUntil([&] { return Finished; }));
  EXPECT_TRUE(Receiver.Info().Answered);
  // The fake holds its pong back for 50 ms, so a ping below that would mean the stamps were taken
  // in the wrong places.
  EXPECT_GE(Receiver.Info().Ping, 50.0);
  EXPECT_LT(Receiver.Info().Ping, static_cast<double>(kServerInfoDeadline.count()));
}

// With a counter that moves 12.5 ms per reading, the two stamps are one reading apart.
int64_t SteppingCounter() {
  // Kept between calls, so readings go up by the same step: 1'012'500'000, then 1'025'000'000 and
  // so on. The unit is the nanosecond.
  static int64_t Now = 1'000'000'000;
  return Now += 12'500'000;
}

TEST(ServerInfoReceiver, PingComesFromThePerformanceCounter) {
  TScriptedInfoServer Server(PongThen(ServerInfoAnswerBytes(TServerInfoAnswer{})));
  // Installed before Query, so that both stamps come from the stepping counter.
  SetPerformanceCounterSource(&SteppingCounter);
  TQorvexServerInfoReceiver Receiver;
  bool Finished = false;
  Receiver.OnFinished = [&](TQorvexServerInfoReceiver&) { Finished = true; };
  Receiver.Query("127.0.0.1", Server.Port(), false);
  // Kept in a variable so that the real counter is back before the assertion. A failed ASSERT
  // leaves the test at once, and later tests would then run on the stepping counter.
  const bool Ended = PollNetworkUntil([&] { return Finished; });
  SetPerformanceCounterSource(nullptr);
  ASSERT_TRUE(Ended);
  // Exactly one step apart, which also shows that nothing reads the counter between connect and
  // pong.
  EXPECT_EQ(Receiver.PongStamp() - Receiver.ConnectStamp(), 12'500'000);
  EXPECT_DOUBLE_EQ(Receiver.Info().Ping, 12.5);
}

// Host texts that are no address and no host name never reach a resolver; the query still ends
// from the loop, not inside Query.
TEST(ServerInfoReceiver, BadHostEndsUnansweredFromTheLoop) {
  // In turn: empty, a space, a leading hyphen, an empty label, a byte outside ASCII, and a colon
  // with a port.
  for (const char* Host : {"", "bad host", "-lead.example", "a..b", "x\xe9.org", "300.1.2.3:7"}) {
    TQorvexServerInfoReceiver Receiver;
    int Finished = 0;
    Receiver.OnFinished = [&](TQorvexServerInfoReceiver&) { ++Finished; };
    Receiver.Query(Host, 16784, false);
    EXPECT_EQ(Finished, 0) << Host;
    PollNetwork();
    EXPECT_EQ(Finished, 1) << Host;
    EXPECT_FALSE(Receiver.Info().Answered);
  }
}

// Freed while connecting, and with half an answer in: nothing is reported afterwards.
TEST(ServerInfoReceiver, FreedReceiverReportsNothing) {
  TScriptedInfoServer Server(PongThen(CutInGallery(TServerInfoAnswer{})));
  int Finished = 0;
  auto Connecting = std::make_unique<TQorvexServerInfoReceiver>();
  Connecting->OnFinished = [&](TQorvexServerInfoReceiver&) { ++Finished; };
  Connecting->Query("127.0.0.1", Server.Port(), false);
  // No poll since Query, so the receiver is freed before the loop could report a connection.
  Connecting.reset();

  auto HalfAnswered = std::make_unique<TQorvexServerInfoReceiver>();
  // Short, so that a timer left behind by the freed receiver would fire within the wait below.
  HalfAnswered->Deadline = 50ms;
  HalfAnswered->OnFinished = [&](TQorvexServerInfoReceiver&) { ++Finished; };
  HalfAnswered->Query("127.0.0.1", Server.Port(), false);
  // One pong byte and the 29 bytes of the cut answer make 30.
  const std::size_t Sent = kInfoPong.size() + CutInGallery(TServerInfoAnswer{}).size();
  ASSERT_TRUE(PollNetworkUntil([&] { return Server.SentBytes() == Sent; }));
  // The bytes have been sent but perhaps not read; this pass lets the receiver take them in before
  // it is freed.
  PollNetwork();
  HalfAnswered.reset();
  // Past the freed receiver's deadline, and until the fake has seen both ends close.
  const Clock::time_point Until = Clock::now() + 100ms;
  PollNetworkUntil([&] { return Clock::now() >= Until && Server.ClientClosed(); });
  EXPECT_EQ(Finished, 0);
}

// A second Query drops the running one without an event.
TEST(ServerInfoReceiver, QueryAgainDropsTheRunningQuery) {
  TScriptedInfoServer Silent(TInfoServerScript{});
  TScriptedInfoServer Answering(PongThen(ServerInfoAnswerBytes(TServerInfoAnswer{})));
  TQorvexServerInfoReceiver Receiver;
  Receiver.Deadline = 50ms;
  int Finished = 0;
  Receiver.OnFinished = [&](TQorvexServerInfoReceiver&) { ++Finished; };
  Receiver.Query("127.0.0.1", Silent.Port(), true);
  // Makes sure the first query is connected and waiting for its pong when the second one replaces
  // it.
  ASSERT_TRUE(PollNetworkUntil([&] { return Silent.Received() == "\x01"; }));
  // Only the first query has the short deadline, so an end at 50 ms could come only from a timer
  // that Query failed to drop.
  Receiver.Deadline = kServerInfoDeadline;
  Receiver.Query("127.0.0.1", Answering.Port(), false);
  ASSERT_TRUE(PollNetworkUntil([&] { return Finished > 0 && Silent.ClientClosed(); }));
  const Clock::time_point Until = Clock::now() + 100ms;  // past the first query's deadline
  PollNetworkUntil([&] { return Clock::now() >= Until; });
  EXPECT_EQ(Finished, 1);
  EXPECT_EQ(Receiver.Port(), Answering.Port());
  EXPECT_FALSE(Receiver.BigInfo());
  EXPECT_TRUE(Receiver.Info().Answered);
}

}  // namespace
}  // namespace qorvex
