// Builds the board of in-game menu 1 on the menu's root: the press counter and the button that
// counts. The menu is the event object.
unit Board_Create;

uses System, Qor_GUI, Qor_IngameMenu, Qor_ScriptManager;

var
  Menu: TQor_IngameMenu;
  Root: TQor_GUI_Object;
  Count: TQor_GUI_Label;
  Press: TQor_GUI_Button;

begin
  Menu := Qor_ScriptManager_GetEventObject;
  Root := Menu.GetRootObject;
  Count := Qor_GUI_Create_Label(Root);
  Count.SetName('Count');
  Count.SetCaption('Button presses: 0');
  Count.SetLeft(16.0);
  Count.SetTop(40.0);
  Count.SetWidth(224.0);
  Count.SetHeight(40.0);
  Press := Qor_GUI_Create_Button(Root);
  Press.SetName('Press');
  Press.SetCaption('Press');
  Press.SetLeft(64.0);
  Press.SetTop(140.0);
  Press.SetWidth(128.0);
  Press.SetHeight(60.0);
  Press.Event_SetClick('IngameMenus.Board_Press');
end.
