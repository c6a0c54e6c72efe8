/*
 * Runs a real server and raw loopback clients inside one test process. The constructor replaces
 * the performance counter and the map folders, writes a map and fills in the settings, and a test
 * then calls StartServer before it makes clients, because they connect to the bound port. Clients
 * cut their received bytes into whole messages in Messages(), on which the waiting and filtering
 * methods build. Time in the tests comes from the static Clock, which moves when a test advances
 * it.
 */
#include "game_server_fixture.h"

#include <filesystem>

#include "core/folders.h"
#include "net/net_message_layout.h"
#include "platform/disk_path.h"
#include "platform/processor_info.h"
#include "support/map_fixture.h"
#include "support/net_poll.h"

namespace qorvex::test {

namespace fs = std::filesystem;

// Only whole messages are cut off: framed_ is the offset of the first byte not yet framed, and a
// partial message stays there until a later call has pumped the rest.
const std::vector<std::string>& TGameTestClient::Messages() {
  Pump();
  const TNetFrameContext Context(TNetDirection::ToClient);
  while (true) {
    const std::string_view Rest = std::string_view(Received()).substr(framed_);
    const std::optional<std::size_t> Length = FrameLength(Context, Rest);
    if (!Length) break;
    messages_.emplace_back(Rest.substr(0, *Length));
    framed_ += *Length;
  }
  return messages_;
}

bool TGameTestClient::WaitMessages(std::size_t Count) {
  // Polling also ends when the server closes, so the count is compared once more to tell success
  // from an early close.
  return PollNetworkUntil([&] { return Messages().size() >= Count || Closed(); }) &&
         messages_.size() >= Count;
}

// Messages skipped on the way are passed for good. With a pong and then a login answer received,
// waiting for the login leaves waited_ at 2, and a later wait for the pong finds nothing; OfId
// still returns it.
std::string TGameTestClient::WaitFor(TNetMessageId Id) {
  std::string Found;
  PollNetworkUntil([&] {
    const std::vector<std::string>& All = Messages();
    for (; waited_ < All.size(); ++waited_) {
      if (static_cast<uint8_t>(All[waited_][0]) == static_cast<uint8_t>(Id)) {
        Found = All[waited_++];
        return true;
      }
    }
    return Closed();
  });
  return Found;
}

std::vector<std::string> TGameTestClient::OfId(TNetMessageId Id) {
  std::vector<std::string> Found;
  for (const std::string& Message : Messages()) {
    if (static_cast<uint8_t>(Message[0]) == static_cast<uint8_t>(Id)) Found.push_back(Message);
  }
  return Found;
}

// The wait for the pong also moves waited_ past whatever arrived before it, so later WaitFor calls
// see only messages after the pong.
void TGameTestClient::Sync() {
  Send(std::string(1, static_cast<char>(TNetMessageId::nmPing)));
  EXPECT_FALSE(WaitFor(TNetMessageId::nmPong).empty());
}

int64_t GameServerTest::Clock = 0;

namespace {
int64_t GameServerClockNow() { return GameServerTest::Clock; }

std::string MakeSystemFolder(const fs::path& Folder) {
  fs::create_directories(Folder);
  return SystemPath(Folder) + "\\";
}
}  // namespace

void GameServerTest::AdvanceSeconds(double Seconds) {
  Clock += static_cast<int64_t>(Seconds * 1e9);
}

GameServerTest::GameServerTest() {
  // Clock is static and would carry its value over from the previous test, so each test starts
  // again at 1000 seconds.
  Clock = int64_t{1000} * 1'000'000'000;
  SetPerformanceCounterSource(&GameServerClockNow);
  // Must come before the two assignments below, which overwrite the values being saved.
  SavedFolders.Save(MapsFolder, UserMapsFolder);
  MapsFolder = MakeSystemFolder(Folders.Root() / "Data" / "Maps");
  UserMapsFolder = MakeSystemFolder(Folders.Root() / "User" / "Maps");
  const fs::path Map = Folders.Root() / "Data" / "Maps" / "Fixture.qMp";
  WriteFixtureMap(Map.string());
  MapFile = Map.string();
  Server.Settings.ServerPort = 0;
  Server.Settings.CurrentMap = MapFile;
  Server.Settings.CurrentPictures = "Demo.qtp";
  Server.Settings.MaxConnections = 32;
  Server.Settings.BroadcastServer = false;
  Server.Settings.InternetServer = false;
  Server.SetListenAddress("127.0.0.1");
  Server.OnLog = [this](TQorvexServer&, const std::string& Text) { Lines.push_back(Text); };
}

GameServerTest::~GameServerTest() {
  // Lines is declared after Server and so is destroyed before it; stopping here lets the log
  // handler still write to a living Lines.
  Server.Stop();
  SetPerformanceCounterSource(nullptr);
}

void GameServerTest::StartServer() {
  // AdvanceSeconds counts in nanoseconds, 0.5 becoming 500000000, which is right only at this
  // frequency.
  ASSERT_EQ(PerformanceCounterFrequency(), 1'000'000'000);
  ASSERT_TRUE(Server.Start()) << testing::PrintToString(Lines);
  ASSERT_NE(Server.BoundPort(), 0);
}

std::unique_ptr<TGameTestClient> GameServerTest::NewClient() {
  auto Client = std::make_unique<TGameTestClient>(Server.BoundPort());
  EXPECT_TRUE(Client->Connected());
  return Client;
}

std::unique_ptr<TGameTestClient> GameServerTest::AdmittedClient(const TUniqueID& ID,
                                                               uint16_t* PlayerID) {
  std::unique_ptr<TGameTestClient> Client = NewClient();
  Client->Send(ConnectMessage(kNetProtocolVersion, ID));
  const std::string Answer = Client->WaitFor(TNetMessageId::nmConnect);
  // One id byte, a two-byte status and a two-byte player id, low byte first: 0x02 0x01 at the end
  // gives 258.
  EXPECT_EQ(Answer.size(), 5u);
  EXPECT_EQ(Answer.substr(0, 3), MessageU16(TNetMessageId::nmConnect, 0));
  if (PlayerID && Answer.size() == 5) {
    *PlayerID = static_cast<uint16_t>(static_cast<uint8_t>(Answer[3]) |
                                      static_cast<uint8_t>(Answer[4]) << 8);
  }
  return Client;
}

std::unique_ptr<TGameTestClient> GameServerTest::LoggedInClient(uint32_t Number,
                                                                std::string_view Nick,
                                                                std::string* Answer) {
  std::unique_ptr<TGameTestClient> Client = AdmittedClient(ClientID(Number));
  Client->Send(LoginMessage(Nick));
  const std::string Reply = Client->WaitFor(TNetMessageId::nmLogin);
  EXPECT_EQ(Reply.substr(0, 3), MessageU16(TNetMessageId::nmLogin, 0));
  if (Answer) *Answer = Reply;
  return Client;
}

bool GameServerTest::WaitConnections(int Count) {
  return PollNetworkUntil([&] { return Server.ConnectionCount(false) == Count; });
}

std::vector<std::string> GameServerTest::LinesWith(std::string_view Part) const {
  std::vector<std::string> Found;
  for (const std::string& Line : Lines) {
    if (Line.find(Part) != std::string::npos) Found.push_back(Line);
  }
  return Found;
}

}  // namespace qorvex::test
