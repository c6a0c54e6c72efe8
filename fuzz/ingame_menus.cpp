// Arbitrary bytes as a map's in-game menu entry, read into a list whose owner page has no fonts;
// then lookups, state changes whose scripts a stand-in target only counts, a skin switch, the
// menus' drawn states and Clear. No crash, no unbounded allocation, at most the list's cap of menus.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "core/memory_stream.h"
#include "core/script_event.h"
#include "gui/ingame_menu_list.h"

namespace qorvex::fuzz_target::ingame_menus {

namespace {

class CountingTarget : public qorvex::TScriptEventTarget {
 public:
  void SetEventObject(qorvex::TObject* Sender) override { sender = Sender; }
  void RunScript(std::string_view) override {
    if (sender == nullptr) std::abort();
    ++runs;
  }
  qorvex::TObject* sender = nullptr;
  int runs = 0;
};

}  // namespace

int TestOneInput(const uint8_t* data, size_t size) {
  CountingTarget Target;
  qorvex::SetScriptEventTarget(&Target);
  {
    qorvex::TMemoryStream Input(data, static_cast<int64_t>(size));
    qorvex::TMenuManager_Base Page(nullptr);
    qorvex::TQorvex_IngameMenuList List(&Page, nullptr);
    List.LoadFromStream(Input);
    if (List.Count() > qorvex::TQorvex_IngameMenuList::kMaxMenus) std::abort();
    for (int32_t Index = 0; Index < List.Count() && Index < 8; ++Index) {
      const qorvex::TQorvex_CustomIngameMenu* Menu = List.Item(Index, false);
      const int32_t First = List.IndexOf(Menu->MenuID());
      if (First < 0 || First > Index || List.Item(Menu->MenuID(), true) != List.Item(First, false)) std::abort();
      List.ChangeMenuState(Menu->MenuID(), Index, 1, 2, (Index & 1) != 0);
    }
    List.SwitchToSkin("skin2");
    // A menu record's scripts ran against the stand-in: every root is bare, so a menu has a
    // drawn state exactly when it has no Render script, and the same one each time.
    std::string State, Again;
    for (int32_t Index = 0; Index < List.Count() && Index < 8; ++Index) {
      const qorvex::TQorvex_CustomIngameMenu* Menu = List.Item(Index, false);
      State.clear();
      Again.clear();
      const bool Drawn = Menu->AppendDrawnState(1, State);
      if (Drawn != Menu->RenderScript.empty()) std::abort();
      if (Drawn && (!Menu->AppendDrawnState(1, Again) || Again != State)) std::abort();
    }
    List.Clear();
    if (List.Count() != 0) std::abort();
  }
  qorvex::FlushFreedGuiObjects();
  qorvex::SetScriptEventTarget(nullptr);
  return 0;
}

}  // namespace qorvex::fuzz_target::ingame_menus
