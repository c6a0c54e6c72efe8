// The node record of TLevel_RootObject: header, class data and child list (root_object.h).
#include <algorithm>

#include "level/node_factory.h"
#include "level/root_object.h"

namespace qorvex {

namespace {

constexpr int32_t kHeaderVersion = 2;
constexpr int32_t kChildListVersion = 2;
constexpr size_t kMaxWrittenName = 255;
constexpr int64_t kMaxReadName = 256;

bool IsKnownVersion(int32_t Version) { return Version == 1 || Version == 2; }

// A stored name: an int32 count, of which at most 256 bytes are taken; reading goes on right
// after them. A count of 0 or less is the empty name.
bool ReadNodeName(TLevelRecordReader& Reader, std::string& Name) {
  int32_t Count = 0;
  if (!Reader.Read(Count)) return false;
  const int64_t Taken = std::clamp<int64_t>(Count, 0, kMaxReadName);
  if (!Reader.CheckCount(Taken, 1)) return false;
  std::string Text(static_cast<size_t>(Taken), '\0');
  if (Reader.Data().Stream().Read(Text.data(), Taken) != Taken) {
    Reader.Fail();
    return false;
  }
  Name = std::move(Text);
  return true;
}

// The type id of the record at the reader's position, which is left where it was.
bool PeekTypeID(TLevelRecordReader& Reader, int32_t& TypeID) {
  TStream& Stream = Reader.Data().Stream();
  const int64_t Start = Stream.Position();
  int32_t Version = 0;
  std::string Name;
  const bool Read = Reader.Read(Version) && ReadNodeName(Reader, Name) && Reader.Read(TypeID);
  Stream.SetPosition(Start);
  return Read;
}

}  // namespace

bool TLevel_RootObject::LoadFromStream(TStream& Stream) {
  TLevelRecordReader Reader(Stream, NestingLevel());
  return LoadFromStream(Reader);
}

bool TLevel_RootObject::LoadFromStream(TLevelRecordReader& Reader) {
  ReadHeader(Reader);
  if (!Reader.Failed()) ReadData(Reader);
  if (!Reader.Failed()) ReadChildren(Reader);
  return !Reader.Failed();
}

void TLevel_RootObject::SaveToStream(TStream& Stream) const {
  TStreamWriter Writer(Stream);
  SaveToStream(Writer);
}

void TLevel_RootObject::SaveToStream(TStreamWriter& Writer) const {
  WriteHeader(Writer);
  WriteData(Writer);
  WriteChildren(Writer);
}

void TLevel_RootObject::ReadHeader(TLevelRecordReader& Reader) {
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  if (!IsKnownVersion(Version)) {
    Reader.Fail();
    return;
  }
  if (!ReadNodeName(Reader, Name) || !Reader.Read(TypeID)) return;
  if (Version >= 2) Reader.Read(Visible);
}

void TLevel_RootObject::ReadData(TLevelRecordReader&) {}

void TLevel_RootObject::ReadChildren(TLevelRecordReader& Reader) {
  int32_t Version = 0;
  if (!Reader.Read(Version)) return;
  Children.Clear(true);
  if (!IsKnownVersion(Version)) {
    Reader.Fail();
    return;
  }
  // No storage is reserved from the count: the loop stops at the first record that fails.
  int32_t Count = 0;
  if (!Reader.Read(Count)) return;
  for (int32_t Index = 0; Index < Count; ++Index) {
    int32_t ChildType = 0;
    if (!Reader.EnterChild()) return;
    TLevel_RootObject* Child = nullptr;
    if (PeekTypeID(Reader, ChildType)) {
      Child = CreateNodeOfType(ChildType, *this);
      if (Child == nullptr) Reader.Fail();
    }
    const bool Read = Child != nullptr && Child->LoadFromStream(Reader);
    Reader.LeaveChild();
    if (!Read) return;
  }
}

void TLevel_RootObject::WriteHeader(TStreamWriter& Writer) const {
  Writer.WriteInt32(kHeaderVersion);
  Writer.WriteString(std::string_view(Name).substr(0, kMaxWrittenName));
  Writer.WriteInt32(TypeID);
  Writer.WriteUInt8(Visible);
}

void TLevel_RootObject::WriteData(TStreamWriter&) const {}

void TLevel_RootObject::WriteChildren(TStreamWriter& Writer) const {
  Writer.WriteInt32(kChildListVersion);
  Writer.WriteInt32(Children.Count());
  for (const TLevel_RootObject* Child : Children.Items()) Child->SaveToStream(Writer);
}

}  // namespace qorvex
