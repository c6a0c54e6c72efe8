// Admission (message 3) and login (message 4) over real loopback sockets.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/file_transfer.h"
#include "net/game_player.h"
#include "net/net_error_code.h"
#include "net/net_outbox.h"
#include "net/net_string.h"
#include "net/unique_id.h"
#include "game_server_fixture.h"
#include "support/net_poll.h"

namespace qorvex::test {
namespace {

using Id = TNetMessageId;

// The whole message is its id byte with no payload, so N such bytes in a row are N complete
// messages; the flood test relies on that.
std::string Ping() { return std::string(1, static_cast<char>(Id::nmPing)); }

// Every test derived from this fixture begins with a started server and no players. Clients are
// real sockets, while bans are measured on a clock that the tests move with AdvanceSeconds.
class AdmissionTest : public GameServerTest {
 protected:
  void SetUp() override { StartServer(); }

  // A client from Source whose first ping is answered with 37 and Seconds.
  void ExpectBannedFrom(const char* Source, uint32_t Seconds) {
    TGameTestClient Client(Server.BoundPort(), Source);
    Client.Send(Ping());
    EXPECT_EQ(Client.WaitFor(Id::nmBanned), MessageU32(Id::nmBanned, Seconds)) << Source;
    // The ban answer takes the place of the pong, so a banned client must get the one without the
    // other.
    EXPECT_TRUE(Client.OfId(Id::nmPong).empty());
  }
  void ExpectNotBannedFrom(const char* Source) {
    TGameTestClient Client(Server.BoundPort(), Source);
    Client.Sync();
    // Checked only after Sync, because an answer still on its way would look the same as no ban.
    EXPECT_TRUE(Client.OfId(Id::nmBanned).empty()) << Source;
  }
  // The status of the answer to Client's connect with ID.
  static std::string ConnectAnswer(TGameTestClient& Client, const TUniqueID& ID) {
    Client.Send(ConnectMessage(kNetProtocolVersion, ID));
    // Keeps the id byte and the 16-bit status. An accepted connect may carry more behind the
    // status; cutting it off lets both outcomes be compared with a three-byte Status() or
    // MessageU16() value.
    return Client.WaitFor(Id::nmConnect).substr(0, 3);
  }
  static std::string Status(TNetMessageId Message, TNetErrorCode Code) {
    return MessageU16(Message, static_cast<uint16_t>(Code));
  }
};

struct VersionCase {
  uint16_t Version;
  TNetErrorCode Status;
};

TEST_F(AdmissionTest, AnotherVersionIsRefusedAndLoggedWithIt) {
  for (const VersionCase& Case : {VersionCase{11, TNetErrorCode::neUnknownVersion},
                                  VersionCase{9, TNetErrorCode::neVersionTooOld}}) {
    // Each round needs its own connection because a refusal ends it. ClientID(1) can be used
    // again, since a refused connect leaves no player holding the ID.
    auto Client = NewClient();
    Client->Send(ConnectMessage(Case.Version, ClientID(1)));
    EXPECT_EQ(Client->WaitFor(Id::nmConnect), Status(Id::nmConnect, Case.Status));
    // Read after WaitFor has returned the answer, so that the line for this round is already
    // logged and is the last one.
    EXPECT_EQ(LinesWith("is not compatible").back(),
              "Log: Protocol version of 127.0.0.1 is not compatible. Version: " +
                  std::to_string(Case.Version));
    // The refusal is sent first and the connection is ended in this separate step, which is why
    // the client can still read the status before it sees the close.
    Server.CheckConnections();
    EXPECT_TRUE(Client->WaitClosed());
  }
  EXPECT_EQ(LinesWith("Log: Connection was forced to close [nobody logged in]").size(), 2u);
  EXPECT_EQ(Server.Players.Count(), 0);
}

// One refused connect has two effects: the listed ID gets its status, and the address it came from
// goes on the timed black list. The rest of the test looks at that second effect alone.
TEST_F(AdmissionTest, ABannedIDIsRefusedAndItsIPAnsweredWith37For30Seconds) {
  const TUniqueID ID = ClientID(7);
  Server.IDLists.Banned.AddOrTouch(ID, "Mallory");
  auto Client = NewClient();
  EXPECT_EQ(ConnectAnswer(*Client, ID), Status(Id::nmConnect, TNetErrorCode::neYourUniqueIDIsBanned));
  EXPECT_EQ(LinesWith("Connect:"), std::vector<std::string>{"Connect: Banned user tried to connect (" +
                                                            UniqueIDToText(ID) + ")"});
  EXPECT_EQ(LinesWith("black list").back(), "Log: Adding 127.0.0.1 to black list for 30 seconds");
  ExpectBannedFrom("127.0.0.1", 30);
  // Another loopback address shows that the ban covers the one address and not the whole server.
  ExpectNotBannedFrom("127.0.0.2");
  // Half a second past the 30 seconds, so the check doesn't sit on the exact moment the ban ends.
  AdvanceSeconds(30.5);
  ExpectNotBannedFrom("127.0.0.1");
}

// The first holder of the ID keeps its place, so the player count stays at 1. The ban falls on the
// address both clients share, yet only the newcomer's side is tested here; the admitted side has
// its own test below.
TEST_F(AdmissionTest, AnIDInUseIsRefusedAndItsIPBannedFor40Seconds) {
  auto First = AdmittedClient(ClientID(3));
  auto Second = NewClient();
  EXPECT_EQ(ConnectAnswer(*Second, ClientID(3)),
            Status(Id::nmConnect, TNetErrorCode::neUniqueIDAlreadyInUse));
  EXPECT_EQ(LinesWith("Connect:").back(),
            "Connect: Same unique ID detected (" + UniqueIDToText(ClientID(3)) + ")");
  EXPECT_EQ(LinesWith("black list").back(), "Log: Adding 127.0.0.1 to black list for 40 seconds");
  ExpectBannedFrom("127.0.0.1", 40);
  EXPECT_EQ(Server.Players.Count(), 1);
}

// The reserved ID is exempt from the rule that an ID may be in use once: two connections hold it
// together, and neither connect puts the address on the black list.
TEST_F(AdmissionTest, TheReservedIDConnectsTwice) {
  auto First = AdmittedClient(ReservedUniqueID());
  auto Second = AdmittedClient(ReservedUniqueID());
  EXPECT_EQ(Server.Players.Count(), 2);
  EXPECT_TRUE(LinesWith("black list").empty());
}

TEST_F(AdmissionTest, AnInvalidIDIsRefusedWithStatus4AndA40SecondBan) {
  for (const TUniqueID& ID : {TUniqueID{{1, 2, 3, 4}}, TUniqueID{{0, 2, 3, 0}}}) {
    auto Client = NewClient();
    EXPECT_EQ(ConnectAnswer(*Client, ID), Status(Id::nmConnect, TNetErrorCode::neUniqueIDInvalid));
    EXPECT_EQ(LinesWith("Connect:").back(), "Connect: Invalid unique id detected from 127.0.0.1");
    Server.BlackList.Purge();
    // Both IDs come from the same address. Without this jump the second client would meet the
    // first one's ban and get 37 in place of status 4.
    AdvanceSeconds(40.5);  // the ban ends
  }
  // One ban line for each of the two IDs, which shows that the second connect was judged anew.
  EXPECT_EQ(LinesWith("to black list for 40 seconds").size(), 2u);
}

// BanSeconds is both the length of the address ban that the refusal causes and the number sent
// along with answer 37.
struct RefusedConnectCase {
  TUniqueID ID;
  TNetErrorCode Status;
  uint32_t BanSeconds;
};

// Serves twice: as the message a client sends and as the source of the text expected at the
// receiver.
std::string ChatMessage(std::string_view Text) {
  TMemoryStream Stream;
  BeginNetMessage(Stream, Id::nmChat);
  WriteString(Stream, Text);
  return std::string(Stream.Bytes());
}

// An address ban must stop the refused connection and later ones, but not those that were there
// before it. Each round refuses one intruder for a different reason, from the address that Alice,
// Bob and a waiting latecomer share.
TEST_F(AdmissionTest, RefusedConnectsFromAnAddressLeaveItsAdmittedVisitorsPlaying) {
  Server.IDLists.Banned.AddOrTouch(ClientID(7), "Mallory");
  auto Alice = LoggedInClient(1, "Alice");
  auto Bob = LoggedInClient(2, "Bob");
  const RefusedConnectCase Cases[] = {
      {TUniqueID{}, TNetErrorCode::neUniqueIDInvalid, 40},
      {ClientID(7), TNetErrorCode::neYourUniqueIDIsBanned, 30},
      {ClientID(1), TNetErrorCode::neUniqueIDAlreadyInUse, 40},
  };
  std::vector<std::unique_ptr<TGameTestClient>> Intruders;
  std::vector<std::unique_ptr<TGameTestClient>> Latecomers;
  uint32_t LatecomerNumber = 20;
  for (const RefusedConnectCase& Case : Cases) {
    const std::string Title = "status " + std::to_string(static_cast<int>(Case.Status));
    // On its way before the ban: it is admitted all the same.
    Latecomers.push_back(NewClient());
    // Makes the server take up the connection now, before the intruder earns the ban.
    Latecomers.back()->Sync();
    // Keeps the latecomer's arrival and the ban at different clock times, so that their order
    // isn't a tie.
    AdvanceSeconds(0.1);
    Intruders.push_back(NewClient());
    EXPECT_EQ(ConnectAnswer(*Intruders.back(), Case.ID), Status(Id::nmConnect, Case.Status)) << Title;
    // The connection that earned the ban and new ones from the address are answered 37.
    Intruders.back()->Send(Ping());
    EXPECT_EQ(Intruders.back()->WaitFor(Id::nmBanned), MessageU32(Id::nmBanned, Case.BanSeconds))
        << Title;
    ExpectBannedFrom("127.0.0.1", Case.BanSeconds);
    // The visitors behind the address play on.
    Alice->Send(ChatMessage("still here"));
    // The relayed chat has two more bytes between id and text than the one sent. Dropping three
    // bytes here and one byte there leaves the same encoded text on both sides.
    EXPECT_EQ(Bob->WaitFor(Id::nmChat).substr(3), std::string(ChatMessage("still here")).substr(1))
        << Title;
    // The number is raised before use, giving IDs 21, 22 and 23. They must differ from each other
    // and from Alice's and Bob's, or the connect would be refused as a duplicate.
    Latecomers.back()->Send(ConnectMessage(kNetProtocolVersion, ClientID(++LatecomerNumber)));
    EXPECT_EQ(Latecomers.back()->WaitFor(Id::nmConnect).substr(0, 3), MessageU16(Id::nmConnect, 0))
        << Title;
    Alice->Sync();
    Bob->Sync();
    // The next round starts with a connect from the same address, so this ban has to be over. With
    // the small steps above, the three rounds move the clock by 111.8 seconds, and the syncs
    // before and after each jump give the admitted clients fresh traffic.
    AdvanceSeconds(Case.BanSeconds + 0.5);  // the ban ends
    for (const auto& Latecomer : Latecomers) Latecomer->Sync();
    Alice->Sync();
    Bob->Sync();
  }
  // Run once after all rounds: it must close the three intruders and leave the visitors'
  // connections open.
  Server.CheckConnections();
  for (const auto& Intruder : Intruders) EXPECT_TRUE(Intruder->WaitClosed());
  for (TGameTestClient* Visitor : {Alice.get(), Bob.get()}) {
    Visitor->Sync();
    EXPECT_TRUE(Visitor->OfId(Id::nmBanned).empty());
    EXPECT_FALSE(Visitor->Closed());
  }
  for (const auto& Latecomer : Latecomers) EXPECT_TRUE(Latecomer->OfId(Id::nmBanned).empty());
  // Two visitors and three latecomers make five players. Only Alice and Bob have logged in, so the
  // count of logged-in connections stays at 2.
  EXPECT_EQ(Server.Players.Count(), 2 + static_cast<int>(Latecomers.size()));
  EXPECT_EQ(Server.ConnectionCount(true), 2);
}

// Unlike an address ban, an ID ban reaches a client that is already logged in. Bob shares Alice's
// address but not her ID and is left alone.
TEST_F(AdmissionTest, AnIDBanHoldsForTheConnectionOfThatIDAlone) {
  auto Alice = LoggedInClient(1, "Alice");
  auto Bob = LoggedInClient(2, "Bob");
  Server.BlackList.AddID(ClientID(1), 5);
  Alice->Send(Ping());
  EXPECT_EQ(Alice->WaitFor(Id::nmBanned), MessageU32(Id::nmBanned, 5));
  EXPECT_TRUE(Alice->OfId(Id::nmPong).empty());
  Bob->Sync();
  EXPECT_TRUE(Bob->OfId(Id::nmBanned).empty());
}

TEST_F(AdmissionTest, ARepeatedConnectGetsStatus1) {
  auto Client = AdmittedClient(ClientID(1));
  // The ID is in use, but by this same connection, so the answer is the milder status: no second
  // player is added and the connection isn't marked for closing.
  EXPECT_EQ(ConnectAnswer(*Client, ClientID(1)), Status(Id::nmConnect, TNetErrorCode::neAlreadyLoggedIn));
  EXPECT_EQ(Server.Players.Count(), 1);
  EXPECT_FALSE(Server.GetConnection(0)->Closing);
}

TEST_F(AdmissionTest, TheDefaultLimitAdmitsThirtyAndRefusesTheThirtyFirst) {
  std::vector<std::unique_ptr<TGameTestClient>> Clients;
  std::vector<uint16_t> PlayerIDs;
  for (uint32_t Number = 1; Number <= 30; ++Number) {
    uint16_t PlayerID = 0;
    // The IDs run from 10 to 300 in steps of ten, so 999 below is new and can be refused for the
    // full server alone.
    Clients.push_back(AdmittedClient(ClientID(Number * 10), &PlayerID));
    EXPECT_GE(PlayerID, 1);
    EXPECT_LE(PlayerID, 30 + 4000);
    PlayerIDs.push_back(PlayerID);
  }
  // Sorting brings equal IDs next to each other, so adjacent_find reaching the end proves that all
  // thirty differ.
  std::sort(PlayerIDs.begin(), PlayerIDs.end());
  EXPECT_EQ(std::adjacent_find(PlayerIDs.begin(), PlayerIDs.end()), PlayerIDs.end());
  auto Last = NewClient();
  EXPECT_EQ(ConnectAnswer(*Last, ClientID(999)), Status(Id::nmConnect, TNetErrorCode::neServerIsFull));
  EXPECT_EQ(Server.Players.Count(), 30);
}

// With the setting at 2 even the first client of an empty server is refused as full. The visit is
// still reported and the ID still entered among the visited ones, so the limit is applied after
// both.
TEST_F(AdmissionTest, ALimitOfTwoRefusesEveryClientAfterCountingTheVisit) {
  Server.Settings.MaxConnections = 2;
  std::vector<std::string> Visits;
  Server.OnVisit = [&](TQorvexServerConnection& Connection) {
    Visits.push_back(Connection.IPText());
  };
  auto Client = NewClient();
  EXPECT_EQ(ConnectAnswer(*Client, ClientID(5)), Status(Id::nmConnect, TNetErrorCode::neServerIsFull));
  EXPECT_EQ(Visits, std::vector<std::string>{"127.0.0.1"});
  EXPECT_GE(Server.IDLists.Visited.IndexOf(ClientID(5)), 0);
  EXPECT_EQ(Server.Players.Count(), 0);
  EXPECT_TRUE(Server.GetConnection(0)->Closing);
}

// Login.

class LoginTest : public AdmissionTest {
 protected:
  // Needs a client that has been admitted, since a login before that gets no answer and the wait
  // would be in vain. Returns the whole message, so refusals compare with Status() and successes
  // with Accepted().
  std::string Login(TGameTestClient& Client, std::string_view Nick, std::string_view Model = "",
                    uint16_t Type = kPlayerTypeNormal, std::string_view Password = "") {
    Client.Send(LoginMessage(Nick, Model, Type, Password));
    return Client.WaitFor(Id::nmLogin);
  }
  // The answer of a login whose nick was kept.
  static std::string Accepted() { return LoginAnswer(false, ""); }
  // After the id come a 16-bit zero status and a byte telling whether the nick was changed. The
  // nick follows only when that byte is 1; otherwise the answer ends there and Nick is ignored.
  static std::string LoginAnswer(bool Changed, std::string_view Nick) {
    TMemoryStream Stream;
    BeginNetMessage(Stream, Id::nmLogin);
    TStreamWriter Writer(Stream);
    Writer.WriteUInt16(0);
    Writer.WriteUInt8(Changed ? 1 : 0);
    if (Changed) WriteString(Stream, Nick);
    return std::string(Stream.Bytes());
  }
};

TEST_F(LoginTest, ALoginBeforeAdmissionIsNotAnswered) {
  auto Client = NewClient();
  Client->Send(LoginMessage("Alice"));
  Client->Sync();
  EXPECT_TRUE(Client->OfId(Id::nmLogin).empty());
  // The log shows the default ID because no connect has given this connection one. The attempt is
  // logged although the client hears nothing.
  EXPECT_EQ(LinesWith("Validating user"),
            (std::vector<std::string>{
                "Log: Validating user " + UniqueIDToText(TUniqueID{}) + " - 127.0.0.1",
                "Log: Validating user failed for 127.0.0.1 - Connection not valid"}));
}

// The second login is refused without harm to the first: the connection still counts as logged in.
TEST_F(LoginTest, ASecondLoginGets32) {
  auto Client = AdmittedClient(ClientID(1));
  EXPECT_EQ(Login(*Client, "Alice"), Accepted());
  EXPECT_EQ(Login(*Client, "Alice"), Status(Id::nmLogin, TNetErrorCode::neAlreadyRegistered));
  EXPECT_EQ(LinesWith("already valid").size(), 1u);
  EXPECT_EQ(Server.ConnectionCount(true), 1);
}

TEST_F(LoginTest, ATwoByteNickIsInvalidData) {
  auto Client = AdmittedClient(ClientID(1));
  // Two bytes are too few, while three, as in "Bob" or "Ann", pass elsewhere. The status for
  // invalid data is the one named after the player type.
  EXPECT_EQ(Login(*Client, "Al"), Status(Id::nmLogin, TNetErrorCode::neInvalidPlayerType));
  EXPECT_EQ(LinesWith("invalid data"),
            std::vector<std::string>{"Log: Validating user failed for 127.0.0.1 - invalid data"});
  EXPECT_TRUE(Server.GetConnection(0)->Closing);
  EXPECT_FALSE(Server.GetConnection(0)->LoggedIn);
}

TEST_F(LoginTest, AnUnreadablePasswordBansTheIDFiveSeconds) {
  auto Client = AdmittedClient(ClientID(1));
  const std::string IDText = UniqueIDToText(ClientID(1));
  // A password of 129 bytes is turned down as unreadable even though the server has none set. The
  // ban is put on the ID, as the log line shows, not on the address.
  EXPECT_EQ(Login(*Client, "Alice", "", kPlayerTypeNormal, std::string(129, 'p')),
            Status(Id::nmLogin, TNetErrorCode::neInvalidPassword));
  EXPECT_EQ(LinesWith("Reg:"), std::vector<std::string>{"Reg: Invalid password received " + IDText});
  EXPECT_EQ(LinesWith("black list").back(), "Log: Adding " + IDText + " to black list for 5 seconds");
  Client->Send(Ping());
  EXPECT_EQ(Client->WaitFor(Id::nmBanned), MessageU32(Id::nmBanned, 5));
}

struct PasswordCase {
  const char* Given;
  bool Banned;
};

// "secret" differs from the set password only in case and is refused, so the comparison is
// case-sensitive. An empty password is just as wrong but earns no ban.
TEST_F(LoginTest, AWrongPasswordIsRefusedAndANonEmptyOneBansTwoSeconds) {
  Server.Settings.Password = "Secret";
  uint32_t Number = 1;
  for (const PasswordCase& Case : {PasswordCase{"secret", true}, PasswordCase{"", false}}) {
    // The counts below are for one round, so lines from the round before must go.
    Lines.clear();
    // A new ID each round, because the first round leaves ClientID(1) banned.
    auto Client = AdmittedClient(ClientID(Number++));
    EXPECT_EQ(Login(*Client, "Alice", "", kPlayerTypeNormal, Case.Given),
              Status(Id::nmLogin, TNetErrorCode::neInvalidPassword));
    EXPECT_EQ(LinesWith("Reg: Wrong password received").size(), 1u);
    EXPECT_EQ(LinesWith("black list for 2 seconds").size(), Case.Banned ? 1u : 0u);
    EXPECT_EQ(Server.BlackList.IsIDBanned(Server.GetConnection(0)->Player->UniqueID), Case.Banned);
    // Removes the refused connection, so that the next round's client is again connection 0, where
    // the ban check above looks for it.
    Server.CheckConnections();
    EXPECT_TRUE(Client->WaitClosed());
  }
  auto Client = AdmittedClient(ClientID(Number));
  EXPECT_EQ(Login(*Client, "Alice", "", kPlayerTypeNormal, "Secret"), Accepted());
}

TEST_F(LoginTest, TheRecordIsStoredWithTypesAbove10AsNormal) {
  auto Client = AdmittedClient(ClientID(1));
  // The client asks for the admin type, the login is accepted, and the stored record says normal.
  // A client can't raise its own type this way.
  EXPECT_EQ(Login(*Client, "Alice", "", kPlayerTypeAdmin), Accepted());
  const TQorvexGamePlayer& Player = *Server.Players.GetPlayer(0);
  EXPECT_EQ(Player.Nick, "Alice");
  EXPECT_EQ(Player.PlayerType, kPlayerTypeNormal);
  EXPECT_EQ(Player.PlayerMode, kPlayerModeInLobby);
  EXPECT_EQ(LinesWith("Reg:"),
            std::vector<std::string>{"Reg: User validation successfull Alice@127.0.0.1"});
  EXPECT_EQ(Server.IDLists.Visited.GetEntry(Server.IDLists.Visited.IndexOf(ClientID(1)))->LastNick,
            "Alice");
}

// Nicks are compared without regard to case, but the suffix goes on the nick as given. "ann"
// clashes with "Ann" and becomes "ann (1)"; the third "Ann" clashes with both "Ann" and "ann (1)",
// so it moves on to "Ann (2)".
TEST_F(LoginTest, OneNickThriceGetsNumberedSuffixes) {
  std::vector<std::unique_ptr<TGameTestClient>> Clients;
  // A null entry stands for a nick that is kept.
  const char* Expected[] = {nullptr, "ann (1)", "Ann (2)"};
  const char* Given[] = {"Ann", "ann", "Ann"};
  for (int Index = 0; Index < 3; ++Index) {
    Clients.push_back(AdmittedClient(ClientID(static_cast<uint32_t>(Index + 1) * 10)));
    EXPECT_EQ(Login(*Clients.back(), Given[Index]),
              Expected[Index] ? LoginAnswer(true, Expected[Index]) : Accepted());
  }
  EXPECT_EQ(Server.Players.GetPlayer(2)->Nick, "Ann (2)");
}

TEST_F(LoginTest, ALongNickIsCutSoThatItsSuffixFits) {
  const std::string Nick(128, 'n');
  auto First = AdmittedClient(ClientID(10));
  EXPECT_EQ(Login(*First, Nick), Accepted());
  auto Second = AdmittedClient(ClientID(20));
  // The suffix " (1)" takes 4 of the 128 bytes, so the nick is cut to 124 and the result is again
  // exactly kMaxNickBytes long.
  const std::string Unique = std::string(124, 'n') + " (1)";
  EXPECT_EQ(Login(*Second, Nick), LoginAnswer(true, Unique));
  EXPECT_EQ(Server.Players.GetPlayer(1)->Nick.size(), kMaxNickBytes);
}

TEST_F(LoginTest, PlayerJoinedCarriesThePlayerListIndexToTheOthers) {
  auto First = AdmittedClient(ClientID(10));
  EXPECT_EQ(Login(*First, "Alice"), Accepted());
  // Takes connection index 1 without becoming a player. Without it, Bobby's connection index and
  // player index would both be 1 and the test couldn't tell which one is sent.
  auto Unadmitted = NewClient();
  Unadmitted->Sync();
  auto Second = AdmittedClient(ClientID(20));
  EXPECT_EQ(Login(*Second, "Bobby"), Accepted());
  // The player-list index 1; the connection index is 2.
  EXPECT_EQ(First->WaitFor(Id::nmPlayerJoined), MessageU32(Id::nmPlayerJoined, 1));
  Second->Sync();
  Unadmitted->Sync();
  // Neither the player who joined nor a connection without a player gets the notice.
  EXPECT_TRUE(Second->OfId(Id::nmPlayerJoined).empty());
  EXPECT_TRUE(Unadmitted->OfId(Id::nmPlayerJoined).empty());
}

TEST_F(LoginTest, AMissingModelIsAskedForWithItsFileName) {
  auto Client = AdmittedClient(ClientID(1));
  EXPECT_EQ(Login(*Client, "Alice", "Robot"), Accepted());
  TMemoryStream Request;
  BeginNetMessage(Request, Id::nmFileRequest);
  TStreamWriter(Request).WriteUInt8(2);
  // The login names the model without an extension; the server adds it for the request.
  WriteString(Request, "Robot.qMd");
  EXPECT_EQ(Client->WaitFor(Id::nmFileRequest), std::string(Request.Bytes()));
  EXPECT_EQ(LinesWith("Requesting model"),
            std::vector<std::string>{"Reg: Requesting model from Alice@127.0.0.1"});
  EXPECT_TRUE(Server.GetConnection(0)->FileTransfer.UseTempFile);
}

// Four reasons not to ask: no model, two names with path separators, and a file already in the
// folder. None of them spoils the login, which is accepted as usual.
TEST_F(LoginTest, AModelThatIsThereOrNoFileNameIsNotAskedFor) {
  WriteFileBytes(Folders.UserModels() / "Present.qMd", "model");
  uint32_t Number = 1;
  for (const char* Model : {"", "..\\a", "a/b", "Present"}) {
    auto Client = AdmittedClient(ClientID(Number++ * 10));
    // The model is added to the nick to make each one different; a repeated nick would get a
    // suffix and the answer would no longer be Accepted().
    EXPECT_EQ(Login(*Client, std::string("Nick") + Model, Model), Accepted()) << Model;
    Client->Sync();
    EXPECT_TRUE(Client->OfId(Id::nmFileRequest).empty()) << Model;
  }
  EXPECT_TRUE(LinesWith("Requesting model").empty());
}

// The model a visitor is asked for.

struct ModelUploadCase {
  const char* Title;
  // The size given in the reply. For a stored case it must also equal the total of the blocks,
  // since the file's size is checked against it.
  uint32_t Announced;
  std::vector<std::string> Blocks;  // data messages the visitor sends after its reply
  bool CutOff;                      // the visitor leaves after the blocks
  std::vector<std::string> Logged;  // the upload's log lines
  bool Stored;                      // "Robot.qMd" holds the announced bytes
};

std::string FileMessage(TNetMessageId Message, std::string_view Payload) {
  return std::string(1, static_cast<char>(Message)) + std::string(Payload);
}
std::string ModelReply(uint32_t Size) {
  TMemoryStream Stream;
  TStreamWriter Writer(Stream);
  Writer.WriteUInt16(0);
  Writer.WriteUInt32(Size);
  return FileMessage(Id::nmFileReply, Stream.Bytes());
}
// Bytes counts only the content; the string's own length prefix comes on top.
std::string DataBlock(TNetMessageId Message, std::size_t Bytes) {
  TMemoryStream Stream;
  WriteString(Stream, std::string(Bytes, 'm'));
  return FileMessage(Message, Stream.Bytes());
}

class ModelUploadTest : public LoginTest, public ::testing::WithParamInterface<ModelUploadCase> {};

// Follows one upload in order: login, file request, reply with the size, then one block for each
// data request, and the closing message. A case may stop early through a refusal, a bad block or a
// lost connection.
TEST_P(ModelUploadTest, EndsWithTheWholeFileOrNoneAndALineNamingTheVisitor) {
  const ModelUploadCase& Case = GetParam();
  auto Client = AdmittedClient(ClientID(1));
  EXPECT_EQ(Login(*Client, "Alice", "Robot"), Accepted());
  ASSERT_FALSE(Client->WaitFor(Id::nmFileRequest).empty());
  Client->Send(ModelReply(Case.Announced));
  for (const std::string& Block : Case.Blocks) {
    // The server sets the pace: a block is sent only once it has been asked for. A request that
    // fails to come ends the test here.
    ASSERT_FALSE(Client->WaitFor(Id::nmFileDataRequest).empty());
    Client->Send(Block);
  }
  if (Case.CutOff) {
    Client->Close();
    // The server must have noticed the lost connection before the folder is looked at, because
    // only then is the unfinished upload given up.
    ASSERT_TRUE(WaitConnections(0));
  } else {
    // This message ends the refused and broken uploads as well as the complete one, so by itself
    // it doesn't tell the visitor that the file was stored.
    EXPECT_EQ(Client->WaitFor(Id::nmFileReceived), std::string(1, static_cast<char>(Id::nmFileReceived)));
    if (Case.Stored) Client->Send(MessageU16(Id::nmFileDone, 0));
    Client->Sync();
    EXPECT_FALSE(Server.GetConnection(0)->Closing) << "the visitor plays on";
  }
  EXPECT_EQ(LinesWith("Model upload"), Case.Logged);
  std::vector<std::string> Files;
  // Lists the whole folder instead of looking for one name, so a partial or temporary file left
  // there makes the test fail too.
  for (const auto& Entry : std::filesystem::directory_iterator(Folders.UserModels())) {
    Files.push_back(Entry.path().filename().string());
  }
  EXPECT_EQ(Files, Case.Stored ? std::vector<std::string>{"Robot.qMd"} : std::vector<std::string>{});
  if (Case.Stored) {
    EXPECT_EQ(std::filesystem::file_size(Folders.UserModels() / "Robot.qMd"), Case.Announced);
  }
}

// "Whole" sends 1025 + 5 = 1030 bytes. "BeyondTheBound" is one byte too large and is refused
// before any block is asked for. "ShortBlock" sends 7 bytes as an ordinary block with 3000
// announced. "CutOff" leaves after 1025 of 3000, which logs no upload line.
const ModelUploadCase kModelUploads[] = {
    {"Whole", 1030, {DataBlock(Id::nmFileData, 1025), DataBlock(Id::nmFileLastData, 5)}, false, {}, true},
    {"BeyondTheBound",
     kMaxModelPackageBytes + 1,
     {},
     false,
     {"Reg: Model upload from Alice@127.0.0.1 refused: " + std::to_string(kMaxModelPackageBytes + 1) +
      " bytes announced, at most " + std::to_string(kMaxModelPackageBytes)},
     false},
    {"ShortBlock",
     3000,
     {DataBlock(Id::nmFileData, 7)},
     false,
     {"Reg: Model upload from Alice@127.0.0.1 failed: the data sent broke the transfer"},
     false},
    {"CutOff", 3000, {DataBlock(Id::nmFileData, 1025)}, true, {}, false},
};

INSTANTIATE_TEST_SUITE_P(Cases, ModelUploadTest, ::testing::ValuesIn(kModelUploads),
                         [](const ::testing::TestParamInfo<ModelUploadCase>& Info) {
                           // The title becomes part of the test's name, so it has to be unique and
                           // made of letters, digits or underscores.
                           return Info.param.Title;
                         });

// Streams.

TEST_F(LoginTest, ALoginSentOneByteAtATimeIsHandledOnce) {
  auto Client = AdmittedClient(ClientID(1));
  const std::string Message = LoginMessage("Alice");
  for (char Byte : Message) {
    Client->Send(std::string(1, Byte));
    // Polling after each byte lets the network run in between, so the server meets the message in
    // pieces and has to keep the unfinished part until the last byte.
    PollNetwork();
  }
  EXPECT_EQ(Client->WaitFor(Id::nmLogin), Accepted());
  Client->Sync();
  EXPECT_EQ(Client->OfId(Id::nmLogin).size(), 1u);
  // Nothing may be left over at the client, such as the start of a second answer.
  EXPECT_EQ(Client->PartialBytes(), 0u);
}

TEST_F(LoginTest, TwoMessagesInOneSegmentAreBothHandled) {
  auto Client = NewClient();
  // The login is sent without waiting for the connect's answer, so the server must complete the
  // admission before it goes on to the next message in the same data.
  Client->Send(ConnectMessage(kNetProtocolVersion, ClientID(1)) + LoginMessage("Alice"));
  EXPECT_EQ(Client->WaitFor(Id::nmLogin), Accepted());
  EXPECT_EQ(Client->OfId(Id::nmConnect).size(), 1u);
}

// 2.5 seconds left gives 2 and 1.5 gives 2 as well. Rounding halves up would give 3 and 2, cutting
// off the fraction 2 and 1, so the two values together settle the rule.
TEST_F(AdmissionTest, TheSecondsLeftAreRoundedTiesToEven) {
  Server.BlackList.AddIP("127.0.0.1", 30);
  TGameTestClient Client(Server.BoundPort());
  AdvanceSeconds(27.5);  // 2.5 s left
  Client.Send(Ping());
  EXPECT_EQ(Client.WaitFor(Id::nmBanned), MessageU32(Id::nmBanned, 2));
  // Also lets a full second pass since the last answer; sooner, the ping would be dropped
  // unanswered.
  AdvanceSeconds(1.0);  // 1.5 s left
  Client.Send(Ping());
  EXPECT_EQ(Client.WaitFor(Id::nmBanned), MessageU32(Id::nmBanned, 2));
}

TEST_F(AdmissionTest, ABannedClientsFloodGetsOneAnswerASecond) {
  Server.BlackList.AddIP("127.0.0.1", 30);
  TGameTestClient Client(Server.BoundPort());
  Client.Send(std::string(100, static_cast<char>(Id::nmPing)));
  // Waits until the whole flood has arrived, so that no part of it is handled after the clock has
  // moved.
  ASSERT_TRUE(PollNetworkUntil([&] { return Server.BytesReceived >= 100; }));
  EXPECT_EQ(Client.WaitFor(Id::nmBanned), MessageU32(Id::nmBanned, 30));
  AdvanceSeconds(0.9);
  Client.Send(Ping());
  // This ping comes 0.9 seconds after the answer and must be dropped. It has to be received before
  // the next step, or it would be handled at 1.1 seconds.
  ASSERT_TRUE(PollNetworkUntil([&] { return Server.BytesReceived >= 101; }));
  AdvanceSeconds(0.2);
  Client.Send(Ping());
  // 1.1 seconds after the first answer the next one is due; 28.9 seconds are left, rounded to 29.
  EXPECT_EQ(Client.WaitFor(Id::nmBanned), MessageU32(Id::nmBanned, 29));
  // 102 pings, two answers. Messages already returned by WaitFor are still counted here.
  EXPECT_EQ(Client.Messages().size(), 2u);
  EXPECT_TRUE(Client.OfId(Id::nmPong).empty());
  // Dropped messages do not renew the activity.
  EXPECT_EQ(Server.GetConnection(0)->LastActivity, int64_t{1000} * 1'000'000'000);
}

}  // namespace
}  // namespace qorvex::test
