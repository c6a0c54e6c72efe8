/*
 * Defines binding units that declare script classes but bring no routines: the row list of each is
 * empty. Every function here builds its unit on the first call and returns a reference to that
 * same object from then on. Each also passes on a registration function instantiated with its own
 * address, which ties the registration to that one unit.
 */
#include "scriptbindings/level_binding_units.h"

#include "level/fog.h"
#include "level/level_object.h"
#include "level/object_list.h"
#include "level/polygon.h"
#include "level/portal.h"
#include "level/portal_list.h"
#include "level/root_object.h"
#include "level/simple_object.h"

namespace qorvex {

const TScriptBindingUnit& LevelRootBindingUnit() {
  // A function-local static is constructed once, even when first calls come from several threads,
  // and lives until the program ends, so callers may keep the reference.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level_Root", "Qor_Level_Root", {},
      {&TLevel_RootObject::StaticScriptClass, &TLevel_ObjectList::StaticScriptClass},
      &RegisterBindingUnit<&LevelRootBindingUnit>);
  return Unit;
}

const TScriptBindingUnit& LevelObjectBindingUnit() {
  // The empty braces stand for the row list; the class list follows it.
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Object", "Qor_Level_Object", {},
                                       {&TLevel_Object::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelObjectBindingUnit>);
  return Unit;
}

const TScriptBindingUnit& LevelSimpleObjectBindingUnit() {
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level_SimpleObject", "Qor_Level_SimpleObject", {},
      {&TLevel_SimpleObject::StaticScriptClass},
      &RegisterBindingUnit<&LevelSimpleObjectBindingUnit>);
  return Unit;
}

const TScriptBindingUnit& LevelPolygonBindingUnit() {
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Polygon", "Qor_Level_Polygon", {},
                                       {&TLevel_Polygon::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelPolygonBindingUnit>);
  return Unit;
}

const TScriptBindingUnit& LevelBindingUnit() {
  // The portal list's class belongs to this unit, while the class of a single portal is declared
  // by LevelPortalBindingUnit.
  static const TScriptBindingUnit Unit(
      "Qor_Script_inc_Level", "Qor_Level", {},
      {&TLevel_Fog::StaticScriptClass, &TLevel_PortalList::StaticScriptClass},
      &RegisterBindingUnit<&LevelBindingUnit>);
  return Unit;
}

const TScriptBindingUnit& LevelPortalBindingUnit() {
  // The first name ends in "Portal" and the second in "Portals"; both are passed as literals, so a
  // change to one does not carry over to the other.
  static const TScriptBindingUnit Unit("Qor_Script_inc_Level_Portal", "Qor_Level_Portals", {},
                                       {&TLevel_Portal::StaticScriptClass},
                                       &RegisterBindingUnit<&LevelPortalBindingUnit>);
  return Unit;
}

}  // namespace qorvex
