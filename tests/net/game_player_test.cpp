// The network player: its record and position block byte for byte, the request writers, the
// reading of each per-player message, refused numbers and the position polling.
#include "net/game_player.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <utility>

#include "core/engine_options.h"
#include "core/memory_stream.h"
#include "net/net_reader.h"
#include "platform/processor_info.h"
#include "support/recording_player_model.h"
#include "support/hex_bytes.h"
#include "support/net_frames.h"
#include "support/net_golden_messages.h"
#include "support/scoped_values.h"

namespace qorvex {
namespace {

using test::HexBytes;

// The result is a copy of the bytes, since the stream ends with this call and callers compare
// blocks from several writes.
std::string WrittenPositionBlock(const TQorvexGamePlayer& Player) {
  TMemoryStream Stream;
  Player.WritePosition(Stream);
  return std::string(Stream.Bytes());
}

// Reads Hex as the fields of message Id; the reader's position afterwards in Consumed.
bool ReadPlayerMessage(TQorvexGamePlayer& Player, uint8_t Id, const char* Hex,
          const TPasswordCheck* Check = nullptr, std::size_t* Consumed = nullptr) {
  const std::string Bytes = HexBytes(Hex);
  TNetReader Reader(Bytes);
  const bool Result = Player.ReadMessage(Reader, Id, Check);
  // The position is taken after a refused message too, so a test can check that nothing was
  // consumed.
  if (Consumed != nullptr) *Consumed = Reader.Position();
  return Result;
}

TEST(GamePlayer, PositionBlockIsWrittenByteForByte) {
  TQorvexGamePlayer Player;
  // The block is six little-endian floats, three colour bytes and one byte for material and
  // running, 28 bytes in all. For example -3.5 is C0600000 as a float and is written 000060C0;
  // material 5 with the running bit 80 gives 85.
  Player.Position = {1, 2, -3.5};
  Player.ViewDirection = {0, 90, 0};
  Player.Color = {1, 0.5, 0};  // 127.5 rounds to the even 128
  Player.WalkOnMatType = 5;
  Player.Running = true;
  EXPECT_EQ(WrittenPositionBlock(Player), HexBytes("0000803F 00000040 000060C0 00000000 0000B442 "
                                            "00000000 FF 80 00 85"));
}

TEST(GamePlayer, PositionBlockHoldsOutOfRangeValuesToTheirEncodings) {
  TQorvexGamePlayer Player;
  // Values too large for a float, infinity included, become the largest finite float of their sign
  // (FFFF7F7F or FFFF7FFF), and NaN becomes 0. Colours are held to 0 to 1 before scaling, so -0.2
  // gives 00 and 1.7 gives FF. Material 85 keeps its low seven bits, 05.
  Player.Position = {1e300, -1e300, NAN};
  Player.ViewDirection = {INFINITY, 0, 0};
  Player.Color = {-0.2, 1.7, NAN};
  Player.WalkOnMatType = 0x85;  // above 127: must not set the running bit
  EXPECT_EQ(WrittenPositionBlock(Player), HexBytes("FFFF7F7F FFFF7FFF 00000000 FFFF7F7F 00000000 "
                                            "00000000 00 FF 00 05"));
}

// The block is kept between writes: every change of a field it is made of shows in the next
// one, also a zero's sign and a NaN becoming a number, exactly as a player given the new values
// from the start writes it.
TEST(GamePlayer, PositionBlockFollowsEveryChangeOfItsFields) {
  using TChange = void (*)(TQorvexGamePlayer&);
  // Two of these catch a careless comparison of fields: -0.0 equals 0.0 although its float bytes
  // differ (00000080 against 00000000), and NaN is unequal even to itself.
  const std::pair<const char*, TChange> Changes[] = {
      {"position", [](TQorvexGamePlayer& P) { P.Position.y += 0.25; }},
      {"zero's sign", [](TQorvexGamePlayer& P) { P.Position.x = -0.0; }},
      {"NaN to a number", [](TQorvexGamePlayer& P) { P.Position.z = 2; }},
      {"view direction", [](TQorvexGamePlayer& P) { P.ViewDirection.z = 45; }},
      {"colour", [](TQorvexGamePlayer& P) { P.Color.x = 0.25; }},
      {"material", [](TQorvexGamePlayer& P) { P.WalkOnMatType = 9; }},
      {"running", [](TQorvexGamePlayer& P) { P.Running = !P.Running; }},
  };
  // x starts at 0.0 and z at NaN so that the sign and NaN changes have something to change.
  // Running keeps its initial value, which its own change flips.
  const auto Start = [](TQorvexGamePlayer& P) {
    P.Position = {0.0, 1, NAN};
    P.ViewDirection = {0, 90, 0};
    P.Color = {1, 0.5, 0};
    P.WalkOnMatType = 5;
  };
  for (const auto& [What, Change] : Changes) {
    TQorvexGamePlayer Player;
    Start(Player);
    // This first write gives the player a block to keep. Without it the write after the change
    // would have nothing old to reuse and the test would prove nothing.
    const std::string Before = WrittenPositionBlock(Player);
    Change(Player);
    TQorvexGamePlayer Fresh;
    Start(Fresh);
    Change(Fresh);
    EXPECT_EQ(WrittenPositionBlock(Player), WrittenPositionBlock(Fresh)) << What;
    // Equality with the fresh player alone would also hold if a change never reached the bytes at
    // all, so the block must differ from the earlier one as well.
    EXPECT_NE(WrittenPositionBlock(Player), Before) << What;
  }
}

// The record is the player's ID, the nick and model name each behind a 16-bit length, then type,
// mode and weapon, all little-endian. The weapon is signed: -2 is written FEFF. Position and
// colour are not part of it.
TEST(GamePlayer, RecordIsWrittenByteForByte) {
  TQorvexGamePlayer Player;
  Player.PlayerID = 5;
  Player.Nick = "Bob";
  Player.ModelName = "Monkey";
  Player.PlayerType = kPlayerTypeAdmin;
  Player.PlayerMode = kPlayerModeTeam1;
  Player.Weapon = -2;
  TMemoryStream Stream;
  Player.WriteToStream(Stream);
  EXPECT_EQ(Stream.Bytes(), HexBytes("0500 0300 426F62 0600 4D6F6E6B6579 0C00 0500 FEFF"));
  // As the server sends it: an index in front.
  test::ExpectOneFrame(test::kC, HexBytes("05 00000000") + std::string(Stream.Bytes()));
}

// The type request carries a password for types 11 and 12 but not for 10, where the one given is
// dropped. An empty password is still written, as a zero length, so the reader finds the field it
// expects.
TEST(GamePlayer, RequestWritersWriteWholeMessages) {
  const struct {
    const char* Name;
    void (*Write)(TMemoryStream&);
    const char* Hex;
  } Cases[] = {
      {"nick", [](TMemoryStream& S) { TQorvexGamePlayer::WriteNickRequest(S, "Bob"); },
       "09 0300 426F62"},
      {"mode", [](TMemoryStream& S) { TQorvexGamePlayer::WriteModeRequest(S, 5); }, "15 0500"},
      {"type 10", [](TMemoryStream& S) { TQorvexGamePlayer::WriteTypeRequest(S, 10, "pass"); },
       "0D 0A00"},
      {"type 12", [](TMemoryStream& S) { TQorvexGamePlayer::WriteTypeRequest(S, 12, "pass"); },
       "0D 0C00 0400 70617373"},
      {"type 11, empty", [](TMemoryStream& S) { TQorvexGamePlayer::WriteTypeRequest(S, 11, ""); },
       "0D 0B00 0000"},
      {"respawn", [](TMemoryStream& S) { TQorvexGamePlayer::WriteRespawnRequest(S, -2); },
       "11 FEFF"},
  };
  for (const auto& Case : Cases) {
    TMemoryStream Stream;
    Stream.Write("old", 3);  // a request replaces what the buffer held
    Case.Write(Stream);
    EXPECT_EQ(Stream.Bytes(), HexBytes(Case.Hex)) << Case.Name;
    test::ExpectOneFrame(test::kS, Stream.Bytes());
  }
}

// The values include both sides of the named ranges: modes have a gap at 4 and end at 9, types run
// from 10 to 12. A number without a name is shown as it is, not refused.
TEST(GamePlayer, TypesAndModesAreNamedAsTheServerLogsThem) {
  const struct {
    uint16_t Value;
    const char* Type;
    const char* Mode;
  } Cases[] = {
      {0, "Player Type unknown: 0", "Connecting"},
      {1, "Player Type unknown: 1", "In lobby"},
      {2, "Player Type unknown: 2", "Spectator"},
      {3, "Player Type unknown: 3", "Loading"},
      {4, "Player Type unknown: 4", "Player mode unknown: 4"},
      {5, "Player Type unknown: 5", "Team 1"},
      {8, "Player Type unknown: 8", "Team 4"},
      {9, "Player Type unknown: 9", "Dead"},
      {10, "Normal", "Player mode unknown: 10"},
      {11, "Moderator", "Player mode unknown: 11"},
      {12, "Admin", "Player mode unknown: 12"},
      {65535, "Player Type unknown: 65535", "Player mode unknown: 65535"},
  };
  for (const auto& Case : Cases) {
    EXPECT_EQ(PlayerTypeName(Case.Value), Case.Type);
    EXPECT_EQ(PlayerModeName(Case.Value), Case.Mode);
  }
}

// Only modes 5 to 8 count as playing, while every tested mode above 2 counts as in game, so
// loading (3) and dead (9) do too. MayAdminister has no upper bound here: 13 and 14 pass like 12.
TEST(GamePlayer, ModeAndTypePredicates) {
  for (uint16_t Value = 0; Value <= 14; ++Value) {
    EXPECT_EQ(IsPlayingMode(Value), Value >= 5 && Value <= 8) << Value;
    EXPECT_EQ(IsInGameMode(Value), Value > 2) << Value;
    EXPECT_EQ(MayAdminister(Value), Value >= 12) << Value;
  }
}

TEST(GamePlayer, CreateAndResetGiveTheInitialValues) {
  TQorvexGamePlayer Player;
  EXPECT_EQ(Player.Model, nullptr);  // no factory installed
  EXPECT_TRUE(Player.PollAllowed);
  EXPECT_EQ(Player.LastStepSoundTime, 0);
  // The fields get values unlike their initial ones first, so that Reset has something to undo.
  // The nick is the exception and survives it.
  Player.PlayerID = 4;
  Player.PollStamp = 99;
  Player.PollAllowed = false;
  Player.PlayerType = 12;
  Player.PlayerMode = 5;
  Player.Weapon = 3;
  Player.Nick = "Bob";
  Player.Reset();
  EXPECT_EQ(Player.PlayerID, 0);
  EXPECT_EQ(Player.PollStamp, 0);
  EXPECT_TRUE(Player.PollAllowed);
  EXPECT_EQ(Player.PlayerType, 0);
  EXPECT_EQ(Player.PlayerMode, 0);
  EXPECT_EQ(Player.Weapon, 0);
  EXPECT_EQ(Player.Nick, "Bob");
}

TEST(GamePlayerRead, NickNeedsThreeBytes) {
  TQorvexGamePlayer Player;
  Player.Nick = "Old";
  // The text is complete, two bytes for a length of 2, so it is refused for being too short and
  // not for missing data. The old nick must stay.
  EXPECT_FALSE(ReadPlayerMessage(Player, 9, "0200 4162"));
  EXPECT_EQ(Player.Nick, "Old");
  EXPECT_TRUE(ReadPlayerMessage(Player, 9, "0300 426F62"));
  EXPECT_EQ(Player.Nick, "Bob");
}

TEST(GamePlayerRead, RecordStoresItsFieldsInOrder) {
  TQorvexGamePlayer Player;
  EXPECT_TRUE(ReadPlayerMessage(Player, 11, "0300 426F62 0600 4D6F6E6B6579 0C00 0500 FEFF"));
  EXPECT_EQ(Player.Nick, "Bob");
  EXPECT_EQ(Player.ModelName, "Monkey");
  EXPECT_EQ(Player.PlayerType, 12);
  EXPECT_EQ(Player.PlayerMode, 5);
  EXPECT_EQ(Player.Weapon, -2);

  // A model name of 257 bytes fails: the nick before it stays, nothing after it is stored.
  TQorvexGamePlayer Other;
  // Length 0101 is 257, and all 257 bytes follow. The read therefore fails on the length itself
  // and not because the data runs out.
  const std::string Long = "0300 416C69 0101 " + std::string(257 * 2, 'A') + " 0C00 0500 0100";
  EXPECT_FALSE(ReadPlayerMessage(Other, 11, Long.c_str()));
  EXPECT_EQ(Other.Nick, "Ali");
  EXPECT_EQ(Other.ModelName, "");
  EXPECT_EQ(Other.PlayerType, 0);
  // Cut short after the type.
  TQorvexGamePlayer Short;
  // The fields are stored as they are read, with no way back: the type 0B00 is already in the
  // player when the missing mode makes the read fail.
  EXPECT_FALSE(ReadPlayerMessage(Short, 11, "0300 426F62 0000 0B00"));
  EXPECT_EQ(Short.PlayerType, 11);
  EXPECT_EQ(Short.PlayerMode, 0);
}

// A password check passed to ReadMessage makes it act as the server; null makes it act as the
// client, which takes the type without a password.
TEST(GamePlayerRead, TypeNeedsTheExactPasswordOnTheServer) {
  const TConstantTimePasswordCheck Check("pass");
  const struct {
    const char* Name;
    bool Server;
    const char* Hex;
    uint16_t Type;
  } Cases[] = {
      {"client stores any type", false, "0C00", 12},
      {"exact password", true, "0C00 0400 70617373", 12},
      {"case counts", true, "0C00 0400 50617373", 11},
      {"shorter", true, "0C00 0300 706173", 11},
      {"longer", true, "0C00 0500 7061737373", 11},
      {"empty", true, "0C00 0000", 11},
      {"type 10 without password", true, "0A00", 10},
      {"password missing", true, "0C00", 11},
      {"password above 128 bytes", true, "0C00 8100", 11},
      {"type missing", true, "", 11},
  };
  for (const auto& Case : Cases) {
    TQorvexGamePlayer Player;
    // The player starts as 11, a value no case sends, so a kept type can be told from a stored 10
    // or 12.
    Player.PlayerType = 11;
    const TPasswordCheck* ServerCheck = Case.Server ? &Check : nullptr;
    // A refused type still returns true, even with the password or the type itself missing. The
    // result does not tell whether the type changed; only PlayerType does.
    EXPECT_TRUE(ReadPlayerMessage(Player, 13, Case.Hex, ServerCheck)) << Case.Name;
    EXPECT_EQ(Player.PlayerType, Case.Type) << Case.Name;
  }
}

TEST(GamePlayerRead, PositionAnswerAppliesTheBlockAndAllowsTheNextPoll) {
  TQorvexGamePlayer Player;
  Player.PollAllowed = false;
  std::size_t Consumed = 0;
  EXPECT_TRUE(ReadPlayerMessage(Player, 16, test::kPositionBlockHex, nullptr, &Consumed));
  EXPECT_EQ(Consumed, kPositionBlockBytes);
  EXPECT_EQ(Player.Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(Player.ViewDirection, (TVec3d{0, 90, 0}));
  // The colour comes back as a byte over 255, so a sent 0.5 arrives as 128/255 and not as 0.5.
  EXPECT_EQ(Player.Color, (TVec3d{1.0, 128 / 255.0, 0}));
  EXPECT_EQ(Player.WalkOnMatType, 5);
  EXPECT_TRUE(Player.Running);
  EXPECT_TRUE(Player.PollAllowed);
}

TEST(GamePlayerRead, RespawnStoresModeAndPositionButNotTheFlags) {
  TQorvexGamePlayer Player;
  Player.PollAllowed = false;
  std::size_t Consumed = 0;
  // Respawn puts a 16-bit mode in front of the same block. The block's last byte is consumed with
  // the rest, but its material and running bit are not applied, so both fields keep their initial
  // values below.
  const std::string Hex = std::string("0600 ") + test::kPositionBlockHex;
  EXPECT_TRUE(ReadPlayerMessage(Player, 17, Hex.c_str(), nullptr, &Consumed));
  EXPECT_EQ(Consumed, 2 + kPositionBlockBytes);  // the next message starts right after
  EXPECT_EQ(Player.PlayerMode, 6);
  EXPECT_EQ(Player.Position, (TVec3d{1, 2, 3}));
  EXPECT_EQ(Player.Color.x, 1.0);
  EXPECT_EQ(Player.WalkOnMatType, 0);
  EXPECT_FALSE(Player.Running);
  EXPECT_TRUE(Player.PollAllowed);
}

TEST(GamePlayerRead, BlockNotArrivingWholeStoresNothingOfIt) {
  TQorvexGamePlayer Player;
  Player.PollAllowed = false;
  // Only 8 of the 28 bytes arrive. x and y are whole, yet neither is stored, and the poll stays
  // outstanding because no full answer came. The result is true all the same.
  EXPECT_TRUE(ReadPlayerMessage(Player, 16, "0000803F 00000040"));
  EXPECT_EQ(Player.Position, TVec3d{});
  EXPECT_FALSE(Player.PollAllowed);
}

TEST(GamePlayerRead, NonFiniteComponentsKeepTheirPreviousValues) {
  TQorvexGamePlayer Player;
  Player.Position = {7, 8, 9};
  Player.ViewDirection = {4, 5, 6};
  Player.PollAllowed = false;
  // x NaN, y 2, z infinite; view 0, 90, -infinite.
  EXPECT_TRUE(ReadPlayerMessage(Player, 16,
                   "0000C07F 00000040 0000807F 00000000 0000B442 000080FF 33 66 99 02"));
  // Each component is judged alone: x keeps 7 and z keeps 9, while the finite y takes 2. The bad
  // values do not stop the rest of the block, so colour, material and the poll permission are
  // still updated. The byte 33 is 51, and 51/255 is 0.2.
  EXPECT_EQ(Player.Position, (TVec3d{7, 2, 9}));
  EXPECT_EQ(Player.ViewDirection, (TVec3d{0, 90, 6}));
  EXPECT_EQ(Player.Color, (TVec3d{0.2, 0.4, 0.6}));
  EXPECT_EQ(Player.WalkOnMatType, 2);
  EXPECT_TRUE(Player.PollAllowed);
}

TEST(GamePlayerRead, AnimationSwitchesTheModelWithoutForce) {
  test::ScopedRecordingModels Models;
  TQorvexGamePlayer Player;
  EXPECT_TRUE(ReadPlayerMessage(Player, 18, "0F00"));
  EXPECT_EQ(Player.Animation, 15);
  EXPECT_EQ(Models.Log, std::vector<std::string>{"animation 15"});

  TQorvexGamePlayer Unmodelled;
  // Without a model there is nothing to switch, but the number must still be stored: 1600 is 22.
  Unmodelled.Model.reset();
  EXPECT_TRUE(ReadPlayerMessage(Unmodelled, 18, "1600"));
  EXPECT_EQ(Unmodelled.Animation, 22);
}

TEST(GamePlayerRead, WeaponAndMode) {
  TQorvexGamePlayer Player;
  // The weapon is read as signed, so FEFF is -2 and not 65534.
  EXPECT_TRUE(ReadPlayerMessage(Player, 19, "FEFF"));
  EXPECT_EQ(Player.Weapon, -2);
  EXPECT_TRUE(ReadPlayerMessage(Player, 21, "0700"));
  EXPECT_EQ(Player.PlayerMode, 7);
}

TEST(GamePlayerRead, OtherIdsReadNothing) {
  for (const uint8_t Id : {0, 1, 5, 7, 10, 14, 15, 20, 44, 255}) {
    TQorvexGamePlayer Player;
    // Consumed starts at 9 so that the 0 expected below must come from the reader.
    std::size_t Consumed = 9;
    EXPECT_FALSE(ReadPlayerMessage(Player, Id, "0300 426F62 0500", nullptr, &Consumed)) << int(Id);
    EXPECT_EQ(Consumed, 0) << int(Id);
  }
}

TEST(GamePlayerRead, WrittenRecordAndBlockReadBackWhole) {
  TQorvexGamePlayer Sent;
  Sent.PlayerID = 9;
  Sent.Nick = "Charlie";
  Sent.ModelName = "Monkey";
  Sent.PlayerType = 11;
  Sent.PlayerMode = 8;
  Sent.Weapon = 3;
  // The numbers are chosen to survive the trip exactly: positions and angles are sums of powers of
  // two that fit a float, the colours are whole 255ths, and 127 is the largest material that
  // leaves the running bit free.
  Sent.Position = {-12.25, 0.5, 1024};
  Sent.ViewDirection = {-45, 180.5, 0.125};
  Sent.Color = {51 / 255.0, 1, 0};
  Sent.WalkOnMatType = 127;
  Sent.Running = true;

  TMemoryStream Record;
  Sent.WriteToStream(Record);
  TNetReader RecordReader(Record.Bytes());
  uint16_t PlayerID = 0;
  // ReadMessage for id 11 starts at the nick, but the written record starts with the player's ID.
  // The caller has to read those two bytes first or every later field would be misread.
  ASSERT_TRUE(RecordReader.ReadU16(PlayerID));
  TQorvexGamePlayer Received;
  ASSERT_TRUE(Received.ReadMessage(RecordReader, 11, nullptr));
  EXPECT_EQ(PlayerID, Sent.PlayerID);
  EXPECT_EQ(RecordReader.BytesLeft(), 0);

  const std::string Block = WrittenPositionBlock(Sent);
  TNetReader BlockReader(Block);
  ASSERT_TRUE(Received.ReadMessage(BlockReader, 16, nullptr));

  EXPECT_EQ(Received.Nick, Sent.Nick);
  EXPECT_EQ(Received.ModelName, Sent.ModelName);
  EXPECT_EQ(Received.PlayerType, Sent.PlayerType);
  EXPECT_EQ(Received.PlayerMode, Sent.PlayerMode);
  EXPECT_EQ(Received.Weapon, Sent.Weapon);
  EXPECT_EQ(Received.Position, Sent.Position);
  EXPECT_EQ(Received.ViewDirection, Sent.ViewDirection);
  EXPECT_EQ(Received.Color, Sent.Color);
  EXPECT_EQ(Received.WalkOnMatType, Sent.WalkOnMatType);
  EXPECT_EQ(Received.Running, Sent.Running);
}

// Polling runs on a counter the test sets: 1,000,000 counts a second, so 1,000 a millisecond.
int64_t PollClock = 0;
int64_t PollClockNow() { return PollClock; }

class GamePlayerPoll : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both globals are saved before they are changed, so that the values kept are the ones from
    // before the test.
    Saved.Save(PerformanceFrequency, PollClock);
    PerformanceFrequency = 1000000;
    // The clock starts at 1000 seconds and not at 0, so a PollStamp of 0 lies far in the past and
    // a poll is due at once.
    PollClock = 1000000000;
    SetPerformanceCounterSource(&PollClockNow);
    Player.PlayerID = 7;
  }
  // The counter source outlives the test. Left in place, it would have later tests read a clock
  // that stands still.
  void TearDown() override { SetPerformanceCounterSource(nullptr); }
  static void AtMs(int64_t Ms) { PollClock = 1000000000 + Ms * 1000; }
  // Checks each attempt in both directions: a written poll is exactly the id 16 and the player's
  // 7, a refused one leaves the cleared stream empty.
  bool Poll(bool Force = false) {
    Stream.Clear();
    const bool Written = Player.WritePositionPoll(Stream, Force);
    EXPECT_EQ(Stream.Bytes(), Written ? HexBytes("10 0700") : "");
    return Written;
  }

  test::ScopedValues Saved;
  TQorvexGamePlayer Player;
  TMemoryStream Stream;
};

TEST_F(GamePlayerPoll, LobbyPlayerIsPolledOnlyWhenForced) {
  Player.PlayerMode = kPlayerModeInLobby;
  EXPECT_FALSE(Poll());
  // A forced poll is written outside play, in the lobby as well as when dead, and in the lobby it
  // does not use up PollAllowed.
  EXPECT_TRUE(Poll(true));
  EXPECT_TRUE(Player.PollAllowed);  // the timer only runs while playing
  Player.PlayerMode = kPlayerModeDead;
  EXPECT_TRUE(Poll(true));
}

TEST_F(GamePlayerPoll, AllowedInTheLobbyIsDueAtOnceWhenPlaying) {
  Player.PlayerMode = kPlayerModeInLobby;
  Player.PollAllowed = false;
  // The stamp is set to the present, which would hold the next poll back for 33 ms. AllowPoll
  // clears it along with giving permission, so the poll is due as soon as the mode changes.
  Player.PollStamp = PollClock;
  Player.AllowPoll();
  EXPECT_EQ(Player.PollStamp, 0);
  Player.PlayerMode = kPlayerModeTeam1;
  EXPECT_TRUE(Player.PollDue());
  EXPECT_TRUE(Poll());
  // While playing AllowPoll changes nothing.
  Player.AllowPoll();
  // The poll just written is still unanswered. If AllowPoll gave permission here, a second one
  // could go out before the answer.
  EXPECT_FALSE(Player.PollAllowed);
}

TEST_F(GamePlayerPoll, OnePollOutstandingAndAtMostOneIn33Ms) {
  Player.PlayerMode = kPlayerModeTeam1;
  EXPECT_TRUE(Poll());
  EXPECT_FALSE(Player.PollAllowed);
  EXPECT_EQ(Player.PollStamp, PollClock);
  // The first poll went out at 0 ms. At 32 ms permission is given by hand and time alone holds the
  // next one back; at 40 ms enough time has passed and the missing answer does.
  AtMs(32);
  Player.PollAllowed = true;
  EXPECT_FALSE(Poll());
  Player.PollAllowed = false;
  AtMs(40);
  EXPECT_FALSE(Poll());  // the answer has not come
  const std::string Answer = HexBytes(test::kPositionBlockHex);
  TNetReader AnswerReader(Answer);
  ASSERT_TRUE(Player.ReadMessage(AnswerReader, 16, nullptr));
  EXPECT_TRUE(Poll());
  // This is 10 ms after the poll at 40 ms, which is also unanswered, so Force overrides both
  // conditions at once.
  AtMs(50);
  EXPECT_TRUE(Poll(true));  // Force writes even with a poll outstanding
}

TEST_F(GamePlayerPoll, FrequencyOfOneCountsSeconds) {
  // A frequency of 0 is treated like 1. With no count passed the poll is not due; one count is
  // 1000 ms, well over the 33 needed. The stamp is set anew in each round because the clock has
  // moved on.
  for (const int64_t Frequency : {0, 1}) {
    PerformanceFrequency = Frequency;
    Player.PlayerMode = kPlayerModeTeam2;
    Player.PollAllowed = true;
    Player.PollStamp = PollClock;
    EXPECT_FALSE(Player.PollDue()) << Frequency;
    PollClock += 1;  // one count: a whole second
    EXPECT_TRUE(Player.PollDue()) << Frequency;
  }
}

// With no factory to make a model, LoadModel must leave the pointer null and not fail, and the
// model's name is kept.
TEST(GamePlayerModel, LoadModelWithoutFactoryStaysWithoutModel) {
  TQorvexGamePlayer Player;
  Player.ModelName = "Monkey";
  Player.LoadModel();
  EXPECT_EQ(Player.Model, nullptr);
  EXPECT_EQ(Player.ModelName, "Monkey");
}

}  // namespace
}  // namespace qorvex
