// ServerHost headless: creation, start and stop, Apply, the refresh tick, the lists, the
// statistics and the ending, in temporary program and configuration folders.
#include "server/server_host.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <vector>

#include "core/engine_error.h"
#include "core/folders.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "http_test_client.h"
#include "level/map_message.h"
#include "net/game_player.h"
#include "net/net_outbox.h"
#include "net/net_string.h"
#include "net/unique_id.h"
#include "platform/disk_path.h"
#include "platform/ini_file.h"
#include "script/date_time.h"
#include "server/qorvex_server.h"
#include "server/web_admin_component.h"
#include "support/map_fixture.h"
#include "support/package_fixture.h"
#include "support/quartered_gallery.h"
#include "support/scoped_environment.h"
#include "support/scoped_values.h"
#include "support/server_program_folder.h"
#include "support/temp_dir.h"
#include "web_admin_session.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;

// A TCP socket listening on a free loopback port, so that binding that port fails.
class TakenPort {
 public:
  // Binding to port 0 lets the system choose a free port, so its number is known only after bind
  // and is asked for with getsockname.
  TakenPort() {
    socket_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in Address{};
    Address.sin_family = AF_INET;
    Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t Length = sizeof Address;
    EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&Address), Length), 0);
    EXPECT_EQ(::listen(socket_, 1), 0);
    ::getsockname(socket_, reinterpret_cast<sockaddr*>(&Address), &Length);
    port_ = ntohs(Address.sin_port);
  }
  // The port is free again from here on, so the object must live through the start that is meant
  // to fail.
  ~TakenPort() { ::close(socket_); }
  std::string Text() const { return std::to_string(port_); }

 private:
  int socket_ = -1;
  uint16_t port_ = 0;
};

// What the window would show.
struct TWindowRecord {
  // The callbacks are counted or listed rather than flagged, so a test also notices one that ran
  // twice or not at all.
  std::vector<std::string> ScriptErrors;
  int CloseRequests = 0;
  int StatisticsDraws = 0;
  int ControlsRenewals = 0;
};

// The text of a log line without its "[time] ".
std::string LineText(const std::string& Line) { return Line.substr(Line.find("] ") + 2); }

// The host in a server program folder (support/server_program_folder.h).
class ServerHostTest : public ::testing::Test {
 protected:
  // The host goes first, while Record and Program still exist: its callbacks write into Record,
  // and its ending writes files into the folders of Program.
  ~ServerHostTest() override { Host.reset(); }

  // Creates the host as the window does, recording what the window would show.
  void Create() {
    // The callbacks capture the fixture, so the host made with them must not outlive it.
    TServerHostWindow Window;
    Window.ScriptError = [this](const std::string& Text) { Record.ScriptErrors.push_back(Text); };
    Window.CloseRequested = [this] { ++Record.CloseRequests; };
    Window.StatisticsDrawn = [this](const TDynamicChart&) { ++Record.StatisticsDraws; };
    Window.ControlsRenewed = [this] { ++Record.ControlsRenewals; };
    // The last argument keeps the web administration on the loopback address. A host made without
    // it takes the address from the configuration. The game server's address is set separately
    // below.
    Host = std::make_unique<ServerHost>(Window, Program.ProgramText(), "127.0.0.1");
    Host->Server().SetListenAddress("127.0.0.1");
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> Result;
    for (const std::string& Line : Host->LogLines()->Lines()) Result.push_back(LineText(Line));
    return Result;
  }
  // Compares whole lines without their time; a part of a line does not count.
  bool Logged(const std::string& Text) const {
    const std::vector<std::string> All = Texts();
    return std::find(All.begin(), All.end(), Text) != All.end();
  }
  fs::path Config() const { return DiskPath(ConfigFolder); }
  // Ready to start on a free port without broadcasting.
  void PrepareStart() {
    // With port 0 the system chooses a free port, so tests running side by side do not collide. A
    // start is refused without a selected map and gallery, so the first of each is chosen.
    TServerControls& C = Host->Controls;
    C.ed_ServerPort = "0";
    C.cb_BroadcastInternet = false;
    C.cb_BroadcastLAN = false;
    C.cb_GameMap.ItemIndex = 0;
    C.cb_GameGallery.ItemIndex = 0;
  }
  void StartHosting() {
    PrepareStart();
    Host->StartStop();
    // A failing ASSERT leaves only this method, not the test that called it. The log is printed to
    // show why the start failed.
    ASSERT_TRUE(Host->Server().Active()) << Host->LogLines()->Text();
  }
  // A socket-free admitted connection with a player.
  TQorvexServerConnection& AddPlayer(uint16_t PlayerID, const std::string& Nick, uint32_t IDWord) {
    // Sets the fields directly instead of exchanging messages. The player belongs to the server's
    // Players and the connection only points to it. The login flag is not touched, so a test that
    // needs a logged-in player must set it.
    TQorvexServerConnection& Connection = Host->Server().AddSocketFreeConnection("10.0.0.1");
    TQorvexGamePlayer& Player = Host->Server().Players.Add();
    Player.PlayerID = PlayerID;
    Player.Nick = Nick;
    Player.UniqueID = TUniqueID{{IDWord, 2, 3, 4}};
    // Mode 6 is listed as "Team2".
    Player.PlayerMode = 6;
    Connection.Player = &Player;
    Connection.Admitted = true;
    return Connection;
  }
  // A logged-in admin client's connection.
  TQorvexServerConnection& AddAdmin() {
    // The login and the admin type are added here because AddPlayer sets neither.
    TQorvexServerConnection& Connection = AddPlayer(3, "Root", 9);
    Connection.LoggedIn = true;
    Connection.Player->PlayerType = kPlayerTypeAdmin;
    return Connection;
  }

  test::ServerProgramFolder Program;
  TWindowRecord Record;
  std::unique_ptr<ServerHost> Host;
};

TEST_F(ServerHostTest, CreationRunsItsStepsInOrderAndFillsTheControls) {
  Create();
  const std::vector<std::string> Expected = {
      "Log: Checking directories", "Log: Create server object", "Log: Scanning texture packages",
      "Log: Start server application", "Log: Get server settings",
      "Log: Get server settings done"};
  // The first line holds the start time, so its beginning is checked and the line removed before
  // the rest is compared exactly.
  std::vector<std::string> All = Texts();
  ASSERT_FALSE(All.empty());
  EXPECT_TRUE(All.front().starts_with("Log started at "));
  All.erase(All.begin());
  EXPECT_EQ(All, Expected);
  const TServerControls& C = Host->Controls;
  EXPECT_FALSE(C.ActiveConnectionsVisible());
  EXPECT_FALSE(C.ApplyEnabled());
  EXPECT_TRUE(C.BroadcastEnabled());
  EXPECT_EQ(C.PortColour(), kServerLabelColour);
  ASSERT_EQ(C.cb_GameMap.Items.size(), 1u);
  EXPECT_EQ(C.cb_GameMap.Items[0].FileName, "Demo.qMp");
  ASSERT_EQ(C.cb_GameGallery.Items.size(), 1u);
  EXPECT_EQ(C.cb_GameGallery.Items[0].Caption, "Pictures (2)");
  EXPECT_EQ(C.cb_GameMap.ItemIndex, -1);  // no setting names a map
  EXPECT_EQ(C.ed_ServerName, "Another Qorvex Server");
  EXPECT_EQ(C.ed_WebAdminUser, "admin");
  EXPECT_EQ(C.ed_WebAdminPort, "82");
  EXPECT_EQ(Host->StatisticsKind(), TVisitChartKind::PerDay);
  // Creation draws the statistics once, without a call of ShowStatistics.
  EXPECT_EQ(Record.StatisticsDraws, 1);
  EXPECT_FALSE(Host->MessageVisible());
  EXPECT_TRUE(fs::is_directory(Config()));
  // Creation makes the folder but leaves the settings file to the first save.
  EXPECT_FALSE(fs::exists(Config() / "server_config.ini"));
}

TEST_F(ServerHostTest, SettingsSelectMapAndGalleryWithoutRegardToCaseAndListsAreFilled) {
  const std::string ConfigText = Program.ProgramText() + "Data\\Config\\";
  // The files must be in place before Create, because the settings and the ID lists are read
  // during creation.
  fs::create_directories(DiskPath(ConfigText));
  test::WriteFileBytes(DiskPath(ConfigText + "server_config.ini"),
                       "[GameSettings]\r\nCurrentMap=DEMO.qmp\r\nCurrentPictures=set.QTP\r\n");
  // Both IDs visited and the second is banned as well; being in both lists is what gives its
  // visitor row the mark.
  TQorvexServerUniqueIDList Lists;
  Lists.AddVisit(TUniqueID{{1, 2, 3, 4}}, "Ann");
  Lists.AddVisit(TUniqueID{{5, 6, 7, 8}}, "Bob");
  Lists.Banned.AddOrTouch(TUniqueID{{5, 6, 7, 8}}, "Bob");
  ASSERT_TRUE(Lists.SaveToFile(DiskPath(ConfigText + "ServerIDs.qBl").string()));
  Create();
  // "DEMO.qmp" has to find the entry "Demo.qMp": the files' own spelling and that of the settings
  // may differ in case.
  EXPECT_EQ(Host->Controls.cb_GameMap.ItemIndex, 0);
  EXPECT_EQ(Host->Controls.cb_GameGallery.ItemIndex, 0);
  ASSERT_EQ(Host->VisitedRows().size(), 2u);
  EXPECT_EQ(Host->VisitedRows()[0].LastNick, "Ann");
  EXPECT_EQ(Host->VisitedRows()[0].Mark, TVisitedRowMark::None);
  EXPECT_EQ(Host->VisitedRows()[1].Mark, TVisitedRowMark::Banned);
  ASSERT_EQ(Host->BannedRows().size(), 1u);
  EXPECT_EQ(Host->BannedRows()[0].UniqueID, UniqueIDToText(TUniqueID{{5, 6, 7, 8}}));
}

TEST_F(ServerHostTest, ControlsToSettingsKeepsBadNumbersAndCutsTexts) {
  Create();
  TServerControls& C = Host->Controls;
  TQorvexServerSettings& S = Host->Server().Settings;
  // None of the three can be used: abc is no number, 70000 is above 65535 and -1 is negative. The
  // settings keep their defaults, and the call reports no error.
  C.ed_ServerPort = "abc";
  C.ed_MaxPlayers = "70000";
  C.ed_MaxConnections = "-1";
  C.ed_ServerName = std::string(200, 'n');
  C.ed_ServerNews = std::string(200, 'm');
  C.ed_RemotePassword = "";
  // An emptied password field must not clear the remote password, so the old one is noted for the
  // comparison.
  const std::string Remote = S.RemotePassword;
  C.cb_GameMap.ItemIndex = 0;
  Host->ControlsToSettings(true, false);
  EXPECT_EQ(S.ServerPort, 16784);
  EXPECT_EQ(S.MaxPlayers, 8);
  EXPECT_EQ(S.MaxConnections, 32);
  // Of the 200 letters typed the name keeps 128 and the news keeps 140.
  EXPECT_EQ(S.ServerName, std::string(128, 'n'));
  EXPECT_EQ(S.News, std::string(140, 'm'));
  EXPECT_EQ(S.RemotePassword, Remote);
  EXPECT_EQ(S.CurrentMap, DiskPath(MapsFolder + "Demo.qMp").string());
  EXPECT_EQ(Texts().back(), "Log: Set server settings");

  // A map only the user folder holds.
  C.cb_GameMap.Items.push_back({"Elsewhere", "Elsewhere.qMp"});
  C.cb_GameMap.ItemIndex = 1;
  C.ed_ServerPort = "4000";
  Host->ControlsToSettings(true, true);
  // The program's map folder lacks the file, so the path names the user folder. No file was made
  // there either: the path is set without needing one.
  EXPECT_EQ(S.CurrentMap, DiskPath(UserMapsFolder + "Elsewhere.qMp").string());
  EXPECT_EQ(S.ServerPort, 16784);  // only map and gallery

  // A text that is no number, or one above 65535, gives 90 instead of an error.
  EXPECT_EQ(WebAdminPortOf("abc"), 90);
  EXPECT_EQ(WebAdminPortOf("70000"), 90);
  EXPECT_EQ(WebAdminPortOf("8082"), 8082);
}

// Each case spoils one of the three conditions and keeps the other two right, so the message can
// only come from that one. No port is opened, since the checks come before the start.
TEST_F(ServerHostTest, StartHandlerChecksSelectionsAndName) {
  Create();
  struct Case {
    int Map, Gallery;
    const char* Name;
    const char* Message;
  } Cases[] = {
      {-1, 0, "N", "You have to select a map\r\n"},
      {0, -1, "N", "You have to select a gallery\r\n"},
      {0, 0, "", "You have to enter a server name\r\n"},
  };
  for (const Case& C : Cases) {
    Host->Controls.cb_GameMap.ItemIndex = C.Map;
    Host->Controls.cb_GameGallery.ItemIndex = C.Gallery;
    Host->Controls.ed_ServerName = C.Name;
    Host->StartStop();
    EXPECT_EQ(Host->Message(), C.Message);
    EXPECT_FALSE(Host->Server().Active());
    // Hiding also empties the text, so the next case cannot pass with a message left over from
    // this one.
    Host->HideMessage();
    EXPECT_EQ(Host->Message(), "");
  }
}

TEST_F(ServerHostTest, StartAndStopWithTheirLinesAndFailures) {
  Create();
  {
    TakenPort Taken;
    PrepareStart();
    // Set after PrepareStart, which would put the port back to 0.
    Host->Controls.ed_ServerPort = Taken.Text();
    Host->StartStop();
    EXPECT_FALSE(Host->Server().Active());
    EXPECT_TRUE(Logged("Log: FAILED TO START SERVER"));
    // The port and the system's reason.
    EXPECT_EQ(Host->Message(),
              "Could not start the server on TCP port " + Taken.Text() + " (" +
                  std::system_category().message(EADDRINUSE) +
                  "). Please check if the desired port is not used by any other program!\r\n");
    Host->HideMessage();
  }
  // No web password: hosting goes on.
  Host->Controls.cb_UseWebAdmin = true;
  StartHosting();
  EXPECT_TRUE(Logged("Log: Could not start WebAdmin!"));
  EXPECT_EQ(Host->Message(), "You have to enter a WebAdmin password\r\n");
  // The failure of the web administration is logged before this line; the start of the server
  // itself still ends as a success.
  EXPECT_TRUE(Texts().back().starts_with("Log: Server started in "));
  EXPECT_TRUE(Host->Controls.ActiveConnectionsVisible());
  EXPECT_TRUE(Host->Controls.ApplyEnabled());
  EXPECT_FALSE(Host->Controls.BroadcastEnabled());
  // The port cannot change while the server is hosting, so its field is locked and greyed.
  EXPECT_TRUE(Host->Controls.PortReadOnly());
  EXPECT_EQ(Host->Controls.PortColour(), (TChartColour{128, 128, 128}));
  EXPECT_EQ(Host->Controls.sb_StartStopServer, "Stop server");
  Host->HideMessage();

  Host->StartStop();
  EXPECT_FALSE(Host->Server().Active());
  EXPECT_TRUE(Logged("Log: Server stopped"));
  EXPECT_EQ(Host->Controls.sb_StartStopServer, "Start server");
  EXPECT_FALSE(Host->Controls.Active);

  // Called directly on a stopped server this is a failure with its own message, whereas StartStop
  // would start the server in that state.
  Host->StopServer();
  EXPECT_EQ(Texts().back(), "Log: FAILED TO STOP SERVER");
  EXPECT_EQ(Host->Message(), "Could not stop the server\r\n");
  Host->HideMessage();

  // A taken web port: its message, hosting goes on.
  TakenPort Taken;
  // PrepareStart, which StartHosting calls, leaves the web fields alone, so the port and the
  // password set here are still there at the start.
  Host->Controls.ed_WebAdminPort = Taken.Text();
  Host->Controls.ed_WebAdminPassword = "Secret-7";
  StartHosting();
  EXPECT_EQ(Host->Message(),
            "Could not start the WebAdmin! Make sure that the desired port is not used by any "
            "other application!\r\n");
  // The typed password was hashed and its text wiped.
  EXPECT_EQ(Host->Controls.ed_WebAdminPassword, "");
}

TEST_F(ServerHostTest, AMapThatCannotBeLoadedIsNamedNotThePort) {
  Create();
  PrepareStart();
  // The path is built while the file still exists, since the second case removes it.
  const std::string Map = ServerMapPath("Demo.qMp");
  struct Case {
    const char* Bytes;  // nullptr: the file is missing
    const char* Why;
  } Cases[] = {{"not a map at all", nullptr}, {nullptr, "the file does not exist"}};
  for (const Case& Each : Cases) {
    if (Each.Bytes) {
      test::WriteFileBytes(Map, Each.Bytes);
    } else {
      fs::remove(Map);
    }
    Host->StartStop();
    EXPECT_FALSE(Host->Server().Active());
    // A missing program map is looked for in the user map folder: that path is named.
    const std::string& Tried = Host->Server().Settings.CurrentMap;
    // The two are equal for the damaged file and differ for the missing one, where the path has
    // moved to the user folder.
    EXPECT_EQ(Tried == Map, Each.Bytes != nullptr);
    EXPECT_TRUE(Logged("Log: Could not load map " + Tried));
    EXPECT_TRUE(Logged("Log: FAILED TO START SERVER"));
    const std::string Start = "Could not start the server: the map \"" + Tried + "\" cannot be loaded (";
    // What is wrong with the damaged file is left open, so just the beginning is compared. For the
    // missing file the whole message is known.
    EXPECT_TRUE(Host->Message().starts_with(Start)) << Host->Message();
    if (Each.Why) {
      EXPECT_EQ(Host->Message(), Start + Each.Why + ").\r\n");
    }
    // The log line is the message without its closing "\r\n", hence the two characters less.
    EXPECT_EQ(Texts().back(), "Log: " + Host->Message().substr(0, Host->Message().size() - 2));
    EXPECT_EQ(Host->Message().find("port"), std::string::npos);
    Host->HideMessage();
  }
}

TEST_F(ServerHostTest, TheStartLogNamesEveryPortItOpened) {
  Create();
  PrepareStart();
  // The LAN answers get a free port too, so the test does not depend on the fixed one being
  // unused.
  Host->Server().SetAdvertiserPort(0);
  Host->Controls.cb_BroadcastLAN = true;
  Host->Controls.cb_UseWebAdmin = true;
  Host->Controls.ed_WebAdminPort = "0";
  Host->Controls.ed_WebAdminPassword = "Secret-7";
  Host->StartStop();
  ASSERT_TRUE(Host->Server().Active());
  // The three ports were given as 0, so their real numbers can be asked for only after the start.
  const std::string Game = std::to_string(Host->Server().BoundPort());
  const std::string Lan = std::to_string(Host->Server().Advertiser.BoundPort());
  const std::string Web = std::to_string(Host->WebAdmin().HTTPServer().ServerPort());
  const std::vector<std::string> All = Texts();
  // Looks for Then only from the place of First onwards, so it holds when both lines exist and
  // stand in this order.
  const auto After = [&All](const std::string& First, const std::string& Then) {
    const auto At = std::find(All.begin(), All.end(), First);
    return At != All.end() && std::find(At, All.end(), Then) != All.end();
  };
  EXPECT_TRUE(After("Log: Binding server to socket successfull",
                    "Log: Listening for visitors on TCP port " + Game + " of 127.0.0.1"));
  EXPECT_TRUE(After("Log: Activating UDP-Broadcaster",
                    "Log: Answering LAN searches on UDP port " + Lan + " of every address (0.0.0.0)"));
  EXPECT_TRUE(After("Log: Starting Web Admin",
                    "WebAdmin: Listening on TCP port " + Web + " of 127.0.0.1"));
  EXPECT_FALSE(Host->MessageVisible());
}

TEST_F(ServerHostTest, TheWebAddressIsASettingOfTheConfiguration) {
  const std::string ConfigText = Program.ProgramText() + "Data\\Config\\";
  fs::create_directories(DiskPath(ConfigText));
  const fs::path File = DiskPath(ConfigText + "server_config.ini");
  test::WriteFileBytes(File, "[WebAdmin]\r\nHTTPAddress=127.0.0.1\r\n");
  // Made without Create, because that passes an address for the web administration, which is to
  // come from the file here. None of the window's functions is set.
  Host = std::make_unique<ServerHost>(TServerHostWindow{}, Program.ProgramText());  // every address
  Host->Server().SetListenAddress("127.0.0.1");
  Host->Controls.cb_UseWebAdmin = true;
  Host->Controls.ed_WebAdminPort = "0";
  Host->Controls.ed_WebAdminPassword = "Secret-7";
  StartHosting();
  const uint16_t Port = Host->WebAdmin().HTTPServer().ServerPort();
  EXPECT_TRUE(Logged("WebAdmin: Listening on TCP port " + std::to_string(Port) + " of 127.0.0.1"));
  // The page is fetched over a real connection to the address in the file; a page asking for the
  // password shows that it is being served.
  EXPECT_NE(test::RunCurlWhileServing("http://127.0.0.1:" + std::to_string(Port) + "/").find("password"),
            std::string::npos);

  // An address that is none: the start fails naming it, hosting goes on.
  test::WriteFileBytes(File, "[WebAdmin]\r\nHTTPAddress=localhost:80\r\n");
  // Reads the changed file into the running host. Apply then restarts the web administration with
  // the new address.
  ASSERT_TRUE(Host->LoadConfig());
  Host->ApplyServerOptions();
  EXPECT_EQ(Texts().back(), "Log: Could not start WebAdmin");
  const std::vector<std::string> All = Texts();
  // The web administration logs the reason first and the host the outcome after it, so the reason
  // is the last line but one.
  EXPECT_TRUE(All[All.size() - 2].starts_with(
      "WebAdmin: The web administration cannot listen on TCP port 0 of localhost:80: "))
      << All[All.size() - 2];
  EXPECT_TRUE(Host->Server().Active());
  // Saved as it was read.
  EXPECT_TRUE(Host->SaveConfig());
  IniFile Saved;
  ASSERT_TRUE(Saved.Load(File));
  // The unusable address is not replaced by a default when saving, so the user finds the own text
  // again and can correct it.
  EXPECT_EQ(Saved.ReadString("WebAdmin", "HTTPAddress", ""), "localhost:80");
}

TEST_F(ServerHostTest, ApplySendsSettingsAndRestartsOrStopsTheWebAdministration) {
  Create();
  StartHosting();
  TQorvexServerConnection& Connection = AddPlayer(5, "Ann", 1);
  Host->Controls.cb_UseWebAdmin = true;
  Host->Controls.ed_WebAdminPort = "0";
  Host->Controls.ed_WebAdminPassword = "Secret-7";
  Host->ApplyServerOptions();
  EXPECT_TRUE(Logged("Log: Apply Changed Server settings"));
  const std::string Sent = Connection.TakeSentBytes();
  ASSERT_FALSE(Sent.empty());
  // 24 is 0x18, the message by which players learn of changed settings.
  EXPECT_EQ(static_cast<uint8_t>(Sent[0]), 24);
  EXPECT_EQ(Texts().back(), "Log: WebAdmin started");
  // The field says 0, so the real port must be asked for, and only while the web administration is
  // running.
  const uint16_t Port = Host->WebAdmin().HTTPServer().ServerPort();
  EXPECT_TRUE(Logged("WebAdmin: Listening on TCP port " + std::to_string(Port) + " of 127.0.0.1"));
  const std::string Page =
      test::RunCurlWhileServing("http://127.0.0.1:" + std::to_string(Port) + "/");
  EXPECT_NE(Page.find("password"), std::string::npos) << Page;
  // Its pages show the window's players and log.
  test::TWebAdminSession Session(Host->WebAdmin(), "10.0.0.9");
  // The pages take their rows and lines from the host, so they agree with what the window shows.
  EXPECT_NE(Session.Get("main.html").Body.find("<td>Ann</td><td>Team2</td>"), std::string::npos);
  EXPECT_NE(Session.Get("console.html").Body.find("] Log: WebAdmin started<br>"), std::string::npos);

  Host->Controls.cb_UseWebAdmin = false;
  Host->ApplyServerOptions();
  EXPECT_EQ(Texts().back(), "Log: Stopping web admin");
  // Nothing listens on the port any more, so no page comes back.
  EXPECT_EQ(test::RunCurlWhileServing("http://127.0.0.1:" + std::to_string(Port) + "/"), "");

  Host->Controls.ed_ServerName = "";
  Host->ApplyServerOptions();
  // The check for an empty name applies to a running server as well.
  EXPECT_EQ(Host->Message(), "You have to enter a server name\r\n");

  Connection.TakeSentBytes();  // the second Apply's 24
  Host->ApplyGameOptions();
  EXPECT_EQ(Texts().back(), "Log: Apply change map");
  const std::string Announced = Connection.TakeSentBytes();
  ASSERT_FALSE(Announced.empty());
  // 25 announces the change of map to the players.
  EXPECT_EQ(static_cast<uint8_t>(Announced[0]), 25);
}

// The "Server Options" values a change from outside leaves in the controls.
struct TServerFields {
  // The numbers are held as text, the form they have in the edit fields, so controls and settings
  // can be compared as one value.
  std::string Name, MaxPlayers, MaxConnections, News, GamePassword;
  bool NickChangeable, FilesDownloadable;
  bool operator==(const TServerFields&) const = default;
};

TServerFields ServerFieldsOf(const TServerControls& C) {
  // Filled by position, so the order must be that of the members of TServerFields. Two texts
  // swapped here would still compile.
  return {C.ed_ServerName,  C.ed_MaxPlayers,     C.ed_MaxConnections, C.ed_ServerNews,
          C.ed_ServerPassword, C.cb_NickChangeable, C.cb_FilesDownloadable};
}

// Admin messages 55 and 56 as a viewer writes them.
std::string AdminGameSettingsMessage(float GroundForce, float GameSpeed, std::string_view Password) {
  TMemoryStream Message;
  BeginNetMessage(Message, TNetMessageId::nmAdminGameSettings);
  // The order on the wire is ground force, speed, password. The two numbers are 4-byte floats
  // without any mark, so swapping them would go unnoticed.
  TStreamWriter(Message).WriteSingle(GroundForce);
  TStreamWriter(Message).WriteSingle(GameSpeed);
  WriteString(Message, Password);
  return std::string(Message.Bytes());
}

std::string AdminServerSettingsMessage(std::string_view Name, uint32_t MaxPlayers,
                                       uint32_t MaxConnections, std::string_view News,
                                       bool NickChangeable, bool FilesDownloadable) {
  TMemoryStream Message;
  BeginNetMessage(Message, TNetMessageId::nmAdminServerSettings);
  WriteString(Message, Name);
  // The limits travel as 32-bit numbers, wider than the edit fields accept, and the two flags
  // below as one byte each.
  TStreamWriter(Message).WriteUInt32(MaxPlayers);
  TStreamWriter(Message).WriteUInt32(MaxConnections);
  WriteString(Message, News);
  TStreamWriter(Message).WriteUInt8(NickChangeable ? 1 : 0);
  TStreamWriter(Message).WriteUInt8(FilesDownloadable ? 1 : 0);
  return std::string(Message.Bytes());
}

TEST_F(ServerHostTest, SettingsChangedFromOutsideShowInTheControlsAndApplyKeepsThem) {
  Create();
  StartHosting();
  TQorvexServerConnection& Admin = AddAdmin();
  test::TWebAdminSession Session(Host->WebAdmin(), "10.0.0.9");
  const std::string Remote = Host->Controls.ed_RemotePassword;
  // The cases build on one another: what a change does not carry keeps its value from before. The
  // password "pw" set by the second case is still there after message 56 in the third.
  struct Case {
    const char* Path;
    std::function<void()> Change;
    TServerFields Shown;
  } Cases[] = {
      {"web server form",
       [&] {
         // A browser leaves an unticked box out of a form. There is no key for downloads here, so
         // they are switched off, while nichchange=1 allows new nicks.
         Session.Post("settings.html?Server",
                      "&servername=Web+Name&maxplayers=5&maxconnections=6&news=Web+news"
                      "&nichchange=1");
       },
       {"Web Name", "5", "6", "Web news", "", true, false}},
      {"web game form",
       [&] { Session.Post("settings.html?Game", "&groundforce=9.81&gamespeed=50&password=pw"); },
       {"Web Name", "5", "6", "Web news", "pw", true, false}},
      {"admin message 56",
       [&] { Admin.ReceiveBytes(AdminServerSettingsMessage("Admin Name", 3, 4, "News", false, true)); },
       {"Admin Name", "3", "4", "News", "pw", false, true}},
      {"admin message 55",
       [&] { Admin.ReceiveBytes(AdminGameSettingsMessage(9.81f, 100, "secret")); },
       {"Admin Name", "3", "4", "News", "secret", false, true}},
  };
  for (const Case& C : Cases) {
    // One change from outside must renew the controls exactly once, so the count is taken before
    // it.
    const int Renewals = Record.ControlsRenewals;
    C.Change();
    EXPECT_EQ(ServerFieldsOf(Host->Controls), C.Shown) << C.Path;
    EXPECT_EQ(Record.ControlsRenewals, Renewals + 1) << C.Path;
    // The window's Apply hands on what is in effect, not the values before the change.
    Host->ApplyServerOptions();
    const TQorvexServerSettings& S = Host->Server().Settings;
    EXPECT_EQ((TServerFields{S.ServerName, std::to_string(S.MaxPlayers),
                             std::to_string(S.MaxConnections), S.News, S.Password,
                             S.UserCanChangeNick, S.FilesDownloadable}),
              C.Shown)
        << C.Path;
    // The window's own Apply starts from the controls, so it does not renew them and the count
    // stays.
    EXPECT_EQ(Record.ControlsRenewals, Renewals + 1) << "the window's own Apply: " << C.Path;
  }
  // Left alone: nothing outside changes them, and the web password is never shown.
  EXPECT_EQ(Host->Controls.ed_RemotePassword, Remote);
  EXPECT_EQ(Host->Controls.ed_WebAdminUser, "admin");
  // The reading at creation keeps its lines to itself.
  const std::vector<std::string> All = Texts();
  EXPECT_EQ(std::count(All.begin(), All.end(), "Log: Get server settings"), 1);
}

TEST_F(ServerHostTest, MapAndGalleryChangedFromOutsideAreSelected) {
  // The second map and gallery must be in their folders before Create, which fills the boxes from
  // them.
  test::WriteFixtureMap((Program.Program() / "Data/Maps/Second.qMp").string());
  test::WriteQuarteredGallery((Program.Program() / "Galleries/Other.qtp").string(), "Other",
                              {{8, 8}});
  Create();
  // Finds an entry by its file name, so the test does not rely on the order of the lists. -1
  // stands for no entry, as it does for no selection in a box.
  const auto IndexOf = [](const TServerChoiceBox& Box, const std::string& FileName) {
    for (size_t Index = 0; Index < Box.Items.size(); ++Index) {
      if (Box.Items[Index].FileName == FileName) return static_cast<int>(Index);
    }
    return -1;
  };
  TServerControls& C = Host->Controls;
  PrepareStart();
  // With two entries in each box the first one chosen by PrepareStart may be the wrong one, so the
  // starting map and gallery are selected by name.
  C.cb_GameMap.ItemIndex = IndexOf(C.cb_GameMap, "Demo.qMp");
  C.cb_GameGallery.ItemIndex = IndexOf(C.cb_GameGallery, "Set.qtp");
  Host->StartStop();
  ASSERT_TRUE(Host->Server().Active());
  TQorvexServerConnection& Admin = AddAdmin();
  test::TWebAdminSession Session(Host->WebAdmin(), "10.0.0.9");
  // Messages 50 and 51 have the same form, a file name after the message byte.
  const auto AdminChange = [&Admin](TNetMessageId Id, std::string_view Name) {
    TMemoryStream Message;
    BeginNetMessage(Message, Id);
    WriteString(Message, Name);
    Admin.ReceiveBytes(std::string(Message.Bytes()));
  };
  // Each case changes either the map or the gallery and must leave the other selected as the case
  // before left it.
  struct Case {
    const char* Path;
    std::function<void()> Change;
    const char* Map;
    const char* Gallery;
  } Cases[] = {
      {"web map page", [&] { Session.Post("map.html", "&newmap=Second.qMp"); }, "Second.qMp",
       "Set.qtp"},
      {"web gallery page", [&] { Session.Post("map.html?Gallery", "&newgallery=Other.qtp"); },
       "Second.qMp", "Other.qtp"},
      {"admin message 50", [&] { AdminChange(TNetMessageId::nmAdminChangeMap, "Demo.qMp"); },
       "Demo.qMp", "Other.qtp"},
      {"admin message 51", [&] { AdminChange(TNetMessageId::nmAdminChangeGallery, "Set.qtp"); },
       "Demo.qMp", "Set.qtp"},
  };
  for (const Case& Step : Cases) {
    const int Renewals = Record.ControlsRenewals;
    // Text typed but not yet applied is at risk whenever the controls are renewed; a change of map
    // must not write over it.
    C.ed_ServerName = "Typed, not applied";
    Step.Change();
    EXPECT_EQ(C.cb_GameMap.ItemIndex, IndexOf(C.cb_GameMap, Step.Map)) << Step.Path;
    EXPECT_EQ(C.cb_GameGallery.ItemIndex, IndexOf(C.cb_GameGallery, Step.Gallery)) << Step.Path;
    EXPECT_EQ(Record.ControlsRenewals, Renewals + 1) << Step.Path;
    EXPECT_EQ(C.ed_ServerName, "Typed, not applied") << "a map change leaves the server fields";
    // "Apply" on "Game Options" announces the same map and gallery again.
    Host->ApplyGameOptions();
    // Applying must send what was chosen from outside, not return to the selection the window had
    // before.
    EXPECT_EQ(Host->Server().Settings.CurrentMapFileName(), Step.Map) << Step.Path;
    EXPECT_EQ(Host->Server().Settings.CurrentPictures, Step.Gallery) << Step.Path;
    EXPECT_EQ(Record.ControlsRenewals, Renewals + 1) << Step.Path;
  }
}

TEST_F(ServerHostTest, TickRenewsTrafficRowsAndBans) {
  Create();
  Host->Server().BytesReceived = 2048;
  Host->Server().BytesSent = 512;
  Host->Tick();
  const TServerTraffic& Traffic = *Host->Traffic();
  // The bytes since the last tick count as those of one second: 2048 / 1024 = 2.00 and 512 / 1024
  // = 0.50. The counters then go back to 0, so the next tick starts afresh.
  EXPECT_EQ(Traffic.ReceivedText, "2.00 KB/sec");
  EXPECT_EQ(Traffic.SentText, "0.50 KB/sec");
  EXPECT_EQ(Traffic.MaxReceived, 2048);
  EXPECT_EQ(Host->Server().BytesReceived, 0u);
  EXPECT_EQ(Host->Server().BytesSent, 0u);
  EXPECT_TRUE(Host->ActiveConnections().empty());

  StartHosting();
  TQorvexServerConnection& First = AddPlayer(7, "Bob", 1);
  First.Ping = 12.5;
  Host->Server().AddSocketFreeConnection("10.0.0.2");
  // A ban of 0 seconds is over at once, so the next tick has to remove it.
  Host->Server().BlackList.AddIP("10.9.9.9", 0);
  Host->Tick();
  EXPECT_EQ(Host->Server().BlackList.Count(), 0);
  std::vector<TServerConnectionRow>& Rows = Host->ActiveConnections();
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Rows[0].Position, "1");
  EXPECT_EQ(Rows[0].Nickname, "Bob");
  EXPECT_EQ(Rows[0].PlayerID, "7");
  EXPECT_EQ(Rows[0].PlayerMode, "Team2");
  // 12.5 lies halfway and is rounded to the even number, 12.
  EXPECT_EQ(Rows[0].Ping, "12 ms");
  // A connection without a player still gets a row, with an empty nick.
  EXPECT_EQ(Rows[1].Nickname, "");
  EXPECT_NE(Rows[0].Serial, Rows[1].Serial);
  // The serial number tells which connection a row belongs to. With it the tick can renew the rows
  // and keep the user's selection.
  const uint64_t FirstSerial = Rows[0].Serial;
  Rows[0].Selected = true;
  Host->Tick();
  EXPECT_EQ(Rows[0].Serial, FirstSerial);
  EXPECT_TRUE(Rows[0].Selected);
  // The web pages' rows: open sockets only, numbered among them.
  First.CloseSocket();
  const std::vector<TServerConnectionRow> WebRows = Host->ConnectionRows();
  // The closed connection is left out, and the one behind it moves up to position 1.
  ASSERT_EQ(WebRows.size(), 1u);
  EXPECT_EQ(WebRows[0].Position, "1");
  EXPECT_EQ(WebRows[0].Nickname, "");

  // The admin shutdown: hosting stops and the window closes within the tick.
  Host->Server().ShutDown = true;
  Host->Tick();
  EXPECT_FALSE(Host->Server().Active());
  // The shutdown flag ends the whole program, not just the hosting, so the host is ending and asks
  // the window to close once.
  EXPECT_TRUE(Host->Ending());
  EXPECT_EQ(Record.CloseRequests, 1);
  EXPECT_TRUE(Host->ActiveConnections().empty() || !Host->Server().Active());
}

constexpr int64_t kRowTestNow = 5'500'600'000;  // PerformanceCounter nanoseconds

TEST(ServerHostRows, PingWhileAPongIsAwaitedCountsFromThePing) {
  TQorvexServer Server;
  TQorvexServerConnection& Connection = Server.AddSocketFreeConnection("10.0.0.1");
  Connection.Ping = 7.5;
  EXPECT_EQ(ConnectionRowOf(Connection, 2, kRowTestNow).Ping, "8 ms");  // ties to even
  // The index passed in counts from 0, the position shown from 1.
  EXPECT_EQ(ConnectionRowOf(Connection, 2, kRowTestNow).Position, "3");
  Connection.PongAwaited = true;
  // The ping was sent 5,500,600,000 - 5,000,000,000 = 500,600,000 ns ago. That is 500.6 ms, shown
  // as 501; the 7.5 ms measured last is not used while the answer is awaited.
  Connection.PingCounter = 5'000'000'000;
  EXPECT_EQ(ConnectionRowOf(Connection, 0, kRowTestNow).Ping, "501 ms");
}

TEST(ServerHostRows, ModeNames) {
  // The place in the list is the mode's number. Modes 4 and 10 have no name and are shown as their
  // numbers.
  const std::vector<std::string> ModeNames = {"Connecting", "in Lobby", "Spectator", "Loading", "4",
                                          "Team1",      "Team2",    "Team3",     "Team4",   "Dead",
                                          "10"};
  for (uint16_t Mode = 0; Mode < ModeNames.size(); ++Mode) EXPECT_EQ(ConnectionListModeName(Mode), ModeNames[Mode]);
}

TEST_F(ServerHostTest, KickAndBanSelectedRows) {
  Create();
  StartHosting();
  AddPlayer(7, "Bob", 1);
  AddPlayer(8, "Cid", 2);
  Host->Server().AddSocketFreeConnection("10.0.0.3");
  Host->Tick();
  // A reference to the host's own list, so it shows the new rows after each kick or ban below.
  std::vector<TServerConnectionRow>& Rows = Host->ActiveConnections();
  ASSERT_EQ(Rows.size(), 3u);
  Rows[0].Selected = true;
  Rows[2].Selected = true;  // no player: stays
  Host->KickSelectedPlayers();
  ASSERT_EQ(Rows.size(), 2u);
  EXPECT_EQ(Rows[0].Nickname, "Cid");
  EXPECT_EQ(Host->Server().ConnectionListCount(), 2);  // checked at once
  // Cid has moved up to the first row, and the selection must be made anew.
  Rows[0].Selected = true;
  Host->BanSelectedPlayers();
  EXPECT_EQ(Rows.size(), 1u);
  // The ban is entered by ID in the lists that are saved, so it does not end after some seconds as
  // one in BlackList does.
  EXPECT_EQ(Host->Server().IDLists.Banned.Count(), 1);
}

TEST_F(ServerHostTest, BanAndUnbanIDsWithMarks) {
  Create();
  TQorvexServerUniqueIDList& Lists = Host->Server().IDLists;
  for (uint32_t Word : {1u, 2u, 3u}) {
    Lists.AddVisit(TUniqueID{{Word, 2, 3, 4}}, "Nick" + std::to_string(Word));
  }
  StartHosting();
  // AddPlayer builds the ID {3, 2, 3, 4}, the same as that of the third visit, so that row is
  // marked as connected.
  AddPlayer(9, "Nick3", 3);
  Host->RefreshIDLists();
  std::vector<TServerIDRow>& Visited = Host->VisitedRows();
  ASSERT_EQ(Visited.size(), 3u);
  EXPECT_EQ(Visited[2].Mark, TVisitedRowMark::Connected);
  Visited[0].Selected = true;
  // Two rows are selected so that the ban has to go through the whole list and not stop at the
  // first.
  Visited[1].Selected = true;
  Host->BanSelectedIDs();
  ASSERT_EQ(Host->BannedRows().size(), 2u);
  EXPECT_EQ(Host->BannedRows()[1].LastNick, "Nick2");
  EXPECT_EQ(Visited[0].Mark, TVisitedRowMark::Banned);
  EXPECT_EQ(Visited[1].Mark, TVisitedRowMark::Banned);

  Host->BannedRows()[0].Selected = true;
  Host->UnbanSelectedIDs();
  ASSERT_EQ(Host->BannedRows().size(), 1u);
  EXPECT_EQ(Host->BannedRows()[0].LastNick, "Nick2");
  // The rows are numbered anew after a removal: Nick2 was in the second row and is now number 1.
  EXPECT_EQ(Host->BannedRows()[0].Number, "1");
  // Lifting the ban must also renew the visitor rows, or the old mark would remain.
  EXPECT_EQ(Visited[0].Mark, TVisitedRowMark::None);
}

TEST_F(ServerHostTest, StatisticsPointsPerKindAndNoRedrawWhileHidden) {
  test::TTestLocalClock Clock(system_unit::EncodeDate(2008, 2, 10));
  Create();
  struct Case {
    TVisitChartKind Kind;
    double Date;
    // By day there is one point for each day of the current month: 29 for February in the leap
    // year 2008 and 30 for April. By month there are 12.
    size_t Points;
  } Cases[] = {
      {TVisitChartKind::PerDay, system_unit::EncodeDate(2008, 2, 10), 29},
      {TVisitChartKind::PerDay, system_unit::EncodeDate(2008, 4, 3), 30},
      {TVisitChartKind::PerMonth, system_unit::EncodeDate(2008, 4, 3), 12},
      {TVisitChartKind::PerYear, system_unit::EncodeDate(2008, 4, 3), 5},
  };
  for (const Case& C : Cases) {
    // The clock's time is static, so the running host sees the new date at once without being
    // created again.
    test::TTestLocalClock::Now = C.Date;
    Host->ShowStatistics(C.Kind);
    EXPECT_EQ(Host->StatisticsChart().Points().size(), C.Points);
    EXPECT_EQ(Host->StatisticsChart().Colours.Bar, kServerChartColours.Bar);
  }
  TQorvexServerConnection& Connection = Host->Server().AddSocketFreeConnection("10.0.0.4");
  const int Draws = Record.StatisticsDraws;
  Host->SetVisible(false);
  // While hidden, a visit draws nothing. Showing the window again draws once to catch up, and from
  // then on each visit draws.
  Host->Server().OnVisit(Connection);
  EXPECT_EQ(Record.StatisticsDraws, Draws);
  Host->SetVisible(true);
  EXPECT_EQ(Record.StatisticsDraws, Draws + 1);
  Host->Server().OnVisit(Connection);
  EXPECT_EQ(Record.StatisticsDraws, Draws + 2);
}

TEST_F(ServerHostTest, EntriesReachTheWindowAndTheLog) {
  Create();
  // Neither this call nor ShowMapMessage names the host, so the entries arrive only because
  // creation has hooked it up to both.
  EngineError(nullptr, 52, "Division by zero", "Script RunTime Error");
  EXPECT_EQ(Record.ScriptErrors, std::vector<std::string>{"Division by zero"});
  ShowMapMessage("bad header", "Error loading map");
  EXPECT_EQ(Texts().back(), "Error loading map: bad header");
}

TEST_F(ServerHostTest, ShutDownWritesEveryFile) {
  Create();
  const fs::path Folder = Config();
  // The password is typed so that its text can be searched for in the settings file and the log at
  // the end.
  Host->Controls.ed_WebAdminPassword = "Secret-7";
  StartHosting();
  EXPECT_FALSE(Host->CloseQuery());  // closing only hides
  Host->ShutDown();
  EXPECT_EQ(Record.CloseRequests, 1);
  EXPECT_FALSE(Host->Server().Active());
  EXPECT_TRUE(Host->CloseQuery());
  // The files are read after the host is gone, so that what its destruction writes is seen too.
  Host.reset();
  EXPECT_TRUE(fs::exists(Folder / "server_config.ini"));
  EXPECT_TRUE(fs::exists(Folder / "lobbyserver.txt"));
  EXPECT_TRUE(fs::exists(Folder / "ServerIDs.qBl"));
  const std::string Log = test::ReadFileBytes(Folder / "server.log");
  // Searches backwards for the end of the last line's time; adding 2 skips the "] " itself.
  const size_t LastLine = Log.rfind("] ", Log.size() - 3);
  EXPECT_TRUE(Log.substr(LastLine + 2).starts_with("Log stopped at ")) << Log;
  EXPECT_NE(Log.find("Log: Shutting Down ..."), std::string::npos);
  const std::string Config = test::ReadFileBytes(Folder / "server_config.ini");
  EXPECT_EQ(Config.find("Secret-7"), std::string::npos);
  EXPECT_EQ(Log.find("Secret-7"), std::string::npos);
}

TEST_F(ServerHostTest, AnUnwritableConfigurationFolderCausesNoCrash) {
  Create();
  // The configuration path ends in a separator, so its parent_path is the same folder. It is that
  // folder, not the one above it, which is removed below.
  const fs::path Folder = Config().parent_path();  // without the closing separator
  fs::remove_all(Folder);
  // A plain file in the folder's place keeps the host from making the folder again and from
  // writing any file in it.
  test::WriteFileBytes(Folder, "not a folder");
  Host->EndSession();
  EXPECT_TRUE(Host->CloseQuery());
  // Said in the log and the window, naming the file.
  const std::string Text = "The settings were not saved: \"" +
                           DiskPath(ConfigFolder + "server_config.ini").string() +
                           "\" cannot be written";
  EXPECT_TRUE(Logged("Log: " + Text));
  // Further messages may follow, so only the first line is compared.
  EXPECT_EQ(Host->Message().substr(0, Text.size() + 2), Text + "\r\n");
  Host.reset();
  // The failed saves must leave the file in the folder's place as it was.
  EXPECT_EQ(test::ReadFileBytes(Folder), "not a folder");
}

TEST_F(ServerHostTest, AKeyThatCannotBeWrittenIsToldAndTheRestIsSaved) {
  Create();
  fs::create_directory(Config() / "server.key");  // no key can be read or made
  Host->Controls.ed_ServerName = "Night Gallery";
  Host->Controls.ed_ServerPassword = "GamePass";
  // SaveConfig writes the server's settings, not the controls, so the typed texts have to be taken
  // over first.
  Host->ControlsToSettings(false, false);
  // False even though the file is written: unlike SaveServerConfig, which returns true in this
  // state, the host counts passwords left out as a failed save.
  EXPECT_FALSE(Host->SaveConfig());
  const std::string Expected = "The key file \"" + (Config() / "server.key").string() +
                               "\" cannot be written (";
  const std::vector<std::string> All = Texts();
  ASSERT_TRUE(All.back().starts_with("Log: " + Expected)) << All.back();
  EXPECT_TRUE(All.back().ends_with(
      "): the remote password and the game password were not saved, since a password is never "
      "written in the clear"));
  // The message is the log line without the 5 characters of "Log: " and with a line end.
  EXPECT_EQ(Host->Message(), All.back().substr(5) + "\r\n");
  const std::string Saved = test::ReadFileBytes(Config() / "server_config.ini");
  EXPECT_NE(Saved.find("ServerName=Night Gallery"), std::string::npos);
  EXPECT_EQ(Saved.find("GamePass"), std::string::npos);
}

}  // namespace
}  // namespace qorvex
