#pragma once
// TMenuManager_OptionsMenu_HUD: the HUD page of the options window: the menu skin list, the
// language list and four check boxes (playback status, picture comments, smooth walking, bot
// chat). Each choice applies at once: a skin row through the menu manager's SetSkin, a language
// row by loading its file and relabelling every control, a box into its setting.
//
// Rows selected from code (SelectSkinRow, SelectLanguageRow, the fill) raise no selection event,
// so SetSkin -> SelectSkinRow cannot recurse and the fill at start loads no language.
//
// A language row's file name (sub-item 2) is used only when it is a bare file name: a script can
// rewrite that text, and it names the file that is read and, with "-savelanguage", overwritten.
#include <array>
#include <string>

#include "gui/options_menu_page.h"

namespace qorvex {

class TMenuManager_OptionsMenu_HUD : public TMenuManager_OptionsMenuPage {
 public:
  // The check boxes, in their order on the page.
  enum THudBox : int32_t { kShowPlayBackStatus, kShowPictureComment, kSmoothWalking, kShowBotChat, kBoxCount };

  using TMenuManager_OptionsMenuPage::TMenuManager_OptionsMenuPage;

  // The controls, the skin rows (row 0 selected) and the language list.
  void BuildPage() override;
  // Selects the skin row whose sub-item 0 equals Name exactly, or none.
  void SelectSkinRow(const std::string& Name);
  // Selects the language row whose file name equals FileName without regard to case; false (the
  // selection kept) when none does.
  bool SelectLanguageRow(const std::string& FileName);
  // The file name of the selected language row; empty without one.
  std::string SelectedLanguageFile() const;
  // The playback-status, picture-comment and bot-chat boxes from their settings.
  void RefreshHudCheckBoxes();
  // When the tab is chosen: "Smooth walking" from the engine (kept without one), "Show bot chat"
  // from its setting.
  void RefreshTabBoxes();

  // Handlers: a skin row chosen (SetSkin with its sub-item 0), a language row chosen, a box
  // clicked ("Menu_Btn_Click" and its setting).
  void SkinSelected(TObject* Sender);
  void LanguageSelected(TObject* Sender);
  void BoxClick(THudBox Box);

  // Children of the page root, which the GUI tree owns; nil before BuildPage.
  TDGL_Framework_Label* SkinLabel = nullptr;
  TDGL_Framework_ListView* SkinList = nullptr;
  TDGL_Framework_Label* LanguageLabel = nullptr;
  TDGL_Framework_ListView* LanguageList = nullptr;
  std::array<TDGL_Framework_CheckBox*, kBoxCount> Boxes{};

 private:
  // The rows of the languages folder's files; the current language's selected, else row 0.
  void FillLanguageList();
};

}  // namespace qorvex
