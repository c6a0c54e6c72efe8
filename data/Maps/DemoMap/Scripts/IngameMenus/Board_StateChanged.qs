// The board's state changed: the counter shows the presses. The menu is the event object.
unit Board_StateChanged;

uses System, Qor_GUI, Qor_IngameMenu, Qor_ScriptManager;

var
  Menu: TQor_IngameMenu;
  Root: TQor_GUI_Object;
  Count: TQor_GUI_Label;
  Presses, State2, State3: integer;

begin
  Menu := Qor_ScriptManager_GetEventObject;
  Menu.GetMenuState(Presses, State2, State3);
  Root := Menu.GetRootObject;
  Count := Root.GetObjectN('Count');
  Count.SetCaption('Button presses: ' + IntToStr(Presses));
end.
