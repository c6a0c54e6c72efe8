#pragma once
// The fields of every message of the game protocol, per id and direction, as one table, and the
// framing derived from it. The protocol has no length prefix: a message ends where its last
// field ends, so the receiver walks the table over the bytes it holds to find each message's
// length before any handler reads it (net_inbox.h).
//
// A layout is a list of fields; the few conditions of the table are fields of their own that end
// the message depending on the integer read last (a status, a version, an index of -1, a flag)
// or on the file type of this end's own pending file request (message 31). A string field counts
// its u16 length and all its bytes, whether or not its length lies within the reader's bounds,
// so a string a reader refuses is skipped whole. Ids without a layout are one byte.
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "net/net_message_id.h"
#include "net/net_reader.h"
#include "net/net_string.h"
#include "net/unique_id.h"

namespace qorvex {

// What the framing of a received message depends on besides its bytes.
struct TNetFrameContext {
  constexpr TNetFrameContext() = default;
  constexpr TNetFrameContext(TNetDirection InDirection,
                             std::optional<uint8_t> InPendingFileType = std::nullopt)
      : Direction(InDirection), PendingFileType(InPendingFileType) {}

  TNetDirection Direction = TNetDirection::ToServer;
  // The file type of this end's own file request (message 30) awaiting its reply (31); set by
  // the file transfer.
  std::optional<uint8_t> PendingFileType;
};

enum class TNetFieldKind : uint8_t {
  U8,
  U16,
  U32,
  I32,
  F32,
  F64,
  UniqueID,
  String,  // Min..Max bytes
  // Conditions: the message ends here when the integer read last is not Value / is Value, or
  // unless the pending file type is Value.
  EndUnlessLastIs,
  EndIfLastIs,
  EndUnlessPendingFileTypeIs,
};

struct TNetField {
  TNetFieldKind Kind;
  int32_t Min = 0;  // a string's bounds; a condition's value
  int32_t Max = 0;
};

// The fields of Id read in Direction; empty for an id with none or without entry.
std::span<const TNetField> NetMessageFields(TNetDirection Direction, uint8_t Id);

// The largest whole message of each direction: the fixed parts of its largest layout and
// 2 + 65535 bytes for each of its strings.
inline constexpr std::size_t kMaxFrameBytesToServer = 196620;  // message 4
inline constexpr std::size_t kMaxFrameBytesToClient = 327756;  // message 14
constexpr std::size_t MaxFrameBytes(TNetDirection Direction) {
  return Direction == TNetDirection::ToServer ? kMaxFrameBytesToServer : kMaxFrameBytesToClient;
}

// One field as the walk read it: integers in Integer, floats in Number (Finite tells whether it
// is), the unique ID in ID, a string's bytes in Text (InBounds: within the field's bounds).
struct TNetFieldValue {
  int64_t Integer = 0;
  double Number = 0;
  bool Finite = true;
  TUniqueID ID;
  std::string_view Text;
  bool InBounds = true;
};

template <std::integral T>
bool ReadNetIntegerField(TNetReader& Reader, int64_t& Integer) {
  T Value = 0;
  if (!Reader.ReadInteger(Value)) return false;
  Integer = Value;
  return true;
}

// Reads the fields of message Id in order from Reader (which holds the bytes after the id),
// calling Visit(Field, Value) after each field (conditions are not visited). False when the
// bytes end before the message does (the reader has failed).
template <typename TVisitor>
bool WalkNetMessage(const TNetFrameContext& Context, uint8_t Id, TNetReader& Reader,
                    TVisitor&& Visit) {
  int64_t Last = 0;
  for (const TNetField& Field : NetMessageFields(Context.Direction, Id)) {
    TNetFieldValue Value;
    bool Read = true;
    switch (Field.Kind) {
      case TNetFieldKind::U8:
        Read = ReadNetIntegerField<uint8_t>(Reader, Value.Integer);
        break;
      case TNetFieldKind::U16:
        Read = ReadNetIntegerField<uint16_t>(Reader, Value.Integer);
        break;
      case TNetFieldKind::U32:
        Read = ReadNetIntegerField<uint32_t>(Reader, Value.Integer);
        break;
      case TNetFieldKind::I32:
        Read = ReadNetIntegerField<int32_t>(Reader, Value.Integer);
        break;
      case TNetFieldKind::F32: {
        float V = 0;
        Read = Reader.ReadF32(V, Value.Finite);
        Value.Number = V;
        break;
      }
      case TNetFieldKind::F64:
        Read = Reader.ReadF64(Value.Number, Value.Finite);
        break;
      case TNetFieldKind::UniqueID:
        Read = Reader.ReadUniqueID(Value.ID);
        break;
      case TNetFieldKind::String:
        Value.InBounds = ReceiveStringView(Reader, static_cast<std::size_t>(Field.Min),
                                           static_cast<std::size_t>(Field.Max), Value.Text);
        Read = !Reader.Failed();
        break;
      case TNetFieldKind::EndUnlessLastIs:
        if (Last != Field.Min) return true;
        continue;
      case TNetFieldKind::EndIfLastIs:
        if (Last == Field.Min) return true;
        continue;
      case TNetFieldKind::EndUnlessPendingFileTypeIs:
        if (Context.PendingFileType != Field.Min) return true;
        continue;
    }
    if (!Read) return false;
    Last = Value.Integer;
    Visit(Field, Value);
  }
  return true;
}

// The length of each message whose fields all have fixed sizes (no string, no condition), per
// direction and id, as the walk would find it; 0 for the others, which are walked. Most messages
// of a game (positions, polls, shots) are fixed: framing them costs one look-up.
using TNetFixedFrameLengths = std::array<std::array<uint16_t, 256>, 2>;
extern const TNetFixedFrameLengths kNetFixedFrameLengths;

// FrameLength of a message whose length is not fixed: its fields walked. Bytes is not empty.
std::optional<std::size_t> WalkedFrameLength(const TNetFrameContext& Context,
                                             std::string_view Bytes);

// The length of the whole message at the front of Bytes (id included), or nothing while Bytes
// holds only part of it (or nothing). Inline: the inbox frames every received message here.
inline std::optional<std::size_t> FrameLength(const TNetFrameContext& Context,
                                              std::string_view Bytes) {
  if (Bytes.empty()) return std::nullopt;
  const std::size_t Fixed = kNetFixedFrameLengths[static_cast<std::size_t>(Context.Direction)]
                                                 [static_cast<uint8_t>(Bytes[0])];
  if (Fixed == 0) return WalkedFrameLength(Context, Bytes);
  return Bytes.size() >= Fixed ? std::optional<std::size_t>(Fixed) : std::nullopt;
}

}  // namespace qorvex
