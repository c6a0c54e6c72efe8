// The binding units of the engine object, its camera, its bots, the player and the in-game menus
// (engine_control_unit.cpp, camera_unit.cpp, bots_unit.cpp, player_unit.cpp, ingame_menu_unit.cpp).
#pragma once

#include "scriptbindings/binding_unit.h"

namespace qorvex {

class TQorvexEngine_MultiPlayerGame;

// The roots' engine when it is the top engine class (script class "TQor_Engine"); else nil.
TQorvexEngine_MultiPlayerGame* RootsEngine();

// "Qor_EngineControl": the engine object (TQor_Engine) and the process-wide engine options
// (TQor_EngineOptions, a class no object has).
const TScriptBindingUnit& EngineControlBindingUnit();
// "Qor_Level_Camera": the engine's first-person camera and its Bezier path.
const TScriptBindingUnit& CameraBindingUnit();
// "Qor_Bots": the game layer's bot list (TQor_BotList) and its bots (TQor_Bot): route position,
// waiting, the run decision and the steering flags of a script that takes over a bot's steps.
const TScriptBindingUnit& BotsBindingUnit();
// "Qor_Player": the local player's body (TQor_Player; bots derive from it): position, view,
// motion, size and volumes, model name, floor material, speeds and the server-priority flag.
const TScriptBindingUnit& PlayerBindingUnit();
// "Qor_IngameMenu": the game layer's in-game menu list (TQor_IngameMenuList) and its menus
// (TQor_IngameMenu): look-ups, state, root, size, script names and skin.
const TScriptBindingUnit& IngameMenuBindingUnit();

}  // namespace qorvex
