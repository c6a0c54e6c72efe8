/*
 * Lets scripts read and steer the running engine and read the process-wide engine options. Small
 * adapters turn fields, globals and window sizes into script types, and EngineControlRows pairs
 * them with script names in one table. Engine rows work on the object a script passes as Self,
 * which it gets from Qor_Engine_GetEngine; option rows ignore Self and read globals, and none of
 * them writes. Nothing is cached here: a value is fetched when the script calls.
 * EngineControlBindingUnit hands out the finished table as a unit that is built once.
 */
#include <array>
#include <type_traits>

#include "core/engine_options.h"
#include "engine/engine_multiplayer_game.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/engine_binding_units.h"

namespace qorvex {

namespace {

using TEngine = TQorvexEngine_MultiPlayerGame;

// The script class of the engine options: a name for the declarations that no object has.
struct TEngineOptionsClass {
  // Its address goes into the unit's class list, so the descriptor is built when this is first
  // called and stays the same object afterwards.
  static const THandleClass& StaticScriptClass() {
    static const THandleClass Descriptor{"TQor_EngineOptions", nullptr};
    return Descriptor;
  }
};

// Engine values as scripts get them: bytes and words widened, doubles rounded to single.
template <class F>
auto ToScript(F Value) {
  // Must come before the integer branch: a bool cast to int32_t would reach the script as an
  // integer instead of a Boolean.
  if constexpr (std::is_same_v<F, bool> || std::is_same_v<F, float>) {
    return Value;
  } else if constexpr (std::is_floating_point_v<F>) {
    // With float handled above, this branch takes doubles. A double 0.1 arrives as about
    // 0.100000001.
    return static_cast<float>(Value);
  } else {
    // Takes integers and enums alike; a byte 200 becomes the integer 200. A field bound through
    // here has to fit a signed 32-bit integer to keep its value.
    return static_cast<int32_t>(Value);
  }
}

// ---- TQor_Engine ----

template <auto Field>
auto Get(TEngine& Self) {
  // The field is a template argument, so each bound field gets a function of its own whose address
  // a row can carry. The script receives a copy.
  return ToScript(Self.*Field);
}
// Value has the field's own type, not the widened type Get returns: the member expression yields a
// reference, and remove_cvref_t strips it. The store does nothing else, so a field whose change
// needs further work needs its own function.
template <auto Field>
void Set(TEngine& Self, std::remove_cvref_t<decltype(std::declval<TEngine&>().*Field)> Value) {
  Self.*Field = Value;
}

void RespawnToPosition(TEngine& Self, int32_t StartId) { Self.RespawnToPosition(StartId); }
// Two results cannot come back as one script value, so they are written to the caller's variables.
void GetMouseCenterPos(TEngine& Self, TVar<int32_t>& X, TVar<int32_t>& Y) {
  X.Set(Self.MouseCenterPos.X);
  Y.Set(Self.MouseCenterPos.Y);
}
// Goes through the engine's SetMouseCenter instead of storing MouseCenterPos, unlike the setters
// made from Set.
void SetMouseCenterPos(TEngine& Self, int32_t X, int32_t Y) { Self.SetMouseCenter({X, Y}); }
// The size comes from the binding roots, not from an engine object; with no Self to take, the row
// has to be made with SelfUnused.
int32_t RenderWidth() { return ScriptBindingRoots().RenderWindowSize().X; }
int32_t RenderHeight() { return ScriptBindingRoots().RenderWindowSize().Y; }

// ---- TQor_EngineOptions ----

template <auto Field>
auto Option() {
  // Reads a member of the one global EngineOptions, whereas State reads a variable that stands
  // alone.
  return ToScript(EngineOptions.*Field);
}
// The address must be known at compile time, so Variable has to be a global or another object with
// static storage.
template <auto* Variable>
auto State() {
  return ToScript(*Variable);
}
// No option field lies behind this row: the answer is False whatever EngineOptions holds.
bool UseFakeHDR() { return false; }
// The const in the parameter also accepts the address of a non-const global, and keeps this
// function from writing to it.
template <const TVec3d* Variable>
void StateVector(TVar<float>& X, TVar<float>& Y, TVar<float>& Z) {
  SetVarVector(X, Y, Z, *Variable);
}

std::vector<TScriptBindingRow> EngineControlRows() {
  using E = TEngine;
  using O = TEngineOptions;
  using C = TEngineOptionsClass;
  // The array takes its length from the list. Fields with a Get row but no Set row, such as
  // LevelIsLoaded and IsMovingCamera, are read-only for scripts.
  const std::array Rows{
      Free<&RootsEngine>("Qor_Engine_GetEngine"),
      Method<&RespawnToPosition>("TQor_Engine.RespawnToPosition", "StartId"),
      Method<&Get<&E::LevelIsLoaded>>("TQor_Engine.GetLevelIsLoaded"),
      Method<&Get<&E::DisplayListsAvailable>>("TQor_Engine.GetDisplayListsAvailable"),
      Method<&Get<&E::RenderIsEnabled>>("TQor_Engine.GetRenderIsEnabled"),
      Method<&Set<&E::RenderIsEnabled>>("TQor_Engine.SetRenderIsEnabled", "Value"),
      Method<&Get<&E::IsMovingCamera>>("TQor_Engine.GetIsMovingCamera"),
      Method<&Get<&E::IsLiftingCamera>>("TQor_Engine.GetIsLiftingCamera"),
      Method<&Get<&E::InteractiveMode>>("TQor_Engine.GetInteractiveMode"),
      Method<&Set<&E::InteractiveMode>>("TQor_Engine.SetInteractiveMode", "Value"),
      Method<&Get<&E::Gravitation>>("TQor_Engine.GetGravitation"),
      Method<&Set<&E::Gravitation>>("TQor_Engine.SetGravitation", "Value"),
      Method<&Get<&E::GameSpeed>>("TQor_Engine.GetGameSpeed"),
      Method<&Set<&E::GameSpeed>>("TQor_Engine.SetGameSpeed", "Value"),
      Method<&Get<&E::DoMouseCapture>>("TQor_Engine.GetDoMouseCapture"),
      Method<&Set<&E::DoMouseCapture>>("TQor_Engine.SetDoMouseCapture", "Value"),
      Method<&GetMouseCenterPos>("TQor_Engine.GetMouseCenterPos", "X, Y"),
      Method<&SetMouseCenterPos>("TQor_Engine.SetMouseCenterPos", "X, Y"),
      Method<&Get<&E::MouseSpeed>>("TQor_Engine.GetMouseSpeed"),
      Method<&Set<&E::MouseSpeed>>("TQor_Engine.SetMouseSpeed", "Value"),
      Method<&Get<&E::DoCollisionCheck>>("TQor_Engine.GetDoCollisionCheck"),
      Method<&Set<&E::DoCollisionCheck>>("TQor_Engine.SetDoCollisionCheck", "Value"),
      Method<&Get<&E::UseServerClient>>("TQor_Engine.GetUseServerClient"),
      Method<&Set<&E::UseServerClient>>("TQor_Engine.SetUseServerClient", "Value"),
      SelfUnused<E, &RenderWidth>("TQor_Engine.GetRenderWidth"),
      SelfUnused<E, &RenderHeight>("TQor_Engine.GetRenderHeight"),
      SelfUnused<C, &Option<&O::bCompressedTextures>>("TQor_EngineOptions.bCompressedTextures"),
      SelfUnused<C, &Option<&O::iUseShaders>>("TQor_EngineOptions.iUseShaders"),
      SelfUnused<C, &Option<&O::iReflectQuality>>("TQor_EngineOptions.iReflectQuality"),
      SelfUnused<C, &Option<&O::bReflectPlayers>>("TQor_EngineOptions.bReflectPlayers"),
      SelfUnused<C, &Option<&O::bReflectSmoke>>("TQor_EngineOptions.bReflectSmoke"),
      SelfUnused<C, &Option<&O::bReflectParticles>>("TQor_EngineOptions.bReflectParticles"),
      SelfUnused<C, &Option<&O::iAnisotropicFilter>>("TQor_EngineOptions.iAnisotropicFilter"),
      SelfUnused<C, &Option<&O::iMaxEffectCount>>("TQor_EngineOptions.iMaxEffectCount"),
      SelfUnused<C, &Option<&O::iNumberOfBots>>("TQor_EngineOptions.iNumberOfBots"),
      SelfUnused<C, &Option<&O::bShowDebugInfo>>("TQor_EngineOptions.bShowDebugInfo"),
      SelfUnused<C, &Option<&O::bUseCustomPlayList>>("TQor_EngineOptions.bUseCustomPlayList"),
      SelfUnused<C, &UseFakeHDR>("TQor_EngineOptions.bUseFakeHDR"),
      SelfUnused<C, &Option<&O::bShowPlayListStatus>>("TQor_EngineOptions.bShowPlayListStatus"),
      SelfUnused<C, &Option<&O::bPathEditorMode>>("TQor_EngineOptions.bPathEditorMode"),
      SelfUnused<C, &Option<&O::iDefMenuTexWidth>>("TQor_EngineOptions.iDefMenuTexWidth"),
      SelfUnused<C, &Option<&O::iDefMenuTexHeight>>("TQor_EngineOptions.iDefMenuTexHeight"),
      SelfUnused<C, &Option<&O::sLightTextureScale>>("TQor_EngineOptions.sLightTextureScale"),
      SelfUnused<C, &Option<&O::sTextureTextureScale>>("TQor_EngineOptions.sTextureTextureScale"),
      SelfUnused<C, &Option<&O::sPicTextureScale>>("TQor_EngineOptions.sPicTextureScale"),
      SelfUnused<C, &Option<&O::sModelTextureScale>>("TQor_EngineOptions.sModelTextureScale"),
      SelfUnused<C, &StateVector<&vCameraPosition>>("TQor_EngineOptions.vCameraPosition",
                                                    "X, Y, Z"),
      SelfUnused<C, &StateVector<&vCameraView>>("TQor_EngineOptions.vCameraView", "X, Y, Z"),
      SelfUnused<C, &State<&iLoadedTextureMemory>>("TQor_EngineOptions.iLoadedTextureMemory"),
      SelfUnused<C, &State<&iMultiTexCount>>("TQor_EngineOptions.iMultiTexCount"),
      SelfUnused<C, &State<&iViewPortWidth>>("TQor_EngineOptions.iViewPortWidth"),
      SelfUnused<C, &State<&iViewPortHeight>>("TQor_EngineOptions.iViewPortHeight"),
      SelfUnused<C, &State<&iNumberOfCPUs>>("TQor_EngineOptions.iNumberOfCPUs"),
      SelfUnused<C, &State<&dMinZBuffer>>("TQor_EngineOptions.dMinZBuffer"),
      SelfUnused<C, &State<&dMaxZBuffer>>("TQor_EngineOptions.dMaxZBuffer"),
      SelfUnused<C, &Option<&O::dFieldOfView>>("TQor_EngineOptions.dFieldOfView"),
      SelfUnused<C, &State<&dADeltaTime>>("TQor_EngineOptions.dADeltaTime"),
      SelfUnused<C, &State<&dATotalTime>>("TQor_EngineOptions.dATotalTime"),
      SelfUnused<C, &State<&dEngineDeltaTime>>("TQor_EngineOptions.dEngineDeltaTime"),
      SelfUnused<C, &State<&dEngineTotalTime>>("TQor_EngineOptions.dEngineTotalTime"),
  };
  // Adding or dropping a row stops the build until this number is changed too, so a row cannot
  // vanish unnoticed in a merge.
  static_assert(std::tuple_size_v<decltype(Rows)> == 60);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

// dynamic_cast turns a null pointer into null, so having no engine and having one of another class
// give the same nil.
TEngine* RootsEngine() { return dynamic_cast<TEngine*>(ScriptBindingRoots().Engine()); }

const TScriptBindingUnit& EngineControlBindingUnit() {
  // Built on the first call, so no static initialization order matters, and the reference stays
  // valid until the program ends. The classes are listed as functions, so listing them does not
  // yet build their descriptors.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Engine", "Qor_EngineControl", EngineControlRows(),
      {&TEngine::StaticScriptClass, &TEngineOptionsClass::StaticScriptClass},
      &RegisterBindingUnit<&EngineControlBindingUnit>);
  return Unit;
}

}  // namespace qorvex
