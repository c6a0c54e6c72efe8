/*
 * Builds, empties and tears down a level and hands out its rooms. The constructor creates the
 * owned objects, so the other methods use them without null checks. Reset and the destructor both
 * go through Clear, which drops the loaded content. A room's render event passes through
 * ForwardRenderEvent to the level's own OnRender.
 */
#include "level/level.h"

#include "core/list_error.h"
#include "core/local_clock.h"
#include "level/simple_object.h"

namespace qorvex {

namespace {

// The skybox is drawn only while its Back face is visible.
void SetSkyBoxShown(TLevel_Cube& SkyBox, bool Shown) {
  // A Back of another type, or none, fails the cast and is left alone.
  if (auto* Back = dynamic_cast<TLevel_SimpleObject*>(SkyBox.GetBack())) Back->SetIsVisible(Shown);
}

}  // namespace

TLevel::TLevel()
    : Name("Level01"),
      Author("Qorvex Editor"),
      Date(LocalNow()),
      EngineVersion(kEngineVersion),
      TexturePool(std::make_unique<TLevel_TexturePool>()),
      ScriptTree(std::make_unique<TQorScript_Tree_Root>()),
      SkyBox(std::make_unique<TLevel_Cube>()),
      Fog(std::make_unique<TLevel_Fog>()),
      PathNodes(std::make_unique<TLevel_RootObject>()),
      PathNodeTable(std::make_unique<TLevel_PathNodeTable>()),
      Preview(std::make_unique<TLevel_GalleryTexturePoolEntry>()),
      PackageIndex(std::make_unique<TPackageFileNameList>()),
      Portals(std::make_unique<TLevel_PortalList>(TPortalOwnership::Owning)) {
  SkyBox->Name = "SkyBox";
  SkyBox->BeginUpdate();
  SkyBox->SetWidth(10);
  SkyBox->SetHeight(10);
  SkyBox->SetDepth(10);
  SkyBox->EndUpdate();
  SetSkyBoxShown(*SkyBox, false);
  Fog->Name = "Fog";
  PathNodes->Name = "PathNodes";
}

TLevel::~TLevel() {
  // Everything that borrows a pool goes before the pools (declared first, destroyed last).
  SkyBox.reset();
  // Clear still uses the portals, script tree and path nodes, so it runs here, before member
  // destruction; the Preview it creates is freed below.
  Clear();
  Fog.reset();
  Preview.reset();
}

TLevelRoom* TLevel::Room_Item(int Index) const {
  // With 3 rooms, 0 to 2 pass; -1 is rejected before the cast could turn it into a huge index.
  if (Index >= 0 && Index < Room_Count()) return Rooms[static_cast<size_t>(Index)].get();
  if (UseRenderLists != 0) throw ListIndexError(Index);
  return nullptr;
}

TLevelRoom* TLevel::AddRoom() {
  auto Room = std::make_unique<TLevelRoom>();
  Room->Level = this;
  Room->OnRender = [this](TObject* Sender, TLevelRoom* EventRoom, double DeltaTime,
                          double TotalTime, bool Mirrored) {
    ForwardRenderEvent(Sender, EventRoom, DeltaTime, TotalTime, Mirrored);
  };
  Rooms.push_back(std::move(Room));
  // Room is empty after the move; the returned pointer survives growth of Rooms, which moves only
  // the owning pointers.
  return Rooms.back().get();
}

void TLevel::Clear() {
  // Points into Rooms, so it would dangle once they are freed.
  CurrentRoom = nullptr;
  Rooms.clear();
  Portals->Clear(true);
  Preview = std::make_unique<TLevel_GalleryTexturePoolEntry>();
  ScriptTree->Clear();
  // Routes point to path nodes: emptied before the nodes go.
  PathNodeTable->Clear();
  PathNodes->Children.Clear(true);
  FlushFreedNodes();
}

void TLevel::Reset() {
  FileName.clear();
  Clear();
  // Clear leaves the skybox alone, so its pool bindings are dropped here.
  SkyBox->SetTexture1Pool(nullptr);
  SkyBox->SetTexture2Pool(nullptr);
  SkyBox->SetLightmapPool(nullptr);
  SkyBox->SetTexture3Pool(nullptr);
  SetSkyBoxShown(*SkyBox, false);
  Fog->Reset();
}

void TLevel::ForwardRenderEvent(TObject* /*Sender*/, TLevelRoom* Room, double DeltaTime,
                                double TotalTime, bool Mirrored) {
  // Calling an empty std::function would throw.
  if (OnRender) OnRender(this, Room, DeltaTime, TotalTime, Mirrored);
}

}  // namespace qorvex
