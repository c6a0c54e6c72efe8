#pragma once
// TQorvex_IngameMenuList: the in-game menus of the loaded map, the game layer's TIngameMenus.
// Made by the menu manager with its main-menu page (whose shared objects every menu copies) and
// its spectrum display.
//
// The map's "ingamemenus" entry (integers little-endian int32):
//   list version (only 1 is read), count, then count menu records:
//   record version (1 or 2), MenuID, Width, Height, CreateScript, RenderScript, StateChangeScript
//   (each int32 length + bytes), version 2 only: BackgroundColor as four singles R, G, B, A.
// A record of another version leaves a menu with the defaults; the next record follows its
// version. A count below 1 adds nothing; at most kMaxMenus menus are added and the rest of the
// entry is not read. A count beyond the records present adds menus with the defaults. A string
// longer than the bytes left is empty and ends the stream.
//
// Lifetime. Menus that Clear (or a new LoadFromStream) removes while anything runs (gui_lifetime.h)
// leave the list at once, closing their handles and freeing their roots, and are destroyed at
// the next FlushFreedGuiObjects(); otherwise they are destroyed at once. Every walk over the menus
// goes by index and rereads Count, since a menu's script may clear the list.
//
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/script_object.h"
#include "gui/custom_ingame_menu.h"

namespace qorvex {

class TQorvex_IngameMenuList : public TObject, public TIngameMenus, public TScriptObject {
  QORVEX_SCRIPT_CLASS("TQor_IngameMenuList", nullptr)

 public:
  static constexpr int32_t kListVersion = 1;
  static constexpr int32_t kMaxMenus = 4096;

  // Owner: the page the menus copy from (not owned; nil: none). Spectrum: drawn over each menu
  // (not owned; nil: none).
  TQorvex_IngameMenuList(const TMenuManager_Base* Owner, TQorSound_Specturm* Spectrum);
  // Clear, then the list.
  ~TQorvex_IngameMenuList() override;

  // A new menu with Owner, its state requests going to DoStateChange, appended.
  TQorvex_CustomIngameMenu& Add(const TMenuManager_Base* Owner);
  void Clear() override;
  int32_t Count() const override { return static_cast<int32_t>(Items.size()); }
  // The position of the first menu with that ID; -1 when none.
  int32_t IndexOf(int32_t MenuID) const override;
  // ByID: the first menu with ID Index; else the menu at position Index. Nil when none.
  TQorvex_CustomIngameMenu* Item(int32_t Index, bool ByID) const;
  TIngameMenu* Item(int32_t Index) const override { return Item(Index, false); }
  // The menu with that ID: its ChangeMenuState, then, with Notify and while it is still listed,
  // its SetMenuState. An unknown ID does nothing.
  void ChangeMenuState(int32_t MenuID, int32_t State1, int32_t State2, int32_t State3,
                       bool Notify) override;
  void SwitchToSkin(const std::string& Name) override;
  void LoadFromStream(TStream& Stream) override;
  // The menus' state requests: raises OnStateChange(the list, Kind, MenuID, ...).
  void DoStateChange(TObject* Sender, uint8_t Kind, int32_t MenuID, int32_t State1, int32_t State2,
                     int32_t State3);

  std::vector<std::unique_ptr<TQorvex_CustomIngameMenu>> Items;

 private:
  bool Contains(const TQorvex_CustomIngameMenu* Menu) const;

  const TMenuManager_Base* owner_;
  TQorSound_Specturm* spectrum_;
};

}  // namespace qorvex
