#pragma once
// The engine as the viewer makes it for a single-player visit of the shipped demo map, for the
// frame benchmarks on the headless context: the build's program folders, the engine on Host
// with the context's capabilities and a render size of Side x Side, the viewer's menus when
// given, the global script units and shaders, the demo map with the demo gallery hung in the
// same places in every run, the player at start marker 0. Needs the build's content (build/bin
// or $QORVEX_BIN_DIR); LevelIsLoaded tells whether the map loaded.
#include <memory>
#include <string>

#include "core/engine_options.h"
#include "core/folders.h"
#include "engine/engine_multiplayer_game.h"
#include "gui/viewer_menus.h"
#include "platform/disk_path.h"
#include "platform/processor_info.h"
#include "support/tool_run.h"

namespace qorvex::bench {

// The build's program folder in the system's path form, with the closing separator.
inline std::string ShippedFolder(const std::string& Relative) {
  return SystemPath(test::ShippedPath(Relative)) + "\\";
}

// The build's program folders, as the viewer sets them before it makes its menus.
inline void UseShippedFolders() {
  PerformanceFrequency = PerformanceCounterFrequency();
  TexturesFolder = ShippedFolder("Data/Textures");
  ModelsFolder = ShippedFolder("Data/Models");
  SoundsFolder = ShippedFolder("Data/Sounds");
  GalleriesFolder = ShippedFolder("Galleries");
  ShadersFolder = ShippedFolder("Data/Shaders");
}

// The counter value the level starts with: starting a visit seeds RandomGenerator from the
// counter and draws the gallery's seed from it, so a fixed value hangs the same pictures in the
// same places in every run, and the runs draw the same work.
inline int64_t GalleryLayoutCounter() { return 1; }

// Menus: the viewer's menus, which give the engine its in-game menu list (the board's menu);
// nil for none. They must outlive the engine.
inline std::unique_ptr<TQorvexEngine_MultiPlayerGame> MakeDemoMapEngine(TEngineHost& Host, int Side,
                                                                        TViewerMenus* Menus = nullptr) {
  UseShippedFolders();
  auto Engine = std::make_unique<TQorvexEngine_MultiPlayerGame>();
  Engine->SetHost(&Host);
  if (Menus != nullptr) {
    Engine->SetMenus(Menus);
    Menus->SetEngine(Engine.get());
  }
  // As the viewer does once its window has a context: the texture units and shader support
  // the level's drawing is planned for.
  Engine->CheckOpenGL();
  // The render size, as the viewer's window gives it: the mirror's reflection is drawn at
  // most that large.
  Engine->SetRenderWidth(Side);
  Engine->SetRenderHeight(Side);
  // The depth range the viewer's window publishes: the mirror's texture matrix projects with
  // it (without it the reflection is sampled unprojected).
  dMinZBuffer = 0.1;
  dMaxZBuffer = 128;
  Engine->UseServerClient = false;
  Engine->GalleryFileName = "DemoGallery.qtp";
  Engine->ScanTexturePackages("", true);
  // The global script units and shaders, as the viewer loads them before any map: the
  // board's scripts use its units.
  Engine->LoadGlobalFiles();
  Engine->CompileScripts();
  SetPerformanceCounterSource(&GalleryLayoutCounter);
  Engine->LoadMap(ShippedFolder("Data/Maps") + "DemoMap.qMp");
  SetPerformanceCounterSource(nullptr);
  if (Engine->LevelIsLoaded) Engine->RespawnToPosition(0);
  return Engine;
}

}  // namespace qorvex::bench
