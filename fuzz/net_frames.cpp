// Feeds arbitrary bytes to a receive buffer as a peer would send them. The first byte picks the
// direction (bit 0) and the pending file type (bits 1-2: none, 1, 2, 0), the second the size of
// the pieces (1 to 256 bytes); the rest is the stream. Each message handed out is walked field by
// field by the message table, strings under their bounds. Checks: the walk ends exactly at the
// message's end, no message exceeds the largest frame of its direction, the frame lengths add up
// to the bytes consumed, and the messages equal those of one whole feed.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "fuzz_input.h"
#include "net/net_inbox.h"

namespace qorvex::fuzz_target::net_frames {

namespace {

using namespace qorvex;

using TFramedMessages = std::vector<std::pair<uint8_t, std::string>>;

// Hands out every whole message the inbox holds, each walked by the table.
void DrainInbox(TNetInbox& Inbox, const TNetFrameContext& Context, TFramedMessages& Messages,
                std::size_t& FramedBytes) {
  while (std::optional<TNetMessage> Message = Inbox.NextMessage(Context)) {
    if (Message->Length > MaxFrameBytes(Context.Direction)) std::abort();
    FramedBytes += Message->Length;
    TNetReader Walk = Message->Reader;
    const bool Whole = WalkNetMessage(
        Context, Message->Id, Walk, [](const TNetField& Field, const TNetFieldValue& Value) {
          if (Field.Kind != TNetFieldKind::String) return;
          const bool Within = Value.Text.size() >= static_cast<std::size_t>(Field.Min) &&
                              Value.Text.size() <= static_cast<std::size_t>(Field.Max);
          if (Value.InBounds && !Within) std::abort();
        });
    if (!Whole || Walk.BytesLeft() != 0) std::abort();
    std::string_view Bytes;
    if (!Message->Reader.ReadBytes(Message->Reader.BytesLeft(), Bytes)) std::abort();
    Messages.emplace_back(Message->Id, std::string(Bytes));
  }
}

}  // namespace

int TestOneInput(const uint8_t* Data, size_t Size) {
  fuzz::TFuzzInput Input(Data, Size);
  const uint8_t Choice = Input.Byte();
  const std::size_t Piece = std::size_t{Input.Byte()} + 1;
  const std::string Stream = Input.Bytes(Size);
  TNetFrameContext Context;
  Context.Direction = (Choice & 1) ? TNetDirection::ToClient : TNetDirection::ToServer;
  constexpr std::optional<uint8_t> kFileTypes[] = {std::nullopt, 1, 2, 0};
  Context.PendingFileType = kFileTypes[(Choice >> 1) & 3];

  TNetInbox Whole(Context.Direction);
  if (!Whole.Append(Stream)) return 0;
  TFramedMessages Expected;
  std::size_t ExpectedBytes = 0;
  DrainInbox(Whole, Context, Expected, ExpectedBytes);
  if (ExpectedBytes + Whole.Size() != Stream.size()) std::abort();

  TNetInbox Pieces(Context.Direction);
  TFramedMessages Messages;
  std::size_t FramedBytes = 0;
  for (std::size_t At = 0; At < Stream.size(); At += Piece) {
    if (!Pieces.Append(std::string_view(Stream).substr(At, Piece))) std::abort();
    DrainInbox(Pieces, Context, Messages, FramedBytes);
  }
  if (Messages != Expected || FramedBytes + Pieces.Size() != Stream.size()) std::abort();
  return 0;
}

}  // namespace qorvex::fuzz_target::net_frames
