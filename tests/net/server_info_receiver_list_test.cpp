/*
 * Runs a server-info receiver list against scripted servers on the loopback address and checks how
 * it hands out work, reports results and ends. The list asks its owner for addresses, keeps at
 * most twenty queries running and reports each one as it ends. OnAllDone comes later, from
 * RemoveFinished, or straight from Start when there is no address at all. TListOwner plays the
 * owner, and its weak pointer shows whether the list frees itself at the right moment. Nothing
 * moves on the network unless the test polls the loop.
 */
#include "net/server_info_receiver_list.h"

#include <gtest/gtest.h>

#include <pthread.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "net/net_loop.h"
#include "scripted_info_server.h"
#include "server_info_answer_bytes.h"
#include "support/net_poll.h"

namespace qorvex {
namespace {

using test::InfoServerScriptWith;
using test::PollNetworkUntil;
using test::ServerInfoAnswerBytes;
using test::TInfoServerScript;
using test::TScriptedInfoServer;
using test::TServerInfoAnswer;
using TList = TQorvexServerInfoReceiverList;

// Copies of what one OnServerInfo call passed, so they can be compared after the receiver or the
// list is gone.
struct TServerInfoReport {
  std::string Host;
  std::string PortText;
  std::string ServerName;
  bool Answered = false;
};

// The owner of a list: hands out its rows in order through OnNeedAddress, records every report,
// and drops its reference in OnAllDone (unless KeepOnAllDone); Watch tells when the list is gone.
class TListOwner {
 public:
  // Watch is initialised from List, which works because List is declared before it. The events
  // below capture this, so the owner must stay where it is, and must clear them if the list is to
  // outlive it.
  explicit TListOwner(std::vector<std::pair<std::string, uint16_t>> InRows)
      : Rows(std::move(InRows)), List(TList::Create()), Watch(List) {
    List->OnNeedAddress = [this](TList& Sender, std::string& Host, uint16_t& Port) {
      EXPECT_EQ(&Sender, List.get());
      // Returning with Host and Port untouched tells the list that no row is left.
      if (next_ == Rows.size()) return;
      Host = Rows[next_].first;
      Port = Rows[next_].second;
      ++next_;
    };
    List->OnServerInfo = [this](TList&, const std::string& Host,
                                const TShortServerSettingsRec& Info, const std::string& PortText) {
      Reports.push_back({Host, PortText, Info.ServerName, Info.Answered});
    };
    List->OnAllDone = [this](TList&) {
      ++AllDone;
      EXPECT_FALSE(Watch.expired());
      // Runs inside the list's own call, so the list loses its owner while it is still at work;
      // the tests check Watch after that call has returned.
      if (!KeepOnAllDone) List.reset();
    };
  }

  std::size_t RowsGiven() const { return next_; }

  std::vector<std::pair<std::string, uint16_t>> Rows;  // may grow between starts
  std::shared_ptr<TList> List;
  std::weak_ptr<TList> Watch;
  std::vector<TServerInfoReport> Reports;
  int AllDone = 0;
  bool KeepOnAllDone = false;

 private:
  // Never goes back, so rows added after one run are the only ones the next Start is given.
  std::size_t next_ = 0;
};

// Fakes that answer with their own server name ("Server " and their number).
std::vector<std::unique_ptr<TScriptedInfoServer>> NamedInfoFakes(std::size_t Count, bool Hold) {
  // Held by pointer, so a growing vector does not move a fake that is already listening.
  std::vector<std::unique_ptr<TScriptedInfoServer>> Fakes;
  for (std::size_t Index = 0; Index < Count; ++Index) {
    Fakes.push_back(
        std::make_unique<TScriptedInfoServer>(InfoServerScriptWith([&](TInfoServerScript& Script) {
          // Id 2, the pong that lets the receiver go on to its request.
          Script.AfterPing = "\x02";
          Script.AfterRequest = ServerInfoAnswerBytes(test::ServerInfoAnswerWith(
              [&](TServerInfoAnswer& Answer) { Answer.Name = "Server " + std::to_string(Index); }));
          Script.HoldAnswer = Hold;
        })));
  }
  return Fakes;
}

// Row N belongs to Fakes[N], which lets the tests tell from a fake which row was started.
std::vector<std::pair<std::string, uint16_t>> ServerInfoRowsOf(
    const std::vector<std::unique_ptr<TScriptedInfoServer>>& Fakes) {
  std::vector<std::pair<std::string, uint16_t>> Rows;
  for (const auto& Fake : Fakes) Rows.emplace_back("127.0.0.1", Fake->Port());
  return Rows;
}

std::size_t AcceptedByAll(const std::vector<std::unique_ptr<TScriptedInfoServer>>& Fakes) {
  std::size_t Accepted = 0;
  for (const auto& Fake : Fakes) Accepted += Fake->Accepted();
  return Accepted;
}

// Fakes that have been asked for their answer.
std::size_t AskedForAnswer(const std::vector<std::unique_ptr<TScriptedInfoServer>>& Fakes) {
  std::size_t Count = 0;
  // The ping (1) followed by the request for the short answer (0x1c, that is 28). A fake that has
  // seen just the ping does not count yet.
  for (const auto& Fake : Fakes) Count += Fake->Received() == "\x01\x1c" ? 1 : 0;
  return Count;
}

TEST(ServerInfoReceiverList, TwentyAtOnceAndTheNextWhenOneEnds) {
  // Held answers keep the first twenty queries running, so the last five rows have to wait.
  auto Fakes = NamedInfoFakes(25, true);
  TListOwner Owner(ServerInfoRowsOf(Fakes));
  Owner.List->Start();
  ASSERT_TRUE(PollNetworkUntil([&] { return AskedForAnswer(Fakes) == 20; }));
  EXPECT_EQ(AcceptedByAll(Fakes), 20u);
  EXPECT_EQ(Owner.List->RunningCount(), 20u);
  // Nothing has finished yet, so this must neither drop a running query nor end the list.
  Owner.List->RemoveFinished(true);
  EXPECT_EQ(Owner.AllDone, 0);

  // One query ending frees one place, and row 20 takes it while rows 21 to 24 go on waiting.
  Fakes[0]->Release();
  ASSERT_TRUE(PollNetworkUntil([&] { return Fakes[20]->Accepted() == 1; }));
  ASSERT_EQ(Owner.Reports.size(), 1u);
  EXPECT_EQ(Owner.Reports[0].ServerName, "Server 0");
  EXPECT_EQ(AcceptedByAll(Fakes), 21u);

  // Some of these fakes have not been asked yet; their release must still count when the request
  // comes.
  for (const auto& Fake : Fakes) Fake->Release();
  ASSERT_TRUE(PollNetworkUntil([&] { return Owner.Reports.size() == 25; }));
  std::vector<std::string> Expected;
  std::vector<std::string> Reported;
  for (std::size_t Index = 0; Index < Fakes.size(); ++Index) {
    Expected.push_back("127.0.0.1:" + std::to_string(Fakes[Index]->Port()) + " Server " +
                       std::to_string(Index) + " answered");
    const TServerInfoReport& Report = Owner.Reports[Index];
    Reported.push_back(Report.Host + ":" + Report.PortText + " " + Report.ServerName +
                       (Report.Answered ? " answered" : " unanswered"));
  }
  // Reports come in the order the queries end, not in row order, so both sides are sorted before
  // they are compared.
  std::sort(Reported.begin(), Reported.end());
  std::sort(Expected.begin(), Expected.end());
  EXPECT_EQ(Reported, Expected);
  // All queries are over, yet the list waits for RemoveFinished before it calls OnAllDone.
  EXPECT_EQ(Owner.AllDone, 0);
  EXPECT_EQ(Owner.List->RunningCount(), 0u);

  Owner.List->RemoveFinished(true);
  EXPECT_EQ(Owner.AllDone, 1);
  EXPECT_EQ(Owner.List, nullptr);
  EXPECT_TRUE(Owner.Watch.expired());
}

TEST(ServerInfoReceiverList, SameAddressTwiceInARowIsQueriedOnce) {
  auto Fakes = NamedInfoFakes(1, false);
  TListOwner Owner({{"127.0.0.1", Fakes[0]->Port()}, {"127.0.0.1", Fakes[0]->Port()}});
  Owner.List->Start();
  EXPECT_EQ(Owner.RowsGiven(), 2u);
  ASSERT_TRUE(PollNetworkUntil([&] { return Owner.Reports.size() == 1; }));
  // One more pass of the loop, to let a second connection show itself if there were one.
  PollNetwork();
  EXPECT_EQ(Fakes[0]->Accepted(), 1u);
  EXPECT_EQ(Owner.Reports.size(), 1u);
  Owner.List->RemoveFinished(true);
  EXPECT_EQ(Owner.AllDone, 1);
  EXPECT_TRUE(Owner.Watch.expired());
}

TEST(ServerInfoReceiverList, NoAddressEndsFromStart) {
  TListOwner Owner({});
  // With no query to wait for, OnAllDone and the freeing both happen inside Start, without a poll
  // or a RemoveFinished.
  Owner.List->Start();
  EXPECT_EQ(Owner.AllDone, 1);
  EXPECT_TRUE(Owner.Watch.expired());
}

TEST(ServerInfoReceiverList, WithoutAutoFreeTheListStaysAndStartsAgain) {
  auto Fakes = NamedInfoFakes(2, false);
  TListOwner Owner({});
  Owner.KeepOnAllDone = true;
  Owner.List->AutoFree = false;
  for (int Round = 1; Round <= 2; ++Round) {
    // The second round starts only the new row, because the owner's position stays behind the
    // first one. AllDone then equals the round number: one call per run.
    Owner.Rows.emplace_back("127.0.0.1", Fakes[Round - 1]->Port());
    Owner.List->Start();
    ASSERT_TRUE(PollNetworkUntil([&] { return Owner.Reports.size() == std::size_t(Round); }));
    EXPECT_EQ(Owner.Reports.back().ServerName, "Server " + std::to_string(Round - 1));
    Owner.List->RemoveFinished(true);
    EXPECT_EQ(Owner.AllDone, Round);
    EXPECT_EQ(Owner.List->ReceiverCount(), 0u);
  }
  // Nothing but its owner holds it.
  Owner.List.reset();
  EXPECT_TRUE(Owner.Watch.expired());
}

// The owner goes away with 20 queries running: it clears the events and drops the list, which
// finishes its queries and frees itself.
TEST(ServerInfoReceiverList, ListOfAnOwnerGoneEndsSilently) {
  auto Fakes = NamedInfoFakes(20, true);
  TListOwner Owner(ServerInfoRowsOf(Fakes));
  Owner.List->Start();
  ASSERT_TRUE(PollNetworkUntil([&] { return AskedForAnswer(Fakes) == 20; }));
  Owner.List->OnNeedAddress = nullptr;
  Owner.List->OnServerInfo = nullptr;
  Owner.List->OnAllDone = nullptr;
  Owner.List->RemoveFinished(true);
  Owner.List.reset();
  // The owner's reference is gone, but the running queries still keep the list alive until the
  // fakes answer.
  EXPECT_FALSE(Owner.Watch.expired());
  for (const auto& Fake : Fakes) Fake->Release();
  EXPECT_TRUE(PollNetworkUntil([&] { return Owner.Watch.expired(); }));
  EXPECT_TRUE(Owner.Reports.empty());
  EXPECT_EQ(Owner.AllDone, 0);
}

// Runs Work on a thread with a small stack: a recursion per row would overflow it.
template <typename TWork>
void RunOnSmallStack(TWork& Work) {
  pthread_attr_t Attributes;
  pthread_attr_init(&Attributes);
  // 256 KB over 10000 rows leaves about 26 bytes a row, less than nested calls for each row would
  // need.
  pthread_attr_setstacksize(&Attributes, 256 * 1024);
  pthread_t Thread;
  const auto Entry = [](void* Argument) -> void* {
    (*static_cast<TWork*>(Argument))();
    return nullptr;
  };
  ASSERT_EQ(pthread_create(&Thread, &Attributes, Entry, &Work), 0);
  // Work lives in the caller's frame, so the thread has to end before this function returns.
  pthread_join(Thread, nullptr);
  pthread_attr_destroy(&Attributes);
}

TEST(ServerInfoReceiverList, TenThousandBadHostsEndWithoutStackGrowth) {
  constexpr std::size_t kRows = 10000;
  std::vector<std::pair<std::string, uint16_t>> Rows;
  for (std::size_t Row = 0; Row < kRows; ++Row) {
    // The space makes it no valid host name, so each query fails without a lookup or a connection.
    Rows.emplace_back("no host " + std::to_string(Row), 16784);
  }
  std::size_t Unanswered = 0;
  int AllDone = 0;
  bool Watched = false;
  auto Work = [&] {
    TListOwner Owner(Rows);
    // Replaces the owner's handler, so reports are counted and not stored.
    Owner.List->OnServerInfo = [&](TList&, const std::string&, const TShortServerSettingsRec& Info,
                                   const std::string&) { Unanswered += Info.Answered ? 0 : 1; };
    Owner.List->Start();
    // The browser's clean-up, as often as the loop runs.
    PollNetworkUntil([&] {
      // List turns null inside RemoveFinished, when OnAllDone drops it, hence the test before the
      // call and the check after it.
      if (Owner.List) Owner.List->RemoveFinished(true);
      return Owner.List == nullptr;
    });
    // Copied out because Owner is destroyed when Work returns.
    AllDone = Owner.AllDone;
    Watched = Owner.Watch.expired();
  };
  RunOnSmallStack(Work);
  EXPECT_EQ(Unanswered, kRows);
  EXPECT_EQ(AllDone, 1);
  EXPECT_TRUE(Watched);
}

}  // namespace
}  // namespace qorvex
