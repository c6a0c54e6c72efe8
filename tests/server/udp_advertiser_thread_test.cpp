// The advertiser started, stopped and destroyed 200 times on one port while a test thread sends
// datagrams to that port and reads what comes back: each start finds the port free again, and the
// info text may change while the thread answers. Thread tests link no helpers; the socket header
// used here is header-only.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../support/udp_test_socket.h"
#include "net/lan_datagram.h"
#include "server/udp_advertiser.h"

namespace qorvex {
namespace {

using namespace std::chrono_literals;

TEST(LanAdvertiserThread, StartStopAndDestroyWhileDatagramsArrive) {
  const uint16_t Port = test::UnclaimedTestPort();
  ASSERT_NE(Port, 0);
  std::atomic<bool> Sending = true;
  std::atomic<int> Answers = 0;
  std::thread Sender([&] {
    const test::TUdpTestSocket Socket("127.0.0.1");
    while (Sending) {
      Socket.SendTo("blah", Port);
      while (std::optional<test::TUdpDatagram> Answer = Socket.Receive(0ms)) {
        if (AcceptLanAnswer(Answer->Bytes)) ++Answers;
      }
      std::this_thread::yield();
    }
  });
  for (int Round = 0; Round < 200; ++Round) {
    TUDPAdvertiser Advertiser;
    Advertiser.SetPort(Port);
    Advertiser.SetDefaultInfoString("QOR--16784--Round" + std::to_string(Round) + "--");
    Advertiser.SetActive(true);
    ASSERT_EQ(Advertiser.LastErrorText(), "") << "round " << Round;
    ASSERT_EQ(Advertiser.BoundPort(), Port);
    if (Round % 3 == 0) {
      Advertiser.Stop();
      Advertiser.SetDefaultInfoString("QOR--16784--Again--");
      Advertiser.Start();
      ASSERT_EQ(Advertiser.LastErrorText(), "") << "round " << Round;
    }
    if (Round % 5 == 0) Advertiser.SetPort(Port);  // stops and starts again
    // Against the rule the server keeps, changed while answering: the thread reads it locked.
    if (Round % 7 == 0) Advertiser.SetDefaultInfoString("QOR--16784--Live--");
    ASSERT_EQ(Advertiser.BoundPort(), Port);
  }
  // On a busy machine the rounds may all pass before the sender is scheduled: one advertiser
  // then stays until the sender has an answer, so the sending side is known to work.
  TUDPAdvertiser Last;
  Last.SetPort(Port);
  Last.SetDefaultInfoString("QOR--16784--Last--");
  Last.SetActive(true);
  const auto Deadline = std::chrono::steady_clock::now() + 10s;
  while (Answers == 0 && std::chrono::steady_clock::now() < Deadline) std::this_thread::yield();
  Sending = false;
  Sender.join();
  EXPECT_GT(Answers, 0);
}

}  // namespace
}  // namespace qorvex
