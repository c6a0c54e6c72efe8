#pragma once
// TMenuManager_OptionsMenu_Render: the Render page of the options window (texture and reflection
// switches, qualities, filters). The options window refreshes it when it opens and when the
// Render tab is chosen.
#include "gui/options_menu_page.h"

namespace qorvex {

class TMenuManager_OptionsMenu_Render : public TMenuManager_OptionsMenuPage {
 public:
  using TMenuManager_OptionsMenuPage::TMenuManager_OptionsMenuPage;

  void BuildPage() override {}
  virtual void RefreshRender() {}
};

}  // namespace qorvex
