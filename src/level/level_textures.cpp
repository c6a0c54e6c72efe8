// Binding the level's surfaces and smoke generators to their texture packages.
#include <algorithm>

#include "core/folders.h"
#include "level/level.h"
#include "level/node_walk.h"
#include "level/simple_object.h"
#include "level/smoke_generator.h"
#include "platform/disk_path.h"

namespace qorvex {

TLevel_TexturePoolEntry* TLevel::FindTexturePool(const std::string& PackageName) {
  if (PackageName.empty()) return nullptr;
  if (TLevel_TexturePoolEntry* Open = TexturePool->GetEntryByName(PackageName)) return Open;
  const std::string PackageFile = PackageIndex->GetFileName(PackageName);
  if (PackageFile.empty()) return nullptr;
  // The folders are in the system's path form.
  std::string Path = TexturesFolder + PackageFile;
  if (!IsDiskFile(Path)) {
    Path = UserTexturesFolder + PackageFile;
    if (!IsDiskFile(Path)) return nullptr;
  }
  TLevel_TexturePoolEntry* Pool = TexturePool->OpenPool(DiskPath(Path).string());
  if (Pool->IsOpen) return Pool;
  // A pool that failed to open would stay listed without a name and be opened anew by every
  // later slot naming the package.
  for (int i = TexturePool->Count() - 1; i >= 0; --i) {
    if (TexturePool->GetEntry(i) == Pool) TexturePool->Delete(i);
  }
  return nullptr;
}

void TLevel::ApplyTexturePool(TLevel_RootObject* Root) {
  if (Root == nullptr) return;
  ForEachNode(*Root, [this](TLevel_RootObject& Node) {
    if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Node)) {
      Surface->BindTexture1(FindTexturePool(Surface->Texture1Package));
      Surface->BindTexture2(FindTexturePool(Surface->Texture2Package));
      Surface->BindLightmap(FindTexturePool(Surface->LightmapPackage));
      Surface->BindTexture3(FindTexturePool(Surface->Texture3Package));
    } else if (auto* Smoke = dynamic_cast<TSmokeGenerator*>(&Node)) {
      Smoke->SetTexturePool(FindTexturePool(Smoke->TexturePackage));
    }
  });
}

void TLevel::ApplyTexturePools(int FirstRoom) {
  ApplyTexturePool(SkyBox.get());
  for (int i = std::max(FirstRoom, 0); i < Room_Count(); ++i) {
    ApplyTexturePool(Rooms[static_cast<size_t>(i)]->Root.get());
  }
}

}  // namespace qorvex
