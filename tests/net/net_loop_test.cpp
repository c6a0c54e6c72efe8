#include "net/net_loop.h"

#include <gtest/gtest.h>

#include <poll.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "net/net_connection.h"
#include "net/net_listener.h"
#include "net/net_timer.h"
#include "support/hex_bytes.h"
#include "support/net_poll.h"
#include "support/net_recording_owner.h"

namespace qorvex {
namespace {

using test::HexBytes;
using test::PollNetworkUntil;
using test::TRecordingNetOwner;

const std::string kLoopTestPing = HexBytes("01");

// A listener on a free loopback port and a client connected to it.
struct TLoopbackPair {
  TLoopbackPair() {
    EXPECT_EQ(Listener.Listen(0, "127.0.0.1"), 0);
    EXPECT_TRUE(Connection->Connect("127.0.0.1", Listener.Port()));
  }
  ~TLoopbackPair() { Connection->Close(); }
  bool Up() const { return Connection->Connected() && !Server.Accepted.empty(); }

  TRecordingNetOwner Server;
  TNetListener Listener{TNetDirection::ToServer, &Server};
  TRecordingNetOwner Client;
  std::shared_ptr<TNetConnection> Connection =
      TNetConnection::Create(TNetDirection::ToClient, &Client);
};

TEST(NetLoopTest, PollingWithoutWorkReturnsAndWorksAgainAfterwards) {
  // Nothing is pending: each poll returns at once, running nothing, leaving the loop out of work.
  EXPECT_EQ(PollNetwork(), 0u);
  EXPECT_EQ(PollNetwork(), 0u);
  TLoopbackPair Pair;
  ASSERT_TRUE(PollNetworkUntil([&] { return Pair.Up(); }));
  EXPECT_TRUE(Pair.Connection->Send(kLoopTestPing));
  // Each poll says how many handlers it ran: the message's at least.
  std::size_t Ran = 0;
  ASSERT_TRUE(test::PumpNetworkUntil([&] { Ran += PollNetwork(); },
                                     [&] { return Pair.Server.Messages.size() == 1; }));
  EXPECT_GT(Ran, 0u);
}

TEST(NetLoopTest, LoopCalledInsideAHandlerRunsNothing) {
  TLoopbackPair First;
  TLoopbackPair Second;
  ASSERT_TRUE(PollNetworkUntil([&] { return First.Up() && Second.Up(); }));
  std::size_t SecondEventsInside = 1;
  First.Server.OnMessage = [&](TNetConnection&, uint8_t, TNetReader&) {
    // On loopback the bytes are at the second server when Send returns.
    EXPECT_TRUE(Second.Connection->Send(kLoopTestPing));
    EXPECT_EQ(PollNetwork(), 0u);
    WaitNetwork(std::chrono::milliseconds(20));
    RunNetwork();
    SecondEventsInside = Second.Server.Events.size();
  };
  EXPECT_TRUE(First.Connection->Send(kLoopTestPing));
  ASSERT_TRUE(PollNetworkUntil([&] { return Second.Server.Messages.size() == 1; }));
  EXPECT_EQ(SecondEventsInside, 0u);
}

TEST(NetLoopTest, RunUntilStopped) {
  TLoopbackPair Pair;
  Pair.Server.OnMessage = [](TNetConnection&, uint8_t, TNetReader&) { StopNetwork(); };
  ASSERT_TRUE(PollNetworkUntil([&] { return Pair.Up(); }));
  EXPECT_TRUE(Pair.Connection->Send(kLoopTestPing));
  RunNetwork();
  EXPECT_EQ(Pair.Server.Messages, std::vector<std::string>{kLoopTestPing});
  // Stopped, the loop is restarted by the next poll.
  EXPECT_TRUE(Pair.Connection->Send(kLoopTestPing));
  ASSERT_TRUE(PollNetworkUntil([&] { return Pair.Server.Messages.size() == 2; }));
}

// Whether the loop's wait descriptor turns readable within Longest.
bool WaitDescriptorReadable(std::chrono::milliseconds Longest) {
  pollfd Wait{NetworkWaitDescriptor(), POLLIN, 0};
  return ::poll(&Wait, 1, static_cast<int>(Longest.count())) == 1 && (Wait.revents & POLLIN) != 0;
}

// A program sleeping on the wait descriptor (the server window) wakes for each kind of work the
// loop has, the work is done by the poll that follows, and the descriptor is quiet again after.
TEST(NetLoopTest, WaitDescriptorWakesForTimersMessagesAndOtherThreadsTasks) {
  TLoopbackPair Pair;
  ASSERT_TRUE(PollNetworkUntil([&] { return Pair.Up(); }));
  TNetTimer Timer(std::chrono::milliseconds(5));
  bool Ticked = false;
  Timer.OnTimer = [&] {
    Ticked = true;
    Timer.SetEnabled(false);
  };
  bool TaskRan = false;
  const struct {
    const char* Work;
    std::function<void()> Start;
    std::function<bool()> Done;
  } Cases[] = {
      {"timer", [&] { Timer.SetEnabled(true); }, [&] { return Ticked; }},
      {"message", [&] { EXPECT_TRUE(Pair.Connection->Send(kLoopTestPing)); },
       [&] { return Pair.Server.Messages.size() == 1; }},
      {"task of another thread",
       [&] { std::thread([&] { PostNetworkTask([&] { TaskRan = true; }); }).join(); },
       [&] { return TaskRan; }},
  };
  for (const auto& Case : Cases) {
    SCOPED_TRACE(Case.Work);
    // Quiet: nothing is pending (a send's completion is run by the poll before).
    PollNetwork();
    EXPECT_FALSE(WaitDescriptorReadable(std::chrono::milliseconds(0)));
    Case.Start();
    while (!Case.Done()) {
      ASSERT_TRUE(WaitDescriptorReadable(test::kNetTestTimeout));
      PollNetwork();
    }
  }
  PollNetwork();
  EXPECT_FALSE(WaitDescriptorReadable(std::chrono::milliseconds(0)));
}

}  // namespace
}  // namespace qorvex
