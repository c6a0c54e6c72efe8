// The in-game menu's tab bar.
#include "core/language_texts.h"
#include "gui/ingame_menu.h"
#include "gui/menu_skin_parts.h"

namespace qorvex {
namespace {

constexpr float kBarHeight = 25;
constexpr float kTabHeight = 20;
constexpr TVec4f kBarColour{0.2f, 0.2f, 0.2f, 0.7f};

// The order is the bar position, shared with kTabTags and the columns of kShown, so a tab must
// move in all three together.
const std::string* const kTabTexts[TMenuManager_IngameMenu_Menu::kTabCount] = {
    &Qor_Text_Menu_Ingame_Tabs_Main,          &Qor_Text_Menu_Ingame_Tabs_PostFilter,
    &Qor_Text_Menu_Ingame_Tabs_ChangeMap,     &Qor_Text_Menu_Ingame_Tabs_ChangeGallery,
    &Qor_Text_Menu_Ingame_Tabs_ChangeSettings, &Qor_Text_Menu_Ingame_Tabs_Players,
    &Qor_Text_Menu_Ingame_Tabs_Exit};

// Whether the tab of bar position Index shows in Mode (3 and above: none).
bool TabShown(int Index, int32_t Mode) {
  // Rows are modes and columns bar positions; mode 1, for instance, shows positions 0, 1 and 6.
  constexpr bool kShown[3][TMenuManager_IngameMenu_Menu::kTabCount] = {
      {true, true, true, true, false, false, true},
      {true, true, false, false, false, false, true},
      {true, true, true, true, true, true, true},
  };
  // The range test must come first, since it keeps a negative or too large mode from indexing the
  // table.
  return Mode >= 0 && Mode <= 2 && kShown[Mode][Index];
}

}  // namespace

void TMenuManager_IngameMenu_Menu::BuildPage(TDGL_Framework_GUIObject& MenuRoot) {
  BarRoot = CreatePanel(MenuRoot, 0, 0, TMenuManager_IngameMenu::kMenuWidth, kBarHeight);
  Background = NewGuiChild<TDGL_Framework_GUIObject>(*BarRoot);
  SkinControl(*Background, kSkinPartFace);
  Background->Color = kBarColour;
  // No width is set here, as it depends on which tabs show; SetGameMode sets it, and also spreads
  // out the tabs, which all start at 0, 0.
  Background->Height = kBarHeight;
  for (int Index = 0; Index < kTabCount; ++Index) {
    TDGL_Framework_Button* Tab =
        CreateButton(*kTabTexts[Index], *BarRoot, 0, 0, kTabWidth, kTabHeight, kTabTexts[Index]);
    Tab->Tag = kTabTags[static_cast<size_t>(Index)];
    Tabs[static_cast<size_t>(Index)] = Tab;
  }
}

// Packs the visible tabs from the left, hidden ones taking no room. In mode 1 the tab of position
// 6 therefore stands third, two tab widths and two spacings from the left. The background ends one
// spacing after the last tab, and its width is 0 when no tab shows.
void TMenuManager_IngameMenu_Menu::SetGameMode(int32_t Mode) {
  float X = 0;
  for (int Index = 0; Index < kTabCount; ++Index) {
    TDGL_Framework_Button* Tab = Tabs[static_cast<size_t>(Index)];
    if (Tab == nullptr) continue;
    Tab->Visible = TabShown(Index, Mode);
    if (!Tab->Visible) continue;
    Tab->Left = X;
    X += Tab->Width + kTabSpacing;
  }
  if (Background != nullptr) Background->Width = X;
}

// Searches by tag and not by bar position; a tag that no tab carries gives nil.
TDGL_Framework_Button* TMenuManager_IngameMenu_Menu::Tab(int32_t Tag) const {
  for (TDGL_Framework_Button* Button : Tabs) {
    if (Button != nullptr && Button->Tag == Tag) return Button;
  }
  return nullptr;
}

}  // namespace qorvex
