#pragma once
// TMenuManager_OptionsMenu_Input: the Input page of the options window (the key assignment list
// and the key capture panel, which the options window centres in the page).
#include "gui/options_menu_page.h"

namespace qorvex {

class TMenuManager_OptionsMenu_Input : public TMenuManager_OptionsMenuPage {
 public:
  using TMenuManager_OptionsMenuPage::TMenuManager_OptionsMenuPage;

  void BuildPage() override {}
  void CenterCapturePanel() {}
};

}  // namespace qorvex
