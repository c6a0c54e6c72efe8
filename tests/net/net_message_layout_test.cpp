// The framing of the message table: golden messages are framed at their whole length and each
// proper prefix of one is incomplete; the edge cases of the table.
#include "net/net_message_layout.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>

#include "support/hex_bytes.h"
#include "support/net_frames.h"
#include "support/net_golden_messages.h"

namespace qorvex {
namespace {

using test::GoldenCase;
using test::HexBytes;
using test::kC;
using test::kGoldenMessages;
using test::kOneByteToClient;
using test::kOneByteToServer;
using test::kS;

class GoldenMessageTest : public ::testing::TestWithParam<GoldenCase> {};

TEST_P(GoldenMessageTest, IsFramedWholeAndEveryPrefixIsIncomplete) {
  const GoldenCase& Case = GetParam();
  const std::string Bytes = HexBytes(Case.Hex);
  const TNetFrameContext Context{Case.Direction, Case.PendingFileType};
  test::ExpectOneFrame(Context, Bytes);
  for (std::size_t Length = 0; Length < Bytes.size(); ++Length) {
    EXPECT_FALSE(FrameLength(Context, std::string_view(Bytes).substr(0, Length))) << Length;
  }
  // Trailing bytes belong to the next message.
  EXPECT_EQ(FrameLength(Context, Bytes + HexBytes("01 02 03")), Bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Table, GoldenMessageTest, ::testing::ValuesIn(kGoldenMessages),
                         [](const ::testing::TestParamInfo<GoldenCase>& Info) {
                           return std::to_string(Info.index);
                         });

// Framing finds each message's end as walking its fields does, for every id, direction, pending
// file type and length of bytes held (fixed-size messages are framed from a table).
TEST(NetMessageLayoutTest, FramingAgreesWithTheWalkOfTheFields) {
  // Bytes 3: a string is 771 bytes long, a condition's integer is 3 (or 0x0303...).
  const std::string Held(1024, '\x03');
  for (const TNetDirection Direction : {kS, kC}) {
    for (const std::optional<uint8_t> FileType : {std::optional<uint8_t>(), std::optional<uint8_t>(3)}) {
      const TNetFrameContext Context{Direction, FileType};
      for (int Id = 0; Id < 256; ++Id) {
        // Every length up to 64 bytes, then some longer ones.
        for (std::size_t Length = 1; Length <= Held.size(); Length += Length < 64 ? 1 : 97) {
          std::string Bytes = Held.substr(0, Length);
          Bytes[0] = static_cast<char>(Id);
          TNetReader Reader(std::string_view(Bytes).substr(1));
          const bool Whole = WalkNetMessage(Context, static_cast<uint8_t>(Id), Reader,
                                            [](const TNetField&, const TNetFieldValue&) {});
          const std::optional<std::size_t> Walked =
              Whole ? std::optional<std::size_t>(1 + Reader.Position()) : std::nullopt;
          EXPECT_EQ(FrameLength(Context, Bytes), Walked) << Id << " " << Length;
        }
      }
    }
  }
}

TEST(NetMessageLayoutTest, OneByteIdsAndEveryIdIsCovered) {
  for (const auto& [Direction, OneByte] :
       {std::pair{kS, kOneByteToServer}, std::pair{kC, kOneByteToClient}}) {
    std::set<int> Covered = OneByte;
    for (const int Id : OneByte) {
      SCOPED_TRACE(Id);
      EXPECT_TRUE(NetMessageFields(Direction, static_cast<uint8_t>(Id)).empty());
      const std::string Bytes(1, static_cast<char>(Id));
      EXPECT_EQ(FrameLength({Direction}, Bytes + "\x07\x07"), 1u);
    }
    for (const GoldenCase& Case : kGoldenMessages) {
      if (Case.Direction == Direction) Covered.insert(static_cast<uint8_t>(HexBytes(Case.Hex)[0]));
    }
    for (int Id = 0; Id <= 59; ++Id) EXPECT_TRUE(Covered.count(Id)) << Id;
  }
}

TEST(NetMessageLayoutTest, PositionEchoesAreOneIdTwoBytesAndTheBlock) {
  const std::string Respawn = HexBytes(std::string("11 0500 ") + test::kPositionBlockHex);
  ASSERT_EQ(Respawn.size(), 1u + 2 + 28);
  const std::string Fire = HexBytes(std::string("14 ") + test::kFireWeaponHex);
  EXPECT_EQ(Fire.size(), 1u + 29);
  EXPECT_EQ(HexBytes("27 01 05000000 01000000 02000000 03000000").size(), 1u + 17);
}

TEST(NetMessageLayoutTest, FileReplyFramesByThePendingRequest) {
  const std::string Reply = HexBytes("1F 0000 00100000 0500 612E717470");
  EXPECT_EQ(FrameLength({kC, 1}, Reply), Reply.size());
  EXPECT_EQ(FrameLength({kC, 2}, Reply), 7u);
  EXPECT_EQ(FrameLength({kC}, Reply), 7u);
  // Waiting for the name of a type-1 reply.
  EXPECT_FALSE(FrameLength({kC, 1}, Reply.substr(0, 7)));
}

TEST(NetMessageLayoutTest, StringsOutsideTheirBoundsCountTheirBytes) {
  // A nick of 2 and of 129 bytes (bounds 3..128) and a string of 1025 and 1026 bytes.
  const std::string Short = HexBytes("09 0200 4142");
  EXPECT_EQ(FrameLength({kS}, Short), Short.size());
  const std::string Long = HexBytes("09 8100") + std::string(129, 'n');
  EXPECT_EQ(FrameLength({kS}, Long), Long.size());
  const std::string Data = HexBytes("21 0204") + std::string(1026, 'd');
  EXPECT_EQ(FrameLength({kC}, Data), Data.size());
  const std::string Longest = HexBytes("07 0300 FFFF") + std::string(65535, 'c');
  EXPECT_EQ(FrameLength({kC}, Longest), Longest.size());
  EXPECT_FALSE(FrameLength({kC}, std::string_view(Longest).substr(0, Longest.size() - 1)));
}

}  // namespace
}  // namespace qorvex
