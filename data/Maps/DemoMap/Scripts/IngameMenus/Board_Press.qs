// The board's button: one press more, shared with the other players.
unit Board_Press;

uses System, Qor_IngameMenu;

var
  List: TQor_IngameMenuList;
  Menu: TQor_IngameMenu;
  Presses, State2, State3: integer;

begin
  List := Qor_IngameMenu_List_GetList;
  Menu := List.Item(1, True);
  Menu.GetMenuState(Presses, State2, State3);
  List.ChangeMenuState(1, Presses + 1, 0, 0, True);
end.
