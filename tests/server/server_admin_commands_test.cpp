#include "server/server_admin_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/game_player.h"
#include "net/net_outbox.h"
#include "net/net_string.h"
#include "platform/disk_path.h"
#include "platform/processor_info.h"
#include "support/scoped_values.h"
#include "logged_in_clients_fixture.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::Concatenated;
using test::HexBytes;
using test::ToHex;

constexpr char kRemotePassword[] = "QWERTYU";

int64_t TestCounter = 0;
int64_t TestCounterSource() { return TestCounter; }

// The three clients of LoggedInClientsTest with the map folders holding "DemoMap.qMp" (program) and
// "UserOnly.qMp" (user), the gallery "Sub\Gallery.qtp" in the program gallery folder, and a
// remote password; A is raised to Admin by message 13. The clock is the test's counter.
class AdminCommandsTest : public test::LoggedInClientsTest {
 protected:
  void SetUp() override {
    SetPerformanceCounterSource(&TestCounterSource);
    TestCounter = 1000 * PerformanceCounterFrequency();
    Saved.Save(MapsFolder, UserMapsFolder, GalleriesFolder, UserGalleriesFolder);
    MapsFolder = MakeFolder("Data/Maps");
    UserMapsFolder = MakeFolder("User/Maps");
    GalleriesFolder = MakeFolder("Galleries");
    UserGalleriesFolder = MakeFolder("User/My Picture Sets");
    test::WriteFixtureMap(DiskPath(MapsFolder + "DemoMap.qMp").string());
    test::WriteFixtureMap(DiskPath(UserMapsFolder + "UserOnly.qMp").string());
    fs::create_directories(DiskPath(MapsFolder + "Folder.qMp"));
    fs::create_directories(DiskPath(GalleriesFolder + "Sub"));
    test::WriteFileBytes(DiskPath(GalleriesFolder + "Sub\\Gallery.qtp"), "gallery");
    Server.Settings.RemotePassword = kRemotePassword;
    LoggedInClientsTest::SetUp();
    A().Send(TypeRequest(kPlayerTypeAdmin, kRemotePassword));
    SyncAndTake();
    Log.clear();
  }
  void TearDown() override {
    LoggedInClientsTest::TearDown();
    SetPerformanceCounterSource(nullptr);
  }

  std::string MakeFolder(const std::string& Relative) {
    fs::create_directories(Folder.path() / Relative);
    return SystemPath(Folder.path() / Relative) + "\\";
  }

  static std::string TypeRequest(uint16_t Type, std::string_view Password) {
    TMemoryStream Message;
    TQorvexGamePlayer::WriteTypeRequest(Message, Type, Password);
    return std::string(Message.Bytes());
  }

  static std::string NameMessage(TNetMessageId Id, std::string_view Name) {
    TMemoryStream Message;
    BeginNetMessage(Message, Id);
    WriteString(Message, Name);
    return std::string(Message.Bytes());
  }

  // Sends Bytes from Client; what Client received, as hex.
  std::string Exchange(test::TClientSimulator& Client, const std::string& Bytes) {
    Client.Send(Bytes);
    EXPECT_TRUE(Client.Sync());
    return ToHex(Concatenated(Client.Take()));
  }

  test::ScopedValues Saved;
};

TEST_F(AdminCommandsTest, PlayerTypeNeedsTheRemotePasswordAndIsThrottledAfterARefusal) {
  EXPECT_EQ(PlayerOf(A()).PlayerType, kPlayerTypeAdmin);
  const std::vector<std::string> Lines = {"Log: Bob@127.0.0.1: Query new use type",
                                          "Log: Bob@127.0.0.1: New use type: Normal"};
  const std::vector<std::string> Granted = {"Log: Bob@127.0.0.1: Query new use type",
                                            "Log: Bob@127.0.0.1: New use type: Admin"};
  struct TTypeCase {
    const char* Name;
    uint16_t Type;
    std::string Password;
    int64_t AdvanceSeconds;  // before the request
    const char* Answer;
    const std::vector<std::string>* Log;
  };
  const TTypeCase Cases[] = {
      {"normal without password", 10, "", 0, "0D0A00", &Lines},
      {"wrong password", 12, "QWERTYX", 0, "0D0A00", &Lines},
      {"right one within the hold", 12, kRemotePassword, 1, "0D0A00", &Lines},
      {"right one after the hold", 12, kRemotePassword, 2, "0D0C00", &Granted},
  };
  for (const TTypeCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    TestCounter += Case.AdvanceSeconds * PerformanceCounterFrequency();
    EXPECT_EQ(Exchange(B(), TypeRequest(Case.Type, Case.Password)), Case.Answer);
    EXPECT_EQ(TakeLog(), *Case.Log);
  }

  // Another IP is served at once while 127.0.0.1 is held.
  EXPECT_EQ(Exchange(C(), TypeRequest(12, "WRONG")), "0D0A00");
  TQorvexServerConnection& Other = Server.AddSocketFreeConnection("10.0.0.9");
  Other.LoggedIn = true;
  Other.Player = &PlayerOf(C());
  Other.ReceiveBytes(TypeRequest(12, kRemotePassword));
  EXPECT_EQ(ToHex(Other.TakeSentBytes()), "0D0C00");
  Other.Player = nullptr;
  Other.Closing = true;

  // An empty stored password grants nothing above Normal.
  PlayerOf(C()).PlayerType = kPlayerTypeNormal;
  Server.Settings.RemotePassword.clear();
  TestCounter += 3 * PerformanceCounterFrequency();
  EXPECT_EQ(Exchange(C(), TypeRequest(12, "")), "0D0A00");
  for (const std::string& Line : Log) EXPECT_EQ(Line.find("QWERTY"), std::string::npos) << Line;
}

// Each admin message from the normal player B: the first log line for 50 to 57, nothing for the
// others, no answer and nothing changed.
TEST_F(AdminCommandsTest, AdminMessagesFromANormalPlayerOnlyLogTheirFirstLine) {
  struct TRightsCase {
    std::string Sent;
    const char* FirstLine;
  };
  const TRightsCase Cases[] = {
      {HexBytes("28"), nullptr},
      {HexBytes("29 00000000"), nullptr},
      {HexBytes("2A"), nullptr},
      {HexBytes("2B 00000000"), nullptr},
      {NameMessage(TNetMessageId::nmAdminChangeMap, "DemoMap.qMp"), ": Admin - Change Map"},
      {NameMessage(TNetMessageId::nmAdminChangeGallery, "Sub\\Gallery.qtp"),
       ": Admin - Change Gallery"},
      {HexBytes("34") + Expand("{A}"), ": Admin - Kick Player"},
      {HexBytes("35") + Expand("{A}"), ": Admin - Bann Player"},
      {HexBytes("36 01000000 EFCDAB00 10000000 78563412"), ": Admin - Un-Bann Player"},
      {HexBytes("37 0000803F 0000803F 0000"), ": Admin - Change game settings"},
      {HexBytes("38 0100 41 01000000 01000000 0100 4E 00 00"), ": Admin - Change server settings"},
      {HexBytes("39"), ": Admin - Show down server"},
      {HexBytes("3A 00000000"), nullptr},
  };
  const std::string MapBefore = Server.Settings.CurrentMap;
  for (const TRightsCase& Case : Cases) {
    SCOPED_TRACE(ToHex(Case.Sent.substr(0, 1)));
    B().Send(Case.Sent);
    const std::vector<std::string> Received = SyncAndTake();
    for (const std::string& Bytes : Received) EXPECT_EQ(ToHex(Bytes), "");
    EXPECT_EQ(TakeLog(), Case.FirstLine == nullptr
                             ? std::vector<std::string>{}
                             : std::vector<std::string>{"Log: Bob@127.0.0.1" +
                                                        std::string(Case.FirstLine)});
  }
  EXPECT_EQ(Server.Settings.CurrentMap, MapBefore);
  EXPECT_EQ(Server.Settings.GroundForce, 9.81);
  EXPECT_EQ(Server.Settings.ServerName, "Fixture Server");
  EXPECT_FALSE(Server.ShutDown);
  EXPECT_FALSE(Server.MapChangeTimer.Enabled());
  EXPECT_FALSE(Server.GetConnection(0)->Closing);
}

TEST_F(AdminCommandsTest, MapListPagesFromZeroUntilMinusOneAndRebuilds) {
  EXPECT_EQ(Exchange(A(), HexBytes("28")), "28");
  std::vector<std::string> Listed;
  for (uint32_t Index = 0;; ++Index) {
    TMemoryStream Message;
    BeginNetMessage(Message, TNetMessageId::nmMapListEntry);
    TStreamWriter(Message).WriteUInt32(Index);
    A().Send(Message);
    ASSERT_TRUE(A().Sync());
    const std::string Answer = Concatenated(A().Take());
    if (Answer == HexBytes("29 FFFFFFFF")) break;
    TNetReader Reader{std::string_view(Answer).substr(1)};
    uint32_t Read = 0;
    std::string FileName;
    ASSERT_TRUE(Reader.ReadU32(Read));
    ASSERT_TRUE(ReceiveString(Reader, 0, 256, FileName));
    EXPECT_EQ(Read, Index);
    Listed.push_back(FileName);
    ASSERT_LT(Index, 10u);
  }
  EXPECT_EQ(Listed, (std::vector<std::string>{"DemoMap.qMp", "UserOnly.qMp"}));
  // A map added since is listed after the next refresh only.
  test::WriteFixtureMap(DiskPath(MapsFolder + "Added.qMp").string());
  EXPECT_EQ(Server.MapList.Count(), 2);
  EXPECT_EQ(Exchange(A(), HexBytes("28")), "28");
  EXPECT_EQ(Server.MapList.Count(), 3);
}

TEST_F(AdminCommandsTest, ChangeMapFindsBareNamesInEitherMapFolder) {
  struct TMapCase {
    std::string Name;
    std::string Stored;  // empty: refused
  };
  const TMapCase Cases[] = {
      {"Sub\\DemoMap.qMp", ""},
      {"..", ""},
      {"/DemoMap.qMp", ""},
      {"Folder.qMp", ""},
      {"Missing.qMp", ""},
      {"DEMOMAP.QMP", MapsFolder + "DemoMap.qMp"},
      {"UserOnly.qMp", UserMapsFolder + "UserOnly.qMp"},
  };
  for (const TMapCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    const std::string Before = Server.Settings.CurrentMap;
    A().Send(NameMessage(TNetMessageId::nmAdminChangeMap, Case.Name));
    const std::vector<std::string> Received = SyncAndTake();
    if (Case.Stored.empty()) {
      EXPECT_EQ(Received, (std::vector<std::string>{"", "", ""}));
      EXPECT_EQ(Server.Settings.CurrentMap, Before);
      EXPECT_EQ(TakeLog(), std::vector<std::string>{"Log: Alice@127.0.0.1: Admin - Change Map"});
      continue;
    }
    EXPECT_EQ(Server.Settings.CurrentMap, Case.Stored);
    const std::string Bare = Case.Stored.substr(Case.Stored.find_last_of('\\') + 1);
    // [50], then the announcement with the bare name.
    EXPECT_EQ(ToHex(Received[0].substr(0, 1)), "32");
    const std::string Announced = HexBytes("19") + char(Bare.size()) + '\0' + Bare;
    EXPECT_EQ(ToHex(Received[0].substr(1, Announced.size())), ToHex(Announced));
    EXPECT_EQ(ToHex(Received[1].substr(0, Announced.size())), ToHex(Announced));
    EXPECT_EQ(TakeLog().size(), 3u);
  }
}

TEST_F(AdminCommandsTest, ChangeGalleryStoresTheConfinedNameAsListed) {
  struct TGalleryCase {
    std::string Name;
    bool Found;
  };
  const TGalleryCase Cases[] = {
      {"Sub\\Gallery.qtp", true}, {"sub/GALLERY.qtp", true},  {"..\\x.qtp", false},
      {"\\x.qtp", false},         {"C:x.qtp", false},         {std::string(256, 'g'), false},
  };
  for (const TGalleryCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    Server.Settings.CurrentPictures = "Pictures.qGl";
    const std::string Answer = Exchange(A(), NameMessage(TNetMessageId::nmAdminChangeGallery,
                                                         Case.Name));
    EXPECT_EQ(Answer.substr(0, 2), Case.Found ? "33" : "");
    EXPECT_EQ(Server.Settings.CurrentPictures, Case.Found ? "Sub\\Gallery.qtp" : "Pictures.qGl");
  }
}

TEST_F(AdminCommandsTest, KickBanAndUnban) {
  EXPECT_EQ(Exchange(A(), HexBytes("34") + Expand("{C}")), "");
  EXPECT_TRUE(Server.FindConnection(C().PlayerID)->Closing);
  EXPECT_EQ(Exchange(A(), HexBytes("35") + Expand("{B}")), "35");
  EXPECT_TRUE(Server.FindConnection(B().PlayerID)->Closing);
  EXPECT_EQ(Server.IDLists.Banned.IndexOf(B().ID), 0);
  EXPECT_EQ(Server.IDLists.Banned.GetEntry(0)->LastNick, "Bob");
  EXPECT_EQ(TakeLog(),
            (std::vector<std::string>{
                "Log: Alice@127.0.0.1: Admin - Kick Player",
                "Log: Alice@127.0.0.1: Admin - Kick Player " + std::to_string(C().PlayerID) +
                    " started",
                "Log: Alice@127.0.0.1: Admin - Bann Player",
                "Log: Alice@127.0.0.1: Admin - Banned Player " + UniqueIDToText(B().ID)}));
  // 58 pages the banned list.
  TMemoryStream Entry;
  TStreamWriter Writer(Entry);
  for (const uint32_t Word : B().ID.Words) Writer.WriteUInt32(Word);
  Writer.WriteDouble(Server.IDLists.Banned.GetEntry(0)->Date);
  EXPECT_EQ(Exchange(A(), HexBytes("3A 00000000")), "3A00000000" + ToHex(Entry.Bytes()));
  EXPECT_EQ(Exchange(A(), HexBytes("3A 01000000")), "3AFFFFFFFF");
  // 54 is answered with 53.
  std::string Unban = HexBytes("36");
  Unban += std::string(Entry.Bytes().substr(0, 16));
  EXPECT_EQ(Exchange(A(), Unban), "35");
  EXPECT_EQ(Server.IDLists.Banned.Count(), 0);
}

TEST_F(AdminCommandsTest, SettingsKeepFiniteValuesClampCountsAndAreAnnounced) {
  // Ground force NaN, speed 50, password "pw".
  EXPECT_EQ(Exchange(A(), HexBytes("37 0000C07F 00004842 0200 7077")), "18");
  EXPECT_EQ(Server.Settings.GroundForce, 9.81);
  EXPECT_EQ(Server.Settings.GameSpeed, 50);
  EXPECT_EQ(Server.Settings.Password, "pw");
  // Name "N", 70000 players, 5 connections, news "W", nick and files off.
  EXPECT_EQ(Exchange(A(), HexBytes("38 0100 4E 70110100 05000000 0100 57 00 00")), "18");
  EXPECT_EQ(Server.Settings.ServerName, "N");
  EXPECT_EQ(Server.Settings.MaxPlayers, 65535);
  EXPECT_EQ(Server.Settings.MaxConnections, 5);
  EXPECT_EQ(Server.Settings.News, "W");
  EXPECT_FALSE(Server.Settings.UserCanChangeNick);
  EXPECT_FALSE(Server.Settings.FilesDownloadable);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "Log: Alice@127.0.0.1: Admin - Change game settings",
                           "Log: Alice@127.0.0.1: Admin - Change game settings done",
                           "Log: Alice@127.0.0.1: Admin - Change server settings",
                           "Log: Alice@127.0.0.1: Admin - Change server settings done"}));
  EXPECT_EQ(Exchange(A(), HexBytes("39")), "");
  EXPECT_TRUE(Server.ShutDown);
}

}  // namespace
}  // namespace qorvex
