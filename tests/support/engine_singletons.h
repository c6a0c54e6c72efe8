// Fresh process-wide objects that the engine base uses (script manager, shader list, playlist
// pool, global textures) for one test; the previous ones come back afterwards.
#pragma once

#include <memory>
#include <utility>

#include "core/texture_engine.h"
#include "engine/shader_list.h"
#include "script/script_manager.h"
#include "sound/playlist_manager_pool.h"

namespace qorvex::test {

class EngineSingletons {
 public:
  EngineSingletons()
      : scripts_(std::exchange(ScriptManager, std::make_unique<TQorScript_ScriptManager>())),
        shaders_(std::exchange(ShaderList, std::make_unique<TEngine_ShaderList>())),
        playlists_(std::exchange(PlaylistPool, std::make_unique<TQorSound_PlaylistManager_Pool>())),
        textures_(std::exchange(GlobalTextures, std::make_unique<TDGL_Framework_TextureEngine>())) {
  }
  ~EngineSingletons() {
    GlobalTextures = std::move(textures_);
    PlaylistPool = std::move(playlists_);
    ShaderList = std::move(shaders_);
    ScriptManager = std::move(scripts_);
  }
  EngineSingletons(const EngineSingletons&) = delete;
  EngineSingletons& operator=(const EngineSingletons&) = delete;

 private:
  std::unique_ptr<TQorScript_ScriptManager> scripts_;
  std::unique_ptr<TEngine_ShaderList> shaders_;
  std::unique_ptr<TQorSound_PlaylistManager_Pool> playlists_;
  std::unique_ptr<TDGL_Framework_TextureEngine> textures_;
};

}  // namespace qorvex::test
