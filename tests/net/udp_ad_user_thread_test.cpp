// The LAN listener's thread ending by itself while the main thread deactivates it: 500 short
// runs, each deactivated at a random moment around its end, with the queue drained before and
// after as the frame loop drains it. Thread tests link no helpers; the support headers used here
// are header-only.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <random>
#include <thread>

#include "../support/udp_test_socket.h"
#include "net/udp_ad_user.h"

namespace qorvex {
namespace {

long ThreadsOfThisProcess() {
  const std::filesystem::directory_iterator Tasks("/proc/self/task");
  return std::distance(begin(Tasks), end(Tasks));
}

TEST(LanListenerThread, EndsOnceAndNeverAfterDeactivateWhateverTheMoment) {
  // ThreadSanitizer starts a thread of its own with the first thread of the program.
  std::thread([] {}).join();
  const long ThreadsBefore = ThreadsOfThisProcess();
  // Probes go to a socket of the test's own, which never reads them.
  const test::TUdpTestSocket Target;
  MainThreadQueue Queue;
  int Finished = 0;
  {
    TUDPAdUser Listener(Queue);
    Listener.SetBroadcastAddress("127.255.255.255");
    Listener.SetPort(Target.Port());
    Listener.OnAdvertiserFinished = [&](TUDPAdUser&) { ++Finished; };
    std::mt19937 Random(120);
    int RanOut = 0;
    for (int Round = 0; Round < 500; ++Round) {
      const int Delay = std::uniform_int_distribution<int>(1, 5)(Random);
      const auto DeactivateAfter =
          std::chrono::microseconds(std::uniform_int_distribution<int>(0, 2000 * Delay)(Random));
      Listener.SetAutoDeactivationDelay(Delay);
      Finished = 0;
      const auto Started = std::chrono::steady_clock::now();
      Listener.Activate();
      while (std::chrono::steady_clock::now() - Started < DeactivateAfter) {
        if (Round % 2 == 0) Queue.Drain();
        std::this_thread::yield();
      }
      const int FinishedBefore = Finished;
      ASSERT_EQ(Listener.Active(), FinishedBefore == 0) << "round " << Round;
      Listener.Deactivate();
      EXPECT_FALSE(Listener.Active());
      Queue.Drain();
      ASSERT_EQ(Finished, FinishedBefore) << "an end after Deactivate, round " << Round;
      ASSERT_LE(Finished, 1) << "round " << Round;
      RanOut += Finished;
    }
    // Both orders happened: runs that ended before Deactivate and runs that did not.
    EXPECT_GT(RanOut, 0);
    EXPECT_LT(RanOut, 500);
  }
  EXPECT_EQ(Queue.Pending(), 0u);
  EXPECT_EQ(ThreadsOfThisProcess(), ThreadsBefore);
}

}  // namespace
}  // namespace qorvex
