#pragma once
// The list of playlist packages known to the sound engine, found by name without regard to
// letter case; it starts empty. The viewer and the server create the one instance,
// PlaylistPool, at start.
#include <memory>
#include <string_view>
#include <vector>

#include "sound/playlist_manager.h"

namespace qorvex {

class TQorSound_PlaylistManager_Pool {
 public:
  // The package whose name matches name without regard to case; nil when there is none.
  TQorSound_PlaylistManager* FindByName(std::string_view name) const;

 private:
  std::vector<TQorSound_PlaylistManager*> managers_;
};

extern std::unique_ptr<TQorSound_PlaylistManager_Pool> PlaylistPool;

}  // namespace qorvex
