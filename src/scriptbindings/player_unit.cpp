/*
 * Gives scripts the local player's actor and the routines that act on it. A script first calls
 * GetPlayer, which finds the actor through the engine in the binding roots, and passes the result
 * as Self to the other routines. Plain fields are read and written directly through Getter and
 * Setter rows, while sizes, the skin name and movement go through methods of the actor.
 * TranslatePlayer is the one routine that also reaches past the actor, to the engine's camera.
 */
#include <array>

#include "engine/camera.h"
#include "engine/engine_actor.h"
#include "engine/engine_player.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/engine_binding_units.h"

namespace qorvex {

namespace {

using TActor = TEngine_Actor;

// The roots' engine with a player layer; nil without one.
TQorvexEngine_Player* PlayerEngine() {
  // The cast gives nil both when there is no engine and when the engine has no player layer, so
  // callers need a single test.
  return dynamic_cast<TQorvexEngine_Player*>(ScriptBindingRoots().Engine());
}

// The local player's own actor, which lives as long as the engine; nil without one.
TActor* GetPlayer() {
  TQorvexEngine_Player* Engine = PlayerEngine();
  return Engine == nullptr ? nullptr : &Engine->PlayerActor();
}

void CalculateBoundsCube(TActor& Self) { Self.CalculateBoundsCube(); }
void SetBoundsCubeSize(TActor& Self) { Self.SetBoundsCubeSize(); }
// The engine's camera goes to the new eye point at once; the volumes stay where they were.
void TranslatePlayer(TActor& Self, float X, float Y, float Z) {
  Self.Translate(X, Y, Z);
  if (TQorvexEngine_Player* Engine = PlayerEngine()) {
    TDGL_Framework_Camera& Camera = Engine->Camera();
    // Position is read after Translate, so the camera gets the resulting point and not the offset
    // X, Y, Z. Without a player engine only the actor moves.
    Camera.SetPosition(Self.Position);
    Camera.ResetCalcPosition();
  }
}
// Unlike TranslatePlayer, this leaves the camera alone.
void RotatePlayer(TActor& Self, float X, float Y, float Z) { Self.Rotate(X, Y, Z); }
// The name is stored only: no path is made from it.
void SetSkinName(TActor& Self, TStoredText Name) { Self.SetSkinName(Name.Text); }
// One wrapper serves the three size methods: Op is fixed at compile time, and the script's float
// widens to the double it takes. SetSize<&A::SetHeight> calls SetHeight on Self.
template <void (TActor::*Op)(double)>
void SetSize(TActor& Self, float Value) {
  (Self.*Op)(Value);
}

std::vector<TScriptBindingRow> PlayerRows() {
  using A = TActor;
  // The strings are the names that scripts see, so their exact spelling is part of the script
  // interface.
  const std::array Rows{
      Free<&GetPlayer>("Qor_Player_GetPlayer"),
      Method<&CalculateBoundsCube>("TQor_Player.CalulateBoundsCube"),
      Method<&SetBoundsCubeSize>("TQor_Player.SetBoundsCubeSize"),
      Method<&TranslatePlayer>("TQor_Player.TranslatePlayer", "X, Y, Z"),
      Method<&RotatePlayer>("TQor_Player.RotatePlayer", "X, Y, Z"),
      Getter<&A::Position>("TQor_Player.GetPosition"),
      Setter<&A::Position>("TQor_Player.SetPosition"),
      Getter<&A::ViewDirection>("TQor_Player.GetViewDirection"),
      Setter<&A::ViewDirection>("TQor_Player.SetViewDirection"),
      Getter<&A::MoveVector>("TQor_Player.GetMoveVector"),
      Setter<&A::MoveVector>("TQor_Player.SetMoveVector"),
      Getter<&A::SkinName>("TQor_Player.GetSkinName"),
      Method<&SetSkinName>("TQor_Player.SetSkinName", "Name"),
      Getter<&A::Width>("TQor_Player.GetPlayerWidth"),
      Method<&SetSize<&A::SetWidth>>("TQor_Player.SetPlayerWidth", "Value"),
      Getter<&A::Height>("TQor_Player.GetPlayerHeight"),
      Method<&SetSize<&A::SetHeight>>("TQor_Player.SetPlayerHeight", "Value"),
      Getter<&A::Depth>("TQor_Player.GetPlayerDepth"),
      Method<&SetSize<&A::SetDepth>>("TQor_Player.SetPlayerDepth", "Value"),
      Getter<&A::WalkOnMaterial>("TQor_Player.GetWalkOnMeterial"),
      Setter<&A::WalkOnMaterial>("TQor_Player.SetWalkOnMeterial", "Name"),
      Getter<&A::WalkOnMatType, AsByte>("TQor_Player.GetWalkOnMatType"),
      Setter<&A::WalkOnMatType, AsByte>("TQor_Player.SetWalkOnMatType", "Code"),
      Getter<&A::PlayerSpeed>("TQor_Player.GetPlayerSpeed"),
      Setter<&A::PlayerSpeed>("TQor_Player.SetPlayerSpeed"),
      Getter<&A::WalkSpeed>("TQor_Player.GetPlayerWalkSpeed"),
      Setter<&A::WalkSpeed>("TQor_Player.SetPlayerWalkSpeed"),
      // Stored negated, passed as stored.
      Getter<&A::JumpSpeed>("TQor_Player.GetPlayerJumpSpeed"),
      Setter<&A::JumpSpeed>("TQor_Player.SetPlayerJumpSpeed"),
      Getter<&A::SpeedUp>("TQor_Player.GetPlayerSpeedUp"),
      Setter<&A::SpeedUp>("TQor_Player.SetPlayerSpeedUp"),
      Getter<&A::ServerPriority>("TQor_Player.GetPlayerServerPriority"),
      Setter<&A::ServerPriority>("TQor_Player.SetPlayerServerPriority"),
  };
  // GetPlayer, 4 actions and 14 pairs of getter and setter: 1 + 4 + 28 = 33.
  static_assert(std::tuple_size_v<decltype(Rows)> == 33);
  // Two iterators in braces pick the vector's range constructor, which copies the rows out of the
  // local array.
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& PlayerBindingUnit() {
  // A local static: the rows are built on the first call, and later calls return the same unit.
  static const TScriptBindingUnit Unit("Qor_Script_inc_Player", "Qor_Player", PlayerRows(),
                                       {&TActor::StaticScriptClass},
                                       &RegisterBindingUnit<&PlayerBindingUnit>);
  return Unit;
}

}  // namespace qorvex
