#pragma once
// The engine as the viewer makes it for a single-player visit of the shipped demo map, for the
// frame benchmarks on the headless context: the build's program folders, the engine on Host
// with the context's capabilities and a render size of Side x Side, the global script units and
// shaders, the demo map with the demo gallery, the player at start marker 0. Needs the build's
// content (build/bin or $QORVEX_BIN_DIR); LevelIsLoaded tells whether the map loaded.
#include <memory>
#include <string>

#include "core/engine_options.h"
#include "core/folders.h"
#include "engine/engine_multiplayer_game.h"
#include "platform/disk_path.h"
#include "platform/processor_info.h"
#include "support/tool_run.h"

namespace qorvex::bench {

// The build's program folder in the system's path form, with the closing separator.
inline std::string ShippedFolder(const std::string& Relative) {
  return SystemPath(test::ShippedPath(Relative)) + "\\";
}

inline std::unique_ptr<TQorvexEngine_MultiPlayerGame> MakeDemoMapEngine(TEngineHost& Host, int Side) {
  PerformanceFrequency = PerformanceCounterFrequency();
  TexturesFolder = ShippedFolder("Data/Textures");
  ModelsFolder = ShippedFolder("Data/Models");
  SoundsFolder = ShippedFolder("Data/Sounds");
  GalleriesFolder = ShippedFolder("Galleries");
  ShadersFolder = ShippedFolder("Data/Shaders");
  auto Engine = std::make_unique<TQorvexEngine_MultiPlayerGame>();
  Engine->SetHost(&Host);
  // As the viewer does once its window has a context: the texture units and shader support
  // the level's drawing is planned for.
  Engine->CheckOpenGL();
  // The render size, as the viewer's window gives it: the mirror's reflection is drawn at
  // most that large.
  Engine->SetRenderWidth(Side);
  Engine->SetRenderHeight(Side);
  Engine->UseServerClient = false;
  Engine->GalleryFileName = "DemoGallery.qtp";
  Engine->ScanTexturePackages("", true);
  // The global script units and shaders, as the viewer loads them before any map: the
  // board's scripts use its units.
  Engine->LoadGlobalFiles();
  Engine->CompileScripts();
  Engine->LoadMap(ShippedFolder("Data/Maps") + "DemoMap.qMp");
  if (Engine->LevelIsLoaded) Engine->RespawnToPosition(0);
  return Engine;
}

}  // namespace qorvex::bench
