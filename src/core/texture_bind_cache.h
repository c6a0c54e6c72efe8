#pragma once
// TextureBindCache: the one process-wide entry (pool, texture name, texture) through which a pool
// skips the name look-up when the same texture of the same pool is bound again.
//
// The cache must never hand out a freed texture: it forgets its entry when that pool is destroyed
// and when the texture list holding the cached texture is cleared. The menus' list threads open
// and free pools of their own while the main thread binds, so every access takes a mutex, and a
// pool or list only empties the cache when the cache names it.
#include <mutex>
#include <string>

namespace qorvex {

class TglBitmap2D;
class TLevel_TexturePoolEntry;
class TDGL_Framework_TextureEngine;

class TTextureBindCache {
 public:
  // The cached texture when the cache holds this pool and name; nil otherwise.
  TglBitmap2D* Find(const TLevel_TexturePoolEntry* pool, const std::string& name);
  // Replaces the entry; `list` is the texture list that owns `texture`.
  void Store(const TLevel_TexturePoolEntry* pool, const std::string& name, TglBitmap2D* texture,
             const TDGL_Framework_TextureEngine* list);
  // Empties the cache when it names this pool, or a texture of this list.
  void ForgetPool(const TLevel_TexturePoolEntry* pool);
  void ForgetList(const TDGL_Framework_TextureEngine* list);
  void Clear();

 private:
  void ResetLocked();

  std::mutex mutex_;
  const TLevel_TexturePoolEntry* pool_ = nullptr;
  std::string name_;
  TglBitmap2D* texture_ = nullptr;
  const TDGL_Framework_TextureEngine* list_ = nullptr;
};

extern TTextureBindCache TextureBindCache;

}  // namespace qorvex
