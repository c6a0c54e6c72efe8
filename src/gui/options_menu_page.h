#pragma once
// TMenuManager_OptionsMenuPage: the base of the six pages of the options window. Each page builds
// its controls into its page root, a plain GUI object of the window that the options menu shows
// while the page's tab is chosen; CreateForm still builds into the menus root.
//
// Rows of the pages' lists may be changed by map scripts at any time (captions, sub-items,
// ItemIndex without a selection event): pages read them with checked access (GetItem,
// SubItems.TextOrEmpty) and keep no item across events by a bare pointer.
#include <cstdint>

#include "gui/menu_manager_base.h"
#include "gui/text_align.h"

namespace qorvex {

class TMenuManager_OptionsMenuPage : public TMenuManager_Base {
 public:
  using TMenuManager_Base::TMenuManager_Base;

  // Builds the page's controls into PageRoot; once, by the options menu.
  virtual void BuildPage() = 0;

  // The page root, a child of the options window (which the GUI tree owns); set by the options
  // menu before it builds the page, nil before.
  TDGL_Framework_GUIObject* PageRoot = nullptr;
};

}  // namespace qorvex
