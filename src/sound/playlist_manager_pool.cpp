#include "sound/playlist_manager_pool.h"

#include "platform/text_encoding.h"

namespace qorvex {

std::unique_ptr<TQorSound_PlaylistManager_Pool> PlaylistPool;

TQorSound_PlaylistManager* TQorSound_PlaylistManager_Pool::FindByName(std::string_view name) const {
  for (TQorSound_PlaylistManager* manager : managers_) {
    if (SameText1252(manager->Name(), name)) return manager;
  }
  return nullptr;
}

}  // namespace qorvex
