/*
 * Builds the options window once and switches between its six pages. Construction only creates the
 * page objects; BuildPage later makes the form, the tab buttons and one root per tab, then gives
 * each page its root and lets it build its own controls. After that a tab click runs from the
 * button's tag to the visible root, the tab colours and the refresh of the page shown. Form
 * doubles as the sign that building has happened.
 */
#include "gui/options_menu.h"

#include <utility>

#include "core/language_texts.h"
#include "gui/menu_dialog_support.h"
#include "gui/options_menu_audio.h"
#include "gui/options_menu_hud.h"
#include "gui/options_menu_input.h"
#include "gui/options_menu_player.h"
#include "gui/options_menu_render.h"
#include "gui/options_menu_video.h"
#include "sound/default_playlists.h"

namespace qorvex {
namespace {

// The numbers fit together: six tabs of 100 from 20 end at 620, as does a page of 600 from 20,
// inside the width of 640. A page ends at 55 + 340 = 395, just above the Apply button at 400.
constexpr float kWindowWidth = 640;
constexpr float kWindowHeight = 430;
constexpr float kTabTop = 30;
constexpr float kTabWidth = 100;
constexpr float kTabHeight = 20;
constexpr float kFirstTabLeft = 20;
constexpr float kPageLeft = 20;
constexpr float kPageTop = 55;
constexpr float kPageWidth = 600;
constexpr float kPageHeight = 340;

// The tab captions, in tag order.
const std::array<const std::string*, TMenuManager_OptionsMenu::kTabCount> kTabTexts = {
    &Qor_Text_Menu_Options_VideoTab, &Qor_Text_Menu_Options_RenderTab, &Qor_Text_Menu_Options_AudioTab,
    &Qor_Text_Menu_Options_Player,   &Qor_Text_Menu_Options_Input,     &Qor_Text_Menu_Options_HUD};

// DownState := Down; a tab the mouse is not over fades to the colour it rests in, so the row
// shows the chosen tab at once.
void SetTabDown(TDGL_Framework_Button& Tab, bool Down) {
  Tab.DownState = Down;
  if (Tab.Hovered) return;
  // Starting from the current colour keeps a tab that is halfway through an earlier fade from
  // jumping.
  Tab.FadeFrom = Tab.Color;
  Tab.FadeTo = Down ? Tab.DownColor : Tab.NormalColor;
  Tab.FadeRestart = true;
}

}  // namespace

TMenuManager_OptionsMenu::TMenuManager_OptionsMenu(const TMenuManager_Base* Owner) : TMenuManager_Base(Owner) {
  VideoPage = std::make_unique<TMenuManager_OptionsMenu_Video>(this);
  RenderPage = std::make_unique<TMenuManager_OptionsMenu_Render>(this);
  InputPage = std::make_unique<TMenuManager_OptionsMenu_Input>(this);
  PlayerPage = std::make_unique<TMenuManager_OptionsMenu_Player>(this);
  AudioPage = std::make_unique<TMenuManager_OptionsMenu_Audio>(this);
  HUDPage = std::make_unique<TMenuManager_OptionsMenu_HUD>(this);
}

// The explicit resets fix the order. Left to the members, destruction would run in reverse
// declaration order and free the HUD page first instead of last.
TMenuManager_OptionsMenu::~TMenuManager_OptionsMenu() {
  AudioPage.reset();
  PlayerPage.reset();
  InputPage.reset();
  VideoPage.reset();
  RenderPage.reset();
  HUDPage.reset();
}

void TMenuManager_OptionsMenu::BuildPage() {
  if (Form != nullptr) return;
  Form = CreateForm(Qor_Text_Menu_Options_Title, &Qor_Text_Menu_Options_Title, kWindowWidth, kWindowHeight);
  // With no form the page roots stay null and no page is built; CenterPage and Visible test Form
  // for this case.
  if (Form == nullptr) return;
  Form->Visible = false;
  for (int32_t Tab = 0; Tab < kTabCount; ++Tab) {
    TDGL_Framework_Button* Button =
        CreateButton(*kTabTexts[Tab], *Form, kFirstTabLeft + static_cast<float>(Tab) * kTabWidth, kTabTop,
                     kTabWidth, kTabHeight, kTabTexts[Tab]);
    Button->Tag = Tab;
    // The tag is read from the sender at click time, so the handler captures no tab number.
    Button->OnClick = [this](TObject* Sender) { TabClick(Sender); };
    SetTabDown(*Button, Tab == kVideoTab);
    Tabs[Tab] = Button;
  }
  ApplyButton = CreateButton(Qor_Text_Menu_Options_Apply, *Form, 520, 400, 100, 20, &Qor_Text_Menu_Options_Apply);
  for (int32_t Tab = 0; Tab < kTabCount; ++Tab) {
    // Plain and see-through: the class's white would cover the window.
    auto* PageRoot = NewGuiChild<TDGL_Framework_GUIObject>(*Form);
    PageRoot->Left = kPageLeft;
    PageRoot->Top = kPageTop;
    PageRoot->Width = kPageWidth;
    PageRoot->Height = kPageHeight;
    PageRoot->Color = {0, 0, 0, 0};
    PageRoot->Visible = Tab == kVideoTab;
    PageRoots[Tab] = PageRoot;
  }
  // In the build order.
  const std::array<std::pair<TMenuManager_OptionsMenuPage*, TOptionsTab>, kTabCount> Pages = {
      {{VideoPage.get(), kVideoTab},
       {RenderPage.get(), kRenderTab},
       {AudioPage.get(), kAudioTab},
       {PlayerPage.get(), kPlayerTab},
       {InputPage.get(), kInputTab},
       {HUDPage.get(), kHUDTab}}};
  for (const auto& [Page, Tab] : Pages) {
    // The root has to be set first, since a page that finds it null builds nothing.
    Page->PageRoot = PageRoots[Tab];
    Page->BuildPage();
  }
}

void TMenuManager_OptionsMenu::CenterPage(float RenderWidth, float RenderHeight) {
  if (Form == nullptr) return;
  CenterForm(*Form, RenderWidth, RenderHeight);
  InputPage->CenterCapturePanel();
}

bool TMenuManager_OptionsMenu::Visible() const { return Form != nullptr && Form->Visible; }

void TMenuManager_OptionsMenu::TabClick(TObject* Sender) {
  const auto* Clicked = dynamic_cast<const TDGL_Framework_Button*>(Sender);
  if (Clicked == nullptr) return;
  PlayMenuSound(default_playlists::kBtnClick);
  const int32_t Shown = Clicked->Tag;
  for (int32_t Tab = 0; Tab < kTabCount; ++Tab) {
    PageRoots[Tab]->Visible = Tab == Shown;
    SetTabDown(*Tabs[Tab], PageRoots[Tab]->Visible);
  }
  // The refresh picks up values that may have changed since the page was last shown. Player and
  // Input need none here and fall to the default, as does a tag such as 9, for which the loop
  // above has hidden all roots.
  switch (Shown) {
    case kVideoTab:
      VideoPage->RefreshFieldOfView();
      break;
    case kRenderTab:
      RenderPage->RefreshRender();
      break;
    case kAudioTab:
      AudioPage->RefreshVolumes();
      break;
    case kHUDTab:
      HUDPage->RefreshTabBoxes();
      break;
    default:
      break;
  }
}

}  // namespace qorvex
