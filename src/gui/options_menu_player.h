#pragma once
// TMenuManager_OptionsMenu_Player: the Player page of the options window (name, player model and
// its preview).
#include "gui/options_menu_page.h"

namespace qorvex {

class TMenuManager_OptionsMenu_Player : public TMenuManager_OptionsMenuPage {
 public:
  explicit TMenuManager_OptionsMenu_Player(const TMenuManager_Base* Owner) : TMenuManager_OptionsMenuPage(Owner) {}

  void BuildPage() override {}
};

}  // namespace qorvex
