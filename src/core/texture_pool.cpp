/*
 * Owns a list of texture pools and turns names into indexes through IndexOf, whose -1 for a miss
 * is caught by the range checks in Delete and GetEntry, so an unknown name gives false or null.
 */
#include "core/texture_pool.h"

namespace qorvex {

void TLevel_TexturePool::Clear() { pools_.clear(); }

TLevel_TexturePoolEntry* TLevel_TexturePool::OpenPool(const std::string& FileName) {
  TLevel_TexturePoolEntry* pool = AddPool();
  pool->OpenFile(FileName, fmShareDenyNone);
  return pool;
}

TLevel_TexturePoolEntry* TLevel_TexturePool::AddPool() {
  pools_.push_back(std::make_unique<TLevel_TexturePoolEntry>());
  // The unique_ptr keeps the pool at one address, so this pointer survives growth of the vector
  // until the entry is deleted or the list cleared.
  return pools_.back().get();
}

bool TLevel_TexturePool::Delete(int Index) {
  if (Index < 0 || Index >= Count()) return false;
  pools_.erase(pools_.begin() + Index);
  return true;
}

bool TLevel_TexturePool::DeleteByName(const std::string& Name) { return Delete(IndexOf(Name)); }

TLevel_TexturePoolEntry* TLevel_TexturePool::GetEntry(int Index) const {
  return Index >= 0 && Index < Count() ? pools_[static_cast<size_t>(Index)].get() : nullptr;
}

int TLevel_TexturePool::IndexOf(const std::string& Name) const {
  for (size_t i = 0; i < pools_.size(); ++i)
    if (pools_[i]->PoolName == Name) return static_cast<int>(i);
  return -1;
}

TLevel_TexturePoolEntry* TLevel_TexturePool::GetEntryByName(const std::string& Name) const {
  return GetEntry(IndexOf(Name));
}

}  // namespace qorvex
