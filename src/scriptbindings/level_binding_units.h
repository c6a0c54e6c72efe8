// The binding units of the level's script classes, one file each (level_root_unit.cpp ...,
// path_nodes_unit.cpp).
// Each declares the classes its script unit names; units whose routines are not built yet carry
// their classes and no rows, so that scripts can name the types and other units can use them as
// bases and parameter types.
#pragma once

#include "scriptbindings/binding_unit.h"

namespace qorvex {

// "Qor_Level_Root": TLevel_RootObject, TLevel_Children.
const TScriptBindingUnit& LevelRootBindingUnit();
// "Qor_Level_Object": TLevel_Object.
const TScriptBindingUnit& LevelObjectBindingUnit();
// "Qor_Level_Cube": TLevel_Cube.
const TScriptBindingUnit& LevelCubeBindingUnit();
// "Qor_Level_Smoke": TLevel_Smoke (TSmokeGenerator).
const TScriptBindingUnit& LevelSmokeBindingUnit();
// "Qor_Level_SimpleObject": TLevel_SimpleObject.
const TScriptBindingUnit& LevelSimpleObjectBindingUnit();
// "Qor_Level_Polygon": TLevel_Polygon.
const TScriptBindingUnit& LevelPolygonBindingUnit();
// "Qor_Level": TQor_Level (TLevel), TQor_Level_Room (TLevelRoom), TQor_Level_Fog (TLevel_Fog),
// TLevel_PortalList.
const TScriptBindingUnit& LevelBindingUnit();
// "Qor_Level_Portals": TLevel_Portal.
const TScriptBindingUnit& LevelPortalBindingUnit();
// "Qor_Level_Light": TLevel_Light.
const TScriptBindingUnit& LevelLightBindingUnit();
// "Qor_Level_SoundErmitter": TLevel_SoundErmitter.
const TScriptBindingUnit& LevelSoundErmitterBindingUnit();
// "Qor_PathNodes": the level's path-node root (TLevel_PathNodeList, a plain node) and its path
// nodes (TLevel_PathNode): settings, script tags and links.
const TScriptBindingUnit& PathNodesBindingUnit();

}  // namespace qorvex
