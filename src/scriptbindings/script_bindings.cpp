/*
 * Collects the binding units in one table and hooks them up at start-up. RegisterScriptBindings
 * first sets up the unit manager, the release of script-owned objects and the GL guard's hooks,
 * then walks the table and registers each unit by name, callback and source.
 */
#include "scriptbindings/script_bindings.h"

#include <vector>

#include "platform/gl_frame_hooks.h"
#include "script/script_manager.h"
#include "scriptbindings/engine_binding_units.h"
#include "scriptbindings/gui_unit.h"
#include "scriptbindings/level_binding_units.h"
#include "scriptbindings/opengl_unit.h"
#include "scriptbindings/script_gl_guard.h"
#include "scriptbindings/script_manager_units.h"
#include "scriptbindings/service_binding_units.h"
#include "scriptbindings/classes/classes_unit.h"
#include "scriptbindings/classes/script_owned_objects.h"

namespace qorvex {

// The span points into a static vector that is filled on the first call, so it stays valid
// afterwards.
std::span<const TScriptBindingUnit* const> ScriptBindingUnits() {
  // One line per built unit, in the order of the unit table.
  static const std::vector<const TScriptBindingUnit*> Units{
      &GuiBindingUnit(),
      &SoundEngineBindingUnit(),
      &ScriptManagerBindingUnit(),
      &LevelRootBindingUnit(),
      &LevelObjectBindingUnit(),
      &LevelCubeBindingUnit(),
      &LevelSmokeBindingUnit(),
      &LevelSimpleObjectBindingUnit(),
      &LevelPolygonBindingUnit(),
      &PlayerBindingUnit(),
      &IngameMenuBindingUnit(),
      &LevelBindingUnit(),
      &LevelPortalBindingUnit(),
      &LevelLightBindingUnit(),
      &LevelSoundErmitterBindingUnit(),
      &CameraBindingUnit(),
      &EngineControlBindingUnit(),
      &PathNodesBindingUnit(),
      &BotsBindingUnit(),
      &OpenGLBindingUnit(),
      &TexturePoolBindingUnit(),
      &GlobalVariablesBindingUnit(),
      &DebugUtilsBindingUnit(),
      &ClassesBindingUnit(),
  };
  return Units;
}

void RegisterScriptBindings() {
  CreateScriptUnitManager();
  InstallScriptOwnerRelease();
  // Map scripts' GL calls stay inside the frame they were made in.
  GLFrameHooks() = {[] { ScriptGLGuard().BeginFrame(); }, [] { ScriptGLGuard().EndFrame(); }};
  // A script run can end while the frame goes on, so a begin it left open is closed here and does
  // not wait for the end of the frame.
  SetScriptRunEndHook([](TQorScript_Tree_Entry&) { ScriptGLGuard().RunEnded(); });
  for (const TScriptBindingUnit* Unit : ScriptBindingUnits()) {
    RegisterScriptUnit(Unit->ScriptUnitName, Unit->RegisterProc, Unit->RegisteredSource);
  }
}

}  // namespace qorvex
