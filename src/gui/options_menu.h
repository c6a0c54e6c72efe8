#pragma once
// TMenuManager_OptionsMenu: the options window, 640 x 430, with a row of six tab buttons, one
// page root per tab at (20, 55), 600 x 340, and the Apply button, which the menu manager wires
// to close the window. Every page applies its values at once; "config.ini" is written when the
// viewer ends.
//
// The window owns the six page objects: made in the order Video, Render, Input, Player, Audio,
// HUD, built in the order Video, Render, Audio, Player, Input, HUD, freed in the order Audio,
// Player, Input, Video, Render, HUD. Tab k shows page root k; only one root is visible at a time.
#include <array>
#include <cstdint>
#include <memory>

#include "gui/menu_manager_base.h"

namespace qorvex {

class TMenuManager_OptionsMenu_Audio;
class TMenuManager_OptionsMenu_HUD;
class TMenuManager_OptionsMenu_Input;
class TMenuManager_OptionsMenu_Player;
class TMenuManager_OptionsMenu_Render;
class TMenuManager_OptionsMenu_Video;

class TMenuManager_OptionsMenu : public TMenuManager_Base {
 public:
  // The tabs' tags and the index of their buttons and page roots.
  enum TOptionsTab : int32_t { kVideoTab, kRenderTab, kAudioTab, kPlayerTab, kInputTab, kHUDTab, kTabCount };

  explicit TMenuManager_OptionsMenu(const TMenuManager_Base* Owner);
  ~TMenuManager_OptionsMenu() override;

  // The window (hidden), the tabs (Video down), Apply, the page roots (Video visible) and the six
  // pages. Once.
  void BuildPage();
  // Centres the window in the render area, then the Input page's capture panel in its page.
  void CenterPage(float RenderWidth, float RenderHeight);
  // A tab button's click: "Menu_Btn_Click", the root of the button's tag shown and the others
  // hidden, each tab down exactly while its root shows, then the page shown refreshed (Video: field
  // of view; Render: all; Audio: volumes; HUD: "Smooth walking" and "Show bot chat"). A tag
  // outside the tabs (a script may change it) shows no page.
  void TabClick(TObject* Sender);
  // The window shows.
  bool Visible() const;

  // Children of the window, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Form* Form = nullptr;
  std::array<TDGL_Framework_Button*, kTabCount> Tabs{};
  TDGL_Framework_Button* ApplyButton = nullptr;
  std::array<TDGL_Framework_GUIObject*, kTabCount> PageRoots{};

  std::unique_ptr<TMenuManager_OptionsMenu_Video> VideoPage;
  std::unique_ptr<TMenuManager_OptionsMenu_Render> RenderPage;
  std::unique_ptr<TMenuManager_OptionsMenu_Input> InputPage;
  std::unique_ptr<TMenuManager_OptionsMenu_Player> PlayerPage;
  std::unique_ptr<TMenuManager_OptionsMenu_Audio> AudioPage;
  std::unique_ptr<TMenuManager_OptionsMenu_HUD> HUDPage;
};

}  // namespace qorvex
