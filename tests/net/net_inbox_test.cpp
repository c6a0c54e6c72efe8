/*
 * Checks how received bytes are cut into messages and how outgoing messages are gathered into
 * writes. The inbox tests append a byte stream, whole or in pieces, and take messages back with
 * NextMessage, two of them through Drain; the kTraffic stream serves three tests. In the outbox
 * tests Push queues messages, StartWrite takes the whole queue as one block, and WriteDone must
 * follow before StartWrite gives more. Both classes refuse bytes beyond a fixed bound and keep
 * what they already held.
 */
#include "net/net_inbox.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "core/memory_stream.h"
#include "core/stream_reader.h"
#include "net/net_outbox.h"
#include "net/net_string.h"
#include "support/hex_bytes.h"
#include "support/net_frames.h"

namespace qorvex {
namespace {

using test::HexBytes;

constexpr TNetFrameContext kToClient{TNetDirection::ToClient};

// Each message handed out: its id and its bytes after the id.
using TMessages = std::vector<std::pair<int, std::string>>;

// Stops at the first empty result, which means either an empty inbox or a front message that is
// still incomplete. Asking for exactly the bytes left takes the whole body without knowing its
// fields.
TMessages Drain(TNetInbox& Inbox, const TNetFrameContext& Context) {
  TMessages Messages;
  while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context)) {
    std::string_view Rest;
    Message->Reader.ReadBytes(Message->Reader.BytesLeft(), Rest);
    // Rest is only a view, so the bytes are copied into a string that outlasts this message.
    Messages.emplace_back(Message->Id, std::string(Rest));
  }
  return Messages;
}

// Unused ids (0, 44, 200) alone, a chat line, a respawn answer, a chat line with a nick too long
// for any reader, and a settings-changed notice.
const std::string kTraffic =
    HexBytes(
        "00 2C C8 07 0300 0200 6869 "
        "11 0500 0000803F 00000040 00004040 00000000 0000B442 00000000 FF8000 85 "
        "09 0300 8100") +
    std::string(129, 'n') + HexBytes("18");

TEST(NetInboxTest, MessagesComeWholeAndInOrder) {
  TNetInbox Inbox(TNetDirection::ToClient);
  ASSERT_TRUE(Inbox.Append(kTraffic));
  const TMessages Messages = Drain(Inbox, kToClient);
  ASSERT_EQ(Messages.size(), 7u);
  EXPECT_EQ(Messages[0], (std::pair<int, std::string>{0, ""}));
  EXPECT_EQ(Messages[1], (std::pair<int, std::string>{44, ""}));
  EXPECT_EQ(Messages[2], (std::pair<int, std::string>{200, ""}));
  EXPECT_EQ(Messages[3], (std::pair<int, std::string>{7, HexBytes("0300 0200 6869")}));
  EXPECT_EQ(Messages[4].first, 17);
  // After the u16 0500 come six 4-byte values, three bytes and one more: 24 + 3 + 1 = 28.
  EXPECT_EQ(Messages[4].second.size(), 2u + 28);
  EXPECT_EQ(Messages[5].first, 9);
  // A u16, the length 0x0081 = 129 and the 129 letters. Framing goes by the announced length, so
  // an overlong string still arrives whole and its bounds are left to the code that reads it.
  EXPECT_EQ(Messages[5].second.size(), 2u + 2 + 129);
  EXPECT_EQ(Messages[6], (std::pair<int, std::string>{24, ""}));
  EXPECT_EQ(Inbox.Size(), 0u);
}

// Draining after each byte puts a cut at every place in the stream, also between the two bytes of
// a length such as 0200. The joined result must equal that of a single Append.
TEST(NetInboxTest, OneByteAtATimeGivesTheSameMessages) {
  TNetInbox Whole(TNetDirection::ToClient);
  ASSERT_TRUE(Whole.Append(kTraffic));
  const TMessages Expected = Drain(Whole, kToClient);
  TNetInbox Inbox(TNetDirection::ToClient);
  TMessages Messages;
  for (const char Byte : kTraffic) {
    ASSERT_TRUE(Inbox.Append(std::string_view(&Byte, 1)));
    for (auto& Message : Drain(Inbox, kToClient)) Messages.push_back(std::move(Message));
  }
  EXPECT_EQ(Messages, Expected);
}

// A handler that stops early, or reads nothing, still has its message consumed whole; a string
// out of bounds fails its field and the next field follows its bytes.
TEST(NetInboxTest, HandlersReadFieldByFieldAndTheRestIsSkipped) {
  TNetInbox Inbox(TNetDirection::ToClient);
  ASSERT_TRUE(Inbox.Append(kTraffic));
  std::vector<int> Ids;
  while (std::optional<TNetMessage> Message = Inbox.NextMessage(kToClient)) {
    Ids.push_back(Message->Id);
    // Nothing is read from these messages, yet the ids after them come out right: NextMessage
    // advances by the framed length, not by how far the reader got.
    if (Message->Id != 9) continue;
    uint16_t PlayerID = 0;
    std::string Nick = "kept";
    EXPECT_TRUE(Message->Reader.ReadU16(PlayerID));
    EXPECT_EQ(PlayerID, 3);
    // 129 is one above the maximum, so Nick is left alone, but the reader has still moved past the
    // letters. Hence no bytes are left below and the reader has not failed.
    EXPECT_FALSE(ReceiveString(Message->Reader, 3, 128, Nick));
    EXPECT_EQ(Nick, "kept");
    EXPECT_FALSE(Message->Reader.Failed());
    EXPECT_EQ(Message->Reader.BytesLeft(), 0u);
  }
  EXPECT_EQ(Ids, (std::vector<int>{0, 44, 200, 7, 17, 9, 24}));
}

// The message is 1 + 2 + 16 = 19 bytes. Ten of them give no message and stay held; the other nine
// complete it. Length counts the id byte too.
TEST(NetInboxTest, AnIncompleteMessageWaits) {
  TNetInbox Inbox(TNetDirection::ToServer);
  const std::string Connect = HexBytes("03 0A00 01000000 EFCDAB00 10000000 78563412");
  ASSERT_TRUE(Inbox.Append(Connect.substr(0, 10)));
  EXPECT_FALSE(Inbox.NextMessage({TNetDirection::ToServer}));
  EXPECT_EQ(Inbox.Size(), 10u);
  ASSERT_TRUE(Inbox.Append(Connect.substr(10)));
  std::optional<TNetMessage> Message = Inbox.NextMessage({TNetDirection::ToServer});
  ASSERT_TRUE(Message);
  EXPECT_EQ(Message->Id, 3);
  EXPECT_EQ(Message->Length, Connect.size());
}

TEST(NetInboxTest, AppendBeyondTheBoundIsRefusedAndChangesNothing) {
  TNetInbox Inbox(TNetDirection::ToServer);
  EXPECT_EQ(Inbox.Capacity(), kMaxFrameBytesToServer + kNetReadBytes);
  // A chat line announcing 65535 bytes that never come whole, fed until the bound.
  ASSERT_TRUE(Inbox.Append(HexBytes("07 FFFF")));
  const std::string Piece(kNetReadBytes, 'p');
  while (Inbox.Size() + Piece.size() <= Inbox.Capacity()) ASSERT_TRUE(Inbox.Append(Piece));
  // Another whole piece no longer fits here, so the next Append must be refused in full, with no
  // part of it taken.
  const std::size_t Held = Inbox.Size();
  EXPECT_FALSE(Inbox.Append(Piece));
  EXPECT_EQ(Inbox.Size(), Held);
  // Filling the exact remainder shows that the bound itself is allowed and one byte more is not.
  EXPECT_TRUE(Inbox.Append(std::string(Inbox.Capacity() - Held, 'q')));
  EXPECT_FALSE(Inbox.Append("r"));
  // The chat line is whole now; the rest is a run of unknown-id bytes.
  std::optional<TNetMessage> Message = Inbox.NextMessage({TNetDirection::ToServer});
  ASSERT_TRUE(Message);
  // The 3 is the id byte and the u16 length. To the server a chat line has no other u16 before its
  // text, unlike the one in kTraffic.
  EXPECT_EQ(Message->Length, 3u + 65535);
}

TEST(NetOutboxTest, GathersQueuedMessagesInOrderWithOneWriteInFlight) {
  TNetOutbox Outbox;
  TMemoryStream Message;
  BeginNetMessage(Message, TNetMessageId::nmChat);
  WriteString(Message, "hi");
  test::ExpectOneFrame({TNetDirection::ToServer}, Message.Bytes());
  ASSERT_TRUE(Outbox.Push(Message));
  // Reusing the stream must neither disturb the queued chat line nor carry its bytes into the new
  // message; the gathered write below shows both.
  BeginNetMessage(Message, TNetMessageId::nmPlayerMode);
  TStreamWriter(Message).WriteUInt16(5);
  ASSERT_TRUE(Outbox.Push(Message));
  EXPECT_EQ(Outbox.StartWrite(), HexBytes("07 0200 6869 15 0500"));
  EXPECT_TRUE(Outbox.WriteInFlight());
  ASSERT_TRUE(Outbox.Push(HexBytes("0E")));
  ASSERT_TRUE(Outbox.Push(HexBytes("10 0300")));
  EXPECT_EQ(Outbox.StartWrite(), "");  // one write at a time
  Outbox.WriteDone();
  EXPECT_EQ(Outbox.StartWrite(), HexBytes("0E 10 0300"));
  Outbox.WriteDone();
  // With nothing queued, StartWrite gives an empty string and starts no write, so no WriteDone is
  // due.
  EXPECT_EQ(Outbox.StartWrite(), "");
  EXPECT_FALSE(Outbox.WriteInFlight());
}

TEST(NetOutboxTest, PushBeyondTheBoundIsRefused) {
  TNetOutbox Outbox;
  const std::string Chat = HexBytes("07 FFFF") + std::string(65535, 'c');
  while (Outbox.QueuedBytes() + Chat.size() <= kMaxNetQueuedBytes) ASSERT_TRUE(Outbox.Push(Chat));
  const std::size_t Queued = Outbox.QueuedBytes();
  EXPECT_FALSE(Outbox.Push(Chat));
  EXPECT_EQ(Outbox.QueuedBytes(), Queued);
  // One-byte messages fill the queue to exactly the bound, after which a single byte is refused.
  EXPECT_TRUE(Outbox.Push(std::string(kMaxNetQueuedBytes - Queued, '\x0E')));
  EXPECT_FALSE(Outbox.Push("\x0E"));
  EXPECT_EQ(Outbox.StartWrite().size(), kMaxNetQueuedBytes);
  EXPECT_TRUE(Outbox.Push(Chat));  // the write in flight no longer counts as queued
}

}  // namespace
}  // namespace qorvex
