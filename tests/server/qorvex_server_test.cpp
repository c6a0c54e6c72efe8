// The game server's hosting, connection life, map changes and bounds over real loopback sockets.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <algorithm>
#include <optional>
#include <string>
#include <system_error>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/level.h"
#include "net/lan_datagram.h"
#include "net/master_server_address.h"
#include "net/net_outbox.h"
#include "net/net_string.h"
#include "game_server_fixture.h"
#include "support/fake_master_server.h"
#include "support/map_fixture.h"
#include "support/net_poll.h"
#include "support/open_descriptors.h"
#include "support/temp_dir.h"
#include "support/udp_test_socket.h"

namespace qorvex::test {
namespace {

using Id = TNetMessageId;

// Builds the complete expected message: the message number, the file name as a net string, then
// the checksum as 32 bits. Tests compare it with the received bytes as a whole, so a wrong field
// order or a trailing byte shows up too.
std::string NewMap(std::string_view FileName, uint32_t CRC) {
  TMemoryStream Stream;
  BeginNetMessage(Stream, Id::nmNewMap);
  WriteString(Stream, FileName);
  TStreamWriter(Stream).WriteUInt32(CRC);
  return std::string(Stream.Bytes());
}

// For tests that need a running server with the fixture's settings. Tests that have to change
// settings before the start derive from GameServerTest directly and call StartServer themselves.
class ServerLifeTest : public GameServerTest {
 protected:
  void SetUp() override { StartServer(); }

  // The connection must already have a player, since the pointer is followed unchecked: an index
  // of a client that has only opened its socket must not be passed.
  uint16_t PlayerIDOf(int ConnectionIndex) const {
    return Server.GetConnection(ConnectionIndex)->Player->PlayerID;
  }
};

// The visitor has no player yet, so its departure is broadcast with ID 0 and leaves no "connection
// closed" line. Carol is logged in, so hers carries her ID and is logged with nick and address.
TEST_F(ServerLifeTest, ADisconnectBroadcastsPlayerLeftWithThePlayersIDOr0) {
  auto Watcher = AdmittedClient(ClientID(10));
  auto Visitor = NewClient();
  // The server must hold both connections before the visitor closes, so that the departure is that
  // of a connection it already counts.
  ASSERT_TRUE(WaitConnections(2));
  Visitor->Close();
  EXPECT_EQ(Watcher->WaitFor(Id::nmPlayerLeft), MessageU16(Id::nmPlayerLeft, 0));
  EXPECT_TRUE(LinesWith("connection closed").empty());

  auto Player = LoggedInClient(20, "Carol");
  // The visitor's entry is gone by now, which puts Carol at index 1 behind the watcher. Her ID is
  // read before the reset because her player does not outlast the connection.
  const uint16_t CarolID = PlayerIDOf(1);
  Player->Reset();  // a reset is a disconnect, not an error
  EXPECT_EQ(Watcher->WaitFor(Id::nmPlayerLeft), MessageU16(Id::nmPlayerLeft, CarolID));
  EXPECT_EQ(LinesWith("connection closed"),
            std::vector<std::string>{"Log: Carol@127.0.0.1: connection closed"});
  EXPECT_EQ(Server.Players.Count(), 1);
  EXPECT_EQ(Server.ConnectionCount(false), 1);
  EXPECT_TRUE(LinesWith("Error").empty());
}

TEST_F(ServerLifeTest, StopClosesEveryClientWithoutMessages) {
  auto Player = LoggedInClient(10, "Alice");
  auto Visitor = NewClient();
  ASSERT_TRUE(WaitConnections(2));
  // The count is taken before Stop, so a farewell message to the player would show up as a
  // difference after the socket has closed.
  const std::size_t Received = Player->Messages().size();
  EXPECT_TRUE(Server.Stop());
  EXPECT_TRUE(Player->WaitClosed());
  EXPECT_TRUE(Visitor->WaitClosed());
  EXPECT_EQ(Player->Messages().size(), Received);
  EXPECT_EQ(Visitor->Messages().size(), 0u);
  EXPECT_EQ(Server.Players.Count(), 0);
  EXPECT_EQ(Server.ConnectionCount(false), 0);
}

TEST_F(ServerLifeTest, PingAllPingsAdmittedConnectionsWithoutAPongOutstanding) {
  auto Admitted = AdmittedClient(ClientID(10));
  auto Visitor = NewClient();
  ASSERT_TRUE(WaitConnections(2));
  Server.PingAll();
  EXPECT_EQ(Admitted->WaitFor(Id::nmPing), "\x01");
  Server.PingAll();  // no pong yet: no second ping
  // The clock moves a quarter of a second between ping and pong, which has to come out as a Ping
  // of 250 milliseconds below.
  AdvanceSeconds(0.25);
  Admitted->Send("\x02");
  // The server must have handled the pong before its connection fields are read directly.
  Admitted->Sync();
  const TQorvexServerConnection& Connection = *Server.GetConnection(0);
  EXPECT_FALSE(Connection.PongAwaited);
  EXPECT_DOUBLE_EQ(Connection.Ping, 250.0);
  EXPECT_EQ(Admitted->OfId(Id::nmPing).size(), 1u);
  Server.PingAll();
  EXPECT_EQ(Admitted->WaitFor(Id::nmPing), "\x01");
  // The visitor is synchronised first, so a ping wrongly sent to it would have arrived before its
  // absence is checked.
  Visitor->Sync();
  EXPECT_TRUE(Visitor->OfId(Id::nmPing).empty());
}

// The player speaks at 29 s and the visitor stays silent. At 29 s both are kept; at 31 s the
// visitor has been silent for 31 s and the player for 2 s, so one closes; at 60 s the player has
// reached 31 s as well.
TEST_F(ServerLifeTest, ThirtySilentSecondsCloseAConnection) {
  auto Player = LoggedInClient(10, "Alice");
  auto Visitor = NewClient();
  ASSERT_TRUE(WaitConnections(2));
  AdvanceSeconds(29);
  Player->Sync();  // renews the player's activity only
  Server.CheckConnections();
  EXPECT_EQ(Server.ConnectionCount(false), 2);
  AdvanceSeconds(2);
  Server.CheckConnections();
  EXPECT_TRUE(Visitor->WaitClosed());
  EXPECT_EQ(Server.ConnectionCount(false), 1);
  AdvanceSeconds(29);
  Server.CheckConnections();
  EXPECT_TRUE(Player->WaitClosed());
  EXPECT_EQ(LinesWith("inactive"),
            (std::vector<std::string>{"Log: Closing inactive connection [nobody logged in]",
                                      "Log: Alice@127.0.0.1: Closing inactive connection"}));
  // Both closings are logged as inactive, but "connection closed" is logged for the logged-in
  // player alone.
  EXPECT_EQ(LinesWith("connection closed").size(), 1u);
  EXPECT_EQ(Server.Players.Count(), 0);
}

TEST_F(ServerLifeTest, KickAndBanMarkThePlayerAndTheCheckClosesIt) {
  auto Kicked = LoggedInClient(10, "Alice");
  auto Banned = LoggedInClient(20, "Bob\nby");  // a line break in a nick forges no log line
  // Neither 0 nor 65000 is the ID of a player here, so both calls return false and log no reason
  // line.
  EXPECT_FALSE(Server.KickPlayer(0));
  EXPECT_FALSE(Server.BanPlayer(65000));
  // The check that some lines were logged at all keeps the empty result from passing merely
  // because nothing reached Lines.
  EXPECT_TRUE(Lines.size() > 0 && LinesWith("reason").empty());

  EXPECT_TRUE(Server.KickPlayer(PlayerIDOf(0)));
  EXPECT_TRUE(Server.BanPlayer(PlayerIDOf(1)));
  EXPECT_EQ(Server.ConnectionCount(false), 2);  // until the check
  const std::string BannedIDText = UniqueIDToText(ClientID(20));
  // The line break in Bob's nick appears as a space in the log, while the ban entry checked below
  // keeps the nick unchanged.
  EXPECT_EQ(LinesWith("reason"),
            (std::vector<std::string>{"Log: Closing connection Alice@127.0.0.1; reason: kick",
                                      "Log: Closing connection Bob by@127.0.0.1; reason: bann"}));
  EXPECT_EQ(LinesWith("bann list"),
            std::vector<std::string>{"Log: Adding \"" + BannedIDText + "\" to bann list"});
  const int Entry = Server.IDLists.Banned.IndexOf(ClientID(20));
  ASSERT_GE(Entry, 0);
  EXPECT_EQ(Server.IDLists.Banned.GetEntry(Entry)->LastNick, "Bob\nby");

  // Kick and ban have just marked the connections; this check is the step that closes them and
  // takes them off the list.
  Server.CheckConnections();
  EXPECT_TRUE(Kicked->WaitClosed());
  EXPECT_TRUE(Banned->WaitClosed());
  EXPECT_EQ(LinesWith("forced to close"),
            (std::vector<std::string>{"Log: Alice@127.0.0.1: Connection was forced to close",
                                      "Log: Bob by@127.0.0.1: Connection was forced to close"}));
  EXPECT_EQ(Server.ConnectionCount(false), 0);
}

// Map change.

TEST_F(ServerLifeTest, AMapChangeIsAnnouncedThenTheTimerEndLoadsAndSendsTheNewMap) {
  auto Client = AdmittedClient(ClientID(10));
  // A delay that ends in half a second shows how the announced whole seconds are rounded, and it
  // is long enough that the test can call DoMapChange itself before the timer ends.
  Server.SetMapChangeDelay(std::chrono::milliseconds(2500));
  Server.ChangeMap();
  TMemoryStream Announced;
  BeginNetMessage(Announced, Id::nmMapChangeAnnounced);
  WriteString(Announced, "Fixture.qMp");
  WriteString(Announced, "Demo.qtp");
  TStreamWriter Writer(Announced);
  // The seed is read after ChangeMap, so the expected message holds the value that the settings
  // have once the announcement is made.
  Writer.WriteUInt32(Server.Settings.Seed);
  Writer.WriteUInt32(2);  // 2.5 s, ties to even
  EXPECT_EQ(Client->WaitFor(Id::nmMapChangeAnnounced), std::string(Announced.Bytes()));
  // The upper limit is 2^31 - 2, so the seed also fits a signed 32-bit integer.
  EXPECT_LE(Server.Settings.Seed, 2147483646u);
  EXPECT_TRUE(Server.MapChangeTimer.Enabled());

  const std::string Other = (Folders.Root() / "Data" / "Maps" / "Other.qMp").string();
  WriteFixtureMap(Other);
  // Both maps come from the same fixture writer. Removing an entry makes the second file differ,
  // and the assertion below confirms it: with equal checksums the later comparisons could not tell
  // the new map from the old one.
  RemoveMapEntry(Other, "levelpreview");
  ASSERT_NE(TLevel::GetFileCRC(Other), TLevel::GetFileCRC(MapFile));
  Server.Settings.CurrentMap = Other;
  // The level is emptied first, so the rooms counted at the end can only come from loading the new
  // map.
  Server.Level->Reset();
  // Called directly in place of waiting for the timer; the change must also switch off the timer
  // that is still running.
  Server.DoMapChange();
  EXPECT_EQ(Client->WaitFor(Id::nmMapChangeNow), "\x1A");
  EXPECT_EQ(Client->WaitFor(Id::nmNewMap), NewMap("Other.qMp", TLevel::GetFileCRC(Other)));
  EXPECT_EQ(Server.Settings.MapCRC, TLevel::GetFileCRC(Other));
  EXPECT_GT(Server.Level->Room_Count(), 0);
  EXPECT_FALSE(Server.MapChangeTimer.Enabled());
  EXPECT_EQ(LinesWith("Map Change"), std::vector<std::string>{"Log: Do Map Change"});
}

TEST_F(ServerLifeTest, ASecondAnnouncementRestartsTheWait) {
  using SteadyClock = std::chrono::steady_clock;
  constexpr std::chrono::milliseconds kDelay(300);
  auto Client = AdmittedClient(ClientID(10));
  Server.SetMapChangeDelay(kDelay);
  Server.ChangeMap();
  // The condition is never true, so this serves the network for the whole 150 ms, half of the
  // delay, and lets the first wait run on.
  PollNetworkUntil([] { return false; }, kDelay / 2);
  Server.ChangeMap();
  const SteadyClock::time_point Second = SteadyClock::now();
  EXPECT_FALSE(Client->WaitFor(Id::nmNewMap).empty());
  // Had the first wait gone on, the new map would arrive about 150 ms after the second
  // announcement instead of at least 300 ms.
  EXPECT_GE(SteadyClock::now() - Second, kDelay);
  EXPECT_EQ(Client->OfId(Id::nmMapChangeAnnounced).size(), 2u);
  // Two announcements but one change: the second replaces the pending wait instead of adding
  // another.
  EXPECT_EQ(Client->OfId(Id::nmMapChangeNow).size(), 1u);
  EXPECT_EQ(LinesWith("Log: Apply change map").size(), 2u);
}

TEST_F(ServerLifeTest, ADamagedMapIsLoggedAndServingGoesOn) {
  auto Client = AdmittedClient(ClientID(10));
  const std::string Damaged = (Folders.Root() / "Data" / "Maps" / "Damaged.qMp").string();
  // The file exists, so its checksum can be computed and sent, but its content cannot be loaded as
  // a map.
  WriteFileBytes(Damaged, "QPK? not a package");
  Server.Settings.CurrentMap = Damaged;
  Server.DoMapChange();
  // Clients are told the new map's name and checksum even though the server could not load it; the
  // level then has no rooms.
  EXPECT_EQ(Client->WaitFor(Id::nmNewMap), NewMap("Damaged.qMp", TLevel::GetFileCRC(Damaged)));
  EXPECT_EQ(LinesWith("Could not load map"),
            std::vector<std::string>{"Log: Could not load map " + Damaged});
  EXPECT_EQ(Server.Level->Room_Count(), 0);
  // A client that still gets its answer proves that the failed load did not end the serving.
  Client->Sync();
  EXPECT_TRUE(Server.Active());
}

// Start and stop.

TEST_F(GameServerTest, StartAndStopLogTheirStepsInOrder) {
  // Stopping a server that does not run returns false. It must not log either, because the whole
  // log is compared at the end of the test; the same holds for the second stop below.
  EXPECT_FALSE(Server.Stop());
  StartServer();
  EXPECT_TRUE(Server.Active());
  const int Port = Server.BoundPort();
  // After the start the settings carry the port that is really bound, which is what other code can
  // tell to clients.
  EXPECT_EQ(Server.Settings.ServerPort, Server.BoundPort());
  EXPECT_EQ(Server.MapList.Count(), 1);
  EXPECT_EQ(Server.Settings.MapCRC, TLevel::GetFileCRC(MapFile));
  EXPECT_GT(Server.Level->Room_Count(), 0);
  EXPECT_TRUE(Server.Stop());
  EXPECT_FALSE(Server.Active());
  EXPECT_FALSE(Server.Stop());
  // The comparison covers the complete log, so an extra, missing or reordered step fails. The stop
  // logs the broadcaster line although this run logged no activation of it.
  EXPECT_EQ(Lines, (std::vector<std::string>{
                       "Log: Binding server to socket", "Log: Binding server to socket successfull",
                       "Log: Listening for visitors on TCP port " + std::to_string(Port) +
                           " of 127.0.0.1",
                       "Log: creating gallery list", "Log: creating map list",
                       "Log: Stopping UDP-Broadcaster", "Log: Unbind server from socket"}));
}

TEST_F(GameServerTest, APortInUseFailsTheStart) {
  StartServer();
  TQorvexServer Second;
  std::vector<std::string> SecondLines;
  Second.OnLog = [&](TQorvexServer&, const std::string& Text) { SecondLines.push_back(Text); };
  Second.Settings.CurrentMap = MapFile;
  // The first server still listens on this port and address, so binding the second must fail.
  Second.Settings.ServerPort = Server.BoundPort();
  Second.SetListenAddress("127.0.0.1");
  EXPECT_FALSE(Second.Start());
  EXPECT_FALSE(Second.Active());
  EXPECT_EQ(SecondLines.back(),
            "Log: Binding server to socket failed. Port: " + std::to_string(Server.BoundPort()));
  // The caller learns both the step that failed and the system's own text for the reason, here
  // that of EADDRINUSE.
  EXPECT_EQ(Second.StartFailure().Kind, TServerStartFailure::TKind::Bind);
  EXPECT_EQ(Second.StartFailure().Reason, std::system_category().message(EADDRINUSE));
}

TEST_F(GameServerTest, AnUnreadableMapFailsTheStart) {
  for (const std::string Name : {"Missing.qMp", "Damaged.qMp"}) {
    const std::string Map = (Folders.Root() / Name).string();
    // One name stays without a file and the other gets 64 bytes that are no map, so both the
    // failed open and the failed parse are covered.
    if (Name == "Damaged.qMp") WriteFileBytes(Map, std::string(64, 'x'));
    Server.Settings.CurrentMap = Map;
    Lines.clear();
    EXPECT_FALSE(Server.Start()) << Name;
    EXPECT_FALSE(Server.Active());
    // This is the whole log of the failed start. No line about binding appears, so an unreadable
    // map is reported before the server announces that it takes the port.
    EXPECT_EQ(Lines, std::vector<std::string>{"Log: Could not load map " + Map});
    EXPECT_EQ(Server.StartFailure().Kind, TServerStartFailure::TKind::Map);
  }
  // A later good start clears the failure.
  Server.Settings.CurrentMap = MapFile;
  // The same server object is used again, so the failed starts must not leave anything behind that
  // blocks a good one.
  StartServer();
  EXPECT_EQ(Server.StartFailure().Kind, TServerStartFailure::TKind::None);
}

TEST_F(GameServerTest, ALongServerNameIsCutTo128) {
  Server.Settings.ServerName = std::string(200, 'S');
  StartServer();
  // The cut is made in the settings themselves: of 200 characters the first 128 remain, and later
  // readers of the name see the short form.
  EXPECT_EQ(Server.Settings.ServerName, std::string(128, 'S'));
}

// The info string of the advertiser's answer to one probe from 127.0.0.1; empty when none came.
std::string AdvertisedInfo(uint16_t AdvertiserPort) {
  const TUdpTestSocket Prober("127.0.0.1");
  // A failed send, a missing answer and an answer that AcceptLanAnswer rejects all end in the
  // empty string, which no expected info string equals.
  if (!Prober.SendTo("blah", AdvertiserPort)) return {};
  const std::optional<TUdpDatagram> Answer = Prober.Receive();
  if (!Answer) return {};
  const std::optional<std::string> Text = AcceptLanAnswer(Answer->Bytes);
  return Text ? SplitLanAnswerText(*Text).InfoString : std::string();
}

TEST_F(GameServerTest, TheAdvertiserTellsTheBoundPortAndTheCurrentName) {
  // Port 0 leaves the choice to the system, so the test does not depend on the usual search port
  // being free; the real one is read back from BoundPort.
  Server.SetAdvertiserPort(0);
  Server.Settings.BroadcastServer = true;
  Server.Settings.ServerName = "Gallery Night";
  StartServer();
  EXPECT_TRUE(Server.Advertiser.Active());
  const std::string Port = std::to_string(Server.BoundPort());
  EXPECT_EQ(AdvertisedInfo(Server.Advertiser.BoundPort()), "QOR--" + Port + "--Gallery Night--");
  EXPECT_EQ(LinesWith("UDP"),
            (std::vector<std::string>{"Log: Activating UDP-Broadcaster",
                                      "Log: Answering LAN searches on UDP port " +
                                          std::to_string(Server.Advertiser.BoundPort()) +
                                          " of every address (0.0.0.0)"}));
  // Renamed while hosting (the window's Apply, the web administration, an admin client).
  Server.Settings.ServerName = "Late Show";
  // The advertiser must answer with the new name after this call, without a restart and with the
  // game port unchanged.
  Server.SettingsChanged();
  EXPECT_EQ(AdvertisedInfo(Server.Advertiser.BoundPort()), "QOR--" + Port + "--Late Show--");
  Server.Stop();
  EXPECT_FALSE(Server.Advertiser.Active());
}

TEST_F(GameServerTest, ATakenLanPortIsLoggedAndHostingGoesOn) {
  // The socket takes its port on every address, as the advertiser does, so the two collide. A
  // failure to answer searches must not stop the hosting itself.
  const TUdpTestSocket Taken("0.0.0.0");
  ASSERT_EQ(Taken.BindError(), 0);
  Server.SetAdvertiserPort(Taken.Port());
  Server.Settings.BroadcastServer = true;
  StartServer();
  EXPECT_TRUE(Server.Active());
  EXPECT_EQ(LinesWith("LAN searches"),
            std::vector<std::string>{"Log: LAN searches cannot be answered: " +
                                     Server.Advertiser.LastErrorText()});
  EXPECT_FALSE(Server.Advertiser.LastErrorText().empty());
}

TEST_F(GameServerTest, AnInternetServerRegistersAndUnregistersAfterStop) {
  TFakeMasterServer Fake;
  const TMasterServerAddress Address{"127.0.0.1", Fake.Port()};
  Server.SetMasterServerAddress(&Address);
  Server.Settings.InternetServer = true;
  Server.Settings.ServerName = "Web";
  StartServer();
  const std::string Port = "ServerPort=" + std::to_string(Server.BoundPort());
  // The registration travels while the network is polled, so it is waited for and not expected
  // straight after the start.
  ASSERT_TRUE(PollNetworkUntil([&] { return Fake.Requests().size() == 1; }));
  // "Web" and "Fixture.qMp" percent-encoded.
  EXPECT_NE(Fake.Requests()[0].find("ServerName=%57%65%62&" + Port +
                                    "&CurrentMap=%46%69%78%74%75%72%65%2E%71%4D%70"),
            std::string::npos)
      << Fake.Requests()[0];
  EXPECT_TRUE(Server.Stop());
  // Polling goes on after Stop has returned, because the request that removes the entry may still
  // be under way at that moment.
  ASSERT_TRUE(PollNetworkUntil([&] { return Fake.Requests().size() == 2; }));
  EXPECT_NE(Fake.Requests()[1].find(Port + "&DeleteServer=1"), std::string::npos);
  EXPECT_EQ(LinesWith("master server"),
            (std::vector<std::string>{"Log: Registering to master server",
                                      "Log: Unregister server from master server"}));
}

// Bounds.

TEST_F(ServerLifeTest, AClientThatStopsReadingIsClosedAndTheOthersStillAnswered) {
  auto Reader = AdmittedClient(ClientID(10));
  TGameTestClient Stalled(Server.BoundPort(), "127.0.0.1", 4096);
  Stalled.Send(ConnectMessage(kNetProtocolVersion, ClientID(20)));
  // The stalled client's admission is seen from the server's side, because the client itself must
  // not read. It connected second and so has index 1.
  ASSERT_TRUE(PollNetworkUntil([&] { return Server.Players.Count() == 2; }));
  TQorvexServerConnection* StalledConnection = Server.GetConnection(1);
  int Broadcasts = 0;
  // Each round queues about 60 kB for both clients. The loop ends when the server marks the
  // stalled connection; the limit of 400 rounds, roughly 24 MB, keeps the test finite if that
  // never happens.
  for (; Broadcasts < 400 && !StalledConnection->Closing; ++Broadcasts) {
    // The body has the form of a real announcement, two strings, a seed and the seconds, so the
    // reader can split the stream into messages. It is written anew for each broadcast.
    WriteString(Server.BroadcastBuffer, std::string(60000, 'm'));
    WriteString(Server.BroadcastBuffer, "g");
    TStreamWriter Writer(Server.BroadcastBuffer);
    Writer.WriteUInt32(1);
    Writer.WriteUInt32(20);
    Server.Broadcast(Id::nmMapChangeAnnounced, 0);
    PollNetwork();
    // Taking the messages in each round keeps the reader from falling behind like the stalled
    // client.
    Reader->Messages();
  }
  ASSERT_TRUE(StalledConnection->Closing);
  // The overflow is reported once, as the socket error ENOBUFS with its text and number, although
  // the broadcasts came in many rounds.
  EXPECT_EQ(LinesWith("Error: Socket: "),
            std::vector<std::string>{"Error: Socket: " + std::string(std::strerror(ENOBUFS)) +
                                     " Code: " + std::to_string(ENOBUFS)});
  Server.CheckConnections();
  EXPECT_EQ(Server.ConnectionCount(false), 1);
  // The nick before the @ is empty because this client was admitted but did not log in.
  EXPECT_EQ(LinesWith("forced to close"),
            std::vector<std::string>{"Log: @127.0.0.1: Connection was forced to close"});
  Reader->Sync();
  // The counter also includes the round that marked the stalled client: if that was the 100th, it
  // stood at 99 and was raised before the loop condition ended the loop. The reader must have
  // received that last broadcast too.
  EXPECT_EQ(Reader->OfId(Id::nmMapChangeAnnounced).size(), static_cast<std::size_t>(Broadcasts));
  EXPECT_EQ(Reader->PartialBytes(), 0u);
}

TEST_F(GameServerTest, SocketsBeyondTheLimitAndSixteenMoreAreClosedAtOnce) {
  Server.Settings.MaxConnections = 2;
  StartServer();
  // From three addresses, each within its bound of waiting sockets.
  const char* Sources[] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
  std::vector<std::unique_ptr<TGameTestClient>> Clients;
  for (int Index = 0; Index < 2 + kExtraClientSockets; ++Index) {
    Clients.push_back(std::make_unique<TGameTestClient>(Server.BoundPort(), Sources[Index % 3]));
  }
  ASSERT_TRUE(WaitConnections(2 + kExtraClientSockets));
  // The fourth address has no waiting sockets of its own, so its refusal can only come from the
  // total being used up.
  auto Extra = std::make_unique<TGameTestClient>(Server.BoundPort(), "127.0.0.4");
  EXPECT_TRUE(Extra->WaitClosed());
  EXPECT_EQ(Server.ConnectionCount(false), 2 + kExtraClientSockets);
  EXPECT_EQ(LinesWith("Refusing"),
            std::vector<std::string>{"Log: Refusing connections from 127.0.0.4: all " +
                                     std::to_string(2 + kExtraClientSockets) + " sockets are in use"});
  // Destroying a client closes its socket. The freed place then goes to the address that was
  // refused before, so the refusal does not outlast the shortage.
  Clients.pop_back();
  ASSERT_TRUE(WaitConnections(1 + kExtraClientSockets));
  auto Admitted = std::make_unique<TGameTestClient>(Server.BoundPort(), "127.0.0.4");
  Admitted->Sync();
}

TEST_F(GameServerTest, AFloodOfIdleSocketsFromOneAddressLeavesALoginFromAnotherWorking) {
  StartServer();
  // The flood is as large as the total number of sockets. Without the bound per address it would
  // take each place and leave none for the visitor.
  const int Flooded = int{Server.Settings.MaxConnections} + kExtraClientSockets;
  std::vector<std::unique_ptr<TGameTestClient>> Flood;
  for (int Index = 0; Index < Flooded; ++Index) Flood.push_back(NewClient());
  const auto ClosedCount = [&Flood] {
    return std::count_if(Flood.begin(), Flood.end(), [](const auto& Client) {
      // The client has to be pumped before it is asked, so that a close which has arrived is
      // noticed.
      Client->Pump();
      return Client->Closed();
    });
  };
  ASSERT_TRUE(PollNetworkUntil([&] { return ClosedCount() == Flooded - kMaxWaitingSocketsPerAddress; }));
  EXPECT_EQ(Server.ConnectionCount(false), kMaxWaitingSocketsPerAddress);
  const std::string Refused = "Log: Refusing connections from 127.0.0.1: " +
                              std::to_string(kMaxWaitingSocketsPerAddress) +
                              " of its connections wait for admission";
  EXPECT_EQ(LinesWith("Refusing"), std::vector<std::string>{Refused}) << "once a minute";

  TGameTestClient Visitor(Server.BoundPort(), "127.0.0.2");
  Visitor.Send(ConnectMessage(kNetProtocolVersion, ClientID(1)));
  // The first three bytes are the message number and a 16-bit status, 0 for success. What follows
  // in the answer does not matter here.
  EXPECT_EQ(Visitor.WaitFor(TNetMessageId::nmConnect).substr(0, 3),
            MessageU16(TNetMessageId::nmConnect, 0));
  Visitor.Send(LoginMessage("Visitor"));
  EXPECT_EQ(Visitor.WaitFor(TNetMessageId::nmLogin).substr(0, 3), MessageU16(TNetMessageId::nmLogin, 0));

  // An admitted connection of the address no longer waits: its place goes to a new socket.
  TGameTestClient& Waiting = *Flood.front();
  // The first socket of the flood came while its address still had places, so it is among those
  // kept open.
  Waiting.Send(ConnectMessage(kNetProtocolVersion, ClientID(2)));
  EXPECT_EQ(Waiting.WaitFor(TNetMessageId::nmConnect).substr(0, 3),
            MessageU16(TNetMessageId::nmConnect, 0));
  // Admission freed one waiting place. The first new socket takes it, and the second is again one
  // too many.
  auto Next = NewClient();
  Next->Sync();
  auto Beyond = NewClient();
  EXPECT_TRUE(Beyond->WaitClosed());
  EXPECT_EQ(LinesWith("Refusing").size(), 1u);
  // A minute on, the flood is logged again.
  AdvanceSeconds(kSocketRefusalLogSeconds);
  // The clock has moved by exactly the log interval, which must be enough for a second line about
  // the same address.
  auto Later = NewClient();
  EXPECT_TRUE(Later->WaitClosed());
  EXPECT_EQ(LinesWith("Refusing"), (std::vector<std::string>{Refused, Refused}));
}

TEST_F(GameServerTest, ConnectAndCloseCyclesLeaveNothing) {
  StartServer();
  // The baseline is taken with the server running and no client connected, so its own sockets are
  // not counted as a leak.
  const int Descriptors = OpenDescriptorCount();
  for (uint32_t Cycle = 0; Cycle < 500; ++Cycle) {
    auto Client = NewClient();
    // Every fifth cycle logs in, which gives 500 / 5 = 100 logged-in departures. These are the 100
    // "connection closed" lines expected below; the other 400 log none.
    if (Cycle % 5 == 0) {
      Client->Send(ConnectMessage(kNetProtocolVersion, ClientID(Cycle + 1)));
      Client->Send(LoginMessage("Cycler"));
      EXPECT_FALSE(Client->WaitFor(Id::nmLogin).empty());
    }
    Client->Close();
    // Waiting for the server to drop the connection in each cycle keeps the cycles apart, so the
    // socket limits cannot interfere.
    ASSERT_TRUE(WaitConnections(0)) << Cycle;
  }
  EXPECT_EQ(Server.Players.Count(), 0);
  EXPECT_EQ(OpenDescriptorCount(), Descriptors);
  EXPECT_EQ(LinesWith("connection closed").size(), 100u);
}

}  // namespace
}  // namespace qorvex::test
