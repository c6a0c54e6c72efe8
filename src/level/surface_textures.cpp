/*
 * Loads and binds pool textures through PoolLoads, so a picture or stream error becomes a missing
 * texture and the caller carries on.
 */
#include "level/surface_textures.h"

#include "level/simple_object.h"

namespace qorvex {

namespace {

void UploadPoolTexture(TLevel_TexturePoolEntry* Pool, const std::string& Name) {
  if (Pool == nullptr || Name.empty() || Pool->Textures.FindTexture(Name) != nullptr) return;
  // The result is dropped on purpose: after a failed load the walk goes on to the next texture.
  PoolLoads([&] {
    Pool->LoadTexture(Name, true);
    return true;
  });
}

}  // namespace

TglBitmap2D* BindSurfaceTexture(TLevel_TexturePoolEntry& Pool, const std::string& Name) {
  TglBitmap2D* Texture = nullptr;
  if (!PoolLoads([&] { return Pool.BindTexture(Name, Texture, true, GL_TEXTURE_2D); })) return nullptr;
  return Texture;
}

void UploadSurfaceTextures(TLevel_RootObject& Root) {
  if (auto* Surface = dynamic_cast<TLevel_SimpleObject*>(&Root)) {
    UploadPoolTexture(Surface->Texture1Pool, Surface->Texture1Name);
    UploadPoolTexture(Surface->Texture2Pool, Surface->Texture2Name);
    UploadPoolTexture(Surface->LightmapPool, Surface->LightmapName);
  }
  for (int i = 0; i < Root.Children.Count(); ++i) {
    // Recurses from every node, surface or not, so surfaces nested under plain groups are reached.
    if (TLevel_RootObject* Child = Root.Children.ItemI(i)) UploadSurfaceTextures(*Child);
  }
}

}  // namespace qorvex
