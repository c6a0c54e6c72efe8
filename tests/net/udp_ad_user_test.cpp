/*
 * Plays a game server on the loopback network to test the listener that looks for servers on a
 * LAN. The listener's thread sends probes and reads answers, then posts what it found to a
 * MainThreadQueue; events reach the test only when the test drains that queue. A typical test
 * activates the listener, learns its port from a probe, sends an answer there and drains until the
 * event arrives. Leaving the queue undrained for a while lets a test deactivate, restart or
 * destroy the listener with posts still waiting.
 */
#include "net/udp_ad_user.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "net/lan_datagram.h"
#include "support/queue_drain.h"
#include "support/udp_test_socket.h"

namespace qorvex {
namespace {

using namespace std::chrono_literals;
using test::DrainQueueUntil;
using test::TUdpTestSocket;

struct TAdvertisement {
  std::string InfoString;
  std::string IPAddress;
  std::string ComputerName;
  bool operator==(const TAdvertisement&) const = default;
};

// GoogleTest finds this overload by the argument's type and uses it in failure messages, which
// then show the three texts instead of raw bytes.
void PrintTo(const TAdvertisement& Value, std::ostream* Out) {
  *Out << "{\"" << Value.InfoString << "\", \"" << Value.IPAddress << "\", \"" << Value.ComputerName << "\"}";
}

// Bytes waiting in the receive queue of the IPv4 UDP socket bound to Port on any address, from
// /proc/net/udp; -1 when there is none.
long ReceiveQueueBytes(uint16_t Port) {
  std::ifstream Table("/proc/net/udp");
  std::string Line;
  std::getline(Table, Line);  // the header
  char Wanted[16];
  // The table writes addresses and ports in hexadecimal with capital letters: port 16784 on any
  // address is "00000000:4190".
  std::snprintf(Wanted, sizeof(Wanted), "00000000:%04X", Port);
  while (std::getline(Table, Line)) {
    std::istringstream Fields(Line);
    std::string Slot, Local, Remote, State, Queues;
    Fields >> Slot >> Local >> Remote >> State >> Queues;
    // Queues has the form "tx:rx", both hexadecimal, and only the part after the colon counts:
    // "00000000:00000300" gives 768.
    if (Local == Wanted) return std::stol(Queues.substr(Queues.find(':') + 1), nullptr, 16);
  }
  return -1;
}

// The listener probing 127.255.255.255 on the port of a fake answerer bound to the wildcard
// address (a broadcast reaches only such sockets); the test drains the listener's queue.
class LanListener : public testing::Test {
 protected:
  LanListener() {
    Listener.SetBroadcastAddress("127.255.255.255");
    Listener.SetPort(Answerer.Port());
    // No automatic end by default, so a slow machine cannot end a run in the middle of a test.
    // Tests about the end set a delay of their own.
    Listener.SetAutoDeactivationDelay(0);
    Listener.OnAdvertiserFinished = [this](TUDPAdUser& Sender) {
      EXPECT_EQ(&Sender, &Listener);
      ++Finished;
    };
    Listener.OnNewAdvertiserDetected = [this](TUDPAdUser&) { ++NewAdvertisers; };
    Listener.OnAdvertisementReceived = [this](TUDPAdUser&, const std::string& InfoString,
                                              const std::string& IPAddress, const std::string& ComputerName) {
      Received.push_back({InfoString, IPAddress, ComputerName});
    };
  }

  // The port of the listener's next probe other than from Not: where its answers go.
  uint16_t AwaitProbe(uint16_t Not = 0) {
    // Probes of an earlier run may still lie in the answerer's buffer; those from port Not are
    // read and thrown away. With Not at 0 the first probe is taken. The loop ends without a port
    // when Receive gives up.
    while (std::optional<test::TUdpDatagram> Probe = Answerer.Receive()) {
      EXPECT_EQ(Probe->Bytes, kLanProbe);
      if (Probe->Port != Not) return Probe->Port;
    }
    ADD_FAILURE() << "no probe arrived";
    return 0;
  }

  bool DrainUntilReceived(size_t Count) {
    return DrainQueueUntil(Queue, [&] { return Received.size() >= Count; });
  }
  // Waits, without draining, until Count posts wait in the queue.
  bool AwaitPending(size_t Count) {
    // The limit turns a post that never comes into a failed assertion instead of a hang. No
    // handler runs in the meantime, so the state the test set up stays as it was.
    const auto End = std::chrono::steady_clock::now() + 10s;
    while (Queue.Pending() < Count) {
      if (std::chrono::steady_clock::now() >= End) return false;
      std::this_thread::yield();
    }
    return true;
  }

  MainThreadQueue Queue;
  TUdpTestSocket Answerer;
  int Finished = 0;
  int NewAdvertisers = 0;
  std::vector<TAdvertisement> Received;
  // Declared last and so destroyed first: its thread may still be posting to Queue, and its
  // handlers write to the counters and Received, so all of these must outlive it.
  TUDPAdUser Listener{Queue};
};

TEST_F(LanListener, CreatedInactiveWithTheDefaults) {
  const TUDPAdUser Fresh(Queue);
  EXPECT_FALSE(Fresh.Active());
  EXPECT_EQ(Fresh.BroadCastInterval(), 1000);
  EXPECT_EQ(Fresh.AutoDeactivationDelay(), 3500);
  EXPECT_EQ(Fresh.BroadcastAddress(), "255.255.255.255");
  EXPECT_EQ(Fresh.DetectedAdvertisers().Count(), 0);
  EXPECT_EQ(Fresh.LastErrorText(), "");
}

TEST_F(LanListener, IntervalsBelow100Become100) {
  // 99 and 100 lie on either side of the limit. A negative value is raised to 100 as well, not
  // refused, and 250 shows that larger values are kept as they are.
  for (const auto& [Set, Kept] : {std::pair{50, 100}, {99, 100}, {100, 100}, {-5, 100}, {250, 250}}) {
    Listener.SetBroadCastInterval(Set);
    EXPECT_EQ(Listener.BroadCastInterval(), Kept) << Set;
  }
}

TEST_F(LanListener, AValidAnswerGivesOneItemAndBothEvents) {
  Listener.SetActive(true);
  ASSERT_TRUE(Listener.Active());
  Answerer.SendTo(BuildLanAnswer("PC", "QOR--16784--Test--"), AwaitProbe());
  ASSERT_TRUE(DrainUntilReceived(1));
  EXPECT_EQ(Received, (std::vector<TAdvertisement>{{"QOR--16784--Test--", "127.0.0.1", "PC"}}));
  EXPECT_EQ(NewAdvertisers, 1);
  ASSERT_EQ(Listener.DetectedAdvertisers().Count(), 1);
  const TDetectedAdvertiser& Item = Listener.DetectedAdvertisers().GetItem(0);
  EXPECT_EQ(Item.IPAddress, "127.0.0.1");
  EXPECT_EQ(Item.ComputerName, "PC");
  EXPECT_EQ(Item.InfoString, "QOR--16784--Test--");
  EXPECT_EQ(Listener.DetectedAdvertisers().IndexOfIP("127.0.0.1"), 0);
  // The known address is a prefix of this one, so a lookup that compared only the beginning would
  // wrongly find it.
  EXPECT_EQ(Listener.DetectedAdvertisers().IndexOfIP("127.0.0.10"), -1);
  Listener.SetActive(true);  // the same value again: still the same run
  EXPECT_EQ(Listener.DetectedAdvertisers().Count(), 1);
}

TEST_F(LanListener, TwoServersOfOneComputerShareOneItem) {
  // Same address as the first answerer but a port of its own, like a second server on one machine.
  // Items go by address alone, so the second answer raises no new-advertiser event and replaces
  // the InfoString of the item. OnAdvertisementReceived still comes for both, which is how a
  // caller learns of both servers.
  const TUdpTestSocket Second("127.0.0.1");
  Listener.Activate();
  const uint16_t ListenerPort = AwaitProbe();
  Answerer.SendTo(BuildLanAnswer("PC", "QOR--16784--First--"), ListenerPort);
  ASSERT_TRUE(DrainUntilReceived(1));
  Second.SendTo(BuildLanAnswer("PC", "QOR--16785--Second--"), ListenerPort);
  ASSERT_TRUE(DrainUntilReceived(2));
  EXPECT_EQ(Received[1], (TAdvertisement{"QOR--16785--Second--", "127.0.0.1", "PC"}));
  EXPECT_EQ(NewAdvertisers, 1);
  ASSERT_EQ(Listener.DetectedAdvertisers().Count(), 1);
  EXPECT_EQ(Listener.DetectedAdvertisers().GetItem(0).InfoString, "QOR--16785--Second--");
}

TEST_F(LanListener, ShortDamagedAndOverlongAnswersGiveNothing) {
  Listener.Activate();
  const uint16_t ListenerPort = AwaitProbe();
  std::string BadCheck = BuildLanAnswer("PC", "QOR--1--x--");
  // One flipped bit is enough to make the answer invalid, while its length stays right.
  BadCheck[0] = static_cast<char>(BadCheck[0] ^ 1);
  // The answer adds 7 bytes to the 506 of the text, which makes 513. The size is asserted so that
  // a change in the format cannot quietly turn this into a case of acceptable length.
  std::string Overlong = BuildLanAnswer("PC", std::string(506, 'x'));
  ASSERT_EQ(Overlong.size(), 513u);
  for (const std::string& Refused : {std::string("blah"), BadCheck, Overlong}) {
    ASSERT_TRUE(Answerer.SendTo(Refused, ListenerPort));
  }
  // Answers are handled in the order they came, so this one arrives after the others were seen.
  Answerer.SendTo(BuildLanAnswer("PC", "after"), ListenerPort);
  ASSERT_TRUE(DrainUntilReceived(1));
  Queue.Drain();
  EXPECT_EQ(Received, (std::vector<TAdvertisement>{{"after", "127.0.0.1", "PC"}}));
  EXPECT_EQ(Listener.DetectedAdvertisers().Count(), 1);
}

TEST_F(LanListener, ProbesEachIntervalThenEndsOnce) {
  Listener.SetBroadCastInterval(100);
  // 350 lies midway between two probe times: the probe at 300 ms still goes out and the one due at
  // 400 ms does not. A delay at a multiple of the interval would leave the count to chance.
  Listener.SetAutoDeactivationDelay(350);
  const auto Started = std::chrono::system_clock::now();
  Listener.Activate();
  std::vector<test::TUdpDatagram> Probes;
  ASSERT_TRUE(DrainQueueUntil(Queue, [&] {
    if (std::optional<test::TUdpDatagram> Probe = Answerer.Receive(5ms)) Probes.push_back(std::move(*Probe));
    return Finished > 0;
  }));
  while (std::optional<test::TUdpDatagram> Probe = Answerer.Receive(0ms)) Probes.push_back(std::move(*Probe));
  // A second end notice, if one had been posted, would be handled here and raise Finished to 2.
  Queue.Drain();

  // At 0, 100, 200 and 300 ms: they keep to their times from the start, also when the thread is
  // held up.
  EXPECT_EQ(Probes.size(), 4u);
  ASSERT_FALSE(Probes.empty());
  // The first probe goes out at once, not after the first interval of 100 ms.
  EXPECT_LT(Probes[0].Arrived - Started, 50ms);
  for (const test::TUdpDatagram& Probe : Probes) {
    // Spelled out instead of kLanProbe, so that a change of the constant fails here; AwaitProbe
    // compares with the constant and would not notice.
    EXPECT_EQ(Probe.Bytes, "blah");
    EXPECT_EQ(Probe.Port, Probes[0].Port);  // one socket on an ephemeral port
    EXPECT_NE(Probe.Port, Answerer.Port());
  }
  EXPECT_EQ(Finished, 1);
  EXPECT_FALSE(Listener.Active());
  EXPECT_EQ(Listener.LastErrorText(), "");
}

TEST_F(LanListener, ADelayOf0RunsUntilDeactivated) {
  Listener.SetBroadCastInterval(100);
  Listener.Activate();
  const uint16_t ListenerPort = AwaitProbe();
  // Four more probes at 100 ms take the run past the 350 ms of the test above, and the same port
  // shows that it is still one run.
  for (int Probe = 0; Probe < 4; ++Probe) {
    const std::optional<test::TUdpDatagram> Next = Answerer.Receive();
    ASSERT_TRUE(Next);
    EXPECT_EQ(Next->Port, ListenerPort);
  }
  Queue.Drain();
  EXPECT_TRUE(Listener.Active());
  Listener.SetActive(false);
  EXPECT_FALSE(Listener.Active());
  Queue.Drain();
  // Ending a run by hand is not reported: OnAdvertiserFinished is for runs that end by themselves.
  EXPECT_EQ(Finished, 0);
}

TEST_F(LanListener, DeactivateDropsWhatIsQueuedAndRaisesNothing) {
  Listener.SetAutoDeactivationDelay(150);
  Listener.Activate();
  Answerer.SendTo(BuildLanAnswer("PC", "queued"), AwaitProbe());
  // The answer and the end notice, both waiting for a drain.
  ASSERT_TRUE(AwaitPending(2));
  Listener.Deactivate();
  EXPECT_FALSE(Listener.Active());
  // Deactivate does not remove posts from the queue. Both are still taken and counted here, but
  // they belong to a run that is over and so change nothing.
  EXPECT_EQ(Queue.Drain(), 2);
  EXPECT_TRUE(Received.empty());
  EXPECT_EQ(Finished, 0);
  EXPECT_EQ(Listener.DetectedAdvertisers().Count(), 0);
}

TEST_F(LanListener, DeactivatedByAnEventTheRestOfTheDrainIsDropped) {
  Listener.Activate();
  const uint16_t ListenerPort = AwaitProbe();
  for (const char* Info : {"one", "two", "three"}) Answerer.SendTo(BuildLanAnswer("PC", Info), ListenerPort);
  ASSERT_TRUE(AwaitPending(3));
  // The handler ends the run in the middle of the first answer. That answer still gives its
  // OnAdvertisementReceived, hence one entry in Received; the posts for "two" and "three" are
  // taken from the queue without any event.
  Listener.OnNewAdvertiserDetected = [](TUDPAdUser& Sender) { Sender.Deactivate(); };
  EXPECT_EQ(Queue.Drain(), 3);
  EXPECT_EQ(Received.size(), 1u);
  EXPECT_FALSE(Listener.Active());
  EXPECT_EQ(Finished, 0);
}

TEST_F(LanListener, ActivateWhileActiveStartsAFreshRun) {
  Listener.Activate();
  const uint16_t FirstPort = AwaitProbe();
  Answerer.SendTo(BuildLanAnswer("PC", "first run"), FirstPort);
  ASSERT_TRUE(DrainUntilReceived(1));
  Answerer.SendTo(BuildLanAnswer("PC", "late"), FirstPort);
  // "late" has to be in the queue before the restart. It is then a post of the old run that meets
  // an active listener, so a check of Active alone would let it through.
  ASSERT_TRUE(AwaitPending(1));
  Listener.Activate();
  EXPECT_TRUE(Listener.Active());
  EXPECT_EQ(Listener.DetectedAdvertisers().Count(), 0);
  Queue.Drain();
  EXPECT_EQ(Received.size(), 1u);
  EXPECT_EQ(Finished, 0);

  // The new run uses a new socket, so the answer must go to the new port. Old probes may still be
  // waiting at the answerer, which is why FirstPort is passed over.
  Answerer.SendTo(BuildLanAnswer("PC", "second run"), AwaitProbe(FirstPort));
  ASSERT_TRUE(DrainUntilReceived(2));
  EXPECT_EQ(Received[1].InfoString, "second run");
  EXPECT_EQ(NewAdvertisers, 2);
  EXPECT_EQ(Listener.DetectedAdvertisers().Count(), 1);
}

TEST_F(LanListener, AnswersOfADestroyedListenerAreDropped) {
  int Events = 0;
  // A listener on the heap, so that it can be destroyed before its queue. The fixture's own
  // listener is never activated here, which leaves Doomed as the only source of posts.
  auto Doomed = std::make_unique<TUDPAdUser>(Queue);
  Doomed->SetBroadcastAddress("127.255.255.255");
  Doomed->SetPort(Answerer.Port());
  Doomed->SetAutoDeactivationDelay(150);
  Doomed->OnAdvertiserFinished = [&](TUDPAdUser&) { ++Events; };
  Doomed->OnNewAdvertiserDetected = [&](TUDPAdUser&) { ++Events; };
  Doomed->OnAdvertisementReceived = [&](TUDPAdUser&, const std::string&, const std::string&,
                                        const std::string&) { ++Events; };
  Doomed->Activate();
  Answerer.SendTo(BuildLanAnswer("PC", "orphan"), AwaitProbe());
  ASSERT_TRUE(AwaitPending(2));
  Doomed.reset();
  // Two posts outlive the listener they came from. They must find out that it is gone without
  // touching it, and they still count as taken.
  EXPECT_EQ(Queue.Drain(), 2);
  EXPECT_EQ(Events, 0);
}

TEST_F(LanListener, AStartFailureEndsTheRunWithItsText) {
  // Makes the start fail as if the process had no file descriptors left. Activate itself reports
  // nothing; the failure arrives through the queue as an ordinary end of the run, with the reason
  // in LastErrorText. EMFILE is 24 on Linux, the number in the expected text.
  Listener.SetStartFailureForTests(EMFILE);
  Listener.Activate();
  ASSERT_TRUE(DrainQueueUntil(Queue, [&] { return Finished > 0; }));
  Queue.Drain();
  EXPECT_EQ(Finished, 1);
  EXPECT_FALSE(Listener.Active());
  EXPECT_EQ(Listener.LastErrorText(), "Failed to create a socket, Error #24");
  EXPECT_TRUE(Received.empty());
  EXPECT_FALSE(Answerer.Receive(0ms)) << "a probe went out";

  // 0 turns the forced failure off. The next Activate clears the old error text at once, before
  // anything is drained, and a probe shows that the listener works again.
  Listener.SetStartFailureForTests(0);
  Listener.Activate();
  EXPECT_EQ(Listener.LastErrorText(), "");
  AwaitProbe();
}

TEST_F(LanListener, KeepsAt256AddressesAndDropsAnswersFromFurtherOnes) {
  Listener.Activate();
  const uint16_t ListenerPort = AwaitProbe();
  auto AddressOf = [](int Index) {
    return "127.1." + std::to_string(Index / 250) + "." + std::to_string(Index % 250 + 1);
  };
  const TUdpTestSocket First(AddressOf(0).c_str());
  ASSERT_EQ(First.BindError(), 0);
  First.SendTo(BuildLanAnswer("PC", "0"), ListenerPort);
  for (int Index = 1; Index < 300; ++Index) {
    const std::string Address = AddressOf(Index);
    const TUdpTestSocket Sender(Address.c_str());
    ASSERT_EQ(Sender.BindError(), 0) << Address;
    Sender.SendTo(BuildLanAnswer("PC", std::to_string(Index)), ListenerPort);
    // Until the list is full, one at a time, so the socket's buffer never overflows.
    if (Index < TUDPAdUser::kMaxDetectedAdvertisers) {
      ASSERT_TRUE(DrainUntilReceived(static_cast<size_t>(Index) + 1));
    }
  }
  // A full list still takes answers from addresses it holds. As the last answer sent, "known" also
  // shows that the 44 from indexes 256 to 299 were dealt with before the counts are checked.
  First.SendTo(BuildLanAnswer("PC", "known"), ListenerPort);
  ASSERT_TRUE(
      DrainQueueUntil(Queue, [&] { return !Received.empty() && Received.back().InfoString == "known"; }));
  // 256 first answers and "known"; the 44 from further addresses raise neither event.
  EXPECT_EQ(Received.size(), 257u);
  EXPECT_EQ(NewAdvertisers, 256);
  ASSERT_EQ(Listener.DetectedAdvertisers().Count(), 256);
  EXPECT_EQ(Listener.DetectedAdvertisers().GetItem(255).IPAddress, AddressOf(255));
  EXPECT_EQ(Listener.DetectedAdvertisers().IndexOfIP(AddressOf(256)), -1);
}

TEST_F(LanListener, AFloodWaitsAt256AnswersWhileTheQueueIsNotDrained) {
  Listener.Activate();
  const uint16_t ListenerPort = AwaitProbe();
  const std::string Answer = BuildLanAnswer("PC", "QOR--16784--Flood--");
  // Fill the queue one answer at a time, then flood while nothing is drained.
  int Sent = 0;
  while (Queue.Pending() < 256) {
    ASSERT_TRUE(Answerer.SendTo(Answer, ListenerPort));
    ++Sent;
    // Waiting for each post keeps the socket's buffer from overflowing, so that Sent and Pending
    // stay equal up to 256.
    ASSERT_TRUE(AwaitPending(static_cast<size_t>(Sent)));
  }
  for (; Sent < 10000; ++Sent) Answerer.SendTo(Answer, ListenerPort);
  const auto End = std::chrono::steady_clock::now() + 10s;
  // An empty receive buffer shows that the thread went on reading and threw the surplus away
  // instead of stopping at the limit. Were the socket gone, the result would be -1 and the loop
  // would run into its time limit.
  while (ReceiveQueueBytes(ListenerPort) != 0) {
    ASSERT_LT(std::chrono::steady_clock::now(), End) << "the listener stopped reading";
    std::this_thread::yield();
  }
  Listener.Deactivate();
  EXPECT_EQ(Queue.Pending(), 256u);

  // Taken: a new run posts again.
  Queue.Drain();
  Listener.Activate();
  // The 256 posts were dropped by the drain, not handled, yet they must give their places back, or
  // this answer would never be posted. Probes of the first run piled up during the flood, so its
  // port is passed over.
  Answerer.SendTo(Answer, AwaitProbe(ListenerPort));
  ASSERT_TRUE(DrainUntilReceived(1));
}

}  // namespace
}  // namespace qorvex
