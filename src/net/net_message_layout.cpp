/*
 * Keeps the field lists of the messages in a compile-time table and derives from it what cutting a
 * byte stream into messages needs. TLayoutBuilder chains calls into a list, and an entry ties that
 * list to an id and to one or both directions. From the table the build computes an index by
 * direction and id, checks the largest frame of each direction, and works out which messages have
 * a fixed length. At run time NetMessageFields looks up a list through the index, and
 * WalkedFrameLength measures a message by walking its fields.
 */
#include "net/net_message_layout.h"

#include <algorithm>
#include <array>
#include <initializer_list>

namespace qorvex {
namespace {

using K = TNetFieldKind;

// The server settings are the longest layout, with 18 fields. A layout of more than 20 would write
// past the array, which fails the build because the table is a constant expression.
constexpr std::size_t kMaxLayoutFields = 20;

struct TNetMessageLayout {
  // Only the first Count elements belong to the message; the rest are default values and must not
  // be read as fields.
  std::array<TNetField, kMaxLayoutFields> Fields{};
  std::size_t Count = 0;
};

enum class TNetSides : uint8_t { ToServer, ToClient, Both };

// An id whose fields differ by direction has two entries, one for each side; an entry for Both
// serves the two directions with one list.
struct TNetLayoutEntry {
  TNetMessageId Id;
  TNetSides Sides;
  TNetMessageLayout Layout;
};

// Builds a layout from field lists: plain fields, strings, conditions and whole groups.
class TLayoutBuilder {
 public:
  // The order of the calls is the order of the fields in the message.
  constexpr TLayoutBuilder& Add(TNetField Field) {
    layout_.Fields[layout_.Count++] = Field;
    return *this;
  }
  // Repeats become separate fields: Add(K::F32, 6) takes six of the slots in Fields.
  constexpr TLayoutBuilder& Add(K Kind, std::size_t Times = 1) {
    for (std::size_t Index = 0; Index < Times; ++Index) Add(TNetField{Kind});
    return *this;
  }
  constexpr TLayoutBuilder& Str(int32_t Min, int32_t Max) { return Add({K::String, Min, Max}); }
  // Conditions are stored in the list like fields but take no bytes. With EndUnless(0), a connect
  // answer is 5 bytes long when its status is 0 (id, status, one more U16) and 3 bytes long
  // otherwise.
  constexpr TLayoutBuilder& EndUnless(int32_t Value) { return Add({K::EndUnlessLastIs, Value}); }
  constexpr TLayoutBuilder& EndIf(int32_t Value) { return Add({K::EndIfLastIs, Value}); }
  // This condition rests on the pending file type, not on a value in the message, so the bytes
  // alone do not settle the length of a file reply.
  constexpr TLayoutBuilder& EndUnlessFileType(int32_t Value) {
    return Add({K::EndUnlessPendingFileTypeIs, Value});
  }
  // Position block (28 bytes): position and view direction as three f32 each, the colour as
  // three u8, the flags byte.
  constexpr TLayoutBuilder& PositionBlock() { return Add(K::F32, 6).Add(K::U8, 4); }
  // Player record: PlayerID, nick, model name, type, mode, weapon.
  constexpr TLayoutBuilder& PlayerRecord() {
    return Add(K::U16).Str(3, 128).Str(0, 256).Add(K::U16, 3);
  }
  // Fire message (29 bytes): weapon kind, position, direction, unit vector.
  constexpr TLayoutBuilder& FireWeapon() { return Add(K::U16).Add(K::F32, 6).Add(K::U8, 3); }
  // Server settings block.
  constexpr TLayoutBuilder& ServerSettings() {
    return Str(1, 128)
        .Add(K::F64, 2)
        .Add(K::U8, 2)
        .Add(K::F64, 5)
        .Add(K::U16, 2)
        .Str(1, 140)
        .Add(K::U32)
        .Str(1, 255)
        .Add(K::U32)
        .Str(0, 140)
        .Str(0, 140);
  }
  // The short server information (28).
  constexpr TLayoutBuilder& ShortServerInfo() {
    return Add(K::U16).Str(1, 128).Str(1, 256).Str(1, 256).Add(K::U16, 4).Add(K::U8);
  }
  constexpr TNetMessageLayout Layout() const { return layout_; }

 private:
  TNetMessageLayout layout_;
};

constexpr TLayoutBuilder Fields() { return {}; }

constexpr TNetLayoutEntry Entry(TNetMessageId Id, TNetSides Sides, const TLayoutBuilder& Builder) {
  return {Id, Sides, Builder.Layout()};
}

using enum TNetMessageId;
constexpr TNetSides kToServer = TNetSides::ToServer;
constexpr TNetSides kToClient = TNetSides::ToClient;
constexpr TNetSides kBoth = TNetSides::Both;

// The message table. Ids with no fields in a direction, or "-" there, have no entry for it.
constexpr TNetLayoutEntry kNetLayouts[] = {
    Entry(nmConnect, kToServer,
          Fields().Add(K::U16).EndUnless(kNetProtocolVersion).Add(K::UniqueID)),
    Entry(nmConnect, kToClient, Fields().Add(K::U16).EndUnless(0).Add(K::U16)),
    Entry(nmLogin, kToServer, Fields().PlayerRecord().Str(0, 128)),
    Entry(nmLogin, kToClient, Fields().Add(K::U16).EndUnless(0).Add(K::U8).EndIf(0).Str(3, 256)),
    Entry(nmPlayerInfo, kToServer, Fields().Add(K::U32)),
    Entry(nmPlayerInfo, kToClient, Fields().Add(K::I32).EndIf(-1).PlayerRecord()),
    Entry(nmChat, kToServer, Fields().Str(0, 1024)),
    Entry(nmChat, kToClient, Fields().Add(K::U16).Str(0, 1024)),
    Entry(nmNick, kToServer, Fields().Str(3, 128)),
    Entry(nmNick, kToClient, Fields().Add(K::U16).Str(3, 128)),
    Entry(nmPlayerLeft, kToClient, Fields().Add(K::U16)),
    Entry(nmPlayerJoined, kToClient, Fields().Add(K::U32)),
    Entry(nmPlayerType, kToServer, Fields().Add(K::U16).EndIf(10).Str(0, 128)),
    Entry(nmPlayerType, kToClient, Fields().Add(K::U16)),
    Entry(nmServerSettings, kToClient, Fields().ServerSettings()),
    Entry(nmOwnPosition, kToServer, Fields().PositionBlock()),
    Entry(nmOwnPosition, kToClient, Fields().Add(K::U16).PositionBlock()),
    Entry(nmPlayerPosition, kToServer, Fields().Add(K::U16)),
    Entry(nmPlayerPosition, kToClient, Fields().Add(K::U16).PositionBlock()),
    Entry(nmRespawn, kToServer, Fields().Add(K::U16)),
    Entry(nmRespawn, kToClient, Fields().Add(K::U16).PositionBlock()),
    Entry(nmPlayerAnimation, kToServer, Fields().Add(K::U16)),
    Entry(nmPlayerAnimation, kToClient, Fields().Add(K::U16, 2)),
    Entry(nmPlayerWeapon, kToServer, Fields().Add(K::U16)),
    Entry(nmPlayerWeapon, kToClient, Fields().Add(K::U16, 2)),
    Entry(nmFireWeapon, kBoth, Fields().FireWeapon()),
    Entry(nmPlayerMode, kToServer, Fields().Add(K::U16)),
    Entry(nmPlayerMode, kToClient, Fields().Add(K::U16, 2)),
    Entry(nmJoinMatch, kToClient, Fields().Add(K::U8)),
    Entry(nmMapChangeAnnounced, kToClient, Fields().Str(0, 255).Str(1, 255).Add(K::U32, 2)),
    Entry(nmNewMap, kToClient, Fields().Str(1, 256).Add(K::U32)),
    Entry(nmShortServerInfo, kToClient, Fields().ShortServerInfo()),
    Entry(nmBigServerInfo, kToClient, Fields().ShortServerInfo().Add(K::F32, 2).Add(K::U8, 2)),
    Entry(nmFileRequest, kBoth, Fields().Add(K::U8).Str(1, 256)),
    Entry(nmFileReply, kBoth,
          Fields().Add(K::U16).EndUnless(0).Add(K::U32).EndUnlessFileType(1).Str(1, 256)),
    Entry(nmFileDataRequest, kBoth, Fields().Add(K::U32)),
    Entry(nmFileData, kBoth, Fields().Str(0, 1025)),
    Entry(nmFileLastData, kBoth, Fields().Str(0, 1025)),
    Entry(nmFileDone, kBoth, Fields().Add(K::U16)),
    Entry(nmBanned, kToClient, Fields().Add(K::U32)),
    Entry(nmMenuState, kBoth, Fields().Add(K::U32, 4)),
    Entry(nmMenuStateQuery, kToServer, Fields().Add(K::U32)),
    Entry(nmMenuStateQuery, kToClient, Fields().Add(K::U8).Add(K::U32, 4)),
    Entry(nmMapListEntry, kToServer, Fields().Add(K::U32)),
    Entry(nmMapListEntry, kToClient, Fields().Add(K::I32).EndIf(-1).Str(0, 256).Str(0, 256)),
    Entry(nmGalleryListEntry, kToServer, Fields().Add(K::U32)),
    Entry(nmGalleryListEntry, kToClient, Fields().Add(K::I32).EndIf(-1).Str(0, 256).Str(0, 256)),
    Entry(nmAdminChangeMap, kToServer, Fields().Str(0, 256)),
    Entry(nmAdminChangeGallery, kToServer, Fields().Str(0, 256)),
    Entry(nmAdminKick, kToServer, Fields().Add(K::U16)),
    Entry(nmAdminBan, kToServer, Fields().Add(K::U16)),
    Entry(nmAdminUnban, kToServer, Fields().Add(K::UniqueID)),
    Entry(nmAdminGameSettings, kToServer, Fields().Add(K::F32, 2).Str(0, 128)),
    Entry(nmAdminServerSettings, kToServer,
          Fields().Str(1, 128).Add(K::U32, 2).Str(1, 128).Add(K::U8, 2)),
    Entry(nmAdminBannedIDs, kToServer, Fields().Add(K::U32)),
    Entry(nmAdminBannedIDs, kToClient, Fields().Add(K::I32).EndIf(-1).Add(K::UniqueID).Add(K::F64)),
};

constexpr bool CoversDirection(TNetSides Sides, TNetDirection Direction) {
  // For a one-sided entry the two comparisons agree exactly when the sides match: ToClient against
  // ToClient gives false == false, which is true.
  return Sides == TNetSides::Both ||
         (Sides == TNetSides::ToServer) == (Direction == TNetDirection::ToServer);
}

// The entry of each id per direction (an index into kNetLayouts, or -1).
using TLayoutIndex = std::array<std::array<int16_t, 256>, 2>;
constexpr TLayoutIndex MakeLayoutIndex() {
  TLayoutIndex Index{};
  // 0 cannot mark a missing entry, because it is the index of the first one in the table.
  for (auto& Column : Index) Column.fill(-1);
  for (std::size_t At = 0; At < std::size(kNetLayouts); ++At) {
    for (const TNetDirection Direction : {TNetDirection::ToServer, TNetDirection::ToClient}) {
      if (!CoversDirection(kNetLayouts[At].Sides, Direction)) continue;
      int16_t& Slot =
          Index[static_cast<std::size_t>(Direction)][static_cast<uint8_t>(kNetLayouts[At].Id)];
      // A throw reached during constant evaluation stops the build. This catches a repeated entry,
      // and also an entry for Both next to a one-sided entry of the same id.
      if (Slot >= 0) throw "two layouts for one id and direction";
      Slot = static_cast<int16_t>(At);
    }
  }
  return Index;
}
constexpr TLayoutIndex kLayoutIndex = MakeLayoutIndex();

// The most bytes a field can take. A string counts as its two extra bytes plus the general string
// limit, whatever its own Min and Max say; conditions fall to the default and count 0.
constexpr std::size_t FieldBytes(K Kind) {
  switch (Kind) {
    case K::U8:
      return 1;
    case K::U16:
      return 2;
    case K::U32:
    case K::I32:
    case K::F32:
      return 4;
    case K::F64:
      return 8;
    case K::UniqueID:
      return 16;
    case K::String:
      return 2 + kMaxNetStringBytes;
    default:
      return 0;
  }
}

// An upper bound, not the length of a real message: it adds up the fields as if no condition ended
// the message early and every string were full. The count starts at 1 for the id byte.
constexpr std::size_t LargestFrame(TNetDirection Direction) {
  std::size_t Largest = 1;
  for (const TNetLayoutEntry& Entry : kNetLayouts) {
    if (!CoversDirection(Entry.Sides, Direction)) continue;
    std::size_t Bytes = 1;
    for (std::size_t Field = 0; Field < Entry.Layout.Count; ++Field) {
      Bytes += FieldBytes(Entry.Layout.Fields[Field].Kind);
    }
    Largest = std::max(Largest, Bytes);
  }
  return Largest;
}
// A change to the table that alters the largest frame of a direction fails the build here until
// the matching constant is changed with it.
static_assert(LargestFrame(TNetDirection::ToServer) == kMaxFrameBytesToServer);
static_assert(LargestFrame(TNetDirection::ToClient) == kMaxFrameBytesToClient);

// Gives the whole length, id included, for messages whose length never varies, and 0 for those
// that must be walked. A player position to the client is 1 + 2 + 28 = 31; a chat message is 0
// because of its string.
constexpr TNetFixedFrameLengths MakeFixedFrameLengths() {
  TNetFixedFrameLengths Lengths{};
  for (const TNetDirection Direction : {TNetDirection::ToServer, TNetDirection::ToClient}) {
    for (std::size_t Id = 0; Id < 256; ++Id) {
      const int16_t At = kLayoutIndex[static_cast<std::size_t>(Direction)][Id];
      // An id without an entry in this direction keeps this 1, so it is framed as the id byte
      // alone.
      std::size_t Bytes = 1;
      if (At >= 0) {
        const TNetMessageLayout& Layout = kNetLayouts[static_cast<std::size_t>(At)].Layout;
        // The loop must stop at the first string or condition. For the new map message the string
        // sets Bytes to 0, and going on to the U32 would turn that into a false fixed length of 4.
        for (std::size_t Field = 0; Field < Layout.Count && Bytes != 0; ++Field) {
          const std::size_t FieldSize = FieldBytes(Layout.Fields[Field].Kind);
          const bool Fixed = Layout.Fields[Field].Kind != K::String && FieldSize > 0;
          Bytes = Fixed ? Bytes + FieldSize : 0;
        }
      }
      Lengths[static_cast<std::size_t>(Direction)][Id] = static_cast<uint16_t>(Bytes);
    }
  }
  return Lengths;
}

}  // namespace

// External: declared in the header, where FrameLength reads it.
constexpr TNetFixedFrameLengths kNetFixedFrameLengths = MakeFixedFrameLengths();

// The span points into the constant table, so it stays valid for the whole run. It is empty both
// for an unused id and for a message without fields in this direction; a caller cannot tell the
// two apart.
std::span<const TNetField> NetMessageFields(TNetDirection Direction, uint8_t Id) {
  const int16_t At = kLayoutIndex[static_cast<std::size_t>(Direction)][Id];
  if (At < 0) return {};
  const TNetMessageLayout& Layout = kNetLayouts[static_cast<std::size_t>(At)].Layout;
  return {Layout.Fields.data(), Layout.Count};
}

// Bytes must hold at least the id, since substr(1) throws on an empty view. The visitor does
// nothing because only the reader's final position matters; a walk that fails gives no length.
std::optional<std::size_t> WalkedFrameLength(const TNetFrameContext& Context,
                                             std::string_view Bytes) {
  TNetReader Reader(Bytes.substr(1));
  if (!WalkNetMessage(Context, static_cast<uint8_t>(Bytes[0]), Reader,
                      [](const TNetField&, const TNetFieldValue&) {})) {
    return std::nullopt;
  }
  // The reader started after the id, so its position leaves that byte out.
  return 1 + Reader.Position();
}

}  // namespace qorvex
