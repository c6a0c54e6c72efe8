/*
 * Checks how the advertiser answers LAN queries with its info string and the computer's name. The
 * fixture starts one on a port picked by the system, Ask sends it a datagram from a loopback
 * address, and AwaitAnswer checks and splits the reply. The answer limits are tested with real
 * datagrams and again on the gate alone, where made-up times reach exact second boundaries without
 * waiting. The last test reruns the program in its own network namespace to use the default
 * broadcast address.
 */
#include "server/udp_advertiser.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "net/lan_datagram.h"
#include "net/udp_ad_user.h"
#include "support/queue_drain.h"
#include "support/udp_test_socket.h"

namespace qorvex {
namespace {

using namespace std::chrono_literals;
using test::TUdpDatagram;
using test::TUdpTestSocket;

std::string ThisComputerName() {
  // Zeroed and one byte longer than the size passed to gethostname, so the text stays terminated
  // even if the name is cut.
  char HostName[HOST_NAME_MAX + 1] = {};
  ::gethostname(HostName, sizeof(HostName) - 1);
  return LanComputerName(HostName);
}

// The answer a sender receives, checked and split.
std::optional<TLanAnswerText> AwaitAnswer(const TUdpTestSocket& Sender) {
  const std::optional<TUdpDatagram> Answer = Sender.Receive();
  if (!Answer) return std::nullopt;
  const std::optional<std::string> Text = AcceptLanAnswer(Answer->Bytes);
  if (!Text) return std::nullopt;
  return SplitLanAnswerText(*Text);
}

class LanAdvertiser : public testing::Test {
 protected:
  // The port stays at its default 0, which lets the system choose a free one, so tests must reach
  // the advertiser through BoundPort, not Port.
  LanAdvertiser() {
    Advertiser.SetDefaultInfoString("QOR--16784--Test--");
    Advertiser.SetActive(true);
  }

  // Sends Bytes to the advertiser from a socket of its own on Address and returns that socket.
  std::unique_ptr<TUdpTestSocket> Ask(const char* Address, const std::string& Bytes = "blah") {
    // The caller must keep this socket, because the answer returns to it. In
    // AwaitAnswer(*Ask(...)) the temporary lives until the full expression ends, which is long
    // enough.
    auto Sender = std::make_unique<TUdpTestSocket>(Address);
    EXPECT_EQ(Sender->BindError(), 0) << Address;
    EXPECT_TRUE(Sender->SendTo(Bytes, Advertiser.BoundPort()));
    return Sender;
  }

  TUDPAdvertiser Advertiser;
};

TEST(LanAdvertiserDefaults, CreatedInactiveOnPort0) {
  const TUDPAdvertiser Fresh;
  EXPECT_FALSE(Fresh.Active());
  EXPECT_EQ(Fresh.Port(), 0);
  EXPECT_EQ(Fresh.BoundPort(), 0);
  EXPECT_EQ(Fresh.DefaultInfoString(), "");
}

TEST_F(LanAdvertiser, TheListenerFindsIt) {
  ASSERT_TRUE(Advertiser.Active());
  ASSERT_NE(Advertiser.BoundPort(), 0);
  EXPECT_EQ(Advertiser.LastErrorText(), "");
  MainThreadQueue Queue;
  TUDPAdUser Listener(Queue);
  Listener.SetBroadcastAddress("127.255.255.255");
  Listener.SetPort(Advertiser.BoundPort());
  std::vector<std::string> Found;
  Listener.OnAdvertisementReceived = [&](TUDPAdUser&, const std::string& InfoString,
                                         const std::string& IPAddress, const std::string& ComputerName) {
    Found = {InfoString, IPAddress, ComputerName};
  };
  Listener.Activate();
  ASSERT_TRUE(test::DrainQueueUntil(Queue, [&] { return !Found.empty(); }));
  EXPECT_EQ(Found, (std::vector<std::string>{"QOR--16784--Test--", "127.0.0.1", ThisComputerName()}));
  EXPECT_LE(Found[2].size(), 15u);
  EXPECT_EQ(Found[2].find(','), std::string::npos);
}

TEST_F(LanAdvertiser, AnswersEveryDatagramOnceWhateverItsContent) {
  // Each sender has its own address, so the limit per address cannot be what withholds an answer.
  const std::pair<const char*, std::string> Cases[] = {
      {"127.0.0.11", ""},
      {"127.0.0.12", "x"},
      {"127.0.0.13", std::string(64, '\x01')},
      {"127.0.0.14", std::string(100, '\xFE')},  // cut to 64 bytes on arrival, answered all the same
  };
  std::vector<std::unique_ptr<TUdpTestSocket>> Senders;
  for (const auto& [Address, Bytes] : Cases) Senders.push_back(Ask(Address, Bytes));
  for (const std::unique_ptr<TUdpTestSocket>& Sender : Senders) {
    const std::optional<TLanAnswerText> Answer = AwaitAnswer(*Sender);
    ASSERT_TRUE(Answer);
    EXPECT_EQ(Answer->ComputerName, ThisComputerName());
    EXPECT_EQ(Answer->InfoString, "QOR--16784--Test--");
  }
  // The expected answers have all been taken, so anything still queued would be a second one; 0ms
  // looks without waiting.
  for (const std::unique_ptr<TUdpTestSocket>& Sender : Senders) EXPECT_FALSE(Sender->Receive(0ms));
}

TEST_F(LanAdvertiser, AnswersWithTheTextSetWhileStopped) {
  Advertiser.SetActive(false);
  EXPECT_FALSE(Advertiser.Active());
  EXPECT_EQ(Advertiser.BoundPort(), 0);
  Advertiser.SetDefaultInfoString("QOR--16785--Renamed--");
  Advertiser.Start();
  const std::optional<TLanAnswerText> Answer = AwaitAnswer(*Ask("127.0.0.1"));
  ASSERT_TRUE(Answer);
  EXPECT_EQ(Answer->InfoString, "QOR--16785--Renamed--");
}

TEST_F(LanAdvertiser, StopFreesThePortAtOnce) {
  // Read before Stop, since BoundPort is 0 afterwards. The bind below succeeds only if the socket
  // is closed by the time Stop returns.
  const uint16_t Port = Advertiser.BoundPort();
  Advertiser.Stop();
  const TUdpTestSocket Taker("0.0.0.0", Port);
  EXPECT_EQ(Taker.BindError(), 0);
}

TEST_F(LanAdvertiser, APortChangedWhileActiveMovesTheSocket) {
  const uint16_t OldPort = Advertiser.BoundPort();
  const uint16_t NewPort = test::UnclaimedTestPort();
  Advertiser.SetPort(NewPort);
  EXPECT_TRUE(Advertiser.Active());
  EXPECT_EQ(Advertiser.Port(), NewPort);
  EXPECT_EQ(Advertiser.BoundPort(), NewPort);
  // The old port is no longer held, so nothing there answers.
  const TUdpTestSocket Taker("0.0.0.0", OldPort);
  EXPECT_EQ(Taker.BindError(), 0);
  EXPECT_TRUE(AwaitAnswer(*Ask("127.0.0.1")));
}

TEST_F(LanAdvertiser, APortHeldByAnotherProgramIsABindFailure) {
  const TUdpTestSocket Holder;
  Advertiser.SetActive(false);
  Advertiser.SetPort(Holder.Port());
  Advertiser.SetActive(true);
  // Active tells that the advertiser was switched on, not that it has a socket: after a failed
  // bind it stays true, while BoundPort is 0. Error 98 is EADDRINUSE on Linux.
  EXPECT_TRUE(Advertiser.Active());
  EXPECT_EQ(Advertiser.LastErrorText(), "Failed to bind a socket, Error #98");
  EXPECT_EQ(Advertiser.BoundPort(), 0);
  // Nothing answers: the datagram reaches the holder only.
  const TUdpTestSocket Sender("127.0.0.1");
  Sender.SendTo("blah", Holder.Port());
  EXPECT_TRUE(Holder.Receive());
  Advertiser.Stop();
  EXPECT_FALSE(Advertiser.Active());
  Advertiser.SetActive(true);  // still held: fails again, and destruction then stops it
  EXPECT_EQ(Advertiser.LastErrorText(), "Failed to bind a socket, Error #98");
}

TEST_F(LanAdvertiser, AnswersFourDatagramsASecondToOneAddress) {
  const TUdpTestSocket Flooder("127.0.0.21");
  for (int Datagram = 0; Datagram < 20; ++Datagram)
    ASSERT_TRUE(Flooder.SendTo("blah", Advertiser.BoundPort()));
  // Datagrams are read in the order they came: once another address is answered, all 20 were seen.
  ASSERT_TRUE(AwaitAnswer(*Ask("127.0.0.22")));
  // The answers to the flood were sent before the one just awaited, so they can be counted without
  // waiting. The other 16 datagrams must have gone unanswered.
  int Answers = 0;
  while (Flooder.Receive(0ms)) ++Answers;
  EXPECT_EQ(Answers, 4);
}

// One stage of the gate test: Repeat calls with the same address, port and time, of which all but
// the last must be admitted. Repeat 0 selects the block of 63 addresses instead, where Address and
// Answered are not used.
struct GateStep {
  const char* Name;
  uint32_t Address;
  uint16_t Port;
  int AtMilliseconds;
  int Repeat;
  bool Answered;  // the last of the repeats
};

TEST(AdvertiserAnswerGate, BoundsAnswersPerAddressAndInAllEachSecond) {
  constexpr uint16_t kOwnPort = 23532;
  // The steps share one gate, so their order matters. The own-port refusal uses up nothing, as
  // four more from that address still pass. The fifth comes from another port, so the limit goes
  // by address alone. 999 still counts in the first second, 1000 in the next. At 1999 the address
  // 0x0A000002 has had no answer yet, so only the total of 256 can refuse it.
  const GateStep Steps[] = {
      {"own port", 0x7F000001, kOwnPort, 0, 1, false},
      {"4 from one address", 0x7F000001, 40000, 0, 4, true},
      {"the 5th within the second", 0x7F000001, 40001, 999, 1, false},
      {"another address", 0x7F000002, 40000, 999, 1, true},
      {"the next second, answered again", 0x7F000001, 40000, 1000, 1, true},
      {"still never its own port", 0x7F000003, kOwnPort, 1000, 1, false},
      // 1 + 63 addresses x 4 = 253 in this second so far; 3 more reach 256.
      {"252 more from 63 addresses", 0, 40000, 1500, 0, true},
      {"3 more", 0x0A000001, 40000, 1500, 3, true},
      {"the 257th in all", 0x0A000002, 40000, 1999, 1, false},
      {"the next second", 0x0A000002, 40000, 2000, 1, true},
  };
  TAdvertiserAnswerGate Gate(kOwnPort);
  const TAdvertiserAnswerGate::TClock::time_point Start{};
  for (const GateStep& Step : Steps) {
    SCOPED_TRACE(Step.Name);
    const auto At = Start + std::chrono::milliseconds(Step.AtMilliseconds);
    if (Step.Repeat == 0) {
      for (uint32_t Address = 0xC0A80001; Address < 0xC0A80001 + 63; ++Address) {
        for (int Time = 0; Time < 4; ++Time) ASSERT_TRUE(Gate.Admit(Address, Step.Port, At));
      }
      continue;
    }
    for (int Time = 1; Time < Step.Repeat; ++Time) ASSERT_TRUE(Gate.Admit(Step.Address, Step.Port, At));
    EXPECT_EQ(Gate.Admit(Step.Address, Step.Port, At), Step.Answered);
  }
}

// Inside a private network namespace, where 255.255.255.255 can be routed to the loopback device,
// the listener with its default broadcast address finds an advertiser on the game's port. The
// test runs itself again in such a namespace; it is skipped where unprivileged namespaces are not
// allowed.
TEST(LanInNamespace, TheDefaultBroadcastFindsAnAdvertiserOnPort23532) {
  constexpr uint16_t kLanPort = 23532;
  // The variable marks the inner run. Without it this is the outer run, which only starts the
  // inner one and returns; losing the mark would make the test launch itself endlessly.
  if (std::getenv("QORVEX_LAN_NAMESPACE") == nullptr) {
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0) {
      GTEST_SKIP() << "unprivileged network namespaces are not allowed here";
    }
    const std::string Self = std::filesystem::read_symlink("/proc/self/exe");
    // The -r option maps the user to root, which the ip commands need, and -n gives a new network
    // whose loopback device starts down. Chaining with && turns a failed setup into a nonzero
    // status. The program's path arrives as $0, and exec puts the program in the shell's place, so
    // its exit status is what std::system reports.
    const std::string Command =
        "unshare -rn sh -c 'PATH=$PATH:/usr/sbin:/sbin; ip link set lo up"
        " && ip route add broadcast 255.255.255.255 dev lo table local src 127.0.0.1"
        " && QORVEX_LAN_NAMESPACE=1 exec \"$0\" --gtest_filter=LanInNamespace.*' '" +
        Self + "'";
    EXPECT_EQ(std::system(Command.c_str()), 0);
    return;
  }
  TUDPAdvertiser Advertiser;
  Advertiser.SetPort(kLanPort);
  Advertiser.SetDefaultInfoString("QOR--16784--Namespace--");
  Advertiser.SetActive(true);
  ASSERT_EQ(Advertiser.LastErrorText(), "");
  MainThreadQueue Queue;
  TUDPAdUser Listener(Queue);
  Listener.SetPort(kLanPort);
  ASSERT_EQ(Listener.BroadcastAddress(), "255.255.255.255");
  std::string Found;
  Listener.OnAdvertisementReceived = [&](TUDPAdUser&, const std::string& InfoString, const std::string&,
                                         const std::string&) { Found = InfoString; };
  Listener.Activate();
  ASSERT_TRUE(test::DrainQueueUntil(Queue, [&] { return !Found.empty(); }));
  EXPECT_EQ(Found, "QOR--16784--Namespace--");
}

}  // namespace
}  // namespace qorvex
