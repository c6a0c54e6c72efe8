/*
 * Binds the position of a level object and the building of collision data for scripts. The
 * position is read from the field but written through the object's setter, so that a change takes
 * effect on what depends on it.
 */
#include "scriptbindings/level_binding_units.h"

#include <array>

#include "level/collision_walks.h"
#include "level/level_object.h"

namespace qorvex {

namespace {

// The singles widened to doubles and compared with the stored position: a change rebuilds.
void SetPosition(TLevel_Object& Self, float X, float Y, float Z) { Self.SetPosition({X, Y, Z}); }
// Wraps the free function CreateCollision under another name, so that the call inside cannot be
// confused with the wrapper itself.
void CreateSubtreeCollision(TLevel_Object& Self) { CreateCollision(Self); }

std::vector<TScriptBindingRow> LevelObjectRows() {
  const std::array Rows{
      Getter<&TLevel_Object::Position>("TLevel_Object.GetPosition"),
      Method<&SetPosition>("TLevel_Object.SetPosition", "X, Y, Z"),
      Method<&CreateSubtreeCollision>("TLevel_Object.CreateCollision"),
  };
  // Must match the number of rows above, or the build stops.
  static_assert(std::tuple_size_v<decltype(Rows)> == 3);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& LevelObjectBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Object", "Qor_Level_Object",
                                       LevelObjectRows(), {&TLevel_Object::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelObjectBindingUnit>);
  return Unit;
}

}  // namespace qorvex
