#pragma once
// TMenuManager_OptionsMenu_Video: the Video page of the options window (display mode, gamma,
// field of view). The options window refreshes its field of view when it opens and when the
// Video tab is chosen.
#include "gui/options_menu_page.h"

namespace qorvex {

class TMenuManager_OptionsMenu_Video : public TMenuManager_OptionsMenuPage {
 public:
  explicit TMenuManager_OptionsMenu_Video(const TMenuManager_Base* Owner) : TMenuManager_OptionsMenuPage(Owner) {}

  void BuildPage() override {}
  virtual void RefreshFieldOfView() {}
};

}  // namespace qorvex
