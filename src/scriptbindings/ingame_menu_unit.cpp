/*
 * Gives scripts access to the in-game menu list and the menus in it. A script first fetches the
 * list through a free routine that asks the engine anew at each call, then takes a menu from it by
 * index or ID and works on that menu. The functions here are thin and keep no state: they pass the
 * call on to the list or menu, which holds the data. A table pairs each script name with its
 * function or field, and the binding unit at the end carries that table together with the script
 * classes of both types.
 */
#include <array>

#include "engine/engine_game.h"
#include "gui/ingame_menu_list.h"
#include "scriptbindings/binding_roots.h"
#include "scriptbindings/engine_binding_units.h"

namespace qorvex {

namespace {

using TList = TQorvex_IngameMenuList;
using TMenu = TQorvex_CustomIngameMenu;

// The game layer's in-game menu list when the menus made it; nil otherwise (no engine, or the
// engine's empty list of a program without menus).
TList* GetList() {
  // A null engine pointer and an engine that is not a TQorvexEngine_Game both give null here, so
  // the single test below covers both.
  auto* Engine = dynamic_cast<TQorvexEngine_Game*>(ScriptBindingRoots().Engine());
  // The cast goes through a pointer because a failed dynamic_cast to a pointer yields null, while
  // one to a reference would throw std::bad_cast.
  return Engine == nullptr ? nullptr : dynamic_cast<TList*>(&Engine->IngameMenus());
}

// TQor_IngameMenuList. The list operations may run state-change scripts, which may clear it.
int32_t Count(TList& Self) { return Self.Count(); }
TMenu* Item(TList& Self, int32_t Index, bool ByID) { return Self.Item(Index, ByID); }
int32_t IndexOf(TList& Self, int32_t MenuID) { return Self.IndexOf(MenuID); }
// Named apart from the menu's ChangeMenuState below, since the rows take each function's address
// as a template argument and an overloaded name would be ambiguous there.
void ChangeListState(TList& Self, int32_t MenuID, int32_t State1, int32_t State2, int32_t State3, bool Notify) {
  // This is the last use of Self. A state-change script run inside the call may clear the list, so
  // code added after it could not rely on menus looked up before.
  Self.ChangeMenuState(MenuID, State1, State2, State3, Notify);
}
void SwitchListSkin(TList& Self, TStoredText Skin) { Self.SwitchToSkin(Skin.Text); }

// TQor_IngameMenu.
void ChangeMenuState(TMenu& Self, int32_t State1, int32_t State2, int32_t State3) {
  Self.ChangeMenuState(State1, State2, State3);
}
void SetMenuState(TMenu& Self, int32_t State1, int32_t State2, int32_t State3) {
  Self.SetMenuState(State1, State2, State3);
}
// Hands back three values through var parameters, by position: states 2, 0, 1 arrive as State1 =
// 2, State2 = 0 and State3 = 1.
void GetMenuState(TMenu& Self, TVar<int32_t>& State1, TVar<int32_t>& State2, TVar<int32_t>& State3) {
  State1.Set(Self.State1);
  State2.Set(Self.State2);
  State3.Set(Self.State3);
}
TDGL_Framework_GUIObject* GetRootObject(TMenu& Self) { return Self.MenuRoot(); }
int32_t GetMenuID(TMenu& Self) { return Self.MenuID(); }
int32_t GetMenuWidth(TMenu& Self) { return Self.Width(); }
int32_t GetMenuHeight(TMenu& Self) { return Self.Height(); }
void SwitchMenuSkin(TMenu& Self, TStoredText Skin) { Self.SwitchToSkin(Skin.Text); }

// Method rows bind a function above, whose first parameter is the object the script calls on; the
// text after the script name lists the remaining parameters in order. Getter and Setter rows bind
// a menu field directly through its member pointer.
std::vector<TScriptBindingRow> IngameMenuRows() {
  using M = TMenu;
  const std::array Rows{
      Free<&GetList>("Qor_IngameMenu_List_GetList"),
      Method<&Count>("TQor_IngameMenuList.Count"),
      Method<&Item>("TQor_IngameMenuList.Item", "Index, ByID"),
      Method<&IndexOf>("TQor_IngameMenuList.IndexOf", "MenuID"),
      Method<&ChangeListState>("TQor_IngameMenuList.ChangeMenuState", "MenuID, State1, State2, State3, Notify"),
      Method<&SwitchListSkin>("TQor_IngameMenuList.SwitchToSkin", "Skin"),
      Method<&ChangeMenuState>("TQor_IngameMenu.ChangeMenuState", "State1, State2, State3"),
      Method<&SetMenuState>("TQor_IngameMenu.SetMenuState", "State1, State2, State3"),
      Method<&GetMenuState>("TQor_IngameMenu.GetMenuState", "State1, State2, State3"),
      Method<&GetRootObject>("TQor_IngameMenu.GetRootObject"),
      Method<&GetMenuID>("TQor_IngameMenu.GetMenuID"),
      Method<&GetMenuWidth>("TQor_IngameMenu.GetMenuWidth"),
      Method<&GetMenuHeight>("TQor_IngameMenu.GetMenuHeight"),
      Getter<&M::CreateScript>("TQor_IngameMenu.GetEvent_Create"),
      Setter<&M::CreateScript>("TQor_IngameMenu.SetEvent_Create", "Name"),
      Getter<&M::RenderScript>("TQor_IngameMenu.GetEvent_Render"),
      Setter<&M::RenderScript>("TQor_IngameMenu.SetEvent_Render", "Name"),
      Getter<&M::StateChangeScript>("TQor_IngameMenu.GetEvent_StateChange"),
      Setter<&M::StateChangeScript>("TQor_IngameMenu.SetEvent_StateChange", "Name"),
      Method<&SwitchMenuSkin>("TQor_IngameMenu.SwitchToSkin", "Skin"),
  };
  // The array's size is deduced from its rows, so adding or dropping one stops the build until
  // this count is changed as well.
  static_assert(std::tuple_size_v<decltype(Rows)> == 20);
  return {Rows.begin(), Rows.end()};
}

}  // namespace

const TScriptBindingUnit& IngameMenuBindingUnit() {
  // The two names differ in form, plural "IngameMenus" and singular "IngameMenu", so neither can
  // be derived from the other.
  static const TScriptBindingUnit Unit("Qor_Script_inc_IngameMenus", "Qor_IngameMenu", IngameMenuRows(),
                                       {&TList::StaticScriptClass, &TMenu::StaticScriptClass},
                                       &RegisterBindingUnit<&IngameMenuBindingUnit>);
  return Unit;
}

}  // namespace qorvex
