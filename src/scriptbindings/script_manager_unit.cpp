#include <array>

#include "core/engine_options.h"
#include "core/script_object.h"
#include "engine/engine_multiplayer_game.h"
#include "script/script_manager.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/engine_binding_units.h"
#include "scriptbindings/script_manager_units.h"

namespace qorvex {

namespace {

TQorScript_ScriptManager* Manager() { return ScriptManager.get(); }

// The roots' engine's game speed in percent; 100 without an engine.
float GameSpeed() {
  const auto* Engine = dynamic_cast<const TQorvexEngine_Player*>(ScriptBindingRoots().Engine());
  return Engine == nullptr ? 100.0f : Engine->GameSpeed;
}

TScriptObject* MainWindow() { return ScriptBindingRoots().MainWindow(); }
float DeltaTime() { return static_cast<float>(dEngineDeltaTime); }
float TotalTime() { return static_cast<float>(dEngineTotalTime); }
int32_t RenderWidth() { return iViewPortWidth; }
int32_t RenderHeight() { return iViewPortHeight; }

void WaitForNextFrame() {
  if (TQorScript_ScriptManager* Scripts = Manager()) Scripts->WaitForNextFrame();
}
void WaitTime(float Time) {
  if (TQorScript_ScriptManager* Scripts = Manager()) Scripts->WaitTime(Time, GameSpeed());
}

// RunScriptEvent with the event object as sender; the event object is put back afterwards, so
// the caller sees its own sender again. The manager leaves the caller the current script.
void RunScript(const std::string& Name) {
  TQorScript_ScriptManager* Scripts = Manager();
  if (Scripts == nullptr || Name.empty()) return;
  const uint32_t Remembered = Scripts->EventObject;
  ++ScriptsExecutedCount;
  Scripts->RunScript(Name);
  Scripts->EventObject = Remembered;
}

bool IsScriptRunning(const std::string& Name) {
  const TQorScript_ScriptManager* Scripts = Manager();
  return Scripts != nullptr && Scripts->IsScriptRunning(Name);
}

// A frame inside a frame would re-enter the level renderer, the menus and the GUI in the middle
// of their walks, so both return at once while one is being rendered.
void DoRender() {
  TScriptBindingRoots& Roots = ScriptBindingRoots();
  if (!Roots.FrameInProgress()) Roots.RenderOneFrame();
}
void ProcessMessages() {
  TScriptBindingRoots& Roots = ScriptBindingRoots();
  if (!Roots.FrameInProgress()) Roots.ProcessMessages();
}

TScriptObject* GetEventObject() {
  const TQorScript_ScriptManager* Scripts = Manager();
  return Scripts == nullptr ? nullptr : Scripts->EventObjectSender();
}
void SetEventObject(TScriptObject* Object) {
  if (TQorScript_ScriptManager* Scripts = Manager()) {
    Scripts->EventObject = Object == nullptr ? 0 : Object->ScriptHandle();
  }
}

int32_t GetRenderState() { return ScriptBindingRoots().RenderMode(); }
void SetRenderState(int32_t Mode) { ScriptBindingRoots().SetRenderMode(Mode); }

std::vector<TScriptBindingRow> ScriptManagerRows() {
  const std::array Rows{
      Free<&RootsEngine>("Qor_ScriptManager_GetEngine"),
      // On this platform the main window's own loop is the application.
      Free<&MainWindow>("Qor_ScriptManager_GetApplication"),
      Free<&MainWindow>("Qor_ScriptManager_GetMainWindow"),
      Free<&DeltaTime>("Qor_ScriptManager_GetDeltaTime"),
      Free<&TotalTime>("Qor_ScriptManager_GetTotalTime"),
      Free<&RenderWidth>("Qor_ScriptManager_GetRenderWidth"),
      Free<&RenderHeight>("Qor_ScriptManager_GetRenderHeight"),
      Free<&WaitForNextFrame>("Qor_ScriptManager_WaitForNextFrame"),
      Free<&WaitTime>("Qor_ScriptManager_WaitTime", "Time"),
      Empty<void()>("Qor_ScriptManager_StopScript"),
      Free<&RunScript>("Qor_ScriptManager_RunScript", "Name"),
      Free<&IsScriptRunning>("Qor_ScriptManager_IsScriptRunning", "Name"),
      Free<&DoRender>("Qor_ScriptManager_DoRender"),
      Free<&ProcessMessages>("Qor_ScriptManager_ProcessMessages"),
      Free<&GetEventObject>("Qor_ScriptManager_GetEventObject"),
      Free<&SetEventObject>("Qor_ScriptManager_SetEventObject", "Obj"),
      Free<&GetRenderState>("Qor_ScriptManager_GetRenderState"),
      Free<&SetRenderState>("Qor_ScriptManager_SetRenderState", "Mode"),
  };
  static_assert(std::tuple_size_v<decltype(Rows)> == 18);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& ScriptManagerBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_ScriptManager", "Qor_ScriptManager",
                                       ScriptManagerRows(), {},
                                       &RegisterBindingUnit<&ScriptManagerBindingUnit>);
  return Unit;
}

}  // namespace qorvex
