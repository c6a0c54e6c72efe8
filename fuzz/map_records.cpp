// Reads arbitrary bytes as one of the records of a map package and uses the result. The first
// byte picks the reader (see kReaders); the rest is the record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "core/frustum.h"
#include "core/memory_stream.h"
#include "level/level.h"
#include "level/map_message.h"
#include "level/portal_list.h"

namespace qorvex::fuzz_target::map_records {

namespace {

using namespace qorvex;

// A portal list: every portal's geometry and tests, then a rewrite that must read back alike.
void ReadPortalList(TMemoryStream& Stream) {
  TLevel_PortalList list(TPortalOwnership::Owning);
  list.LoadFromStream(Stream);
  TFrustum view;
  view.CalculateFromMatrices(Matrix4fIdentity(), Matrix4fIdentity());
  for (TLevel_Portal* portal : list.Items()) {
    portal->BuildPlanes();
    portal->ContainsPoint(portal->Position);
    const TVec3d eye = Vec3dAdd(portal->Position, portal->Normal);
    if (portal->CheckVisibility(false, &view)) {
      TFrustum narrowed = view;
      portal->NarrowFrustum(portal->FacesPoint(eye) ? 0 : 1, &narrowed, eye);
    }
  }
  list.GetByName(list.UniqueName("Portal"));

  TMemoryStream copy;
  list.SaveToStream(copy);
  copy.SetPosition(0);
  TLevel_PortalList again(TPortalOwnership::Owning);
  again.LoadFromStream(copy);
  if (again.Count() != list.Count()) std::abort();
  for (int32_t i = 0; i < list.Count(); ++i)
    if (again.GetByIndex(i)->Name != list.GetByIndex(i)->Name) std::abort();
}

// A map header into a new level; an accepted header must write and read back alike.
void ReadMapHeader(TMemoryStream& Stream) {
  TLevel level;
  if (!level.ReadHeader(Stream)) return;
  TMemoryStream copy;
  level.WriteHeader(copy);
  copy.SetPosition(0);
  TLevel again;
  if (!again.ReadHeader(copy) || again.Name != level.Name || again.Description != level.Description ||
      again.LevelParams != level.LevelParams)
    std::abort();
}

// A room record into a room of a new level with render lists, then the room's operations.
void ReadRoomRecord(TMemoryStream& Stream) {
  TLevel level;
  level.UseRenderLists = 1;
  TLevelRoom* room = level.AddRoom();
  room->LoadFromStream(Stream);
  room->SortObjects();
  TVec3d center;
  room->GetRoomCenter(center);
  room->BuildRenderLists();
  TLevelRoom::SetSubtreeVisible(room->Root.get(), false);
  TMemoryStream copy;
  room->SaveToStream(copy);
  copy.SetPosition(0);
  TLevelRoom* again = level.AddRoom();
  if (!again->LoadFromStream(copy) || again->PortalNames != room->PortalNames) std::abort();
}

using Reader = void (*)(TMemoryStream& Stream);
constexpr std::array<Reader, 3> kReaders = {ReadPortalList, ReadMapHeader, ReadRoomRecord};

}  // namespace

// Refused headers show their message through an entry that drops it.
int Initialize(int* /*argc*/, char*** /*argv*/) {
  SetMapMessageEntry([](const std::string&, const std::string&) {});
  return 0;
}

int TestOneInput(const uint8_t* Data, size_t Size) {
  if (Size == 0 || Data[0] >= kReaders.size()) return 0;
  TMemoryStream stream(Data + 1, static_cast<int64_t>(Size - 1));
  kReaders[Data[0]](stream);
  return 0;
}

}  // namespace qorvex::fuzz_target::map_records
