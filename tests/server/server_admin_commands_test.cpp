/*
 * Sends admin messages from loopback clients and checks the answer bytes, the log lines and the
 * server state they leave. SetUp prepares map and gallery folders before the server starts and
 * then raises A to admin, so A is the permitted sender while B and C begin as normal players.
 * Tests send through Exchange, which looks at one client, or send and call SyncAndTake, which
 * looks at all three. Time comes from TestCounter, which the tests move by hand. Kicks, bans and
 * map changes are only prepared by their message; the test calls CheckConnections or DoMapChange
 * to carry them out.
 */
#include "server/server_admin_commands.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "core/folders.h"
#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "level/level.h"
#include "net/net_error_code.h"
#include "net/game_player.h"
#include "net/net_outbox.h"
#include "net/net_string.h"
#include "platform/disk_path.h"
#include "platform/processor_info.h"
#include "server/server_config.h"
#include "support/net_poll.h"
#include "support/scoped_values.h"
#include "support/server_test_messages.h"
#include "logged_in_clients_fixture.h"

namespace qorvex {
namespace {

namespace fs = std::filesystem;
using test::Concatenated;
using test::HexBytes;
using test::ToHex;

// Shares its first six letters with the wrong password used below, so one search of the log for
// them finds either.
constexpr char kRemotePassword[] = "QWERTYU";

// The clock is a plain function without a context argument, so the value it returns has to live
// outside the fixture.
int64_t TestCounter = 0;
int64_t TestCounterSource() { return TestCounter; }

// The three clients of LoggedInClientsTest with the map folders holding "DemoMap.qMp" (program) and
// "UserOnly.qMp" (user), the gallery "Sub\Gallery.qtp" in the program gallery folder, and a
// remote password; A is raised to Admin by message 13. The clock is the test's counter.
class AdminCommandsTest : public test::LoggedInClientsTest {
 protected:
  // The order matters: the clock is replaced and the folders and password are set before the base
  // class starts the server, so the lists it builds at the start already contain the files. The
  // old folder values are saved before they are overwritten.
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
    // A folder with the name of a map, for the case in which changing to it must be refused.
    fs::create_directories(DiskPath(MapsFolder + "Folder.qMp"));
    fs::create_directories(DiskPath(GalleriesFolder + "Sub"));
    test::WriteFileBytes(DiskPath(GalleriesFolder + "Sub\\Gallery.qtp"), "gallery");
    Server.Settings.RemotePassword = kRemotePassword;
    LoggedInClientsTest::SetUp();
    // A becomes admin the regular way, through the message itself. Its answer and log lines are
    // then removed, so each test begins with nothing pending.
    A().Send(TypeRequest(kPlayerTypeAdmin, kRemotePassword));
    SyncAndTake();
    Log.clear();
  }
  void TearDown() override {
    // The base class shuts down first, while the server can still read the test's clock.
    LoggedInClientsTest::TearDown();
    SetPerformanceCounterSource(nullptr);
  }

  // Returns the path in the form that the folder variables use, with a closing backslash, so that
  // a file name can be appended directly. DiskPath turns the result back into a path that can be
  // opened.
  std::string MakeFolder(const std::string& Relative) {
    fs::create_directories(Folder.path() / Relative);
    return SystemPath(Folder.path() / Relative) + "\\";
  }

  static std::string TypeRequest(uint16_t Type, std::string_view Password) {
    TMemoryStream Message;
    TQorvexGamePlayer::WriteTypeRequest(Message, Type, Password);
    return std::string(Message.Bytes());
  }

  // For the messages whose whole content is one string, such as the change of the map or the
  // gallery.
  static std::string NameMessage(TNetMessageId Id, std::string_view Name) {
    TMemoryStream Message;
    BeginNetMessage(Message, Id);
    WriteString(Message, Name);
    return std::string(Message.Bytes());
  }

  // The file names A receives paging with Entry from index 0 until [Entry][i32 -1].
  std::vector<std::string> PageList(TNetMessageId Entry) {
    std::vector<std::string> Listed;
    // The limit of ten requests ends the loop even if the server never sends the end mark. The
    // lists in these tests are shorter than that.
    for (uint32_t Index = 0; Index < 10; ++Index) {
      TMemoryStream Message;
      BeginNetMessage(Message, Entry);
      TStreamWriter(Message).WriteUInt32(Index);
      A().Send(Message);
      EXPECT_TRUE(A().Sync());
      const std::string Answer = Concatenated(A().Take());
      // The end is the message number followed by FFFFFFFF, which is -1 as a signed 32-bit value.
      // An entry has its index in the same place.
      if (Answer == std::string(1, static_cast<char>(Entry)) + HexBytes("FFFFFFFF")) break;
      // The view skips the message number and points into Answer, which lives until the end of the
      // round and so outlasts the reader.
      TNetReader Reader{std::string_view(Answer).substr(1)};
      uint32_t Read = 0;
      std::string FileName;
      EXPECT_TRUE(Reader.ReadU32(Read) && ReceiveString(Reader, 0, 256, FileName)) << ToHex(Answer);
      // The server repeats the requested index, so an answer that belongs to another request would
      // be noticed.
      EXPECT_EQ(Read, Index);
      Listed.push_back(FileName);
    }
    return Listed;
  }

  // The unique ID goes out as its 32-bit words in their stored order.
  static std::string UnbanMessage(const TUniqueID& ID) {
    TMemoryStream Message;
    BeginNetMessage(Message, TNetMessageId::nmAdminUnban);
    TStreamWriter Writer(Message);
    for (const uint32_t Word : ID.Words) Writer.WriteUInt32(Word);
    return std::string(Message.Bytes());
  }

  // Sends Bytes from Client; what Client received, as hex.
  std::string Exchange(test::TClientSimulator& Client, const std::string& Bytes) {
    // The synchronisation makes sure that an answer has arrived before it is taken. The result
    // holds whatever was pending for this client, broadcasts included, so an empty Bytes just
    // collects what has come in. Messages to the other clients stay with them.
    Client.Send(Bytes);
    EXPECT_TRUE(Client.Sync());
    return ToHex(Concatenated(Client.Take()));
  }

  // One message together with the log line it must produce when the sender is logged in but no
  // admin.
  struct TRightsCase {
    std::string Sent;
    const char* FirstLine;  // after nick@IP; none for 40 to 43 and 58
  };
  // The admin messages but 13, each one that would change something for an admin: existing
  // names, Alice's player, the banned ID of ArmListsAndBannedID.
  std::vector<TRightsCase> RightsCases() {
    // The numbers are hexadecimal, so 28 is message 40 and 3A is 58. In 37, 0000803F is the float
    // 1.0 with its low byte first and 0200 7077 is the string "pw". 38 carries name "A", one
    // player, one connection, news "N" and both switches off. The list is built on each call
    // because it contains IDs of the clients logged in at that time.
    return {
        {HexBytes("28"), nullptr},
        {HexBytes("29 00000000"), nullptr},
        {HexBytes("2A"), nullptr},
        {HexBytes("2B 00000000"), nullptr},
        {NameMessage(TNetMessageId::nmAdminChangeMap, "DemoMap.qMp"), ": Admin - Change Map"},
        {NameMessage(TNetMessageId::nmAdminChangeGallery, "Sub\\Gallery.qtp"),
         ": Admin - Change Gallery"},
        {HexBytes("34") + Expand("{A}"), ": Admin - Kick Player"},
        {HexBytes("35") + Expand("{A}"), ": Admin - Bann Player"},
        {UnbanMessage(C().ID), ": Admin - Un-Bann Player"},
        {HexBytes("37 0000803F 0000803F 0200 7077"), ": Admin - Change game settings"},
        {HexBytes("38 0100 41 01000000 01000000 0100 4E 00 00"),
         ": Admin - Change server settings"},
        {HexBytes("39"), ": Admin - Show down server"},
        {HexBytes("3A 00000000"), nullptr},
    };
  }

  // A map and a gallery the lists do not hold yet (a refresh would show them) and Carol's ID
  // on the banned list (an unban would remove it).
  void ArmListsAndBannedID() {
    // These files are written after the server has built its lists, so a refresh that is wrongly
    // carried out changes the counts in ServerState.
    test::WriteFixtureMap(DiskPath(MapsFolder + "Added.qMp").string());
    test::WriteFileBytes(DiskPath(GalleriesFolder + "Added.qtp"), "gallery");
    Server.IDLists.Banned.AddOrTouch(C().ID, "Carol");
  }

  // What the admin commands may change, as one text: the settings (as sent, and those not sent),
  // the list sizes, the flags, each connection's player type and closing mark.
  std::string ServerState() {
    const TQorvexServerSettings& Settings = Server.Settings;
    TMemoryStream Sent;
    // The written settings lack the current map and the two passwords, which are therefore
    // appended by hand.
    Settings.WriteToStream(Sent);
    std::string State = ToHex(Sent.Bytes()) + " " + Settings.CurrentMap + " " +
                        Settings.Password + " " + Settings.RemotePassword;
    State += " banned " + std::to_string(Server.IDLists.Banned.Count()) + " maps " +
             std::to_string(Server.MapList.Count()) + " galleries " +
             std::to_string(Server.GalleryList.Count());
    if (Server.ShutDown) State += " shut down";
    if (Server.MapChangeTimer.Enabled()) State += " map change";
    for (int Index = 0; Index < Server.ConnectionListCount(); ++Index) {
      const TQorvexServerConnection& Connection = *Server.GetConnection(Index);
      // A connection without a player counts as type 0. Each connection adds its own entry, so
      // texts can be compared only while the same connections are open.
      State += " type " + std::to_string(Connection.Player ? Connection.Player->PlayerType : 0);
      if (Connection.Closing) State += " closing";
    }
    return State;
  }

  // As a member it lives on until after TearDown, so the server is taken down while the folders
  // are still those of the test.
  test::ScopedValues Saved;
};

TEST_F(AdminCommandsTest, PlayerTypeNeedsTheRemotePasswordAndIsThrottledAfterARefusal) {
  EXPECT_EQ(PlayerOf(A()).PlayerType, kPlayerTypeAdmin);
  const std::vector<std::string> Lines = {"Log: Bob@127.0.0.1: Query new use type",
                                          "Log: Bob@127.0.0.1: New use type: Normal"};
  const std::vector<std::string> Granted = {"Log: Bob@127.0.0.1: Query new use type",
                                            "Log: Bob@127.0.0.1: New use type: Admin"};
  const std::vector<std::string> Wrong = {
      "Log: Bob@127.0.0.1: Query new use type",
      "Log: Bob@127.0.0.1: Query new use type denied: wrong remote password"};
  const std::vector<std::string> Held = {
      "Log: Bob@127.0.0.1: Query new use type",
      "Log: Bob@127.0.0.1: Query new use type denied: a wrong remote password came from this "
      "address moments ago"};
  struct TTypeCase {
    const char* Name;
    uint16_t Type;
    std::string Password;
    int64_t AdvanceSeconds;  // before the request
    const char* Answer;
    const std::vector<std::string>* Log;
  };
  // Answers start with 0D, message 13, followed by the type now in force, low byte first: 0A00 is
  // 10, normal, and 0C00 is 12, admin. The wrong password starts a hold; 1 s later even the right
  // one is refused, and 1 s after that it is granted. The refused attempt in between therefore
  // does not prolong the hold.
  const TTypeCase Cases[] = {
      {"normal without password", 10, "", 0, "0D0A00", &Lines},
      {"wrong password", 12, "QWERTYX", 0, "0D0A00", &Wrong},
      {"right one within the hold", 12, kRemotePassword, 1, "0D0A00", &Held},
      {"right one 2 s after the refusal", 12, kRemotePassword, 1, "0D0C00", &Granted},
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
  // The player belongs to C's connection, so the borrowed pointer is removed before this
  // connection is marked for closing.
  Other.Player = nullptr;
  Other.Closing = true;

  // An empty stored password grants nothing above Normal.
  PlayerOf(C()).PlayerType = kPlayerTypeNormal;
  // With nothing stored, an empty password in the request would be equal to it; the request must
  // still be refused.
  Server.Settings.RemotePassword.clear();
  // Three seconds are beyond the hold from C's wrong password, so the refusal that follows is due
  // to the empty password.
  TestCounter += 3 * PerformanceCounterFrequency();
  EXPECT_EQ(Exchange(C(), TypeRequest(12, "")), "0D0A00");
  // The wrong and the right password both begin with these letters, so neither may appear in the
  // lines logged since the table above.
  for (const std::string& Line : Log) EXPECT_EQ(Line.find("QWERTY"), std::string::npos) << Line;
}

// The remote password as the host keeps it: written protected to "server_config.ini" and read back
// into the settings in the clear. Neither the load nor message 13 logs it.
TEST_F(AdminCommandsTest, PlayerTypeTakesTheRemotePasswordAsTheHostLoadsIt) {
  const std::string ConfigFolder = MakeFolder("Config");
  // The new password is set in a copy. The server itself keeps the old one until the load, so the
  // later check can only succeed through the file.
  TQorvexServerSettings Written = Server.Settings;
  Written.RemotePassword = "HostKey";
  ASSERT_TRUE(SaveServerConfig(ConfigFolder, Written, TWebAdminConfig{}));
  TWebAdminConfig WebAdmin;
  // Lines reported by the load go to the same log as the server's own, so the search at the end
  // covers both.
  ASSERT_TRUE(LoadServerConfig(ConfigFolder, Server.Settings, WebAdmin,
                               [this](const std::string& Line) { Log.push_back(Line); }));
  ASSERT_EQ(Server.Settings.RemotePassword, "HostKey");
  // The replaced password no longer works, and trying it puts the address on hold.
  EXPECT_EQ(Exchange(B(), TypeRequest(kPlayerTypeAdmin, kRemotePassword)), "0D0A00");
  // Advancing by exactly the hold time must be enough for the next attempt to be heard.
  TestCounter += kRemotePasswordHoldSeconds * PerformanceCounterFrequency();
  EXPECT_EQ(Exchange(B(), TypeRequest(kPlayerTypeAdmin, "HostKey")), "0D0C00");
  EXPECT_EQ(PlayerOf(B()).PlayerType, kPlayerTypeAdmin);
  for (const std::string& Line : TakeLog()) {
    EXPECT_EQ(Line.find("HostKey"), std::string::npos) << Line;
    EXPECT_EQ(Line.find(kRemotePassword), std::string::npos) << Line;
  }
}

// Every admin message from a connection that is not logged in: neither answered nor logged, and
// nothing changes; 13 with the right password grants nothing either.
TEST_F(AdminCommandsTest, AdminMessagesFromConnectionsNotLoggedInDoNothing) {
  // Two stages before the login: one client has only opened its connection, the other has been
  // admitted as well. Their seeds differ from those of the three clients already present.
  test::TClientSimulator Connected(4);
  ASSERT_TRUE(Connected.Connect(Server.BoundPort()));
  test::TClientSimulator Admitted(5);
  ASSERT_TRUE(Admitted.Connect(Server.BoundPort()));
  ASSERT_TRUE(Admitted.Admit());
  ASSERT_TRUE(Connected.Sync());
  ArmListsAndBannedID();
  // The state is taken once both extra connections exist, because each of them adds an entry to
  // the text.
  const std::string Before = ServerState();
  for (test::TClientSimulator* Sender : {&Connected, &Admitted}) {
    SCOPED_TRACE(Sender == &Connected ? "connected" : "admitted");
    Log.clear();
    std::vector<TRightsCase> Cases = RightsCases();
    // RightsCases leaves out message 13, so it is added here with the right password: even that
    // must have no effect before the login.
    Cases.push_back({TypeRequest(kPlayerTypeAdmin, kRemotePassword), nullptr});
    for (const TRightsCase& Case : Cases) {
      SCOPED_TRACE(ToHex(Case.Sent.substr(0, 1)));
      EXPECT_EQ(Exchange(*Sender, Case.Sent), "");
    }
    // The logged-in clients must not receive anything either, which would reveal a broadcast
    // caused by one of the messages.
    EXPECT_EQ(SyncAndTake(), (std::vector<std::string>{"", "", ""}));
    EXPECT_EQ(TakeLog(), std::vector<std::string>{});
    EXPECT_EQ(ServerState(), Before);
  }
}

// Each admin message from the normal player B: the first log line for 50 to 57, nothing for the
// others, no answer and nothing changed.
TEST_F(AdminCommandsTest, AdminMessagesFromANormalPlayerOnlyLogTheirFirstLine) {
  ArmListsAndBannedID();
  const std::string Before = ServerState();
  for (const TRightsCase& Case : RightsCases()) {
    SCOPED_TRACE(ToHex(Case.Sent.substr(0, 1)));
    B().Send(Case.Sent);
    // All three clients are read, not just the sender, so that a broadcast would be seen as well
    // as an answer.
    const std::vector<std::string> Received = SyncAndTake();
    for (const std::string& Bytes : Received) EXPECT_EQ(ToHex(Bytes), "");
    EXPECT_EQ(TakeLog(), Case.FirstLine == nullptr
                             ? std::vector<std::string>{}
                             : std::vector<std::string>{"Log: Bob@127.0.0.1" +
                                                        std::string(Case.FirstLine)});
  }
  // One comparison at the end covers all the messages, since a change made by any of them would
  // remain in the state.
  EXPECT_EQ(ServerState(), Before);
}

// 40 and 42 rebuild their list; 41 and 43 page through it from 0 until -1.
TEST_F(AdminCommandsTest, ListsPageFromZeroUntilMinusOneAndRebuildOnRefresh) {
  // Lies in the user folder, so the gallery list must contain it behind the entry from the program
  // folder.
  test::WriteFileBytes(DiskPath(UserGalleriesFolder + "Mine.qtp"), "gallery");
  struct TListCase {
    TNetMessageId Refresh;
    TNetMessageId Entry;
    std::vector<std::string> Listed;
    std::string Folder;
    std::string Added;  // written to Folder between two refreshes
  };
  const TListCase Cases[] = {
      {TNetMessageId::nmMapListRefresh, TNetMessageId::nmMapListEntry,
       {"DemoMap.qMp", "UserOnly.qMp"}, MapsFolder, "Added.qMp"},
      {TNetMessageId::nmGalleryListRefresh, TNetMessageId::nmGalleryListEntry,
       {"Sub\\Gallery.qtp", "Mine.qtp"}, GalleriesFolder, "Added.qtp"},
  };
  for (const TListCase& Case : Cases) {
    // A refresh consists of the message number alone, and its answer is the same single byte.
    const std::string RefreshHex = ToHex(std::string(1, static_cast<char>(Case.Refresh)));
    SCOPED_TRACE(RefreshHex);
    EXPECT_EQ(Exchange(A(), HexBytes(RefreshHex)), RefreshHex);
    EXPECT_EQ(PageList(Case.Entry), Case.Listed);
    // A fixture map is written for the gallery case as well; the expected listing goes by the
    // file's name and not its content.
    test::WriteFixtureMap(DiskPath(Case.Folder + Case.Added).string());
    // The new file is on the disk but not in the list yet: paging reads the list as last built, so
    // indices stay valid between two refreshes.
    EXPECT_EQ(PageList(Case.Entry), Case.Listed);
    EXPECT_EQ(Exchange(A(), HexBytes(RefreshHex)), RefreshHex);
    const std::vector<std::string> Refreshed = PageList(Case.Entry);
    // Exactly one entry is added. Its place in the list is left open, hence the search by name.
    EXPECT_EQ(Refreshed.size(), Case.Listed.size() + 1);
    EXPECT_NE(std::find(Refreshed.begin(), Refreshed.end(), Case.Added), Refreshed.end());
  }
  EXPECT_EQ(TakeLog(), std::vector<std::string>{});
}

TEST_F(AdminCommandsTest, ChangeMapFindsBareNamesInEitherMapFolder) {
  // 136 letters with ".qMp" make 140 bytes and with "x.qMp" 141, one on each side of the limit.
  // Both files are created, so the longer name is refused for its length and not because it is
  // missing.
  const std::string LongMap(136, 'm');
  for (const char* Tail : {".qMp", "x.qMp"}) {
    test::WriteFixtureMap(DiskPath(MapsFolder + LongMap + Tail).string());
  }
  struct TMapCase {
    std::string Name;
    std::string Stored;  // empty: refused
  };
  // Names with a path, a folder in place of a file and unknown names are refused. Accepted ones
  // are found regardless of upper and lower case, and the full path is stored with the spelling on
  // the disk.
  const TMapCase Cases[] = {
      {"Sub\\DemoMap.qMp", ""},
      {"..", ""},
      {"/DemoMap.qMp", ""},
      {"Folder.qMp", ""},
      {"Missing.qMp", ""},
      {LongMap + "x.qMp", ""},  // 141 bytes: longer than a viewer reads
      {"DEMOMAP.QMP", DiskPath(MapsFolder + "DemoMap.qMp").string()},
      {"UserOnly.qMp", DiskPath(UserMapsFolder + "UserOnly.qMp").string()},
      {LongMap + ".qMp", DiskPath(MapsFolder + LongMap + ".qMp").string()},  // 140 bytes
  };
  for (const TMapCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // The setting is read anew for each case, because an accepted name stays in force for the
    // cases after it.
    const std::string Before = Server.Settings.CurrentMap;
    A().Send(NameMessage(TNetMessageId::nmAdminChangeMap, Case.Name));
    const std::vector<std::string> Received = SyncAndTake();
    if (Case.Stored.empty()) {
      // A refusal is silent: the sender gets no answer and the others no announcement. The log
      // keeps just the first line.
      EXPECT_EQ(Received, (std::vector<std::string>{"", "", ""}));
      EXPECT_EQ(Server.Settings.CurrentMap, Before);
      EXPECT_EQ(TakeLog(), std::vector<std::string>{"Log: Alice@127.0.0.1: Admin - Change Map"});
      continue;
    }
    EXPECT_EQ(Server.Settings.CurrentMap, Case.Stored);
    const std::string Bare(Server.Settings.CurrentMapFileName());
    // [50], then the announcement with the bare name.
    EXPECT_EQ(ToHex(Received[0].substr(0, 1)), "32");
    // Message 25 with the name as a net string: a 16-bit length, low byte first, then the
    // characters. The high byte can be a fixed zero since no accepted name here is longer than 140
    // bytes.
    const std::string Announced = HexBytes("19") + char(Bare.size()) + '\0' + Bare;
    // A has its own answer in front, so the announcement starts at byte 1 for A and at byte 0 for
    // B. Only the part up to the map name is compared; the fields behind it are not under test
    // here.
    EXPECT_EQ(ToHex(Received[0].substr(1, Announced.size())), ToHex(Announced));
    EXPECT_EQ(ToHex(Received[1].substr(0, Announced.size())), ToHex(Announced));
    EXPECT_EQ(TakeLog(), (std::vector<std::string>{"Log: Alice@127.0.0.1: Admin - Change Map",
                                                   "Log: Alice@127.0.0.1: Admin - Change Map ok",
                                                   "Log: Apply change map"}));
  }
}

TEST_F(AdminCommandsTest, ChangeGalleryStoresTheConfinedNameAsListed) {
  // "Sub\" and a name of 251 or 252 bytes: 255 bytes in all is the longest a viewer reads.
  const std::string Longest = "Sub\\" + std::string(247, 'g') + ".qtp";
  for (const std::string& Name : {Longest, Longest + "x"}) {
    test::WriteFileBytes(DiskPath(GalleriesFolder + Name), "gallery");
  }
  test::WriteFileBytes(DiskPath(UserGalleriesFolder + "Mine.qtp"), "gallery");
  struct TGalleryCase {
    std::string Name;
    std::string Stored;  // empty: refused
  };
  // Either slash and any letter case lead to the listed spelling, with a backslash. Names that
  // climb out of the folder, start at a root or name a drive are refused, even
  // "Sub\\..\\Sub\\Gallery.qtp", which would end at an existing file.
  const TGalleryCase Cases[] = {
      {"Sub\\Gallery.qtp", "Sub\\Gallery.qtp"},
      {"Sub/Gallery.qtp", "Sub\\Gallery.qtp"},
      {"sub/GALLERY.qtp", "Sub\\Gallery.qtp"},
      {"MINE.qtp", "Mine.qtp"},  // the user picture-set folder
      {Longest, Longest},
      {Longest + "x", ""},
      {"..\\x.qtp", ""},
      {"Sub\\..\\Sub\\Gallery.qtp", ""},
      {"\\x.qtp", ""},
      {"C:x.qtp", ""},
      {"Sub", ""},
      {"Missing.qtp", ""},
  };
  for (const TGalleryCase& Case : Cases) {
    SCOPED_TRACE(Case.Name);
    // Set back before each case, so a refused name cannot pass with the value left by the case
    // before it.
    Server.Settings.CurrentPictures = "Pictures.qGl";
    const std::string Answer = Exchange(A(), NameMessage(TNetMessageId::nmAdminChangeGallery,
                                                         Case.Name));
    // The answer is compared by its first byte, 33 for message 51, because the announcement of the
    // map change follows it in A's stream.
    EXPECT_EQ(Answer.substr(0, 2), Case.Stored.empty() ? "" : "33");
    EXPECT_EQ(Server.Settings.CurrentPictures,
              Case.Stored.empty() ? "Pictures.qGl" : Case.Stored);
    std::vector<std::string> Lines = {"Log: Alice@127.0.0.1: Admin - Change Gallery"};
    if (!Case.Stored.empty()) {
      // An accepted gallery takes effect through a map change, as the third line shows.
      Lines.insert(Lines.end(), {"Log: Alice@127.0.0.1: Admin - Change Gallery ok",
                                 "Log: Apply change map"});
    }
    EXPECT_EQ(TakeLog(), Lines);
  }
}

TEST_F(AdminCommandsTest, KickBanAndUnban) {
  EXPECT_EQ(Exchange(A(), HexBytes("34") + Expand("{C}")), "");
  // The kicked player is marked but still listed, because no check has run since; this is why the
  // connection can still be found.
  EXPECT_TRUE(Server.FindConnection(C().PlayerID)->Closing);
  // A ban is answered with its own message number, 35 for 53, while the kick above got no answer.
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
  // Expected content of a list entry behind message number and index: the words of the ID, then
  // the date as a double. The date is taken from the server's entry, so the comparison does not
  // depend on the current time.
  TStreamWriter Writer(Entry);
  for (const uint32_t Word : B().ID.Words) Writer.WriteUInt32(Word);
  Writer.WriteDouble(Server.IDLists.Banned.GetEntry(0)->Date);
  EXPECT_EQ(Exchange(A(), HexBytes("3A 00000000")), "3A00000000" + ToHex(Entry.Bytes()));
  // Index 1 is one past the only entry, so the answer carries the end mark -1 in place of an
  // index.
  EXPECT_EQ(Exchange(A(), HexBytes("3A 01000000")), "3AFFFFFFFF");
  // 54 is answered with 53.
  EXPECT_EQ(Exchange(A(), UnbanMessage(B().ID)), "35");
  EXPECT_EQ(Server.IDLists.Banned.Count(), 0);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "Log: Alice@127.0.0.1: Admin - Un-Bann Player",
                           "Log: Alice@127.0.0.1: Admin - Un-Bann Player done"}));
}

// The kicked and the banned player's connections close at the next check; the banned ID is
// refused (status 9) until it is unbanned, then admitted again.
TEST_F(AdminCommandsTest, KickedAndBannedPlayersLeaveAtTheNextCheckAndTheBanHoldsUntilUnbanned) {
  // Both IDs are kept now, because the players are gone by the time the farewell messages are
  // compared.
  const uint16_t Banned = B().PlayerID;
  const uint16_t Kicked = C().PlayerID;
  EXPECT_EQ(Exchange(A(), HexBytes("34") + Expand("{C}")), "");
  EXPECT_EQ(Exchange(A(), HexBytes("35") + Expand("{B}")), "35");
  TakeLog();
  Server.CheckConnections();
  EXPECT_EQ(Server.ConnectionCount(false), 1);
  EXPECT_TRUE(test::PollNetworkUntil([&] { return !B().Connected() && !C().Connected(); }));
  // Bob's lines come before Carol's although she was kicked first: the check goes through the
  // connections in their order, not in the order of the commands.
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "Log: Bob@127.0.0.1: Connection was forced to close",
                           "Log: Bob@127.0.0.1: connection closed",
                           "Log: Carol@127.0.0.1: Connection was forced to close",
                           "Log: Carol@127.0.0.1: connection closed"}));
  // Sends nothing and collects what A has received since, the two departures in the same order.
  EXPECT_EQ(Exchange(A(), ""),
            ToHex(test::MessageU16(TNetMessageId::nmPlayerLeft, Banned) +
                  test::MessageU16(TNetMessageId::nmPlayerLeft, Kicked)));

  const uint32_t BobSeed = 2;  // B's unique ID
  // The same seed gives the same unique ID, so this client stands for Bob coming back over a new
  // connection.
  test::TClientSimulator Refused(BobSeed);
  ASSERT_TRUE(Refused.Connect(Server.BoundPort()));
  Refused.Send(test::ConnectMessage(kNetProtocolVersion, Refused.ID));
  // Waits for the bare answer instead of calling Admit, since the connection is expected to be
  // turned away.
  ASSERT_TRUE(Refused.WaitForMessages(1));
  EXPECT_EQ(ToHex(Concatenated(Refused.Take())),
            ToHex(test::MessageU16(TNetMessageId::nmConnect,
                                   static_cast<uint16_t>(TNetErrorCode::neYourUniqueIDIsBanned))));

  // The refusal also black-lists the IP for 30 s; past that, the unban lets the ID in again.
  TestCounter += 31 * PerformanceCounterFrequency();
  // The 31 s put the clock past the address's 30 s, so the admission below depends on the removed
  // ban alone.
  EXPECT_EQ(Exchange(A(), UnbanMessage(B().ID)), "35");
  EXPECT_EQ(Server.IDLists.Banned.Count(), 0);
  test::TClientSimulator Returning(BobSeed);
  ASSERT_TRUE(Returning.Connect(Server.BoundPort()));
  EXPECT_TRUE(Returning.Admit());
}

// A map changed by message 50 is loaded from its folder when the change is due.
TEST_F(AdminCommandsTest, ChangedMapIsLoadedWhenTheChangeIsDue) {
  // The name is in lower case and its file lies in the user folder, so the path kept for the later
  // load must come from the lookup and not from the message.
  EXPECT_EQ(Exchange(A(), NameMessage(TNetMessageId::nmAdminChangeMap, "useronly.qmp")).substr(0, 2),
            "32");
  // Runs the change at once in place of waiting for the timer that the message started.
  Server.DoMapChange();
  EXPECT_EQ(Server.Settings.MapCRC,
            TLevel::GetFileCRC(DiskPath(UserMapsFolder + "UserOnly.qMp").string()));
  // A failed load does not stop the server and is visible as a log line, so the log is searched
  // for it.
  for (const std::string& Line : TakeLog()) {
    EXPECT_EQ(Line.find("Could not load map"), std::string::npos) << Line;
  }
}

TEST_F(AdminCommandsTest, SettingsKeepFiniteValuesClampCountsAndAreAnnounced) {
  // Ground force NaN, speed 50, password "pw".
  const std::vector<std::string> SettingsChangedToAll(3, HexBytes("18"));
  // Low byte first, 0000C07F is a NaN and 00004842 is the float 50.0; 0200 7077 is the string
  // "pw".
  A().Send(HexBytes("37 0000C07F 00004842 0200 7077"));
  // The one-byte notice goes to all three clients, the sender included, and there is no separate
  // answer.
  EXPECT_EQ(SyncAndTake(), SettingsChangedToAll);
  // The NaN is dropped and the previous value stays, while the other fields of the same message
  // are applied.
  EXPECT_EQ(Server.Settings.GroundForce, 9.81);
  EXPECT_EQ(Server.Settings.GameSpeed, 50);
  EXPECT_EQ(Server.Settings.Password, "pw");
  // Name "N", 70000 players, 5 connections, news "W", nick and files off.
  A().Send(HexBytes("38 0100 4E 70110100 05000000 0100 57 00 00"));
  EXPECT_EQ(SyncAndTake(), SettingsChangedToAll);
  EXPECT_EQ(Server.Settings.ServerName, "N");
  // 70110100 is 0x00011170, or 70000, and is cut to the largest 16-bit value. The 5 connections
  // are within range and stay as sent.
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
  // The message only raises the flag, without an answer to the sender; the connections are still
  // served after it.
  EXPECT_TRUE(Server.ShutDown);
  EXPECT_EQ(TakeLog(), (std::vector<std::string>{
                           "Log: Alice@127.0.0.1: Admin - Show down server",
                           "Log: Alice@127.0.0.1: Admin - Shut down server initiated"}));
}

}  // namespace
}  // namespace qorvex
