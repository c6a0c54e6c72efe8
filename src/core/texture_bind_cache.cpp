/*
 * Remembers one texture binding behind a mutex. Store replaces all four fields together, and the
 * two Forget methods and Clear empty them through ResetLocked.
 */
#include "core/texture_bind_cache.h"

namespace qorvex {

TTextureBindCache TextureBindCache;

TglBitmap2D* TTextureBindCache::Find(const TLevel_TexturePoolEntry* pool, const std::string& name) {
  std::lock_guard lock(mutex_);
  // A null pool_ marks the empty cache, so a null pool finds nothing.
  return pool_ && pool_ == pool && name_ == name ? texture_ : nullptr;
}

void TTextureBindCache::Store(const TLevel_TexturePoolEntry* pool, const std::string& name, TglBitmap2D* texture,
                              const TDGL_Framework_TextureEngine* list) {
  std::lock_guard lock(mutex_);
  pool_ = pool;
  name_ = name;
  texture_ = texture;
  list_ = list;
}

void TTextureBindCache::ForgetPool(const TLevel_TexturePoolEntry* pool) {
  std::lock_guard lock(mutex_);
  if (pool_ == pool) ResetLocked();
}

void TTextureBindCache::ForgetList(const TDGL_Framework_TextureEngine* list) {
  std::lock_guard lock(mutex_);
  if (list_ == list) ResetLocked();
}

void TTextureBindCache::Clear() {
  std::lock_guard lock(mutex_);
  ResetLocked();
}

// The caller must already hold mutex_; std::mutex is not recursive, so this must not lock it
// again.
void TTextureBindCache::ResetLocked() {
  pool_ = nullptr;
  name_.clear();
  texture_ = nullptr;
  list_ = nullptr;
}

}  // namespace qorvex
