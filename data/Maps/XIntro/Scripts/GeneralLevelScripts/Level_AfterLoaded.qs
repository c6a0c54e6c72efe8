// Runs once the intro map has been loaded: the intro plays until Escape, Enter or Space is held
// or IntroSeconds of game time have passed, then hands over to the main menu.
unit Level_AfterLoaded;

uses System, Qor_ScriptManager, Qor_GlobalVariables;

const
  IntroSeconds: single = 30.0;
  MenuState: integer = 2;

// True while one of the keys that end the intro is held.
function EndKeyHeld: boolean;
begin
  result := GetGlobalVarB('Player.ButtonsPressed.27') or GetGlobalVarB('Player.ButtonsPressed.13') or
    GetGlobalVarB('Player.ButtonsPressed.32');
end;

var
  Start: single;
begin
  Start := Qor_ScriptManager_GetTotalTime;
  while (EndKeyHeld = False) and (Qor_ScriptManager_GetTotalTime - Start < IntroSeconds) do
    Qor_ScriptManager_WaitForNextFrame;
  // A request made while the start-up still holds the render mode is ignored: ask until it holds.
  Qor_ScriptManager_SetRenderState(MenuState);
  while Qor_ScriptManager_GetRenderState <> MenuState do
  begin
    Qor_ScriptManager_WaitForNextFrame;
    Qor_ScriptManager_SetRenderState(MenuState);
  end;
end.
