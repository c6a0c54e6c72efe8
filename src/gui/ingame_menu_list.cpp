/*
 * Owns the menus of a map, rebuilds them from a stream and carries state changes both ways:
 * ChangeMenuState goes down to the menu found by its ID, and a menu's own request comes back up
 * through DoStateChange to OnStateChange. A menu's script can change the list in the middle of
 * such a call, so Clear empties Items before it releases anything.
 */
#include "gui/ingame_menu_list.h"

#include <algorithm>
#include <utility>

#include "core/stream_reader.h"

namespace qorvex {

TQorvex_IngameMenuList::TQorvex_IngameMenuList(const TMenuManager_Base* Owner, TQorSound_Specturm* Spectrum)
    : owner_(Owner), spectrum_(Spectrum) {}

TQorvex_IngameMenuList::~TQorvex_IngameMenuList() { Clear(); }

TQorvex_CustomIngameMenu& TQorvex_IngameMenuList::Add(const TMenuManager_Base* Owner) {
  auto Menu = std::make_unique<TQorvex_CustomIngameMenu>(Owner, spectrum_);
  // The handler keeps a plain pointer to this list, so no menu may raise it once the list is gone.
  Menu->OnStateRequest = [this](TObject* Sender, uint8_t Kind, int32_t MenuID, int32_t State1, int32_t State2,
                                int32_t State3) { DoStateChange(Sender, Kind, MenuID, State1, State2, State3); };
  Items.push_back(std::move(Menu));
  return *Items.back();
}

void TQorvex_IngameMenuList::Clear() {
  std::vector<std::unique_ptr<TQorvex_CustomIngameMenu>> Removed;
  // With Items emptied first, a nested Clear finds nothing to release twice, and a menu added
  // meanwhile is not caught by this loop.
  Removed.swap(Items);
  for (std::unique_ptr<TQorvex_CustomIngameMenu>& Menu : Removed) {
    Menu->Detach();
    FreeWhenGuiIdle(std::move(Menu));
  }
}

int32_t TQorvex_IngameMenuList::IndexOf(int32_t MenuID) const {
  for (int32_t Index = 0; Index < Count(); ++Index) {
    if (Items[static_cast<size_t>(Index)]->MenuID() == MenuID) return Index;
  }
  return -1;
}

TQorvex_CustomIngameMenu* TQorvex_IngameMenuList::Item(int32_t Index, bool ByID) const {
  const int32_t Position = ByID ? IndexOf(Index) : Index;
  if (Position < 0 || Position >= Count()) return nullptr;
  return Items[static_cast<size_t>(Position)].get();
}

bool TQorvex_IngameMenuList::Contains(const TQorvex_CustomIngameMenu* Menu) const {
  return std::any_of(Items.begin(), Items.end(), [Menu](const auto& Listed) { return Listed.get() == Menu; });
}

void TQorvex_IngameMenuList::ChangeMenuState(int32_t MenuID, int32_t State1, int32_t State2, int32_t State3,
                                             bool Notify) {
  TQorvex_CustomIngameMenu* Menu = Item(MenuID, true);
  if (Menu == nullptr) return;
  // The menu outlives its own script run (it is freed at the next flush at the earliest).
  Menu->ChangeMenuState(State1, State2, State3);
  // Contains compares addresses only; a menu that its script has removed from the list gets no
  // SetMenuState.
  if (Notify && Contains(Menu)) Menu->SetMenuState(State1, State2, State3);
}

void TQorvex_IngameMenuList::SwitchToSkin(const std::string& Name) {
  for (int32_t Index = 0; Index < Count(); ++Index) Items[static_cast<size_t>(Index)]->SwitchToSkin(Name);
}

void TQorvex_IngameMenuList::LoadFromStream(TStream& Stream) {
  TStreamReader Reader(Stream);
  // Too short a stream leaves the present menus alone, whereas a readable but different version
  // still clears them.
  if (Reader.BytesLeft() < 4) return;
  const int32_t Version = Reader.ReadInt32();
  Clear();
  if (Version != kListVersion) return;
  const int32_t Wanted = Reader.ReadInt32();
  // Only the upper end is capped: 5000 becomes 4096, while -5 stays and the loop below makes no
  // pass.
  const int32_t Menus = std::min(Wanted, kMaxMenus);
  for (int32_t Index = 0; Index < Menus; ++Index) Add(owner_).LoadFromStream(Reader);
}

void TQorvex_IngameMenuList::DoStateChange(TObject* /*Sender*/, uint8_t Kind, int32_t MenuID, int32_t State1,
                                           int32_t State2, int32_t State3) {
  if (OnStateChange) OnStateChange(this, Kind, MenuID, State1, State2, State3);
}

}  // namespace qorvex
