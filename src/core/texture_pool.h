#pragma once
// TLevel_TexturePool: an owned list of texture pools, searched by pool name (exact comparison).
// A level keeps its texture packages, lightmaps and editor icons in such lists, the engine its
// effect textures, the menus their skins. A pool that failed to open stays listed, closed and
// with an empty name. Scripts know a list as "TQor_TexturePool" (handles on the main thread only,
// as for the pools).
#include <memory>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "core/texture_pool_entry.h"

namespace qorvex {

class TLevel_TexturePool : public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_TexturePool", nullptr)

 public:
  TLevel_TexturePool() = default;
  virtual ~TLevel_TexturePool() = default;
  TLevel_TexturePool(const TLevel_TexturePool&) = delete;
  TLevel_TexturePool& operator=(const TLevel_TexturePool&) = delete;

  // Frees every pool and empties the list.
  virtual void Clear();
  // AddPool, then that pool's OpenFile with full sharing; the pool is returned either way.
  virtual TLevel_TexturePoolEntry* OpenPool(const std::string& FileName);
  // A new closed pool, appended.
  virtual TLevel_TexturePoolEntry* AddPool();
  // Frees and removes; false when out of range.
  virtual bool Delete(int Index);
  // Delete(IndexOf(Name)); false when no pool has that name.
  virtual bool DeleteByName(const std::string& Name);

  int Count() const { return static_cast<int>(pools_.size()); }
  TLevel_TexturePoolEntry* GetEntry(int Index) const;  // nil when out of range
  int IndexOf(const std::string& Name) const;           // first pool of that name, -1 when none
  TLevel_TexturePoolEntry* GetEntryByName(const std::string& Name) const;

 private:
  std::vector<std::unique_ptr<TLevel_TexturePoolEntry>> pools_;
};

}  // namespace qorvex
